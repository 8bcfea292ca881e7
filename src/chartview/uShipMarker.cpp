/*
 * Draws the ship as a marker plus a course line, both found through weak references at each use,
 * so calls made before they exist do little or nothing. ShipShow creates the marker and then the
 * vector if the settings want one; Place later moves the marker and has UpdateVector recompute the
 * line from the marker's new position. UpdateBoatAppearance can swap the marker for a new one,
 * which makes earlier marker pointers stale.
 */
#include "uShipMarker.h"

#include "uChartImages.h"
#include "uDM_Language.h"
#include "uECProjection.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

#include <cmath>

namespace {
constexpr std::uint32_t cVectorColour = 0xFF000000;
constexpr std::uint32_t cArrowColour = 0xFFFF0000;
constexpr double cNoAltitude = -9999;

// The arrow has no picture and yields a null string; UpdateBoatAppearance handles that look before
// it asks for a name.
QString ImageName(TBoatAppearance aLook) {
    switch (aLook) {
    case TBoatAppearance::baCircle:
        return QStringLiteral("Circle");
    case TBoatAppearance::baBoatOrange:
        return QStringLiteral("boat_orange");
    case TBoatAppearance::baBoatBlue:
        return QStringLiteral("boat_blue");
    case TBoatAppearance::baBoatGreen:
        return QStringLiteral("boat_green");
    case TBoatAppearance::baArrow:
        break;
    }
    return QString();
}
} // namespace

TShipMarker::TShipMarker(TECNativeMap* aMap, TECMapShapes* aShapes)
    : Images(BoatImage), fMap(aMap), fShapes(aShapes) {}

TMyShip* TShipMarker::ShipSettings() const {
    return Settings ? Settings->MyShip() : nullptr;
}

TECShapes& TShipMarker::Group() {
    return *fShapes->Group(QStringLiteral("_ship"));
}

// Null once the marker has left its group, even if another owner still keeps the object alive.
// Fetch it again after any call that may replace it.
TECShapeMarker* TShipMarker::Marker() const {
    const std::shared_ptr<TECShape> shape = fMarker.lock();
    return shape && shape->getGroup() ? static_cast<TECShapeMarker*>(shape.get()) : nullptr;
}

TECShapeLine* TShipMarker::Vector() const {
    const std::shared_ptr<TECShape> shape = fVector.lock();
    return shape && shape->getGroup() ? static_cast<TECShapeLine*>(shape.get()) : nullptr;
}

// The arrow is the first POI in the line's own shapes, where CreateVector puts it, so it needs no
// reference of its own.
TECShapePOI* TShipMarker::VectorArrow() const {
    TECShapeLine* line = Vector();
    if (!line || !line->HasShapes() || line->Shapes().Pois().Count() == 0)
        return nullptr;
    return line->Shapes().Pois().getPoi(0);
}

// Doesn't remove an earlier marker: fMarker simply moves on to the new one, so callers first make
// sure the old one is gone. The tag ties the marker to the current settings object, which
// UpdateBoatAppearance checks before it touches the look.
TECShapeMarker* TShipMarker::ShipCreate(double aLat, double aLng, std::int16_t aAngle) {
    TECShapeMarker* marker = Group().Markers().Add(aLat, aLng);
    marker->SetZIndex(cMarkerZIndex);
    marker->SetRotation(false);
    marker->setAngle(aAngle);
    marker->SetName(InlineText(QStringLiteral("Mijn schip")));
    marker->SetTagObject(ShipSettings());
    fMarker = marker->WeakRef();
    return marker;
}

void TShipMarker::ShipShow() {
    if (!Marker()) {
        // Position 0, 0 stands for "no fix yet"; TryGetShipPosition reports no position for it
        // until Place sets a real one.
        ShipCreate(0, 0, 0);
        UpdateBoatAppearance();
    }
    // Asked for again because UpdateBoatAppearance may just have replaced the marker that
    // ShipCreate returned.
    Marker()->SetVisible(true);
    VectorShow();
    if (OnVisibilityChanged)
        OnVisibilityChanged();
}

