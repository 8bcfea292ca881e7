// The own ship as the program ships it, on a map frame with 500 AIS targets in view: one fix a
// second handed to the frame (the marker and vector move, every target's distance to the ship
// is recomputed, the chart re-centres when asked, an active recording track takes the point),
// and the frame drawn with the ship on. Measured: the main thread's time per fix and the frame.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uAISManager.h"
#include "uFrameMap.h"
#include "uMyShip.h"
#include "uRWO_Ship.h"
#include "uSettingsObject.h"
#include "uTrack.h"
#include "uTracks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>

#include <memory>
#include <random>

namespace {

constexpr int cTargets = 500;
constexpr double cLat = 52.6, cLng = 5.3;

TTarget Report(int aIndex, double aLat, double aLng, double aCourse) {
    TTarget record;
    record.mmsi = 244100000 + aIndex;
    record.MessageType = 1;
    record.NavStatus = TNavStatus::nsUsingEngine;
    record.lat = aLat;
    record.long_ = aLng;
    record.latavail = record.longavail = true;
    record.speed = 6;
    record.speedavail = true;
    record.course = aCourse;
    record.courseavail = true;
    return record;
}

struct TVoyage {
    TVoyage() {
        fDir.Write("main.ini", "[general]\n");
        QDir().mkpath(fDir.File("tracks"));
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->Tracks()->SetRootDir(fDir.File("tracks"));
        AISManager = &Registry;
        RWOShip = TRWOShip::Create(nullptr);
        Frame = std::make_unique<TFrameMap>();
        Frame->resize(1920, 1080);
        Frame->Initialize();
        Frame->ShowMap(false);
        Frame->show();
        Frame->Map->setCenter(cLat, cLng);
        Frame->Map->SetZoom(15);
        Frame->Map->SetBoundingBox(85, 180, -85, -180);
        std::mt19937 random(7);
        const TLatLng topLeft = Frame->Map->ControlToLatLng({20, 20});
        const TLatLng bottomRight = Frame->Map->ControlToLatLng({1900, 1060});
        std::uniform_real_distribution<double> lat(bottomRight.Latitude, topLeft.Latitude);
        std::uniform_real_distribution<double> lng(topLeft.Longitude, bottomRight.Longitude);
        for (int i = 0; i < cTargets; ++i)
            Registry.Add(Report(i, lat(random), lng(random), 90));
        Track = Settings->Tracks()->Add();
        Track->SetRecordingEnabled(true);
        Track->SetRecordingInterval(0);
        Track->Start();
        Settings->Tracks()->MarkTrackActive(Track);
        Frame->ShipShow();
        QCoreApplication::processEvents();
    }
    ~TVoyage() {
        Settings->Tracks()->MarkTrackInactive(Track);
        Frame.reset();
        Registry.UnSubscribeAll();
        Registry.Clear();
        AISManager = nullptr;
        RWOShip.reset();
        delete Settings;
        Settings = nullptr;
    }
    TTempDir fDir;
    TAISManager Registry;
    std::unique_ptr<TFrameMap> Frame;
    TTrack* Track = nullptr;
};

} // namespace

static void BM_OneFixWithTheShipOn(benchmark::State& state) {
    TVoyage voyage;
    double lat = cLat, lng = cLng, time = 46000;
    for (auto _ : state) {
        lat += 0.00001;
        lng += 0.00001;
        time += 1.0 / 86400;
        voyage.Frame->GPSChange(time, lat, lng, 6, 45, 45);
        // The track may grow for a long voyage, but one measured second holds one fix.
        if (voyage.Track->TrackPoints()->Count() > 3600) {
            state.PauseTiming();
            voyage.Track->ClearTrack();
            voyage.Track->Start();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneFixWithTheShipOn)->Unit(benchmark::kMicrosecond);

static void BM_FrameWithTheShipAndAIS1920x1080(benchmark::State& state) {
    TVoyage voyage;
    voyage.Frame->GPSChange(46000, cLat, cLng, 6, 45, 45);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        voyage.Frame->Map->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FrameWithTheShipAndAIS1920x1080)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
