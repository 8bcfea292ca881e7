// The AIS log viewer on a busy channel, as the program ships it: 10,000 entries kept (the
// largest retention) from 250 stations, every group of the grouped log expanded, both tabs
// built, the window shown. Measured: the main thread's time for one arrival (decoding, the
// log, both lists and the repaint it causes), with the grouped log's coalesced rebuild made
// every 25th arrival, as its timer does at 100 arrivals a second. Reported as the median and
// the longest arrival, with the grouped tab shown (Arg 1) or the chronological one (Arg 0).

#include "BenchMain.h"
#include "uRWO_AIS_Monitor.h"

#include "uAISLogRowView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTabWidget>

#include <algorithm>
#include <vector>

namespace {

constexpr int cKept = 10000;
constexpr int cStations = 250;
constexpr int cArrivalsPerFlush = 25; // 100 a second against a 250 ms coalescing interval

void Arrive(TFormAISLogViewer& aViewer, int aIndex) {
    const int type = aIndex % 5 == 0 ? 5 : (aIndex % 3 == 0 ? 18 : 1);
    const std::int32_t mmsi = 244100000 + aIndex % cStations;
    const QString key = QStringLiteral("ais_%1_%2").arg(type).arg(aIndex % 7 == 0 ? "vdo" : "vdm");
    TValue value;
    if (type == 1) {
        TAISMsg_1 m{};
        m.userid = mmsi;
        m.latitude = 52 * 600000 + aIndex;
        m.longitude = 5 * 600000;
        m.cog = aIndex % 3600;
        m.sog = 60;
        m.true_heading = 90;
        value = TValue::From(m);
    } else if (type == 18) {
        TAISMsg_18 m{};
        m.userid = mmsi;
        value = TValue::From(m);
    } else {
        TAISMsg_5 m{};
        m.userid = mmsi;
        std::memcpy(m.name, "RIJNVAART 7@@@@@@@@@", 20);
        std::memcpy(m.dest, "ROTTERDAM", 9);
        value = TValue::From(m);
    }
    aViewer.Subscriber().UpdateData(key, 1, value, 45000 + aIndex / 86400.0);
}

void BM_AISLogArrival(benchmark::State& state) {
    TFormAISLogViewer viewer(nullptr, nullptr);
    viewer.resize(1400, 900);
    viewer.fCmbRetention->setCurrentIndex(2);
    viewer.show();
    int next = 0;
    for (; next < cKept; ++next)
        Arrive(viewer, next);
    viewer.fTabs->setCurrentIndex(1);
    viewer._BtnExpandAllGroupedClick();
    viewer.fTabs->setCurrentIndex(static_cast<int>(state.range(0)));
    QApplication::processEvents();

    std::vector<double> times;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        Arrive(viewer, next++);
        if (next % cArrivalsPerFlush == 0)
            viewer.Model().GroupedList().FlushPending();
        QApplication::processEvents();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["grouped_rows"] = viewer.fListGroupedLog->RowCount();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AISLogArrival)->Arg(0)->Arg(1)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
