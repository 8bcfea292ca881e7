// The playback page over the real boat-data engine: the track becomes a track source whose
// reader sends RMC into the pipeline, so the own ship's position follows the replay; beside it a
// live TCP feed on 127.0.0.1 for the take-over question; the close question and the blocked start.
#include "NMEATcpTestServer.h"
#include "TPUMar1.h"
#include "TestSupport.h"
#include "uContentFrameTrack.h"
#include "uContentFrameTrackPlayback.h"
#include "uDM_NMEAEngine.h"
#include "uFrameFloat_MoB.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uNMEASource.h"
#include "uNMEASource_TCP.h"
#include "uNMEASource_Track.h"
#include "uNMEAUtils.h"
#include "uRWOSubscriptionManager.h"
#include "uReadingThread_Track.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uTrack.h"
#include "uTrackingTypes.h"
#include "uTracks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointF>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr double Second = 1.0 / 86400.0;
const TDateTime cStart = DateTimeFromQt(QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC));

QString Sealed(const QString& aBody) {
    return aBody + QStringLiteral("*%1").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper();
}

// A live fix at 53°30' N and aMinutesEast minutes east.
QByteArray LiveRMC(int aMinutesEast) {
    return Sealed(QStringLiteral("$GPRMC,120000.00,A,5330.0000,N,000%1.0000,E,6.0,45.0,010624,,")
                      .arg(aMinutesEast, 2, 10, QChar(u'0')))
               .toLatin1() +
           "\r\n";
}

class TPositionLog : public IRWODataSubscriber {
public:
    void UpdateData(const QString&, std::int32_t, const TValue& Value, TDateTime) override {
        if (Value.IsType<TPointF>())
            Latitudes.push_back(Value.AsType<TPointF>().X);
    }
    bool Saw(double aLat) const {
        for (double l : Latitudes)
            if (std::abs(l - aLat) < 1e-3)
                return true;
        return false;
    }
    std::vector<double> Latitudes;
};

struct TPlaybackFixture {
    TPlaybackFixture() : Root(Dir.File(QStringLiteral("main.ini")), nullptr) {
        fSaved = Settings;
        Settings = &Root;
        RegisterTrackReaderClass();
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        Engine->RWOSubscriptionManager()->Subscribe("position", Positions);
        QDir().mkpath(Dir.File(QStringLiteral("tracks")));
        Root.Tracks()->SetRootDir(Dir.File(QStringLiteral("tracks")));
        Track = Root.Tracks()->Add();
        Track->SetTitle(QStringLiteral("Rondje Markermeer"));
        // Five points northwards from 52°N, one second apart.
        for (int i = 0; i < 5; ++i) {
            auto* p = new TTrackpoint(52.0 + 0.01 * i, 5.0, 6.0, 0.0);
            p->SetDateTimeUTC(cStart + i * Second);
            Track->TrackPoints()->AddPoint(p);
        }
        Track->SetBodyLoaded(true);
        Page = new TContentFrameTrackPlayback(nullptr);
        Page->resize(800, 700);
        Page->OnNotifyAsk = [this](TObject*, TMsgDlgType, const QString& aText,
                                   TNotificationResultProc aOnResult, TAudioType, const QString&) {
            Asked = aText;
            Answer = std::move(aOnResult);
        };
        Page->OnNotify = [this](TObject*, TMsgDlgType, const QString& aText, TAudioType, const QString&, bool,
                                int&) { Told = aText; };
        Page->SetTrack(Track);
        Controls = TFrameFloatCustom::Create<TFrameFloat_TripPlaybackControls>(
            nullptr, QStringLiteral("FrameTripPlaybackControls_t"), Dir.File(QStringLiteral("float.ini")));
        Controls->resize(600, 97);
        Page->SetControls(Controls);
    }
    ~TPlaybackFixture() {
        delete Page; // frees the controls and removes the source
        Engine.reset();
        NMEAEngine = nullptr;
        Settings = fSaved;
    }
    TNMEASource_TCP* AddLive(int aPort) {
        auto* s = Engine->Sources()->AddSource<TNMEASource_TCP>();
        s->SetDisplayName("Mast");
        s->SetHost("127.0.0.1");
        s->SetPort(aPort);
        s->Options().SetForNavigationData(true);
        s->Options().SetUseChecksumValidation(true);
        return s;
    }
    bool Done() {
        return WaitFor([&] { return Controls->PlaybackState() == TPlaybackState::psStopped; });
    }

