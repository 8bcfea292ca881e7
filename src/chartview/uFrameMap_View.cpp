// The map frame's view: showing and hiding the map, keeping and restoring the view, zoom,
// centring (with look-ahead), map-up modes and the rotation dial, the mouse and refreshes.

#include "uFrameMap.h"
#include "uFrameMapAIS.h"

#include "uGlobalParams.h"
#include "uLogging.h"
#include "uMapSettings.h"
#include "uMapViewMath.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

#include <QDial>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>

namespace {
// MapCenter ignores a move of up to this distance, so a ship that shifts 60 m (0.06 km) leaves the
// chart still, and one that shifts 150 m moves it.
constexpr double cMinCenterMoveKM = 0.1;
// Share of the visible diagonal that a drag must exceed to end keep-centred: with a diagonal of 40
// km that is 2 km, so a drag of 1.5 km keeps the mode and one of 3 km ends it.
constexpr double cDragAwayFraction = 0.05;

TMyShip* Ship() {
    return Settings ? Settings->MyShip() : nullptr;
}
} // namespace

void TFrameMap::ShowMap(bool aDelayed) {
    if (aDelayed) {
        timerShowMap.start();
        return;
    }
    // An immediate show cancels a delayed one that is still pending, otherwise DoShowMap would run
    // a second time when the timer fires.
    timerShowMap.stop();
    DoShowMap();
}

void TFrameMap::DoShowMap() {
    if (tcMain->currentWidget() != tiMain)
        tcMain->setCurrentWidget(tiMain);
    MapActivate();
    PlaceControls();
    TMapSwitchView view;
    // Comes after MapActivate and PlaceControls, so a view given in paramMap replaces the one the
    // map came up with. An empty or unreadable value leaves the view as it is.
    if (!paramMap.isEmpty() && ParseMapSwitch(paramMap, view)) {
        Map->setCenter(view.Latitude, view.Longitude);
        Map->SetZoom(view.Zoom);
    }
}

void TFrameMap::HideMap() {
    // The page test lets HideMap be called repeatedly: MapDeactivate runs just on the change from
    // the map page to the empty page.
    if (tcMain->currentWidget() != tiNoMap) {
        tcMain->setCurrentWidget(tiNoMap);
        MapDeactivate();
    }
}

bool TFrameMap::MapShown() const {
    return tcMain->currentWidget() == tiMain && Map->Active();
}

// The rectangle is in degrees with north as top() and south as bottom(), so its height is
// negative. Compare the edges one by one, as ShipInView does; left() is larger than right() when
// the view spans the 180° meridian, for example 170 to -170.
QRectF TFrameMap::MapBounds() const {
    return QRectF(QPointF(Map->SouthWestLongitude(), Map->NorthEastLatitude()),
                  QPointF(Map->NorthEastLongitude(), Map->SouthWestLatitude()));
}

bool TFrameMap::InMapBounds(double aLat, double aLng) const {
    double north = 0, east = 0, south = 0, west = 0;
    Map->BoundingBox(north, east, south, west);
    return south <= aLat && aLat <= north && LongitudeInRange(aLng, west, east);
}

// The order matters: fitBounds picks its own centre and zoom, then the stored centre and level
// replace them. Zoom() goes last and also brings the zoom buttons and the level label up to date.
// A null pointer leaves the view untouched.
void TFrameMap::RestoreView(TMapSettings* aMapSettings) {
    if (!aMapSettings)
        return;
    QString reason;
    if (!IsUsableStoredView(*aMapSettings, Map->MinZoom(), Map->MaxZoom(), &reason)) {
        // A damaged or hand-edited ini file must not leave the chart somewhere unusable.
        LogWarning(QStringLiteral("TFrameMap.RestoreView - stored view ignored (%1), default view used")
                       .arg(reason));
        const TMapSettings defaults(nullptr);
        Map->fitBounds(defaults.NELat(), defaults.NELng(), defaults.SWLat(), defaults.SWLng());
        Map->setCenter(defaults.CenterLat(), defaults.CenterLng());
        Zoom(defaults.Zoomlevel());
        // Just the stored view was rejected, so the wheel setting still comes from the caller's
        // settings and not from the defaults.
        Map->SetMouseWheelZoom(aMapSettings->UseMouseWheelZoom());
        return;
    }
    Map->fitBounds(aMapSettings->NELat(), aMapSettings->NELng(), aMapSettings->SWLat(),
                   aMapSettings->SWLng());
    Map->setCenter(aMapSettings->CenterLat(), aMapSettings->CenterLng());
    Zoom(aMapSettings->Zoomlevel());
    Map->SetMouseWheelZoom(aMapSettings->UseMouseWheelZoom());
}

