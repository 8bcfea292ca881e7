/*
 * Feeds parsed NMEA records to TRWONotifier and compares what reaches a recording subscriber with
 * the expected entries. Apart from one test that drives TGGAMotionState directly, a test builds a
 * TNotifierRig, adds sources, stamps each record with a source ID and a read time, passes it to
 * ProcessParsedData and drains the log with Take. The notifier remembers what it last published,
 * so the order of the records and the moments at which the log is drained are part of each test.
 * Later tests start from sentence text and go through the parser, and the last group changes one
 * field of an AIS record at a time.
 */
#include "uNMEAConsumer_Parser.h"
#include "uNMEASource.h"
#include "uRWONotifier.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// Everything the subscriber saw, as "<key>=<value>" in order.
class TValueLog : public IRWODataSubscriber {
public:
    // The three lists grow in step, one element per published value, so equal indexes belong
    // together until Take is called for the first time.
    void UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                    TDateTime aUTCDateTime) override {
        Entries << FieldName + "=" + Text(Value);
        Sources << SourceID;
        Times << aUTCDateTime;
    }
    // Turns a value into comparable text by testing its stored type. A type without a branch gives
    // "?", yet the entry still exists under its key, so tests for other AIS types can count
    // entries without reading them.
    static QString Text(const TValue& v) {
        // Three fixed decimals make the expected strings exact: a speed of 5 is logged as 5.000.
        if (v.IsType<double>())
            return QString::number(v.AsType<double>(), 'f', 3);
        if (v.IsType<bool>())
            return v.AsType<bool>() ? "true" : "false";
        // Integers are logged without decimals, which is why a heading of 271 appears as cts=271
        // and not as 271.000.
        if (v.IsType<std::int32_t>())
            return QString::number(v.AsType<std::int32_t>());
        if (v.IsType<TNavigationValueOrigin>())
            return NavigationValueOriginToString(v.AsType<TNavigationValueOrigin>());
        // X comes first and holds the latitude in the expected strings. With four decimals, fixes
        // less than about 0.0001 degree apart can print the same text although both were
        // published.
        if (v.IsType<TPointF>())
            return QStringLiteral("%1,%2")
                .arg(v.AsType<TPointF>().X, 0, 'f', 4)
                .arg(v.AsType<TPointF>().Y, 0, 'f', 4);
        if (v.IsType<QString>())
            return v.AsType<QString>();
        // Only the user ID is logged, so two reports that differ in another field give identical
        // text and can be told apart only by counting entries.
        if (v.IsType<TAISMsg_1>())
            return QStringLiteral("mmsi %1").arg(v.AsType<TAISMsg_1>().userid);
        if (v.IsType<TAISMsg_19>())
            return QStringLiteral("mmsi %1").arg(v.AsType<TAISMsg_19>().userid);
        return "?";
    }
    // Returns the entries since the previous call and empties that list, so each expectation
    // covers only the records fed in between. Sources and Times are not cleared: Times.first()
    // stays the time of the very first value of the test.
    QStringList Take() {
        QStringList r = Entries;
        Entries.clear();
        return r;
    }
    QStringList Entries;
    QList<int> Sources;
    QList<TDateTime> Times;
};

// The keys the rig listens to. A value published under another key is not logged, so an exact list
// comparison says nothing about it.
const QStringList AllKeys = {"position",
                             "position_valid",
                             "sog",
                             "cog",
                             "sog_origin",
                             "cog_origin",
                             "sog_calculation_active",
                             "cog_calculation_active",
                             "cts",
                             "message",
                             "nmea_baro_hpa",
                             "ais_1_vdm",
                             "ais_19_vdm",
                             "ais_1_vdo"};

// TDateTime counts in days, so one second is 1/86400.
constexpr double Second = 1.0 / 86400.0;
// A whole number is midnight: Day + 0.5 is noon of that day, and Day - 10 * Second falls on the
// day before.
const TDateTime Day = 46000; // some day in 2025

// The smallest concrete source: it carries an ID, options and helper flags. It reads nothing
// itself, because the tests hand their records straight to the notifier.
class TPlainSource : public TNMEASource {
public:
    const char* ClassName() const override { return "TPlainSource"; }
    QString SettingsAsString() const override { return {}; }
};

// The member order matters. Notifier receives the address of Manager when it is constructed and
// later that of Sources, and because members are destroyed in reverse order it goes before both of
// them.
struct TNotifierRig {
    TRWOSubscriptionManager Manager;
    TNMEASources Sources;
    TRWONotifier Notifier{&Manager};
    std::shared_ptr<TValueLog> Log = std::make_shared<TValueLog>();

    // Each key gets a single subscription. A second one for the same log would record every value
    // twice and break the exact comparisons.
    TNotifierRig() {
        Notifier.SetSources(&Sources);
        for (const auto& key : AllKeys)
            Manager.Subscribe(key, Log);
    }
    // A running source that supplies navigation (and AIS) data.
    TNMEASource* AddSource(bool aNav = true, bool aAIS = true, bool aVDO = false) {
        // The options say what the source is meant for, the helper flags what it delivers at the
        // moment. Both are set here, and a test can later clear a helper flag to make a source
        // stop supplying without touching its options.
        auto source = std::make_unique<TPlainSource>();
        source->Options().SetForNavigationData(aNav);
        source->Options().SetForAISData(aAIS);
        source->Options().SetForNavigationData_VDO(aVDO);
        source->Helpers().fDeliversNavigationData = aNav;
        source->Helpers().fDeliversAISData = aAIS;
        // Fetched before the move, which leaves the unique_ptr empty. Sources owns the object
        // afterwards, so the returned pointer is only for use within the life of the rig.
        TNMEASource* raw = source.get();
        Sources.Add(std::move(source));
        return raw;
    }
};

