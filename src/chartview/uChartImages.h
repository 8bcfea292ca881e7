#pragma once

// The pictures the map frame puts on the chart: the map target and the own-ship looks. They
// are drawn here once and shared (QImage shares its pixels), so markers never own them.

#include <QImage>
#include <QString>

// "marker_target": a red ring with a cross, 32 × 32, its centre on the position.
const QImage& MarkerTargetImage();

// The boat pictures by name ("Circle", "boat_orange", "boat_blue", "boat_green"); a null
// image for any other name.
QImage BoatImage(const QString& aName);

// The measuring button's picture: a ruler with a distance arrow, 28 × 28.
const QImage& MeasureIconImage();

// The trip-record button's picture: a red dot in a dark ring, 28 × 28.
const QImage& TripRecordIconImage();

// The end-point pictures of route lines, 32 × 32, by name: "wpt start 32x32 blue" (a blue
// flag on a pole at x 15), "wpt finish 32x32 blue" (a chequered flag on a pole at x 3) and
// "wpt2 via 32x32 black" (a black pin at x 15); the foot of each is at y 30. A null image
// for any other name.
QImage RoutePointImage(const QString& aName);
