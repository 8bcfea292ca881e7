/*
 * Joins markers that lie close together at a whole zoom level into clusters and keeps the other
 * visible ones as singles. Refresh decides what must be built: with a MaxCount or an
 * OnAddShapeToCluster handler Rebuild does the whole list, otherwise Join keeps its tables and,
 * where it can, redoes only the changed tail through Unjoin, JoinMarkers and MakeClusters. Both
 * join greedily in list order, so a marker goes to an earlier seed rather than a nearer one. A
 * marker is in a cluster of the current build when its ClusterStamp equals fStamp; clusters with
 * unchanged members keep their objects.
 */
#include "uECCluster.h"

#include "uECProjection.h"
#include "uECShapes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace {
// Shared by the managers, so two builds never get the same stamp and marks from earlier builds go
// stale by themselves. It starts at 1 because 0 marks a marker in no cluster.
std::atomic<std::uint64_t> gNextStamp{1};
} // namespace

TECClusterManager& TECCluster::ClusterManager() const {
    return fGroup->ClusterManager();
}

// A cluster made by Join has no member list until someone asks for one; Fill makes it here. An
// index out of range gives null.
TECShape* TECCluster::Shape(int aIndex) const {
    if (fStore)
        Fill();
    return aIndex >= 0 && aIndex < Count() ? fShapes[static_cast<std::size_t>(aIndex)].get() : nullptr;
}

bool TECCluster::ZoomWhenClicked() const {
    return fGroup && fGroup->ClusterManager().ZoomWhenClicked;
}

bool TECClusterManager::ActiveAt(double aZoom) const {
    // The small addition keeps a zoom that rounding left just below a whole number at that number:
    // 11.9999999999 counts as 12, 11.7 as 11.
    const int zoom = static_cast<int>(std::floor(aZoom + 1e-9));
    return fGroup->Clusterable() && zoom >= fMinZoom && zoom <= fMaxZoom;
}

bool TECClusterManager::Absorbed(const TECShapeMarker& aMarker) const {
    return fActive && aMarker.ClusterStamp == fStamp;
}

bool TECClusterManager::AbsorbedShape(const TECShape& aMarker) const {
    return Absorbed(static_cast<const TECShapeMarker&>(aMarker));
}

void TECClusterManager::Refresh(double aZoom) {
    const int zoom = static_cast<int>(std::floor(aZoom + 1e-9));
    if (!ActiveAt(aZoom)) {
        if (fActive || !fClusters.empty()) {
            fActive = false;
            fClusters.clear();
            fSingles.clear();
            fBuiltRevision = ~0ull;
            ClearJoins();
            if (OnClustersRebuilt)
                OnClustersRebuilt();
        }
        return;
    }
    // Fractions of a zoom level change nothing: going from 12.2 to 12.8 keeps the clusters as long
    // as the group's revision is the same.
    if (fActive && zoom == fBuiltZoom && fGroup->Revision() == fBuiltRevision)
        return;
    // Join knows neither a size limit nor a veto by the event. ClearJoins also resets fJoined,
    // which makes Singles return the list that Rebuild fills.
    if (MaxCount > 0 || OnAddShapeToCluster) {
        ClearJoins();
        Rebuild(zoom);
        return;
    }
    Join(zoom, !(fActive && fJoined && zoom == fBuiltZoom));
}

const std::vector<std::shared_ptr<TECShape>>& TECClusterManager::Singles() const {
    if (!fJoined)
        return fSingles;
    // Made on the first call after a build and kept until the next one. The stable sort leaves
    // markers of equal ZIndex in list order.
    if (fSinglesDirty) {
        fSinglesDirty = false;
        fSinglesMade.clear();
        for (const auto& shape : fMarkers) // taken: its stamp is this build's
            if (shape->Visible() && static_cast<const TECShapeMarker&>(*shape).ClusterStamp != fStamp)
                fSinglesMade.push_back(shape);
        std::stable_sort(fSinglesMade.begin(), fSinglesMade.end(),
                         [](const auto& a, const auto& b) { return a->ZIndex() < b->ZIndex(); });
    }
    return fSinglesMade;
}

