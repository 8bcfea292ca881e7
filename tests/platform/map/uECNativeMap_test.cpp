/*
 * Runs a real map widget against HTTP servers and tile caches made by the tests, and judges it by
 * the pixels of its screenshots, the requests the servers logged and the events it fired. A usual
 * test builds its map with MakeMap, lets the loads end in Settle, then compares ScreenShot with
 * TileColour, which gives the colour a tile must have from its zoom, column and row. Events reach
 * the tests through the event loop, so counters are read only after a wait or a processEvents.
 * Servers are declared ahead of the maps that ask them, so that they outlive those maps. Tests
 * that need a load to hang block it on a condition variable with a time limit, so that a failed
 * test still ends.
 */
#include "MapTestSupport.h"
#include "uECNativeMap.h"
#include "uECNativeScaleMap.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <condition_variable>
#include <random>
#include <set>

namespace {

// The fill seen where no tile is drawn. Some tests take it as proof of a gap, others expect it for
// a tile that does not exist, so no test tile may have this colour.
const QRgb cBackgroundColour = qRgb(0xE8, 0xE8, 0xE8);
// The ground of the error tile, only 10 steps per channel lighter than the no-data fill (0xF2
// against 0xE8). Checks that tell the two apart must therefore compare exactly, without a
// tolerance.
const QRgb cErrorTileColour = qRgb(0xF2, 0xF2, 0xF2);

// Gives an active map at zoom 2 around (0, 0). The world is then 4 × 256 = 1024 pixels wide, so
// the default control of 512 pixels shows world pixels 256 to 767, which are exactly the tiles
// (1..2, 1..2). Callers that need other settings change them right after the call, before they
// first let the event loop run.
std::unique_ptr<TECNativeMap> MakeMap(const QString& aTemplate, QSize aSize = {512, 512}) {
    auto map = std::make_unique<TECNativeMap>();
    map->resize(aSize);
    map->BeginUpdate();
    map->SetTileServer(TTileServer::tsOwnerDraw);
    map->TileServerInfo().Name = QStringLiteral("Test");
    map->TileServerInfo().UrlTemplate = aTemplate;
    map->TileServerInfo().ResponseTimeout = 3000;
    map->TileServerInfo().ConnexionTimeout = 3000;
    // Without animation SetZoom takes effect at once, so a test can read the zoom or take a
    // picture directly after it. Tests of the animation switch it on themselves.
    map->SetZoomAnimation(false);
    map->setCenter(0, 0);
    map->SetZoom(2);
    map->EndUpdate();
    map->SetActive(true);
    return map;
}

// False when tiles are still outstanding after 30 seconds. Callers assert on the result, because a
// picture taken earlier may show scaled tiles of another zoom, or no tile, where the right one is
// still on its way.
bool Settle(TECNativeMap& aMap) {
    return WaitFor([&] { return aMap.TilesSettled(); }, std::chrono::seconds(30));
}

// Counts the files in all subfolders but not the folders themselves, so a cache that made its
// directories and stored no tile gives 0. A folder that does not exist gives 0 too.
int CountFiles(const QString& aFolder) {
    int count = 0;
    QDirIterator it(aFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// Serves tiles from memory on the tile threads, as the program's own offline cache does.
class TMemoryServedCache : public TCustomTileCache {
public:
    using TCustomTileCache::TCustomTileCache;
    // Answers in one of two ways. With a picture in aStream and aHandled true the tile is drawn
    // from it; with aHandled true and aStream left empty it says that there is no tile here, which
    // the map must not take for a failure. The place comes as X, Y, Z while TilePng takes the zoom
    // first.
    void doLoadLocalStream(const TNativeMapServer*, int X, int Y, int Z, QByteArray& aStream,
                           bool& aHandled) override {
        ++Calls;
        if (Empty) {
            aHandled = true;
            return;
        }
        aStream = TilePng(Z, X, Y);
        aHandled = true;
    }
    // Atomic because several tile threads count at once while the test reads.
    std::atomic<int> Calls{0};
    // A plain flag read by the tile threads, so it has to be set before the cache is handed to a
    // map and left alone afterwards.
    bool Empty = false;
};

} // namespace

TEST(ECNativeMap, TilesMeetAtTheirSeamsWithoutGapsAtWholeAndFractionalZoom) {
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    ASSERT_TRUE(Settle(*map));
    // Zoom 2, centre (0, 0), 512 × 512: tiles (1..2, 1..2) fill the control, seams at 256.
    const QImage shot = map->ScreenShot();
    // The first four cases are the pixels around the point where the four tiles meet, so a seam
    // one pixel off in either direction gives a wrong colour. The last two lie at the far ends of
    // the control and would show a row or column left undrawn.
    struct TCase {
        int Px, Py, X, Y;
    } cases[] = {{255, 255, 1, 1}, {256, 255, 2, 1}, {255, 256, 1, 2},
                 {256, 256, 2, 2}, {0, 511, 1, 2},   {511, 0, 2, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel " << c.Px << "," << c.Py);
        EXPECT_EQ(shot.pixel(c.Px, c.Py), TileColour(2, c.X, c.Y));
    }
    map->SetZoomF(2.37); // tiles of zoom 2 drawn 1.29 times their size
    ASSERT_TRUE(Settle(*map));
    const QImage scaled = map->ScreenShot();
    // Every pixel is looked at, since a seam rounded wrongly leaves a gap one pixel wide that
    // samples would miss. At this zoom a tile is about 331 pixels wide, so the four tiles still
    // cover the 256 pixels on each side of the centre.
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            ASSERT_NE(scaled.pixel(x, y), cBackgroundColour) << "gap at " << x << "," << y;
    // Six pixels to either side of the seam at 256, clear of the pixels where smooth scaling mixes
    // neighbouring tiles.
    EXPECT_EQ(scaled.pixel(250, 250), TileColour(2, 1, 1));
    EXPECT_EQ(scaled.pixel(262, 262), TileColour(2, 2, 2));
}

TEST(ECNativeMap, AnOverlayAtHalfOpacityBlendsOverTheBaseChart) {
    TTileTestServer server;
    THttpTestServer overlayServer;
    overlayServer.Get(R"(/o/.*)", [](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(SolidTilePng(qRgb(255, 255, 255)).toStdString(), "image/png");
    });
    overlayServer.Start();
    auto map = MakeMap(server.Template());
    const QString base = overlayServer.BaseUrl();
    // The callback gets column, row, zoom, but the address is built as zoom, column, row. The base
    // address is captured by value, so the callback does not depend on the local variable for as
    // long as the layer keeps it.
    TECOverlayTileLayer* layer = map->AddOverlayTileLayer(
        [base](int aX, int aY, int aZ) {
            return base + QStringLiteral("/o/%1/%2/%3").arg(aZ).arg(aX).arg(aY);
        },
        QStringLiteral("Seamarks"), 18, 0);
    layer->SetOpacity(0.5);
    layer->SetCustomHeader("Provider", "Seamarks");
    ASSERT_TRUE(Settle(*map));
    const QRgb under = TileColour(2, 1, 1);
    // At opacity 0.5 over white each channel ends halfway between the tile's value and 255: a
    // channel of 100 gives (100 + 255) / 2 = 177. The integer division drops the half, which is
    // why the blend is compared with SameColour and not for equality.
    const QRgb expected = qRgb((qRed(under) + 255) / 2, (qGreen(under) + 255) / 2, (qBlue(under) + 255) / 2);
    EXPECT_TRUE(SameColour(map->ScreenShot().pixel(100, 100), expected));
    const auto requests = overlayServer.Requests();
    // Without this the loop below would pass with no request at all.
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests) {
        const auto provider = r.Headers.find("Provider");
        ASSERT_NE(provider, r.Headers.end());
        EXPECT_EQ(provider->second, "Seamarks");
    }
    // No Settle follows the changes of opacity and visibility, so both must show in the very next
    // picture, made from the tiles already in memory.
    layer->SetOpacity(1.0); // the blended squares are made anew
    EXPECT_EQ(map->ScreenShot().pixel(100, 100), qRgb(255, 255, 255));
    layer->SetVisible(false);
    EXPECT_EQ(map->ScreenShot().pixel(100, 100), under);
}

TEST(ECNativeMap, TurningBy90DegreesTurnsTheWholeChartAndLeavesNoCorners) {
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    // A clockwise quarter turn takes an offset (x, y) from the centre to (-y, x). The middle of
    // tile (1, 1) lies at (-128, -128), so it moves to (128, -128), which is pixel (384, 128).
    map->SetRotationAngle(90);
    ASSERT_TRUE(Settle(*map));
    const QImage shot = map->ScreenShot();
    // Turned clockwise: the north-west tile (1, 1) now lies north-east, (1, 2) north-west.
    EXPECT_EQ(shot.pixel(384, 128), TileColour(2, 1, 1));
    EXPECT_EQ(shot.pixel(128, 128), TileColour(2, 1, 2));
    EXPECT_EQ(shot.pixel(384, 384), TileColour(2, 2, 1));
    // At 30 degrees the corners need tiles that the upright view does not. The top left corner,
    // turned back, lies about (-350, -94) from the centre, beyond the 256 pixels that column 1
    // reaches, so column 0 has to be loaded and drawn as well.
    map->SetRotationAngle(30);
    ASSERT_TRUE(Settle(*map));
    const QImage turned = map->ScreenShot();
    for (const QPoint corner : {QPoint(0, 0), QPoint(511, 0), QPoint(0, 511), QPoint(511, 511)})
        EXPECT_NE(turned.pixel(corner), cBackgroundColour) << corner.x() << "," << corner.y();
    // What the user clicks is found through the turn.
    const TLatLng north =
        map->ControlToLatLng({256 + 100 * std::sin(M_PI / 6), 256 - 100 * std::cos(M_PI / 6)});
    // The point asked for is 100 pixels from the centre, 30 degrees clockwise from straight up,
    // about (306, 169). On a chart turned by 30 degrees that is due north, so the longitude stays
    // 0 while the latitude grows.
    EXPECT_NEAR(north.Longitude, 0, 1e-9);
    EXPECT_GT(north.Latitude, 0);
}

TEST(ECNativeMap, TheWheelZoomsAroundThePlaceUnderTheCursor) {
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    // The second pass goes on from the view the first one left, zoomed in around the cursor, so it
    // also tests a centre that is no longer (0, 0).
    for (const double angle : {0.0, 35.0}) {
        SCOPED_TRACE(angle);
        map->SetRotationAngle(angle);
        // Well off the centre, because a zoom around the middle of the control would pass the
        // checks if the cursor were there.
        const QPointF cursor(130, 380);
        const TLatLng before = map->ControlToLatLng(cursor);
        const int zoom = map->Zoom();
        // An angle delta of 120 is one notch of a usual wheel and must give exactly one zoom step;
        // the delta of -120 further down is one notch the other way.
        QWheelEvent wheel(cursor, map->mapToGlobal(cursor), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(map.get(), &wheel);
        EXPECT_EQ(map->Zoom(), zoom + 1);
        const TLatLng after = map->ControlToLatLng(cursor);
        EXPECT_NEAR(after.Latitude, before.Latitude, 1e-9);
        EXPECT_NEAR(after.Longitude, before.Longitude, 1e-9);
    }
    // Animated, the place stays put at the end too.
    map->SetZoomAnimation(true);
    const QPointF cursor(400, 90);
    const TLatLng before = map->ControlToLatLng(cursor);
    QWheelEvent wheel(cursor, map->mapToGlobal(cursor), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(map.get(), &wheel);
    // Only the end of the animation is checked, and with a wider tolerance than the single step
    // above. The chart is still turned by 35 degrees here, so the turn and the animation are
    // tested together.
    ASSERT_TRUE(WaitFor([&] { return !map->IsAnimating(); }));
    const TLatLng after = map->ControlToLatLng(cursor);
    EXPECT_NEAR(after.Latitude, before.Latitude, 1e-7);
    EXPECT_NEAR(after.Longitude, before.Longitude, 1e-7);
}

TEST(ECNativeMap, AfterAZoomStepParentsOrChildrenInMemoryFillEverySquare) {
    // Tiles of zoom 3 and 1 are held back until the checks are done.
    std::mutex lock;
    // The mutex, the condition and the flag are declared ahead of the server, so they still exist
    // while its handlers may be waiting on them.
    std::condition_variable released;
    bool open = false;
    THttpTestServer server;
    server.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)",
               [&](const httplib::Request& aReq, httplib::Response& aRes) {
                   const int z = std::stoi(aReq.matches[1]), x = std::stoi(aReq.matches[2]),
                             y = std::stoi(aReq.matches[3]);
                   if (z != 2) {
                       // Zoom 2 is answered at once, so the map has those tiles in memory before
                       // any other zoom is asked for. The wait ends after 20 seconds even if a
                       // failed assertion leaves the test before it opens the gate.
                       std::unique_lock guard(lock);
                       released.wait_for(guard, std::chrono::seconds(20), [&] { return open; });
                   }
                   aRes.set_content(TilePng(z, x, y).toStdString(), "image/png");
               });
    server.Start();
    auto map = MakeMap(server.Url(QStringLiteral("/tiles/{z}/{x}/{y}.png")));
    ASSERT_TRUE(Settle(*map));
    map->SetZoom(3);
    // Settle cannot be used while the gate is closed: the tiles it would wait for are the ones
    // held back.
    QCoreApplication::processEvents(); // the zoom-3 tiles are asked for, and wait
    const QImage zoomedIn = map->ScreenShot();
    for (int y = 0; y < 512; y += 7)
        for (int x = 0; x < 512; x += 7)
            ASSERT_NE(zoomedIn.pixel(x, y), cBackgroundColour) << "blank at " << x << "," << y;
    // Zoom 3 at the centre shows the inner quarters of the zoom-2 tiles, scaled up.
    EXPECT_EQ(zoomedIn.pixel(200, 200), TileColour(2, 1, 1));
    // At zoom 1 the whole world is 512 pixels, and the tiles 1 and 2 of zoom 2, at half their
    // size, cover pixels 128 to 383. The samples keep two pixels inside that square, because
    // nothing outside it has been loaded yet.
    map->SetZoom(1);
    QCoreApplication::processEvents();
    const QImage zoomedOut = map->ScreenShot();
    // At zoom 1 the zoom-2 tiles in memory cover the middle 256 × 256 as children.
    for (int y = 130; y < 382; y += 5)
        for (int x = 130; x < 382; x += 5)
            ASSERT_NE(zoomedOut.pixel(x, y), cBackgroundColour) << "blank at " << x << "," << y;
    {
        // The flag is changed under the lock the waiting handlers check it with. Otherwise a
        // handler could read it as closed, miss the notification that follows and sleep until its
        // time limit.
        std::lock_guard guard(lock);
        open = true;
    }
    released.notify_all();
    ASSERT_TRUE(Settle(*map));
    EXPECT_EQ(map->ScreenShot().pixel(200, 200), TileColour(1, 0, 0));
}

TEST(ECNativeMap, FailingServersGiveTheErrorCodeTheErrorTileAndNothingInTheCache) {
    // One folder serves all the cases, so a file left by any of them makes the count of 0 fail for
    // that case and for those after it.
    TTempDir cache;
    THttpTestServer server;
    const QByteArray png = TilePng(0, 0, 0);
    server.Get("/html/.*", [](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content("<html><body>Log in to the harbour wifi</body></html>", "text/html");
    });
    server.Get("/truncated/.*", [png](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(png.left(png.size() / 2).toStdString(), "image/png");
    });
    // Colours that change from pixel to pixel make a JPEG with picture data throughout, so that
    // keeping six tenths of it cuts into the picture. Its header stays whole, which is what makes
    // such a file look valid at first.
    QImage striped(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            striped.setPixel(x, y, qRgb(x, y, (x * y) & 0xFF));
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        striped.save(&buffer, "JPEG", 90);
    }
    server.Get("/cutjpeg/.*", [jpeg](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(jpeg.left(jpeg.size() * 6 / 10).toStdString(), "image/jpeg");
    });
    // One bit per pixel and all alike, so the file is tiny, while decoded at 32 bits it would take
    // 4096 × 4096 × 4 bytes, 64 MiB. A limit on the number of bytes received would let it pass.
    QImage bomb(4096, 4096, QImage::Format_Mono);
    bomb.fill(0);
    const QByteArray bombPng = PngOf(bomb);
    server.Get("/bomb/.*", [bombPng](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(bombPng.toStdString(), "image/png");
    });
    // Each redirect makes the path longer, so each hop has an address of its own. That lets the
    // test count hops by distinct addresses: the first one and five with "/again" added once to
    // five times make 6.
    server.Get("/loop/.*", [](const httplib::Request& aReq, httplib::Response& aRes) {
        aRes.set_redirect(aReq.path + "/again");
    });
    server.Get("/missing/.*", [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 404; });
    server.Get("/broken/.*", [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 500; });
    server.Get("/silent/.*", [](const httplib::Request&, httplib::Response& aRes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3000)); // answers after the map gave up
        aRes.status = 200;
    });
    server.Start();
    // A port that was free a moment ago: nothing listens there.
    int closedPort = 0;
    {
        THttpTestServer gone;
        gone.Start();
        closedPort = gone.Port();
        gone.Stop();
    }
    // Only the silent server is waited for briefly: on a busy machine the first request of a
    // process can take longer than that, and a time-out there would be no failure of the server's.
    struct TCase {
        QString Path;
        // The code expected in the error event: 0 when an answer came but is no usable tile, the
        // HTTP status when the server refused or kept redirecting, and 777 when no answer came at
        // all.
        int Code;
        const char* Why;
        int Requests = 1;
        int Timeout = 10000; // ms, to connect and to answer
    } cases[] = {
        {"/html/{z}/{x}/{y}", 0, "a web page instead of a tile"},
        {"/truncated/{z}/{x}/{y}", 0, "half a PNG"},
        {"/cutjpeg/{z}/{x}/{y}", 0, "a JPEG cut off, which would decode half grey"},
        {"/bomb/{z}/{x}/{y}", 0, "a small PNG of 4096 pixels a side"},
        {"/loop/{z}/{x}/{y}", 302, "a redirect loop: the first request and five redirects", 6},
        {"/missing/{z}/{x}/{y}", 404, "no such tile"},
        {"/broken/{z}/{x}/{y}", 500, "the server fails"},
        {"/silent/{z}/{x}/{y}", 777, "no answer in time", 1, 500},
        {"refused", 777, "nobody listens"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const QString url = c.Path == QLatin1String("refused")
                                ? QStringLiteral("http://127.0.0.1:%1/{z}/{x}/{y}").arg(closedPort)
                                : server.Url(c.Path);
        auto map = MakeMap(url, {256, 256});
        // Takes the place of the 3000 ms set in MakeMap. It must happen before the event loop
        // first runs for this map, as the loads should start with the new limits.
        map->TileServerInfo().ResponseTimeout = c.Timeout;
        map->TileServerInfo().ConnexionTimeout = c.Timeout;
        map->SetLocalCache(cache.Path());
        map->SetZoom(0); // exactly one tile
        std::vector<TTileErrorInfo> errors;
        int timeouts = 0;
        map->OnErrorConnexion = [&](const TTileErrorInfo* aInfo) { errors.push_back(*aInfo); };
        map->OnTilesTimeout = [&](TECNativeMap*) { ++timeouts; };
        // The server and its log are shared by all cases, so only the entries added from here on
        // belong to this one.
        const int before = static_cast<int>(server.Requests().size());
        ASSERT_TRUE(
            WaitFor([&] { return !errors.empty() && map->TilesSettled(); }, std::chrono::seconds(30)));
        // The wait above asks for an error as well as for settled tiles, so this line cannot be
        // reached with an empty list. What it guards against is a second event for the same tile.
        ASSERT_EQ(errors.size(), 1u) << "one event for the one request";
        EXPECT_EQ(errors[0].ErrorCode, c.Code);
        EXPECT_EQ(errors[0].Z, 0);
        EXPECT_EQ(errors[0].Layer, QStringLiteral("Test"));
        if (c.Path != QLatin1String("refused")) {
            // The network layer may send a request again on a fresh connection; the distinct
            // addresses asked are what the map did.
            std::set<std::string> asked;
            const auto requests = server.Requests();
            for (std::size_t i = static_cast<std::size_t>(before); i < requests.size(); ++i)
                asked.insert(requests[i].Path);
            EXPECT_EQ(static_cast<int>(asked.size()), c.Requests);
        }
        EXPECT_EQ(map->ScreenShot().pixel(20, 20), cErrorTileColour);
        EXPECT_EQ(CountFiles(cache.Path()), 0) << "an error never becomes a cached tile";
        // A refused connection gives the same code 777 as a silent server, but only the silent one
        // counts as a time-out. Code that tells the two apart must not go by the error code alone.
        EXPECT_EQ(timeouts, c.Path.startsWith(QLatin1String("/silent")) ? 1 : 0);
    }
}

// A chart drawn for its areas alone names no address outside them: there the map shows the
// plain no-data fill, not the error tile, and reports no failure. An address it cannot fetch is
// a failure.
TEST(ECNativeMap, AServerWithNoAddressForATileShowsNoTileThereAndNoError) {
    struct TCase {
        const char* Why;
        QString Template;
        bool Callback; // the address comes from a callback that names none
        bool Failed;
    };
    const TCase cases[] = {
        {"no template and no callback", QString(), false, false},
        {"a callback with no address", QString(), true, false},
        {"a template that reads local files", QStringLiteral("file:///etc/{z}/{x}/{y}"), false, true},
    };
    // The three cases differ only in how the address is missing. An empty address means that there
    // is no tile, while an address that is given but cannot be fetched must give the error tile
    // and an event.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        auto map = MakeMap(c.Template, {256, 256});
        if (c.Callback)
            map->TileServerInfo().GetTileFilename = [](QString& aUrl, int, int, int) { aUrl.clear(); };
        int errors = 0;
        map->OnErrorConnexion = [&](const TTileErrorInfo*) { ++errors; };
        map->SetZoom(0); // exactly one tile
        ASSERT_TRUE(Settle(*map));
        // The error event may come after the tiles have settled, so the failing case waits for it.
        // The other two can only let pending events run and see that none came.
        if (c.Failed) {
            ASSERT_TRUE(WaitFor([&] { return errors > 0; }, std::chrono::seconds(30)));
        }
        QCoreApplication::processEvents(); // a late error event would arrive here
        const QImage shot = map->ScreenShot();
        EXPECT_EQ(errors > 0, c.Failed);
        // Clear of the error tile's frame and cross.
        for (const QPoint at : {QPoint(20, 20), QPoint(128, 60), QPoint(200, 128), QPoint(60, 200)}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(at.x()).arg(at.y()).toStdString());
            EXPECT_EQ(shot.pixel(at), c.Failed ? cErrorTileColour : cBackgroundColour);
        }
    }
}

