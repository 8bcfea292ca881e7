// A trip on the demo profile in the real main window, offscreen, with the demo voyage played on
// loopback by the demo's own feeder into the profile's TCP source, as scripts/run.sh runs it:
// the man-overboard window through a silence of the feed and after it, the notices and
// questions over the chart clear of its controls at the two window sizes boaters use most, the
// note window's close button, a stop the system asks for during a replay, the tracks list
// while a route is sailed, a replay whose start is refused, and the player's first paint.

#include "ChartControls.h"
#include "DemoMainWindowProfile.h"
#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uContentFrameTrackPlayback.h"
#include "uDM_NMEAEngine.h"
#include "uDemoFeeder.h"
#include "uDlgSetSourceDelivery.h"
#include "uFormMain_EngineEvents.h"
#include "uFormMain_SideBar.h"
#include "uFrameFloat_AnchorWatch.h"
#include "uFrameFloat_MoB.h"
#include "uFrameFloat_NoteCollection.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uFrameMapNotes.h"
#include "uFrameMapRoutes.h"
#include "uFrameMapTrackPlayback.h"
#include "uFrameMapTracks.h"
#include "uFrameNotification.h"
#include "uFrameSettings_tracks.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uNMEASource.h"
#include "uNoteCollections.h"
#include "uNotes.h"
#include "uPalette.h"
#include "uProgram.h"
#include "uRoute.h"
#include "uRoutes.h"
#include "uSettingsObject.h"
#include "uSideMenu.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uTracks.h"
#include "uWatchSupport.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <csignal>

#include <gtest/gtest.h>

namespace {

class DemoTripTest : public ::testing::Test {
protected:
    virtual QSize WindowSize() const { return {1600, 1000}; }

    void SetUp() override {
        if (!TDemoMainWindowProfile::Available())
            GTEST_SKIP() << "gmt is not installed (Debian packages gmt and gmt-gshhg-full): no demo profile";
        ASSERT_TRUE(fDemo.Prepare());
        QString error;
        ASSERT_TRUE(fFeeder.Load(fDemo.Paths().Voyage, error)) << error.toStdString();
        ASSERT_TRUE(fFeeder.Listen(0, error)) << error.toStdString();
        WriteLiveSource();
        ASSERT_TRUE(BeginMainWindowTest(fDemo.Paths().Root + "/test-log.txt"));
        paramDisableAutoUpdate = true;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        StartMainWindow(fForm);
        fForm->setMinimumSize(0, 0);
        fForm->resize(WindowSize());
        ASSERT_TRUE(WaitFor([&] { return fForm->layoutMain->size() == WindowSize(); }));
        // The voyage comes in: the ship is on the chart.
        ASSERT_TRUE(WaitFor([&] { return Frame().ShipVisible() && Frame().FixCount() > 1; },
                            std::chrono::seconds(60)))
            << "fixes from the feeder";
        Settle();
    }
    void TearDown() override {
        WatchClock = nullptr;
        EndMainWindow(fForm);
        paramDisableAutoUpdate = false;
        gMapModus = TMapModus::mmNone;
        EndMainWindowServices();
    }

