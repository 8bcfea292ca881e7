// The ship settings: derived flags, fit checks, scaled values, the home harbour and the picture.

#include "SettingsTestSupport.h"

#include "uMyShip.h"
#include "uWaypoint.h"

#include <QFileInfo>

#include <atomic>
#include <thread>

namespace {

// Loads the ship group alone and then drops whatever loading reported, so fx.Reports holds only
// what the test's own setters cause. The ship is reached through fx.Root, so the fixture has to
// outlive the reference.
TMyShip& LoadedShip(TSettingsFixture& fx) {
    fx.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMyShip});
    fx.Reports.clear();
    return *fx.Root->MyShip();
}

TEST(MyShip, LoadKeepsTheStoredMinHeightAndSafetyMargin) {
    TSettingsFixture fx(QByteArray("[ship]\nHeight=350\nMinHeight=200\nSafetymargin=40\n"));
    TMyShip& ship = LoadedShip(fx);
    EXPECT_FLOAT_EQ(ship.Height(), 350);
    EXPECT_FLOAT_EQ(ship.MinHeight(), 200);
    EXPECT_FLOAT_EQ(ship.SafetyMargin(), 40);
    EXPECT_TRUE(ship.LoweringMastAllowed());
    EXPECT_TRUE(ship.AccountForShipDimensions());
    EXPECT_FALSE(ship.GetHasChanged());
    // The margin counts in the fit check of a bridge after a restart.
    EXPECT_FALSE(ship.HeightFits(390, true));
    // The need is 350 + 40 = 390, and a clearance equal to the need does not fit. The lowered mast
    // needs 200 + 40 = 240, so 241 is enough.
    EXPECT_TRUE(ship.HeightFits(391, true));
    EXPECT_TRUE(ship.MinHeightFits(241, true));
}

TEST(MyShip, DimensionSettersReportTheDerivedFlags) {
    TSettingsFixture fx;
    TMyShip& ship = LoadedShip(fx);

    ship.SetLength(500);
    // The order counts in this comparison: the changed property comes first, then the flag derived
    // from it. The ship starts without dimensions, so one non-zero length turns the flag on.
    EXPECT_EQ(fx.Reports, (TReports{{&ship, TPropID::pidMyShip_Length},
                                    {&ship, TPropID::pidMyShip_AccountForShipDimensions}}));
    EXPECT_TRUE(ship.AccountForShipDimensions());
    fx.Reports.clear();
    ship.SetLength(0);
    // With the length back at 0 no dimension is left, so the flag flips again and is reported a
    // second time.
    EXPECT_EQ(fx.Reports, (TReports{{&ship, TPropID::pidMyShip_Length},
                                    {&ship, TPropID::pidMyShip_AccountForShipDimensions}}));
    EXPECT_FALSE(ship.AccountForShipDimensions());

    ship.SetHeight(350);
    ship.SetMinHeight(350); // no lowering: the mast cannot come down
    EXPECT_FALSE(ship.LoweringMastAllowed());
    // Drops the reports of the two setters above, so the list below shows the step from 350 to 300
    // alone.
    fx.Reports.clear();
    ship.SetMinHeight(300);
    // 300 is below the height of 350, so lowering now gains room and the derived flag changes
    // along with the value.
    EXPECT_EQ(fx.Reports, (TReports{{&ship, TPropID::pidMyShip_MinHeight},
                                    {&ship, TPropID::pidMyShip_LoweringMastAllowed}}));
    EXPECT_TRUE(ship.LoweringMastAllowed());

    // MinHeight is no dimension of its own.
    TSettingsFixture fx2;
    // Needs a fresh ship, because the one above has a height of 350, which would keep the flag on
    // whatever MinHeight does.
    TMyShip& other = LoadedShip(fx2);
    other.SetMinHeight(100);
    EXPECT_FALSE(other.AccountForShipDimensions());
}

