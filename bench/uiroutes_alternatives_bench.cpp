// Three route alternatives of 5,000 points each across the IJsselmeer and the Markermeer, over
// the demo's lock and bridge layers as scripts/run.sh writes them (gmt's full-resolution shores
// of the demo region), with the shipped route settings (corridor of 0.2 NM) and an own ship
// whose dimensions are taken into account, so that every lock and bridge found is assessed:
//  - the chooser shown: made, given the alternatives, the first one selected and painted, on
//    the main thread; target at most 100 ms;
//  - every summary ready: the three points-on-route summaries one after the other with the
//    program's own ship-fit check, as the planner computes them on the routing thread, and
//    their arrival in the chooser up to its ordering by passability; target at most 1 s.
#include "BenchMain.h"
#include "uAdvisedRouteSummary.h"
#include "uDemoMarkers.h"
#include "uDemoProfile.h"
#include "uFrameAdvisedRoutes.h"
#include "uLayers.h"
#include "uLoadLayers_Async.h"
#include "uMarkerLayerFile.h"
#include "uMyShip.h"
#include "uSettingsObject.h"
#include "uShipFit.h"
#include "uZevro_2.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int cPointsPerAlternative = 5000;

class TPlainMap : public TMarkerMap {
public:
    TECShapes* Group(const QString& aName) override {
        auto& group = fGroups[aName];
        if (!group)
            group = std::make_unique<TECShapes>(aName);
        return group.get();
    }
    TECShapes* FindGroup(const QString& aName) const override {
        const auto found = fGroups.find(aName);
        return found == fGroups.end() ? nullptr : found->second.get();
    }

private:
    std::map<QString, std::unique_ptr<TECShapes>> fGroups;
};

// From the Oranjesluizen to Lemmer, by the demo's works: across the Markermeer by the
// Houtribsluizen and the Ketelbrug, by Enkhuizen and Stavoren, and along the Afsluitdijk.
const std::vector<std::vector<const char*>> cWays = {
    {"Oranjesluizen", "Schellingwouderbrug", "Houtribsluizen", "Ketelbrug", "Lemsterbrug",
     "Prinses Margrietsluis"},
    {"Oranjesluizen", "Schellingwouderbrug", "Krabbersgatsluizen", "Naviduct", "Johan Frisosluis",
     "Lemsterbrug"},
    {"Oranjesluizen", "Schellingwouderbrug", "Houtribsluizen", "Krabbersgatsluizen", "Stevinsluizen",
     "Lorentzsluizen", "Lemsterbrug"},
};

std::pair<double, double> PlaceOf(const char* aWork) {
    for (const std::vector<TDemoWork>* works : {&DemoLocks(), &DemoBridges()})
        for (const TDemoWork& w : *works)
            if (w.Name == QLatin1String(aWork))
                return {w.Lat, w.Lng};
    return {52.6, 5.3};
}

std::vector<std::pair<double, double>> Way(const std::vector<const char*>& aWorks) {
    std::vector<std::pair<double, double>> way;
    for (const char* work : aWorks)
        way.push_back(PlaceOf(work));
    return way;
}

std::unique_ptr<TAdvisedRoute> Alternative(const std::vector<std::pair<double, double>>& aWay) {
    auto route = std::make_unique<TAdvisedRoute>();
    const int legs = static_cast<int>(aWay.size()) - 1;
    const int perLeg = cPointsPerAlternative / legs;
    for (int leg = 0; leg < legs; ++leg) {
        const auto [lat0, lng0] = aWay[static_cast<std::size_t>(leg)];
        const auto [lat1, lng1] = aWay[static_cast<std::size_t>(leg + 1)];
        const int n = leg == legs - 1 ? cPointsPerAlternative - perLeg * leg : perLeg;
        for (int i = 0; i < n; ++i) {
            const double t = leg == legs - 1 ? double(i) / (n - 1) : double(i) / n;
            route->AddPoint(lat0 + (lat1 - lat0) * t, lng0 + (lng1 - lng0) * t);
        }
    }
    route->DistanceMeter = 60000;
    return route;
}

