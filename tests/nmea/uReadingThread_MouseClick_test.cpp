/*
 * Plays timed clicks into a TMouseClickReadingThread and compares the RMC sentences it queues with
 * fixes worked out by hand. Clicks are placed by distance in nautical miles and by seconds after a
 * fixed start, so speed and course follow from simple sums. A click that must produce a sentence
 * is waited for before the next one, because a newer click replaces a sentence still waiting. The
 * last two tests look at the source that creates such a reader, and at the whole route from click
 * to subscriber through the engine.
 */
#include "SourceKindRig.h"
#include "TestSupport.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEASource_MouseClick.h"
#include "uNMEAUtils.h"
#include "uReadingThread_MouseClick.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

namespace {

// TDateTime counts in days, so a second is 1/86400 and the .5 in T0 is noon.
constexpr double Second = 1.0 / 86400.0;
// 1 June 2024 12:00 UTC, written out: other units' static data may not exist yet while this
// one is initialised.
constexpr TDateTime T0 = 45444.5;

// Offsets in nautical miles: north along the meridian, east along the parallel of aLat.
double North(double aLat, double aNM) {
    // One nautical mile is one minute of latitude: 0.1 NM adds 0.1/60, about 0.00167 degrees.
    return aLat + aNM / 60.0;
}
// Meridians draw together away from the equator, so the same distance spans more degrees: at 60°
// one mile is 1/30 degree instead of 1/60.
double East(double aLat, double aLng, double aNM) {
    return aLng + aNM / (60.0 * std::cos(aLat * M_PI / 180.0));
}

struct TClick {
    double Lat, Lng, Sec;
    bool Emits; // the reader sends a sentence for this click
};
// Sec is in seconds after T0, Speed in knots and Course in degrees.
struct TFix {
    double Lat, Lng, Sec, Speed, Course;
};

std::unique_ptr<TMouseClickReadingThread> MakeReader(TNMEADataMessageQueue& aQueue) {
    return std::make_unique<TMouseClickReadingThread>(9, false, &aQueue, nullptr, 0, nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, nullptr);
}

QStringList Drain(TNMEADataMessageQueue& aQueue) {
    QStringList out;
    TNMEADataMessage m;
    // Ends at the first pop without an item; the tests stop their readers first so that the end
    // marker is already in the queue.
    while (aQueue.PopItem(m) == TWaitResult::wrSignaled)
        out << m.Sentence;
    return out;
}

QString Expected(const TFix& f) {
    // The call takes course before speed, the reverse of their order in TFix.
    return ConstructRMCSentence(f.Lat, f.Lng, f.Course, f.Speed, T0 + f.Sec * Second);
}

// Plays the clicks into the reader, waiting for each sentence it must send.
void Play(TMouseClickReadingThread& aReader, const std::vector<TClick>& aClicks) {
    // Starts from the current count, so a test can call this repeatedly on one reader, as the
    // two-reader test does.
    std::uint32_t sent = aReader.MessagesRead();
    for (const TClick& c : aClicks) {
        aReader.UpdateCoordinates(c.Lat, c.Lng, T0 + c.Sec * Second);
        if (c.Emits) {
            // A failed assertion here leaves this helper, not the test that called it.
            ASSERT_TRUE(WaitFor([&] { return aReader.MessagesRead() == sent + 1; }));
        }
        // Reading the count again would absorb a sentence from a click that should send none; the
        // table test catches such a surplus through its total.
        sent = aReader.MessagesRead();
    }
}

} // namespace

