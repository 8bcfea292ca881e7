// Long lines keep their thinning between paints: what they give must be what thinning the
// points afresh gives, after every kind of change to the points and the view, and what the
// user sees must follow an appended point at once.

#include "MapTestSupport.h"
#include "uECMapShapes.h"
#include "uECThinnedLines.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QRectF cEverywhere(-1e9, -1e9, 2e9, 2e9);

TECMapView ViewAt(double aLatitude, double aLongitude, double aZoom) {
    TECMapView view;
    view.SetSize(QSizeF(400, 300));
    view.SetZoomF(aZoom);
    view.SetCenter(aLatitude, aLongitude);
    return view;
}

// East along 52° N with a small zigzag: heavy thinning, a few hundred points left.
void AddTrack(TECShapeLine& aLine, int aCount, double aFromLng, double aToLng) {
    for (int i = 0; i < aCount; ++i)
        aLine.Add(52 + (i % 7) * 1e-4, aFromLng + (aToLng - aFromLng) * i / aCount);
}

bool Red(QRgb aPixel) {
    return qRed(aPixel) > 200 && qGreen(aPixel) < 60 && qBlue(aPixel) < 60;
}

std::size_t Vertices(const std::vector<QPolygonF>& aRuns) {
    std::size_t n = 0;
    for (const QPolygonF& run : aRuns)
        n += static_cast<std::size_t>(run.size());
    return n;
}

} // namespace

TEST(TECThinnedLines, KeptThinningMatchesThinningAfreshAfterEveryChange) {
    TECShapes group("tracks");
    TECShapeLine* line = group.Lines().AddLine();
    AddTrack(*line, 25000, 4.9, 5.1);
    TECThinnedLines kept;
    TECMapView view = ViewAt(52, 5, 10);
    struct TCase {
        const char* Why;
        std::function<void()> Change;
    };
    const TCase cases[] = {
        {"first paint", [] {}},
        {"the same again (from what was kept)", [] {}},
        {"points appended at the end", [&] { AddTrack(*line, 300, 5.1, 5.15); }},
        {"a point moved", [&] { line->MovePoint(10, 52.01, 4.9); }},
        {"a point deleted", [&] { line->Delete(0); }},
        {"a point inserted", [&] { line->Insert(100, 52.02, 4.95); }},
        {"cleared and filled again with as many points",
         [&] {
             const int count = line->Count();
             line->Clear();
             AddTrack(*line, count, 4.8, 5.0);
         }},
        {"another zoom", [&] { view.SetZoomF(11.5); }},
        {"panned", [&] { view.SetCenter(52.01, 5.05); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        c.Change();
        const TECPixelMapper mapper(view);
        std::vector<QPolygonF> fromKept, afresh;
        line->Lock();
        kept.Runs(*line, mapper, cEverywhere, 0.75, fromKept);
        ThinLine(line->PointsLocked(), mapper, cEverywhere, 0.75, afresh);
        line->Unlock();
        ASSERT_EQ(fromKept.size(), 1u);
        ASSERT_EQ(afresh.size(), 1u);
        // An appended tail is thinned from the last kept point on, as afresh: the same points.
        ASSERT_EQ(fromKept[0].size(), afresh[0].size());
        for (qsizetype i = 0; i < afresh[0].size(); ++i) {
            const QPointF d = fromKept[0][i] - afresh[0][i];
            ASSERT_LT(std::hypot(d.x(), d.y()), 1e-6) << "vertex " << i;
        }
        EXPECT_GT(afresh[0].size(), 50);
        EXPECT_LT(afresh[0].size(), line->Count() / 2) << "thinned";
    }
}

// Cut to a smaller view, the kept line leaves out the same stretches as thinning afresh.
TEST(TECThinnedLines, CutsRunsOutsideTheView) {
    TECShapes group("tracks");
    TECShapeLine* line = group.Lines().AddLine();
    AddTrack(*line, 10000, 4.0, 6.0); // out of the view on both sides
    AddTrack(*line, 10000, 6.0, 4.0); // and back
    const TECMapView view = ViewAt(52, 5, 10);
    const TECPixelMapper mapper(view);
    const QRectF clip = view.VisibleMapRect();
    TECThinnedLines kept;
    std::vector<QPolygonF> fromKept, afresh;
    line->Lock();
    kept.Runs(*line, mapper, clip, 0.75, fromKept);
    ThinLine(line->PointsLocked(), mapper, clip, 0.75, afresh);
    line->Unlock();
    EXPECT_EQ(fromKept.size(), 2u) << "the way out and the way back";
    EXPECT_EQ(fromKept.size(), afresh.size());
    EXPECT_NEAR(static_cast<double>(Vertices(fromKept)), static_cast<double>(Vertices(afresh)), 8.0);
    for (const QPolygonF& run : fromKept) {
        const QRectF box = run.boundingRect();
        EXPECT_LT(box.width(), clip.width() + 100) << "what lies far outside is left out";
    }
}

TEST(TECThinnedLines, ForgetsLinesThatAreGone) {
    TECShapes group("tracks");
    TECThinnedLines kept;
    const TECPixelMapper mapper(ViewAt(52, 5, 10));
    std::vector<QPolygonF> runs;
    for (int round = 0; round < 3; ++round) {
        TECShapeLine* line = group.Lines().AddLine();
        AddTrack(*line, 100, 4.9, 5.1);
        line->Lock();
        kept.Runs(*line, mapper, cEverywhere, 0.75, runs);
        line->Unlock();
        group.Lines().Remove(line);
    }
    EXPECT_LE(kept.Cached(), 1u);
}

// A track long enough to be kept thinned, drawn on the map: the point a new fix appends shows
// at the next paint, and a moved point moves the drawn line.
TEST(TECThinnedLines, MapShowsAppendedAndMovedPointsOfALongTrack) {
    TECNativeMap map;
    map.resize(400, 300);
    map.SetActive(true);
    map.setCenter(52, 5);
    map.SetZoomF(10);
    TECMapShapes shapes(&map);
    TECShapeLine* track = shapes.Group("tracks")->Lines().AddLine();
    track->SetColor(0xFFFF0000);
    track->SetWeight(3);
    track->BeginUpdate();
    for (int i = 0; i < 30000; ++i) // west of the centre, along the centre row
        track->Add(52, 4.9 + 0.1 * i / 30000);
    track->EndUpdate();
    const QPoint east = map.MapToControl(map.LatLngToXY(52, 5.05)).toPoint();
    const QPoint west = map.MapToControl(map.LatLngToXY(52, 4.95)).toPoint();
    QImage shot = map.ScreenShot();
    EXPECT_TRUE(Red(shot.pixel(west)));
    EXPECT_EQ(shot.pixel(east), qRgb(0xE8, 0xE8, 0xE8)) << "not drawn there yet";

    track->Add(52, 5.1); // the next fix, far to the east
    shot = map.ScreenShot();
    EXPECT_TRUE(Red(shot.pixel(east)));

    // The first point dragged north: the drawn line now leaves from there.
    track->MovePoint(0, 52.05, 4.9);
    shot = map.ScreenShot();
    const QPoint north = map.MapToControl(map.LatLngToXY(52.025, 4.9 + 0.0001)).toPoint();
    EXPECT_TRUE(Red(shot.pixel(north))) << "the segment from the moved point";
}
