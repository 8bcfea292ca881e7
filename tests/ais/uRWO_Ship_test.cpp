// The own ship: the GPS values with their origins, the own transponder's reports with their
// "not available" codes, the barometer samples and the subscriptions of both modes.
#include "uRWO_Ship.h"
#include "uVesselType_Helper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct TShipRig {
    TRWOSubscriptionManager Subscriptions;
    std::shared_ptr<TRWOShip> Ship = TRWOShip::Create(&Subscriptions);
    int NavEvents = 0;
    int SensorEvents = 0;
    TDateTime LastTime = -1;
    double LastCtS = -1;

    TShipRig() {
        Ship->OnNavigationDataChanged = [this](TObject*, TDateTime t, double, double, double, double,
                                               double cts) {
            ++NavEvents;
            LastTime = t;
            LastCtS = cts;
        };
        Ship->OnSensorChanged = [this](TObject*, TSensorKind k) {
            EXPECT_EQ(k, TSensorKind::skBarometer);
            ++SensorEvents;
        };
    }
    ~TShipRig() { Subscriptions.UnsubscribeAll(); }
    template <class T> void Send(const char* aKey, T aValue, TDateTime aTime = 45000) {
        Subscriptions.Notify(aKey, 1, TValue::From(aValue), aTime);
    }
};

TAISMsg_1 OwnReport(std::int32_t aLatRaw, std::int32_t aLngRaw, std::int32_t aSoG, std::int32_t aCoG,
                    std::int32_t aHeading) {
    TAISMsg_1 m{};
    m.msgid = 1;
    m.userid = 244999000;
    m.rot = -128;
    m.latitude = aLatRaw;
    m.longitude = aLngRaw;
    m.sog = aSoG;
    m.cog = aCoG;
    m.true_heading = aHeading;
    return m;
}

} // namespace

TEST(RWOShip, GPSValuesRaiseOneEventPerChange) {
    TShipRig rig;
    rig.Send("position", TPointF{52.5f, 4.5f}, 45000.1);
    EXPECT_EQ(rig.NavEvents, 1);
    EXPECT_EQ(rig.LastTime, 45000.1);
    rig.Send("position", TPointF{52.5f, 4.5f});
    EXPECT_EQ(rig.NavEvents, 1); // unchanged
    rig.Send("position", TPointF{52.5f, 4.6f});
    EXPECT_EQ(rig.NavEvents, 2); // only the longitude changed: one event
    EXPECT_DOUBLE_EQ(rig.Ship->Longitude(), static_cast<double>(4.6f));

    rig.Send("sog", 6.0);
    EXPECT_EQ(rig.NavEvents, 3);
    rig.Send("sog", 6.0);
    EXPECT_EQ(rig.NavEvents, 3);
    // An origin change alone raises nothing; it comes with the next speed, even unchanged.
    rig.Send("sog_origin", TNavigationValueOrigin::nvoCalculated);
    EXPECT_EQ(rig.NavEvents, 3);
    EXPECT_TRUE(rig.Ship->SoGCalculated());
    rig.Send("sog", 6.0);
    EXPECT_EQ(rig.NavEvents, 4);
    rig.Send("sog", 6.0);
    EXPECT_EQ(rig.NavEvents, 4); // the flag was cleared
    rig.Send("cog_origin", TNavigationValueOrigin::nvoReceived);
    rig.Send("cog", 45.0);
    rig.Send("cts", std::int32_t{44});
    rig.Send("cog_calculation_active", true);
    rig.Send("cog_calculation_active", true);
    EXPECT_EQ(rig.NavEvents, 7);
    EXPECT_EQ(rig.LastCtS, 44);
    EXPECT_TRUE(rig.Ship->CoGCalculationActive());
    // A value of the wrong type is logged and dropped, never raised into the publisher.
    rig.Send("sog", std::int32_t{7});
    EXPECT_EQ(rig.NavEvents, 7);

    // A course set by hand is always announced, with the old time stamp.
    rig.Ship->UpdateCoG(45.0);
    EXPECT_EQ(rig.NavEvents, 8);
    EXPECT_EQ(rig.LastTime, 45000);

    rig.Ship->Reset();
    EXPECT_EQ(rig.Ship->Latitude(), 0);
    EXPECT_EQ(rig.Ship->SoGOrigin(), TNavigationValueOrigin::nvoUnknown);
    rig.Send("position", TPointF{52.5f, 4.6f});
    EXPECT_EQ(rig.NavEvents, 9); // the first fix after a reset is news again
}

TEST(RWOShip, BarometerSamplesFeedTheModelInBothModes) {
    TShipRig rig;
    EXPECT_FALSE(rig.Ship->HasBarometer());
    rig.Send("nmea_baro_hpa", 1013.0, 45000.0);
    EXPECT_TRUE(rig.Ship->HasBarometer());
    EXPECT_EQ(rig.SensorEvents, 1);
    EXPECT_EQ(rig.NavEvents, 0);
    rig.Ship->SetUseVDO(true);
    rig.Send("nmea_baro_hpa", 1012.5, 45000.1);
    EXPECT_EQ(rig.SensorEvents, 2);
    TBarometerSample s;
    ASSERT_TRUE(rig.Ship->Barometer().GetCurrentSample(s));
    EXPECT_EQ(s.Pressure_hPa, 1012.5);
    EXPECT_EQ(s.UTCDateTime, 45000.1);
}

