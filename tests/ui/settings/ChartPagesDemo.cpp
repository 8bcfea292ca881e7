// Opens the chart settings pages the way a new user meets them, over a temporary profile: the
// map page with an area catalogue whose first area is downloaded from a loopback area server
// by a click on its button, the chart-source page, the data-layers page, the library page and
// the test-layers dialog. Each is shown and saved as <prefix>-<page>.png (default prefix
// "chartpagesdemo").

#include "../../areacatalog/AreaTestSupport.h"
#include "TestSupport.h"
#include "uAppSettings.h"
#include "uAreaCatalog.h"
#include "uAreaDownloadManager.h"
#include "uAreaItemRow.h"
#include "uAreaManager.h"
#include "uAreaTileDbReaderCache.h"
#include "uCheckInternet.h"
#include "uDlgTestLayers.h"
#include "uECShapes.h"
#include "uFrameSettings_charts.h"
#include "uFrameSettings_layers.h"
#include "uFrameSettings_library.h"
#include "uFrameSettings_map.h"
#include "uGroupSettings.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uLocalLibrary.h"
#include "uMapSettings.h"
#include "uOverlays.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>

#include <httplib.h>

#include <cstdio>
#include <thread>

namespace {

// Sets up one profile with a catalogue, a library, a tile cache and a slow loopback server, then
// gives each page a block of its own, so a page is destroyed before the next is built. Every
// picture goes through the same helper, which shows the widget, lets pending events run and grabs
// it. The map page is photographed at four moments of one download, with waits in between that tie
// each picture to a state and not to a delay. The globals set up at the start are released in
// main's last lines, while the objects behind them still exist.
void Save(QWidget& aWidget, const QString& aPrefix, const char* aName) {
    aWidget.show();
    QApplication::processEvents();
    const QString file = QStringLiteral("%1-%2.png").arg(aPrefix, QLatin1String(aName));
    aWidget.grab().save(file);
    std::printf("saved %s\n", qPrintable(file));
}

} // namespace