// Works on a copy, so one prepared record can be stamped several times for different sources or
// read times, as the gate test does with its pressure and heading records.
template <typename T> T Stamp(T aData, const TNMEASource* aSource, TDateTime aRead) {
    aData.SetSourceID(aSource->ID());
    aData.SetUTCTimestamp_Read(aRead);
    return aData;
}

TParsedRMCData RMC(const TNMEASource* s, TDateTime aRead, double aLat, double aLng, bool aSpeed = true,
                   double aSoG = 5, double aCoG = 90, QChar aStatus = u'A') {
    // The read time is split into time of day and date: Day + 0.5 gives a timestamp of 0.5 and a
    // datestamp of 46000. The fix time inside the sentence therefore equals the time of reading.
    TParsedRMCData d;
    d.fTimestamp = aRead - std::floor(aRead);
    d.fDatestamp = std::floor(aRead);
    d.fStatus = aStatus;
    d.fLatitude = aLat;
    d.fLongitude = aLng;
    // Without aSpeed both fields keep the defaults of the record, and aSoG and aCoG are ignored.
    // The notifier then sees a sentence without a received speed or course.
    if (aSpeed) {
        d.fSoG = aSoG;
        d.fCoG = aCoG;
    }
    return Stamp(d, s, aRead);
}

} // namespace

TEST(RWONotifier, ReceivedRMCPublishesPositionSpeedAndCourseOnceEachChange) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    auto d1 = RMC(s, Day + 0.5, 52.5, 4.75);
    rig.Notifier.ProcessParsedData(&d1);
    // The whole list is compared, so the order counts too: position and its validity, then the two
    // calculation flags, then each origin ahead of its value.
    EXPECT_EQ(rig.Log->Take(),
              QStringList({"position=52.5000,4.7500", "position_valid=true", "sog_calculation_active=false",
                           "cog_calculation_active=false", "sog_origin=received", "sog=5.000",
                           "cog_origin=received", "cog=90.000"}));
    // Position was the first value published, so this is its time. The tolerance of 1e-9 day is
    // about 0.09 milliseconds.
    EXPECT_NEAR(rig.Log->Times.first(), Day + 0.5, 1e-9); // fix time from the sentence's date and time
    // Same speed and course again: only the position (never equal) and nothing else.
    auto d2 = RMC(s, Day + 0.5 + Second, 52.5001, 4.75);
    // The validity, flag and origin values are unchanged as well, so they stay out of the list
    // just like the speed and the course.
    rig.Notifier.ProcessParsedData(&d2);
    EXPECT_EQ(rig.Log->Take(), QStringList({"position=52.5001,4.7500"}));
    // A new speed is published alone.
    auto d3 = RMC(s, Day + 0.5 + 2 * Second, 52.5002, 4.75, true, 5.5);
    rig.Notifier.ProcessParsedData(&d3);
    EXPECT_EQ(rig.Log->Take(), QStringList({"position=52.5002,4.7500", "sog=5.500"}));
}

TEST(RWONotifier, CalculatedSpeedTakesOverWithoutReceivedOnes) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    // Two fixes 0.002 nautical miles (0.002 minutes of latitude) apart, one second apart.
    auto d1 = RMC(s, Day + 0.5, 52.5, 4.75, false);
    // 0.002 nautical miles in one second is 0.002 * 3600 = 7.2 knots, the speed expected after the
    // second fix.
    auto d2 = RMC(s, Day + 0.5 + Second, 52.5 + 0.002 / 60.0, 4.75, false);
    rig.Notifier.ProcessParsedData(&d1);
    // No received speed yet: the calculated one is in use from the first fix on.
    EXPECT_TRUE(rig.Log->Take().contains("sog_calculation_active=true"));
    rig.Notifier.ProcessParsedData(&d2);
    const QStringList second = rig.Log->Take();
    // The latitude is now 52.50003, which rounds to the same four decimals, so the position looks
    // repeated but is the new fix. The calculation flag was already published as true and does not
    // come again.
    EXPECT_EQ(second, QStringList({"position=52.5000,4.7500", "sog_origin=calculated", "sog=7.200"}));
    // Under 0.003 nautical miles the course stays unknown.
    EXPECT_TRUE(second.filter("cog=").isEmpty());

    // A VTG with a speed: received values take over.
    TParsedVTGData vtg;
    // Only the speed is set and no course, so the record can take over the speed and leaves the
    // course alone.
    vtg.fSoG_Knots = 4.0;
    vtg.fSoG_KnotsUnit = QChar(u'N');
    auto v = Stamp(vtg, s, Day + 0.5 + 2 * Second);
    rig.Notifier.ProcessParsedData(&v);
    // The VTG changes origin and value at once, but sog_calculation_active is not in the list: it
    // is still published as true and turns false only with the next position, checked below.
    EXPECT_EQ(rig.Log->Take(), QStringList({"sog_origin=received", "sog=4.000"}));
    auto d3 = RMC(s, Day + 0.5 + 3 * Second, 52.5 + 0.004 / 60.0, 4.75, false);
    // This fix has no speed of its own and is read one second after the VTG, well inside the 5000
    // ms, so the speed from the VTG stays in force.
    rig.Notifier.ProcessParsedData(&d3);
    const QStringList third = rig.Log->Take();
    EXPECT_TRUE(third.contains("sog_calculation_active=false"));
    // The pattern "sog=" matches only the value itself, not sog_origin= or
    // sog_calculation_active=.
    EXPECT_TRUE(third.filter("sog=").isEmpty());
    // More than 5000 ms without a received speed: calculated again.
    auto d4 = RMC(s, Day + 0.5 + 9 * Second, 52.5 + 0.01 / 60.0, 4.75, false);
    // Second 9 is 7 seconds after the VTG at second 2. The RMC at second 3 carried no speed, so it
    // did not extend the period.
    rig.Notifier.ProcessParsedData(&d4);
    const QStringList fourth = rig.Log->Take();
    EXPECT_TRUE(fourth.contains("sog_calculation_active=true"));
    EXPECT_TRUE(fourth.contains("sog_origin=calculated"));
}

