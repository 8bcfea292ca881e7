/*
 * Makes, places, drags and closes the windows over the chart, with per-class behaviour taken from
 * a registry of options and hooks. A new window is wired to this object, filed under its class and
 * shown; later steps look that class up again to find its hooks. A drag starts from the window's
 * callback and then runs on the mouse events that the filter sees on the map area. Closing hides a
 * window at once and leaves freeing to a timer. Placement fits a window in its parent and then
 * searches for a spot off the controls.
 */
#include "uFloatingFrames.h"
#include "uDirectories.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uGUIDUtils.h"
#include "uGeneralSettings.h"
#include "uLogging.h"
#include "uSettingsObject.h"

#include <QMouseEvent>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The general settings' language, units and formats, as the windows show them.
void CopyUnitsAndFormats(TUnitsAndFormatsRec& aRec) {
    const TGeneralSettings* general = Settings ? Settings->GeneralSettings() : nullptr;
    if (!general)
        return;
    aRec.Language = general->Language();
    aRec.UnitDistance = general->UnitDistance();
    aRec.UnitSpeed = general->UnitSpeed();
    aRec.FormatDistance = general->FormatDistance();
    aRec.FormatCourse = general->FormatCourse();
    aRec.FormatSpeed = general->FormatSpeed();
    aRec.FormatLat = general->FormatLatitude();
    aRec.FormatLng = general->FormatLongitude();
    aRec.FormatTime = general->FormatTime();
}

// The registry is a local static, built at the first call, so a class can register from another
// unit's static initialiser whatever the order of the units.
std::map<std::type_index, TFloatFrameClass>& FloatFrameClasses() {
    static std::map<std::type_index, TFloatFrameClass> classes;
    return classes;
}

} // namespace

TFloatingFrames::TFloatingFrames(QWidget* aParent, QWidget* aMouseArea, TECNativeMap* aMap)
    : fParent(aParent), fMouseArea(aMouseArea), fMap(aMap) {
    timerCloseFloatingFrame.setInterval(cCloseFloatingFrameMs);
    connect(&timerCloseFloatingFrame, &QTimer::timeout, this, [this] { timerCloseFloatingFrameTimer(); });
    fMouseArea->installEventFilter(this);
}

TFloatingFrames::~TFloatingFrames() {
    Shutdown();
}

// Runs again from the destructor; the second time fMouseArea is null and the class map empty, so
// only the timer stop repeats.
void TFloatingFrames::Shutdown() {
    timerCloseFloatingFrame.stop();
    if (fMouseArea)
        fMouseArea->removeEventFilter(this);
    fMouseArea = nullptr;
    // The windows go with their parent later: their signals reach nothing here any more.
    for (const auto& entry : std::map<const TFrameFloatCustom*, std::type_index>(fFloatFrameClasses))
        QObject::disconnect(entry.first, nullptr, this, nullptr);
    fFloatFrameClasses.clear();
}

bool TFloatingFrames::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == fMouseArea &&
        (aEvent->type() == QEvent::MouseMove || aEvent->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(aEvent);
        const QPointF at = mouse->position();
        if (aEvent->type() == QEvent::MouseMove)
            layoutMainMouseMove(mouse->buttons(), static_cast<float>(at.x()), static_cast<float>(at.y()));
        else
            layoutMainMouseUp(static_cast<float>(at.x()), static_cast<float>(at.y()));
    }
    return QObject::eventFilter(aWatched, aEvent);
}

void TFloatingFrames::RegisterFloatFrameClass(std::type_index aClass, TFloatFrameClass aInfo) {
    FloatFrameClasses().insert_or_assign(aClass, std::move(aInfo));
}

QString TFloatingFrames::FloatFrameClassName(const std::type_info& aClass) {
    int status = 0;
    char* name = abi::__cxa_demangle(aClass.name(), nullptr, nullptr, &status);
    QString result = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(aClass.name());
    std::free(name);
    return result;
}

void TFloatingFrames::DoRequestUnitsAndFormats(TObject*, TUnitsAndFormatsRec& aRec) {
    CopyUnitsAndFormats(aRec);
}

