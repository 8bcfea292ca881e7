// The maritime label with its units, and the number boxes taking either decimal separator
// from the keyboard whatever the program's current separator is (offscreen platform).
#include "uFMXMaritimeEdit.h"

#include "ProgramLanguage.h"
#include "TestSupport.h"
#include "uFormatSettings.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

// Runs one test in a language of the program that writes aSeparator, and puts the old one
// back; the system locale stays "C" (a point) throughout.
class TSeparator {
public:
    explicit TSeparator(QChar aSeparator) : fLanguage(TProgramLanguage::CodeFor(aSeparator)) {}

private:
    // Holding this member is what keeps the language switched, so a TSeparator has to be a named
    // local: a temporary would end the switch within its own statement.
    TProgramLanguage fLanguage;
};

// Each character goes straight to the box as a press and a release with key code 0, so only the
// event's text tells what was typed. sendEvent delivers at once: the box has handled everything
// when this returns, with no event loop or focus needed.
void Type(QWidget* aBox, const QString& aText) {
    for (QChar c : aText) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(aBox, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(aBox, &release);
    }
}

// Builds the expected text from the same mask and unit but without any unit suffix, so a test can
// tell the bare value from the value with its unit. The code that ValueToString hands back is
// ignored.
QString ValueText(double aValue, TMask aMask, TUnitSpeed aSpeed) {
    TMaskInfo info;
    info.SetMask(aMask);
    info.SetLanguage(TLanguage::lngEnglish);
    info.SetUnitSpeed(aSpeed);
    int code = 0;
    return info.ValueToString(aValue, code);
}

} // namespace

TEST(TFMXMaritimeLabel, SpeedShowsItsUnitUntilAFormatSetterWritesTheBareValue) {
    TFMXMaritimeLabel label;
    EXPECT_EQ(label.Mask(), TMask::DDD);
    EXPECT_EQ(label.Language(), TLanguage::lngEnglish);
    EXPECT_EQ(label.UnitSpeed(), TUnitSpeed::suKnots);
    EXPECT_EQ(label.UnitDistance(), TUnitDistance::duMile);

    label.SetMask(TMask::CCc);
    label.SetValue(5);
    const QString knots = ValueText(5, TMask::CCc, TUnitSpeed::suKnots);
    // An empty value text would let the next comparison pass on a label that shows only a unit.
    ASSERT_FALSE(knots.isEmpty());
    EXPECT_EQ(label.text(), knots + u' ' + clUnitSpeedShort(TLanguage::lngEnglish, TUnitSpeed::suKnots));
    EXPECT_TRUE(label.HasValue());

    // The setter leaves the bare value; the unit returns only with Refresh, or with a new
    // SetValue.
    label.SetUnitSpeed(TUnitSpeed::suKMH);
    EXPECT_EQ(label.text(), ValueText(5, TMask::CCc, TUnitSpeed::suKMH)) << "converted, without the unit";
    label.Refresh();
    EXPECT_EQ(label.text(), ValueText(5, TMask::CCc, TUnitSpeed::suKMH) + u' ' +
                                clUnitSpeedShort(TLanguage::lngEnglish, TUnitSpeed::suKMH));

    // A distance unit does not touch a speed label's text.
    const QString before = label.text();
    // The text compared here was taken after Refresh, so it includes the speed unit, which must
    // survive too.
    label.SetUnitDistance(TUnitDistance::duKM);
    EXPECT_EQ(label.text(), before);
}

TEST(TFMXMaritimeLabel, DistanceGetsItsUnitAndACourseNone) {
    TFMXMaritimeLabel label;
    label.SetMask(TMask::NNNnn);
    label.SetValue(12.5);
    EXPECT_TRUE(label.text().endsWith(u' ' + clUnitDistance(TLanguage::lngEnglish, TUnitDistance::duMile)))
        << label.text().toStdString();
    // The same label is reused, so this also shows that the distance unit does not linger after a
    // change of mask.
    label.SetMask(TMask::DDD);
    label.SetValue(90);
    EXPECT_EQ(label.text(), ValueText(90, TMask::DDD, TUnitSpeed::suKnots)) << "a course has no unit added";
    EXPECT_TRUE(label.HasValue());
}

