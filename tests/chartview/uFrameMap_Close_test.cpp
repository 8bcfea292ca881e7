// The close of the map frame and the page-kind table behind it, on a real frame with stand-in
// side panels and stand-ins for the windows that plug into the close.

#include "TestSupport.h"
#include "uCustomContentFrame.h"
#include "uFrameMap.h"
#include "uFrameMapPointOnRoute.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uPointsOnRoute.h"
#include "uPointsOnRouteClient.h"
#include "uSettingsObject.h"
#include "uTracks.h"
#include "uWaypoint.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// A side panel whose close check answers when the test says so.
class TClosePanel : public TCustomContentFrame {
public:
    // The panel is built without an owner and handed to the frame by AddPanel. Type is plain data
    // that the predicates registered in SetUp read, so one class can play every page kind a test
    // needs.
    TClosePanel(TPageType aType, QString aWarning = QString())
        : TCustomContentFrame(nullptr), Type(aType), Warning(std::move(aWarning)) {}
    // Keeps the callback instead of calling it, so a close query stays waiting until the test
    // invokes Pending. The test thereby decides when the page answers, and can look at the state
    // in between.
    void CanCloseAsync(bool aForce, std::function<void(bool)> aOnResult) override {
        Forced = aForce;
        Pending = std::move(aOnResult);
        ++Asked;
    }
    // The default warning is the empty string; a test that wants the page to appear in the
    // question passes a text.
    QString GetCloseWarningText() const override { return Warning; }
    // Counts and does nothing else. The count is read after ClosePage has returned, so that check
    // relies on the panel object still existing at that point.
    void Close() override { ++Closed; }
    TPageType Type;
    QString Warning;
    // Empty until the panel is asked, so its truth value doubles as the sign that the close has
    // reached this page.
    std::function<void(bool)> Pending;
    bool Forced = false;
    int Asked = 0;
    int Closed = 0;
};

// Collects what a close query reports. Count is kept beside Last because two equal answers would
// leave Last unchanged, and the tests have to notice a second call.
struct TAnswers {
    int Count = 0;
    bool Last = false;
    // The returned lambda holds a pointer to this object, so the TAnswers has to stay in place
    // until the query has answered. A copy of the object would not receive the result.
    std::function<void(bool)> Callback() {
        return [this](bool aValue) {
            ++Count;
            Last = aValue;
        };
    }
};

// The tests play a close by hand: CloseQueryAsync fills Asked and Reply through the question hook,
// calling Reply moves on to the pages, and calling a panel's Pending moves on to the next page or
// the final answer.
class FrameMapCloseQueryTest : public ::testing::Test {
protected:
    // The global Settings is set before the frame is constructed and deleted after it, so the
    // frame has settings for its whole life.
    void SetUp() override {
        fDir.Write("main.ini", "[general]\n");
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->Tracks()->SetRootDir(fDir.File("tracks")); // a recording is saved at its start
        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(900, 600);
        // The map starts as the current tab and active because an agreed close is recognised by
        // MapShown() turning false and a refused one by it staying true.
        fFrame->tcMain->setCurrentWidget(fFrame->tiMain);
        fFrame->Map->SetActive(true);
        fFrame->show();
        // The route, track and playback rows as their folders fill them in.
        for (TPageType type : {TPageType::ptRoute, TPageType::ptTrack, TPageType::ptTrackPlayback}) {
            // Works on a copy of the present row, so whatever else the row holds is registered
            // again unchanged and just the predicate is replaced.
            TPageTypeRow row = fFrame->PageTypes().Row(type);
            // The kind is captured by value since the predicate outlives this loop. A frame that
            // is no TClosePanel makes the cast give null, which counts as "not this kind".
            row.Is = [type](const TCustomContentFrame* aFrame) {
                auto* panel = dynamic_cast<const TClosePanel*>(aFrame);
                return panel && panel->Type == type;
            };
            fFrame->PageTypes().Register(row);
        }
        // Takes the place of the visible question: the text is recorded and the answer callback
        // waits in Reply. A later question overwrites Reply and so drops the callback of the one
        // before.
        fFrame->OnNotifyAsk = [this](QObject*, TMsgDlgType, const QString& aText,
                                     std::function<void(int)> aOnResult, TAudioType, const QString&) {
            Asked << aText;
            Reply = std::move(aOnResult);
        };
        QApplication::processEvents();
    }
    // The frame goes first, then the settings. A test that already destroyed the frame is fine
    // here, since resetting an empty pointer does nothing; clearing Settings keeps a dangling
    // pointer from the next test.
    void TearDown() override {
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }
    // The returned pointer is for looking at the panel; the fixture does not own it, and it may be
    // used while the page is open.
    TClosePanel* AddPanel(TPageType aType, const QString& aWarning = QString()) {
        auto* panel = new TClosePanel(aType, aWarning);
        fFrame->AddPage(panel, QStringLiteral("page"));
        return panel;
    }
    // A stand-in window that plugs into the close: its warning while active, and what the
    // close did to it.
    struct TStandIn {
        bool Active = true;
        int Stopped = 0;
        int CleanedUp = 0;
    };
    // The lambdas refer to aStandIn instead of copying it. Changes a test makes later are
    // therefore seen by the next close, and the object has to live for as long as the hooks can
    // run.
    void AddStandIn(TStandIn& aStandIn, const QString& aWarning) {
        fFrame->AddCloseHook({aWarning, aWarning, [&aStandIn] { return aStandIn.Active; },
                              [&aStandIn] {
                                  ++aStandIn.Stopped;
                                  aStandIn.Active = false;
                              },
                              [&aStandIn] { ++aStandIn.CleanedUp; }});
    }

