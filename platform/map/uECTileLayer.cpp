#include "uECTileLayer.h"

#include "uECProjection.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <unordered_set>

TECOverlayTileLayer::TECOverlayTileLayer(int aId, const QString& aName, TNativeMapServer aServer,
                                         std::function<void()> aOnChange)
    : fId(aId), fName(aName), fServer(std::move(aServer)), fOnChange(std::move(aOnChange)) {}

// The new value is stored before the callback runs, so the callback already reads it; setting the
// same value again calls nothing.
void TECOverlayTileLayer::SetVisible(bool aValue) {
    if (fVisible == aValue)
        return;
    fVisible = aValue;
    if (fOnChange)
        fOnChange();
}

void TECOverlayTileLayer::SetOpacity(double aValue) {
    // Finiteness is tested first because clamp passes NaN through, and a stored NaN would never
    // compare equal below. So 1.7 gives 1.0, -0.2 gives 0.0, and NaN or either infinity gives 1.0.
    const double value = std::isfinite(aValue) ? std::clamp(aValue, 0.0, 1.0) : 1.0;
    if (fOpacity == value)
        return;
    fOpacity = value;
    if (fOnChange)
        fOnChange();
}

// HTTP header names ignore case, so a match in any spelling gets the new value and keeps its old
// spelling instead of a second header being sent. This does not call fOnChange.
void TECOverlayTileLayer::SetCustomHeader(const QByteArray& aName, const QByteArray& aValue) {
    auto& headers = fServer.TileServerInfo.Headers;
    for (auto& header : headers)
        if (header.first.compare(aName, Qt::CaseInsensitive) == 0) {
            header.second = aValue;
            return;
        }
    headers.append({aName, aValue});
}

TECOverlayTileLayer* TECOverlayTileLayers::Item(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        return nullptr;
    return fItems[static_cast<std::size_t>(aIndex)].get();
}

int TECOverlayTileLayers::IndexOf(const TECOverlayTileLayer* aLayer) const {
    for (int i = 0; i < Count(); ++i)
        if (fItems[static_cast<std::size_t>(i)].get() == aLayer)
            return i;
    return -1;
}

// aIndex is the layer's final position: with A, B, C, D, moving A to 2 leaves B, C, D, and
// inserting at 2 gives B, C, A, D. Only the owning pointer moves, so pointers to the layer stay
// valid.
void TECOverlayTileLayers::MoveTo(const TECOverlayTileLayer* aLayer, int aIndex) {
    const int from = IndexOf(aLayer);
    if (from < 0)
        return;
    // The layer was found, so the list has at least one item and the clamp's upper bound is not
    // below its lower one.
    const int to = std::clamp(aIndex, 0, Count() - 1);
    auto item = std::move(fItems[static_cast<std::size_t>(from)]);
    fItems.erase(fItems.begin() + from);
    fItems.insert(fItems.begin() + to, std::move(item));
}

// The list takes ownership; the returned pointer is good until Remove or Clear destroys the layer.
TECOverlayTileLayer* TECOverlayTileLayers::Add(std::unique_ptr<TECOverlayTileLayer> aLayer) {
    fItems.push_back(std::move(aLayer));
    return fItems.back().get();
}

// Destroys the layer, so aLayer dangles afterwards. A pointer that is not in the list is ignored:
// it is compared by address, not followed.
void TECOverlayTileLayers::Remove(const TECOverlayTileLayer* aLayer) {
    const int index = IndexOf(aLayer);
    if (index >= 0)
        fItems.erase(fItems.begin() + index);
}

// Rounds to the nearest level, halves upwards for positive zooms: 12.4 gives 12, 12.5 gives 13.
// Above the maximum the deepest level is used and drawn larger; below the minimum the layer is
// hidden unless aClampBelow asks for its lowest level drawn smaller.
bool TileZoomFor(double aViewZoom, int aMinZoom, int aMaxZoom, bool aClampBelow, int& aTileZoom) {
    int z = static_cast<int>(std::lround(aViewZoom));
    if (z < aMinZoom) {
        if (!aClampBelow)
            return false;
        z = aMinZoom;
    }
    aTileZoom = std::min(z, aMaxZoom);
    // GridFor computes 1 << zoom in an int, which 30 still fits.
    return aTileZoom >= 0 && aTileZoom <= 30;
}

