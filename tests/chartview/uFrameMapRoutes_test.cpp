// Routes on the chart: the map frame offscreen over a sea chart from a loopback tile server,
// with the route services of a real settings tree pointed at a loopback planner, real route
// files in a temporary routes folder and the map's own routing thread. What is checked is
// what the user sees and keeps: the line and its markers, the page, the notices, the route.

#include "RoutesTestSupport.h"
#include "SeaChartFixture.h"
#include "uContentFrameRoute.h"
#include "uECGeofence.h"
#include "uECMapShapes.h"
#include "uFrameInfo_Route.h"
#include "uFrameMapNautiloft.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uFrameNautiloftFilter.h"
#include "uFramePointsOnRoute.h"
#include "uFrameSearchbar.h"
#include "uFrameSettings_nautiloft.h"
#include "uGeneralSettings.h"
#include "uGroupSettings.h"
#include "uJSONUtils.h"
#include "uLayers.h"
#include "uMapTools.h"
#include "uMaritimeConverters.h"
#include "uMarkerFields.h"
#include "uMyShip.h"
#include "uNautiloft.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uRouteEditMode.h"
#include "uRouteFit.h"
#include "uRouteLineShape.h"
#include "uRouteModalityButton.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uRoutingService_Manual.h"
#include "uRoutingServices_BuiltIn.h"
#include "uSearchEngine.h"
#include "uSearchSources.h"
#include "uTrackSettings.h"
#include "uecNativeShapeHelpers.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One notification as the frame raised it, copied so that a test can search it after the event.
// The OnNotify hook fills it by brace initialisation, so the field order here must match the order
// used there.
struct TNotice {
    TMsgDlgType Type;
    QString Text;
    TAudioType Audio;
    QString File;
};

// Begins and ends on the two waypoints most planner tests use and adds one point between them. A
// line or route of 3 points therefore came from the planner, while 2 points means the route still
// has what its waypoints gave it.
const std::string cThreePointRoute =
    R"({"route":[{"latitude":52.1,"longitude":4.25},{"latitude":52.2,"longitude":4.5},{"latitude":52.375,"longitude":4.9}]})";

// Holds a whole shown map frame with its settings tree, tile server and planner, and records what
// the frame would say or ask. The frame's dialogs are replaced by hooks that answer at once from
// Answer and Chosen, so a test sets those fields before the action that asks.
class RoutesOnMapTest : public ::testing::Test {
protected:
    // The order matters: the chart's main.ini has to exist before the settings tree is built from
    // its text, and the routes folder before it becomes the root of the collection. The frame
    // comes last, over a tree that is complete.
    RoutesOnMapTest() {
        WriteSeaChart(fChart, fTiles, std::nullopt, false);
        fx = std::make_unique<TRouteServicesFixture>(ReadFile(fChart.File("main.ini")), true, Planner.Base());
        QDir().mkpath(fx->Dir.File("routes"));
        Routes()->SetRootDir(fx->Dir.File("routes"));
        Frame = MakeShownFrame(QSize(1000, 700), 52.2, 4.6, 9);
        Frame->OnNotify = [this](QObject*, TMsgDlgType aType, const QString& aText, TAudioType aAudio,
                                 const QString& aFile, bool, int&) {
            Notices.push_back({aType, aText, aAudio, aFile});
        };
        // Answers inside the call itself, so the action that asked has already gone on with the
        // result when it returns. The question's text is kept for the test to compare.
        Frame->OnNotifyAsk = [this](QObject*, TMsgDlgType, const QString& aText,
                                    std::function<void(int)> aOnResult, TAudioType, const QString&) {
            Questions.push_back(aText);
            if (aOnResult)
                aOnResult(Answer);
        };
        // Takes the place of the planner dialog: result 1 with the service when Chosen is set,
        // result 2 with a null service when it is not, which stands for a cancelled dialog. The
        // counter shows whether the dialog was reached at all.
        Frame->RouteRequests().SelectRouteService = [this](TRouteServices*, auto aOnResult) {
            ++DialogsShown;
            aOnResult(Chosen ? 1 : 2, Chosen);
        };
        QApplication::processEvents();
    }
    // The frame goes before the settings tree it works on. Resetting it here and not leaving it to
    // member destruction also matters for the hooks: Notices and Questions are declared after
    // Frame and would be destroyed first, while a notification during the frame's teardown still
    // writes to them.
    ~RoutesOnMapTest() override {
        Frame.reset();
        fx.reset();
        gMapModus = TMapModus::mmNone; // a global of the chart view: the next test starts afresh
        // Qt keeps override cursors on a stack, so one restore would only uncover the one below.
        // The loop empties the stack, and the next test starts with the normal cursor.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }

    TRoutes* Routes() const { return fx->Root->Routes(); }
    TRouteService* Service(const QUuid& aGUID) const { return fx->Service(aGUID); }
    TFrameMapRoutes& MapRoutes() const { return Frame->Routes(); }
    TFrameMapRouteRequests& Requests() const { return Frame->RouteRequests(); }
    TRouteEditMode& Edit() const { return Frame->RouteEdit(); }

    // A route of the collection with these waypoints (NaN latitude: a waypoint without position).
    TRoute* NewRoute(const std::vector<std::pair<double, double>>& aPoints, TRouteService* aService) {
        // The route is not saved here. A test that needs a file on disk calls SaveToFile itself,
        // and one that wants the opening to read that file also calls ClearBody.
        TRoute* route = Routes()->Add();
        route->SetTitle(QStringLiteral("Proefvaart"));
        route->SetRouteService(aService);
        // A pair such as {NaN, 0} takes the overload without a position; its longitude is then
        // ignored. The waypoint still counts in the list and keeps its index.
        for (const auto& [lat, lng] : aPoints)
            std::isnan(lat) ? route->AddWaypoint() : route->AddWaypoint(lat, lng);
        // Gives the route its points before any planner has answered: two valid waypoints yield a
        // line of two points. The determination tests rely on that number to see that a failed
        // request changed nothing.
        route->UpdateRoutepointsFromWaypoints();
        return route;
    }
    // Opens the route's page and waits for the pane to have shown it.
    TContentFrameRoute* Open(TRoute* aRoute) {
        // The page and the fact of an answer are kept apart, because a null page is an answer too:
        // it is what a route that cannot be opened gives.
        TContentFrameRoute* page = nullptr;
        bool answered = false;
        MapRoutes().DisplayRouteAsync(aRoute, [&](TContentFrameRoute* aPage) {
            page = aPage;
            answered = true;
        });
        // Waiting for the answer alone is not enough. Tests go on to compute pixel positions and
        // close pages, so the sliding pane has to be at rest as well.
        EXPECT_TRUE(WaitFor([&] { return answered && !Frame->InfoPaneAnimating(); }));
        QApplication::processEvents();
        return page;
    }
    // Looks for part of a text in everything recorded since the test began or since Notices was
    // last cleared. A test that runs several cases in a loop must clear the list itself, or an
    // earlier case can satisfy a later check.
    bool Noticed(const QString& aText) const {
        return std::any_of(Notices.begin(), Notices.end(),
                           [&](const TNotice& n) { return n.Text.contains(aText); });
    }
    // The first round of events lets pending changes reach the map, the second lets the repaint be
    // carried out. Only then is the widget grabbed, so the image shows the state after the last
    // action.
    QImage Render() {
        QApplication::processEvents();
        Frame->Map->Repaint();
        QApplication::processEvents();
        return Frame->Map->grab().toImage();
    }
    // Valid for the view of this moment only. After a fit, a zoom or a pan the pixel must be asked
    // for again, which is why tests call this after the page has opened.
    QPoint PixelOf(double aLat, double aLng) const { return Frame->Map->LatLngToXY(aLat, aLng).toPoint(); }
    static QStringList MarkerNames(TECShapeLine* aLine) {
        QStringList names;
        for (int i = 0; i < aLine->Shapes().Markers().Count(); ++i)
            names << aLine->Shapes().Markers().Item(i)->Name();
        return names;
    }

    // The servers and the chart folder are declared before the settings tree and the frame, so
    // they are destroyed after them and stay reachable for as long as the frame runs.
    TPlannerServer Planner;
    TTempDir fChart;
    THttpTestServer fTiles;
    std::unique_ptr<TRouteServicesFixture> fx;
    std::unique_ptr<TFrameMap> Frame;
    std::vector<TNotice> Notices;
    QStringList Questions;
    // The number handed back to a question. The delete test uses 7 as No and 6 as the answer that
    // lets the deletion go ahead, so by default questions are agreed to.
    int Answer = 6;
    // The planner the replaced dialog returns; null means that the user cancelled.
    TRouteService* Chosen = nullptr;
    int DialogsShown = 0;
};

// --- The line -----------------------------------------------------------------------------------

TEST_F(RoutesOnMapTest, EndPointMarkersSkipInvalidWaypointsAndViaNamesKeepTheirIndex) {
    struct TCase {
        const char* Why;
        std::vector<std::pair<double, double>> Points;
        QStringList Names;
    };
    // A NaN latitude makes NewRoute add a waypoint without a position, the state of a row the user
    // has not filled in yet.
    const double none = std::nan("");
    const TCase cases[] = {
        {"one waypoint is the start", {{52.1, 4.25}}, {"route_start"}},
        {"two: start and finish", {{52.1, 4.25}, {52.3, 4.8}}, {"route_start", "route_finish"}},
        {"an empty via keeps the next via's index",
         {{52.1, 4.25}, {none, 0}, {52.2, 4.5}, {52.3, 4.8}},
         {"route_start", "route_via_2", "route_finish"}},
        {"an empty destination leaves no finish",
         {{52.1, 4.25}, {52.2, 4.5}, {none, 0}},
         {"route_start", "route_via_1"}},
    };
    // The third case shows the numbering: of the waypoints 0 to 3, number 1 is empty and gets no
    // marker, and the next one is still called route_via_2 and not route_via_1. The fourth has no
    // position at its end, so the last valid waypoint stays a via and is not promoted to the
    // finish.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRoute* route = NewRoute(c.Points, Service(cZevroGUID()));
        MapRoutes().CreateRouteOnMap(route);
        TECShapeLine* line = RouteLineOf(route);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->Name(), "route");
        EXPECT_EQ(line->getGroup()->Name(), TFrameMapRoutes::RouteGroupName());
        EXPECT_EQ(MarkerNames(line), c.Names);
        for (int i = 0; i < line->Shapes().Markers().Count(); ++i) {
            // The anchor is the pixel of the picture that stands on the position. It lies 30 down
            // for each marker, but 3 across for the finish and 15 for the others, so one shared
            // value would put the finish picture 12 pixels off its point. The Z index keeps the
            // markers above their own line.
            auto* marker = line->Shapes().Markers().getMarker(i);
            EXPECT_EQ(marker->YAnchor(), 30);
            EXPECT_EQ(marker->XAnchor(), marker->Name() == "route_finish" ? 3 : 15);
            EXPECT_EQ(marker->ZIndex(), line->ZIndex() + 10);
        }
        // Takes the line away and clears the route's link to it, while the group itself stays.
        // Each case therefore starts with an empty group, and the line count below can be compared
        // with 0.
        MapRoutes().RemoveRouteFromMap(route);
        EXPECT_FALSE(route->RouteShape());
        EXPECT_EQ(Frame->Shapes().Group(TFrameMapRoutes::RouteGroupName())->Lines().Count(), 0);
    }
}

