/*
 * Builds land and water areas from the shore lines that gmt dumps for a region and answers where
 * land is and how far the shore lies. The dump is cut into pieces by level, pieces that continue
 * one another are joined, and lines cut off by the region are closed along its edge into rings.
 * The rings become paths for the land test, while the lines without those added edges serve for
 * distances. Dikes and waterways are separate strips with a width, laid over the rings when a
 * position is tested.
 */
#include "uDemoCoastline.h"

#include <QPolygonF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double cSame = 1e-9;   // two dumped points that are one
// In degrees, about 0.1 m. FromGmt passes the region with six decimals, so a dumped edge may
// differ from the exact one by half of this.
constexpr double cOnEdge = 1e-6; // a point on the region's edge

bool Same(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) < cSame && std::abs(a.y() - b.y()) < cSame;
}

// The sign tells the sense of the ring: positive is anticlockwise with x east and y north. The
// index wraps round, so the first point need not be repeated at the end. The square (0,0), (1,0),
// (1,1), (0,1) gives +1, and the reverse order -1.
double SignedArea(const TDemoCoastline::TLine& aRing) {
    double sum = 0;
    for (std::size_t i = 0, n = aRing.size(); i < n; ++i) {
        const QPointF& p = aRing[i];
        const QPointF& q = aRing[(i + 1) % n];
        sum += p.x() * q.y() - q.x() * p.y();
    }
    return sum / 2;
}

// Walks the region's edge: a position on it as the distance from the south-west corner,
// anticlockwise (south edge eastward, east edge northward, north edge westward, west edge
// southward), or clockwise when aClockwise. Negative for a point off the edge.
class TEdgeWalk {
public:
    // The sizes must be set before Position is called for the corners, which stores them in the
    // direction of this walk.
    TEdgeWalk(const TGeoRegion& aRegion, bool aClockwise) : fR(aRegion), fClockwise(aClockwise) {
        fW = fR.East - fR.West;
        fH = fR.North - fR.South;
        fPerimeter = 2 * (fW + fH);
        const QPointF corners[4] = {
            {fR.East, fR.South}, {fR.East, fR.North}, {fR.West, fR.North}, {fR.West, fR.South}};
        for (const QPointF& c : corners)
            fCorners.push_back({Position(c), c});
    }
    double Perimeter() const { return fPerimeter; }
    // For a region 4 wide and 2 high the perimeter is 12. The middle of the east edge is at 4 + 1
    // = 5 anticlockwise and at 12 - 5 = 7 clockwise. Corners belong to the first edge that
    // matches, which gives the same distance as the other.
    double Position(const QPointF& p) const {
        double t = -1;
        if (std::abs(p.y() - fR.South) < cOnEdge)
            t = p.x() - fR.West;
        else if (std::abs(p.x() - fR.East) < cOnEdge)
            t = fW + (p.y() - fR.South);
        else if (std::abs(p.y() - fR.North) < cOnEdge)
            t = fW + fH + (fR.East - p.x());
        else if (std::abs(p.x() - fR.West) < cOnEdge)
            t = 2 * fW + fH + (fR.North - p.y());
        if (t < 0)
            return -1;
        t = std::clamp(t, 0.0, fPerimeter);
        if (fClockwise)
            t = fPerimeter - t;
        // Keeps the result below the perimeter: the south-west corner is 0 in both directions, not
        // 12 in one of them.
        return t >= fPerimeter ? t - fPerimeter : t;
    }
    // Forward distance from a to b along the walk.
    double Ahead(double a, double b) const {
        // Wraps past the start: with a perimeter of 12, going from 10 to 1 is 3 ahead.
        const double d = b - a;
        return d < 0 ? d + fPerimeter : d;
    }
    // The corners passed going from a forward by aDistance, in walk order.
    void AppendCorners(double a, double aDistance, TDemoCoastline::TLine& aRing) const {
        // Collected first and sorted by distance from a, because fCorners starts at a fixed corner
        // and not at a.
        std::vector<std::pair<double, QPointF>> passed;
        for (const auto& [t, c] : fCorners) {
            const double d = Ahead(a, t);
            // Strict on both sides: a corner on which a shore line itself ends or starts is
            // already a point of that line and must not be doubled.
            if (d > 0 && d < aDistance)
                passed.push_back({d, c});
        }
        std::sort(passed.begin(), passed.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [d, c] : passed)
            aRing.push_back(c);
    }

private:
    TGeoRegion fR;
    bool fClockwise;
    double fW = 0, fH = 0, fPerimeter = 0;
    std::vector<std::pair<double, QPointF>> fCorners;
};

