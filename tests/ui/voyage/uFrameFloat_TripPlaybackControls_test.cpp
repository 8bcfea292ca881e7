// The player bar of a played-back track: the buttons per state, the speed list, the timeline
// with its note markers and the time texts, over real tracks in a temporary folder.
#include "TestSupport.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uNoteCollection.h"
#include "uNotes.h"
#include "uTrack.h"
#include "uTrackingTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Builds a short in-memory track, hands it to a real player bar and reads back its buttons, texts
// and painted pixels. The fixture creates and shows the bar first; a test then adds points and
// notes, and calls Initialize last, because the duration, scale and markers are derived from the
// track at that moment. Playback itself is imitated: clicks drive the state, and UpdateTimeline
// supplies the moment reached. Handlers assigned to the bar's events record what it reports back.
// Times are TDateTime values counted in days, so this constant turns seconds into fractions of a
// day.
constexpr double Second = 1.0 / 86400.0;
const TDateTime cStart = DateTimeFromQt(QDateTime(QDate(2024, 6, 1), QTime(10, 0), Qt::UTC));

// The process's local zone for a while.
class TLocalZone {
public:
    // Whether TZ existed is kept apart from its value, since an unset variable and an empty one
    // both read back as empty bytes.
    explicit TLocalZone(const char* aZone) : fHad(qEnvironmentVariableIsSet("TZ")), fSaved(qgetenv("TZ")) {
        qputenv("TZ", aZone);
        // The C library caches the zone, so it has to read TZ again after each change.
        tzset();
    }
    // A variable that was not there is removed rather than set to empty, so later tests in the
    // process find the environment as it was.
    ~TLocalZone() {
        if (fHad)
            qputenv("TZ", fSaved);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool fHad;
    QByteArray fSaved;
};

// Owns the bar, its track and the folder of its ini file. The bar is made without a parent, so
// nothing else deletes it. The destructor body runs before the members go, so the bar disappears
// while the track it points to still exists.
struct TControlsFixture {
    TControlsFixture() {
        Controls = TFrameFloatCustom::Create<TFrameFloat_TripPlaybackControls>(
            nullptr, QStringLiteral("FrameTripPlaybackControls_test"), Dir.File(QStringLiteral("float.ini")));
        Controls->resize(600, 97);
        Controls->show();
        // Lets the pending show and layout events run, so that widths read later are the laid-out
        // ones.
        QApplication::processEvents();
    }
    ~TControlsFixture() { delete Controls; }
    // A track of aCount points, aSeconds apart.
    void MakeTrack(int aCount, double aSeconds) {
        // Point i lies at cStart plus i times aSeconds: 3 points 3600 apart span 7200 seconds.
        // With aSeconds 0 all points share one moment, and with aCount 0 the track stays empty.
        for (int i = 0; i < aCount; ++i) {
            auto* p = new TTrackpoint(52.0 + 0.001 * i, 5.0, 6.0, 45.0);
            p->SetDateTimeUTC(cStart + i * aSeconds * Second);
            Track.TrackPoints()->AddPoint(p);
        }
    }
    // Kept out of the constructor so that a test can fill the track, notes included, before the
    // bar reads it.
    void Init() {
        Controls->Initialize(&Track);
        QApplication::processEvents();
    }

    TTempDir Dir;
    TTrack Track;
    TFrameFloat_TripPlaybackControls* Controls = nullptr;
};

} // namespace

TEST(TripPlaybackControls, WithoutPlayableDataTheBarStaysDisabledWithItsWarning) {
    struct TCase {
        int Points;
        bool NullTrack;
        const char* Warning;
    };
    // Two separate refusals: no track at all, and a track whose single point leaves no stretch of
    // time to play.
    for (const TCase& c : {TCase{0, true, "Geen track beschikbaar om af te spelen"},
                           TCase{1, false, "Geen data beschikbaar om af te spelen"}}) {
        TControlsFixture f;
        f.MakeTrack(c.Points, 60);
        f.Controls->Initialize(c.NullTrack ? nullptr : &f.Track);
        // isVisibleTo asks whether the strip would show within the bar, regardless of whether the
        // window itself is on screen.
        EXPECT_TRUE(f.Controls->rectWarning->isVisibleTo(f.Controls)) << c.Warning;
        EXPECT_EQ(f.Controls->lblWarning->text(), QString::fromUtf8(c.Warning));
        EXPECT_FALSE(f.Controls->layoutMain->isEnabled());
        EXPECT_FALSE(f.Controls->layoutButtons->isEnabled());
        EXPECT_EQ(f.Controls->MinHeight(), 120.0f);
        // Taken before the click, as the comparison below needs the height with the strip still
        // showing.
        const int withWarning = f.Controls->height();
        // A click on the strip hides it and the bar shrinks back.
        f.Controls->rectWarningClick();
        EXPECT_FALSE(f.Controls->rectWarning->isVisibleTo(f.Controls));
        EXPECT_EQ(f.Controls->height(), 97);
        EXPECT_GT(withWarning, f.Controls->height());
    }
}

