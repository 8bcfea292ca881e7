/*
 * Turns a coastline into PNG map tiles, stores them in an SQLite file and describes that file in
 * an area catalogue. Longitudes and latitudes become fractional tile numbers, from which the tile
 * range of a region follows for each zoom level. The renderer converts the coastline once to
 * zoom-0 pixels, and a tile is then a scaled and shifted view of those paths. The database writer
 * goes part by part and level by level: it collects the tiles not yet written, has them drawn on
 * several threads, and inserts them from the calling thread alone.
 */
#include "uDemoChartArea.h"

#include "uAreaCatalog.h"
#include "uDateTime.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// Also runs when an exception unwinds the writer. The v2 close tolerates a null handle and a
// statement that is still open.
struct TCloseDb {
    void operator()(sqlite3* aDb) const { sqlite3_close_v2(aDb); }
};
struct TFinalize {
    void operator()(sqlite3_stmt* aStmt) const { sqlite3_finalize(aStmt); }
};

// Has to be called while the connection is open, because the message belongs to it. The text is
// copied into the exception before unwinding closes the database.
[[noreturn]] void Fail(sqlite3* aDb, const QString& aWhat) {
    throw EDemoDataError(aWhat + QStringLiteral(": ") +
                         QString::fromUtf8(aDb ? sqlite3_errmsg(aDb) : "no database"));
}

// Takes x as longitude and y as latitude. The whole world is 256 pixels wide here, so longitude 0,
// latitude 0 gives (128, 128).
QPointF WorldPixel(const QPointF& aLngLat) {
    return QPointF(LngToTileX(aLngLat.x(), 0) * 256.0, LatToTileY(aLngLat.y(), 0) * 256.0);
}

QPolygonF ToWorld(const TDemoCoastline::TLine& aLine) {
    QPolygonF polygon;
    polygon.reserve(qsizetype(aLine.size()));
    for (const QPointF& p : aLine)
        polygon << WorldPixel(p);
    return polygon;
}

// The tiles drawn and encoded as PNG on a few threads (QPainter on a QImage needs no GUI
// thread); an empty entry for a tile that could not be encoded. Each thread has a renderer of
// its own: painter paths keep lazily computed bounds, which two threads must not share.
std::vector<QByteArray> RenderTiles(const TDemoCoastline& aCoast, const std::vector<TTileXY>& aTiles,
                                    int aZoom) {
    // Sized before the threads start: they write to different elements of a vector that no longer
    // moves, so no lock is needed.
    std::vector<QByteArray> pngs(aTiles.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        const TDemoTileRenderer renderer(aCoast);
        // The atomic counter hands out each index once, and a thread that finishes early simply
        // takes the next tile. A thread stops when its index is past the end.
        for (std::size_t i = next++; i < aTiles.size(); i = next++) {
            QBuffer buffer(&pngs[i]);
            buffer.open(QIODevice::WriteOnly);
            // A failed save may have left some bytes behind; clearing them keeps "empty" as the
            // sign of failure that the database writer tests.
            if (!renderer.RenderTile(aTiles[i].X, aTiles[i].Y, aZoom).save(&buffer, "PNG"))
                pngs[i].clear();
        }
    };
    // hardware_concurrency() may return 0 when the number is unknown, hence the lower limit. The
    // calling thread does its share, so a count of 4 starts three more.
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < count; ++t)
        threads.emplace_back(work);
    work();
    // The threads use locals of this function by reference, so they must have ended before it
    // returns.
    for (std::thread& t : threads)
        t.join();
    return pngs;
}

} // namespace

// The result is fractional: its whole part is the tile's column, the rest the place within it.
// Longitude 90 at zoom 2 gives 270 / 360 · 4 = 3.0, the left edge of column 3.
double LngToTileX(double aLng, int aZoom) {
    return (aLng + 180.0) / 360.0 * std::ldexp(1.0, aZoom);
}

// Rows count from the north, so a higher latitude gives a smaller result. The equator lies at half
// the height, 2.0 at zoom 2, and about 85.05° north at 0; nearer the pole the result turns
// negative.
double LatToTileY(double aLat, int aZoom) {
    const double r = aLat * M_PI / 180.0;
    return (1.0 - std::asinh(std::tan(r)) / M_PI) / 2.0 * std::ldexp(1.0, aZoom);
}