// The position is the origin of the plane, so the distance is the length of the nearest point's
// vector. Coordinates are x longitude, y latitude, unlike the order of the first two parameters.
double SegmentDistanceM(double aLat, double aLng, const QPointF& a, const QPointF& b) {
    // Metres on a plane tangent at the position: good to well under a percent over a few km.
    const double kx = 111320.0 * std::cos(aLat * M_PI / 180.0);
    const double ky = 110540.0;
    const double ax = (a.x() - aLng) * kx, ay = (a.y() - aLat) * ky;
    const double bx = (b.x() - aLng) * kx, by = (b.y() - aLat) * ky;
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    // The place of the nearest point along the segment, 0 at a and 1 at b; the clamp keeps it
    // between the ends. A segment without length would divide by zero, so a itself is taken.
    double t = len2 > 0 ? -(ax * dx + ay * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = ax + t * dx, py = ay + t * dy;
    return std::sqrt(px * px + py * py);
}

} // namespace

// Searches the PATH; the result is empty when there is no such program.
QString TDemoCoastline::GmtProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("gmt"));
}

TDemoCoastline TDemoCoastline::FromGmt(const TGeoRegion& aRegion, char aResolution) {
    const QString gmt = GmtProgram();
    if (gmt.isEmpty())
        throw EDemoDataError(QStringLiteral("gmt is not installed (Debian packages gmt and gmt-gshhg-full)"));
    // gmt wants west/east/south/north, another order than the west,south,east,north of the command
    // line.
    const QString region = QStringLiteral("-R%1/%2/%3/%4")
                               .arg(aRegion.West, 0, 'f', 6)
                               .arg(aRegion.East, 0, 'f', 6)
                               .arg(aRegion.South, 0, 'f', 6)
                               .arg(aRegion.North, 0, 'f', 6);
    // gmt leaves a history file in its working folder: that folder is a temporary one.
    QTemporaryDir work;
    if (!work.isValid())
        throw EDemoDataError(QStringLiteral("no temporary folder for gmt: ") + work.errorString());
    // Declared after the temporary folder, so it is destroyed first: when something throws, the
    // process is gone before its working folder is deleted.
    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(gmt, {QStringLiteral("coast"), region, QStringLiteral("-D") + QLatin1Char(aResolution),
                        QStringLiteral("-M"), QStringLiteral("-W")});
    if (!process.waitForStarted(30000))
        throw EDemoDataError(QStringLiteral("gmt did not start: ") + process.errorString());
    // Ends the standard input of gmt, so it cannot wait for data from there.
    process.closeWriteChannel();
    QByteArray dump;
    while (process.state() != QProcess::NotRunning) {
        // The two minutes count from the last output, not from the start. The state is tested
        // again because the wait also fails when the process has just ended, which is no error.
        if (!process.waitForReadyRead(120000) && process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            throw EDemoDataError(QStringLiteral("gmt coast did not answer within two minutes"));
        }
        dump += process.readAllStandardOutput();
    }
    process.waitForFinished();
    // Fetches what arrived between the last read in the loop and the end of the process.
    dump += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw EDemoDataError(QStringLiteral("gmt coast failed (exit code %1): %2")
                                 .arg(process.exitCode())
                                 .arg(QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
    return FromDump(aRegion, dump);
}

// A line starting with '>' opens a new piece and names its level; the lines after it hold
// longitude and latitude. Raises EDemoDataError for an unreadable point or when no usable piece is
// left.
TDemoCoastline TDemoCoastline::FromDump(const TGeoRegion& aRegion, const QByteArray& aDump) {
    TDemoCoastline result;
    result.fRegion = aRegion;
    std::map<int, std::vector<TLine>> pieces;
    TLine* current = nullptr;
    for (const QByteArray& raw : aDump.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('>')) {
            const qsizetype at = line.indexOf("Level ");
            bool ok = false;
            const int level = at >= 0 ? line.mid(at + 6).trimmed().toInt(&ok) : 0;
            // A header without a level from 1 to 4 sets null, which skips its points up to the
            // next header. The pointer stays good while points are added, since the list grows
            // only here, where the pointer is replaced too.
            current = ok && level >= 1 && level <= 4 ? &pieces[level].emplace_back() : nullptr;
            continue;
        }
        if (!current)
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool okX = false, okY = false;
        const double x = fields.value(0).toDouble(&okX);
        // A line with one field leaves okY false and is refused below.
        const double y = fields.size() > 1 ? fields[1].toDouble(&okY) : 0;
        if (!okX || !okY || !std::isfinite(x) || !std::isfinite(y))
            throw EDemoDataError(QStringLiteral("unreadable line in the gmt dump: ") +
                                 QString::fromLatin1(line));
        // Drops a point that repeats the one before it. A last point equal to the first stays, and
        // AddLevel recognises a closed piece by it.
        if (current->empty() || !Same(current->back(), QPointF(x, y)))
            current->push_back(QPointF(x, y));
    }
    bool any = false;
    for (auto& [level, list] : pieces) {
        // AddLevel takes the first and last point of each piece and skips one when joining, so
        // pieces need at least two.
        std::erase_if(list, [](const TLine& l) { return l.size() < 2; });
        any = any || !list.empty();
    }
    if (!any)
        throw EDemoDataError(QStringLiteral("the gmt dump holds no shore line for the region"));
    // Level 1 first: its orientation is the fall-back of a level without closed rings.
    for (auto& [level, list] : pieces)
        result.AddLevel(level, std::move(list));
    // These paths are in degrees, longitude as x, for the test in IsLand. They are built after the
    // last level has its rings.
    for (auto& [level, rings] : result.fRings) {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const TLine& ring : rings) {
            path.addPolygon(QPolygonF(QList<QPointF>(ring.begin(), ring.end())));
            path.closeSubpath();
        }
        result.fPaths[level] = path;
    }
    return result;
}