// fDropped is left alone, because Join has just moved there the clusters it may take back.
void TECClusterManager::ClearJoinTables() {
    fMarkers.clear();
    fX.clear();
    fY.clear();
    fCellX.clear();
    fCellY.clear();
    fJoinOf.clear();
    fStampAt.clear();
    fJoins.clear();
    fDirty.clear();
    fSeedCells.clear();
    fWithCluster.clear();
}

void TECClusterManager::ClearJoins() {
    fJoined = false;
    ClearJoinTables();
    fDropped.clear();
    fSinglesMade.clear();
    fSinglesDirty = true;
}

namespace {
std::uint64_t MemberSignature(const TECShape& aShape, unsigned aCell) {
    // The cell number, 0 to 8, fits in the four low bits: Id 5 in cell 4 gives 84. Going through
    // 32 bits keeps a negative Id from being sign-extended. Since exclusive or undoes itself,
    // Unjoin takes a member out with the same value that put it in.
    std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::uint32_t>(aShape.Id())) << 4 | aCell;
    x ^= x >> 33; // a 64-bit mix, so that the exclusive or of a set tells sets apart
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
} // namespace

// Gives the order in which Rebuild gathers members: the seed, then cell by cell, in list order
// within each. The store may have gained markers since the cluster was made, so only the first
// fCount entries are read; this must run before any of those entries is taken away.
void TECCluster::Fill() const {
    if (!fStore)
        return;
    const TECClusterStore& store = *fStore;
    const auto count = static_cast<std::size_t>(fCount);
    fShapes.reserve(count);
    fShapes.push_back(store.Shapes[0]);
    for (unsigned char cell = 0; cell < 9; ++cell)
        for (std::size_t k = 1; k < count; ++k)
            if (store.Cells[k] == cell)
                fShapes.push_back(store.Shapes[k]);
    fStore.reset();
}

void TECClusterManager::SetStamp(std::size_t aAt, std::uint64_t aStamp) {
    static_cast<TECShapeMarker&>(*fMarkers[aAt]).ClusterStamp = aStamp;
    fStampAt[aAt] = aStamp;
}

void TECClusterManager::Touch(int aJoin) {
    TJoin& join = fJoins[static_cast<std::size_t>(aJoin)];
    if (!join.Dirty) {
        join.Dirty = true;
        fDirty.push_back(aJoin);
    }
}

void TECClusterManager::Release(TClusterRef& aCluster) {
    // Held by the join and the cluster list; anyone else holding it still reads its markers.
    if (aCluster && aCluster.use_count() > 2)
        aCluster->Fill();
    aCluster.reset();
}

void TECClusterManager::Join(int aZoom, bool aFresh) {
    int from = 0;
    if (!aFresh) {
        // Only what was added, or touched since at the end of the list, is joined again.
        const std::uint64_t touched = fGroup->TouchedSince(fBuiltMark, true);
        if (touched == 0) {
            aFresh = true;
        } else {
            // The binary search needs fMarkers in rising order of AddedAt. With values 3, 5, 8, 9
            // and touched 8, from becomes 2: the first two markers keep their joins, because the
            // seed a marker goes to depends only on markers before it in the list.
            const auto at =
                std::partition_point(fMarkers.begin(), fMarkers.end(),
                                     [touched](const auto& aShape) { return aShape->AddedAt() < touched; });
            from = static_cast<int>(at - fMarkers.begin());
        }
    }
    const bool hadClusters = !fClusters.empty();
    ++fBuilds;
    if (aFresh) {
        ++fFullBuilds;
        fStamp = gNextStamp++;
        // For 40 pixels in a world of 1000 the reach is 0.04, with 25 cells across and fAcross 27.
        // A cell is as wide as the reach, so whatever is in reach of a marker lies in its own cell
        // or the eight around it. The spare columns keep the keys apart: for x from 0 to 1 the
        // last column stays empty, so looking left of column 0 finds nothing from the row before.
        const double reach = fMaxPixelDistance / WorldPixels(aZoom); // in world units
        fCells = 1.0 / reach;
        fAcross = static_cast<std::int64_t>(std::ceil(fCells)) + 2;
        fReach2 = reach * reach;
        from = 0;
        for (TJoin& join : fJoins) // kept for the clusters whose members stay the same
            if (join.Cluster)
                fDropped.emplace(join.Cluster->fCell, std::move(join.Cluster));
        ClearJoinTables();
    } else {
        Unjoin(from);
    }
    fActive = true;
    fJoined = true;
    fSinglesDirty = true;
    fBuiltZoom = aZoom;
    fBuiltRevision = fGroup->Revision();
    // The snapshot starts at from, where the tables now end, so an index into the tables stays the
    // marker's position in the list.
    JoinMarkers(fGroup->Markers().ReadSnapshot(from));
    fBuiltMark = fGroup->Mark();
    // A build from scratch that finds nothing where there was nothing still tells.
    const bool changed = MakeClusters() || (aFresh && !hadClusters);
    if (changed && OnClustersRebuilt)
        OnClustersRebuilt();
}

