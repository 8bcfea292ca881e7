// The anchor watch on a shown host (offscreen platform) with real ship settings in a temporary
// ini file: the inside/outside rule, the alert queue with its sound permissions, rotation and
// dismissal, the echo-dot trail and what a user sees of the alarm.
#include "uFrameFloat_AnchorWatch.h"

#include "TestSupport.h"
#include "uAudioUtils.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uWatchSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QProperty>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <memory>

namespace {

constexpr double cAnchorLat = 52.4;
constexpr double cAnchorLng = 4.9;
// One metre north, as the watch measures it (a minute of latitude is one nautical mile).
constexpr double cMetreLat = 1.0 / 111120.0;

struct TAnchorHost {
    TTempDir Dir;
    TIniFile Ini{Dir.File(QStringLiteral("QuillmereFMX.ini"))};
    TMyShip Ship{&Ini};
    QWidget Host;
    TFrameFloat_AnchorWatch* Watch = nullptr;
    std::vector<bool> AlertEvents;
    std::vector<int> Radii;

    explicit TAnchorHost(bool aSound = true, bool aTimeout = true, bool aEchoDots = true) {
        Ship.SetAnchorWatchRadius(50);
        Ship.SetAnchorWatchUseSoundAlert(aSound);
        Ship.SetAnchorWatchUseTimeout(aTimeout);
        Ship.SetAnchorWatchUseEchoDots(aEchoDots);
        Host.resize(800, 800);
        Watch = TFrameFloatCustom::Create<TFrameFloat_AnchorWatch>(
            &Host, QStringLiteral("TFrameFloat_AnchorWatch"), Dir.File(QStringLiteral("QuillmereFMX.ini")));
        Watch->OnAlert = [this](TObject*, bool aState) { AlertEvents.push_back(aState); };
        Watch->OnUpdateRadius = [this](TObject*, int aRadius) { Radii.push_back(aRadius); };
        Watch->SetMyShip(&Ship);
        Host.show();
        Watch->show();
        Watch->Start(NowLocal(), cAnchorLat, cAnchorLng);
    }
    ~TAnchorHost() {
        delete Watch;
        StopAudio();
    }
    void FixNorth(double aMetres) {
        Watch->Update(NowLocal(), cAnchorLat + aMetres * cMetreLat, cAnchorLng, 0, 0, 0);
    }
};

// The texts one after the other, as a failure shows them.
std::string Joined(const QStringList& aTexts) {
    return aTexts.join(QStringLiteral(" | ")).toStdString();
}

// The watch's own timers on a clock the test moves: each fires when its interval has passed
// since it was last started, as on a real clock, but without waiting. A restart is seen through
// the timer's active property, which reports every start and stop.
class TTestClock {
public:
    void Drive(QTimer& aTimer) {
        auto entry = std::make_unique<TEntry>();
        TEntry* e = entry.get();
        e->Timer = &aTimer;
        e->Due = aTimer.isActive() ? fNow + aTimer.interval() : -1;
        e->Notifier = aTimer.bindableActive().addNotifier(
            [this, e] { e->Due = e->Timer->isActive() ? fNow + e->Timer->interval() : -1; });
        fEntries.push_back(std::move(entry));
    }
    // On to aMs, firing every timer that falls due on the way, in order.
    void AdvanceTo(int aMs) {
        for (;;) {
            TEntry* next = nullptr;
            for (const auto& e : fEntries)
                if (e->Due >= 0 && e->Due <= aMs && (!next || e->Due < next->Due))
                    next = e.get();
            if (!next)
                break;
            fNow = next->Due;
            next->Due += next->Timer->interval();
            QMetaObject::invokeMethod(next->Timer, "timeout");
        }
        fNow = aMs;
    }

private:
    struct TEntry {
        QTimer* Timer = nullptr;
        int Due = -1;
        QPropertyNotifier Notifier;
    };
    std::vector<std::unique_ptr<TEntry>> fEntries;
    int fNow = 0;
};

} // namespace

