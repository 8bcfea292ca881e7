#pragma once

// The main of a benchmark program that needs an application object, on the offscreen platform
// unless another one is named, so that every benchmark runs without a display:
//   int main(int argc, char** argv) { return RunBenchmarks<QApplication>(argc, argv); }

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

template <class TApplication> int RunBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
