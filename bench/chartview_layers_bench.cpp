// Generated 50,000-marker lock layers loaded onto the map frame at 1920 × 1080 the way the
// program loads its data layers, and the frame drawn with all of them on the chart.
//
// BM_LoadLayer50k: the whole load of a layer with the header the program's layers carry (the
// demo's own: a ZIndex, shown, pictures by state, schedules; with the cluster and label blocks
// of the published layers) and the demo's marker lines. Counters give the longest main-thread
// stall, measured as the longest gap between the ticks of a 1 ms timer that runs through the
// load (target ≤ 50 ms), the loader's own longest slice, and the processor time of the whole
// program per load (all its threads) beside the wall time. bench/layerload_busy.sh runs it on
// one processor alone and on one shared with a busy loop. Target: at most 1 s on one processor.
// BM_LoadLayerGrowth: the same load with 12,500 and 25,000 markers, to set beside the 50,000:
// the load grows with its markers (about twice the time for twice the markers), not with
// their square.
// BM_FrameWithLayer50k: one frame rendered with a plain layer shown; argument 0 at zoom 9, where
// the markers gather in clusters, 1 at zoom 13, where the markers in view are drawn one by one
// (target ≤ 16 ms). Every tile is in memory, so the frame is measured, not the network.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uDemoMarkers.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uLayers.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <random>

#include <sys/resource.h>

namespace {

constexpr int cMarkers = 50000;

double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// A plain lock layer: no ZIndex, no pictures, no labels.
QByteArray PlainLayer() {
    QByteArray text =
        "Markers\r\n[GroupSettings]\r\nGroupType=LOCK\r\nCaption=NL=Sluizen\r\nVisible=True\r\n"
        "InitialVisible=True\r\nClickable=True\r\nShowHint=True\r\nUseOnMarkerClick=True\r\n"
        "[MarkerSettings]\r\nClickable=True\r\nClusterable=True\r\nColor=$FF1F4E9A\r\nScale=1\r\n"
        "[ClusterSettings]\r\nClusterable=True\r\nHasClusters=True\r\n\r\nClusterSettings\r\n"
        "ClusterColor=$FF3C78D8\r\nClusterWidthHeight=30\r\nClusterSmallWidthHeight=16\r\n"
        "ClusterSwitchZoom=8\r\nClusterMaxZoom=11\r\nClusterMinZoom=0\r\n"
        "ClusterMaxPixelDistance=60\r\nClusterUseOnColorSize=True\r\n[StartMarkers]\r\n";
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(51.5, 52.7), lng(3.5, 5.1);
    for (int i = 0; i < cMarkers; ++i)
        text += QStringLiteral("name=Sluis %1;prop=Name:Sluis %1#13##10#Type:schutsluis;lat=%2;lng=%3;\r\n")
                    .arg(i)
                    .arg(lat(random), 0, 'f', 6)
                    .arg(lng(random), 0, 'f', 6)
                    .toUtf8();
    return text;
}

// A lock layer as the program ships them: the demo's header and marker lines, with the
// cluster and label blocks the published layers carry as well.
QByteArray ShippedLayer(int aMarkers) {
    QStringList lines = DemoLayerHeader(QStringLiteral("LOCK"), QStringLiteral("NL=Sluizen|EN=Locks"));
    lines << QStringLiteral("[ClusterSettings]") << QStringLiteral("Clusterable=True")
          << QStringLiteral("HasClusters=True") << QString() << QStringLiteral("ClusterSettings")
          << QStringLiteral("ClusterColor=$FF3C78D8") << QStringLiteral("ClusterWidthHeight=30")
          << QStringLiteral("ClusterSmallWidthHeight=16") << QStringLiteral("ClusterSwitchZoom=8")
          << QStringLiteral("ClusterMaxZoom=11") << QStringLiteral("ClusterMinZoom=0")
          << QStringLiteral("ClusterMaxPixelDistance=60") << QStringLiteral("ClusterUseOnColorSize=True");
    lines << QStringLiteral("[LabelSettings]") << QStringLiteral("HasLabels=True") << QString()
          << QStringLiteral("LabelSettings") << QStringLiteral("LabelType=2")
          << QStringLiteral("LabelProperty=Name") << QStringLiteral("LabelVisible=True")
          << QStringLiteral("LabelFontSize=9") << QStringLiteral("LabelMinZoom=12")
          << QStringLiteral("LabelMaxZoom=19") << QStringLiteral("LabelsVisible=True");
    lines << QStringLiteral("[StartMarkers]");
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(51.5, 52.7), lng(3.5, 5.1);
    for (int i = 0; i < aMarkers; ++i) {
        const TDemoWork work{QStringLiteral("Sluis %1").arg(i),
                             QStringLiteral("Plaats %1").arg(i % 400),
                             QStringLiteral("Vaart %1").arg(i % 90),
                             lat(random),
                             lng(random),
                             QString(),
                             LockFacts(18 + i % 4, 1 + i % 2, 80 + i % 120, 10 + i % 8, 3.5)};
        lines << DemoMarkerLine(work, QStringLiteral("LOCK"), i + 1);
    }
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

struct TLayerRig {
    explicit TLayerRig(const QByteArray& aLayer) {
        QDir().mkpath(Dir.File("overlays"));
        QDir().mkpath(Dir.File("layers"));
        TOverlay overlay;
        overlay.SetName(QStringLiteral("Base"));
        overlay.SetTileServerType(QStringLiteral("tsOwnerDraw"));
        overlay.SetURLMask(QStringLiteral("http://127.0.0.1:9/%d/%d/%d.png"));
        overlay.SetOverlayType(TOverlayType::otMap);
        overlay.SetVisible(true);
        overlay.SetIsDefaultTileServer(true);
        overlay.SetMinZoom(0);
        overlay.SetMaxZoom(18);
        overlay.SaveToFile(Dir.File("overlays/base.txt"));
        Dir.Write("layers/locks.txt", aLayer);
        Dir.Write("main.ini", ("[Overlays]\nRootDir=" + Dir.File("overlays") +
                               "\n[layers]\nRootDir=" + Dir.File("layers") + "\n")
                                  .toUtf8());
        Settings = new TSettings(Dir.File("main.ini"), nullptr);
        Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});
        Frame = std::make_unique<TFrameMap>();
        Frame->resize(1920, 1080);
        Frame->Initialize();
        Frame->InitializeOverlays();
        Frame->ShowMap(false);
        Frame->show();
        Frame->Map->SetMemoryCacheSize(2000);
        Frame->Map->setCenter(52.1, 4.3);
        QCoreApplication::processEvents();
    }
    ~TLayerRig() {
        Frame.reset();
        delete Settings;
        Settings = nullptr;
    }
    void FillTiles(int aZoom) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(qRgb(170, 200, 230));
        TECNativeMap& map = *Frame->Map;
        for (const TTileKey& key : VisibleTiles(map.View(), map.BaseLayerId(), aZoom, 2))
            map.MemoryCache().Insert(key, tile);
    }

    TTempDir Dir;
    std::unique_ptr<TFrameMap> Frame;
};

} // namespace