QString TFloatingFrames::FloatFrameIniFile() {
    return gIniFilename;
}

// Goes from window to class and from class to registration. Null when the window was not set up
// here or is gone, or when its class is not registered, so callers test it before they read a
// hook.
const TFloatFrameClass* TFloatingFrames::FloatFrameClassOf(const TFrameFloatCustom* aFrame) const {
    auto known = fFloatFrameClasses.find(aFrame);
    if (known == fFloatFrameClasses.end())
        return nullptr;
    auto it = FloatFrameClasses().find(known->second);
    return it == FloatFrameClasses().end() ? nullptr : &it->second;
}

// Called by the factory on a constructed window. The order matters: the registered options and
// hooks come after the defaults, which they may replace, and the window is listed and shown last.
void TFloatingFrames::SetupFloatFrame(TFrameFloatCustom* aFrame, std::type_index aClass) {
    aFrame->OnStartMoveSize = [this](TObject* aSender, float X, float Y, TFrameFloatMoveType aMoveType) {
        DoStartMoveSizeFrame(aSender, X, Y, aMoveType);
    };
    aFrame->OnClose = [this](TObject* aSender) { DoCloseFrameFloat(aSender); };
    auto unitsAndFormats = [](TObject* aSender, TUnitsAndFormatsRec& aRec) {
        DoRequestUnitsAndFormats(aSender, aRec);
    };
    aFrame->OnRequestUnitsAndFormats = unitsAndFormats;
    // The record is read, changed and written back, so fields that CopyUnitsAndFormats does not
    // set keep the window's own values.
    TUnitsAndFormatsRec rec = aFrame->Settings();
    unitsAndFormats(nullptr, rec);
    aFrame->SetSettings(rec);

    fFloatFrameClasses.insert_or_assign(aFrame, aClass);
    // The pointer serves as a key only, since the derived parts are gone by now. Without the
    // erase, RepositionAttached would hand a hook a dead window.
    QObject::connect(aFrame, &QObject::destroyed, this, [this, aFrame] { fFloatFrameClasses.erase(aFrame); });
    auto it = FloatFrameClasses().find(aClass);
    if (it != FloatFrameClasses().end()) {
        const TFloatFrameClass& info = it->second;
        if (!info.NamePrefix.isEmpty())
            aFrame->setObjectName(
                QString(info.NamePrefix).replace(QStringLiteral("%s"), CreateCleanGUIDString()));
        aFrame->Options().SetCanMove(info.CanMove);
        aFrame->Options().SetCanResize(info.CanResize);
        aFrame->Options().SetCanMinimize(info.CanMinimize);
        aFrame->Options().SetHasMoreMenu(false);
        aFrame->Options().SetHasInfoMenu(false);
        aFrame->Options().SetAutoClose(info.AutoClose);
        if (info.OnClose)
            aFrame->OnClose = [handler = info.OnClose](TObject* aSender) {
                if (auto* frame = dynamic_cast<TFrameFloatCustom*>(aSender))
                    handler(frame);
            };
        if (info.Wire)
            info.Wire(aFrame);
    }
    Add(aFrame);
    aFrame->show();
    aFrame->raise();
}

// Closing -------------------------------------------------------------------------------------

void TFloatingFrames::DoCloseFrameFloat(TObject* Sender) {
    auto* frame = dynamic_cast<TFrameFloatCustom*>(Sender);
    if (!frame)
        return;
    const TFloatFrameClass* info = FloatFrameClassOf(frame);
    if (info && info->CloseQueryAsync) {
        // The answer may come long after this call, and the window may be gone by then; the guard
        // is null in that case and a yes does nothing.
        QPointer<TFrameFloatCustom> guard(frame);
        info->CloseQueryAsync(frame, [this, guard](bool aCanClose) {
            if (aCanClose && guard)
                FinishFloatFrame(guard);
        });
        return;
    }
    FinishFloatFrame(frame);
}

