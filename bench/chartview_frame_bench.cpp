// Frame time of the map frame at 1920 × 1080 with the base chart and one overlay at half
// opacity, set up from overlay definitions as the program does, while the view animates: each
// frame pans a little and turns the chart by one degree, with the own ship and its course
// vector on the chart, the scale bar following, and every control over the chart shown: the
// bottom strip with its buttons, the right column with the trip-record button, and the
// rotation dial. Every tile is in memory (the tile
// addresses point at a closed local port), so what is measured is the frame, not the network.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uFrameMap.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPainter>

namespace {

QImage Tile(QRgb aColour, bool aAlpha) {
    QImage image(256, 256, aAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(QColor::fromRgba(aColour));
    QPainter painter(&image);
    painter.setPen(QColor(0, 0, 0, 160));
    for (int i = 0; i < 256; i += 32)
        painter.drawLine(0, i, 255, 255 - i);
    return image;
}

void WriteOverlay(const QString& aFile, const QString& aName, const QString& aMask, TOverlayType aType) {
    TOverlay overlay;
    overlay.SetName(aName);
    overlay.SetTileServerType(QStringLiteral("tsOwnerDraw"));
    overlay.SetURLMask(aMask);
    overlay.SetOverlayType(aType);
    overlay.SetVisible(true);
    overlay.SetOpacity(aType == TOverlayType::otOverlay ? 0.5 : 1);
    overlay.SetIsDefaultTileServer(aType == TOverlayType::otMap);
    overlay.SetMinZoom(0);
    overlay.SetMaxZoom(18);
    overlay.SaveToFile(aFile);
}

} // namespace

// First argument 1: pan and turn; 0: pan only (to tell the cost of the turned drawing).
// Second argument 1: the own ship with its vector on the chart and the dial shown; 0: the bare
// chart.
static void BM_FrameMap1920x1080_PanAndTurn(benchmark::State& state) {
    const bool turn = state.range(0) != 0;
    const bool ship = state.range(1) != 0;
    TTempDir dir;
    QDir().mkpath(dir.File("overlays"));
    WriteOverlay(dir.File("overlays/base.txt"), "Base", "http://127.0.0.1:9/%d/%d/%d.png",
                 TOverlayType::otMap);
    WriteOverlay(dir.File("overlays/marks.txt"), "Marks", "http://127.0.0.1:9/o/%d/%d/%d.png",
                 TOverlayType::otOverlay);
    dir.Write("main.ini", ("[Overlays]\nRootDir=" + dir.File("overlays") + "\n").toUtf8());
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    {
        TFrameMap frame;
        frame.resize(1920, 1080);
        frame.Initialize();
        frame.InitializeOverlays();
        frame.ShowMap(false);
        TECNativeMap& map = *frame.Map;
        map.SetMemoryCacheSize(2000);
        map.setCenter(52.1, 4.3);
        map.SetZoom(12);
        map.SetRotationAngle(45); // the widest cover, so every angle finds its tiles in memory
        QCoreApplication::processEvents();
        const QImage base = Tile(qRgb(170, 200, 230), false), overlay = Tile(qRgba(128, 0, 0, 128), true);
        TECOverlayTileLayer* layer = map.OverlayTileLayers().Item(0);
        for (const TTileKey& key : VisibleTiles(map.View(), map.BaseLayerId(), 12, 3))
            map.MemoryCache().Insert(key, base);
        for (const TTileKey& key : VisibleTiles(map.View(), layer->Id(), 12, 3))
            map.MemoryCache().Insert(key, overlay);
        map.SetRotationAngle(0);
        if (ship) {
            Settings->MyShip()->SetShowVector(true);
            Settings->MyShip()->SetVectorLengthMeter(2000);
            frame.SetOwnShipFix({true, true, 52.1, 4.3, 45, true});
            frame.ShowRotateMapDial();
        }
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        int step = 0;
        for (auto _ : state) {
            const int direction = (step / 20) % 2 == 0 ? 1 : -1; // back and forth within the filled tiles
            const TLatLng next = map.ControlToLatLng({960.0 + 3 * direction, 540.0});
            map.setCenter(next.Latitude, next.Longitude);
            if (turn)
                frame.MapRotate(static_cast<double>((step % 40) - 20), false);
            ++step;
            QCoreApplication::processEvents(); // the turn's tile look and events
            frame.render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }
        state.SetItemsProcessed(state.iterations());
    }
    delete Settings;
    Settings = nullptr;
}
BENCHMARK(BM_FrameMap1920x1080_PanAndTurn)
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
