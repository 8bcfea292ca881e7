// Man overboard and the trip recorder with a real track list over a temporary folder: what
// the MoB window shows fix by fix and the track it leaves on disk; the recorder's interval,
// pause, stop question and the file it saves. Also the UTC conversion both use for durations.
#include "uFrameFloat_MoB.h"
#include "uFrameFloat_TripRecorder.h"

#include "TestSupport.h"
#include "uDateTimeUtils.h"
#include "uFMXMaritimeEdit.h"
#include "uTrack.h"
#include "uTracks.h"
#include "uWatchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

constexpr double cLat = 52.40;
constexpr double cLng = 4.90;
constexpr double cMinute = 1.0 / 1440;

// A track as it is read back from its file in a fresh list over the same folder.
std::unique_ptr<TTrack> ReadBack(const QString& aFolder, const QString& aFilename) {
    static TTracks reader(nullptr); // parent only gives the folder
    reader.SetRootDir(aFolder);
    auto track = std::make_unique<TTrack>();
    track->SetParent(&reader);
    track->SetFilename(aFilename);
    track->LoadFromFile(true);
    return track;
}

template <typename T> struct TWatchHost {
    TTempDir Dir;
    TTracks Tracks{nullptr};
    QWidget Host;
    T* Frame = nullptr;
    TWatchHost() {
        Tracks.SetRootDir(Dir.Path());
        Host.resize(900, 800);
        Frame = TFrameFloatCustom::Create<T>(&Host, QStringLiteral("Frame"),
                                             Dir.File(QStringLiteral("QuillmereFMX.ini")));
        Frame->SetTracks(&Tracks);
        Host.show();
        Frame->show();
    }
    ~TWatchHost() { delete Frame; }
};

} // namespace

TEST(TFrameFloat_MoB, ShowsDashesUntilTheSecondFixThenCourseDistanceAndTime) {
    TWatchHost<TFrameFloat_MoB> host;
    TFrameFloat_MoB& mob = *host.Frame;
    const TDateTime start = NowLocal();
    mob.Start(start, cLat, cLng);
    EXPECT_EQ(mob.lblDistanceToMoBValue->text(), QStringLiteral("-"));
    EXPECT_FALSE(mob.Track()->Filename().isEmpty()) << "the MoB track is on disk from the start";
    EXPECT_TRUE(QFile::exists(mob.Track()->FullFilename()));

    const TDateTime startUTC = LocalToUTCAt(start);
    // Sailing away north at 5.5 knots, one fix a minute.
    const double step = 0.101 / 60;
    mob.Update(startUTC + cMinute, cLat + step, cLng, 5.5, 0, 0);
    EXPECT_EQ(mob.lblCtSValue->text(), QStringLiteral("-")) << "one fix only";
    EXPECT_EQ(mob.lblTimeToMoBValue->text(), QStringLiteral("-"));
    for (int i = 2; i <= 5; ++i)
        mob.Update(startUTC + i * cMinute, cLat + i * step, cLng, 5.5, 0, 0);
    EXPECT_EQ(mob.Track()->RoutePoints()->Count(), 2) << "the MoB position and the ship";
    EXPECT_NEAR(mob.Track()->RoutePoints()->Items(1)->Lat(), cLat + 5 * step, 1e-6);
    EXPECT_NEAR(mob.GetMoBPsn()->Lat(), cLat, 1e-6);
    EXPECT_NEAR(mob.DistanceToMoB(), 0.505, 1e-4);
    EXPECT_NEAR(mob.CtS(), 180, 1e-6);
    EXPECT_NEAR(mob.TimeToMoB(), 330, 1) << "0.505 NM at 5.5 knots, whatever the heading";
    EXPECT_EQ(mob.lblTimeToMoBValue->text(), QStringLiteral("00:05"));
    EXPECT_EQ(mob.lblTimePassedValue->text(), QStringLiteral("00:05"));
    EXPECT_EQ(mob.lblDIstanceToMoBMeterValue->text(), QStringLiteral("935 meter"));
    // The course in the user's format and language, as the strip shows it: a decimal comma
    // in Dutch.
    TUnitsAndFormatsRec formats = mob.Settings();
    formats.FormatCourse = TMask::DDDd;
    formats.Language = TLanguage::lngDutch;
    mob.SetSettings(formats);
    mob.UpdateUnitsAndFormats({TUnitAndFormat::uafCourseFormat});
    EXPECT_EQ(mob.lblCtSValue->text(), QStringLiteral("180,0 °"));

    // Drifting with no way on: course and distance stay, the time to the MoB does not.
    mob.Update(startUTC + 6 * cMinute, cLat + 5 * step, cLng, 0, 0, 0);
    EXPECT_EQ(mob.lblTimeToMoBValue->text(), QStringLiteral("-"));
    EXPECT_NE(mob.lblDistanceToMoBValue->text(), QStringLiteral("-"));
    // Back on the MoB position: nothing to steer for.
    mob.Update(startUTC + 7 * cMinute, cLat, cLng, 3, 0, 0);
    EXPECT_EQ(mob.lblCtSValue->text(), QStringLiteral("-"));
    EXPECT_EQ(mob.lblDistanceToMoBValue->text(), QStringLiteral("-"));

    // More than a day later the elapsed time does not start again at 00:00.
    mob.Update(startUTC + 1 + 2.0 / 24, cLat + 0.1, cLng, 3, 0, 0);
    EXPECT_EQ(mob.lblTimePassedValue->text(), QStringLiteral("1d 02:00"));
}