// Reached after a yes, or at once when no question is registered. BeforeFinish runs while the
// window is still shown, and HideOnClose stops short of the queue.
void TFloatingFrames::FinishFloatFrame(TFrameFloatCustom* aFrame) {
    const TFloatFrameClass* info = FloatFrameClassOf(aFrame);
    if (info && info->BeforeFinish)
        info->BeforeFinish(aFrame);
    aFrame->hide();
    if (fFloatingFrame == aFrame) { // closed in the middle of a drag
        // The drag took the mouse with grabMouse; without this release the area would keep it
        // after the window is gone.
        if (fMouseArea)
            fMouseArea->releaseMouse();
        fFloatingFrame = nullptr;
        fMovingControl = nullptr;
    }
    if (info && info->HideOnClose)
        return;
    // A second close within the 200 ms wait adds no second entry; it only starts the wait afresh.
    if (std::find(fFloatingFramesToClose.begin(), fFloatingFramesToClose.end(), aFrame) ==
        fFloatingFramesToClose.end())
        fFloatingFramesToClose.emplace_back(aFrame);
    timerCloseFloatingFrame.start();
}

void TFloatingFrames::timerCloseFloatingFrameTimer() {
    timerCloseFloatingFrame.stop();
    while (!fFloatingFramesToClose.empty()) {
        QPointer<TFrameFloatCustom> frame = fFloatingFramesToClose.back();
        fFloatingFramesToClose.pop_back();
        if (!frame)
            continue; // freed by its owner meanwhile
        // The count tells whether Remove found the window: 3 before and 2 after means it was still
        // listed and is deleted here, 3 and 3 means it was not and is left alone.
        const int before = Count();
        Remove(frame);
        if (Count() < before) // only what the registry still held is freed here
            delete frame.data();
    }
}

// Placement -----------------------------------------------------------------------------------

void TFloatingFrames::RePositionFloatFrame(TFrameFloatCustom* aFrame) {
    if (!aFrame || !aFrame->parentWidget())
        return;
    const QWidget* parent = aFrame->parentWidget();
    const double safeRight = parent->width(), safeBottom = parent->height();
    const QMargins m = aFrame->contentsMargins();
    const double x = aFrame->x(), y = aFrame->y(), w = aFrame->width(), h = aFrame->height();
    // The margins count outside the window's box. In a parent 800 wide, a window 300 wide with
    // margins of 10 may have x from 10 to 490; at 600 it does not fit and goes to 490.
    const bool fits = x - m.left() >= 0 && y - m.top() >= 0 && safeRight >= x + w + m.right() &&
                      safeBottom >= y + h + m.bottom();
    if (fits)
        return;
    // Larger than the parent: the lower bound wins, so the top-left corner stays in sight.
    auto clamp = [](double aValue, double aLow, double aHigh) {
        return std::max(aLow, std::min(aValue, aHigh));
    };
    const double nx = clamp(x, m.left(), safeRight - w - m.right());
    const double ny = clamp(y, m.top(), safeBottom - h - m.bottom());
    aFrame->move(static_cast<int>(std::lround(nx)), static_cast<int>(std::lround(ny)));
}

QRegion TFloatingFrames::ControlsRegion(bool aCoveredTop) const {
    QRegion region;
    if (!fParent)
        return region;
    if (const int covered = aCoveredTop && CoveredTop ? CoveredTop() : 0; covered > 0)
        region += QRect(0, 0, fParent->width(), covered);
    // The child that holds the chart is no control.
    const QWidget* chart = fMap;
    // Climbs from the map control to the direct child of fParent that contains it. If the map lies
    // elsewhere, the climb ends at null and no child is skipped as the chart.
    while (chart && chart->parentWidget() != fParent)
        chart = chart->parentWidget();
    for (const QWidget* child : fParent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == chart || child->isHidden() || dynamic_cast<const TFrameFloatCustom*>(child))
            continue;
        const QRegion own = child->mask().isEmpty() ? QRegion(child->rect()) : child->mask();
        region += own.translated(child->pos());
    }
    return region;
}