TEST(RWONotifier, CalculationModes) {
    {
        SCOPED_TRACE("force calculated: received fields are not published");
        TNotifierRig rig;
        // The mode is set before any record arrives, so the first published flags already belong
        // to it.
        rig.Notifier.SetCoGSoGCalculationMode(TCoGSoGCalculationMode::csmForceCalculated);
        auto* s = rig.AddSource();
        auto d1 = RMC(s, Day + 0.5, 52.5, 4.75);
        rig.Notifier.ProcessParsedData(&d1);
        const QStringList first = rig.Log->Take();
        // The record does carry a speed of 5 and a course of 90. The pattern covers both
        // sog_origin and cog_origin, so neither may be announced as received.
        EXPECT_TRUE(first.filter("origin=received").isEmpty());
        EXPECT_TRUE(first.contains("sog_calculation_active=true"));
    }
    {
        SCOPED_TRACE("received only: the flags are false once, nothing calculated");
        TNotifierRig rig;
        rig.Notifier.SetCoGSoGCalculationMode(TCoGSoGCalculationMode::csmReceivedOnly);
        auto* s = rig.AddSource();
        auto d1 = RMC(s, Day + 0.5, 52.5, 4.75, false);
        // A tenth of a degree in one second would give an enormous calculated speed, so if this
        // mode calculated anything it could not go unnoticed.
        auto d2 = RMC(s, Day + 0.5 + Second, 52.6, 4.75, false);
        rig.Notifier.ProcessParsedData(&d1);
        EXPECT_TRUE(rig.Log->Take().contains("sog_calculation_active=false"));
        rig.Notifier.ProcessParsedData(&d2);
        // The exact list also shows that the false flags, published with the first fix, are not
        // repeated.
        EXPECT_EQ(rig.Log->Take(), QStringList({"position=52.6000,4.7500"}));
    }
    EXPECT_EQ(CoGSoGCalculationModeToString(TCoGSoGCalculationMode::csmAuto), "AUTO");
    EXPECT_EQ(CoGSoGCalculationModeToString(TCoGSoGCalculationMode::csmForceCalculated), "ON");
    EXPECT_EQ(CoGSoGCalculationModeToString(TCoGSoGCalculationMode::csmReceivedOnly), "OFF");
    // The cast makes a value that has no name, and the functions must answer with a fallback text
    // instead of failing. The two fallbacks differ in case: UNKNOWN for the mode, unknown for the
    // origin.
    EXPECT_EQ(CoGSoGCalculationModeToString(static_cast<TCoGSoGCalculationMode>(9)), "UNKNOWN");
    EXPECT_EQ(NavigationValueOriginToString(static_cast<TNavigationValueOrigin>(9)), "unknown");
}

TEST(RWONotifier, InvalidFixPublishesPositionButFeedsNoCalculation) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    // Status V marks the fix as not valid, and the record has no speed or course either.
    auto d1 = RMC(s, Day + 0.5, 52.5, 4.75, false, 0, 0, u'V');
    rig.Notifier.ProcessParsedData(&d1);
    // Not even the calculation flags are published, in contrast to the first valid fix in the
    // tests above.
    EXPECT_EQ(rig.Log->Take(), QStringList({"position=52.5000,4.7500", "position_valid=false"}));
}

TEST(RWONotifier, GGATimeBeforeMidnightReadAfterMidnightGetsThePreviousDay) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    TParsedGGAData gga;
    // 23:59:50 as a fraction of a day, 86390 / 86400. A GGA sentence carries no date, so the
    // notifier has to derive one from the read time.
    gga.fTimestamp = (23 * 3600 + 59 * 60 + 50) * Second;
    gga.fLatitude = 52.0;
    gga.fLongitude = 4.0;
    gga.fFixQuality = 1;
    // Read at 00:00:05. Joining the date of reading to 23:59:50 would put the fix almost a day in
    // the future, so the previous day is expected: 10 seconds before Day.
    auto d = Stamp(gga, s, Day + 5 * Second);
    rig.Notifier.ProcessParsedData(&d);
    // A fatal check, because first() on an empty list is not allowed.
    ASSERT_FALSE(rig.Log->Times.isEmpty());
    EXPECT_NEAR(rig.Log->Times.first(), Day - 10 * Second, 1e-7);
}