// The minimise and close glyphs on the red title bar: light strokes, as the title's text.
TEST(TFrameFloat_MoB, TheTitleButtonsGlyphsStandOutOnTheRedBar) {
    TWatchHost<TFrameFloat_MoB> host;
    for (QToolButton* button : {host.Frame->btnFrameSize, host.Frame->btnClose}) {
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(button->isVisible());
        QWidget* bar = host.Frame->rectTitle;
        const QImage image = bar->grab(QRect(button->mapTo(bar, QPoint(0, 0)), button->size())).toImage();
        int light = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                light += c.red() > 200 && c.green() > 200 && c.blue() > 200;
                dark += c.lightness() < 60;
            }
        EXPECT_GE(light, 3) << "a white glyph";
        EXPECT_EQ(dark, 0) << "no dark glyph on the red";
    }
}

// The full-size window is as high as its page needs (645 at most): below the checklist's last
// step the picture holds no band of empty white, so in a small window it covers no more of the
// chart than it must.
TEST(TFrameFloat_MoB, TheWindowIsNoHigherThanItsPage) {
    TWatchHost<TFrameFloat_MoB> host;
    TFrameFloat_MoB& mob = *host.Frame;
    QApplication::processEvents();
    EXPECT_LE(mob.height(), 645);
    // The lowest text of the page: the last checklist step.
    const QWidget* page = mob.tiFullSize;
    int lowest = 0;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->isVisibleTo(&mob))
            lowest = std::max(lowest, label->mapTo(&mob, QPoint(0, label->height())).y());
    const QImage shot = mob.grab().toImage();
    const int cardBottom = mob.rectBackground->mapTo(&mob, QPoint(0, mob.rectBackground->height())).y();
    EXPECT_LE(cardBottom - lowest, 40) << "empty white below the checklist";
    // The card still ends in its own white, inside the window.
    EXPECT_EQ(QColor(shot.pixel(mob.width() / 2, cardBottom - 4)), QColor(Qt::white));
}

TEST(TFrameFloat_MoB, StopSavesTheTrackWithItsPointsAndTheMoBPosition) {
    TWatchHost<TFrameFloat_MoB> host;
    TFrameFloat_MoB& mob = *host.Frame;
    mob.Start(NowLocal(), cLat, cLng);
    const TDateTime t = NowUTC();
    for (int i = 1; i <= 3; ++i)
        mob.Update(t + i * cMinute, cLat + i * 0.001, cLng, 4, 0, 0);
    ASSERT_TRUE(mob.Stop());
    EXPECT_FALSE(mob.Track()->RoutePoints()->IntendedRoutepoint());
    auto saved = ReadBack(host.Dir.Path(), mob.Track()->Filename());
    EXPECT_EQ(saved->TrackType(), TTrackType::tsTrackMoB);
    EXPECT_EQ(saved->TrackPoints()->Count(), 3);
    ASSERT_EQ(saved->RoutePoints()->Count(), 2);
    EXPECT_NEAR(saved->RoutePoints()->Items(0)->Lat(), cLat, 1e-6);
}

TEST(TFrameFloat_MoB, AFailedSaveIsReportedAndThePointsStay) {
    TWatchHost<TFrameFloat_MoB> host;
    TFrameFloat_MoB& mob = *host.Frame;
    mob.Start(NowLocal(), cLat, cLng);
    mob.Update(NowUTC(), cLat + 0.001, cLng, 4, 0, 0);
    ASSERT_TRUE(QDir(host.Dir.Path()).removeRecursively()); // the track folder is no more
    EXPECT_FALSE(mob.Stop());
    EXPECT_EQ(mob.Track()->TrackPoints()->Count(), 1);
}

