#pragma once

// The land and water of one rectangular region, made from the shore lines that GMT's coast
// tool dumps from the GSHHG data (`gmt coast -Df -M -W`).
//
// GMT dumps the shores cut into pieces at its data bins and at the region's edge. The pieces
// of one shore level are joined where one ends exactly where the next begins; a line that
// then still ends on the region's edge is closed by walking along the edge to the next line
// that starts there, on the side that keeps the line's inside (land for level 1, lake for
// level 2 ...) where the closed rings of that level have it. The result is one ring list per
// level: level 1 land, level 2 lakes in it, level 3 islands in lakes, level 4 ponds on them.
// A point lies on land when the deepest level whose rings hold it is odd.
//
// Positions are QPointF(longitude, latitude) in degrees.

#include "uObject.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// The region in degrees: West, South, East, North.
struct TGeoRegion {
    double West = 0;
    double South = 0;
    double East = 0;
    double North = 0;
    bool Contains(double aLat, double aLng) const {
        return aLng >= West && aLng <= East && aLat >= South && aLat <= North;
    }
};

// Demo data that cannot be made: gmt missing or failing, a file that cannot be written, a
// voyage that would touch land.
class EDemoDataError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

class TDemoCoastline {
public:
    using TLine = std::vector<QPointF>;

    // Runs "gmt coast" for the region at full resolution (or gmt's resolution aResolution: h,
    // i, l, c) and builds the rings from its dump. Raises EDemoDataError when gmt is missing or
    // fails.
    static TDemoCoastline FromGmt(const TGeoRegion& aRegion, char aResolution = 'f');
    // Builds the rings from a dump in GMT's multi-segment text form ("> ... Level n" headers,
    // then "lon lat" lines). Raises EDemoDataError on a dump without a single shore.
    static TDemoCoastline FromDump(const TGeoRegion& aRegion, const QByteArray& aDump);
    // Where gmt is, or empty when it is not installed.
    static QString GmtProgram();

    const TGeoRegion& Region() const { return fRegion; }
    // The closed rings of one level (1 to 4); empty for a level without any.
    const std::vector<TLine>& Rings(int aLevel) const;
    // The shore lines as GMT gave them, joined, without the closing walks along the edge.
    const std::vector<TLine>& Shores() const { return fShores; }
    // A line of a given width, drawn over the shore data where that is too coarse.
    struct TStrip {
        QString Name;
        TLine Line;
        double WidthM = 0;
        // Metres from the position to the strip's edge (0 inside it).
        double DistanceToEdgeM(double aLat, double aLng) const;
        double DistanceToLineM(double aLat, double aLng) const;
    };
    // The large dikes are narrower than the shore data resolves: they are added as strips,
    // which count as land and as shore.
    void AddDike(const QString& aName, const TLine& aLine, double aWidthM);
    const std::vector<TStrip>& Dikes() const { return fDikes; }
    // Canals, channels and narrow lakes the shore data leaves out or draws as land: strips of
    // water along the fairway's published course, which cut through land and dikes and whose
    // edges are shore.
    void AddWaterway(const QString& aName, const TLine& aLine, double aWidthM);
    const std::vector<TStrip>& Waterways() const { return fWaterways; }
    int MaxLevel() const { return fRings.empty() ? 0 : fRings.rbegin()->first; }

    bool IsLand(double aLat, double aLng) const;
    // Metres from the position to the nearest shore line (the region's edge is no shore).
    double DistanceToShore(double aLat, double aLng) const;

private:
    void AddLevel(int aLevel, std::vector<TLine> aPieces);
    TGeoRegion fRegion;
    std::map<int, std::vector<TLine>> fRings;
    std::map<int, QPainterPath> fPaths;
    std::vector<TLine> fShores;
    std::vector<TStrip> fDikes;
    std::vector<TStrip> fWaterways;
    std::optional<bool> fLevelOneInsideLeft;
};
