// The maritime value label as the instruments use it: the value through its mask, the unit
// after speeds and distances, and format changes on a shown and on a cleared value.

#include "uFMXMaritimeEdit.h"

#include <gtest/gtest.h>

namespace {

TEST(TFMXMaritimeLabel, ShowsItsValueThroughTheMaskWithTheUnitOfSpeedsAndDistances) {
    struct TCase {
        const char* Why;
        TMask Mask;
        double Value;
        QString Text;
    };
    const QString knots = clUnitSpeedShort(TLanguage::lngEnglish, TUnitSpeed::suKnots);
    const QString miles = clUnitDistance(TLanguage::lngEnglish, TUnitDistance::duMile);
    const TCase cases[] = {
        {"a course", TMask::DDDd, 95, QStringLiteral("095.0 °")},
        {"a speed and its unit", TMask::CCc, 5, QStringLiteral("05.0 ") + knots},
        {"a distance and its unit", TMask::NNNn, 1.5, QStringLiteral("001.5 ' ") + miles},
        {"a latitude", TMask::DDMMmm, 52.5, QStringLiteral("52° 30.00' ") + clNorth(TLanguage::lngEnglish)},
        {"a course beyond a whole turn", TMask::DDD, 450, QStringLiteral("090 °")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TFMXMaritimeLabel label;
        label.SetMask(c.Mask);
        label.SetValue(c.Value);
        EXPECT_EQ(label.text().toStdString(), c.Text.toStdString());
        EXPECT_TRUE(label.HasValue());
    }
}

TEST(TFMXMaritimeLabel, FormatChangesShowTheValueAloneUntilTheNextRefresh) {
    TFMXMaritimeLabel label;
    label.SetMask(TMask::CCc);
    label.SetValue(5);
    label.SetUnitSpeed(TUnitSpeed::suKMH);
    EXPECT_EQ(label.text(), QStringLiteral("05.0")) << "the unit changed: the value alone";
    label.Refresh();
    EXPECT_EQ(label.text(),
              QStringLiteral("05.0 ") + clUnitSpeedShort(TLanguage::lngEnglish, TUnitSpeed::suKMH));
    label.SetLanguage(TLanguage::lngDutch);
    EXPECT_EQ(label.text(),
              QStringLiteral("05") + clDecimalSeparator(TLanguage::lngDutch) + QStringLiteral("0"));

    // Cleared, it stays cleared through a new format, and the next value shows again.
    label.Clear();
    EXPECT_FALSE(label.HasValue());
    label.SetMask(TMask::CC);
    label.Refresh();
    EXPECT_EQ(label.text(), TFMXMaritimeLabel::cNoValue);
    label.SetValue(7);
    EXPECT_EQ(label.text(), QStringLiteral("07 ") + clUnitSpeedShort(TLanguage::lngDutch, TUnitSpeed::suKMH));
}

} // namespace
