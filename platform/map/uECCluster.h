#pragma once

// Clusters of one shape group: markers closer than MaxPixelDistance on screen are drawn as one
// disc with their count. The clusters are a grid over world pixels at the whole zoom level, so
// they depend on the zoom and the markers only: panning never rebuilds them. A rebuild keeps
// the object of every cluster whose members did not change (a card attached to a cluster
// still knows it), and cluster objects live as long as someone holds them.

#include "uECMapTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class TECShapes;
class TECShape;
class TECShapeMarker;
class TECCanvas;
class QRectF;

// How a cluster is drawn. Stored by ordinal in settings: append only.
enum class TClusterStyle : std::int32_t {
    csEllipse,
    csStar,
    csRect,
    csTriangle,
    csTriangleDown,
    csHexagon,
    csDiamond,
    csCategories,
    csZIndex,
};

class TECClusterManager;

// The markers one seed took, as they were taken (the seed first, then in list order), with
// the cell each lies in around the seed's and the running sums of their positions. Shared by
// the manager's join and the cluster objects made from it, which read only as many as they
// had (the join only ever adds to it while an object reads it lazily).
struct TECClusterStore {
    std::vector<std::shared_ptr<TECShape>> Shapes;
    std::vector<unsigned char> Cells; // 0..8, row by row around the seed's cell
    std::vector<double> SumX, SumY;   // of the first k + 1 positions
};

class TECCluster {
public:
    TECShapes* Group() const { return fGroup; }
    TECClusterManager& ClusterManager() const;
    int Count() const { return fCount; }
    // Its markers: the seed, then those of each cell around it, row by row, in list order.
    TECShape* Shape(int aIndex) const;
    double Latitude() const { return fLatitude; }
    double Longitude() const { return fLongitude; }
    double WorldX() const { return fWorldX; }
    double WorldY() const { return fWorldY; }
    // As last drawn, in pixels.
    int Width = 0, Height = 0;
    bool ZoomWhenClicked() const;

private:
    friend class TECClusterManager;
    void Fill() const; // the list of its markers from the store, the first time it is read
    TECShapes* fGroup = nullptr;
    mutable std::vector<std::shared_ptr<TECShape>> fShapes;
    mutable std::shared_ptr<const TECClusterStore> fStore; // until filled: its first fCount are these
    int fCount = 0;
    std::uint64_t fSignature = 0; // of its markers and their cells, to know the same again
    double fLatitude = 0, fLongitude = 0, fWorldX = 0, fWorldY = 0;
    std::int64_t fCell = 0; // the id of the marker that seeded it
};

using TClusterRef = std::shared_ptr<TECCluster>;
using TOnColorSizeCluster =
    std::function<void(TECCluster* aCluster, std::uint32_t& aColor, std::uint32_t& aBorderColor,
                       std::uint32_t& aTextColor, int& aWidthHeight, int& aFontSize, TClusterStyle& aStyle)>;
using TOnAddShapeToCluster = std::function<void(TECCluster* aCluster, TECShape* aShape, bool& aCancel)>;
using TOnDrawCluster = std::function<void(TECCanvas& aCanvas, QRectF& aRect, TECCluster* aCluster)>;
using TOnClusterEvent = std::function<void(TECCluster* aCluster)>;

class TECClusterManager {
public:
    explicit TECClusterManager(TECShapes* aGroup) : fGroup(aGroup) {}

    std::uint32_t Color = 0xFF3C78D8, TextColor = 0xFFFFFFFF, BorderColor = 0xFFFFFFFF;
    int BorderSize = 2, Opacity = 80, FontSize = 10;
    int WidthHeight = 36; // 0: the clusters take no clicks
    bool FillClusterList = true, DrawWhenMoving = true, Proportional = false, Clickable = true,
         ZoomWhenClicked = true;
    int MaxCount = 0; // most markers in one cluster; 0: no limit
    TClusterStyle Style = TClusterStyle::csEllipse;

    void setColor(std::uint32_t aValue) { Color = aValue; }
    void setTextColor(std::uint32_t aValue) { TextColor = aValue; }
    void setBorderColor(std::uint32_t aValue) { BorderColor = aValue; }
    void setBorderSize(int aValue) { BorderSize = aValue; }
    void setOpacity(int aValue) { Opacity = aValue; }
    void setFontSize(int aValue) { FontSize = aValue; }
    void setWidthHeight(int aValue) { WidthHeight = aValue; }
    int MinZoom() const { return fMinZoom; }
    int MaxZoom() const { return fMaxZoom; }
    void setMinZoom(int aValue) {
        fMinZoom = aValue;
        Invalidate();
    }
    void setMaxZoom(int aValue) {
        fMaxZoom = aValue;
        Invalidate();
    }
    int MaxPixelDistance() const { return fMaxPixelDistance; }
    void setMaxPixelDistance(int aValue) {
        fMaxPixelDistance = aValue > 0 ? aValue : 1;
        Invalidate();
    }

