#pragma once

// The demo's offline chart area: web-Mercator tiles of 256 pixels, drawn from the land and
// water of a TDemoCoastline in chart colours, stored in an area database (table "tiles",
// key Z·4^Z + X·2^Z + Y, each tile a PNG) with its entry in the local area catalogue.

#include "uDemoCoastline.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

inline const QColor cDemoWaterColour(0xB3, 0xD5, 0xEE);
inline const QColor cDemoLandColour(0xF2, 0xE6, 0xC2);
inline const QColor cDemoShoreColour(0x6B, 0x7B, 0x86);

struct TTileXY {
    int X = 0;
    int Y = 0;
};

// Web-Mercator tile arithmetic.
double LngToTileX(double aLng, int aZoom);
double LatToTileY(double aLat, int aZoom);
double TileXToLongitude(double aX, int aZoom);
double TileYToLatitude(double aY, int aZoom);
// The first and last tile of a zoom level that meet the region.
void TileRange(const TGeoRegion& aRegion, int aZoom, TTileXY& aFirst, TTileXY& aLast);
// The region that the tiles of aZoom meeting aRegion cover whole.
TGeoRegion TileAlignedRegion(const TGeoRegion& aRegion, int aZoom);

class TDemoTileRenderer {
public:
    explicit TDemoTileRenderer(const TDemoCoastline& aCoast);
    QImage RenderTile(int aX, int aY, int aZoom) const;

private:
    const TDemoCoastline& fCoast;
    // Per level, the rings in zoom-0 pixels (0 … 256 across the world).
    std::vector<std::pair<int, QPainterPath>> fLevels;
    QPainterPath fShores;
    // Per dike and per waterway, its line in zoom-0 pixels and its width there.
    std::vector<std::pair<QPainterPath, double>> fDikes;
    std::vector<std::pair<QPainterPath, double>> fWaterways;
};

struct TChartAreaResult {
    std::int64_t TileCount = 0;
    std::int64_t Bytes = 0;
};

// One part of a chart area: the tiles of zoom levels MinZoom … MaxZoom that meet Region, drawn
// from Coast (not owned).
struct TChartAreaPart {
    const TDemoCoastline* Coast = nullptr;
    TGeoRegion Region;
    int MinZoom = 0;
    int MaxZoom = 0;
};

// Renders the tiles of the parts into the database aFilename (written beside it first, then
// moved into place); where parts meet in a tile, the earlier part draws it. Raises
// EDemoDataError.
TChartAreaResult WriteChartAreaDatabase(const std::vector<TChartAreaPart>& aParts, const QString& aFilename);
// The same for one part.
TChartAreaResult WriteChartAreaDatabase(const TDemoCoastline& aCoast, const TGeoRegion& aRegion, int aMinZoom,
                                        int aMaxZoom, const QString& aFilename);

// Writes the local area catalogue aCatalogFilename with one country and one area: the
// database aDatabaseName (a file name in the catalogue's folder) with aRegion as outline.
void WriteAreaCatalog(const QString& aCatalogFilename, const QString& aDatabaseName, const QString& aTitle,
                      const QString& aDescription, const TGeoRegion& aRegion, qint64 aDatabaseBytes);
