/*
 * Drives the location hub with a substitute position source and checks the fixes it passes to its
 * sink, the sensor states it reports and the lines it logs. The override has to exist before the
 * hub, which takes its source while being constructed. Deliver and Fail then act as the platform,
 * and their effects on fixes are visible at once. State reports are queued instead, so a test has
 * to run processEvents before it looks at them.
 */
#include "TestPositionSource.h"
#include "TestSupport.h"
#include "uLogging.h"
#include "uWLSLocationHub.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <limits>
#include <stdexcept>
#include <vector>

namespace {

class TRecordingSink : public IWLSFixSink {
public:
    void PushFix(const TWLSFix& AFix) override {
        // The fix is recorded before the throw, so a push that fails still counts in Fixes.
        Fixes.push_back(AFix);
        if (Throw)
            throw std::runtime_error("sink is full");
    }
    std::vector<TWLSFix> Fixes;
    bool Throw = false;
};

// A clock the test moves by hand.
struct TManualClock {
    // Utc counts in days, so .5 is noon, while Tick counts in milliseconds. Advance moves both by
    // the same span: 1000 ms adds 1000 to Tick and 1000 / 86400000 of a day to Utc.
    TDateTime Utc = 46000.5;
    std::uint64_t Tick = 5000;
    void Advance(std::uint64_t aMs) {
        Tick += aMs;
        Utc += aMs / 86400000.0;
    }
};

QString ReadLog(const TTempDir& aDir) {
    // Logging ends here, so a test calls this after the last step whose lines it wants to see.
    LogStop();
    return QString::fromUtf8(ReadFile(aDir.File(QStringLiteral("Log.txt"))));
}

} // namespace

TEST(WLSLocationHub, StampsFixesKeepsTheLastAndLogsTheEventIntervals) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
    TPositionSourceOverride platform;
    auto sink = std::make_shared<TRecordingSink>();
    TWLSLocationHub hub(sink, nullptr);
    TManualClock clock;
    // The clocks are replaced before the first Deliver, so both fixes and the logged interval run
    // on the manual clock.
    hub.SetClock([&] { return clock.Utc; }, [&] { return clock.Tick; });
    ASSERT_NE(platform.Last(), nullptr);
    EXPECT_TRUE(platform.Last()->Updating());

    EXPECT_FALSE(hub.HasLastFix());
    // Having no fix reads as the greatest possible age, which keeps any ordinary limit, such as
    // the 10 seconds below, from calling it recent.
    EXPECT_EQ(hub.LastFixAgeSeconds(), std::numeric_limits<std::int32_t>::max());
    EXPECT_FALSE(hub.HasRecentFix(10));

    platform.Last()->Deliver(52.123456, 4.654321);
    const TDateTime firstTime = clock.Utc;
    clock.Advance(1000);
    platform.Last()->Deliver(52.2, 4.7);
    platform.Last()->Deliver(std::numeric_limits<double>::quiet_NaN(), 4.7); // no coordinates: dropped

    ASSERT_EQ(sink->Fixes.size(), 2u);
    EXPECT_DOUBLE_EQ(sink->Fixes[0].Latitude, 52.123456);
    EXPECT_DOUBLE_EQ(sink->Fixes[0].UtcTime, firstTime);
    EXPECT_DOUBLE_EQ(sink->Fixes[1].UtcTime, clock.Utc);
    ASSERT_TRUE(hub.HasLastFix());
    EXPECT_DOUBLE_EQ(hub.LastFix().Longitude, 4.7);

    clock.Advance(3500);
    // The age is in whole seconds, rounded down: 3500 ms gives 3. The limit itself still counts as
    // recent, so 3 passes and 2 does not.
    EXPECT_EQ(hub.LastFixAgeSeconds(), 3);
    EXPECT_TRUE(hub.HasRecentFix(3));
    EXPECT_FALSE(hub.HasRecentFix(2));
    hub.ClearLastFix();
    EXPECT_FALSE(hub.HasLastFix());
    EXPECT_EQ(hub.LastFixAgeSeconds(), std::numeric_limits<std::int32_t>::max());

    const QString log = ReadLog(dir);
    EXPECT_NE(log.indexOf("TWLSLocationHub.Create - Sensor activated"), -1);
    EXPECT_NE(log.indexOf("WLS event: lat=52.123456 lon=4.654321 (first)"), -1);
    EXPECT_NE(log.indexOf("WLS event: lat=52.200000 lon=4.700000 (+1000 ms)"), -1);
    // Two lines for three deliveries: the one without coordinates leaves no trace in the log
    // either.
    EXPECT_EQ(log.count("WLS event:"), 2);
}

