#include "MapTestSupport.h"
#include "uECGeofence.h"
#include "uECNativeMap.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

std::unique_ptr<TECNativeMap> MakeTestMap(const QString& aTemplate) {
    auto map = std::make_unique<TECNativeMap>();
    map->resize(512, 512);
    map->BeginUpdate();
    map->SetTileServer(TTileServer::tsOwnerDraw);
    map->TileServerInfo().Name = QStringLiteral("Test");
    map->TileServerInfo().UrlTemplate = aTemplate;
    map->SetZoomAnimation(false);
    map->setCenter(0, 0);
    map->SetZoom(4);
    map->EndUpdate();
    map->SetActive(true);
    return map;
}

bool Near(QRgb aActual, QRgb aExpected, int aTolerance = 3) {
    return std::abs(qRed(aActual) - qRed(aExpected)) <= aTolerance &&
           std::abs(qGreen(aActual) - qGreen(aExpected)) <= aTolerance &&
           std::abs(qBlue(aActual) - qBlue(aExpected)) <= aTolerance;
}

// A fence shows as a disc of its colour at its opacity over the chart; beyond its radius the
// chart shows unchanged, and a deleted fence leaves nothing behind.
TEST(ECGeofenceLayer, FenceIsDrawnAsTranslucentDisc) {
    TTileTestServer server;
    auto map = MakeTestMap(server.Template());
    ASSERT_TRUE(WaitFor([&] { return map->TilesSettled(); }, std::chrono::seconds(30)));
    const QPointF centre = map->MapToControl(map->LatLngToXY(10, 10));
    const QPoint inside = centre.toPoint();
    const QPoint beyond = (centre + QPointF(60, 0)).toPoint();
    const QImage before = map->ScreenShot();

    TECGeofenceCircle* fence = map->Geofences().AddCircle(10, 10, 500000, "anchor"); // 500 km
    fence->Color = 0xFFFF0000;
    fence->Opacity = 50;
    // 500 km at zoom 4 near 10° N: about 4096 px / 40,000 km × 500 km ≈ 52 px.
    const QImage shown = map->ScreenShot();
    const QRgb under = before.pixel(inside);
    const QRgb expected = qRgb((qRed(under) + 255) / 2, qGreen(under) / 2, qBlue(under) / 2);
    EXPECT_TRUE(Near(shown.pixel(inside), expected))
        << std::hex << shown.pixel(inside) << " expected about " << expected;
    EXPECT_EQ(shown.pixel(beyond), before.pixel(beyond));

    map->Geofences().Delete(fence->Id());
    EXPECT_EQ(map->ScreenShot().pixel(inside), under);
}

// The map's observers hear of a change of its tile server once it is complete, and the
// map's routing engine tells the same observers of its routes.
TEST(ECGeofenceLayer, MapObserversHearOfTileServerChanges) {
    TTileTestServer server;
    auto map = MakeTestMap(server.Template());
    TNativeMapObserver observer;
    std::vector<void*> senders;
    observer.OnChangeTileServer = [&](void* aSender) { senders.push_back(aSender); };
    map->Observers().Attach(&observer);
    map->BeginUpdate();
    map->SetTileServer(TTileServer::tsOwnerDraw);
    map->TileServerInfo().UrlTemplate = server.Template();
    map->EndUpdate();
    ASSERT_TRUE(WaitFor([&] { return !senders.empty(); }));
    EXPECT_EQ(senders, std::vector<void*>{map.get()});

    bool errorObserved = false;
    observer.OnErrorRoute = [&](TECThreadDataRoute*) { errorObserved = true; };
    map->Routing().Request({52.0, 4.0, 53.0, 5.0}, QString(), nullptr); // no engine installed
    ASSERT_TRUE(WaitFor([&] { return errorObserved; }));
}

} // namespace