// The whole load of a shipped layer of aMarkers markers onto the frame, while a 1 ms timer
// ticks on the main thread.
static void LoadShippedLayer(benchmark::State& state, int aMarkers) {
    TLayerRig rig(ShippedLayer(aMarkers));
    rig.Frame->Map->SetZoom(9);
    double longestGap = 0, longestSlice = 0, cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = ProcessCpuMs();
        QElapsedTimer since;
        since.start();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, static_cast<double>(since.nsecsElapsed()) / 1e6);
            since.restart();
        });
        ticker.start();
        rig.Frame->DataLayers().LoadDataLayers(Settings->Layers());
        ticker.stop();
        cpu += ProcessCpuMs() - cpuBefore;
        longestSlice = std::max(longestSlice, rig.Frame->DataLayers().LongestSliceMs());
        const TECShapes* group = rig.Frame->Shapes().FindGroup(QStringLiteral("LOCK"));
        if (!group || group->Markers().Count() != aMarkers)
            state.SkipWithError("the layer did not load");
    }
    state.counters["longest_stall_ms"] = longestGap;
    state.counters["longest_slice_ms"] = longestSlice;
    state.counters["process_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * aMarkers);
}

static void BM_LoadLayer50k(benchmark::State& state) {
    LoadShippedLayer(state, cMarkers);
}
BENCHMARK(BM_LoadLayer50k)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_LoadLayerGrowth(benchmark::State& state) {
    LoadShippedLayer(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_LoadLayerGrowth)
    ->Arg(cMarkers / 4)
    ->Arg(cMarkers / 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

static void BM_FrameWithLayer50k(benchmark::State& state) {
    const int zoom = state.range(0) == 0 ? 9 : 13;
    TLayerRig rig(PlainLayer());
    rig.Frame->DataLayers().LoadDataLayers(Settings->Layers());
    if (!rig.Frame->DataLayers().HasDataLayers()) {
        state.SkipWithError("the layer did not load");
        return;
    }
    rig.Frame->Map->SetZoom(zoom);
    rig.FillTiles(zoom);
    QCoreApplication::processEvents();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // A small pan each frame, back and forth, so nothing drawn is reused as it stands.
        const int direction = (step++ / 10) % 2 == 0 ? 1 : -1;
        const TLatLng next = rig.Frame->Map->ControlToLatLng({960.0 + 2 * direction, 540.0});
        rig.Frame->Map->setCenter(next.Latitude, next.Longitude);
        // One frame as the user gets it: the shown window painted once, now.
        rig.Frame->repaint();
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    rig.Frame->render(&image); // what the last frame showed, for a look when in doubt
    state.counters["markers_drawn"] = rig.Frame->Shapes().DrawnMarkers();
    state.counters["clusters_drawn"] = rig.Frame->Shapes().DrawnClusters();
}
BENCHMARK(BM_FrameWithLayer50k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
