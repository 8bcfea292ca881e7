// The version 2 planner's route alternatives on the chart: the map frame offscreen over a sea
// chart, a route of a real settings tree planned by the map's routing thread against a
// loopback version 2 planner that answers with three alternatives. What is checked is what
// the user sees (the lines, their colours and hints, the chooser) and what the route keeps.

#include "RoutesTestSupport.h"
#include "SeaChartFixture.h"
#include "uContentFrameRoute.h"
#include "uECMapShapes.h"
#include "uFrameAdvisedRoutes.h"
#include "uFrameMapAdvisedRoutes.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uFrameNotification.h"
#include "uFrameSearchbar.h"
#include "uGeneralSettings.h"
#include "uMapTools.h"
#include "uMyShip.h"
#include "uRouteLineShape.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uRoutingService_Zevro_2.h"
#include "uRoutingServices_BuiltIn.h"
#include "uZevro_2.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string Alternative(double aDistance, const std::string& aPoints) {
    return R"({"distanceMeter":)" + std::to_string(aDistance) +
           R"(,"isFallback":false,"isAlternative":true,"routeList":[)" + aPoints + "]}";
}
// Three ways from 52.1,4.25 to 52.375,4.9; the middle point tells them apart.
const std::string cPointsA = R"({"latitude":52.1,"longitude":4.25},{"latitude":52.375,"longitude":4.9})";
const std::string cPointsB =
    R"({"latitude":52.1,"longitude":4.25},{"latitude":52.3,"longitude":4.4},{"latitude":52.375,"longitude":4.9})";
const std::string cPointsC =
    R"({"latitude":52.1,"longitude":4.25},{"latitude":52.15,"longitude":4.8},{"latitude":52.375,"longitude":4.9})";

std::string ThreeAlternatives() {
    return R"({"routeResultList":[)" + Alternative(4 * 1852.0, cPointsA) + "," +
           Alternative(8 * 1852.0, cPointsB) + "," + Alternative(60 * 1852.0, cPointsC) + "]}";
}

// A: a fixed bridge too low; B: a lock not fully assessed; C: nothing in the way.
TPointsOnRouteSummary SummaryByPoints(const TAdvisedRoute& aRoute) {
    TPointsOnRouteSummary s;
    s.State = TPointsOnRouteSummaryState::porsReady;
    s.PassabilityEvaluated = true;
    if (aRoute.Count() == 2) {
        s.FixedBridgeCount = 2;
        s.FixedBridgeNotPassableCount = 1;
    } else if (aRoute.Items(1)->Longitude < 4.5) {
        s.LockCount = 1;
        s.LockIncompleteAssessmentCount = 1;
    }
    s.TotalCount = s.FixedBridgeCount + s.LockCount;
    return s;
}

