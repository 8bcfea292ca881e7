/*
 * Collects the state of the map, its tile caches, its tile server and the overlays as text lines,
 * and switches the timing of marker drawing on and off. ExecMap and ExecDiag each fill a
 * TDiagnosticLines of their own and hand it to Flush at the end, so the terminal gets an answer
 * only when it is complete. Tile lookups run on a context that TileContext copies from the map
 * beforehand. The timing state is not kept in this class but in the static TPerfTiming and in the
 * paint hook of TECMapShapes: INIT sets both up, SHOW and MapInfo read the figures, and OFF takes
 * the hook away and empties the store.
 */
#include "uFormMain_Diagnostics.h"

#include "uAreaCatalog.h"
#include "uCheckInternet.h"
#include "uCommandEngine.h"
#include "uDirectories.h"
#include "uECMapShapes.h"
#include "uECTileLayer.h"
#include "uFormMain.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uGlobal.h"
#include "uMapSettings.h"
#include "uOverlays.h"
#include "uPerfTiming.h"
#include "uSettingsObject.h"
#include "uTileDiagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const QString cDiagUsage = QStringLiteral("/DIAG [MARKERDRAWING INIT|SHOW] | OFF");
const QString cMarkerDrawing = QStringLiteral("MARKERDRAWING");