namespace {

struct TTileGrid {
    int TileZoom = 0;
    int Count = 1;   // tiles per row at that zoom
    double Size = 0; // map pixels per tile
    QPointF Origin;  // map pixel of the world's north-west corner
    int X0 = 0, X1 = -1, Y0 = 0, Y1 = -1;
};

// Column numbers are left unwrapped, since the world repeats sideways: they may be negative or
// reach Count and beyond. Rows stop at the poles, and a view wholly beyond one gives an empty row
// range, so the loops simply do not run.
TTileGrid GridFor(const TECMapView& aView, int aTileZoom, int aRing) {
    TTileGrid grid;
    grid.TileZoom = aTileZoom;
    grid.Count = 1 << aTileZoom;
    grid.Size = WorldPixels(aView.ZoomF()) / grid.Count;
    const QPointF half(aView.Size().width() / 2.0, aView.Size().height() / 2.0);
    // The centre is a fraction of the world: with a view 800 wide, a world of 2048 pixels and
    // centre x 0.5, the west edge lies at 400 - 1024 = -624.
    grid.Origin = half - aView.CenterWorld() * WorldPixels(aView.ZoomF());
    const QRectF rect = aView.VisibleMapRect();
    // With Origin.x -300, Size 256 and a visible range of 0 to 724, the columns run from floor(300
    // / 256) = 1 to ceil(1024 / 256) - 1 = 3.
    grid.X0 = static_cast<int>(std::floor((rect.left() - grid.Origin.x()) / grid.Size)) - aRing;
    // A tile that only touches the right or bottom edge shows nothing of itself.
    grid.X1 = static_cast<int>(std::ceil((rect.right() - grid.Origin.x()) / grid.Size)) - 1 + aRing;
    grid.Y0 = std::max(0, static_cast<int>(std::floor((rect.top() - grid.Origin.y()) / grid.Size)) - aRing);
    grid.Y1 =
        std::min(grid.Count - 1,
                 static_cast<int>(std::ceil((rect.bottom() - grid.Origin.y()) / grid.Size)) - 1 + aRing);
    // A view far wider than the world (zoomed out on a wide screen) shows a few copies at most.
    if (grid.X1 - grid.X0 > 4 * grid.Count + 8)
        grid.X1 = grid.X0 + 4 * grid.Count + 8;
    return grid;
}

int WrapX(int aX, int aCount) {
    // The remainder keeps the sign of aX in C++: with 8 columns, -1 stays -1 and becomes 7, while
    // 9 becomes 1.
    const int x = aX % aCount;
    return x < 0 ? x + aCount : x;
}

// Tile edges rounded to whole pixels from the same grid, so neighbours meet without a seam.
QRect TileRect(const TTileGrid& aGrid, int aX, int aY) {
    // Widths may differ by a pixel: with Origin.x 0 and Size 100.4, tile 0 spans 0 to 100 and tile
    // 1 spans 100 to 201. Rounding the width on its own would open gaps or overlaps.
    const int left = static_cast<int>(std::lround(aGrid.Origin.x() + aX * aGrid.Size));
    const int right = static_cast<int>(std::lround(aGrid.Origin.x() + (aX + 1) * aGrid.Size));
    const int top = static_cast<int>(std::lround(aGrid.Origin.y() + aY * aGrid.Size));
    const int bottom = static_cast<int>(std::lround(aGrid.Origin.y() + (aY + 1) * aGrid.Size));
    return QRect(left, top, right - left, bottom - top);
}

void DrawPart(QPainter& aPainter, const QRectF& aTarget, const QImage& aImage, int aLevels, int aX, int aY) {
    // The part of an ancestor aLevels up that covers tile (aX, aY).
    const int parts = 1 << aLevels;
    const double w = static_cast<double>(aImage.width()) / parts,
                 h = static_cast<double>(aImage.height()) / parts;
    // The low aLevels bits of the tile number give its place inside the ancestor: two levels up, a
    // 256-pixel image has 4 parts of 64, and column 13 takes part 13 & 3 = 1, starting at pixel
    // 64.
    const QRectF source((aX & (parts - 1)) * w, (aY & (parts - 1)) * h, w, h);
    aPainter.drawImage(aTarget, aImage, source);
}

// Tile (5, 3) has the children (10, 6), (11, 6), (10, 7) and (11, 7) one zoom deeper. A child
// missing from memory is searched for its own children until aDepth runs out. True means that
// something was drawn, not that the whole target is covered.
bool DrawChildren(QPainter& aPainter, TMemoryTileCache& aMemory, int aLayer, const QRectF& aTarget, int aZ,
                  int aX, int aY, int aDepth, int aMaxZoom) {
    if (aDepth == 0 || aZ + 1 > aMaxZoom)
        return false;
    bool any = false;
    const double w = aTarget.width() / 2.0, h = aTarget.height() / 2.0;
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const QRectF quarter(aTarget.left() + dx * w, aTarget.top() + dy * h, w, h);
            const TTileKey child{aLayer, aZ + 1, aX * 2 + dx, aY * 2 + dy};
            QImage image;
            if (aMemory.Find(child, image)) {
                aPainter.drawImage(quarter, image);
                any = true;
            } else if (DrawChildren(aPainter, aMemory, aLayer, quarter, aZ + 1, child.X, child.Y, aDepth - 1,
                                    aMaxZoom)) {
                any = true;
            }
        }
    return any;
}

} // namespace

