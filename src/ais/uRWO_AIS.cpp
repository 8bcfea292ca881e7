/*
 * Converts published AIS messages of other vessels into TTarget reports and hands them to the AIS
 * manager. UpdateData receives a value, Convert picks the message layout by key and fills a
 * cleared report, and the manager gets it only if that succeeded. The helpers scale the raw
 * integers and set the availability flags beside them. Both managers are held as plain pointers
 * and must outlive their use here.
 */
#include "uRWO_AIS.h"

#include <array>
#include <cmath>
#include <cstring>

std::shared_ptr<TRWO_AIS> RWO_AIS;

namespace {

// Convert picks its branch by position in this list, so a new order would pair keys with the wrong
// message; index 5, for example, is message 18.
const std::array<QString, 8> cVDMKeys = {QStringLiteral("ais_1_vdm"),  QStringLiteral("ais_2_vdm"),
                                         QStringLiteral("ais_3_vdm"),  QStringLiteral("ais_4_vdm"),
                                         QStringLiteral("ais_5_vdm"),  QStringLiteral("ais_18_vdm"),
                                         QStringLiteral("ais_19_vdm"), QStringLiteral("ais_24_vdm")};

// The array may be full without a closing zero, so the length search stops at N. Blanks in front
// of the fill characters stay; the setters for vessel name and call sign trim them.
template <std::size_t N> QString AISText(const char (&aChars)[N]) {
    const std::size_t len = strnlen(aChars, N);
    return CleanupString(QString::fromLatin1(aChars, static_cast<qsizetype>(len)));
}

// Raw units are 1/10000 minute: 32100000 gives 53.5 degrees. The codes for no position, 91 and 181
// degrees, fail the tests, but the number is stored all the same, so readers must look at the flag
// first.
void SetPosition(TTarget& r, std::int32_t aRawLat, std::int32_t aRawLng) {
    r.lat = aRawLat / 600000.0;
    r.long_ = aRawLng / 600000.0;
    r.latavail = std::fabs(r.lat) < 91;
    r.longavail = std::fabs(r.long_) < 181;
}

// Speed and course come in tenths, so 123 is 12.3 knots. Heading 511, course 3600 and speed 1023
// mean "none" and clear their flags.
void SetMotion(TTarget& r, std::int32_t aRawSoG, std::int32_t aRawCoG, std::int32_t aRawHeading) {
    r.heading = aRawHeading;
    r.headingavail = aRawHeading >= 0 && aRawHeading <= 360;
    r.course = aRawCoG / 10.0;
    r.courseavail = aRawCoG >= 0 && aRawCoG < 3600;
    r.speed = aRawSoG / 10.0;
    r.speedavail = aRawSoG >= 0 && aRawSoG < 1023;
}

// Class A position reports (1, 2, 3) share these fields.
template <class M> void FromClassA(TTarget& r, const M& m) {
    r.mmsi = m.userid;
    // The mask keeps the value within 0 to 15, the range of the enum.
    r.NavStatus = static_cast<TNavStatus>(m.nav_status & 0x0F);
    r.rotavail = DecodeAISRoT(m.rot, r.RoT);
    SetPosition(r, m.latitude, m.longitude);
    SetMotion(r, m.sog, m.cog, m.true_heading);
    // Inland AIS carries the blue sign in the special manoeuvre indicator: 1 = not set, 2 = set.
    r.bluesignavailable = m.manoeuvre == 1 || m.manoeuvre == 2;
    r.bluesign = m.manoeuvre == 2;
}

// Status, rate of turn and blue sign are not filled here and stay as Clear left them.
template <class M> void FromClassB(TTarget& r, const M& m) {
    r.mmsi = m.userid;
    SetPosition(r, m.latitude, m.longitude);
    SetMotion(r, m.sog, m.cog, m.true_heading);
}

} // namespace

bool DecodeAISRoT(int aRaw, double& aValue) {
    // The cast restores the sign whether the field was signed or not: 236 becomes -20.
    const int r = static_cast<std::int8_t>(static_cast<std::uint8_t>(aRaw & 0xFF));
    if (r == -128) {
        aValue = 0;
        return false;
    }
    // -127 and 127 give a direction of turn without a rate, so they must be caught before the
    // formula, which would make about 720 of them.
    if (r == -127) {
        aValue = -9999;
        return true;
    }
    if (r == 127) {
        aValue = 9999;
        return true;
    }
    // Inverts the on-air coding 4.733 * sqrt(rate): 20 gives 4.2256 and so about 17.86 degrees per
    // minute. Squaring loses the sign, so it is put back afterwards.
    const double root = std::round(std::fabs(r) / 4.733 * 10000.0) / 10000.0;
    aValue = r < 0 ? -(root * root) : root * root;
    return true;
}