TEST(MyShip, FitChecksAreStrict) {
    TSettingsFixture fx(QByteArray("[ship]\nLength=1000\nWidth=300\nDepth=150\nHeight=350\nMinHeight=250\n"
                                   "Safetymargin=50\n"));
    TMyShip& ship = LoadedShip(fx);
    struct TCase {
        const char* Name;
        // The five checks share one signature, so a pointer to member lets a single table drive
        // them all.
        bool (TMyShip::*Check)(float, bool) const;
        float Clearance;
        bool UseSafety;
        bool Fits;
    };
    // With the margin of 50 the limits are 400 for the height, 300 for the lowered mast, 1050 for
    // the length and 350 for the width. A clearance must exceed its limit: 400 fails and 401
    // passes.
    const TCase cases[] = {
        {"height with margin, equal", &TMyShip::HeightFits, 400, true, false},
        {"height with margin, above", &TMyShip::HeightFits, 401, true, true},
        {"height without margin", &TMyShip::HeightFits, 400, false, true},
        {"height equal without margin", &TMyShip::HeightFits, 350, false, false},
        {"lowered mast", &TMyShip::MinHeightFits, 301, true, true},
        {"lowered mast equal", &TMyShip::MinHeightFits, 300, true, false},
        {"length", &TMyShip::LengthFits, 1051, true, true},
        {"width", &TMyShip::WidthFits, 350, true, false},
        {"depth", &TMyShip::DepthFits, 151, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ((ship.*c.Check)(c.Clearance, c.UseSafety), c.Fits);
    }
}

TEST(MyShip, ScaledValuesRoundHalvesToEven) {
    TSettingsFixture fx;
    TMyShip& ship = LoadedShip(fx);
    // Speeds are stored as whole tenths. 6.25 is exact in binary, so 62.5 is a true half and goes
    // to the even 62, where rounding halves up would give 63.
    ship.SetNominalSpeed(6.25f);
    ship.SetMaxSpeed(6.35f);
    ship.SetLookAhead(0.125);
    ship.SetLastLat(52.123455);
    ship.SetLastSoG(5.5);
    fx.Root->SaveProperties();
    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    EXPECT_TRUE(text.contains("\nNominalSpeed=62\n")) << text.toStdString();
    // The product has to be formed in double precision: 63.4999990 rounds to 63, while a float
    // product would land on exactly 63.5 and then go to the even 64.
    EXPECT_TRUE(text.contains("\nMaxSpeed=63\n")); // 6.35f is a little below 6.35
    // Stored in hundredths: 0.125 gives 12.5, again a true half, which goes down to the even 12.
    EXPECT_TRUE(text.contains("\nlookahead=12\n"));
    EXPECT_TRUE(text.contains("\nlastsog=550\n"));

    TSettingsFixture again(ReadFile(fx.IniPath));
    TMyShip& reread = LoadedShip(again);
    // The rounding is lasting: 62 reads back as 6.2, so what was set as 6.25 does not return after
    // a restart.
    EXPECT_FLOAT_EQ(reread.NominalSpeed(), 6.2f);
    EXPECT_DOUBLE_EQ(reread.LookAhead(), 0.12);
}

TEST(MyShip, RepeatedFixLeavesTheGroupUnchanged) {
    TSettingsFixture fx;
    TMyShip& ship = LoadedShip(fx);
    ship.SetLastFix(45000.5, 52.1, 4.9, 5.2, 181, 182);
    EXPECT_TRUE(ship.GetHasChanged());
    // A new fix marks the group for saving but sends no property report.
    EXPECT_TRUE(fx.Reports.empty());
    fx.Root->SaveProperties();
    EXPECT_FALSE(ship.GetHasChanged());
    ship.SetLastFix(45000.5, 52.1, 4.9, 5.2, 181, 182);
    // Times count in days, so 0.4 / 86400000 is 0.4 ms. A double near 45000 still resolves that
    // step, so a plain comparison for equality would take it for a new fix and mark the group.
    ship.SetLastFixUTC(45000.5 + 0.4 / 86400000.0); // within a millisecond
    EXPECT_FALSE(ship.GetHasChanged());

    TSettingsFixture again(ReadFile(fx.IniPath));
    TMyShip& reread = LoadedShip(again);
    EXPECT_NEAR(reread.LastFixUTC(), 45000.5, 1.0 / 86400000.0);
    EXPECT_DOUBLE_EQ(reread.LastCtS(), 182);
}

TEST(MyShip, HomeHarbourPointRoundTripsAndMarksTheGroupChanged) {
    TSettingsFixture fx;
    TMyShip& ship = LoadedShip(fx);
    ship.HomeHarbourPoint()->SetPosition(52.37, 4.89);
    EXPECT_TRUE(ship.GetHasChanged());
    // The position is set on the point itself, not through the ship, so the mark shows that the
    // ship follows its point. As with a fix, nothing is reported.
    EXPECT_TRUE(fx.Reports.empty());
    fx.Root->SaveProperties();

    TSettingsFixture again(ReadFile(fx.IniPath));
    TMyShip& reread = LoadedShip(again);
    EXPECT_DOUBLE_EQ(reread.HomeHarbourPoint()->Latitude(), 52.37);
    EXPECT_DOUBLE_EQ(reread.HomeHarbourPoint()->Longitude(), 4.89);
    // The identity of the point is stored too, so a restart gives back the same point and not a
    // new one at the same place.
    EXPECT_EQ(reread.HomeHarbourPoint()->GUID(), ship.HomeHarbourPoint()->GUID());
    reread.ClearHomeHarbourPoint();
    EXPECT_TRUE(reread.GetHasChanged());
    // After clearing, the ship still hands out a point, now at latitude 0, so callers get an
    // object and not null.
    EXPECT_DOUBLE_EQ(reread.HomeHarbourPoint()->Latitude(), 0);
}

TEST(MyShip, PictureIsWrittenBesideTheIniAndABadOneGivesTheBuiltInPicture) {
    TSettingsFixture fx;
    TMyShip& ship = LoadedShip(fx);
    QImage mine(8, 4, QImage::Format_RGB32);
    mine.fill(Qt::blue);
    ship.SetShipImage(mine);
    EXPECT_FALSE(ship.GetHasChanged()); // a picture alone does not mark the group
    // Another property has to change here, since the picture leaves the group unmarked and the
    // save below needs a changed group.
    ship.SetMMSI(1);
    fx.Root->SaveProperties();
    const QString picture = fx.Dir.File("shipimage.bmp");
    EXPECT_TRUE(QFileInfo::exists(picture));
    EXPECT_TRUE(QString::fromUtf8(ReadFile(fx.IniPath)).contains("ShipImage=" + picture));

    TSettingsFixture again(ReadFile(fx.IniPath));
    EXPECT_EQ(LoadedShip(again).ShipImage().size(), QSize(8, 4));

    // A damaged picture file: the built-in picture and a warning.
    WriteFile(picture, "not a bitmap");
    // The capture must start before the ship is loaded, because the warning is logged during
    // loading.
    TLogCapture log;
    TSettingsFixture third(ReadFile(fx.IniPath));
    TMyShip& damaged = LoadedShip(third);
    EXPECT_EQ(damaged.ShipImage().size(), TMyShip::DefaultShipImage().size());
    EXPECT_TRUE(log.Text().contains("TMyShip._LoadProperties: invalid ship image \"" + picture +
                                    "\", using default"));
}

} // namespace

