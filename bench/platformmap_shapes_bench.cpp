// Shapes on the map, with the settings the program ships (clustering with a 60-pixel joining
// distance, 16-pixel marker pictures shared by a layer).
//
// Markers: 100,000 markers in 20 clustered groups over the Netherlands on a 1920 × 1080 map at
// zoom 9: a full repaint, a repaint after a one-pixel pan (no cluster rebuild), the
// rebuild of every group's clusters after a zoom step, the first frame after the markers were
// added, and adding 10,000 to 1,000,000 markers with their first frame (linear). Adding: 100,000 markers into
// a group inside its update bracket. Layer without clusters: one layer of 100,000 markers sharing the layer's
// picture, shown one by one: the frame while panning it (target: within a 60 Hz frame, 16 ms) and the first
// frame after its markers were added (target: within two such frames); the counter add_ms is what adding them
// cost. Track: one line of 1,000,000 points, the cost of one more point, a repaint with the whole track in
// view, and both together (a fix while the track shows).

#include "uECMapShapes.h"
#include "uECProjection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include <random>

namespace {

constexpr int cGroups = 20;
constexpr int cMarkers = 100000;

QImage Picture() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(200, 40, 40));
    painter.drawEllipse(1, 1, 14, 14);
    return image;
}

struct TMarkerMap {
    TMarkerMap() : Shapes(&Map) {
        Map.resize(1920, 1080);
        Map.SetActive(true); // no tile server: the plain background, shapes only
        Map.setCenter(52.2, 5.3);
        Map.SetZoomF(9);
        const QImage picture = Picture();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> lat(50.8, 53.6), lng(3.3, 7.2);
        for (int g = 0; g < cGroups; ++g) {
            TECShapes* group = Shapes.Group(QStringLiteral("layer%1").arg(g));
            group->BeginUpdate();
            group->setClusterable(true);
            for (int i = 0; i < cMarkers / cGroups; ++i) {
                TECShapeMarker* marker = group->Markers().Add(lat(random), lng(random));
                marker->SetGraphic(picture, false);
            }
            group->EndUpdate();
        }
        Frame = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        Render();
    }
    void Render() {
        QPainter painter(&Frame);
        Map.Render(painter);
    }
    TECNativeMap Map;
    TECMapShapes Shapes;
    QImage Frame;
};

} // namespace