class AdvisedRoutesOnMapTest : public ::testing::Test {
protected:
    AdvisedRoutesOnMapTest() {
        WriteSeaChart(fChart, fTiles, std::nullopt, false);
        fx = std::make_unique<TRouteServicesFixture>(ReadFile(fChart.File("main.ini")), true, Planner.Base());
        QDir().mkpath(fx->Dir.File("routes"));
        fx->Root->Routes()->SetRootDir(fx->Dir.File("routes"));
        Settings->MyShip()->SetNominalSpeed(5);
        Frame = MakeShownFrame(QSize(1000, 700), 52.2, 4.6, 9);
        Frame->OnNotify = [this](QObject*, TMsgDlgType aType, const QString& aText, TAudioType,
                                 const QString&, bool aAutoHide, int&) {
            Notices << aText;
            if (NotifyDlg) // silent: the sounds are the main window's business
                NotifyDlg->Notify(aType, aText, TAudioType::atNone, QString(), aAutoHide, false);
        };
        Zevro2_SetSummaryCalculator(&SummaryByPoints);
        Service = dynamic_cast<TRouteService_Zevro_2*>(fx->Service(cZevro2GUID()));
        Service->SetNrOfAlternativeRoutes(3);
        Planner.Answer(ThreeAlternatives());
        QApplication::processEvents();
    }
    ~AdvisedRoutesOnMapTest() override {
        // A choice still open ends here, so that the planner's thread is done before the frame goes.
        Advised().CloseQueryUseAdvisedRoutes();
        WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute() && !Frame->Map->Routing().Busy(); });
        QApplication::processEvents();
        Frame.reset();
        Zevro2_Finalize();
        fx.reset();
        gMapModus = TMapModus::mmNone;
    }

    TFrameMapAdvisedRoutes& Advised() const { return Frame->AdvisedRoutes(); }
    TFrameAdvisedRoutes* Chooser() const { return Advised().Chooser(); }

    // A new route of aService from 52.1,4.25 to 52.375,4.9, open on its page.
    TRoute* OpenNewRoute(TRouteService* aService) {
        TRoute* route = fx->Root->Routes()->Add();
        route->SetTitle(QStringLiteral("Proefvaart"));
        route->SetRouteService(aService);
        route->AddWaypoint(52.1, 4.25);
        route->AddWaypoint(52.375, 4.9);
        route->UpdateRoutepointsFromWaypoints();
        bool answered = false;
        Frame->Routes().DisplayRouteAsync(route, [&](TContentFrameRoute*) { answered = true; });
        EXPECT_TRUE(WaitFor([&] { return answered && !Frame->InfoPaneAnimating(); }));
        return route;
    }
    // Plans a new route with the version 2 planner and waits until every summary is in.
    TRoute* PlanAndWaitForChooser() {
        TRoute* route = OpenNewRoute(Service);
        Frame->RouteRequests().DetermineRoute(route);
        EXPECT_TRUE(WaitFor([&] { return Chooser() && Chooser()->SelectButton()->isEnabled(); }));
        QApplication::processEvents();
        return route;
    }
    TECShapeLine* LineWithMiddle(double aLng) const {
        TECShapes* group = Advised().Group();
        for (int i = 0; group && i < group->Lines().Count(); ++i) {
            TECShapeLine* line = group->Lines().getLine(i);
            const int n = line->Count();
            if ((aLng == 0 && n == 2) || (n == 3 && std::abs(line->Point(1).Longitude - aLng) < 1e-9))
                return line;
        }
        return nullptr;
    }
    QImage Render() {
        QApplication::processEvents();
        Frame->Map->Repaint();
        QApplication::processEvents();
        return Frame->Map->grab().toImage();
    }
    QPoint PixelOf(double aLat, double aLng) const { return Frame->Map->LatLngToXY(aLat, aLng).toPoint(); }

    TPlannerServer Planner;
    TTempDir fChart;
    THttpTestServer fTiles;
    std::unique_ptr<TRouteServicesFixture> fx;
    std::unique_ptr<TFrameMap> Frame;
    TRouteService_Zevro_2* Service = nullptr;
    QStringList Notices;
};

