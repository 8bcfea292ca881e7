/*
 * Draws a group of shapes on a painter and finds the shape under a point. Paint takes the group's
 * cached drawing order from OrderOf, sets up the frame in BeginFrame and draws polygons, lines,
 * POIs, markers and clusters, in that order; HitTest walks the same order backwards. Markers that
 * come down to a plain picture are queued in fCopies, and FlushCopies has to run before anything
 * is drawn directly, or the stacking changes. Queued copies point into the prepared pictures and
 * kept symbols, so those are thrown away only between frames, after a flush. Drawing a line's own
 * shapes and the draw hooks can enter Paint again, which is why frame state is saved and buffers
 * are moved out while in use.
 */
#include "uECShapesPainter.h"

#include "uECCanvas.h"
#include "uECMarkerSprites.h"
#include "uECProjection.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainterPath>
#include <QScopeGuard>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// The position tested is the shape's anchor, not its box: a marker whose anchor is up to 64 pixels
// outside the view is still drawn, for the part of it that reaches in.
constexpr double cCullMargin = 64;          // pixels around the view still drawn (anchors, labels)
constexpr double cThinTolerance = 0.75;     // pixels
constexpr double cHitSlack = 3;             // pixels beside a line that still hit it
constexpr qsizetype cSmoothVertices = 5000; // drawn points up to which lines are smoothed
constexpr std::size_t cMostPrepared = 256;  // pictures kept in the painter's format

// fromRgba keeps the alpha in the top byte; the plain QColor constructor from a QRgb would make
// the colour opaque.
QColor Argb(std::uint32_t aColor) {
    return QColor::fromRgba(aColor);
}

