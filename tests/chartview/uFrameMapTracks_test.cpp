// Tracks on the chart: the map frame offscreen over a sea chart from a loopback tile server,
// a real settings tree with real route and track folders. A route taken into use opens its
// track page with its lines; the page's stop and delete requests, the via points, the
// previews, and the points of a track that something else still uses.

#include "RoutesTestSupport.h"
#include "SeaChartFixture.h"
#include "uContentFrameTrack.h"
#include "uECShapes.h"
#include "uFrameInstruments.h"
#include "uFrameMapRoutes.h"
#include "uFrameMapTracks.h"
#include "uFrameSearchbar.h"
#include "uRouteLineShape.h"
#include "uRoutes.h"
#include "uTrack.h"
#include "uTrackSettings.h"
#include "uTracks.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Results handed to a question's callback. When Answers is empty the fixture answers cYes, so a
// test has to queue every cNo it wants.
constexpr int cYes = 6;
constexpr int cNo = 7;

// Each test gets its own chart, settings tree, folders and frame. What the frame tells or asks the
// user lands in Notices and Questions instead of a dialog, and Answers decides the outcome, so a
// test can walk through a whole conversation without a user.
class TracksOnMapTest : public ::testing::Test {
protected:
    TracksOnMapTest() {
        // Comes first: the settings tree on the next line is built from the main.ini in this
        // folder.
        WriteSeaChart(fChart, fTiles, std::nullopt, false);
        fx = std::make_unique<TRouteServicesFixture>(ReadFile(fChart.File("main.ini")), true);
        // Both folders exist before the settings tree is pointed at them, and before the frame is
        // made.
        QDir().mkpath(fx->Dir.File("routes"));
        QDir().mkpath(fx->Dir.File("tracks"));
        fx->Root->Routes()->SetRootDir(fx->Dir.File("routes"));
        Tracks()->SetRootDir(fx->Dir.File("tracks"));
        Frame = MakeShownFrame(QSize(1100, 700), 52.2, 4.6, 9);
        Frame->OnNotify = [this](QObject*, TMsgDlgType, const QString& aText, TAudioType, const QString&,
                                 bool, int&) { Notices.push_back(aText); };
        // The answer is given inside the call itself, so whatever follows directly from it has run
        // by the time the asking code gets control back. The text is stored before the callback,
        // which keeps Questions in the order asked even when one answer leads to another question.
        Frame->OnNotifyAsk = [this](QObject*, TMsgDlgType, const QString& aText,
                                    std::function<void(int)> aOnResult, TAudioType, const QString&) {
            Questions.push_back(aText);
            const int answer = Answers.empty() ? cYes : Answers.front();
            // Taken off the queue before the callback runs, because the callback may ask again:
            // with {cYes, cNo} the first question gets yes and the one nested in it gets no.
            if (!Answers.empty())
                Answers.pop_front();
            if (aOnResult)
                aOnResult(answer);
        };
        QApplication::processEvents();
    }
    ~TracksOnMapTest() override {
        // The frame goes while fx and the lists its handlers write to still exist. Left to member
        // destruction, Notices and Questions would be gone before the frame, and a message during
        // its teardown would write to a dead vector.
        Frame.reset();
        fx.reset();
        // This global outlives the fixture; without the reset the next test would start in the
        // mode this one ended in.
        gMapModus = TMapModus::mmNone;
    }

    TTracks* Tracks() const { return fx->Root->Tracks(); }
    TFrameMapTracks& MapTracks() const { return Frame->Tracks(); }

    // Three waypoints, so exactly one via point between start and finish. The line and marker
    // counts of 3 checked in the first test rest on this.
    TRoute* NewRoute() {
        TRoute* route = fx->Root->Routes()->Add();
        route->SetTitle(QStringLiteral("Proefvaart"));
        for (const auto& [lat, lng] : {std::pair{52.1, 4.5}, {52.2, 4.6}, {52.3, 4.7}})
            route->AddWaypoint(lat, lng);
        route->UpdateRoutepointsFromWaypoints();
        return route;
    }
    // Takes the route into use and waits for its track page to have shown.
    TContentFrameTrack* Use(TRoute* aRoute) {
        Frame->Routes().UseRoute(aRoute);
        // A timeout only records a failure and the page returned may then be null, so callers
        // check it before use.
        EXPECT_TRUE(WaitFor([&] { return MapTracks().TrackPage() && !Frame->InfoPaneAnimating(); }));
        QApplication::processEvents();
        return MapTracks().TrackPage();
    }
    // A listed recording with two points, saved to its file.
    TTrack* SavedRecording(const QString& aTitle) {
        // Times are day numbers with the time of day as the fraction.
        TTrack* t = Tracks()->AddRecording(46000.5);
        t->SetTitle(aTitle);
        t->TrackPoints()->AddPoint(new TTrackpoint(52.1, 4.5));
        t->TrackPoints()->AddPoint(new TTrackpoint(52.2, 4.6));
        t->SetHasChanged(true);
        // With an empty name the track is written to its own FullFilename, the path the tests look
        // at and remove.
        EXPECT_TRUE(t->SaveToFile(QString(), false));
        return t;
    }

