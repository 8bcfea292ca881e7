// The route panel over a temporary profile: real route files in a temporary routes folder,
// the built-in planners pointed at a loopback planner, and the panel drawn offscreen.

#include "RoutesTestSupport.h"
#include "uContentFrameRoute.h"
#include "uFramePointsOnRoute.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uMarkerTypes.h"
#include "uRouteModalityButton.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uRoutingService_Manual.h"
#include "uRoutingServices_BuiltIn.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// One message the panel gave its host, reduced to what the tests compare: the kind and the text.
struct TNotice {
    TMsgDlgType Type;
    QString Text;
};

// A profile with a routes folder, the registry pointed at the loopback planner, and a panel
// whose host events are recorded.
class TPanelFixture {
public:
    // The planner's address goes into the registry fixture, so Planner must already be running
    // when fx is built. Members are initialised in the order they are declared, which is why
    // Planner stands above fx.
    TPanelFixture() : fx(QByteArray(), true, Planner.Base()) {
        QDir().mkpath(fx.Dir.File(QStringLiteral("routes")));
        Routes()->SetRootDir(fx.Dir.File(QStringLiteral("routes")));
        Panel = std::make_unique<TContentFrameRoute>(nullptr);
        Panel->resize(420, 700);
        // The last parameter, the dialog's answer, is left untouched: a notice is only recorded
        // here, and no dialog can hold up a test.
        Panel->OnNotify = [this](TObject*, TMsgDlgType aType, const QString& aText, TAudioType,
                                 const QString&, bool, int&) {
            Notices.push_back({aType, aText});
        };
        // The fixture plays the host but never starts a determination itself. It keeps the
        // callback, and a test decides when and how to answer: true for a request that was not
        // started, false for one that is under way.
        Panel->OnRecalcRoute = [this](TObject*, TRoute*, std::function<void(bool)> aResult) {
            ++Requests;
            Answer = std::move(aResult);
        };
    }
    TRoutes* Routes() const { return fx.Root->Routes(); }
    TRouteServices& Services() const { return fx.Services(); }
    // A new route of the collection with the given waypoints (NaN latitude: no position).
    TRoute* NewRoute(const std::vector<std::pair<double, double>>& aPoints, TRouteService* aService) {
        // The collection owns the route, so the returned pointer is valid only as long as the
        // collection keeps it. A null aService is allowed and gives a route without a service.
        TRoute* route = Routes()->Add();
        route->SetTitle(QStringLiteral("Proefvaart"));
        route->SetRouteService(aService);
        for (const auto& [lat, lng] : aPoints)
            std::isnan(lat) ? route->AddWaypoint() : route->AddWaypoint(lat, lng);
        return route;
    }
    // Shows the panel first, because isVisible() on its children stays false until the panel
    // itself is on screen. Tests that look at isVisible() therefore call this even when they
    // ignore the image.
    QImage Render() {
        Panel->show();
        QApplication::processEvents();
        return Panel->grab().toImage();
    }

    // The order of these three members matters on the way down too: the panel is destroyed first,
    // then the registry whose services it uses, and the planner those services talk to goes last.
    TPlannerServer Planner;
    TRouteServicesFixture fx;
    std::unique_ptr<TContentFrameRoute> Panel;
    std::vector<TNotice> Notices;
    int Requests = 0;
    // Empty until the panel has made its first request; calling it before then would throw
    // std::bad_function_call.
    std::function<void(bool)> Answer;
};

// As a latitude this makes NewRoute add a waypoint without a position. The longitude next to it is
// then not looked at, so the tables simply write 0.
constexpr double cNone = std::numeric_limits<double>::quiet_NaN();
const std::vector<std::pair<double, double>> cTwoEnds{{52.1, 4.25}, {52.375, 4.9}};

// mapTo gives logical coordinates while a grabbed image is addressed in device pixels, hence the
// factor: at a ratio of 2 a centre at (50, 20) is read at (100, 40). aImage must be a picture of
// the whole of aTop.
QColor PixelAtCentre(QWidget* aWidget, const QImage& aImage, QWidget* aTop) {
    const QPoint centre = aWidget->mapTo(aTop, aWidget->rect().center());
    return aImage.pixelColor(centre * aImage.devicePixelRatio());
}

} // namespace

TEST(ContentFrameRoute, GlyphsPromptsAndItemButtonsFollowTheList) {
    TPanelFixture f;
    TRoute* route = f.NewRoute({{52.1, 4.25}}, f.Services().ServiceByGUID(cZevro2GUID()));
    f.Panel->SetRoute(route);
    ASSERT_EQ(f.Panel->lbRoute->count(), 1);
    EXPECT_EQ(f.Panel->RowGlyph(0), 9) << "a single point is the departure";

    route->AddWaypoint();
    route->AddWaypoint(52.375, 4.9);
    // The waypoints were added to the route directly, so the list is refilled by hand before its
    // rows are counted. Glyph 9 marks the departure, 10 a point in between and 8 the destination.
    f.Panel->FillWaypoints();
    ASSERT_EQ(f.Panel->lbRoute->count(), 3);
    EXPECT_EQ(f.Panel->RowGlyph(0), 9);
    EXPECT_EQ(f.Panel->RowGlyph(1), 10);
    EXPECT_EQ(f.Panel->RowGlyph(2), 8);
    EXPECT_EQ(f.Panel->RowPrompt(1), QStringLiteral("Zoek een punt of klik op de kaart"));

    f.Panel->FocusWptListitem(1);
    EXPECT_TRUE(f.Panel->RowShowsMove(1)) << "three items: the selected one shows its handle";
    EXPECT_FALSE(f.Panel->RowShowsMove(0));
    // Filling the last item wraps the focus to the first.
    f.Panel->FocusWptListitem(3);
    // The three rows are 0 to 2, so asking for row 3 is one past the end.
    EXPECT_EQ(f.Panel->lbRoute->currentRow(), 0);
}