// Closed pieces become rings directly. Open ones are followed to the region's edge and along it to
// the next line, until the ring returns to its start. Levels must be added in ascending order,
// because later ones may use the orientation found for level 1.
void TDemoCoastline::AddLevel(int aLevel, std::vector<TLine> aPieces) {
    // Join the pieces that continue one another.
    bool joined = true;
    // Erasing shifts the indexes, so the scan starts again after each join. Every join removes a
    // piece, so the loop ends.
    while (joined) {
        joined = false;
        for (std::size_t i = 0; i < aPieces.size() && !joined; ++i) {
            if (Same(aPieces[i].front(), aPieces[i].back()))
                continue;
            for (std::size_t j = 0; j < aPieces.size(); ++j) {
                if (i == j || !Same(aPieces[i].back(), aPieces[j].front()))
                    continue;
                // Skips the first point of the second piece, which is the last one of the first.
                aPieces[i].insert(aPieces[i].end(), aPieces[j].begin() + 1, aPieces[j].end());
                aPieces.erase(aPieces.begin() + std::ptrdiff_t(j));
                joined = true;
                break;
            }
        }
    }
    std::vector<TLine> rings;
    std::vector<TLine> open;
    int anticlockwise = 0;
    for (TLine& piece : aPieces) {
        // Copied before the piece is moved away and before edges are added: the region's border
        // must not count as shore in distances or be drawn as one.
        fShores.push_back(piece);
        // Four points are the least for a closed ring, a triangle with its first point repeated.
        // The repeated point is dropped, since rings are closed implicitly.
        if (piece.size() >= 4 && Same(piece.front(), piece.back())) {
            piece.pop_back();
            anticlockwise += SignedArea(piece) > 0 ? 1 : -1;
            rings.push_back(std::move(piece));
        } else {
            open.push_back(std::move(piece));
        }
    }
    // GSHHG keeps one sense per level: the closed rings tell which side the inside is on.
    bool insideLeft = true;
    // The majority of this level's closed rings decides. Without any, or with a tie, the side
    // found for level 1 is used, and failing that the left.
    if (anticlockwise != 0)
        insideLeft = anticlockwise > 0;
    else if (fLevelOneInsideLeft.has_value())
        insideLeft = *fLevelOneInsideLeft;
    if (aLevel == 1)
        fLevelOneInsideLeft = insideLeft;
    // Inside on the left: leaving the region, the inside continues anticlockwise along the edge.
    const TEdgeWalk walk(fRegion, !insideLeft);
    struct TOpen {
        TLine Line;
        double Start, End;
        bool Used = false;
    };
    std::vector<TOpen> lines;
    for (TLine& l : open) {
        // Both positions are taken before the line is moved into the list below.
        const double s = walk.Position(l.front());
        const double e = walk.Position(l.back());
        if (s < 0 || e < 0)
            continue; // a shore that ends inside the region: nothing to close it with
        lines.push_back({std::move(l), s, e});
    }
    // Each line belongs to one ring at most; a line already used by an earlier ring does not start
    // another.
    for (std::size_t first = 0; first < lines.size(); ++first) {
        if (lines[first].Used)
            continue;
        TLine ring;
        std::size_t at = first;
        bool closed = false;
        for (std::size_t steps = 0; steps <= lines.size(); ++steps) {
            lines[at].Used = true;
            ring.insert(ring.end(), lines[at].Line.begin(), lines[at].Line.end());
            // The next line that starts ahead on the edge; the first one closes the ring.
            std::size_t next = lines.size();
            double best = std::numeric_limits<double>::max();
            // The first line stays a candidate although it is used, for reaching it closes the
            // ring. In a region 4 wide and 2 high, a single line from (2,0) to (1,2) with its
            // inside on the left runs from position 2 to 9. Its own start is 5 ahead, past the
            // north-west and south-west corners, so the ring covers the western part.
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (lines[k].Used && k != first)
                    continue;
                const double d = walk.Ahead(lines[at].End, lines[k].Start);
                if (d < best) {
                    best = d;
                    next = k;
                }
            }
            if (next == lines.size())
                break;
            // Added before the next line's points: without the corners the ring would cut straight
            // across the region instead of following its edge.
            walk.AppendCorners(lines[at].End, best, ring);
            if (next == first) {
                closed = true;
                break;
            }
            at = next;
        }
        if (closed && ring.size() >= 3)
            rings.push_back(std::move(ring));
    }
    if (!rings.empty())
        fRings[aLevel] = std::move(rings);
}