void TECClusterManager::Unjoin(int aFrom) {
    auto stamp = [this](std::size_t aAt, std::uint64_t aStamp) { SetStamp(aAt, aStamp); };
    // Backwards, so that each member undone is the last entry of its join's store and can simply
    // be popped; a seed comes up only after its members have gone.
    for (int i = static_cast<int>(fMarkers.size()) - 1; i >= aFrom; --i) {
        const auto m = static_cast<std::size_t>(i);
        const int at = fJoinOf[m];
        if (at < 0)
            continue;
        TJoin& join = fJoins[static_cast<std::size_t>(at)];
        stamp(m, 0);
        if (join.Seed == i) {
            // The last join: its members came after it and are gone already. Its store stays
            // as it was for its cluster, which is kept if the seed takes the same markers again.
            if (join.Cluster)
                fDropped.emplace(join.Cluster->fCell, std::move(join.Cluster));
            fWithCluster.erase(at);
            fSeedCells[fCellY[m] * fAcross + fCellX[m]].pop_back();
            fJoins.pop_back();
            continue;
        }
        // A cluster someone holds keeps the markers it had.
        if (join.Cluster && join.Cluster.use_count() > 2)
            join.Cluster->Fill();
        TECClusterStore& store = *join.Store;
        join.Signature ^= MemberSignature(*fMarkers[m], store.Cells.back());
        store.Shapes.pop_back();
        store.Cells.pop_back();
        store.SumX.pop_back();
        store.SumY.pop_back();
        if (store.Shapes.size() == 1) // the seed alone again
            stamp(static_cast<std::size_t>(join.Seed), 0);
        Touch(at);
    }
    const auto from = static_cast<std::size_t>(aFrom);
    fMarkers.resize(from);
    fX.resize(from);
    fY.resize(from);
    fCellX.resize(from);
    fCellY.resize(from);
    fJoinOf.resize(from);
    fStampAt.resize(from);
}