TEST(RWONotifier, AISChangeDetectionIgnoresBookkeepingFields) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    TParsedVDxData_1 a1;
    // Called for its effect in spite of its name: records treated this way come out under the vdm
    // key, and those treated with IsVDO under the vdo key.
    a1.IsVDM();
    a1.fMsg.msgid = 1;
    a1.fMsg.userid = 244123456;
    a1.fMsg.sog = 55;
    auto first = Stamp(a1, s, Day);
    rig.Notifier.ProcessParsedData(&first);
    auto repeat = first;
    // For type 1 these two fields take no part in the comparison, so the second record counts as
    // equal to the first and one entry is expected for the two calls.
    repeat.fMsg.isrepeat = 1;
    repeat.fMsg.sync_state = 2;
    rig.Notifier.ProcessParsedData(&repeat);
    EXPECT_EQ(rig.Log->Take(), QStringList({"ais_1_vdm=mmsi 244123456"}));

    // Type 19 compares every field.
    TParsedVDxData_19 b;
    b.IsVDM();
    b.fMsg.msgid = 19;
    b.fMsg.userid = 211000001;
    auto b1 = Stamp(b, s, Day);
    auto b2 = b1;
    // The same field that type 1 ignores makes a type 19 report new. Both entries read the same
    // because the log shows only the user ID.
    b2.fMsg.isrepeat = 1;
    rig.Notifier.ProcessParsedData(&b1);
    rig.Notifier.ProcessParsedData(&b2);
    EXPECT_EQ(rig.Log->Take(), QStringList({"ais_19_vdm=mmsi 211000001", "ais_19_vdm=mmsi 211000001"}));
}

TEST(RWONotifier, GatesOfTheSuppliers) {
    TNotifierRig rig;
    // The first source supplies navigation data without AIS, the second neither of them, so each
    // gate can be tried with a record from a source that lacks the right.
    auto* nav = rig.AddSource(true, false);
    auto* other = rig.AddSource(false, false);
    other->Helpers().fDeliversNavigationData = false;
    // Navigation values only from the navigation supplier; AIS only from the AIS supplier.
    auto fromOther = RMC(other, Day + 0.5, 1, 1);
    // A complete and valid RMC, so nothing but its source can keep it from being published.
    rig.Notifier.ProcessParsedData(&fromOther);
    TParsedVDxData_1 ais;
    ais.IsVDM();
    ais.fMsg.msgid = 1;
    // The opposite case: a source that may supply navigation data sends an AIS report without
    // being an AIS supplier.
    auto a = Stamp(ais, nav, Day);
    rig.Notifier.ProcessParsedData(&a);
    EXPECT_TRUE(rig.Log->Take().isEmpty());

    // Any source: text and pressure.
    TParsedTXTData txt;
    txt.fText = QStringLiteral("hello");
    auto t = Stamp(txt, other, Day);
    rig.Notifier.ProcessParsedData(&t);
    TParsedMDAData mda;
    mda.fBaroPressure_Bar = 1.0132;
    // The two pressures disagree on purpose: 29.0 inches of mercury is about 982 hPa, while 1.0132
    // bar is the expected 1013.2. The bar value must win when both are present.
    mda.fBaroPressure_InHg = 29.0;
    auto m = Stamp(mda, other, Day);
    rig.Notifier.ProcessParsedData(&m);
    TParsedXDRData xdr;
    // A temperature comes first, so the pressure has to be searched for among the measurements and
    // not taken from the first one.
    xdr.fMeasurements.push_back({QChar(u'C'), 20.0, QChar(u'C'), QStringLiteral("AIR")});
    // The type character is empty, yet the entry still has to be recognised as a pressure: 1.0 bar
    // becomes 1000 hPa.
    xdr.fMeasurements.push_back({{}, 1.0, QChar(u'b'), QStringLiteral("BARO")});
    auto x = Stamp(xdr, nav, Day);
    rig.Notifier.ProcessParsedData(&x);
    TParsedHDTData hdt;
    hdt.fHeading = 271;
    // The heading comes from the navigation supplier and is published as cts.
    auto h = Stamp(hdt, nav, Day);
    rig.Notifier.ProcessParsedData(&h);
    EXPECT_EQ(rig.Log->Take(),
              QStringList({"message=hello", "nmea_baro_hpa=1013.200", "nmea_baro_hpa=1000.000", "cts=271"}));
    // The same pressure again is a reading all the same (the barometer's live state lives on
    // it); a repeated heading is not news.
    auto again = Stamp(xdr, nav, Day);
    rig.Notifier.ProcessParsedData(&again);
    auto hdtAgain = Stamp(hdt, nav, Day);
    rig.Notifier.ProcessParsedData(&hdtAgain);
    EXPECT_EQ(rig.Log->Take(), QStringList({"nmea_baro_hpa=1000.000"}));

    // Own-ship VDO: only from the navigation supplier in VDO mode, and then no GPS values.
    auto* vdo = rig.AddSource(true, false, true);
    // Takes the first source out of the running, so that the VDO source is the only one left that
    // delivers navigation data.
    nav->Helpers().fDeliversNavigationData = false;
    TParsedVDxData_1 own;
    own.IsVDO();
    own.fMsg.msgid = 1;
    own.fMsg.userid = 244000001;
    // This source was added without AIS, so the own-ship report has to pass on the strength of its
    // navigation role and the VDO option.
    auto o = Stamp(own, vdo, Day);
    rig.Notifier.ProcessParsedData(&o);
    auto gps = RMC(vdo, Day + 0.5, 1, 1);
    // The same source sends an ordinary fix, but in VDO mode its RMC must add nothing to the log.
    rig.Notifier.ProcessParsedData(&gps);
    EXPECT_EQ(rig.Log->Take(), QStringList({"ais_1_vdo=mmsi 244000001"}));
}