// Uses a bare map and a line of its own, without a frame or a server, so the arithmetic can be
// followed by hand. The five numbers in braces are the side menu's width and then the left, top,
// right and bottom margins.
TEST(RouteFitTest, SafeRectangleAndFitting) {
    // The safe rectangle of a map larger than what shows it.
    const QRectF safe = BuildSafeRect(QSizeF(1200, 900), QSizeF(1000, 700), {200, 10, 10, 10, 10});
    // The map is 200 wider and 200 higher than what shows it, so 100 pixels are hidden on each
    // side. Counted from the map's own corner, the left edge is 100 + 200 + 10 = 310, the top 110,
    // the right 1090 and the bottom 790.
    EXPECT_EQ(safe, QRectF(QPointF(100 + 200 + 10, 100 + 10), QPointF(100 + 1000 - 10, 100 + 700 - 10)));

    TECNativeMap map;
    map.resize(800, 600);
    TECShapes group(QStringLiteral("routes"));
    TECShapeLine* line = group.Lines().AddLine();
    // Zoom and centre together, so one comparison can show that a refused fit has left the map
    // exactly where it was.
    auto view = [&] { return std::tuple(map.Zoom(), map.Latitude(), map.Longitude()); };
    map.setCenter(10, 10);
    map.SetZoom(7);
    const auto before = view();
    EXPECT_FALSE(FitShapeLineInSafeViewport(map, *line, QSizeF(800, 600), {0, 10, 10, 10, 10}))
        << "a line without points has no bounds";
    line->Add(52.1, 4.25);
    line->Add(52.375, 4.9);
    // 800 - 390 for the menu - 400 at the right leaves 10 pixels across. The line does have bounds
    // now, so it is the space alone that makes the fit fail.
    EXPECT_FALSE(FitShapeLineInSafeViewport(map, *line, QSizeF(800, 600), {390, 0, 10, 400, 10}))
        << "a safe rectangle of 10 px";
    // Covers both refusals above, the one for the empty line and the one for the narrow rectangle.
    // A fit that moved the map before finding out that it cannot succeed would be caught here.
    EXPECT_EQ(view(), before);

    ASSERT_TRUE(FitShapeLineInSafeViewport(map, *line, QSizeF(800, 600), {300, 10, 10, 10, 10}));
    // Runs from 310 to 790 across and from 10 to 590 down, with its centre at x = 550. The map's
    // own centre is at 400, so a fit that merely centred the line on the map would fail the check
    // on the middle.
    const QRectF area = BuildSafeRect(QSizeF(800, 600), QSizeF(800, 600), {300, 10, 10, 10, 10});
    for (int i = 0; i < line->Count(); ++i)
        EXPECT_TRUE(area.contains(map.LatLngToXY(line->Point(i).Latitude, line->Point(i).Longitude)));
    const QPointF a = map.LatLngToXY(52.1, 4.25), b = map.LatLngToXY(52.375, 4.9);
    EXPECT_NEAR((a.x() + b.x()) / 2, area.center().x(), 1.5) << "centred in the safe rectangle";
    const int fitted = map.Zoom();
    // One level more doubles the distances on the screen. If both ends still lay inside after
    // that, the fit would have stopped a level too early.
    map.SetZoom(fitted + 1);
    const QPointF a2 = map.LatLngToXY(52.1, 4.25), b2 = map.LatLngToXY(52.375, 4.9);
    EXPECT_FALSE(area.contains(a2) && area.contains(b2)) << "the largest zoom that fits was taken";

    // Covered down to below the centre (panels and a chooser over the top): the line fits in
    // the free band at the bottom at the largest zoom that fits there.
    ASSERT_TRUE(FitShapeLineInSafeViewport(map, *line, QSizeF(800, 600), {0, 10, 420, 10, 10}));
    // The band runs from y = 430 to y = 590, so it is 160 high and lies wholly below the map's
    // centre at 300. The line has to be moved down by a shift of the centre, since a smaller zoom
    // alone would leave it under the panels.
    const QRectF band = BuildSafeRect(QSizeF(800, 600), QSizeF(800, 600), {0, 10, 420, 10, 10});
    for (int i = 0; i < line->Count(); ++i)
        EXPECT_TRUE(band.contains(map.LatLngToXY(line->Point(i).Latitude, line->Point(i).Longitude)));
    map.SetZoom(map.Zoom() + 1);
    const QPointF a3 = map.LatLngToXY(52.1, 4.25), b3 = map.LatLngToXY(52.375, 4.9);
    // Only the height is compared, because the height is what limits this fit: the band is 780
    // wide but just 160 high.
    EXPECT_GT(std::abs(a3.y() - b3.y()), band.height()) << "one level more no longer fits the band";

    // The minimum is set above each level at which the line would fit. The call still returns true
    // and leaves the map at level 12, so a true result does not by itself promise that the whole
    // line is in view.
    map.SetMinZoom(12);
    ASSERT_TRUE(FitShapeLineInSafeViewport(map, *line, QSizeF(800, 600), {0, 10, 10, 10, 10}));
    EXPECT_EQ(map.Zoom(), 12) << "no level fits: the minimum zoom";
}

// Follows one route through its page's life: read from its file, shown, opened a second time and
// closed. Colour, weight and side menu width are set first, because the line is styled and fitted
// when the page opens.
TEST_F(RoutesOnMapTest, AnOpenedRouteShowsItsPageAndItsLineInTheRouteColourFittedBesideTheSideMenu) {
    fx->Root->RouteSettings()->SetRouteFillColor(0xFFC80000);
    fx->Root->RouteSettings()->SetRouteThickness(6);
    MapRoutes().SideMenuWidth = [] { return 250; };
    TRoute* route = NewRoute({{52.1, 4.25}, {52.375, 4.9}}, Service(cZevroGUID()));
    // Saving and then clearing the body leaves a route that knows its file but has no points in
    // memory. The line checked further on can then only come from what the opening read back.
    route->SaveToFile();
    route->ClearBody();
    TContentFrameRoute* page = Open(route);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Route(), route);
    EXPECT_EQ(gMapModus, TMapModus::mmEditRoute);
    EXPECT_EQ(Frame->InfoPane().PageControl->tabText(0), "Proefvaart");
    EXPECT_EQ(MapRoutes().GetOpenRoute(), route);
    TECShapeLine* line = RouteLineOf(route);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->Color(), 0xFFC80000u);
    EXPECT_EQ(line->Weight(), 6);

    // Asked for after the opening, since the fit has moved the map by then. The pixels would be
    // wrong if they were taken any earlier.
    const QPoint start = PixelOf(52.1, 4.25), finish = PixelOf(52.375, 4.9);
    // Uses the sizes the frame really has, with the map's own size apart from that of the layout
    // that shows it, so the test holds when the map is larger than its visible part.
    const QRectF safe =
        BuildSafeRect(QSizeF(Frame->Map->size()), QSizeF(Frame->layoutMap->size()), {250, 10, 10, 10, 10});
    EXPECT_TRUE(safe.contains(start) && safe.contains(finish)) << "the line clears the side menu";
    const QImage image = Render();
    // With only two points the line is straight, so the middle between its ends lies on it and
    // well away from the two markers.
    const QPoint middle = (start + finish) / 2;
    EXPECT_EQ(QColor(image.pixel(middle)).rgb() & 0xFFFFFF, 0xC80000u) << "the line in the route colour";

    // A second open activates the page it has.
    TContentFrameRoute* again = Open(route);
    // The same page object has to come back. A second page for one route would give two editors
    // working on the same waypoints.
    EXPECT_EQ(again, page);
    EXPECT_EQ(Frame->PageCount(), 1);

    // Closing the page takes the line off the map and saves the route.
    Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
    QApplication::processEvents();
    EXPECT_FALSE(route->RouteShape());
    EXPECT_EQ(Frame->Shapes().Group(TFrameMapRoutes::RouteGroupName())->Lines().Count(), 0);
}

TEST_F(RoutesOnMapTest, AChangedCruisingSpeedReachesTheOpenRoutePage) {
    Frame->UpdateNominalSpeed(); // no page open: nothing to do
    // The speed is set before the page opens, so the texts read below are the ones the page starts
    // with and can be compared with those after the change.
    fx->Root->MyShip()->SetNominalSpeed(5);
    TContentFrameRoute* page = Open(NewRoute({{52.1, 4.25}, {52.375, 4.9}}, Service(cZevroGUID())));
    ASSERT_TRUE(page);
    TFrameInfo_Route* info = page->FrameRouteInfo();
    ASSERT_TRUE(info);
    // Kept as a copy of the text, because the label itself is rewritten by the update.
    const QString slowTime = info->lblTravelTime_Value->text();
    EXPECT_TRUE(info->lblNominalSpeed_Value->text().startsWith("5"))
        << info->lblNominalSpeed_Value->text().toStdString();

    fx->Root->MyShip()->SetNominalSpeed(10);
    // The frame passes the new speed on to the open page. Both the speed and the travel time
    // derived from it are checked, since updating the first label alone would leave the page
    // contradicting itself.
    Frame->UpdateNominalSpeed();
    EXPECT_TRUE(info->lblNominalSpeed_Value->text().startsWith("10"))
        << info->lblNominalSpeed_Value->text().toStdString();
    EXPECT_NE(info->lblTravelTime_Value->text(), slowTime) << "the travel time follows the speed";
}

