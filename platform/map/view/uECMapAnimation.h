#pragma once

// One running view animation of a map: a zoom around a fixed place, a turn, or a glide of
// the centre (the drag inertia). Each frame hands the interpolated view to a callback; the
// end is reported once, also when a new animation or a direct view change replaces it.

#include "uECMapView.h"

#include <QObject>
#include <QPointF>

#include <functional>

class QVariantAnimation;

class TECMapAnimation {
public:
    using TOnFrame = std::function<void(const TECMapView&)>;
    using TOnFinished = std::function<void()>;

    TECMapAnimation(QObject* aOwner, TOnFrame aOnFrame, TOnFinished aOnFinished);
    ~TECMapAnimation();
    TECMapAnimation(const TECMapAnimation&) = delete;
    TECMapAnimation& operator=(const TECMapAnimation&) = delete;

    bool Running() const;
    void Stop(); // reports the end when one was running

    // Zoom to aZoom keeping aWorld at map pixel aPixel.
    void ZoomAround(const TECMapView& aFrom, const QPointF& aWorld, const QPointF& aPixel, double aZoom,
                    int aMilliseconds = 250);
    void Rotate(const TECMapView& aFrom, double aAngle, int aMilliseconds = 400);
    void Glide(const TECMapView& aFrom, const QPointF& aCenterWorld, int aMilliseconds = 500);
    // Where the running animation ends (the view itself when none runs).
    double TargetZoom(double aCurrent) const;

private:
    enum class TKind { None, Zoom, Rotate, Glide };
    void Start(int aMilliseconds);
    void Frame(double aT);

    TOnFrame fOnFrame;
    TOnFinished fOnFinished;
    QVariantAnimation* fAnimation; // owned by aOwner
    TKind fKind = TKind::None;
    TECMapView fFrom;
    QPointF fWorld, fPixel, fCenterTo;
    double fZoomTo = 0, fAngleTo = 0;
};
