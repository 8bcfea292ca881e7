#pragma once

// Where the points or markers of one drawing order are: their world positions side by side
// and a grid over the box they fill, so a paint visits the few shapes near the view instead of
// every shape of the group. Made again whenever the order is (a move changes the group's
// revision); main thread only, like the painter.

#include <QPointF>

#include <cstdint>
#include <vector>

class TECShape;

class TECPlacedIndex {
public:
    void Build(const std::vector<TECShape*>& aShapes);
    const QPointF& World(std::size_t aIndex) const { return fWorld[aIndex]; }
    // The positions in the order (ascending, each once) of every shape whose world position
    // lies in [aLeft, aRight] × [aTop, aBottom], with x taken round the world (any whole
    // number of worlds off), and maybe some more near it.
    void Near(double aLeft, double aRight, double aTop, double aBottom, std::vector<int>& aOut) const;

private:
    static constexpr std::size_t cGridFrom = 512; // shapes; fewer are all visited
    int Column(double aX) const;
    int Row(double aY) const;

    std::vector<QPointF> fWorld;
    double fMinX = 0, fMaxX = 0, fMinY = 0, fMaxY = 0, fCellW = 1, fCellH = 1;
    int fColumns = 0, fRows = 0;
    std::vector<int> fCellStart; // per cell, row by row, its first entry in fCellItems; one more at the end
    std::vector<int> fCellItems; // positions in the order, ascending within a cell
    mutable std::vector<std::uint64_t> fSeen; // Near's marks, one bit a shape
};
