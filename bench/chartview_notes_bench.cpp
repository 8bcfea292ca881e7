// A user layer of 10,000 notes put on the chart as one marker group (what showing the layer
// does): the group, one marker per note with its link back, the cluster settings. The frame
// is the program's map frame on a chart that asks no server. Target: 500 ms.

#include "BenchMain.h"
#include "TestSupport.h"
#include "uECMapShapes.h"
#include "uECShapes.h"
#include "uFrameMap.h"
#include "uFrameMapNotes.h"
#include "uNoteCollection.h"
#include "uNotes.h"
#include "uSettingsObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

void BM_LoadUserLayer10k(benchmark::State& state) {
    TTempDir dir;
    dir.Write("main.ini", "[general]\n");
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    {
        TFrameMap frame;
        frame.resize(1280, 800);
        frame.Initialize();
        frame.show();
        TUserLayer layer;
        layer.SetName(QStringLiteral("Ligplaatsen"));
        layer.SaveAfterChange = false;
        for (int i = 0; i < 10000; ++i) {
            TNote* note = layer.Add();
            note->SetTitle(QStringLiteral("Ligplaats %1").arg(i));
            note->SetPosition(51 + (i % 100) * 0.02, 3.5 + (i / 100) * 0.03);
        }
        for (auto _ : state) {
            benchmark::DoNotOptimize(frame.Notes().LoadNotesToGroup(&layer));
            state.PauseTiming();
            frame.Notes().RemoveNoteCollectionFromMap(&layer);
            QApplication::processEvents();
            state.ResumeTiming();
        }
    }
    delete Settings;
    Settings = nullptr;
}
BENCHMARK(BM_LoadUserLayer10k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
