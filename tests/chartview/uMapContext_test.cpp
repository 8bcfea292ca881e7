// Chart features made with only their context, with no map frame anywhere: a bare map, shape
// groups, info pane and floating windows on a plain window. What is checked is what the user
// sees: the webshop product's shapes on the chart and its card at the top right of the map
// area below what covers it; the AIS list and a target's card beside its marker; a new note's
// marker and its window; the barometer window clear of the controls over the chart; an opened
// route's page and its line in the route colour; a route taken into use as a track with its page
// and its lines; and the chart centred and redrawn through the context's hooks.

#include "TestSupport.h"
#include "uAISListener_Map.h"
#include "uAISManager.h"
#include "uAISTargetCard.h"
#include "uContentFrameRoute.h"
#include "uContentFrameTrack.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uFloatingFrames.h"
#include "uFrameFloat_AISDetails.h"
#include "uFrameFloat_AISTargets.h"
#include "uFrameFloat_Barometer.h"
#include "uFrameFloat_NautiloftCatalogItem.h"
#include "uFrameFloat_NoteCollection.h"
#include "uFrameMapAIS.h"
#include "uFrameMapBarometer.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNautiloft.h"
#include "uFrameMapNotes.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uFrameMapTracks.h"
#include "uFrameMapWatch.h"
#include "uInfoPane.h"
#include "uJSONUtils.h"
#include "uMapContext.h"
#include "uNautiloft.h"
#include "uNautiloftTypes.h"
#include "uNoteCollections.h"
#include "uNoteShapeLink.h"
#include "uNotes.h"
#include "uRouteEditMode.h"
#include "uRouteLineShape.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uShipMarker.h"
#include "uTrack.h"
#include "uTrackSettings.h"
#include "uTracks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const char* cCatalogue =
    R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)"
    R"({"type":"Feature","properties":{"productid":"PG","productname":"Product PG","producturl":"https://shop/p",)"
    R"("productprice":12.5},"geometry":{"type":"Polygon","coordinates":[[[10.0,19.8],[10.2,19.8],[10.2,19.9],)"
    R"([10.0,19.9],[10.0,19.8]]]}}]})";

