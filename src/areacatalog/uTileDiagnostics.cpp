/*
 * Answers two terminal commands about map tiles with text lines gathered in the output object. A
 * typed value is parsed into one request with tile numbers, position and zoom; that request is
 * looked up in the file cache and the area databases, and the findings travel in a check record to
 * the code that prints them. Printing does no tile lookup of its own, so the record has to be
 * filled first. The context is held by reference: it must outlive the diagnostics object, and its
 * values are read while a command runs.
 */
#include "uTileDiagnostics.h"

#include "uAreaCatalog.h"
#include "uFormat.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

const QString cUsage =
    QStringLiteral("Use \"/MAP TILEINDEX X/Y/Z\" or \"/MAP TILEINDEX lat, lng[, zoom[, TMS]]\"");

// Thrown by the parse helpers and caught in ParseTileIndexInput, which hands Message to its
// caller. It does not derive from std::exception, so a handler for that type would not catch it.
struct TTileIndexError {
    QString Message;
};

bool IsTms(const QString& aPart) {
    return aPart.trimmed().compare(QStringLiteral("TMS"), Qt::CaseInsensitive) == 0;
}

// An integer as typed; the message names the text that is none. Tile numbers are 32-bit.
int ParseInteger(const QString& aText) {
    bool ok = false;
    const int value = aText.trimmed().toInt(&ok);
    if (!ok)
        throw TTileIndexError{Format(QStringLiteral("'%s' is not a valid integer value"), {aText.trimmed()})};
    return value;
}

// The range 0..29 keeps the later shifts by the zoom, and the 64-bit key of a tile inside the
// grid, within bounds.
int ParseZoom(const QString& aText) {
    const int zoom = ParseInteger(aText);
    if (zoom < 0 || zoom > TileMath::cMaxZoom)
        throw TTileIndexError{cUsage};
    return zoom;
}

// A number with a decimal point; non-finite values are no position.
double ParseCoordinate(const QString& aText, double aLimit) {
    bool ok = false;
    const double value = aText.trimmed().toDouble(&ok);
    // A NaN compares false with the limit and would slip through, hence the separate isfinite
    // test. The limit itself is accepted, so 90 and 180 are valid.
    if (!ok || !std::isfinite(value) || std::fabs(value) > aLimit)
        throw TTileIndexError{cUsage};
    return value;
}

// A tile number from a double, kept within a few tiles' widths of the grid so that poles and
// rounding never make an unrepresentable value.
std::int64_t ToTile(double aValue, int aZ) {
    const double n = std::ldexp(1.0, aZ);
    // std::clamp returns a NaN unchanged, and casting that to an integer is undefined, so it is
    // answered here.
    if (std::isnan(aValue))
        return 0;
    // Floor puts -0.5 in tile -1, where a plain cast would give 0. The clamp must come before the
    // cast because an infinite or huge double has no integer value; at zoom 10 the result stays
    // within -1024..2048.
    return static_cast<std::int64_t>(std::clamp(std::floor(aValue), -n, 2 * n));
}

// Picks the database titles out of the key scan report by its wording: a line such as "  North:
// FOUND (12 bytes)" yields "North", while "North: NOT FOUND" does not match because the colon must
// directly precede FOUND. If the report's wording changes, this text has to change with it. No
// match gives an empty string and aFound false.
QString FoundTitles(const QString& aReport, bool& aFound) {
    QStringList titles;
    aFound = false;
    for (const QString& line : aReport.split(QStringLiteral("\n")))
        if (line.contains(QStringLiteral(": FOUND ("))) {
            aFound = true;
            titles << line.left(line.indexOf(u':')).trimmed();
        }
    return titles.join(QStringLiteral(", "));
}

} // namespace

// Exactly one trailing line break is dropped, so "a\r\nb\r\n" gives the two lines "a" and "b",
// while blank lines inside the text stay. An empty text still prints one blank line.
TDiagnosticLines& TDiagnosticLines::PrintMultiline(const QString& aText) {
    QString text = aText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    for (const QString& line : text.split(u'\n'))
        Print(line);
    return *this;
}

