// The routes page over 1,000 stored routes in a real routes folder, with the settings tree as
// the program makes it: listing them all (Display, sorted A - Z), and deleting 2,000 of them
// checked to the trash, with the page left open and with the page closed a quarter into the
// batch (the user clicks the chart, and the side bar lets the page go), until the last file is
// in the trash. Each reports the longest stretch the main thread went without handling its
// events (a 1 ms probe timer's longest gap), besides the time of the batch; the target is at
// most 100 ms.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uDateTime.h"
#include "uFrameSettings_routes.h"
#include "uRoute.h"
#include "uRoutes.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int cRoutes = 1000;
constexpr int cBatchRoutes = 2000;

// A settings tree on an ini file of its own, made the program's Settings, with a routes
// folder filled from a template of cRoutes route files written once.
class TBenchProfile {
public:
    explicit TBenchProfile(int aRoutes = cRoutes) {
        fTemplate = fDir.File("template");
        RoutesDir = fDir.File("routes");
        QDir().mkpath(fTemplate);
        QDir().mkpath(RoutesDir);
        Root = std::make_unique<TSettings>(fDir.File("Quillmere.ini"), [](TObject*, TPropID) {});
        Root->LoadProperties();
        fSaved = Settings;
        Settings = Root.get();
        Root->Routes()->SetRootDir(fTemplate);
        for (int i = 0; i < aRoutes; ++i) {
            TRoute* route = Root->Routes()->Add();
            route->DisableUpdate();
            route->SetTitle(QStringLiteral("Route %1").arg((i * 7919) % aRoutes, 4, 10, QLatin1Char('0')));
            route->AddWaypoint(52.0, 5.0);
            route->AddWaypoint(52.0 + i * 1e-4, 5.1);
            for (int p = 0; p < 50; ++p)
                route->AddRoutepoint(52.0 + i * 1e-4 * p / 49, 5.0 + 0.1 * p / 49);
            route->EnableUpdate();
            route->CalcRouteDistance();
            route->SaveToFile();
        }
        Fill();
    }
    ~TBenchProfile() {
        Settings = fSaved;
        Root.reset();
    }
    // The routes folder holds the cRoutes route files again and the collection lists them.
    void Fill() {
        QDir routes(RoutesDir);
        for (const QString& name : routes.entryList(QDir::Files))
            routes.remove(name);
        const QDir source(fTemplate);
        for (const QString& name : source.entryList({QStringLiteral("*.rte")}, QDir::Files))
            QFile::copy(source.filePath(name), routes.filePath(name));
        Root->Routes()->Routes().Clear();
        Root->Routes()->SetRootDir(RoutesDir);
    }

    std::unique_ptr<TSettings> Root;
    QString RoutesDir;

private:
    TTempDir fDir;
    QString fTemplate;
    TSettings* fSaved = nullptr;
};

void BM_Display1000Routes(benchmark::State& aState) {
    TBenchProfile profile;
    profile.Root->Routes()->SetSortOrder(TSortOrder::soAZ);
    TFrameSettings_Routes page;
    page.resize(420, 800);
    page.show();
    page.SetRoutes(profile.Root->Routes());
    for (auto _ : aState) {
        page.Display();
        benchmark::DoNotOptimize(page.lbSettings->count());
    }
    if (page.lbSettings->count() != cRoutes)
        aState.SkipWithError("not every route listed");
    aState.SetItemsProcessed(aState.iterations() * cRoutes);
}
BENCHMARK(BM_Display1000Routes)->Unit(benchmark::kMillisecond);

// aState.range(0): 1 when the page is closed a quarter into the batch.
void BM_Delete2000CheckedRoutes(benchmark::State& aState) {
    const bool closeMidway = aState.range(0) != 0;
    TBenchProfile profile(cBatchRoutes);
    double longestStall = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        profile.Fill();
        auto page = std::make_unique<TFrameSettings_Routes>();
        page->resize(420, 800);
        page->show();
        page->SetRoutes(profile.Root->Routes());
        page->Display();
        page->btnEditClick();
        page->CheckAllItems(true);
        QApplication::processEvents();
        // The probe: how long the event loop is kept from it.
        QElapsedTimer sinceLast;
        double stall = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            stall = std::max(stall, sinceLast.nsecsElapsed() / 1e6);
            sinceLast.restart();
        });
        aState.ResumeTiming();

        sinceLast.start();
        probe.start();
        page->btnDeleteCheckedRoutesClick();
        TRoutes& routes = *profile.Root->Routes();
        while (page ? page->DeletingRoutes() : routes.TrashBusy()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (closeMidway && page && routes.Routes().Count() <= cBatchRoutes * 3 / 4)
                page.reset();
        }
        // The stretch since the probe last ran counts too (a page that held the loop to its end).
        stall = std::max(stall, sinceLast.nsecsElapsed() / 1e6);
        probe.stop();

        aState.PauseTiming();
        longestStall = std::max(longestStall, stall);
        if (routes.Routes().Count() != 0)
            aState.SkipWithError("routes left after the batch");
        page.reset();
        aState.ResumeTiming();
    }
    aState.counters["longest_stall_ms"] = longestStall;
    aState.SetItemsProcessed(aState.iterations() * cBatchRoutes);
}
BENCHMARK(BM_Delete2000CheckedRoutes)
    ->ArgName("closed_midway")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