TEST(ECNativeMap, ATileTheServerHasNotIsNotAskedForAgainThisSession) {
    THttpTestServer server;
    server.Get(R"(/none/.*)", [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 404; });
    server.Start();
    auto map = MakeMap(server.Url(QStringLiteral("/none/{z}/{x}/{y}")));
    ASSERT_TRUE(Settle(*map));
    // One request for each of the four tiles in view. This is the base the later counts rest on,
    // so a repeated request has to stop the test here.
    ASSERT_EQ(server.Requests().size(), 4u);
    // Past the pause after which a failed tile is tried again, and a pan away and back.
    EXPECT_FALSE(WaitFor([] { return false; }, std::chrono::milliseconds(2500)));
    // The new view reaches from about world pixel 540 to 1052, so column 1 (256 to 511) leaves the
    // view and has to come back with the next move. A tile that stayed in view all along would not
    // show whether the map remembers it.
    map->setCenter(60, 100);
    ASSERT_TRUE(Settle(*map));
    // Taken after the pan, which asks for tiles of its own. From here to the reload the number may
    // not grow at all.
    const std::size_t elsewhere = server.Requests().size();
    map->setCenter(0, 0);
    ASSERT_TRUE(Settle(*map));
    EXPECT_EQ(server.Requests().size(), elsewhere) << "the missing tiles are remembered";
    EXPECT_EQ(map->ScreenShot().pixel(20, 20), cErrorTileColour) << "shown as the error tile they are";
    // A reload asks again.
    map->ReloadTiles();
    ASSERT_TRUE(Settle(*map));
    EXPECT_GT(server.Requests().size(), elsewhere);
}

