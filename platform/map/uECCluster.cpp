#include "uECCluster.h"

#include "uECProjection.h"
#include "uECShapes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace {
std::atomic<std::uint64_t> gNextStamp{1};
} // namespace

TECClusterManager& TECCluster::ClusterManager() const {
    return fGroup->ClusterManager();
}

TECShape* TECCluster::Shape(int aIndex) const {
    return aIndex >= 0 && aIndex < Count() ? fShapes[static_cast<std::size_t>(aIndex)].get() : nullptr;
}

bool TECCluster::ZoomWhenClicked() const {
    return fGroup && fGroup->ClusterManager().ZoomWhenClicked;
}

bool TECClusterManager::ActiveAt(double aZoom) const {
    const int zoom = static_cast<int>(std::floor(aZoom + 1e-9));
    return fGroup->Clusterable() && zoom >= fMinZoom && zoom <= fMaxZoom;
}

bool TECClusterManager::Absorbed(const TECShapeMarker& aMarker) const {
    return fActive && aMarker.ClusterStamp == fStamp;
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
    if (fActive && zoom == fBuiltZoom && fGroup->Revision() == fBuiltRevision)
        return;
    if (MaxCount > 0) {
        ClearJoins();
        Rebuild(zoom);
        return;
    }
    Join(zoom, !(fActive && fJoined && zoom == fBuiltZoom));
}

void TECClusterManager::ClearJoins() {
    fJoined = false;
    fMarkers.clear();
    fX.clear();
    fY.clear();
    fCellX.clear();
    fCellY.clear();
    fJoinOf.clear();
    fShown.clear();
    fTaken.clear();
    fJoins.clear();
    fSeedCells.clear();
    fDropped.clear();
}

void TECClusterManager::Join(int aZoom, bool aFresh) {
    int from = 0;
    if (!aFresh) {
        // Only what was added, or touched since at the end of the list, is joined again.
        const std::uint64_t touched = fGroup->TouchedSince(fBuiltMark, true);
        if (touched == 0) {
            aFresh = true;
        } else {
            const auto at =
                std::partition_point(fMarkers.begin(), fMarkers.end(),
                                     [touched](const auto& aShape) { return aShape->AddedAt() < touched; });
            from = static_cast<int>(at - fMarkers.begin());
        }
    }
    ++fBuilds;
    if (aFresh) {
        ++fFullBuilds;
        fStamp = gNextStamp++;
        const double reach = fMaxPixelDistance / WorldPixels(aZoom); // in world units
        fCells = 1.0 / reach;
        fAcross = static_cast<std::int64_t>(std::ceil(fCells)) + 2;
        fReach2 = reach * reach;
        from = 0;
        for (TJoin& join : fJoins) // kept for the clusters whose members stay the same
            if (join.Cluster)
                fDropped.emplace(join.Cluster->fCell, std::move(join.Cluster));
        fMarkers.clear();
        fX.clear();
        fY.clear();
        fCellX.clear();
        fCellY.clear();
        fJoinOf.clear();
        fShown.clear();
        fTaken.clear();
        fJoins.clear();
        fSeedCells.clear();
    } else {
        Unjoin(from);
    }
    const bool hadClusters = !fClusters.empty();
    fActive = true;
    fJoined = true;
    fBuiltZoom = aZoom;
    fBuiltRevision = fGroup->Revision();
    JoinMarkers(fGroup->Markers().ReadSnapshot(from));
    fBuiltMark = fGroup->Mark();
    // A build from scratch that finds nothing where there was nothing still tells.
    const bool changed = MakeClusters(aFresh) || (aFresh && !hadClusters);
    if (changed && OnClustersRebuilt)
        OnClustersRebuilt();
}

