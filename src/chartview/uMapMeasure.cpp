/*
 * Measures the distance and course between two draggable points, A and B, joined by a line in a
 * shape group of its own. SetMap has to come first; SetPoint then places A, and next B together
 * with the line. Left-button drags arrive through an event filter on the map, which moves the
 * point and hands it to doShapeMove. Calc writes its result into the line's description, which the
 * after-draw callback paints as the label. The shapes belong to the group, so the pointers to them
 * are reset whenever it is cleared or removed.
 */
#include "uMapMeasure.h"

#include "uDM_Language.h"
#include "uECCanvas.h"
#include "uECProjection.h"

#include <QMouseEvent>

#include <cmath>

namespace {
constexpr std::uint32_t cMagenta = 0xFFFF00FF;
constexpr std::uint32_t cWhite = 0xFFFFFFFF;
constexpr std::uint32_t cBlack = 0xFF000000;
constexpr double cNoAltitude = -9999;
constexpr double cKmToNauticalMiles = 0.539956803;
constexpr double cKmToStatuteMiles = 0.621371192;
constexpr double cMetresToFeet = 3.2808399;
constexpr double cFeetPerMile = 5280;
const QString cGroupName = QStringLiteral("measure");
} // namespace

TMapMeasure::TMapMeasure(bool aShowAtCenter) : fShowAtCenter(aShowAtCenter) {}

// The shapes' callbacks capture this object, so the shapes are cleared before it goes.
TMapMeasure::~TMapMeasure() {
    Clear();
    if (fMap)
        fMap->removeEventFilter(this);
}

void TMapMeasure::SetMap(TECMapShapes* aShapes) {
    if (aShapes) {
        // Has to run while fGroup is still the previous group, or the old points would stay there
        // with callbacks into this object.
        Clear();
        if (fMap)
            fMap->removeEventFilter(this);
        fShapes = aShapes;
        fMap = aShapes->Map();
        fGroup = fShapes->Group(cGroupName);
        fGroup->SetProtected(true);
        fGroup->setClusterable(false);
        fGroup->SetZIndex(cGroupZIndex);
        // Installed after the shape groups' own filter, so the points' drags come here first.
        fMap->installEventFilter(this);
        if (fShowAtCenter)
            ShowAtCenter();
        return;
    }
    if (fMap)
        fMap->removeEventFilter(this);
    if (fShapes)
        fShapes->RemoveGroup(cGroupName);
    // The group's shapes go with it, so no pointer to them may be kept. With fMap null, SetPoint,
    // Calc and Clear return early.
    fShapes = nullptr;
    fMap = nullptr;
    fGroup = nullptr;
    fPtA = fPtB = fDragged = nullptr;
    fLine = nullptr;
}

void TMapMeasure::Clear() {
    if (!fMap || !fGroup)
        return;
    fGroup->Clear();
    fPtA = fPtB = fDragged = nullptr;
    fLine = nullptr;
}

void TMapMeasure::ShowAtCenter() {
    if (!fMap)
        return;
    Clear();
    SetPoint(fMap->Latitude(), fMap->Longitude());
    // B starts cStartLengthPixels to the right of A in map pixels, so the line's first length on
    // the chart does not depend on the zoom.
    const QPointF a = fMap->LatLngToXY(fPtA->Latitude(), fPtA->Longitude());
    const TLatLng b = fMap->XYToLatLng(a.x() + cStartLengthPixels, a.y());
    SetPoint(b.Latitude, b.Longitude);
}

// The first call makes A, the second B and the line; a further call returns null until Clear. Null
// also means that no map is set.
TECShapePOI* TMapMeasure::SetPoint(double aLat, double aLng) {
    if (!fMap)
        return nullptr;
    if (!fPtA) {
        fPtA = NewPoint(QStringLiteral("A"), aLat, aLng, 0);
        return fPtA;
    }
    if (fPtB)
        return nullptr;
    fPtB = NewPoint(QStringLiteral("B"), aLat, aLng, 1);
    if (!fLine)
        fLine = NewLine();
    fLine->BeginUpdate();
    // Drops the placeholder point from NewLine. A has to go in before B, as doShapeMove uses the
    // points' tags 0 and 1 as indexes into the line.
    fLine->Clear();
    fLine->Add(fPtA->Latitude(), fPtA->Longitude(), cNoAltitude);
    fLine->Add(fPtB->Latitude(), fPtB->Longitude(), cNoAltitude);
    fLine->EndUpdate();
    Calc();
    fLine->SetVisible(true);
    return fPtB;
}

