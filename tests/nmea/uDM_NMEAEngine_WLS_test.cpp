/*
 * Runs the engine with location sources while TPositionSourceOverride takes the place of the
 * platform's position source, so a test delivers fixes and failures by hand through
 * platform.Last(). The values come out of the engine at a TValueLog subscribed by field name, and
 * reading errors end up in the rig's Errors. Each test declares the override before the rig, so
 * the engine is destroyed while the override is still in place.
 */
#include "TestPositionSource.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEASource.h"
#include "uNMEASource_WLS.h"
#include "uRWOSubscriptionManager.h"
#include "uWLSLocationHub.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace {

class TValueLog : public IRWODataSubscriber {
public:
    // Sorts by the type of the value: doubles go under their field name, points into one list
    // whatever the field, and other types are dropped.
    void UpdateData(const QString& FieldName, std::int32_t, const TValue& Value, TDateTime) override {
        if (Value.IsType<double>())
            Doubles[FieldName] << Value.AsType<double>();
        else if (Value.IsType<TPointF>())
            Positions << Value.AsType<TPointF>();
    }
    // Looking up a field with [] creates an empty list, so a test may ask for "sog" before a speed
    // has come.
    QMap<QString, QList<double>> Doubles;
    QList<TPointF> Positions;
};

struct TWLSRig {
    std::unique_ptr<TNMEAEngine> Engine;
    QStringList Logs;
    QStringList Errors;

    TWLSRig() {
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        Engine->OnLog = [this](TObject*, const QString& m) { Logs << m; };
        Engine->OnReadingError = [this](TObject*, int aSourceID, const QString& aMsg, int aCode) {
            Errors << QStringLiteral("%1:%2:%3").arg(aSourceID).arg(aMsg).arg(aCode);
        };
    }
    // The global pointer is cleared last, so it still points at the engine while that is being
    // destroyed.
    ~TWLSRig() {
        Engine.reset();
        NMEAEngine = nullptr;
    }
    TNMEASource_WLS* AddSource(const QString& aName, const QString& aTestFile = QString()) {
        auto s = std::make_unique<TNMEASource_WLS>();
        s->SetDisplayName(aName);
        s->SetTestFilename(aTestFile);
        s->Options().SetForNavigationData(true);
        // The list takes ownership with the move, so the plain pointer is taken first; it lasts as
        // long as the engine keeps the source.
        auto* raw = s.get();
        Engine->Sources()->Add(std::move(s));
        return raw;
    }
};

} // namespace

TEST(NMEAEngineWLS, LiveFixesReachTheSubscribersAsPositionSpeedAndCourse) {
    TPositionSourceOverride platform;
    TWLSRig rig;
    auto log = std::make_shared<TValueLog>();
    for (auto key : {"position", "sog", "cog"})
        rig.Engine->RWOSubscriptionManager()->Subscribe(key, log);
    auto* source = rig.AddSource("Location");
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    TWLSLocationHub* hub = rig.Engine->WLSHub();
    ASSERT_NE(hub, nullptr);
    // The fixes are stamped on a clock the test moves: one second per fix.
    TDateTime now = 46000.5;
    // now is captured by reference, so raising it below moves the hub's clock.
    hub->SetClock([&] { return now; }, nullptr);
    ASSERT_TRUE(WaitFor([&] { return source->GetIsRunning(); }));

    TTestPositionSource* position = platform.Last();
    ASSERT_NE(position, nullptr);
    // One minute of latitude is about one nautical mile, so 0.01 / 60 degree is 0.01 NM, and 0.01
    // NM a second times 3600 gives 36 NM in an hour.
    const double step = 0.01 / 60.0; // 0.01 NM north each second: 36 knots
    // Each position must have reached the log before the clock moves on, or a fix could be stamped
    // with the next one's second. TDateTime counts days, hence 1 / 86400 for a second.
    for (int i = 0; i < 4; ++i) {
        position->Deliver(52.0 + i * step, 4.0);
        ASSERT_TRUE(WaitFor([&] { return log->Positions.size() > i; })) << i;
        now += 1.0 / 86400.0;
    }
    ASSERT_TRUE(WaitFor([&] { return !log->Doubles["sog"].isEmpty() && log->Doubles["sog"].last() > 35; }));
    // The fourth fix has i = 3, which gives latitude 52.0005. The tolerance is far below one step
    // of about 0.00017 degree, so a missing last fix would show.
    EXPECT_NEAR(log->Positions.last().X, 52.0 + 3 * step, 1e-5);
    EXPECT_NEAR(log->Positions.last().Y, 4.0, 1e-5);
    EXPECT_NEAR(log->Doubles["sog"].last(), 36.0, 0.25);
    ASSERT_FALSE(log->Doubles["cog"].isEmpty());
    EXPECT_NEAR(log->Doubles["cog"].last(), 0.0, 0.15);

    // Stopping frees the hub before the reader, and with it the platform's source.
    rig.Engine->StopSource(source, true);
    EXPECT_EQ(rig.Engine->WLSHub(), nullptr);
    EXPECT_EQ(platform.Last(), nullptr);
    // The hub is gone when StopSource returns, but the reader may take longer to leave the list.
    EXPECT_TRUE(WaitFor([&] { return rig.Engine->SourceThreads().Count() == 0; }));
}