TEST(TFrameFloat_AnchorWatch, ExactlyTheRadiusIsInsideOneMetreMoreRaisesTheDriftAlert) {
    struct TCase {
        double Metres;
        bool Outside;
        const char* Why;
    };
    const TCase cases[] = {
        {0, false, "on the anchor"},
        {49.6, false, "well inside"},
        {50.4, false, "50 whole metres: the rim counts as inside"},
        {51.4, true, "51 whole metres"},
        {-120.4, true, "south of the anchor, far out"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TAnchorHost host;
        host.FixNorth(c.Metres);
        ASSERT_EQ(host.Watch->Alerts().empty(), !c.Outside);
        EXPECT_EQ(host.Watch->rectWarning->isVisible(), c.Outside);
        if (c.Outside) {
            EXPECT_EQ(host.Watch->lblWarning->text(), QStringLiteral("Buiten de cirkel"));
            EXPECT_EQ(host.AlertEvents, std::vector<bool>{true});
        }
        EXPECT_EQ(host.Watch->lblDIstanceMeterValue->text(),
                  QStringLiteral("%1 meter").arg(static_cast<int>(std::abs(c.Metres))));
    }
}

TEST(TFrameFloat_AnchorWatch, RepeatedOutsideFixesKeepOneAlertLoggedAndSoundedOnce) {
    TTempDir logDir;
    ASSERT_TRUE(TryLogStart(logDir.File(QStringLiteral("Log.txt"))));
    TAnchorHost host;
    for (int i = 0; i < 4; ++i)
        host.FixNorth(60 + i);
    LogStop();
    ASSERT_EQ(host.Watch->Alerts().size(), 1u);
    EXPECT_EQ(host.Watch->Alerts()[0].fCount, 4);
    EXPECT_EQ(host.Watch->AlarmSoundCount(), 1);
    EXPECT_TRUE(IsAudioPlaying()) << "the program's own alarm sound plays";
    const QString log = QString::fromUtf8(ReadFile(logDir.File(QStringLiteral("Log.txt"))));
    EXPECT_EQ(log.count(QStringLiteral("Anchorwatch alert - ship drifted too far from anchor")), 1);

    // Back inside once, then out again: the drift alarm may sound again.
    host.FixNorth(10);
    host.FixNorth(70);
    EXPECT_EQ(host.Watch->AlarmSoundCount(), 2);
    EXPECT_EQ(host.Watch->Alerts()[0].fCount, 5);

    // Dismissed while still outside: raised again, but silent until the ship was inside.
    host.Watch->StopAlert();
    EXPECT_FALSE(IsAudioPlaying());
    EXPECT_EQ(host.AlertEvents.back(), false);
    host.FixNorth(70);
    EXPECT_EQ(host.Watch->Alerts().size(), 1u);
    EXPECT_EQ(host.Watch->AlarmSoundCount(), 2);
}

TEST(TFrameFloat_AnchorWatch, SoundSwitchGovernsTheDriftAlarmOnly) {
    TAnchorHost host(/*aSound=*/false);
    host.FixNorth(80);
    EXPECT_EQ(host.Watch->AlarmSoundCount(), 0) << "drift is silent with the sound off";
    EXPECT_TRUE(host.Watch->rectWarning->isVisible()) << "the visual alarm always shows";
    host.Watch->DoTimeout();
    EXPECT_EQ(host.Watch->AlarmSoundCount(), 1) << "no position sounds whatever the switch says";
    // Another interval without a fix: the alert repeats, the sound does not start again.
    host.Watch->DoTimeout();
    EXPECT_EQ(host.Watch->AlarmSoundCount(), 1);
    EXPECT_TRUE(host.Watch->TimeoutTimer().isActive()) << "repeats every interval until a fix arrives";
    // A fix allows the next no-position sound.
    host.FixNorth(80);
    host.Watch->DoTimeout();
    EXPECT_EQ(host.Watch->AlarmSoundCount(), 2);
}

TEST(TFrameFloat_AnchorWatch, TwoAlertsAlternateAndStopLeavesTheOther) {
    TAnchorHost host;
    host.FixNorth(80);
    host.Watch->DoTimeout();
    ASSERT_EQ(host.Watch->Alerts().size(), 2u);
    EXPECT_TRUE(host.Watch->RotatorTimer().isActive());
    EXPECT_EQ(host.Watch->RotatorTimer().interval(), 2000);
    QStringList shown;
    for (int i = 0; i < 3; ++i) {
        host.Watch->RotateAlert();
        shown << host.Watch->lblWarning->text();
    }
    EXPECT_EQ(shown, QStringList({"Buiten de cirkel", "Geen positie ontvangen", "Buiten de cirkel"}));

    host.Watch->StopAlert(); // dismisses "Buiten de cirkel"
    ASSERT_EQ(host.Watch->Alerts().size(), 1u);
    EXPECT_EQ(host.Watch->Alerts()[0].fAlertType, TAlertType::atNoPosition);
    EXPECT_EQ(host.Watch->lblWarning->text(), QStringLiteral("Geen positie ontvangen"));
    EXPECT_FALSE(host.Watch->RotatorTimer().isActive());
    EXPECT_TRUE(host.Watch->rectWarning->isVisible());
    EXPECT_EQ(host.AlertEvents.back(), true);

    host.Watch->StopAlert();
    EXPECT_TRUE(host.Watch->Alerts().empty());
    EXPECT_FALSE(host.Watch->rectWarning->isVisible());
    EXPECT_EQ(host.AlertEvents.back(), false);
}

// The ship lies 151 m out and the feed falls silent: both alerts are queued. The strip then
// takes turns every 2 s, also once fixes arrive every second again, and after "Stop" the drift
// alert raised by the next fix takes its turns with the one left.
TEST(TFrameFloat_AnchorWatch, TheStripTakesTurnsEveryTwoSecondsWhateverTheFixesDo) {
    TTempDir logDir;
    ASSERT_TRUE(TryLogStart(logDir.File(QStringLiteral("Log.txt"))));
    TAnchorHost host; // started at 0 s, time-out 60 s
    TTestClock clock;
    clock.Drive(host.Watch->TimeoutTimer());
    clock.Drive(host.Watch->RotatorTimer());
    const QString drift = QStringLiteral("Buiten de cirkel");
    const QString none = QStringLiteral("Geen positie ontvangen");
    auto shown = [&] {
        EXPECT_TRUE(host.Watch->rectWarning->isVisible());
        return host.Watch->lblWarning->text();
    };

    host.FixNorth(151);
    EXPECT_EQ(shown(), drift);
    clock.AdvanceTo(60000); // no fix for a minute
    ASSERT_EQ(host.Watch->Alerts().size(), 2u);
    EXPECT_EQ(shown(), none) << "a new alert shows at once";
    QStringList silent;
    for (int t : {62000, 64000}) {
        clock.AdvanceTo(t);
        silent << shown();
    }
    EXPECT_EQ(Joined(silent), Joined({drift, none}));

    // Fixes every second, the ship still outside: 65 s to 71 s.
    QStringList seen;
    for (int t = 65000; t <= 71000; t += 1000) {
        clock.AdvanceTo(t);
        host.FixNorth(151);
        seen << shown();
    }
    EXPECT_EQ(Joined(seen), Joined({none, drift, drift, none, none, drift, drift}));

    // "Stop" dismisses the drift alert on show; the next fix raises it anew beside the other.
    clock.AdvanceTo(71500);
    host.Watch->btnStopAlert->click();
    EXPECT_EQ(shown(), none);
    seen.clear();
    for (int t = 72000; t <= 77000; t += 1000) {
        clock.AdvanceTo(t);
        host.FixNorth(151);
        seen << shown();
    }
    EXPECT_EQ(Joined(seen), Joined({drift, drift, none, none, drift, drift}));
    LogStop();
    // Raised anew after its dismissal, the drift alert is a new alert and is logged again.
    const QString log = QString::fromUtf8(ReadFile(logDir.File(QStringLiteral("Log.txt"))));
    EXPECT_EQ(log.count(QStringLiteral("Anchorwatch alert - ship drifted too far from anchor")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Anchorwatch alert - no position information received")), 1);
}

// The running time is what a user checks while nothing comes in: it goes on without fixes.
TEST(TFrameFloat_AnchorWatch, TheRunningTimeMovesOnWithoutFixes) {
    TAnchorHost host;
    // Anchored 5 min 58 s ago by the clock: the next whole minute is two seconds away.
    host.Watch->Start(NowLocal() - (5 * 60 + 58) / 86400.0, cAnchorLat, cAnchorLng);
    EXPECT_TRUE(WaitFor([&] { return host.Watch->lblTimePassedValue->text() == QStringLiteral("00:06"); },
                        std::chrono::seconds(30)))
        << host.Watch->lblTimePassedValue->text().toStdString();
}

TEST(TFrameFloat_AnchorWatch, EchoDotsKeepTheirSpacingAndNeverExceedEleven) {
    TAnchorHost host;
    // Radius 50: a dot needs more than 2 whole metres from the previous one (50 / 20).
    host.FixNorth(1.0);
    host.FixNorth(2.9);
    EXPECT_EQ(host.Watch->EchoDots().Count(), 1) << "2.9 m from the anchor dot: no new dot";
    host.FixNorth(3.2);
    EXPECT_EQ(host.Watch->EchoDots().Count(), 2);
    // Steps of 1.25 m, as a ship swinging slowly: doubles keep them apart.
    for (int i = 0; i < 40; ++i)
        host.FixNorth(3.2 + (i + 1) * 3.1);
    EXPECT_EQ(host.Watch->EchoDots().Count(), 11);
    // Every kept dot lies more than 2 m from its predecessor.
    const auto& dots = host.Watch->EchoDots().Dots();
    for (std::size_t i = 1; i < dots.size(); ++i)
        EXPECT_GT((dots[i].fLat - dots[i - 1].fLat) / cMetreLat, 3.0);

    TAnchorHost off(true, true, /*aEchoDots=*/false);
    off.FixNorth(10);
    off.FixNorth(20);
    EXPECT_EQ(off.Watch->EchoDots().Count(), 0);
}

TEST(TFrameFloat_AnchorWatch, PositionsStayPreciseToCentimetres) {
    TAnchorHost host;
    EXPECT_DOUBLE_EQ(host.Watch->AnchorLat(), cAnchorLat);
    EXPECT_DOUBLE_EQ(host.Watch->AnchorLng(), cAnchorLng);
    // 3.1 m north: with both ends as single floats (steps of 0.42 m here) this reads 2 m.
    host.FixNorth(3.1);
    EXPECT_EQ(host.Watch->lblDIstanceMeterValue->text(), QStringLiteral("3 meter"));
}

TEST(TFrameFloat_AnchorWatch, TimeoutOffArmsNothing) {
    TAnchorHost host(true, /*aTimeout=*/false);
    EXPECT_FALSE(host.Watch->TimeoutTimer().isActive()) << "start";
    host.FixNorth(5);
    EXPECT_FALSE(host.Watch->TimeoutTimer().isActive()) << "a fix";
    host.Watch->SettingsDone();
    EXPECT_FALSE(host.Watch->TimeoutTimer().isActive()) << "leaving the settings page";

    TAnchorHost on;
    host.Ship.SetAnchorWatchTimeoutValue(7);
    on.Ship.SetAnchorWatchTimeoutValue(7);
    on.Watch->SettingsDone();
    EXPECT_TRUE(on.Watch->TimeoutTimer().isActive());
    EXPECT_EQ(on.Watch->TimeoutTimer().interval(), 7000);
}

TEST(TFrameFloat_AnchorWatch, RadiusSliderResizesLiveAndStoresOnRelease) {
    TAnchorHost host;
    host.FixNorth(10);
    host.FixNorth(20);
    ASSERT_GT(host.Watch->EchoDots().Count(), 0);
    host.Watch->RadiusTracking(120);
    host.Watch->RadiusTracking(125);
    EXPECT_EQ(host.Radii, (std::vector<int>{120, 125}));
    EXPECT_EQ(host.Watch->EchoDots().Count(), 0) << "a drag clears the trail";
    EXPECT_EQ(host.Watch->lblMonitorRadius->text(), QStringLiteral("125 mtr"));
    EXPECT_EQ(host.Ship.AnchorWatchRadius(), 50) << "stored only on release";
    host.Watch->tbRadius->setValue(125);
    EXPECT_EQ(host.Ship.AnchorWatchRadius(), 125);
    // The new radius decides at once: 80 m is inside now.
    host.FixNorth(80);
    EXPECT_TRUE(host.Watch->Alerts().empty());
}

TEST(TFrameFloat_AnchorWatch, ClosingSilencesTheAlarmAndClearsTheRunningMark) {
    auto host = std::make_unique<TAnchorHost>();
    EXPECT_TRUE(host->Ship.AnchorWatchOn());
    host->FixNorth(90);
    EXPECT_TRUE(IsAudioPlaying());
    host->Watch->Stop();
    EXPECT_FALSE(IsAudioPlaying());
    EXPECT_FALSE(host->Watch->TimeoutTimer().isActive());
    TMyShip& ship = host->Ship;
    delete host->Watch;
    host->Watch = nullptr;
    EXPECT_FALSE(ship.AnchorWatchOn());
}

TEST(TFrameFloat_AnchorWatch, TheMonitorShowsTheShipAndTheAlarmStripInRed) {
    TAnchorHost host;
    host.FixNorth(25); // halfway to the rim, north
    QApplication::processEvents();
    const QImage monitor = host.Watch->circleMonitor->grab().toImage();
    const QPointF ship = AnchorMonitorPoint(cAnchorLat + 25 * cMetreLat, cAnchorLng, cAnchorLat, cAnchorLng,
                                            50, monitor.width(), monitor.height());
    EXPECT_NEAR(ship.x(), monitor.width() / 2.0, 0.5);
    EXPECT_NEAR(ship.y(), monitor.height() / 2.0 - std::min(monitor.width(), monitor.height()) / 4.0, 0.5);
    const QColor hull = monitor.pixelColor(ship.toPoint());
    EXPECT_GT(hull.blue(), 150) << "the ship is drawn where it lies";
    const QColor rim = monitor.pixelColor(
        monitor.width() / 2, monitor.height() / 2 + std::min(monitor.width(), monitor.height()) / 2 - 2);
    EXPECT_GT(rim.green(), 100);
    EXPECT_LT(rim.red(), 60);

    host.FixNorth(75);
    QApplication::processEvents();
    const QImage strip = host.Watch->rectWarning->grab().toImage();
    const QColor red = strip.pixelColor(3, strip.height() / 2);
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 40);
}

TEST(WatchSupport, ElapsedTimesShowTheDaysBeyondADay) {
    struct TCase {
        double Days;
        const char* Expected;
    };
    const TCase cases[] = {{0, "00:00"},
                           {1.0 / 24 + 5.0 / 1440, "01:05"},
                           {1 + 2.0 / 24, "1d 02:00"},
                           {3.5, "3d 12:00"},
                           {-0.1, "00:00"}};
    for (const TCase& c : cases)
        EXPECT_EQ(WatchElapsedText(c.Days, QStringLiteral("nl")), QString::fromUtf8(c.Expected)) << c.Days;
}

TEST(WatchSupport, TheAlarmSoundIsThePrograms) {
    EXPECT_TRUE(QFileInfo(WatchAlarmSound()).isFile());
    EXPECT_TRUE(PlayWatchAlarm());
    EXPECT_TRUE(IsAudioPlaying());
    StopAudio();
}