TEST(TFrameFloat_TripRecorder, IntervalZeroStoresEveryFixWithALargeFlash) {
    TWatchHost<TFrameFloat_TripRecorder> host;
    TFrameFloat_TripRecorder& rec = *host.Frame;
    rec.Start(NowLocal());
    EXPECT_EQ(rec.PrevRecorderControl(), rec.btnPlay);
    EXPECT_TRUE(rec.btnPause->isEnabled());
    EXPECT_FALSE(rec.btnPlay->isEnabled());
    EXPECT_EQ(rec.lblInterval->text(), QStringLiteral("Continue"));
    const TDateTime t = NowUTC();
    for (int i = 0; i < 4; ++i) {
        rec.Update(t + i * cMinute, cLat + i * 0.001, cLng, 5, 0, 0);
        EXPECT_DOUBLE_EQ(rec.LEDScale(), 1.5) << i;
    }
    EXPECT_EQ(rec.Track()->TrackPoints()->Count(), 4);
    EXPECT_TRUE(rec.circleLED->isVisible());
    EXPECT_TRUE(WaitFor([&] { return !rec.circleLED->isVisible(); })) << "the LED goes out again";
}

TEST(TFrameFloat_TripRecorder, IntervalFiveKeepsThePendingLastFixAtStop) {
    TWatchHost<TFrameFloat_TripRecorder> host;
    TFrameFloat_TripRecorder& rec = *host.Frame;
    rec.Start(NowLocal());
    rec.tbInterval->setValue(5);
    EXPECT_EQ(rec.lblInterval->text(), QStringLiteral("Iedere 5 minuten"));
    EXPECT_EQ(rec.Track()->RecordingInterval(), 5);
    const TDateTime t = NowUTC();
    rec.Update(t, cLat, cLng, 5, 0, 0);
    EXPECT_DOUBLE_EQ(rec.LEDScale(), 1.5) << "the first fix of an empty track is a point";
    rec.Update(t + cMinute, cLat + 0.001, cLng, 5, 0, 0);
    EXPECT_DOUBLE_EQ(rec.LEDScale(), 1.0);
    rec.Update(t + 2 * cMinute, cLat + 0.002, cLng, 5, 0, 0);
    EXPECT_EQ(rec.Track()->TrackPoints()->Count(), 1);
    ASSERT_TRUE(rec.Stop());
    ASSERT_EQ(rec.Track()->TrackPoints()->Count(), 2);
    EXPECT_DOUBLE_EQ(rec.Track()->TrackPoints()->Last()->Lat(), cLat + 0.002)
        << "ends at the true last position";

    // The saved file holds both waypoints, at the first and the last point.
    auto saved = ReadBack(host.Dir.Path(), rec.Track()->Filename());
    ASSERT_EQ(saved->Waypoints()->Count(), 2);
    EXPECT_EQ(saved->Waypoints()->Items(0)->Name(), QStringLiteral("Vertrek punt"));
    EXPECT_EQ(saved->Waypoints()->Items(1)->Name(), QStringLiteral("Bestemming"));
    EXPECT_DOUBLE_EQ(saved->Waypoints()->Items(0)->Lat(), cLat);
    EXPECT_DOUBLE_EQ(saved->Waypoints()->Items(1)->Lat(), cLat + 0.002);
    EXPECT_EQ(saved->TrackPoints()->Count(), 2);
    EXPECT_FALSE(rec.btnStop->isEnabled());
}

TEST(TFrameFloat_TripRecorder, IntervalCaptions) {
    TWatchHost<TFrameFloat_TripRecorder> host;
    const std::pair<int, const char*> cases[] = {
        {0, "Continue"}, {1, "Iedere 1 minuut"}, {60, "Iedere 60 minuten"}};
    for (auto [minutes, text] : cases) {
        host.Frame->SetLabelInterval(minutes);
        EXPECT_EQ(host.Frame->lblInterval->text(), QString::fromUtf8(text));
    }
}

