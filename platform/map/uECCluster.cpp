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
            if (OnClustersRebuilt)
                OnClustersRebuilt();
        }
        return;
    }
    if (fActive && zoom == fBuiltZoom && fGroup->Revision() == fBuiltRevision)
        return;
    Rebuild(zoom);
}

void TECClusterManager::Rebuild(int aZoom) {
    ++fBuilds;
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