void TECClusterManager::Unjoin(int aFrom) {
    for (int i = static_cast<int>(fMarkers.size()) - 1; i >= aFrom; --i) {
        const int at = fJoinOf[static_cast<std::size_t>(i)];
        if (at < 0)
            continue;
        TJoin& join = fJoins[static_cast<std::size_t>(at)];
        if (join.Seed == i) { // the last join: its members came after it and are gone already
            if (join.Cluster)
                fDropped.emplace(join.Cluster->fCell, std::move(join.Cluster));
            const std::size_t m = static_cast<std::size_t>(i);
            fSeedCells[fCellY[m] * fAcross + fCellX[m]].pop_back();
            fJoins.pop_back();
        } else {
            join.Members.pop_back();
            join.Dirty = true;
        }
    }
    // Their clusters' stamps are cleared when the clusters are made again.
    const auto from = static_cast<std::size_t>(aFrom);
    fMarkers.resize(from);
    fX.resize(from);
    fY.resize(from);
    fCellX.resize(from);
    fCellY.resize(from);
    fJoinOf.resize(from);
    fShown.resize(from);
    fTaken.resize(from);
}

void TECClusterManager::JoinMarkers(const std::vector<std::shared_ptr<TECShape>>& aMarkers) {
    for (const auto& shape : aMarkers) {
        const auto& marker = static_cast<const TECShapeMarker&>(*shape);
        const int i = static_cast<int>(fMarkers.size());
        fMarkers.push_back(shape);
        const double x = marker.WorldX(), y = marker.WorldY();
        const auto cellX = static_cast<std::int64_t>(x * fCells),
                   cellY = static_cast<std::int64_t>(y * fCells);
        fX.push_back(x);
        fY.push_back(y);
        fCellX.push_back(cellX);
        fCellY.push_back(cellY);
        fShown.push_back(marker.Visible());
        fTaken.push_back(0);
        fJoinOf.push_back(-1);
        if (!marker.Visible() || !marker.Clusterable())
            continue;
        // The first seed within reach; each cell holds its joins in list order.
        int best = -1;
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto cell = fSeedCells.find((cellY + dy) * fAcross + cellX + dx);
                if (cell == fSeedCells.end())
                    continue;
                for (const int at : cell->second) {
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
            join.Members.push_back(i);
            join.Dirty = true;
            fJoinOf.back() = best;
            continue;
        }
        fJoinOf.back() = static_cast<int>(fJoins.size());
        fSeedCells[cellY * fAcross + cellX].push_back(static_cast<int>(fJoins.size()));
        TJoin join;
        join.Seed = i;
        fJoins.push_back(std::move(join));
    }
}