    // The profile's own live source, on the feeder's port.
    void WriteLiveSource() {
        const QJsonObject options{{QStringLiteral("fornavigationdata"), true},
                                  {QStringLiteral("foraisdata"), true},
                                  {QStringLiteral("startwithapp"), true},
                                  {QStringLiteral("usechecksumvalidation"), true}};
        const QJsonObject live{{QStringLiteral("classtype"), QStringLiteral("TNMEASource_TCP")},
                               {QStringLiteral("displayname"), QStringLiteral("Demo live")},
                               {QStringLiteral("id"), 1},
                               {QStringLiteral("options"), options},
                               {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("port"), int(fFeeder.Port())},
                               {QStringLiteral("autoreconnect"), true}};
        const QJsonObject root{{QStringLiteral("sources"), QJsonArray{live}},
                               {QStringLiteral("autodetect"), false},
                               {QStringLiteral("preferrednavigationsourceid"), 1}};
        WriteFile(fDemo.Paths().SourceProfiles, QJsonDocument(root).toJson());
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    TFrameMap& Frame() const { return *fForm->FrameMap(); }
    QString LogText() const { return QString::fromUtf8(ReadFile(fDemo.Paths().Root + "/test-log.txt")); }
    // The feed stops (the boat's network goes quiet) and comes back.
    void Silence() { fFeeder.SetTickMs(3600 * 1000); }
    void Resume() { fFeeder.SetTickMs(TDemoFeeder::cTickMs); }
    int Fixes() const { return Frame().FixCount(); }
    bool NextFix() {
        const int before = Fixes();
        return WaitFor([&] { return Fixes() > before; }, std::chrono::seconds(20));
    }
    // The darkest pixel of a label as shown: black text reads near 0, greyed text lighter.
    static int Darkest(QWidget* aLabel) {
        const QImage image = aLabel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    }
    // The notification bar, shown and come to rest.
    bool BarShown() const {
        return WaitFor([] {
            return NotifyDlg && NotifyDlg->isVisible() &&
                   NotifyDlg->FloatAnimation_ShowFrame->state() != QAbstractAnimation::Running;
        });
    }
    // The replay page of aTrack with its player, as the tracks page's play button opens it.
    TContentFrameTrackPlayback* OpenReplay(TTrack* aTrack) {
        TFrameMap& frame = Frame();
        frame.Tracks().Playback().DisplayTrackPlayback(aTrack);
        TContentFrameTrackPlayback* page = nullptr;
        const bool shown = WaitFor([&] {
            page = frame.Tracks().Playback().PlaybackPage();
            return page && page->Controls() && page->Controls()->isVisible() && !frame.InfoPaneAnimating();
        });
        return shown ? page : nullptr;
    }
    // The engine's question which source delivers the position, once it shows.
    TDlgSetSourceDelivery* SourceQuestion() const {
        TDlgSetSourceDelivery* question = nullptr;
        const bool shown = WaitFor([&] {
            question = fForm->findChild<TDlgSetSourceDelivery*>();
            return question && question->isVisible();
        });
        return shown ? question : nullptr;
    }
    // Over every control of the chart the user reaches the control itself, and the bar
    // covers none of them.
    void ExpectControlsReachable(const char* aWhen) {
        SCOPED_TRACE(aWhen);
        Settle();
        const QRect bar = InLayoutMain(*fForm, NotifyDlg);
        const auto controls = ChartControls(*fForm);
        ASSERT_GE(controls.size(), 8u);
        const QWidget* mob = Frame().btnMoB;
        bool sawMoB = false;
        for (const TChartControl& c : controls) {
            sawMoB = sawMoB || c.Widget == mob;
            EXPECT_FALSE(bar.intersects(c.At)) << "the bar covers " << c.Name.toStdString();
            const QWidget* hit = fForm->layoutMain->childAt(c.At.center());
            EXPECT_TRUE(hit && (hit == c.Widget || c.Widget->isAncestorOf(hit)))
                << c.Name.toStdString() << ": " << (hit ? hit->metaObject()->className() : "nothing") << " "
                << (hit ? hit->objectName().toStdString() : "");
        }
        EXPECT_TRUE(sawMoB) << "the man-overboard button is among the controls";
        EXPECT_TRUE(QRect(QPoint(0, 0), fForm->layoutMain->size()).contains(bar));
    }

    TDemoMainWindowProfile fDemo;
    TDemoFeeder fFeeder;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

// The man-overboard window is read while the feed is silent: the elapsed time goes on, the
// figures that need the ship's position stay at their last values, greyed, with their age,
// and are live again with the next fix.
TEST_F(DemoTripTest, ManOverboardFiguresShowTheirAgeWhileTheFeedIsSilent) {
    double ahead = 0; // days the watches' clock runs ahead of the real one
    WatchClock = [&] { return NowLocal() + ahead; };
    ClickAsUser(Frame().btnMoB);
    TFrameFloat_MoB* mob = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (mob = Frame().Watch().MoB()) != nullptr && mob->isVisible(); }));
    ASSERT_TRUE(NextFix());
    ASSERT_TRUE(NextFix());
    ASSERT_TRUE(WaitFor([&] { return mob->lblDistanceToMoBValue->text() != "-"; }))
        << "two fixes after the alarm the figures are filled";
    EXPECT_TRUE(mob->lblPositionAge->text().isEmpty());
    const int liveInk = Darkest(mob->lblDistanceToMoBValue);

