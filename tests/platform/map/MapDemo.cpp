// Shows the map control against a loopback tile server: labelled tiles (z/x/y) as the base
// chart, a half-transparent overlay of circles, the view turned a little and a scale text,
// and a few shapes: markers, a POI, a dashed line with arrows, a filled polygon, a cluster.
// Saves what the window shows to the file named on the command line (default mapdemo.png)
// and, when a second argument gives milliseconds, stays on screen that long afterwards.

#include "MapTestSupport.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECNativeScaleMap.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The fill colour and the label both come from the same three numbers, so a tile drawn in the
// wrong place shows up in the saved picture. Painting goes to a QImage, not a widget, because the
// server's handler calls this outside the GUI thread.
QByteArray LabelledTile(int aZ, int aX, int aY) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(TileColour(aZ, aX, aY));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so 255
    // puts the outline on the outermost pixels, 0 and 255. With 256 the right and bottom lines
    // would fall outside the image.
    painter.drawRect(0, 0, 255, 255);
    painter.setFont(QFont(QStringLiteral("Sans"), 20));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(aZ).arg(aX).arg(aY));
    painter.end();
    return PngOf(image);
}

// The alpha format and the transparent fill let the base chart show around the circle. Radius 60
// plus half the 6-pixel pen reaches from 65 to 191, so the circle stays clear of the tile's edges.
QByteArray OverlayTile() {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 0, 0), 6));
    painter.drawEllipse(QPointF(128, 128), 60, 60);
    painter.end();
    return PngOf(image);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("mapdemo.png");
    // Text that is not a number converts to 0, which means no hold.
    const int hold = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;

    // Declared before the window, so it is destroyed after it: the map never outlives the server
    // it asks.
    THttpTestServer server;
    // The three groups match digits only, in the order z, x, y; matches[0] would be the whole
    // path.
    server.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)", [](const httplib::Request& aReq, httplib::Response& aRes) {
        const QByteArray png =
            LabelledTile(std::stoi(aReq.matches[1]), std::stoi(aReq.matches[2]), std::stoi(aReq.matches[3]));
        aRes.set_content(png.toStdString(), "image/png");
    });
    // Drawn once and captured by value, as every overlay tile is the same picture.
    const QByteArray overlay = OverlayTile();
    server.Get(R"(/overlay/.*)", [overlay](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(overlay.toStdString(), "image/png");
    });
    server.Start();

    QWidget window;
    window.resize(1024, 700);
    auto* layout = new QVBoxLayout(&window);
    auto* map = new TECNativeMap(&window);
    auto* legend = new QLabel(&window);
    layout->addWidget(map, 1);
    layout->addWidget(legend);

    map->BeginUpdate();
    map->SetTileServer(TTileServer::tsOwnerDraw);
    map->TileServerInfo().Name = QStringLiteral("Demo");
    map->TileServerInfo().UrlTemplate = server.Url(QStringLiteral("/tiles/{z}/{x}/{y}.png"));
    const QString base = server.BaseUrl();
    TECOverlayTileLayer* layer = map->AddOverlayTileLayer(
        [base](int aX, int aY, int aZ) {
            // The callback receives x, y, z but the path is z/x/y, so the arguments are reordered:
            // x=4, y=2, z=3 gives /overlay/3/4/2. The server accepts anything under /overlay/, so
            // a wrong order here would not show in the picture.
            return base + QStringLiteral("/overlay/%1/%2/%3").arg(aZ).arg(aX).arg(aY);
        },
        QStringLiteral("Circles"), 18, 0);
    layer->SetOpacity(0.5);
    map->setCenter(52.37, 4.89);
    map->SetZoomF(3.5);
    map->SetRotationAngle(20);
    map->EndUpdate();
    map->SetActive(true);

    // Bound to the map and declared after the window, so it is destroyed while the map still
    // exists.
    TECMapShapes shapes(map);
    TECShapes* demo = shapes.Group(QStringLiteral("demo"));
    demo->Markers().Labels().Visible = true;
    QImage boat(24, 24, QImage::Format_ARGB32_Premultiplied);
    boat.fill(Qt::transparent);
    {
        // The inner block ends this painter before the image is handed to a marker.
        QPainter painter(&boat);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 200, 0));
        painter.drawPolygon(QPolygonF({QPointF(12, 1), QPointF(20, 22), QPointF(12, 17), QPointF(4, 22)}));
    }
    const struct {
        double Lat, Lng;
        TECStyleIcon Style;
        int Angle;
        bool Picture;
        const char* Name;
    } markers[] = {{52.37, 4.89, TECStyleIcon::si3D, 0, false, "Amsterdam"},
                   {51.5, -0.12, TECStyleIcon::siDirection, 60, false, "London"},
                   {48.85, 2.35, TECStyleIcon::siSquare, 0, false, "Paris"},
                   {55.7, 12.6, TECStyleIcon::si3D, 45, true, "Kopenhagen"},
                   {59.3, 18.1, TECStyleIcon::siText, 0, false, "Stockholm"}};
    for (const auto& m : markers) {
        TECShapeMarker* marker = demo->Markers().Add(m.Lat, m.Lng);
        marker->SetDescription(QString::fromLatin1(m.Name));
        marker->setStyleIcon(m.Style);
        marker->setAngle(m.Angle);
        // The text style gets a wider box than the symbols. The picture branch below then replaces
        // both sizes with 24, the boat image's own size.
        marker->setWidth(m.Style == TECStyleIcon::siText ? 80 : 20);
        marker->setHeight(20);
        if (m.Picture) {
            marker->SetGraphic(boat);
            marker->setWidth(24);
            marker->setHeight(24);
            marker->SetRotation(true);
        }
    }
    TECShapePOI* star = demo->Pois().AddPoi(47.4, 8.5);
    star->SetPOIShape(TPOIShape::poiStar);
    star->setWidth(28);
    star->setHeight(28);
    star->SetColor(0xFF8E24AA);
    TECShapeLine* route = demo->Lines().AddLine();
    // Only the first pair names its type; the type is deduced from it and the other braces follow.
    // The points are the marker positions of London, Amsterdam, Kopenhagen and Stockholm, and
    // their order sets the way the line runs.
    for (const auto& p : {std::pair{51.5, -0.12}, {52.37, 4.89}, {55.7, 12.6}, {59.3, 18.1}})
        route->Add(p.first, p.second);
    route->SetColor(0xFF0050C0);
    route->SetWeight(4);
    route->SetPenStyle(TPenStyle::psDash);
    route->ShowDirection = true;
    TECShapePolygone* area = demo->AddPolygone();
    for (const auto& p : {std::pair{54.0, 3.0}, {56.5, 3.0}, {57.5, 7.5}, {54.5, 8.0}})
        area->Add(p.first, p.second);
    area->FillColor = 0xFF00A060;
    area->FillOpacity = 40;
    area->SetBorderColor(0xFF006030);
    area->SetBorderSize(2);
    TECShapes* harbours = shapes.Group(QStringLiteral("harbours"));
    harbours->setClusterable(true);
    // Lays out a grid of 8 latitudes by 5 longitudes: i = 13 gives 44 + 5 * 0.3 = 45.5 and 8 + 1 *
    // 0.4 = 8.4.
    for (int i = 0; i < 40; ++i)
        harbours->Markers().Add(44 + (i % 8) * 0.3, 8 + (i / 8) * 0.4)->setStyleIcon(TECStyleIcon::siFlat);

    TECNativeScaleMap scale;
    // Set before SetMap, so a change reported while attaching would already reach the legend.
    scale.OnChange = [&](TECNativeScaleMap* aScale) {
        legend->setText(QStringLiteral("Zoom %1   %2 (%3 px)   %4 (%5 px)")
                            .arg(map->ZoomF())
                            .arg(aScale->Text(TMeasureSystem::msMetric))
                            .arg(aScale->Width(TMeasureSystem::msMetric))
                            .arg(aScale->Text(TMeasureSystem::msNautical))
                            .arg(aScale->Width(TMeasureSystem::msNautical)));
    };
    scale.SetMap(map);
    window.show();

    // Stays 1 when the tiles do not settle in time or the picture cannot be saved.
    int result = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!map->TilesSettled())
            return;
        // Stopped first, otherwise the next tick would save the picture again during the hold.
        poll.stop();
        result = window.grab().save(output) ? 0 : 1;
        QTimer::singleShot(std::max(0, hold), &app, &QApplication::quit);
    });
    poll.start(100);
    // Upper limit in case the tiles never settle. The hold is added so that it is not cut short:
    // with 5000 the limit is 35 seconds, and tiles settled after 2 seconds end the program at
    // about 7.
    QTimer::singleShot(30000 + std::max(0, hold), &app, &QApplication::quit);
    app.exec();
    // Called while the map and the server are both still alive.
    map->ClearTileThreads();
    return result;
}