bool TECClusterManager::MakeClusters(bool aFresh) {
    bool changed = false;
    auto release = [](const TECCluster& aCluster) {
        for (const auto& shape : aCluster.fShapes)
            static_cast<TECShapeMarker&>(*shape).ClusterStamp = 0;
    };
    // First every cluster that goes lets go of its markers, then the new ones take theirs: a
    // marker may move from one to another.
    struct TMade {
        TJoin* Join;
        std::vector<int> Shapes; // the seed, then its members cell by cell around the seed's, row by row
        TClusterRef Old;
        bool Same = false;
    };
    std::vector<TMade> made;
    for (TJoin& join : fJoins) {
        if (!join.Dirty)
            continue;
        join.Dirty = false;
        TMade next;
        next.Join = &join;
        next.Old = std::move(join.Cluster);
        if (!next.Old && !fDropped.empty()) {
            const auto found = fDropped.find(fMarkers[static_cast<std::size_t>(join.Seed)]->Id());
            if (found != fDropped.end()) {
                next.Old = std::move(found->second);
                fDropped.erase(found);
            }
        }
        if (!join.Members.empty()) {
            const auto seed = static_cast<std::size_t>(join.Seed);
            std::vector<int> byCell[9];
            for (const int at : join.Members) {
                const auto m = static_cast<std::size_t>(at);
                byCell[(fCellY[m] - fCellY[seed] + 1) * 3 + fCellX[m] - fCellX[seed] + 1].push_back(at);
            }
            next.Shapes.reserve(join.Members.size() + 1);
            next.Shapes.push_back(join.Seed);
            for (const std::vector<int>& cell : byCell)
                next.Shapes.insert(next.Shapes.end(), cell.begin(), cell.end());
        }
        next.Same =
            next.Old && std::equal(next.Old->fShapes.begin(), next.Old->fShapes.end(), next.Shapes.begin(),
                                   next.Shapes.end(), [this](const auto& aShape, int aAt) {
                                       return aShape == fMarkers[static_cast<std::size_t>(aAt)];
                                   });
        if (next.Old && !next.Same) {
            release(*next.Old);
            changed = true;
        }
        made.push_back(std::move(next));
    }
    for (const auto& [key, cluster] : fDropped) {
        release(*cluster);
        changed = true;
    }
    fDropped.clear();
    for (TMade& next : made) {
        TJoin& join = *next.Join;
        if (next.Same) {
            if (aFresh) // this build's stamp
                for (const int at : next.Shapes)
                    static_cast<TECShapeMarker&>(*fMarkers[static_cast<std::size_t>(at)]).ClusterStamp =
                        fStamp;
            join.Cluster = std::move(next.Old);
            continue;
        }
        if (next.Shapes.empty())
            continue;
        changed = true;
        auto cluster = std::make_shared<TECCluster>();
        cluster->fGroup = fGroup;
        cluster->fCell = fMarkers[static_cast<std::size_t>(join.Seed)]->Id();
        double sumX = 0, sumY = 0;
        for (const int at : next.Shapes) {
            sumX += fX[static_cast<std::size_t>(at)];
            sumY += fY[static_cast<std::size_t>(at)];
        }
        const double n = static_cast<double>(next.Shapes.size());
        cluster->fWorldX = sumX / n;
        cluster->fWorldY = sumY / n;
        const TLatLng centre = WorldToLatLng({cluster->fWorldX, cluster->fWorldY});
        cluster->fLatitude = centre.Latitude;
        cluster->fLongitude = centre.Longitude;
        cluster->fShapes.reserve(next.Shapes.size());
        for (const int at : next.Shapes) {
            const std::shared_ptr<TECShape>& shape = fMarkers[static_cast<std::size_t>(at)];
            bool cancel = false;
            if (OnAddShapeToCluster)
                OnAddShapeToCluster(cluster.get(), shape.get(), cancel);
            if (cancel)
                continue;
            static_cast<TECShapeMarker&>(*shape).ClusterStamp = fStamp;
            cluster->fShapes.push_back(shape);
        }
        if (cluster->fShapes.size() < 2) { // the event kept it down to one marker: no cluster
            release(*cluster);
            continue;
        }
        join.Cluster = std::move(cluster);
    }
    if (changed || aFresh) {
        fClusters.clear();
        for (const TJoin& join : fJoins)
            if (join.Cluster)
                fClusters.push_back(join.Cluster);
    }
    fSingles.clear();
    for (std::size_t i = 0; i < fMarkers.size(); ++i) // taken: its stamp is this build's
        if (fShown[i] && static_cast<const TECShapeMarker&>(*fMarkers[i]).ClusterStamp != fStamp)
            fSingles.push_back(fMarkers[i]);
    const auto byZ = [](const auto& a, const auto& b) { return a->ZIndex() < b->ZIndex(); };
    if (!std::is_sorted(fSingles.begin(), fSingles.end(), byZ))
        std::stable_sort(fSingles.begin(), fSingles.end(), byZ);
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
        if (cluster->fShapes.size() < 2) { // the event kept it down to one marker: no cluster
            for (const auto& shape : cluster->fShapes)
                static_cast<TECShapeMarker&>(*shape).ClusterStamp = 0;
            continue;
        }
        for (const std::size_t at : members)
            taken[at] = 1;
        built.push_back(std::move(cluster));
    }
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