void TFrameMap::StoreView(TMapSettings* aMapSettings) {
    if (!aMapSettings)
        return;
    aMapSettings->SetNELat(Map->NorthEastLatitude());
    aMapSettings->SetNELng(Map->NorthEastLongitude());
    aMapSettings->SetSWLat(Map->SouthWestLatitude());
    aMapSettings->SetSWLng(Map->SouthWestLongitude());
    aMapSettings->SetCenterLat(Map->Latitude());
    aMapSettings->SetCenterLng(Map->Longitude());
    // The level is stored in one byte. Clamping before the cast keeps it from wrapping: 300 is
    // stored as 255, where a bare cast would give 44.
    aMapSettings->SetZoomlevel(static_cast<std::uint8_t>(std::clamp(Map->Zoom(), 0, 255)));
}

bool TFrameMap::ShipInView() const {
    const TECShapeMarker* marker = fShip->Marker();
    // A hidden marker counts as out of view, so Zoom() then zooms on the chart's own centre.
    if (!marker || !marker->Visible())
        return false;
    const QRectF bounds = MapBounds();
    return bounds.bottom() <= marker->Latitude() && marker->Latitude() <= bounds.top() &&
           LongitudeInRange(marker->Longitude(), bounds.left(), bounds.right());
}

// With the ship in view the zoom is anchored on its marker, otherwise a few steps in could push
// the ship off the screen. The log reads the level back from the map, so it shows the level in
// force and not the one asked for.
void TFrameMap::Zoom(int aLevel) {
    const int old = Map->Zoom();
    if (ShipInView()) {
        const TECShapeMarker* marker = fShip->Marker();
        Map->ZoomAround(marker->Latitude(), marker->Longitude(), aLevel);
        Log(QStringLiteral("Zoom around %1 to %2").arg(old).arg(Map->Zoom()));
    } else {
        Map->SetZoom(aLevel);
        Log(QStringLiteral("Zoom %1 to %2").arg(old).arg(Map->Zoom()));
    }
    UpdateZoomInfo();
}

void TFrameMap::UpdateZoomInfo() {
    const int level = Map->Zoom();
    const QString hint = QStringLiteral("Zoom: %1").arg(level);
    sbZoomIn->setToolTip(hint);
    sbZoomOut->setToolTip(hint);
    txtZoomLevel->setText(QString::number(level));
    sbZoomIn->setEnabled(level < Map->MaxZoom());
    sbZoomOut->setEnabled(level > Map->MinZoom());
}

// Returns true when the chart really moved. While the mouse or an arrow key is held down it
// refuses, so that position updates don't pull the chart away under the user's hand.
bool TFrameMap::MapCenter(double aLat, double aLng) {
    if (fMouseDown)
        return false;
    if (DistanceKM(Map->Latitude(), Map->Longitude(), aLat, aLng) <= cMinCenterMoveKM)
        return false;
    Map->setCenter(aLat, aLng);
    return true;
}

void TFrameMap::SetKeepCenteredOff() {
    if (TMyShip* ship = Ship(); ship && ship->KeepCentered())
        ship->SetKeepCentered(false);
}

void TFrameMap::MapCenterOnMap(double aLat, double aLng) {
    // Keep-centred goes off first, or the next MapReCenter would bring the chart back to the ship.
    // It stays off even when MapCenter then refuses the move.
    SetKeepCenteredOff();
    MapCenter(aLat, aLng);
}

// Does not touch the ship's flag: MapReCenter returns at once unless the ship already has
// KeepCentered set.
void TFrameMap::SetKeepCentered() {
    MapReCenter();
}