    TTempDir fChart;
    THttpTestServer fTiles;
    std::unique_ptr<TRouteServicesFixture> fx;
    std::unique_ptr<TFrameMap> Frame;
    std::vector<QString> Notices;
    std::vector<QString> Questions;
    std::deque<int> Answers;
};

} // namespace

TEST_F(TracksOnMapTest, ARouteTakenIntoUseOpensItsTrackPageAndFollowsTheFixes) {
    TRoute* route = NewRoute();
    // Puts the route's own line on the map first; otherwise the check that it has left would prove
    // nothing.
    Frame->Routes().CreateRouteOnMap(route);
    TContentFrameTrack* page = Use(route);
    ASSERT_NE(page, nullptr);
    TTrack* track = page->Track();
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->Title(), "Proefvaart");
    EXPECT_TRUE(track->TrackingStates().Contains(TTrackingState::tsTracking));
    EXPECT_TRUE(Frame->IsTracking());
    EXPECT_TRUE(Tracks()->IsTrackActive(track));
    EXPECT_EQ(RouteLineOf(route), nullptr) << "the route's own line leaves the map";
    EXPECT_EQ(gMapModus, TMapModus::mmUseRoute);
    EXPECT_FALSE(Frame->SearchBar()->btnRoute->isEnabled()) << "no new route while one is sailed";
    EXPECT_EQ(Frame->InfoPane().PageControl->tabText(0), "Proefvaart");

    // RouteLine is the planned line to follow, TrackLine further down the line of what was
    // recorded; one track has both.
    TECShapeLine* line = MapTracks().RouteLine(track);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Count(), 3);
    ASSERT_EQ(line->Shapes().Markers().Count(), 3) << "start, via and finish";
    EXPECT_FALSE(MapTracks().ViaPointsShown(track)) << "the via points start hidden";
    EXPECT_FALSE(page->cbShowVIAPoints->isChecked());
    page->cbShowVIAPoints->trigger();
    EXPECT_TRUE(MapTracks().ViaPointsShown(track));
    TECShapeLine* recorded = MapTracks().TrackLine(track);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(recorded->Weight(), fx->Root->TrackSettings()->TrackThickness());
    EXPECT_EQ(recorded->Color(), fx->Root->TrackSettings()->TrackFillColor());
    fx->Root->TrackSettings()->SetTrackThickness(9);
    // The same line object is checked again afterwards: the new thickness has to reach the
    // existing line.
    MapTracks().UpdateTrackAppearance();
    EXPECT_EQ(recorded->Weight(), 9);

    // A fix reaches the page's panels; within the circle of the point it heads for, the
    // next point follows.
    Frame->GPSChange(46000.5, 52.0, 4.5, 5, 0, 0);
    // The fix is 0.1 degree of latitude, some 11 km, south of the start at 52.1, so the start is
    // still the point ahead.
    EXPECT_EQ(page->ToNextPoint()->Title(), "Naar startpunt");
    EXPECT_NE(page->ToEndpoint()->rowDistance.Value->text(), "-");
    // Ten seconds later, as 10 / 86400 of a day, and exactly on the start. Distance zero is within
    // its circle, so Items(1), the via point at 52.2, becomes the next one.
    Frame->GPSChange(46000.5 + 10.0 / 86400, 52.1, 4.5, 5, 0, 0);
    EXPECT_EQ(track->RoutePoints()->IntendedRoutepoint(), track->RoutePoints()->Items(1));

    // Opening it again only activates its page.
    bool shown = false;
    // The callback has to run before the call returns: no events are processed before shown is
    // checked.
    MapTracks().DisplayTrackAsync(track, [&](bool aShown) { shown = aShown; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(Frame->PageCount(), 1);
}

TEST_F(TracksOnMapTest, StopAsksWhileTrackingAndNoKeepsTheRecording) {
    TContentFrameTrack* page = Use(NewRoute());
    ASSERT_NE(page, nullptr);
    TTrack* track = page->Track();
    Answers = {cNo};
    page->btnStopRoute->trigger();
    // Gives a close that was wrongly set in motion the chance to happen, so that finding the page
    // still there means something.
    QApplication::processEvents();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], "Route wordt gevaren. Wil je dit echt afbreken?");
    EXPECT_EQ(MapTracks().TrackPage(), page);
    EXPECT_TRUE(track->TrackingStates().Contains(TTrackingState::tsTracking));

    Answers = {cYes};
    page->btnStopRoute->trigger();
    // The track outlives its page and is still read below; the page pointer is not used again.
    EXPECT_TRUE(WaitFor([&] { return MapTracks().TrackPage() == nullptr; }));
    EXPECT_FALSE(track->TrackingStates().Contains(TTrackingState::tsTracking));
    EXPECT_FALSE(Frame->IsTracking());
    EXPECT_FALSE(Tracks()->IsTrackActive(track));
    EXPECT_TRUE(QFileInfo::exists(track->FullFilename())) << "stopped and saved";
    // The file keeps a picture of the chart (plain sea at its left edge).
    TTrack saved;
    // A second object reads the file, so the picture is proved to be on disk and not just in the
    // recording's memory.
    saved.SetFilename(track->FullFilename());
    saved.LoadFromFile(true);
    ASSERT_FALSE(saved.MapImage().isNull()) << "with a picture of the chart";
    EXPECT_EQ(QColor(saved.MapImage().pixel(5, saved.MapImage().height() / 2)), QColor(cSeaChartColour));
    EXPECT_EQ(MapTracks().RouteLine(track), nullptr);
}

