/*
 * Keeps the named shape groups of a map, draws them in the map's paint pass, and turns the mouse
 * events it filters from the map widget into clicks, drags, hovers, hints and line edits. A change
 * in a group comes back through the callbacks set in Wire and leads to a repaint, unless paints
 * are held. A mouse event passes line editing first and then the press, move and release handling,
 * which shares fPressed, fPressPos and fPressMoved. Program handlers run in the middle of these
 * steps, so shapes are held by shared or weak pointers and their group is often checked again
 * afterwards. Separate timers drive the long press, the fading and the piecemeal freeing of large
 * groups.
 */
#include "uECMapShapes.h"

#include "uECProjection.h"
#include "uECShapesFile.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr double cClickSlack = 4;    // pixels a press may move and still be a click
constexpr int cFreeAtOnce = 2048;    // shapes of a group let go of that are freed at once
constexpr int cFreeChunk = 256;      // shapes freed between two looks at the clock
constexpr double cFreeStepMs = 2;    // main-thread time of one step of freeing
constexpr int cFadeTickMs = 40;      // about 25 steps a second for the pulse of fading POIs
constexpr double cMaxFadeStep = 0.1; // a late tick moves a pulse this far at most
} // namespace

// The shadow line lives in a group of its own outside fGroups, so Groups, Clear, saving and hit
// testing pass it by; PaintMap adds it by hand.
TECMapShapes::TECMapShapes(TECNativeMap* aMap) : fMap(aMap), fShadowGroup(std::make_unique<TECShapes>()) {
    Wire(*fShadowGroup);
    fShadow = fShadowGroup->Lines().AddLine();
    fShadow->SetPenStyle(TPenStyle::psDash);
    fShadow->SetWeight(2);
    fShadow->SetVisible(false);
    fLongPressTimer.setSingleShot(true);
    connect(&fLongPressTimer, &QTimer::timeout, this, &TECMapShapes::LongPress);
    fFadeTimer.setInterval(cFadeTickMs);
    connect(&fFadeTimer, &QTimer::timeout, this, &TECMapShapes::FadeTick);
    // A Qt timer with interval 0 fires whenever the event loop has handled its waiting events, so
    // freeing goes on between input and paints instead of blocking them.
    fFreeTimer.setInterval(0);
    connect(&fFreeTimer, &QTimer::timeout, this, &TECMapShapes::FreeStep);
    if (fMap) {
        fMap->AddPaintLayer(this);
        fMap->installEventFilter(this);
        // Without tracking, Qt sends move events only while a button is down; hover and the shadow
        // line need them with no button pressed too.
        fMap->setMouseTracking(true);
    }
}

// fMap is a QPointer and turns null when the map is destroyed first; then there is nothing left to
// unhook from.
TECMapShapes::~TECMapShapes() {
    if (fMap) {
        fMap->RemovePaintLayer(this);
        fMap->removeEventFilter(this);
    }
}

// Holds nest: with two of them the first release goes from 2 to 1 and returns, the second reaches
// 0 and asks for one paint if a change was noted. A release without a hold is ignored, so the
// count never drops below zero.
void TECMapShapes::ReleaseGroupPaints() {
    if (fGroupPaintHolds == 0 || --fGroupPaintHolds > 0)
        return;
    if (fGroupPaintPending) {
        fGroupPaintPending = false;
        if (fMap)
            fMap->Invalidate();
    }
}

void TECMapShapes::Wire(TECShapes& aGroup) {
    aGroup.OnChange = [this] {
        if (fGroupPaintHolds > 0)
            fGroupPaintPending = true;
        else if (fMap)
            fMap->Invalidate();
    };
    // A batch is made ready for the paint that follows it; not while the map holds its paints
    // for a longer load (the paint after it makes the order once) nor for a hidden group.
    aGroup.OnUpdated = [this, group = &aGroup] {
        if (fMap && !fMap->IsUpdating() && group->getVisible())
            fPainter.Prepare(*group, fMap->View().ZoomF());
    };
    aGroup.OnLoadShapes = [this](TECShapes*, const QString& aType, int aIndex, int aMax, bool& aCancel) {
        if (OnLoadShapes) {
            TMapLoadShapes hook = OnLoadShapes; // the loader swaps the handler while it runs
            hook(fMap, aType, aIndex, aMax, aCancel);
        }
    };
}

