#pragma once

// Slippy-map tile maths of the Web-Mercator tiling (n = 2^z tiles per side): tile column x
// counts eastwards from 180° W, tile row y southwards from the north edge. Every function
// gives the north-west corner of its tile; the south-east corner is that of tile (x+1, y+1).

#include <QPointF>

#include <cstdint>

// Longitude in degrees of the west edge of tile column x.
double TileXToLng(std::int64_t x, int z);
// Latitude in degrees of the north edge of tile row y.
double TileYToLat(std::int64_t y, int z);
// The tile's north-west corner as single-precision values: x() the latitude, y() the longitude.
QPointF PositionByXYZ(std::int64_t X, std::int64_t Y, int Z);