// What the route settings page writes reaches the chart at once: the open route's line takes the
// new colour and weight, with nothing else asked of the frame.
TEST_F(RoutesOnMapTest, ChangedRouteColoursAndWidthsRestyleTheOpenRoutesLine) {
    // The settings object is kept at hand because the test changes it twice: once before the
    // opening, to have a known start, and once with the page open.
    TRouteSettings* settings = fx->Root->RouteSettings();
    settings->SetRouteFillColor(0xFFC80000);
    settings->SetRouteThickness(4);
    TRoute* route = NewRoute({{52.1, 4.25}, {52.375, 4.9}}, Service(cZevroGUID()));
    ASSERT_TRUE(Open(route));
    const QPoint start = PixelOf(52.1, 4.25), finish = PixelOf(52.375, 4.9);
    const QPoint middle = (start + finish) / 2;
    // Five pixels off the line, square to it: outside a line of weight 4, inside one of 16.
    const QPointF along =
        QPointF(finish - start) / std::hypot(finish.x() - start.x(), finish.y() - start.y());
    // Turning the unit vector (x, y) into (-y, x) gives the direction square to the line. A line
    // of weight 4 reaches 2 pixels to each side and one of 16 reaches 8, so a step of 5 falls
    // between the two with room for rounding.
    const QPoint beside = middle + QPointF(-along.y() * 5, along.x() * 5).toPoint();
    // The mask drops the alpha byte, so a setting such as 0xFFC80000 is compared as 0xC80000.
    const auto rgb = [](const QImage& aImage, QPoint aAt) {
        return QColor(aImage.pixel(aAt)).rgb() & 0xFFFFFF;
    };
    QImage image = Render();
    ASSERT_EQ(rgb(image, middle), 0xC80000u);
    // Shows that the spot beside the line starts out uncovered. Without this the later check on
    // the width could pass on a line that had been too wide all along.
    ASSERT_NE(rgb(image, beside), 0xC80000u);

    settings->SetRouteFillColor(0xFF1E8C3C);
    settings->SetRouteThickness(16);
    // Between the two setters and this picture nothing is asked of the frame or the page, so the
    // new look can only have come from the settings' own change.
    image = Render();
    EXPECT_EQ(rgb(image, middle), 0x1E8C3Cu) << "the line in the new colour";
    EXPECT_EQ(rgb(image, beside), 0x1E8C3Cu) << "and as wide as the new weight";
}

// A wider corridor setting lists again what lies beside the open route: the second harbour, out of
// the default corridor (0.2 NM each side), joins the page's list.
TEST_F(RoutesOnMapTest, AWiderCorridorSettingRescansTheOpenRoutePagesPoints) {
    // The layer is a file with just a heading and its group settings. That is enough for the
    // collection to find it and know its type; the markers are added by hand below.
    TTempDir layers;
    layers.Write("havens.txt", "Markers\n[GroupSettings]\nCaption=Havens\nGroupType=" +
                                   TGroupTypeHelper::ToString(TGroupType::gtHarbours).toUtf8() + "\n");
    fx->Root->Layers()->SetRootDir(layers.PathWithDelim());
    ASSERT_EQ(fx->Root->Layers()->Layers().size(), 1u);
    TLayer* layer = fx->Root->Layers()->Layers().front();
    // A local of this test that the layer only points to. It must be taken off the layer before
    // the test body ends, because the settings tree with its layers lives until the fixture is
    // destroyed.
    TECShapes harbours(layer->Filename());
    layer->SetShapes(&harbours);
    layer->SetLoaded(true);
    // One degree of latitude is 60 NM, so 0.0001 degrees north of the route is 0.006 NM, well
    // inside the default corridor. The second harbour lies 0.006 degrees off, which is 0.36 NM:
    // outside 0.2 and inside the 1.0 set later.
    harbours.Markers().Add(52.1001, 4.3)->setProperty("Name", "Jachthaven");
    harbours.Markers().Add(52.106, 4.3)->setProperty("Name", "Verder weg"); // 0.36 NM off the route

    TContentFrameRoute* page = Open(NewRoute({{52.1, 4.25}, {52.1, 4.35}}, Service(cManualGUID())));
    ASSERT_NE(page, nullptr);
    const QListWidget* list = page->FramePointsOnRoute()->lbPointsOnRoute;
    // Both conditions are needed: no thread running can also mean that the scan has not started,
    // and a filled list can be seen before the scan's thread has been released.
    ASSERT_TRUE(WaitFor([&] { return Frame->PointsOnRouteThreadCount() == 0 && list->count() > 0; }));
    ASSERT_EQ(list->count(), 1) << "the default corridor holds the near harbour only";

    // Only the setting is changed. The page is not told, so a second row in the list proves that
    // the change itself started a new scan.
    fx->Root->RouteSettings()->SetPointsOnRouteSensitivity(1.0);
    EXPECT_TRUE(WaitFor([&] { return Frame->PointsOnRouteThreadCount() == 0 && list->count() == 2; }))
        << "the scan ran again with the wider corridor";
    // Closing the page and waiting for the last scan comes before the layer lets go of its group.
    // A scan still running would otherwise be reading markers that are about to be destroyed with
    // this test's locals.
    Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
    EXPECT_TRUE(WaitFor([&] { return Frame->PointsOnRouteThreadCount() == 0; }));
    layer->SetShapes(nullptr);
}

// A boat planner switched off in the route settings leaves the open route page's choice of
// planners: with one boat planner left the boat button loses its more-arrow.
TEST_F(RoutesOnMapTest, APlannerSwitchedOffLeavesTheOpenRoutePagesPlannerChoice) {
    // The planner of the open route. It is left enabled below, so the page keeps a valid planner
    // and only the choice beside it shrinks.
    TRouteService* own = Service(cZevro2GUID());
    TContentFrameRoute* page = Open(NewRoute({{52.1, 4.25}, {52.375, 4.9}}, own));
    ASSERT_NE(page, nullptr);
    // Counts enabled boat planners that work through an online service, before and after the
    // switch. It shows that the test set up the situation it is about, apart from what the button
    // shows.
    const auto boatPlanners = [this] {
        return fx->Services()
            .Filter(TRouteModalities{TRouteModality::rmBoat},
                    TRouteServiceTypes{TRouteServiceType::rsAPIService}, TRouteServiceEnabled::enTRUE)
            .Count();
    };
    ASSERT_GT(boatPlanners(), 1);
    ASSERT_EQ(page->btnBoat->Tag(), 1) << "a choice of boat planners shows the arrow";
    // Switches off the other services that can plan for a boat, whatever their type. The page is
    // open throughout and gets no call, so the button has to follow the change of the services.
    for (int i = 0; i < fx->Services().Count(); ++i)
        if (TRouteService* service = fx->Services().Items(i);
            service != own && service->RouteModalities().Contains(TRouteModality::rmBoat))
            service->SetEnabled(false);
    ASSERT_EQ(boatPlanners(), 1);
    EXPECT_EQ(page->btnBoat->Tag(), 0);
    EXPECT_FALSE(page->btnBoat->StyleName().contains(QStringLiteral("More")))
        << page->btnBoat->StyleName().toStdString();
}

TEST_F(RoutesOnMapTest, AMissingFileOpensNothingAndSaysSo) {
    TRoute* route = NewRoute({{52.1, 4.25}, {52.375, 4.9}}, Service(cZevroGUID()));
    route->SaveToFile();
    route->ClearBody();
    // The body was cleared above, so opening has to go back to the file, and the file is removed
    // just before that.
    QFile::remove(route->FullFilename());
    bool answered = false;
    MapRoutes().DisplayRouteAsync(route, [&](TContentFrameRoute* aPage) {
        EXPECT_FALSE(aPage);
        answered = true;
    });
    // Checked without waiting: for a file that is not there the answer has already come when the
    // call returns. It still comes, with a null page, so a caller that waits for it is not left
    // hanging.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(Noticed("Bestand niet gevonden"));
    EXPECT_EQ(Frame->PageCount(), 0);
}

TEST_F(RoutesOnMapTest, DeleteAsksFirstAndDuplicateOpensTheCopy) {
    TRoute* route = NewRoute({{52.1, 4.25}, {52.375, 4.9}}, Service(cZevroGUID()));
    route->SaveToFile();
    const QString file = route->FullFilename();
    Open(route);

    // The first round answers No. The page count afterwards shows that the question is asked
    // before anything is closed or removed.
    Answer = 7;
    MapRoutes().DoDeleteRoute(nullptr, route, true);
    EXPECT_EQ(Questions.back(), "Weet je het zeker?");
    EXPECT_EQ(Frame->PageCount(), 1) << "No keeps the route and its page";

    MapRoutes().DoDuplicateRoute(nullptr, route);
    // While one page makes room for the other there can be no open route at all. The wait
    // therefore asks for a route that is both different from the first and not null.
    EXPECT_TRUE(WaitFor([&] { return MapRoutes().GetOpenRoute() != route && MapRoutes().GetOpenRoute(); }));
    TRoute* copy = MapRoutes().GetOpenRoute();
    EXPECT_EQ(copy->Title(), "Proefvaart - kopie");
    // The copy's page must have finished sliding in before it is deleted, or the deletion would
    // act on a pane that is still moving.
    EXPECT_TRUE(WaitFor([&] { return !Frame->InfoPaneAnimating(); }));

    Answer = 6;
    MapRoutes().DoDeleteRoute(nullptr, copy, true);
    QApplication::processEvents();
    EXPECT_EQ(Frame->PageCount(), 0);
    const auto& list = Routes()->Routes();
    // The original is looked up in the collection by its title, and its file is checked as well,
    // because a copy that shared the file would take the original's data along when it is deleted.
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const auto& r) {
        return r->Title() == "Proefvaart";
    })) << "the original stays";
    EXPECT_TRUE(QFileInfo::exists(file));
}

TEST_F(RoutesOnMapTest, TheWaypointCircleFollowsTheNextRoutePointAndTheRadiusSetting) {
    TECGeofences& fences = Frame->Map->Geofences();
    MapRoutes().UpdateWptCircleRadius();
    EXPECT_EQ(fences.Count(), 0) << "no circle: a new radius makes none";
    // The circle keeps a pointer to the waypoint it stands on, as the check of Item below shows.
    // These two locals must therefore live until the circle has been removed at the end.
    TWaypoint first(52.1, 4.25), second(52.2, 4.5);
    MapRoutes().DoIntendedRoutepointChanged(nullptr, &first);
    MapRoutes().DoIntendedRoutepointChanged(nullptr, &second);
    ASSERT_EQ(fences.Count(), 1) << "at most one";
    // The circle is found by the identifier the frame keeps and not by its place in the list. It
    // is looked up again after the radius change, since the update is free to put a new circle in
    // the place of the old one.
    TECGeofenceCircle* circle = fences.ById(MapRoutes().WptGeofenceID());
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->Name, "WptGeofence");
    EXPECT_DOUBLE_EQ(circle->Latitude(), 52.2);
    EXPECT_DOUBLE_EQ(circle->Radius(), 250);
    EXPECT_EQ(circle->Color, 0xFF000080u);
    // The track settings page's new radius reaches the circle by itself.
    fx->Root->TrackSettings()->SetWptCircleRadius(400);
    circle = fences.ById(MapRoutes().WptGeofenceID());
    ASSERT_TRUE(circle);
    EXPECT_DOUBLE_EQ(circle->Radius(), 400);
    EXPECT_EQ(circle->Item, &second) << "the same waypoint";
    MapRoutes().RemoveWptGeofence();
    EXPECT_EQ(fences.Count(), 0);
    // An identifier of -1 means that there is no circle, so a later radius change has nothing to
    // look up.
    EXPECT_EQ(MapRoutes().WptGeofenceID(), -1);
}

