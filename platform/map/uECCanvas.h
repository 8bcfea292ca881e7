#pragma once

// The canvas the draw hooks get: the painter of the paint under way with the few operations
// the program's owner-drawn symbols use, and access to the map's projection. The painter
// holds the map's turn already; SetRotation turns what follows around a point, and
// LevelText writes text that reads level on screen whatever the map's turn.

#include "uECMapView.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <cstdint>

class TECCanvas {
public:
    TECCanvas(QPainter& aPainter, const TECMapView& aView) : fPainter(aPainter), fView(aView) {}

    QPainter& Painter() { return fPainter; }
    void Save() { fPainter.save(); }
    void Restore() { fPainter.restore(); }

    void Pen(std::uint32_t aColor, double aWidth = 1, Qt::PenStyle aStyle = Qt::SolidLine);
    void NoPen() { fPainter.setPen(Qt::NoPen); }
    void Brush(std::uint32_t aColor);
    void NoBrush() { fPainter.setBrush(Qt::NoBrush); }
    void SetOpacity(int aPercent) { fPainter.setOpacity(aPercent / 100.0); }
    void SetOpacityF(double aOpacity) { fPainter.setOpacity(aOpacity); }
    void SetRotation(double aDegrees, const QPointF& aCentre);

    void Ellipse(const QRectF& aRect) { fPainter.drawEllipse(aRect); }
    void Polygon(const QPolygonF& aPoints) { fPainter.drawPolygon(aPoints); }
    void Polyline(const QPolygonF& aPoints) { fPainter.drawPolyline(aPoints); }
    void Rectangle(const QRectF& aRect) { fPainter.drawRect(aRect); }
    void RoundRect(const QRectF& aRect, double aRadius) { fPainter.drawRoundedRect(aRect, aRadius, aRadius); }
    void Line(const QPointF& aFrom, const QPointF& aTo) { fPainter.drawLine(aFrom, aTo); }
    void Arc(const QRectF& aRect, double aStartDeg, double aSpanDeg);
    void DrawBitmap(const QRectF& aRect, const QImage& aImage, int aOpacityPercent = 100);

    void Font(int aPointSize, bool aBold = false, const QString& aFamily = QString());
    void FontColor(std::uint32_t aColor) { fFontColor = aColor; }
    double TextWidth(const QString& aText) const;
    double TextHeight() const;
    void TextOut(const QPointF& aAt, const QString& aText);
    // Centred in aRect and turned by minus the map's turn, so it reads level.
    void LevelText(const QRectF& aRect, const QString& aText);

    QPointF LatLngToXY(double aLatitude, double aLongitude) const {
        return fView.LatLngToXY(aLatitude, aLongitude);
    }
    double RotationAngle() const { return fView.RotationAngle(); }
    const TECMapView& View() const { return fView; }

private:
    QPainter& fPainter;
    const TECMapView& fView;
    std::uint32_t fFontColor = 0xFF000000;
};
