#pragma once

// The corridor around a route: the open route path in the local plane (whole metres)
// buffered by a half-width with bevelled joins, square ends (each end reaches one half-width
// past its waypoint) and a mitre limit of 2, built with GEOS. Whether a position lies inside
// or on the border is answered through a prepared geometry (an indexed test per point);
// ContainsNaive answers the same with a plain loop over every ring, for comparison.
//
// GEOS is used through its re-entrant API: a TGeosContext belongs to one thread, and every
// corridor built with it is used on that thread only and freed before the context.

#include "uRouteIndex.h"

#include <vector>

struct GEOSContextHandle_HS;
struct GEOSGeom_t;
struct GEOSPrepGeom_t;

class TGeosContext {
public:
    TGeosContext();
    ~TGeosContext();
    TGeosContext(const TGeosContext&) = delete;
    TGeosContext& operator=(const TGeosContext&) = delete;
    GEOSContextHandle_HS* Handle() const { return fHandle; }

private:
    GEOSContextHandle_HS* fHandle;
};

// Axis-parallel rectangle in the plane; a candidate outside it needs no polygon test.
struct TCorridorRect {
    double Left = 0, Bottom = 0, Right = 0, Top = 0;
    bool Contains(const TVec2D& aPt) const {
        return aPt.X >= Left && aPt.X <= Right && aPt.Y >= Bottom && aPt.Y <= Top;
    }
};

class TRouteCorridor {
public:
    // aPath: the route in the plane, already rounded to whole metres; empty gives an empty
    // corridor. Raises EQuillError when GEOS fails.
    TRouteCorridor(const TGeosContext& aContext, const std::vector<TVec2D>& aPath, double aHalfWidthM);
    ~TRouteCorridor();
    TRouteCorridor(const TRouteCorridor&) = delete;
    TRouteCorridor& operator=(const TRouteCorridor&) = delete;

    double HalfWidthM() const { return fHalfWidthM; }
    // The path's bounding box widened by the half-width on every side.
    const TCorridorRect& Rect() const { return fRect; }
    // Number of polygons of the corridor; 0 for an empty one.
    int PolygonCount() const { return static_cast<int>(fPolygons.size()); }
    // Inside or on the border (prepared geometry). Raises EQuillError when GEOS fails.
    bool Contains(const TVec2D& aPt) const;
    // The same answer by testing the point against every ring of every polygon in turn.
    bool ContainsNaive(const TVec2D& aPt) const;

private:
    using TRing = std::vector<TVec2D>;
    struct TPolygon {
        TRing Shell;
        std::vector<TRing> Holes;
    };
    void ReadPolygons();

    GEOSContextHandle_HS* fContext;
    double fHalfWidthM;
    TCorridorRect fRect;
    GEOSGeom_t* fGeometry = nullptr;
    const GEOSPrepGeom_t* fPrepared = nullptr;
    std::vector<TPolygon> fPolygons;
};
