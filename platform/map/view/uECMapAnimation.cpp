/*
 * Moves a map view smoothly by zoom, rotation or glide, one motion at a time. ZoomAround, Rotate
 * and Glide store the starting view and the target, then call Start, which runs a single eased
 * animation from 0 to 1. Frame turns each value into a view for fOnFrame. fOnFinished follows a
 * natural end or Stop, but not a motion replaced by a new one.
 */
#include "uECMapAnimation.h"

#include "uECProjection.h"

#include <QVariantAnimation>

#include <cmath>

TECMapAnimation::TECMapAnimation(QObject* aOwner, TOnFrame aOnFrame, TOnFinished aOnFinished)
    : fOnFrame(std::move(aOnFrame)), fOnFinished(std::move(aOnFinished)),
      fAnimation(new QVariantAnimation(aOwner)) {
    fAnimation->setStartValue(0.0);
    fAnimation->setEndValue(1.0);
    fAnimation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(fAnimation, &QVariantAnimation::valueChanged, aOwner,
                     [this](const QVariant& aValue) { Frame(aValue.toDouble()); });
    QObject::connect(fAnimation, &QVariantAnimation::finished, aOwner, [this] {
        // Has to precede the reset of fKind, since Frame ignores calls when it is None.
        Frame(1.0);
        fKind = TKind::None;
        if (fOnFinished)
            fOnFinished();
    });
}

TECMapAnimation::~TECMapAnimation() {
    // fAnimation is a child of aOwner and is not deleted here; its handlers capture this, so they
    // must be cut off.
    fAnimation->disconnect();
}

bool TECMapAnimation::Running() const {
    return fKind != TKind::None;
}

void TECMapAnimation::Stop() {
    if (fKind == TKind::None)
        return;
    fAnimation->blockSignals(true);
    fAnimation->stop();
    fAnimation->blockSignals(false);
    fKind = TKind::None;
    if (fOnFinished)
        fOnFinished();
}

double TECMapAnimation::TargetZoom(double aCurrent) const {
    // During a zoom from 5 to 6 this gives 6, so a caller adding 1 aims for 7 wherever the motion
    // stands.
    return fKind == TKind::Zoom ? fZoomTo : aCurrent;
}

void TECMapAnimation::ZoomAround(const TECMapView& aFrom, const QPointF& aWorld, const QPointF& aPixel,
                                 double aZoom, int aMilliseconds) {
    fFrom = aFrom;
    fWorld = aWorld;
    fPixel = aPixel;
    fZoomTo = aFrom.ClampZoom(aZoom);
    fKind = TKind::Zoom;
    Start(aMilliseconds);
}

void TECMapAnimation::Rotate(const TECMapView& aFrom, double aAngle, int aMilliseconds) {
    fFrom = aFrom;
    // From 350 to 10 the difference is -340, which becomes 20, so fAngleTo is 370 and the map
    // turns 20 degrees.
    double delta = std::fmod(aAngle - aFrom.RotationAngle(), 360.0);
    if (delta > 180)
        delta -= 360;
    else if (delta < -180)
        delta += 360;
    fAngleTo = aFrom.RotationAngle() + delta; // the short way round
    fKind = TKind::Rotate;
    Start(aMilliseconds);
}

void TECMapAnimation::Glide(const TECMapView& aFrom, const QPointF& aCenterWorld, int aMilliseconds) {
    fFrom = aFrom;
    fCenterTo = aCenterWorld;
    fKind = TKind::Glide;
    Start(aMilliseconds);
}

void TECMapAnimation::Start(int aMilliseconds) {
    fAnimation->blockSignals(true);
    fAnimation->stop();
    fAnimation->blockSignals(false);
    // 0 or less becomes one millisecond, so even an instant move goes through Frame and the
    // finished handler.
    fAnimation->setDuration(std::max(1, aMilliseconds));
    fAnimation->start();
}

void TECMapAnimation::Frame(double aT) {
    if (fKind == TKind::None)
        return;
    TECMapView view = fFrom;
    switch (fKind) {
    case TKind::Zoom: {
        const double zoom = fFrom.ZoomF() + (fZoomTo - fFrom.ZoomF()) * aT;
        view.SetZoomF(zoom);
        const QPointF half(view.Size().width() / 2.0, view.Size().height() / 2.0);
        // Keeps fWorld under fPixel: in an 800 by 600 view with fPixel at (600, 300), the centre
        // lies 200 pixels left of fWorld at every zoom.
        view.SetCenterWorld(fWorld - (fPixel - half) / WorldPixels(view.ZoomF()));
        break;
    }
    case TKind::Rotate:
        view.SetRotationAngle(fFrom.RotationAngle() + (fAngleTo - fFrom.RotationAngle()) * aT);
        break;
    case TKind::Glide:
        view.SetCenterWorld(fFrom.CenterWorld() + (fCenterTo - fFrom.CenterWorld()) * aT);
        break;
    case TKind::None:
        break;
    }
    if (fOnFrame)
        fOnFrame(view);
}