void TFrameMap::MapReCenter() {
    TMyShip* ship = Ship();
    if (!ship || !ship->KeepCentered() || !fShipFix.Present)
        return;
    // Without look-ahead the marker itself becomes the centre. Otherwise the centre is worked out
    // from the last fix, its course, the size of the map area and whether north is up.
    if (ship->LookAhead() == 0) {
        if (const TECShapeMarker* marker = fShip->Marker())
            MapCenter(marker->Latitude(), marker->Longitude());
        return;
    }
    const TLatLng center =
        LookAheadCenter(*Map, layoutMap->width(), layoutMap->height(), fMapUpMode == TMapUpMode::mumNorthUp,
                        fShipFix.Latitude, fShipFix.Longitude, fShipFix.CoG, ship->LookAhead());
    MapCenter(center.Latitude, center.Longitude);
}

bool TFrameMap::CanUseCourseUp() const {
    return fShipFix.Present && fShip->ShipVisible() && fShipFix.CoGKnown;
}

// Heading-up is refused, and so is course-up while CanUseCourseUp is false; the current mode then
// stays. aInitialize applies a mode again even if it is already set, which brings the rotation
// back in line with it.
void TFrameMap::SetMapUpMode(TMapUpMode Value, bool aInitialize) {
    if (Value == TMapUpMode::mumHeadingUp)
        return;
    if (Value == TMapUpMode::mumCourseUp && !CanUseCourseUp())
        return;
    if (!aInitialize && Value == fMapUpMode)
        return;
    // Set before the rotation, because MapRotate reports fMapUpMode to the listeners and
    // MapReCenter uses it to find the look-ahead centre.
    fMapUpMode = Value;
    // The chart turns against the course: sailing 90° gives a rotation of -90, which puts east at
    // the top.
    if (Value == TMapUpMode::mumNorthUp)
        MapRotate(0, false);
    else
        MapRotate(-(Ship() ? Ship()->LastCoG() : fShipFix.CoG), false);
    MapReCenter();
}

void TFrameMap::CycleMapUpMode() {
    SetMapUpMode(fMapUpMode == TMapUpMode::mumNorthUp ? TMapUpMode::mumCourseUp : TMapUpMode::mumNorthUp);
}

void TFrameMap::NotifyMapUpDisplay(double aRotationAngle) {
    fMapUpDisplayEnabled = CanUseCourseUp();
    if (OnMapUpDisplayChanged)
        OnMapUpDisplayChanged(this, fMapUpMode, static_cast<float>(aRotationAngle), fMapUpDisplayEnabled);
}

void TFrameMap::MapRotate(double aValue, bool aAnimate) {
    if (fMouseDown)
        return;
    // The chart and the label take whole degrees, while the listeners get the value before
    // rounding: 44.6 turns the chart to 45 and is reported as 44.6.
    const int angle = static_cast<int>(std::lround(aValue));
    if (aAnimate) {
        // Stays set until the next MapChangeMapBounds, which clears it.
        fIsAnimating = true;
        Map->AnimateRotation(angle);
    } else {
        Map->SetRotationAngle(angle);
    }
    NotifyMapUpDisplay(aValue);
    lblDialValue->setText(QString::number(angle));
}

void TFrameMap::ShowRotateMapDial() {
    lblDialSource->setText(QStringLiteral("Map"));
    // setValue emits valueChanged; the flag makes DoDialChange_Map ignore it, so opening the dial
    // does not turn the chart.
    fDialUpdating = true;
    arcDial->setValue(static_cast<int>(std::lround(Normalise180(-Map->RotationAngle()))));
    fDialUpdating = false;
    // Drops the earlier connections first. Without this each opening of the dial would add one
    // more, and a single turn would run the handler several times.
    disconnect(arcDial, &QDial::valueChanged, this, nullptr);
    connect(arcDial, &QDial::valueChanged, this, [this] { DoDialChange_Map(); });
    layoutDial->show();
    layoutDial->raise();
}

