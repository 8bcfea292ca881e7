// The trash and the tracks page with many documents, as the program ships them. Measured: the
// trash dialog opened on 2,000 trashed files (1,000 routes, 1,000 tracks) until its list is
// installed (target: at most 1 s), and the tracks page listing and sorting 2,000 stored tracks
// in the default order, newest first (target: at most 200 ms).

#include "BenchMain.h"
#include "TestSupport.h"
#include "uDlgTrash.h"
#include "uFrameSettings_tracks.h"
#include "uRoute.h"
#include "uTrack.h"
#include "uTracks.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Two benchmarks time list widgets over folders of stored documents. A helper saves one real
// document through the program's own classes, returns its bytes and removes the file, and the
// benchmark then writes those bytes under many numbered names. Setup thus needs one save per kind,
// and the parsed files are ones the program wrote. Both benchmarks compare the final row count
// with the number of files, so a partly filled list is reported as an error.
constexpr int cFiles = 2000;

// A saved track of aFolder's collection; its bytes.
QByteArray TrackBytes(const QString& aFolder) {
    TTracks tracks(nullptr);
    tracks.SetRootDir(aFolder);
    TTrack* track = tracks.Add();
    track->SetTitle(QStringLiteral("Zondag"));
    for (int i = 0; i < 50; ++i)
        track->TrackPoints()->AddPoint(new TTrackpoint(52 + i * 0.001, 5));
    track->SaveToFile(QString(), false);
    const QByteArray bytes = ReadFile(track->GetFullFilename());
    // The folder must be empty again: the tracks benchmark fills this same folder with 2,000
    // copies, and one leftover would make 2,001 rows.
    for (const QString& name : QDir(aFolder).entryList(QDir::Files))
        QFile::remove(QDir(aFolder).filePath(name));
    return bytes;
}

QByteArray RouteBytes(const QString& aFolder) {
    const QString path = QDir(aFolder).filePath(QStringLiteral("r.rte"));
    TRoute route;
    route.SetTitle(QStringLiteral("Vecht"));
    route.AddWaypoint(52.1, 5.1);
    route.AddWaypoint(52.3, 5.2);
    route.AddRoutepoint(52.1, 5.1);
    route.AddRoutepoint(52.3, 5.2);
    route.SaveToFile(path);
    const QByteArray bytes = ReadFile(path);
    QFile::remove(path);
    return bytes;
}

void BM_TrashDialogListInstalled(benchmark::State& aState) {
    TTempDir routes, tracks;
    const QByteArray route = RouteBytes(routes.Path());
    const QByteArray track = TrackBytes(tracks.Path());
    for (int i = 0; i < cFiles / 2; ++i) {
        // Half of cFiles goes to each kind, R0000 to R0999 and T0000 to T0999.
        routes.Write(QStringLiteral("R%1.rte~").arg(i, 4, 10, QLatin1Char('0')), route);
        tracks.Write(QStringLiteral("T%1.trk~").arg(i, 4, 10, QLatin1Char('0')), track);
    }
    TTrashSources sources;
    sources.RoutesDir = routes.Path();
    sources.TracksDir = tracks.Path();
    for (auto _ : aState) {
        TDlgTrash dialog;
        dialog.SetSources(sources);
        QElapsedTimer timer;
        // The clock starts after construction and SetSources, so only showing and loading count.
        timer.start();
        dialog.show();
        // Both conditions are needed to leave the loop: loading has ended and a trash object is
        // there. Each pass handles events for at most 5 ms.
        while (dialog.LoadingTrash() || !dialog.Trash())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // The library expects seconds: 1,500,000,000 ns is passed as 1.5.
        aState.SetIterationTime(timer.nsecsElapsed() / 1e9);
        // A complete list has two rows more than there are files, 2,002 here.
        if (dialog.lbTrash->count() != cFiles + 2)
            aState.SkipWithError("not every trashed file was listed");
    }
    aState.SetItemsProcessed(aState.iterations() * cFiles);
}
BENCHMARK(BM_TrashDialogListInstalled)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TracksPageListAndSort(benchmark::State& aState) {
    TTempDir folder;
    const QByteArray track = TrackBytes(folder.Path());
    for (int i = 0; i < cFiles; ++i)
        folder.Write(QStringLiteral("T%1.trk").arg(i, 4, 10, QLatin1Char('0')), track);
    TTracks tracks(nullptr);
    tracks.SetRootDir(folder.Path());
    QWidget area;
    area.resize(420, 800);
    new QVBoxLayout(&area);
    TFrameSettings_Tracks* page = TFrameSettings_Tracks::Edit(&area, &tracks);
    area.show();
    // Handles the events of the first show before the timed loop.
    QCoreApplication::processEvents();
    for (auto _ : aState) {
        page->Display();
        benchmark::DoNotOptimize(page->lbSettings->count());
    }
    if (page->lbSettings->count() != cFiles)
        aState.SkipWithError("not every track was listed");
    aState.SetItemsProcessed(aState.iterations() * cFiles);
    // Deleted by hand while area and tracks, which it was given, still exist.
    delete page;
}
BENCHMARK(BM_TracksPageListAndSort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarks<QApplication>(argc, argv);
}