// The groups sit behind unique_ptr, so a returned pointer stays valid while other groups are added
// or removed, until its own group is removed.
TECShapes* TECMapShapes::Group(const QString& aName) {
    auto found = fGroups.find(aName);
    if (found != fGroups.end())
        return found->second.get();
    auto group = std::make_unique<TECShapes>(aName);
    Wire(*group);
    TECShapes* made = group.get();
    fGroups.emplace(aName, std::move(group));
    return made;
}

TECShapes* TECMapShapes::FindGroup(const QString& aName) const {
    auto found = fGroups.find(aName);
    return found == fGroups.end() ? nullptr : found->second.get();
}

// The map yields the groups by name, and the stable sort keeps that order among equal ZIndex
// values. Groups "a" and "b" at 0 and "c" at -1 come out as c, a, b, the same in each paint.
std::vector<TECShapes*> TECMapShapes::Groups() const {
    std::vector<TECShapes*> out;
    out.reserve(fGroups.size());
    for (const auto& [name, group] : fGroups)
        out.push_back(group.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const TECShapes* a, const TECShapes* b) { return a->ZIndex() < b->ZIndex(); });
    return out;
}

void TECMapShapes::RemoveGroup(const QString& aName) {
    auto found = fGroups.find(aName);
    if (found == fGroups.end())
        return;
    // The painter knows the group by its address, so it has to let go while the group still
    // exists.
    fPainter.Forget(found->second.get());
    // Ownership is taken out before the erase; otherwise the erase would destroy the group with
    // all its shapes right here, whatever its size.
    std::unique_ptr<TECShapes> group = std::move(found->second);
    fGroups.erase(found);
    FreeLater(std::move(group));
    if (fMap)
        fMap->Invalidate();
}

// A group of up to 2048 shapes dies with the parameter when the function returns; one of 2049 is
// queued for FreeStep.
void TECMapShapes::FreeLater(std::unique_ptr<TECShapes> aGroup) {
    const int shapes = aGroup->Markers().Count() + aGroup->Pois().Count() + aGroup->Lines().Count() +
                       aGroup->Polygones().Count();
    if (shapes <= cFreeAtOnce)
        return; // freed now
    // The callbacks are cut first, so that taking shapes away piece by piece neither asks for
    // repaints nor prepares the painter for a group that is no longer shown.
    aGroup->OnChange = nullptr;
    aGroup->OnUpdated = nullptr;
    aGroup->OnLoadShapes = nullptr;
    aGroup->FreeSomeShapes(cFreeChunk); // gone for every holder of its alive token from now on
    fFreeing.push_back(std::move(aGroup));
    if (!fFreeTimer.isActive())
        fFreeTimer.start();
}

void TECMapShapes::FreeStep() {
    QElapsedTimer clock;
    clock.start();
    // The clock is read before each chunk, so a step can overrun its 2 ms by the time of one
    // chunk. FreeSomeShapes returning false means the front group is done and can be dropped.
    while (!fFreeing.empty() && static_cast<double>(clock.nsecsElapsed()) / 1e6 < cFreeStepMs)
        if (!fFreeing.front()->FreeSomeShapes(cFreeChunk))
            fFreeing.pop_front();
    if (fFreeing.empty())
        fFreeTimer.stop();
}

// Only the shapes go; the groups stay in the map, so pointers handed out by Group remain usable.
void TECMapShapes::Clear() {
    for (const auto& [name, group] : fGroups)
        if (!group->Protected())
            group->Clear();
}

void TECMapShapes::PaintMap(QPainter& aPainter, const TECNativeMap& aMap) {
    fDrawnMarkers = 0;
    fDrawnClusters = 0;
    // The painter gathers fading POIs across the groups of one paint, so the list is emptied once
    // here and not per group.
    fPainter.ClearFadingDrawn();
    const bool moving = aMap.IsAnimating();
    std::vector<TECShapes*> groups = Groups();
    // Appended after the sort, so the shadow line is drawn on top whatever ZIndex the other groups
    // have.
    groups.push_back(fShadowGroup.get());
    // Read once, so that a timer installed or removed during the paint cannot split it:
    // clock.start and the later reading go by the same value.
    const TGroupPaintTimer timer = fGroupPaintTimer.load();
    for (TECShapes* group : groups) {
        // Saved and restored around each group, so pens, transforms or clipping set for one do not
        // leak into the next.
        aPainter.save();
        QElapsedTimer clock;
        if (timer)
            clock.start();
        fPainter.Paint(aPainter, aMap.View(), *group, moving);
        if (timer)
            timer(*group, clock.nsecsElapsed(), fPainter.DrawnMarkers());
        fDrawnMarkers += fPainter.DrawnMarkers();
        fDrawnClusters += fPainter.DrawnClusters();
        aPainter.restore();
    }
    if (!fPainter.FadingDrawn().empty() && !fFadeTimer.isActive() && fMap && fMap->isVisible()) {
        // The clock starts afresh with the timer; otherwise the first tick would count the whole
        // time the fading stood still.
        fFadeClock.start();
        fFadeTimer.start();
    }
}

