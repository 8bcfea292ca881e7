#include "uNMEASource.h"
#include "uRWONotifier.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace {

// Everything the subscriber saw, as "<key>=<value>" in order.
class TValueLog : public IRWODataSubscriber {
public:
    void UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                    TDateTime aUTCDateTime) override {
        Entries << FieldName + "=" + Text(Value);
        Sources << SourceID;
        Times << aUTCDateTime;
    }
    static QString Text(const TValue& v) {
        if (v.IsType<double>())
            return QString::number(v.AsType<double>(), 'f', 3);
        if (v.IsType<bool>())
            return v.AsType<bool>() ? "true" : "false";
        if (v.IsType<std::int32_t>())
            return QString::number(v.AsType<std::int32_t>());
        if (v.IsType<TNavigationValueOrigin>())
            return NavigationValueOriginToString(v.AsType<TNavigationValueOrigin>());
        if (v.IsType<TPointF>())
            return QStringLiteral("%1,%2")
                .arg(v.AsType<TPointF>().X, 0, 'f', 4)
                .arg(v.AsType<TPointF>().Y, 0, 'f', 4);
        if (v.IsType<QString>())
            return v.AsType<QString>();
        if (v.IsType<TAISMsg_1>())
            return QStringLiteral("mmsi %1").arg(v.AsType<TAISMsg_1>().userid);
        if (v.IsType<TAISMsg_19>())
            return QStringLiteral("mmsi %1").arg(v.AsType<TAISMsg_19>().userid);
        return "?";
    }
    QStringList Take() {
        QStringList r = Entries;
        Entries.clear();
        return r;
    }
    QStringList Entries;
    QList<int> Sources;
    QList<TDateTime> Times;
};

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

constexpr double Second = 1.0 / 86400.0;
const TDateTime Day = 46000; // some day in 2025

class TPlainSource : public TNMEASource {
public:
    const char* ClassName() const override { return "TPlainSource"; }
    QString SettingsAsString() const override { return {}; }
};

struct TNotifierRig {
    TRWOSubscriptionManager Manager;
    TNMEASources Sources;
    TRWONotifier Notifier{&Manager};
    std::shared_ptr<TValueLog> Log = std::make_shared<TValueLog>();

    TNotifierRig() {
        Notifier.SetSources(&Sources);
        for (const auto& key : AllKeys)
            Manager.Subscribe(key, Log);
    }
    // A running source that supplies navigation (and AIS) data.
    TNMEASource* AddSource(bool aNav = true, bool aAIS = true, bool aVDO = false) {
        auto source = std::make_unique<TPlainSource>();
        source->Options().SetForNavigationData(aNav);
        source->Options().SetForAISData(aAIS);
        source->Options().SetForNavigationData_VDO(aVDO);
        source->Helpers().fDeliversNavigationData = aNav;
        source->Helpers().fDeliversAISData = aAIS;
        TNMEASource* raw = source.get();
        Sources.Add(std::move(source));
        return raw;
    }
};

template <typename T> T Stamp(T aData, const TNMEASource* aSource, TDateTime aRead) {
    aData.SetSourceID(aSource->ID());
    aData.SetUTCTimestamp_Read(aRead);
    return aData;
}

TParsedRMCData RMC(const TNMEASource* s, TDateTime aRead, double aLat, double aLng, bool aSpeed = true,
                   double aSoG = 5, double aCoG = 90, QChar aStatus = u'A') {
    TParsedRMCData d;
    d.FTimestamp = aRead - std::floor(aRead);
    d.FDatestamp = std::floor(aRead);
    d.FStatus = aStatus;
    d.FLatitude = aLat;
    d.FLongitude = aLng;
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
    EXPECT_EQ(rig.Log->Take(),
              QStringList({"position=52.5000,4.7500", "position_valid=true", "sog_calculation_active=false",
                           "cog_calculation_active=false", "sog_origin=received", "sog=5.000",
                           "cog_origin=received", "cog=90.000"}));
    EXPECT_NEAR(rig.Log->Times.first(), Day + 0.5, 1e-9); // fix time from the sentence's date and time
    // Same speed and course again: only the position (never equal) and nothing else.
    auto d2 = RMC(s, Day + 0.5 + Second, 52.5001, 4.75);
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
    auto d2 = RMC(s, Day + 0.5 + Second, 52.5 + 0.002 / 60.0, 4.75, false);
    rig.Notifier.ProcessParsedData(&d1);
    // No received speed yet: the calculated one is in use from the first fix on.
    EXPECT_TRUE(rig.Log->Take().contains("sog_calculation_active=true"));
    rig.Notifier.ProcessParsedData(&d2);
    const QStringList second = rig.Log->Take();
    EXPECT_EQ(second, QStringList({"position=52.5000,4.7500", "sog_origin=calculated", "sog=7.200"}));
    // Under 0.003 nautical miles the course stays unknown.
    EXPECT_TRUE(second.filter("cog=").isEmpty());

    // A VTG with a speed: received values take over.
    TParsedVTGData vtg;
    vtg.fSoG_Knots = 4.0;
    vtg.fSoG_KnotsUnit = QChar(u'N');
    auto v = Stamp(vtg, s, Day + 0.5 + 2 * Second);
    rig.Notifier.ProcessParsedData(&v);
    EXPECT_EQ(rig.Log->Take(), QStringList({"sog_origin=received", "sog=4.000"}));
    auto d3 = RMC(s, Day + 0.5 + 3 * Second, 52.5 + 0.004 / 60.0, 4.75, false);
    rig.Notifier.ProcessParsedData(&d3);
    const QStringList third = rig.Log->Take();
    EXPECT_TRUE(third.contains("sog_calculation_active=false"));
    EXPECT_TRUE(third.filter("sog=").isEmpty());
    // More than 5000 ms without a received speed: calculated again.
    auto d4 = RMC(s, Day + 0.5 + 9 * Second, 52.5 + 0.01 / 60.0, 4.75, false);
    rig.Notifier.ProcessParsedData(&d4);
    const QStringList fourth = rig.Log->Take();
    EXPECT_TRUE(fourth.contains("sog_calculation_active=true"));
    EXPECT_TRUE(fourth.contains("sog_origin=calculated"));
}