TEST(TripPlaybackControls, ButtonsFollowThePlayerState) {
    TControlsFixture f;
    f.MakeTrack(3, 60);
    f.Init();
    int play = 0, pause = 0, stop = 0, ff = 0, fb = 0;
    f.Controls->OnPlayClick = [&](TObject*) { ++play; };
    f.Controls->OnPauseClick = [&](TObject*) { ++pause; };
    f.Controls->OnStopClick = [&](TObject*) { ++stop; };
    f.Controls->OnFFClick = [&](TObject*) { ++ff; };
    f.Controls->OnFBClick = [&](TObject*) { ++fb; };
    auto* c = f.Controls;
    struct TExpect {
        TPlaybackState State;
        bool Play, Pause, Stop, Jumps;
    };
    // Checks the state together with everything that hangs on it. The two jump buttons differ from
    // the others: btnFF must stay visible in each state, and both are merely enabled or disabled.
    auto check = [&](const TExpect& e, const char* aStep) {
        EXPECT_EQ(c->PlaybackState(), e.State) << aStep;
        EXPECT_EQ(c->btnPlay->isVisibleTo(c), e.Play) << aStep;
        EXPECT_EQ(c->btnPause->isVisibleTo(c), e.Pause) << aStep;
        EXPECT_EQ(c->btnStop->isVisibleTo(c), e.Stop) << aStep;
        EXPECT_TRUE(c->btnFF->isVisibleTo(c)) << aStep;
        EXPECT_EQ(c->btnFF->isEnabled(), e.Jumps) << aStep;
        EXPECT_EQ(c->btnFB->isEnabled(), e.Jumps) << aStep;
    };
    check({TPlaybackState::psNone, true, false, false, false}, "initialised");
    // The clicks build on one another: pause is only visible once play was clicked, and stop only
    // from then on, so the order of the steps matters.
    QTest::mouseClick(c->btnPlay, Qt::LeftButton);
    check({TPlaybackState::psPlaying, false, true, true, true}, "play");
    QTest::mouseClick(c->btnFF, Qt::LeftButton);
    QTest::mouseClick(c->btnFB, Qt::LeftButton);
    EXPECT_EQ(c->PlaybackState(), TPlaybackState::psPlaying) << "jumps change no state";
    QTest::mouseClick(c->btnPause, Qt::LeftButton);
    check({TPlaybackState::psPause, true, false, true, true}, "pause");
    // The jumps in between must not count as a transition: the state before the pause is still
    // psPlaying.
    EXPECT_EQ(c->PrevPlaybackState(), TPlaybackState::psPlaying);
    QTest::mouseClick(c->btnStop, Qt::LeftButton);
    check({TPlaybackState::psStopped, true, false, false, false}, "stop");
    EXPECT_EQ(c->PrevPlaybackState(), TPlaybackState::psPause);
    // Each handler ran exactly once, so a click is neither lost nor reported twice.
    EXPECT_EQ((std::vector<int>{play, pause, stop, ff, fb}), (std::vector<int>{1, 1, 1, 1, 1}));
    c->Ready();
    EXPECT_EQ(c->lblTime->text(), "Klaar!");
}