// The parts a map frame would own, put together on a plain window.
struct TBareChart {
    TBareChart() : Map(new TECNativeMap()) {
        Host.resize(800, 600);
        auto* layout = new QVBoxLayout(&Host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* main = new QWidget(&Host);
        layout->addWidget(main);
        auto* mainLayout = new QVBoxLayout(main);
        mainLayout->setContentsMargins(0, 0, 0, 0);
        Map->setParent(main);
        mainLayout->addWidget(Map);
        Shapes = std::make_unique<TECMapShapes>(Map);
        Pane = std::make_unique<TInfoPane>(&Host);
        Pane->Create(&Host, main);
        Windows = std::make_unique<TFloatingFrames>(main, main, Map);
        Host.show();
        QApplication::processEvents();
    }
    ~TBareChart() {
        Windows->Shutdown();
        Pane->Destroy();
    }
    TMapContext Context() {
        TMapContext context{*Map, *Shapes, *Pane, *Windows, {}, {}, {}, {}, {}, {}};
        context.CenterOnMap = [this](double aLat, double aLng) {
            Centred.emplace_back(aLat, aLng);
            Map->setCenter(aLat, aLng);
        };
        context.CoveredTop = [this] { return Covered; };
        context.Center = [this](double aLat, double aLng) {
            Centred.emplace_back(aLat, aLng);
            Map->setCenter(aLat, aLng);
            return true;
        };
        context.Refresh = [this](const QString& aSource, bool) { Refreshed << aSource; };
        return context;
    }

    QWidget Host;
    TECNativeMap* Map; // a child of the window
    std::unique_ptr<TECMapShapes> Shapes;
    std::unique_ptr<TInfoPane> Pane;
    std::unique_ptr<TFloatingFrames> Windows;
    std::vector<std::pair<double, double>> Centred;
    QStringList Refreshed;
    int Covered = 0;
};

// A settings tree of its own in aDir, with empty routes and tracks folders.
void MakeRouteSettings(TTempDir& aDir) {
    QDir().mkpath(aDir.File("routes"));
    QDir().mkpath(aDir.File("tracks"));
    {
        QFile ini(aDir.File("main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    Settings = new TSettings(aDir.File("main.ini"), nullptr);
    Settings->Routes()->SetRootDir(aDir.File("routes"));
    Settings->Tracks()->SetRootDir(aDir.File("tracks"));
}

// A listed route from the south-west to the north-east of a chart centred on 52.2, 4.6.
TRoute* DiagonalRoute() {
    TRoute* route = Settings->Routes()->Add();
    route->SetTitle(QStringLiteral("Proefvaart"));
    route->AddWaypoint(52.1, 4.45);
    route->AddWaypoint(52.3, 4.75);
    route->UpdateRoutepointsFromWaypoints();
    return route;
}

// The chart as the user sees it.
QImage Rendered(TBareChart& aChart) {
    QApplication::processEvents();
    aChart.Map->Repaint();
    QApplication::processEvents();
    return aChart.Map->grab().toImage();
}

QRgb RGBAt(const QImage& aImage, const QPointF& aPoint) {
    return QColor(aImage.pixel(aPoint.toPoint())).rgb() & 0xFFFFFF;
}

// Where a position stands in the floating windows' area.
QPoint InArea(TBareChart& aChart, double aLat, double aLng) {
    return aChart.Map->mapTo(aChart.Windows->Area(),
                             aChart.Map->MapToControl(aChart.Map->LatLngToXY(aLat, aLng)).toPoint());
}

} // namespace

TEST(MapContext, AFeatureMadeWithItsContextWorksWithoutTheFrame) {
    TTempDir dir;
    {
        QFile ini(dir.File("main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    {
        TBareChart chart;
        TNautiloft shop;
        TJSONValue json;
        ASSERT_TRUE(TryParseJSONValue(QString::fromUtf8(cCatalogue), json));
        ASSERT_TRUE(shop.Catalog()->FromJSON(json));
        TFrameMapNautiloft products(chart.Context());
        products.SetNautiloft(&shop);
        TCatalogItem* item = shop.Catalog()->ItemByID(QStringLiteral("PG"));
        ASSERT_NE(item, nullptr);

        chart.Covered = 120;
        products.NLF_ShowCatalogItem(item);
        QApplication::processEvents();
        TECShapes* group = chart.Shapes->FindGroup(TFrameMapNautiloft::cCatalogItemsGroup);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->ListOf(TECShapeKind::skPolygone).Count(), 1);
        ASSERT_FALSE(chart.Centred.empty()) << "the chart was centred through the context";
        EXPECT_NEAR(chart.Centred.back().first, 19.85, 1e-6);
        EXPECT_NEAR(chart.Centred.back().second, 10.1, 1e-6);

        // The card is one of the context's floating windows, inside its area, below the cover.
        TFrameFloat_NautiloftCatalogItem* card = products.CatalogItemFrame();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(chart.Windows->InstanceOf<TFrameFloat_NautiloftCatalogItem>(), card);
        EXPECT_EQ(card->parentWidget(), chart.Windows->Area());
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->y(), 128);
        EXPECT_EQ(card->geometry().right() + 1 + card->contentsMargins().left() +
                      card->contentsMargins().right(),
                  chart.Windows->Area()->width());

        // A click on the chart's empty sea takes the product and its card away.
        products.HideCatalogItemsAndMarks();
        EXPECT_EQ(chart.Shapes->FindGroup(TFrameMapNautiloft::cCatalogItemsGroup), nullptr);
        EXPECT_FALSE(card->isVisible());
        products.SetNautiloft(nullptr);
    }
    delete Settings;
    Settings = nullptr;
}

// The AIS list and cards over a bare chart: the list shows the registry's targets, its "show on
// map" centres through the context, and pinning a target opens its card beside its marker.
TEST(MapContext, TheAISWindowsWorkWithoutTheFrame) {
    TTempDir dir;
    {
        QFile ini(dir.File("main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    TAISManager* previous = AISManager;
    {
        TAISManager registry;
        AISManager = &registry;
        TBareChart chart;
        chart.Map->setCenter(20, 10);
        chart.Map->SetZoom(13);
        auto markers = std::make_shared<TAISListener_Map>();
        markers->SetMap(chart.Shapes.get());
        registry.Subscribe(markers.get());
        struct TVessel {
            std::int32_t MMSI;
            const char* Name;
            double Lat, Lng;
        };
        const TVessel vessels[] = {{244000001, "ALPHA", 20.0, 10.0}, {244000002, "BRAVO", 20.01, 10.02}};
        for (const TVessel& v : vessels) {
            TTarget report;
            report.mmsi = v.MMSI;
            report.MessageType = 1;
            report.lat = v.Lat;
            report.long_ = v.Lng;
            report.latavail = report.longavail = true;
            report.speed = 4;
            report.speedavail = true;
            registry.Add(report)->SetVesselName(QString::fromLatin1(v.Name));
        }
        QApplication::processEvents();
        TAISTarget* bravo = registry.Targets().ByMMSI(244000002);
        ASSERT_NE(bravo, nullptr);
        ASSERT_NE(markers->MarkerOf(bravo), nullptr);
        TFrameMapAIS ais(chart.Context(), [&] { return markers.get(); });

        TFrameFloat_AISTargets* list = ais.AIS_ShowTargetsList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->parentWidget(), chart.Windows->Area());
        EXPECT_TRUE(list->isVisible());
        QStringList names;
        for (int i = 0; i < list->lbTargets->count(); ++i)
            names << list->lbTargets->item(i)->text();
        names.sort();
        EXPECT_EQ(names, QStringList({"ALPHA", "BRAVO"}));

        list->DisplayTarget(bravo);
        list->Card->btnShowOnMap->click();
        ASSERT_FALSE(chart.Centred.empty()) << "the chart was centred through the context";
        EXPECT_NEAR(chart.Centred.back().first, 20.01, 1e-6);
        EXPECT_NEAR(chart.Centred.back().second, 10.02, 1e-6);

        list->Card->btnPin->click();
        const auto cards = ais.Cards();
        ASSERT_EQ(cards.size(), 1u);
        TFrameFloat_AISDetails* card = cards[0];
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->lblTitle->text(), "BRAVO");
        EXPECT_EQ(card->AttachedMarker(), markers->MarkerOf(bravo));
        // At the marker: its top-left corner on or right of and below the target.
        const QPoint target = InArea(chart, 20.01, 10.02);
        EXPECT_GE(card->x(), target.x());
        EXPECT_GE(card->y(), target.y());
        EXPECT_LT(card->x() - target.x(), 60);
        EXPECT_LT(card->y() - target.y(), 60);
        registry.UnSubscribe(markers.get());
        AISManager = previous;
    }
    AISManager = previous;
    delete Settings;
    Settings = nullptr;
}

// A note taken on a bare chart: its marker stands in the collection's group and its window opens
// at it for editing; taking the collection off the map closes the window and redraws the chart
// through the context.
TEST(MapContext, TheNotesWorkWithoutTheFrame) {
    TTempDir dir;
    QDir().mkpath(dir.File("notes"));
    {
        QFile ini(dir.File("main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[notes]\nRootDir=" + dir.File("notes") + "\n").toUtf8());
    }
    TFrameMapNotes* onMap = nullptr;
    // What the main window does when a collection is made visible: it puts it on the map.
    Settings = new TSettings(dir.File("main.ini"), [&](TObject* Sender, TPropID aProperty) {
        auto* collection = dynamic_cast<TNoteCollection*>(Sender);
        if (onMap && collection && aProperty == TPropID::pidNoteCollection_Visible && collection->Visible() &&
            !onMap->GroupOf(collection))
            onMap->LoadNotesToGroup(collection);
    });
    Settings->Collections()->SetRootDir(dir.File("notes"));
    {
        TBareChart chart;
        chart.Map->setCenter(20, 10);
        chart.Map->SetZoom(12);
        TFrameMapLayers layers(&chart.Host, chart.Map, chart.Shapes.get(), chart.Windows->Area());
        TFrameMapNotes notes(chart.Context(), layers);
        onMap = &notes;

        TNote* note = notes.TakeNoteAt(20.01, 10.01);
        ASSERT_NE(note, nullptr);
        TUserNotes* collection = Settings->Collections()->GetUserNotes();
        TECShapes* group = notes.GroupOf(collection);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->Markers().Count(), 1);
        EXPECT_EQ(group->Markers().Item(0), TNoteShapeLink::MarkerOf(note));
        EXPECT_EQ(group->Markers().Item(0)->Name(), "Nieuwe notitie");

        TFrameFloat_NoteCollection* window = notes.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), chart.Windows->Area());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->editTitle->text(), "Nieuwe notitie");
        EXPECT_FALSE(window->editTitle->isReadOnly());
        EXPECT_TRUE(chart.Windows->Area()->rect().contains(window->geometry()))
            << "the window opens whole on the chart";

        EXPECT_TRUE(notes.RemoveNoteCollectionFromMap(collection));
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(notes.GroupOf(collection), nullptr);
        EXPECT_EQ(chart.Refreshed, QStringList({"TFrameMap.RemoveNoteCollectionFromMap"}));
        onMap = nullptr;
    }
    delete Settings;
    Settings = nullptr;
}

