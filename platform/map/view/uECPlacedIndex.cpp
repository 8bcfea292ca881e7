/*
 * Keeps the world position of each shape in drawing order and, from cGridFrom shapes on, sorts
 * their indices into a square grid of cells that Near reads for the shapes around a view. Build
 * lays the grid out whole; Update appends to per-cell lists beside it and goes back to Build once
 * the grid no longer fits. Near marks what it meets in the shared bit set fSeen, so two calls must
 * not overlap. The shapes are read in Build and Update alone: one that moves stays at its old
 * place here until then.
 */
#include "uECPlacedIndex.h"

#include "uECShapes.h"

#include <algorithm>
#include <bit>
#include <cmath>

void TECPlacedIndex::Build(const std::vector<TECShape*>& aShapes) {
    fWorld.clear();
    fWorld.reserve(aShapes.size());
    for (const TECShape* shape : aShapes)
        fWorld.emplace_back(shape->WorldX(), shape->WorldY());
    fColumns = fRows = 0;
    fCellStart.clear();
    fCellItems.clear();
    fAddedItems.clear();
    fAddedCells.clear();
    fBuilt = fWorld.size();
    // Below the threshold fColumns stays 0, which is how Update and Near tell that there is no
    // grid.
    if (fWorld.size() < cGridFrom)
        return;
    fMinX = fMaxX = fWorld.front().x();
    fMinY = fMaxY = fWorld.front().y();
    for (const QPointF& p : fWorld) {
        fMinX = std::min(fMinX, p.x());
        fMaxX = std::max(fMaxX, p.x());
        fMinY = std::min(fMinY, p.y());
        fMaxY = std::max(fMaxY, p.y());
    }
    // About four shapes a cell where they spread evenly.
    const int side = std::clamp(static_cast<int>(std::sqrt(fWorld.size() / 4.0)), 8, 256);
    fOuterMinX = fMinX;
    fOuterMaxX = fMaxX;
    fOuterMinY = fMinY;
    fOuterMaxY = fMaxY;
    // 4096 shapes give sqrt(1024) = 32 cells a side, 512 give 11; the clamp holds the side between
    // 8 and 256.
    fColumns = fRows = side;
    // Shapes all on one x or one y leave the box without extent; a cell size of 1 then avoids a
    // division by zero in Column and Row.
    fCellW = fMaxX > fMinX ? (fMaxX - fMinX) / side : 1;
    fCellH = fMaxY > fMinY ? (fMaxY - fMinY) / side : 1;
    std::vector<int> cellOf(fWorld.size());
    // A counting sort: each count goes one slot past its cell, so the running sum below turns the
    // slots into first entries, with the total in the last one.
    fCellStart.assign(static_cast<std::size_t>(side) * side + 1, 0);
    for (std::size_t i = 0; i < fWorld.size(); ++i) {
        cellOf[i] = Row(fWorld[i].y()) * side + Column(fWorld[i].x());
        ++fCellStart[static_cast<std::size_t>(cellOf[i]) + 1];
    }
    for (std::size_t c = 1; c < fCellStart.size(); ++c)
        fCellStart[c] += fCellStart[c - 1];
    fCellItems.resize(fWorld.size());
    std::vector<int> next(fCellStart.begin(), fCellStart.end() - 1);
    for (std::size_t i = 0; i < fWorld.size(); ++i)
        fCellItems[static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[i])]++)] =
            static_cast<int>(i);
}

void TECPlacedIndex::Update(const std::vector<TECShape*>& aShapes, std::size_t aKept) {
    aKept = std::min(aKept, fWorld.size());
    const bool grid = fColumns > 0;
    // The test on fBuilt also means that with a grid aKept - fBuilt cannot wrap round below.
    // Without one fAddedCells is empty, so the loop there ends at once whatever the difference.
    if ((grid && (aKept < fBuilt || aShapes.size() >= 2 * fBuilt)) ||
        (!grid && aShapes.size() >= cGridFrom)) {
        Build(aShapes);
        return;
    }
    while (fAddedCells.size() > aKept - fBuilt) { // those after aKept leave, last first
        // Indices were appended in ascending order, so the last shape added is at the back of its
        // cell's list. The outer box is not shrunk, which at worst makes Near look at more cells.
        fAddedItems[static_cast<std::size_t>(fAddedCells.back())].pop_back();
        fAddedCells.pop_back();
    }
    fWorld.resize(aKept);
    for (std::size_t i = aKept; i < aShapes.size(); ++i) {
        const QPointF p(aShapes[i]->WorldX(), aShapes[i]->WorldY());
        fWorld.push_back(p);
        if (!grid)
            continue;
        if (fAddedItems.empty())
            fAddedItems.resize(static_cast<std::size_t>(fColumns) * fRows);
        const int cell = Row(p.y()) * fColumns + Column(p.x());
        fAddedItems[static_cast<std::size_t>(cell)].push_back(static_cast<int>(i));
        fAddedCells.push_back(cell);
        fOuterMinX = std::min(fOuterMinX, p.x());
        fOuterMaxX = std::max(fOuterMaxX, p.x());
        fOuterMinY = std::min(fOuterMinY, p.y());
        fOuterMaxY = std::max(fOuterMaxY, p.y());
    }
}

