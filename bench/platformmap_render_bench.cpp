// The map control's frame time and its tile threads' throughput, with the settings the
// program ships (4 tile threads, smooth scaling when still, memory cache in tiles).
//
// FullRepaint: a 1920 × 1080 control with every tile of the base chart and of one overlay at
// half opacity already in memory. Pan1Pixel: the same after moving the view by one pixel.
// TileThreads: tiles decoded per second through the 4 tile threads from a local tile cache
// that serves PNG bytes from memory.

#include "uECNativeMap.h"
#include "uECTileFetch.h"
#include "uECTileLoader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>

#include <atomic>
#include <thread>

namespace {

QImage Tile(QRgb aColour, bool aAlpha) {
    QImage image(256, 256, aAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(QColor::fromRgba(aColour));
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 0, 160));
    for (int i = 0; i < 256; i += 32)
        painter.drawLine(0, i, 255, 255 - i);
    return image;
}

QByteArray Png(const QImage& aImage) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aImage.save(&buffer, "PNG");
    return bytes;
}

// Raster chart and street-map servers send 8-bit palette PNGs; so does this one.
QByteArray PalettePng(const QImage& aImage) {
    return Png(aImage.convertToFormat(QImage::Format_Indexed8));
}

// A base chart and one overlay at half opacity, every tile around the view in memory. The
// addresses point at a closed local port: no tile is ever fetched.
struct TFilledMap {
    TFilledMap() {
        Map.resize(1920, 1080);
        Map.BeginUpdate();
        Map.SetTileServer(TTileServer::tsOwnerDraw);
        Map.TileServerInfo().Name = QStringLiteral("Bench");
        Map.TileServerInfo().UrlTemplate = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
        Overlay = Map.AddOverlayTileLayer(
            [](int aX, int aY, int aZ) {
                return QStringLiteral("http://127.0.0.1:9/o/%1/%2/%3").arg(aZ).arg(aX).arg(aY);
            },
            QStringLiteral("Overlay"), 18, 0);
        Overlay->SetOpacity(0.5);
        Map.setCenter(52.1, 4.3);
        Map.SetZoom(12);
        Map.EndUpdate();
        Map.SetMemoryCacheSize(1000);
        const QImage base = Tile(qRgb(170, 200, 230), false), overlay = Tile(qRgba(128, 0, 0, 128), true);
        for (const TTileKey& key : VisibleTiles(Map.View(), Map.BaseLayerId(), 12, 2))
            Map.MemoryCache().Insert(key, base);
        for (const TTileKey& key : VisibleTiles(Map.View(), Overlay->Id(), 12, 2))
            Map.MemoryCache().Insert(key, overlay);
        Map.SetActive(true);
        QCoreApplication::processEvents();
    }
    TECNativeMap Map;
    TECOverlayTileLayer* Overlay = nullptr;
    QImage Frame{1920, 1080, QImage::Format_ARGB32_Premultiplied};
};

void RenderFrame(TFilledMap& aMap) {
    QPainter painter(&aMap.Frame);
    aMap.Map.Render(painter);
}

} // namespace