void TECMapShapes::FadeTick() {
    // The step is a fraction of one pulse: a tick after 40 ms gives 40 / 1500, about 0.027. A tick
    // 600 ms late would give 0.4 and is cut to 0.1, so the pulse does not jump.
    const double step =
        std::clamp(static_cast<double>(fFadeClock.restart()) / cFadePeriodMs, 0.0, cMaxFadeStep);
    bool any = false;
    if (fMap && fMap->isVisible()) {
        // A copy: stepping asks for a repaint, which refills the list at its own time.
        const std::vector<std::weak_ptr<TECShape>> drawn = fPainter.FadingDrawn();
        for (const std::weak_ptr<TECShape>& weak : drawn) {
            // The shape may have been freed, taken out of its group or hidden since the paint that
            // listed it, so each of these is checked before the cast to a POI.
            const std::shared_ptr<TECShape> shape = weak.lock();
            if (!shape || shape->Kind() != TECShapeKind::skPOI || !shape->getGroup() || !shape->Visible() ||
                !shape->getGroup()->getVisible())
                continue;
            auto& poi = static_cast<TECShapePOI&>(*shape);
            if (!poi.Fading())
                continue;
            poi.AdvanceFade(step);
            any = true;
        }
    }
    if (!any)
        fFadeTimer.stop(); // the next paint that draws a fading POI starts it again
}

void TECMapShapes::SetDragShape(TECShape* aShape) {
    fDragShape = aShape ? aShape->WeakRef() : std::weak_ptr<TECShape>();
}

// Needs a live map; control pixels are turned into map pixels first, since the view works in the
// latter.
QPointF TECMapShapes::WorldAt(const QPointF& aControlPixel) const {
    return fMap->View().XYToWorld(fMap->ControlToMap(aControlPixel));
}

// The first move of a press on a shape: which shape follows the mouse, if any, and whether
// the program lets it.
bool TECMapShapes::StartDrag() {
    std::shared_ptr<TECShape> target;
    // A draggable shape under the pointer wins over the drag shape, which is used only while it
    // still belongs to a group.
    if (fPressed && fPressed->Draggable())
        target = fPressed;
    else if (std::shared_ptr<TECShape> shape = fDragShape.lock(); shape && shape->getGroup())
        target = shape;
    // Set before the handlers run and cleared only when they agree; otherwise each further move of
    // the same press would ask them again.
    fDragRefused = true; // asked once per press
    if (!target || !fMap)
        return false;
    fLongPressTimer.stop();
    bool cancel = false;
    if (OnShapeDrag)
        OnShapeDrag(fMap, target.get(), cancel);
    if (!cancel && target->OnShapeDrag)
        target->OnShapeDrag(fMap, target.get(), cancel);
    // A handler may have removed the shape instead of refusing the drag; without a group there is
    // nothing to move.
    if (cancel || !target->getGroup())
        return false;
    fDragRefused = false;
    fDragging = std::move(target);
    fDragLastWorld = WorldAt(fPressPos); // the shape keeps its place under the grabbing pointer
    return true;
}

