// The AIS target list on the offscreen platform, fed by the real engine and registry: the
// filters and their totals, both sort orders and the re-sort when a name arrives, the card's
// lifespan colours, the links by MMSI with the address handed to the desktop, and deletions
// that must never leave the card with a freed target.
#include "uFrameFloat_AISTargets.h"

#include "AISWindowsFixture.h"
#include "uAISTargetCard.h"
#include "uBlueBoardControl.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTextOption>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {

// Receives the addresses the program hands to the desktop's browser.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open"); }
    ~TUrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> Urls;
public slots:
    void Open(const QUrl& aUrl) { Urls.append(aUrl); }
};

class AISTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fHost.resize(1000, 700);
        fHost.show();
    }

    void Open() {
        fList.reset(TFrameFloatCustom::Create<TFrameFloat_AISTargets>(
            &fHost, QStringLiteral("FrameFloat_AISTargets_test"), fDir.File("qfmx.ini")));
        fList->SetTargets(&fPlayback.Registry.Targets());
        fList->Subscribe(&fPlayback.Registry);
        fList->show();
        QApplication::processEvents();
    }

    // The visible item texts, top to bottom.
    QStringList Shown() const {
        QStringList texts;
        for (int i = 0; i < fList->lbTargets->count(); ++i)
            if (!fList->lbTargets->item(i)->isHidden())
                texts << fList->lbTargets->item(i)->text();
        return texts;
    }

    QRgb BarColour() const {
        QApplication::processEvents();
        const QImage image = fList->Card->rectLifespan->grab().toImage();
        return image.pixel(image.width() / 2, image.height() / 2);
    }

    TAISPlayback fPlayback;
    TTempDir fDir;
    QWidget fHost;
    std::unique_ptr<TFrameFloat_AISTargets> fList;
};

} // namespace