    TTempDir fDir;
    // Held by pointer so that a test can destroy the frame in the middle of a waiting close.
    std::unique_ptr<TFrameMap> fFrame;
    QStringList Asked;
    std::function<void(int)> Reply;
};

TEST_F(FrameMapCloseQueryTest, NothingActiveAsksNothingStoresTheViewAndAgrees) {
    fFrame->Map->setCenter(53.1, 4.8);
    fFrame->Map->SetZoom(11);
    TStandIn terminal;
    terminal.Active = false;
    AddStandIn(terminal, QString());
    TAnswers answers;
    // No events are processed before the checks below, so with nothing to ask the answer has to
    // arrive before this call returns.
    fFrame->CloseQueryAsync(answers.Callback());
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(answers.Count, 1);
    EXPECT_TRUE(answers.Last);
    EXPECT_EQ(terminal.CleanedUp, 1) << "the terminal and the AIS list close in the clean-up";
    EXPECT_FALSE(fFrame->MapShown());
    EXPECT_EQ(Settings->MapSettings()->Zoomlevel(), 11);
    EXPECT_NEAR(Settings->MapSettings()->CenterLat(), 53.1, 1e-6);
    // Gives a queued second answer the chance to arrive; the count must still be one afterwards.
    QApplication::processEvents();
    EXPECT_EQ(answers.Count, 1);
}

TEST_F(FrameMapCloseQueryTest, AnchorWatchAndRecordingMakeOneQuestionAndNoKeepsBoth) {
    // The two warnings come by different roads, the anchor watch from the ship settings and the
    // recording through a close hook, and have to end up in one question.
    Settings->MyShip()->SetAnchorWatchOn(true);
    TStandIn recorder;
    AddStandIn(recorder, QStringLiteral("Reis wordt opgenomen."));
    TAnswers answers;
    fFrame->CloseQueryAsync(answers.Callback());
    ASSERT_EQ(Asked.size(), 1);
    // The expected text is built by the frame's own CloseQuestion, so this checks which warnings
    // are asked and in what order. The count of list items below ties it to the text itself: two
    // warnings, two items.
    EXPECT_EQ(Asked.first(), TFrameMap::CloseQuestion({QStringLiteral("Ankerwacht actief."),
                                                       QStringLiteral("Reis wordt opgenomen.")}));
    EXPECT_EQ(Asked.first().count(QStringLiteral("<LI")), 2);
    ASSERT_TRUE(Reply);
    Reply(static_cast<int>(TModalResult::mrNo));
    EXPECT_EQ(answers.Count, 1);
    EXPECT_FALSE(answers.Last);
    EXPECT_TRUE(Settings->MyShip()->AnchorWatchOn());
    EXPECT_TRUE(recorder.Active);
    EXPECT_EQ(recorder.Stopped, 0);
    EXPECT_TRUE(fFrame->MapShown());
}