void PaintTileLayer(QPainter& aPainter, const TECMapView& aView, TMemoryTileCache& aMemory,
                    const TTileLayerPaint& aLayer) {
    int tileZoom = 0;
    // Having an error tile also decides what happens below MinZoom: such a layer is clamped to its
    // lowest level, one without is not drawn at all.
    if (!TileZoomFor(aView.ZoomF(), aLayer.MinZoom, aLayer.MaxZoom, aLayer.ErrorTile != nullptr, tileZoom))
        return;
    const TTileGrid grid = GridFor(aView, tileZoom, 0);
    aPainter.save();
    if (aLayer.Background) {
        const QRectF rect = aView.VisibleMapRect();
        const double top = grid.Origin.y(), bottom = grid.Origin.y() + grid.Count * grid.Size;
        if (rect.top() < top)
            aPainter.fillRect(QRectF(rect.left(), rect.top(), rect.width(), top - rect.top()),
                              *aLayer.Background);
        if (rect.bottom() > bottom)
            aPainter.fillRect(QRectF(rect.left(), bottom, rect.width(), rect.bottom() - bottom),
                              *aLayer.Background);
    }
    // Set after the bands beyond the poles are filled, so the layer's opacity applies to the tile
    // squares but not to those bands.
    aPainter.setOpacity(aPainter.opacity() * aLayer.Opacity);
    // At natural size and unturned, image pixels fall on screen pixels one to one, so smoothing
    // would cost time and gain nothing.
    const bool exact = std::abs(grid.Size - cTileSize) < 1e-9 && aView.RotationAngle() == 0;
    aPainter.setRenderHint(QPainter::SmoothPixmapTransform, aLayer.Smooth && !exact);
    auto fill = [&](const QRect& aTarget) {
        if (aLayer.Background)
            aPainter.fillRect(aTarget, *aLayer.Background);
    };
    for (int y = grid.Y0; y <= grid.Y1; ++y)
        for (int x = grid.X0; x <= grid.X1; ++x) {
            const QRect target = TileRect(grid, x, y);
            if (!aLayer.Area.isEmpty() && !target.intersects(aLayer.Area))
                continue;
            // Looked up by the unwrapped x, because two copies of one tile across 180° are
            // separate squares and just one of them may be drawn.
            if (aLayer.Skip && aLayer.Skip->count(TilePosition(x, y)))
                continue;
            const int wx = WrapX(x, grid.Count);
            const TTileKey key{aLayer.Layer, tileZoom, wx, y};
            QImage image;
            if (aMemory.Find(key, image)) {
                if (image.hasAlphaChannel())
                    fill(target);
                aPainter.drawImage(target, image);
                continue;
            }
            // Asked only after the cache misses, so a picture in memory wins over any mark.
            // tmFailed without an error tile goes on to the parents below, like a tile on its way.
            const TTileMark mark = aLayer.MarkOf ? aLayer.MarkOf(key) : TTileMark::tmNone;
            if (mark == TTileMark::tmNoTile) {
                // No chart here: a plain field, not a stretched parent and not an error.
                fill(target);
                continue;
            }
            if (aLayer.ErrorTile && mark == TTileMark::tmFailed) {
                aPainter.drawImage(target, *aLayer.ErrorTile);
                continue;
            }
            bool drawn = false;
            // Nearest parent first, as it is the sharpest. Column 13, row 6 tries (6, 3), then (3,
            // 1); six levels up a 256-pixel image gives only 4 × 4 pixels to the square. The
            // tileZoom bound keeps the parent's zoom from going negative.
            for (int up = 1; up <= 6 && up <= tileZoom && !drawn; ++up) {
                const TTileKey parent{aLayer.Layer, tileZoom - up, wx >> up, y >> up};
                if (aMemory.Find(parent, image)) {
                    if (image.hasAlphaChannel())
                        fill(target);
                    DrawPart(aPainter, target, image, up, wx, y);
                    drawn = true;
                }
            }
            if (!drawn) {
                // The fill comes first because the children may cover only some of the quarters.
                fill(target);
                DrawChildren(aPainter, aMemory, aLayer.Layer, target, tileZoom, wx, y, 2, aLayer.MaxZoom);
            }
        }
    aPainter.restore();
}