// --- Determination ---------------------------------------------------------------------------------

TEST(RouteParametersTest, BooleansAsMinusOneAndZeroAndNumbersWithAPointWhateverTheLocale) {
    TRouteServicesFixture fx(QByteArray(), true, QStringLiteral("http://127.0.0.1:9"));
    // A default-constructed QLocale is a copy of the current default. It is kept because the
    // default is shared by the whole process and later tests would otherwise run with the Dutch
    // one.
    const QLocale saved;
    // Dutch writes a decimal comma. Waypoints are joined with commas too, so a number formatted by
    // the locale would turn 52.1,4.25 into four parts that nobody could take apart again.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    TMyShip* ship = fx.Root->MyShip();
    ship->SetAccountForShipDimensions(true);
    ship->SetLoweringMastAllowed(false);
    ship->SetVesselType(TVesselType::vtYacht);
    // Lengths go in as hundredths and are sent divided by 100: 950 becomes 9.5 and 320 becomes
    // 3.2. The weight is treated in the same way, from 550 to 5.5.
    ship->SetLength(950);
    ship->SetWidth(320);
    ship->SetDepth(110);
    ship->SetHeight(280);
    ship->SetMinHeight(210);
    ship->SetWeight(550);
    // Speeds are set in knots and sent in kilometres per hour, at 1.852 for each knot: 6 becomes
    // 11.112 and 8 becomes 14.816.
    ship->SetNominalSpeed(6);
    ship->SetMaxSpeed(8);
    TRoute route;
    route.SetRouteService(fx.Service(cManualGUID()));
    route.AddWaypoint(52.1, 4.25);
    route.AddWaypoint(52.375, 4.9);
    ASSERT_TRUE(ship->AccountForShipDimensions());
    // The mast setting is read back from the ship and not assumed, so the expected line follows
    // whatever the ship made of the value it was given.
    const QString mast = ship->LoweringMastAllowed() ? "-1" : "0";
    const QStringList lines = TFrameMapRouteRequests::RouteParameters(&route, ship);
    // Put back before the first comparison, so that a failed check cannot leave the Dutch locale
    // behind for other tests.
    QLocale::setDefault(saved);
    // Only the lines from the waypoints on are compared; what comes before them is not part of
    // this test. The order of those that follow is, since the two lists are compared as a whole.
    const QStringList tail = lines.mid(lines.indexOf(QRegularExpression(QStringLiteral("^Waypoints="))));
    const QStringList expected{"Waypoints=52.1,4.25,52.375,4.9",
                               "AccountForShipDimensions=-1",
                               "LoweringMastAllowed=" + mast,
                               "VesselType=2",
                               "VesselLength=9.5",
                               "VesselWidth=3.2",
                               "VesselDepth=1.1",
                               "VesselHeight=2.8",
                               "VesselMinHeight=2.1",
                               "VesselWeight=5.5",
                               "VesselNominalSpeed=11.112",
                               "VesselMaxSpeed=14.816"};
    EXPECT_EQ(tail.join('|').toStdString(), expected.join('|').toStdString());
}

TEST_F(RoutesOnMapTest, OnlyRoutesThatMeetTheirPlannersRequirementsAreSent) {
    const double none = std::nan("");
    struct TCase {
        const char* Why;
        std::vector<std::pair<double, double>> Points;
        bool Sent;
    };
    // The last case is refused because of the planner and not because of the route: its three
    // positions are all valid, but this service takes no via points.
    const TCase cases[] = {
        {"departure and destination", {{52.1, 4.25}, {52.375, 4.9}}, true},
        {"a destination without a position", {{52.1, 4.25}, {none, 0}}, false},
        {"a single waypoint", {{52.1, 4.25}}, false},
        {"a via point for a planner without via points", {{52.1, 4.25}, {52.2, 4.5}, {52.375, 4.9}}, false},
    };
    Planner.Answer(cThreePointRoute);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // The server keeps counting over the cases, so each case compares with the number it
        // started from.
        const std::size_t before = Planner.Requests().size();
        TRoute* route = NewRoute(c.Points, Service(cZevroGUID()));
        TContentFrameRoute* page = Open(route);
        ASSERT_TRUE(page);
        Requests().DetermineRoute(route);
        // Read directly after the call: a route that is accepted is marked as being determined at
        // once, and one that is refused never gets there. The request count further on confirms
        // the same thing at the server's side.
        EXPECT_EQ(Requests().DeterminingRoute(), c.Sent);
        EXPECT_TRUE(WaitFor([&] { return !Requests().DeterminingRoute(); }));
        EXPECT_EQ(Planner.Requests().size() > before, c.Sent);
        // Each case closes its own page, so the next one opens in an empty pane and the page at
        // index 0 is the right one to close.
        Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
        QApplication::processEvents();
    }
}

TEST_F(RoutesOnMapTest, PlannerAnswersReachTheLineThePageAndTheNotices) {
    struct TCase {
        const char* Why;
        std::string Reply;
        int Status;
        bool Valid;
    };
    // Two kinds of failure are told apart: a server that reports an error, and one that reports
    // success but sends something that is not a route. Status 200 alone must not be taken for an
    // answer.
    const TCase cases[] = {
        {"a route", cThreePointRoute, 200, true},
        {"a server error", "oops", 500, false},
        {"garbage", "<html>gateway</html>", 200, false},
    };
    TRouteService* v1 = Service(cZevroGUID());
    // A recognisable key, so that the check of the log at the end of each case has something
    // definite to look for.
    v1->SetAPIKey(QStringLiteral("SecretKey123"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRoutesLog log;
        // Emptied for each case, because the success of the first one would otherwise still be
        // found while the failures are checked.
        Notices.clear();
        Planner.Answer(c.Reply, c.Status);
        TRoute* route = NewRoute({{52.1, 4.25}, {52.375, 4.9}}, v1);
        Open(route);
        Requests().DetermineRoute(route);
        EXPECT_TRUE(Noticed("De route wordt bepaald ..."));
        EXPECT_TRUE(WaitFor([&] { return !Requests().DeterminingRoute(); }));
        QApplication::processEvents();
        TECShapeLine* line = RouteLineOf(route);
        ASSERT_TRUE(line);
        // The line had two points from its waypoints before the request. Three means that the
        // answer was taken over, and still two means that a failure neither emptied nor shortened
        // it.
        EXPECT_EQ(line->Count(), c.Valid ? 3 : 2) << "a failure keeps the line it had";
        EXPECT_EQ(route->RoutePoints()->Count(), c.Valid ? 3 : 2);
        EXPECT_EQ(route->AutoCalculated(), c.Valid);
        if (c.Valid) {
            ASSERT_TRUE(Noticed("Routevoorstel ontvangen van Quillmeres App (v1)"));
            // The search always finds something here, since the assertion above has already
            // established that such a notice exists. Its sound is checked on the notice itself, as
            // other notices of the same request may have another.
            const auto it = std::find_if(Notices.begin(), Notices.end(),
                                         [](const TNotice& n) { return n.Text.contains("Routevoorstel"); });
            EXPECT_EQ(it->Audio, TAudioType::atFile);
            EXPECT_EQ(it->File, ":/sounds/route_notice.wav");
            EXPECT_TRUE(QFile::exists(it->File)) << "the sound is the program's own";
        } else {
            EXPECT_TRUE(Noticed("Fout tijdens ophalen van het routeadvies van Quillmeres App (v1)"));
        }
        EXPECT_TRUE(log.Holds(QStringLiteral("route request finished")));
        EXPECT_FALSE(log.Text().contains("SecretKey123")) << "the key never reaches the log";
        Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
        QApplication::processEvents();
    }
}

TEST_F(RoutesOnMapTest, ARunningRequestRefusesRouteActionsAndAPageClosedMidRequestLeavesTheFrameIdle) {
    // The planner waits 1500 ms before it answers. That leaves time to try other route actions and
    // to close the page while the request is still open.
    Planner.Answer(cThreePointRoute, 200, 1500);
    int before = 0, after = 0;
    Requests().OnBeforeRouteRequest = [&](QObject*) { ++before; };
    Requests().OnAfterRouteRequest = [&](QObject*) { ++after; };
    TRoute* route = NewRoute({{52.1, 4.25}, {52.375, 4.9}}, Service(cZevroGUID()));
    Open(route);
    Requests().DetermineRoute(route);
    ASSERT_TRUE(Requests().DeterminingRoute());

    // A planner is ready to be chosen, so it is the running request and not a cancelled dialog
    // that keeps a new route from being made.
    Chosen = Service(cManualGUID());
    Frame->AddRoute();
    EXPECT_EQ(DialogsShown, 0) << "no new-route dialog while a request runs";
    // Called without the question, so nothing the user could answer stands between this call and
    // the refusal.
    MapRoutes().DoDeleteRoute(nullptr, route, false);
    EXPECT_TRUE(Noticed("Er wordt nog een routeadvies opgevraagd. Probeer het zo opnieuw."));
    EXPECT_EQ(Frame->PageCount(), 1);

    // The page goes while the planner is still thinking: the request ends with it.
    Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
    // Checked without any wait: closing the page has to end the request there and then, not when
    // the planner gets round to answering.
    EXPECT_FALSE(Requests().DeterminingRoute());
    EXPECT_EQ(after, 1);
    // The sleep outlasts the planner's delay by 200 ms, so the late answer really does arrive, for
    // a page that is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(1700));
    QApplication::processEvents();
    EXPECT_TRUE(WaitFor([&] { return !Frame->Map->Routing().Busy(); }));
    // Once the routing thread is idle its result may still be waiting in the event queue. Handling
    // the events here gives a second ending the chance to happen before the count is checked.
    QApplication::processEvents();
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1) << "ended exactly once";
    EXPECT_FALSE(Requests().DeterminingRoute());
    Frame->AddRoute();
    EXPECT_EQ(DialogsShown, 1) << "route actions work again";
}

TEST_F(RoutesOnMapTest, RejectedParametersAreShownAsTextNotAsMarkup) {
    TRouteService* v1 = Service(cZevroGUID());
    // Takes the place of the planner's own check of the parameters. Returning false refuses the
    // route, and the text left in aResult becomes the reason that is shown.
    v1->EngineValidData = [](QStringList&, QString& aResult) {
        aResult = QStringLiteral("<b>no</b> <a href=\"/RESET\">key</a>");
        return false;
    };
    TRoute* route = NewRoute({{52.1, 4.25}, {52.375, 4.9}}, v1);
    Open(route);
    Requests().DetermineRoute(route);
    // The refusal comes before anything is sent, so no request is running and there is nothing to
    // wait for.
    EXPECT_FALSE(Requests().DeterminingRoute());
    ASSERT_TRUE(Noticed("De route kan niet worden bepaald: "));
    // The reason has to arrive with its angle brackets and quotes as entities. Otherwise the
    // notice would show a link that looks like one of the program's own.
    EXPECT_TRUE(Noticed("&lt;b&gt;no&lt;/b&gt; &lt;a href=&quot;/RESET&quot;&gt;key&lt;/a&gt;"));
}