static void BM_FullRepaint1920x1080_TilesAndOverlayInMemory(benchmark::State& state) {
    TFilledMap map;
    for (auto _ : state) {
        RenderFrame(map);
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
    state.counters["tiles"] =
        static_cast<double>(VisibleTiles(map.Map.View(), map.Map.BaseLayerId(), 12, 0).size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRepaint1920x1080_TilesAndOverlayInMemory)->Unit(benchmark::kMillisecond);

// The frame after a change that makes every blended square anew (here the overlay's
// opacity): the worst frame, as after a zoom step with all tiles in memory.
static void BM_FullRepaint1920x1080_BlendingAnew(benchmark::State& state) {
    TFilledMap map;
    bool flip = false;
    for (auto _ : state) {
        map.Overlay->SetOpacity((flip = !flip) ? 0.5 : 0.51);
        RenderFrame(map);
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FullRepaint1920x1080_BlendingAnew)->Unit(benchmark::kMillisecond);

static void BM_Pan1Pixel1920x1080(benchmark::State& state) {
    TFilledMap map;
    int direction = 1;
    for (auto _ : state) {
        const TLatLng next = map.Map.ControlToLatLng({960.0 + direction, 540.0});
        map.Map.setCenter(next.Latitude, next.Longitude);
        direction = -direction;
        QCoreApplication::processEvents(); // the turn's tile look and events
        RenderFrame(map);
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pan1Pixel1920x1080)->Unit(benchmark::kMillisecond);

namespace {
class TMemoryTiles : public TCustomTileCache {
public:
    explicit TMemoryTiles(QByteArray aPng) : TCustomTileCache(nullptr), fPng(std::move(aPng)) {}
    void doLoadLocalStream(const TNativeMapServer*, int, int, int, QByteArray& aStream,
                           bool& aHandled) override {
        aStream = fPng;
        aHandled = true;
    }

private:
    QByteArray fPng;
};
} // namespace

static void BM_TileThreads_FromMemoryLocalCache(benchmark::State& state) {
    constexpr int cTiles = 512;
    TMemoryTileCache memory; // the shipped size: new tiles push the oldest out, as when panning
    int delivered = 0;
    QEventLoop loop; // the main thread idles in its event loop as the program's does
    TTileLoader loader(memory, 4, [&](std::vector<TTileResult>& aResults) {
        delivered += static_cast<int>(aResults.size());
        if (delivered >= cTiles)
            loop.quit();
    });
    auto server = std::make_shared<TNativeMapServer>();
    server->TileServerInfo.Name = QStringLiteral("Bench");
    auto local = std::make_shared<TMemoryTiles>(PalettePng(Tile(qRgb(170, 200, 230), false)));
    int round = 0;
    for (auto _ : state) {
        std::vector<TTileJob> jobs;
        for (int i = 0; i < cTiles; ++i) {
            TTileJob job;
            job.Key = {1 + round, 12, i % 64, i / 64};
            job.Server = server;
            job.LocalTileCache = local;
            jobs.push_back(std::move(job));
        }
        ++round;
        delivered = 0;
        loader.SetWanted(std::move(jobs));
        loop.exec();
    }
    state.SetItemsProcessed(state.iterations() * cTiles);
}
BENCHMARK(BM_TileThreads_FromMemoryLocalCache)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {
// A 1920 × 1080 chart whose tiles come from a local tile cache serving PNG bytes from memory,
// with no tile in the map's memory: every frame is a cold one.
struct TColdMap {
    TColdMap() : Png(PalettePng(Tile(qRgb(170, 200, 230), false))) {
        Map.resize(1920, 1080);
        Map.BeginUpdate();
        Map.SetTileServer(TTileServer::tsOwnerDraw);
        Map.TileServerInfo().Name = QStringLiteral("Bench");
        Map.TileServerInfo().UrlTemplate = QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png");
        Map.SetLocalTileCache(std::make_shared<TMemoryTiles>(Png));
        Map.setCenter(52.1, 4.3);
        Map.SetZoom(12);
        Map.EndUpdate();
        Map.SetMemoryCacheSize(1000);
        Tiles = static_cast<int>(VisibleTiles(Map.View(), Map.BaseLayerId(), 12, 0).size());
    }
    bool AllInMemory() {
        for (const TTileKey& key : VisibleTiles(Map.View(), Map.BaseLayerId(), 12, 0))
            if (!Map.MemoryCache().Contains(key))
                return false;
        return true;
    }
    TECNativeMap Map;
    QByteArray Png;
    int Tiles = 0;
    QImage Frame{1920, 1080, QImage::Format_ARGB32_Premultiplied};
};
} // namespace

namespace {
// Notes whether the map's last paint found every shown tile in memory.
class TFullFrameWatch : public TECMapPaintLayer {
public:
    explicit TFullFrameWatch(TColdMap& aMap) : fMap(aMap) {}
    int ZIndex() const override { return 1000; }
    void PaintMap(QPainter&, const TECNativeMap&) override { Full = fMap.AllInMemory(); }
    bool Full = false;

private:
    TColdMap& fMap;
};
} // namespace

// A cold chart frame: the shown tiles dropped from memory, asked for again, read and decoded
// on the 4 tile threads, handed over and drawn by the shown map; timed from the request to the
// paint that draws them all, with the main thread in its event loop meanwhile (target: within
// 1.3 × BM_DecodeVisibleTilesOn4Threads).
static void BM_ColdFrame1920x1080_FromLocalTileCache(benchmark::State& state) {
    TColdMap map;
    TFullFrameWatch watch(map);
    map.Map.AddPaintLayer(&watch);
    map.Map.show();
    map.Map.SetActive(true);
    QEventLoop loop;
    int spins = 0;
    for (auto _ : state) {
        map.Map.ReloadTiles();
        watch.Full = false;
        while (!watch.Full) {
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            ++spins;
        }
    }
    map.Map.RemovePaintLayer(&watch);
    state.counters["tiles"] = map.Tiles;
    state.counters["event_turns"] = static_cast<double>(spins) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ColdFrame1920x1080_FromLocalTileCache)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {
// A cold frame's tiles decoded by 4 threads, tile i into aInto(i).
template <typename TInto> void DecodeOn4Threads(const TColdMap& aMap, TInto aInto) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = next++; i < aMap.Tiles; i = next++)
                aInto(i, [&](QImage& aImage) { benchmark::DoNotOptimize(DecodeTile(aMap.Png, aImage)); });
        });
    for (std::thread& thread : threads)
        thread.join();
}
} // namespace

// The reading and decoding of a cold frame's tiles alone: as many PNG tiles as the frame above
// shows, decoded by 4 threads.
static void BM_DecodeVisibleTilesOn4Threads(benchmark::State& state) {
    TColdMap map;
    for (auto _ : state)
        DecodeOn4Threads(map, [](int, const auto& aDecode) {
            QImage image;
            aDecode(image);
        });
    state.counters["tiles"] = map.Tiles;
}
BENCHMARK(BM_DecodeVisibleTilesOn4Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same decoding with the pictures kept, as a frame keeps them until it has drawn them: each
// tile is written into a picture of its own, where above every decode writes over the one just
// let go of, which is still in the cache. What the two differ by is the decoders' share of the
// memory traffic of a cold frame.
static void BM_DecodeVisibleTilesOn4ThreadsKept(benchmark::State& state) {
    TColdMap map;
    std::vector<QImage> kept(map.Tiles);
    for (auto _ : state) {
        DecodeOn4Threads(map, [&kept](int aIndex, const auto& aDecode) { aDecode(kept[aIndex]); });
        state.PauseTiming();
        for (QImage& image : kept)
            image = QImage();
        state.ResumeTiming();
    }
    state.counters["tiles"] = map.Tiles;
}
BENCHMARK(BM_DecodeVisibleTilesOn4ThreadsKept)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tile decoded on one thread, for comparison with the threads' rate above.
static void BM_DecodeOneTile(benchmark::State& state) {
    const QByteArray png = PalettePng(Tile(qRgb(170, 200, 230), false));
    for (auto _ : state) {
        QImage image;
        benchmark::DoNotOptimize(DecodeTile(png, image));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeOneTile);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
