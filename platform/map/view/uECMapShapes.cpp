#include "uECMapShapes.h"

#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr double cClickSlack = 4; // pixels a press may move and still be a click
} // namespace

TECMapShapes::TECMapShapes(TECNativeMap* aMap) : fMap(aMap) {
    fLongPressTimer.setSingleShot(true);
    connect(&fLongPressTimer, &QTimer::timeout, this, &TECMapShapes::LongPress);
    if (fMap) {
        fMap->AddPaintLayer(this);
        fMap->installEventFilter(this);
        fMap->setMouseTracking(true);
    }
}

TECMapShapes::~TECMapShapes() {
    if (fMap) {
        fMap->RemovePaintLayer(this);
        fMap->removeEventFilter(this);
    }
}

void TECMapShapes::Wire(TECShapes& aGroup) {
    QPointer<TECNativeMap> map = fMap;
    aGroup.OnChange = [map] {
        if (map)
            map->Invalidate();
    };
    aGroup.OnLoadShapes = [this](TECShapes*, const QString& aType, int aIndex, int aMax, bool& aCancel) {
        if (OnLoadShapes) {
            TMapLoadShapes hook = OnLoadShapes; // the loader swaps the handler while it runs
            hook(fMap, aType, aIndex, aMax, aCancel);
        }
    };
}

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
    fPainter.Forget(found->second.get());
    fGroups.erase(found);
    if (fMap)
        fMap->Invalidate();
}

void TECMapShapes::Clear() {
    for (const auto& [name, group] : fGroups)
        if (!group->Protected())
            group->Clear();
}

void TECMapShapes::PaintMap(QPainter& aPainter, const TECNativeMap& aMap) {
    fDrawnMarkers = 0;
    const bool moving = aMap.IsAnimating();
    for (TECShapes* group : Groups()) {
        aPainter.save();
        fPainter.Paint(aPainter, aMap.View(), *group, moving);
        fDrawnMarkers += fPainter.DrawnMarkers();
        aPainter.restore();
    }
}

TECShapeHit TECMapShapes::HitTest(const QPointF& aControlPixel) {
    if (!fMap)
        return {};
    const QPointF pixel = fMap->ControlToMap(aControlPixel);
    std::vector<TECShapes*> groups = Groups();
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        if (TECShapeHit hit = fPainter.HitTest(fMap->View(), **it, pixel))
            return hit;
    return {};
}

void TECMapShapes::SetHover(const TECShapeHit& aHit) {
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
    fLongPressed = true;
    std::shared_ptr<TECShape> shape = fPressed;
    if (shape->OnShapeLongPress)
        shape->OnShapeLongPress(shape.get());
    if (OnShapeLongPress)
        OnShapeLongPress(fMap, shape.get());
}

bool TECMapShapes::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched != fMap)
        return false;
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        const TECShapeHit hit = HitTest(mouse->position());
        if (!hit)
            return false;
        fPressPos = mouse->position();
        fPressMoved = false;
        fLongPressed = false;
        fPressedCluster = hit.Cluster;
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
            if ((mouse->position() - fPressPos).manhattanLength() > cClickSlack)
                fPressMoved = true;
            return true;
        }
        if (mouse->buttons() == Qt::NoButton)
            SetHover(HitTest(mouse->position()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!fPressed && !fPressedCluster)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(aEvent);
        fLongPressTimer.stop();
        std::shared_ptr<TECShape> shape = std::move(fPressed);
        TClusterRef cluster = std::move(fPressedCluster);
        const TECShapeHit hit = HitTest(mouse->position());
        const bool click = !fPressMoved && !fLongPressed;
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
                if (OnShapeClick && shape->getGroup())
                    OnShapeClick(fMap, shape.get());
            }
        } else if (click && cluster && hit.Cluster == cluster && mouse->button() == Qt::LeftButton) {
            if (OnClusterClick)
                OnClusterClick(fMap, cluster.get());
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
        fPressedCluster = hit.Cluster;
        fPressMoved = true; // its second release is no click of its own
        return true;
    }
    default:
        return false;
    }
}
