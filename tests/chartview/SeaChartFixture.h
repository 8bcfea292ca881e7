#pragma once

// What the map-frame tests and demos share: a chart of plain sea (tests) or of tiles coloured by
// their numbers (demos) served by a loopback tile server and written as the one overlay of a
// settings file, and mouse events sent straight to a widget.

#include "MapTestSupport.h"
#include "TestSupport.h"
#include "uFrameMap.h"
#include "uOverlays.h"

#include <QCoreApplication>
#include <QDir>
#include <QMouseEvent>
#include <QWidget>

#include <optional>
#include <string>

inline constexpr QRgb cSeaChartColour = qRgb(170, 200, 230);

struct TSeaChartBounds {
    double NELat, NELng, SWLat, SWLng;
};

// Serves every tile as plain sea and writes "main.ini" with its overlay folder and, when asked,
// a layers folder ("layers").
inline void WriteSeaChart(TTempDir& aDir, THttpTestServer& aServer, std::optional<TSeaChartBounds> aBounds,
                          bool aWithLayers) {
    aServer.Get(R"(/(\d+)/(\d+)/(\d+)\.png)", [png = SolidTilePng(cSeaChartColour).toStdString()](
                                                  const httplib::Request&, httplib::Response& aRes) {
        aRes.set_content(png, "image/png");
    });
    aServer.Start();
    QDir().mkpath(aDir.File("overlays"));
    if (aWithLayers)
        QDir().mkpath(aDir.File("layers"));
    TOverlay overlay;
    overlay.SetName(QStringLiteral("Sea"));
    overlay.SetDisplayName(QStringLiteral("Sea"));
    overlay.SetTileServerType(QStringLiteral("tsOwnerDraw"));
    overlay.SetURLMask(aServer.BaseUrl() + "/%d/%d/%d.png");
    overlay.SetOverlayType(TOverlayType::otMap);
    overlay.SetIsDefaultTileServer(true);
    overlay.SetMinZoom(0);
    overlay.SetMaxZoom(18);
    if (aBounds) {
        overlay.SetBounds_NELat(aBounds->NELat);
        overlay.SetBounds_NELng(aBounds->NELng);
        overlay.SetBounds_SWLat(aBounds->SWLat);
        overlay.SetBounds_SWLng(aBounds->SWLng);
    }
    overlay.SaveToFile(aDir.File("overlays/Sea.txt"));
    QString ini = "[Overlays]\nRootDir=" + aDir.File("overlays") + "\n";
    if (aWithLayers)
        ini += "[layers]\nRootDir=" + aDir.File("layers") + "\n";
    aDir.Write("main.ini", ini.toUtf8());
}

// The demos' chart: every tile in its own colour, so a picture shows where each one lies. Serves
// it under "/a/" and writes it as "overlays/a.txt" (and makes "layers" when asked); the caller
// writes its own "main.ini".
inline void WriteDemoChart(TTempDir& aDir, THttpTestServer& aServer, bool aWithLayers) {
    aServer.Get(R"(/a/(\d+)/(\d+)/(\d+)\.png)", [](const httplib::Request& aReq, httplib::Response& aRes) {
        const int z = std::stoi(aReq.matches[1]), x = std::stoi(aReq.matches[2]),
                  y = std::stoi(aReq.matches[3]);
        aRes.set_content(SolidTilePng(TileColour(z, x, y)).toStdString(), "image/png");
    });
    aServer.Start();
    QDir().mkpath(aDir.File("overlays"));
    if (aWithLayers)
        QDir().mkpath(aDir.File("layers"));
    TOverlay overlay;
    overlay.SetName(QStringLiteral("Demo chart"));
    overlay.SetDisplayName(QStringLiteral("Demo chart"));
    overlay.SetTileServerType(QStringLiteral("tsOwnerDraw"));
    overlay.SetURLMask(aServer.BaseUrl() + "/a/%d/%d/%d.png");
    overlay.SetOverlayType(TOverlayType::otMap);
    overlay.SetIsDefaultTileServer(true);
    overlay.SetMinZoom(0);
    overlay.SetMaxZoom(18);
    overlay.SaveToFile(aDir.File("overlays/a.txt"));
}

// A frame as the program brings it up on the settings in force: initialised, its chart sources
// read, the map shown (zooms unanimated) at this view, the frame on screen.
inline std::unique_ptr<TFrameMap> MakeShownFrame(QSize aSize, double aLat, double aLng, int aZoom) {
    auto frame = std::make_unique<TFrameMap>();
    frame->resize(aSize);
    frame->Map->SetZoomAnimation(false);
    frame->Initialize();
    frame->InitializeOverlays();
    frame->ShowMap(false);
    frame->show();
    frame->Map->setCenter(aLat, aLng);
    frame->Map->SetZoom(aZoom);
    return frame;
}

inline void Mouse(QWidget* aTarget, QEvent::Type aType, QPointF aAt, Qt::MouseButtons aButtons) {
    QMouseEvent event(aType, aAt, aTarget->mapToGlobal(aAt), Qt::LeftButton, aButtons, Qt::NoModifier);
    QCoreApplication::sendEvent(aTarget, &event);
}