TEST_F(AdvisedRoutesOnMapTest, AlternativesShowAsLetteredLinesWithThePassableOneChosen) {
    PlanAndWaitForChooser();
    TECShapeLine* a = LineWithMiddle(0);
    TECShapeLine* b = LineWithMiddle(4.4);
    TECShapeLine* c = LineWithMiddle(4.8);
    ASSERT_TRUE(a && b && c);
    // The tiles were ordered passable, incomplete, not passable and lettered again.
    ASSERT_EQ(Chooser()->Tiles().size(), 3u);
    EXPECT_EQ(Chooser()->Tiles()[0]->Title(), "Route A");
    EXPECT_EQ(Chooser()->Tiles()[0]->Route(), c->TagObject());
    EXPECT_EQ(Chooser()->Tiles()[1]->Route(), b->TagObject());
    EXPECT_EQ(Chooser()->Tiles()[2]->Route(), a->TagObject());
    EXPECT_EQ(Chooser()->Tiles()[0]->StateColor(), TFrameAdvisedRoute_Tile::cPassableColor);
    EXPECT_EQ(Chooser()->Tiles()[1]->StateColor(), TFrameAdvisedRoute_Tile::cIncompleteColor);
    EXPECT_EQ(Chooser()->Tiles()[2]->StateColor(), TFrameAdvisedRoute_Tile::cNotPassableColor);
    EXPECT_TRUE(Chooser()->Tiles()[0]->Selected());
    EXPECT_EQ(Zevro2_UserChosenRoute(), c->TagObject());
    EXPECT_TRUE(c->Hint().startsWith("Route A, ")) << c->Hint().toStdString();
    EXPECT_TRUE(c->Hint().endsWith("(ca. 12 uur)")) << c->Hint().toStdString();
    EXPECT_TRUE(a->Hint().startsWith("Route C, ")) << a->Hint().toStdString();
    EXPECT_TRUE(a->Hint().endsWith("(ca. 48 min)")) << a->Hint().toStdString();
    EXPECT_TRUE(Chooser()->Tiles()[1]->SummaryLine().endsWith("(ca. 1 uur 36 min)"));

    // The chosen line in the route colours on top, the others grey.
    const TRouteSettings* rs = Settings->RouteSettings();
    EXPECT_EQ(c->Color(), rs->RouteFillColor());
    EXPECT_EQ(a->Color(), TFrameMapAdvisedRoutes::cGreyColor);
    EXPECT_EQ(b->BorderColor(), TFrameMapAdvisedRoutes::cGreyBorderColor);
    EXPECT_EQ(Advised().Group()->FrontShape(), c);
    const QImage shot = Render();
    const QColor onA = shot.pixelColor(PixelOf(52.2375, 4.575));
    EXPECT_NEAR(onA.red(), 0x80, 40) << "a grey line";
    EXPECT_NEAR(onA.red(), onA.blue(), 10);

    // The details of the chosen alternative: nothing to report on C; the lock of B.
    EXPECT_TRUE(Chooser()->NoPointsLabel()->isVisibleTo(Chooser()));
    Chooser()->Tiles()[1]->SetIsSelected();
    EXPECT_EQ(Zevro2_UserChosenRoute(), b->TagObject());
    EXPECT_EQ(Chooser()->CountLabel(TPointsOnRouteObjectKind::porokLock)->text(),
              "1 sluis op de route, niet volledig beoordeeld");
    EXPECT_EQ(b->Color(), rs->RouteFillColor());
    EXPECT_EQ(c->Color(), TFrameMapAdvisedRoutes::cGreyColor);
}

TEST_F(AdvisedRoutesOnMapTest, AClickedGreyLineIsChosenAndHoverBringsALineToTheFrontForAWhile) {
    PlanAndWaitForChooser();
    TECShapeLine* a = LineWithMiddle(0);
    TECShapeLine* c = LineWithMiddle(4.8);
    ASSERT_TRUE(a && c);
    Advised().DoAdvisedRouteMouseOver(a);
    EXPECT_EQ(Advised().Group()->FrontShape(), a);
    EXPECT_EQ(a->Color(), TFrameMapAdvisedRoutes::cGreyColor) << "hover changes no choice";
    Advised().DoAdvisedRouteMouseOut(a);
    EXPECT_EQ(Advised().Group()->FrontShape(), c);

    Advised().DoAdvisedRouteMouseUp(a);
    EXPECT_EQ(Zevro2_UserChosenRoute(), a->TagObject());
    EXPECT_EQ(a->Color(), Settings->RouteSettings()->RouteFillColor());
    EXPECT_EQ(c->Color(), TFrameMapAdvisedRoutes::cGreyColor);
    EXPECT_TRUE(Chooser()->TileOf(static_cast<TAdvisedRoute*>(a->TagObject()))->Selected());
}

