// The route page's line filter over a catalogue of 2,000 products (a third points, a third
// lines of 8 vertices, a third polygons of 6 vertices), scattered up to 2 km either side of a
// meandering route of 10,000 points (legs of about 300 m): the whole filter run as the page
// makes it, through the route's spatial index, with the index built in the run and without.
// Target: at most 100 ms per run. The products it
// passes are checked against the plain loops over every route segment, once, before timing.
#include "uFastGeo_Kestrava.h"
#include "uNautiloftFilters.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int cRoutePoints = 10000;
constexpr int cProducts = 2000;
constexpr double cDegToRad = 0.017453292519943295;
constexpr double cMetresPerDegLat = 6371000 * cDegToRad;

struct TScene {
    TPolygon Route; // X = longitude
    TCatalogItems Catalog;

    TScene() {
        std::mt19937 rnd(20261229);
        std::uniform_real_distribution<double> turn(-35, 35), unit(0, 1), beside(-2000, 2000),
            shape(-300, 300);
        double lat = 52.0, lng = 4.0, heading = 60;
        for (int i = 0; i < cRoutePoints; ++i) {
            Route.push_back(SinglePoint(lng, lat));
            heading += turn(rnd);
            lat += 300 * std::cos(heading * cDegToRad) / cMetresPerDegLat;
            lng += 300 * std::sin(heading * cDegToRad) / (cMetresPerDegLat * std::cos(lat * cDegToRad));
        }
        auto offset = [&](double aLat, double aLng, double aNorth, double aEast) {
            return std::to_string(aLng + aEast / (cMetresPerDegLat * std::cos(aLat * cDegToRad))) + "," +
                   std::to_string(aLat + aNorth / cMetresPerDegLat);
        };
        std::string json = R"({"properties":{"name":"bench"},"features":[)";
        for (int i = 0; i < cProducts; ++i) {
            const QPointF& at = Route[static_cast<std::size_t>(unit(rnd) * (cRoutePoints - 1))];
            const double cLat = at.y() + beside(rnd) / cMetresPerDegLat;
            const double cLng = at.x() + beside(rnd) / (cMetresPerDegLat * std::cos(cLat * cDegToRad));
            std::string geometry;
            if (i % 3 == 0) {
                geometry = R"({"type":"Point","coordinates":[)" + offset(cLat, cLng, 0, 0) + "]}";
            } else if (i % 3 == 1) {
                geometry = R"({"type":"LineString","coordinates":[)";
                for (int k = 0; k < 8; ++k)
                    geometry += (k ? ",[" : "[") + offset(cLat, cLng, shape(rnd), shape(rnd)) + "]";
                geometry += "]}";
            } else {
                geometry = R"({"type":"Polygon","coordinates":[[)";
                const std::string first = offset(cLat, cLng, -250, -250);
                geometry += "[" + first + "],[" + offset(cLat, cLng, -250, 250) + "],[" +
                            offset(cLat, cLng, 0, 400) + "],[" + offset(cLat, cLng, 250, 250) + "],[" +
                            offset(cLat, cLng, 250, -250) + "],[" + first + "]]]}";
            }
            json += (i ? "," : "") + std::string(R"({"type":"Feature","properties":{"productid":"P)") +
                    std::to_string(i) + R"("},"geometry":)" + geometry + "}";
        }
        json += "]}";
        Catalog.FromJSON(TJSONValue::parse(json));
    }

    // The plain answer: every product against every route segment.
    std::vector<TCatalogItem*> LoopResult() const {
        std::vector<TCatalogItem*> passed;
        for (std::size_t i = 0; i < Catalog.Count(); ++i) {
            TCatalogItem& item = Catalog[i];
            const TGeometryCustom* g = item.Geometry();
            bool near = false;
            if (g->_type() == TGeometryType::gtPoint) {
                near = PositionNearRoute(static_cast<const TGeometry_Point*>(g)->Point(), Route);
            } else if (g->_type() == TGeometryType::gtLineString) {
                near = LineNearRoute(static_cast<const TGeometry_LineString*>(g)->Line(), Route);
            } else if (g->_type() == TGeometryType::gtPolygon) {
                const TPolygon& ring = static_cast<const TGeometry_Polygon*>(g)->SurfaceBoundary();
                for (const QPointF& p : Route)
                    if (PointInPolygon(p, ring)) {
                        near = true;
                        break;
                    }
            }
            if (near)
                passed.push_back(&item);
        }
        return passed;
    }
};

// aNewRoute: every run hands over a route the filter has not indexed yet (the first run of a
// page, or a route that changed); otherwise the page's later runs, on the route it indexed.
void RunLineFilter(benchmark::State& state, bool aNewRoute) {
    TScene scene;
    TLineFilter filter;
    filter.SetName(QStringLiteral("TContentFrameRoute fLineFilter"));
    filter.SetActive(true);
    filter.OnRequestLine = [&](TObject*, TPolygon& aLine) { aLine = scene.Route; };
    const std::vector<TCatalogItem*> expected = scene.LoopResult();
    std::size_t passed = 0;
    bool same = true;
    for (auto _ : state) {
        if (aNewRoute)
            filter.SetLine({});
        auto result = scene.Catalog.Filtered({&filter});
        passed = result->size();
        same = same && *result == expected;
        benchmark::DoNotOptimize(result);
    }
    state.counters["passed"] = static_cast<double>(passed);
    state.SetItemsProcessed(state.iterations() * cProducts);
    if (!same)
        state.SkipWithError("the indexed filter and the plain loops disagree");
}
void BM_LineFilter_2000Products_10000PointRoute_NewRoute(benchmark::State& state) {
    RunLineFilter(state, true);
}
void BM_LineFilter_2000Products_10000PointRoute_SameRoute(benchmark::State& state) {
    RunLineFilter(state, false);
}
BENCHMARK(BM_LineFilter_2000Products_10000PointRoute_NewRoute)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineFilter_2000Products_10000PointRoute_SameRoute)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