TEST(MouseClickReadingThread, ClicksBecomeRMCWithSpeedAndCourseFromThePreviousClick) {
    const double lat = 52.0, lng = 4.0;
    const double b = North(lat, 0.1);       // 0.1 NM north of the first click
    // Seen from the first click this point lies 0.1 NM north and 0.05 NM east, a course of
    // atan(0.5) = 26.6 degrees.
    const double cLng = East(b, lng, 0.05); // 0.05 NM east of that
    struct Case {
        const char* Name;
        std::vector<TClick> Clicks;
        std::vector<TFix> Fixes;
    };
    // Speed is distance over time since the previous click: 0.1 NM in 2 s is 0.05 × 3600 = 180 kn.
    // After a skipped click the old position is paired with the new time, so 0.2 NM between 0.2 s
    // and 2.2 s gives 360 kn. In the course reference case the fourth click is 0.002 NM from the
    // third and keeps 26.6. The fifth is then measured from the third, giving 90; from the fourth
    // it would be about 91.1.
    const Case cases[] = {
        {"two clicks 2 s and 0.1 NM apart: the ship at the first, 180 kn, first course 0",
         {{lat, lng, 0, false}, {b, lng, 2, true}},
         {{lat, lng, 0, 180, 0}}},
        {"a third click: at the third, course from the first click",
         {{lat, lng, 0, false}, {b, lng, 2, true}, {b, cLng, 3, true}},
         {{lat, lng, 0, 180, 0}, {b, cLng, 3, 180, 26.6}}},
        {"too quick: the time moves on, the position stays",
         {{lat, lng, 0, false}, {b, lng, 0.2, false}, {North(lat, 0.2), lng, 2.2, true}},
         {{lat, lng, 0.2, 360, 0}}},
        {"too late: the same",
         {{lat, lng, 0, false}, {b, lng, 12, false}, {North(lat, 0.2), lng, 14, true}},
         {{lat, lng, 12, 360, 0}}},
        {"less than 0.001 NM: nothing",
         {{lat, lng, 0, false}, {North(lat, 0.0005), lng, 1, false}, {b, lng, 2, true}},
         {{lat, lng, 1, 360, 0}}},
        {"near the course reference: the previous course, and the reference stays",
         {{lat, lng, 0, false},
          {b, lng, 2, true},
          {b, cLng, 3, true},
          {North(b, 0.002), cLng, 4, true},
          {b, East(b, cLng, 0.1), 5, true}},
         {{lat, lng, 0, 180, 0},
          {b, cLng, 3, 180, 26.6},
          {North(b, 0.002), cLng, 4, 7.2, 26.6},
          {b, East(b, cLng, 0.1), 5, 360.1, 90}}},
        {"a previous click at 0,0: no distance, nothing", {{0, 0, 0, false}, {b, lng, 2, false}}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TNMEADataMessageQueue queue(1000, 100, 100);
        auto reader = MakeReader(queue);
        reader->Start();
        Play(*reader, k.Clicks);
        // Waits a short while for one sentence too many, which Play does not look for.
        EXPECT_FALSE(
            WaitFor([&] { return reader->MessagesRead() > k.Fixes.size(); }, std::chrono::milliseconds(150)));
        // Must come before the drain, since stopping the reader is what puts the end marker in the
        // queue.
        reader.reset();
        QStringList expected;
        for (const TFix& f : k.Fixes)
            expected << Expected(f);
        expected << "::DONE::"; // freeing a running reader stops it
        EXPECT_EQ(Drain(queue), expected);
    }
}

TEST(MouseClickReadingThread, ClicksBeforeTheStartAreKeptAndOnlyTheLatestWaitingOneIsSent) {
    TNMEADataMessageQueue queue(1000, 100, 100);
    auto reader = MakeReader(queue);
    const double lat = 52.0, lng = 4.0;
    reader->UpdateCoordinates(lat, lng, T0);
    // This click makes a sentence for the first position, which the next click overwrites before
    // the reader runs. The one that survives covers 0.1 NM in 1 s, hence 360 kn at the third
    // click.
    reader->UpdateCoordinates(North(lat, 0.1), lng, T0 + 2 * Second);
    reader->UpdateCoordinates(North(lat, 0.2), lng, T0 + 3 * Second); // replaces the waiting one
    reader->Start();
    ASSERT_TRUE(WaitFor([&] { return reader->MessagesRead() == 1; }));
    reader->Cancel();
    ASSERT_TRUE(WaitFor([&] { return reader->Finished(); }));
    EXPECT_EQ(Drain(queue), (QStringList{Expected({North(lat, 0.2), lng, 3, 360, 0}), "::DONE::"}));
}

TEST(MouseClickReadingThread, TwoReadersAtOnceEachKeepTheirOwnCourse) {
    TNMEADataMessageQueue queueA(1000, 100, 100), queueB(1000, 100, 100);
    auto a = MakeReader(queueA);
    auto b = MakeReader(queueB);
    a->Start();
    b->Start();
    // A steers north from 52°N 4°E, B east from 53°N 5°E, click for click.
    const double aLat = 52.0, aLng = 4.0, bLat = 53.0, bLng = 5.0;
    // B's steps are 0.1 NM each, taken in 2 s and then 1 s, so 180 and 360 kn like A's. Its first
    // course is still 0 although it moves east; 90 appears from the second sentence on.
    const double b2 = East(bLat, bLng, 0.1), b3 = East(bLat, b2, 0.1);
    // The calls alternate so that a previous click or course shared between readers would show up
    // as a wrong speed or course in one of the queues.
    Play(*a, {{aLat, aLng, 0, false}});
    Play(*b, {{bLat, bLng, 0, false}});
    Play(*a, {{North(aLat, 0.1), aLng, 2, true}});
    Play(*b, {{bLat, b2, 2, true}});
    Play(*a, {{North(aLat, 0.2), aLng, 3, true}});
    Play(*b, {{bLat, b3, 3, true}});
    a->Cancel();
    b->Cancel();
    ASSERT_TRUE(WaitFor([&] { return a->Finished() && b->Finished(); }));
    EXPECT_EQ(Drain(queueA), (QStringList{Expected({aLat, aLng, 0, 180, 0}),
                                          Expected({North(aLat, 0.2), aLng, 3, 360, 0}), "::DONE::"}));
    EXPECT_EQ(Drain(queueB),
              (QStringList{Expected({bLat, bLng, 0, 180, 0}), Expected({bLat, b3, 3, 360, 90}), "::DONE::"}));
}

TEST(MouseClickSource, SettingsAndCheck) {
    TNMEASource_MouseClick source;
    EXPECT_FALSE(source.Options().StartWithApp());
    EXPECT_TRUE(source.Options().ForNavigationData());
    EXPECT_FALSE(source.Options().ForNavigationData_VDO());
    EXPECT_FALSE(source.Options().ForAISData());
    EXPECT_FALSE(source.Options().UseChecksumValidation());
    EXPECT_EQ(source.SentenceTypes(), TSentenceTypes{TSentenceType::stRMC});
    EXPECT_EQ(source.SettingsAsString(), "[no settings]");
    EXPECT_TRUE(source.CheckConnectivity());
    EXPECT_TRUE(source.NMEAAvailable());
    EXPECT_EQ(source.DetectedTraffic(), TTrafficTypes{TTrafficType::ttNavigationData});
    // Looks the class up by name and calls the result to make a source, which shows that the name
    // leads back to the same class.
    EXPECT_STREQ(FindNMEASourceClass("TNMEASource_MouseClick")()->ClassName(), "TNMEASource_MouseClick");
}

TEST(MouseClickSource, ClicksReachASubscriberThroughTheEngine) {
    TSourceKindRig rig;
    auto* source = rig.AddSource<TNMEASource_MouseClick>("Muis");
    TReadingThread* reader = rig.Engine->StartSource(source);
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(reader->ClassName(), "TMouseClickReadingThread");
    EXPECT_EQ(reader->GetNMEATimeOut(), 0u); // clicks come when they come
    ASSERT_TRUE(WaitFor([&] { return source->GetIsRunning(); }));

    const double lat = 52.0, lng = 4.0;
    UpdateMouseClickReaders(rig.Engine->SourceThreads(), lat, lng, T0);
    UpdateMouseClickReaders(rig.Engine->SourceThreads(), North(lat, 0.1), lng, T0 + 2 * Second);
    ASSERT_TRUE(WaitFor([&] { return reader->MessagesRead() == 1; })); // one waiting sentence at a time
    // The second leg runs 0.1 NM east after 0.1 NM north, so the course from the first click is 45
    // degrees, at 180 kn again.
    UpdateMouseClickReaders(rig.Engine->SourceThreads(), North(lat, 0.1), East(North(lat, 0.1), lng, 0.1),
                            T0 + 4 * Second);
    ASSERT_TRUE(WaitFor([&] { return rig.Values->Of("position").size() == 2; }));
    // The first position reported is that of the first click, though it took the second click to
    // send it.
    EXPECT_EQ(rig.Values->Of("position").value(0), "52.0000,4.0000");
    // Two sentences carry this speed but one entry is expected, as the value did not change.
    EXPECT_EQ(rig.Values->Of("sog"), (QStringList{"180.0"})); // 0.1 NM in 2 s, twice
    // Waited for separately, because the position may be delivered before the course of the same
    // sentence.
    ASSERT_TRUE(WaitFor([&] { return rig.Values->Of("cog").size() == 2; }));
    EXPECT_EQ(rig.Values->Of("cog"), (QStringList{"0.0", "45.0"}));
    ASSERT_TRUE(WaitFor([&] { return rig.Messages.size() == 2; }));
    EXPECT_DOUBLE_EQ(rig.Messages[0].UTCTimestamp, T0); // the time of the click
    // The comparison stops at the asterisk and leaves the checksum digits out.
    EXPECT_TRUE(rig.Messages[0].Sentence.startsWith(
        "$GPRMC,120000.000,A,5200.0000,N,00400.0000,E,180.0,0.0,010624,,*"));

    rig.Engine->StopSource(source, true);
    ASSERT_TRUE(rig.WaitNoReaders());
    EXPECT_FALSE(source->GetIsRunning());
}