// While the alternatives are on the chart their tool has it: a release on a line chooses that
// alternative, the mouse over a grey line brings it to the front until it leaves, and a click
// beside the lines is the route page's, as it is without the tool (it sets the route's focused
// point and leaves the search results open). Escape gives the chart to the default tool and
// leaves the alternatives, the chosen one and the chooser as they are; the lines choose nothing
// then, the chooser still does, and its end leaves the default tool on.
TEST_F(AdvisedRoutesOnMapTest, TheChoiceToolChoosesTheLineTheUserClicksUntilEscape) {
    TRoute* route = PlanAndWaitForChooser();
    TMapTools& tools = Frame->MapTools();
    EXPECT_TRUE(tools.IsActive(Frame->ChooseAlternativeTool()));
    EXPECT_EQ(gMapModus, TMapModus::mmEditRoute) << "the route page's mode, as without the tool";
    // Halfway along a segment the other lines keep clear of.
    const auto halfway = [&](const TECShapeLine* aLine, int aSegment) {
        const TECLinePoint a = aLine->Point(aSegment), b = aLine->Point(aSegment + 1);
        return QPointF(PixelOf(a.Latitude, a.Longitude) + PixelOf(b.Latitude, b.Longitude)) / 2;
    };
    const auto click = [&](QPointF aAt) {
        Mouse(Frame->Map, QEvent::MouseButtonPress, aAt, Qt::LeftButton);
        Mouse(Frame->Map, QEvent::MouseButtonRelease, aAt, Qt::NoButton);
        QApplication::processEvents();
    };
    const QColor fill = QColor::fromRgba(Settings->RouteSettings()->RouteFillColor());
    const auto inRouteColours = [&](QColor aPixel) {
        return std::abs(aPixel.red() - fill.red()) < 40 && std::abs(aPixel.green() - fill.green()) < 40 &&
               std::abs(aPixel.blue() - fill.blue()) < 40;
    };
    struct TCase {
        const char* Name;
        double MiddleLng; // which line (0: the direct one)
        int Segment;
    };
    const TCase cases[] = {
        {"the direct line", 0, 0},
        {"the line by the north-west", 4.4, 0},
        {"the line by the south-east", 4.8, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TECShapeLine* line = LineWithMiddle(c.MiddleLng);
        ASSERT_TRUE(line);
        auto* alternative = static_cast<TAdvisedRoute*>(line->TagObject());
        Render();
        click(halfway(line, c.Segment));
        EXPECT_EQ(Zevro2_UserChosenRoute(), alternative);
        EXPECT_TRUE(Chooser()->TileOf(alternative)->Selected());
        EXPECT_EQ(Advised().Group()->FrontShape(), line);
        const QImage shot = Render();
        EXPECT_TRUE(inRouteColours(shot.pixelColor(halfway(line, c.Segment).toPoint())))
            << "the chosen line in the route colours";
        EXPECT_TRUE(tools.IsActive(Frame->ChooseAlternativeTool())) << "choosing goes on";
    }
    TECShapeLine* chosen = LineWithMiddle(4.8);
    TECShapeLine* direct = LineWithMiddle(0);
    ASSERT_TRUE(chosen && direct);
    const QPointF onDirect = halfway(direct, 0);
    Mouse(Frame->Map, QEvent::MouseMove, onDirect, Qt::NoButton);
    EXPECT_EQ(Advised().Group()->FrontShape(), direct) << "the mouse over a grey line";
    EXPECT_EQ(Zevro2_UserChosenRoute(), chosen->TagObject());
    const QPointF beside(Frame->Map->width() - 60.0, Frame->Map->height() - 60.0);
    ASSERT_FALSE(Frame->Shapes().HitTest(beside)) << "a place beside the lines";
    Mouse(Frame->Map, QEvent::MouseMove, beside, Qt::NoButton);
    EXPECT_EQ(Advised().Group()->FrontShape(), chosen) << "and leaving it";

    TFrameSearchbar* bar = Frame->SearchBar();
    ASSERT_TRUE(bar);
    new QListWidgetItem(QStringLiteral("Jachthaven Stavoren"), bar->lbResults);
    bar->ShowResults();
    click(beside);
    EXPECT_TRUE(bar->ShowingResults()) << "the route page's tool has the click";
    const TLatLng clicked = Frame->Map->ControlToLatLng(beside);
    EXPECT_NEAR(route->Waypoints()->Items(0)->Latitude(), clicked.Latitude, 1e-5)
        << "the route page's tool took the click: the route starts there";
    EXPECT_NEAR(route->Waypoints()->Items(0)->Longitude(), clicked.Longitude, 1e-5);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Frame->Map, &escape);
    EXPECT_TRUE(tools.IsActive(&tools.Default()));
    EXPECT_EQ(gMapModus, TMapModus::mmEditRoute);
    ASSERT_TRUE(Chooser());
    EXPECT_TRUE(Chooser()->isVisible()) << "the alternatives stay to be chosen in the chooser";
    EXPECT_EQ(Advised().Group()->Lines().Count(), 3);
    EXPECT_EQ(Zevro2_UserChosenRoute(), chosen->TagObject());
    Render();
    click(halfway(direct, 0));
    EXPECT_EQ(Zevro2_UserChosenRoute(), chosen->TagObject()) << "a line chooses nothing now";
    EXPECT_TRUE(Chooser()->TileOf(static_cast<TAdvisedRoute*>(chosen->TagObject()))->Selected());
    const QPointF elsewhere(60, 60);
    ASSERT_FALSE(Frame->Shapes().HitTest(elsewhere));
    click(elsewhere);
    EXPECT_FALSE(bar->ShowingResults()) << "the default tool's click";
    EXPECT_NEAR(route->Waypoints()->Items(0)->Latitude(), clicked.Latitude, 1e-5) << "which edits no route";

    Chooser()->SelectButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
    QApplication::processEvents();
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_TRUE(tools.IsActive(&tools.Default())) << "the end of the choice leaves the default tool on";
}

