#pragma once

// The tile diagnostics of the terminal: "/MAP TILEINDEX" turns a position or an X/Y/Z into a
// slippy-map tile with its database key and reports where that tile is found (the map's file
// cache, the downloaded area databases, the map's memory); "/MAP TILECACHE" shows or clears the
// area catalogue's list of tiles known to be missing. The output is a list of terminal lines;
// the caller prints them. Main thread: the area databases are read synchronously.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class TLocalAreaCatalog;

// Lines for the terminal, with its three primitives.
class TDiagnosticLines {
public:
    TDiagnosticLines& Print(const QString& aText) {
        fLines << aText;
        return *this;
    }
    // The text, then a line of "-" as long as the text.
    TDiagnosticLines& PrintHdr(const QString& aText) {
        fLines << aText << QString(aText.size(), u'-');
        return *this;
    }
    TDiagnosticLines& PrintCRLF() { return Print(QString()); }
    // Every line of a text that holds line breaks (CR LF or LF) as a line of its own.
    TDiagnosticLines& PrintMultiline(const QString& aText);
    const QStringList& Lines() const { return fLines; }

private:
    QStringList fLines;
};

// Web-Mercator tile maths: 2^Z tiles a side, X eastwards from 180° W, Y southwards from the
// north edge.
namespace TileMath {
constexpr int cMaxZoom = 29; // the highest zoom whose database key fits in 64 bits
std::int64_t LongitudeToTileX(double aLng, int aZ);
std::int64_t LatitudeToTileY(double aLat, int aZ);
double TileXToLongitude(std::int64_t aX, int aZ);
double TileYToLatitude(std::int64_t aY, int aZ);
// The key of the area tile databases, ((Z shl Z) + X) shl Z + Y; false when it does not fit.
bool TileIndexByXYZ(std::int64_t aX, std::int64_t aY, int aZ, std::int64_t& aIndex);
// The TMS (flipped) row 2^Z - Y - 1.
std::int64_t TmsRow(std::int64_t aY, int aZ);
} // namespace TileMath

// One "/MAP TILEINDEX" input, parsed.
struct TTileIndexRequest {
    QString Input; // trimmed
    bool ByPosition = false;
    bool CurrentZoom = false; // no zoom typed: the map's zoom
    bool Tms = false;
    std::int64_t X = 0, Y = 0;
    int Z = 0;
    double Lat = 0, Lng = 0;
};

// Parses "X/Y/Z[/TMS]" or "lat,lng[,zoom[,TMS]]"; on failure aError says why.
bool ParseTileIndexInput(const QString& aValue, int aCurrentZoom, TTileIndexRequest& aRequest,
                         QString& aError);

// What the tile diagnostics need of the map.
struct TTileDiagnosticsContext {
    TLocalAreaCatalog* Catalog = nullptr;
    int CurrentZoom = 0;
    QString TileServerName;  // empty: no tile server
    QString FileCacheFolder; // the map's file-cache folder; empty: none
    // The tile server's address of a tile; unset when the server has no file-name callback.
    std::function<QString(int aX, int aY, int aZ)> TileUrl;
    // The file of a tile in the file cache.
    std::function<QString(int aX, int aY, int aZ)> TileFile;
    int MemoryCacheCount = 0;
};

class TTileDiagnostics {
public:
    TTileDiagnostics(const TTileDiagnosticsContext& aContext, TDiagnosticLines& aOut)
        : fContext(aContext), fOut(aOut) {}

    void CalcTileIndex(const QString& aValue);
    void ShowTileCache(const QString& aValue);

    static QString TileKind(std::int64_t aBytes);

private:
    struct TCheck {
        QString FileName;
        bool FileExists = false;
        std::int64_t FileSize = 0;
        QString Url;
        bool DbFound = false;
        std::int64_t DbSize = 0;
        std::int64_t ElapsedMs = 0;
        QString Report;
        bool ReportFound = false;
        QString ReportTitles;
    };
    void PrintTileIndex(const TTileIndexRequest& aRequest, const QString& aTitle);
    TCheck RunTileDiagnostics(std::int64_t aX, std::int64_t aY, int aZ, std::int64_t aIndex);
    void RunFileCacheDiagnostics(std::int64_t aX, std::int64_t aY, int aZ, TCheck& aCheck);
    void PrintTileDiagnostics(const TCheck& aCheck, std::int64_t aIndex);

    const TTileDiagnosticsContext& fContext;
    TDiagnosticLines& fOut;
};