    Silence();
    Settle();
    const QString distance = mob->lblDistanceToMoBValue->text();
    const QString course = mob->lblCtSValue->text();
    const QString elapsed = mob->lblTimePassedValue->text();
    // 90 seconds without a fix.
    ahead = 90 / 86400.0;
    ASSERT_TRUE(WaitFor([&] { return !mob->lblPositionAge->text().isEmpty(); }))
        << "the clock's tick shows the age";
    EXPECT_TRUE(mob->lblPositionAge->text().startsWith("Laatst bekende positie, 1:3"))
        << mob->lblPositionAge->text().toStdString();
    EXPECT_NE(mob->lblTimePassedValue->text(), elapsed) << "the elapsed time moved on";
    EXPECT_EQ(mob->lblDistanceToMoBValue->text(), distance) << "the last known distance stays";
    EXPECT_EQ(mob->lblCtSValue->text(), course);
    EXPECT_GT(Darkest(mob->lblDistanceToMoBValue), liveInk + 60) << "greyed";
    EXPECT_TRUE(mob->PositionStale());

    Resume();
    ASSERT_TRUE(NextFix());
    ASSERT_TRUE(WaitFor([&] { return mob->lblPositionAge->text().isEmpty(); }));
    EXPECT_FALSE(mob->PositionStale());
    EXPECT_LE(Darkest(mob->lblDistanceToMoBValue), liveInk + 10) << "live again";
}

namespace {
class DemoTripAtSizeTest : public DemoTripTest, public ::testing::WithParamInterface<QSize> {
protected:
    QSize WindowSize() const override { return GetParam(); }
};
} // namespace

// The silent-source notice and a question, each in its turn, over a chart whose every control
// stays reachable, the man-overboard and anchor buttons first.
TEST_P(DemoTripAtSizeTest, NoticesAndQuestionsLeaveTheChartsControlsReachable) {
    fForm->EngineEvents().DoNMEATimeOut(nullptr, 1);
    ASSERT_TRUE(BarShown());
    ASSERT_TRUE(NotifyDlg->Text().contains("niets ontvangen")) << NotifyDlg->Text().toStdString();
    ExpectControlsReachable("the silent-source notice");
    NotifyDlg->NotifyClose(true);
    ASSERT_TRUE(WaitFor([] { return !NotifyDlg->isVisible(); }));

    // The anchor watch's own question, asked when its window is closed.
    ClickAsUser(Frame().btnAnchorWatch);
    TFrameFloat_AnchorWatch* anchor = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (anchor = Frame().Watch().AnchorWatch()) != nullptr; }));
    ClickAsUser(anchor->btnClose);
    ASSERT_TRUE(BarShown());
    ASSERT_TRUE(NotifyDlg->btnYes->isVisible()) << "a question";
    ExpectControlsReachable("the anchor watch's question");
    NotifyDlg->NotifyClose(true);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DemoTripAtSizeTest, ::testing::Values(QSize(1024, 768), QSize(1600, 1000)), [](const auto& aInfo) {
        return QStringLiteral("%1x%2").arg(aInfo.param.width()).arg(aInfo.param.height()).toStdString();
    });

namespace {
// The demo's own recording of the voyage, as the tracks page offers it for playback.
TTrack* DemoRecording() {
    for (const auto& track : Settings->Tracks()->Tracks())
        if (track->GetRecorded())
            return track.get();
    return nullptr;
}
} // namespace