TEST(TFrameFloat_TripRecorder, PauseDropsFixesAndADeclinedStopPressesThePreviousButton) {
    TWatchHost<TFrameFloat_TripRecorder> host;
    TFrameFloat_TripRecorder& rec = *host.Frame;
    rec.Start(NowLocal());
    const TDateTime t = NowUTC();
    rec.Update(t, cLat, cLng, 5, 0, 0);
    rec.btnPause->click();
    EXPECT_TRUE(rec.btnPlay->isEnabled());
    EXPECT_FALSE(rec.btnPause->isEnabled());
    rec.Update(t + cMinute, cLat + 0.001, cLng, 5, 0, 0);
    rec.Update(t + 2 * cMinute, cLat + 0.002, cLng, 5, 0, 0);
    EXPECT_EQ(rec.Track()->TrackPoints()->Count(), 1) << "fixes during the pause are not stored";

    // Stop asks (the window's close event); a no presses Pause again.
    bool asked = false;
    rec.OnClose = [&](TObject*) { asked = true; };
    rec.btnStop->click();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(rec.btnStop->isChecked());
    rec.RestoreRecorderControls();
    EXPECT_TRUE(rec.btnPause->isChecked());
    EXPECT_FALSE(rec.btnStop->isChecked());

    rec.btnPlay->click();
    rec.Update(t + 3 * cMinute, cLat + 0.003, cLng, 5, 0, 0);
    EXPECT_EQ(rec.Track()->TrackPoints()->Count(), 2);
    EXPECT_EQ(rec.lblDurationValue->text().isEmpty(), false);
}

TEST(TFrameFloat_TripRecorder, StoppingAnEmptyRecordingSavesItWithoutWaypoints) {
    TWatchHost<TFrameFloat_TripRecorder> host;
    host.Frame->Start(NowLocal());
    ASSERT_TRUE(host.Frame->Stop());
    auto saved = ReadBack(host.Dir.Path(), host.Frame->Track()->Filename());
    EXPECT_EQ(saved->Waypoints()->Count(), 0);
    EXPECT_EQ(saved->TrackPoints()->Count(), 0);
}

// A playback source hands on the times of its recording, days before the window started.
TEST(TFrameFloat_MoB, ReplayedFixesCountTheElapsedTimeFromTheFirstOfThem) {
    TWatchHost<TFrameFloat_MoB> host;
    TFrameFloat_MoB& mob = *host.Frame;
    mob.Start(NowLocal(), cLat, cLng);
    const TDateTime recorded = NowUTC() - 3;
    for (int i = 0; i <= 12; ++i)
        mob.Update(recorded + i * cMinute, cLat + i * 0.001, cLng, 5, 0, 0);
    EXPECT_EQ(mob.lblTimePassedValue->text(), QStringLiteral("00:12"));
    EXPECT_NEAR(mob.TimePassed() * 1440, 12, 1e-6);
}

TEST(TFrameFloat_TripRecorder, ReplayedFixesCountTheDurationFromTheFirstOfThem) {
    TWatchHost<TFrameFloat_TripRecorder> host;
    TFrameFloat_TripRecorder& rec = *host.Frame;
    rec.Start(NowLocal());
    const TDateTime recorded = NowUTC() - 3;
    for (int i = 0; i <= 75; i += 5)
        rec.Update(recorded + i * cMinute, cLat + i * 0.001, cLng, 5, 0, 0);
    EXPECT_EQ(rec.lblDurationValue->text(), DurationToString(recorded + 75 * cMinute, recorded));
    EXPECT_NE(rec.lblDurationValue->text(), QStringLiteral("-"));
}

TEST(WatchSupport, TheRunningTimeCountsFromTheStartUnlessTheFixesLieBeforeIt) {
    const TDateTime start = NowLocal();
    const TDateTime startUTC = LocalToUTCAt(start);
    EXPECT_DOUBLE_EQ(WatchTimeBaseUTC(start, startUTC + cMinute), startUTC) << "live: a fix after the start";
    EXPECT_DOUBLE_EQ(WatchTimeBaseUTC(start, startUTC - 2), startUTC - 2) << "replayed: from the first fix";
}

TEST(WatchSupport, LocalStartTimesTakeTheOffsetOfTheirOwnMoment) {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Amsterdam");
    tzset();
    // Winter (UTC+1) and summer (UTC+2) in Amsterdam.
    const TDateTime winter = DateTimeFromQt(QDateTime(QDate(2026, 1, 15), QTime(12, 0)));
    const TDateTime summer = DateTimeFromQt(QDateTime(QDate(2026, 7, 15), QTime(12, 0)));
    EXPECT_NEAR((winter - LocalToUTCAt(winter)) * 24, 1.0, 1e-9);
    EXPECT_NEAR((summer - LocalToUTCAt(summer)) * 24, 2.0, 1e-9);
    // Across the change to summer time (29 March 2026): two days of wall clock are 47 hours.
    const TDateTime before = DateTimeFromQt(QDateTime(QDate(2026, 3, 28), QTime(10, 0)));
    const TDateTime after = DateTimeFromQt(QDateTime(QDate(2026, 3, 30), QTime(10, 0)));
    EXPECT_NEAR((LocalToUTCAt(after) - LocalToUTCAt(before)) * 24, 47.0, 1e-9);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}