// The demo's layers loaded into a settings tree that is the program's (the global Settings).
struct TDemoScene {
    TDemoScene() {
        const TDemoCoastline coast = DemoCoastline(cDemoRegion);
        QDir root(Dir.path());
        const TDemoLayerResult locks =
            WriteDemoLayer(root.filePath(QStringLiteral("locks.txt")), QStringLiteral("LOCK"),
                           QStringLiteral("Sluizen"), DemoLocks(), coast);
        const TDemoLayerResult bridges = WriteDemoLayer(
            root.filePath(QStringLiteral("bridgesmovable.txt")), QStringLiteral("bridgemovable"),
            QStringLiteral("Beweegbare bruggen"), DemoBridges(), coast);
        Works = locks.Written + bridges.Written;
        Root = std::make_unique<TSettings>(root.filePath(QStringLiteral("Quillmere.ini")),
                                           [](TObject*, TPropID) {});
        Root->Layers()->SetRootDir(Dir.path() + u'/');
        Loaded = Loader.LoadLayers(&Map, Root->Layers());
        TMyShip* ship = Root->MyShip();
        ship->SetLength(12);
        ship->SetWidth(4);
        ship->SetDepth(1.5f);
        ship->SetHeight(3.5f);
        ship->SetAccountForShipDimensions(true);
        Settings = Root.get();
        for (const auto& way : cWays)
            Routes.Add(Alternative(Way(way)));
    }
    ~TDemoScene() { Settings = nullptr; }

    QTemporaryDir Dir;
    std::unique_ptr<TSettings> Root;
    TPlainMap Map;
    TLoadLayers_Async Loader;
    bool Loaded = false;
    int Works = 0;
    TAdvisedRoutes Routes;
};

TDemoScene* Scene(benchmark::State& aState) {
    if (TDemoCoastline::GmtProgram().isEmpty()) {
        aState.SkipWithError("gmt is not installed (Debian packages gmt and gmt-gshhg-full)");
        return nullptr;
    }
    static TDemoScene scene;
    if (!scene.Loaded)
        aState.SkipWithError("the demo layers did not load");
    return &scene;
}

void BM_ChooserShownFor3x5000Points(benchmark::State& aState) {
    TDemoScene* scene = Scene(aState);
    if (!scene)
        return;
    QWidget map;
    map.resize(1200, 800);
    map.show();
    for (auto _ : aState) {
        auto* chooser = new TFrameAdvisedRoutes(&map);
        chooser->SetAdvisedRoutes(&scene->Routes);
        chooser->SetSelectedColor(0xFF2060C0);
        chooser->show();
        Zevro2_SetUserChosenRoute(scene->Routes.Items(0));
        chooser->SelectTile(scene->Routes.Items(0));
        chooser->repaint();
        QApplication::processEvents();
        aState.PauseTiming();
        delete chooser;
        aState.ResumeTiming();
    }
    Zevro2_Finalize();
}
BENCHMARK(BM_ChooserShownFor3x5000Points)->Unit(benchmark::kMillisecond);

void BM_AllSummariesReadyFor3x5000Points(benchmark::State& aState) {
    TDemoScene* scene = Scene(aState);
    if (!scene)
        return;
    QWidget map;
    map.resize(1200, 800);
    map.show();
    int found = 0, assessed = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        ClearShipFitAssessmentCache(); // a new request meets a cold cache after a ship change
        auto* chooser = new TFrameAdvisedRoutes(&map);
        chooser->SetAdvisedRoutes(&scene->Routes);
        chooser->show();
        Zevro2_SetUserChosenRoute(scene->Routes.Items(0));
        chooser->SelectTile(scene->Routes.Items(0));
        QApplication::processEvents();
        aState.ResumeTiming();
        found = assessed = 0;
        for (int i = 0; i < scene->Routes.Count(); ++i) {
            TAdvisedRoute* route = scene->Routes.Items(i);
            route->PointsOnRouteSummary = CalculatePointsOnRouteSummary(*route, Settings, OwnShipFitFacts);
            chooser->RefreshPointsOnRouteSummary(route);
            found += route->PointsOnRouteSummary.TotalCount;
            assessed += route->PointsOnRouteSummary.PassabilityEvaluated;
        }
        chooser->PointsOnRouteSummariesFinished();
        QApplication::processEvents();
        aState.PauseTiming();
        delete chooser;
        aState.ResumeTiming();
    }
    aState.counters["objects_found"] = found;
    aState.counters["alternatives_assessed"] = assessed;
    aState.counters["demo_works"] = scene->Works;
    Zevro2_Finalize();
}
BENCHMARK(BM_AllSummariesReadyFor3x5000Points)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