TEST_F(AISTargetsTest, FiltersByMovingAndPinnedWithTheirTotals) {
    ASSERT_TRUE(fPlayback.PlayAll());
    Open();
    fPlayback.Target(cMooredMMSI)->SetSelected(true);
    struct Case {
        bool moving, pinned;
        QStringList shown;
        const char* total;
    } cases[] = {
        {false, false, {"2442000", "245000111", "RIJNVAART 7", "ZEEMEEUW"}, "4 schepen"},
        {false, true, {"ZEEMEEUW"}, "1 van 4 schepen"},
        {true, false, {"245000111", "RIJNVAART 7"}, "2 van 4 schepen"},
        {true, true, {"245000111", "RIJNVAART 7", "ZEEMEEUW"}, "3 van 4 schepen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "moving only " << c.moving << ", pinned only " << c.pinned);
        fList->SetNonMovingTargetsHidden(c.moving);
        fList->SetShowPinnedOnly(c.pinned);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(fList->lblTotalTargets->text(), c.total);
    }
    // Pinned only with nothing pinned: an empty list, but the list page stays.
    fPlayback.Target(cMooredMMSI)->SetSelected(false);
    fList->SetNonMovingTargetsHidden(false);
    fList->SetShowPinnedOnly(true);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(fList->lblTotalTargets->text(), "0 van 4 schepen");
    EXPECT_EQ(fList->tcList->currentWidget(), fList->tiList);

    // The search box filters by the item texts.
    fList->SetShowPinnedOnly(false);
    fList->edSearch->setText(QStringLiteral("zee"));
    EXPECT_EQ(Shown(), QStringList{"ZEEMEEUW"});
    EXPECT_EQ(fList->lblTotalTargets->text(), "1 van 4 schepen");
}

TEST_F(AISTargetsTest, SortsByNameOrDistanceAndReSortsWhenANameArrives) {
    ASSERT_TRUE(
        fPlayback.Play(AISPositionsRecording(), [&] { return fPlayback.Registry.Targets().Count() == 4; }));
    Open();
    // Names compare as text: "2441…" before "2442…".
    EXPECT_EQ(Shown(), (QStringList{"244123456", "2442000", "244654321", "245000111"}));
    ASSERT_TRUE(fPlayback.Play(AISStaticsRecording(),
                               [&] { return fPlayback.Target(cMooredMMSI)->VesselName() == "ZEEMEEUW"; }));
    EXPECT_EQ(Shown(), (QStringList{"2442000", "245000111", "RIJNVAART 7", "ZEEMEEUW"}));

    fList->Sort(TFrameFloat_AISTargets::TSortOrder::soDistance);
    std::vector<const TAISTarget*> byDistance;
    for (const auto& t : fPlayback.Registry.Targets())
        byDistance.push_back(t.get());
    std::sort(byDistance.begin(), byDistance.end(), [](const TAISTarget* a, const TAISTarget* b) {
        return a->DistanceToShip() < b->DistanceToShip();
    });
    QStringList expected;
    for (const TAISTarget* t : byDistance)
        expected << t->DisplayName();
    ASSERT_GT(fPlayback.Target(cFishingMMSI)->DistanceToShip(),
              fPlayback.Target(cBlueMMSI)->DistanceToShip());
    EXPECT_EQ(expected.first(), "2442000") << "no position: distance 0";
    EXPECT_EQ(Shown(), expected);
    EXPECT_TRUE(fList->rbSortDistance->isChecked());

    // The detail line: course, speed and, with a distance, the distance.
    const QString detail = fList->ItemOf(fPlayback.Target(cBlueMMSI))->data(Qt::UserRole + 1).toString();
    EXPECT_TRUE(detail.contains(", Afstand ")) << detail.toStdString();
    const QString base = fList->ItemOf(fPlayback.Target(cBaseMMSI))->data(Qt::UserRole + 1).toString();
    EXPECT_FALSE(base.contains("Afstand")) << base.toStdString();
}

TEST_F(AISTargetsTest, TheCardShowsLifespanColoursLinksAndTheBlueSign) {
    ASSERT_TRUE(fPlayback.PlayAll());
    Open();
    TUrlRecorder browser;
    TAISTarget* blue = fPlayback.Target(cBlueMMSI);
    EXPECT_EQ(fList->Card->tcCard->currentWidget(), fList->Card->tiCard_NoContent);
    fList->DisplayTarget(blue);
    EXPECT_EQ(fList->lbTargets->currentItem()->text(), "RIJNVAART 7");
    EXPECT_EQ(fList->Card->tcCard->currentWidget(), fList->Card->tiCard);
    EXPECT_EQ(fList->Card->lblVesselName->text(), "RIJNVAART 7");
    EXPECT_EQ(fList->Card->lblDestinationValue->text(), "ROTTERDAM");
    EXPECT_TRUE(fList->Card->BlueBoard->isVisible());
    EXPECT_TRUE(fList->Card->layoutRoT->isVisible());
    struct Step {
        int ticks;
        QRgb bar;
        const char* hint;
    } steps[] = {
        {4, 0xFF008000, "Schip laatste minuten gezien"},
        {1, 0xFFFFA500, "Schip laatste 6 minuten niet gezien"},
        {3, 0xFFFF0000, "Schip laatste 8 minuten niet gezien. Binnenkort niet meer op de kaart te zien."},
    };
    for (const Step& s : steps) {
        fPlayback.Ticks(s.ticks);
        SCOPED_TRACE(blue->Lifespan());
        EXPECT_EQ(BarColour(), s.bar);
        EXPECT_EQ(fList->Card->rectLifespan->toolTip(), s.hint);
    }

    ASSERT_TRUE(fList->Card->layoutMoreInfo->isVisible());
    emit fList->Card->lblMoreInfo_2->linkActivated(QStringLiteral("2"));
    ASSERT_EQ(browser.Urls.size(), 1);
    EXPECT_EQ(browser.Urls[0].toString(), "https://www.vesselfinder.com/vessels/details/244123456");
    EXPECT_EQ(TAISTargetCard::MoreInfoURL(1, 244123456), "https://www.myshiptracking.com/vessels/244123456");
    EXPECT_EQ(TAISTargetCard::MoreInfoURL(3, 244123456),
              "https://www.marinetraffic.com/en/ais/details/ships/244123456");

    // A base station's short number has no vessel pages: no links, and no blue sign.
    fList->DisplayTarget(fPlayback.Target(cBaseMMSI));
    EXPECT_FALSE(fList->Card->layoutMoreInfo->isVisible());
    EXPECT_FALSE(fList->Card->BlueBoard->isVisible());
    EXPECT_FALSE(fList->Card->layoutPosition->isVisible());

    // A stopped target while those are hidden: "not shown on the chart".
    fList->SetNonMovingTargetsHidden(true);
    fList->DisplayTarget(fPlayback.Target(cMooredMMSI));
    EXPECT_TRUE(fList->Card->rectHiddenOnMap->isVisible());
}

TEST_F(AISTargetsTest, ADeletedTargetLeavesTheCardEvenWhenItIsNotTheSelectedItem) {
    ASSERT_TRUE(fPlayback.PlayAll());
    Open();
    int pinned = 0;
    fList->OnPinTarget = [&](TObject*, TAISTarget*) { ++pinned; };
    // The card shows the inland vessel while the selection sits on another item.
    fList->DisplayTarget(fPlayback.Target(cMooredMMSI));
    fList->DisplayCard(fPlayback.Target(cBlueMMSI));
    ASSERT_EQ(fList->lbTargets->currentItem()->text(), "ZEEMEEUW");
    fPlayback.Ticks(10);
    ASSERT_TRUE(fPlayback.Play(AISOthersRecording(),
                               [&] { return fPlayback.Target(cMooredMMSI)->Lifespan() == 10; }));
    fPlayback.Ticks(1);
    ASSERT_EQ(fPlayback.Target(cBlueMMSI), nullptr);
    EXPECT_EQ(fList->CurrTarget(), nullptr);
    EXPECT_EQ(fList->Card->tcCard->currentWidget(), fList->Card->tiCard_NoContent);
    EXPECT_EQ(fList->lbTargets->count(), 3);
    EXPECT_EQ(fList->lblTotalTargets->text(), "3 schepen");
    fList->Card->btnPin->click();
    EXPECT_EQ(pinned, 0) << "nothing to pin";

    // All targets gone: "no targets" page.
    fPlayback.Registry.Clear();
    EXPECT_EQ(fList->lbTargets->count(), 0);
    EXPECT_EQ(fList->tcList->currentWidget(), fList->tiNoContent);
    // New targets after that fill the list again.
    ASSERT_TRUE(
        fPlayback.Play(AISOthersRecording(), [&] { return fPlayback.Registry.Targets().Count() == 3; }));
    EXPECT_EQ(fList->lbTargets->count(), 3);
    EXPECT_EQ(fList->tcList->currentWidget(), fList->tiList);
    fList->Unsubscribe();
    EXPECT_FALSE(fList->Subscribed());
}

#include "uFrameFloat_AISTargets_test.moc"

namespace {
// The lines a word-wrapped label shows its text in at aWidth, as the label breaks it.
QStringList WrappedLines(const QLabel& aLabel, int aWidth) {
    QTextLayout layout(aLabel.text(), aLabel.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(aWidth);
        lines << aLabel.text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
} // namespace

// A card too narrow for the whole position puts the longitude on a line of its own: never the
// degrees on one line and the minutes on the next.
TEST_F(AISTargetsTest, TheCardBreaksThePositionOnlyBetweenLatitudeAndLongitude) {
    ASSERT_TRUE(fPlayback.PlayAll());
    Open();
    fList->DisplayTarget(fPlayback.Target(cBlueMMSI));
    QApplication::processEvents();
    QLabel* position = fList->Card->lblPositionValue;
    ASSERT_TRUE(position->isVisible());
    const QStringList halves = position->text().split(QStringLiteral("  "));
    ASSERT_EQ(halves.size(), 2) << position->text().toStdString();
    const QFontMetrics metrics(position->font());
    for (const int width : {position->contentsRect().width(), metrics.horizontalAdvance(halves[1]) + 8}) {
        SCOPED_TRACE(width);
        const QStringList lines = WrappedLines(*position, width);
        if (lines.size() == 1)
            EXPECT_EQ(lines[0], position->text().trimmed());
        else
            EXPECT_EQ(lines, (QStringList{halves[0].trimmed(), halves[1].trimmed()}));
    }
}
