#pragma once

// Long lines (tracks that grow by a point a second for days) thinned once per zoom level and
// kept: a repaint or a pan then only places and cuts the few thousand points that are left,
// and a point appended at the end extends the thinned line instead of starting over. Any
// other change of the points (an insert, a move, a clear) starts over, as does a new zoom.
// Used on the main thread by one painter; the line's lock is held by the caller.

#include "uECShapes.h"

#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct TECPixelMapper;

class TECThinnedLines {
public:
    // Lines from this many points on are kept thinned; shorter ones are thinned at each paint.
    static constexpr std::size_t cMinPoints = 20000;

    // aLine's points (under its lock) thinned to aTolerance pixels at the mapper's zoom, placed
    // in map pixels and cut to aClip: runs outside it are left out (a new run starts after
    // them), as ThinLine does.
    void Runs(const TECShapeLine& aLine, const TECPixelMapper& aMapper, const QRectF& aClip,
              double aTolerance, std::vector<QPolygonF>& aRuns);
    std::size_t Cached() const { return fEntries.size(); }

private:
    struct TEntry {
        std::weak_ptr<const TECShape> Line; // to forget lines that are gone
        bool Shared = false;                // Line was set (a line outside a group has no owner)
        double Scale = 0;
        double Tolerance = 0;
        std::uint64_t Stamp = 0;
        std::size_t Consumed = 0;  // points thinned so far
        std::vector<QPointF> Kept; // world pixels at Scale, not shifted to a copy of the world
        QPointF Tail;              // the last point, drawn even when it is close to the last kept
        bool HasTail = false;
        double FirstWorldX = 0;
    };
    TEntry& EntryOf(const TECShapeLine& aLine);

    std::unordered_map<int, TEntry> fEntries;
};
