/*
 * Thins a line's points in world pixels, which a pan does not change, and keeps the result per
 * line id; each call then shifts the kept points to the view and cuts them into runs. EntryOf
 * finds or makes the entry, and Runs brings it up to date before reading it. Both need the line's
 * lock held throughout.
 */
#include "uECThinnedLines.h"

#include "uECShapesPainter.h"

#include <cmath>

TECThinnedLines::TEntry& TECThinnedLines::EntryOf(const TECShapeLine& aLine) {
    auto found = fEntries.find(aLine.Id());
    if (found != fEntries.end())
        return found->second;
    // Swept only when a new line comes in. Shared tells an owner that has expired from one that
    // never existed, as both leave the weak pointer expired.
    for (auto it = fEntries.begin(); it != fEntries.end();) // lines that went away
        it = it->second.Shared && it->second.Line.expired() ? fEntries.erase(it) : std::next(it);
    TEntry& entry = fEntries[aLine.Id()];
    entry.Line = aLine.weak_from_this();
    entry.Shared = !entry.Line.expired();
    return entry;
}

void TECThinnedLines::Runs(const TECShapeLine& aLine, const TECPixelMapper& aMapper, const QRectF& aClip,
                           double aTolerance, std::vector<QPolygonF>& aRuns) {
    aRuns.clear();
    const std::vector<TECLinePoint>& points = aLine.PointsLocked();
    TEntry& entry = EntryOf(aLine);
    // With all of these unchanged, points past Consumed can only be appended ones, so the loop
    // below starts there.
    if (entry.Scale != aMapper.Scale || entry.Tolerance != aTolerance ||
        entry.Stamp != aLine.PointsStampLocked() || points.size() < entry.Consumed) {
        entry.Scale = aMapper.Scale;
        entry.Tolerance = aTolerance;
        entry.Stamp = aLine.PointsStampLocked();
        entry.Consumed = 0;
        entry.Kept.clear();
        entry.HasTail = false;
    }
    if (points.empty())
        return;
    const double tol2 = aTolerance * aTolerance;
    const double scale = entry.Scale;
    for (std::size_t i = entry.Consumed; i < points.size(); ++i) {
        const QPointF p(points[i].WorldX * scale, points[i].WorldY * scale);
        if (entry.Kept.empty()) {
            entry.Kept.push_back(p);
            entry.FirstWorldX = points[i].WorldX;
        } else {
            // Measured from the last kept point, not the neighbour: at tolerance 1, x = 0, 0.4,
            // 0.8, 1.2 keeps 0 and 1.2, so slow movement still adds up.
            const QPointF d = p - entry.Kept.back();
            if (d.x() * d.x() + d.y() * d.y() >= tol2)
                entry.Kept.push_back(p);
        }
        entry.Tail = p;
    }
    entry.Consumed = points.size();
    entry.HasTail = entry.Tail != entry.Kept.back();

    // Placed at the copy of the world nearest the view by the first point, as ThinLine does.
    const double shift = -std::floor(entry.FirstWorldX - aMapper.CentreX + 0.5);
    // For example, a first point at 0.95 with the centre at 0.05 gives shift -1, which places it
    // 0.1 world left of the centre.
    const QPointF offset(aMapper.HalfW + (shift - aMapper.CentreX) * scale,
                         aMapper.HalfH - aMapper.CentreY * scale);
    const double left = aClip.left(), right = aClip.right(), top = aClip.top(), bottom = aClip.bottom();
    const std::size_t count = entry.Kept.size() + (entry.HasTail ? 1 : 0);
    QPolygonF run;
    QPointF previous;
    bool previousInside = false;
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF p = (i < entry.Kept.size() ? entry.Kept[i] : entry.Tail) + offset;
        const bool inside = p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
        // Two outside points may still span the view, so the segment is dropped only when both lie
        // beyond the same edge.
        if (i > 0 && !inside && !previousInside) {
            const bool apart = std::max(p.x(), previous.x()) < left ||
                               std::min(p.x(), previous.x()) > right || std::max(p.y(), previous.y()) < top ||
                               std::min(p.y(), previous.y()) > bottom;
            if (apart) {
                if (run.size() > 1)
                    aRuns.push_back(std::move(run));
                run.clear();
                previous = p;
                continue;
            }
        }
        // Starts from the point before, so the segment that enters the view is drawn from its
        // outside end.
        if (run.isEmpty() && i > 0)
            run << previous;
        run << p;
        previous = p;
        previousInside = inside;
    }
    if (run.size() > 1)
        aRuns.push_back(std::move(run));
}
