#pragma once

// The arithmetic of the map view, kept apart from the frame so that it can be checked on its
// own: angles, distances as the map computes them, longitude ranges across 180°, the "map"
// start-up switch, the look-ahead centre and the check of a stored view.

#include "uECMapTypes.h"

#include <QPointF>
#include <QSizeF>
#include <QString>

class TECNativeMap;
class TMapSettings;

// Great-circle distance in kilometres on a sphere of diameter 12756.274 km.
double DistanceKM(double aLat1, double aLng1, double aLat2, double aLng2);
double Normalise180(double aDegrees); // -180 … 180
double Normalise360(double aDegrees); // 0 … 360

// West ≤ aLng ≤ east, or, for a range across 180° (west > east), aLng ≥ west or aLng ≤ east.
bool LongitudeInRange(double aLng, double aWest, double aEast);

struct TMapSwitchView {
    double Latitude = 0;
    double Longitude = 0;
    int Zoom = 0;
};
// The value of the "map" switch: latitude/longitude/zoom, three integers, the positions in
// units of 1e-5 degree. False for anything else (then the switch is ignored).
bool ParseMapSwitch(const QString& aValue, TMapSwitchView& aView);

// Where to centre the map so that a ship at (aLat, aLng) steering aCourse sits behind the
// centre: with factor 1 it ends up 60 px from the left or right edge or 90 px from the top or
// bottom, opposite its course. aWidth × aHeight is the map area in pixels. Off north-up, or
// without a usable size, the ship itself is the centre.
TLatLng LookAheadCenter(const TECNativeMap& aMap, int aWidth, int aHeight, bool aNorthUp, double aLat,
                        double aLng, double aCourse, double aFactor);

// How far, in control pixels, the chart must move for aPoint to lie at least aMargin inside a
// map area of aSize: (0, 0) when it does already. Along a side too short for two margins the
// point is brought to the middle.
QPointF ShiftIntoView(const QPointF& aPoint, const QSizeF& aSize, double aMargin);

// A stored view that the map can show: finite corners and centre within the Mercator range
// and a zoom within aMinZoom … aMaxZoom. aReason says what was wrong.
bool IsUsableStoredView(const TMapSettings& aSettings, int aMinZoom, int aMaxZoom,
                        QString* aReason = nullptr);
