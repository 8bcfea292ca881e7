// What the map frame draws on the chart itself: the named shape groups, the own ship, the map
// pointer and target, locating positions and markers, the outline of the chart's bounds, the
// scale bar and the measuring tool.

#include "uAISListener_Map.h"
#include "uAISSettings.h"
#include "uFrameMap.h"
#include "uFrameMapAIS.h"
#include "uFrameMapNautiloft.h"
#include "uFrameSearchbar.h"
#include "uMapTools.h"
#include "uPalette.h"
#include "uRouteEditMode.h"
#include "uSettingsObject.h"

#include "uAISManager.h"
#include "uChartImages.h"
#include "uDM_Language.h"
#include "uGeneralSettings.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uSettingsObject.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {
const QString cMapPointersGroup = QStringLiteral("_MapPointers");
const QString cBoundsGroup = QStringLiteral("_boundingrectangles");
constexpr std::uint32_t cMapPointerColour = 0xFFFF0000;
constexpr std::uint32_t cOutlineColour = 0xFF000000;
constexpr int cScaleLineWidth = 2;
constexpr int cScaleHeight = 34;
constexpr int cScaleMargin = 4;

// Turns a weak reference into a usable pointer, or null when the shape is gone or no longer
// belongs to a group. The cast is unchecked, so T must be the type the reference was made from.
// The returned pointer does not keep the shape alive: use it at once and do not store it.
template <class T> T* Alive(const std::weak_ptr<TECShape>& aRef) {
    const std::shared_ptr<TECShape> shape = aRef.lock();
    return shape && shape->getGroup() ? static_cast<T*>(shape.get()) : nullptr;
}
} // namespace

// Map pointers ---------------------------------------------------------------------------------

void TFrameMap::CreateMapPointers() {
    // Makes the pointer and the target only where they are missing, so it can be called again at
    // any time without doubling them. Both start hidden at 0, 0 until a Show method places them.
    TECShapes* group = ShapesGroup(cMapPointersGroup);
    group->SetZIndex(cMapPointersZIndex);
    if (!Alive<TECShapePOI>(fMapPointer)) {
        TECShapePOI* pointer = group->Pois().AddPoi(0, 0);
        pointer->SetName(QStringLiteral("MapPointer"));
        pointer->SetPOIShape(TPOIShape::poiEllipse);
        pointer->SetUnitPixel(true);
        pointer->setWidth(16);
        pointer->setHeight(16);
        pointer->SetColor(cMapPointerColour);
        pointer->SetVisible(false);
        fMapPointer = pointer->WeakRef();
    }
    if (!Alive<TECShapeMarker>(fMapTarget)) {
        TECShapeMarker* target = group->Markers().Add(0, 0);
        target->SetName(QStringLiteral("MapTarget"));
        const QImage& image = MarkerTargetImage();
        target->SetGraphic(image, false);
        target->setWidth(image.width());
        target->setHeight(image.height());
        // The anchor is the middle of the image, so the target's centre marks the position. The
        // halves are whole numbers: an image 33 wide is anchored at 16.
        target->setXAnchor(image.width() / 2);
        target->setYAnchor(image.height() / 2);
        target->SetVisible(false);
        target->SetEnabledHover(false);
        target->SetDraggable(false);
        fMapTarget = target->WeakRef();
    }
}

// Heals itself: if the pointer was removed from the chart together with its group, it is made
// again before being returned. MapTarget works the same way, so the Show and Hide methods use the
// result without a null test.
TECShapePOI* TFrameMap::MapPointer() {
    if (!Alive<TECShapePOI>(fMapPointer))
        CreateMapPointers();
    return Alive<TECShapePOI>(fMapPointer);
}

TECShapeMarker* TFrameMap::MapTarget() {
    if (!Alive<TECShapeMarker>(fMapTarget))
        CreateMapPointers();
    return Alive<TECShapeMarker>(fMapTarget);
}

void TFrameMap::ShowMapPointer(double aLat, double aLng) {
    TECShapePOI* pointer = MapPointer();
    // Hidden while it moves and shown again at the new place.
    pointer->SetVisible(false);
    pointer->SetPosition(aLat, aLng);
    pointer->SetVisible(true);
}

