// The route information block over a temporary profile: a route of 6 NM due east along the
// equator and the own ship's cruising speed.

#include "TestSupport.h"
#include "uFrameInfo_Route.h"
#include "uGeneralSettings.h"
#include "uMyShip.h"
#include "uRoute.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Puts Root in the global Settings for as long as a test runs. Members are built in declaration
// order, so Dir exists before Root takes its file path from it. At the end the destructor body
// hands back the saved Settings first, while Root, Route and Frame are still alive.
class TInfoFixture {
public:
    TInfoFixture() : Root(Dir.File(QStringLiteral("main.ini")), nullptr) {
        fSaved = Settings;
        Settings = &Root;
        // 0.1° along the equator: 6 NM (off 0°, 0°, which counts as no position).
        Route.AddWaypoint(0, 0.01);
        Route.AddWaypoint(0, 0.11);
        Route.UpdateRoutepointsFromWaypoints();
        Route.CalcRouteDistance();
    }
    ~TInfoFixture() { Settings = fSaved; }
    TTempDir Dir;
    TSettings Root;
    TRoute Route;
    TFrameInfo_Route Frame{nullptr};

private:
    TSettings* fSaved = nullptr;
};

} // namespace

TEST(FrameInfoRoute, TravelTimeAtTheCruisingSpeed) {
    // 1.999 hours is 119.94 minutes, which rounds to 120 and has to carry into "2 uur 0 min"
    // rather than give "1 uur 60 min". At 12.4 hours the minutes are dropped. Speed zero gives a
    // dash, as there is no time to divide out.
    struct TCase {
        float Knots;
        const char* Expected;
    };
    // 6 NM at these speeds takes 0.75, 1.6, 1.999 and 12.4 hours.
    const TCase cases[] = {{8, "ca. 45 min"},
                           {3.75f, "ca. 1 uur 36 min"},
                           {static_cast<float>(6 / 1.999), "ca. 2 uur 0 min"},
                           {static_cast<float>(6 / 12.4), "ca. 12 uur"},
                           {0, "-"}};
    TInfoFixture f;
    // An assert, since the expected times below only hold for a route of 6 NM.
    ASSERT_NEAR(f.Route.GetRouteDistance(), 6, 0.01);
    f.Frame.SetRoute(&f.Route);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        f.Root.MyShip()->SetNominalSpeed(c.Knots);
        // The speed goes into the settings, so the frame is told to read it again.
        f.Frame.UpdateNominalSpeed();
        EXPECT_EQ(f.Frame.lblTravelTime_Value->text(), QString::fromUtf8(c.Expected));
    }
    f.Frame.SetRoute(nullptr);
    EXPECT_EQ(f.Frame.lblTotalDistance_Value->text(), QStringLiteral("-"));
    EXPECT_EQ(f.Frame.lblTravelTime_Value->text(), QStringLiteral("-"));
}

// On a tall page the rows stay together at the top, one under the other.
TEST(FrameInfoRoute, TheRowsKeepToTheTopOfATallPage) {
    TInfoFixture f;
    f.Frame.SetRoute(&f.Route);
    f.Frame.resize(380, 700);
    f.Frame.show();
    // Geometry is only final once the layout has run, so the events are handled before measuring.
    QApplication::processEvents();
    const int rowHeight = f.Frame.lblTotalDistance_Value->height();
    // Room for eight rows: with labels 20 pixels high the limit is 256 of the 700 pixels.
    EXPECT_LT(f.Frame.lblDateModified_Value->geometry().bottom(), 8 * (rowHeight + 12))
        << "the last row stands right under the others, not at the page's foot";
}

// A step lands on a multiple of 0.5 in the user's unit instead of just adding the delta: 5.3 goes
// to 5.5, not 5.8.
TEST(FrameInfoRoute, SpeedStepsAreHalfUnitsOfTheUsersUnit) {
    struct TCase {
        TUnitSpeed Unit;
        double Knots;
        double Delta;
        // In knots whatever the Unit, because the ship's speed is kept in knots: 19 km/h is
        // 10.2592.
        double ExpectedKnots;
        const char* Why;
    };
    const TCase cases[] = {
        {TUnitSpeed::suKnots, 5.3, +0.5, 5.5, "up to the next half knot"},
        {TUnitSpeed::suKnots, 5.3, -0.5, 5.0, "down to the half knot below"},
        {TUnitSpeed::suKnots, 5.5, +0.5, 6.0, "from a half step, a whole one"},
        {TUnitSpeed::suKnots, 0.2, -0.5, 0.0, "never below zero"},
        {TUnitSpeed::suKMH, 10, +0.5, 19.0 / 1.852, "18.52 km/h goes up to 19 km/h"},
        {TUnitSpeed::suKMH, 10, -0.5, 18.0 / 1.852, "and down to 18 km/h"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // A fresh profile for each case, so no unit or speed carries over.
        TInfoFixture f;
        f.Root.GeneralSettings()->SetUnitSpeed(c.Unit);
        f.Root.MyShip()->SetNominalSpeed(static_cast<float>(c.Knots));
        f.Frame.SetRoute(&f.Route);
        f.Frame.ChangeNominalSpeed(c.Delta);
        EXPECT_NEAR(f.Root.MyShip()->NominalSpeed(), c.ExpectedKnots, 1e-4);
    }
    TInfoFixture f;
    // At 99 knots there is no way up, and at zero no way down.
    f.Root.MyShip()->SetNominalSpeed(99);
    f.Frame.SetRoute(&f.Route);
    EXPECT_FALSE(f.Frame.btnSpeedUp->isEnabled());
    EXPECT_TRUE(f.Frame.btnSpeedDown->isEnabled());
    f.Root.MyShip()->SetNominalSpeed(0);
    f.Frame.UpdateNominalSpeed();
    EXPECT_FALSE(f.Frame.btnSpeedDown->isEnabled());
    f.Root.MyShip()->SetNominalSpeed(5.3f);
    f.Frame.UpdateNominalSpeed();
    // Only the number and its decimal comma are checked, not the unit behind it.
    EXPECT_TRUE(f.Frame.lblNominalSpeed_Value->text().startsWith(QStringLiteral("5,3 ")))
        << f.Frame.lblNominalSpeed_Value->text().toStdString();
}