void TShipMarker::ShipHide() {
    if (TECShapeMarker* marker = Marker())
        marker->SetVisible(false);
    VectorHide();
    if (OnVisibilityChanged)
        OnVisibilityChanged();
}

bool TShipMarker::ShipVisible() const {
    const TECShapeMarker* marker = Marker();
    return marker && marker->Visible();
}

void TShipMarker::Place(double aLat, double aLng, double aCoG) {
    TECShapeMarker* marker = Marker();
    if (!marker)
        return;
    // The position must be set before UpdateVector, which reads the start of the line from the
    // marker. The marker gets a whole angle, so 87.6 becomes 88, while the vector keeps the
    // unrounded course.
    marker->SetPosition(aLat, aLng);
    marker->setAngle(static_cast<int>(std::lround(aCoG)));
    UpdateVector(aCoG);
}

bool TShipMarker::TryGetShipPosition(double& aLat, double& aLng) const {
    aLat = 0;
    aLng = 0;
    const TECShapeMarker* marker = Marker();
    if (!marker || !marker->Visible() || marker->Latitude() == 0 || marker->Longitude() == 0)
        return false;
    aLat = marker->Latitude();
    aLng = marker->Longitude();
    return true;
}

void TShipMarker::CreateVector() {
    TECShapeLine* line = Group().Lines().AddLine();
    line->SetZIndex(cVectorZIndex);
    line->SetClickable(false);
    line->SetWeight(1);
    const TECShapeMarker* marker = Marker();
    const double lat = marker ? marker->Latitude() : 0, lng = marker ? marker->Longitude() : 0;
    // Both points start on the ship. UpdateVector moves points 0 and 1 and adds none, so the line
    // must have two from the start.
    line->Add(lat, lng, cNoAltitude);
    line->Add(lat, lng, cNoAltitude);
    TECShapePOI* arrow = line->Shapes().Pois().AddPoi(lat, lng);
    arrow->SetPOIShape(TPOIShape::poiTriangle);
    arrow->setWidth(5);
    arrow->setHeight(7);
    arrow->SetClickable(false);
    arrow->SetZIndex(cVectorZIndex);
    fVector = line->WeakRef();
}

void TShipMarker::VectorShow() {
    const TMyShip* ship = ShipSettings();
    if (!ship || !ship->ShowVector())
        return;
    TECShapeLine* line = Vector();
    if (!line) {
        CreateVector();
        UpdateVectorAppearance();
        // Visibility comes before UpdateVector, because that call has the last word and hides the
        // line again if it is too short or the ship is hidden.
        Vector()->SetVisible(true);
        UpdateVector(ship->LastCoG());
    } else if (!line->Visible()) {
        UpdateVectorAppearance();
        line->SetVisible(true);
        UpdateVector(ship->LastCoG());
    }
}

void TShipMarker::VectorHide() {
    if (TECShapeLine* line = Vector(); line && line->Visible())
        line->SetVisible(false);
}

void TShipMarker::ShowHideVector() {
    const TMyShip* ship = ShipSettings();
    if (ship && ship->ShowVector())
        VectorShow();
    else
        VectorHide();
}