// The barometer window opened for the first time on a bare chart: it stands left of a column
// of controls at the right and below what covers the top, the map itself being no control, and
// it shows its dark page there; the close hook it adds goes through the context.
TEST(MapContext, TheBarometerWindowStandsClearOfTheControlsWithoutTheFrame) {
    TTempDir dir;
    {
        QFile ini(dir.File("main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    {
        TBareChart chart;
        QWidget* area = chart.Windows->Area();
        auto* column = new QWidget(area);
        column->setGeometry(area->width() - 60, 0, 60, 300);
        column->setAutoFillBackground(true);
        column->show();
        auto* strip = new QWidget(area);
        strip->setGeometry(0, area->height() - 40, area->width(), 40);
        chart.Covered = 30;
        std::vector<TMapCloseHook> hooks;
        TMapContext context = chart.Context();
        context.AddCloseHook = [&](TMapCloseHook aHook) { hooks.push_back(std::move(aHook)); };
        TFrameMapBarometer barometer(context, strip);
        ASSERT_EQ(hooks.size(), 1u);
        EXPECT_EQ(hooks[0].Name, "Barometer");

        barometer.StartBarometer();
        TFrameFloat_Barometer* window = barometer.Window();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->parentWidget(), area);
        QApplication::processEvents();
        const QRect placed = window->geometry();
        EXPECT_TRUE(area->rect().contains(placed));
        EXPECT_FALSE(placed.intersects(column->geometry()));
        EXPECT_GE(placed.top(), chart.Covered);
        EXPECT_GT(placed.right(), column->x() - 40) << "as near to the corner as the column allows";
        const QColor page = area->grab().toImage().pixelColor(placed.left() + 20, placed.bottom() - 12);
        EXPECT_LT(page.lightness(), 40) << page.name().toStdString();
        hooks[0].CleanUp();
    }
    delete Settings;
    Settings = nullptr;
}

// A route opened on a bare chart: its page stands first in the info pane with the route's
// title, the line is drawn in the route colour and fitted in the map area, and the instruments
// and the tab colours go through the hooks.
TEST(MapContext, AnOpenedRouteShowsItsPageAndItsLineWithoutTheFrame) {
    TTempDir dir;
    MakeRouteSettings(dir);
    Settings->RouteSettings()->SetRouteFillColor(0xFFC80000);
    Settings->RouteSettings()->SetRouteThickness(6);
    {
        TBareChart chart;
        chart.Map->setCenter(52.2, 4.6);
        chart.Map->SetZoom(7);
        chart.Map->SetActive(true); // draws its shapes (on its background: it has no tiles)
        std::vector<int> instruments;
        std::vector<QWidget*> attributed;
        TRouteHooks hooks;
        hooks.MapAreaSize = [&] { return chart.Map->size(); };
        hooks.ShowInstruments = [&](int aSet) { instruments.push_back(aSet); };
        hooks.SetPageAttributes = [&](QWidget* aPage) { attributed.push_back(aPage); };
        TFrameMapRoutes routes(chart.Context(), std::move(hooks));
        TRoute* route = DiagonalRoute();

        TContentFrameRoute* page = nullptr;
        bool answered = false;
        routes.DisplayRouteAsync(route, [&](TContentFrameRoute* aPage) {
            page = aPage;
            answered = true;
        });
        ASSERT_TRUE(WaitFor([&] { return answered && !chart.Pane->InfoPaneAnimating(); }));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Route(), route);
        EXPECT_EQ(routes.GetOpenRoute(), route);
        EXPECT_EQ(chart.Pane->PageControl->tabText(0), "Proefvaart");
        EXPECT_EQ(attributed, std::vector<QWidget*>{chart.Pane->PageControl->widget(0)});
        EXPECT_EQ(instruments, std::vector<int>{0}) << "the page shows the default instruments";

        TECShapeLine* line = RouteLineOf(route);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getGroup()->Name(), TFrameMapRoutes::RouteGroupName());
        EXPECT_GT(chart.Map->Zoom(), 7) << "the line was fitted: the chart zoomed in on it";
        const QPointF start = chart.Map->LatLngToXY(52.1, 4.45), finish = chart.Map->LatLngToXY(52.3, 4.75);
        const QRectF view(QPointF(0, 0), QSizeF(chart.Map->size()));
        EXPECT_TRUE(view.contains(start) && view.contains(finish)) << "the whole line is in view";
        const QImage image = Rendered(chart);
        EXPECT_EQ(RGBAt(image, (start + finish) / 2), 0xC80000u) << "the line in the route colour";

        // Closing its page takes the line off the chart.
        chart.Pane->ClosePage(chart.Pane->PageControl->widget(0), false);
        QApplication::processEvents();
        EXPECT_EQ(RouteLineOf(route), nullptr);
        EXPECT_NE(RGBAt(Rendered(chart), (start + finish) / 2), 0xC80000u);
    }
    gMapModus = TMapModus::mmNone;
    delete Settings;
    Settings = nullptr;
}