// The map's routing thread reads the dimensions while the user changes them on the main thread:
// every copy it takes holds values that were set, with the flags that go with them.
TEST(MyShip, DimensionsReadFromAnotherThreadWhileSet) {
    TSettingsFixture fx(QByteArray("[ship]\nHeight=350\nMinHeight=200\n"));
    TMyShip& ship = LoadedShip(fx);
    // Both threads touch these two variables, hence the atomics; the ship has to guard its own
    // dimensions.
    std::atomic<bool> done = false;
    std::atomic<int> bad = 0;
    std::thread routing([&] {
        while (!done) {
            const TShipDimensions d = ship.Dimensions();
            // The height is never 0 in this test, so a copy with the flag off would pair a height
            // with a flag that does not belong to it.
            if ((d.Height != 350 && d.Height != 450) || !d.AccountForShipDimensions)
                ++bad;
        }
    });
    // Even rounds set 450 and odd ones 350. The last round, 499, is odd, which is why 350 is
    // expected after the loop.
    for (int i = 0; i < 500; ++i)
        ship.SetHeight(i % 2 ? 350.0f : 450.0f);
    done = true;
    // Joins before the results are read, and before the ship that the thread uses goes out of
    // scope.
    routing.join();
    EXPECT_EQ(bad, 0);
    const TShipDimensions d = ship.Dimensions();
    EXPECT_FLOAT_EQ(d.Height, 350);
    EXPECT_FLOAT_EQ(d.MinHeight, 200);
    EXPECT_TRUE(d.LoweringMastAllowed);
}