TEST(ECNativeMap, AFailingServerIsAskedAgainOnlyAfterAPause) {
    THttpTestServer server;
    std::atomic<int> inFlight{0}, maxInFlight{0};
    server.Get(R"(/t/.*)", [&](const httplib::Request&, httplib::Response& aRes) {
        const int now = ++inFlight;
        int seen = maxInFlight.load();
        // Keeps the highest number seen although several handlers run at once. When the exchange
        // fails, seen takes the value another thread stored: with now at 3 and a stored 4 the loop
        // ends and the 4 stays.
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
        aRes.status = 503;
        --inFlight;
    });
    server.Start();
    auto map = MakeMap(server.Url(QStringLiteral("/t/{z}/{x}/{y}")), {768, 512});
    // A width of 768 shows world pixels 128 to 895, columns 0 to 3, in the rows 1 and 2. There
    // must be more tiles than the four that may go out at once, or none would have to wait for the
    // pause.
    const int tiles = static_cast<int>(VisibleTiles(map->View(), map->BaseLayerId(), 2, 0).size());
    ASSERT_GT(tiles, 4);
    std::map<std::string, int> events;
    map->OnErrorConnexion = [&](const TTileErrorInfo* aInfo) {
        // The key is built like the path of the request, so the events can be matched with the
        // server's log at the end.
        ++events[QStringLiteral("/t/%1/%2/%3").arg(aInfo->Z).arg(aInfo->X).arg(aInfo->Y).toStdString()];
    };
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return static_cast<int>(events.size()) >= tiles; }, std::chrono::seconds(30)));
    // Four went out at once and failed; the others waited for the host's pause.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    const auto requests = server.Requests();
    // Every tile once, and the retries of the first ones that a slow test thread let start.
    EXPECT_LE(static_cast<int>(requests.size()), 2 * tiles) << "no storm of retries";
    EXPECT_LE(maxInFlight.load(), 4);
    // Stops further loads, then lets the events already queued arrive. The log is read only after
    // that, so a request can't be missing from it while its error is already counted.
    map->ClearTileThreads();
    QCoreApplication::processEvents();
    std::map<std::string, int> asked;
    for (const auto& r : server.Requests())
        ++asked[r.Path];
    EXPECT_EQ(static_cast<int>(events.size()), tiles);
    for (const auto& [path, count] : events) {
        SCOPED_TRACE(path);
        // A path that was never asked for gives 0 here, so an error event without any request
        // fails too.
        EXPECT_LE(count, asked[path]) << "at most one error per request";
    }
}