TEST(RWOShip, ModesSwitchTheirSubscriptionsWithoutDoublingThem) {
    TShipRig rig;
    const char* gps[] = {
        "position", "sog_origin", "cog_origin", "sog_calculation_active", "cog_calculation_active",
        "sog",      "cog",        "cts"};
    for (int round = 0; round < 3; ++round) {
        rig.Ship->SetUseVDO(false); // set again after every source start
        for (const char* key : gps)
            EXPECT_EQ(rig.Subscriptions.SubscriberCount(key), 1) << key;
        EXPECT_EQ(rig.Subscriptions.SubscriberCount("ais_1_vdo"), 0);
    }
    for (int round = 0; round < 2; ++round)
        rig.Ship->SetUseVDO(true);
    EXPECT_TRUE(rig.Ship->UseVDO());
    EXPECT_EQ(rig.Subscriptions.SubscriberCount("ais_1_vdo"), 1);
    EXPECT_EQ(rig.Subscriptions.SubscriberCount("ais_18_vdo"), 1);
    EXPECT_EQ(rig.Subscriptions.SubscriberCount("position"), 0);
    EXPECT_EQ(rig.Subscriptions.SubscriberCount("nmea_baro_hpa"), 1);
    rig.Send("cts", std::int32_t{44}); // not subscribed in VDO mode
    EXPECT_EQ(rig.NavEvents, 0);
    TRWOShip alone(nullptr);
    alone.SetUseVDO(true); // without a manager nothing is subscribed, nothing fails
    EXPECT_EQ(alone.Latitude(), 0);
}

TEST(RWOShip, OwnTransponderReportsWithoutValuesNeverBecomeTheFix) {
    TShipRig rig;
    rig.Ship->SetUseVDO(true);
    // A report with MMSI, rate of turn and position all new: one event, origins received.
    rig.Send("ais_1_vdo", OwnReport(31500000, 2700000, 55, 900, 91));
    EXPECT_EQ(rig.NavEvents, 1);
    EXPECT_EQ(rig.Ship->MMSI(), 244999000);
    EXPECT_EQ(rig.Ship->RoT(), 128);
    EXPECT_DOUBLE_EQ(rig.Ship->Latitude(), 52.5);
    EXPECT_DOUBLE_EQ(rig.Ship->Longitude(), 4.5);
    EXPECT_DOUBLE_EQ(rig.Ship->SoG(), 5.5);
    EXPECT_DOUBLE_EQ(rig.Ship->CoG(), 90);
    EXPECT_EQ(rig.Ship->CtS(), 91);
    EXPECT_EQ(rig.Ship->SoGOrigin(), TNavigationValueOrigin::nvoReceived);

    // The transponder lost its fix: 91°, 181°, 102.3 kn, 360°, heading 511. Nothing moves.
    rig.Send("ais_1_vdo", OwnReport(54600000, 108600000, 1023, 3600, 511));
    EXPECT_EQ(rig.NavEvents, 1);
    EXPECT_DOUBLE_EQ(rig.Ship->Latitude(), 52.5);
    EXPECT_DOUBLE_EQ(rig.Ship->Longitude(), 4.5);
    EXPECT_DOUBLE_EQ(rig.Ship->SoG(), 5.5);
    EXPECT_DOUBLE_EQ(rig.Ship->CoG(), 90);
    EXPECT_EQ(rig.Ship->CtS(), 91);

    // Class B: the same rules; after a mode switch the first report sets the origins.
    rig.Ship->SetUseVDO(true);
    TAISMsg_18 b{};
    b.userid = 244999000;
    b.latitude = 54600000;
    b.longitude = 108600000;
    b.sog = 60;
    b.cog = 3600;
    rig.Send("ais_18_vdo", b);
    EXPECT_EQ(rig.NavEvents, 2);
    EXPECT_DOUBLE_EQ(rig.Ship->SoG(), 6.0);
    EXPECT_EQ(rig.Ship->SoGOrigin(), TNavigationValueOrigin::nvoReceived);
    EXPECT_EQ(rig.Ship->CoGOrigin(), TNavigationValueOrigin::nvoUnknown); // no course was taken
    EXPECT_DOUBLE_EQ(rig.Ship->Latitude(), 52.5);
}

TEST(RWOShip, StaticFieldsAndETA) {
    TRWOShip ship(nullptr);
    char name[21] = "OWN SHIP@@@";
    EXPECT_TRUE(ship.UpdateVesselName(name, 0));
    EXPECT_EQ(ship.VesselName(), "OWN SHIP@@@"); // fill characters stay
    EXPECT_FALSE(ship.UpdateVesselName(name, 0));
    struct Case {
        const char* why;
        int month, day, hour, minute;
        bool valid;
    } cases[] = {
        {"an ordinary ETA", 6, 2, 14, 30, true},    {"month 0 is none", 0, 2, 14, 30, false},
        {"day 0 is none", 6, 0, 14, 30, false},     {"hour 24 is none", 6, 2, 24, 30, false},
        {"minute 60 is none", 6, 2, 14, 60, false}, {"31 June does not exist", 6, 31, 14, 30, false},
        {"hour 25 is no time", 6, 2, 25, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::int32_t packed = (c.month << 16) | (c.day << 11) | (c.hour << 6) | c.minute;
        const TDateTime eta = TRWOShip::DecodeETA(packed, 2024);
        if (c.valid) {
            EXPECT_EQ(DateTimeToQt(eta, Qt::UTC), QDateTime(QDate(2024, 6, 2), QTime(14, 30), Qt::UTC));
        } else {
            EXPECT_EQ(eta, 0);
        }
    }
    EXPECT_EQ(TVesselTypeHelper::ToString(TVesselType::vtCanoe), "Kano/kajak");
    EXPECT_EQ(TVesselTypeHelper::ToString(TVesselType::vtUnKnown), "onbekend type");
}
