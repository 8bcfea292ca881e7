#pragma once

// The metric index of a route polyline and the projection of a position onto it.
//
// Contract:
//  - The waypoints are mapped once onto a local flat plane in metres: an equirectangular
//    plane on a sphere of 6,371,000 m whose origin is the centre of the route's latitude and
//    longitude range (TLocalPlane). Longitudes are taken along the route, so a route that
//    crosses the 180° meridian stays one connected line instead of spanning the globe.
//  - Leg lengths are the rhumb-line lengths the waypoint list keeps (nautical miles × 1852),
//    not the lengths in the plane; a projection's fraction along a leg comes from the plane.
//  - A projection onto the whole route looks only at the legs near the position, through a
//    grid of the legs' boxes; it gives exactly what testing every leg in order gives (the
//    nearest leg, ties to the lower leg).
//  - The index keeps no reference to the waypoints and never changes after construction, so
//    any number of threads may project against it at once.

#include <limits>
#include <vector>

class TWaypoints;

// A point or vector in the local plane in metres; X east, Y north.
struct TVec2D {
    double X = 0;
    double Y = 0;

    static constexpr TVec2D Create(double aX, double aY) { return TVec2D{aX, aY}; }
    constexpr TVec2D operator+(const TVec2D& a) const { return {X + a.X, Y + a.Y}; }
    constexpr TVec2D operator-(const TVec2D& a) const { return {X - a.X, Y - a.Y}; }
    constexpr TVec2D operator*(double a) const { return {X * a, Y * a}; }
    constexpr double Dot(const TVec2D& a) const { return X * a.X + Y * a.Y; }
    constexpr double Len2() const { return X * X + Y * Y; }
    double Len() const;
};

struct TRouteProjection {
    int SegIndex = -1;   // leg of the nearest route point; −1 when not valid
    double T = 0;        // 0 at the leg's start, 1 at its end
    double S_M = 0;      // along the route from the first waypoint to the nearest point
    double Offset_M = 0; // beside the route: positive to port (or on the route), negative to starboard
    bool Valid = false;
};

// The local plane of a route: origin in the middle of the waypoints' latitude and longitude
// ranges, one cosine for the whole route.
struct TLocalPlane {
    static constexpr double cDegToRad = 0.017453292519943295;
    static constexpr double cEarthRadiusM = 6371000;

    double FLat0Rad = 0;
    double FLon0Rad = 0;
    double FCosLat0 = 1;

    // Nothing happens for an empty or missing list.
    void InitFromWaypoints(const TWaypoints* aWaypoints);
    TVec2D ToLocalXY(double aLatitude, double aLongitude) const;
};

class TRouteIndex {
public:
    // Raises EQuillError "TRouteIndex: Waypoints must contain at least 2 points." for a
    // missing list or one with fewer than two waypoints.
    explicit TRouteIndex(const TWaypoints* AWaypoints);
    static TRouteIndex CreateFromWaypoints(const TWaypoints* AWaypoints) { return TRouteIndex(AWaypoints); }

    int SegmentCount() const { return FSegCount; }
    // All legs when ASegLo or ASegHi is negative, else only ASegLo..ASegHi (clamped, and
    // swapped when given the wrong way round). Ties go to the lower leg.
    TRouteProjection ProjectToRoute(double ALat, double ALon, int ASegLo = -1, int ASegHi = -1) const;

    const std::vector<TVec2D>& Points() const { return FPts; }
    const std::vector<double>& SegLengths() const { return FSegLenM; }
    const std::vector<double>& CumulativeS() const { return FCumSM; }
    const TLocalPlane& Plane() const { return fPlane; }

private:
    // Legs by grid cell (of each leg's bounding box) over the route's box in the plane.
    struct TLegGrid {
        double X0 = 0, Y0 = 0, Cell = 1;
        int NX = 0, NY = 0;
        std::vector<int> CellStart; // NX × NY + 1 offsets into Legs
        std::vector<int> Legs;
    };
    void BuildGrid();
    // Keeps leg i in aResult when it is nearer than the best so far (ties: the lower leg).
    void ConsiderLeg(int i, const TVec2D& aP, double& aBest, TRouteProjection& aResult) const;
    TRouteProjection ProjectThroughGrid(const TVec2D& aP) const;

    void _InitLocalProjectionFromWaypoints(const TWaypoints* AWaypoints) {
        fPlane.InitFromWaypoints(AWaypoints);
    }
    TVec2D _ToLocalXY(double aLat, double aLon) const { return fPlane.ToLocalXY(aLat, aLon); }

    std::vector<TVec2D> FPts;
    std::vector<double> FSegLenM;
    std::vector<double> FCumSM;
    int FSegCount = 0;
    TLocalPlane fPlane;
    TLegGrid fGrid;
};