TEST(RWONotifier, SwitchingTheNavigationSourceRepublishesUnchangedValues) {
    TNotifierRig rig;
    auto* a = rig.AddSource(true, false);
    auto* b = rig.AddSource(true, false);
    auto fromA = RMC(a, Day + 0.5, 52, 4);
    rig.Notifier.ProcessParsedData(&fromA);
    rig.Log->Take();
    auto fromB = RMC(b, Day + 0.5, 53, 5);
    // Both sources deliver navigation data, and after this record the second one is the current
    // source. Its speed and course equal those of the first.
    rig.Notifier.ProcessParsedData(&fromB);
    EXPECT_EQ(rig.Notifier.NavSourceID(), b->ID());
    rig.Log->Take();
    // Speed 5 was the last one published, so within one source it would be held back. Its return
    // shows that a change of source makes the notifier forget what it had published.
    auto againA = RMC(a, Day + 0.5 + Second, 52, 4);
    rig.Notifier.ProcessParsedData(&againA);
    EXPECT_TRUE(rig.Log->Take().contains("sog=5.000"));
}

TEST(GGAMotionState, OneSentenceTypeFeedsTheCalculationUntilItFallsSilent) {
    // Used without a notifier, so the read time and the fix time can be set apart from each other.
    TGGAMotionState state;
    double sog = 0, cog = 0;
    bool hasCoG = false;
    const TDateTime t0 = Day + 0.5;
    // The arguments after the sentence type are the read time, then the fix time. A single fix has
    // no partner, so the result is false and there is no speed.
    EXPECT_FALSE(state.AddFix(TSentenceType::stGGA, t0, t0, 52, 4, 5000, sog, cog, hasCoG));
    EXPECT_TRUE(
        state.AddFix(TSentenceType::stGGA, t0 + Second, t0 + Second, 52.001, 4, 5000, sog, cog, hasCoG));
    // 0.001 degree of latitude is 0.06 minutes, so 0.06 nautical miles. Covered in one second that
    // makes 216 knots.
    EXPECT_NEAR(sog, 0.06 * 3600, 1e-6);
    EXPECT_TRUE(hasCoG);
    // The longitude is unchanged and the latitude rises, so the course is due north.
    EXPECT_NEAR(cog, 0, 1e-6);
    // RMC while GGA still streams: ignored.
    EXPECT_FALSE(state.AddFix(TSentenceType::stRMC, t0 + 2 * Second, t0 + 2 * Second, 52.002, 4, 5000, sog,
                              cog, hasCoG));
    // The ignored RMC must not take over the role of active sentence type either.
    EXPECT_EQ(state.ActivePositionSentence(), TSentenceType::stGGA);
    // GGA silent for more than the time-out: history restarts with RMC.
    EXPECT_FALSE(state.AddFix(TSentenceType::stRMC, t0 + 7 * Second, t0 + 7 * Second, 52.003, 4, 5000, sog,
                              cog, hasCoG));
    // The last GGA was read at second 1 and this RMC at second 7. Those 6 seconds exceed the 5000
    // ms, whereas the RMC at second 2 came after only one.
    EXPECT_EQ(state.ActivePositionSentence(), TSentenceType::stRMC);
    // It was true after the second fix, so a call that returns false can still clear this output.
    EXPECT_FALSE(hasCoG);
    // A fix not later than the previous one only replaces it.
    EXPECT_FALSE(state.AddFix(TSentenceType::stRMC, t0 + 8 * Second, t0 + 6 * Second, 52.004, 4, 5000, sog,
                              cog, hasCoG));
    // Native read times.
    state.MarkNativeSoG(t0);
    // The limit is inclusive: exactly 5 seconds is still recent and 6 is not. A moment before the
    // mark is not recent either.
    EXPECT_TRUE(state.NativeSoGIsRecent(t0 + 5 * Second, 5000));
    EXPECT_FALSE(state.NativeSoGIsRecent(t0 + 6 * Second, 5000));
    EXPECT_FALSE(state.NativeSoGIsRecent(t0 - Second, 5000));
    // Speed and course are marked separately. Only the speed was marked, so the course is not
    // recent even at the same moment.
    EXPECT_FALSE(state.NativeCoGIsRecent(t0, 5000));
}

// --- whole sentences through the parser ---

namespace {

// "$<aBody>*<checksum>" with the checksum of aBody.
QString Sentence(const QString& aBody) {
    // The checksum is the exclusive or of the characters between the dollar sign and the asterisk.
    std::uint8_t sum = 0;
    for (QChar c : aBody)
        sum ^= static_cast<std::uint8_t>(c.unicode());
    // The sum is padded to two hexadecimal digits, so 5 becomes 05. toUpper comes after the sum
    // was taken and covers the body as well, so a body must be written in capitals or its checksum
    // no longer fits.
    return QStringLiteral("$%1*%2").arg(aBody).arg(sum, 2, 16, QChar(u'0')).toUpper();
}

// Parses aBody as a received sentence of aSource read at aRead and hands it to the notifier.
void Feed(TNotifierRig& aRig, const TNMEASource* aSource, const QString& aBody, TDateTime aRead) {
    std::unique_ptr<TParsedData> d = TNMEAConsumer_Parser::ParseSentence(Sentence(aBody), {}, aSource->ID());
    // A fatal check leaves only Feed, not the calling test. A sentence the parser rejects is
    // therefore reported here, and the caller goes on without its values.
    ASSERT_NE(d, nullptr) << aBody.toStdString();
    d->SetSourceID(aSource->ID());
    // The read time is set by the test instead of the clock, so time-outs and dates are
    // repeatable. It has to be in place before the notifier gets the record.
    d->SetUTCTimestamp_Read(aRead);
    aRig.Notifier.ProcessParsedData(d.get());
}

} // namespace

