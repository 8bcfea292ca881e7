// The AIS windows in a busy area: 1,000 targets with the target list and 20 cards open, each
// target reporting once a second and the own ship's fix once a second (which changes every
// target's distance). Measured: the main thread's work per report (the registry merging it and
// telling the list and the cards, with the fix's share counted in), and opening the list on
// the 1,000 targets; and a click on a target in the list of a very busy area of 20,000 targets
// until the window has shown its card (target ≤ 100 ms).

#include "BenchMain.h"
#include "uAISManager.h"
#include "uFrameFloat_AISDetails.h"
#include "uFrameFloat_AISTargets.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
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
    explicit TBusyArea(int aTargets = cTargets) {
        Host.resize(1600, 1000);
        for (int i = 0; i < aTargets; ++i)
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

void Click(QWidget* aViewport, QPoint aAt) {
    QMouseEvent press(QEvent::MouseButtonPress, aAt, aViewport->mapToGlobal(aAt), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(aViewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, aAt, aViewport->mapToGlobal(aAt), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(aViewport, &release);
}

// The clicks a user makes in the list window, each until the window has repainted: a target
// (its card shows; Arg 0), the sort order (alphabetical and by distance in turn; Arg 1) and the
// filter of moving ships (on and off in turn; Arg 2).
void BM_ClickInListOf20000Targets(benchmark::State& aState) {
    TBusyArea area(20000);
    std::unique_ptr<TFrameFloat_AISTargets> list(area.OpenList());
    list->resize(600, 800);
    QApplication::processEvents();
    QListWidget* items = list->findChild<QListWidget*>();
    if (!items || items->count() < 3) {
        aState.SkipWithError("no target list");
        return;
    }
    bool odd = false;
    for (auto _ : aState) {
        switch (aState.range(0)) {
        case 0:
            Click(items->viewport(), items->visualItemRect(items->item(odd ? 1 : 2)).center());
            break;
        case 1:
            (odd ? list->rbSortAZ : list->rbSortDistance)->click();
            break;
        default:
            list->cbMovingOnly->click();
            break;
        }
        odd = !odd;
        list->repaint();
        QApplication::processEvents();
    }
    aState.counters["targets"] = items->count();
}
BENCHMARK(BM_ClickInListOf20000Targets)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