void TFloatingFrames::PlaceClearOfControls(TFrameFloatCustom* aFrame) {
    if (!aFrame || !aFrame->parentWidget())
        return;
    RePositionFloatFrame(aFrame);
    KeepClearOfControls(aFrame);
}

void TFloatingFrames::KeepClearOfControls(TFrameFloatCustom* aFrame) {
    // A window being moved goes where the user puts it.
    if (!aFrame || !aFrame->parentWidget() || aFrame == fFloatingFrame)
        return;
    // The whole widget counts, its see-through margin too: that takes the mouse as well.
    const QPoint place = NearestClearPlace(aFrame->geometry(), aFrame->parentWidget()->rect(),
                                           aFrame->contentsMargins(), ControlsRegion());
    if (place != aFrame->pos())
        aFrame->move(place);
}

// Example: a window of 100 by 100 at (0, 0), in a room of 800 by 600 without margins, covers all
// 2500 pixels of a 50 by 50 control in the same corner. The coordinates to try are 0, 700, -104
// and 54 for x and 0, 500, -104 and 54 for y. (0, 54) is clear at a distance of 54 and wins; (54,
// 0) is as near but comes later.
QPoint TFloatingFrames::NearestClearPlace(const QRect& aAt, const QRect& aRoom, const QMargins& aMargins,
                                          const QRegion& aControls) {
    // Counts the control pixels under the window grown by cControlGap on each side. The rectangles
    // of a QRegion do not overlap, so their areas can be added up.
    auto covered = [&](const QRect& aWindow) {
        long area = 0;
        for (const QRect& r :
             aControls.intersected(aWindow.adjusted(-cControlGap, -cControlGap, cControlGap, cControlGap)))
            area += long(r.width()) * r.height();
        return area;
    };
    long best = covered(aAt);
    if (best == 0)
        return aAt.topLeft();
    // The nearest free place lies against the edge of a control or of the room: those edges
    // (and the window's own place) are the candidates for each coordinate. Where no place is
    // free (a window nearly as large as the chart) the one that covers least is taken.
    // A window moves inside the room only; along an axis on which it does not fit (or that its
    // own rule made it overhang) it may also keep its coordinate.
    const int loX = aRoom.left() + aMargins.left(), hiX = aRoom.right() + 1 - aAt.width() - aMargins.right();
    const int loY = aRoom.top() + aMargins.top(), hiY = aRoom.bottom() + 1 - aAt.height() - aMargins.bottom();
    std::vector<int> xs{aAt.x(), loX, hiX};
    std::vector<int> ys{aAt.y(), loY, hiY};
    for (const QRect& r : aControls) {
        // Just left and just right of the control, at the gap. For a control from x 100 to 149 and
        // a window 300 wide that is -204 and 154; grown by 4, the window ends at 99 or begins at
        // 150.
        xs.push_back(r.left() - cControlGap - aAt.width());
        xs.push_back(r.right() + cControlGap + 1);
        ys.push_back(r.top() - cControlGap - aAt.height());
        ys.push_back(r.bottom() + cControlGap + 1);
    }
    QPoint place = aAt.topLeft();
    // Starts at 0, the cost of staying, so a place that covers as much as the present one cannot
    // replace it. Only less cover moves the window.
    long bestCost = 0;
    for (int x : xs) {
        // Drops places outside the room, but lets the window's own coordinate pass. When the
        // window is too wide, hiX is below loX and only its own x is left.
        if (x != aAt.x() && (x < loX || x > hiX))
            continue;
        for (int y : ys) {
            if (y != aAt.y() && (y < loY || y > hiY))
                continue;
            const long cost = std::labs(long(x) - aAt.x()) + std::labs(long(y) - aAt.y());
            const long area = covered(QRect(QPoint(x, y), aAt.size()));
            // Cover counts first and distance second, so a far clear place beats a near one that
            // still touches a control.
            if (area < best || (area == best && cost < bestCost)) {
                best = area;
                bestCost = cost;
                place = QPoint(x, y);
            }
        }
    }
    return place;
}