QString CleanupString(const QString& aText) {
    qsizetype n = aText.size();
    while (n > 0 && aText[n - 1] == u'@')
        --n;
    return aText.left(n);
}

TRWO_AIS::TRWO_AIS(TRWOSubscriptionManager* aRWOSubscriptionManager, TAISManager* aAISManager)
    : fAISManager(aAISManager), fRWOSubscriptionManager(aRWOSubscriptionManager) {}

// Subscribing has to wait until the shared pointer exists: shared_from_this would throw in the
// constructor.
std::shared_ptr<TRWO_AIS> TRWO_AIS::Create(TRWOSubscriptionManager* aRWOSubscriptionManager,
                                           TAISManager* aAISManager) {
    auto result = std::make_shared<TRWO_AIS>(aRWOSubscriptionManager, aAISManager);
    result->SubscribeToVDM();
    return result;
}

void TRWO_AIS::SubscribeToVDM() {
    if (!fRWOSubscriptionManager)
        return;
    const auto self = shared_from_this();
    for (const QString& key : cVDMKeys)
        fRWOSubscriptionManager->Subscribe(key, self);
}

bool TRWO_AIS::Convert(const QString& FieldName, const TValue& Value, TTarget& r) {
    // Clearing first keeps values of an earlier message out of a reused record. After a false
    // return Code is still -1; it becomes 0 only on success.
    r.Clear();
    if (FieldName == cVDMKeys[0] || FieldName == cVDMKeys[1]) {
        if (!Value.IsType<TAISMsg_1>())
            return false;
        // Messages 1 and 2 share one layout, so the key alone tells them apart.
        r.MessageType = FieldName == cVDMKeys[0] ? 1 : 2;
        FromClassA(r, Value.AsType<TAISMsg_1>());
    } else if (FieldName == cVDMKeys[2]) {
        if (!Value.IsType<TAISMsg_3>())
            return false;
        r.MessageType = 3;
        FromClassA(r, Value.AsType<TAISMsg_3>());
    } else if (FieldName == cVDMKeys[3]) {
        if (!Value.IsType<TAISMsg_4>())
            return false;
        r.MessageType = 4;
        r.mmsi = Value.AsType<TAISMsg_4>().userid;
    } else if (FieldName == cVDMKeys[4]) {
        if (!Value.IsType<TAISMsg_5>())
            return false;
        const auto& m = Value.AsType<TAISMsg_5>();
        r.MessageType = 5;
        r.mmsi = m.userid;
        r.IMONumber = m.imo;
        r.SetVesselName(AISText(m.name));
        r.SetCallSign(AISText(m.callsign));
        r.Destination = AISText(m.dest);
    } else if (FieldName == cVDMKeys[5]) {
        if (!Value.IsType<TAISMsg_18>())
            return false;
        r.MessageType = 18;
        FromClassB(r, Value.AsType<TAISMsg_18>());
    } else if (FieldName == cVDMKeys[6]) {
        if (!Value.IsType<TAISMsg_19>())
            return false;
        const auto& m = Value.AsType<TAISMsg_19>();
        r.MessageType = 19;
        FromClassB(r, m);
        r.SetVesselName(AISText(m.name));
    } else if (FieldName == cVDMKeys[7]) {
        if (!Value.IsType<TAISMsg_24>())
            return false;
        const auto& m = Value.AsType<TAISMsg_24>();
        r.MessageType = 24;
        r.mmsi = m.userid;
        // Message 24 comes in two parts, name in part 0 and call sign in part 1. The field of the
        // other part stays empty in this report, so an empty string here does not mean that the
        // vessel has none.
        if (m.part_number == 0)
            r.SetVesselName(AISText(m.name));
        else if (m.part_number == 1)
            r.SetCallSign(AISText(m.callsign));
    } else {
        return false;
    }
    r.Code = 0;
    return true;
}

void TRWO_AIS::UpdateData(const QString& FieldName, std::int32_t, const TValue& Value,
                          TDateTime aUTCDateTime) {
    if (!fAISManager)
        return;
    TTarget record;
    if (!Convert(FieldName, Value, record))
        return;
    // Must follow Convert, whose Clear sets the time to now.
    record.DateTimeUTC = aUTCDateTime;
    fAISManager->Add(record);
}