void TFrameMap::HideMapPointer() {
    TECShapePOI* pointer = MapPointer();
    pointer->SetVisible(false);
    pointer->SetPosition(0, 0);
}

void TFrameMap::ShowMapTarget(double aLat, double aLng) {
    TECShapeMarker* target = MapTarget();
    target->SetPosition(aLat, aLng);
    if (!target->Visible())
        target->SetVisible(true);
}

void TFrameMap::HideMapTarget() {
    TECShapeMarker* target = MapTarget();
    // The cursor is reset only when a target was really showing, so a needless call leaves a
    // cursor set by another tool alone.
    if (target->Visible()) {
        target->SetVisible(false);
        Map->unsetCursor();
    }
}

// Locating -------------------------------------------------------------------------------------

bool TFrameMap::HasPosition(const TECShape* aShape) {
    return aShape && aShape->Latitude() != 0 && aShape->Longitude() != 0;
}

// For a bare position: centres the chart and puts the pointer there. LocateMarker below does the
// same job for a marker, which is visible itself and needs no pointer.
void TFrameMap::LocateOnMap(double aLat, double aLng) {
    MapCenterOnMap(aLat, aLng);
    ShowMapPointer(aLat, aLng);
}

void TFrameMap::LocateMarker(TECShapeMarker* aMarker) {
    if (!aMarker)
        return;
    Log(QStringLiteral("TFrameMap.LocateMarker"));
    // Keeping the ship centred is switched off first, otherwise the next position fix could pull
    // the chart back from the marker.
    SetKeepCenteredOff();
    MapCenter(aMarker->Latitude(), aMarker->Longitude());
    if (TECShapes* group = aMarker->getGroup()) {
        // Group and marker are both switched on, since a visible marker in a hidden group would
        // not be seen.
        group->setVisible(true);
        aMarker->SetVisible(true);
        // Shown only from the list's minimum zoom on: go there when the chart is further out.
        const int minZoom = std::max(group->MinZoom(), group->Markers().MinZoom());
        // Zooms in only when needed and never out. With a group minimum of 8, a marker list
        // minimum of 11 and the chart at 9, it goes to 11; at 13 it stays.
        if (Map->Zoom() < minZoom)
            ZoomTo(minZoom);
    } else {
        aMarker->SetVisible(true);
    }
}

// Chart bounds ---------------------------------------------------------------------------------

TECShapeLine* TFrameMap::MapBoundingShape() const {
    return Alive<TECShapeLine>(fMapBoundingShape);
}

// Draws the outline of the bounds as they are at this moment; it does not follow the chart, so
// call it again after a move. The old outline is removed first in either case, so there is at most
// one and passing false just clears it.
void TFrameMap::ShowMapBounds(bool aValue) {
    if (TECShapeLine* old = MapBoundingShape())
        old->Remove();
    fMapBoundingShape.reset();
    if (!aValue)
        return;
    double north = 0, east = 0, south = 0, west = 0;
    Map->BoundingBox(north, east, south, west);
    TECShapeLine* line = ShapesGroup(cBoundsGroup)->Lines().AddLine();
    // The update bracket lets the line take its points and style as one change.
    line->BeginUpdate();
    line->Add(south, west);
    line->Add(south, east);
    line->Add(north, east);
    line->Add(north, west);
    // The first corner is repeated to close the outline: four corners take five points.
    line->Add(south, west);
    line->SetPenStyle(TPenStyle::psDash);
    line->SetWeight(2);
    line->SetColor(cOutlineColour);
    line->SetClickable(false);
    line->EndUpdate();
    fMapBoundingShape = line->WeakRef();
}

// Own ship -------------------------------------------------------------------------------------

void TFrameMap::SetOwnShipFix(const TOwnShipFix& aFix) {
    // Takes over a complete fix, including whether the ship may be seen: it shows only when the
    // fix is both present and marked visible. Show and hide are called just on a change.
    fShipFix = aFix;
    if (aFix.Present && aFix.MarkerVisible) {
        if (!fShip->ShipVisible())
            fShip->ShipShow();
    } else if (fShip->ShipVisible()) {
        fShip->ShipHide();
    }
    fShip->Place(aFix.Latitude, aFix.Longitude, aFix.CoG);
}