void TComposedTiles::Paint(QPainter& aPainter, const TECMapView& aView, TMemoryTileCache& aMemory,
                           const TTileLayerPaint& aBase, const std::vector<TTileLayerPaint>& aOverlays,
                           std::unordered_set<qint64>& aDrawn) {
    ++fPaint;
    int tileZoom = 0;
    // The base is clamped below its minimum but overlays are not, so an overlay out of its zoom
    // range also turns composing off for this frame.
    bool composable = TileZoomFor(aView.ZoomF(), aBase.MinZoom, aBase.MaxZoom, true, tileZoom);
    std::vector<std::pair<int, double>> stamp;
    for (const TTileLayerPaint& overlay : aOverlays) {
        int overlayZoom = 0;
        if (!TileZoomFor(aView.ZoomF(), overlay.MinZoom, overlay.MaxZoom, false, overlayZoom) ||
            overlayZoom != tileZoom)
            composable = false; // drawn layer by layer, each at its own tile zoom
        stamp.emplace_back(overlay.Layer, overlay.Opacity);
    }
    // Layer numbers, their order and opacities are baked into the blended pixels, so a change in
    // any of them drops every square. A changed tile picture does not show here; Forget is for
    // that.
    if (stamp != fStamp || aBase.Layer != fBaseLayer) {
        fEntries.clear();
        fStamp = std::move(stamp);
        fBaseLayer = aBase.Layer;
    }
    if (composable) {
        const TTileGrid grid = GridFor(aView, tileZoom, 0);
        aPainter.save();
        const bool exact = std::abs(grid.Size - cTileSize) < 1e-9 && aView.RotationAngle() == 0;
        aPainter.setRenderHint(QPainter::SmoothPixmapTransform, aBase.Smooth && !exact);
        for (int y = grid.Y0; y <= grid.Y1; ++y)
            for (int x = grid.X0; x <= grid.X1; ++x) {
                const int wx = WrapX(x, grid.Count);
                const TTileKey square{0, tileZoom, wx, y};
                auto it = fEntries.find(square);
                if (it == fEntries.end()) {
                    QImage base;
                    // A base tile with transparency needs the background under it, which
                    // PaintTileLayer fills in; converted to RGB32 it would lose its alpha.
                    if (!aMemory.Find({aBase.Layer, tileZoom, wx, y}, base) || base.hasAlphaChannel())
                        continue;
                    // Without overlays the square is the base tile itself: it shares the tile's
                    // pixels instead of copying them, which a cold frame would do for every tile.
                    QImage composed = base.convertToFormat(QImage::Format_RGB32);
                    if (!aOverlays.empty()) {
                        std::vector<QImage> images;
                        images.reserve(aOverlays.size());
                        for (const TTileLayerPaint& overlay : aOverlays) {
                            QImage image;
                            if (!aMemory.Find({overlay.Layer, tileZoom, wx, y}, image))
                                break;
                            images.push_back(std::move(image));
                        }
                        if (images.size() < aOverlays.size())
                            continue; // an overlay tile is still on its way: no copy made for nothing
                        QPainter painter(&composed); // detaches: the blend is the square's own
                        for (std::size_t i = 0; i < images.size(); ++i) {
                            painter.setOpacity(aOverlays[i].Opacity);
                            painter.drawImage(composed.rect(), images[i]);
                        }
                    }
                    it = fEntries.emplace(square, TEntry{std::move(composed), 0}).first;
                }
                // Marked before the Area test, so repainting a small part of the control does not
                // drop the squares outside it in the sweep below. A frame that cannot be composed
                // marks nothing and so empties the store.
                it->second.Used = fPaint;
                const QRect target = TileRect(grid, x, y);
                if (aBase.Area.isEmpty() || target.intersects(aBase.Area))
                    aPainter.drawImage(target, it->second.Image);
                aDrawn.insert(TilePosition(x, y));
            }
        aPainter.restore();
    }
    // Only what this frame showed is kept.
    for (auto it = fEntries.begin(); it != fEntries.end();)
        it = it->second.Used == fPaint ? std::next(it) : fEntries.erase(it);
}