TEST(RWONotifier, CalculationModes) {
    {
        SCOPED_TRACE("force calculated: received fields are not published");
        TNotifierRig rig;
        rig.Notifier.SetCoGSoGCalculationMode(TCoGSoGCalculationMode::csmForceCalculated);
        auto* s = rig.AddSource();
        auto d1 = RMC(s, Day + 0.5, 52.5, 4.75);
        rig.Notifier.ProcessParsedData(&d1);
        const QStringList first = rig.Log->Take();
        EXPECT_TRUE(first.filter("origin=received").isEmpty());
        EXPECT_TRUE(first.contains("sog_calculation_active=true"));
    }
    {
        SCOPED_TRACE("received only: the flags are false once, nothing calculated");
        TNotifierRig rig;
        rig.Notifier.SetCoGSoGCalculationMode(TCoGSoGCalculationMode::csmReceivedOnly);
        auto* s = rig.AddSource();
        auto d1 = RMC(s, Day + 0.5, 52.5, 4.75, false);
        auto d2 = RMC(s, Day + 0.5 + Second, 52.6, 4.75, false);
        rig.Notifier.ProcessParsedData(&d1);
        EXPECT_TRUE(rig.Log->Take().contains("sog_calculation_active=false"));
        rig.Notifier.ProcessParsedData(&d2);
        EXPECT_EQ(rig.Log->Take(), QStringList({"position=52.6000,4.7500"}));
    }
    EXPECT_EQ(CoGSoGCalculationModeToString(TCoGSoGCalculationMode::csmAuto), "AUTO");
    EXPECT_EQ(CoGSoGCalculationModeToString(TCoGSoGCalculationMode::csmForceCalculated), "ON");
    EXPECT_EQ(CoGSoGCalculationModeToString(TCoGSoGCalculationMode::csmReceivedOnly), "OFF");
    EXPECT_EQ(CoGSoGCalculationModeToString(static_cast<TCoGSoGCalculationMode>(9)), "UNKNOWN");
    EXPECT_EQ(NavigationValueOriginToString(static_cast<TNavigationValueOrigin>(9)), "unknown");
}

TEST(RWONotifier, InvalidFixPublishesPositionButFeedsNoCalculation) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    auto d1 = RMC(s, Day + 0.5, 52.5, 4.75, false, 0, 0, u'V');
    rig.Notifier.ProcessParsedData(&d1);
    EXPECT_EQ(rig.Log->Take(), QStringList({"position=52.5000,4.7500", "position_valid=false"}));
}

TEST(RWONotifier, GGATimeBeforeMidnightReadAfterMidnightGetsThePreviousDay) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    TParsedGGAData gga;
    gga.FTimestamp = (23 * 3600 + 59 * 60 + 50) * Second;
    gga.FLatitude = 52.0;
    gga.FLongitude = 4.0;
    gga.FFixQuality = 1;
    auto d = Stamp(gga, s, Day + 5 * Second);
    rig.Notifier.ProcessParsedData(&d);
    ASSERT_FALSE(rig.Log->Times.isEmpty());
    EXPECT_NEAR(rig.Log->Times.first(), Day - 10 * Second, 1e-7);
}

TEST(RWONotifier, AISChangeDetectionIgnoresBookkeepingFields) {
    TNotifierRig rig;
    auto* s = rig.AddSource();
    TParsedVDxData_1 a1;
    a1.IsVDM();
    a1.fMsg.msgid = 1;
    a1.fMsg.userid = 244123456;
    a1.fMsg.sog = 55;
    auto first = Stamp(a1, s, Day);
    rig.Notifier.ProcessParsedData(&first);
    auto repeat = first;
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
    b2.fMsg.isrepeat = 1;
    rig.Notifier.ProcessParsedData(&b1);
    rig.Notifier.ProcessParsedData(&b2);
    EXPECT_EQ(rig.Log->Take(), QStringList({"ais_19_vdm=mmsi 211000001", "ais_19_vdm=mmsi 211000001"}));
}