void TECClusterManager::JoinMarkers(const std::vector<std::shared_ptr<TECShape>>& aMarkers) {
    for (const auto& shape : aMarkers) {
        auto& marker = static_cast<TECShapeMarker&>(*shape);
        const int i = static_cast<int>(fMarkers.size());
        fMarkers.push_back(shape);
        const double x = marker.WorldX(), y = marker.WorldY();
        const auto cellX = static_cast<std::int64_t>(x * fCells),
                   cellY = static_cast<std::int64_t>(y * fCells);
        fX.push_back(x);
        fY.push_back(y);
        fCellX.push_back(cellX);
        fCellY.push_back(cellY);
        fJoinOf.push_back(-1);
        fStampAt.push_back(marker.ClusterStamp);
        if (!marker.Visible() || !marker.Clusterable())
            continue;
        // The first seed within reach; each cell holds its joins in list order.
        int best = -1;
        // Example in pixels with a reach of 40: markers at 0, 50 and 30 make seeds of the first
        // two; the third joins the seed at 0, though 50 is nearer, because that seed came first.
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto cell = fSeedCells.find((cellY + dy) * fAcross + cellX + dx);
                if (cell == fSeedCells.end())
                    continue;
                for (const int at : cell->second) {
                    // Join numbers rise within a cell, so the rest of this cell cannot beat the
                    // best found.
                    if (best >= 0 && at >= best)
                        break;
                    const auto seed = static_cast<std::size_t>(fJoins[static_cast<std::size_t>(at)].Seed);
                    const double ddx = x - fX[seed], ddy = y - fY[seed];
                    if (ddx * ddx + ddy * ddy > fReach2)
                        continue;
                    best = at;
                    break;
                }
            }
        if (best >= 0) {
            TJoin& join = fJoins[static_cast<std::size_t>(best)];
            const auto seed = static_cast<std::size_t>(join.Seed);
            // The marker's cell seen from the seed's, numbered 0 to 8 row by row: the seed's own
            // is 4, the next row in the same column is (1 + 1) * 3 + 0 + 1 = 7. Fill orders the
            // members by it.
            const auto cell =
                static_cast<unsigned char>((cellY - fCellY[seed] + 1) * 3 + cellX - fCellX[seed] + 1);
            TECClusterStore& store = *join.Store;
            store.Shapes.push_back(shape);
            store.Cells.push_back(cell);
            // Running sums, one per member: popping the last entry restores the earlier sum
            // exactly, where subtracting could leave a rounding error.
            store.SumX.push_back(store.SumX.back() + x);
            store.SumY.push_back(store.SumY.back() + y);
            join.Signature ^= MemberSignature(marker, cell);
            SetStamp(static_cast<std::size_t>(i), fStamp);
            // The seed is stamped only once it has company; alone it stays a single.
            SetStamp(seed, fStamp);
            fJoinOf.back() = best;
            Touch(best);
            continue;
        }
        // With no seed in reach the marker becomes one itself. The new join is not touched, since
        // one marker makes no cluster; a cluster the seed had before stays in fDropped until
        // MakeClusters lets it go.
        const int at = static_cast<int>(fJoins.size());
        fJoinOf.back() = at;
        fSeedCells[cellY * fAcross + cellX].push_back(at);
        TJoin join;
        join.Seed = i;
        join.Store = std::make_shared<TECClusterStore>();
        join.Store->Shapes.push_back(shape);
        join.Store->Cells.push_back(4);
        join.Store->SumX.push_back(x);
        join.Store->SumY.push_back(y);
        join.Signature = MemberSignature(marker, 4);
        fJoins.push_back(std::move(join));
    }
}

