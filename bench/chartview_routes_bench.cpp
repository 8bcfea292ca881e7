// Routes on the chart with the shipped settings: fitting a 20,000-point line into the safe
// part of the map (target ≤ 20 ms), starting to edit a planned line of 5,000 points with its
// handles (≤ 200 ms) and one frame of dragging a point of it (≤ 16 ms).

#include "BenchMain.h"
#include "TestSupport.h"
#include "uContentFrameRoute.h"
#include "uECMapShapes.h"
#include "uFrameMap.h"
#include "uFrameMapRoutes.h"
#include "uGlobalParams.h"
#include "uRouteEditMode.h"
#include "uRouteFit.h"
#include "uRouteLineShape.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uRoutingServices_BuiltIn.h"
#include "uSettingsObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QStackedWidget>

#include <cmath>

namespace {

// A winding line along the coast, the way planned routes run.
void FillWindingLine(TECShapeLine& aLine, int aPoints) {
    aLine.BeginUpdate();
    for (int i = 0; i < aPoints; ++i) {
        const double t = static_cast<double>(i) / aPoints;
        aLine.Add(51.5 + 1.5 * t + 0.02 * std::sin(i * 0.05), 3.5 + 2.0 * t + 0.02 * std::cos(i * 0.07));
    }
    aLine.EndUpdate();
}

// A settings tree with the built-in planners, a routes folder and a frame on screen.
class TRoutesBenchFrame {
public:
    TRoutesBenchFrame() {
        paramRoutingServices = true;
        RegisterBuiltInRouteServices();
        QDir().mkpath(fDir.File("routes"));
        fDir.Write("main.ini", QByteArray());
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgRouteSettings});
        Settings->Routes()->SetRootDir(fDir.File("routes"));
        Frame = std::make_unique<TFrameMap>();
        Frame->resize(1600, 900);
        Frame->tcMain->setCurrentWidget(Frame->tiMain);
        Frame->Map->SetActive(true);
        Frame->show();
        QApplication::processEvents();
    }
    ~TRoutesBenchFrame() {
        Frame.reset();
        delete Settings;
        Settings = nullptr;
        TRouteServices::BuiltInServices().clear();
    }
    // A planned route of aPoints route points between two waypoints, open in its page.
    TRoute* OpenPlannedRoute(int aPoints) {
        TRoute* route = Settings->Routes()->Add();
        route->SetTitle(QStringLiteral("Lange tocht"));
        route->SetRouteService(Settings->RouteSettings()->RouteServices()->ServiceByGUID(cZevroGUID()));
        TECShapes scratch(QStringLiteral("scratch"));
        TECShapeLine* line = scratch.Lines().AddLine();
        FillWindingLine(*line, aPoints);
        route->DisableUpdate(); // as the program fills a route: one distance at the end
        for (int i = 0; i < line->Count(); ++i)
            route->AddRoutepoint(TGeoPoint::RoundTo6(line->Point(i).Latitude),
                                 TGeoPoint::RoundTo6(line->Point(i).Longitude));
        route->AddWaypoint(route->RoutePoints()->First()->Latitude(),
                           route->RoutePoints()->First()->Longitude());
        route->AddWaypoint(route->RoutePoints()->Last()->Latitude(),
                           route->RoutePoints()->Last()->Longitude());
        route->EnableUpdate();
        route->CalcRouteDistance();
        route->SetAutoCalculated(true);
        bool shown = false;
        Frame->Routes().DisplayRouteAsync(route, [&](TContentFrameRoute*) { shown = true; });
        WaitFor([&] { return shown && !Frame->InfoPaneAnimating(); });
        return route;
    }

    TTempDir fDir;
    std::unique_ptr<TFrameMap> Frame;
};

} // namespace

static void BM_FitLine20000InSafeViewport(benchmark::State& state) {
    TECNativeMap map;
    map.resize(1600, 900);
    TECShapes group(QStringLiteral("routes"));
    TECShapeLine* line = group.Lines().AddLine();
    FillWindingLine(*line, 20000);
    const TSafeViewportMargins margins{320, 10, 10, 10, 10};
    for (auto _ : state) {
        map.SetZoom(3);
        benchmark::DoNotOptimize(FitShapeLineInSafeViewport(map, *line, QSizeF(1600, 900), margins));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FitLine20000InSafeViewport)->Unit(benchmark::kMillisecond);

static void BM_EditStart5000PointPlannedLine(benchmark::State& state) {
    TRoutesBenchFrame bench;
    TRoute* route = bench.OpenPlannedRoute(5000);
    TRouteEditMode& edit = bench.Frame->RouteEdit();
    for (auto _ : state) {
        edit.RouteShape_EditStart(route);
        state.PauseTiming();
        edit.RouteShape_EditEnd(route);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditStart5000PointPlannedLine)->Unit(benchmark::kMillisecond);

static void BM_DragFrameOn5000PointPlannedLine(benchmark::State& state) {
    TRoutesBenchFrame bench;
    TRoute* route = bench.OpenPlannedRoute(5000);
    bench.Frame->RouteEdit().RouteShape_EditStart(route);
    TECShapeLine* line = RouteLineOf(route);
    const TECLinePoint from = line->Point(2500);
    int step = 0;
    for (auto _ : state) {
        // One mouse move of the drag: the point, its handle and the route follow; then the
        // chart is drawn.
        ++step;
        line->EditDragPoint(2500, from.Latitude + 0.0005 * (step % 20), from.Longitude, false);
        if (state.range(0) == 0)
            continue;
        QImage image(bench.Frame->Map->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        bench.Frame->Map->Render(painter);
    }
    line->EditDragPoint(2500, from.Latitude, from.Longitude, true);
    state.SetItemsProcessed(state.iterations());
}
// Argument 1: the step and the drawing of the chart; 0: the step alone.
BENCHMARK(BM_DragFrameOn5000PointPlannedLine)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