void TFloatingFrames::PositionFloatFrame(TFrameFloatCustom* aFrame) {
    if (!aFrame)
        return;
    // A stored position is kept and only corrected; otherwise the window goes to the top right.
    // With a parent 1000 wide, a window 300 wide and margins of 10, x becomes 680.
    if (aFrame->HasStoredPosition()) {
        PlaceClearOfControls(aFrame);
        return;
    }
    if (const QWidget* parent = aFrame->parentWidget()) {
        const QMargins m = aFrame->contentsMargins();
        aFrame->move(parent->width() - (aFrame->width() + m.left() + m.right()), 50);
        PlaceClearOfControls(aFrame);
    }
}

void TFloatingFrames::PositionFloatFrame(TFrameFloatCustom* aFrame, double aLat, double aLng, double aOffsetX,
                                         double aOffsetY) {
    if (!aFrame || !aFrame->parentWidget())
        return;
    // The position goes from map pixels to the map control, to the screen and to the window's
    // parent. The detour by the screen is needed because the map control need not share the
    // parent's origin.
    const QPointF mapPixel = fMap->LatLngToXY(aLat, aLng);
    const QPoint global = fMap->mapToGlobal(fMap->MapToControl(mapPixel).toPoint());
    const QPoint local = aFrame->parentWidget()->mapFromGlobal(global);
    PositionFloatFrameXY(aFrame, local.x() + aOffsetX, local.y() + aOffsetY);
}

void TFloatingFrames::PositionFloatFrame(TFrameFloatCustom* aFrame, const TECCluster* aCluster) {
    if (!aCluster)
        return;
    PositionFloatFrame(aFrame, aCluster->Latitude(), aCluster->Longitude(), aCluster->Width / 2.0,
                       aCluster->Height / 2.0);
}

void TFloatingFrames::PositionFloatFrame(TFrameFloatCustom* aFrame, const TECShape* aShape) {
    if (!aShape)
        return;
    double dx = 0, dy = 0;
    // Only a marker with a graphic gets an offset: half its size times the scale, so a graphic of
    // 32 by 32 at scale 1.5 gives 24 and 24. Other shapes put the window's corner right at their
    // position.
    if (const auto* marker = dynamic_cast<const TECShapeMarker*>(aShape);
        marker && !marker->Graphic().isNull()) {
        dx = marker->Graphic().width() / 2.0 * aShape->Scale();
        dy = marker->Graphic().height() / 2.0 * aShape->Scale();
    }
    PositionFloatFrame(aFrame, aShape->Latitude(), aShape->Longitude(), dx, dy);
}

void TFloatingFrames::PositionFloatFrameXY(TFrameFloatCustom* aFrame, double aX, double aY) {
    if (!aFrame || !aFrame->parentWidget())
        return;
    aFrame->setUpdatesEnabled(false);
    aFrame->move(static_cast<int>(std::lround(aX)), static_cast<int>(std::lround(aY)));
    // Not clamped: a window tied to a map position may leave the area with it.
    KeepClearOfControls(aFrame);
    aFrame->setUpdatesEnabled(true);
}

void TFloatingFrames::PositionBottomCentre(TFrameFloatCustom* aFrame) {
    if (!aFrame || !aFrame->parentWidget())
        return;
    const QWidget* parent = aFrame->parentWidget();
    const QMargins m = aFrame->contentsMargins();
    aFrame->move((parent->width() - (aFrame->width() + m.left() + m.right())) / 2,
                 parent->height() - (aFrame->height() + m.bottom()));
    PlaceClearOfControls(aFrame);
}

void TFloatingFrames::RepositionAttached() {
    for (auto& [frame, cls] : std::map<const TFrameFloatCustom*, std::type_index>(fFloatFrameClasses)) {
        auto it = FloatFrameClasses().find(cls);
        if (it != FloatFrameClasses().end() && it->second.RepositionAttached)
            it->second.RepositionAttached(const_cast<TFrameFloatCustom*>(frame));
    }
}

// Moving and resizing -------------------------------------------------------------------------