// CustomDashLine says only that there is a pattern; PaintLine sets the pattern itself on the pen
// of a line.
Qt::PenStyle PenStyleOf(TPenStyle aStyle) {
    switch (aStyle) {
    case TPenStyle::psSolid:
        return Qt::SolidLine;
    case TPenStyle::psDot:
        return Qt::DotLine;
    case TPenStyle::psDash:
        return Qt::DashLine;
    case TPenStyle::psDashDot:
        return Qt::DashDotLine;
    case TPenStyle::psUserStyle:
        return Qt::CustomDashLine;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle BrushStyleOf(TBrushStyle aStyle) {
    switch (aStyle) {
    case TBrushStyle::bsSolid:
        return Qt::SolidPattern;
    case TBrushStyle::bsClear:
        return Qt::NoBrush;
    case TBrushStyle::bsCross:
        return Qt::CrossPattern;
    case TBrushStyle::bsDiagCross:
        return Qt::DiagCrossPattern;
    case TBrushStyle::bsBDiagonal:
        return Qt::BDiagPattern;
    case TBrushStyle::bsHorizontal:
        return Qt::HorPattern;
    case TBrushStyle::bsFDiagonal:
        return Qt::FDiagPattern;
    case TBrushStyle::bsVertical:
        return Qt::VerPattern;
    // No picture is at hand here, so this style fills with the plain colour.
    case TBrushStyle::bsGraphic:
        return Qt::SolidPattern;
    }
    return Qt::SolidPattern;
}

// A regular or star polygon of aCorners around aCentre, the first corner straight up.
QPolygonF Corners(const QRectF& aBox, int aCorners, bool aStar) {
    QPolygonF out;
    // A star has an inner corner after each outer one: five points make ten corners, 36 degrees
    // apart, the odd ones at 0.45 of the radius.
    const int n = aStar ? aCorners * 2 : aCorners;
    for (int i = 0; i < n; ++i) {
        // With y growing downwards the corners run clockwise. A triangle in a 20 by 20 box around
        // (0, 0) gets (0, -10), (8.66, 5) and (-8.66, 5), so it does not reach the bottom of the
        // box.
        const double a = -std::numbers::pi / 2 + i * 2 * std::numbers::pi / n;
        const double r = aStar && i % 2 ? 0.45 : 1.0;
        out << QPointF(aBox.center().x() + std::cos(a) * aBox.width() / 2 * r,
                       aBox.center().y() + std::sin(a) * aBox.height() / 2 * r);
    }
    return out;
}

// Both forms point straight up, so callers turn them by an angle counted from the top of the
// screen. In a 100 by 100 box the head alone has its notch at y = 70; the full arrow has a head
// down to y = 45 and a stem from x = 32 to 68.
QPolygonF ArrowShape(const QRectF& aBox, bool aHeadOnly) {
    const double l = aBox.left(), r = aBox.right(), t = aBox.top(), b = aBox.bottom(), cx = aBox.center().x();
    const double w = aBox.width();
    if (aHeadOnly)
        return QPolygonF(
            {QPointF(cx, t), QPointF(r, b), QPointF(cx, b - aBox.height() * 0.3), QPointF(l, b)});
    const double stem = w * 0.18, headBottom = t + aBox.height() * 0.45;
    return QPolygonF({QPointF(cx, t), QPointF(r, headBottom), QPointF(cx + stem, headBottom),
                      QPointF(cx + stem, b), QPointF(cx - stem, b), QPointF(cx - stem, headBottom),
                      QPointF(l, headBottom)});
}

// Labels go by whole zoom levels: 12.7 counts as 12, so a MaxZoom of 12 holds until 13 is reached.
// The small addition keeps 11.9999999999 from counting as 11.
bool InZoom(const TLabelShape& aLabel, double aZoom) {
    const double zoom = std::floor(aZoom + 1e-9);
    return zoom >= aLabel.MinZoom && zoom <= aLabel.MaxZoom;
}

// Projects the point on the line through both ends and clamps t to the segment, so beyond an end
// the distance is to that end. A segment without length gives the distance to aA.
double SegmentDistance(const QPointF& aP, const QPointF& aA, const QPointF& aB) {
    const QPointF ab = aB - aA;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(aP - aA, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = aP - (aA + ab * t);
    return std::hypot(d.x(), d.y());
}

// Whether the marker is drawn level on the screen however the chart is turned: all but those
// with an angle of their own (a picture or SVG that turns with its angle, the direction arrow)
// and owner-drawn ones, whose hook turns what it draws itself.
bool Upright(const TECShapeMarker& aMarker, bool aPicture) {
    // A picture goes before the style: a siDirection marker that has one is judged by its Rotation
    // flag alone.
    if (aPicture)
        return !aMarker.Rotation();
    switch (aMarker.StyleIcon()) {
    case TECStyleIcon::siDirection:
    case TECStyleIcon::siOwnerDraw:
        return false;
    case TECStyleIcon::siSVG:
        return !aMarker.Rotation();
    default:
        return true;
    }
}

// An owner-drawn marker counts as having no picture even if one is set, because its hook does the
// drawing.
bool HasPicture(const TECShapeMarker& aMarker) {
    return !aMarker.Graphic().isNull() && aMarker.StyleIcon() != TECStyleIcon::siOwnerDraw;
}

} // namespace

TECShapesPainter::TECShapesPainter() = default;
TECShapesPainter::~TECShapesPainter() = default;

// Returns nullptr for an empty name and for a file that did not load; PaintMarker then falls back
// to the plain pin.
QSvgRenderer* TECShapesPainter::Svg(const QString& aFileName) {
    if (aFileName.isEmpty())
        return nullptr;
    auto found = fSvgs.find(aFileName);
    if (found == fSvgs.end()) { // read once; a file that is no picture is remembered as such
        auto renderer = std::make_unique<QSvgRenderer>(aFileName);
        if (!renderer->isValid())
            renderer.reset();
        // Emptied before the insert, so the renderer returned below is not among those deleted.
        if (fSvgs.size() > 512)
            fSvgs.clear();
        found = fSvgs.emplace(aFileName, std::move(renderer)).first;
    }
    return found->second.get();
}

// Copies the view's centre, scale and half size once, so every position of a frame comes from the
// same numbers. A world position x lands at HalfW + (x - CentreX) * Scale.
TECPixelMapper::TECPixelMapper(const TECMapView& aView)
    : CentreX(aView.CenterWorld().x()), CentreY(aView.CenterWorld().y()), Scale(WorldPixels(aView.ZoomF())),
      HalfW(aView.Size().width() / 2.0), HalfH(aView.Size().height() / 2.0) {}

// Turns a line into screen polylines in one pass: segments that cannot meet aClip split it into
// runs, and points closer than aTolerance to the last kept one are dropped. aRuns is emptied first
// and stays empty for a line of fewer than two points.
void ThinLine(const std::vector<TECLinePoint>& aPoints, const TECPixelMapper& aMapper, const QRectF& aClip,
              double aTolerance, std::vector<QPolygonF>& aRuns) {
    aRuns.clear();
    if (aPoints.empty())
        return;
    // The whole line is placed at the copy of the world nearest the view by its first point.
    const double shift = -std::floor(aPoints.front().WorldX - aMapper.CentreX + 0.5);
    const double tol2 = aTolerance * aTolerance;
    const double left = aClip.left(), right = aClip.right(), top = aClip.top(), bottom = aClip.bottom();
    // The shift is folded into the origin, so each point costs one multiplication and one addition
    // a coordinate. With the centre at 0.05 and a first point at 0.95 the shift is -1, which puts
    // that point at -0.05, just left of the centre.
    const double x0 = aMapper.HalfW + (shift - aMapper.CentreX) * aMapper.Scale;
    const double y0 = aMapper.HalfH - aMapper.CentreY * aMapper.Scale;
    QPolygonF run;
    QPointF last, previous;
    bool previousInside = false;
    for (std::size_t i = 0; i < aPoints.size(); ++i) {
        const QPointF p(x0 + aPoints[i].WorldX * aMapper.Scale, y0 + aPoints[i].WorldY * aMapper.Scale);
        const bool inside = p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom;
        // A segment with an end inside is kept without further test. The box test for the rest may
        // keep one that passes a corner of the view unseen, but drops none that crosses it.
        if (i > 0 && !inside && !previousInside) {
            // Both ends outside: the segment is drawn only if its box meets the view.
            const bool apart = std::max(p.x(), previous.x()) < left ||
                               std::min(p.x(), previous.x()) > right || std::max(p.y(), previous.y()) < top ||
                               std::min(p.y(), previous.y()) > bottom;
            if (apart) {
                if (run.size() > 1)
                    aRuns.push_back(std::move(run));
                // The run may just have been moved from; clear() brings it back to a known empty
                // state. previousInside needs no update on this path, as it is false already.
                run.clear();
                previous = p;
                continue;
            }
        }
        // A run that starts in mid-line takes the point before it as well, so the segment that
        // enters the view is drawn from its real start.
        if (run.isEmpty()) {
            if (i > 0)
                run << previous;
            run << p;
            last = p;
        } else {
            // Measured from the last kept point, not the one before, so short steps add up: with
            // points 0.3 pixels apart and a tolerance of 0.75 every third one is kept. The last
            // point of the line is kept at any distance, so that the line ends where it should.
            const QPointF d = p - last;
            if (d.x() * d.x() + d.y() * d.y() >= tol2 || i + 1 == aPoints.size()) {
                run << p;
                last = p;
            }
        }
        previous = p;
        previousInside = inside;
    }
    if (run.size() > 1)
        aRuns.push_back(std::move(run));
}

// The anchor, scaled like the size, lies on aPixel. A 16 by 16 marker anchored at (8, 16), at
// scale 2 and pixel (100, 100), fills (84, 68) to (116, 100).
QRectF TECShapesPainter::MarkerBox(const TECShapeMarker& aMarker, const QPointF& aPixel, double aScale) {
    return {aPixel.x() - aMarker.AnchorX() * aScale, aPixel.y() - aMarker.AnchorY() * aScale,
            aMarker.Width() * aScale, aMarker.Height() * aScale};
}

// Brings the cached drawing order of a group up to date and returns it. Paint and HitTest hold the
// reference while nested calls add entries for a line's own shapes, so fOrders must keep its
// entries in place as it grows.
TECShapesPainter::TOrder& TECShapesPainter::OrderOf(TECShapes& aGroup) {
    TOrder& order = fOrders[&aGroup];
    // Orders are keyed by address, and a new group may get the address of one that is gone. Two
    // tokens of which neither comes before the other share one owner; the expired test also sorts
    // out a fresh entry, whose token is empty.
    const std::weak_ptr<int> alive = aGroup.AliveToken();
    const bool same =
        !order.Alive.owner_before(alive) && !alive.owner_before(order.Alive) && !order.Alive.expired();
    if (same && order.Revision == aGroup.Revision())
        return order;
    // From where each list is taken again: only what was added or touched since, while every
    // list is drawn in its own order.
    const std::uint64_t touched = same ? aGroup.TouchedSince(order.Mark, true) : 0;
    // The kept front is found by AddedAt, which needs the shapes in list order. Once a list had to
    // be sorted by z, all four are therefore taken again from the start.
    const bool fresh =
        touched == 0 || !std::all_of(std::begin(order.InListOrder), std::end(order.InListOrder),
                                     [](bool aInOrder) { return aInOrder; });
    order.Alive = alive;
    order.Revision = aGroup.Revision();
    const TECShapeKind kinds[] = {TECShapeKind::skPolygone, TECShapeKind::skLine, TECShapeKind::skPOI,
                                  TECShapeKind::skMarker};
    const auto byZ = [](const TECShape* a, const TECShape* b) { return a->ZIndex() < b->ZIndex(); };
    for (int k = 0; k < 4; ++k) {
        std::vector<TECShape*>& shapes = order.Shapes[k];
        std::size_t kept = 0;
        // Shapes with an AddedAt below touched stay. With AddedAt values 1 to 5 and touched at 4
        // the first three are kept and the list is read again from its fourth shape.
        if (!fresh)
            kept = static_cast<std::size_t>(std::partition_point(shapes.begin(), shapes.end(),
                                                                 [touched](const TECShape* aShape) {
                                                                     return aShape->AddedAt() < touched;
                                                                 }) -
                                            shapes.begin());
        shapes.resize(kept);
        for (const auto& shape : aGroup.ListOf(kinds[k]).ReadSnapshot(static_cast<int>(kept)))
            shapes.push_back(shape.get());
        // Mostly all on one z; the kept front is in order already.
        const std::size_t checkFrom = kept > 0 ? kept - 1 : 0;
        // Starts at the last kept shape, so the step from the kept front to the first new shape is
        // compared too.
        order.InListOrder[k] =
            std::is_sorted(shapes.begin() + static_cast<std::ptrdiff_t>(checkFrom), shapes.end(), byZ);
        // The stable sort leaves shapes of equal z in list order. It may move any shape to another
        // position, so nothing is kept and the index by position below is built anew.
        if (!order.InListOrder[k]) {
            std::stable_sort(shapes.begin(), shapes.end(), byZ);
            kept = 0;
        }
        if (kept == 0 && !shapes.empty())
            ++fWholeOrders;
        // Polygons and lines have no index; Placed[0] belongs to the POIs and Placed[1] to the
        // markers. Update may be used only while the first kept positions hold the same shapes.
        if (k >= 2) {
            if (kept == 0)
                order.Placed[k - 2].Build(shapes);
            else
                order.Placed[k - 2].Update(shapes, kept);
        }
        // Records and prepared pictures go by position, so what was made past the kept front no
        // longer counts. min leaves a smaller number as it is.
        if (k == 3) {
            order.RecordsMade = std::min(order.RecordsMade, kept);
            order.PreparedUpTo = std::min(order.PreparedUpTo, kept);
        }
    }
    order.Mark = aGroup.Mark();
    return order;
}

// Clusters are refreshed before the order is taken, and drawn after all four lists so that they
// lie on top. Called again for the shapes that belong to a line, with the same view.
void TECShapesPainter::Paint(QPainter& aPainter, const TECMapView& aView, TECShapes& aGroup, bool aMoving) {
    fDrawnMarkers = 0;
    fDrawnClusters = 0;
    if (!aGroup.getVisible())
        return;
    // A count rather than a flag, because Paint nests; the guard takes it back on every way out.
    // Prepare leaves the orders alone while it is above zero.
    ++fPainting;
    const auto painted = qScopeGuard([this] { --fPainting; });
    const double zoom = aView.ZoomF();
    TECClusterManager* clusters = nullptr;
    if (aGroup.Clusterable()) {
        clusters = &aGroup.ClusterManager();
        if (!aGroup.IsUpdating()) // no rebuild while the group is being filled
            clusters->Refresh(zoom);
        // From here on a null pointer means that every marker is drawn for itself and none is
        // taken as absorbed.
        if (!clusters->ActiveAt(zoom))
            clusters = nullptr;
    }
    TOrder& order = OrderOf(aGroup);
    const TECPixelMapper mapper(aView);
    const QRectF clip = aView.VisibleMapRect().adjusted(-cCullMargin, -cCullMargin, cCullMargin, cCullMargin);
    // Opacities are percentages and multiply: a shape at 50 in a group at 50 is drawn at 0.25.
    const double groupOpacity = aGroup.Opacity() / 100.0;
    TECCanvas canvas(aPainter, aView);
    // Has to come before BeginFrame, which allows copies only on a painter with this hint set.
    aPainter.setRenderHint(QPainter::Antialiasing, true);
    BeginFrame(aPainter, aView);
    fFrame.MarkerLabels = aGroup.Markers().Labels().Visible && InZoom(aGroup.Markers().Labels(), zoom);

    const TECShapeList* lists[] = {&aGroup.Polygones(), &aGroup.Lines(), &aGroup.Pois(), &aGroup.Markers()};
    for (int k = 0; k < 4; ++k) {
        if (!aGroup.ShowsAt(*lists[k], zoom))
            continue;
        if (k >= 2) { // with clusters, the markers they did not take, then the clusters
            PaintPlaced(aPainter, canvas, aView, aGroup, order, k, mapper, clip, groupOpacity,
                        k == 3 ? clusters : nullptr);
            continue;
        }
        for (TECShape* shape : order.Shapes[k]) {
            if (!shape->Visible())
                continue;
            auto& line = static_cast<TECShapeLine&>(*shape);
            PaintLine(aPainter, canvas, aView, line, groupOpacity * shape->Opacity() / 100.0);
            if (line.HasShapes()) { // its end markers, course arrow, edit handles
                // The nested Paint resets the marker count and fills fFrame for itself; both are
                // put back, the count with the nested markers added, so the rest of this group is
                // drawn with its own frame.
                const int drawn = fDrawnMarkers;
                const TFrame frame = fFrame;
                aPainter.save();
                Paint(aPainter, aView, line.Shapes(), aMoving);
                aPainter.restore();
                fFrame = frame;
                fDrawnMarkers += drawn;
            }
        }
    }
    // The clusters stand in for markers, so they are shown at the zooms of the marker list.
    if (clusters && (clusters->DrawWhenMoving || !aMoving) && aGroup.ShowsAt(aGroup.Markers(), zoom))
        for (const TClusterRef& cluster : clusters->Clusters()) {
            const QPointF pixel = mapper(cluster->WorldX(), cluster->WorldY());
            if (clip.contains(pixel)) {
                ++fDrawnClusters;
                PaintCluster(aPainter, canvas, *clusters, *cluster, pixel);
            }
        }
}

// Draws the POIs (2) or markers (3) of an order that lie near the view. Where the frame allows
// copies, markers go by compact records, which spares reading each marker object; otherwise each
// shape is drawn from itself.
void TECShapesPainter::PaintPlaced(QPainter& aPainter, TECCanvas& aCanvas, const TECMapView& aView,
                                   TECShapes& aGroup, const TOrder& aOrder, int aKind,
                                   const TECPixelMapper& aMapper, const QRectF& aClip, double aGroupOpacity,
                                   const TECClusterManager* aClusters) {
    const std::vector<TECShape*>& shapes = aOrder.Shapes[aKind];
    const TECPlacedIndex& placed = aOrder.Placed[aKind - 2];
    const double left = aClip.left(), right = aClip.right(), top = aClip.top(), bottom = aClip.bottom();
    const double slack = 1 / aMapper.Scale;   // a pixel, for the rounding
    std::vector<int> near = std::move(fNear); // kept from paint to paint; a hook may paint again
    // The mapper's formula turned round. In a view 800 wide, with centre 0.5 and a scale of 1000,
    // the clip from -64 to 864 gives 0.035 to 0.965.
    placed.Near(aMapper.CentreX + (left - aMapper.HalfW) / aMapper.Scale - slack,
                aMapper.CentreX + (right - aMapper.HalfW) / aMapper.Scale + slack,
                aMapper.CentreY + (top - aMapper.HalfH) / aMapper.Scale - slack,
                aMapper.CentreY + (bottom - aMapper.HalfH) / aMapper.Scale + slack, near);
    // Markers copied as plain pictures are drawn from their records; the rest, and every marker
    // where this frame copies nothing (labels, a turned device), from the marker itself.
    const std::vector<TMarkerRecord>* records = aKind == 3 && fFrame.Copies && !fFrame.MarkerLabels
                                                    ? Records(const_cast<TOrder&>(aOrder), aGroup)
                                                    : nullptr;
    if (records) {
        // One slot for each distinct picture, filled on first use, so a layer that shares a
        // picture looks it up once rather than for each marker.
        fRecordPictures.assign(aOrder.Pictures.size(), nullptr);
        for (const int i : near) {
            const QPointF& world = placed.World(static_cast<std::size_t>(i));
            const QPointF pixel = aMapper(world.x(), world.y());
            // Near hands out whole cells, so the exact test is made here on the pixel.
            if (pixel.x() < left || pixel.x() > right || pixel.y() < top || pixel.y() > bottom)
                continue;
            const TMarkerRecord& record = (*records)[static_cast<std::size_t>(i)];
            // Absorbed markers are shown by their cluster; drawing them here as well would show
            // them twice.
            if (!record.Visible || (aClusters && aClusters->Absorbed(static_cast<std::size_t>(i),
                                                                     *shapes[static_cast<std::size_t>(i)])))
                continue;
            const double opacity = aGroupOpacity * record.Opacity / 100.0;
            // Not a plain copy. The position i can stand for the index because that serves labels
            // alone, and this path is not taken while labels are shown.
            if (record.Picture < 0) {
                PaintMarker(aPainter, aCanvas, aGroup,
                            static_cast<TECShapeMarker&>(*shapes[static_cast<std::size_t>(i)]), pixel, i,
                            opacity);
                // Its hooks may have painted again, and a paint may empty the prepared pictures.
                std::fill(fRecordPictures.begin(), fRecordPictures.end(), nullptr);
                continue;
            }
            ++fDrawnMarkers;
            const QImage& picture = aOrder.Pictures[static_cast<std::size_t>(record.Picture)];
            const TPrepared*& prepared = fRecordPictures[static_cast<std::size_t>(record.Picture)];
            if (!prepared)
                prepared = Prepared(picture);
            QueueCopy(*prepared, picture.size(), QPointF(pixel.x() - record.Left, pixel.y() - record.Top),
                      pixel, opacity);
        }
        // Copies still queued would otherwise end up over what is drawn next.
        FlushCopies(aPainter);
        fNear = std::move(near);
        return;
    }
    for (const int i : near) {
        const QPointF& world = placed.World(static_cast<std::size_t>(i));
        const QPointF pixel = aMapper(world.x(), world.y());
        if (pixel.x() < left || pixel.x() > right || pixel.y() < top || pixel.y() > bottom)
            continue;
        TECShape* shape = shapes[static_cast<std::size_t>(i)];
        if (aClusters && aClusters->Absorbed(static_cast<std::size_t>(i), *shape))
            continue;
        if (!shape->Visible())
            continue;
        const double opacity = aGroupOpacity * shape->Opacity() / 100.0;
        if (aKind == 2) {
            PaintPoi(aPainter, aCanvas, aView, aGroup, static_cast<TECShapePOI&>(*shape), pixel, opacity);
            continue;
        }
        auto& marker = static_cast<TECShapeMarker&>(*shape);
        // A clustered group's labels count the markers in their list.
        const int index = !aClusters || aOrder.InListOrder[3] ? i : aGroup.Markers().IndexOf(shape);
        PaintMarker(aPainter, aCanvas, aGroup, marker, pixel, index, opacity);
    }
    FlushCopies(aPainter);
    fNear = std::move(near);
}

// Takes the cheapest way that gives the marker's look: queue its picture, queue a kept picture of
// its symbol, or flush the queue and draw it in place with hooks and label.
void TECShapesPainter::PaintMarker(QPainter& aPainter, TECCanvas& aCanvas, TECShapes& aGroup,
                                   TECShapeMarker& aMarker, const QPointF& aPixel, int aIndex,
                                   double aOpacity) {
    ++fDrawnMarkers;
    const double scale = aGroup.DrawnScale(aMarker);
    QRectF box = MarkerBox(aMarker, aPixel, scale);
    const TECShapeList& list = aGroup.Markers();
    const bool label = fFrame.MarkerLabels;
    const bool picture = HasPicture(aMarker);
    // Hooks and labels draw on the painter at this very point of the order, which a marker still
    // waiting in the queue would upset.
    const bool copyable = fFrame.Copies && !label && !aMarker.OnShapeBeforeDraw && !aMarker.OnShapeAfterDraw;
    if (picture && copyable && !aMarker.Rotation()) {
        // Level on the screen, at its size: the picture lands on the nearest whole device
        // pixel, as drawn in place.
        const QImage& graphic = aMarker.Graphic();
        // A copy cannot scale, so the box must match the picture exactly; any other size goes on
        // to drawImage below.
        if (box.width() == graphic.width() && box.height() == graphic.height()) {
            QueueCopy(*Prepared(graphic), graphic.size(), box.topLeft(), aPixel, aOpacity);
            return;
        }
    }
    const bool hover = aMarker.Hover() && aMarker.EnabledHover();
    const QColor colour = Argb(hover ? aMarker.HoverColor() : aMarker.Color());
    TECStyleIcon style = aMarker.StyleIcon();
    const bool upright = Upright(aMarker, picture);
    QSvgRenderer* svg = nullptr;
    // The file is looked up only for a marker without a picture, since a picture is drawn first
    // whatever the style.
    if (!picture && style == TECStyleIcon::siSVG) {
        svg = Svg(aMarker.FileName);
        if (!svg)
            style = TECStyleIcon::si3D; // no picture in the file: the plain pin
    }
    const TECMarkerLook look{style, colour, Argb(aMarker.BorderColor()), aMarker.BorderSize()};
    // A kept picture of a plain symbol, where it gives what drawing it here gives: over one
    // symbol, a fainter copy of the picture and a fainter fill under a fainter border differ.
    const bool plain = !picture && TECMarkerSprites::IsPlain(style) &&
                       (aOpacity >= 1 || style == TECStyleIcon::siFlatNoBorder);
    if (plain && copyable) { // level on the screen, the box as it is there
        QPoint at;
        const TECPictureMask* mask = nullptr;
        // The box is moved as a whole by what the device does to the anchor pixel, so it stays
        // level on a turned chart. If nothing is found the marker is drawn in place.
        if (const QImage* image =
                fMarkerSprites.Find(look, box.translated(fFrame.Device.map(aPixel) - aPixel), at, &mask)) {
            if (fFrame.Area.intersects(QRect(at, image->size())))
                fCopies.Add({image, at, aOpacity, image->rect(), mask});
            return;
        }
    }
    // From here on the marker is drawn directly. Markers queued earlier belong under it and have
    // to be on the device first.
    FlushCopies(aPainter);
    if (aMarker.OnShapeBeforeDraw)
        aMarker.OnShapeBeforeDraw(aCanvas, box, &aMarker);
    // The chart's turn is undone about the anchor pixel, so the marker stays on its spot while it
    // stands level.
    const bool turnBack = upright && fFrame.MapAngle != 0;
    if (!picture && style == TECStyleIcon::siOwnerDraw) {
        if (aMarker.OnOwnerDraw) // on the painter as the group left it
            aMarker.OnOwnerDraw(aCanvas, box, &aMarker);
    } else {
        aPainter.save();
        if (turnBack)
            aCanvas.SetRotation(-fFrame.MapAngle, aPixel);
        // setOpacity replaces the painter's value rather than multiplying it; aOpacity already
        // holds the share of the group and of the marker.
        aPainter.setOpacity(aOpacity);
        if (!(plain && fMarkerSprites.Draw(aPainter, look, box)))
            PaintMarkerInPlace(aPainter, aCanvas, aMarker, look, svg, box, aPixel, scale);
        aPainter.restore();
    }
    if (label) {
        // The label gets its own save and turn, as the restore above has taken the marker's away;
        // turnBack then tells PaintLabel that the painter is level already.
        if (turnBack) {
            aPainter.save();
            aCanvas.SetRotation(-fFrame.MapAngle, aPixel);
        }
        PaintLabel(aPainter, list.Labels(), aMarker, aIndex, box, fFrame.MapAngle, turnBack);
        if (turnBack)
            aPainter.restore();
    }
    if (aMarker.OnShapeAfterDraw)
        aMarker.OnShapeAfterDraw(aCanvas, box, &aMarker);
}

// Queues the version of the picture that starts on a run of eight pixels, so the copy begins up to
// seven empty columns to the left of the picture itself.
void TECShapesPainter::QueueCopy(const TPrepared& aPicture, const QSize& aSize, const QPointF& aTopLeft,
                                 const QPointF& aPixel, double aOpacity) {
    // The distance from anchor to corner is kept and only the anchor goes through the device
    // transform. With the anchor at (100, 100), the corner at (92, 84) and the anchor mapped to
    // (250, 40), the copy starts at (242, 24). For a pure shift both forms give the same.
    const QPointF at =
        fFrame.DeviceIsShift ? aTopLeft + fFrame.Shift : aTopLeft + fFrame.Device.map(aPixel) - aPixel;
    const int x = qRound(at.x()), y = qRound(at.y());
    const QRect& area = fFrame.Area;
    if (x + aSize.width() <= area.left() || x > area.right() || y + aSize.height() <= area.top() ||
        y > area.bottom())
        return; // wholly off the control
    // With phase 0, x = 13 gives shift 5 and a start at 8; a picture 10 wide then takes 16
    // columns. The mask works left of zero too: x = -3 gives 5 and a start at -8.
    const int shift = (x + fFrame.RunPhase) & 7;
    // Pictures too large for a mask go in without one; they are then drawn whole and hide nothing.
    const TECPictureMask* mask = aPicture.Masks[shift].Empty() ? nullptr : &aPicture.Masks[shift];
    fCopies.Add({&aPicture.Shifted[shift], QPoint(x - shift, y), aOpacity,
                 QRect(0, 0, (aSize.width() + shift + 7) / 8 * 8, aSize.height()), mask});
}

// Brings the marker records up to date, one for each position in the drawing order. Returns
// nullptr for a group with an OnGetScale hook: the size may then differ from what a record holds,
// so markers are drawn from themselves.
const std::vector<TECShapesPainter::TMarkerRecord>* TECShapesPainter::Records(TOrder& aOrder,
                                                                              TECShapes& aGroup) {
    if (aGroup.OnGetScale)
        return nullptr;
    const std::vector<TECShape*>& shapes = aOrder.Shapes[3];
    // A record depends on its marker having no draw hooks, so any hook assigned since the last
    // call redoes them all. So does a sorted order, as the search below needs AddedAt ascending.
    if (aOrder.RecordHooks != TECDrawHook::Assignments() || !aOrder.InListOrder[3]) {
        aOrder.RecordsMade = 0;
    } else if (aOrder.RecordsMade > 0) { // those the group told of a change of since, on
        const std::uint64_t touched = aGroup.TouchedSince(aOrder.RecordMark, false);
        // All bits set stands for no change, and every record stays. Otherwise those from the
        // first touched shape on are made again; a value of 0 leaves none.
        if (touched != ~0ull)
            aOrder.RecordsMade = static_cast<std::size_t>(
                std::partition_point(
                    shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(aOrder.RecordsMade),
                    [touched](const TECShape* aShape) { return aShape->AddedAt() < touched; }) -
                shapes.begin());
    }
    aOrder.RecordHooks = TECDrawHook::Assignments();
    aOrder.RecordMark = aGroup.Mark();
    if (aOrder.RecordsMade == shapes.size() && aOrder.Records.size() == shapes.size())
        return &aOrder.Records;
    // Kept records hold positions in Pictures, so that list is emptied only when every record is
    // made anew and otherwise just grows.
    if (aOrder.RecordsMade == 0) {
        aOrder.Pictures.clear();
        aOrder.PictureAt.clear();
    }
    aOrder.PreparedUpTo = std::min(aOrder.PreparedUpTo, aOrder.RecordsMade);
    aOrder.Records.resize(shapes.size());
    qint64 lastKey = 0;
    int lastPicture = -1;
    for (std::size_t i = aOrder.RecordsMade; i < shapes.size(); ++i) {
        auto& marker = static_cast<TECShapeMarker&>(*shapes[i]);
        TMarkerRecord& record = aOrder.Records[i];
        record.Visible = marker.Visible();
        record.Opacity = marker.Opacity();
        record.Picture = -1;
        // The marker's own scale will do, as a group with a scale hook has been turned away above.
        const double scale = marker.Scale();
        record.Left = marker.AnchorX() * scale;
        record.Top = marker.AnchorY() * scale;
        // What PaintMarker copies as a plain picture, and nothing else.
        const QImage& graphic = marker.Graphic();
        // These tests mirror the ones in PaintMarker and have to change with them; a record that
        // passes here is copied without looking at its marker again.
        if (!HasPicture(marker) || marker.Rotation() || marker.OnShapeBeforeDraw || marker.OnShapeAfterDraw ||
            marker.Width() * scale != graphic.width() || marker.Height() * scale != graphic.height())
            continue;
        const qint64 key = graphic.cacheKey();
        // Images that share their data have the same cache key, so a run of markers with one
        // picture skips the lookup.
        if (key != lastKey || lastPicture < 0) { // mostly one picture shared by the layer
            const auto [found, added] =
                aOrder.PictureAt.try_emplace(key, static_cast<int>(aOrder.Pictures.size()));
            // The list holds its own reference to the shared image data, so it can be drawn
            // without going to the marker.
            if (added)
                aOrder.Pictures.push_back(graphic);
            lastPicture = found->second;
            lastKey = key;
        }
        record.Picture = lastPicture;
    }
    aOrder.RecordsMade = shapes.size();
    return &aOrder.Records;
}

// Reads from painter and view what the whole frame needs, so QueueCopy and PaintMarker need not
// ask for each marker. Call it after the render hints and transform are set, and before anything
// is queued.
void TECShapesPainter::BeginFrame(QPainter& aPainter, const TECMapView& aView) {
    // Comes first: queued copies point into the pictures that the next lines may drop, and belong
    // to the offset of the frame before.
    FlushCopies(aPainter);
    fMarkerSprites.Trim();
    // fLastPrepared points into the map, so it has to go together with the entries.
    if (fPrepared.size() > cMostPrepared) {
        fPrepared.clear();
        fLastKey = 0;
        fLastPrepared = nullptr;
    }
    fFrame.Device = aPainter.deviceTransform();
    fFrame.DeviceIsShift = fFrame.Device.type() <= QTransform::TxTranslate;
    fFrame.Shift = QPointF(fFrame.Device.dx(), fFrame.Device.dy());
    // What the device adds to the world transform, taken at the origin; Flush needs it to place
    // copies given in device pixels.
    fFrame.Offset = fFrame.Device.map(QPointF(0, 0)) - aPainter.worldTransform().map(QPointF(0, 0));
    fFrame.MapAngle = aView.RotationAngle();
    // Where the frame's rows start, for copies that begin on 32-byte boundaries; a frame whose
    // rows do not all start alike (or that is no image) gets the copies as they come.
    fFrame.RunPhase = 0;
    const QPaintDevice* device = aPainter.paintEngine() ? aPainter.paintEngine()->paintDevice() : nullptr;
    if (device && device->devType() == QInternal::Image) {
        const auto* frame = static_cast<const QImage*>(device);
        // Rows of a multiple of 32 bytes all start alike. A first row 16 bytes past a boundary
        // gives phase 4, so x = 4 is where the next run of eight pixels begins.
        if (frame->depth() == 32 && frame->bytesPerLine() % 32 == 0)
            fFrame.RunPhase = static_cast<int>(reinterpret_cast<quintptr>(frame->constBits()) / 4 % 8);
    }
    fFrame.Area = QRect(QPoint(qRound(fFrame.Offset.x()), qRound(fFrame.Offset.y())), aView.Size().toSize());
    // Turned back by the chart's turn, a box must reach the device unturned and unscaled.
    const QTransform upright = QTransform().rotate(-fFrame.MapAngle) * fFrame.Device;
    // A device scaled by 2 fails the first test, as its pictures would need scaling. The others
    // keep copies to painters whose mode and hints match what a copy does: plain source-over
    // without smooth scaling.
    fFrame.Copies = upright.type() <= QTransform::TxTranslate &&
                    aPainter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                    aPainter.testRenderHint(QPainter::Antialiasing) &&
                    !aPainter.testRenderHint(QPainter::SmoothPixmapTransform);
}

void TECShapesPainter::FlushCopies(QPainter& aPainter) {
    fCopies.Flush(aPainter, fFrame.Offset);
}

// Converts a picture once and keeps it in eight versions, each moved one column further right, so
// that QueueCopy finds one for any start within a run of eight pixels.
const TECShapesPainter::TPrepared* TECShapesPainter::Prepared(const QImage& aGraphic) {
    // One picture object for all the markers that share it: the copies then read one image
    // header the processor keeps at hand, not one in each marker.
    const qint64 key = aGraphic.cacheKey();
    if (key == fLastKey && fLastPrepared)
        return fLastPrepared;
    auto found = fPrepared.find(key);
    if (found == fPrepared.end()) {
        const QImage picture = aGraphic.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        TPrepared prepared;
        for (int shift = 0; shift < 8; ++shift) {
            QImage& moved = prepared.Shifted[shift];
            // The width covers picture and shift in whole runs of eight: 10 columns at shift 0
            // take 16, at shift 7 they take 24.
            moved = QImage((picture.width() + shift + 7) / 8 * 8, picture.height(),
                           QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds arbitrary memory, and the columns beside the picture must be
            // transparent because they are copied as well.
            moved.fill(0);
            // Row by row, since the two images may have rows of different length.
            for (int y = 0; y < picture.height(); ++y)
                std::memcpy(reinterpret_cast<QRgb*>(moved.scanLine(y)) + shift, picture.constScanLine(y),
                            static_cast<std::size_t>(picture.width()) * sizeof(QRgb));
            // The limit of 64 columns applies to the widened version: a picture 60 wide has a mask
            // up to shift 4, but takes 72 columns at shift 5 and has none there.
            prepared.Masks[shift].Make(moved);
        }
        found = fPrepared.emplace(key, std::move(prepared)).first;
    }
    fLastKey = key;
    // This pointer, those in fRecordPictures and the queued copies all lead into the map, so
    // fPrepared must not move its entries when it grows.
    fLastPrepared = &found->second;
    return fLastPrepared;
}

// Does ahead of a paint what the first paint would have to do: refresh clusters, order and
// records, and convert the markers' pictures. Paint also works without it, since each step is made
// on demand.
void TECShapesPainter::Prepare(TECShapes& aGroup, double aZoom) {
    if (fPainting > 0) // a draw hook's bracket: the order being drawn stays as it is
        return;
    if (aGroup.Clusterable() && !aGroup.IsUpdating())
        aGroup.ClusterManager().Refresh(aZoom);
    TOrder& order = OrderOf(aGroup);
    const std::vector<TMarkerRecord>* records = Records(order, aGroup);
    if (records)
        for (const QImage& picture : order.Pictures)
            Prepared(picture);
    // Goes on from where the last call stopped. Markers with a recorded picture are covered by the
    // loop above, so only those drawn from themselves are looked at.
    for (std::size_t i = order.PreparedUpTo; i < order.Shapes[3].size(); ++i) {
        if (records && (*records)[i].Picture >= 0)
            continue;
        const auto& marker = static_cast<const TECShapeMarker&>(*order.Shapes[3][i]);
        if (HasPicture(marker))
            Prepared(marker.Graphic());
    }
    order.PreparedUpTo = order.Shapes[3].size();
}

// Draws the marker's picture or symbol directly. It may leave the painter turned and with another
// pen, brush and font; PaintMarker saves and restores around it.
void TECShapesPainter::PaintMarkerInPlace(QPainter& aPainter, TECCanvas& aCanvas,
                                          const TECShapeMarker& aMarker, const TECMarkerLook& aLook,
                                          QSvgRenderer* aSvg, const QRectF& aBox, const QPointF& aPixel,
                                          double aScale) {
    if (!aMarker.Graphic().isNull()) {
        if (aMarker.Rotation() && aMarker.Angle() != 0)
            aCanvas.SetRotation(aMarker.Angle(), aPixel);
        aPainter.drawImage(aBox, aMarker.Graphic());
        return;
    }
    switch (aLook.Style) {
    // The arrow turns by its angle whether or not the Rotation flag is set, unlike pictures and
    // SVGs.
    case TECStyleIcon::siDirection:
        aCanvas.SetRotation(aMarker.Angle(), aPixel);
        aPainter.setPen(QPen(aLook.Border, std::max(1, aLook.BorderSize)));
        aPainter.setBrush(aLook.Fill);
        aPainter.drawPolygon(ArrowShape(aBox, true));
        break;
    case TECStyleIcon::siText: {
        QFont font = aPainter.font();
        if (!aMarker.FontFamily.isEmpty())
            font.setFamily(aMarker.FontFamily);
        // Qt refuses point sizes of zero or less, so a small scale stops at 1.
        font.setPointSizeF(std::max(1.0, aMarker.FontSize * aScale));
        font.setBold(aMarker.FontBold);
        font.setItalic(aMarker.FontItalic);
        aPainter.setFont(font);
        aPainter.setPen(QPen(aLook.Border, std::max(1, aLook.BorderSize)));
        aPainter.setBrush(aLook.Fill);
        aPainter.drawRect(aBox);
        aPainter.setPen(Qt::black);
        const QString text = aMarker.Description().isEmpty() ? aMarker.Name() : aMarker.Description();
        aPainter.drawText(aBox, Qt::AlignCenter, text);
        break;
    }
    case TECStyleIcon::siSVG:
        if (aSvg) {
            if (aMarker.Rotation() && aMarker.Angle() != 0)
                aCanvas.SetRotation(aMarker.Angle(), aPixel);
            aSvg->render(&aPainter, aBox);
        }
        break;
    default:
        DrawPlainMarker(aPainter, aLook, aBox);
        break;
    }
}

// Works out the box in pixels, centred on aPixel, then draws the form turned by the POI's angle.
// The before hook runs ahead of the turn and opacity, the label and the after hook once both are
// undone.
void TECShapesPainter::PaintPoi(QPainter& aPainter, TECCanvas& aCanvas, const TECMapView& aView,
                                TECShapes& aGroup, TECShapePOI& aPoi, const QPointF& aPixel,
                                double aOpacity) {
    double w = aPoi.Width(), h = aPoi.Height();
    if (!aPoi.UnitPixel()) { // metres to pixels at the POI's latitude
        // The map stretches with latitude, so a metre takes more pixels away from the equator: at
        // 60 degrees the cosine is 0.5 and a POI of 100 metres is drawn twice as wide as on the
        // equator.
        const double metresPerPixel = std::cos(aPoi.Latitude() * std::numbers::pi / 180) * std::numbers::pi *
                                      cEarthDiameterKm * 1000 / WorldPixels(aView.ZoomF());
        w /= metresPerPixel;
        h /= metresPerPixel;
    }
    w *= aPoi.Scale();
    h *= aPoi.Scale();
    // Comes after unit and scale, as the pulse replaces the size altogether; its opacity
    // multiplies the one passed in.
    if (aPoi.Fading()) { // the pulse: its own size in pixels, fading out as it grows
        w = h = aPoi.FadeSize();
        aOpacity *= aPoi.FadeOpacity();
        fFadingDrawn.push_back(aPoi.WeakRef());
    }
    QRectF box(aPixel.x() - w / 2, aPixel.y() - h / 2, w, h);
    if (aPoi.OnShapeBeforeDraw)
        aPoi.OnShapeBeforeDraw(aCanvas, box, &aPoi);
    const bool hover = aPoi.Hover() && aPoi.EnabledHover();
    aPainter.save();
    aPainter.setOpacity(aOpacity);
    if (aPoi.Angle() != 0 && aPoi.POIShape() != TPOIShape::poiOwnerDraw)
        aCanvas.SetRotation(aPoi.Angle(), aPixel);
    QPen pen(Argb(hover ? aPoi.HoverBorderColor() : aPoi.BorderColor()), aPoi.BorderSize(),
             PenStyleOf(aPoi.PenStyle()));
    // A pen of width 0 still draws a line one pixel wide in Qt, so no border needs NoPen.
    if (aPoi.BorderSize() <= 0)
        pen = Qt::NoPen;
    aPainter.setPen(pen);
    aPainter.setBrush(Argb(hover ? aPoi.HoverColor() : aPoi.Color()));
    switch (aPoi.POIShape()) {
    case TPOIShape::poiEllipse: {
        // Edit handles come by the thousand: a kept picture of the disc where it gives the
        // pixels drawing it here gives (see PaintMarker for the faint border).
        const bool border = aPoi.BorderSize() > 0;
        const TECMarkerLook look{border ? TECStyleIcon::siFlat : TECStyleIcon::siFlatNoBorder,
                                 aPainter.brush().color(), pen.color(), aPoi.BorderSize()};
        const bool plain = !border || (aPoi.PenStyle() == TPenStyle::psSolid && aOpacity >= 1);
        if (!(plain && fMarkerSprites.Draw(aPainter, look, box)))
            aPainter.drawEllipse(box);
        break;
    }
    case TPOIShape::poiStar:
        aPainter.drawPolygon(Corners(box, 5, true));
        break;
    case TPOIShape::poiRect:
        aPainter.drawRect(box);
        break;
    case TPOIShape::poiTriangle:
        aPainter.drawPolygon(Corners(box, 3, false));
        break;
    case TPOIShape::poiHexagon:
        aPainter.drawPolygon(Corners(box, 6, false));
        break;
    case TPOIShape::poiDiamond:
        aPainter.drawPolygon(Corners(box, 4, false));
        break;
    case TPOIShape::poiText: {
        QFont font = aPainter.font();
        if (!aPoi.FontFamily.isEmpty())
            font.setFamily(aPoi.FontFamily);
        font.setPointSize(std::max(1, aPoi.FontSize));
        font.setBold(aPoi.FontBold);
        font.setItalic(aPoi.FontItalic);
        aPainter.setFont(font);
        aPainter.setPen(Argb(aPoi.Color()));
        // The box only centres the text; TextDontClip lets a text larger than the POI show in
        // full.
        aPainter.drawText(box, Qt::AlignCenter | Qt::TextDontClip, aPoi.Text);
        break;
    }
    case TPOIShape::poiArrow:
        aPainter.drawPolygon(ArrowShape(box, false));
        break;
    case TPOIShape::poiArrowHead:
        aPainter.drawPolygon(ArrowShape(box, true));
        break;
    case TPOIShape::poiCross:
    case TPOIShape::poiDiagCross: {
        // The strokes take the fill colour, hover included, and a sixth of the width: 5 pixels at
        // a width of 30, but no less than 2.
        QPen stroke(aPainter.brush().color(), std::max(2.0, w / 6));
        aPainter.setPen(stroke);
        if (aPoi.POIShape() == TPOIShape::poiCross) {
            aPainter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
            aPainter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
        } else {
            aPainter.drawLine(box.topLeft(), box.bottomRight());
            aPainter.drawLine(box.topRight(), box.bottomLeft());
        }
        break;
    }
    case TPOIShape::poiDirectionSign: {
        // A disc with a pointer along the angle.
        aPainter.drawEllipse(box.adjusted(w / 4, h / 4, -w / 4, -h / 4));
        // The disc takes the middle half of the box, so the pointer, a quarter of the height tall
        // and a third of the width wide, stands with its base at the top of the disc.
        aPainter.drawPolygon(QPolygonF({QPointF(box.center().x(), box.top()),
                                        QPointF(box.center().x() + w / 6, box.top() + h / 4),
                                        QPointF(box.center().x() - w / 6, box.top() + h / 4)}));
        break;
    }
    case TPOIShape::poiOwnerDraw:
        // The hook gets the painter without this POI's opacity, pen and brush. The save after it
        // pairs with the restore that follows the switch.
        aPainter.restore();
        if (aPoi.OnOwnerDraw)
            aPoi.OnOwnerDraw(aCanvas, box, &aPoi);
        aPainter.save();
        break;
    case TPOIShape::PoiNone:
        break;
    }
    aPainter.restore();
    const TECShapeList& list = aGroup.Pois();
    if (list.Labels().Visible && InZoom(list.Labels(), aCanvas.View().ZoomF()))
        PaintLabel(aPainter, list.Labels(), aPoi, list.IndexOf(&aPoi), box, aCanvas.RotationAngle(), false);
    if (aPoi.OnShapeAfterDraw)
        aPoi.OnShapeAfterDraw(aCanvas, box, &aPoi);
}

// Takes the points as screen runs under the line's lock and draws them after letting go. A line
// that is locked, not ready or out of view returns early, and its after hook is not called.
void TECShapesPainter::PaintLine(QPainter& aPainter, TECCanvas& aCanvas, const TECMapView& aView,
                                 TECShapeLine& aLine, double aOpacity) {
    if (!aLine.TryLock()) // the routing thread rebuilds it: skipped this once
        return;
    std::vector<QPolygonF> runs;
    const bool ready = aLine.Ready();
    const bool polygon = aLine.Kind() == TECShapeKind::skPolygone;
    if (ready) {
        const QRectF clip =
            aView.VisibleMapRect().adjusted(-cCullMargin, -cCullMargin, cCullMargin, cCullMargin);
        // A ring is not cut: the fill needs all of it.
        LineRuns(aLine, TECPixelMapper(aView), polygon ? QRectF(-1e9, -1e9, 2e9, 2e9) : clip, runs);
    }
    // runs is a copy of its own, so the lock is not held during the slow part.
    aLine.Unlock();
    if (runs.empty())
        return;
    const bool hover = aLine.Hover() && aLine.EnabledHover();
    aPainter.save();
    aPainter.setOpacity(aOpacity);
    if (polygon) {
        QColor fill = Argb(aLine.FillColor);
        // FillOpacity comes on top of the alpha in the colour: 50 over an alpha of one half leaves
        // a quarter.
        fill.setAlphaF(fill.alphaF() * std::clamp(aLine.FillOpacity, 0, 100) / 100.0);
        QBrush brush(fill, BrushStyleOf(aLine.BrushStyle));
        QPen pen(Argb(hover ? aLine.HoverBorderColor() : aLine.BorderColor()), aLine.BorderSize(),
                 PenStyleOf(aLine.PenStyle()));
        if (aLine.BorderSize() <= 0)
            pen = Qt::NoPen;
        aPainter.setPen(pen);
        aPainter.setBrush(brush);
        // The first run is taken as the whole ring, and drawPolygon closes it. It fills by the
        // odd-even rule, the one HitTest uses, so a hole in the fill is a hole for the mouse as
        // well.
        aPainter.drawPolygon(runs.front());
    } else {
        QPen pen(Argb(hover ? aLine.HoverColor() : aLine.Color()), std::max(1, aLine.Weight()),
                 PenStyleOf(aLine.PenStyle()));
        if (aLine.PenStyle() == TPenStyle::psUserStyle) {
            // Qt wants dashes and gaps in pairs, so an odd list repeats its last entry: 5, 3, 2
            // becomes 5, 3, 2, 2. An empty one gets a dash of 4 and a gap of 2, in pen widths.
            QList<qreal> pattern(aLine.DashPattern.begin(), aLine.DashPattern.end());
            if (pattern.size() % 2)
                pattern.append(pattern.last());
            if (pattern.isEmpty())
                pattern = {4, 2};
            pen.setDashPattern(pattern);
        }
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
        // Counted over all runs, after thinning and clipping, so a long track is smoothed again
        // once few of its points are in view.
        qsizetype vertices = 0;
        for (const QPolygonF& run : runs)
            vertices += run.size();
        if (vertices > cSmoothVertices) { // a long track: drawn without smoothing to stay in the frame
            // The restore at the end brings smoothing back for the next shape.
            aPainter.setRenderHint(QPainter::Antialiasing, false);
            // Round joins cost a curve at every point; at a pixel apart they look the same.
            pen.setJoinStyle(Qt::BevelJoin);
        }
        aPainter.setPen(pen);
        aPainter.setBrush(Qt::NoBrush);
        // Qt strokes one long polyline as one path, which gets slow for tracks that cross
        // themselves; solid lines go in pieces that share their end points. Patterns stay whole
        // so the dashes run on.
        constexpr int cPiece = 128;
        for (const QPolygonF& run : runs) {
            if (pen.style() != Qt::SolidLine || run.size() <= cPiece) {
                aPainter.drawPolyline(run);
                continue;
            }
            // A run of 300 points goes out as points 0 to 128, 128 to 256 and 256 to 299; without
            // the shared point there would be a gap between pieces.
            for (qsizetype from = 0; from + 1 < run.size(); from += cPiece)
                aPainter.drawPolyline(run.constData() + from,
                                      static_cast<int>(std::min<qsizetype>(cPiece + 1, run.size() - from)));
        }
        if (aLine.ShowDirection) { // an arrow head every 100 pixels along the line
            aPainter.setPen(Qt::NoPen);
            aPainter.setBrush(pen.color());
            const double size = 4 + aLine.Weight() * 1.5;
            for (const QPolygonF& run : runs) {
                // along is the way left to the next arrow and is carried over the corners. On a
                // first segment of 120 pixels the arrow sits at 50 and the next comes 30 pixels
                // into the following one. A segment without length is passed over, which also
                // avoids a division by zero.
                double along = 50;
                for (int i = 1; i < run.size(); ++i) {
                    const QPointF d = run[i] - run[i - 1];
                    const double len = std::hypot(d.x(), d.y());
                    while (len > 0 && along <= len) {
                        const QPointF at = run[i - 1] + d * (along / len);
                        // The head is drawn pointing up and atan2 gives 0 for a line to the right,
                        // hence the quarter turn.
                        const double angle = std::atan2(d.y(), d.x()) * 180 / std::numbers::pi + 90;
                        aPainter.save();
                        aCanvas.SetRotation(angle, at);
                        aPainter.drawPolygon(
                            QPolygonF({at + QPointF(0, -size), at + QPointF(size * 0.7, size * 0.6),
                                       at + QPointF(-size * 0.7, size * 0.6)}));
                        aPainter.restore();
                        along += 100;
                    }
                    along -= len;
                }
            }
        }
    }
    aPainter.restore();
    if (aLine.OnShapeAfterDraw) {
        QRectF box = runs.front().boundingRect();
        aLine.OnShapeAfterDraw(aCanvas, box, &aLine);
    }
}

// The caller must hold the line's lock, as PaintLine and HitTest do. Long lines go through
// fThinned, short ones are thinned afresh each time.
void TECShapesPainter::LineRuns(const TECShapeLine& aLine, const TECPixelMapper& aMapper, const QRectF& aClip,
                                std::vector<QPolygonF>& aRuns) {
    if (aLine.PointsLocked().size() >= TECThinnedLines::cMinPoints)
        fThinned.Runs(aLine, aMapper, aClip, cThinTolerance, aRuns);
    else
        ThinLine(aLine.PointsLocked(), aMapper, aClip, cThinTolerance, aRuns);
}

// Fills the look from the manager, lets OnColorSizeCluster change it, and only then bounds the
// values and fetches the picture, so whatever the hook sets is bounded too.
void TECShapesPainter::PaintCluster(QPainter& aPainter, TECCanvas& aCanvas, TECClusterManager& aManager,
                                    TECCluster& aCluster, const QPointF& aPixel) {
    TClusterLook look;
    look.Color = aManager.Color;
    look.Border = aManager.BorderColor;
    look.Text = aManager.TextColor;
    look.Size = aManager.WidthHeight;
    look.FontSize = aManager.FontSize;
    look.Style = aManager.Style;
    // 10 markers give a factor of 1.33, so a size of 40 becomes 53; from 1000 on it stays at 2.
    // max keeps the logarithm away from 0.
    if (aManager.Proportional) // larger with more markers, up to twice the size
        look.Size =
            static_cast<int>(look.Size * std::min(2.0, 1 + std::log10(std::max(1, aCluster.Count())) / 3));
    if (aManager.OnColorSizeCluster)
        aManager.OnColorSizeCluster(&aCluster, look.Color, look.Border, look.Text, look.Size, look.FontSize,
                                    look.Style);
    // HitTest reads this width, so the area that takes clicks follows the size last drawn.
    aCluster.Width = aCluster.Height = look.Size;
    look.Size = look.Size > 0 ? look.Size : 24; // 0 only means "no clicks"
    look.BorderSize = std::max(0, aManager.BorderSize);
    look.Opacity = std::clamp(aManager.Opacity, 0, 100);
    look.Count = aCluster.Count();
    const QImage& sprite = ClusterSprite(look);
    // The picture is larger than the cluster by the room for its border, so it starts that much up
    // and left of the box.
    const double pad = (sprite.width() - look.Size) / 2.0;
    QRectF box(aPixel.x() - look.Size / 2.0, aPixel.y() - look.Size / 2.0, look.Size, look.Size);
    if (aCanvas.RotationAngle() == 0) { // on whole pixels: a plain copy
        aPainter.drawImage(QPoint(qRound(box.left() - pad), qRound(box.top() - pad)), sprite);
    } else { // the count reads level
        aPainter.save();
        aCanvas.SetRotation(-aCanvas.RotationAngle(), aPixel);
        aPainter.drawImage(QPointF(box.left() - pad, box.top() - pad), sprite);
        aPainter.restore();
    }
    if (aManager.OnDrawCluster)
        aManager.OnDrawCluster(aCanvas, box, &aCluster);
}

// Clusters of one look and count are drawn once into a picture and copied from then on: a
// screen full of clusters is then a few thousand copies rather than as many shapes and texts.
const QImage& TECShapesPainter::ClusterSprite(const TClusterLook& aLook) {
    std::uint64_t key = 1469598103934665603ull; // FNV-1a over the look
    // Mixes a value in byte by byte, lowest first. Whatever in the look changes the picture has to
    // be mixed in below, or two different looks would share one picture.
    auto mix = [&key](std::uint64_t aValue) {
        for (int i = 0; i < 8; ++i, aValue >>= 8)
            key = (key ^ (aValue & 0xFF)) * 1099511628211ull;
    };
    mix(aLook.Color);
    mix(aLook.Border);
    mix(aLook.Text);
    mix(static_cast<std::uint64_t>(aLook.Size) << 32 | static_cast<std::uint32_t>(aLook.FontSize));
    // The cast keeps the opacity in the low 32 bits; border size and style take the bits above.
    mix(static_cast<std::uint64_t>(aLook.Style) << 48 | static_cast<std::uint64_t>(aLook.BorderSize) << 32 |
        static_cast<std::uint32_t>(aLook.Opacity));
    mix(static_cast<std::uint32_t>(aLook.Count));
    auto found = fSprites.find(key);
    if (found != fSprites.end())
        return found->second;
    // Emptied before the new picture is added. The reference returned is good until a later call
    // empties the map again, so it is to be drawn at once.
    if (fSprites.size() > 4096)
        fSprites.clear();
    // Half the border lies outside the box, and the extra pixel takes the smoothed edge. A cluster
    // of 40 with a border of 3 gets a picture of 48 by 48.
    const int pad = aLook.BorderSize + 1;
    QImage sprite(aLook.Size + 2 * pad, aLook.Size + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    sprite.fill(Qt::transparent);
    QPainter painter(&sprite);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setOpacity(aLook.Opacity / 100.0);
    const QRectF box(pad, pad, aLook.Size, aLook.Size);
    painter.setPen(aLook.BorderSize > 0 ? QPen(Argb(aLook.Border), aLook.BorderSize) : QPen(Qt::NoPen));
    painter.setBrush(Argb(aLook.Color));
    switch (aLook.Style) {
    case TClusterStyle::csStar:
        painter.drawPolygon(Corners(box, 5, true));
        break;
    case TClusterStyle::csRect:
        painter.drawRect(box);
        break;
    case TClusterStyle::csTriangle:
        painter.drawPolygon(Corners(box, 3, false));
        break;
    case TClusterStyle::csTriangleDown: {
        // The triangle is mirrored about the centre of the box, which puts its tip at the bottom
        // edge.
        QPolygonF down = Corners(box, 3, false);
        for (QPointF& p : down)
            p.setY(2 * box.center().y() - p.y());
        painter.drawPolygon(down);
        break;
    }
    case TClusterStyle::csHexagon:
        painter.drawPolygon(Corners(box, 6, false));
        break;
    case TClusterStyle::csDiamond:
        painter.drawPolygon(Corners(box, 4, false));
        break;
    case TClusterStyle::csEllipse:
    case TClusterStyle::csCategories:
    case TClusterStyle::csZIndex:
        painter.drawEllipse(box);
        break;
    }
    if (aLook.FontSize > 0 && aLook.Text != aLook.Color) { // FontSize 0 or text in the fill: no count
        QFont font = painter.font();
        font.setPointSize(aLook.FontSize);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Argb(aLook.Text));
        painter.drawText(box, Qt::AlignCenter, QString::number(aLook.Count));
    }
    // The painter has to let go of the image before it is moved into the map.
    painter.end();
    return fSprites.emplace(key, std::move(sprite)).first->second;
}

// Draws the label text of a shape in a box placed against aBox. aUpright says that the painter has
// already been turned back level; without it the painter is taken to be turned with the chart.
void TECShapesPainter::PaintLabel(QPainter& aPainter, const TLabelShape& aLabel, const TECShape& aShape,
                                  int aIndex, const QRectF& aBox, double aMapAngle, bool aUpright) {
    if (aMapAngle != 0 && aLabel.Rotation == TLabelShapeRotation::lsrHideRotation)
        return;
    // The conditions come down to two states: selected, focused and edited ask for Selected, hover
    // and pressed for Hover. lsoNotMoving is treated like lsoAll.
    switch (aLabel.ShowOnlyIf) {
    case TLabelShowOnly::lsoSelected:
    case TLabelShowOnly::lsoFocused:
    case TLabelShowOnly::lsoEdited:
        if (!aShape.Selected())
            return;
        break;
    case TLabelShowOnly::lsoHover:
    case TLabelShowOnly::lsoPressed:
        if (!aShape.Hover())
            return;
        break;
    case TLabelShowOnly::lsoAll:
    case TLabelShowOnly::lsoNotMoving:
        break;
    }
    const QString text = aLabel.TextOf(aShape, aIndex);
    if (text.isEmpty())
        return;
    aPainter.save();
    QFont font = aPainter.font();
    if (!aLabel.FontFamily.isEmpty())
        font.setFamily(aLabel.FontFamily);
    font.setPointSizeF(std::max(1.0, aLabel.FontSize * aLabel.Scale));
    font.setBold(aLabel.FontBold);
    font.setItalic(aLabel.FontItalic);
    aPainter.setFont(font);
    const QFontMetricsF metrics(font);
    double w = metrics.horizontalAdvance(text) + 2 * aLabel.Margin;
    // Narrows the box only; the text goes to drawText as it is, neither shortened nor wrapped
    // here.
    if (aLabel.MaxWidth > 0)
        w = std::min<double>(w, aLabel.MaxWidth);
    const double h = metrics.height() + 2 * aLabel.Margin;
    QPointF at;
    switch (aLabel.Align) {
    case TLabelShapeAlign::laTop:
        at = {aBox.center().x() - w / 2, aBox.top() - h};
        break;
    case TLabelShapeAlign::laBottom:
        at = {aBox.center().x() - w / 2, aBox.bottom()};
        break;
    case TLabelShapeAlign::laLeft:
        at = {aBox.left() - w, aBox.center().y() - h / 2};
        break;
    case TLabelShapeAlign::laRight:
        at = {aBox.right(), aBox.center().y() - h / 2};
        break;
    case TLabelShapeAlign::laCenter:
        at = {aBox.center().x() - w / 2, aBox.center().y() - h / 2};
        break;
    }
    const QRectF box(at, QSizeF(w, h));
    // Level on the screen unless the label is to turn with the chart.
    const bool turns = aLabel.Rotation == TLabelShapeRotation::lsrRotation;
    // Two of four cases need a turn: a label that turns with the chart on a level painter is
    // turned on by the chart's angle, a level one on a turned painter is turned back. In the other
    // two the painter already stands right. The turn goes about the shape's centre, so the label
    // keeps its side.
    if (aMapAngle != 0 && turns == aUpright) {
        aPainter.translate(aBox.center());
        aPainter.rotate(aUpright ? aMapAngle : -aMapAngle);
        aPainter.translate(-aBox.center());
    }
    QColor background =
        Argb(aLabel.ColorType == TLabelShapeColorType::lcShape ? aShape.Color() : aLabel.Color);
    // Flips each colour channel and drops the alpha: 0xFF102030 becomes an opaque 0xEFDFCF.
    if (aLabel.ColorType == TLabelShapeColorType::lcInvertShape)
        background = QColor::fromRgb(~aShape.Color() & 0xFFFFFF);
    if (aLabel.Style != TLabelShapeStyle::lsTransparent && !aLabel.Transparent) {
        aPainter.setPen(aLabel.BorderSize > 0 ? QPen(Argb(aLabel.BorderColor), aLabel.BorderSize)
                                              : QPen(Qt::NoPen));
        aPainter.setBrush(background);
        if (aLabel.Style == TLabelShapeStyle::lsRoundRect)
            aPainter.drawRoundedRect(box, 4, 4);
        else
            aPainter.drawRect(box);
    }
    QColor fontColour = Argb(aLabel.FontColor);
    // Judged by the background colour even where no background is drawn.
    if (aLabel.ColorType == TLabelShapeColorType::lcContrasting)
        fontColour = background.lightness() > 127 ? Qt::black : Qt::white;
    if (aLabel.ShadowText) {
        // The shadow takes black or white against the font colour and is drawn first, so the text
        // lies over it.
        aPainter.setPen(fontColour.lightness() > 127 ? Qt::black : Qt::white);
        aPainter.drawText(box.translated(aLabel.ShadowTextOffset, aLabel.ShadowTextOffset), Qt::AlignCenter,
                          text);
    }
    aPainter.setPen(fontColour);
    aPainter.drawText(box, Qt::AlignCenter, text);
    aPainter.restore();
}

// Returns the topmost cluster or shape at aMapPixel, which is in map pixels before the chart's
// turn, or an empty hit. A hidden group gives none, nor does one that is not clickable when
// aClickableOnly is set.
TECShapeHit TECShapesPainter::HitTest(const TECMapView& aView, TECShapes& aGroup, const QPointF& aMapPixel,
                                      bool aClickableOnly) {
    TECShapeHit hit;
    if (!aGroup.getVisible() || (aClickableOnly && !aGroup.Clickable()))
        return hit;
    const double zoom = aView.ZoomF();
    const TECPixelMapper mapper(aView);
    TOrder& order = OrderOf(aGroup);
    // The clusters are not refreshed here, so the test runs against those of the last refresh.
    // While there are none, markers are tested one by one.
    TECClusterManager* clusters = aGroup.Clusterable() && aGroup.ClusterManager().ActiveAt(zoom) &&
                                          !aGroup.ClusterManager().Clusters().empty()
                                      ? &aGroup.ClusterManager()
                                      : nullptr;
    // Top first: clusters, then markers, POIs, lines, polygons, each from the last drawn.
    if (clusters && (clusters->Clickable || !aClickableOnly) && aGroup.ShowsAt(aGroup.Markers(), zoom))
        for (auto it = clusters->Clusters().rbegin(); it != clusters->Clusters().rend(); ++it) {
            const TClusterRef& cluster = *it;
            // A width of 0 means that no size has been stored for the cluster, and the manager's
            // size stands in. The area tested is a square for every style.
            const int size = cluster->Width > 0 ? cluster->Width : clusters->WidthHeight;
            if (size <= 0)
                continue;
            const QPointF d = mapper(cluster->WorldX(), cluster->WorldY()) - aMapPixel;
            if (std::abs(d.x()) <= size / 2.0 && std::abs(d.y()) <= size / 2.0) {
                hit.Cluster = cluster;
                return hit;
            }
        }
    const TECShapeList* lists[] = {&aGroup.Polygones(), &aGroup.Lines(), &aGroup.Pois(), &aGroup.Markers()};
    for (int k = 3; k >= 0; --k) {
        if (!aGroup.ShowsAt(*lists[k], zoom))
            continue;
        const std::vector<TECShape*>& shapes = order.Shapes[k];
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
            TECShape* shape = *it;
            if (!shape->Visible() || (aClickableOnly && !shape->Clickable()))
                continue;
            if (k == 3) {
                auto& marker = static_cast<TECShapeMarker&>(*shape);
                // A marker inside a cluster is not on the screen by itself, so it must not take
                // the click.
                if (clusters && clusters->Absorbed(marker))
                    continue;
                const double scale = aGroup.DrawnScale(marker);
                const QPointF pixel = mapper(marker.WorldX(), marker.WorldY());
                QRectF box = MarkerBox(marker, pixel, scale);
                // The hit box is given from the marker's top left corner at scale 1, so both its
                // place and its size are scaled.
                if (!marker.HitBox().isEmpty())
                    box = QRectF(box.left() + marker.HitBox().left() * scale,
                                 box.top() + marker.HitBox().top() * scale, marker.HitBox().width() * scale,
                                 marker.HitBox().height() * scale);
                // An upright marker on a turned chart: the mouse as seen from its unturned box.
                QPointF at = aMapPixel;
                if (aView.RotationAngle() != 0 && Upright(marker, HasPicture(marker)))
                    at = QTransform()
                             .translate(pixel.x(), pixel.y())
                             .rotate(aView.RotationAngle())
                             .translate(-pixel.x(), -pixel.y())
                             .map(aMapPixel);
                if (box.contains(at)) {
                    hit.Shape = shape;
                    return hit;
                }
            } else if (k == 2) {
                auto& poi = static_cast<TECShapePOI&>(*shape);
                const QPointF d = mapper(poi.WorldX(), poi.WorldY()) - aMapPixel;
                // At least 4 pixels each way from the centre count, so a tiny POI can still be
                // caught.
                if (std::abs(d.x()) <= std::max(4.0, poi.Width() / 2.0) &&
                    std::abs(d.y()) <= std::max(4.0, poi.Height() / 2.0)) {
                    hit.Shape = shape;
                    return hit;
                }
            } else {
                auto& line = static_cast<TECShapeLine&>(*shape);
                // A line's end markers, arrow and edit handles are drawn over it, so they are
                // asked first, even when the line itself is locked.
                if (line.HasShapes())
                    if (TECShapeHit own = HitTest(aView, line.Shapes(), aMapPixel, aClickableOnly))
                        return own;
                // The mouse does not wait for the other thread; the line cannot be hit this once.
                if (!line.TryLock())
                    continue;
                std::vector<QPolygonF> runs;
                if (line.Ready())
                    LineRuns(line, mapper, QRectF(-1e9, -1e9, 2e9, 2e9), runs);
                line.Unlock();
                bool inside = false;
                for (const QPolygonF& run : runs) {
                    // An open ring is closed by containsPoint, so a click anywhere in the filled
                    // area hits, not just on the border.
                    if (k == 0) {
                        inside = run.containsPoint(aMapPixel, Qt::OddEvenFill);
                    } else {
                        const double reach = line.Weight() / 2.0 + cHitSlack;
                        for (int i = 1; i < run.size() && !inside; ++i)
                            inside = SegmentDistance(aMapPixel, run[i - 1], run[i]) <= reach;
                    }
                    if (inside)
                        break;
                }
                if (inside) {
                    hit.Shape = shape;
                    return hit;
                }
            }
        }
    }
    return hit;
}