// Does not create a line, but does update a hidden one, so a vector left out as too short comes
// back at a later call once it is long enough.
void TShipMarker::UpdateVector(double aCourse) {
    TECShapeLine* line = Vector();
    const TECShapeMarker* marker = Marker();
    const TMyShip* ship = ShipSettings();
    if (!line || !marker || !ship || !ship->ShowVector())
        return;
    const double lat = marker->Latitude(), lng = marker->Longitude();
    const TLatLng end = PointAtDistanceBearing(lat, lng, ship->VectorLengthMeter(), aCourse);
    line->BeginUpdate();
    line->MovePoint(0, lat, lng);
    line->MovePoint(1, end.Latitude, end.Longitude);
    line->EndUpdate();
    if (TECShapePOI* arrow = VectorArrow()) {
        arrow->SetPosition(end.Latitude, end.Longitude);
        arrow->setAngle(static_cast<int>(std::lround(BearingDeg(lat, lng, end.Latitude, end.Longitude))));
    }
    // A vector that would be hidden under the marker says nothing: leave it out. Neither is
    // there a vector without a ship to point from.
    const QPointF from = fMap->LatLngToXY(lat, lng), to = fMap->LatLngToXY(end.Latitude, end.Longitude);
    // The length is measured in pixels at the map's present scale, so it depends on the zoom at
    // the time of the call. An offset of 12 by 16 pixels gives exactly 20 and stays hidden; 15 by
    // 20 gives 25 and is shown.
    line->SetVisible(marker->Visible() &&
                     std::hypot(to.x() - from.x(), to.y() - from.y()) > cMinVectorPixels);
}

void TShipMarker::UpdateVectorLength() {
    if (const TMyShip* ship = ShipSettings())
        UpdateVector(ship->LastCoG());
}

void TShipMarker::UpdateVectorAppearance() {
    TECShapeLine* line = Vector();
    if (!line)
        return;
    line->BeginUpdate();
    line->SetColor(cVectorColour);
    line->SetHoverColor(cVectorColour);
    line->SetPenStyle(TPenStyle::psDash);
    if (TECShapePOI* arrow = VectorArrow()) {
        arrow->SetPOIShape(TPOIShape::poiTriangle);
        arrow->SetColor(line->Color());
        arrow->SetBorderColor(line->Color());
    }
    line->EndUpdate();
}

// A marker whose tag is not the present settings object is left as it is.
void TShipMarker::UpdateBoatAppearance() {
    TMyShip* ship = ShipSettings();
    TECShapeMarker* marker = Marker();
    if (!marker || !ship || marker->TagObject() != ship)
        return;
    if (ship->BoatAppearance() == TBoatAppearance::baArrow) {
        marker->SetGraphic(QImage(), false);
        marker->setStyleIcon(TECStyleIcon::siDirection);
        marker->setWidth(16);
        marker->setHeight(16);
        marker->setXAnchor(-1);
        marker->setYAnchor(-1);
        marker->SetColor(cArrowColour);
    } else {
        // A picture look makes a new marker in the old one's place.
        const double lat = marker->Latitude(), lng = marker->Longitude();
        // Position, angle and visibility are read before Remove, since the replacement starts with
        // ShipCreate's defaults and has to take them over. A hidden ship thus stays hidden when
        // its look changes.
        const int angle = marker->Angle();
        const bool visible = marker->Visible();
        marker->Remove();
        marker = ShipCreate(lat, lng, static_cast<std::int16_t>(angle));
        marker->SetVisible(visible);
        const QImage image = Images ? Images(ImageName(ship->BoatAppearance())) : QImage();
        // Without a picture the new marker still stands, with the defaults from ShipCreate and no
        // rotation.
        if (!image.isNull()) {
            marker->SetGraphic(image, false); // the picture set keeps the picture
            // A boat drawn bow up turns with the course, or it would show a heading it has not.
            marker->SetRotation(true);
            marker->setWidth(image.width());
            marker->setHeight(image.height());
            marker->SetClickable(false);
            marker->SetHitBox(QRect(0, 0, image.width(), image.height()));
            // The anchor is the middle of the picture in whole pixels: a width of 33 gives 16.
            marker->setXAnchor(image.width() / 2);
            marker->setYAnchor(image.height() / 2);
        }
        // Runs after the new marker has its place and picture but before its hint, which is set
        // below for both looks.
        if (OnMarkerReplaced)
            OnMarkerReplaced(marker);
    }
    marker->SetHint(ship->Shipname());
}