TECShapePOI* TMapMeasure::NewPoint(const QString& aName, double aLat, double aLng, int aIndex) {
    TECShapePOI* point = fGroup->Pois().AddPoi(aLat, aLng);
    point->SetDescription(aName);
    point->SetTag(aIndex);
    point->SetDraggable(true);
    point->SetZIndex(cPointZIndex);
    point->SetPOIShape(TPOIShape::poiOwnerDraw);
    point->setWidth(24);
    point->setHeight(24);
    point->OnOwnerDraw = [this](TECCanvas& aCanvas, const QRectF& aRect, TECShape* aShape) {
        doOwnerDraw(aCanvas, aRect, aShape);
    };
    point->OnShapeMouseUp = [this](TECShape*) { doShapeMouseUp(); };
    return point;
}

TECShapeLine* TMapMeasure::NewLine() {
    TECShapeLine* line = fGroup->Lines().AddLine();
    line->SetVisible(false);
    line->Add(0, 0, cNoAltitude);
    line->OnShapeAfterDraw = [this](TECCanvas& aCanvas, QRectF& aRect, TECShape* aShape) {
        doAfterDraw(aCanvas, aRect, aShape);
    };
    line->SetWeight(1);
    line->SetColor(cMagenta);
    line->SetBorderSize(1);
    line->SetBorderColor(cWhite);
    line->SetHoverColor(cMagenta);
    line->SetHoverBorderColor(cWhite);
    line->SetDescription(QString());
    return line;
}

void TMapMeasure::setMesureSystem(TMeasureSystem aValue) {
    fMesureSystem = aValue;
    Calc();
}

// The results are reset first, so without a line the distance and course are 0 and the labels
// empty. fDistance follows the measure system: km, nautical miles or statute miles, even where the
// label shows metres or feet.
void TMapMeasure::Calc() {
    fDistance = 0;
    fCourse = 0;
    fDistanceLabel.clear();
    fCourseLabel.clear();
    if (!fMap || !fLine)
        return;
    if (fLine->Count() > 1) {
        const TECLinePoint a = fLine->Point(0), b = fLine->Point(1);
        // A bearing of -90.4 rounds to -90 and becomes 270.
        double course = std::round(BearingDeg(a.Latitude, a.Longitude, b.Latitude, b.Longitude));
        if (course < 0)
            course += 360;
        fCourse = course;
        fCourseLabel = QString::number(course, 'f', 0) + QStringLiteral("°");
    }
    const double km = fLine->LengthKm();
    const double metres = km * 1000;
    fDistance = km;
    switch (fMesureSystem) {
    case TMeasureSystem::msMetric:
        // 0.5 km reads as 500 m; from 1000 m on the label is in km.
        fDistanceLabel = metres < 1000 ? QString::number(std::lround(metres)) + QStringLiteral(" m")
                                       : ProgramNumber(km, 2) + QStringLiteral(" km");
        break;
    case TMeasureSystem::msNautical:
        fDistance = km * cKmToNauticalMiles;
        fDistanceLabel = ProgramNumber(fDistance, 2) + QStringLiteral(" nm");
        break;
    case TMeasureSystem::msImperial: {
        fDistance = km * cKmToStatuteMiles;
        const double feet = metres * cMetresToFeet;
        // 0.5 km is about 1640 ft and stays in feet; 2 km is about 6562 ft and becomes 1.24 mi.
        // Exactly 5280 ft still reads as feet.
        fDistanceLabel = feet > cFeetPerMile ? ProgramNumber(feet / cFeetPerMile, 2) + QStringLiteral(" mi")
                                             : QString::number(feet, 'f', 0) + QStringLiteral(" ft");
        break;
    }
    }
    fLine->SetDescription(fDistanceLabel + QStringLiteral(" (") + fCourseLabel + QStringLiteral(")"));
}

void TMapMeasure::doShapeMove(TECShape* aItem) {
    if (!fLine)
        return;
    // With fHideLineOnMove the first move hides the line; later moves find it hidden and take the
    // other branch, which keeps the distance and course current during the drag.
    if (fLine->Visible() && fHideLineOnMove) {
        fLine->SetVisible(false);
    } else {
        fLine->MovePoint(static_cast<int>(aItem->Tag()), aItem->Latitude(), aItem->Longitude());
        Calc();
    }
    if (OnPointMove)
        OnPointMove(aItem);
}

void TMapMeasure::doShapeMouseUp() {
    if (fLine)
        fLine->SetVisible(fPtA && fPtB);
}