TEST(TripPlaybackControls, SpeedChangeOnlyOnANewChoiceAndTheFirstSnelstCounts) {
    TControlsFixture f;
    f.MakeTrack(3, 60);
    f.Init();
    std::vector<double> changes;
    // Reads the multiplier inside the handler, which proves that it already holds the new value
    // when the event fires.
    f.Controls->OnSpeedChange = [&](TObject*) { changes.push_back(f.Controls->SpeedMultiplier()); };
    EXPECT_EQ(f.Controls->cbSpeed->currentText(), "Normaal (x1)");
    EXPECT_EQ(f.Controls->SpeedMultiplier(), 1.0) << "the multiplier matches the item shown";
    f.Controls->cbSpeed->setCurrentIndex(4); // Snelst
    // A combo box sends no index change for the index it already has, so the slot is called
    // directly to imitate choosing the same item twice.
    f.Controls->cbSpeedChange();             // the same choice again
    f.Controls->cbSpeed->setCurrentIndex(2);
    f.Controls->cbSpeed->setCurrentIndex(0);
    f.Controls->cbSpeed->setCurrentIndex(3);
    // Five calls give four entries. The leading 0 is the multiplier of the fastest item; it must
    // be reported like any other value and not be taken for "no change".
    EXPECT_EQ(changes, (std::vector<double>{0, 2, 0.5, 5}));
    // An index past the ones chosen above falls back to normal speed.
    EXPECT_EQ(TFrameFloat_TripPlaybackControls::SpeedOfItem(7), 1.0);
}

// A note keeps its local creation time and the points their UTC times: in a zone ahead of UTC
// the marker still sits at the note's moment of the trip.
TEST(TripPlaybackControls, ANoteAnHourIntoATwoHourTrackSitsMidTimeline) {
    // Declared before the fixture, so the zone holds during the bar's whole life and is restored
    // after it.
    TLocalZone zone("Europe/Amsterdam");
    TControlsFixture f;
    f.MakeTrack(3, 3600);
    TNote* note = f.Track.Notes()->Add();
    // The note belongs at 11:00 UTC, which is 13:00 in Amsterdam's summer time. Taken as UTC
    // unconverted, it would lie three hours after the start, beyond the end of the two-hour track.
    note->SetDateCreated(DateTimeFromQt(DateTimeToQt(cStart + 3600 * Second, Qt::UTC).toLocalTime()));
    f.Init();
    EXPECT_EQ(f.Controls->DurationSeconds(), 7200);
    EXPECT_EQ(f.Controls->lblDuration->text(), "/ 02:00");
    EXPECT_EQ(f.Controls->lblDuration->toolTip(), "uren:minuten");
    ASSERT_EQ(f.Controls->NoteMarkers().size(), 1u);
    const int width = f.Controls->rectTimeline->width();
    // A strip of some width keeps the sampled positions clear of the marker and of each other.
    ASSERT_GT(width, 100);
    const QImage image = f.Controls->rectTimeline->grab().toImage();
    const int mid = width / 2;
    EXPECT_EQ(QColor(image.pixel(mid, image.height() / 2)), QColor(0x87, 0xCE, 0xEB))
        << "the sky-blue marker";
    EXPECT_NE(QColor(image.pixel(width / 4, image.height() / 2)), QColor(0x87, 0xCE, 0xEB));

    // Half an hour played: the red bar reaches a quarter of the strip, the time shows 00:30 in
    // the hours and minutes of the total.
    f.Controls->UpdateTimeline(cStart + 1800 * Second);
    QApplication::processEvents();
    EXPECT_EQ(f.Controls->lblTime->text() + " " + f.Controls->lblDuration->text(), "00:30 / 02:00");
    EXPECT_EQ(f.Controls->lblTime->toolTip(), "uren:minuten");
    const QImage played = f.Controls->rectTimeline->grab().toImage();
    // 1800 of 7200 seconds fills a quarter of the strip, so one eighth lies inside the red bar and
    // three eighths outside it. Both stay away from the marker at the middle.
    EXPECT_EQ(QColor(played.pixel(width / 8, played.height() / 2)), QColor(Qt::red));
    EXPECT_NE(QColor(played.pixel(width * 3 / 8, played.height() / 2)), QColor(Qt::red));

    // The scale follows the strip's width.
    f.Controls->resize(900, 97);
    QApplication::processEvents();
    const int wider = f.Controls->rectTimeline->width();
    ASSERT_GT(wider, width);
    // The marker has to move along with the new width; two pixels are allowed for rounding.
    EXPECT_NEAR(f.Controls->NoteMarkers()[0]->geometry().center().x(), wider / 2, 2);
}

