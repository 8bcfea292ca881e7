// AIS traffic on the chart as the program ships it: 500 targets in a 1920 × 1080 view at the
// zoom where every one stands alone (no clusters), drawn as vessel symbols with label, course
// vector and a full trail. Measured: the frame (a full repaint of the map with its AIS group)
// and the main thread's work for one position report (the registry merges it and the marker
// follows; the repaint it asks for is counted in the frame).

#include "BenchMain.h"
#include "uAISListener_Map.h"
#include "uECMapShapes.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <random>

namespace {

constexpr int cTargets = 500;
constexpr double cLat = 52.6, cLng = 5.3;

TTarget Report(int aIndex, double aLat, double aLng, double aCourse) {
    TTarget record;
    record.mmsi = 244100000 + aIndex;
    record.MessageType = 1;
    record.NavStatus = TNavStatus::nsUsingEngine;
    record.lat = aLat;
    record.long_ = aLng;
    record.latavail = record.longavail = true;
    record.speed = 6;
    record.speedavail = true;
    record.course = aCourse;
    record.courseavail = true;
    record.heading = static_cast<int>(aCourse);
    record.headingavail = true;
    return record;
}

struct TTraffic {
    explicit TTraffic(int aTargets = cTargets) {
        Map.resize(1920, 1080);
        Map.SetActive(true);
        Map.setCenter(cLat, cLng);
        Map.SetZoom(15);
        Listener->SetMap(&Shapes);
        Registry.Subscribe(std::static_pointer_cast<IAISListener>(Listener));
        const TLatLng topLeft = Map.ControlToLatLng({20, 20});
        const TLatLng bottomRight = Map.ControlToLatLng({1900, 1060});
        std::mt19937 random(7);
        std::uniform_real_distribution<double> lat(bottomRight.Latitude, topLeft.Latitude);
        std::uniform_real_distribution<double> lng(topLeft.Longitude, bottomRight.Longitude);
        std::uniform_real_distribution<double> course(0, 359);
        for (int i = 0; i < aTargets; ++i) {
            Positions.push_back({lat(random), lng(random), course(random)});
            // Twenty reports each, so that every trail is full.
            for (int k = 0; k < 20; ++k) {
                Positions.back().Lat += 0.00002;
                Registry.Add(Report(i, Positions.back().Lat, Positions.back().Lng, Positions.back().Course));
            }
        }
        QCoreApplication::processEvents();
    }
    ~TTraffic() {
        Registry.UnSubscribeAll();
        Registry.Clear();
    }
    struct TPos {
        double Lat, Lng, Course;
    };
    TECNativeMap Map;
    TECMapShapes Shapes{&Map};
    std::shared_ptr<TAISListener_Map> Listener = std::make_shared<TAISListener_Map>();
    TAISManager Registry;
    std::vector<TPos> Positions;
};

} // namespace

// Argument: the number of targets; 0 gives the bare map's frame to compare with.
static void BM_AISFrame1920x1080(benchmark::State& state) {
    TTraffic traffic(static_cast<int>(state.range(0)));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        traffic.Map.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["drawn"] = traffic.Shapes.DrawnMarkers();
}
BENCHMARK(BM_AISFrame1920x1080)->Arg(cTargets)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_AISOneReport(benchmark::State& state) {
    TTraffic traffic;
    int i = 0;
    for (auto _ : state) {
        TTraffic::TPos& pos = traffic.Positions[static_cast<std::size_t>(i)];
        pos.Lat += 0.00002;
        traffic.Registry.Add(Report(i, pos.Lat, pos.Lng, pos.Course));
        i = (i + 1) % cTargets;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AISOneReport)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
