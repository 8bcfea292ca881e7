// The AIS windows in a busy area: 1,000 targets with the target list and 20 cards open, each
// target reporting once a second and the own ship's fix once a second (which changes every
// target's distance). Measured: the main thread's work per report (the registry merging it and
// telling the list and the cards, with the fix's share counted in), and opening the list on
// the 1,000 targets.

#include "BenchMain.h"
#include "uAISManager.h"
#include "uFrameFloat_AISDetails.h"
#include "uFrameFloat_AISTargets.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

constexpr int cTargets = 1000;
constexpr int cCards = 20;

TTarget Report(int aIndex, double aLat, double aLng) {
    TTarget record;
    record.mmsi = 244100000 + aIndex;
    record.MessageType = 1;
    record.NavStatus = TNavStatus::nsUsingEngine;
    record.lat = aLat;
    record.long_ = aLng;
    record.latavail = record.longavail = true;
    record.speed = 6;
    record.speedavail = true;
    record.course = aIndex % 360;
    record.courseavail = true;
    return record;
}

struct TBusyArea {
    TBusyArea() {
        Host.resize(1600, 1000);
        for (int i = 0; i < cTargets; ++i)
            Registry.Add(Report(i, 52.0 + (i % 40) * 0.01, 4.0 + (i / 40) * 0.01))
                ->SetVesselName(QStringLiteral("VESSEL %1").arg(i));
        Registry.SetShipPosition(52.2, 4.1);
    }
    TFrameFloat_AISTargets* OpenList() {
        auto* list = TFrameFloatCustom::Create<TFrameFloat_AISTargets>(
            &Host, QStringLiteral("FrameFloat_AISTargets_b"), Dir.filePath(QStringLiteral("qfmx.ini")));
        list->SetTargets(&Registry.Targets());
        list->Subscribe(&Registry);
        list->show();
        return list;
    }

    QTemporaryDir Dir;
    QWidget Host;
    TAISManager Registry;
};

void BM_ReportWithListAndCardsOpen(benchmark::State& aState) {
    TBusyArea area;
    std::unique_ptr<TFrameFloat_AISTargets> list(area.OpenList());
    std::vector<std::unique_ptr<TFrameFloat_AISDetails>> cards;
    for (int i = 0; i < cCards; ++i) {
        cards.emplace_back(TFrameFloatCustom::Create<TFrameFloat_AISDetails>(
            &area.Host, QStringLiteral("FrameFloat_AISDetails_b"),
            area.Dir.filePath(QStringLiteral("qfmx.ini"))));
        cards.back()->SetTargets({area.Registry.Targets()[i * (cTargets / cCards)]});
        cards.back()->Subscribe(&area.Registry);
        cards.back()->show();
    }
    list->DisplayTarget(area.Registry.Targets()[0]);
    QApplication::processEvents();
    int next = 0;
    double drift = 0;
    for (auto _ : aState) {
        // A second of traffic: every target once and one fix, which moves every distance.
        if (next == 0) {
            drift += 0.0001;
            area.Registry.SetShipPosition(52.2 + drift, 4.1);
        }
        const int i = next;
        area.Registry.Add(Report(i, 52.0 + (i % 40) * 0.01 + drift, 4.0 + (i / 40) * 0.01));
        next = (next + 1) % cTargets;
    }
    QApplication::processEvents();
    aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_ReportWithListAndCardsOpen)->Unit(benchmark::kMicrosecond);

void BM_OpenListOn1000Targets(benchmark::State& aState) {
    TBusyArea area;
    for (auto _ : aState) {
        std::unique_ptr<TFrameFloat_AISTargets> list(area.OpenList());
        QApplication::processEvents();
        benchmark::DoNotOptimize(list.get());
    }
}
BENCHMARK(BM_OpenListOn1000Targets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