TEST_F(TracksOnMapTest, DeleteTrashesOnlyOnceThePageHasClosed) {
    TContentFrameTrack* page = Use(NewRoute());
    ASSERT_NE(page, nullptr);
    TTrack* track = page->Track();
    track->SaveToFile(QString(), false);
    // Kept as a copy, so the checks after the deletion need nothing from the track.
    const QString file = track->FullFilename();
    ASSERT_TRUE(QFileInfo::exists(file));

    Answers = {cNo};
    MapTracks().DoDeleteTrack(page, track, true);
    EXPECT_EQ(Questions.back(), "Weet je het zeker?");
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(MapTracks().TrackPage(), page);

    // Yes to the deletion, but no to ending the voyage: the page stays and nothing is trashed.
    Answers = {cYes, cNo};
    // Two questions in a row: the deletion first, then the end of the voyage, which is still being
    // tracked.
    MapTracks().DoDeleteTrack(page, track, true);
    QApplication::processEvents();
    EXPECT_EQ(MapTracks().TrackPage(), page);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + "~"));

    Answers = {cYes, cYes};
    MapTracks().DoDeleteTrack(page, track, true);
    EXPECT_TRUE(WaitFor([&] { return MapTracks().TrackPage() == nullptr; }));
    EXPECT_FALSE(QFileInfo::exists(file));
    // Trashing leaves the file under its own name with a tilde added.
    EXPECT_TRUE(QFileInfo::exists(file + "~"));
}

TEST_F(TracksOnMapTest, PreviewsReplaceEachOtherAndKeepPointsInUse) {
    TTrack* first = SavedRecording("Eerste");
    TTrack* second = SavedRecording("Tweede");
    // Drops the points from memory, so the two points on the preview line can only come from the
    // file.
    first->ClearBody();
    // The first argument is the preview to be replaced, null when there is none; the second is the
    // track to show.
    MapTracks().PreviewTrack(nullptr, first);
    QApplication::processEvents();
    EXPECT_EQ(gMapModus, TMapModus::mmPreviewTrack);
    ASSERT_NE(MapTracks().TrackLine(first), nullptr);
    EXPECT_EQ(MapTracks().TrackLine(first)->Count(), 2);
    EXPECT_EQ(MapTracks().TrackLine(first)->Shapes().Pois().Count(), 2) << "begin and end points";
    MapTracks().PreviewTrack(first, first);
    EXPECT_NE(MapTracks().TrackLine(first), nullptr) << "the same preview again changes nothing";

    MapTracks().PreviewTrack(first, second);
    QApplication::processEvents();
    EXPECT_EQ(MapTracks().TrackLine(first), nullptr);
    EXPECT_FALSE(first->BodyLoaded()) << "a preview's points go with it";
    EXPECT_NE(MapTracks().TrackLine(second), nullptr);

    // The trip being recorded, previewed and then replaced, keeps every point it recorded.
    TTrackRecording* trip = Tracks()->AddRecording(46000.6);
    trip->TrackPoints()->AddPoint(new TTrackpoint(52.15, 4.55));
    trip->TrackPoints()->AddPoint(new TTrackpoint(52.16, 4.56));
    trip->Start();
    // Started and marked active, the trip counts as in use. It was never saved here, so points
    // cleared with the preview could not be read back from a file.
    Tracks()->MarkTrackActive(trip);
    MapTracks().PreviewTrack(second, trip);
    QApplication::processEvents();
    MapTracks().PreviewTrack(trip, second);
    QApplication::processEvents();
    EXPECT_TRUE(trip->BodyLoaded());
    EXPECT_EQ(trip->TrackPoints()->Count(), 2);
    trip->Stop();
    Tracks()->MarkTrackInactive(trip);

    // A track whose file is gone: a warning and no preview.
    TTrack* gone = SavedRecording("Weg");
    // Without this the points would still be in memory and the preview might not need the file at
    // all.
    gone->ClearBody();
    QFile::remove(gone->FullFilename());
    MapTracks().PreviewTrack(second, gone);
    EXPECT_EQ(MapTracks().TrackLine(gone), nullptr);
    EXPECT_EQ(Notices.back(), "Het bestand van deze track is niet gevonden.");
}