namespace TileMath {

// Longitude 0 at zoom 10 gives 180 / 360 * 1024 = 512. Longitude 180 gives 1024, one past the last
// column 1023, which PrintTileIndex then reports as outside the range.
std::int64_t LongitudeToTileX(double aLng, int aZ) {
    return ToTile((aLng + 180.0) / 360.0 * std::ldexp(1.0, aZ), aZ);
}

// The logarithm is the Mercator projection of the latitude: 0 at the equator, which gives row 512
// at zoom 10, and about pi at 85.05 degrees, the north edge. Nearer the poles the row leaves the
// grid and ToTile clamps it.
std::int64_t LatitudeToTileY(double aLat, int aZ) {
    const double rad = aLat * std::numbers::pi / 180.0;
    return ToTile((1.0 - std::log(std::tan(rad) + 1.0 / std::cos(rad)) / std::numbers::pi) / 2.0 *
                      std::ldexp(1.0, aZ),
                  aZ);
}

double TileXToLongitude(std::int64_t aX, int aZ) {
    return double(aX) / std::ldexp(1.0, aZ) * 360.0 - 180.0;
}

// Inverse of LatitudeToTileY for the north edge of a row. The halved difference of exponentials is
// the hyperbolic sine: row 512 at zoom 10 makes n zero and so latitude 0, row 0 gives about 85.05.
double TileYToLatitude(std::int64_t aY, int aZ) {
    const double n = std::numbers::pi - 2.0 * std::numbers::pi * double(aY) / std::ldexp(1.0, aZ);
    return std::atan((std::exp(n) - std::exp(-n)) / 2.0) * 180.0 / std::numbers::pi;
}

bool TileIndexByXYZ(std::int64_t aX, std::int64_t aY, int aZ, std::int64_t& aIndex) {
    if (aZ < 0 || aZ > cMaxZoom)
        return false;
    // For X=524, Y=332, Z=10: 10 * 1024 = 10240, plus 524 is 10764, times 1024 is 11022336, plus
    // 332 is 11022668. Each step is checked because X and Y may lie far outside the grid: at zoom
    // 29 an X of 2147483647 overflows in the multiplication. aIndex is written only on success.
    std::int64_t value = std::int64_t(aZ) << aZ;
    if (__builtin_add_overflow(value, aX, &value) ||
        __builtin_mul_overflow(value, std::int64_t(1) << aZ, &value) ||
        __builtin_add_overflow(value, aY, &value))
        return false;
    aIndex = value;
    return true;
}

// Row 332 at zoom 10 becomes 1024 - 332 - 1 = 691. Applying it twice gives the first row back, and
// a row outside the grid stays outside.
std::int64_t TmsRow(std::int64_t aY, int aZ) {
    return (std::int64_t(1) << aZ) - aY - 1;
}

} // namespace TileMath