void TECMapShapes::DragStep(const QPointF& aControlPixel) {
    // The local reference keeps the shape alive through the handlers, even when one of them ends
    // the drag.
    std::shared_ptr<TECShape> shape = fDragging;
    if (!shape || !shape->getGroup() || !fMap)
        return;
    const QPointF world = WorldAt(aControlPixel);
    QPointF delta = world - fDragLastWorld;
    // World x runs from 0 to 1 around the globe. From 0.99 to 0.01 the plain difference is -0.98;
    // subtracting its rounded value -1 leaves 0.02, a small step east.
    delta.setX(delta.x() - std::round(delta.x())); // the short way across 180°
    if (delta.isNull())
        return;
    bool cancel = false;
    if (shape->Kind() == TECShapeKind::skLine || shape->Kind() == TECShapeKind::skPolygone) {
        auto& line = static_cast<TECShapeLine&>(*shape);
        line.MoveBy(delta.x(), delta.y());
        if (shape->OnShapeMove)
            shape->OnShapeMove(fMap, shape.get(), cancel);
        if (cancel)
            line.MoveBy(-delta.x(), -delta.y());
    } else {
        // The old position is kept as it was, so a refused step restores it exactly instead of
        // converting world units back.
        const TLatLng before = shape->Position();
        const TLatLng at = WorldToLatLng(QPointF(shape->WorldX() + delta.x(), shape->WorldY() + delta.y()));
        shape->SetPosition(at.Latitude, at.Longitude);
        if (shape->OnShapeMove)
            shape->OnShapeMove(fMap, shape.get(), cancel);
        if (cancel && shape->getGroup())
            shape->SetPosition(before.Latitude, before.Longitude);
    }
    // After a refused step the reference point stays where it was, so the next step covers the
    // skipped way too: last at 0.50, refused at 0.51, then a move to 0.52 gives a delta of 0.02.
    if (!cancel)
        fDragLastWorld = world;
}

void TECMapShapes::EndDrag() {
    // Moved out before the handler runs, so DraggedShape already returns nullptr inside
    // OnShapeDragEnd.
    std::shared_ptr<TECShape> shape = std::move(fDragging);
    fDragging.reset();
    if (shape && shape->getGroup() && shape->OnShapeDragEnd)
        shape->OnShapeDragEnd(shape.get());
}

QString TECMapShapes::HintOf(const TECShape* aShape) {
    if (!aShape || !aShape->ShowHint() || aShape->Hint().isEmpty())
        return {};
    const TECShapes* group = aShape->getGroup();
    if (!group || !group->ShowHint)
        return {};
    // Stays null for a kind without a case below; the label check is then skipped and the hint is
    // shown.
    const TECShapeList* list = nullptr;
    switch (aShape->Kind()) {
    case TECShapeKind::skMarker:
        list = &group->Markers();
        break;
    case TECShapeKind::skPOI:
        list = &group->Pois();
        break;
    case TECShapeKind::skLine:
        list = &group->Lines();
        break;
    case TECShapeKind::skPolygone:
        list = &group->Polygones();
        break;
    }
    if (list && list->Labels().Visible && list->Labels().LabelType == TLabelShapeType::ltHint)
        return {}; // the label beside the shape already shows it
    return aShape->Hint();
}

// The tooltip event Qt sends after the mouse rested: the hint of the shape under it.
bool TECMapShapes::ShowHint(QEvent* aEvent) {
    auto* help = static_cast<QHelpEvent*>(aEvent);
    const TECShapeHit hit = HitTest(help->pos(), false); // the own ship takes no clicks, yet has a hint
    if (!hit.Shape)
        return false; // the map's own tooltip, if it has one
    const QString text = HintOf(hit.Shape);
    // A shape without a hint still uses up the event, so the map's own tooltip does not appear
    // over it; a tooltip left from another shape is hidden.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, fMap);
    return true;
}

bool TECMapShapes::SaveToFile(const QString& aFileName, QString* aError) const {
    QString error;
    const bool saved = SaveShapesToFile(aFileName, Groups(), error);
    if (aError)
        *aError = error;
    return saved;
}

bool TECMapShapes::LoadFromFile(const QString& aFileName, QString* aError) {
    QString error;
    const QPointer<TECMapShapes> self(this); // the loading hook may run the event loop
    // The lookup returns nullptr once this object is gone. After the load only locals and the
    // caller's aError are touched, and that must stay so.
    const bool loaded = LoadShapesFromFile(
        aFileName, [self](const QString& aName) { return self ? self->Group(aName) : nullptr; }, error);
    if (aError)
        *aError = error;
    return loaded;
}

// The cast holds because EditLine is the one place that fills fEdited, and it takes a
// TECShapeLine. The result is nullptr once the line is freed, and it does not keep the line alive.
TECShapeLine* TECMapShapes::EditedLine() const {
    return static_cast<TECShapeLine*>(fEdited.lock().get());
}