TEST(ECNativeMap, RequestsCarryOurUserAgentAndStayWithinTheHostLimitForTwoMaps) {
    TTileTestServer server(30);
    auto first = MakeMap(server.Template(), {1024, 768});
    auto second = MakeMap(server.Template(), {1024, 768});
    // Different zooms, so that the two maps ask for different tiles and neither can live off the
    // other's. The limit of four belongs to the host and not to a map: four for each map would
    // show as up to eight at once.
    first->SetZoom(3);
    second->SetZoom(4);
    ASSERT_TRUE(Settle(*first));
    ASSERT_TRUE(Settle(*second));
    EXPECT_LE(server.MaxInFlight(), 4);
    // Makes sure there was enough traffic for the limit to mean something. Each view needs 4
    // columns by 4 rows, 16 tiles, so about 32 are expected from both maps.
    EXPECT_GE(server.Requests(), 20);
    for (const auto& r : server.Server().Requests()) {
        const auto agent = r.Headers.find("User-Agent");
        ASSERT_NE(agent, r.Headers.end());
        EXPECT_EQ(agent->second.rfind("QuillmereFMX/", 0), 0u) << agent->second;
    }
}

TEST(ECNativeMap, TwoMapsShareOneCacheFolderAndItMayVanish) {
    TTempDir dir;
    // A folder that does not exist yet, so the cache has to make it. Both maps may try to do so at
    // the same moment, and both store the same four tiles.
    const QString folder = dir.File(QStringLiteral("tiles"));
    TTileTestServer server;
    auto first = MakeMap(server.Template());
    auto second = MakeMap(server.Template());
    first->SetLocalCache(folder);
    second->SetLocalCache(folder);
    ASSERT_TRUE(Settle(*first));
    ASSERT_TRUE(Settle(*second));
    // A cached tile lies under the server's name, then zoom, column and row, without an extension.
    const QString tile = folder + QStringLiteral("/Test/2/1/1");
    ASSERT_TRUE(QFileInfo::exists(tile));
    QImage cached;
    ASSERT_TRUE(cached.loadFromData(ReadFile(tile)));
    EXPECT_EQ(cached.pixel(5, 5), TileColour(2, 1, 1));
    EXPECT_EQ(CountFiles(folder), 4) << "no temporary files left beside the tiles";
    EXPECT_EQ(first->ScreenShot().pixel(10, 10), second->ScreenShot().pixel(10, 10));

    // The folder is deleted (the clear-cache button) while the maps run: the next tiles
    // make it again.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A new zoom, because the tiles of zoom 2 are still in memory and would not be written again.
    first->SetZoom(3);
    ASSERT_TRUE(Settle(*first));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Test/3/3/3")));

    // Offline, the cached tiles are drawn without asking the server.
    const int asked = server.Requests();
    auto offline = MakeMap(server.Template());
    offline->SetLocalCache(folder);
    // Set before the event loop first runs for this map, so that no request can go out beforehand.
    // Zoom 3 is the only one in the folder by now, as the files of zoom 2 went with the deleted
    // folder.
    offline->SetOnlyLocal(true);
    offline->SetZoom(3);
    ASSERT_TRUE(Settle(*offline));
    EXPECT_EQ(offline->ScreenShot().pixel(250, 250), TileColour(3, 3, 3));
    EXPECT_EQ(server.Requests(), asked);
}