bool ParseTileIndexInput(const QString& aValue, int aCurrentZoom, TTileIndexRequest& aRequest,
                         QString& aError) {
    // Work is done on a local copy, so aRequest stays untouched when the input is refused; aError
    // is set only then.
    TTileIndexRequest request;
    request.Input = aValue.trimmed();
    try {
        // A slash anywhere selects the X/Y/Z form; without one the text is split at commas as a
        // position.
        if (!request.Input.contains(u'/')) {
            const QStringList parts = request.Input.split(u',');
            if (parts.size() < 2 || parts.size() > 4)
                throw TTileIndexError{cUsage};
            // TMS is accepted only as the fourth part, so a position needs a typed zoom before it.
            // The word does not reinterpret the typed row, it asks for a second lookup with the
            // flipped one.
            if (parts.size() == 4) {
                if (!IsTms(parts[3]))
                    throw TTileIndexError{cUsage};
                request.Tms = true;
            }
            request.ByPosition = true;
            request.Lat = ParseCoordinate(parts[0], 90);
            request.Lng = ParseCoordinate(parts[1], 180);
            if (parts.size() < 3) {
                // The map's own zoom has to meet the same limits as a typed one, since the tile
                // maths shifts by it.
                if (aCurrentZoom < 0 || aCurrentZoom > TileMath::cMaxZoom)
                    throw TTileIndexError{cUsage};
                request.Z = aCurrentZoom;
                request.CurrentZoom = true;
            } else {
                request.Z = ParseZoom(parts[2]);
            }
            request.X = TileMath::LongitudeToTileX(request.Lng, request.Z);
            request.Y = TileMath::LatitudeToTileY(request.Lat, request.Z);
        } else {
            const QStringList parts = request.Input.split(u'/');
            if (parts.size() < 3 || parts.size() > 4)
                throw TTileIndexError{cUsage};
            if (parts.size() == 4) {
                if (!IsTms(parts[3]))
                    throw TTileIndexError{cUsage};
                request.Tms = true;
            }
            request.X = ParseInteger(parts[0]);
            request.Y = ParseInteger(parts[1]);
            request.Z = ParseZoom(parts[2]);
            // For X/Y/Z input the position shown is the tile's north-west corner; a typed position
            // is kept as entered.
            request.Lat = TileMath::TileYToLatitude(request.Y, request.Z);
            request.Lng = TileMath::TileXToLongitude(request.X, request.Z);
        }
        std::int64_t index = 0;
        // Both keys are tested here so that PrintTileIndex may ignore the results when it computes
        // them again.
        if (!TileMath::TileIndexByXYZ(request.X, request.Y, request.Z, index) ||
            (request.Tms &&
             !TileMath::TileIndexByXYZ(request.X, TileMath::TmsRow(request.Y, request.Z), request.Z, index)))
            throw TTileIndexError{QStringLiteral("The tile index does not fit in 64 bits")};
    } catch (const TTileIndexError& e) {
        aError = e.Message;
        return false;
    }
    aRequest = request;
    return true;
}

QString TTileDiagnostics::TileKind(std::int64_t aBytes) {
    return aBytes > 0 ? QStringLiteral("map tile, bytes=%1").arg(aBytes) : QStringLiteral("empty tile");
}

// Refused input ends after the reason and the examples, with no lookup made. Accepted input goes
// on to PrintTileIndex, whose title tells which of the two forms was read.
void TTileDiagnostics::CalcTileIndex(const QString& aValue) {
    TTileIndexRequest request;
    QString error;
    if (!ParseTileIndexInput(aValue, fContext.CurrentZoom, request, error)) {
        fOut.PrintHdr(QStringLiteral("Tile index")).Print(error).Print(QStringLiteral("Examples:"));
        fOut.Print(QStringLiteral("/MAP TILEINDEX 524/332/10"))
            .Print(QStringLiteral("/MAP TILEINDEX 52.46427703, 5.52749634, 10"))
            .Print(QStringLiteral("/MAP TILEINDEX 52.46427703, 5.52749634, 10, TMS"))
            .PrintCRLF();
        return;
    }
    PrintTileIndex(request, request.ByPosition ? QStringLiteral("Tile index based on position")
                                               : QStringLiteral("Tile index based on X/Y/Z"));
}

void TTileDiagnostics::PrintTileIndex(const TTileIndexRequest& aRequest, const QString& aTitle) {
    const std::int64_t X = aRequest.X, Y = aRequest.Y;
    const int Z = aRequest.Z;
    std::int64_t index = 0, tmsIndex = 0;
    const std::int64_t yTms = TileMath::TmsRow(Y, Z);
    TileMath::TileIndexByXYZ(X, Y, Z, index); // checked by the parser
    if (aRequest.Tms)
        TileMath::TileIndexByXYZ(X, yTms, Z, tmsIndex);
    const QString zoomNote = aRequest.CurrentZoom ? QStringLiteral(" (current map zoom)") : QString();
    fOut.PrintHdr(aTitle).Print(QStringLiteral("Input: ") + aRequest.Input);
    fOut.Print(QStringLiteral("XYZ: X=%1, Y=%2, Z=%3%4").arg(X).arg(Y).arg(Z).arg(zoomNote));
    fOut.Print(QStringLiteral("Position: %1, %2")
                   .arg(QString::number(aRequest.Lat, 'f', 8), QString::number(aRequest.Lng, 'f', 8)));
    fOut.Print(QStringLiteral("Index: %1").arg(index));
    // At zoom 10 the last valid number is 1023. A tile outside the grid only gets a warning; the
    // lookups below still run for it.
    const std::int64_t last = (std::int64_t(1) << Z) - 1;
    if (X < 0 || X > last || Y < 0 || Y > last)
        fOut.Print(QStringLiteral("Warning: X/Y is outside range 0..%1 for zoom %2").arg(last).arg(Z));
    fOut.PrintCRLF();
    PrintTileDiagnostics(RunTileDiagnostics(X, Y, Z, index), index);
    if (aRequest.Tms) {
        fOut.PrintCRLF()
            .Print(QStringLiteral("TMS/flipped Y: X=%1, Y=%2, Z=%3").arg(X).arg(yTms).arg(Z))
            .Print(QStringLiteral("TMS/flipped index: %1").arg(tmsIndex))
            .PrintCRLF();
        // The flipped row is a different tile with a key of its own, so it gets a full second
        // check and report.
        PrintTileDiagnostics(RunTileDiagnostics(X, yTms, Z, tmsIndex), tmsIndex);
    }
    fOut.PrintCRLF();
}