    TOnColorSizeCluster OnColorSizeCluster;
    TOnAddShapeToCluster OnAddShapeToCluster;
    TOnDrawCluster OnDrawCluster;
    TOnClusterEvent OnMouseOverCluster, OnMouseOutCluster;
    std::function<void()> OnClustersRebuilt; // the old cluster objects are no longer shown

    // Does the group cluster at this zoom?
    bool ActiveAt(double aZoom) const;
    // Brings the clusters up to the group and aZoom; rebuilds only when either changed.
    void Refresh(double aZoom);
    const std::vector<TClusterRef>& Clusters() const { return fClusters; }
    // The markers the last build left single (visible, not in a cluster), by ZIndex: what is
    // drawn besides the clusters, without a walk over every marker of the group.
    const std::vector<std::shared_ptr<TECShape>>& Singles() const;
    // Was this marker taken into a cluster by the last build (so it is not drawn by itself)?
    bool Absorbed(const TECShapeMarker& aMarker) const;
    // The same answer for a marker the caller holds at aAt of the group's list order: read from
    // the manager's own table where the marker stands there, without a visit to the marker (a
    // paint asks this of every marker in view, which are spread over the memory).
    bool Absorbed(std::size_t aAt, const TECShape& aMarker) const {
        if (aAt < fMarkers.size() && fMarkers[aAt].get() == &aMarker)
            return fActive && fStampAt[aAt] == fStamp;
        return AbsorbedShape(aMarker);
    }
    int Builds() const { return fBuilds; }         // how many times the clusters were brought up to date
    int FullBuilds() const { return fFullBuilds; } // of those, how many joined every marker anew
    void Invalidate() {
        fBuiltRevision = ~0ull;
        fJoined = false;
    }

private:
    // The joining below, for managers without a most count: markers are taken in list order,
    // and each joins the first marker before it (in list order) that seeded a cluster and lies
    // within MaxPixelDistance, or seeds one itself. What a marker joins then depends on the
    // markers before it only, so markers added to the group (or changed at its end) are
    // joined by themselves, without the rest.
    struct TJoin {
        int Seed = 0; // the marker that seeded it, by its place in fMarkers
        std::shared_ptr<TECClusterStore> Store;
        std::uint64_t Signature = 0; // of its markers and their cells
        TClusterRef Cluster;         // as shown; none while it has no members
        bool Dirty = false;          // its members changed since the clusters were last made
    };
    void Rebuild(int aZoom); // with a most count or an add event: all at once, each seed taking its nearest
                             // cells first
    void Join(int aZoom, bool aFresh);
    void Unjoin(int aFrom);
    void JoinMarkers(const std::vector<std::shared_ptr<TECShape>>& aMarkers);
    bool MakeClusters();
    // The join's tables (markers, positions, cells, joins); ClearJoins also forgets the
    // clusters kept for reuse and the single markers.
    void ClearJoinTables();
    void ClearJoins();
    void Touch(int aJoin);
    void SetStamp(std::size_t aAt, std::uint64_t aStamp); // of the marker at aAt of fMarkers
    bool AbsorbedShape(const TECShape& aMarker) const;
    void Release(TClusterRef& aCluster); // the cluster goes: filled first when someone else holds it

    TECShapes* fGroup;
    std::vector<std::shared_ptr<TECShape>> fMarkers; // what the joins were made from, in list order
    std::vector<double> fX, fY;
    std::vector<std::int64_t> fCellX, fCellY;
    std::vector<int> fJoinOf;            // per marker: the join it seeded or joined; −1: not clustered
    std::vector<std::uint64_t> fStampAt; // per marker: its ClusterStamp, kept beside it
    std::vector<TJoin> fJoins;           // by their seeds' places
    std::vector<int> fDirty;             // joins whose members changed
    std::unordered_map<std::int64_t, std::vector<int>> fSeedCells; // joins by their seed's cell
    std::unordered_map<std::int64_t, TClusterRef> fDropped;        // clusters of joins undone, by seed id
    std::set<int> fWithCluster;                                    // the joins that have a cluster
    mutable std::vector<std::shared_ptr<TECShape>> fSinglesMade;
    mutable bool fSinglesDirty = true;
    double fCells = 1, fReach2 = 0;
    std::int64_t fAcross = 0;
    std::uint64_t fBuiltMark = 0;
    bool fJoined = false; // the joins above are those of fBuiltZoom
    int fMinZoom = 0, fMaxZoom = 30;
    int fMaxPixelDistance = 60;
    std::vector<TClusterRef> fClusters;
    std::vector<std::shared_ptr<TECShape>> fSingles;
    int fBuiltZoom = -1;
    std::uint64_t fBuiltRevision = ~0ull;
    std::uint64_t fStamp = 0;
    bool fActive = false;
    int fBuilds = 0, fFullBuilds = 0;
};