// Handles each new fix: store it, move the ship, tell the AIS manager, then turn and centre the
// chart. Speed and the last value are not used here. Without a ship marker the fix is ignored and
// not stored either.
void TFrameMap::UpdateBoatPosition(double aLat, double aLng, double, double aCoG, double) {
    if (!fShip->Marker())
        return;
    fShipFix.Present = true; // a fix comes from the own ship
    fShipFix.Latitude = aLat;
    fShipFix.Longitude = aLng;
    fShipFix.CoG = aCoG;
    fShip->Place(aLat, aLng, aCoG);
    if (AISManager)
        AISManager->SetShipPosition(aLat, aLng);
    // Course up turns the chart against the course: at 90 degrees it is rotated by -90, so that
    // the ship's course points to the top. Centring comes after, on the turned chart.
    if (fMapUpMode == TMapUpMode::mumCourseUp)
        MapRotate(-aCoG, false);
    MapReCenter();
}

// The manager is given a raw pointer while fAISListener_Map owns the listener. The old one must
// therefore be unsubscribed before the assignment, which may free it. Passing null just
// disconnects.
void TFrameMap::SetAISListener_Map(std::shared_ptr<IAISListener> aListener) {
    if (fAISListener_Map && AISManager)
        AISManager->UnSubscribe(fAISListener_Map.get());
    fAISListener_Map = std::move(aListener);
    // The same listener under its concrete type, not a second owner; it is null when the listener
    // is of another class, and code using fAISMarkers must allow for that.
    fAISMarkers = dynamic_cast<TAISListener_Map*>(fAISListener_Map.get());
    if (fAISListener_Map && AISManager)
        AISManager->Subscribe(fAISListener_Map.get());
}

void TFrameMap::CreateAISMarkers() {
    auto listener = std::make_shared<TAISListener_Map>();
    listener->SetMap(fShapes.get());
    listener->SetShowLifespan(true);
    listener->SetTargetStyle(TAISTargetStyle::visSymbol);
    listener->SetSelectStyle(TAISSelectStyle::ssCorners);
    listener->OnAISMarkerClick = [this](TAISListener_Map*, TECShape* aShape) {
        fAIS->DoAISMarkerClick(aShape);
    };
    SetAISListener_Map(listener);
    // Has to follow SetAISListener_Map, which sets the fAISMarkers that the settings are applied
    // to.
    ApplyAISSettings();
}

void TFrameMap::ApplyAISSettings() {
    const TAISSettings* ais = Settings ? Settings->AISSettings() : nullptr;
    // This step does not depend on the marker listener or on the settings being there, so it comes
    // before the early return.
    if (fAIS)
        fAIS->AIS_HideNonMovingTargets();
    if (!fAISMarkers || !ais)
        return;
    fAISMarkers->SetShowLabel(ais->ShowLabel());
    fAISMarkers->SetShowCourse(ais->ShowCourse());
    fAISMarkers->SetShowSpeed(ais->ShowSpeed());
    fAISMarkers->SetShowTrail(ais->ShowTrail());
    fAISMarkers->SetHideNonMovingTargets(ais->HideNonMovingTargets());
    fAISMarkers->HideNonMovingTargets(ais->HideNonMovingTargets());
    fAISMarkers->Redraw();
}

// Scale bar and measuring tool ---------------------------------------------------------------