TEST(TripPlaybackControls, ClicksAndDragsOnTheTimelineGoToTheirTimeAndStopAtTheEnds) {
    TControlsFixture f;
    f.MakeTrack(3, 3600);
    f.Init();
    std::vector<double> minutes;
    f.Controls->OnGotoTime = [&](TObject*, double aMinutes) { minutes.push_back(aMinutes); };
    QWidget* line = f.Controls->rectTimeline;
    const int width = line->width();
    // The press starts the drag and already reports a time itself, the first of the three
    // expected.
    QTest::mousePress(line, Qt::LeftButton, {}, QPoint(width / 2, 5));
    EXPECT_TRUE(f.Controls->MoveTimeline());
    // Called directly, because these positions lie outside the widget.
    f.Controls->rectTimelineMouseMove(width + 300.0); // dragged past the right end
    f.Controls->rectTimelineMouseMove(-50.0);         // and past the left one
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(0, 5));
    EXPECT_FALSE(f.Controls->MoveTimeline());
    f.Controls->rectTimelineMouseMove(width / 4.0); // no button held: nothing
    // Press and two moves make three; the release and the move after it add none. Stopping here on
    // another count also protects the indexing below.
    ASSERT_EQ(minutes.size(), 3u);
    // The track lasts 120 minutes, so 120 / width is the time one pixel stands for: 0.2 minutes on
    // a strip of 600.
    EXPECT_NEAR(minutes[0], 60.0, 120.0 / width + 1e-9);
    EXPECT_DOUBLE_EQ(minutes[1], 120.0);
    EXPECT_DOUBLE_EQ(minutes[2], 0.0);
}

TEST(TripPlaybackControls, OneTimeStampGivesZeroSecondsAndAOnePixelBar) {
    TControlsFixture f;
    f.MakeTrack(3, 0);
    f.Init();
    EXPECT_EQ(f.Controls->lblDuration->text(), "/ 00");
    EXPECT_EQ(f.Controls->lblDuration->toolTip(), "seconden");
    // With a duration of 0 there is no scale to divide by, so it is 0 instead of infinite.
    EXPECT_EQ(f.Controls->PixelsPerSecond(), 0.0);
    f.Controls->UpdateTimeline(cStart);
    // Even without a scale, an update leaves a bar one pixel wide, whereas the reset below brings
    // it to 0.
    EXPECT_EQ(f.Controls->rectTrip->width(), 1);
    EXPECT_TRUE(f.Controls->circleTrip->isVisibleTo(f.Controls));
    f.Controls->TrackingDone();
    EXPECT_EQ(f.Controls->rectTrip->width(), 0);
    // Reset, the knob stands at the start, where the time reads.
    EXPECT_TRUE(f.Controls->circleTrip->isVisibleTo(f.Controls));
    // The knob is centred on its time, so at the start half of it falls left of the strip and x is
    // negative.
    EXPECT_EQ(f.Controls->circleTrip->x() + f.Controls->circleTrip->width() / 2, 0);
}

// The result holds the text and its unit hint, parted by a semicolon. The largest non-zero unit
// picks the form: 61 minutes become 01:01 in hours, and 1440 + 62 become one day and 01:02.
TEST(TripPlaybackControls, DurationTexts) {
    struct TCase {
        double Minutes;
        const char* Text;
    };
    for (const TCase& c :
         {TCase{0, "00;seconden"}, TCase{0.5, "30;seconden"}, TCase{1.5, "01:30;minuten:seconden"},
          TCase{61, "01:01;uren:minuten"}, TCase{1440 + 62, "1 01:02;dagen uren:minuten"}})
        EXPECT_EQ(TFrameFloat_TripPlaybackControls::DurationToStr(c.Minutes), QString::fromUtf8(c.Text))
            << c.Minutes;
}

// The elapsed time in the form of the total beside it.
TEST(TripPlaybackControls, ElapsedTimesTakeTheFormOfTheTotal) {
    struct TCase {
        double Minutes, Total;
        const char* Text;
    };
    // The second argument chooses the form and the first only fills it in. Half a minute reads
    // 00:00 beside 128 minutes but 00:30 beside 2, and 90 minutes beside more than a day get a
    // leading 0 for the days. Parts smaller than the form shows are cut off: 3.5 gives 00:03.
    for (const TCase& c :
         {TCase{3.5, 128, "00:03;uren:minuten"}, TCase{0.5, 128, "00:00;uren:minuten"},
          TCase{127, 128, "02:07;uren:minuten"}, TCase{0.5, 2, "00:30;minuten:seconden"},
          TCase{90, 1440 + 62, "0 01:30;dagen uren:minuten"}, TCase{0.25, 0.5, "15;seconden"}})
        EXPECT_EQ(TFrameFloat_TripPlaybackControls::DurationToStr(c.Minutes, c.Total),
                  QString::fromUtf8(c.Text))
            << c.Minutes << " of " << c.Total;
}