TEST_F(FrameMapCloseQueryTest, TrackPageWarningJoinsAndYesStopsTheWork) {
    TClosePanel* track = AddPanel(TPageType::ptTrack, QStringLiteral("Track wordt gevolgd."));
    TStandIn recorder;
    AddStandIn(recorder, QStringLiteral("Reis wordt opgenomen."));
    TAnswers answers;
    fFrame->CloseQueryAsync(answers.Callback());
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked.first().startsWith(QStringLiteral("<FONT")));
    EXPECT_LT(Asked.first().indexOf(QStringLiteral("Track wordt gevolgd.")),
              Asked.first().indexOf(QStringLiteral("Reis wordt opgenomen.")));
    // Yes does not end the close yet. It leads to the pages, which are then asked with aForce set
    // because the user has already agreed.
    Reply(static_cast<int>(TModalResult::mrYes));
    ASSERT_TRUE(track->Pending);
    EXPECT_TRUE(track->Forced);
    EXPECT_EQ(recorder.Stopped, 0) << "nothing stops before the pages agreed";
    // The one page agrees, and without any event processing the rest follows: the recorder is
    // stopped, the query answers and the page is gone.
    track->Pending(true);
    EXPECT_EQ(recorder.Stopped, 1);
    EXPECT_EQ(answers.Count, 1);
    EXPECT_TRUE(answers.Last);
    EXPECT_EQ(fFrame->PageCount(), 0);
}

TEST_F(FrameMapCloseQueryTest, ForcedChecksRunInOrderAndARefusalStopsTheRest) {
    struct TCase {
        const char* Name;
        int RefusingStep; // -1: every page agrees
    };
    // The agreeing case has to stay last. It stops the recorder and so clears its Active flag,
    // while the refusing cases before it need a recorder that is still running.
    const TCase cases[] = {
        {"track refuses", 0}, {"playback refuses", 1}, {"route refuses", 2}, {"all agree", -1}};
    TStandIn recorder;
    // Active, but without a warning text. The first panel below is found waiting although no Reply
    // was given, so such a hook does not put a question in the way.
    AddStandIn(recorder, QString());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The pages are added in the reverse of the order in which they must be asked, so
        // following the tab order would fail the test.
        TClosePanel* route = AddPanel(TPageType::ptRoute);
        TClosePanel* playback = AddPanel(TPageType::ptTrackPlayback);
        TClosePanel* track = AddPanel(TPageType::ptTrack);
        recorder.Stopped = 0;
        TAnswers answers;
        fFrame->CloseQueryAsync(answers.Callback());
        TClosePanel* order[] = {track, playback, route};
        // Before each answer the later panels must still be unasked. With RefusingStep 1 the track
        // agrees, the playback refuses and the loop ends, leaving the route at Asked 0 and the
        // final answer false.
        for (int step = 0; step < 3; ++step) {
            for (int later = step + 1; later < 3; ++later)
                EXPECT_EQ(order[later]->Asked, 0) << "step " << later << " asked before step " << step;
            ASSERT_TRUE(order[step]->Pending) << "step " << step;
            const bool agree = step != c.RefusingStep;
            order[step]->Pending(agree);
            if (!agree)
                break;
        }
        QApplication::processEvents();
        EXPECT_EQ(answers.Count, 1);
        EXPECT_EQ(answers.Last, c.RefusingStep < 0);
        EXPECT_EQ(recorder.Stopped, c.RefusingStep < 0 ? 1 : 0);
        if (c.RefusingStep >= 0) {
            for (int later = c.RefusingStep + 1; later < 3; ++later)
                EXPECT_EQ(order[later]->Asked, 0);
            EXPECT_EQ(fFrame->PageCount(), 3) << "a refusal closes nothing";
            EXPECT_TRUE(fFrame->MapShown());
            // The refused close left its three pages open, so they are removed before the next
            // case. Index 0 is closed each time because the remaining pages move up.
            while (fFrame->PageCount() > 0)
                fFrame->ClosePage(fFrame->InfoPane().PageControl->widget(0), false);
        } else {
            EXPECT_EQ(fFrame->PageCount(), 0);
        }
        // Restores what SetUp arranged, since an agreed close takes the map out of view.
        fFrame->Map->SetActive(true);
        fFrame->tcMain->setCurrentWidget(fFrame->tiMain);
    }
}