void TFrameMap::CreateScaleBar() {
    layoutScale = new QWidget(layoutMapControls);
    layoutScale->setObjectName(QStringLiteral("layoutScale"));
    auto* row = new QHBoxLayout(layoutScale);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    rectScale = new QFrame(layoutScale);
    rectScale->setObjectName(QStringLiteral("rectScale"));
    rectScale->setAutoFillBackground(true);
    QPalette palette = rectScale->palette();
    palette.setColor(QPalette::Window, TPalette::MapControlsFill);
    rectScale->setPalette(palette);
    rectScale->setFixedHeight(cScaleHeight);
    row->addWidget(rectScale);
    row->addSpacing(cScaleMargin);
    btnMeasureDistance = new QToolButton(layoutScale);
    btnMeasureDistance->setFixedSize(cScaleHeight, cScaleHeight);
    btnMeasureDistance->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnMeasureDistance->setIconSize(QSize(28, 28));
    row->addWidget(btnMeasureDistance);
    row->addSpacing(cScaleMargin);

    auto line = [this](int aHeight) {
        auto* frame = new QFrame(rectScale);
        frame->setAutoFillBackground(true);
        QPalette black = frame->palette();
        black.setColor(QPalette::Window, Qt::black);
        frame->setPalette(black);
        frame->resize(cScaleLineWidth, aHeight);
        return frame;
    };
    // A left edge the full height, a base line through the middle, the nautical bar's end
    // above it and the metric bar's end below it, each with its legend.
    lineLeft = line(cScaleHeight - 4);
    lineLeft->move(0, 2);
    // With a height of 34 the base line lies at 16 and is 2 thick. The nautical end mark runs from
    // 2 to 16 above it and the metric one from 17 to 31 below, so both touch the base.
    fScaleBase = line(cScaleLineWidth);
    fScaleBase->move(0, cScaleHeight / 2 - 1);
    lineRightNM = line(cScaleHeight / 2 - 2);
    lineRightNM->move(0, 2);
    lineRightKM = line(cScaleHeight / 2 - 2);
    lineRightKM->move(0, cScaleHeight / 2);
    QFont font = rectScale->font();
    font.setPointSize(7);
    lblScaleNM = new QLabel(rectScale);
    lblScaleKM = new QLabel(rectScale);
    for (QLabel* label : {lblScaleNM, lblScaleKM}) {
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    }
    lblScaleNM->move(cScaleLineWidth + 3, 1);
    lblScaleKM->move(cScaleLineWidth + 3, cScaleHeight / 2 + 1);
}

// Refits the bar to the current scale. Calls from another scale map, or before CreateScaleBar has
// run, are ignored.
void TFrameMap::DoNotifyScale(TECNativeScaleMap* Sender) {
    if (Sender != &fScaleMap || !rectScale)
        return;
    const TScaleLegend metric = fScaleMap.Legend(TMeasureSystem::msMetric);
    const TScaleLegend nautical = fScaleMap.Legend(TMeasureSystem::msNautical);
    // Example: metric 90 and nautical 120 give 120 + 2 + 7 = 129 for the frame, 122 for the base
    // line and, with the 34 wide button and two margins of 4, 171 for the whole row. The longer
    // bar sets the size; each end mark stands at its own width.
    const int width = std::max(metric.Width, nautical.Width) + lineLeft->width() + 8 - 1;
    rectScale->setFixedWidth(width);
    lineRightNM->move(nautical.Width, lineRightNM->y());
    lblScaleNM->setText(nautical.Text);
    lblScaleNM->adjustSize();
    lineRightKM->move(metric.Width, lineRightKM->y());
    lblScaleKM->setText(metric.Text);
    lblScaleKM->adjustSize();
    fScaleBase->resize(std::max(metric.Width, nautical.Width) + cScaleLineWidth, cScaleLineWidth);
    const QMargins margins = layoutScale->layout()->contentsMargins();
    const QSize before = layoutScale->size();
    layoutScale->setFixedSize(width + margins.left() + margins.right() + btnMeasureDistance->width() +
                                  2 * cScaleMargin,
                              cScaleHeight);
    layoutScale->layout()->activate(); // the measure button at its new place now, not a paint later
    // A wider or narrower scale moves its measure button: what stands beside it in the strip
    // (the barometer) and the strip's mouse mask follow, and so do the windows kept clear of it.
    if (layoutScale->size() != before)
        ResizeControlsOnMap();
}

bool TFrameMap::Measuring() const {
    return fMapTools && fMapTools->IsActive(fMeasureTool);
}

// A toggle: when measuring, it returns to the tool that belongs to the current page instead of
// leaving no tool active.
void TFrameMap::actMeasureDistanceExecute() {
    fMapTools->SetActive(Measuring() ? fMapTools->PageTool() : fMeasureTool);
}

void TFrameMap::MapMapClick(double aLat, double aLng) {
    // The frame does not interpret a click itself; the active tool decides what it means.
    fMapTools->Click(aLat, aLng);
}