TEST(ContentFrameRoute, ManualRouteBuiltBackwardsShowsItsOnlyPointAsDestination) {
    TPanelFixture f;
    auto* manual = dynamic_cast<TRouteService_Manual*>(f.Services().GetManualService());
    ASSERT_TRUE(manual);
    // The direction is set on the service before the route is shown. With one waypoint there is no
    // second row to tell the ends apart, so the service's direction alone decides between glyph 9
    // and glyph 8.
    manual->SetManualDirection(TManualDirection::mdDestinationToDeparture);
    f.Panel->SetRoute(f.NewRoute({{52.1, 4.25}}, manual));
    EXPECT_EQ(f.Panel->RowGlyph(0), 8);
    // isVisibleTo tells whether the button would show if the panel were shown. isVisible would be
    // false here in any case, since this panel is never put on screen, and would prove nothing.
    EXPECT_FALSE(f.Panel->btnBoat->isVisibleTo(f.Panel.get())) << "a manual route shows no routing button";
}

TEST(ContentFrameRoute, ChartClicksFillOnlyWhatIsEmpty) {
    TPanelFixture f;
    TRoute* route = f.NewRoute({{52.1, 4.25}, {cNone, 0}}, f.Services().ServiceByGUID(cZevro2GUID()));
    route->Waypoints()->Items(0)->SetName(QStringLiteral("Haven"));
    f.Panel->SetRoute(route);

    f.Panel->FocusWptListitem(0);
    // The click still returns the focused waypoint, so a non-null result does not mean that
    // anything changed. The unchanged latitude and the zero requests are what show that the click
    // was ignored.
    EXPECT_EQ(f.Panel->SetFromPoint(53, 5), route->Waypoints()->Items(0));
    EXPECT_DOUBLE_EQ(route->Waypoints()->Items(0)->Latitude(), 52.1) << "a named point keeps its place";
    EXPECT_EQ(f.Requests, 0);

    f.Panel->FocusWptListitem(1);
    // The second waypoint has neither a name nor a position, so this click does fill it, and its
    // source records that the position came from the chart.
    TWaypoint* w = f.Panel->SetFromPoint(52.375, 4.9);
    ASSERT_EQ(w, route->Waypoints()->Items(1));
    EXPECT_EQ(w->Source(), TWaypointSource::wsMap);
    EXPECT_EQ(f.Panel->lbRoute->currentRow(), 0) << "filling the last point moves to the first";

    // A manual route takes clicks only while its line is edited on the chart.
    TRoute* manual = f.NewRoute({{cNone, 0}}, f.Services().GetManualService());
    // The same call gives null for this route until edit mode is on. The planner route above
    // needed no such mode.
    f.Panel->SetRoute(manual);
    EXPECT_EQ(f.Panel->SetFromPoint(52, 4), nullptr);
    f.Panel->SetEditModus(true);
    ASSERT_NE(f.Panel->SetFromPoint(52, 4), nullptr);
    EXPECT_EQ(manual->Waypoints()->Count(), 1) << "the empty only point is replaced";
    EXPECT_DOUBLE_EQ(manual->Waypoints()->First()->Latitude(), 52);
}

TEST(ContentFrameRoute, DraggingTheThirdPointOntoTheFirstMakesItTheDeparture) {
    TPanelFixture f;
    TRoute* route = f.NewRoute({{52.1, 4.25}, {52.2, 4.5}, {52.375, 4.9}}, f.Services().GetManualService());
    route->Waypoints()->Items(2)->SetName(QStringLiteral("Derde"));
    f.Panel->SetRoute(route);
    // MoveWaypoint takes the row to move and the row it should land on. One move must give one
    // change event, however many rows shift along with it.
    int changes = 0;
    f.Panel->OnRouteChanged = [&](TObject*, TRoute*) { ++changes; };
    f.Panel->MoveWaypoint(2, 0);
    EXPECT_EQ(route->Waypoints()->First()->Name(), QStringLiteral("Derde"));
    EXPECT_EQ(f.Panel->RowText(0), QStringLiteral("Derde"));
    EXPECT_EQ(f.Panel->RowGlyph(0), 9);
    EXPECT_EQ(changes, 1);
    // No waiting is needed here: a manual route's request reaches the host within the call,
    // whereas the planner routes in the tests below are probed first and their requests arrive
    // later.
    EXPECT_EQ(f.Requests, 1) << "the manual route is joined again";
}

// A search stand-in with a fixed list of hits: the real engine is built elsewhere.
class TListSearch : public TWaypointSearch {
public:
    // aLimit is recorded but not obeyed, so the panel can be handed more hits than it asked for.
    // That is how the list height can be tested with eleven hits under a limit of five.
    std::vector<TWaypointSearchHit> Search(const QString& aText, int aLimit) override {
        Texts.push_back(aText);
        Limits.push_back(aLimit);
        return Hits;
    }
    std::vector<TWaypointSearchHit> Hits;
    std::vector<QString> Texts;
    std::vector<int> Limits;
};

TEST(ContentFrameRoute, SearchStartsAtTheThirdCharacterAndTakesAHit) {
    TPanelFixture f;
    TListSearch search;
    for (int i = 0; i < 11; ++i) {
        TWaypointSearchHit hit;
        hit.Title = QStringLiteral("Jachthaven %1").arg(i);
        hit.HasPosition = true;
        hit.Latitude = 52 + i / 100.0;
        hit.Longitude = 5;
        search.Hits.push_back(hit);
    }
    f.Panel->SetSearch(&search);
    TRoute* route = f.NewRoute({{cNone, 0}, {cNone, 0}}, f.Services().ServiceByGUID(cZevro2GUID()));
    f.Panel->SetRoute(route);
    // The result list is checked with isVisible, which needs a panel that has been shown.
    f.Render();
    f.Panel->FocusWptListitem(0);
    f.Panel->PointTyping(QStringLiteral("Ja"));
    // Two characters must not even reach the search; the empty record of texts proves that, where
    // a hidden list alone could also mean a search without hits.
    EXPECT_TRUE(search.Texts.empty());
    EXPECT_FALSE(f.Panel->lbResults->isVisible());
    f.Panel->PointTyping(QStringLiteral("Jac"));
    ASSERT_EQ(search.Texts.size(), 1u);
    EXPECT_EQ(search.Limits[0], 5);
    ASSERT_TRUE(f.Panel->lbResults->isVisible());
    const int rowHeight = f.Panel->lbResults->sizeHintForRow(0);
    // With rows of 20 pixels this gives 208, not the 228 that eleven rows would take. The panel's
    // own height is the upper bound, for a style with very tall rows.
    EXPECT_EQ(f.Panel->lbResults->height(), std::min(rowHeight * 10 + 8, f.Panel->height()))
        << "11 hits: ten rows high plus 8";

    f.Panel->TakeSearchResult(3);
    EXPECT_EQ(route->Waypoints()->First()->Name(), QStringLiteral("Jachthaven 3"));
    // Hit 3 was given latitude 52 + 3 / 100. Taking it fills the focused first row with name,
    // position and source together, closes the list and moves the focus on to the next row.
    EXPECT_DOUBLE_EQ(route->Waypoints()->First()->Latitude(), 52.03);
    EXPECT_EQ(route->Waypoints()->First()->Source(), TWaypointSource::wsDatabase);
    EXPECT_FALSE(f.Panel->lbResults->isVisible());
    EXPECT_EQ(f.Panel->lbRoute->currentRow(), 1);
}

