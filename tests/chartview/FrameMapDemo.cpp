// Shows the map frame against loopback tile servers: labelled tiles (z/x/y) as the base chart
// from the overlay definitions, a half-transparent overlay of circles, the view turned by the
// dial after a pan and a zoom step, the own ship with its course vector, the scale bar and
// the measuring tool. Saves what the window shows to the file named on the
// command line (default framemapdemo.png); a second argument 1 picks the second base chart
// through the map-type chooser first. A third argument "controls" then opens the chart's popup
// menu and saves the whole screen (with the menu) as <output>-popup.png, makes the window
// smaller, switches the distance unit to kilometres, measures a leg and saves
// <output>-small.png.

#include "MapTestSupport.h"
#include "uFrameMap.h"
#include "uGeneralSettings.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDial>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

QByteArray LabelledTile(int aZ, int aX, int aY, QRgb aColour) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(aColour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(0, 0, 255, 255);
    painter.setFont(QFont(QStringLiteral("Sans"), 20));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(aZ).arg(aX).arg(aY));
    painter.end();
    return PngOf(image);
}

QByteArray OverlayTile() {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 200), 6));
    painter.drawEllipse(QPointF(128, 128), 60, 60);
    painter.end();
    return PngOf(image);
}

void WriteOverlay(const QString& aFile, const QString& aName, const QString& aMask, TOverlayType aType,
                  bool aDefault, double aOpacity, const QString& aCopyright) {
    TOverlay overlay;
    overlay.SetName(aName);
    overlay.SetDisplayName(aName);
    overlay.SetDescription(QStringLiteral("Demo"));
    overlay.SetTileServerType(QStringLiteral("tsOwnerDraw"));
    overlay.SetURLMask(aMask);
    overlay.SetOverlayType(aType);
    overlay.SetVisible(aType == TOverlayType::otOverlay);
    overlay.SetOpacity(aOpacity);
    overlay.SetIsDefaultTileServer(aDefault);
    overlay.SetCopyright(aCopyright);
    overlay.SetMinZoom(0);
    overlay.SetMaxZoom(18);
    overlay.SaveToFile(aFile);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString output = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("framemapdemo.png");
    const bool second = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("1");
    const bool controls = argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("controls");

    THttpTestServer server;
    server.Get(R"(/a/(\d+)/(\d+)/(\d+)\.png)", [](const httplib::Request& aReq, httplib::Response& aRes) {
        const int z = std::stoi(aReq.matches[1]), x = std::stoi(aReq.matches[2]),
                  y = std::stoi(aReq.matches[3]);
        aRes.set_content(LabelledTile(z, x, y, TileColour(z, x, y)).toStdString(), "image/png");
    });
    server.Get(R"(/b/(\d+)/(\d+)/(\d+)\.png)", [](const httplib::Request& aReq, httplib::Response& aRes) {
        const int z = std::stoi(aReq.matches[1]), x = std::stoi(aReq.matches[2]),
                  y = std::stoi(aReq.matches[3]);
        aRes.set_content(LabelledTile(z, x, y, qRgb(230, 210, 170)).toStdString(), "image/png");
    });
    const QByteArray overlay = OverlayTile();
    server.Get(R"(/o/.*)", [overlay](const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(overlay.toStdString(), "image/png");
    });
    server.Start();

    TTempDir dir;
    QDir().mkpath(dir.File("overlays"));
    WriteOverlay(dir.File("overlays/a.txt"), "Demo chart", server.BaseUrl() + "/a/%d/%d/%d.png",
                 TOverlayType::otMap, true, 1, "(c) Demo chart");
    WriteOverlay(dir.File("overlays/b.txt"), "Sand chart", server.BaseUrl() + "/b/%d/%d/%d.png",
                 TOverlayType::otMap, false, 1, "(c) Sand chart");
    WriteOverlay(dir.File("overlays/c.txt"), "Circles", server.BaseUrl() + "/o/%d/%d/%d.png",
                 TOverlayType::otOverlay, false, 0.5, "(c) Circles");
    dir.Write("main.ini", ("[Overlays]\nRootDir=" + dir.File("overlays") + "\n").toUtf8());
    Settings = new TSettings(dir.File("main.ini"), nullptr);

    auto* frame = new TFrameMap();
    frame->resize(1024, 700);
    frame->CheckHostAsync = nullptr;
    frame->Initialize();
    frame->InitializeOverlays();
    frame->ShowMap(false);
    frame->Map->setCenter(52.37, 4.89);
    frame->Map->SetZoomF(3.5);
    frame->show();
    if (second) {
        frame->imgMapTypesClick();
        frame->lbMapTypesItemClick(frame->lbMapTypes->item(2));
    }
    // Pan, zoom and turn as a user would: a zoom step in, the chart moved, the dial turned.
    frame->ZoomIn();
    frame->Map->setCenter(50, 10);
    frame->Map->SetZoom(11);
    frame->ShowRotateMapDial();
    frame->arcDial->setValue(30);
    // The own ship a little off the centre, heading north-east, with a 2 km course vector.
    Settings->MyShip()->SetBoatAppearance(TBoatAppearance::baBoatOrange);
    Settings->MyShip()->SetShowVector(true);
    Settings->MyShip()->SetVectorLengthMeter(2000);
    Settings->MyShip()->SetKeepCentered(false);
    frame->SetOwnShipFix({true, true, 49.98, 9.97, 60, true});
    frame->actMeasureDistance->trigger();

    int result = 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!frame->Map->TilesSettled())
            return;
        poll.stop();
        result = frame->grab().save(output) ? 0 : 1;
        if (!controls) {
            QTimer::singleShot(0, &app, &QApplication::quit);
            return;
        }
        const QString stem = output.chopped(4);
        frame->MapMapRightClick(frame->Map->Latitude(), frame->Map->Longitude());
        QTimer::singleShot(500, [&, stem] {
            QApplication::primaryScreen()->grabWindow(0).save(stem + "-popup.png");
            frame->PopupMenu().popupMap->hide();
            frame->resize(760, 520);
            Settings->GeneralSettings()->SetUnitDistance(TUnitDistance::duKM);
            frame->UpdateUnitsAndFormats({TUnitAndFormat::uafDistanceUnit});
            for (QPointF at : {QPointF(200, 200), QPointF(420, 300)}) {
                const TLatLng point = frame->Map->ControlToLatLng(at);
                frame->MapMeasure().SetPoint(point.Latitude, point.Longitude);
            }
            QTimer::singleShot(500, [&, stem] {
                frame->grab().save(stem + "-small.png");
                QApplication::quit();
            });
        });
    });
    poll.start(100);
    QTimer::singleShot(30000, &app, &QApplication::quit);
    app.exec();
    delete frame;
    delete Settings;
    Settings = nullptr;
    return result;
}