// A step that waits for an answer which can no longer come still ends the close query once.
TEST_F(FrameMapCloseQueryTest, AnswersOnceWhenWhatWasAskedGoesAway) {
    {
        SCOPED_TRACE("the page goes while its check waits");
        AddPanel(TPageType::ptTrack);
        TAnswers answers;
        fFrame->CloseQueryAsync(answers.Callback());
        // Removes the page without calling Pending, so the query has to notice by itself and
        // answer false.
        delete fFrame->InfoPane().PageControl->widget(0);
        QApplication::processEvents();
        EXPECT_EQ(answers.Count, 1);
        EXPECT_FALSE(answers.Last);
    }
    {
        SCOPED_TRACE("the notification bar goes with the question");
        Settings->MyShip()->SetAnchorWatchOn(true);
        TAnswers answers;
        fFrame->CloseQueryAsync(answers.Callback());
        ASSERT_TRUE(Reply);
        // Dropping the callback unanswered counts as a refusal: the query reports false and the
        // anchor watch stays on.
        Reply = nullptr;
        QApplication::processEvents();
        EXPECT_EQ(answers.Count, 1);
        EXPECT_FALSE(answers.Last);
        EXPECT_TRUE(Settings->MyShip()->AnchorWatchOn());
    }
    {
        SCOPED_TRACE("the frame goes while the question waits");
        // The anchor watch is still on from the block above, which is why this close asks again.
        // This block comes last because it destroys the frame.
        TAnswers answers;
        fFrame->CloseQueryAsync(answers.Callback());
        fFrame.reset();
        // Even a Yes that arrives after the frame has gone must neither reach it nor turn the
        // answer into true.
        Reply(static_cast<int>(TModalResult::mrYes));
        Reply = nullptr;
        QApplication::processEvents();
        EXPECT_EQ(answers.Count, 1);
        EXPECT_FALSE(answers.Last);
    }
}

// The scans started from the map are ended with the close; what they would still report is
// dropped, so nothing of a closed page is reached.
TEST_F(FrameMapCloseQueryTest, PointsOnRouteScansEndWithTheCloseAndReportNothingAfter) {
    int reported = 0;
    for (int i = 0; i < 2; ++i) {
        auto thread = std::make_unique<TGetPointsOnRouteThread>(true);
        thread->SetOnThreadFinished([&reported](TObject*) { ++reported; });
        thread->Start();
        fFrame->AddPointsOnRouteThread(std::move(thread));
    }
    EXPECT_EQ(fFrame->PointsOnRouteThreadCount(), 2);
    TAnswers answers;
    fFrame->CloseQueryAsync(answers.Callback());
    EXPECT_TRUE(answers.Last);
    EXPECT_EQ(fFrame->PointsOnRouteThreadCount(), 0);
    // Delivers anything the scans may have queued for the main thread before the close ended them;
    // a late report would show up in the count.
    QApplication::processEvents();
    EXPECT_EQ(reported, 0);
}

// A page that asks for the points along its route, as route and track pages do.
class TScanPage : public QWidget, public TObject, public TPointsOnRouteClient {
public:
    void StartPointsOnRoute() override { ++Starts; }
    void ProgressPointsOnRoute(int, int) override { ++Progress; }
    // Takes over the result. A second finish would replace Result, but Finishes would still show
    // it.
    void FinishPointsOnRoute(std::unique_ptr<TPointsOnRoute> aPointsOnRoute) override {
        ++Finishes;
        Result = std::move(aPointsOnRoute);
    }
    int Starts = 0, Progress = 0, Finishes = 0;
    std::unique_ptr<TPointsOnRoute> Result;
};

