#pragma once

// The expert diagnostics of the typed commands: "/MAP INFO" (map state, caches, tile server
// and overlays), "/MAP TILEINDEX" and "/MAP TILECACHE" (tile lookups in the file cache and the
// area databases) and "/DIAG" (timing of the marker drawing). Output goes to the map frame's
// terminal; the texts are English. Main thread only.

#include <QString>

class TFormMain;
class TFrameMap;
class TDiagnosticLines;
struct TTileDiagnosticsContext;

class TFormMainDiagnostics {
public:
    explicit TFormMainDiagnostics(TFormMain& aOwner) : fOwner(aOwner) {}
    ~TFormMainDiagnostics();

    // The "/MAP" sub-commands INFO, TILEINDEX and TILECACHE; false for any other argument.
    bool ExecMap(const QString& aArg, const QString& aValue);
    // "/DIAG" with its argument and value.
    void ExecDiag(const QString& aArg, const QString& aValue);

    void MapInfo(TFrameMap& aMap, TDiagnosticLines& aOut) const;
    TTileDiagnosticsContext TileContext(TFrameMap& aMap) const;

private:
    void Flush(const TDiagnosticLines& aLines);

    TFormMain& fOwner;
};
