#pragma once

// Tile layers of a map and the painting of their tiles.
//
// The base chart and every overlay are tile layers: each has its own tile server and its
// number in the map's memory cache. Overlays are drawn over the base chart in list order,
// each with its own opacity. Painting never waits for a tile: a tile that is not in memory
// yet is drawn from its nearest parent in memory (scaled up, up to six levels) or from its
// children (scaled down, up to two levels), so a zoom step shows no empty squares.

#include "uECMapView.h"
#include "uECTileCache.h"
#include "uECTileServer.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QPainter;

// Tile address callback of an overlay: x, y, zoom → address. Runs on the tile threads,
// several at once.
using TTileAddressCallback = std::function<QString(int aX, int aY, int aZ)>;

class TECOverlayTileLayer {
public:
    TECOverlayTileLayer(int aId, const QString& aName, TNativeMapServer aServer,
                        std::function<void()> aOnChange);

    int Id() const { return fId; }
    const QString& Name() const { return fName; }
    bool Visible() const { return fVisible; }
    void SetVisible(bool aValue);
    double Opacity() const { return fOpacity; }
    void SetOpacity(double aValue); // 0 … 1
    int MinZoom() const { return fServer.TileServerInfo.MinZoom; }
    int MaxZoom() const { return fServer.TileServerInfo.MaxZoom; }
    // The layer's tile server: headers added here go with every tile request of the layer.
    TNativeMapServer& TileServer() { return fServer; }
    const TNativeMapServer& TileServer() const { return fServer; }
    void SetCustomHeader(const QByteArray& aName, const QByteArray& aValue);

private:
    int fId;
    QString fName;
    bool fVisible = true;
    double fOpacity = 1.0;
    TNativeMapServer fServer;
    std::function<void()> fOnChange;
};

// The overlays of a map in drawing order; owns them.
class TECOverlayTileLayers {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    TECOverlayTileLayer* Item(int aIndex) const;
    int IndexOf(const TECOverlayTileLayer* aLayer) const;       // -1 when not in the list
    void MoveTo(const TECOverlayTileLayer* aLayer, int aIndex); // index clamped to the list
    TECOverlayTileLayer* Add(std::unique_ptr<TECOverlayTileLayer> aLayer);
    void Remove(const TECOverlayTileLayer* aLayer);
    void Clear() { fItems.clear(); }

private:
    std::vector<std::unique_ptr<TECOverlayTileLayer>> fItems;
};

// What the map knows of a tile that is not in memory.
enum class TTileMark {
    tmNone,   // on its way, or not asked for yet
    tmFailed, // it failed to load: the error tile
    tmNoTile, // there is no tile here: the no-data fill (overlays: nothing)
    tmLater,  // its source is busy for now: shown as a tile on its way
};

// What the painter needs to know of one layer at one paint.
struct TTileLayerPaint {
    int Layer = 0;
    int MinZoom = 0;
    int MaxZoom = 19;
    double Opacity = 1.0;
    const QImage* ErrorTile = nullptr; // drawn for failed tiles; null: they show what lies below
    std::function<TTileMark(const TTileKey&)> MarkOf;
    bool Smooth = true;
    // The base chart fills what it has no picture for (and the rows beyond the poles) with
    // this colour, so a frame never shows what was drawn before.
    const QColor* Background = nullptr;
    // Tile squares (grid positions, not wrapped) that were already drawn whole.
    const std::unordered_set<qint64>* Skip = nullptr;
    // The part of the control being painted (the painter clips to it); empty: all of it. Tiles
    // outside it are passed by.
    QRect Area;
};

// The grid position of a tile square as Skip holds it.
inline qint64 TilePosition(int aX, int aY) {
    return (static_cast<qint64>(aX) << 32) ^ static_cast<quint32>(aY);
}

// The tile zoom a layer shows at a view zoom; false when the layer shows nothing there.
bool TileZoomFor(double aViewZoom, int aMinZoom, int aMaxZoom, bool aClampBelow, int& aTileZoom);

// Draws the layer into aPainter, which is set up in map pixels (already turned).
void PaintTileLayer(QPainter& aPainter, const TECMapView& aView, TMemoryTileCache& aMemory,
                    const TTileLayerPaint& aLayer);

// Tile squares with the base chart and all overlays blended into one picture, kept while
// they are shown: a frame then copies one opaque picture per square instead of blending
// every overlay again, which is what keeps panning cheap. Main thread only.
class TComposedTiles {
public:
    // Draws every square whose base and overlay tiles are all in memory (at the same tile
    // zoom) and adds it to aDrawn; the rest is left to the layer by layer painting.
    void Paint(QPainter& aPainter, const TECMapView& aView, TMemoryTileCache& aMemory,
               const TTileLayerPaint& aBase, const std::vector<TTileLayerPaint>& aOverlays,
               std::unordered_set<qint64>& aDrawn);
    void Forget(int aZ, int aX, int aY); // a tile of that square arrived or changed
    void Clear();
    int Count() const { return static_cast<int>(fEntries.size()); }

private:
    struct TEntry {
        QImage Image;
        unsigned Used = 0;
    };
    std::unordered_map<TTileKey, TEntry, TTileKeyHash> fEntries; // Layer 0
    std::vector<std::pair<int, double>> fStamp;                  // the overlays they were made with
    int fBaseLayer = -1;
    unsigned fPaint = 0;
};

// The tiles of the layer the view shows (plus aRing tiles around it), nearest the centre
// first, each once (wrapped across 180°).
std::vector<TTileKey> VisibleTiles(const TECMapView& aView, int aLayer, int aTileZoom, int aRing);

// Where the tile aKey shows in the (unturned) view, every copy across 180° together, with a
// pixel or two to spare for smoothing at its edges; empty when it is not in view. What a tile
// changes when it arrives lies there: drawn itself, stretched from a parent into its children's
// squares, or drawn as a child inside its parent's.
QRect TileScreenRect(const TECMapView& aView, const TTileKey& aKey);

// The map's own error tile: a light square with a cross.
QImage DefaultErrorTile();