bool TECClusterManager::MakeClusters() {
    bool changed = false;
    for (const int at : fDirty) {
        if (at >= static_cast<int>(fJoins.size()))
            continue; // undone meanwhile
        TJoin& join = fJoins[static_cast<std::size_t>(at)];
        // A number can be listed twice when a join was undone and another took its place; the
        // first round does the work.
        if (!join.Dirty)
            continue;
        join.Dirty = false;
        const TECClusterStore& store = *join.Store;
        const int count = static_cast<int>(store.Shapes.size());
        // Moved out of the join, so that Release counts just this reference and the one in
        // fClusters besides those held elsewhere.
        TClusterRef old = std::move(join.Cluster);
        if (!old && !fDropped.empty()) {
            const auto found = fDropped.find(store.Shapes[0]->Id());
            if (found != fDropped.end()) {
                old = std::move(found->second);
                fDropped.erase(found);
            }
        }
        if (old && old->fCount == count && old->fSignature == join.Signature) {
            // The same markers: the same cluster, read (until filled) from the join's store,
            // which holds them as its own did.
            if (old->fStore)
                old->fStore = join.Store;
            join.Cluster = std::move(old);
            fWithCluster.insert(at); // a join made again keeps the cluster of the one undone
            continue;
        }
        if (old) {
            fWithCluster.erase(at);
            changed = true;
            Release(old);
        }
        if (count < 2)
            continue;
        changed = true;
        auto cluster = std::make_shared<TECCluster>();
        cluster->fGroup = fGroup;
        cluster->fCell = store.Shapes[0]->Id();
        cluster->fCount = count;
        cluster->fSignature = join.Signature;
        // The cluster shares the join's store instead of copying it; fCount keeps markers added
        // later out of its view.
        cluster->fStore = join.Store;
        const double n = static_cast<double>(count);
        // The centre is the mean in world units and is converted to latitude and longitude only
        // afterwards: members at 0.2 and 0.4 give 0.3.
        cluster->fWorldX = store.SumX.back() / n;
        cluster->fWorldY = store.SumY.back() / n;
        const TLatLng centre = WorldToLatLng({cluster->fWorldX, cluster->fWorldY});
        cluster->fLatitude = centre.Latitude;
        cluster->fLongitude = centre.Longitude;
        join.Cluster = std::move(cluster);
        fWithCluster.insert(at);
    }
    fDirty.clear();
    for (auto& [key, cluster] : fDropped) {
        changed = true;
        Release(cluster); // one held elsewhere was filled before its store lost markers
    }
    fDropped.clear();
    if (changed) {
        fClusters.clear();
        fClusters.reserve(fWithCluster.size());
        for (const int at : fWithCluster)
            fClusters.push_back(fJoins[static_cast<std::size_t>(at)].Cluster);
    }
    return changed;
}