bool TMapMeasure::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched != fMap || !fShapes)
        return false;
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const TECShapeHit hit = fShapes->HitTest(mouse->position());
        if (!hit.Shape || (hit.Shape != fPtA && hit.Shape != fPtB))
            return false;
        fDragged = static_cast<TECShapePOI*>(hit.Shape);
        // Taking the press keeps it from the map's own handling; moves and the release are then
        // taken too, until fDragged is cleared.
        return true;
    }
    case QEvent::MouseMove: {
        if (!fDragged)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        const TLatLng at = fMap->ControlToLatLng(mouse->position());
        fDragged->SetPosition(at.Latitude, at.Longitude);
        doShapeMove(fDragged);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!fDragged)
            return false;
        fDragged = nullptr;
        doShapeMouseUp();
        return true;
    case QEvent::MouseButtonDblClick: { // a double click on a point zooms nothing
        // Qt sends a double click in place of the second press, so no drag starts from it.
        const TECShape* hit = fShapes->HitTest(static_cast<QMouseEvent*>(aEvent)->position()).Shape;
        return hit && (hit == fPtA || hit == fPtB);
    }
    default:
        return false;
    }
}

void TMapMeasure::doAfterDraw(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem) {
    if (aItem->Description().isEmpty())
        return;
    aCanvas.Save();
    aCanvas.Font(9, true);
    aCanvas.FontColor(cBlack);
    const double w = aCanvas.TextWidth(aItem->Description()) + 4, h = aCanvas.TextHeight() + 2;
    aCanvas.LevelText(QRectF(aRect.center().x() - w / 2, aRect.center().y() - h / 2, w, h),
                      aItem->Description());
    aCanvas.Restore();
}

void TMapMeasure::doOwnerDraw(TECCanvas& aCanvas, const QRectF& aRect, TECShape* aItem) {
    QPainter& painter = aCanvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    aCanvas.NoBrush();
    const std::uint32_t rings[] = {cWhite, cMagenta, cWhite};
    for (int i = 0; i < 3; ++i) {
        aCanvas.Pen(rings[i], 1);
        aCanvas.Ellipse(aRect.adjusted(2 + i, 2 + i, -(2 + i), -(2 + i)));
    }
    aCanvas.Pen(cMagenta, 1);
    const QPointF c = aRect.center();
    constexpr double tick = 5;
    aCanvas.Line({c.x(), aRect.top() + 2}, {c.x(), aRect.top() + 2 + tick});
    aCanvas.Line({c.x(), aRect.bottom() - 2}, {c.x(), aRect.bottom() - 2 - tick});
    aCanvas.Line({aRect.left() + 2, c.y()}, {aRect.left() + 2 + tick, c.y()});
    aCanvas.Line({aRect.right() - 2, c.y()}, {aRect.right() - 2 - tick, c.y()});

    // The label: above the point while alone; with both points on the side away from the
    // line, A and B opposite each other. Worked out in map pixels, where the line is as the
    // data has it; the label is then drawn level on the screen.
    const double offset = std::max(aRect.width() / 2 + 6, 12.0);
    QPointF direction(0, -1);
    if (fPtA && fPtB) {
        const QPointF a = aCanvas.LatLngToXY(fPtA->Latitude(), fPtA->Longitude());
        const QPointF b = aCanvas.LatLngToXY(fPtB->Latitude(), fPtB->Longitude());
        // The line's direction turned by a quarter. With A at (0, 0) and B at (100, 0) it becomes
        // (0, 1), which points down as y grows downwards: B's label goes below the line and A's
        // above.
        QPointF normal(-(b.y() - a.y()), b.x() - a.x());
        const double length = std::hypot(normal.x(), normal.y());
        // Points on the same spot give no direction; the fallback avoids a division by zero and
        // puts B's label above and A's below.
        normal = length > 0 ? normal / length : QPointF(0, -1);
        direction = aItem == fPtA ? -normal : normal;
    } else {
        // Straight up on the screen, whatever the map's turn.
        const TECMapView& view = aCanvas.View();
        const QPointF screen = view.MapToControl(c);
        // One pixel up on the screen is taken back to map pixels, and the difference is the
        // direction there: sideways for a map turned by 90°.
        direction = view.ControlToMap(screen + QPointF(0, -1)) - c;
    }
    const QPointF anchor = c + direction * offset;
    aCanvas.Font(9, true);
    aCanvas.FontColor(cBlack);
    const double w = aCanvas.TextWidth(aItem->Description()) + 2, h = aCanvas.TextHeight();
    aCanvas.LevelText(QRectF(anchor.x() - w / 2, anchor.y() - h / 2, w, h), aItem->Description());
    painter.restore();
}