TEST(ContentFrameRoute, RequestsThatCannotBeMadeSayWhy) {
    struct TCase {
        const char* Why;
        std::vector<std::pair<double, double>> Points;
        QUuid Service; // null: no service
        // The notices expected, in order. An empty list means that the panel must stay silent,
        // while the request is still not made.
        std::vector<QString> Texts;
    };
    const TCase cases[] = {
        {"no service",
         cTwoEnds,
         QUuid(),
         {"De route kan niet worden bepaald omdat de service niet beschikbaar is.Kies eventueel <A "
          "href=\"/goto settings-route\">hier</A> een andere service."}},
        {"three points on a planner without via points",
         {{52.1, 4.25}, {52.2, 4.5}, {52.375, 4.9}},
         cZevro2GUID(),
         {"Quillmeres App (v2) ondersteunt alleen routes met een begin en eindpunt. Tussenliggende punten "
          "worden niet gebruikt."}},
        {"the second of four has no position",
         {{52.1, 4.25}, {cNone, 0}, {52.2, 4.5}, {52.375, 4.9}},
         cVavuveZuzoGUID(),
         {"Het 1ste tussenpunt is nog niet compleet ingevuld"}},
        {"the second and the third have none: each is counted among the intermediate points",
         {{52.1, 4.25}, {cNone, 0}, {cNone, 0}, {52.375, 4.9}},
         cVavuveZuzoGUID(),
         {"Het 1ste tussenpunt is nog niet compleet ingevuld",
          "Het 2de tussenpunt is nog niet compleet ingevuld"}},
        {"an empty departure alone says nothing", {{cNone, 0}, {52.375, 4.9}}, cVavuveZuzoGUID(), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Each case gets a fixture of its own, so notices and requests cannot carry over from the
        // case before.
        TPanelFixture f;
        TRouteService* service = c.Service.isNull() ? nullptr : f.Services().ServiceByGUID(c.Service);
        // Guards the table itself: a GUID the registry does not know would also give null and
        // quietly turn the case into another "no service" case.
        ASSERT_EQ(service == nullptr, c.Service.isNull());
        f.Panel->SetRoute(f.NewRoute(c.Points, service));
        f.Panel->RequestRouteRecalc();
        // Has to be an ASSERT, since the loop below indexes Notices by the expected count. The
        // texts are there straight after the call, so these refusals come before any probe of the
        // planner.
        ASSERT_EQ(f.Notices.size(), c.Texts.size());
        for (std::size_t i = 0; i < c.Texts.size(); ++i)
            EXPECT_EQ(f.Notices[i].Text, c.Texts[i]);
        EXPECT_EQ(f.Requests, 0);
    }
}

TEST(ContentFrameRoute, AnUnreachablePlannerIsProbedOffTheMainThreadAndReported) {
    TPanelFixture f;
    // The status 503 stands for a planner that answers but cannot serve. It has to be set before
    // SetRoute, which may already lead to a probe.
    f.Planner.Answer("{}", 503);
    TRouteService* v2 = f.Services().ServiceByGUID(cZevro2GUID());
    f.Panel->SetRoute(f.NewRoute(cTwoEnds, v2));
    f.Panel->RequestRouteRecalc();
    EXPECT_TRUE(f.Notices.empty()) << "the probe runs in the pool: nothing is known yet";
    // WaitFor is needed because the probe's result has to come back from the pool to the main
    // thread before the notice can be given.
    ASSERT_TRUE(WaitFor([&] { return !f.Notices.empty(); }));
    EXPECT_EQ(f.Notices[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(f.Notices[0].Text,
              QStringLiteral("De routeservice is niet bereikbaar. Controleer de internetverbinding."));
    EXPECT_EQ(f.Requests, 0);
    EXPECT_FALSE(f.Panel->btnBoat->isEnabled()) << "the button follows the failed probe";
}

TEST(ContentFrameRoute, ADeclinedRefreshEndsTheRequest) {
    TPanelFixture f;
    TRouteService* v2 = f.Services().ServiceByGUID(cZevro2GUID());
    f.Panel->SetRoute(f.NewRoute(cTwoEnds, v2));
    f.Panel->RequestRouteRecalc();
    // The request reaches the host only after the probe has succeeded. From then until the host
    // answers, the panel counts as requesting.
    ASSERT_TRUE(WaitFor([&] { return f.Requests == 1; }));
    EXPECT_TRUE(f.Panel->RequestingRoute());
    // The buttons' enabled state is brought up to date when the menu is prepared, so the
    // preparation is repeated before each look at them. Reading them without it would show the
    // state of the previous call.
    f.Panel->PopupRoutePopup();
    EXPECT_FALSE(f.Panel->btnReverse->isEnabled()) << "no route edits while a request runs";

    f.Answer(true); // the host did not start a determination
    EXPECT_FALSE(f.Panel->RequestingRoute());
    f.Panel->PopupRoutePopup();
    EXPECT_TRUE(f.Panel->btnReverse->isEnabled());
    EXPECT_TRUE(f.Panel->btnDelete->isEnabled());
    f.Panel->PopupWaypointPopup(0);
    EXPECT_TRUE(f.Panel->btnDeleteWaypoint->isEnabled());

    // A started one ends with the host's report.
    f.Panel->RequestRouteRecalc();
    ASSERT_TRUE(WaitFor([&] { return f.Requests == 2; }));
    // False means that the host did start a determination, so the answer alone does not end the
    // request; only RouteSuggestionReceived does. Were the panel to stop at the answer, route
    // edits would be possible while a result was still on its way.
    f.Answer(false);
    EXPECT_TRUE(f.Panel->RequestingRoute());
    f.Panel->RouteSuggestionReceived();
    EXPECT_FALSE(f.Panel->RequestingRoute());
}

TEST(ContentFrameRoute, ANewManualRouteGetsTheRegistrysManualService) {
    TPanelFixture f;
    // The route starts without service and without waypoints, so the service found afterwards can
    // only come from SelectManualService.
    TRoute* route = f.NewRoute({}, nullptr);
    f.Panel->SetRoute(route);
    f.Panel->SelectManualService();
    ASSERT_NE(route->RouteService(), nullptr);
    EXPECT_EQ(route->RouteService(), f.Services().GetManualService());
    EXPECT_TRUE(route->IsManual());
}

TEST(ContentFrameRoute, TheBoatButtonOffersEveryEnabledBoatPlanner) {
    TPanelFixture f;
    TRouteService* v2 = f.Services().ServiceByGUID(cZevro2GUID());
    f.Panel->SetRoute(f.NewRoute(cTwoEnds, v2));
    EXPECT_TRUE(f.Panel->btnBoat->isVisibleTo(f.Panel.get()));
    EXPECT_TRUE(f.Panel->btnBoat->isChecked());
    // The button stays disabled until the probe of the planner has come back, so its state cannot
    // be read straight after SetRoute.
    ASSERT_TRUE(WaitFor([&] { return f.Panel->btnBoat->isEnabled(); })) << "the probe's verdict arrives";
    QMenu* menu = f.Panel->BoatServicesMenu();
    QStringList names, checked;
    for (QAction* a : menu->actions()) {
        names << a->text();
        if (a->isChecked())
            checked << a->text();
    }
    // Only the presence of this planner is required, as the registry may offer others. The checked
    // entries are compared as a whole list, so a second check mark would fail.
    EXPECT_TRUE(names.contains(QStringLiteral("Quillmeres App (v2)")));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Quillmeres App (v2)")});
    // The menu is built for the caller, who has to delete it.
    delete menu;
}

// A left click at aPos of the widget, as the user gives it.
void ClickAt(QWidget* aWidget, QPoint aPos) {
    // sendEvent hands the events to the widget directly and returns after they were handled, so no
    // window system or real pointer is involved. The position is given both locally and globally
    // because a handler may use either.
    const QPointF local(aPos);
    const QPointF global(aWidget->mapToGlobal(aPos));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(aWidget, &press);
    // The button is named as the one that changed, but the set of buttons still held is empty: Qt
    // reports the state after the release.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(aWidget, &release);
    QApplication::processEvents();
}

QMenu* ShownMenu(QWidget* aPanel, const QString& aName) {
    // Several menus of the same name can hang under the panel, for instance one that was closed
    // but not yet deleted, so the name alone is not enough. Null means that none is open.
    for (QMenu* menu : aPanel->findChildren<QMenu*>(aName))
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// Whether some pixel of the image is close to the colour.
bool Shows(const QImage& aImage, QColor aColour) {
    for (int y = 0; y < aImage.height(); ++y)
        for (int x = 0; x < aImage.width(); ++x) {
            const QColor c = aImage.pixelColor(x, y);
            // The margin allows for smoothing and rounding when the picture is drawn. For a red of
            // 31 the accepted range is 20 to 42, and all three channels must fit in the same
            // pixel.
            if (std::abs(c.red() - aColour.red()) < 12 && std::abs(c.green() - aColour.green()) < 12 &&
                std::abs(c.blue() - aColour.blue()) < 12)
                return true;
        }
    return false;
}

TEST(ContentFrameRoute, RoutingButtonsShowTheirModalityStateAndTheBoatPlannerArrow) {
    TPanelFixture f;
    TRouteService* v2 = f.Services().ServiceByGUID(cZevro2GUID());
    TRoute* route = f.NewRoute(cTwoEnds, v2);
    f.Panel->SetRoute(route);
    f.Render();
    const int boatPlanners =
        f.Services()
            .Filter(TRouteModalities{TRouteModality::rmBoat},
                    TRouteServiceTypes{TRouteServiceType::rsAPIService}, TRouteServiceEnabled::enTRUE)
            .Count();
    // With a single planner there would be nothing to choose and the arrow part of this test would
    // have no meaning, so it stops here instead of failing further on.
    ASSERT_GT(boatPlanners, 1) << "the fixture's registry offers a choice";
    ASSERT_TRUE(WaitFor([&] { return f.Panel->btnBoat->isEnabled(); })) << "the probe's verdict arrives";
    EXPECT_EQ(f.Panel->btnBoat->Tag(), 1);
    EXPECT_EQ(f.Panel->btnBoat->StyleName(), QStringLiteral("pro_btnModalityMore_pressed"));
    EXPECT_EQ(f.Panel->btnBoat->ImageIndex(), 14) << "enabled and pressed";
    // The casts give the list one common element type, which the compiler needs to deduce it.
    // isVisibleTo is used so that a widget hidden by its own setting is told apart from one whose
    // window is hidden.
    for (QWidget* other : {static_cast<QWidget*>(f.Panel->btnCar), static_cast<QWidget*>(f.Panel->btnWalk),
                           static_cast<QWidget*>(f.Panel->btnManual), f.Panel->layoutRoutePointButtons})
        EXPECT_FALSE(other->isVisibleTo(f.Panel.get())) << "only the boat slot is ever filled";
    EXPECT_TRUE(Shows(f.Panel->btnBoat->grab().toImage(), QColor(0x1F, 0x6F, 0xD1)))
        << "the pressed boat picture sits on its blue disc";

    // The button is still the chosen one, but its picture changes from 14 to 13 and the blue disc
    // disappears. The colour is checked next to the index, so a right index with a wrong picture
    // is noticed as well.
    f.Panel->DisableControls();
    EXPECT_EQ(f.Panel->btnBoat->ImageIndex(), 13);
    EXPECT_FALSE(Shows(f.Panel->btnBoat->grab().toImage(), QColor(0x1F, 0x6F, 0xD1)));
    // Without a destination the planner cannot be asked: its label tells why.
    TWaypoint* destination = route->Waypoints()->Last();
    // The route is changed behind the panel's back, so EnableControls has to be called to judge it
    // again. The same holds when the position is put back below.
    destination->Clear();
    f.Panel->EnableControls();
    EXPECT_FALSE(f.Panel->btnBoat->isEnabled());
    EXPECT_EQ(f.Panel->lblBoatHint->toolTip(),
              QStringLiteral("Geen service voor een route met de boot beschikbaar"));
    EXPECT_TRUE(f.Panel->btnBoat->toolTip().isEmpty()) << "a disabled button's label carries the hint";
    destination->SetPosition(52.375, 4.9);
    f.Panel->EnableControls();
    EXPECT_EQ(f.Panel->btnBoat->toolTip(), v2->Hint());
    EXPECT_TRUE(f.Panel->lblBoatHint->toolTip().isEmpty());

    // The arrow opens the planner menu and presses nothing.
    ClickAt(f.Panel->btnBoat, QPoint(f.Panel->btnBoat->width() - 6, f.Panel->btnBoat->height() / 2));
    QMenu* menu = ShownMenu(f.Panel.get(), QStringLiteral("popupRouteServices"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(f.Requests, 0);
    // One pixel of overlap with the button's lower edge is accepted.
    EXPECT_GE(menu->geometry().top(),
              f.Panel->btnBoat->mapToGlobal(QPoint(0, f.Panel->btnBoat->height())).y() - 1)
        << "the menu opens below the button";
    QAction* other = nullptr;
    QStringList checked;
    for (QAction* a : menu->actions()) {
        if (a->isChecked())
            checked << a->text();
        else if (!other && a->text() != v2->DisplayName())
            other = a;
    }
    EXPECT_EQ(checked, QStringList{v2->DisplayName()});
    ASSERT_NE(other, nullptr);
    // The text is copied before the action is triggered, because afterwards the menu and its
    // actions need not be there any more.
    const QString otherName = other->text();
    other->trigger();
    menu->close();
    EXPECT_EQ(route->RouteService()->DisplayName(), otherName);
    EXPECT_EQ(f.Panel->BoatService(), route->RouteService());
    EXPECT_TRUE(f.Panel->btnBoat->isChecked());
    EXPECT_TRUE(WaitFor([&] { return f.Requests == 1; })) << "a chosen planner plans at once";

    // The button itself (away from the arrow) asks for a fresh route.
    ASSERT_TRUE(f.Answer);
    // The choice of a planner left a request open. It is answered as not started, so that the
    // panel is free again before the button is clicked for a second one.
    f.Answer(true);
    ASSERT_TRUE(WaitFor([&] { return f.Panel->btnBoat->isEnabled(); }));
    ClickAt(f.Panel->btnBoat, QPoint(8, f.Panel->btnBoat->height() / 2));
    EXPECT_TRUE(WaitFor([&] { return f.Requests == 2; }));
    EXPECT_EQ(ShownMenu(f.Panel.get(), QStringLiteral("popupRouteServices")), nullptr);
}

TEST(ContentFrameRoute, AButtonWithoutChoiceShowsNoArrowAndTheUnpressedPicture) {
    TRouteModalityButton* button = nullptr;
    QWidget label;
    // The label is the button's parent and therefore deletes it; the plain pointer needs no
    // clean-up.
    button = new TRouteModalityButton(ModalityImage::cCar, QStringLiteral("Met de auto"), &label);
    int more = 0;
    button->OnMoreClick = [&] { ++more; };
    label.resize(160, 40);
    label.show();
    QApplication::processEvents();
    EXPECT_EQ(button->Tag(), 0);
    EXPECT_EQ(button->StyleName(), QStringLiteral("pro_btnModality_unpressed"));
    EXPECT_EQ(button->ImageIndex(), 3);
    int clicks = 0;
    QObject::connect(button, &QToolButton::clicked, [&] { ++clicks; });
    // Four pixels from the right edge is where the arrow would be. Without a choice of planners
    // the place counts as button, so the click toggles it and the picture goes from 3 to 5.
    ClickAt(button, QPoint(button->width() - 4, button->height() / 2));
    EXPECT_EQ(more, 0);
    EXPECT_EQ(clicks, 1) << "without the arrow its place is part of the button";
    EXPECT_EQ(button->ImageIndex(), 5);
    // From here on the same spot belongs to the arrow. The second click raises only the count of
    // OnMoreClick, and the button keeps its pressed state.
    button->SetRouteButtonStyle(true);
    EXPECT_EQ(button->StyleName(), QStringLiteral("pro_btnModalityMore_pressed"));
    ClickAt(button, QPoint(button->width() - 4, button->height() / 2));
    EXPECT_EQ(more, 1);
    EXPECT_EQ(clicks, 1);
    // The picture indices seen in these tests run from 3 to 14. One step outside on either side
    // must give an empty image, not a neighbour's picture.
    EXPECT_TRUE(ModalityImage::Image(2).isNull());
    EXPECT_TRUE(ModalityImage::Image(15).isNull());
}

TEST(ContentFrameRoute, TheTitleShowsAsAFieldWhileItIsEdited) {
    TPanelFixture f;
    f.Panel->SetRoute(f.NewRoute(cTwoEnds, f.Services().GetManualService()));
    const QImage before = f.Render();
    EXPECT_EQ(f.Panel->TitleStyleName(), QStringLiteral("transparentedit"));
    // A point close to the right end and one pixel below the top lies clear of the short title
    // text, so a change of colour there comes from the field's frame and not from a letter or the
    // selection.
    const QPoint inTitle =
        f.Panel->editTitle->mapTo(f.Panel.get(), QPoint(f.Panel->editTitle->width() - 3, 1));
    const QColor heading = before.pixelColor(inTitle);

    f.Panel->activateWindow();
    f.Panel->editTitle->setFocus(Qt::MouseFocusReason);
    // This click comes while the title has just received the focus and selects the whole text. The
    // second one at the same place finds the title already being edited, so it must drop the
    // selection instead of renewing it.
    ClickAt(f.Panel->editTitle, QPoint(5, f.Panel->editTitle->height() / 2));
    EXPECT_EQ(f.Panel->TitleStyleName(), QStringLiteral("pro_edit_selected"));
    EXPECT_EQ(f.Panel->editTitle->selectedText(), QStringLiteral("Proefvaart")) << "the first click selects";
    const QImage editing = f.Render();
    EXPECT_NE(editing.pixelColor(inTitle), heading) << "the field shows its frame";
    ClickAt(f.Panel->editTitle, QPoint(5, f.Panel->editTitle->height() / 2));
    EXPECT_TRUE(f.Panel->editTitle->selectedText().isEmpty()) << "a second click places the cursor";

    // Leaving the title: back to the heading, and the first waypoint takes the focus.
    f.Panel->btnMoreRoute->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(f.Panel->TitleStyleName(), QStringLiteral("transparentedit"));
    EXPECT_EQ(f.Panel->lbRoute->currentRow(), 0);
    EXPECT_EQ(f.Render().pixelColor(inTitle), heading);

    // Focus given by the program shows the edit style as well, but selects nothing, unlike the
    // first click of a user.
    f.Panel->FocusTitle();
    EXPECT_EQ(f.Panel->TitleStyleName(), QStringLiteral("pro_edit_selected"));
    EXPECT_TRUE(f.Panel->editTitle->selectedText().isEmpty());
}

TEST(ContentFrameRoute, HomeHarbourAndShipPositionFillTheirRow) {
    TPanelFixture f;
    TRoute* route = f.NewRoute({{cNone, 0}, {52.375, 4.9}}, f.Services().GetManualService());
    f.Panel->SetRoute(route);
    // Without a home harbour in the profile the call must leave the row as it was and point to the
    // ship settings, so the first waypoint stays without a valid position.
    f.Panel->AddHomeHarbour(0);
    ASSERT_EQ(f.Notices.size(), 1u);
    EXPECT_EQ(f.Notices[0].Text, QStringLiteral("Thuishaven is nog niet bekend. Stel deze <A "
                                                "href=\"/GOTO SETTINGS-SHIP\">hier</A> in."));
    EXPECT_FALSE(route->Waypoints()->First()->IsValid());

    f.Panel->PopupWaypointPopup(0);
    EXPECT_TRUE(f.Panel->btnAddShipPosition->isVisible() || !f.Panel->btnAddShipPosition->isEnabled());
    EXPECT_FALSE(f.Panel->btnAddShipPosition->isEnabled()) << "no ship position known";
    EXPECT_EQ(f.Panel->btnAddHome->text(), QStringLiteral("Thuishaven als vertrekpunt"));
    // The ship's position comes from the host through this callback; its return value tells
    // whether one is known. The menu is prepared again afterwards, because the button was disabled
    // while no callback was set.
    f.Panel->OnTryGetShipPosition = [](TObject*, double& aLat, double& aLng) {
        aLat = 52.2;
        aLng = 4.4;
        return true;
    };
    f.Panel->PopupWaypointPopup(0);
    EXPECT_TRUE(f.Panel->btnAddShipPosition->isEnabled());
    f.Panel->AddShipPosition(0);
    EXPECT_EQ(route->Waypoints()->First()->Name(), QStringLiteral("Vertrek van huidige positie"));
    EXPECT_DOUBLE_EQ(route->Waypoints()->First()->Latitude(), 52.2);
    // The wording depends on the row: the first is offered as departure, the last as destination.
    f.Panel->PopupWaypointPopup(1);
    EXPECT_EQ(f.Panel->btnAddHome->text(), QStringLiteral("Thuishaven als bestemming"));
}

TEST(ContentFrameRoute, WarningLinksGoOnlyToTheHostsCommandPath) {
    TPanelFixture f;
    std::vector<QString> links;
    f.Panel->OnCommandLink = [&](const QString& aLink) { links.push_back(aLink); };
    // The signal is emitted by hand, as if the user had clicked a link in the warning. Only the
    // link in the command form may pass, and it arrives unchanged; a file or web address must not
    // reach the host at all.
    emit f.Panel->lblWarning->linkActivated(QStringLiteral("/GOTO SETTINGS-SHIP"));
    emit f.Panel->lblWarning->linkActivated(QStringLiteral("file:///etc/passwd"));
    emit f.Panel->lblWarning->linkActivated(QStringLiteral("https://example.org/"));
    EXPECT_EQ(links, std::vector<QString>{QStringLiteral("/GOTO SETTINGS-SHIP")});
}

TEST(ContentFrameRoute, ClosingSavesDiscardsOnlyTheNeverSavedAndClearsTheTag) {
    struct TCase {
        const char* Why;
        std::vector<std::pair<double, double>> Points;
        bool SavedBefore;
        bool CutToOneEnd;
        bool DisableSync;
        // What must hold after closing: the route is still in the collection, its file exists, and
        // a sync was asked for. FileAfter, the tag and the waypoint count are looked at only for a
        // route that was kept.
        bool KeptInList, FileAfter, Synced;
        int WaypointsInFile;
    };
    const TCase cases[] = {
        {"new with a departure only: discarded", {{52.1, 4.25}}, false, false, false, false, false, false, 0},
        {"new with both ends: saved and synced", cTwoEnds, false, false, false, true, true, true, 2},
        {"saved route cut to one end: saved as it stands, never deleted", cTwoEnds, true, true, false, true,
         true, true, 1},
        {"the command-line switch: saved without sync", cTwoEnds, false, false, true, true, true, false, 2},
    };
    // The switch is global and outlives the fixture, so its value is put back after the loop for
    // the tests that follow.
    const bool savedSwitch = paramDisableRouteSync;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TPanelFixture f;
        paramDisableRouteSync = c.DisableSync;
        f.fx.Root->RouteSettings()->SetEnableAutoSync(true);
        TRoute* route = f.NewRoute(c.Points, f.Services().GetManualService());
        if (c.SavedBefore) {
            ASSERT_TRUE(route->SaveToFile());
            ASSERT_FALSE(route->IsNew());
        }
        f.Panel->SetRoute(route);
        // Done after the panel took the route, so the route loses its destination while it is
        // open, and the panel meets that only on closing.
        if (c.CutToOneEnd)
            route->DeleteWaypoint(1);
        // Marks the route as changed in every case, so closing cannot skip the save because there
        // seems to be nothing to write. The next test covers the unchanged route.
        route->SetHasChanged(true);
        int synced = 0;
        f.Panel->OnSyncRoute = [&](TObject*, TRoute*) { ++synced; };
        EXPECT_EQ(route->TagObject(), f.Panel.get());
        // Remembered before closing, so that it can be seen afterwards that a saved route goes
        // back to its own file. A new route has none yet, and the empty string skips that
        // comparison.
        const QString file = route->IsNew() ? QString() : route->FullFilename();
        f.Panel->Close();
        // Only the pointer's value is searched for. A discarded route may already be destroyed,
        // which is why the loop moves on before anything is read through it.
        const bool kept = f.Routes()->Routes().IndexOf(route) >= 0;
        EXPECT_EQ(kept, c.KeptInList);
        EXPECT_EQ(synced > 0, c.Synced);
        if (!kept)
            continue;
        EXPECT_EQ(route->TagObject(), nullptr);
        const QString written = route->FullFilename();
        EXPECT_EQ(QFileInfo::exists(written), c.FileAfter);
        if (!file.isEmpty()) {
            EXPECT_EQ(written, file);
        }
        // A separate route reads the file, so the count comes from the disk and not from the
        // object in memory. It is not part of a collection and has to be told the routes folder
        // before it can load.
        TRoute reread;
        reread.SetFilename(written);
        reread.OnRequestRootDir = [&](TObject*, QString& aRoot) { aRoot = f.Routes()->RootDir(); };
        reread.LoadFromFile(true);
        EXPECT_EQ(reread.Waypoints()->Count(), c.WaypointsInFile);
    }
    paramDisableRouteSync = savedSwitch;
}

TEST(ContentFrameRoute, AnUnchangedRouteLetsGoOfTheClosedPanel) {
    TPanelFixture f;
    TRoute* route = f.NewRoute(cTwoEnds, f.Services().GetManualService());
    ASSERT_TRUE(route->SaveToFile());
    f.Panel->SetRoute(route);
    // The mark is cleared after SetRoute, so that nothing the panel did while taking the route can
    // count as a change.
    route->SetHasChanged(false);
    f.Panel->Close();
    EXPECT_EQ(route->TagObject(), nullptr);
    // The tag is cleared although there was nothing to save, so letting go of the panel must not
    // depend on the save. The waypoints stay loaded.
    EXPECT_TRUE(route->BodyLoaded()) << "an unchanged route is otherwise left as it is";
}

TEST(ContentFrameRoute, ExportWritesTheChosenFormatThatTheModelReadsBack) {
    TPanelFixture f;
    TRoute* route = f.NewRoute(cTwoEnds, f.Services().GetManualService());
    f.Panel->SetRoute(route);
    // Starts without a format, so the first export has nothing to work with. IsNew staying true
    // shows that the refusal comes before the save that an export would otherwise bring.
    f.fx.Root->GeneralSettings()->SetExportFormat(TRouteFormat::rfNone);
    f.Panel->PopupRoutePopup();
    f.Panel->ExportRoute();
    EXPECT_TRUE(route->IsNew()) << "no format chosen: nothing is exported, nothing saved";

    // Checking the radio button stores the choice in the general settings and puts the format's
    // name on the export button; no separate confirmation is needed.
    f.Panel->rbGPX->setChecked(true);
    EXPECT_EQ(f.fx.Root->GeneralSettings()->ExportFormat(), TRouteFormat::rfGPX);
    EXPECT_EQ(f.Panel->btnExport->text(), QStringLiteral("Exporteer de route naar GPX"));
    route->UpdateRoutepointsFromWaypoints(); // the host joins a manual route's points
    QString shown;
    // Catches the path of the exported file, which the test has no other way to learn. An empty
    // string afterwards means that the export did not get as far as showing it.
    f.Routes()->OnShowInExplorer = [&](const QString& aFile) { shown = aFile; };
    f.Panel->ExportRoute();
    EXPECT_FALSE(route->IsNew()) << "a new route is saved before it is exported";
    ASSERT_FALSE(shown.isEmpty());
    TRoute back;
    ASSERT_TRUE(back.Import(shown, TRouteFormat::rfGPX));
    ASSERT_EQ(back.Waypoints()->Count(), 2);
    // GPX holds coordinates as decimal text, so a small loss is allowed: a millionth of a degree
    // of latitude is about eleven centimetres.
    EXPECT_NEAR(back.Waypoints()->Last()->Latitude(), 52.375, 1e-6);

    // Another program reads the file too.
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    // The skip comes this late so that everything above still runs and can fail on a machine
    // without the tool.
    if (gpsbabel.isEmpty())
        GTEST_SKIP() << "gpsbabel is not installed";
    const QString csv = f.fx.Dir.File(QStringLiteral("theirs.csv"));
    QProcess tool;
    // The transform filter turns the route's points into plain waypoints and removes the route,
    // because the CSV writer lists waypoints.
    tool.start(gpsbabel,
               {"-i", "gpx", "-f", shown, "-x", "transform,wpt=rte,del", "-o", "unicsv", "-F", csv});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_TRUE(ReadFile(csv).contains("52.375")) << ReadFile(csv).toStdString();
}

TEST(ContentFrameRoute, AQueuedDeleteChecksThePanelStillExists) {
    TPanelFixture f;
    TRoute* route = f.NewRoute(cTwoEnds, f.Services().GetManualService());
    f.Panel->SetRoute(route);
    int deletes = 0;
    f.Panel->OnDeleteRoute = [&](TObject*, TRoute*, bool aConfirm) {
        EXPECT_TRUE(aConfirm);
        ++deletes;
    };
    f.Panel->DeleteRoute();
    // The deletion is put in the event queue, so that the menu or button that started it has
    // finished its own click before the host takes the route away. It arrives with the next
    // processEvents.
    EXPECT_EQ(deletes, 0) << "not inside the click";
    QApplication::processEvents();
    EXPECT_EQ(deletes, 1);
    f.Panel->DeleteRoute();
    // The second deletion is still queued when the panel goes. It must then be dropped, so the
    // count stays at one, and the route may no longer point to the panel.
    f.Panel.reset();
    QApplication::processEvents();
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(route->TagObject(), nullptr);
}

TEST(ContentFrameRoute, StartIsDrawnEnabledOnceBothEndsHaveAPosition) {
    TPanelFixture f;
    TRoute* route = f.NewRoute({{52.1, 4.25}, {cNone, 0}}, f.Services().GetManualService());
    f.Panel->SetRoute(route);
    QImage image = f.Render();
    const QColor disabled = PixelAtCentre(f.Panel->btnDepartNow, image, f.Panel.get());
    EXPECT_FALSE(f.Panel->btnDepartNow->isEnabled());
    // The position is set on the route itself, which the panel does not notice until
    // UpdateDisplay. The picture is then taken again, as the old one still shows the disabled
    // button.
    route->Waypoints()->Items(1)->SetLatitude(52.375);
    route->Waypoints()->Items(1)->SetLongitude(4.9);
    f.Panel->UpdateDisplay();
    image = f.Render();
    EXPECT_TRUE(f.Panel->btnDepartNow->isEnabled());
    const QColor enabled = PixelAtCentre(f.Panel->btnDepartNow, image, f.Panel.get());
    EXPECT_NE(enabled, disabled);
    // Comparing channels with a margin, instead of one exact colour, leaves room for a change of
    // shade while grey or white would still fail.
    EXPECT_GT(enabled.blue(), enabled.red() + 80)
        << "the enabled button is blue: " << enabled.name().toStdString();

    // The glyphs of the two rows: green departure, red destination.
    auto glyphColour = [&](int aRow) {
        QWidget* row = f.Panel->lbRoute->itemWidget(f.Panel->lbRoute->item(aRow));
        auto* glyph = row->findChild<QLabel*>();
        return PixelAtCentre(glyph, image, f.Panel.get());
    };
    EXPECT_GT(glyphColour(0).green(), glyphColour(0).red() + 60);
    EXPECT_GT(glyphColour(1).red(), glyphColour(1).green() + 60);
}

TEST(ContentFrameRoute, AnEmptyRouteAsksForAStartingPointAndAFallbackRouteWarns) {
    TPanelFixture f;
    TRoute* route = f.NewRoute({}, f.Services().ServiceByGUID(cZevro2GUID()));
    f.Panel->SetRoute(route);
    // Puts the panel on screen for the isVisible check below.
    f.Render();
    EXPECT_TRUE(f.Panel->layoutWarning->isVisible());
    EXPECT_EQ(f.Panel->lblWarning->text(), QStringLiteral("Klik op de kaart voor je startpunt"));
    route->AddWaypoint(52.1, 4.25);
    route->AddWaypoint(52.375, 4.9);
    // The marker in the tag string, not the route's shape, is what makes the panel warn. Both ends
    // are filled first, so the request for a starting point no longer applies.
    route->SetTagString(QStringLiteral("[isfallback]"));
    f.Panel->UpdateDisplay();
    EXPECT_EQ(f.Panel->lblWarning->text(), QStringLiteral("Let op! Route niet bevaarbaar met dit schip."));
}

TEST(ContentFrameRoute, PointsOnRouteAreAskedForAJoinedRouteAndShown) {
    TPanelFixture f;
    TRoute* route = f.NewRoute(cTwoEnds, f.Services().GetManualService());
    // Must happen before SetRoute: the panel asks for points along the line as it takes the route,
    // and without route points there would be no line to search. While the answer is pending, the
    // frame shows its working page.
    route->UpdateRoutepointsFromWaypoints();
    int asked = 0;
    f.Panel->OnRequestPointsOnRoute = [&](TObject*, TWaypoints* aPoints) {
        ++asked;
        EXPECT_EQ(aPoints, route->RoutePoints());
    };
    f.Panel->SetRoute(route);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(f.Panel->FramePointsOnRoute()->isHidden());
    EXPECT_EQ(f.Panel->FramePointsOnRoute()->tcMain->currentWidget(),
              f.Panel->FramePointsOnRoute()->tiWorking);

    // The scan's result: a lock halfway, owned by the panel from now on.
    TECShapes group(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    auto list = std::make_unique<TPointsOnRoute>();
    // Close to the middle of the line, whose halfway point is 52.2375, 4.575.
    list->AddUnique(group.Markers().Add(52.24, 4.57));
    list->SortBy(route->RoutePoints());
    // The host's order of calls: start, progress, then the finished list. The list is moved into
    // the panel, so the local pointer is empty afterwards.
    f.Panel->StartPointsOnRoute();
    f.Panel->ProgressPointsOnRoute(1, 2);
    f.Panel->FinishPointsOnRoute(std::move(list));
    ASSERT_NE(f.Panel->PointsOnRoute(), nullptr);
    EXPECT_EQ(f.Panel->FramePointsOnRoute()->lbPointsOnRoute->count(), 1);
    EXPECT_EQ(f.Panel->FramePointsOnRoute()->cbLocks->text(), QStringLiteral("Sluizen (1)"));
    // Handing the panel its own list again keeps it.
    TPointsOnRoute* own = f.Panel->PointsOnRoute();
    // For the length of this call two owners hold the same list. The panel has to recognise its
    // own pointer, since replacing the old list in the usual way would delete the one it is about
    // to keep.
    f.Panel->FinishPointsOnRoute(std::unique_ptr<TPointsOnRoute>(own));
    EXPECT_EQ(f.Panel->PointsOnRoute(), own);

    // A planner route that is new and has no suggestion yet is not scanned.
    TRoute* planned = f.NewRoute(cTwoEnds, f.Services().ServiceByGUID(cZevro2GUID()));
    // This route has joined points just like the manual one, so their absence cannot be what keeps
    // the frame hidden.
    planned->UpdateRoutepointsFromWaypoints();
    f.Panel->SetRoute(planned);
    EXPECT_TRUE(f.Panel->FramePointsOnRoute()->isHidden());
}

TEST(ContentFrameRoute, UnderAddressSanitizerNoProbeReadsTheRegistryAfterItsPanelClosed) {
    // The registry (and its services) go right after the panel; a probe still reading its
    // service then would read freed memory, which the sanitizer run reports.
    auto f = std::make_unique<TPanelFixture>();
    f->Planner.Answer("{}", 200, 300);
    f->Panel->SetRoute(f->NewRoute(cTwoEnds, f->Services().ServiceByGUID(cZevro2GUID())));
    // The panel goes directly after SetRoute, with no events processed in between, so a probe can
    // still be running. There is no EXPECT here: the test passes by getting through the
    // destruction without a memory report.
    f->Panel.reset();
    f.reset();
}
