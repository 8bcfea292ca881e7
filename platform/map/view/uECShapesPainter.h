#pragma once

// Draws shape groups onto the map's painter (map pixels, the view's turn already applied) and
// finds the shape under a map pixel. Only what is in view, in its zoom range, visible and not
// taken into a cluster is drawn, and only for those the draw hooks run. Long lines are drawn
// through a screen-space thinning (points closer than a pixel to the last drawn one are left
// out); their full point lists stay as they are.
//
// On a turned chart markers read level on the screen, turned back around their position, with
// their labels and their click boxes: all but a picture or SVG that turns with its own angle
// (the ship), the direction arrow and owner-drawn symbols (their hooks turn themselves).

#include "uECCluster.h"
#include "uECMapView.h"
#include "uECMarkerSprites.h"
#include "uECPictureCopies.h"
#include "uECPlacedIndex.h"
#include "uECShapes.h"
#include "uECThinnedLines.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QTransform>

#include <cstdint>
#include <unordered_map>
#include <vector>

// World units to map pixels for one view, without the projection's trigonometry.
struct TECPixelMapper {
    explicit TECPixelMapper(const TECMapView& aView);
    QPointF operator()(double aWorldX, double aWorldY) const {
        double du = aWorldX - CentreX;
        du -= std::floor(du + 0.5);
        return {HalfW + du * Scale, HalfH + (aWorldY - CentreY) * Scale};
    }
    double CentreX, CentreY, Scale, HalfW, HalfH;
};

struct TECShapeHit {
    TECShape* Shape = nullptr;
    TClusterRef Cluster;
    explicit operator bool() const { return Shape || Cluster; }
};

class QSvgRenderer;

class TECShapesPainter {
public:
    TECShapesPainter();
    ~TECShapesPainter();
    // Brings clusters up to date, then draws the group. aMoving: the view is being dragged or
    // animated (clusters honour DrawWhenMoving).
    void Paint(QPainter& aPainter, const TECMapView& aView, TECShapes& aGroup, bool aMoving);
    // Makes ready what the group's next paint at aZoom needs (its clusters, its drawing order,
    // where its shapes are, its marker pictures in the device's format), so the first frame
    // after a batch of shapes was added costs what any other does.
    void Prepare(TECShapes& aGroup, double aZoom);
    // The topmost clickable shape or cluster of the group at aMapPixel; with aClickableOnly off
    // the topmost shown shape, clickable or not (what the hint is shown for).
    TECShapeHit HitTest(const TECMapView& aView, TECShapes& aGroup, const QPointF& aMapPixel,
                        bool aClickableOnly = true);
    // The box a marker is drawn in (position − anchor × scale, size × scale), map pixels.
    static QRectF MarkerBox(const TECShapeMarker& aMarker, const QPointF& aPixel, double aScale);

    int DrawnMarkers() const { return fDrawnMarkers; }   // in the last paint
    int DrawnClusters() const { return fDrawnClusters; } // in the last paint
    // How many times a group's drawing order of one kind of shape was made whole (every shape
    // taken, sorted by z and placed again) instead of taken further by what was added: once
    // for a group's first shapes, and again only when its order broke or a shape before the
    // end changed.
    int WholeOrders() const { return fWholeOrders; }
    void Forget(const TECShapes* aGroup) { fOrders.erase(aGroup); }
    // The fading POIs drawn since the last clear (their pulse needs stepping).
    const std::vector<std::weak_ptr<TECShape>>& FadingDrawn() const { return fFadingDrawn; }
    void ClearFadingDrawn() { fFadingDrawn.clear(); }

private:
    // What a frame needs of a marker drawn as a plain copy of its picture, side by side with the
    // others: a paint of a large layer then reads these and not the markers themselves.
    struct TMarkerRecord {
        double Left = 0, Top = 0; // anchor × scale: the box's top left is the pixel less these
        int Picture = -1;         // in the order's Pictures; −1: the marker is drawn from itself
        int Opacity = 100;        // percent
        bool Visible = true;
    };
    // Shapes added to a group (and changes of those at the end of its lists) are taken into
    // its order, records and index by themselves: a batch costs what it adds.
    struct TOrder {
        std::uint64_t Revision = ~0ull;
        std::uint64_t Mark = 0;           // the group's Mark() when the order was made
        std::weak_ptr<int> Alive;         // the group this order was made for (addresses are reused)
        std::vector<TECShape*> Shapes[4]; // by kind, in drawing order
        bool InListOrder[4] = {};         // the drawing order is that of the list
        TECPlacedIndex Placed[2];         // where the POIs and the markers are
        // One record per marker, made again from the first marker the group told of a change
        // of since, and all when a draw hook was assigned anywhere (hooks are plain fields: see
        // TECDrawHook).
        std::vector<TMarkerRecord> Records;
        std::size_t RecordsMade = 0;               // the records that are up to date, from the first
        std::size_t PreparedUpTo = 0;              // the markers whose pictures Prepare has made ready
        std::vector<QImage> Pictures;              // the distinct pictures of the records
        std::unordered_map<qint64, int> PictureAt; // by cache key, to the index in Pictures
        std::uint64_t RecordMark = 0, RecordHooks = ~0ull;
    };
    TOrder& OrderOf(TECShapes& aGroup);
    // The order's marker records, made again where they are out of date; nullptr where this
    // group's markers cannot be drawn from records (a scale hook of the group answers per marker).
    const std::vector<TMarkerRecord>* Records(TOrder& aOrder, TECShapes& aGroup);
    // The POIs (aKind 2) or markers (3) of the order that are in aClip.
    // aClusters: the markers' clusters, whose markers are left out.
    void PaintPlaced(QPainter& aPainter, TECCanvas& aCanvas, const TECMapView& aView, TECShapes& aGroup,
                     const TOrder& aOrder, int aKind, const TECPixelMapper& aMapper, const QRectF& aClip,
                     double aGroupOpacity, const TECClusterManager* aClusters = nullptr);
    // Markers whose picture is a plain copy go on a list drawn by FlushCopies; the others
    // (and every marker with a label or a draw hook) are drawn at once, after the list.
    void PaintMarker(QPainter& aPainter, TECCanvas& aCanvas, TECShapes& aGroup, TECShapeMarker& aMarker,
                     const QPointF& aPixel, int aIndex, double aOpacity);
    // The symbols no kept picture stands in for: bitmaps, arrows, text, SVG files, and plain
    // symbols with a border drawn less than opaque.
    void PaintMarkerInPlace(QPainter& aPainter, TECCanvas& aCanvas, const TECShapeMarker& aMarker,
                            const TECMarkerLook& aLook, QSvgRenderer* aSvg, const QRectF& aBox,
                            const QPointF& aPixel, double aScale);
    void PaintPoi(QPainter& aPainter, TECCanvas& aCanvas, const TECMapView& aView, TECShapes& aGroup,
                  TECShapePOI& aPoi, const QPointF& aPixel, double aOpacity);
    void PaintLine(QPainter& aPainter, TECCanvas& aCanvas, const TECMapView& aView, TECShapeLine& aLine,
                   double aOpacity);
    void PaintCluster(QPainter& aPainter, TECCanvas& aCanvas, TECClusterManager& aManager,
                      TECCluster& aCluster, const QPointF& aPixel);
    // aUpright: the painter is already turned back to the screen at the shape (an upright
    // marker); otherwise it is in map space.
    void PaintLabel(QPainter& aPainter, const TLabelShape& aLabel, const TECShape& aShape, int aIndex,
                    const QRectF& aBox, double aMapAngle, bool aUpright);