TEST_F(RoutesOnMapTest, NewRoutesFromTheMenuAMarkerAndAPosition) {
    Chosen = nullptr;
    Frame->AddRoute();
    EXPECT_EQ(DialogsShown, 1);
    EXPECT_EQ(Frame->PageCount(), 0) << "a cancelled dialog makes no route";

    // From here on the dialog returns a planner. The manual one sends no request, so the route
    // that opens has only what the program itself put into it.
    Chosen = Service(cManualGUID());
    Frame->AddRoute();
    ASSERT_TRUE(WaitFor([&] { return MapRoutes().GetOpenRoute() && !Frame->InfoPaneAnimating(); }));
    TRoute* manual = MapRoutes().GetOpenRoute();
    EXPECT_EQ(manual->Waypoints()->Count(), 1) << "a manual route starts with one empty waypoint";
    EXPECT_TRUE(Edit().Editing(manual)) << "and goes into editing";
    EXPECT_TRUE(manual->Title().startsWith("Nieuwe route - "));
    Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
    QApplication::processEvents();

    Planner.Answer(cThreePointRoute);
    Chosen = Service(cZevroGUID());
    // Both flags are set, so the ship has a position and is shown on the chart. The position is
    // that of the planner reply's first point.
    TOwnShipFix fix;
    fix.Present = fix.MarkerVisible = true;
    fix.Latitude = 52.1;
    fix.Longitude = 4.25;
    Frame->SetOwnShipFix(fix);
    // Only the destination is given. The departure comes from the ship's position set just above,
    // which makes two waypoints and so enough to plan with.
    Requests().AddRoute(52.375, 4.9);
    ASSERT_TRUE(WaitFor([&] { return MapRoutes().GetOpenRoute() != nullptr; }));
    TRoute* toPoint = MapRoutes().GetOpenRoute();
    ASSERT_EQ(toPoint->Waypoints()->Count(), 2);
    EXPECT_EQ(toPoint->Waypoints()->First()->Name(), "Vertrek van huidige positie");
    EXPECT_TRUE(toPoint->Title().startsWith("Naar "));
    // The test never asks for a determination. The step from two route points to three can only
    // come from a request that the new route started itself.
    EXPECT_TRUE(WaitFor([&] { return toPoint->RoutePoints()->Count() == 3; })) << "planned at once";
    EXPECT_TRUE(WaitFor([&] { return !Requests().DeterminingRoute(); }));
    // "From the current position" holds only for the moment of planning. Saving therefore renames
    // the departure, so a route opened later does not claim to start where the ship is then.
    toPoint->SaveToFile();
    EXPECT_EQ(toPoint->Waypoints()->First()->Name(), "Vertrek punt") << "a stored route starts at a point";
}

// --- The waypoint search ---------------------------------------------------------------------------

// The program's search engine over one harbour layer and one note collection, as the main
// window registers them.
struct TSearchedPlaces {
    TLayer Layer;
    TGroupSettings Settings;
    TECShapes Harbours{QStringLiteral("Havens")};
    // Declared before the collections that are rooted in it, so the folder is removed only after
    // they have been destroyed.
    TTempDir NotesDir;
    TNoteCollections Notes{nullptr};

    TSearchedPlaces() {
        // These settings make the group take part in a search: its type is harbours and searching
        // is allowed. The group only points to them, so both have to live equally long, as they do
        // as members of one object.
        Settings.StoreGroupType(TGroupType::gtHarbours);
        Settings.CanSearch = true;
        Settings.Layer = &Layer;
        Harbours.SetData(&Settings);
        Notes.SetRootDir(NotesDir.Path());
        InitializeSearchEngine();
        auto markers = std::make_unique<TMapSource>();
        // The source asks for the groups through this function at the time of a search, so
        // harbours added later are found as well. It holds on to this object, which must therefore
        // stay in place while the engine exists.
        markers->Map = [this] { return std::vector<TECShapes*>{&Harbours}; };
        SearchEngine->RegisterSearchSource(std::move(markers));
        auto notes = std::make_unique<TNoteCollectionsSource>();
        notes->NoteCollections = &Notes;
        SearchEngine->RegisterSearchSource(std::move(notes));
    }
    // The engine is ended before the members are destroyed, because its sources point to the
    // harbours and the notes held here.
    ~TSearchedPlaces() { FinalizeSearchEngine(); }
    TECShapeMarker* AddHarbour(const QString& aName, double aLat, double aLng) {
        TECShapeMarker* marker = Harbours.Markers().Add(aLat, aLng);
        TECShapeHelper::SetPropertyValue(*marker, TPOIField::fldName, aName);
        return marker;
    }
};

QStringList ListedTitles(const QListWidget* aList) {
    QStringList titles;
    for (int i = 0; i < aList->count(); ++i)
        titles << aList->item(i)->text();
    return titles;
}

TEST_F(RoutesOnMapTest, TypingInAWaypointListsHarboursAndNotesOfTheSearchEngine) {
    TSearchedPlaces places;
    places.AddHarbour(QStringLiteral("Jachthaven Stavoren"), 52.885, 5.36)
        ->setProperty("Marifoonkanaal", "31");
    places.AddHarbour(QStringLiteral("Lemmer"), 52.84, 5.71);
    TNoteCollection* mine = places.Notes.Add(TNoteCollectionKind::ncUserLayer);
    mine->SetName(QStringLiteral("Mijn plekken"));
    TNote* anchorage = mine->Add();
    anchorage->SetTitle(QStringLiteral("Ankerplek bij Stavoren"));
    anchorage->SetPosition(52.87, 5.35);

    TRoute* route = NewRoute({{std::nan(""), 0}, {std::nan(""), 0}}, Service(cZevroGUID()));
    TContentFrameRoute* page = Open(route);
    ASSERT_NE(page, nullptr);
    // The focused row decides which waypoint a chosen result will fill, so it is set before each
    // search.
    page->FocusWptListitem(0);
    // Two characters are too few. Three are enough, as the search for "Lem" in the next test
    // shows.
    page->PointTyping(QStringLiteral("St"));
    EXPECT_FALSE(page->lbResults->isVisible()) << "two characters search nothing";
    page->PointTyping(QStringLiteral("Stav"));
    ASSERT_TRUE(page->lbResults->isVisible());
    // The harbour's row is its name with the radio channel behind it, taken from the property set
    // above. The waypoint filled from that row gets the bare name, so the row's text must not be
    // used as the name.
    EXPECT_EQ(ListedTitles(page->lbResults), (QStringList{QStringLiteral("Jachthaven Stavoren  VHF 31"),
                                                          QStringLiteral("Ankerplek bij Stavoren")}))
        << "the groups in title order: \"Havens\", then \"Mijn plekken\"";

    page->TakeSearchResult(0);
    const TWaypoint* departure = route->Waypoints()->First();
    EXPECT_EQ(departure->Name(), QStringLiteral("Jachthaven Stavoren"));
    EXPECT_DOUBLE_EQ(departure->Latitude(), 52.885);
    EXPECT_EQ(departure->Source(), TWaypointSource::wsDatabase);
    EXPECT_FALSE(page->lbResults->isVisible());

    // The note fills the destination with its own position and title.
    page->FocusWptListitem(1);
    // Typed in small letters while the title starts with a capital: the search does not
    // distinguish between them.
    page->PointTyping(QStringLiteral("anker"));
    ASSERT_EQ(ListedTitles(page->lbResults), QStringList{QStringLiteral("Ankerplek bij Stavoren")});
    page->TakeSearchResult(0);
    const TWaypoint* destination = route->Waypoints()->Last();
    EXPECT_EQ(destination->Name(), QStringLiteral("Ankerplek bij Stavoren"));
    EXPECT_DOUBLE_EQ(destination->Longitude(), 5.35);
}

TEST_F(RoutesOnMapTest, AHitWhoseMarkerOrNoteWentMeanwhileFillsNothing) {
    TSearchedPlaces places;
    places.AddHarbour(QStringLiteral("Lemmer"), 52.84, 5.71);
    TNoteCollection* mine = places.Notes.Add(TNoteCollectionKind::ncUserLayer);
    TNote* note = mine->Add();
    note->SetTitle(QStringLiteral("Lemsterbaai"));
    note->SetPosition(52.8, 5.6);

    TRoute* route = NewRoute({{std::nan(""), 0}, {std::nan(""), 0}}, Service(cZevroGUID()));
    TContentFrameRoute* page = Open(route);
    ASSERT_NE(page, nullptr);
    // Each case takes away what one listed result refers to, in the time between the list
    // appearing and the user choosing from it. The rows hold on to markers and notes that the
    // program may remove at any moment.
    const struct {
        const char* Why;
        std::function<void()> Gone;
        const char* Title;
    } cases[] = {
        {"the layer reloaded", [&] { places.Harbours.Markers().Clear(); }, "Lemmer"},
        {"the note was deleted", [&] { mine->Remove(note); }, "Lemsterbaai"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        page->FocusWptListitem(0);
        page->PointTyping(QStringLiteral("Lem"));
        ASSERT_TRUE(page->lbResults->isVisible());
        // "Lem" matches both the harbour and the note, so the row is looked up by its title. In
        // the second case the harbour has already gone and the note has moved up, which a fixed
        // row number would miss.
        const int row = static_cast<int>(ListedTitles(page->lbResults).indexOf(QString::fromUtf8(c.Title)));
        ASSERT_GE(row, 0);
        c.Gone();
        // The choice must come to nothing: the list closes as it does for a good choice, but the
        // waypoint stays without a position.
        page->TakeSearchResult(row);
        EXPECT_FALSE(route->Waypoints()->First()->IsValid()) << "the departure has no position yet";
        EXPECT_FALSE(page->lbResults->isVisible());
    }
}

// --- The points on the route ------------------------------------------------------------------------

TEST_F(RoutesOnMapTest, AnOpenedRouteListsTheLocksBesideItFromTheScanThread) {
    // A lock layer of the profile, loaded into a map group, with one lock beside the route and
    // one far from it.
    TTempDir layers;
    layers.Write("locks.txt", "Markers\n[GroupSettings]\nCaption=Sluizen\nGroupType=lock\n");
    fx->Root->Layers()->SetRootDir(layers.PathWithDelim());
    ASSERT_EQ(fx->Root->Layers()->Layers().size(), 1u);
    TLayer* layer = fx->Root->Layers()->Layers().front();
    // Belongs to this test and is only lent to the layer, so it has to be taken back before the
    // test ends and the group is destroyed.
    TECShapes locks(layer->Filename());
    layer->SetShapes(&locks);
    layer->SetLoaded(true);
    // At 0.0001 degrees of latitude the lock is 0.006 NM from the route. The other one, 0.2
    // degrees north, is 12 NM away and far outside any corridor used here.
    TECShapeMarker* near = locks.Markers().Add(52.1001, 4.3);
    near->setProperty("Name", "Oranjesluis");
    locks.Markers().Add(52.3, 4.3)->setProperty("Name", "Ver weg");

    TRoute* route = NewRoute({{52.1, 4.25}, {52.1, 4.35}}, Service(cManualGUID()));
    TContentFrameRoute* page = Open(route);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return page->PointsOnRoute() && page->PointsOnRoute()->Count() > 0; }))
        << "the scan's result reaches the page";
    ASSERT_EQ(page->PointsOnRoute()->Count(), 1);
    // The result points to the very marker in the group and not to a copy of it, which is why the
    // group has to outlive the result.
    EXPECT_EQ((*page->PointsOnRoute()->begin())->Shape(), near);
    EXPECT_TRUE(WaitFor([&] { return Frame->PointsOnRouteThreadCount() == 0; })) << "the ended scan is freed";
    const QListWidget* list = page->FramePointsOnRoute()->lbPointsOnRoute;
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(page->FramePointsOnRoute()->isVisibleTo(page));

    // A page closed while its scan runs gets nothing, and the scan still ends and is freed.
    route->Waypoints()->Last()->SetLongitude(4.4);
    // The route was lengthened to longitude 4.4 just before, so the scan asked for next has new
    // points to go along and cannot rest on the earlier result.
    route->UpdateRoutepointsFromWaypoints();
    page->FillPointsOnRoute();
    // No events are handled between the start of the scan and the closing, so its result finds no
    // page to go to. The count must still come back to 0, or the frame would keep a finished
    // thread.
    Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
    EXPECT_TRUE(WaitFor([&] { return Frame->PointsOnRouteThreadCount() == 0; }));
    // Only now, with no scan running, can the layer let go of the group.
    layer->SetShapes(nullptr);
}