// A route taken into use on a bare chart becomes a followed track: its track page opens with the
// route's title, the route's own line leaves the chart for the track's route line with its
// start and finish, drawn in the route colour, and the following begins through the hooks.
TEST(MapContext, ARouteTakenIntoUseIsFollowedAsATrackWithoutTheFrame) {
    TTempDir dir;
    MakeRouteSettings(dir);
    Settings->RouteSettings()->SetRouteFillColor(0xFF00A000);
    Settings->RouteSettings()->SetRouteThickness(6);
    {
        TBareChart chart;
        chart.Map->setCenter(52.2, 4.6);
        chart.Map->SetZoom(9);
        chart.Map->SetActive(true); // draws its shapes (on its background: it has no tiles)
        TRouteHooks routeHooks;
        routeHooks.MapAreaSize = [&] { return chart.Map->size(); };
        TFrameMapRoutes routes(chart.Context(), std::move(routeHooks));
        TFrameMapLayers layers(&chart.Host, chart.Map, chart.Shapes.get(), chart.Windows->Area());
        TFrameMapRouteRequests requests(chart.Context(), chart.Host, routes, layers, nullptr, {});
        TRouteEditMode edit(chart.Context(), chart.Host, nullptr, routes, requests, {});
        routes.SetRouteRequests(&requests);
        routes.SetRouteEdit(&edit);
        TShipMarker ship(chart.Map, chart.Shapes.get());
        TFrameMapWatch watch(chart.Context(), ship);
        bool tracking = false;
        std::vector<int> instruments;
        TTrackHooks trackHooks;
        trackHooks.TrackingBegin = [&] { tracking = true; };
        trackHooks.TrackingEnd = [&] { tracking = false; };
        trackHooks.IsTracking = [&] { return tracking; };
        trackHooks.ShowInstruments = [&](int aSet) { instruments.push_back(aSet); };
        TFrameMapTracks tracks(chart.Context(), routes, requests, edit, watch, nullptr,
                               std::move(trackHooks));

        TRoute* route = DiagonalRoute();
        routes.CreateRouteOnMap(route);
        ASSERT_NE(RouteLineOf(route), nullptr);
        routes.UseRoute(route);
        ASSERT_TRUE(WaitFor([&] { return tracks.TrackPage() && !chart.Pane->InfoPaneAnimating(); }));
        QApplication::processEvents();
        TContentFrameTrack* page = tracks.TrackPage();
        TTrack* track = page->Track();
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(chart.Pane->PageControl->tabText(0), "Proefvaart");
        EXPECT_TRUE(tracking);
        EXPECT_TRUE(track->TrackingStates().Contains(TTrackingState::tsTracking));
        EXPECT_EQ(instruments, std::vector<int>{TFrameMapTracks::cTrackingInstruments});
        EXPECT_EQ(RouteLineOf(route), nullptr) << "the route's own line leaves the chart";

        TECShapeLine* line = tracks.RouteLine(track);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getGroup()->Name(), TFrameMapTracks::TrackGroupName());
        EXPECT_EQ(line->Count(), 2);
        QStringList markers;
        for (int i = 0; i < line->Shapes().Markers().Count(); ++i)
            markers << line->Shapes().Markers().Item(i)->Name();
        EXPECT_EQ(markers, QStringList({"route_start", "route_finish"}));
        ASSERT_NE(tracks.TrackLine(track), nullptr);
        EXPECT_EQ(tracks.TrackLine(track)->Color(), Settings->TrackSettings()->TrackFillColor());
        const QPointF start = chart.Map->LatLngToXY(52.1, 4.45), finish = chart.Map->LatLngToXY(52.3, 4.75);
        EXPECT_EQ(RGBAt(Rendered(chart), (start + finish) / 2), 0x00A000u)
            << "the route line in the route colour";

        // Closing its page ends the following and takes its lines off the chart.
        chart.Pane->ClosePage(chart.Pane->PageControl->widget(0), false);
        QApplication::processEvents();
        EXPECT_FALSE(tracking);
        EXPECT_EQ(tracks.RouteLine(track), nullptr);
    }
    gMapModus = TMapModus::mmNone;
    delete Settings;
    Settings = nullptr;
}
