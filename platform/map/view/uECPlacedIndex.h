#pragma once

// Where the points or markers of one drawing order are: their world positions side by side
// and a grid over the box they fill, so a paint visits the few shapes near the view instead of
// every shape of the group. Shapes added at the end of the order go into the grid as it is
// (the first and last cells take those outside its box) until the order has doubled since
// the grid was made; main thread only, like the painter.

#include <QPointF>

#include <cstdint>
#include <vector>

class TECShape;

class TECPlacedIndex {
public:
    void Build(const std::vector<TECShape*>& aShapes);
    // The index for aShapes, of which the first aKept are those it holds already, at the same
    // places and positions.
    void Update(const std::vector<TECShape*>& aShapes, std::size_t aKept);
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
    double fOuterMinX = 0, fOuterMaxX = 0, fOuterMinY = 0, fOuterMaxY = 0; // with the shapes added since
    int fColumns = 0, fRows = 0;
    std::size_t fBuilt = 0;      // the shapes in fCellItems; those after them are in fAddedItems
    std::vector<int> fCellStart; // per cell, row by row, its first entry in fCellItems; one more at the end
    std::vector<int> fCellItems; // positions in the order, ascending within a cell
    std::vector<std::vector<int>> fAddedItems; // per cell, the shapes added since, ascending
    std::vector<int> fAddedCells;              // the cell of each shape added since, in order
    mutable std::vector<std::uint64_t> fSeen;  // Near's marks, one bit a shape
};