    TTempDir Dir;
    TSettings Root;
    std::unique_ptr<TNMEAEngine> Engine;
    std::shared_ptr<TPositionLog> Positions = std::make_shared<TPositionLog>();
    TTrack* Track = nullptr;
    TContentFrameTrackPlayback* Page = nullptr;
    TFrameFloat_TripPlaybackControls* Controls = nullptr;
    QString Asked, Told;
    TNotificationResultProc Answer;

private:
    TSettings* fSaved = nullptr;
};

} // namespace

TEST(ContentFrameTrackPlayback, TheReplaySailsTheTrackAgainAndAStopPlayStartsOver) {
    TPlaybackFixture f;
    ASSERT_NE(f.Page->TrackingSource(), nullptr);
    EXPECT_EQ(f.Page->TrackingSource()->DisplayName(), "Rondje Markermeer");
    EXPECT_EQ(f.Page->lblPageTitle->text(), "Reis afspelen");
    f.Controls->cbSpeed->setCurrentIndex(4); // Snelst, before any reader runs
    f.Controls->btnPlayClick();
    ASSERT_NE(f.Page->TrackingReader(), nullptr);
    EXPECT_EQ(f.Page->TrackingReader()->GetSpeedMultiplier(), 0.0) << "a new run takes the speed shown";
    ASSERT_TRUE(f.Done());
    EXPECT_EQ(f.Page->TrackingReader(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return f.Positions->Saw(52.04); }));
    EXPECT_TRUE(f.Positions->Saw(52.0));
    EXPECT_EQ(f.Engine->Sources()->DeliversNavigationData(), nullptr) << "the ended replay delivers no more";

    // After the end a timeline click or a speed choice reaches no reader; Play starts over.
    f.Page->DoGotoTime(nullptr, 0.01);
    f.Controls->cbSpeed->setCurrentIndex(0);
    f.Positions->Latitudes.clear();
    f.Controls->cbSpeed->setCurrentIndex(4);
    f.Controls->btnPlayClick();
    ASSERT_TRUE(f.Done());
    ASSERT_TRUE(WaitFor([&] { return f.Positions->Saw(52.04); }));
    EXPECT_TRUE(f.Positions->Saw(52.0)) << "the second run starts at the first point";
}

TEST(ContentFrameTrackPlayback, ANewTrackStartsWithNoPointReachedAndNoRoutePointAimedAt) {
    TPlaybackFixture f;
    // What an earlier replay or the recording left behind.
    f.Track->RoutePoints()->AppendWpt(52.0, 5.0);
    f.Track->RoutePoints()->AppendWpt(52.1, 5.0);
    f.Track->TrackPoints()->SetCursorTo(3);
    f.Track->RoutePoints()->SetIntendedRoutepoint(f.Track->RoutePoints()->Items(0));
    f.Page->SetTrack(f.Track);
    EXPECT_EQ(f.Track->TrackPoints()->Cursor(), nullptr);
    EXPECT_EQ(f.Track->RoutePoints()->IntendedRoutepoint(), nullptr);
}

TEST(ContentFrameTrackPlayback, WithALiveFeedTheEngineAsksAndTheLiveSourceDeliversAgainAfterStop) {
    TPlaybackFixture f;
    TNMEATcpTestServer server("127.0.0.1", 0);
    ASSERT_TRUE(server.Listening());
    server.SetGreeting(LiveRMC(10));
    TNMEASource_TCP* live = f.AddLive(server.Port());
    ASSERT_NE(f.Engine->StartSource(live), nullptr);
    ASSERT_TRUE(WaitFor([&] { return f.Positions->Saw(53.5); }));
    ASSERT_EQ(f.Engine->Sources()->DeliversNavigationData(), live);

    bool answer = false;
    int asked = 0;
    // As the program's delivery dialog does: yes hands navigation to the replay, no keeps it.
    TNMEASource* choice = nullptr;
    f.Engine->OnRequestStartConfirmationAsync = [&](TObject*, TNMEASource* aSource,
                                                    TConfirmationAnswer aAnswer) {
        ++asked;
        QTimer::singleShot(0, [&f, aSource, aAnswer, &answer, &choice] {
            if (answer)
                f.Engine->Sources()->SetSourceDeliveringNavigationData(choice ? choice : aSource);
            aAnswer(answer);
        });
    };
    // No: the live ship stays and the player goes back to stopped.
    f.Controls->btnPlayClick();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(f.Done());
    EXPECT_FALSE(f.Page->TrackingSource()->GetIsRunning());
    EXPECT_EQ(f.Engine->Sources()->DeliversNavigationData(), live);
    EXPECT_FALSE(f.Positions->Saw(52.0));

    // Yes: the replay takes over, paused at its start...
    answer = true;
    f.Controls->cbSpeed->setCurrentIndex(0); // slow: two seconds between the points
    f.Controls->btnPlayClick();
    ASSERT_TRUE(WaitFor([&] { return f.Page->TrackingReader() != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return f.Positions->Saw(52.0); }));
    EXPECT_EQ(f.Engine->Sources()->DeliversNavigationData(), f.Page->TrackingSource());
    EXPECT_EQ(f.Page->TrackingReader()->GetSpeedMultiplier(), 0.5);
    // ...and after Stop the live feed moves the ship again.
    f.Controls->btnStopClick();
    EXPECT_EQ(f.Page->TrackingReader(), nullptr);
    EXPECT_EQ(f.Engine->Sources()->DeliversNavigationData(), live);
    f.Positions->Latitudes.clear();
    ASSERT_TRUE(server.Send(LiveRMC(20)));
    ASSERT_TRUE(WaitFor([&] { return f.Positions->Saw(53.5); }));

    // Yes, with the live source kept in the question: the replay ends at once.
    choice = live;
    f.Controls->btnPlayClick();
    EXPECT_EQ(asked, 3);
    ASSERT_TRUE(f.Done());
    EXPECT_EQ(f.Page->TrackingReader(), nullptr);
    EXPECT_EQ(f.Engine->Sources()->DeliversNavigationData(), live);
    f.Engine->StopSource(live, true);
}