TEST(ECNativeMap, TheLocalTileCacheIsAskedFirstAndItsTilesStayOutOfTheFileCache) {
    TTempDir dir;
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    map->SetLocalCache(dir.Path());
    auto local = std::make_shared<TMemoryServedCache>(map.get());
    map->SetLocalTileCache(local);
    ASSERT_TRUE(Settle(*map));
    // A tile the local cache has handled must not reach the server, nor be written to the folder,
    // which is checked below by the count of 0.
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_GE(local->Calls.load(), 4);
    EXPECT_EQ(map->ScreenShot().pixel(100, 100), TileColour(2, 1, 1));
    EXPECT_EQ(CountFiles(dir.Path()), 0);
    ASSERT_TRUE(local->Server());
    EXPECT_EQ(local->Server()->TileServerInfo.Name, QStringLiteral("Test"));

    // Handled with nothing: no tile here. A plain no-data field, frame and cross of the error
    // tile nowhere, no server, no error event (that is no failure).
    auto empty = std::make_shared<TMemoryServedCache>(map.get());
    empty->Empty = true;
    int errors = 0;
    map->OnErrorConnexion = [&](const TTileErrorInfo*) { ++errors; };
    map->SetLocalTileCache(empty);
    // Moves to tiles that are not in memory yet, so that the map has to ask the new cache for
    // them.
    map->SetZoom(3);
    ASSERT_TRUE(Settle(*map));
    const QImage shot = map->ScreenShot();
    // Chosen where an error tile would show its drawing: near the corner of a tile, in the middle
    // of two tiles, and at 256, 256, where four tiles meet.
    for (const QPoint at :
         {QPoint(20, 60), QPoint(128, 128), QPoint(1, 1), QPoint(256, 256), QPoint(383, 383)}) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(at.x()).arg(at.y()).toStdString());
        EXPECT_EQ(shot.pixel(at), cBackgroundColour);
    }
    EXPECT_EQ(server.Requests(), 0);
    EXPECT_EQ(errors, 0);
}

TEST(ECNativeMap, TheMemoryCacheStaysWithinItsBoundThrough10000RandomPansAndZooms) {
    TTileTestServer server;
    auto map = MakeMap(server.Template(), {640, 480});
    // Far more than one view needs: at full size, 640 × 480 pixels touch at most 4 columns and 3
    // rows, 12 tiles. The bound is therefore tested against tiles kept from earlier views, not
    // against those in use.
    map->SetMemoryCacheSize(60);
    map->SetLocalTileCache(std::make_shared<TMemoryServedCache>(map.get()));
    std::mt19937 random(42);
    std::uniform_real_distribution<double> lat(-80, 80), lng(-180, 180), zoom(0, 8);
    for (int i = 0; i < 10000; ++i) {
        if (random() % 2)
            map->setCenter(lat(random), lng(random));
        else
            map->SetZoomF(zoom(random));
        // Lets finished loads be stored within each step. Without it the cache would hardly fill
        // during the loop and the check after it would prove little.
        QCoreApplication::processEvents();
        ASSERT_LE(map->MemoryCache().Count(), 60) << "step " << i;
    }
    ASSERT_TRUE(Settle(*map));
    EXPECT_LE(map->MemoryCache().Count(), 60);
    EXPECT_EQ(server.Requests(), 0);
}

TEST(ECNativeMap, ViewChangesAreReportedOncePerTurnAndRotationEndsWithABoundsChange) {
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    // Delivers the events left from building the map before the counters are attached, so that
    // they are not counted.
    QCoreApplication::processEvents();
    int zooms = 0, bounds = 0, moves = 0;
    map->OnChangeMapZoom = [&](TECNativeMap* aSender) {
        EXPECT_EQ(aSender, map.get());
        ++zooms;
    };
    map->OnChangeMapBounds = [&](TECNativeMap*) { ++bounds; };
    map->OnMapMove = [&](TECNativeMap*) { ++moves; };
    // Five zoom steps and a move within one update. The map must gather them into a single event
    // of each kind, sent from the event loop and not from inside the calls.
    map->BeginUpdate();
    for (int z = 3; z <= 7; ++z)
        map->SetZoom(z);
    map->setCenter(10, 10);
    map->EndUpdate();
    EXPECT_EQ(zooms, 0) << "nothing before the event loop runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(bounds, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(map->Zoom(), 7);

    bounds = 0;
    map->AnimateRotation(-90);
    ASSERT_TRUE(WaitFor([&] { return bounds > 0; }));
    EXPECT_FALSE(map->IsAnimating());
    EXPECT_EQ(bounds, 1) << "one bounds change, at the end of the turn";
    EXPECT_NEAR(map->RotationAngle(), -90, 1e-9);

    // A glide across 180° goes the short way and ends where it was sent.
    map->setCenter(0, 170);
    // The jump to longitude 170 reports a move of its own, which has to be delivered before the
    // counter is set back. Otherwise it could end the wait below before the glide has started.
    QCoreApplication::processEvents();
    moves = 0;
    map->AnimateCenter(0, -170);
    bool crossedZero = false;
    // The condition also watches the way taken. From 170 over 180 to -170 is 20 degrees and the
    // longitude never comes below 150 in size; the long way of 340 degrees would pass through 0
    // and set the flag.
    ASSERT_TRUE(WaitFor([&] {
        crossedZero = crossedZero || std::abs(map->Longitude()) < 150;
        return !map->IsAnimating() && moves > 0;
    }));
    EXPECT_FALSE(crossedZero);
    EXPECT_NEAR(map->Longitude(), -170, 1e-9);
}

