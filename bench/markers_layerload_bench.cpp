// Loading one marker layer of 50,000 markers onto a map through the layer loader, as the
// program does at start-up: the file read and parsed on the loader's worker, the markers made
// and styled on the main thread in slices with the shipped slice budget. The layer is styled
// like the program's own data layers: a z for its markers, a marker picture from the header,
// image anchors, clustering and labels.
//
// Targets: the whole load at most 0.5 s, and no slice of main-thread work longer than 50 ms
// ("longest_slice_ms"); the check of a downloaded layer no slower than the worker's read.

#include "BenchMain.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uLoadLayers_Async.h"
#include "uMarkerLayerFile.h"

#include "uFMX.Base64Utils.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <map>

namespace {

constexpr int cMarkers = 50000;

class TPlainMap : public TMarkerMap {
public:
    TECShapes* Group(const QString& aName) override {
        auto& group = fGroups[aName];
        if (!group)
            group = std::make_unique<TECShapes>(aName);
        return group.get();
    }
    TECShapes* FindGroup(const QString& aName) const override {
        const auto found = fGroups.find(aName);
        return found == fGroups.end() ? nullptr : found->second.get();
    }

private:
    std::map<QString, std::unique_ptr<TECShapes>> fGroups;
};

QByteArray LayerFile() {
    QImage picture(24, 32, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setBrush(QColor(20, 90, 200));
    painter.drawEllipse(2, 2, 20, 20);
    painter.end();
    QByteArray text =
        "Markers\r\n[GroupSettings]\r\nGroupType=LOCK\r\nCaption=NL=Sluizen|EN=Locks\r\n"
        "ZIndex=10\r\nVisible=True\r\nInitialVisible=True\r\nClickable=True\r\nEnabledHint=True\r\n"
        "[ClusterSettings]\r\nClusterable=True\r\nHasClusters=True\r\n"
        "[LabelSettings]\r\nHasLabels=True\r\nLabelType=2\r\nLabelProperty=Name\r\n"
        "[MarkerSettings]\r\nColor=$FF1E5AC8\r\nScale=0.5\r\n[ImageSettings]\r\nAnchorType=8\r\n"
        "[BitmapSettings]\r\n[StartBitmaps]=1\r\nGraphic0=";
    text += FMXBitmapToBase64(&picture).toLatin1();
    text += "\r\n[StartMarkers]\r\n";
    for (int i = 0; i < cMarkers; ++i) {
        const double lat = 50.8 + (i % 250) * 0.011, lng = 3.3 + (i / 250) * 0.019;
        text += QStringLiteral("name=Sluis %1;prop=Name:Sluis %1#13##10#Type:schutsluis#13##10#"
                               "Sluis_max_lengte:85#44#5;lat=%2;lng=%3;")
                    .arg(i)
                    .arg(lat, 0, 'f', 6)
                    .arg(lng, 0, 'f', 6)
                    .toUtf8();
        text += "\r\n";
    }
    return text;
}

// The layer written as "locks.txt" into aDir; its path.
QString WriteLayerFile(const QTemporaryDir& aDir) {
    const QString path = QDir(aDir.path()).filePath(QStringLiteral("locks.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(LayerFile());
    return path;
}

void BM_LoadLayer50k(benchmark::State& aState) {
    QTemporaryDir dir;
    WriteLayerFile(dir);
    TIniFile ini(QDir(dir.path()).filePath(QStringLiteral("Quillmere.ini")));
    double longest = 0, total = 0;
    for (auto _ : aState) {
        TLayers layers(&ini);
        layers.SetRootDir(dir.path() + u'/');
        auto map = std::make_unique<TPlainMap>();
        TLoadLayers_Async loader;
        QElapsedTimer timer;
        timer.start();
        const bool loaded = loader.LoadLayers(map.get(), &layers);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!loaded || layers.Layers().front()->Shapes()->Markers().Count() != cMarkers)
            aState.SkipWithError("the layer did not load");
        longest = std::max(longest, loader.LongestSliceMs());
        total = std::max(total, ms);
        aState.PauseTiming();
        map.reset();
        GroupSettingsList().Clear();
        aState.ResumeTiming();
    }
    aState.counters["longest_slice_ms"] = longest;
    aState.counters["slowest_load_ms"] = total;
    aState.SetItemsProcessed(aState.iterations() * cMarkers);
}
BENCHMARK(BM_LoadLayer50k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The worker's part alone: reading, decoding and parsing the file into records.
void BM_ReadLayer50k(benchmark::State& aState) {
    QTemporaryDir dir;
    const QString path = WriteLayerFile(dir);
    for (auto _ : aState) {
        const std::shared_ptr<TMarkerLayerData> data = ReadMarkerLayer(path);
        if (static_cast<int>(data->Markers.size()) != cMarkers)
            aState.SkipWithError("the layer did not read");
        benchmark::DoNotOptimize(data);
    }
    aState.SetItemsProcessed(aState.iterations() * cMarkers);
}
BENCHMARK(BM_ReadLayer50k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The check of a downloaded layer file before it replaces the old one: the same file read
// whole, every marker line taken apart and dropped. Target: no slower than the worker's read
// above, which it adds once to an update that brings the layer.
void BM_CheckLayer50k(benchmark::State& aState) {
    QTemporaryDir dir;
    const QString path = WriteLayerFile(dir);
    for (auto _ : aState) {
        const QString error = CheckMarkerLayerFile(path);
        if (!error.isEmpty())
            aState.SkipWithError("the layer was refused");
        benchmark::DoNotOptimize(error);
    }
    aState.SetItemsProcessed(aState.iterations() * cMarkers);
}
BENCHMARK(BM_CheckLayer50k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QGuiApplication>(argc, argv);
}