// A note taken beside the chart's right edge and being edited: its window stands whole on the
// chart, and one click anywhere on its close button closes it at once, the note kept.
TEST_F(DemoTripTest, ANoteWindowClosesWithOneClickOnItsCloseButton) {
    TFrameMap& frame = Frame();
    const QRect area = InLayoutMain(*fForm, frame.layoutMapControls);
    const QPointF nearEdge(frame.Map->width() - 40, frame.Map->height() / 3.0);
    const TLatLng at = frame.Map->ControlToLatLng(nearEdge);
    TNote* note = frame.Notes().TakeNoteAt(at.Latitude, at.Longitude);
    ASSERT_NE(note, nullptr);
    TFrameFloat_NoteCollection* window = frame.Notes().Window();
    ASSERT_TRUE(WaitFor([&] { return window && window->isVisible() && window->CurrentNote() == note; }));
    Settle();
    EXPECT_TRUE(area.contains(InLayoutMain(*fForm, window)))
        << "the window beside a note at the edge stands whole on the chart";
    // The chart moves on (it follows the ship) and takes the note further right: the window
    // that follows its note stays whole on the chart, its close button in reach.
    const double west = frame.Map->Longitude() - (frame.Map->Longitude() - at.Longitude) * 0.5;
    frame.Map->setCenter(frame.Map->Latitude(), 2 * frame.Map->Longitude() - west);
    Settle();
    ASSERT_TRUE(note->Attached);
    EXPECT_TRUE(area.contains(InLayoutMain(*fForm, window)))
        << "at " << window->x() << " in a chart " << area.width() << " wide";
    QTest::keyClicks(window->Memo, QStringLiteral("boei gezien"));
    EXPECT_EQ(note->Text(), "boei gezien");
    // Through the window as the user clicks, on the right part of the button: where its edge
    // meets the window's own edge.
    const QPoint place = window->pos();
    const QPoint rightPart(window->btnClose->width() - 2, window->btnClose->height() / 2);
    EXPECT_EQ(window->childAt(window->btnClose->mapTo(window, rightPart)), window->btnClose)
        << "what is under the button's right part takes the click";
    QTest::mouseClick(window->btnClose, Qt::LeftButton, Qt::NoModifier, rightPart);
    EXPECT_FALSE(window->isVisible()) << "closed at the first click";
    EXPECT_EQ(window->pos(), place) << "not moved";
    EXPECT_EQ(note->Text(), "boei gezien");
}

// The system asks the program to stop (log-out, shutdown) while a replay plays: the window
// closes without a question, the replay stops, the saves of a normal close run and the log
// says why.
TEST_F(DemoTripTest, ASystemStopDuringAReplayClosesWithoutAQuestion) {
    TTrack* track = DemoRecording();
    ASSERT_NE(track, nullptr);
    TFrameMap& frame = Frame();
    TContentFrameTrackPlayback* page = OpenReplay(track);
    ASSERT_NE(page, nullptr);
    ClickAsUser(page->Controls()->btnPlay);
    // The source question: the replay takes the position over from the live source.
    TDlgSetSourceDelivery* question = SourceQuestion();
    ASSERT_NE(question, nullptr);
    for (int i = 0; i < question->lbNavData->count(); ++i)
        if (question->lbNavData->item(i)->text().contains(track->Title()))
            question->ItemClicked(question->lbNavData, question->lbNavData->item(i));
    ClickAsUser(question->btnOK);
    ASSERT_TRUE(WaitFor([&] { return page->Controls()->PlaybackState() == TPlaybackState::psPlaying; }));
    ASSERT_TRUE(WaitFor([&] { return page->TrackingReader() != nullptr; }));

    bool closed = false;
    fForm->OnClosed = [&] { closed = true; };
    QObject owner;
    InstallTerminateHandler(&owner);
    ::raise(SIGTERM);
    const bool ended = WaitFor([&] { return closed; }, std::chrono::seconds(20));
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    EXPECT_EQ(gShutdownReason, TShutdownReason::srTerminationRequested);
    gShutdownReason = TShutdownReason::srNormal;
    ASSERT_TRUE(ended) << "the window closed without an answer to anything";
    EXPECT_FALSE(NotifyDlg && NotifyDlg->isVisible() && NotifyDlg->btnYes->isVisible()) << "no question";
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Termination requested by the system"));
    EXPECT_TRUE(log.contains("closing without questions: Track wordt afgespeeld."));
    EXPECT_TRUE(log.contains("Final autosave"));
    EXPECT_FALSE(log.contains("Toch afsluiten"));
    EXPECT_EQ(frame.Tracks().Playback().PlaybackPage(), nullptr) << "the replay is over";
}