// Using the choice, or cancelling it, ends the alternatives and their tool: the chart is the
// route page's again, or the default tool's where the page closed with its cancelled new route.
TEST_F(AdvisedRoutesOnMapTest, TheEndOfTheChoiceGivesTheChartBackToThePagesTool) {
    struct TCase {
        const char* Name;
        bool Use; // else the chooser's close button
        bool PageStays;
    };
    for (const TCase& c :
         {TCase{"the choice used", true, true}, TCase{"the choice cancelled", false, false}}) {
        SCOPED_TRACE(c.Name);
        PlanAndWaitForChooser();
        TMapTools& tools = Frame->MapTools();
        ASSERT_TRUE(tools.IsActive(Frame->ChooseAlternativeTool()));
        if (c.Use)
            Chooser()->SelectButton()->click();
        else
            Chooser()->CloseButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
        QApplication::processEvents();
        EXPECT_EQ(Advised().Group(), nullptr);
        QWidget* page = Frame->Routes().RoutePageWidget();
        EXPECT_EQ(page != nullptr, c.PageStays);
        EXPECT_TRUE(tools.IsActive(c.PageStays ? Frame->RouteEditTool() : &tools.Default()));
        if (page)
            Frame->ClosePage(page, false);
        QApplication::processEvents();
    }
}