double TileXToLongitude(double aX, int aZoom) {
    return aX / std::ldexp(1.0, aZoom) * 360.0 - 180.0;
}

// The inverse of LatToTileY: row 0 gives about 85.05° north and the middle row edge gives 0°.
double TileYToLatitude(double aY, int aZoom) {
    const double n = M_PI - 2.0 * M_PI * aY / std::ldexp(1.0, aZoom);
    return 180.0 / M_PI * std::atan(std::sinh(n));
}

// Ceil minus one keeps a region that ends exactly on a tile edge out of the next tile: west 0 and
// east 90 at zoom 2 give 2.0 and 3.0, so first and last column are both 2. North supplies the
// first row because rows grow southward. The clamp keeps the numbers within the tiles that the
// level has.
void TileRange(const TGeoRegion& aRegion, int aZoom, TTileXY& aFirst, TTileXY& aLast) {
    const int last = (1 << aZoom) - 1;
    aFirst.X = std::clamp(int(std::floor(LngToTileX(aRegion.West, aZoom))), 0, last);
    aLast.X = std::clamp(int(std::ceil(LngToTileX(aRegion.East, aZoom))) - 1, 0, last);
    aFirst.Y = std::clamp(int(std::floor(LatToTileY(aRegion.North, aZoom))), 0, last);
    aLast.Y = std::clamp(int(std::ceil(LatToTileY(aRegion.South, aZoom))) - 1, 0, last);
}

// A tile's far edge is the near edge of the next one, hence the + 1. Longitudes 10 to 80 at zoom 2
// meet column 2 alone and widen to 0 to 90.
TGeoRegion TileAlignedRegion(const TGeoRegion& aRegion, int aZoom) {
    TTileXY first, last;
    TileRange(aRegion, aZoom, first, last);
    TGeoRegion r;
    r.West = TileXToLongitude(first.X, aZoom);
    r.East = TileXToLongitude(last.X + 1, aZoom);
    r.North = TileYToLatitude(first.Y, aZoom);
    r.South = TileYToLatitude(last.Y + 1, aZoom);
    return r;
}

// Keeps a reference to the coastline, which must outlive the renderer. The paths are built here,
// so strips added to the coastline later are not drawn. Levels are appended in ascending order, on
// which the painting in RenderTile relies.
TDemoTileRenderer::TDemoTileRenderer(const TDemoCoastline& aCoast) : fCoast(aCoast) {
    for (int level = 1; level <= fCoast.MaxLevel(); ++level) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const auto& ring : fCoast.Rings(level)) {
            path.addPolygon(ToWorld(ring));
            path.closeSubpath();
        }
        if (!path.isEmpty())
            fLevels.emplace_back(level, path);
    }
    for (const auto& shore : fCoast.Shores())
        fShores.addPolygon(ToWorld(shore));
    // Metres to zoom-0 pixels: a zoom-0 pixel is 156543 m at the equator.
    const auto strip = [](const TDemoCoastline::TStrip& aStrip) {
        QPainterPath path;
        path.addPolygon(ToWorld(aStrip.Line));
        // Mercator stretches lengths by 1 / cos(latitude), so a metre covers twice as many pixels
        // at 60° as at the equator. The latitude of the first point serves for the whole strip.
        const double lat = aStrip.Line.empty() ? 0 : aStrip.Line.front().y();
        return std::pair(path, aStrip.WidthM / (156543.03 * std::cos(lat * M_PI / 180.0)));
    };
    for (const auto& dike : fCoast.Dikes())
        fDikes.push_back(strip(dike));
    for (const auto& waterway : fCoast.Waterways())
        fWaterways.push_back(strip(waterway));
}