TEST(ContentFrameTrackPlayback, ABlockedStartSaysWhyAndStartsNothing) {
    TPlaybackFixture f;
    f.Page->OnQueryStartBlocked = [] { return QStringLiteral("De ankerwacht loopt."); };
    f.Controls->btnPlayClick();
    EXPECT_EQ(f.Told, "De ankerwacht loopt.");
    EXPECT_EQ(f.Controls->PlaybackState(), TPlaybackState::psStopped);
    EXPECT_FALSE(f.Page->TrackingSource()->GetIsRunning());
}

TEST(ContentFrameTrackPlayback, ClosingWhilePausedAsksAndWhileStoppedDoesNot) {
    TPlaybackFixture f;
    bool closed = false;
    f.Page->CanCloseAsync(false, [&](bool aYes) { closed = aYes; });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(f.Asked.isEmpty());

    f.Controls->cbSpeed->setCurrentIndex(0);
    f.Controls->btnPlayClick();
    f.Controls->btnPauseClick();
    ASSERT_NE(f.Page->TrackingReader(), nullptr);
    EXPECT_TRUE(f.Page->TrackingReader()->GetPause());
    int result = -1;
    f.Page->CanCloseAsync(false, [&](bool aYes) { result = aYes ? 1 : 0; });
    EXPECT_EQ(f.Asked, "Track wordt afgespeeld. Wil je dit echt afbreken?");
    ASSERT_TRUE(f.Answer);
    f.Answer(7); // No
    EXPECT_EQ(result, 0);
    EXPECT_NE(f.Page->TrackingReader(), nullptr);
    f.Page->CanCloseAsync(false, [&](bool aYes) { result = aYes ? 1 : 0; });
    f.Answer(6); // Yes
    EXPECT_EQ(result, 1);
    EXPECT_EQ(f.Page->TrackingReader(), nullptr);
    EXPECT_FALSE(f.Page->TrackingSource()->GetIsRunning());
}

// A man-overboard track as the window records it: the position of the alarm, then the ship's
// fixes, the second route point following the ship; stopped and saved. On its replay page the
// information block shows the distance of that route, not a dash.
TEST(ContentFrameTrackPlayback, AManOverboardTrackShowsItsDistanceOnItsPage) {
    TPlaybackFixture f;
    QWidget host;
    auto* window = TFrameFloatCustom::Create<TFrameFloat_MoB>(&host, QStringLiteral("FrameMoB_t"),
                                                              f.Dir.File(QStringLiteral("float.ini")));
    window->SetTracks(f.Root.Tracks());
    window->Start(NowLocal(), 52.0, 5.0);
    // Away to the north and half-way back: 0.25 NM sailed, 0.15 NM from the position at the end.
    const int steps[] = {1, 2, 3, 4, 5, 4, 3};
    int second = 0;
    for (int step : steps)
        window->Update(NowUTC() + ++second * Second, 52.0 + step / 1200.0, 5.0, 3.0, 0.0, 0.0);
    ASSERT_TRUE(window->Stop());
    TTrack* mob = window->Track();
    delete window;

    f.Page->SetTrack(mob);
    const double route = LOXODROOMVERHEID(52.0, 5.0, 52.0 + 3 / 1200.0, 5.0);
    EXPECT_EQ(f.Page->FrameInfo()->lblTotalDistance_Value->text(),
              DistanceToString(route, TUnitDistance::duMile, TLanguage::lngDutch));
}