TEST(WLSLocationHub, ReportsEachNewSensorStateOnceAndAlwaysLater) {
    TPositionSourceOverride platform;
    std::vector<TSensorState> reports;
    auto sink = std::make_shared<TRecordingSink>();
    TWLSLocationHub hub(sink, [&](TSensorState aState) { reports.push_back(aState); });
    EXPECT_TRUE(reports.empty()); // queued, even on the main thread
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, std::vector<TSensorState>{TSensorState::Initializing});

    // All six calls happen before the event loop runs again, so the reports must queue up in order
    // without merging. The second timeout and the second delivery repeat the current state and add
    // nothing, which leaves four new states after Initializing and Ready's place between NoData
    // and AccessDenied.
    TTestPositionSource* source = platform.Last();
    source->Fail(QGeoPositionInfoSource::UpdateTimeoutError);
    source->Fail(QGeoPositionInfoSource::UpdateTimeoutError); // the same state again: not reported
    source->Deliver(52, 4);
    source->Deliver(52.001, 4);
    source->Fail(QGeoPositionInfoSource::AccessError);
    source->Fail(QGeoPositionInfoSource::UnknownSourceError);
    source->Fail(QGeoPositionInfoSource::ClosedError);
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, (std::vector<TSensorState>{TSensorState::Initializing, TSensorState::NoData,
                                                  TSensorState::Ready, TSensorState::AccessDenied,
                                                  TSensorState::Error, TSensorState::Removed}));
}

TEST(WLSLocationHub, AFreedHubReportsNothingMore) {
    TPositionSourceOverride platform;
    int reports = 0;
    {
        TWLSLocationHub hub(std::make_shared<TRecordingSink>(), [&](TSensorState) { ++reports; });
        // This report, like the one for the initial state, is still queued when the hub goes out
        // of scope. The processEvents below would deliver it if the hub's end did not cancel it.
        platform.Last()->Fail(QGeoPositionInfoSource::AccessError);
    }
    EXPECT_EQ(platform.Last(), nullptr); // the sensor's source went with the hub
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 0);
}

TEST(WLSLocationHub, WithoutAPositionSourceItStaysSilent) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
    TPositionSourceOverride platform({}, true);
    int reports = 0;
    TWLSLocationHub hub(std::make_shared<TRecordingSink>(), [&](TSensorState) { ++reports; });
    QCoreApplication::processEvents();
    // Without a source not even Initializing is reported, though the hub still has a sensor object
    // to ask.
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(hub.Sensor()->HasSensor());
    EXPECT_FALSE(hub.HasRecentFix(10));
    EXPECT_NE(ReadLog(dir).indexOf("TWLSLocationHub.Create - no location sensor available"), -1);
}

TEST(WLSLocationHub, ASinkThatRaisesIsLoggedAndTheNextFixStillArrives) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File(QStringLiteral("Log.txt"))));
    TPositionSourceOverride platform;
    auto sink = std::make_shared<TRecordingSink>();
    sink->Throw = true;
    TWLSLocationHub hub(sink, nullptr);
    platform.Last()->Deliver(52, 4);
    sink->Throw = false;
    platform.Last()->Deliver(52.5, 4.5);
    // Both fixes are here because the sink stores one before it throws. The exception must not
    // escape from Deliver, or the second delivery would not be reached.
    ASSERT_EQ(sink->Fixes.size(), 2u);
    EXPECT_DOUBLE_EQ(hub.LastFix().Latitude, 52.5);
    EXPECT_NE(ReadLog(dir).indexOf(
                  "TWLSLocationHub.DoLocationChanged - PushFix failed: std::runtime_error - sink is full"),
              -1);
}