// The ship settings always hold a home-harbour point: at 0,0 without a name until the user sets
// one. The search bar offers the harbour only once it has a position.
TEST_F(RoutesOnMapTest, TheSearchBarOffersTheHomeHarbourOnlyWhenOneIsSet) {
    TFrameSearchbar* bar = Frame->SearchBar();
    ASSERT_NE(bar, nullptr);
    TWaypoint* home = fx->Root->MyShip()->HomeHarbourPoint();
    // The third case goes back to 0,0 after a harbour was set. It shows that the row is taken away
    // again and not only left out at the start.
    const struct {
        const char* Case;
        double Lat, Lng;
        const char* Name;
        bool Offered;
    } cases[] = {
        {"none set", 0, 0, "", false},
        {"a harbour", 52.84, 5.71, "Lemmer", true},
        {"cleared again", 0, 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        home->SetPosition(c.Lat, c.Lng);
        home->SetName(QString::fromUtf8(c.Name));
        // The bar works out which rows to offer when its field gets the focus. Sending that event
        // by hand makes it look at the harbour again in each case, without depending on which
        // window is active.
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(bar->editSearch, &focus);
        QApplication::processEvents();
        EXPECT_EQ(bar->btnHomeHarbour->isVisibleTo(bar), c.Offered) << "the row \"Thuishaven\"";
    }
}

TEST_F(RoutesOnMapTest, TheSearchBarsHomeHarbourButtonStartsARouteToTheHomeHarbour) {
    TWaypoint* home = fx->Root->MyShip()->HomeHarbourPoint();
    ASSERT_NE(home, nullptr);
    home->SetPosition(52.84, 5.71);
    home->SetName(QStringLiteral("Lemmer"));
    // With the manual planner no request follows, so the route keeps exactly the position and name
    // it was given.
    Chosen = Service(cManualGUID());
    ASSERT_NE(Frame->SearchBar(), nullptr);
    Frame->SearchBar()->btnHomeHarbour->click();
    EXPECT_EQ(DialogsShown, 1);
    ASSERT_TRUE(WaitFor([&] { return MapRoutes().GetOpenRoute() && !Frame->InfoPaneAnimating(); }));
    TRoute* route = MapRoutes().GetOpenRoute();
    EXPECT_EQ(route->Title(), "Thuishaven: Lemmer");
    ASSERT_GE(route->Waypoints()->Count(), 1);
    // The harbour is the destination and therefore the last waypoint. How many come before it is
    // left open, so the test does not depend on whether the ship's position was known.
    const TWaypoint* last = route->Waypoints()->Last();
    EXPECT_DOUBLE_EQ(last->Latitude(), 52.84);
    EXPECT_DOUBLE_EQ(last->Longitude(), 5.71);
    EXPECT_EQ(last->Name(), "Lemmer");
}

// --- Editing on the line ---------------------------------------------------------------------------

class RouteEditTest : public RoutesOnMapTest {
protected:
    // A planned route of five points between two waypoints, open and being edited.
    TRoute* PlannedRoute() {
        TRoute* route = NewRoute({{52.1, 4.2}, {52.1, 4.6}}, Service(cZevroGUID()));
        route->Waypoints()->First()->SetName(QStringLiteral("Haven"));
        route->Waypoints()->Last()->SetName(QStringLiteral("Sluis"));
        // NewRoute has already made two points from the waypoints. They are removed first, or the
        // five added below would come on top of them.
        while (route->RoutePoints()->Count() > 0)
            route->DeleteRoutePoint(0);
        for (double lng : {4.2, 4.3, 4.4, 4.5, 4.6})
            route->AddRoutepoint(52.1, lng);
        // Marks the points as a planner's result, so editing treats the three in the middle as
        // plain route points and not as waypoints of the user.
        route->SetAutoCalculated(true);
        Open(route);
        Edit().RouteShape_EditStart(route);
        return route;
    }
    // A manual route of waypoints named by their positions, open and being edited, as the
    // user made it by hand (from the departure on) or from a marker (from the destination back).
    TRoute* ManualRoute(TManualDirection aDirection, const std::vector<std::pair<double, double>>& aPoints) {
        // The direction is kept by the service and not by the route, so it is set before the route
        // is made, and it holds for other manual routes of the same service as well.
        auto* manual = dynamic_cast<TRouteService_Manual*>(Service(cManualGUID()));
        manual->SetManualDirection(aDirection);
        TRoute* route = NewRoute(aPoints, manual);
        for (TWaypoint* w : *route->Waypoints()) {
            w->SetSource(TWaypointSource::wsMap);
            // Named by its position, as a point clicked on the chart would be. The drag test needs
            // this, because a name the user had chosen would have no reason to change along with
            // the position.
            w->SetName(PositionText(w));
        }
        Open(route);
        Edit().RouteShape_EditStart(route);
        return route;
    }
    QString PositionText(const TWaypoint* aPoint) const {
        // Formats with the same settings as the program, so the expected text follows the user's
        // notation and language and not a fixed one.
        const TGeneralSettings* general = fx->Root->GeneralSettings();
        return PositionAsString(aPoint->Latitude(), aPoint->Longitude(), general->FormatLatitude(),
                                general->FormatLongitude(), general->Language());
    }
    // One entry for each point of the line, with a question mark where a point has no handle. The
    // list therefore keeps the length of the line, and a gap shows up at its own index.
    static QStringList HandleTypes(TECShapeLine* aLine) {
        QStringList types;
        for (int i = 0; i < aLine->Count(); ++i)
            types << (aLine->Handle(i) ? aLine->Handle(i)->getProperty("_pointtype") : QString("?"));
        return types;
    }
};

TEST_F(RouteEditTest, HandlesOnTheLineAndTheirLook) {
    fx->Root->RouteSettings()->SetRouteThickness(6);
    TRoute* route = PlannedRoute();
    TECShapeLine* line = RouteLineOf(route);
    ASSERT_TRUE(line && line->Editable());
    EXPECT_EQ(HandleTypes(line), (QStringList{"bveBegin", "bveRoute", "bveRoute", "bveRoute", "bveEnd"}));
    EXPECT_EQ(line->Handle(0)->Name(), "S");
    EXPECT_EQ(line->Handle(4)->Name(), "F");
    // At line thickness 6 the end handles are 20 wide and the plain ones 10. At thickness 12,
    // asked for below, the sizes are 24 and 12, so on a thick line the handles grow along with it.
    EXPECT_EQ(line->Handle(0)->Width(), 20);
    EXPECT_EQ(line->Handle(1)->Width(), 10);
    EXPECT_EQ(TRouteEditMode::BVESize(12), 24);
    EXPECT_EQ(TRouteEditMode::RoutePointSize(12), 12);
    // The S handle as the user sees it: white with its letter in black.
    const QImage image = Render();
    // The end handle is 20 across, so a pixel 7 to the left of its centre lies inside the disc and
    // clear of the letter.
    const QPoint s = PixelOf(52.1, 4.2);
    EXPECT_EQ(QColor(image.pixel(s + QPoint(-7, 0))).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // Where exactly the strokes of the letter fall depends on the font, so one dark pixel anywhere
    // in a block of 7 by 9 around the centre is enough.
    bool dark = false;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -4; dy <= 4; ++dy)
            dark = dark || QColor(image.pixel(s + QPoint(dx, dy))).lightness() < 80;
    EXPECT_TRUE(dark) << "the letter S";
    // Other groups cannot be clicked while editing, and can again afterwards.
    TECShapes* notes = Frame->ShapesGroup(QStringLiteral("notes"));
    // Editing is ended and started again after the group has been looked up, so the group is
    // certain to be there when editing goes through the groups.
    Edit().RouteShape_EditEnd(route);
    Edit().RouteShape_EditStart(route);
    EXPECT_FALSE(notes->Clickable());
    Edit().RouteShape_EditEnd(route);
    EXPECT_TRUE(notes->Clickable());
    EXPECT_FALSE(line->Editable());
}

TEST_F(RouteEditTest, DoubleClickOnASegmentGivesAViaAndOnAPointNothing) {
    TRoute* route = PlannedRoute();
    TECShapeLine* line = RouteLineOf(route);
    // The user double-clicks between the second and third point.
    const QPoint at = PixelOf(52.1, 4.35);
    // These events go to the map one by one, in the order of a real double-click, so the line's
    // own hit test has to find the segment. Calling the handler directly would skip that.
    Mouse(Frame->Map, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(Frame->Map, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Mouse(Frame->Map, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Mouse(Frame->Map, QEvent::MouseButtonRelease, at, Qt::NoButton);
    QApplication::processEvents();
    ASSERT_EQ(line->Count(), 6);
    ASSERT_EQ(route->Waypoints()->Count(), 3);
    EXPECT_EQ(route->Waypoints()->Items(1)->Source(), TWaypointSource::wsMap);
    // The new point comes in front of the third one and is the only via. The plain points around
    // it keep their type, so the insertion did not turn the planner's points into waypoints.
    EXPECT_EQ(HandleTypes(line).join(' ').toStdString(), "bveBegin bveRoute bveVia bveRoute bveRoute bveEnd");
    EXPECT_EQ(route->RoutePoints()->Count(), 6);
    EXPECT_TRUE(route->HasManualCorrections());

    // A point of the line is not removed this way: neither the line nor the waypoints may change.
    line->EditDeletePoint(3); // a double-click on a point
    EXPECT_EQ(line->Count(), 6);
    EXPECT_EQ(route->Waypoints()->Count(), 3);
}

TEST_F(RouteEditTest, DraggingAPlannedPointMakesAViaAndMarksTheCorrection) {
    TRoute* route = PlannedRoute();
    TECShapeLine* line = RouteLineOf(route);
    // Cleared by hand so that the flag found at the end can only have been set by the drag.
    route->SetHasManualCorrections(false);
    // The last argument tells whether the drag has ended: false while the mouse still moves, true
    // when it is let go. The position of the second call is the one that has to remain.
    ASSERT_TRUE(line->EditDragPoint(2, 52.15, 4.4, false));
    ASSERT_TRUE(line->EditDragPoint(2, 52.2, 4.4, true));
    // The dragged point sat between the two waypoints, so the new via takes index 1 there. In the
    // route points it keeps index 2, and the two numbers must not be confused.
    ASSERT_EQ(route->Waypoints()->Count(), 3);
    EXPECT_DOUBLE_EQ(route->Waypoints()->Items(1)->Latitude(), 52.2);
    EXPECT_DOUBLE_EQ(route->RoutePoints()->Items(2)->Latitude(), 52.2);
    EXPECT_TRUE(route->HasManualCorrections());
    EXPECT_EQ(HandleTypes(line)[2], QStringLiteral("bveVia")) << "the dragged point shows as a via point";
}

TEST_F(RouteEditTest, DeletingTheFirstTheLastAndTheOnlyPoint) {
    TRoute* route = PlannedRoute();
    TECShapeLine* line = RouteLineOf(route);
    // The first route point stands on the departure. Deleting it does not remove that waypoint but
    // moves it on to 4.3, and its name "Haven" is dropped because it no longer stands there.
    Edit().RoutePointDelete(route, route->RoutePoints()->First());
    ASSERT_EQ(line->Count(), 4);
    EXPECT_EQ(route->Waypoints()->Count(), 2);
    EXPECT_DOUBLE_EQ(route->Waypoints()->First()->Longitude(), 4.3) << "the next point became the begin";
    EXPECT_EQ(route->Waypoints()->First()->Name(), "");
    EXPECT_EQ(HandleTypes(line)[0], "bveBegin");

    Edit().RoutePointDelete(route, route->RoutePoints()->Last());
    ASSERT_EQ(line->Count(), 3);
    EXPECT_DOUBLE_EQ(route->Waypoints()->Last()->Longitude(), 4.5) << "the new last point is the end";
    EXPECT_EQ(HandleTypes(line).back(), "bveEnd");

    // Index 1 is deleted again and again, so the begin stays and the end moves towards it until
    // one point is left. Editing has to survive that, since a single point can still be extended.
    while (line->Count() > 1)
        Edit().RoutePointDelete(route, route->RoutePoints()->Items(1));
    EXPECT_TRUE(line->Editable());
    Edit().RoutePointDelete(route, route->RoutePoints()->First());
    EXPECT_EQ(line->Count(), 0);
    EXPECT_FALSE(line->Editable()) << "the only point gone: editing ends";
    // With no points left there is nothing that could have been corrected, so the mark goes as
    // well.
    EXPECT_FALSE(route->HasManualCorrections());
}

TEST_F(RouteEditTest, AnInsertedViaStaysWhenAnotherRoutePointIsDeleted) {
    TRoute* route = PlannedRoute();
    TECShapeLine* line = RouteLineOf(route);
    bool cancel = false;
    // The hook is asked before the line inserts the point and can refuse through cancel. The test
    // then does the insertion itself, in the order in which a double-click would bring the two
    // about.
    Edit().DoRouteShapeDblClickEditLine(line, 2, 52.1, 4.25, cancel);
    ASSERT_FALSE(cancel);
    line->Insert(2, 52.1, 4.25);
    ASSERT_EQ(route->Waypoints()->Count(), 3);
    TWaypoint* via = route->Waypoints()->Items(1);
    EXPECT_DOUBLE_EQ(via->Longitude(), 4.25);

    Edit().RoutePointDelete(route, route->RoutePoints()->Items(4)); // the plain point at 4.4
    ASSERT_EQ(line->Count(), 5);
    ASSERT_EQ(route->Waypoints()->Count(), 3) << "the via point did not stand on the deleted point";
    // Compares the object and not only the number: a via that had been removed and made anew would
    // also give a count of three.
    EXPECT_EQ(route->Waypoints()->Items(1), via);
}

TEST_F(RouteEditTest, AManualRouteGrowsByClicksOnTheChart) {
    TRoute* route = NewRoute({{std::nan(""), 0}}, Service(cManualGUID()));
    Open(route);
    Edit().RouteShape_EditStart(route);
    ASSERT_TRUE(Edit().Editing(route));
    // The first click fills the one empty waypoint and the second adds a new one. Two clicks
    // therefore give two waypoints and not three.
    Edit().MapEditMapClick(52.1, 4.2);
    Edit().MapEditMapClick(52.2, 4.4);
    ASSERT_EQ(route->Waypoints()->Count(), 2);
    EXPECT_EQ(RouteLineOf(route)->Count(), 2);
    // Dragging a point of a manual route moves that waypoint.
    TECShapeLine* line = RouteLineOf(route);
    line->EditDragPoint(1, 52.25, 4.45, false);
    line->EditDragPoint(1, 52.3, 4.5, true);
    EXPECT_DOUBLE_EQ(route->Waypoints()->Last()->Latitude(), 52.3);
    // Other shapes of the map are not clicked meanwhile; the route line is never dragged whole.
    bool cancel = false;
    // Asks the map's hook directly whether the line may be dragged as a whole, and the answer has
    // to be a refusal. Moving the line in one piece would part it from its waypoints.
    Frame->Shapes().OnShapeDrag(Frame->Map, line, cancel);
    EXPECT_TRUE(cancel);
}

// The double-click as the window system delivers it (press, release, press, double-click,
// release) on a shown frame: the point is inserted, and no click of it adds a waypoint.
TEST_F(RouteEditTest, ADoubleClickOnTheLineOfAManualRouteInsertsOnePointAndAddsNoOther) {
    // The two directions add a clicked point at opposite ends of the route. A stray click of the
    // double-click would thus show up at the end in one case and at the beginning in the other,
    // which is why both ends are checked.
    for (TManualDirection direction :
         {TManualDirection::mdDepartureToDestination, TManualDirection::mdDestinationToDeparture}) {
        SCOPED_TRACE(direction == TManualDirection::mdDepartureToDestination ? "made by hand"
                                                                             : "from a marker");
        TRoute* route = ManualRoute(direction, {{52.3, 4.7}, {52.3, 5.1}});
        TContentFrameRoute* page = dynamic_cast<TContentFrameRoute*>(route->TagObject());
        ASSERT_NE(page, nullptr);
        const QString total = page->FrameRouteInfo()->lblTotalDistance_Value->text();
        const QPoint at = PixelOf(52.3, 4.9);
        // Makes sure that no panel or button covers the map at this pixel. The click goes to the
        // window and would otherwise land on another widget.
        ASSERT_EQ(Frame->childAt(Frame->Map->mapTo(Frame.get(), at)), Frame->Map) << "the line lies free";
        // Sent to the window and not to the map, so Qt finds the target and delivers the full
        // series of events by itself, including the first click that could add a waypoint.
        QTest::mouseDClick(Frame->windowHandle(), Qt::LeftButton, {}, Frame->Map->mapTo(Frame->window(), at));
        QApplication::processEvents();
        ASSERT_EQ(route->Waypoints()->Count(), 3);
        EXPECT_DOUBLE_EQ(route->Waypoints()->First()->Longitude(), 4.7);
        // The position comes from a whole pixel, so it is near 4.9 and not equal to it. The ends
        // are compared exactly, because nothing may have touched them.
        EXPECT_NEAR(route->Waypoints()->Items(1)->Longitude(), 4.9, 0.01);
        EXPECT_DOUBLE_EQ(route->Waypoints()->Last()->Longitude(), 5.1);
        EXPECT_EQ(RouteLineOf(route)->Count(), 3);
        EXPECT_EQ(page->lbRoute->count(), 3) << "the page lists the three points";
        EXPECT_EQ(page->FrameRouteInfo()->lblTotalDistance_Value->text(), total)
            << "a point on the line leaves the length as it was";
        Frame->ClosePage(Frame->PageByFrame(page), true);
        QApplication::processEvents();
    }
}

// A dragged point: its row names its new position, as the legs and the total follow it.
TEST_F(RouteEditTest, ADraggedPointOfAManualRouteIsNamedByItsNewPosition) {
    TRoute* route =
        ManualRoute(TManualDirection::mdDepartureToDestination, {{52.3, 4.7}, {52.3, 4.9}, {52.3, 5.1}});
    TContentFrameRoute* page = dynamic_cast<TContentFrameRoute*>(route->TagObject());
    ASSERT_NE(page, nullptr);
    // The old text is kept to show that the row really changes. Comparing with the new position
    // alone would not reveal a row that had the same text from the start.
    const QString before = page->RowText(1);
    TECShapeLine* line = RouteLineOf(route);
    // The drag is not finished yet. The row has to follow already at this stage, and not only when
    // the button is released.
    ASSERT_TRUE(line->EditDragPoint(1, 52.35, 4.9, false));
    EXPECT_EQ(page->RowText(1), PositionText(route->Waypoints()->Items(1))) << "while it moves";
    ASSERT_TRUE(line->EditDragPoint(1, 52.4, 4.9, true));
    QApplication::processEvents();
    const TWaypoint* moved = route->Waypoints()->Items(1);
    ASSERT_DOUBLE_EQ(moved->Latitude(), 52.4);
    EXPECT_NE(page->RowText(1), before);
    EXPECT_EQ(page->RowText(1), PositionText(moved)) << "the row names where the point is now";
}

} // namespace

// --- The webshop's products along the route ------------------------------------------------------

namespace {

// Point products (id, latitude, longitude) of a catalogue read from GeoJSON.
void FillCatalogue(TNautiloft& aShop, const std::vector<std::tuple<const char*, double, double>>& aItems) {
    // GeoJSON writes the longitude first, while the list passed in has the latitude first. The two
    // are exchanged when the coordinates are written out.
    std::string features;
    for (const auto& [id, lat, lng] : aItems)
        features +=
            std::string(features.empty() ? "" : ",") + R"({"type":"Feature","properties":{"productid":")" +
            id + R"(","productname":"Product )" + id +
            R"(","producturl":"https://shop/p","productprice":1},"geometry":{"type":"Point","coordinates":[)" +
            std::to_string(lng) + "," + std::to_string(lat) + "]}}";
    TJSONValue json;
    ASSERT_TRUE(TryParseJSONValue(
        QString::fromStdString(R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)" +
                               features + "]}"),
        json));
    // Replaces what the catalogue held. A failed assertion in this function leaves only the
    // function and not the calling test, which then goes on with whatever the catalogue contains.
    aShop.Catalog()->Clear();
    ASSERT_TRUE(aShop.Catalog()->FromJSON(json));
}

// The shop's blue of a check mark somewhere in the list row of the product.
bool ShowsCheckMark(TFrameSettings_Nautiloft* aPage, const QString& aID) {
    for (int i = 0; i < aPage->lbSettings->count(); ++i) {
        QListWidgetItem* row = aPage->lbSettings->item(i);
        auto* item = dynamic_cast<TCatalogItem*>(TFrameSettings_Customlist::TagObjectOf(row));
        // Rows without a product behind them, or with another one, are passed over.
        if (!item || item->ID() != aID)
            continue;
        const QImage image =
            aPage->lbSettings->viewport()->grab(aPage->lbSettings->visualItemRect(row)).toImage();
        // One pixel of exactly this colour is enough. The smoothed edges of the mark have mixed
        // colours, but its inside keeps the pure one.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) == QColor(0x00, 0x9A, 0xDA))
                    return true;
    }
    return false;
}

} // namespace

TEST_F(RoutesOnMapTest, TheRoutePageListsTheProductsAlongTheRouteAndItsMarksFollowTheChart) {
    // Lent to the frame for the length of this test. Since it is destroyed before the fixture, the
    // frame has to be told at the end that there is no shop any more.
    TNautiloft shop;
    TTempDir shopDir;
    shop.SetCatalogDir(shopDir.Path());
    // On the route's first leg, inside the route's bounds but far from its line, and outside.
    FillCatalogue(shop, {{"ALONG", 52.15, 4.375}, {"ASIDE", 52.35, 4.3}, {"AWAY", 51.5, 5.5}});
    // The first product, at 52.15, 4.375, is exactly halfway along the first leg. The second lies
    // inside the route's rectangle, so it would be listed if only the bounds were compared; the
    // third lies outside both.
    TRoute* route = NewRoute({{52.1, 4.25}, {52.2, 4.5}, {52.375, 4.9}}, Service(cManualGUID()));
    TContentFrameRoute* page = Open(route);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->btnNautiloftAdvise->isEnabled()) << "no webshop yet";

    // The webshop comes after the page: the open page gets it and begins its view.
    Frame->SetNautiloft(&shop);
    // The page was opened without a shop and is not opened again, so the frame has to pass the
    // shop on to pages that are already there.
    EXPECT_EQ(page->Nautiloft(), &shop);
    EXPECT_TRUE(shop.Catalog()->HasViewers());
    EXPECT_TRUE(page->btnNautiloftAdvise->isEnabled());
    page->btnNautiloftAdvise->click();
    QApplication::processEvents();
    TFrameSettings_Nautiloft* list = page->FrameNautiloft();
    ASSERT_TRUE(list);
    EXPECT_EQ(page->tcMain->currentWidget(), page->tiAdvise);
    // One of three: the list starts out filtered by the route's area and by its line together.
    EXPECT_EQ(list->lbSettings->count(), 1);
    EXPECT_EQ(list->lblItemCount->text(), "Aantal artikelen: 1 van 3");
    // Reading the catalogue anew would replace products that the route page still refers to, so it
    // is held back while there is more than one viewer.
    EXPECT_FALSE(list->btnUpdateCatalog->isEnabled()) << "the route page views the catalogue too";
    EXPECT_TRUE(list->imgNautiloft->isHidden());
    EXPECT_EQ(page->btnGotoRoute->parentWidget(), list->layoutCatalogTop) << "\"Route\" in the top bar";
    EXPECT_EQ(page->btnGotoRoute->text(), "Route");

    // A click on the product shows it on the chart and marks it; the chart's own show and hide
    // (the search, the card closing) move the mark too.
    TCatalogItem* along = shop.Catalog()->ItemByID("ALONG");
    list->lbSettingsItemClick(list->lbSettings->item(0));
    QApplication::processEvents();
    EXPECT_FALSE(Frame->MapNautiloft().ShapesOf(along).empty());
    EXPECT_TRUE(ShowsCheckMark(list, "ALONG"));
    // The mark follows the chart and not the click. Here the product is hidden without the list
    // being involved, and the mark still has to go.
    Frame->MapNautiloft().NLF_HideCatalogItem(along);
    EXPECT_FALSE(list->HasCheckMark(along));
    EXPECT_FALSE(ShowsCheckMark(list, "ALONG"));
    Frame->MapNautiloft().NLF_ShowCatalogItem(along);
    EXPECT_TRUE(list->HasCheckMark(along));

    // A plain click on the chart takes the products, the card and the marks away.
    Frame->Map->OnMapClick(Frame->Map, 52.3, 4.1);
    QApplication::processEvents();
    EXPECT_TRUE(Frame->MapNautiloft().ShapesOf(along).empty());
    EXPECT_FALSE(list->HasCheckMark(along));

    // "Wis de filters" lets go of the route's area and line too: the whole catalogue.
    list->FrameNautiloftFilter()->ClearFilters();
    QApplication::processEvents();
    // All three products are back, including the one outside the route's bounds, so both limits
    // were released and not only one.
    EXPECT_EQ(list->lbSettings->count(), 3);
    EXPECT_EQ(list->lblItemCount->text(), "Aantal artikelen: 3");

    page->btnGotoRoute->click();
    EXPECT_EQ(page->tcMain->currentWidget(), page->tiRoute);

    // A product shown when the page closes leaves the chart; the page's view of the catalogue ends.
    Frame->MapNautiloft().NLF_ShowCatalogItem(along);
    Frame->ClosePage(Frame->InfoPane().PageControl->widget(0), false);
    // The page is released some time after it is closed, so the end of its view is waited for. A
    // viewer left behind would keep the catalogue from being updated.
    EXPECT_TRUE(WaitFor([&] { return !shop.Catalog()->HasViewers(); }));
    EXPECT_TRUE(Frame->MapNautiloft().ShapesOf(along).empty());
    // The frame must let go of the shop while it still exists, because the fixture destroys the
    // frame only after this test's locals are gone.
    Frame->SetNautiloft(nullptr);
}