TEST(TFMXMaritimeLabel, AClearedLabelStaysClearedThroughFormatChangesUntilAValueComes) {
    TFMXMaritimeLabel label;
    label.SetMask(TMask::CCc);
    label.SetValue(5);
    label.Clear();
    EXPECT_FALSE(label.HasValue());
    // None of these four calls may bring the 5 back, yet the formats must be remembered: the later
    // 7 appears as 07 under the new mask, with the Dutch km/h unit.
    label.SetMask(TMask::CC);
    label.SetLanguage(TLanguage::lngDutch);
    label.SetUnitSpeed(TUnitSpeed::suKMH);
    label.Refresh();
    EXPECT_EQ(label.text(), TFMXMaritimeLabel::cNoValue);
    label.SetValue(7);
    EXPECT_EQ(label.text(), QStringLiteral("07 ") + clUnitSpeedShort(TLanguage::lngDutch, TUnitSpeed::suKMH));
}

TEST(TFMXMaritimeNumberBox, EitherSeparatorBecomesTheCurrentOne) {
    struct TCase {
        QChar Current;
        const char* Typed;
        const char* Shown;
    };
    const TCase cases[] = {
        {u',', "3.5", "3,5"}, // typed with a point while the program writes a comma
        {u',', "3,5", "3,5"},
        {u'.', "3,5", "3.5"}, // typed with a comma while the program writes a point
        {u'.', "3.5", "3.5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + " with current separator " + QString(c.Current).toStdString());
        // Made before the boxes and kept for both kinds, so creating, typing and reading all
        // happen under the same separator.
        const TSeparator separator(c.Current);
        // Kind 0 is the number box and kind 1 the spin box, both driven through their common base.
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<TFMXMaritimeNumberInput> box;
            if (kind == 0)
                box = std::make_unique<TFMXMaritimeNumberBox>();
            else
                box = std::make_unique<TFMXMaritimeSpinBox>();
            box->setDecimals(2);
            box->setRange(0, 100);
            box->show();
            // With everything selected, the first typed character replaces the text already there
            // instead of being inserted into it.
            box->selectAll();
            Type(box.get(), QString::fromLatin1(c.Typed));
            // Checked before interpretText, which may rewrite the text: with a comma current,
            // typing 3.5 must already read 3,5 here, and then give the value 3.5.
            EXPECT_EQ(box->text(), QString::fromLatin1(c.Shown));
            box->interpretText();
            EXPECT_DOUBLE_EQ(box->value(), 3.5);
        }
    }
}

TEST(TFMXMaritimeNumberBox, RefusesWhatIsNoNumberAndWritesTheCurrentSeparator) {
    const TSeparator separator(u',');
    TFMXMaritimeNumberBox box;
    box.setDecimals(1);
    // One decimal and 0 to 50 decide the verdicts below: 4,25 has a decimal too many and -1 lies
    // below the range, so both are Invalid, while 60 is above it but only Intermediate.
    box.setRange(0, 50);
    int pos = 0;
    struct TCase {
        const char* Text;
        QValidator::State State;
    };
    const TCase cases[] = {
        {"", QValidator::Intermediate}, {"4", QValidator::Acceptable},    {"4.2", QValidator::Acceptable},
        {"4,25", QValidator::Invalid},  {"4a", QValidator::Invalid},      {"1.2.3", QValidator::Invalid},
        {"-1", QValidator::Invalid},    {"60", QValidator::Intermediate},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // validate takes its text by reference and may change it, so each case gets its own copy.
        QString text = QString::fromLatin1(c.Text);
        EXPECT_EQ(box.validate(text, pos), c.State);
    }
    // This value is set by code, not typed, so the comma comes from the box's own formatting.
    box.setValue(7.5);
    EXPECT_EQ(box.text(), QStringLiteral("7,5"));
}
