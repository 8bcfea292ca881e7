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
    std::vector<char> open(markers.size(), 0);
    std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
    grid.reserve(markers.size() / 4 + 1);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const auto& marker = static_cast<const TECShapeMarker&>(*markers[i]);
        if (!marker.Visible() || !marker.Clusterable())
            continue;
        open[i] = 1;
        cellX[i] = static_cast<std::int64_t>(marker.WorldX() * cells);
        cellY[i] = static_cast<std::int64_t>(marker.WorldY() * cells);
        grid[cellY[i] * across + cellX[i]].push_back(i);
    }
    struct TCell {
        std::vector<std::shared_ptr<TECShape>> Shapes;
        double SumX = 0, SumY = 0;
    };
    std::vector<std::pair<std::int64_t, TCell>> found;
    const double reach2 = reach * reach;
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (!open[i])
            continue;
        open[i] = 0;
        const auto& seed = static_cast<const TECShapeMarker&>(*markers[i]);
        TCell cell;
        cell.Shapes.push_back(markers[i]);
        cell.SumX = seed.WorldX();
        cell.SumY = seed.WorldY();
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto at = grid.find((cellY[i] + dy) * across + cellX[i] + dx);
                if (at == grid.end())
                    continue;
                for (const std::size_t j : at->second) {
                    if (!open[j] || (MaxCount > 0 && static_cast<int>(cell.Shapes.size()) >= MaxCount))
                        continue;
                    const auto& other = static_cast<const TECShapeMarker&>(*markers[j]);
                    const double ddx = other.WorldX() - seed.WorldX(), ddy = other.WorldY() - seed.WorldY();
                    if (ddx * ddx + ddy * ddy > reach2)
                        continue;
                    open[j] = 0;
                    cell.Shapes.push_back(markers[j]);
                    cell.SumX += other.WorldX();
                    cell.SumY += other.WorldY();
                }
            }
        if (cell.Shapes.size() >= 2)
            found.emplace_back(seed.Id(), std::move(cell));
    }
    // Old clusters by cell, to keep the objects whose members are the same.
    std::unordered_map<std::int64_t, TClusterRef> old;
    for (TClusterRef& cluster : fClusters)
        old.emplace(cluster->fCell, std::move(cluster));
    std::vector<TClusterRef> built;
    bool same = old.size() > 0;
    for (auto& [key, cell] : found) {
        auto kept = old.find(key);
        if (kept != old.end() && kept->second->fShapes == cell.Shapes) {
            for (const auto& shape : cell.Shapes)
                static_cast<TECShapeMarker&>(*shape).ClusterStamp = fStamp;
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
        for (auto& shape : cell.Shapes) {
            bool cancel = false;
            if (OnAddShapeToCluster)
                OnAddShapeToCluster(cluster.get(), shape.get(), cancel);
            if (cancel)
                continue;
            static_cast<TECShapeMarker&>(*shape).ClusterStamp = fStamp;
            cluster->fShapes.push_back(std::move(shape));
        }
        if (cluster->fShapes.size() < 2) { // the event kept it down to one marker: no cluster
            for (const auto& shape : cluster->fShapes)
                static_cast<TECShapeMarker&>(*shape).ClusterStamp = 0;
            continue;
        }
        built.push_back(std::move(cluster));
    }
    if (built.size() != old.size())
        same = false;
    fSingles.clear();
    for (const auto& shape : markers)
        if (shape->Visible() && static_cast<const TECShapeMarker&>(*shape).ClusterStamp != fStamp)
            fSingles.push_back(shape);
    std::stable_sort(fSingles.begin(), fSingles.end(),
                     [](const auto& a, const auto& b) { return a->ZIndex() < b->ZIndex(); });
    fClusters = std::move(built);
    if (!same && OnClustersRebuilt)
        OnClustersRebuilt();
}