void TFloatingFrames::DoStartMoveSizeFrame(TObject* Sender, float X, float Y, TFrameFloatMoveType aMoveType) {
    auto* frame = dynamic_cast<TFrameFloatCustom*>(Sender);
    if (!frame || !fMouseArea)
        return;
    fFloatingFrame = frame;
    fMovingControl = frame;
    frame->InitializeMove();
    fFloatingFrameMoveType = aMoveType;
    // The pressed control lies inside the window's margins: the grab point is kept in the
    // window's own coordinates, so that the window does not jump when the drag begins.
    using M = TFrameFloatMoveType;
    QWidget* pressed = frame->rectTitle;
    switch (aMoveType) {
    case M::ffmtMove:
        pressed = frame->rectTitle;
        break;
    case M::ffmtBottomRight:
        pressed = frame->layoutSizeBottomRight;
        break;
    case M::ffmtBottomLeft:
        pressed = frame->layoutSizeBottomLeft;
        break;
    case M::ffmtBottom:
        pressed = frame->layoutSizeBottom;
        break;
    case M::ffmtLeft:
        pressed = frame->layoutSizeLeft;
        break;
    case M::ffmtRight:
        pressed = frame->layoutSizeRight;
        break;
    case M::ffmtTopLeft:
        pressed = frame->layoutSizeTopLeft;
        break;
    case M::ffmtTopRight:
        pressed = frame->layoutSizeTopRight;
        break;
    case M::ffmtTop:
        pressed = frame->layoutSizeTop;
        break;
    }
    const QPointF inPressed(X, Y);
    fMoveStartPoint = pressed ? QPointF(pressed->mapTo(frame, inPressed.toPoint())) : inPressed;
    // Resizing measures how far the mouse went, in the coordinates of the top-level window,
    // because the grip itself moves along with the edge.
    if (aMoveType != M::ffmtMove && pressed)
        fResizeStartPoint = QPointF(pressed->mapTo(fMouseArea->window(), inPressed.toPoint()));
    // Each mouse move works out the size from these starting dimensions, not from the last size,
    // so rounding does not add up.
    fOrigDimensions = QPointF(frame->width(), frame->height());
    // With the mouse grabbed, the area receives the moves and the release even when the pointer is
    // over the window, so eventFilter sees the whole drag.
    fMouseArea->grabMouse();
    frame->raise();
    frame->update();
}

