#include "uLocationSensor.h"

#include <gtest/gtest.h>

#include <memory>

TEST(LocationSensor, PositionErrorsMapToSensorStates) {
    struct TCase {
        QGeoPositionInfoSource::Error Error;
        TSensorState State;
        const char* Name;
    };
    const TCase cases[] = {
        {QGeoPositionInfoSource::AccessError, TSensorState::AccessDenied, "AccessDenied"},
        {QGeoPositionInfoSource::ClosedError, TSensorState::Removed, "Removed"},
        {QGeoPositionInfoSource::UpdateTimeoutError, TSensorState::NoData, "NoData"},
        {QGeoPositionInfoSource::UnknownSourceError, TSensorState::Error, "Error"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(SensorStateFromError(c.Error), c.State);
        EXPECT_EQ(SensorStateName(c.State), c.Name);
    }
}

// The NMEA plugin of QtPositioning opens serial ports by itself, which belong to the
// program's own serial readers: the platform's source is never that one.
TEST(LocationSensor, ThePlatformSourceIsNeverTheSerialNMEAPlugin) {
    SetPositionSourceFactory(nullptr);
    std::unique_ptr<QGeoPositionInfoSource> source(CreatePositionSource(nullptr));
    if (source) {
        EXPECT_NE(source->sourceName(), QStringLiteral("nmea"));
    }
    TLocationSensorInventory inventory;
    EXPECT_TRUE(TryGetLocationSensors(inventory));
    EXPECT_EQ(inventory.Count, source ? 1 : 0);
}
