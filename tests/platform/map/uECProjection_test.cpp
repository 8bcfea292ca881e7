/*
 * Checks the free projection and great-circle functions first, then TECMapView, which turns a
 * centre, a zoom, a rotation and a control size into pixels. Values are converted there and back,
 * or compared with results worked out by hand. The view tests start from the same state, 800 by
 * 600 pixels at zoom 10.3, and change it as they go. Map pixels belong to the upright map; control
 * pixels differ from them once the view is turned.
 */
#include "uECMapView.h"
#include "uECProjection.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ECProjection, RoundTripsHoldUpToThePolarLimitsAndAcross180) {
    struct TCase {
        double Lat, Lng;
        const char* Why;
    } cases[] = {
        {0, 0, "the origin"},
        {85.05112878, 0, "the northern limit of the projection"},
        {-85.05112878, 0, "the southern limit"},
        {85.0, 179.999999, "just west of the 180° meridian"},
        {-33.9, -179.999999, "just east of it"},
        {52.37, 4.89, "an ordinary place"},
        {60.0, -180.0, "the meridian itself reads back as -180"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const TLatLng back = WorldToLatLng(LatLngToWorld(c.Lat, c.Lng));
        EXPECT_NEAR(back.Latitude, c.Lat, 1e-9);
        EXPECT_NEAR(back.Longitude, c.Lng, 1e-9);
    }
}

TEST(ECProjection, LatitudesBeyondThePolesAreClampedNotWrapped) {
    EXPECT_NEAR(WorldToLatLng(LatLngToWorld(89.9, 10)).Latitude, cMaxMercatorLatitude, 1e-9);
    EXPECT_NEAR(WorldToLatLng(LatLngToWorld(-90, 10)).Latitude, -cMaxMercatorLatitude, 1e-9);
    // Exact equality holds only if the latitude is clamped before it is projected; at 90° itself
    // the Mercator y would have no finite value.
    EXPECT_DOUBLE_EQ(LatLngToWorld(cMaxMercatorLatitude, 0).y(), LatLngToWorld(90, 0).y());
    EXPECT_NEAR(NormalizeLongitude(190), -170, 1e-12);
    // -540 + 360 = -180, which stays as it is: the range includes -180, in line with the round
    // trip of the meridian above.
    EXPECT_NEAR(NormalizeLongitude(-540), -180, 1e-12);
}

TEST(ECProjection, QuadKeysAndGreatCircles) {
    // Column 3 is 011 and row 5 is 101 in binary. Each digit is the column bit plus twice the row
    // bit, highest bit first: 2, 1, 3. Level 0 has no bits, hence the empty key below.
    EXPECT_EQ(TileQuadKey(3, 5, 3), QStringLiteral("213"));
    EXPECT_EQ(TileQuadKey(0, 0, 0), QString());
    // One degree of latitude on the chart's sphere.
    EXPECT_NEAR(DistanceKm(0, 0, 1, 0), 12756.274 * M_PI / 360.0, 1e-6);
    EXPECT_NEAR(BearingDeg(0, 0, 0, 1), 90, 1e-9);
    EXPECT_NEAR(BearingDeg(0, 0, 0, -1), -90, 1e-9);
    // The distance goes in as metres but DistanceKm reads back kilometres, so 10000 must return as
    // 10.
    const TLatLng p = PointAtDistanceBearing(52, 4, 10000, 45);
    EXPECT_NEAR(DistanceKm(52, 4, p.Latitude, p.Longitude), 10.0, 1e-6);
    EXPECT_NEAR(BearingDeg(52, 4, p.Latitude, p.Longitude), 45, 1e-3);
}

class ECMapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        fView.SetSize({800, 600});
        fView.SetCenter(52.0, 4.0);
        fView.SetZoomF(10.3);
    }
    TECMapView fView;
};

