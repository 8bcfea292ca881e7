// Loading and saving a long route: a planner line of 10,000 points, as a route file and
// through the GPX exchange; a recorded track of 200,000 points imported as a route, with
// the peak memory the import takes; and a route of 450,000 points through a whole GPX round
// trip (imported and exported again), with its peak memory.

#include "TestSupport.h"
#include "uRoute.h"

#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>

#include <memory>

namespace {

constexpr int cPoints = 10000;

void Fill(TRoute& aRoute) {
    aRoute.DisableUpdate();
    aRoute.SetTitle(QStringLiteral("Long route"));
    aRoute.AddWaypoint(52.0, 5.0);
    aRoute.AddWaypoint(52.0 + cPoints * 1e-4, 5.0 + cPoints * 1e-4);
    for (int i = 0; i < cPoints; ++i)
        aRoute.AddRoutepoint(52.0 + i * 1e-4, 5.0 + i * 1e-4)->SetName(QStringLiteral("P%1").arg(i));
    aRoute.EnableUpdate();
    aRoute.CalcRouteDistance();
}

void BM_SaveRouteFile(benchmark::State& state) {
    TTempDir dir;
    TRoute route;
    Fill(route);
    const QString file = dir.File("long.rte");
    for (auto _ : state)
        benchmark::DoNotOptimize(route.SaveToFile(file));
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_SaveRouteFile)->Unit(benchmark::kMillisecond);

void BM_LoadRouteFile(benchmark::State& state) {
    TTempDir dir;
    {
        TRoute route;
        Fill(route);
        route.SaveToFile(dir.File("long.rte"));
    }
    for (auto _ : state) {
        TRoute route;
        route.DisableUpdate();
        route.SetFilename(dir.File("long.rte"));
        route.LoadFromFile(true);
        benchmark::DoNotOptimize(route.RoutePoints()->Count());
    }
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_LoadRouteFile)->Unit(benchmark::kMillisecond);

void BM_ExportGPX(benchmark::State& state) {
    TTempDir dir;
    TRoute route;
    Fill(route);
    route.SetFilename(dir.File("long.rte"));
    for (auto _ : state)
        benchmark::DoNotOptimize(route.Export(TRouteFormat::rfGPX, TRouteConvention::rcNone));
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_ExportGPX)->Unit(benchmark::kMillisecond);

void BM_ImportGPX(benchmark::State& state) {
    TTempDir dir;
    QString file;
    {
        TRoute route;
        Fill(route);
        route.SetFilename(dir.File("long.rte"));
        file = route.Export(TRouteFormat::rfGPX, TRouteConvention::rcNone);
    }
    for (auto _ : state) {
        TRoute route;
        benchmark::DoNotOptimize(route.Import(file));
    }
    state.SetItemsProcessed(state.iterations() * cPoints);
}
BENCHMARK(BM_ImportGPX)->Unit(benchmark::kMillisecond);

constexpr int cTrackPoints = 200000;

// A track of 200,000 fixes laid out as gpsbabel writes one (elevation and time per point),
// written once per run.
QString WriteLongTrackGPX() {
    static TTempDir dir;
    static QString written;
    if (!written.isEmpty())
        return written;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n  <trk>\n    <name>Long voyage</name>\n"
                      "    <trkseg>\n";
    text.reserve(cTrackPoints * 140);
    for (int i = 0; i < cTrackPoints; ++i) {
        const int secs = i % 86400;
        text += QStringLiteral("      <trkpt lat=\"%1\" lon=\"%2\">\n        <ele>%3</ele>\n"
                               "        <time>2024-05-%4T%5:%6:%7Z</time>\n      </trkpt>\n")
                    .arg(52.0 + i * 1e-6, 0, 'f', 9)
                    .arg(5.0 + i * 1e-6, 0, 'f', 9)
                    .arg(1.5 + (i % 100) * 0.01, 0, 'f', 3)
                    .arg(1 + i / 86400, 2, 10, QLatin1Char('0'))
                    .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                    .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                    .arg(secs % 60, 2, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    text += "    </trkseg>\n  </trk>\n</gpx>\n";
    written = dir.Write("long-track.gpx", text);
    return written;
}

// Target: 500,000 points a second or more, and a peak no more than three times the file.
void BM_ImportGPXTrackAsRoute(benchmark::State& state) {
    const QString file = WriteLongTrackGPX();
    const double fileMiB = static_cast<double>(QFile(file).size()) / (1024.0 * 1024.0);
    double peak = 0, growth = 0;
    for (auto _ : state) {
        // Memory the previous round freed goes back first, so the peak is this import's own.
        state.PauseTiming();
        malloc_trim(0);
        const double before = ProcessStatusMiB("VmRSS");
        ResetPeakMemory();
        state.ResumeTiming();
        auto route = std::make_unique<TRoute>();
        if (!route->Import(file) || route->RoutePoints()->Count() != cTrackPoints)
            state.SkipWithError("the track did not import completely");
        benchmark::DoNotOptimize(route->RoutePoints()->Count());
        state.PauseTiming();
        peak = ProcessStatusMiB("VmHWM");
        growth = peak - before;
        route.reset(); // the imported route lives on in the program: its end is not timed
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * cTrackPoints);
    state.counters["file_MiB"] = fileMiB;
    state.counters["peak_rss_MiB"] = peak;
    state.counters["import_peak_growth_MiB"] = growth;
    state.counters["growth_per_file_size"] = growth / fileMiB;
}
BENCHMARK(BM_ImportGPXTrackAsRoute)->Unit(benchmark::kMillisecond);

constexpr int cRoundTripPoints = 450000;

// A route of 450,000 named points as other programs write one, written once per run.
QString WriteLongRouteGPX() {
    static TTempDir dir;
    static QString written;
    if (!written.isEmpty())
        return written;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n  <rte>\n    <name>Lange route</name>\n";
    text.reserve(cRoundTripPoints * 96);
    for (int i = 0; i < cRoundTripPoints; ++i) {
        // A wandering line, so the numbers have all their digits.
        const double lat = 52.0 + 0.3 * std::sin(i * 1.3e-4) + (i % 977) * 1.0000003e-7;
        const double lng = 5.0 + 0.6 * std::cos(i * 0.7e-4) + (i % 991) * 1.0000007e-7;
        text += "    <rtept lat=\"";
        text += QByteArray::number(lat, 'f', 9);
        text += "\" lon=\"";
        text += QByteArray::number(lng, 'f', 9);
        text += "\">\n      <name>RPT";
        text += QByteArray::number(i).rightJustified(6, '0');
        text += "</name>\n    </rtept>\n";
    }
    text += "  </rte>\n</gpx>\n";
    written = dir.Write("long-route.gpx", text);
    return written;
}

// The import and the export of a user's round trip through GPX, as the route page does them.
// Targets: faster than gpsbabel on the same file, and a peak within gpsbabel's.
void BM_GPXRoundTrip450k(benchmark::State& state) {
    const QString file = WriteLongRouteGPX();
    TTempDir out;
    double peak = 0, growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = ProcessStatusMiB("VmRSS");
        ResetPeakMemory();
        state.ResumeTiming();
        auto route = std::make_unique<TRoute>();
        route->SetFilename(out.File("long.rte"));
        if (!route->Import(file) || route->RoutePoints()->Count() != cRoundTripPoints)
            state.SkipWithError("the route did not import completely");
        const QString exported = route->Export(TRouteFormat::rfGPX, TRouteConvention::rcNone);
        if (QFileInfo(exported).size() < cRoundTripPoints * 100)
            state.SkipWithError("the route was not exported");
        state.PauseTiming();
        peak = ProcessStatusMiB("VmHWM");
        growth = peak - before;
        route.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * cRoundTripPoints);
    state.counters["peak_rss_MiB"] = peak;
    state.counters["round_trip_peak_growth_MiB"] = growth;
}
BENCHMARK(BM_GPXRoundTrip450k)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