TEST(ECNativeMap, DragPansWithThePointerAndOnlyAPlainClickIsAClick) {
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    map->setCenter(20, 30);
    map->SetZoom(6);
    std::vector<TLatLng> clicks;
    int downs = 0, ups = 0;
    map->OnMapClick = [&](TECNativeMap*, double aLat, double aLng) { clicks.push_back({aLat, aLng}); };
    map->OnMapMouseDown = [&](TECNativeMap*, double, double) { ++downs; };
    map->OnMapMouseUp = [&](TECNativeMap*, double, double) { ++ups; };
    // aButtons are the buttons still held after the event, as Qt defines it, so a release passes
    // NoButton while a move during a drag passes LeftButton.
    auto send = [&](QEvent::Type aType, QPointF aPos, Qt::MouseButtons aButtons) {
        QMouseEvent event(aType, aPos, map->mapToGlobal(aPos), Qt::LeftButton, aButtons, Qt::NoModifier);
        QApplication::sendEvent(map.get(), &event);
    };
    // The place first grabbed. After a drag of 120 pixels right and 80 down it must lie under the
    // pointer again, however many moves the drag was made of.
    const TLatLng grabbed = map->ControlToLatLng({100, 100});
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 130}, Qt::LeftButton);
    send(QEvent::MouseMove, {220, 180}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {220, 180}, Qt::NoButton);
    const TLatLng under = map->ControlToLatLng({220, 180});
    EXPECT_NEAR(under.Latitude, grabbed.Latitude, 1e-9);
    EXPECT_NEAR(under.Longitude, grabbed.Longitude, 1e-9);
    EXPECT_TRUE(clicks.empty()) << "a drag is no click";

    const TLatLng target = map->ControlToLatLng({300, 40});
    send(QEvent::MouseButtonPress, {300, 40}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {300, 40}, Qt::NoButton);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(clicks[0].Latitude, target.Latitude, 1e-9);
    EXPECT_NEAR(clicks[0].Longitude, target.Longitude, 1e-9);
    // The press and release of the drag count as well as those of the click. Only the click event
    // is held back for a drag.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(ups, 2);

    // Sent on its own, without the clicks a user's double click would bring before it, so the step
    // to zoom 7 comes from this event alone.
    send(QEvent::MouseButtonDblClick, {300, 40}, Qt::LeftButton);
    EXPECT_EQ(map->Zoom(), 7);
    const TLatLng after = map->ControlToLatLng({300, 40});
    EXPECT_NEAR(after.Latitude, target.Latitude, 1e-9);
    EXPECT_NEAR(after.Longitude, target.Longitude, 1e-9);

    // The right button gives a right click, not a click.
    int rightClicks = 0;
    map->OnMapRightClick = [&](TECNativeMap*, double, double) { ++rightClicks; };
    QMouseEvent rightDown(QEvent::MouseButtonPress, QPointF(50, 60), map->mapToGlobal(QPointF(50, 60)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent rightUp(QEvent::MouseButtonRelease, QPointF(50, 60), map->mapToGlobal(QPointF(50, 60)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(map.get(), &rightDown);
    QApplication::sendEvent(map.get(), &rightUp);
    EXPECT_EQ(rightClicks, 1);
    // Still the one click from before: neither the double click nor the right button added
    // another.
    EXPECT_EQ(clicks.size(), 1u);

    // An arrow key shows what lies 100 pixels that way.
    const TLatLng east = map->ControlToLatLng({356, 256});
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(map.get(), &right);
    const TLatLng centre = map->ControlToLatLng({256, 256});
    EXPECT_NEAR(centre.Latitude, east.Latitude, 1e-9);
    EXPECT_NEAR(centre.Longitude, east.Longitude, 1e-9);
}

TEST(ECNativeMap, AForcedReloadFetchesTheShownTilesPastTheFileCache) {
    TTempDir dir;
    // Set by the test and read by the server's handlers on their own threads, hence atomic.
    std::atomic<int> generation{0};
    THttpTestServer server;
    server.Get(R"(/g/(\d+)/(\d+)/(\d+))", [&](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(SolidTilePng(generation ? qRgb(0, 200, 0) : qRgb(200, 0, 0)).toStdString(),
                         "image/png");
    });
    server.Start();
    auto map = MakeMap(server.Url(QStringLiteral("/g/{z}/{x}/{y}")));
    map->SetLocalCache(dir.Path());
    ASSERT_TRUE(Settle(*map));
    EXPECT_EQ(map->ScreenShot().pixel(100, 100), qRgb(200, 0, 0));
    // By now the red tiles are in memory and in the folder. Green can only appear if the reload
    // goes past both and asks the server.
    generation = 1;
    map->ReloadTiles();
    ASSERT_TRUE(Settle(*map));
    EXPECT_EQ(map->ScreenShot().pixel(100, 100), qRgb(0, 200, 0));
}

TEST(ECNativeMap, TheScaleComputerFollowsZoomAndLatitude) {
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    TECNativeScaleMap scale;
    int changes = 0;
    scale.OnChange = [&](TECNativeScaleMap*) { ++changes; };
    scale.SetMap(map.get());
    // Read after SetMap, so that a change reported for attaching the map is not taken for the one
    // the zoom must cause.
    const int before = changes;
    map->SetZoom(10);
    QCoreApplication::processEvents();
    EXPECT_GT(changes, before);
    // At the equator and zoom 10 a pixel is about 153 metres, so the 100 pixels allowed are about
    // 8.25 nautical miles. The text and the width must be those of the longest legend the shared
    // function finds for that, not a calculation of the scale's own.
    const TScaleLegend expected = ComputeScaleLegend(MetresPerPixel(0, 10), TMeasureSystem::msNautical, 100);
    EXPECT_EQ(scale.Text(TMeasureSystem::msNautical), expected.Text);
    EXPECT_EQ(scale.Width(TMeasureSystem::msNautical), expected.Width);
    EXPECT_LE(scale.Width(TMeasureSystem::msMetric), 100);
    // Lets go of the map while both objects still exist.
    scale.SetMap(nullptr);
}

TEST(ECNativeMap, AnOutdatedCachedTileIsFetchedAgainAndStillBeatsTheErrorTile) {
    TTempDir dir;
    std::atomic<bool> failing{false};
    THttpTestServer server;
    server.Get(R"(/e/.*)", [&](const httplib::Request&, httplib::Response& aRes) {
        if (failing) {
            aRes.status = 500;
            return;
        }
        aRes.set_content(SolidTilePng(qRgb(0, 0, 200)).toStdString(), "image/png");
    });
    server.Start();
    // Replaces each cached tile by a yellow one, a colour the server never sends, so the picture
    // shows where a tile came from. The date is set last because writing the file would make it
    // new again, and 40 days is past the 30 the maps below allow.
    auto outdate = [&] {
        QDirIterator it(dir.Path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(WriteFile(file.fileName(), SolidTilePng(qRgb(200, 200, 0))));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-40),
                                         QFileDevice::FileModificationTime));
        }
    };
    {
        auto map = MakeMap(server.Url(QStringLiteral("/e/{z}/{x}/{y}")), {256, 256});
        map->SetLocalCache(dir.Path());
        map->SetZoom(0);
        ASSERT_TRUE(Settle(*map));
    }
    // Exactly one file, so the replacement has something to work on and the pictures below depend
    // on that one tile.
    ASSERT_EQ(CountFiles(dir.Path()), 1);
    outdate();
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "the server fails" : "the server answers");
        // The pass before this one fetched a new tile, which may have taken the place of the old
        // file, so the file is made yellow and old again.
        if (fail)
            outdate();
        failing = fail;
        auto map = MakeMap(server.Url(QStringLiteral("/e/{z}/{x}/{y}")), {256, 256});
        map->SetLocalCache(dir.Path());
        map->SetMaxDaysInCache(30);
        map->SetZoom(0);
        ASSERT_TRUE(Settle(*map));
        // Blue means that the old tile was not trusted while the server answers. Yellow means that
        // it was kept as the last resort when the server failed, in place of the error tile.
        EXPECT_EQ(map->ScreenShot().pixel(30, 30), fail ? qRgb(200, 200, 0) : qRgb(0, 0, 200));
    }
}