static void BM_Markers100k_20Groups_FullRepaint1920x1080(benchmark::State& state) {
    TMarkerMap map;
    for (auto _ : state) {
        map.Render();
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
    state.counters["drawn_markers"] = map.Shapes.DrawnMarkers();
    state.counters["drawn_clusters"] = map.Shapes.DrawnClusters();
}
BENCHMARK(BM_Markers100k_20Groups_FullRepaint1920x1080)->Unit(benchmark::kMillisecond);

// Frames while the view moves a pixel to and fro, as under a dragging mouse.
template <class TMap> void PanFrames(benchmark::State& state, TMap& aMap) {
    int direction = 1;
    for (auto _ : state) {
        const TLatLng next = aMap.Map.ControlToLatLng({960.0 + direction, 540.0});
        aMap.Map.setCenter(next.Latitude, next.Longitude);
        direction = -direction;
        aMap.Render();
        benchmark::DoNotOptimize(aMap.Frame.constBits());
    }
}

static void BM_Markers100k_20Groups_Pan1Pixel(benchmark::State& state) {
    TMarkerMap map;
    PanFrames(state, map);
}
BENCHMARK(BM_Markers100k_20Groups_Pan1Pixel)->Unit(benchmark::kMillisecond);

static void BM_Markers100k_20Groups_ClusterRebuildAfterZoom(benchmark::State& state) {
    TMarkerMap map;
    double zoom = 9;
    for (auto _ : state) {
        zoom = zoom == 9 ? 10 : 9;
        for (TECShapes* group : map.Shapes.Groups())
            group->ClusterManager().Refresh(zoom);
    }
}
BENCHMARK(BM_Markers100k_20Groups_ClusterRebuildAfterZoom)->Unit(benchmark::kMillisecond);

namespace {
// Markers in 20 clustered groups added anew, each group inside its update bracket (the groups
// make their clusters and drawing ready when the bracket closes); the milliseconds it took.
double AddClustered(TMarkerMap& aMap, int aMarkers, const QImage& aPicture) {
    for (int g = 0; g < cGroups; ++g)
        aMap.Shapes.RemoveGroup(QStringLiteral("layer%1").arg(g));
    QElapsedTimer clock;
    clock.start();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(50.8, 53.6), lng(3.3, 7.2);
    for (int g = 0; g < cGroups; ++g) {
        TECShapes* group = aMap.Shapes.Group(QStringLiteral("layer%1").arg(g));
        group->BeginUpdate();
        group->setClusterable(true);
        for (int i = 0; i < aMarkers / cGroups; ++i)
            group->Markers().Add(lat(random), lng(random))->SetGraphic(aPicture, false);
        group->EndUpdate();
    }
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}
} // namespace

// The first frame after 100,000 markers were added to the 20 clustered groups: only the frame
// is timed (target 30 ms); add_ms is what adding them cost, clusters included.
static void BM_Markers100k_20Groups_FirstFrameAfterAdding(benchmark::State& state) {
    TMarkerMap map;
    const QImage picture = Picture();
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        added += AddClustered(map, cMarkers, picture);
        state.ResumeTiming();
        map.Render();
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
    state.counters["add_ms"] = added / static_cast<double>(state.iterations());
    state.counters["drawn_clusters"] = map.Shapes.DrawnClusters();
}
BENCHMARK(BM_Markers100k_20Groups_FirstFrameAfterAdding)->Unit(benchmark::kMillisecond)->Iterations(10);

// Adding 10,000, 100,000 and 1,000,000 markers to the 20 clustered groups and drawing the first
// frame, all timed: the work grows with the markers, no faster (frame_ms: the frame alone).
static void BM_Markers20Groups_AddAndFirstFrame(benchmark::State& state) {
    TMarkerMap map;
    const QImage picture = Picture();
    double frame = 0;
    for (auto _ : state) {
        AddClustered(map, static_cast<int>(state.range(0)), picture);
        QElapsedTimer clock;
        clock.start();
        map.Render();
        frame += static_cast<double>(clock.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
    state.counters["frame_ms"] = frame / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Markers20Groups_AddAndFirstFrame)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The clusters of one group joined from scratch (as after a zoom step) for 10,000, 100,000 and
// 1,000,000 markers: linear in the markers.
static void BM_ClusterJoinFromScratch(benchmark::State& state) {
    TECShapes group("bench");
    group.setClusterable(true);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> lat(50.8, 53.6), lng(3.3, 7.2);
    group.BeginUpdate();
    for (int i = 0; i < state.range(0); ++i)
        group.Markers().Add(lat(random), lng(random));
    group.EndUpdate();
    double zoom = 9;
    for (auto _ : state) {
        zoom = zoom == 9 ? 10 : 9;
        group.ClusterManager().Refresh(zoom);
        benchmark::DoNotOptimize(group.ClusterManager().Clusters().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ClusterJoinFromScratch)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void BM_Add100kMarkersInUpdateBracket(benchmark::State& state) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> lat(50.8, 53.6), lng(3.3, 7.2);
    for (auto _ : state) {
        TECShapes group("bench");
        group.BeginUpdate();
        for (int i = 0; i < cMarkers; ++i)
            group.Markers().Add(lat(random), lng(random));
        group.EndUpdate();
        benchmark::DoNotOptimize(group.Markers().Count());
    }
    state.SetItemsProcessed(state.iterations() * cMarkers);
}
BENCHMARK(BM_Add100kMarkersInUpdateBracket)->Unit(benchmark::kMillisecond);

namespace {
// One layer as the program loads it: every marker with the layer's picture (shared, not owned),
// added inside the group's update bracket, no clusters.
struct TLayerMap {
    TLayerMap() : Shapes(&Map), Picture(::Picture()) {
        Map.resize(1920, 1080);
        Map.SetActive(true);
        Map.setCenter(52.2, 5.3);
        Map.SetZoomF(9);
        Frame = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    }
    // Adds the layer anew; the milliseconds it took.
    double AddLayer() {
        Shapes.RemoveGroup(QStringLiteral("layer"));
        QElapsedTimer clock;
        clock.start();
        std::mt19937 random(7);
        std::uniform_real_distribution<double> lat(50.8, 53.6), lng(3.3, 7.2);
        TECShapes* group = Shapes.Group(QStringLiteral("layer"));
        group->BeginUpdate();
        for (int i = 0; i < cMarkers; ++i)
            group->Markers().Add(lat(random), lng(random))->SetGraphic(Picture, false);
        group->EndUpdate();
        return static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    void Render() {
        QPainter painter(&Frame);
        Map.Render(painter);
    }
    TECNativeMap Map;
    TECMapShapes Shapes;
    QImage Picture;
    QImage Frame;
};
} // namespace

// The frame while the layer is panned: the view moves a pixel, every marker in view is drawn.
static void BM_Layer100kNoClusters_PanFrame1920x1080(benchmark::State& state) {
    TLayerMap map;
    map.AddLayer();
    map.Render();
    PanFrames(state, map);
    state.counters["drawn_markers"] = map.Shapes.DrawnMarkers();
}
BENCHMARK(BM_Layer100kNoClusters_PanFrame1920x1080)->Unit(benchmark::kMillisecond);

// The first frame after the layer's markers were added (only the frame is timed).
static void BM_Layer100kNoClusters_FirstFrameAfterAdding(benchmark::State& state) {
    TLayerMap map;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        added += map.AddLayer();
        state.ResumeTiming();
        map.Render();
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
    state.counters["add_ms"] = added / static_cast<double>(state.iterations());
    state.counters["drawn_markers"] = map.Shapes.DrawnMarkers();
}
BENCHMARK(BM_Layer100kNoClusters_FirstFrameAfterAdding)->Unit(benchmark::kMillisecond)->Iterations(10);

namespace {
// A ship's track kept for about 11.5 days at one fix a second: 3 m/s with a slowly wandering
// course, turning back at the edges of an area about as large as the view.
struct TTrackMap {
    TTrackMap() : Shapes(&Map) {
        Map.resize(1920, 1080);
        Map.SetActive(true);
        Map.setCenter(52.2, 5.3);
        Map.SetZoomF(9);
        Line = Shapes.Group("tracks")->Lines().AddLine();
        Line->BeginUpdate();
        std::mt19937 random(5);
        std::normal_distribution<double> turn(0, 0.5);
        double lat = 52.2, lng = 5.3, course = 45;
        for (int i = 0; i < 1000000; ++i) {
            course += turn(random);
            const TLatLng next = PointAtDistanceBearing(lat, lng, 3, course);
            if (next.Latitude < 51.0 || next.Latitude > 53.4 || next.Longitude < 2.8 || next.Longitude > 7.8)
                course += 180; // back into the area
            else
                lat = next.Latitude, lng = next.Longitude;
            Line->Add(lat, lng);
        }
        Line->EndUpdate();
        Frame = QImage(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    }
    TECNativeMap Map;
    TECMapShapes Shapes;
    TECShapeLine* Line;
    QImage Frame;
};
} // namespace

static void BM_Track1MPoints_Append(benchmark::State& state) {
    TTrackMap map;
    for (auto _ : state)
        map.Line->Add(52.2, 5.3);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Track1MPoints_Append);

static void BM_Track1MPoints_Repaint1920x1080(benchmark::State& state) {
    TTrackMap map;
    for (auto _ : state) {
        QPainter painter(&map.Frame);
        map.Map.Render(painter);
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
}
BENCHMARK(BM_Track1MPoints_Repaint1920x1080)->Unit(benchmark::kMillisecond);

// What a fix costs the track while it is in view: one more point, then the repaint.
static void BM_Track1MPoints_AppendThenRepaint1920x1080(benchmark::State& state) {
    TTrackMap map;
    for (auto _ : state) {
        map.Line->Add(52.2, 5.3);
        QPainter painter(&map.Frame);
        map.Map.Render(painter);
        benchmark::DoNotOptimize(map.Frame.constBits());
    }
}
BENCHMARK(BM_Track1MPoints_AppendThenRepaint1920x1080)->Unit(benchmark::kMillisecond);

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