// Each early return leaves the file fields of aCheck at their defaults. The printing code relies
// on that: an empty FileName means the cache could not be checked, a filled one without FileExists
// means the tile is not there.
void TTileDiagnostics::RunFileCacheDiagnostics(std::int64_t aX, std::int64_t aY, int aZ, TCheck& aCheck) {
    if (fContext.FileCacheFolder.isEmpty() || !QDir(fContext.FileCacheFolder).exists() || !fContext.TileUrl)
        return;
    aCheck.Url = fContext.TileUrl(int(aX), int(aY), aZ);
    if (aCheck.Url.isEmpty())
        return;
    // Without a TileFile callback the path is built as folder/server/zoom/x/y, for example
    // 10/524/332 below the server's folder.
    if (fContext.TileFile)
        aCheck.FileName = fContext.TileFile(int(aX), int(aY), aZ);
    else
        aCheck.FileName =
            QDir(fContext.FileCacheFolder)
                .filePath(QStringLiteral("%1/%2/%3/%4").arg(fContext.TileServerName).arg(aZ).arg(aX).arg(aY));
    const QFileInfo info(aCheck.FileName);
    aCheck.FileExists = !aCheck.FileName.isEmpty() && info.isFile();
    aCheck.FileSize = aCheck.FileExists ? info.size() : 0;
}

TTileDiagnostics::TCheck TTileDiagnostics::RunTileDiagnostics(std::int64_t aX, std::int64_t aY, int aZ,
                                                              std::int64_t aIndex) {
    TCheck check;
    RunFileCacheDiagnostics(aX, aY, aZ, check);
    if (fContext.Catalog) {
        QByteArray tile;
        QElapsedTimer timer;
        // The timer covers the TileByXYZ lookup only; the key scan that follows is a separate
        // search and is not in ElapsedMs.
        timer.start();
        check.DbFound = fContext.Catalog->TileByXYZ(aX, aY, aZ, tile);
        check.ElapsedMs = timer.elapsed();
        check.DbSize = tile.size();
        check.Report = fContext.Catalog->TileKeyScanReport(aIndex);
    } else {
        check.Report = QStringLiteral("  No area catalogue");
    }
    // Runs for the text without a catalogue as well, which holds no match and so leaves
    // ReportFound false.
    check.ReportTitles = FoundTitles(check.Report, check.ReportFound);
    return check;
}