TEST_F(ECMapViewTest, PixelsAndPositionsRoundTrip) {
    const QPointF centre = fView.LatLngToXY(52.0, 4.0);
    EXPECT_NEAR(centre.x(), 400, 1e-6);
    EXPECT_NEAR(centre.y(), 300, 1e-6);
    const TLatLng corner = fView.XYToLatLng(0, 0);
    const QPointF back = fView.LatLngToXY(corner.Latitude, corner.Longitude);
    EXPECT_NEAR(back.x(), 0, 1e-6);
    EXPECT_NEAR(back.y(), 0, 1e-6);
}

TEST_F(ECMapViewTest, ZoomAroundAPixelKeepsThePlaceUnderIt) {
    // The pixel lies away from the centre, so the view has to move its centre to hold this place
    // still.
    const TLatLng before = fView.XYToLatLng(120, 470);
    fView.ZoomAroundPixel({120, 470}, 13.0);
    const TLatLng after = fView.XYToLatLng(120, 470);
    EXPECT_DOUBLE_EQ(fView.ZoomF(), 13.0);
    EXPECT_NEAR(after.Latitude, before.Latitude, 1e-9);
    EXPECT_NEAR(after.Longitude, before.Longitude, 1e-9);
}

TEST_F(ECMapViewTest, TurningConvertsControlPixelsAroundTheCentre) {
    fView.SetRotationAngle(90);
    // Turned clockwise by 90°, what lies north of the centre shows east of it.
    const QPointF north = fView.MapToControl({400, 200});
    EXPECT_NEAR(north.x(), 500, 1e-9);
    EXPECT_NEAR(north.y(), 300, 1e-9);
    const QPointF back = fView.ControlToMap(north);
    EXPECT_NEAR(back.x(), 400, 1e-9);
    EXPECT_NEAR(back.y(), 200, 1e-9);
    // The upright rectangle covering the turned control.
    EXPECT_NEAR(fView.VisibleMapRect().width(), 600, 1e-9);
    EXPECT_NEAR(fView.VisibleMapRect().height(), 800, 1e-9);
    fView.SetRotationAngle(270);
    EXPECT_DOUBLE_EQ(fView.RotationAngle(), -90);
}

TEST_F(ECMapViewTest, BoundsAcross180HaveEastBelowWest) {
    fView.SetCenter(0, 179.9);
    fView.SetZoomF(8);
    double neLat, neLng, swLat, swLng;
    // At zoom 8 the world is 65536 pixels wide, so 400 pixels are about 2.2°. The east edge falls
    // at 182.1°, read as -177.9, and the west edge at 177.7.
    fView.Bounds(neLat, neLng, swLat, swLng);
    EXPECT_LT(neLng, 0);
    EXPECT_GT(swLng, 0);
    EXPECT_NEAR(neLat, -swLat, 1e-9);
    // A place just across the meridian is drawn beside the centre, not a world away.
    const QPointF across = fView.LatLngToXY(0, -179.9);
    EXPECT_GT(across.x(), 400);
    EXPECT_LT(across.x(), 800);
}

TEST_F(ECMapViewTest, FitBoundsPicksTheLargestZoomThatShowsTheBox) {
    fView.SetZoomLimits(2, 18);
    fView.FitBounds(52.5, 5.0, 52.0, 4.0);
    // Reads the view afresh at each call, so it can be asked again after the zoom changes. At zoom
    // 10 the box takes about 728 by 595 pixels; at 11 it would be 1456 wide.
    auto fits = [&] {
        const QPointF ne = fView.LatLngToXY(52.5, 5.0), sw = fView.LatLngToXY(52.0, 4.0);
        return ne.x() <= 800 + 1e-6 && ne.y() >= -1e-6 && sw.x() >= -1e-6 && sw.y() <= 600 + 1e-6;
    };
    EXPECT_EQ(fView.ZoomF(), std::floor(fView.ZoomF()));
    EXPECT_TRUE(fits());
    fView.SetZoomF(fView.ZoomF() + 1);
    EXPECT_FALSE(fits()) << "one level more no longer shows the box";
    // A box across 180° is centred on the meridian.
    fView.FitBounds(10, -170, -10, 170);
    // Either sign names the same meridian, so only the size is compared.
    EXPECT_NEAR(std::abs(fView.Longitude()), 180, 1e-9);
}
