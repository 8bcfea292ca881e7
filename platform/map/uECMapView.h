#pragma once

// The view of a map: centre, fractional zoom, rotation and size, and the conversions
// between positions, map pixels and control pixels.
//
// Map pixels are the control's pixels before the view is turned: north is up there, and
// LatLngToXY/XYToLatLng work in them (what the program draws shapes with). Control pixels are
// what the user sees: the map turned by RotationAngle degrees (clockwise) around the centre of
// the control. ControlToMap/MapToControl convert between the two.

#include "uECMapTypes.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class TECMapView {
public:
    double Latitude() const;
    double Longitude() const;
    void SetCenter(double aLatitude, double aLongitude);
    QPointF CenterWorld() const { return fCenter; }
    void SetCenterWorld(const QPointF& aWorld);

    double ZoomF() const { return fZoom; }
    void SetZoomF(double aZoom); // clamped to the zoom limits
    int MinZoom() const { return fMinZoom; }
    int MaxZoom() const { return fMaxZoom; }
    void SetZoomLimits(int aMinZoom, int aMaxZoom);
    double ClampZoom(double aZoom) const;
    // Zooms so that the map pixel aPixel keeps showing the same place.
    void ZoomAroundPixel(const QPointF& aPixel, double aZoom);

    double RotationAngle() const { return fAngle; }
    void SetRotationAngle(double aDegrees); // kept in -180 … 180

    QSizeF Size() const { return fSize; }
    void SetSize(const QSizeF& aSize) { fSize = aSize; }

    // Positions and map pixels; a longitude is placed at its copy nearest the centre, so
    // shapes near the 180° meridian stay together.
    QPointF LatLngToXY(double aLatitude, double aLongitude) const;
    TLatLng XYToLatLng(double aX, double aY) const;
    QPointF WorldToXY(const QPointF& aWorld) const;
    QPointF XYToWorld(const QPointF& aPixel) const;

    QPointF MapToControl(const QPointF& aMapPixel) const;
    QPointF ControlToMap(const QPointF& aControlPixel) const;

    // Moves the view by a drag of aDelta control pixels (the map follows the pointer).
    void PanByControlPixels(const QPointF& aDelta);

    // The area of map pixels the control shows: the control itself, or, turned, the larger
    // upright rectangle that covers all of it.
    QRectF VisibleMapRect() const;
    // Off: only the upright control rectangle is covered, so a turned view leaves corners.
    bool CoverTurned() const { return fCoverTurned; }
    void SetCoverTurned(bool aValue) { fCoverTurned = aValue; }
    // North-east and south-west corners of what the control shows (turned corners included);
    // longitudes in -180 … 180, so a view across 180° has east < west.
    void Bounds(double& aNELat, double& aNELng, double& aSWLat, double& aSWLng) const;
    // Centre and the largest whole zoom level within the limits that shows the box.
    void FitBounds(double aNELat, double aNELng, double aSWLat, double aSWLng);

private:
    QPointF fCenter{0.5, 0.5};
    double fZoom = 2;
    double fAngle = 0;
    int fMinZoom = 0;
    int fMaxZoom = 19;
    QSizeF fSize{256, 256};
    bool fCoverTurned = true;
};