// Later painting covers earlier, so the order is part of the result: water, levels, dikes, shore
// lines, waterways.
QImage TDemoTileRenderer::RenderTile(int aX, int aY, int aZoom) const {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(cDemoWaterColour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double scale = std::ldexp(1.0, aZoom);
    // Qt applies the last call first: a point is scaled, then shifted. At zoom 2 world pixel 128
    // becomes 512, and column 2 shifts that by 512 to 0, its left edge.
    QTransform transform;
    transform.translate(-aX * 256.0, -aY * 256.0);
    transform.scale(scale, scale);
    painter.setTransform(transform);
    painter.setPen(Qt::NoPen);
    // Ascending levels nest: land is painted at level 1, its lakes over it at level 2, islands in
    // them at level 3.
    for (const auto& [level, path] : fLevels) {
        painter.setBrush(level % 2 == 1 ? cDemoLandColour : cDemoWaterColour);
        painter.drawPath(path);
    }
    for (const auto& [path, width] : fDikes) {
        // Never thinner than a pixel and a half, so a dike stays visible when zoomed out.
        const double crest = std::max(width, 1.5 / scale);
        // The painter scales pen widths too, so a length in tile pixels is divided by scale. The
        // shore colour is stroked 1.6 pixels wider than the crest; the second stroke leaves 0.8
        // pixel of it visible on either side.
        painter.strokePath(
            path, QPen(cDemoShoreColour, crest + 1.6 / scale, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.strokePath(path, QPen(cDemoLandColour, crest, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    }
    QPen shore(cDemoShoreColour);
    // A cosmetic pen ignores the transform; otherwise its width would be multiplied by scale as
    // well.
    shore.setCosmetic(true);
    shore.setWidthF(aZoom >= 11 ? 1.2 : 0.8);
    painter.setPen(shore);
    // Without this the brush of the last level would fill the shore lines.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(fShores);
    // Over the shore lines: a canal's mouth opens the lake's shore. Its banks are the edge of
    // the water colour, as a narrow water is drawn at these scales.
    for (const auto& [path, width] : fWaterways)
        painter.strokePath(path, QPen(cDemoWaterColour, std::max(width, 1.5 / scale), Qt::SolidLine,
                                      Qt::FlatCap, Qt::RoundJoin));
    painter.end();
    return image;
}

TChartAreaResult WriteChartAreaDatabase(const TDemoCoastline& aCoast, const TGeoRegion& aRegion, int aMinZoom,
                                        int aMaxZoom, const QString& aFilename) {
    return WriteChartAreaDatabase({TChartAreaPart{&aCoast, aRegion, aMinZoom, aMaxZoom}}, aFilename);
}

// An existing aFilename stays untouched until the new database is complete and closed. When
// something throws earlier, the ".building" file may remain; the next run removes it first.
TChartAreaResult WriteChartAreaDatabase(const std::vector<TChartAreaPart>& aParts, const QString& aFilename) {
    const QString building = aFilename + QStringLiteral(".building");
    QFile::remove(building);
    TChartAreaResult result;
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(building.toUtf8().constData(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Takes the handle before the result is tested, because SQLite can hand one out even when
        // opening fails, and it still has to be closed.
        std::unique_ptr<sqlite3, TCloseDb> db(raw);
        if (rc != SQLITE_OK)
            Fail(raw, QStringLiteral("cannot create ") + building);
        // Without a journal nothing can be rolled back, so a broken run leaves an unusable file,
        // but under the building name. BEGIN puts the inserts in one transaction instead of one
        // for each tile.
        if (sqlite3_exec(db.get(),
                         "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                         "CREATE TABLE tiles (key INTEGER PRIMARY KEY, tile BLOB); BEGIN;",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db.get(), QStringLiteral("cannot set up ") + building);
        sqlite3_stmt* rawInsert = nullptr;
        if (sqlite3_prepare_v2(db.get(), "INSERT INTO tiles (key, tile) VALUES (?, ?)", -1, &rawInsert,
                               nullptr) != SQLITE_OK)
            Fail(db.get(), QStringLiteral("cannot prepare the tile insert"));
        std::unique_ptr<sqlite3_stmt, TFinalize> insert(rawInsert);
        // Shared by all parts: a key enters once, so the earlier part keeps the tile and the
        // primary key meets no duplicate.
        std::unordered_set<std::int64_t> written;
        for (const TChartAreaPart& part : aParts)
            for (int z = part.MinZoom; z <= part.MaxZoom; ++z) {
                TTileXY first, last;
                TileRange(part.Region, z, first, last);
                std::vector<TTileXY> tiles;
                for (int x = first.X; x <= last.X; ++x)
                    for (int y = first.Y; y <= last.Y; ++y)
                        if (written.insert(TLocalAreaCatalog::IndexByXYZ(x, y, z)).second)
                            tiles.push_back({x, y});
                // The images of a whole level are in memory together, so the highest level decides
                // how much is needed.
                const std::vector<QByteArray> pngs = RenderTiles(*part.Coast, tiles, z);
                for (std::size_t i = 0; i < tiles.size(); ++i) {
                    const QByteArray& png = pngs[i];
                    if (png.isEmpty())
                        throw EDemoDataError(QStringLiteral("cannot encode tile %1/%2/%3")
                                                 .arg(z)
                                                 .arg(tiles[i].X)
                                                 .arg(tiles[i].Y));
                    sqlite3_bind_int64(insert.get(), 1,
                                       TLocalAreaCatalog::IndexByXYZ(tiles[i].X, tiles[i].Y, z));
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the statement does not
                    // depend on the array afterwards.
                    sqlite3_bind_blob(insert.get(), 2, png.constData(), int(png.size()), SQLITE_TRANSIENT);
                    if (sqlite3_step(insert.get()) != SQLITE_DONE)
                        Fail(db.get(), QStringLiteral("cannot store a tile"));
                    // A stepped statement must be reset before new values can be bound to it.
                    sqlite3_reset(insert.get());
                    ++result.TileCount;
                    result.Bytes += png.size();
                }
            }
        // Finalized before the close: with a statement left, sqlite3_close_v2 would report success
        // yet keep the file open during the rename.
        insert.reset();
        if (sqlite3_exec(db.get(), "COMMIT; PRAGMA user_version=1;", nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(db.get(), QStringLiteral("cannot finish ") + building);
        // release() gives up ownership, so the deleter does not close the handle a second time.
        if (sqlite3_close_v2(db.release()) != SQLITE_OK)
            throw EDemoDataError(QStringLiteral("cannot close ") + building);
    }
    // QFile::rename does not overwrite, so the old database has to go first.
    QFile::remove(aFilename);
    if (!QFile::rename(building, aFilename))
        throw EDemoDataError(QStringLiteral("cannot move %1 to %2").arg(building, aFilename));
    return result;
}

void WriteAreaCatalog(const QString& aCatalogFilename, const QString& aDatabaseName, const QString& aTitle,
                      const QString& aDescription, const TGeoRegion& aRegion, qint64 aDatabaseBytes) {
    TLocalAreaCatalog catalog(aCatalogFilename);
    TLocalAreaCatalogItem* country = catalog.AddCountry(QStringLiteral("Nederland"));
    TLocalAreaCatalogItem* area = country->AddChild(aTitle);
    area->SetID(1);
    area->SetDescription(aDescription);
    area->SetFilename(aDatabaseName);
    area->SetVersion(1);
    area->SetRemoteVersion(1);
    // Whole units of 1048576 bytes, rounded down but at least 1: 300 KB gives 1, and 5.9 such
    // units give 5.
    area->SetRemoteSize(std::int32_t(std::max<qint64>(1, aDatabaseBytes / (1024 * 1024))));
    area->SetDownloadedDateTime(NowLocal());
    // x latitude, y longitude.
    area->SetPolygon(QPolygonF({QPointF(aRegion.South, aRegion.West), QPointF(aRegion.North, aRegion.West),
                                QPointF(aRegion.North, aRegion.East), QPointF(aRegion.South, aRegion.East)}));
    // An empty text means the name was accepted. The test comes before saving, so a refused name
    // does not reach the catalogue file.
    const QString error = area->FilenameError();
    if (!error.isEmpty())
        throw EDemoDataError(QStringLiteral("area database name refused: ") + error);
    area->SetFileStates();
    catalog.SaveToFile(aCatalogFilename);
    if (!QFileInfo::exists(aCatalogFilename))
        throw EDemoDataError(QStringLiteral("cannot write the area catalogue ") + aCatalogFilename);
}