TEST(RWONotifierSentences, VTGWithOnlyTheKmhSpeedPublishesItInKnots) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    // No knots field: 18.52 km/h is 10 knots.
    Feed(rig, s, QStringLiteral("GPVTG,054.7,T,034.4,M,,N,018.52,K"), Day + 0.5);
    // The true course 054.7 is used and the magnetic 034.4 is not. There are no calculation flags,
    // since a VTG brings no position.
    EXPECT_EQ(rig.Log->Take(),
              QStringList({"cog_origin=received", "cog=54.700", "sog_origin=received", "sog=10.000"}));
}

TEST(RWONotifierSentences, GGAWithFixQualityZeroGivesNoValidPositionAndFeedsNoCalculation) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    // Two fixes without quality, 0.01 nautical miles and one second apart: a valid pair this
    // far apart would give a calculated speed of 36 knots and a course.
    Feed(rig, s, QStringLiteral("GPGGA,120000.00,5230.0000,N,00445.0000,E,0,00,99.9,1.0,M,46.0,M,,"),
         Day + 0.5);
    Feed(rig, s, QStringLiteral("GPGGA,120001.00,5230.0100,N,00445.0000,E,0,00,99.9,1.0,M,46.0,M,,"),
         Day + 0.5 + Second);
    const QStringList invalid = rig.Log->Take();
    EXPECT_TRUE(invalid.contains("position_valid=false"));
    EXPECT_FALSE(invalid.contains("position_valid=true"));
    // The short pattern also covers the origins and the calculation flags, so nothing at all about
    // speed may have been published.
    EXPECT_TRUE(invalid.filter("sog").isEmpty()) << invalid.join(' ').toStdString();
    EXPECT_TRUE(invalid.filter("cog").isEmpty()) << invalid.join(' ').toStdString();
    // The first fix with quality: alone in the history, so still nothing to calculate from.
    Feed(rig, s, QStringLiteral("GPGGA,120002.00,5230.0200,N,00445.0000,E,1,08,0.9,1.0,M,46.0,M,,"),
         Day + 0.5 + 2 * Second);
    const QStringList valid = rig.Log->Take();
    EXPECT_TRUE(valid.contains("position_valid=true"));
    // Here the pattern is anchored to the bare values, because with a valid fix the calculation
    // flags may appear. The two earlier fixes lie close enough in time to pair with this one, so a
    // value here would mean they had entered the history.
    EXPECT_TRUE(valid.filter(QRegularExpression("^(sog|cog)=")).isEmpty()) << valid.join(' ').toStdString();
}

// --- AIS change detection, field by field ---

namespace {

// One field of an AIS record that its equality helper compares, and a change of it.
template <typename TMsg> struct TAISFieldCase {
    // Used as trace text only, so that a failure names the field it concerns.
    const char* Field;
    // A plain function pointer, so the lambdas in the tables cannot capture anything. The change
    // must give a value that differs from the base record, otherwise the record stays equal and
    // the case fails.
    void (*Change)(TMsg&);
};

// Sends aBase twice (the repeat must not be published: the records are equal) and then
// aBase with one field changed, for each case; every changed record must reach the
// subscriber of aKey.
template <typename TParsed, typename TMsg>
void ExpectEveryFieldChangePublished(int aType, const std::vector<TAISFieldCase<TMsg>>& aCases) {
    const QString key = QStringLiteral("ais_%1_vdm").arg(aType);
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.Field);
        // A fresh rig for each case, so no report remembered from an earlier field can influence
        // the comparison.
        TNotifierRig rig;
        // Only some AIS keys are in AllKeys. The check prevents a double subscription, which would
        // turn each expected count of 1 into 2.
        if (!AllKeys.contains(key))
            rig.Manager.Subscribe(key, rig.Log);
        auto* s = rig.AddSource();
        TParsed base;
        base.IsVDM();
        base.fMsg.msgid = static_cast<std::int16_t>(aType);
        base.fMsg.userid = 244123456;
        auto first = Stamp(base, s, Day);
        // Copied after stamping, so source and read time are equal and the changed field is the
        // only difference.
        auto changed = first;
        c.Change(changed.fMsg);
        rig.Notifier.ProcessParsedData(&first);
        rig.Notifier.ProcessParsedData(&first);
        // Counts entries instead of comparing text, because most changes are invisible in the
        // logged form.
        EXPECT_EQ(rig.Log->Take().filter(key + "=").size(), 1) << "an unchanged repeat was published";
        rig.Notifier.ProcessParsedData(&changed);
        EXPECT_EQ(rig.Log->Take().filter(key + "=").size(), 1) << "the changed report was not published";
    }
}

// The fields of the position reports of types 1, 2 and 3.
template <typename TMsg> std::vector<TAISFieldCase<TMsg>> PositionReportCases() {
    // Holds what the three records have in common. Types 1 and 2 add sub_message and type 3 adds
    // its slot fields in the test, because those members are not shared.
    return {{"userid", [](TMsg& m) { m.userid += 1; }},
            {"nav_status", [](TMsg& m) { m.nav_status = 5; }},
            {"rot", [](TMsg& m) { m.rot = -12; }},
            {"sog", [](TMsg& m) { m.sog = 56; }},
            {"pos_acc", [](TMsg& m) { m.pos_acc = 1; }},
            {"longitude", [](TMsg& m) { m.longitude = 2850000; }},
            {"latitude", [](TMsg& m) { m.latitude = 31500000; }},
            {"cog", [](TMsg& m) { m.cog = 1800; }},
            {"true_heading", [](TMsg& m) { m.true_heading = 181; }},
            {"utc_sec", [](TMsg& m) { m.utc_sec = 30; }},
            {"manoeuvre", [](TMsg& m) { m.manoeuvre = 1; }}};
}

} // namespace

