// A settings file far larger than any real one (50 MB: a million short keys in two thousand
// sections, and some long values as the long-value helper stores them), loaded and saved as
// the settings do. Reports the time, the peak resident memory each step added and that peak
// as a multiple of the file's size.

#include "TestSupport.h"
#include "uIniFile.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

QString WriteLargeIni() {
    static TTempDir dir;
    static QString written;
    if (!written.isEmpty())
        return written;
    const QString file = dir.File("large.ini");
    QByteArray text;
    text.reserve(52 * 1024 * 1024);
    for (int s = 0; text.size() < 50 * 1024 * 1024; ++s) {
        text += "[Section" + QByteArray::number(s) + "]\n";
        for (int k = 0; k < 500; ++k)
            text += "KeyName" + QByteArray::number(k) + "=value text of a setting " +
                    QByteArray::number(s * k) + "\n";
        if (s % 100 == 0)
            text += "LongValue=" + QByteArray(64 * 1024, 'v') + "\n";
    }
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(text);
    written = file;
    return file;
}

double FileMiB(const QString& aFile) {
    return static_cast<double>(QFile(aFile).size()) / (1024.0 * 1024.0);
}

void BM_LoadLargeIni(benchmark::State& state) {
    const QString file = WriteLargeIni();
    double growth = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = ProcessStatusMiB("VmRSS");
        ResetPeakMemory();
        TIniFile ini(file);
        benchmark::DoNotOptimize(ini.ReadString("Section7", "KeyName3", ""));
        growth = ProcessStatusMiB("VmHWM") - before;
    }
    state.counters["file_MiB"] = FileMiB(file);
    state.counters["load_peak_growth_MiB"] = growth;
    state.counters["peak_per_file_size"] = growth / FileMiB(file);
}

void BM_SaveLargeIni(benchmark::State& state) {
    const QString file = WriteLargeIni();
    double growth = 0;
    TIniFile ini(file);
    int round = 0;
    for (auto _ : state) {
        ini.WriteInteger("Section7", "KeyName3", ++round);
        malloc_trim(0);
        const double before = ProcessStatusMiB("VmRSS");
        ResetPeakMemory();
        ini.UpdateFile();
        growth = ProcessStatusMiB("VmHWM") - before;
    }
    state.counters["save_peak_growth_MiB"] = growth;
    state.counters["save_peak_per_file_size"] = growth / FileMiB(file);
}

} // namespace

BENCHMARK(BM_LoadLargeIni)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveLargeIni)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