TEST(NMEAEngineWLS, SensorStatesBecomeReadingErrors) {
    TPositionSourceOverride platform;
    TWLSRig rig;
    auto* source = rig.AddSource("Location");
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    const int id = source->ID();
    TTestPositionSource* position = platform.Last();
    ASSERT_NE(position, nullptr);
    position->Fail(QGeoPositionInfoSource::UpdateTimeoutError); // no data: not an error
    position->Fail(QGeoPositionInfoSource::AccessError);
    position->Fail(QGeoPositionInfoSource::UnknownSourceError);
    position->Fail(QGeoPositionInfoSource::ClosedError);
    ASSERT_TRUE(WaitFor([&] { return rig.Errors.size() >= 3; }));
    // Lets reports that are still queued come in, so that a fourth error, such as one for the
    // time-out, would break the exact comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.Errors, QStringList({QString("%1:Location access denied:9202").arg(id),
                                       QString("%1:Location sensor error:9201").arg(id),
                                       QString("%1:Location sensor removed:9201").arg(id)}));

    // Without a hub a late state report changes nothing.
    rig.Engine->StopSource(source, true);
    rig.Errors.clear();
    rig.Engine->DoWLSSensorStateChanged(id, TSensorState::Removed);
    EXPECT_TRUE(rig.Errors.isEmpty());
}

TEST(NMEAEngineWLS, ATestRunStartsWithoutAHubAndEndsAfterItsTrack) {
    TTempDir dir;
    const double step = 0.01 / 60.0;
    QByteArray text;
    for (int i = 0; i < 3; ++i)
        text += QByteArray::number(52.0 + i * step, 'f', 9) + ";4.0\n";
    const QString file = dir.Write("track.txt", text);
    TPositionSourceOverride platform;
    TWLSRig rig;
    auto log = std::make_shared<TValueLog>();
    rig.Engine->RWOSubscriptionManager()->Subscribe("position", log);
    auto* source = rig.AddSource("Test track", file);
    source->SetReportIntervalMs(300);
    ASSERT_NE(rig.Engine->StartSource(source), nullptr);
    EXPECT_EQ(rig.Engine->WLSHub(), nullptr);
    EXPECT_EQ(platform.Created(), 0);
    // Nothing stops the source here: the reader ends by itself after the third line and leaves the
    // list.
    ASSERT_TRUE(WaitFor([&] { return rig.Engine->SourceThreads().Count() == 0; }, std::chrono::seconds(30)));
    QCoreApplication::processEvents();
    ASSERT_EQ(log->Positions.size(), 3);
    EXPECT_NEAR(log->Positions.last().X, 52.0 + 2 * step, 1e-5);
    EXPECT_TRUE(rig.Errors.isEmpty());
}

TEST(NMEAEngineWLS, AutoStartSkipsALiveSourceWithoutASensor) {
    TTempDir dir;
    const QString file = dir.Write("track.txt", "52.0 4.0\n52.1 4.0\n");
    // Starts is checked in three ways: the list of failed sources is empty, the log line about the
    // sensor is absent, and one reader exists. A test file replaces the sensor only if it exists.
    struct TCase {
        const char* Name;
        bool NoSource;
        QString TestFile;
        bool Starts;
    };
    const TCase cases[] = {
        {"no sensor, no test file", true, "", false},
        {"no sensor, missing test file", true, dir.File("gone.txt"), false},
        {"no sensor, test file", true, file, true},
        {"sensor", false, "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPositionSourceOverride platform({}, c.NoSource);
        TWLSRig rig;
        auto* source = rig.AddSource("Location", c.TestFile);
        source->Options().SetStartWithApp(true);
        const std::vector<TNMEASource*> failed = rig.Engine->AutoStartSources();
        EXPECT_EQ(failed.empty(), c.Starts);
        EXPECT_EQ(
            rig.Logs.contains("TNMEAEngine.AutoStartSources - No location sensor available for 'Location'."),
            !c.Starts);
        EXPECT_EQ(rig.Engine->SourceThreads().Count(), c.Starts ? 1 : 0);
    }
}
