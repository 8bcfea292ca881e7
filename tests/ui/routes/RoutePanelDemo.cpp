// Opens the route panel the way a user meets it, over a temporary profile: a manual route
// from Lemmer to Urk through the Lemsterbaai with a lock, a bridge, a harbour and a notice
// found along it, first as planned, then underway after two ship fixes. Saved as
// <prefix>-planned.png, <prefix>-underway.png and <prefix>-menu.png (default prefix
// "routepaneldemo").

#include "TestSupport.h"
#include "uContentFrameRoute.h"
#include "uECShapes.h"
#include "uFramePointsOnRoute.h"
#include "uMarkerAccess.h"
#include "uMarkerTypes.h"
#include "uMyShip.h"
#include "uRouteSettings.h"
#include "uRoutes.h"
#include "uRoutingServices.h"
#include "uRoutingServices_BuiltIn.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QMenu>

namespace {

// Pending layout and paint work is delivered before the grab, so the picture shows the panel as
// last changed. The result is returned rather than acted on, so a failed save does not stop the
// pictures that follow.
bool Save(QWidget& aWindow, const QString& aFile) {
    QApplication::processEvents();
    const bool saved = aWindow.grab().save(aFile);
    qInfo("%s %s", saved ? "saved" : "could not save", qPrintable(aFile));
    return saved;
}

// A pixel belongs to the disc when its squared distance from (10, 10) is below 80, a radius just
// under 9: x = 18 on the middle row gives 64 and is painted, x = 19 gives 81 and stays
// transparent.
QImage Dot(QColor aColour) {
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if ((x - 10) * (x - 10) + (y - 10) * (y - 10) < 80)
                image.setPixelColor(x, y, aColour);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("routepaneldemo");
    TTempDir dir;
    RegisterBuiltInRouteServices();
    TSettings settings(dir.File(QStringLiteral("QuillmereFMX.ini")), nullptr);
    // The global points at an object on this stack frame, so it has to be reset before main
    // returns.
    Settings = &settings;
    settings.MyShip()->SetNominalSpeed(5.5f);
    QDir().mkpath(dir.File(QStringLiteral("routes")));
    TRoutes* routes = settings.Routes();
    routes->SetRootDir(dir.File(QStringLiteral("routes")));

    TRoute* route = routes->Add();
    route->SetTitle(QStringLiteral("Lemmer - Urk"));
    route->SetDescription(QStringLiteral("Over de Lemsterbaai, langs de Rotterdamse Hoek."));
    route->SetRouteService(settings.RouteSettings()->RouteServices()->GetManualService());
    const std::pair<const char*, std::pair<double, double>> points[] = {
        {"Lemmer, Jachthaven", {52.8410, 5.7110}},
        {"Lemsterbaai", {52.8000, 5.6400}},
        {"Urk, Westhaven", {52.6620, 5.5960}}};
    for (const auto& [name, at] : points) {
        TWaypoint* w = route->AddWaypoint(at.first, at.second);
        w->SetName(QString::fromUtf8(name));
        w->SetSource(TWaypointSource::wsDatabase);
    }
    // Joins the waypoints into route points. The list below is sorted against those points, so
    // this has to come first.
    route->UpdateRoutepointsFromWaypoints();

    // The groups hand out the markers that the list and the panel refer to. Being declared before
    // both, they are destroyed after them.
    TECShapes locks(TGroupTypeHelper::ToString(TGroupType::gtLocks));
    TECShapes bridges(TGroupTypeHelper::ToString(TGroupType::gtBridgesMovable));
    TECShapes harbours(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TECShapes notices(TGroupTypeHelper::ToString(TGroupType::gtNotifications));
    struct TDemoPoint {
        TECShapes* Group;
        const char* Name;
        double Lat, Lng;
        QColor Colour;
        const char* Channel;
    };
    const TDemoPoint found[] = {
        {&locks, "Prinses Margrietsluis", 52.8390, 5.7060, QColor(0x1F, 0x6F, 0xD1), "20"},
        {&bridges, "Lemsterbrug", 52.8350, 5.6950, QColor(0xE0, 0x8A, 0x00), ""},
        {&notices, "Baggerwerkzaamheden vaargeul", 52.8100, 5.6580, QColor(0xC0, 0x20, 0x20), ""},
        {&harbours, "Jachthaven Urk", 52.6650, 5.5990, QColor(0x2E, 0x9E, 0x44), "31"},
    };
    auto list = std::make_unique<TPointsOnRoute>();
    for (const TDemoPoint& p : found) {
        TECShapeMarker* m = p.Group->Markers().Add(p.Lat, p.Lng);
        m->SetName(QString::fromUtf8(p.Name));
        m->SetGraphic(Dot(p.Colour));
        // An empty channel leaves the property unset. The test reads the first character, so the
        // table must hold "" and never a null pointer.
        if (*p.Channel)
            m->setProperty(MarkerKey(TPOIField::fldMarifoonkanaal), QString::fromLatin1(p.Channel));
        list->AddUnique(m);
    }
    list->SortBy(route->RoutePoints());

    TContentFrameRoute panel(nullptr);
    panel.resize(420, 900);
    panel.SetRoute(route);
    panel.show();
    panel.FinishPointsOnRoute(std::move(list));
    bool ok = Save(panel, prefix + QStringLiteral("-planned.png"));

    // Underway: past the lock and the bridge.
    const TDateTime t0 = NowUTC();
    // The first fix lies exactly on the departure. The second is 600 / 86400 of a day later, ten
    // minutes, because TDateTime counts in days.
    panel.FramePointsOnRoute()->Update(t0, 52.8410, 5.7110, 5.5, 240, 240);
    panel.FramePointsOnRoute()->Update(t0 + 600.0 / 86400, 52.8300, 5.6850, 5.5, 240, 240);
    panel.FocusWptListitem(1);
    // The &= does not short-circuit, so this picture is made even when the first one failed.
    ok &= Save(panel, prefix + QStringLiteral("-underway.png"));

    panel.PopupRoutePopup();
    // popup() returns at once, where exec() would block here until the menu was closed and leave
    // no chance to grab it.
    panel.PopupRoute->popup(panel.mapToGlobal(QPoint(200, 60)));
    QApplication::processEvents();
    const bool menuSaved = panel.PopupRoute->grab().save(prefix + QStringLiteral("-menu.png"));
    qInfo("%s %s-menu.png", menuSaved ? "saved" : "could not save", qPrintable(prefix));
    ok &= menuSaved;
    panel.PopupRoute->close();
    // The panel closes while Settings still points at a live object; only then is the pointer
    // dropped.
    panel.Close();
    Settings = nullptr;
    TRouteServices::BuiltInServices().clear();
    return ok ? 0 : 1;
}