TEST(RWONotifier, GatesOfTheSuppliers) {
    TNotifierRig rig;
    auto* nav = rig.AddSource(true, false);
    auto* other = rig.AddSource(false, false);
    other->Helpers().fDeliversNavigationData = false;
    // Navigation values only from the navigation supplier; AIS only from the AIS supplier.
    auto fromOther = RMC(other, Day + 0.5, 1, 1);
    rig.Notifier.ProcessParsedData(&fromOther);
    TParsedVDxData_1 ais;
    ais.IsVDM();
    ais.fMsg.msgid = 1;
    auto a = Stamp(ais, nav, Day);
    rig.Notifier.ProcessParsedData(&a);
    EXPECT_TRUE(rig.Log->Take().isEmpty());

    // Any source: text and pressure.
    TParsedTXTData txt;
    txt.fText = QStringLiteral("hello");
    auto t = Stamp(txt, other, Day);
    rig.Notifier.ProcessParsedData(&t);
    TParsedMDAData mda;
    mda.FBaroPressure_Bar = 1.0132;
    mda.FBaroPressure_InHg = 29.0;
    auto m = Stamp(mda, other, Day);
    rig.Notifier.ProcessParsedData(&m);
    TParsedXDRData xdr;
    xdr.fMeasurements.push_back({QChar(u'C'), 20.0, QChar(u'C'), QStringLiteral("AIR")});
    xdr.fMeasurements.push_back({{}, 1.0, QChar(u'b'), QStringLiteral("BARO")});
    auto x = Stamp(xdr, nav, Day);
    rig.Notifier.ProcessParsedData(&x);
    TParsedHDTData hdt;
    hdt.fHeading = 271;
    auto h = Stamp(hdt, nav, Day);
    rig.Notifier.ProcessParsedData(&h);
    EXPECT_EQ(rig.Log->Take(),
              QStringList({"message=hello", "nmea_baro_hpa=1013.200", "nmea_baro_hpa=1000.000", "cts=271"}));

    // Own-ship VDO: only from the navigation supplier in VDO mode, and then no GPS values.
    auto* vdo = rig.AddSource(true, false, true);
    nav->Helpers().fDeliversNavigationData = false;
    TParsedVDxData_1 own;
    own.IsVDO();
    own.fMsg.msgid = 1;
    own.fMsg.userid = 244000001;
    auto o = Stamp(own, vdo, Day);
    rig.Notifier.ProcessParsedData(&o);
    auto gps = RMC(vdo, Day + 0.5, 1, 1);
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
    rig.Notifier.ProcessParsedData(&fromB);
    EXPECT_EQ(rig.Notifier.NavSourceID(), b->ID());
    rig.Log->Take();
    auto againA = RMC(a, Day + 0.5 + Second, 52, 4);
    rig.Notifier.ProcessParsedData(&againA);
    EXPECT_TRUE(rig.Log->Take().contains("sog=5.000"));
}

TEST(GGAMotionState, OneSentenceTypeFeedsTheCalculationUntilItFallsSilent) {
    TGGAMotionState state;
    double sog = 0, cog = 0;
    bool hasCoG = false;
    const TDateTime t0 = Day + 0.5;
    EXPECT_FALSE(state.AddFix(TSentenceType::stGGA, t0, t0, 52, 4, 5000, sog, cog, hasCoG));
    EXPECT_TRUE(
        state.AddFix(TSentenceType::stGGA, t0 + Second, t0 + Second, 52.001, 4, 5000, sog, cog, hasCoG));
    EXPECT_NEAR(sog, 0.06 * 3600, 1e-6);
    EXPECT_TRUE(hasCoG);
    EXPECT_NEAR(cog, 0, 1e-6);
    // RMC while GGA still streams: ignored.
    EXPECT_FALSE(state.AddFix(TSentenceType::stRMC, t0 + 2 * Second, t0 + 2 * Second, 52.002, 4, 5000, sog,
                              cog, hasCoG));
    EXPECT_EQ(state.ActivePositionSentence(), TSentenceType::stGGA);
    // GGA silent for more than the time-out: history restarts with RMC.
    EXPECT_FALSE(state.AddFix(TSentenceType::stRMC, t0 + 7 * Second, t0 + 7 * Second, 52.003, 4, 5000, sog,
                              cog, hasCoG));
    EXPECT_EQ(state.ActivePositionSentence(), TSentenceType::stRMC);
    EXPECT_FALSE(hasCoG);
    // A fix not later than the previous one only replaces it.
    EXPECT_FALSE(state.AddFix(TSentenceType::stRMC, t0 + 8 * Second, t0 + 6 * Second, 52.004, 4, 5000, sog,
                              cog, hasCoG));
    // Native read times.
    state.MarkNativeSoG(t0);
    EXPECT_TRUE(state.NativeSoGIsRecent(t0 + 5 * Second, 5000));
    EXPECT_FALSE(state.NativeSoGIsRecent(t0 + 6 * Second, 5000));
    EXPECT_FALSE(state.NativeSoGIsRecent(t0 - Second, 5000));
    EXPECT_FALSE(state.NativeCoGIsRecent(t0, 5000));
}
