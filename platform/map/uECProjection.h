#pragma once

// Web Mercator as slippy-map tiles use it, and the great-circle helpers of the chart.
//
// "World" coordinates are the unit square: u grows eastwards from the 180° meridian (0) to
// the 180° meridian again (1), v grows southwards from the northern limit (0) to the southern
// one (1). Pixels at a zoom level are the world coordinates times 256 · 2^zoom; fractional
// zoom levels work the same way.

#include "uECMapTypes.h"

#include <QPointF>

inline constexpr double cMaxMercatorLatitude = 85.05112878;
inline constexpr double cTileSize = 256.0;
// The earth the chart measures on: a sphere of this diameter, distances in kilometres.
inline constexpr double cEarthDiameterKm = 12756.274;

// Latitude clamped to what Mercator can show.
double ClampLatitude(double aLatitude);
// Longitude brought into -180 … 180 (180 itself stays 180).
double NormalizeLongitude(double aLongitude);

QPointF LatLngToWorld(double aLatitude, double aLongitude);
TLatLng WorldToLatLng(const QPointF& aWorld); // u outside 0..1 wraps, v is clamped to 0..1

// Pixels of a whole world at a zoom level.
double WorldPixels(double aZoom);

// Bing-style quadkey of a tile ("" at zoom 0).
QString TileQuadKey(int aX, int aY, int aZ);

// Great circle: distance in km, initial bearing in degrees (-180 … 180), and the position
// aMetres away from a start along a bearing.
double DistanceKm(double aLat1, double aLng1, double aLat2, double aLng2);
double BearingDeg(double aLat1, double aLng1, double aLat2, double aLng2);
TLatLng PointAtDistanceBearing(double aLatitude, double aLongitude, double aMetres, double aBearing);