// Passing the line already being edited does not switch its handles off in between. The grabbed
// handle is reset because its index belongs to the line before; the shadow stays hidden until the
// next mouse move.
void TECMapShapes::EditLine(TECShapeLine* aLine) {
    if (TECShapeLine* before = EditedLine(); before && before != aLine)
        before->SetEditable(false);
    fEdited.reset();
    fDragHandle = -1;
    if (aLine) {
        fEdited = aLine->WeakRef();
        aLine->SetEditable(true);
    }
    fShadow->SetVisible(false);
}

void TECMapShapes::UpdateShadow(const QPointF& aControlPixel) {
    TECShapeLine* line = EditedLine();
    // A line that was removed, hidden or emptied while being edited has no end to draw from, so
    // the shadow is hidden instead.
    const bool show = line && line->getGroup() && line->Visible() && line->Count() > 0 && fMap;
    if (show) {
        const TECLinePoint last = line->Point(line->Count() - 1);
        const TLatLng mouse = fMap->ControlToLatLng(aControlPixel);
        fShadow->BeginUpdate();
        fShadow->Clear();
        fShadow->Add(last.Latitude, last.Longitude);
        fShadow->Add(mouse.Latitude, mouse.Longitude);
        fShadow->EndUpdate();
    }
    fShadow->SetVisible(show);
}

// Measures in map pixels and returns the index of the segment's first point, or -1 for a line of
// fewer than two points. On a tie the earlier segment wins.
int TECMapShapes::NearestSegment(const TECShapeLine& aLine, const QPointF& aMapPixel) const {
    int best = -1;
    double bestDistance = 1e300;
    for (int i = 1; i < aLine.Count(); ++i) {
        const TECLinePoint a = aLine.Point(i - 1), b = aLine.Point(i);
        const QPointF pa = fMap->LatLngToXY(a.Latitude, a.Longitude),
                      pb = fMap->LatLngToXY(b.Latitude, b.Longitude);
        const QPointF ab = pb - pa;
        const double len2 = QPointF::dotProduct(ab, ab);
        // The foot of the perpendicular, kept within the segment. With a at (0,0), b at (10,0) and
        // the mouse at (13,4), t is 1.3, cut to 1, and the distance is taken to b: 5. Two points
        // on the same pixel would divide by zero, so t is 0 there.
        const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(aMapPixel - pa, ab) / len2, 0.0, 1.0) : 0;
        const QPointF d = aMapPixel - (pa + ab * t);
        const double distance = std::hypot(d.x(), d.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i - 1;
        }
    }
    return best;
}