int TECPlacedIndex::Column(double aX) const {
    // The clamp puts a shape beyond the box into an edge cell, and sends a query out there to the
    // same cell, so added shapes are still found.
    return std::clamp(static_cast<int>(std::floor((aX - fMinX) / fCellW)), 0, fColumns - 1);
}

int TECPlacedIndex::Row(double aY) const {
    return std::clamp(static_cast<int>(std::floor((aY - fMinY) / fCellH)), 0, fRows - 1);
}

void TECPlacedIndex::Near(double aLeft, double aRight, double aTop, double aBottom,
                          std::vector<int>& aOut) const {
    aOut.clear();
    if (fColumns == 0) {
        for (std::size_t i = 0; i < fWorld.size(); ++i)
            aOut.push_back(static_cast<int>(i));
        return;
    }
    if (aBottom < fOuterMinY || aTop > fOuterMaxY || !(aLeft <= aRight))
        return;
    const int row0 = Row(aTop), row1 = Row(aBottom);
    // The cells met are marked shape by shape in a bit set read in order after: the shapes come
    // out in drawing order without a sort, however many cells the view spans.
    fSeen.assign((fWorld.size() + 63) / 64, 0);
    bool all = false;
    auto columns = [&](double aFrom, double aTo) {
        if (all || aTo < fOuterMinX || aFrom > fOuterMaxX)
            return;
        const int column0 = Column(aFrom), column1 = Column(aTo);
        // Edge cells hold what lies outside the box too, so first to last row and column means
        // every shape.
        if (row0 == 0 && row1 == fRows - 1 && column0 == 0 && column1 == fColumns - 1) {
            all = true; // the view spans the whole box
            return;
        }
        for (int row = row0; row <= row1; ++row)
            for (int column = column0; column <= column1; ++column) {
                const std::size_t cell = static_cast<std::size_t>(row) * fColumns + column;
                for (int k = fCellStart[cell]; k < fCellStart[cell + 1]; ++k) {
                    const auto item = static_cast<std::size_t>(fCellItems[static_cast<std::size_t>(k)]);
                    fSeen[item / 64] |= std::uint64_t{1} << (item % 64);
                }
                if (!fAddedItems.empty())
                    for (const int added : fAddedItems[cell]) {
                        const auto item = static_cast<std::size_t>(added);
                        fSeen[item / 64] |= std::uint64_t{1} << (item % 64);
                    }
            }
    };
    // A span of a whole world or more meets every x, so one pass over the outer box does.
    if (aRight - aLeft >= 1) {
        columns(fOuterMinX, fOuterMaxX);
    } else {
        // World positions lie in [0, 1); a span past either edge comes round from the other.
        const double shift = std::floor(aLeft);
        // A span from -0.1 to 0.2 is moved to 0.9..1.2; the pass for -1 then finds a shape at 0.05
        // and the pass for 0 one at 0.95. A cell met twice sets the same bits again.
        for (int worlds = -1; worlds <= 1; ++worlds)
            columns(aLeft - shift + worlds, aRight - shift + worlds);
    }
    if (all) {
        aOut.resize(fWorld.size());
        for (std::size_t i = 0; i < fWorld.size(); ++i)
            aOut[i] = static_cast<int>(i);
        return;
    }
    // bits & (bits - 1) clears the lowest set bit, so each step yields the next higher index.
    for (std::size_t word = 0; word < fSeen.size(); ++word)
        for (std::uint64_t bits = fSeen[word]; bits != 0; bits &= bits - 1)
            aOut.push_back(static_cast<int>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
}