// Together the tables record which fields make a report new. Fields left out, such as isrepeat for
// type 1, are not covered here, so a field added to a comparison needs its own row.
TEST(RWONotifierAIS, ReportsDifferingInOneComparedFieldAreBothPublished) {
    {
        SCOPED_TRACE("type 1");
        auto cases = PositionReportCases<TAISMsg_1>();
        cases.push_back({"sub_message", [](TAISMsg_1& m) { m.sub_message = 2249; }});
        ExpectEveryFieldChangePublished<TParsedVDxData_1>(1, cases);
    }
    {
        SCOPED_TRACE("type 2 (the type 1 record)");
        auto cases = PositionReportCases<TAISMsg_2>();
        cases.push_back({"sub_message", [](TAISMsg_2& m) { m.sub_message = 2249; }});
        ExpectEveryFieldChangePublished<TParsedVDxData_2>(2, cases);
    }
    {
        SCOPED_TRACE("type 3");
        auto cases = PositionReportCases<TAISMsg_3>();
        // These three take the place of the sub_message row used for types 1 and 2.
        cases.push_back({"slot_increment", [](TAISMsg_3& m) { m.slot_increment = 100; }});
        cases.push_back({"num_slots", [](TAISMsg_3& m) { m.num_slots = 3; }});
        cases.push_back({"keep", [](TAISMsg_3& m) { m.keep = 1; }});
        ExpectEveryFieldChangePublished<TParsedVDxData_3>(3, cases);
    }
    {
        SCOPED_TRACE("type 4");
        ExpectEveryFieldChangePublished<TParsedVDxData_4>(
            4, std::vector<TAISFieldCase<TAISMsg_4>>{
                   {"userid", [](TAISMsg_4& m) { m.userid += 1; }},
                   {"utc_year", [](TAISMsg_4& m) { m.utc_year = 2026; }},
                   {"utc_month", [](TAISMsg_4& m) { m.utc_month = 12; }},
                   {"utc_day", [](TAISMsg_4& m) { m.utc_day = 28; }},
                   {"utc_hour", [](TAISMsg_4& m) { m.utc_hour = 19; }},
                   {"utc_minute", [](TAISMsg_4& m) { m.utc_minute = 30; }},
                   {"utc_second", [](TAISMsg_4& m) { m.utc_second = 15; }},
                   {"pos_acc", [](TAISMsg_4& m) { m.pos_acc = 1; }},
                   {"longitude", [](TAISMsg_4& m) { m.longitude = 2850000; }},
                   {"latitude", [](TAISMsg_4& m) { m.latitude = 31500000; }},
                   {"pos_type", [](TAISMsg_4& m) { m.pos_type = 1; }},
                   {"slot_timeout", [](TAISMsg_4& m) { m.slot_timeout = 3; }},
                   {"sub_message", [](TAISMsg_4& m) { m.sub_message = 2249; }}});
    }
    {
        SCOPED_TRACE("type 5");
        // For the text fields only the first character changes, which must be enough to make the
        // report new.
        ExpectEveryFieldChangePublished<TParsedVDxData_5>(
            5, std::vector<TAISFieldCase<TAISMsg_5>>{
                   {"userid", [](TAISMsg_5& m) { m.userid += 1; }},
                   {"version", [](TAISMsg_5& m) { m.version = 1; }},
                   {"imo", [](TAISMsg_5& m) { m.imo = 9074729; }},
                   {"callsign", [](TAISMsg_5& m) { m.callsign[0] = 'P'; }},
                   {"name", [](TAISMsg_5& m) { m.name[0] = 'Q'; }},
                   {"ship_type", [](TAISMsg_5& m) { m.ship_type = 70; }},
                   {"dim_bow", [](TAISMsg_5& m) { m.dim_bow = 100; }},
                   {"dim_stern", [](TAISMsg_5& m) { m.dim_stern = 20; }},
                   {"dim_port", [](TAISMsg_5& m) { m.dim_port = 5; }},
                   {"dim_starboard", [](TAISMsg_5& m) { m.dim_starboard = 6; }},
                   {"pos_type", [](TAISMsg_5& m) { m.pos_type = 1; }},
                   {"eta", [](TAISMsg_5& m) { m.eta = 123456; }},
                   {"draught", [](TAISMsg_5& m) { m.draught = 55; }},
                   {"dest", [](TAISMsg_5& m) { m.dest[0] = 'R'; }},
                   {"dte", [](TAISMsg_5& m) { m.dte = 1; }}});
    }
    {
        SCOPED_TRACE("type 18");
        // The sotdma and itdma rows reach into nested records, so the comparison has to look at
        // their members too.
        ExpectEveryFieldChangePublished<TParsedVDxData_18>(
            18, std::vector<TAISFieldCase<TAISMsg_18>>{
                    {"userid", [](TAISMsg_18& m) { m.userid += 1; }},
                    {"regional1", [](TAISMsg_18& m) { m.regional1 = 1; }},
                    {"sog", [](TAISMsg_18& m) { m.sog = 56; }},
                    {"pos_acc", [](TAISMsg_18& m) { m.pos_acc = 1; }},
                    {"longitude", [](TAISMsg_18& m) { m.longitude = 2850000; }},
                    {"latitude", [](TAISMsg_18& m) { m.latitude = 31500000; }},
                    {"cog", [](TAISMsg_18& m) { m.cog = 1800; }},
                    {"true_heading", [](TAISMsg_18& m) { m.true_heading = 181; }},
                    {"utc_sec", [](TAISMsg_18& m) { m.utc_sec = 30; }},
                    {"regional2", [](TAISMsg_18& m) { m.regional2 = 1; }},
                    {"unit_flag", [](TAISMsg_18& m) { m.unit_flag = 1; }},
                    {"display_flag", [](TAISMsg_18& m) { m.display_flag = 1; }},
                    {"dsc_flag", [](TAISMsg_18& m) { m.dsc_flag = 1; }},
                    {"band_flag", [](TAISMsg_18& m) { m.band_flag = 1; }},
                    {"msg22_flag", [](TAISMsg_18& m) { m.msg22_flag = 1; }},
                    {"mode_flag", [](TAISMsg_18& m) { m.mode_flag = 1; }},
                    {"comm_state", [](TAISMsg_18& m) { m.comm_state = 1; }},
                    {"sotdma.sync_state", [](TAISMsg_18& m) { m.sotdma.sync_state = 1; }},
                    {"sotdma.slot_timeout", [](TAISMsg_18& m) { m.sotdma.slot_timeout = 3; }},
                    {"sotdma.sub_message", [](TAISMsg_18& m) { m.sotdma.sub_message = 2249; }},
                    {"itdma.sync_state", [](TAISMsg_18& m) { m.itdma.sync_state = 1; }},
                    {"itdma.slot_inc", [](TAISMsg_18& m) { m.itdma.slot_inc = 100; }},
                    {"itdma.num_slots", [](TAISMsg_18& m) { m.itdma.num_slots = 3; }},
                    {"itdma.keep_flag", [](TAISMsg_18& m) { m.itdma.keep_flag = 1; }}});
    }
    {
        SCOPED_TRACE("type 19");
        // The only table with an isrepeat row, in line with the earlier test in which a repeat
        // flag alone made a type 19 report new.
        ExpectEveryFieldChangePublished<TParsedVDxData_19>(
            19, std::vector<TAISFieldCase<TAISMsg_19>>{
                    {"isrepeat", [](TAISMsg_19& m) { m.isrepeat = 1; }},
                    {"userid", [](TAISMsg_19& m) { m.userid += 1; }},
                    {"regional1", [](TAISMsg_19& m) { m.regional1 = 1; }},
                    {"sog", [](TAISMsg_19& m) { m.sog = 56; }},
                    {"pos_acc", [](TAISMsg_19& m) { m.pos_acc = 1; }},
                    {"longitude", [](TAISMsg_19& m) { m.longitude = 2850000; }},
                    {"latitude", [](TAISMsg_19& m) { m.latitude = 31500000; }},
                    {"cog", [](TAISMsg_19& m) { m.cog = 1800; }},
                    {"true_heading", [](TAISMsg_19& m) { m.true_heading = 181; }},
                    {"utc_sec", [](TAISMsg_19& m) { m.utc_sec = 30; }},
                    {"regional2", [](TAISMsg_19& m) { m.regional2 = 1; }},
                    {"name", [](TAISMsg_19& m) { m.name[0] = 'Q'; }},
                    {"ship_type", [](TAISMsg_19& m) { m.ship_type = 37; }},
                    {"dim_bow", [](TAISMsg_19& m) { m.dim_bow = 10; }},
                    {"dim_stern", [](TAISMsg_19& m) { m.dim_stern = 2; }},
                    {"dim_port", [](TAISMsg_19& m) { m.dim_port = 1; }},
                    {"dim_starboard", [](TAISMsg_19& m) { m.dim_starboard = 2; }},
                    {"pos_type", [](TAISMsg_19& m) { m.pos_type = 1; }},
                    {"raim", [](TAISMsg_19& m) { m.raim = 1; }},
                    {"dte", [](TAISMsg_19& m) { m.dte = 1; }},
                    {"mode_flag", [](TAISMsg_19& m) { m.mode_flag = 1; }},
                    {"spare", [](TAISMsg_19& m) { m.spare = 1; }}});
    }
    {
        SCOPED_TRACE("type 24");
        // Name, call sign and dimensions are all changed on the same base record, so each of them
        // counts in the comparison whatever part_number says.
        ExpectEveryFieldChangePublished<TParsedVDxData_24>(
            24, std::vector<TAISFieldCase<TAISMsg_24>>{
                    {"userid", [](TAISMsg_24& m) { m.userid += 1; }},
                    {"part_number", [](TAISMsg_24& m) { m.part_number = 1; }},
                    {"name", [](TAISMsg_24& m) { m.name[0] = 'Q'; }},
                    {"ship_type", [](TAISMsg_24& m) { m.ship_type = 37; }},
                    {"vendor_id", [](TAISMsg_24& m) { m.vendor_id[0] = 'V'; }},
                    {"callsign", [](TAISMsg_24& m) { m.callsign[0] = 'P'; }},
                    {"dim_bow", [](TAISMsg_24& m) { m.dim_bow = 10; }},
                    {"dim_stern", [](TAISMsg_24& m) { m.dim_stern = 2; }},
                    {"dim_port", [](TAISMsg_24& m) { m.dim_port = 1; }},
                    {"dim_starboard", [](TAISMsg_24& m) { m.dim_starboard = 2; }},
                    {"flags", [](TAISMsg_24& m) { m.flags = 3; }}});
    }
}