void TFloatingFrames::layoutMainMouseMove(Qt::MouseButtons aButtons, float X, float Y) {
    if (!fFloatingFrame || !fMovingControl || !fMouseArea || !(aButtons & Qt::LeftButton))
        return;
    TFrameFloatCustom* frame = fFloatingFrame;
    const double W = fMouseArea->width(), H = fMouseArea->height();
    const double w = frame->width(), h = frame->height();
    const double sx = fMoveStartPoint.x(), sy = fMoveStartPoint.y();
    double x = X, y = Y;
    // Holds the window's left edge, x - sx, between 0 and W - w. With W = 800, w = 300 and sx =
    // 15, x runs from 15 to 515. The outer max lets the left edge win when the window is wider
    // than the area.
    auto limitX = [&] { x = std::max(std::min(x, W + sx - w), sx); };
    auto limitY = [&] { y = std::max(std::min(y, H + sy - h), sy); };
    const QPointF abs = QPointF(fMouseArea->mapTo(fMouseArea->window(), QPointF(X, Y).toPoint()));
    const double ax = abs.x(), ay = abs.y();
    const double rx = fResizeStartPoint.x(), ry = fResizeStartPoint.y();
    const double w0 = fOrigDimensions.x(), h0 = fOrigDimensions.y();
    QRect g = frame->geometry();
    // Grows by the distance the mouse went: from 600 to 650, a window that was 300 wide becomes
    // 350. A width at or under the minimum, or one that would reach the area's right edge, is
    // dropped and g keeps its last width.
    auto right = [&] {
        const double nw = w0 + (ax - rx);
        if (nw > frame->MinWidth() && g.x() + nw < W)
            g.setWidth(static_cast<int>(std::lround(nw)));
    };
    auto bottom = [&] {
        const double nh = h0 + (ay - ry);
        if (nh > frame->MinHeight() && g.y() + nh < H)
            g.setHeight(static_cast<int>(std::lround(nh)));
    };
    // Dragging left makes the window wider: with rx = 100 and ax = 60, a width of 300 becomes 340
    // while x moves 40 left, so the right edge stays put. Below the minimum neither changes, since
    // x alone would shift the window.
    auto left = [&] {
        const double nw = w0 + (rx - ax);
        if (nw > frame->MinWidth()) {
            const int nx = static_cast<int>(std::lround(x - sx));
            g = QRect(nx, g.y(), static_cast<int>(std::lround(nw)), g.height());
        }
    };
    auto top = [&] {
        const double nh = h0 + (ry - ay);
        if (nh > frame->MinHeight()) {
            const int ny = static_cast<int>(std::lround(y - sy));
            g = QRect(g.x(), ny, g.width(), static_cast<int>(std::lround(nh)));
        }
    };
    using M = TFrameFloatMoveType;
    switch (fFloatingFrameMoveType) {
    case M::ffmtMove:
        limitX();
        limitY();
        g.moveTo(static_cast<int>(std::lround(x - sx)), static_cast<int>(std::lround(y - sy)));
        break;
    case M::ffmtRight:
        right();
        break;
    case M::ffmtBottom:
        bottom();
        break;
    case M::ffmtBottomRight:
        right();
        bottom();
        break;
    case M::ffmtLeft:
        limitX();
        left();
        break;
    case M::ffmtBottomLeft:
        limitX();
        left();
        bottom();
        break;
    case M::ffmtTop:
        limitY();
        top();
        break;
    case M::ffmtTopLeft:
        limitX();
        limitY();
        left();
        top();
        break;
    case M::ffmtTopRight:
        limitY();
        right();
        top();
        break;
    }
    frame->setGeometry(g);
}

void TFloatingFrames::layoutMainMouseUp(float, float) {
    if (!fFloatingFrame || !fMouseArea)
        return;
    fMouseArea->releaseMouse();
    TFrameFloatCustom* frame = fFloatingFrame;
    frame->FinalizeMove();
    const TFloatFrameClass* info = FloatFrameClassOf(frame);
    double lat = 0, lng = 0;
    // Only classes with both attach hooks take part, and only while AttachPosition knows a
    // position; other windows stay where they were dropped.
    if (info && info->AttachPosition && info->SetAttached && info->AttachPosition(frame, lat, lng)) {
        // Dropped close to its position the window follows it again; dropped far away it stays.
        const QPoint global = fMap->mapToGlobal(fMap->MapToControl(fMap->LatLngToXY(lat, lng)).toPoint());
        const QPoint at = fParent->mapFromGlobal(global);
        const int dx = std::abs(frame->x() - at.x()), dy = std::abs(frame->y() - at.y());
        // Each axis is tested by itself. Off by 20 and 25 attaches, off by 10 and 120 detaches,
        // and off by 60 and 10 lies between the two limits and leaves the mark as it was.
        if (dx <= cAttachDistance && dy <= cAttachDistance)
            info->SetAttached(frame, true);
        else if (dx > cDetachDistance || dy > cDetachDistance)
            info->SetAttached(frame, false);
    }
    fFloatingFrame = nullptr;
    fMovingControl = nullptr;
}

void TFloatingFrames::PlaceOnResize() {
    for (TFrameFloatCustom* frame : Frames()) {
        // A window with a place of its own takes it and only moves off the controls; any other
        // shown one is kept inside the area too.
        const TFloatFrameClass* info = FloatFrameClassOf(frame);
        const bool ownPlace = info && info->PlaceOnResize;
        // Comes before the visibility test, so a hidden window takes its place too and has it when
        // shown again.
        if (ownPlace)
            info->PlaceOnResize(frame);
        if (!frame->isVisibleTo(fParent))
            continue;
        if (ownPlace)
            KeepClearOfControls(frame);
        else
            PlaceClearOfControls(frame);
    }
}