void TTileDiagnostics::PrintTileDiagnostics(const TCheck& aCheck, std::int64_t aIndex) {
    const QString server =
        fContext.TileServerName.isEmpty() ? QStringLiteral("<no tile server>") : fContext.TileServerName;
    fOut.Print(server).Print(QStringLiteral("Overall:"));
    // The first hit decides the summary: file cache, then the databases named by the key scan,
    // then a tile that only TileByXYZ found. The two-value arg() fills both places at once, so a
    // percent sign in a file name is not taken for a placeholder.
    if (aCheck.FileExists)
        fOut.Print(
            QStringLiteral("  found in file-cache: %1 (%2)").arg(aCheck.FileName, TileKind(aCheck.FileSize)));
    else if (aCheck.ReportFound)
        fOut.Print(QStringLiteral("  found in database(s): %1 (%2)")
                       .arg(aCheck.ReportTitles, TileKind(aCheck.DbSize)));
    else if (aCheck.DbFound)
        fOut.Print(QStringLiteral("  found in database/offline catalog (%1)").arg(TileKind(aCheck.DbSize)));
    else
        fOut.Print(QStringLiteral("  not found in local database checks"));
    fOut.PrintCRLF();

    fOut.Print(QStringLiteral("In-memory cache:"))
        .Print(
            QStringLiteral("  Not directly checkable via the public Map API; current cache contains %1 tiles")
                .arg(fContext.MemoryCacheCount))
        .PrintCRLF();

    fOut.Print(QStringLiteral("File-cache:"));
    const bool folderSet = !fContext.FileCacheFolder.isEmpty();
    const bool folderExists = folderSet && QDir(fContext.FileCacheFolder).exists();
    if (folderExists)
        fOut.Print(QStringLiteral("  Active: ") + fContext.FileCacheFolder);
    else if (folderSet)
        fOut.Print(QStringLiteral("  Path missing: ") + fContext.FileCacheFolder);
    else
        fOut.Print(QStringLiteral("  Not active"));
    if (!aCheck.Url.isEmpty())
        fOut.Print(QStringLiteral("  URL: ") + aCheck.Url);
    if (!aCheck.FileName.isEmpty())
        fOut.Print(QStringLiteral("  File: ") + aCheck.FileName);
    // The last message appears only when the folder exists but no file name came out of the check,
    // which includes a server without a TileUrl callback.
    if (aCheck.FileExists)
        fOut.Print(QStringLiteral("  FOUND ") + TileKind(aCheck.FileSize));
    else if (!aCheck.FileName.isEmpty())
        fOut.Print(QStringLiteral("  NOT FOUND"));
    else if (folderExists)
        fOut.Print(QStringLiteral("  Not checkable: tile server did not provide a tile URL for this XYZ"));
    fOut.PrintCRLF();

    fOut.Print(QStringLiteral("Database:"))
        .Print(QStringLiteral("  TileByXYZ: %1 bytes=%2 elapsed=%3 ms")
                   .arg(aCheck.DbFound ? QStringLiteral("FOUND") : QStringLiteral("NOT FOUND"))
                   .arg(aCheck.DbSize)
                   .arg(aCheck.ElapsedMs))
        .Print(QStringLiteral("  Database key scan for index %1:").arg(aIndex))
        .PrintMultiline(aCheck.Report)
        .PrintCRLF();

    fOut.Print(QStringLiteral("Internet / tile server:")).Print(QStringLiteral("  Tile server: ") + server);
    // This section only explains why nothing is downloaded; no request is started here.
    if (aCheck.FileExists)
        fOut.Print(QStringLiteral("  Not fetched: tile was already found in file-cache"));
    else if (aCheck.DbFound)
        fOut.Print(QStringLiteral("  Not fetched: tile was already found in database/offline catalog"));
    else
        fOut.Print(QStringLiteral("  Not fetched by this diagnostic command"));
}

void TTileDiagnostics::ShowTileCache(const QString& aValue) {
    fOut.PrintHdr(QStringLiteral("Tile not-found cache"));
    const QString value = aValue.trimmed();
    // CLEAR is matched in any case, an empty value shows the list, and other text gets the usage
    // line. Without a catalogue the heading and closing lines are still printed.
    if (value.compare(QStringLiteral("CLEAR"), Qt::CaseInsensitive) == 0) {
        if (fContext.Catalog)
            fContext.Catalog->ClearTileNotFoundCache();
        fOut.Print(QStringLiteral("Cleared")).PrintCRLF();
    } else if (!value.isEmpty()) {
        fOut.Print(QStringLiteral("Gebruik \"/MAP TILECACHE\" of \"/MAP TILECACHE CLEAR\"")).PrintCRLF();
    } else {
        if (fContext.Catalog)
            fOut.PrintMultiline(fContext.Catalog->TileNotFoundCacheReport());
        fOut.PrintCRLF();
    }
}