TEST(ECNativeMap, AReplacedLocalTileCacheLivesUntilTheTileThreadsLeaveIt) {
    struct TBlockingCache : TCustomTileCache {
        TBlockingCache(std::atomic<bool>& aGone) : TCustomTileCache(nullptr), fGone(aGone) {}
        // Tells the test the moment the cache is destroyed. The flag lives outside the object, as
        // it is read after the object is gone.
        ~TBlockingCache() override { fGone = true; }
        void doLoadLocalStream(const TNativeMapServer*, int, int, int, QByteArray&, bool& aHandled) override {
            Entered = true;
            std::unique_lock guard(Lock);
            Released.wait_for(guard, std::chrono::seconds(20), [&] { return Open; });
            // Not handled, so once the gate opens the load goes on elsewhere and the map can
            // settle.
            aHandled = false;
        }
        std::atomic<bool>& fGone;
        std::atomic<bool> Entered{false};
        std::mutex Lock;
        std::condition_variable Released;
        bool Open = false;
    };
    TTileTestServer server;
    auto map = MakeMap(server.Template(), {256, 256});
    map->SetZoom(0);
    std::atomic<bool> gone{false};
    auto* blocking = new TBlockingCache(gone);
    map->SetLocalTileCache(blocking); // the map owns it now
    // The replacement is only a test of lifetime if a thread is already inside the old cache, so
    // the test waits for that first.
    ASSERT_TRUE(WaitFor([&] { return blocking->Entered.load(); }));
    // A weak pointer, because a shared one would itself keep the cache alive and the check at the
    // end could not succeed.
    std::weak_ptr<TCustomTileCache> old = map->LocalTileCache();
    map->SetLocalTileCache(std::make_shared<TMemoryServedCache>(map.get()));
    EXPECT_FALSE(gone) << "a tile thread is still inside it";
    {
        std::lock_guard guard(blocking->Lock);
        blocking->Open = true;
    }
    blocking->Released.notify_all();
    ASSERT_TRUE(WaitFor([&] { return gone.load(); }));
    EXPECT_TRUE(old.expired());
    ASSERT_TRUE(Settle(*map));
}

TEST(ECNativeMap, PaintLayersDrawInMapPixelsOverTheTilesTurnedWithThem) {
    struct TDot : TECMapPaintLayer {
        int ZIndex() const override { return Z; }
        // Draws in map pixels without knowing of the rotation: the painter it gets already carries
        // the turn. The test finds the same spot on the control with MapToControl.
        void PaintMap(QPainter& aPainter, const TECNativeMap& aMap) override {
            aPainter.fillRect(QRectF(aMap.LatLngToXY(40, 50) - QPointF(3, 3), QSizeF(6, 6)), Colour);
        }
        int Z = 0;
        QColor Colour;
    };
    TTileTestServer server;
    auto map = MakeMap(server.Template());
    TDot low, high;
    low.Colour = Qt::red;
    high.Colour = Qt::blue;
    high.Z = 5;
    // The higher layer is added first, so the blue on top can only come from the order by ZIndex
    // and not from the order of adding.
    map->AddPaintLayer(&high);
    map->AddPaintLayer(&low);
    map->SetRotationAngle(90);
    ASSERT_TRUE(Settle(*map));
    const QPointF at = map->MapToControl(map->LatLngToXY(40, 50));
    EXPECT_EQ(map->ScreenShot().pixel(at.toPoint()), qRgb(0, 0, 255)) << "the higher layer lies on top";
    // The map holds plain pointers to layers that live in this function and are destroyed before
    // it, so they are taken off first. The picture after that shows that they are no longer drawn.
    map->RemovePaintLayer(&high);
    map->RemovePaintLayer(&low);
    EXPECT_NE(map->ScreenShot().pixel(at.toPoint()), qRgb(0, 0, 255));
}

// A reload asked for while a tile's earlier load is still under way fetches the tile once more
// when that load ends (the earlier answer may already have been handed over), so a reload
// never leaves a square empty or old.
TEST(ECNativeMap, AReloadDuringATilesLoadFetchesItAgainAfter) {
    struct TGatedCache : TCustomTileCache {
        TGatedCache() : TCustomTileCache(nullptr) {}
        void doLoadLocalStream(const TNativeMapServer*, int X, int Y, int Z, QByteArray& aStream,
                               bool& aHandled) override {
            // Only the first call waits. If the second one did too, the reload would hang on the
            // same gate.
            if (++Calls == 1) { // the first load waits until the test lets it go
                Entered = true;
                std::unique_lock guard(Lock);
                Released.wait_for(guard, std::chrono::seconds(20), [&] { return Open; });
            }
            aStream = TilePng(Z, X, Y);
            aHandled = true;
        }
        std::atomic<int> Calls{0};
        std::atomic<bool> Entered{false};
        std::mutex Lock;
        std::condition_variable Released;
        bool Open = false;
    };
    TTileTestServer server;
    auto map = MakeMap(server.Template(), {256, 256});
    map->SetZoom(0); // one tile
    auto cache = std::make_shared<TGatedCache>();
    map->SetLocalTileCache(cache);
    ASSERT_TRUE(WaitFor([&] { return cache->Entered.load(); }));
    map->ReloadTiles();
    // The condition never holds, so this is a pause. It gives the map time to ask for the tile
    // again while the first load is still held, which is the situation under test.
    WaitFor([] { return false; }, std::chrono::milliseconds(100)); // it asks while the first load runs
    {
        std::lock_guard guard(cache->Lock);
        cache->Open = true;
    }
    cache->Released.notify_all();
    ASSERT_TRUE(Settle(*map));
    // Exactly two: one would mean that the reload was lost in the load under way, three that it
    // was asked for more than once.
    EXPECT_EQ(cache->Calls.load(), 2) << "fetched again after the first load";
    EXPECT_TRUE(map->MemoryCache().Contains({map->BaseLayerId(), 0, 0, 0}));
}