void TECClusterManager::Rebuild(int aZoom) {
    ++fBuilds;
    ++fFullBuilds;
    fActive = true;
    fBuiltZoom = aZoom;
    fBuiltRevision = fGroup->Revision();
    fStamp = gNextStamp++;
    // Greedy joining in list order: each marker not yet taken seeds a cluster of the untaken
    // markers within MaxPixelDistance of it, looked up in a grid of that cell size.
    const double pixels = WorldPixels(aZoom);
    const double reach = fMaxPixelDistance / pixels; // in world units
    const double cells = 1.0 / reach;
    const std::int64_t across = static_cast<std::int64_t>(std::ceil(cells)) + 2;
    const TECShapeArray markers = fGroup->Markers().ReadSnapshot();
    std::vector<std::int64_t> cellX(markers.size()), cellY(markers.size());
    // The positions side by side: the joining below compares each marker with its neighbours
    // many times over, which would otherwise visit the markers themselves each time.
    std::vector<double> worldX(markers.size()), worldY(markers.size());
    // open: may still be taken by a seed. visible: has to end up in a cluster or among the
    // singles. taken: is in a finished cluster.
    std::vector<char> open(markers.size(), 0), visible(markers.size(), 0), taken(markers.size(), 0);
    std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
    grid.reserve(markers.size() / 4 + 1);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const auto& marker = static_cast<const TECShapeMarker&>(*markers[i]);
        visible[i] = marker.Visible();
        if (!visible[i] || !marker.Clusterable())
            continue;
        open[i] = 1;
        worldX[i] = marker.WorldX();
        worldY[i] = marker.WorldY();
        cellX[i] = static_cast<std::int64_t>(worldX[i] * cells);
        cellY[i] = static_cast<std::int64_t>(worldY[i] * cells);
        grid[cellY[i] * across + cellX[i]].push_back(i);
    }
    struct TCell {
        std::vector<std::size_t> Shapes; // positions in markers
        double SumX = 0, SumY = 0;
    };
    std::vector<std::pair<std::int64_t, TCell>> found;
    const double reach2 = reach * reach;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (!open[i])
            continue;
        open[i] = 0;
        TCell cell;
        cell.Shapes.push_back(i);
        cell.SumX = worldX[i];
        cell.SumY = worldY[i];
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto at = grid.find((cellY[i] + dy) * across + cellX[i] + dx);
                if (at == grid.end())
                    continue;
                for (const std::size_t j : at->second) {
                    // Markers beyond MaxCount stay open for later seeds: with a limit of 3, five
                    // markers all in reach of each other make clusters of three and two.
                    if (!open[j] || (MaxCount > 0 && static_cast<int>(cell.Shapes.size()) >= MaxCount))
                        continue;
                    const double ddx = worldX[j] - worldX[i], ddy = worldY[j] - worldY[i];
                    if (ddx * ddx + ddy * ddy > reach2)
                        continue;
                    open[j] = 0;
                    cell.Shapes.push_back(j);
                    cell.SumX += worldX[j];
                    cell.SumY += worldY[j];
                }
            }
        // A seed that found nobody is closed but not marked taken, so it ends up among the
        // singles.
        if (cell.Shapes.size() >= 2)
            found.emplace_back(markers[i]->Id(), std::move(cell));
    }
    // Old clusters by cell, to keep the objects whose members are the same.
    std::unordered_map<std::int64_t, TClusterRef> old;
    for (TClusterRef& cluster : fClusters)
        old.emplace(cluster->fCell, std::move(cluster));
    std::vector<TClusterRef> built;
    bool same = old.size() > 0;
    for (auto& [key, cell] : found) {
        auto kept = old.find(key);
        // Compared with all markers gathered, before any veto. A cluster that lost a marker to the
        // event does not match while that marker is still gathered, so the event is asked again;
        // members of a kept cluster are not offered to it.
        if (kept != old.end() && std::equal(kept->second->fShapes.begin(), kept->second->fShapes.end(),
                                            cell.Shapes.begin(), cell.Shapes.end(),
                                            [&markers](const std::shared_ptr<TECShape>& aShape,
                                                       std::size_t aAt) { return aShape == markers[aAt]; })) {
            for (const std::size_t at : cell.Shapes) {
                static_cast<TECShapeMarker&>(*markers[at]).ClusterStamp = fStamp;
                taken[at] = 1;
            }
            built.push_back(kept->second);
            continue;
        }
        same = false;
        auto cluster = std::make_shared<TECCluster>();
        cluster->fGroup = fGroup;
        cluster->fCell = key;
        const double n = static_cast<double>(cell.Shapes.size());
        cluster->fWorldX = cell.SumX / n;
        cluster->fWorldY = cell.SumY / n;
        const TLatLng centre = WorldToLatLng({cluster->fWorldX, cluster->fWorldY});
        cluster->fLatitude = centre.Latitude;
        cluster->fLongitude = centre.Longitude;
        std::vector<std::size_t> members;
        for (const std::size_t at : cell.Shapes) {
            bool cancel = false;
            if (OnAddShapeToCluster)
                OnAddShapeToCluster(cluster.get(), markers[at].get(), cancel);
            if (cancel)
                continue;
            static_cast<TECShapeMarker&>(*markers[at]).ClusterStamp = fStamp;
            cluster->fShapes.push_back(markers[at]);
            members.push_back(at);
        }
        cluster->fCount = static_cast<int>(cluster->fShapes.size());
        if (cluster->fShapes.size() < 2) { // the event kept it down to one marker: no cluster
            // The stamp must go again, or Absorbed would report a marker that no cluster holds.
            for (const auto& shape : cluster->fShapes)
                static_cast<TECShapeMarker&>(*shape).ClusterStamp = 0;
            continue;
        }
        for (const std::size_t at : members)
            taken[at] = 1;
        built.push_back(std::move(cluster));
    }
    // Each entry of built is a kept cluster or has cleared same, so with equal sizes the old and
    // new sets are equal; a smaller count means that an old cluster is gone.
    if (built.size() != old.size())
        same = false;
    fSingles.clear();
    for (std::size_t i = 0; i < markers.size(); ++i) // taken: its stamp is this build's
        if (visible[i] && !taken[i])
            fSingles.push_back(markers[i]);
    std::stable_sort(fSingles.begin(), fSingles.end(),
                     [](const auto& a, const auto& b) { return a->ZIndex() < b->ZIndex(); });
    fClusters = std::move(built);
    if (!same && OnClustersRebuilt)
        OnClustersRebuilt();
}