TEST_F(AdvisedRoutesOnMapTest, UsingTheChoiceGivesTheRouteItsPointsAndDropsTheAlternativesAtOnce) {
    TRoute* route = PlanAndWaitForChooser();
    TECShapeLine* b = LineWithMiddle(4.4);
    ASSERT_TRUE(b);
    Advised().DoAdvisedRouteMouseUp(b);
    QPointer<TFrameAdvisedRoutes> chooser = Chooser();
    chooser->SelectButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
    QApplication::processEvents();
    // The planner released its alternatives: nothing refers to them any longer, long before the
    // chooser's own delayed removal.
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Advised().Group(), nullptr);
    EXPECT_EQ(Zevro2_UserChosenRoute(), nullptr);
    // What could still arrive in those seconds touches nothing freed.
    Advised().UpdateDistanceUnit();
    Advised().RefreshAllPointsOnRouteSummaries();
    Advised().DoAdvisedRouteMouseUp(b);
    Advised().PointsOnRouteSummariesFinished();
    TECShapeLine* line = RouteLineOf(route);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->Count(), 3);
    EXPECT_DOUBLE_EQ(line->Point(1).Longitude, 4.4);
    EXPECT_FALSE(Notices.join('|').contains("Fout tijdens ophalen")) << Notices.join('|').toStdString();
}

TEST_F(AdvisedRoutesOnMapTest, CancellingLeavesNoneChosenAndTheRequestEnds) {
    PlanAndWaitForChooser();
    Chooser()->CloseButton()->click();
    EXPECT_TRUE(Zevro2_UserCancelled());
    EXPECT_EQ(Zevro2_UserChosenRoute(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
    QApplication::processEvents();
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Advised().Group(), nullptr);
}

// The cancel mark of a version 2 choice stays set until the next version 2 request; a failed
// request of another planner in between is an ordinary failure: its route and page stay.
TEST_F(AdvisedRoutesOnMapTest, AFailedRequestOfAnotherPlannerAfterACancelledChoiceKeepsItsRoute) {
    PlanAndWaitForChooser();
    Chooser()->CloseButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
    QApplication::processEvents();
    ASSERT_TRUE(Zevro2_UserCancelled());

    Planner.Answer("oops", 500);
    Notices.clear();
    TRoute* route = OpenNewRoute(fx->Service(cZevroGUID()));
    ASSERT_TRUE(Frame->Routes().RoutePageWidget());
    Frame->RouteRequests().DetermineRoute(route);
    ASSERT_TRUE(Frame->RouteRequests().DeterminingRoute());
    ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
    QApplication::processEvents();
    EXPECT_TRUE(Frame->Routes().RoutePageWidget()) << "the page stays open";
    ASSERT_GE(fx->Root->Routes()->Routes().IndexOf(route), 0) << "the new route is kept";
    ASSERT_TRUE(RouteLineOf(route));
    EXPECT_EQ(RouteLineOf(route)->Count(), 2) << "the line it had";
    EXPECT_TRUE(
        Notices.join('|').contains("Fout tijdens ophalen van het routeadvies van Quillmeres App (v1)"))
        << Notices.join('|').toStdString();
}

// The notice that the route is being determined goes once the alternatives are on the chart,
// while the planner still waits for the choice; the warning of a failed request, whose end
// removes the alternatives as well, stays to be read.
TEST_F(AdvisedRoutesOnMapTest, TheRouteNoticeGoesWithTheAlternativesShownAndAFailureStays) {
    TFrameNotification* bar = TFrameNotification::New(Frame.get());
    const auto longerThanItsMinimalTime =
        std::chrono::milliseconds(TFrameNotification::cMinimalDurationMs + 1500);
    struct TCase {
        const char* Why;
        bool Version2;
        const char* Reply;
        int Status;
    };
    const TCase cases[] = {
        {"three alternatives to choose from", true, nullptr, 200},
        {"another planner fails", false, "oops", 500},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        Planner.Answer(c.Reply ? std::string(c.Reply) : ThreeAlternatives(), c.Status);
        TRoute* route =
            OpenNewRoute(c.Version2 ? static_cast<TRouteService*>(Service) : fx->Service(cZevroGUID()));
        Frame->RouteRequests().DetermineRoute(route);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->Text(), "De route wordt bepaald ...");
        if (c.Version2) {
            ASSERT_TRUE(WaitFor([&] { return Chooser() && Chooser()->SelectButton()->isEnabled(); }));
            EXPECT_TRUE(WaitFor([&] { return !bar->isVisible(); }, longerThanItsMinimalTime));
            EXPECT_TRUE(Frame->RouteRequests().DeterminingRoute()) << "the planner still waits";
            Chooser()->SelectButton()->click();
            ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
        } else {
            ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
            QApplication::processEvents();
            EXPECT_EQ(bar->Text(), "Fout tijdens ophalen van het routeadvies van Quillmeres App (v1)");
            EXPECT_FALSE(WaitFor([&] { return !bar->isVisible(); }, longerThanItsMinimalTime));
            const QImage shot = bar->grab().toImage();
            EXPECT_EQ(shot.pixel(bar->width() / 2, bar->height() - 8), TFrameNotification::cWarningColor);
        }
        bar->NotifyClose(true);
        if (QWidget* page = Frame->Routes().RoutePageWidget())
            Frame->ClosePage(page, false);
        QApplication::processEvents();
    }
}