// While a route is sailed its track is being recorded and the list leaves it out: the count
// beside the page's title is that of the rows, then and after the route has ended.
TEST_F(DemoTripTest, TheTracksCountIsThatOfTheRowsWhileARouteIsSailed) {
    TRoute* route =
        Settings->Routes()->Routes().Count() > 0 ? Settings->Routes()->Routes().Items(0) : nullptr;
    ASSERT_NE(route, nullptr);
    TFrameMap& frame = Frame();
    frame.Tracks().UseRoute(route);
    ASSERT_TRUE(WaitFor([&] { return frame.IsTracking() && frame.Tracks().TrackPage(); }));
    TTrack* sailed = frame.Tracks().GetOpenTrack();
    ASSERT_NE(sailed, nullptr);
    auto shown = [&](const char* aWhen) {
        SCOPED_TRACE(aWhen);
        // As the user opens it: the main menu's item.
        TSideMenu* menu = fForm->SideBar()->Menu();
        emit menu->lbMenu->itemClicked(menu->MainMenuItem(QStringLiteral("itemTracks")));
        auto* page = dynamic_cast<TFrameSettings_Tracks*>(menu->CurrSettings());
        EXPECT_NE(page, nullptr);
        if (!page)
            return -1;
        const int rows = page->lbSettings->count();
        EXPECT_EQ(fForm->SideBar()->Menu()->lblSettings->text(), QStringLiteral("Tracks (%1)").arg(rows));
        return rows;
    };
    const int whileSailed = shown("while the route is sailed");
    EXPECT_EQ(whileSailed, Settings->Tracks()->Tracks().Count() - 1) << "the sailed track is not listed";
    fForm->SideBar()->Menu()->hide();
    // The page's own stop, as its menu gives it.
    frame.Tracks().DoStopTrackRoute(frame.Tracks().TrackPage(), sailed);
    // "Route wordt gevaren. Wil je dit echt afbreken?", if asked: yes.
    WaitFor(
        [&] { return !frame.IsTracking() || (NotifyDlg->isVisible() && NotifyDlg->btnYes->isVisible()); });
    if (NotifyDlg->isVisible() && NotifyDlg->btnYes->isVisible())
        ClickAsUser(NotifyDlg->btnYes);
    ASSERT_TRUE(WaitFor([&] { return !frame.IsTracking() && !frame.Tracks().TrackPage(); }));
    EXPECT_EQ(shown("after the route"), whileSailed + 1);
}

// A replay whose start the source question refuses says so in the player.
TEST_F(DemoTripTest, ARefusedReplaySaysWhyInThePlayer) {
    TTrack* track = DemoRecording();
    ASSERT_NE(track, nullptr);
    TContentFrameTrackPlayback* page = OpenReplay(track);
    ASSERT_NE(page, nullptr);
    TFrameFloat_TripPlaybackControls* player = page->Controls();
    ClickAsUser(player->btnPlay);
    TDlgSetSourceDelivery* question = SourceQuestion();
    ASSERT_NE(question, nullptr);
    ClickAsUser(question->btnClose);
    ASSERT_TRUE(WaitFor([&] { return player->rectWarning->isVisible(); }));
    EXPECT_EQ(player->PlaybackState(), TPlaybackState::psStopped);
    EXPECT_EQ(player->lblWarning->text(), "Niet afgespeeld: de positie komt van Demo live");
    // The next try starts without the old word.
    ClickAsUser(player->btnPlay);
    EXPECT_FALSE(player->rectWarning->isVisible());
}

// The player as it first shows: the time reads its start and the knob stands there, not at
// the note's mark half-way.
TEST_F(DemoTripTest, ThePlayersKnobAndTimeAgreeFromTheFirstPaint) {
    TTrack* track = DemoRecording();
    ASSERT_NE(track, nullptr);
    TContentFrameTrackPlayback* page = OpenReplay(track);
    ASSERT_NE(page, nullptr);
    TFrameFloat_TripPlaybackControls* player = page->Controls();
    Settle();
    ASSERT_EQ(player->NoteMarkers().size(), 1u) << "the demo's note half-way";
    EXPECT_EQ(player->lblTime->text(), "00:00");
    const QImage line = player->rectTimeline->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The knob's red, column by column along the middle of the line.
    int first = -1, last = -1;
    for (int x = 0; x < line.width(); ++x) {
        const QRgb p = line.pixel(x, line.height() / 2);
        if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    EXPECT_EQ(first, 0) << "the knob at the start";
    EXPECT_LT(last, 12) << "and nowhere else";
}
