// The AIS values of other vessels turned into targets: the scaling and "not available"
// rules of the converter, and a recorded voyage played through a file source of the real
// engine into the registry and the own ship.
#include "AISSentenceMaker.h"
#include "TestSupport.h"
#include "uAISManager.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAFilter.h"
#include "uNMEASource_File.h"
#include "uRWO_AIS.h"
#include "uRWO_Ship.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QString Sealed(const QString& aBody) {
    return SealAIS(aBody);
}

TAISMsg_1 ClassA(std::int32_t aLatRaw, std::int32_t aLngRaw) {
    TAISMsg_1 m{};
    m.msgid = 1;
    m.userid = 244123456;
    m.nav_status = 0;
    m.rot = -128;
    m.sog = 55;
    m.latitude = aLatRaw;
    m.longitude = aLngRaw;
    m.cog = 900;
    m.true_heading = 91;
    return m;
}

template <std::size_t N> void Fill(char (&aDest)[N], const char* aText) {
    std::memset(aDest, 0, N);
    std::memcpy(aDest, aText, std::min(std::strlen(aText), N - 1));
}

} // namespace

TEST(RWO_AIS, ScalesAndNotAvailableCodesOfPositionReports) {
    struct Case {
        const char* why;
        std::int32_t lat, lng, sog, cog, heading;
        bool latavail, longavail, speedavail, courseavail, headingavail;
        double speed;
    } cases[] = {
        {"ordinary report", 31506000, 2712000, 55, 900, 91, true, true, true, true, true, 5.5},
        {"91° and 181° are the codes for no position", 54600000, 108600000, 55, 900, 91, false, false, true,
         true, true, 5.5},
        {"1023 is no speed, 3600 no course, 511 no heading", 31506000, 2712000, 1023, 3600, 511, true, true,
         false, false, false, 102.3},
        {"1022 is a real 102.2 knots, 360 a real heading", 31506000, 2712000, 1022, 3599, 360, true, true,
         true, true, true, 102.2},
        {"south and west are negative", -31506000, -2712000, 0, 0, 0, true, true, true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TAISMsg_1 m = ClassA(c.lat, c.lng);
        m.sog = c.sog;
        m.cog = c.cog;
        m.true_heading = c.heading;
        TTarget r;
        ASSERT_TRUE(TRWO_AIS::Convert("ais_1_vdm", TValue::From(m), r));
        EXPECT_EQ(r.MessageType, 1);
        EXPECT_EQ(r.Code, 0);
        EXPECT_EQ(r.latavail, c.latavail);
        EXPECT_EQ(r.longavail, c.longavail);
        EXPECT_EQ(r.speedavail, c.speedavail);
        EXPECT_EQ(r.courseavail, c.courseavail);
        EXPECT_EQ(r.headingavail, c.headingavail);
        EXPECT_DOUBLE_EQ(r.speed, c.speed);
        if (c.latavail) {
            EXPECT_DOUBLE_EQ(r.lat, c.lat / 600000.0);
        }
    }
}

TEST(RWO_AIS, RateOfTurnAndBlueSign) {
    struct RoTCase {
        int raw;
        bool avail;
        double value;
    } rots[] = {
        {0x80, false, 0},                                 // -128: no rate of turn
        {0x81, true, -9999},                              // -127: faster to port than the indicator tells
        {0x7F, true, 9999},                               // 127: faster to starboard
        {0x00, true, 0},          {10, true, 4.46392384}, // (10 / 4.733 rounded to 2.1128) squared
        {-10, true, -4.46392384},
    };
    for (const RoTCase& c : rots) {
        SCOPED_TRACE(c.raw);
        double v = -1;
        EXPECT_EQ(DecodeAISRoT(c.raw, v), c.avail);
        EXPECT_NEAR(v, c.value, 1e-9);
    }
    struct BlueCase {
        int manoeuvre;
        bool avail, set;
    } blues[] = {{2, true, true}, {1, true, false}, {0, false, false}, {3, false, false}};
    for (const BlueCase& c : blues) {
        SCOPED_TRACE(c.manoeuvre);
        TAISMsg_1 m = ClassA(31506000, 2712000);
        m.manoeuvre = static_cast<std::int16_t>(c.manoeuvre);
        TTarget r;
        ASSERT_TRUE(TRWO_AIS::Convert("ais_3_vdm", TValue::From(TAISMsg_3{}), r)); // another layout
        ASSERT_TRUE(TRWO_AIS::Convert("ais_2_vdm", TValue::From(m), r));
        EXPECT_EQ(r.MessageType, 2);
        EXPECT_EQ(r.bluesignavailable, c.avail);
        EXPECT_EQ(r.bluesign, c.set);
    }
}

TEST(RWO_AIS, TextsLoseFillCharactersAndNamesTheirBlanks) {
    TAISMsg_5 m{};
    m.userid = 244123456;
    m.imo = 9123456;
    Fill(m.name, " RIJN VAART@@@@@@@@@");
    Fill(m.callsign, "PD1234@");
    Fill(m.dest, "ROTTERDAM @@@@@@@@@@");
    TTarget r;
    ASSERT_TRUE(TRWO_AIS::Convert("ais_5_vdm", TValue::From(m), r));
    EXPECT_EQ(r.VesselName(), "RIJN VAART");
    EXPECT_EQ(r.CallSign(), "PD1234");
    EXPECT_EQ(r.Destination, "ROTTERDAM "); // the destination keeps its blanks
    EXPECT_EQ(r.IMONumber, 9123456);
    EXPECT_FALSE(r.latavail);

    TAISMsg_24 b{};
    b.userid = 244700001;
    b.part_number = 1;
    Fill(b.name, "SHOULD NOT BE TAKEN");
    Fill(b.callsign, "PE5678@");
    ASSERT_TRUE(TRWO_AIS::Convert("ais_24_vdm", TValue::From(b), r));
    EXPECT_EQ(r.CallSign(), "PE5678");
    EXPECT_EQ(r.VesselName(), ""); // part B carries no name
    b.part_number = 2;
    ASSERT_TRUE(TRWO_AIS::Convert("ais_24_vdm", TValue::From(b), r));
    EXPECT_EQ(r.CallSign(), "");

    EXPECT_EQ(CleanupString("@@"), "");
    EXPECT_EQ(CleanupString("@A@B@@"), "@A@B");
    // A key or value the converter does not know is not converted.
    EXPECT_FALSE(TRWO_AIS::Convert("ais_1_vdo", TValue::From(ClassA(0, 0)), r));
    EXPECT_FALSE(TRWO_AIS::Convert("ais_1_vdm", TValue::From(2.5), r));
}

TEST(RWO_AIS, SubscribedKeysReachTheRegistry) {
    TRWOSubscriptionManager subscriptions;
    TAISManager registry;
    auto converter = TRWO_AIS::Create(&subscriptions, &registry);
    for (const char* key : {"ais_1_vdm", "ais_2_vdm", "ais_3_vdm", "ais_4_vdm", "ais_5_vdm", "ais_18_vdm",
                            "ais_19_vdm", "ais_24_vdm"})
        EXPECT_EQ(subscriptions.SubscriberCount(key), 1) << key;
    subscriptions.Notify("ais_1_vdm", 3, TValue::From(ClassA(31506000, 2712000)), 45000.5);
    ASSERT_EQ(registry.Targets().Count(), 1);
    const TAISTarget* t = registry.Targets()[0];
    EXPECT_EQ(t->MMSI(), 244123456);
    EXPECT_EQ(t->DateTimeUTC(), 45000.5); // the engine's time stamp
    EXPECT_DOUBLE_EQ(t->Latitude(), 52.51);
    EXPECT_DOUBLE_EQ(t->Longitude(), 4.52);
    EXPECT_EQ(t->NavStatus(), TNavStatus::nsUsingEngine);
    subscriptions.UnsubscribeAll();
}

// ---- the engine end to end ---------------------------------------------------------------

namespace {

struct TShipLog {
    int Events = 0;
    double Lat = 0, Lng = 0, SoG = 0, CoG = 0, CtS = 0;
};

// A recorded voyage off IJmuiden: the own ship's GPS sentences with AIS traffic of every
// kind the receiver hears, two-part static reports on both radio channels, and two whose
// fragments came in interleaved (which belong to no message and give no record).
QByteArray Recording() {
    QStringList lines;
    lines << Sealed("$GPRMC,120000.00,A,5230.0000,N,00430.0000,E,6.0,45.0,010624,,")
          << Sealed("$GPVTG,45.0,T,,M,6.2,N,11.5,K")
          << Sealed("$GPGGA,120000.00,5230.0000,N,00430.0000,E,1,08,1.0,1.0,M,46.0,M,,")
          << Sealed("$HEHDT,44.0,T");
    lines << AISSentences(AISClassA(1, 244123456, 0, 10, 83, 52.51, 4.52, 1234, 125, 8), 'A');
    // Type 5 of two vessels, one on channel A and one on channel B, numbered in turn.
    const QStringList a5 =
        AISSentences(AISStatic5(244123456, 9123456, "PD1234", "RIJNVAART 7", "ROTTERDAM"), 'A', 1);
    const QStringList b5 = AISSentences(AISStatic5(244654321, 0, "PH4321", "ZEEMEEUW", "IJMUIDEN"), 'B', 2);
    lines << a5[0] << a5[1] << b5[0] << b5[1];
    // Two more whose fragments interleave over the channels: the second first fragment drops
    // the message begun, and is dropped with it.
    const QStringList c5 = AISSentences(AISStatic5(244900003, 0, "PF1111", "VERLOREN", "DEN HELDER"), 'A', 3);
    const QStringList d5 = AISSentences(AISStatic5(244900004, 0, "PF2222", "GEMENGD", "ZAANDAM"), 'B', 4);
    lines << c5[0] << d5[0] << c5[1] << d5[1];
    lines << AISSentences(AISClassA(2, 244654321, 5, 0, 0, 52.49, 4.48, 0, 511), 'B');
    lines << AISSentences(AISClassA(3, 245000111, 7, -128, 31, 52.6, 4.6, 3000, 300), 'A');
    lines << AISSentences(AISClassB18(244700001, 55, 52.45, 4.40, 2700, 511), 'B');
    lines << AISSentences(AISStatic24A(244700001, "ZEILJACHT ANNA"), 'A');
    lines << AISSentences(AISStatic24B(244700001, "PE5678"), 'B');
    lines << AISSentences(AISClassB19(244800002, 40, 52.47, 4.43, 1800, 180, "BOTTER"), 'A');
    lines << AISSentences(AISAidToNavigation(992446001, "IJM BUOY", 52.46, 4.50), 'B');
    lines << AISSentences(AISBaseStation(2442000, 52.46, 4.58), 'A');
    lines << Sealed("$GPRMC,120010.00,A,5231.0000,N,00431.5000,E,6.4,47.0,010624,,")
          << Sealed("$GPVTG,47.0,T,,M,6.5,N,12.0,K") << Sealed("$HEHDT,50.0,T");
    // A later static report must not undo the status of the position report.
    lines << AISSentences(AISStatic5(244123456, 9123456, "PD1234", "RIJNVAART 7", "AMSTERDAM"), 'B', 2);
    lines << Sealed("$GPGGA,120011.00,5231.0000,N,00431.5000,E,1,08,1.0,1.0,M,46.0,M,,");
    return lines.join("\r\n").toLatin1() + "\r\n";
}

} // namespace

TEST(RWO_AIS, RecordedVoyageThroughAFileSourceGivesTargetsAndTheOwnShip) {
    TTempDir dir;
    TAISManager registry;
    TShipLog ship;
    TNMEAEngine engine;
    NMEAEngine = &engine;
    engine.Filter()->AddSentences(
        {TSentenceType::stVTG, TSentenceType::stHDT, TSentenceType::stGGA, TSentenceType::stVDM});
    auto own = TRWOShip::Create(engine.RWOSubscriptionManager());
    own->OnNavigationDataChanged = [&](TObject*, TDateTime, double aLat, double aLng, double aSoG,
                                       double aCoG, double aCtS) {
        ++ship.Events;
        ship = {ship.Events, aLat, aLng, aSoG, aCoG, aCtS};
        registry.SetShipPosition(aLat, aLng); // as the chart view does with every fix
    };
    auto converter = TRWO_AIS::Create(engine.RWOSubscriptionManager(), &registry);
    engine.SetFilePlaybackSpeed(0);

    auto owned = std::make_unique<TNMEASource_File>();
    TNMEASource_File* source = owned.get();
    source->SetDisplayName("Voyage");
    source->SetFilename(dir.Write("voyage.nmea", Recording()));
    source->Options().SetForNavigationData(true);
    source->Options().SetForAISData(true);
    source->Options().SetUseChecksumValidation(true);
    engine.Sources()->Add(std::move(owned));
    ASSERT_NE(engine.StartSource(source), nullptr);
    ASSERT_TRUE(WaitFor([&] { return engine.SourceThreads().Count() == 0; }, std::chrono::seconds(30)));
    ASSERT_TRUE(
        WaitFor([&] { return registry.Targets().Count() == 6 && std::fabs(ship.Lng - 4.525) < 1e-4; }));
    QCoreApplication::processEvents();

    struct Expected {
        std::int32_t mmsi;
        const char* name;
        const char* callsign;
        bool hasPosition;
        double lat, lng, cog, sog;
        TNavStatus status;
    } expected[] = {
        {244123456, "RIJNVAART 7", "PD1234", true, 52.51, 4.52, 123.4, 8.3, TNavStatus::nsUsingEngine},
        {244654321, "ZEEMEEUW", "PH4321", true, 52.49, 4.48, 0, 0, TNavStatus::nsMoored},
        {245000111, "", "", true, 52.6, 4.6, 300, 3.1, TNavStatus::nsFishing},
        {244700001, "ZEILJACHT ANNA", "PE5678", true, 52.45, 4.40, 270, 5.5, TNavStatus::nsNotDefined},
        {244800002, "BOTTER", "", true, 52.47, 4.43, 180, 4.0, TNavStatus::nsNotDefined},
        {2442000, "", "", false, 0, 0, 0, 0, TNavStatus::nsNotDefined},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.mmsi);
        const TAISTarget* t = registry.Targets().ByMMSI(e.mmsi);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->VesselName(), e.name);
        EXPECT_EQ(t->Callsign(), e.callsign);
        EXPECT_EQ(t->HasPosition(), e.hasPosition);
        EXPECT_NEAR(t->Latitude(), e.lat, 1e-6);
        EXPECT_NEAR(t->Longitude(), e.lng, 1e-6);
        EXPECT_NEAR(t->CoG(), e.cog, 1e-9);
        EXPECT_NEAR(t->SoG(), e.sog, 1e-9);
        EXPECT_EQ(t->NavStatus(), e.status);
        EXPECT_EQ(t->Lifespan(), 10);
        if (e.hasPosition) {
            EXPECT_NEAR(t->DistanceToShip(), t->DistanceTo(ship.Lat, ship.Lng), 1e-9);
        } else {
            EXPECT_EQ(t->DistanceToShip(), 0); // never measured from 0° 0°
        }
    }
    const TAISTarget* rijn = registry.Targets().ByMMSI(244123456);
    EXPECT_EQ(rijn->Destination(), "AMSTERDAM");
    EXPECT_EQ(rijn->IMOnumber(), 9123456);
    EXPECT_EQ(rijn->Heading(), 125);
    EXPECT_TRUE(rijn->Available().fBlueSign && rijn->BlueSign());
    EXPECT_NEAR(rijn->RoT(), 4.46392384, 1e-9);
    EXPECT_FALSE(registry.Targets().ByMMSI(244654321)->Available().fHeading); // 511
    EXPECT_EQ(registry.Targets().ByMMSI(992446001), nullptr); // aids to navigation are not vessels
    EXPECT_EQ(registry.Targets().ByMMSI(244900003), nullptr); // interleaved fragments: no record
    EXPECT_EQ(registry.Targets().ByMMSI(244900004), nullptr);
    EXPECT_EQ(registry.Cache().Count(), 6);

    // The own ship followed the GPS values: RMC and GGA positions, VTG speed and course,
    // HDT course to steer.
    EXPECT_NEAR(ship.Lat, 52.0 + 31.0 / 60, 1e-5);
    EXPECT_NEAR(ship.Lng, 4.525, 1e-5);
    EXPECT_DOUBLE_EQ(ship.SoG, 6.5);
    EXPECT_DOUBLE_EQ(ship.CoG, 47.0);
    EXPECT_EQ(ship.CtS, 50);
    EXPECT_EQ(own->SoGOrigin(), TNavigationValueOrigin::nvoReceived);
    EXPECT_NEAR(own->Latitude(), ship.Lat, 1e-12);
    engine.Stop();
    engine.RWOSubscriptionManager()->UnsubscribeAll();
    NMEAEngine = nullptr;
}