TEST_F(AdvisedRoutesOnMapTest, ClosingTheProgramWithTheChooserOpenCancelsTheChoice) {
    PlanAndWaitForChooser();
    EXPECT_TRUE(Advised().CloseQueryUseAdvisedRoutes());
    EXPECT_TRUE(Zevro2_UserCancelled());
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Advised().Group(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
    EXPECT_TRUE(Advised().CloseQueryUseAdvisedRoutes()) << "twice is harmless";
}

// The window lays its panels over the chart's top (the instrument strip with the coordinate
// panels); the chooser must show whole and on top of them and of the map controls, also after
// the chart was resized. Checked on what the frame shows at the chooser's right edge and top.
TEST_F(AdvisedRoutesOnMapTest, TheChooserShowsWholeBelowTheWindowsPanelsAndAboveTheControls) {
    struct TCase {
        const char* Name;
        int PanelsDepth; // how far the window's panels reach down the frame
        QSize ResizeTo;  // the frame's size once the chooser shows; empty: as it is
    };
    const TCase cases[] = {
        {"two rows of panels over the chart", 110, QSize()},
        // With the route page open the chart is the frame less the page's 384 pixels.
        {"one row of panels, the chart made narrow while the chooser shows", 56, QSize(900, 700)},
        {"no panels, the chart made narrower than chooser and zoom column", 0, QSize(830, 700)},
    };
    const QColor cPanelColour(255, 0, 255);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Frame->resize(1000, 700);
        // The window's panels: over everything of the frame, as wide as it.
        QFrame panels(Frame.get());
        panels.setAutoFillBackground(true);
        QPalette palette = panels.palette();
        palette.setColor(QPalette::Window, cPanelColour);
        panels.setPalette(palette);
        auto placePanels = [&] {
            panels.setGeometry(0, 0, Frame->width(), c.PanelsDepth);
            panels.setVisible(c.PanelsDepth > 0);
            panels.raise();
            Frame->SetCoveredTop(
                c.PanelsDepth > 0
                    ? Frame->layoutMapControls->mapFrom(Frame.get(), QPoint(0, c.PanelsDepth)).y()
                    : 0);
        };
        placePanels();
        PlanAndWaitForChooser();
        {
            // The chosen line shows whole on the chart below the chooser.
            const auto* line = dynamic_cast<const TECShapeLine*>(Advised().Group()->FrontShape());
            ASSERT_TRUE(line);
            const int top = Chooser()->geometry().bottom() -
                            Frame->Map->mapTo(Frame->layoutMapControls, QPoint(0, 0)).y();
            const QRect map =
                QRect(Frame->Map->mapFrom(Frame->layoutMap, QPoint(0, 0)), Frame->layoutMap->size());
            for (int i = 0; i < line->Count(); ++i) {
                const QPoint at = PixelOf(line->Point(i).Latitude, line->Point(i).Longitude);
                EXPECT_GT(at.y(), top) << "point " << i;
                EXPECT_TRUE(map.contains(at)) << "point " << i << " at " << at.x() << "," << at.y();
            }
        }
        if (!c.ResizeTo.isEmpty()) {
            Frame->resize(c.ResizeTo);
            QApplication::processEvents();
            placePanels();
        }
        QApplication::processEvents();
        ASSERT_TRUE(Chooser());
        const QImage own = Chooser()->grab().toImage();
        const QImage shown = Frame->grab().toImage();
        const QPoint origin = Chooser()->mapTo(Frame.get(), QPoint(0, 0));
        EXPECT_TRUE(Frame->layoutMapControls->rect().contains(Chooser()->geometry()));
        auto differs = [&](int aX, int aY) {
            const QColor a = own.pixelColor(aX, aY);
            const QColor b = shown.pixelColor(origin.x() + aX, origin.y() + aY);
            return std::abs(a.red() - b.red()) > 8 || std::abs(a.green() - b.green()) > 8 ||
                   std::abs(a.blue() - b.blue()) > 8;
        };
        // Inside the border, clear of the rounded corners: the right edge and the top row.
        const int w = Chooser()->width(), h = Chooser()->height();
        int hidden = 0;
        for (int y = 8; y < h - 8; ++y)
            hidden += differs(w - 4, y) ? 1 : 0;
        for (int x = 8; x < w - 8; ++x)
            hidden += differs(x, 3) ? 1 : 0;
        EXPECT_EQ(hidden, 0) << "pixels of the chooser's edges covered; chooser at " << origin.x() << ","
                             << origin.y() << " size " << w << "x" << h;
        // The close button at its top right is the chooser's, not the panels'.
        const QPoint close =
            Chooser()->CloseButton()->mapTo(Frame.get(), Chooser()->CloseButton()->rect().center());
        EXPECT_NE(shown.pixelColor(close), cPanelColour);

        Advised().CloseQueryUseAdvisedRoutes();
        ASSERT_TRUE(WaitFor([&] { return !Frame->RouteRequests().DeterminingRoute(); }));
        if (QWidget* page = Frame->Routes().RoutePageWidget())
            Frame->ClosePage(page, false);
        Frame->SetCoveredTop(0);
        QApplication::processEvents();
    }
}