TEST_F(FrameMapCloseQueryTest, EachScanReportsOnlyToThePageThatAskedLastAndAGonePageGetsNothing) {
    TWaypoints route;
    route.AppendWpt(52.10, 5.10);
    route.AppendWpt(52.20, 5.30);
    TScanPage routePage, trackPage, twice;
    // On the heap, unlike the other pages, so that it can be deleted while its scan runs; the
    // QPointer turns null when that happens.
    auto* closing = new TScanPage;
    QPointer<TScanPage> gone(closing);
    const int before = fFrame->PointsOnRouteThreadCount();
    // The sink that receives each new scan and passes its ownership to the frame, whose count then
    // shows how many were started.
    const auto keep = [this](std::unique_ptr<TGetPointsOnRouteThread> aScan) {
        fFrame->AddPointsOnRouteThread(std::move(aScan));
    };
    RequestPointsOnRoute(keep, &routePage, &route, Settings->RouteSettings());
    RequestPointsOnRoute(keep, &trackPage, &route, Settings->RouteSettings());
    RequestPointsOnRoute(keep, closing, &route, Settings->RouteSettings());
    RequestPointsOnRoute(keep, &twice, &route, Settings->RouteSettings());
    RequestPointsOnRoute(keep, &twice, &route, Settings->RouteSettings());
    // Anything that is no asking page starts nothing.
    TObject stranger;
    RequestPointsOnRoute(keep, &stranger, &route, Settings->RouteSettings());
    // One scan each for routePage, trackPage and closing plus two for twice makes five. The
    // stranger is no client and adds none.
    EXPECT_EQ(fFrame->PointsOnRouteThreadCount(), before + 5);
    delete closing; // its page closed while the scan runs
    // The count falls back to its starting value once the frame has let go of the finished scans.
    ASSERT_TRUE(WaitFor([&] { return fFrame->PointsOnRouteThreadCount() == before; }));
    QApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
    for (TScanPage* page : {&routePage, &trackPage, &twice}) {
        // Two pages at once each get their own; of two scans of one page only the latest reports.
        EXPECT_EQ(page->Finishes, 1);
        EXPECT_NE(page->Result, nullptr);
        EXPECT_GE(page->Starts, 1);
    }
    EXPECT_EQ(twice.Starts, 1) << "the earlier scan of the page reports nothing";
}

TEST_F(FrameMapCloseQueryTest, PageKindsComeFromTheTable) {
    // The playback row is tried before a track row that would claim the same panel.
    TPageTypeRow track = fFrame->PageTypes().Row(TPageType::ptTrack);
    // Widened on purpose to claim playback panels as well. Such a panel is then reported as
    // ptTrack, so where two rows match, the track row wins.
    track.Is = [](const TCustomContentFrame* aFrame) {
        auto* panel = dynamic_cast<const TClosePanel*>(aFrame);
        return panel && (panel->Type == TPageType::ptTrack || panel->Type == TPageType::ptTrackPlayback);
    };
    // The panel serves as its own subject, which lets PageBySubject be checked with a plain panel
    // pointer.
    track.Subject = [](const TCustomContentFrame* aFrame) -> const void* { return aFrame; };
    fFrame->PageTypes().Register(track);
    TClosePanel* playback = AddPanel(TPageType::ptTrackPlayback);
    TClosePanel* trackPanel = AddPanel(TPageType::ptTrack);
    EXPECT_EQ(fFrame->PageType(fFrame->PageByFrame(playback)), TPageType::ptTrack)
        << "rows are tried in the order of the kinds: the track row claims both";
    // The narrowed predicate goes back in with the Subject set above. The page that is already
    // open changes its kind at once, so the kind is worked out at the lookup and not kept from
    // when the page was added.
    track.Is = [](const TCustomContentFrame* aFrame) {
        auto* panel = dynamic_cast<const TClosePanel*>(aFrame);
        return panel && panel->Type == TPageType::ptTrack;
    };
    fFrame->PageTypes().Register(track);
    EXPECT_EQ(fFrame->PageType(fFrame->PageByFrame(playback)), TPageType::ptTrackPlayback);
    EXPECT_EQ(fFrame->PageBySubject(TPageType::ptTrack, trackPanel), fFrame->PageByFrame(trackPanel));
    EXPECT_EQ(fFrame->PageBySubject(TPageType::ptTrack, playback), nullptr);
    EXPECT_EQ(fFrame->GetContentFrameAs<TClosePanel>(TPageType::ptTrackPlayback), playback);
    // A track panel is closed with its page, a playback panel is not.
    fFrame->ClosePage(fFrame->PageByFrame(trackPanel), true);
    EXPECT_EQ(trackPanel->Closed, 1);
    // Same call and same flag as for the track page; that the panel's Close is not called here
    // comes from its kind.
    fFrame->ClosePage(fFrame->PageByFrame(playback), true);
    EXPECT_EQ(playback->Closed, 0);
}

} // namespace