void TFrameMap::DoDialChange_Map() {
    if (fDialUpdating)
        return;
    const double value = arcDial->value();
    // QDial gives whole numbers, so this range holds just 0: the dial's middle means north-up.
    if (value > -1 && value < 1) {
        SetMapUpMode(TMapUpMode::mumNorthUp);
    } else {
        // Set directly and not through SetMapUpMode, whose CanUseCourseUp test would refuse a turn
        // by hand when there is no fix or no known course.
        fMapUpMode = TMapUpMode::mumCourseUp; // the user turns the chart by hand
        MapRotate(value, false);
    }
    // Must stay after MapRotate, which writes its own signed angle to the same label.
    lblDialValue->setText(QString::number(std::lround(Normalise360(-value))));
}

void TFrameMap::DoDialDblClick_Map() {
    SetMapUpMode(TMapUpMode::mumNorthUp);
}

void TFrameMap::MapMapMouseDown(double, double) {
    fMouseDown = true;
    // Records the chart's centre, not the pointer, so a click that moves nothing measures as zero
    // on release.
    fMapCenterAtMouseDown = {Map->Latitude(), Map->Longitude()};
}

void TFrameMap::MapMapMouseUp(double, double) {
    fMouseDown = false;
    fMapCenterAtMouseUp = {Map->Latitude(), Map->Longitude()};
    const double moved = DistanceKM(fMapCenterAtMouseDown.Latitude, fMapCenterAtMouseDown.Longitude,
                                    fMapCenterAtMouseUp.Latitude, fMapCenterAtMouseUp.Longitude);
    if (moved > cDragAwayFraction * fDiagonalDistanceMapKM)
        SetKeepCenteredOff(); // the user moved the chart away from the ship
}

// The arrow keys move the chart as a drag does and under the same rule: held down, they hold
// off the ship's re-centring; let go beyond 5 % of the diagonal, they end keep-centred.
bool TFrameMap::MapKeyPan(const QKeyEvent& aKey) {
    switch (aKey.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        break;
    default:
        return false;
    }
    // Repeats of a held key are skipped, so the centre noted at the first press stays the starting
    // point of the whole pan.
    if (aKey.isAutoRepeat())
        return false;
    // A key pressed while a drag is already going on does not start a pan, as that would overwrite
    // the drag's starting centre. fKeyPanning makes sure that a release ends a pan begun by a key
    // and not a mouse drag.
    if (aKey.type() == QEvent::KeyPress && !fMouseDown) {
        fKeyPanning = true;
        MapMapMouseDown(Map->Latitude(), Map->Longitude());
    } else if (aKey.type() == QEvent::KeyRelease && fKeyPanning) {
        fKeyPanning = false;
        MapMapMouseUp(Map->Latitude(), Map->Longitude());
    }
    return false; // the map itself pans
}

void TFrameMap::MapMapMouseMove(double aLat, double aLng) {
    MoveMouseTo(aLat, aLng);
    if (fMouseDown && OnMapMove)
        OnMapMove(this);
}

void TFrameMap::MoveMouseTo(double aLat, double aLng) {
    if (OnMapCursorChange)
        OnMapCursorChange(Map, aLat, aLng);
}

void TFrameMap::MapChangeMapBounds() {
    // MapMapMouseUp measures a drag against this diagonal, so it has to follow each change of the
    // bounds.
    fDiagonalDistanceMapKM = DistanceKM(Map->NorthEastLatitude(), Map->NorthEastLongitude(),
                                        Map->SouthWestLatitude(), Map->SouthWestLongitude());
    if (fIsAnimating)
        fIsAnimating = false;
}

void TFrameMap::MapChangeMapZoom() {
    UpdateZoomInfo();
    // The vector's length on screen changed with the zoom: it may show or hide now.
    if (fShip->Marker())
        fShip->UpdateVector(fShipFix.CoG);
    fAIS->SetCardsVisibility();
}

void TFrameMap::MapRefresh(const QString& aSource, bool aForced) {
    // Passed on before the tiles are reloaded, so that a forced refresh already works with the
    // current setting.
    Map->SetOnlyLocal(gMapOnlyLocal);
    if (aForced)
        Map->ReloadTiles();
    else
        Map->Repaint();
    Log(QStringLiteral("TFrameMap.MapRefresh - trigger=%1 forced=%2")
            .arg(aSource, aForced ? QStringLiteral("True") : QStringLiteral("False")));
}