// A level without rings gives a static empty list, so the returned reference stays valid.
const std::vector<TDemoCoastline::TLine>& TDemoCoastline::Rings(int aLevel) const {
    static const std::vector<TLine> none;
    const auto it = fRings.find(aLevel);
    return it == fRings.end() ? none : it->second;
}

// Strips do not change the rings or paths; IsLand and DistanceToShore look at them separately, so
// they count from the next call on.
void TDemoCoastline::AddDike(const QString& aName, const TLine& aLine, double aWidthM) {
    fDikes.push_back({aName, aLine, aWidthM});
}

void TDemoCoastline::AddWaterway(const QString& aName, const TLine& aLine, double aWidthM) {
    fWaterways.push_back({aName, aLine, aWidthM});
}

// With fewer than two points there is no segment, and the result is the largest double.
double TDemoCoastline::TStrip::DistanceToLineM(double aLat, double aLng) const {
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < Line.size(); ++i)
        best = std::min(best, SegmentDistanceM(aLat, aLng, Line[i], Line[i + 1]));
    return best;
}

// Zero anywhere on the strip. With a width of 90, a position 100 m from the line is 100 - 45 = 55
// m from the edge.
double TDemoCoastline::TStrip::DistanceToEdgeM(double aLat, double aLng) const {
    return std::max(0.0, DistanceToLineM(aLat, aLng) - WidthM / 2);
}

// The order settles overlaps: a waterway through a dike is water, and a dike through a lake is
// land. Otherwise the deepest ring around the point decides: inside levels 1 and 2 gives 2, even,
// so water. Outside all rings it is 0, also water.
bool TDemoCoastline::IsLand(double aLat, double aLng) const {
    for (const TStrip& waterway : fWaterways)
        if (waterway.DistanceToLineM(aLat, aLng) <= waterway.WidthM / 2)
            return false;
    for (const TStrip& dike : fDikes)
        if (dike.DistanceToLineM(aLat, aLng) <= dike.WidthM / 2)
            return true;
    int deepest = 0;
    for (const auto& [level, path] : fPaths)
        if (path.contains(QPointF(aLng, aLat)))
            deepest = std::max(deepest, level);
    return deepest % 2 == 1;
}

// Measures to the nearest line whether the position is on land or water, but gives 0 on a dike.
// Without any line the result is the largest double.
double TDemoCoastline::DistanceToShore(double aLat, double aLng) const {
    double best = std::numeric_limits<double>::max();
    for (const TLine& line : fShores)
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            best = std::min(best, SegmentDistanceM(aLat, aLng, line[i], line[i + 1]));
    for (const TStrip& dike : fDikes)
        best = std::min(best, dike.DistanceToEdgeM(aLat, aLng));
    // A waterway's edges are its shores, seen from inside it as from outside.
    for (const TStrip& waterway : fWaterways)
        best = std::min(best, std::abs(waterway.DistanceToLineM(aLat, aLng) - waterway.WidthM / 2));
    return best;
}