// The mouse on the edited line and its handles; true when the event was used.
bool TECMapShapes::EditMouse(QEvent* aEvent) {
    TECShapeLine* line = EditedLine();
    if (!line || !fMap)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(aEvent);
    const QPointF pos = mouse->position();
    const TLatLng at = fMap->ControlToLatLng(pos);
    // A handle is a POI in the edited line's own sub-group, and BoundPoint names the line point it
    // stands for. Other shapes give -1, so an ordinary POI lying over the line is not taken for a
    // handle.
    auto handleIndex = [line](TECShape* aShape) {
        return aShape && aShape->Kind() == TECShapeKind::skPOI && line->HasShapes() &&
                       aShape->getGroup() == &line->Shapes()
                   ? static_cast<TECShapePOI*>(aShape)->BoundPoint
                   : -1;
    };
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A press beside the handles is left to the ordinary press handling in eventFilter.
        const int index = handleIndex(HitTest(pos).Shape);
        if (index < 0)
            return false;
        fDragHandle = index;
        fHandleMoved = false;
        fPressPos = pos;
        return true;
    }
    case QEvent::MouseMove:
        if (fDragHandle >= 0) {
            if ((pos - fPressPos).manhattanLength() > cClickSlack)
                fHandleMoved = true;
            // Nothing moves until the slack is exceeded, so a plain click on a handle does not
            // shift its point. The last argument is false for steps on the way and true for the
            // release.
            if (fHandleMoved)
                line->EditDragPoint(fDragHandle, at.Latitude, at.Longitude, false);
            return true;
        }
        // Returns false although the shadow was updated, so that hover and the map still get the
        // move.
        UpdateShadow(pos);
        return false;
    case QEvent::MouseButtonRelease:
        if (fDragHandle >= 0) {
            if (fHandleMoved)
                line->EditDragPoint(fDragHandle, at.Latitude, at.Longitude, true);
            fDragHandle = -1;
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        const TECShapeHit hit = HitTest(pos);
        if (const int index = handleIndex(hit.Shape); index >= 0) {
            // Set before the line changes, so that eventFilter swallows the release still to come.
            fEditDblClickRelease = true;
            line->EditDeletePoint(index);
            return true;
        }
        if (hit.Shape == line) {
            fEditDblClickRelease = true;
            // On a line with points 0, 1 and 2, a double-click near the stretch from 1 to 2 gives
            // segment 1, so the new point goes in after point 1.
            const int segment = NearestSegment(*line, fMap->ControlToMap(pos));
            if (segment >= 0)
                line->EditInsertAfter(segment, at.Latitude, at.Longitude);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

TECShapeHit TECMapShapes::HitTest(const QPointF& aControlPixel, bool aClickableOnly) {
    if (!fMap)
        return {};
    const QPointF pixel = fMap->ControlToMap(aControlPixel);
    std::vector<TECShapes*> groups = Groups();
    // Runs against the drawing order, so the group painted last, which lies on top, answers first.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if (TECShapeHit hit = fPainter.HitTest(fMap->View(), **it, pixel, aClickableOnly))
            return hit;
    return {};
}

void TECMapShapes::SetHover(const TECShapeHit& aHit) {
    // Holds the old shape through its mouse-out handlers. They run before the new shape's
    // mouse-over, so a program sees the two in that order.
    std::shared_ptr<TECShape> before = fHover.lock();
    if (before.get() != aHit.Shape) {
        if (before) {
            before->SetHover(false);
            if (before->OnShapeMouseOut)
                before->OnShapeMouseOut(before.get());
            if (OnShapeMouseOut)
                OnShapeMouseOut(fMap, before.get());
        }
        fHover.reset();
        if (aHit.Shape) {
            fHover = aHit.Shape->WeakRef();
            aHit.Shape->SetHover(true);
            if (aHit.Shape->OnShapeMouseOver)
                aHit.Shape->OnShapeMouseOver(aHit.Shape);
            if (OnShapeMouseOver)
                OnShapeMouseOver(fMap, aHit.Shape);
        }
        if (fMap)
            fMap->Invalidate();
    }
    // Clusters are compared apart from shapes. One that has lost its group meanwhile gets no
    // mouse-out, as its manager is not to be asked then.
    if (fHoverCluster != aHit.Cluster) {
        if (fHoverCluster && fHoverCluster->Group())
            if (auto& out = fHoverCluster->ClusterManager().OnMouseOutCluster)
                out(fHoverCluster.get());
        fHoverCluster = aHit.Cluster;
        if (fHoverCluster)
            if (auto& over = fHoverCluster->ClusterManager().OnMouseOverCluster)
                over(fHoverCluster.get());
    }
}

void TECMapShapes::LongPress() {
    if (!fPressed || fPressMoved)
        return;
    // Set before the handlers, so the release that follows is no click even if a handler takes
    // long or runs the event loop.
    fLongPressed = true;
    std::shared_ptr<TECShape> shape = fPressed;
    if (shape->OnShapeLongPress)
        shape->OnShapeLongPress(shape.get());
    if (OnShapeLongPress)
        OnShapeLongPress(fMap, shape.get());
}

// Returning true keeps an event from the map widget, false lets it through. The order matters: the
// leftover release of an editing double-click is dropped first, then line editing has its turn,
// then the shapes.
bool TECMapShapes::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched != fMap)
        return false;
    const QEvent::Type type = aEvent->type();
    if (type == QEvent::ToolTip)
        return ShowHint(aEvent);
    // The release that ends a double-click used on the edited line is no click on the chart: it
    // would add a waypoint where the point was just inserted.
    if (type == QEvent::MouseButtonPress)
        fEditDblClickRelease = false;
    else if (type == QEvent::MouseButtonRelease && std::exchange(fEditDblClickRelease, false))
        return true;
    // The type test comes before EditMouse because that casts the event to a mouse event without
    // asking.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
         type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) &&
        EditMouse(aEvent))
        return true;
    // A click on empty chart while a line is edited. It does not return, so the map still receives
    // the release.
    if (type == QEvent::MouseButtonRelease && !fPressed && !fPressedCluster && EditedLine() &&
        OnEditMapClick) {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if ((mouse->position() - fPressPos).manhattanLength() <= cClickSlack &&
            mouse->button() == Qt::LeftButton) {
            const TLatLng at = fMap->ControlToLatLng(mouse->position());
            OnEditMapClick(fMap, at.Latitude, at.Longitude);
        }
    }
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        // Stored even when the press hits nothing, because the check for OnEditMapClick measures
        // the release against it.
        fPressPos = mouse->position();
        const TECShapeHit hit = HitTest(mouse->position());
        if (!hit)
            return false;
        fPressMoved = false;
        fLongPressed = false;
        fDragging.reset();
        fDragRefused = false;
        fPressedCluster = hit.Cluster;
        // Holding the shape lets handlers remove it during the press; later steps look at getGroup
        // to see whether it still belongs anywhere.
        fPressed = hit.Shape ? hit.Shape->shared_from_this() : nullptr;
        if (fPressed) {
            if (mouse->button() == Qt::LeftButton)
                fLongPressTimer.start(fMap->LongClickTime());
            std::shared_ptr<TECShape> shape = fPressed;
            if (shape->OnShapeMouseDown)
                shape->OnShapeMouseDown(shape.get());
            if (OnShapeMouseDown)
                OnShapeMouseDown(fMap, shape.get());
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (fPressed || fPressedCluster) {
            // The distance is |dx| + |dy|: a move by (2,2) makes 4 and is still a click, (3,2)
            // makes 5 and is not. The flag stays set when the mouse comes back to the start.
            if ((mouse->position() - fPressPos).manhattanLength() > cClickSlack)
                fPressMoved = true;
            if (fPressMoved && fPressed && (mouse->buttons() & Qt::LeftButton)) {
                if (!fDragging && !fDragRefused)
                    StartDrag();
                if (fDragging)
                    DragStep(mouse->position());
            }
            return true;
        }
        // Hover stands still while a button is down, so panning the map across shapes does not
        // raise their mouse-over.
        if (mouse->buttons() == Qt::NoButton)
            SetHover(HitTest(mouse->position()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!fPressed && !fPressedCluster)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        fLongPressTimer.stop();
        if (fDragging)
            EndDrag();
        // The press state is emptied before the click handlers run, so one that runs the event
        // loop finds no press pending.
        std::shared_ptr<TECShape> shape = std::move(fPressed);
        TClusterRef cluster = std::move(fPressedCluster);
        const TECShapeHit hit = HitTest(mouse->position());
        const bool click = !fPressMoved && !fLongPressed;
        // The release is tested afresh: it has to hit the shape that was pressed, and that shape
        // must still be in a group.
        if (click && shape && hit.Shape == shape.get() && shape->getGroup()) {
            if (shape->OnShapeMouseUp)
                shape->OnShapeMouseUp(shape.get());
            if (mouse->button() == Qt::RightButton) {
                if (shape->OnShapeRightClick)
                    shape->OnShapeRightClick(shape.get());
                if (OnShapeRightClick)
                    OnShapeRightClick(fMap, shape.get());
            } else {
                if (shape->OnShapeClick)
                    shape->OnShapeClick(shape.get());
                // The shape's own handler may have removed it; the map-level one is then not
                // called.
                if (OnShapeClick && shape->getGroup())
                    OnShapeClick(fMap, shape.get());
            }
        } else if (click && cluster && hit.Cluster == cluster && mouse->button() == Qt::LeftButton) {
            if (OnClusterClick)
                OnClusterClick(fMap, cluster.get());
            // Checked after OnClusterClick, which may have dissolved the cluster or closed the
            // map. A click at zoom 10 goes to 12.
            if (fMap && cluster->Group() && cluster->ZoomWhenClicked())
                fMap->ZoomAround(cluster->Latitude(), cluster->Longitude(), fMap->Zoom() + 2);
        }
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        const TECShapeHit hit = HitTest(mouse->position());
        if (!hit)
            return false;
        if (hit.Shape && mouse->button() == Qt::LeftButton) {
            std::shared_ptr<TECShape> shape = hit.Shape->shared_from_this();
            if (shape->OnShapeDblClick)
                shape->OnShapeDblClick(shape.get());
            if (OnShapeDblClick && shape->getGroup())
                OnShapeDblClick(fMap, shape.get());
        }
        // A double click arrives as press, release, double click, release.
        fPressed = hit.Shape ? hit.Shape->shared_from_this() : nullptr;
        // With a press recorded here, the second release is taken by this filter and does not
        // reach the map as a stray one.
        fPressedCluster = hit.Cluster;
        fPressMoved = true; // its second release is no click of its own
        return true;
    }
    default:
        return false;
    }
}