// Takes the wrapped column, as the squares are stored. No layer is needed, since one square blends
// them all; without this call a kept square would go on showing the old blend, as memory is not
// asked again.
void TComposedTiles::Forget(int aZ, int aX, int aY) {
    fEntries.erase(TTileKey{0, aZ, aX, aY});
}

void TComposedTiles::Clear() {
    fEntries.clear();
}

QRect TileScreenRect(const TECMapView& aView, const TTileKey& aKey) {
    if (aKey.Z < 0 || aKey.Z > 30)
        return {};
    const TTileGrid grid = GridFor(aView, aKey.Z, 0);
    QRect rect;
    if (aKey.Y < grid.Y0 || aKey.Y > grid.Y1)
        return rect;
    // The union is one rectangle, so with two copies in view it also covers everything between
    // them.
    for (int x = grid.X0; x <= grid.X1; ++x)
        if (WrapX(x, grid.Count) == aKey.X)
            rect |= TileRect(grid, x, aKey.Y).adjusted(-2, -2, 2, 2);
    return rect;
}

// aTileZoom must lie in 0 to 30, as TileZoomFor delivers it; it is not checked here.
std::vector<TTileKey> VisibleTiles(const TECMapView& aView, int aLayer, int aTileZoom, int aRing) {
    const TTileGrid grid = GridFor(aView, aTileZoom, aRing);
    const QPointF half(aView.Size().width() / 2.0, aView.Size().height() / 2.0);
    struct TCandidate {
        double Distance;
        TTileKey Key;
    };
    std::vector<TCandidate> candidates;
    std::unordered_set<TTileKey, TTileKeyHash> seen;
    for (int y = grid.Y0; y <= grid.Y1; ++y)
        for (int x = grid.X0; x <= grid.X1; ++x) {
            const TTileKey key{aLayer, aTileZoom, WrapX(x, grid.Count), y};
            const QPointF centre = grid.Origin + QPointF((x + 0.5) * grid.Size, (y + 0.5) * grid.Size);
            const double distance = std::hypot(centre.x() - half.x(), centre.y() - half.y());
            if (seen.insert(key).second) {
                candidates.push_back({distance, key});
            } else {
                // A tile seen in several copies ranks by its nearest one: at zoom 0, columns -1, 0
                // and 1 all wrap to 0, and with 256-pixel tiles and the world centred their
                // distances 256, 0 and 256 leave 0.
                for (TCandidate& c : candidates)
                    if (c.Key == key && distance < c.Distance)
                        c.Distance = distance;
            }
        }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const TCandidate& a, const TCandidate& b) { return a.Distance < b.Distance; });
    std::vector<TTileKey> keys;
    keys.reserve(candidates.size());
    for (const TCandidate& c : candidates)
        keys.push_back(c.Key);
    return keys;
}

QImage DefaultErrorTile() {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xF2, 0xF2, 0xF2));
    QPainter painter(&tile);
    painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 2));
    // The pen is 2 wide and centred on the outline, so a rectangle from 1 to 255 paints exactly
    // the outer two pixels on each side with nothing cut off.
    painter.drawRect(QRectF(1, 1, 254, 254));
    painter.drawLine(QPointF(96, 96), QPointF(160, 160));
    painter.drawLine(QPointF(160, 96), QPointF(96, 160));
    return tile;
}