// Where the user dragged the chooser by its title it stays when the chart is resized, kept
// within the chart; it is not put back in the middle.
TEST_F(AdvisedRoutesOnMapTest, ADraggedChooserStaysWhereTheUserPutItWithinTheChart) {
    PlanAndWaitForChooser();
    TFrameAdvisedRoutes* chooser = Chooser();
    ASSERT_TRUE(chooser);
    const QPoint grab(40, 12); // on the title
    auto send = [&](QEvent::Type aType, QPoint aAt, Qt::MouseButtons aButtons) {
        QMouseEvent e(aType, QPointF(aAt), chooser->mapToGlobal(QPointF(aAt)), Qt::LeftButton, aButtons,
                      Qt::NoModifier);
        QApplication::sendEvent(chooser, &e);
    };
    const QPoint start = chooser->pos();
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    send(QEvent::MouseMove, grab + QPoint(-start.x(), 300), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grab + QPoint(-start.x(), 300), Qt::NoButton);
    const QPoint dragged = chooser->pos();
    ASSERT_EQ(dragged, QPoint(0, start.y() + 300));

    struct TCase {
        QSize Frame;
        const char* Name;
    };
    for (const TCase& c :
         {TCase{QSize(1100, 700), "wider"}, TCase{QSize(1000, 450), "so low it must move up"}}) {
        SCOPED_TRACE(c.Name);
        Frame->resize(c.Frame);
        QApplication::processEvents();
        const QWidget* area = Frame->layoutMapControls;
        EXPECT_EQ(chooser->x(), 0) << "not centred again";
        EXPECT_EQ(chooser->y(), std::min(dragged.y(), area->height() - chooser->height()));
        EXPECT_TRUE(area->rect().contains(chooser->geometry()));
        if (c.Frame.height() < 700) {
            EXPECT_LT(chooser->y(), dragged.y());
        }
    }
}

} // namespace