// One tool at a time has the chart's clicks: on the route page the route tool fills the
// focused point and leaves the search results open; Escape hands the chart back to the
// default tool, whose click closes the results and leaves the route alone.
TEST_F(RoutesOnMapTest, TheRouteToolTakesTheClickUntilEscapeReturnsToTheDefaultTool) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    TRoute* route = NewRoute({{52.1, 4.25}, {none, 0}}, Service(cZevroGUID()));
    route->Waypoints()->Items(0)->SetName(QStringLiteral("Haven"));
    TContentFrameRoute* page = Open(route);
    ASSERT_TRUE(page);
    ASSERT_EQ(gMapModus, TMapModus::mmEditRoute);
    EXPECT_TRUE(Frame->MapTools().IsActive(Frame->RouteEditTool()));
    TFrameSearchbar* bar = Frame->SearchBar();
    ASSERT_TRUE(bar);
    // The height without results is kept as a measure. Later the bar has to return to exactly this
    // value, so that it leaves no empty area over the chart.
    const int closedHeight = bar->height();
    new QListWidgetItem(QStringLiteral("Jachthaven Stavoren"), bar->lbResults); // a result on show
    bar->ShowResults();
    ASSERT_TRUE(bar->ShowingResults());
    const int openHeight = bar->height();
    ASSERT_GT(openHeight, closedHeight);

    // The second waypoint is the one without a position. The focus tells the route tool where the
    // next click on the chart belongs.
    page->FocusWptListitem(1);
    // The point's row as the user reads it: the name in its text field.
    const auto rowText = [&] {
        // The field is looked up again on each call, since the page may build the row anew when
        // its waypoint changes and an older pointer would then be stale.
        auto* edit = page->lbRoute->itemWidget(page->lbRoute->item(1))->findChild<QLineEdit*>();
        return edit ? edit->text() : QString();
    };
    ASSERT_TRUE(rowText().isEmpty());
    // Calls the map's click handler with a position, so the test does not depend on pixels. What
    // it checks is which tool gets the click.
    Frame->Map->OnMapClick(Frame->Map, 52.3, 4.7);
    QApplication::processEvents();
    TWaypoint* filled = route->Waypoints()->Items(1);
    EXPECT_DOUBLE_EQ(filled->Latitude(), 52.3) << "the click filled the focused point";
    EXPECT_DOUBLE_EQ(filled->Longitude(), 4.7);
    EXPECT_EQ(rowText(), filled->Name()) << "the page lists the clicked position";
    EXPECT_FALSE(rowText().isEmpty());
    EXPECT_TRUE(bar->ShowingResults()) << "the search results stay open";
    EXPECT_EQ(bar->height(), openHeight);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Frame->Map, &escape);
    // The tool and the map's mode are two separate things: Escape changes the first and leaves the
    // second as it is. Code that wants to know who gets the click has to ask the tools and not
    // gMapModus.
    EXPECT_TRUE(Frame->MapTools().IsActive(&Frame->MapTools().Default()));
    EXPECT_EQ(gMapModus, TMapModus::mmEditRoute) << "the route page is still the active page";

    const int points = route->Waypoints()->Count();
    Frame->Map->OnMapClick(Frame->Map, 52.35, 4.8);
    QApplication::processEvents();
    // A click that the route tool still received would move the focused waypoint or add one, so
    // both the number and the position are checked.
    EXPECT_EQ(route->Waypoints()->Count(), points);
    EXPECT_DOUBLE_EQ(route->Waypoints()->Items(1)->Latitude(), 52.3) << "the default tool edits no route";
    EXPECT_FALSE(bar->ShowingResults()) << "the default tool's click closes the results";
    EXPECT_EQ(bar->height(), closedHeight);

    // The measuring button takes over from either and gives the chart back to the page's tool.
    Frame->actMeasureDistance->trigger();
    // Measuring takes the clicks while the route page stays active. When it ends, the route tool
    // comes back and not the default tool that was active before, because the choice follows the
    // active page.
    EXPECT_TRUE(Frame->Measuring());
    EXPECT_TRUE(Frame->actMeasureDistance->isChecked());
    EXPECT_EQ(gMapModus, TMapModus::mmEditRoute);
    Frame->actMeasureDistance->trigger();
    EXPECT_FALSE(Frame->Measuring());
    EXPECT_TRUE(Frame->MapTools().IsActive(Frame->RouteEditTool()));
}