    // The painter as the group's paint found it.
    struct TFrame {
        QTransform Device;
        QPointF Offset;             // from what the world transform gives to device pixels
        double MapAngle = 0;        // the chart's turn
        QRect Area;                 // the control, device pixels
        int RunPhase = 0;           // pixels from a 32-byte boundary of the frame to its pixel column 0
        bool Copies = false;        // upright pictures reach the device by a plain shift and copy as such
        bool MarkerLabels = false;  // the group's markers show labels at this zoom
        bool DeviceIsShift = false; // the device transform only shifts, by Shift
        QPointF Shift;
    };
    void BeginFrame(QPainter& aPainter, const TECMapView& aView);
    void FlushCopies(QPainter& aPainter);
    // A marker's picture, premultiplied, in eight copies each moved right by 0..7 pixels
    // inside a width of whole eight-pixel runs (the rest transparent): copied so that each row
    // starts on a 32-byte boundary of the frame, the painter blends whole runs of eight
    // pixels without its slower masked ends. Transparent pixels leave the frame as it is.
    // Each copy comes with its mask, so that the copies drawn over it can hide it.
    struct TPrepared {
        QImage Shifted[8];
        TECPictureMask Masks[8];
    };
    const TPrepared* Prepared(const QImage& aGraphic);
    // Queues the copy of a prepared picture of aSize whose box starts at aTopLeft (map pixels)
    // for the marker at aPixel, unless it lies wholly off the control.
    void QueueCopy(const TPrepared& aPicture, const QSize& aSize, const QPointF& aTopLeft,
                   const QPointF& aPixel, double aOpacity);

    TFrame fFrame;
    int fPainting = 0; // paints under way (a line's own shapes paint inside its group's)
    TECPictureCopies fCopies;
    std::unordered_map<qint64, TPrepared> fPrepared; // by the picture's cache key
    qint64 fLastKey = 0;
    const TPrepared* fLastPrepared = nullptr;
    std::vector<const TPrepared*> fRecordPictures; // an order's Pictures prepared, for one paint

    struct TClusterLook {
        std::uint32_t Color = 0, Border = 0, Text = 0;
        int Size = 0, FontSize = 0, BorderSize = 0, Opacity = 100, Count = 0;
        TClusterStyle Style = TClusterStyle::csEllipse;
    };
    const QImage& ClusterSprite(const TClusterLook& aLook);
    QSvgRenderer* Svg(const QString& aFileName); // nullptr when the file is no picture

    std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> fSvgs;

    std::unordered_map<const TECShapes*, TOrder> fOrders;
    std::unordered_map<std::uint64_t, QImage> fSprites; // by a hash of the look
    TECMarkerSprites fMarkerSprites;
    std::vector<int> fNear; // the shapes near the view, of the kind being drawn
    int fDrawnClusters = 0;
    int fDrawnMarkers = 0;
    int fWholeOrders = 0;
    std::vector<std::weak_ptr<TECShape>> fFadingDrawn;
    TECThinnedLines fThinned;
    // aLine's points for drawing or hit testing, under its lock: long lines from the kept
    // thinning, the others thinned now.
    void LineRuns(const TECShapeLine& aLine, const TECPixelMapper& aMapper, const QRectF& aClip,
                  std::vector<QPolygonF>& aRuns);
};

// Points thinned for drawing: consecutive points closer than aTolerance pixels to the last kept
// one are left out; runs wholly outside aClip are cut (a new polyline starts after them).
void ThinLine(const std::vector<TECLinePoint>& aPoints, const TECPixelMapper& aMapper, const QRectF& aClip,
              double aTolerance, std::vector<QPolygonF>& aRuns);
