// The map settings page opened over a full tile buffer: 100,000 cached tiles in the
// tile-cache folder, as a season of sailing leaves it. Measured: the main thread's time from
// creating the page to its first paint, with the shipped settings (the buffer is sized on a
// pool thread and shown when that answer arrives). The target is at most 100 ms.

#include "BenchMain.h"
#include "uAreaCatalog.h"
#include "uFrameSettings_map.h"
#include "uIniFile.h"
#include "uMapSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

namespace {

constexpr int cTiles = 100000;

// Made once: <server>/<zoom>/<x>/<y>.png, 100 tiles a column.
const QString& TileCache() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        const QByteArray tile(700, 'p');
        for (int i = 0; i < cTiles; ++i) {
            const QString folder = dir.filePath(QStringLiteral("OpenStreetMap/14/%1").arg(8400 + i / 100));
            if (i % 100 == 0)
                QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/%1.png").arg(5300 + i % 100));
            if (file.open(QIODevice::WriteOnly))
                file.write(tile);
        }
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

void BM_MapPageShow(benchmark::State& state) {
    const QString cache = TileCache();
    QTemporaryDir work;
    TLocalAreaCatalog::InstallFactory();
    TIniFile ini(work.filePath(QStringLiteral("main.ini")));
    TMapSettings settings(&ini);
    settings.LocalAreaCatalog()->LoadFromFile(work.filePath(QStringLiteral("LocalAreaCatalog.area")));
    for (auto _ : state) {
        auto page = std::make_unique<TFrameSettings_Map>();
        page->SetTileCacheDir(cache);
        page->resize(480, 900);
        page->SetMapSettings(&settings);
        page->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(page.get());
        state.PauseTiming();
        // The buffer's size arrives later; the page closes only after it, as a user would.
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapPageShow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