// Returns 0 whatever the pages look like or the download does; the outcome is in the pictures and
// the printed lines.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString prefix = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("chartpagesdemo");
    // Declared before everything that keeps files in them, so the folders are the last of these to
    // be destroyed.
    TTempDir profile, library, cache, layersDir;
    // Has to precede the map settings: the static_cast below relies on their catalogue being a
    // TLocalAreaCatalog and would not notice another type.
    TLocalAreaCatalog::InstallFactory();
    InitializeAreaTileDbReaderCache();
    TCheckInternet checker;
    checker.SetSkipTest(true);
    // The global points to a local of main, so it is cleared again before main returns.
    CheckInternet = &checker;
    TIniFile ini(profile.File(QStringLiteral("main.ini")));

    // The area server: one area database, served slowly enough to see its progress.
    const QString served = profile.File(QStringLiteral("served.sqlite"));
    MakeAreaDatabase(served, 3000, 1, 1);
    // Read by the request handler through a reference. It is declared before the server and so
    // outlives it.
    const QByteArray body = ReadFile(served);
    THttpTestServer server;
    server.Get("/areas/ijsselmeer.sqlite", [&](const httplib::Request&, httplib::Response& res) {
        // httplib calls the provider again and again until the whole length has been sent. Each
        // call waits 40 ms and writes at most 65536 bytes, so a body of 1 MiB takes 16 calls and
        // at least 640 ms, long enough to catch the progress bar halfway.
        res.set_content_provider(std::size_t(body.size()), "application/octet-stream",
                                 [&](std::size_t aOffset, std::size_t aLength, httplib::DataSink& aSink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(40));
                                     // The last piece is shorter: a body of 100000 bytes goes out
                                     // as 65536 and then 34464. Returning true tells httplib to
                                     // carry on; false would break off the transfer.
                                     aSink.write(body.constData() + aOffset,
                                                 std::min<std::size_t>(aLength, 65536));
                                     return true;
                                 });
    });
    server.Start();

    TMapSettings mapSettings(&ini);
    auto* catalog = static_cast<TLocalAreaCatalog*>(mapSettings.LocalAreaCatalog());
    catalog->LoadFromFile(profile.File(QStringLiteral("LocalAreaCatalog.area")));
    auto* nl = catalog->AddCountry(QStringLiteral("netherlands"));
    const char* names[] = {"IJsselmeer", "Waddenzee", "Zeeland"};
    TLocalAreaCatalogItem* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* area = nl->AddChild(QString::fromLatin1(names[i]));
        area->SetID(i + 1);
        area->SetFilename(QStringLiteral("area%1.sqlite").arg(i + 1));
        area->SetDescription(QStringLiteral("Vaarkaart %1").arg(QLatin1String(names[i])));
        // All three areas share the one served file, but each has its own local file name, so
        // their downloads would not overwrite each other.
        area->SetURi(server.Url(QStringLiteral("/areas/ijsselmeer.sqlite")));
        area->SetRemoteSize(1);
        area->SetRemoteVersion(1);
        // Minus one stands for an area that is not installed, while the server offers version 1.
        // The file states are worked out after this, once name and versions are known.
        area->SetVersion(-1);
        area->SetFileStates();
        first = first ? first : area;
    }
    // Gets neither an address nor a remote version, so the catalogue also has a country whose area
    // has nothing to download.
    auto* elbe = catalog->AddCountry(QStringLiteral("germany"))->AddChild(QStringLiteral("Elbe"));
    elbe->SetID(9);
    elbe->SetFilename(QStringLiteral("elbe.sqlite"));
    elbe->SetVersion(-1);
    elbe->SetFileStates();

    TAppSettings appSettings(&ini);
    appSettings.LocalLibrary()->SetRootDir(library.Path());
    // The documents have to be on disk before RefreshLibrary runs, and the root folder has to be
    // set before that as well.
    WriteFile(library.File(QStringLiteral("HT20260302-Offline varen.pdf")), "%PDF-1.4");
    WriteFile(library.File(QStringLiteral("KB20250101-Vaarregels.pdf")), "%PDF-1.4");
    appSettings.LocalLibrary()->RefreshLibrary();
    // Writing a file does not create its folders, so they are made first. The 200000 bytes give
    // the map page a cache size to show.
    QDir().mkpath(cache.File(QStringLiteral("OpenStreetMap/10/500")));
    WriteFile(cache.File(QStringLiteral("OpenStreetMap/10/500/300.png")), QByteArray(200000, 'p'));

    {
        TFrameSettings_Map page;
        page.SetLibrary(appSettings.LocalLibrary());
        page.SetTileCacheDir(cache.Path());
        page.resize(480, 1000);
        page.SetMapSettings(&mapSettings);
        // The cache is measured in the background; without this wait the picture could show the
        // page before the figures are in.
        WaitFor([&] { return !page.CacheMetricsPending(); });
        Save(page, prefix, "map");
        TFrameAreaManager* areas = page.AreaManager();
        areas->lbLocalCatalogItemClick(areas->ItemByArea(nl));
        WaitFor([&] { return !areas->AskingService(); }); // the download buttons wait for the answer
        Save(page, prefix, "map-country");
        areas->RowByArea(first)->ButtonByName(QStringLiteral("button"))->click();
        // Waits for the first progress and not for a fixed time, so the picture falls within the
        // transfer.
        WaitFor([&] { return areas->RowByArea(first)->ProgressValue() > 0; });
        Save(page, prefix, "map-downloading");
        // The page must stay alive until the download has ended. The event pass after it lets the
        // row show its final state before the picture is taken.
        WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60));
        QApplication::processEvents();
        Save(page, prefix, "map-downloaded");
        std::printf("area downloaded: %s\n", first->IsLocalAvailable() ? "yes" : "no");
    }
    {
        TOverlays overlays(&ini);
        auto add = [&](const char* aName, const char* aDesc, TOverlayType aType) {
            TOverlay* o = overlays.AddOverlay();
            o->SetName(QString::fromLatin1(aName));
            o->SetDisplayName(QString::fromLatin1(aName));
            o->SetDescription(QString::fromLatin1(aDesc));
            o->SetOverlayType(aType);
            o->SetURLMask(QStringLiteral("https://tiles.example/{z}/{x}/{y}.png?key=secret"));
            return o;
        };
        overlays.SetDefaultTileServer(
            add("OpenStreetMap", "Kaartmateriaal van Open Streetmap", TOverlayType::otMap), false);
        add("Satelliet", "Luchtfoto's", TOverlayType::otMap);
        // One overlay is switched on and the next is left as created, so the picture can show both
        // states.
        add("OpenSeaMap", "Betonning en vaarwegen", TOverlayType::otOverlay)->SetVisible(true);
        add("Dieptelijnen", "Dieptes in meters", TOverlayType::otOverlay);
        TFrameSettings_Charts page;
        page.resize(480, 800);
        page.SetExpertModus(true);
        page.SetOverlays(&overlays);
        Save(page, prefix, "charts");
    }
    {
        for (const char* kind : {"harbour", "bridge", "lock"})
            WriteFile(layersDir.File(QStringLiteral("%1.txt").arg(QLatin1String(kind))),
                      QStringLiteral("Markers\n[GroupSettings]\nGroupType=%1\n[StartMarkers]\n")
                          .arg(QLatin1String(kind))
                          .toUtf8());
        TLayers layers(&ini);
        layers.SetRootDir(layersDir.PathWithDelim());
        // The layers are given plain pointers, so these vectors own the objects for as long as the
        // block lasts. Shapes are declared after the settings they refer to and are therefore
        // destroyed first.
        std::vector<std::unique_ptr<TGroupSettings>> settings;
        std::vector<std::unique_ptr<TECShapes>> shapes;
        int i = 0;
        for (TLayer* layer : layers.Layers()) {
            settings.push_back(std::make_unique<TGroupSettings>());
            settings.back()->CanList = true;
            shapes.push_back(std::make_unique<TECShapes>(layer->Filename()));
            shapes.back()->SetData(settings.back().get());
            layer->SetShapes(shapes.back().get());
            // Gives each of the three layers its own state: the first is loaded and visible with
            // an error, the second is visible but not loaded, the third is loaded but hidden.
            layer->SetLoaded(i != 1);
            layer->SetVisible(i != 2);
            if (i == 0) {
                layer->SetErrorCode(1);
                layer->SetErrorMessage(QStringLiteral("Bestand beschadigd"));
            }
            ++i;
        }
        TFrameSettings_layers page;
        page.resize(420, 500);
        page.SetLayers(&layers);
        Save(page, prefix, "layers");
    }
    {
        TFrameSettings_library page;
        page.resize(420, 400);
        page.SetAppSettings(&appSettings);
        Save(page, prefix, "library");
    }
    {
        TDlgTestLayers dialog(nullptr, profile.File(QStringLiteral("main.ini")));
        dialog.SetTestGroupTypes({TGroupType::gtLocks, TGroupType::gtHarbours});
        Save(dialog, prefix, "testlayers");
    }
    // Ends the serving before the body and the handler's other references go out of scope.
    server.Stop();
    CheckInternet = nullptr;
    FinalizeAreaTileDbReaderCache();
    return 0;
}