// Tiles that arrive a few at a time have the map draw only their squares again: what the
// screen shows in the end is the whole chart as drawn in one go, at whole and fractional zoom,
// after the first load and after a reload.
TEST(ECNativeMap, TilesArrivingInPartsLeaveTheScreenAsAWholeFrameDraws) {
    TTileTestServer server;
    auto map = MakeMap(server.Template(), {700, 500});
    map->SetLocalTileCache(std::make_shared<TMemoryServedCache>(map.get()));
    // Painting in parts happens through paint events, which need a visible window. ScreenShot
    // draws a whole frame and serves as the measure.
    map->show();
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        // Both pictures are brought to one format without alpha, so that the comparison is of
        // colours alone.
        return map->screen()->grabWindow(map->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (const double zoom : {3.0, 3.37}) {
        SCOPED_TRACE(zoom);
        map->SetZoomF(zoom);
        map->setCenter(12.5, 7.25);
        ASSERT_TRUE(Settle(*map));
        EXPECT_EQ(onScreen(), map->ScreenShot().convertToFormat(QImage::Format_RGB32));
        map->ReloadTiles();
        ASSERT_TRUE(Settle(*map));
        const QImage shown = onScreen();
        EXPECT_EQ(shown, map->ScreenShot().convertToFormat(QImage::Format_RGB32));
        // Two empty pictures would be equal as well, so this makes sure that the chart is there.
        EXPECT_NE(shown.pixel(350, 250), cBackgroundColour);
    }
}

// A paint of a few separate parts of the map (the squares of tiles that came in, a marker's
// old and new place) draws each of them as the whole frame shows it and leaves the rest as it
// was: a pixel of a blended or half-transparent layer is drawn once, also where two parts
// meet, at whole, fractional and turned views, and for a region of many small parts.
TEST(ECNativeMap, APaintOfSeveralPartsDrawsThemAsTheWholeFrameDoesAndNothingElse) {
    struct TVeil : TECMapPaintLayer { // half-transparent, over the middle of the map
        void PaintMap(QPainter& aPainter, const TECNativeMap&) override {
            // Half transparent, so drawing a pixel twice shows: one coat covers 100 / 255, about
            // 39 %, and two cover about 63 %.
            aPainter.fillRect(QRect(150, 100, 400, 300), QColor(0, 0, 255, 100));
        }
    };
    QImage pattern(256, 256, QImage::Format_ARGB32);
    pattern.fill(Qt::transparent);
    {
        QPainter painter(&pattern);
        painter.setPen(QPen(QColor(255, 255, 255, 200), 3));
        for (int i = -256; i < 256; i += 24)
            painter.drawLine(i, 0, i + 256, 256);
    }
    THttpTestServer overlayServer;
    overlayServer.Get(R"(/o/.*)", [&](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(PngOf(pattern).toStdString(), "image/png");
    });
    overlayServer.Start();
    TTileTestServer server;

    QRegion acrossTiles; // parts whose edges cut through tiles and meet one another
    // Ends at pixel 309, and the next part begins at 310. A part rounded outwards by one pixel
    // would draw into its neighbour and darken the veil there.
    acrossTiles += QRect(10, 10, 300, 200);
    acrossTiles += QRect(310, 10, 200, 90);
    acrossTiles += QRect(400, 150, 250, 120);
    acrossTiles += QRect(100, 300, 500, 150);
    QRegion manyParts; // more parts than are worth drawing one by one
    for (int i = 0; i < 60; ++i)
        manyParts += QRect((i * 97) % 680, (i * 53) % 480, 9, 7);
    const struct {
        const char* Region;
        QRegion Parts;
    } regions[] = {{"parts across tiles", acrossTiles}, {"many small parts", manyParts}};

    // The raster engine rounds a scaled picture's blend through a clip a step apart from the
    // same blend unclipped, and smooths a turned tile's edges a few steps apart; a pixel drawn
    // twice or not at all is far further off.
    const struct {
        const char* Name;
        double Zoom;
        int OverlayMaxZoom; // -1: no overlay
        double Angle;
        int Tolerance;
    } cases[] = {{"whole zoom", 3.0, -1, 0, 0},
                 {"fractional zoom, smoothly scaled", 3.37, -1, 0, 0},
                 {"blended overlay", 3.0, 18, 0, 0},
                 {"overlay of a lower tile zoom, stretched", 3.37, 2, 0, 1},
                 {"turned view", 3.2, 18, 30, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto map = MakeMap(server.Template(), {700, 500});
        if (c.OverlayMaxZoom >= 0) {
            const QString base = overlayServer.BaseUrl();
            TECOverlayTileLayer* layer = map->AddOverlayTileLayer(
                [base](int aX, int aY, int aZ) {
                    return base + QStringLiteral("/o/%1/%2/%3").arg(aZ).arg(aX).arg(aY);
                },
                QStringLiteral("Overlay"), c.OverlayMaxZoom, 0);
            layer->SetOpacity(0.6);
        }
        TVeil veil;
        map->AddPaintLayer(&veil);
        map->SetZoomF(c.Zoom);
        map->setCenter(12.5, 7.25);
        map->SetRotationAngle(c.Angle);
        ASSERT_TRUE(Settle(*map));
        const QImage whole = map->ScreenShot();
        for (const auto& r : regions) {
            SCOPED_TRACE(r.Region);
            // Full magenta marks pixels the paint must leave alone. It is compared like the rest,
            // so drawing outside the region counts as wrong too.
            const QRgb untouched = qRgb(255, 0, 255);
            QImage painted(map->size(), QImage::Format_ARGB32_Premultiplied);
            painted.fill(untouched);
            // A paint event of that region (drawn where it lies on the map).
            map->render(&painted, r.Parts.boundingRect().topLeft(), r.Parts);
            int wrong = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x) {
                    const QRgb expected = r.Parts.contains(QPoint(x, y)) ? whole.pixel(x, y) : untouched;
                    // Counts every wrong pixel but reports only the first three, as a region drawn
                    // wrongly could give many thousands.
                    if (!SameColour(painted.pixel(x, y), expected, c.Tolerance) && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << painted.pixel(x, y)
                                      << " instead of " << expected;
                }
            EXPECT_EQ(wrong, 0);
        }
        // The veil is destroyed before the map at the end of this pass, so the map must not keep
        // its pointer.
        map->RemovePaintLayer(&veil);
    }
}