QString TrueFalse(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

// Gives the readable name of a run-time type. When demangling fails, the raw name from type_info
// is returned, so the answer is never empty for lack of a demangled one.
QString ClassNameOf(const std::type_info& aType) {
    int status = 0;
    // Called without a buffer, the function allocates the name with malloc, and the caller has to
    // release it with free, not delete.
    char* name = abi::__cxa_demangle(aType.name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 && name ? name : aType.name());
    // The text has been copied into the QString by now. On failure name is null, which free
    // accepts.
    std::free(name);
    return result;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added one. A value outside the enumeration gives an empty string.
QString StreamTypeName(TStreamType aType) {
    switch (aType) {
    case TStreamType::stNone:
        return QStringLiteral("stNone");
    case TStreamType::stPng:
        return QStringLiteral("stPng");
    case TStreamType::stJpeg:
        return QStringLiteral("stJpeg");
    case TStreamType::stGeoJSON:
        return QStringLiteral("stGeoJSON");
    case TStreamType::stVMT:
        return QStringLiteral("stVMT");
    case TStreamType::stPBF:
        return QStringLiteral("stPBF");
    }
    return QString();
}

QString OverlayTypeName(TOverlayType aType) {
    switch (aType) {
    case TOverlayType::otNone:
        return QStringLiteral("otNone");
    case TOverlayType::otMap:
        return QStringLiteral("otMap");
    case TOverlayType::otDataset:
        return QStringLiteral("otDataset");
    case TOverlayType::otOverlay:
        return QStringLiteral("otOverlay");
    }
    return QString();
}

// One sample per group painted while the marker drawing is timed, with the markers it drew.
void RecordGroupPaint(const TECShapes& aGroup, std::int64_t aElapsedNs, int aDrawnMarkers) {
    // The group name is part of the key, so each differently named group gets its own timing line.
    // A group called Buoys is timed as "MarkerDrawing Buoys" and its markers are counted as
    // "MarkerDrawing Buoys markers".
    const QString name = QStringLiteral("MarkerDrawing ") + aGroup.Name();
    // The hook passes only a duration, while AddSample wants a start and a stop. The interval is
    // therefore laid so that it ends now: with a clock at 10,000,000 and 2,000,000 elapsed, the
    // sample runs from 8,000,000 to 10,000,000.
    const std::int64_t stop = TPerfTiming::Now();
    TPerfTiming::AddSample(name, stop - aElapsedNs, stop);
    TPerfTiming::IncCounter(name + QStringLiteral(" markers"), aDrawnMarkers);
}

// Null when there are no settings, no map settings, or a catalog of another class than
// TLocalAreaCatalog; whoever reads the result must allow for that.
TLocalAreaCatalog* AreaCatalogOf(const TSettings* aSettings) {
    const TMapSettings* map = aSettings ? aSettings->MapSettings() : nullptr;
    return map ? dynamic_cast<TLocalAreaCatalog*>(map->LocalAreaCatalog()) : nullptr;
}

} // namespace

TFormMainDiagnostics::~TFormMainDiagnostics() = default;

// Without a map frame or a terminal the lines are dropped silently; nothing is kept for a later
// call.
void TFormMainDiagnostics::Flush(const TDiagnosticLines& aLines) {
    TFrameFloat_Terminal* terminal = fOwner.FrameMap() ? fOwner.FrameMap()->GetTerminal() : nullptr;
    if (!terminal)
        return;
    for (const QString& line : aLines.Lines())
        terminal->Print(line);
}

// The result tells whether the argument belongs here, not whether anything was printed: a known
// argument without a map still gives true. The comparison is case-sensitive, so aArg must arrive
// in upper case.
bool TFormMainDiagnostics::ExecMap(const QString& aArg, const QString& aValue) {
    TFrameMap* map = fOwner.FrameMap();
    if (aArg != QStringLiteral("INFO") && aArg != QStringLiteral("TILEINDEX") &&
        aArg != QStringLiteral("TILECACHE"))
        return false;
    if (!map || !map->Map)
        return true;
    TDiagnosticLines out;
    if (aArg == QStringLiteral("INFO")) {
        MapInfo(*map, out);
    } else {
        // The context and the line collector are declared before the diagnostics object and so
        // outlive it, also if it holds on to references.
        const TTileDiagnosticsContext context = TileContext(*map);
        TTileDiagnostics diagnostics(context, out);
        if (aArg == QStringLiteral("TILEINDEX"))
            diagnostics.CalcTileIndex(aValue);
        else
            diagnostics.ShowTileCache(aValue);
    }
    Flush(out);
    return true;
}

// Takes a snapshot of the map for the tile lookups. The two callbacks capture copies, so they keep
// describing the server and cache folder of this moment even if the map changes afterwards.
// aMap.Map must not be null; ExecMap has checked it.
TTileDiagnosticsContext TFormMainDiagnostics::TileContext(TFrameMap& aMap) const {
    TTileDiagnosticsContext context;
    TECNativeMap& map = *aMap.Map;
    context.Catalog = AreaCatalogOf(fOwner.SettingsRoot());
    context.CurrentZoom = map.Zoom();
    context.TileServerName = map.TileServerInfo().Name;
    context.FileCacheFolder = map.LocalCache();
    context.MemoryCacheCount = map.MemoryCache().Count();
    const TTileServerInfo info = map.TileServerInfo();
    // TileUrl is filled only if the server has a function that builds tile names; otherwise it
    // keeps its default value.
    if (info.GetTileFilename)
        context.TileUrl = [info](int aX, int aY, int aZ) {
            QString url;
            info.GetTileFilename(url, aX, aY, aZ);
            return url;
        };
    // The file the map's own cache writes for a tile, so that a cached tile is really found.
    TNativeMapServer server;
    server.Kind = map.TileServer();
    server.LocalCache = map.LocalCache();
    server.TileServerInfo = info;
    context.TileFile = [server](int aX, int aY, int aZ) { return TileCacheFileName(server, aX, aY, aZ); };
    return context;
}

// Only reads and reports; aFrame.Map must not be null. The settings, the internet checker, the
// local tile cache and the current overlay may each be missing, and their part is then left out or
// replaced by a placeholder text.
void TFormMainDiagnostics::MapInfo(TFrameMap& aFrame, TDiagnosticLines& aOut) const {
    TECNativeMap& map = *aFrame.Map;
    const TSettings* settings = fOwner.SettingsRoot();
    aOut.PrintHdr(QStringLiteral("/MAP INFO"));

    aOut.Print(QStringLiteral("Map state"));
    aOut.Print(QStringLiteral("  Center = %1, %2")
                   .arg(QString::number(map.Latitude(), 'f', 6), QString::number(map.Longitude(), 'f', 6)));
    aOut.Print(
        QStringLiteral("  Zoom = %1 (Min=%2, Max=%3)").arg(map.Zoom()).arg(map.MinZoom()).arg(map.MaxZoom()));
    aOut.Print(QStringLiteral("  Map.Active = ") + TrueFalse(map.Active()));
    aOut.Print(QStringLiteral("  Map.OnlyLocal = ") + TrueFalse(map.OnlyLocal()));
    aOut.Print(QStringLiteral("  gMapOnlyLocal = ") + TrueFalse(gMapOnlyLocal));
    aOut.Print(QStringLiteral("  InternetUseMode = ") +
               (CheckInternet ? ToString(CheckInternet->InternetUseMode()) : QStringLiteral("<no checker>")));
    aOut.Print(QStringLiteral("  gTilesShowInfo = ") + TrueFalse(gTilesShowInfo));
    aOut.Print(QStringLiteral("  Internet doublecheck pending = ") +
               TrueFalse(aFrame.TileErrors().CheckPending()));
    const QDateTime until = aFrame.TileErrors().SuppressedUntil();
    const QDateTime now = QDateTime::currentDateTime();
    // The same value of now serves the test and the remainder, so the printed number cannot be
    // negative. With until at 12:00:30 and now at 12:00:10 it prints 20 sec remaining.
    if (until.isValid() && now < until)
        aOut.Print(
            QStringLiteral("  Error prompt suppressed = TRUE (%1 sec remaining)").arg(now.secsTo(until)));
    else
        aOut.Print(QStringLiteral("  Error prompt suppressed = FALSE"));
    aOut.PrintCRLF();

    aOut.Print(QStringLiteral("Marker Drawing times"));
    aOut.PrintMultiline(TPerfTiming::AsText(TPerfOutputKind::pokBoth));
    aOut.PrintCRLF();

    aOut.Print(QStringLiteral("Cache"));
    const TMapSettings* mapSettings = settings ? settings->MapSettings() : nullptr;
    if (mapSettings) {
        aOut.Print(QStringLiteral("  Settings.UseLocalCache = ") + TrueFalse(mapSettings->UseLocalCache()));
        aOut.Print(QStringLiteral("  Settings.MaxDaysInCache = %1").arg(mapSettings->MaxDaysInCache()));
    }
    aOut.Print(QStringLiteral("  Map.LocalCache = ") + map.LocalCache());
    aOut.Print(QStringLiteral("  Tile cache dir = ") + gTileCacheDir);
    // The empty path is tested first because QDir takes an empty path for the current directory,
    // and the scan below would then count files that have nothing to do with the cache.
    const bool dirExists = !gTileCacheDir.isEmpty() && QDir(gTileCacheDir).exists();
    aOut.Print(QStringLiteral("  Tile cache dir exists = ") + TrueFalse(dirExists));
    if (dirExists) {
        // QDirIterator reports no error for a directory it cannot read, it simply finds nothing.
        // Without this test such a cache would look empty.
        if (!QFileInfo(gTileCacheDir).isReadable()) {
            aOut.Print(QStringLiteral("  Tile cache scan error = ") + gTileCacheDir +
                       QStringLiteral(" is not readable"));
        } else {
            // Counted in 64 bits, since a tile cache can grow beyond 2 GB. The walk runs on the
            // calling thread and takes longer as the cache holds more files.
            qint64 files = 0, bytes = 0;
            QDirIterator it(gTileCacheDir, QDir::Files | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                ++files;
                bytes += it.fileInfo().size();
            }
            aOut.Print(QStringLiteral("  Tile cache files = %1").arg(files));
            aOut.Print(QStringLiteral("  Tile cache size = %1 bytes").arg(bytes));
        }
    }
    // Held as a shared pointer, so the cache object stays alive until the report is done; the tile
    // server part below uses it again.
    const std::shared_ptr<TCustomTileCache> local = map.LocalTileCache();
    aOut.Print(QStringLiteral("  LocalTileCache assigned = ") + TrueFalse(local != nullptr));
    if (local)
        aOut.Print(QStringLiteral("  LocalTileCache class = ") + ClassNameOf(typeid(*local)));
    aOut.Print(QStringLiteral("  Memory tile cache size = %1 tiles").arg(map.MemoryCache().Count()));
    aOut.PrintCRLF();

    aOut.Print(QStringLiteral("Tile server"));
    aOut.Print(QStringLiteral("  Map.TileServer = ") + ToString(map.TileServer()));
    const TTileServerInfo& info = map.TileServerInfo();
    aOut.Print(QStringLiteral("  Name = ") + info.Name);
    aOut.Print(QStringLiteral("  Style = ") + info.Style);
    aOut.Print(QStringLiteral("  Zoom range = %1..%2").arg(info.MinZoom).arg(info.MaxZoom));
    aOut.Print(QStringLiteral("  ConnexionTimeout = %1").arg(info.ConnexionTimeout));
    aOut.Print(QStringLiteral("  ResponseTimeout = %1").arg(info.ResponseTimeout));
    aOut.Print(QStringLiteral("  MaxTilesPending = %1").arg(info.MaxTilesPending));
    aOut.Print(QStringLiteral("  TileFormat = ") + StreamTypeName(info.StreamType));
    aOut.Print(QStringLiteral("  GetTileFilename assigned = ") + TrueFalse(bool(info.GetTileFilename)));
    // The map reads tiles through its local tile cache; a stream callback of its own it has not.
    aOut.Print(QStringLiteral("  GetTileStream assigned = ") + TrueFalse(false));
    aOut.Print(QStringLiteral("  OnLoadLocalStream assigned = ") + TrueFalse(local != nullptr));
    const TOverlay* current = aFrame.GetCurrentTileServerOverlay();
    if (current)
        aOut.Print(
            QStringLiteral("  Current overlay = %1 (%2)").arg(current->Name(), current->TileServerType()));
    else
        aOut.Print(QStringLiteral("  Current overlay = <not matched in Settings.Overlays>"));
    aOut.PrintCRLF();

    const TOverlays* overlays = settings ? settings->Overlays() : nullptr;
    const int count = overlays ? int(overlays->Overlays().size()) : 0;
    aOut.Print(QStringLiteral("Configured overlays (%1)").arg(count));
    // Without settings count is 0: the heading still appears and this loop does not run.
    for (int i = 0; i < count; ++i) {
        const TOverlay& overlay = *overlays->Overlays()[std::size_t(i)];
        const TECOverlayTileLayer* layer = aFrame.ChartSources().LayerOf(&overlay);
        // Every arg call fills the lowest numbered places still open: the index takes %1, the
        // seven texts %2 to %8, the zoom limits %9 and %10, the last pair %11 and %12. Keep the
        // calls in that order. Visibility comes from the layer on the map when there is one,
        // otherwise from the setting.
        aOut.Print(QStringLiteral("  [%1] %2 type=%3 tileserver=%4 visible=%5 default=%6 offline=%7 host=%8 "
                                  "minmax=%9..%10 opacity=%11 %12")
                       .arg(i)
                       .arg(overlay.Name(), OverlayTypeName(overlay.OverlayType()), overlay.TileServerType(),
                            TrueFalse(layer ? layer->Visible() : overlay.Visible()),
                            TrueFalse(overlay.IsDefaultTileServer()),
                            TrueFalse(overlay.SupportsOfflineTiles()), overlay.Host())
                       .arg(overlay.MinZoom())
                       .arg(overlay.MaxZoom())
                       .arg(QString::number(overlay.Opacity(), 'f', 2),
                            layer ? QStringLiteral("layer assigned") : QStringLiteral("no layer")));
    }
}

// aArg is compared as it comes, while the value is trimmed and upper-cased here. An unknown or
// empty argument prints the usage line; MARKERDRAWING with another value than INIT or SHOW prints
// nothing.
void TFormMainDiagnostics::ExecDiag(const QString& aArg, const QString& aValue) {
    const QString value = aValue.trimmed().toUpper();
    if (aArg == QStringLiteral("OFF")) {
        TPerfTiming::SetEnabled(false);
        // The hook goes before the Clear, so no later paint calls RecordGroupPaint and puts new
        // marker samples in the emptied store.
        TECMapShapes::SetGroupPaintTimer(nullptr);
        TPerfTiming::Clear();
        return;
    }
    TDiagnosticLines out;
    if (aArg == cMarkerDrawing) {
        if (value == QStringLiteral("INIT")) {
            // The store is limited, emptied and enabled before the hook is set, so the first group
            // painted already meets a fresh measurement. A repeated INIT starts again from zero.
            TPerfTiming::SetKeepSamples(true);
            TPerfTiming::SetMaxSamples(1000);
            TPerfTiming::Clear();
            TPerfTiming::SetEnabled(true);
            TECMapShapes::SetGroupPaintTimer(&RecordGroupPaint);
        } else if (value == QStringLiteral("SHOW")) {
            // SHOW neither stops nor clears the timing, so it can be repeated while the
            // measurement goes on.
            out.PrintCRLF().PrintHdr(QStringLiteral("/DIAG ") + cMarkerDrawing);
            out.PrintMultiline(TPerfTiming::AsText(TPerfOutputKind::pokBoth));
            out.PrintMultiline(TPerfTiming::CountersAsText());
        }
    } else {
        out.PrintCRLF().PrintHdr(QStringLiteral("/DIAG ") + cMarkerDrawing).Print(cDiagUsage);
    }
    Flush(out);
}
