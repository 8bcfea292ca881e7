/*
 * Turns parsed NMEA sentences into keyed values per source and passes them to the subscription
 * manager, as a rule only when a value has changed. ProcessParsedData is the entry: it looks up
 * the source, decides whether that source may deliver navigation or AIS data, and picks the branch
 * for the sentence type. Position sentences also feed a motion state per source, which works out
 * speed and course from successive fixes for use when the receiver sends none. The cache of last
 * values in UpdateValue decides what counts as news, and ResetSource clears a source's navigation
 * part of it when that source takes over.
 */
#include "uRWONotifier.h"

#include "TPUMar1.h"
#include "uNMEASource.h"

#include <QDate>

#include <cmath>
#include <cstring>

namespace {

// Each key is both the name given to the subscription manager and, behind the source id, part of
// the cache key. A navigation key added here belongs in the list in ResetSource too, or its old
// value survives a change of source.
const QString KeyPosition = QStringLiteral("position");
const QString KeyPositionValid = QStringLiteral("position_valid");
const QString KeySoG = QStringLiteral("sog");
const QString KeyCoG = QStringLiteral("cog");
const QString KeySoGOrigin = QStringLiteral("sog_origin");
const QString KeyCoGOrigin = QStringLiteral("cog_origin");
const QString KeySoGCalculationActive = QStringLiteral("sog_calculation_active");
const QString KeyCoGCalculationActive = QStringLiteral("cog_calculation_active");
const QString KeyCTS = QStringLiteral("cts");
const QString KeyMessage = QStringLiteral("message");
// Both MDA and XDR publish under this key, converted to hectopascals first.
const QString KeyBaro = QStringLiteral("nmea_baro_hpa");

// The comparison stops at the first terminating zero, so leftover bytes behind the text do not
// count as a change. The length bounds it when no zero is there: 8 covers a 7-character call sign
// and its end mark, 21 a 20-character name.
bool SameText(const char* a, const char* b, std::size_t aLength) {
    return std::strncmp(a, b, aLength) == 0;
}

bool Equal(const Tsotdma& a, const Tsotdma& b) {
    return a.sync_state == b.sync_state && a.slot_timeout == b.slot_timeout && a.sub_message == b.sub_message;
}

bool Equal(const Titdma& a, const Titdma& b) {
    return a.sync_state == b.sync_state && a.slot_inc == b.slot_inc && a.num_slots == b.num_slots &&
           a.keep_flag == b.keep_flag;
}

// A missing unit never matches, and case is ignored: 'b' passes for 'B'.
bool IsUnit(const TNullable<QChar>& aUnit, char16_t aExpected) {
    return aUnit.HasValue() && aUnit.GetValue().toUpper() == QChar(aExpected);
}

} // namespace

QString CoGSoGCalculationModeToString(TCoGSoGCalculationMode aMode) {
    switch (aMode) {
    case TCoGSoGCalculationMode::csmAuto:
        return QStringLiteral("AUTO");
    case TCoGSoGCalculationMode::csmForceCalculated:
        return QStringLiteral("ON");
    case TCoGSoGCalculationMode::csmReceivedOnly:
        return QStringLiteral("OFF");
    }
    // Reached only by a value outside the enumeration, such as one cast from a stored number.
    return QStringLiteral("UNKNOWN");
}

QString NavigationValueOriginToString(TNavigationValueOrigin aOrigin) {
    switch (aOrigin) {
    case TNavigationValueOrigin::nvoReceived:
        return QStringLiteral("received");
    case TNavigationValueOrigin::nvoCalculated:
        return QStringLiteral("calculated");
    default:
        return QStringLiteral("unknown");
    }
}

// Decides whether a message is news: a field left out here would let a change in it be dropped by
// UpdateValue as a repeat. Since utc_sec takes part, a ship that lies still is published again
// when its report carries another second.
bool TAISMsg_1_Helper::Equal(const TAISMsg_1& a, const TAISMsg_1& b) {
    return a.msgid == b.msgid && a.userid == b.userid && a.nav_status == b.nav_status && a.rot == b.rot &&
           a.sog == b.sog && a.pos_acc == b.pos_acc && a.longitude == b.longitude &&
           a.latitude == b.latitude && a.cog == b.cog && a.true_heading == b.true_heading &&
           a.utc_sec == b.utc_sec && a.manoeuvre == b.manoeuvre && a.sub_message == b.sub_message;
}

// Message 3 carries slot increment, slot count and keep flag where message 1 has its sub message,
// so it needs a comparison of its own.
bool TAISMsg_3_Helper::Equal(const TAISMsg_3& a, const TAISMsg_3& b) {
    return a.msgid == b.msgid && a.userid == b.userid && a.nav_status == b.nav_status && a.rot == b.rot &&
           a.sog == b.sog && a.pos_acc == b.pos_acc && a.longitude == b.longitude &&
           a.latitude == b.latitude && a.cog == b.cog && a.true_heading == b.true_heading &&
           a.utc_sec == b.utc_sec && a.manoeuvre == b.manoeuvre && a.slot_increment == b.slot_increment &&
           a.num_slots == b.num_slots && a.keep == b.keep;
}

// The full UTC time takes part, so a base station's successive reports differ as its clock
// advances, even though its position stays put.
bool TAISMsg_4_Helper::Equal(const TAISMsg_4& a, const TAISMsg_4& b) {
    return a.msgid == b.msgid && a.userid == b.userid && a.utc_year == b.utc_year &&
           a.utc_month == b.utc_month && a.utc_day == b.utc_day && a.utc_hour == b.utc_hour &&
           a.utc_minute == b.utc_minute && a.utc_second == b.utc_second && a.pos_acc == b.pos_acc &&
           a.longitude == b.longitude && a.latitude == b.latitude && a.pos_type == b.pos_type &&
           a.slot_timeout == b.slot_timeout && a.sub_message == b.sub_message;
}

bool TAISMsg_5_Helper::Equal(const TAISMsg_5& a, const TAISMsg_5& b) {
    return a.msgid == b.msgid && a.userid == b.userid && a.version == b.version && a.imo == b.imo &&
           SameText(a.callsign, b.callsign, 8) && SameText(a.name, b.name, 21) &&
           a.ship_type == b.ship_type && a.dim_bow == b.dim_bow && a.dim_stern == b.dim_stern &&
           a.dim_port == b.dim_port && a.dim_starboard == b.dim_starboard && a.pos_type == b.pos_type &&
           a.eta == b.eta && a.draught == b.draught && SameText(a.dest, b.dest, 21) && a.dte == b.dte;
}

// The leading :: is needed for the two radio states: inside this class the plain name Equal finds
// the member function and hides the overloads at file level.
bool TAISMsg_18_Helper::Equal(const TAISMsg_18& a, const TAISMsg_18& b) {
    return a.msgid == b.msgid && a.userid == b.userid && a.regional1 == b.regional1 && a.sog == b.sog &&
           a.pos_acc == b.pos_acc && a.longitude == b.longitude && a.latitude == b.latitude &&
           a.cog == b.cog && a.true_heading == b.true_heading && a.utc_sec == b.utc_sec &&
           a.regional2 == b.regional2 && a.unit_flag == b.unit_flag && a.display_flag == b.display_flag &&
           a.dsc_flag == b.dsc_flag && a.band_flag == b.band_flag && a.msg22_flag == b.msg22_flag &&
           a.mode_flag == b.mode_flag && a.comm_state == b.comm_state && ::Equal(a.sotdma, b.sotdma) &&
           ::Equal(a.itdma, b.itdma);
}

bool TAISMsg_19_Helper::Equal(const TAISMsg_19& a, const TAISMsg_19& b) {
    return a.msgid == b.msgid && a.isrepeat == b.isrepeat && a.userid == b.userid &&
           a.regional1 == b.regional1 && a.sog == b.sog && a.pos_acc == b.pos_acc &&
           a.longitude == b.longitude && a.latitude == b.latitude && a.cog == b.cog &&
           a.true_heading == b.true_heading && a.utc_sec == b.utc_sec && a.regional2 == b.regional2 &&
           SameText(a.name, b.name, 21) && a.ship_type == b.ship_type && a.dim_bow == b.dim_bow &&
           a.dim_stern == b.dim_stern && a.dim_port == b.dim_port && a.dim_starboard == b.dim_starboard &&
           a.pos_type == b.pos_type && a.raim == b.raim && a.dte == b.dte && a.mode_flag == b.mode_flag &&
           a.spare == b.spare;
}

// Parts A and B of a message 24 share one cache entry, so part_number must be compared: it makes
// alternating parts differ and lets both through.
bool TAISMsg_24_Helper::Equal(const TAISMsg_24& a, const TAISMsg_24& b) {
    return a.msgid == b.msgid && a.userid == b.userid && a.part_number == b.part_number &&
           SameText(a.name, b.name, 21) && a.ship_type == b.ship_type &&
           SameText(a.vendor_id, b.vendor_id, 8) && SameText(a.callsign, b.callsign, 8) &&
           a.dim_bow == b.dim_bow && a.dim_stern == b.dim_stern && a.dim_port == b.dim_port &&
           a.dim_starboard == b.dim_starboard && a.flags == b.flags;
}

// The cache's test for a repeated value. The type check comes first because std::get throws when
// the other value holds a different type; a key whose value changes type therefore counts as
// changed.
bool ValuesAreEqual(const TValue& a, const TValue& b) {
    if (a.TypeIndex() != b.TypeIndex())
        return false;
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            // if constexpr compiles just the branch that fits T, so each comparison needs to be
            // valid for its own type only. The tolerance of 1e-9 is absolute; for a date, which
            // counts in days, it is about 0.09 ms. A NaN equals nothing here and is published each
            // time.
            const T& y = std::get<T>(b.Data());
            if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, bool> ||
                          std::is_same_v<T, TNavigationValueOrigin> || std::is_same_v<T, QString>)
                return x == y;
            else if constexpr (std::is_same_v<T, double>)
                return std::abs(x - y) < 1e-9;
            else if constexpr (std::is_same_v<T, TDateTimeValue>)
                return std::abs(x.Value - y.Value) < 1e-9;
            else if constexpr (std::is_same_v<T, TAISMsg_1>)
                return TAISMsg_1_Helper::Equal(x, y);
            else if constexpr (std::is_same_v<T, TAISMsg_3>)
                return TAISMsg_3_Helper::Equal(x, y);
            else if constexpr (std::is_same_v<T, TAISMsg_4>)
                return TAISMsg_4_Helper::Equal(x, y);
            else if constexpr (std::is_same_v<T, TAISMsg_5>)
                return TAISMsg_5_Helper::Equal(x, y);
            else if constexpr (std::is_same_v<T, TAISMsg_18>)
                return TAISMsg_18_Helper::Equal(x, y);
            else if constexpr (std::is_same_v<T, TAISMsg_19>)
                return TAISMsg_19_Helper::Equal(x, y);
            else if constexpr (std::is_same_v<T, TAISMsg_24>)
                return TAISMsg_24_Helper::Equal(x, y);
            else
                return false; // positions and empty values are always published
        },
        a.Data());
}

// Dates count in days with the time of day as the fraction, so the difference times MSPerDay gives
// milliseconds, rounded down. The sign is dropped; callers that depend on the order must test it
// themselves, as IsRecent does.
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    // The small allowance keeps 1000 ms that arrive as 999.9999… from losing a
    // millisecond.
    return static_cast<std::int64_t>(std::floor(std::abs(a - b) * MSPerDay + 1e-6));
}

// --- TGGAMotionState ---

void TGGAMotionState::Reset() {
    ResetPositionHistory();
    fLastNativeSoGReadUTC = 0;
    fLastNativeCoGReadUTC = 0;
}

// Leaves the times of the last native speed and course alone. AddFix calls this when it changes to
// another position sentence, and a receiver's own speed must go on counting as recent across that
// change.
void TGGAMotionState::ResetPositionHistory() {
    fActivePositionSentence = TSentenceType::stUnknown;
    fLastActivePositionReadUTC = 0;
    fHasPreviousFix = false;
    fPreviousLat = fPreviousLng = 0;
    fPreviousUTC = 0;
    fHasCourseReference = false;
    fCourseReferenceLat = fCourseReferenceLng = 0;
    fHasCalculatedCoG = false;
    fCalculatedCoG = 0;
}

// Zero means that no native value was seen yet. A stored time later than aReadUTC, as after the
// clock was set back, is not recent either. The limit itself still counts: with a timeout of 5000,
// an age of 5000 ms is recent and 5001 ms is not.
static bool IsRecent(TDateTime aStored, TDateTime aReadUTC, std::uint32_t aTimeoutMS) {
    return aStored > 0 && aReadUTC >= aStored && MilliSecondsBetween(aReadUTC, aStored) <= aTimeoutMS;
}

bool TGGAMotionState::NativeSoGIsRecent(TDateTime aReadUTC, std::uint32_t aTimeoutMS) const {
    return IsRecent(fLastNativeSoGReadUTC, aReadUTC, aTimeoutMS);
}

bool TGGAMotionState::NativeCoGIsRecent(TDateTime aReadUTC, std::uint32_t aTimeoutMS) const {
    return IsRecent(fLastNativeCoGReadUTC, aReadUTC, aTimeoutMS);
}

// Returns true only when this fix gave a new speed. The outputs are set on every path: aSoG is 0
// without a new speed, while aCoG may hold a course from earlier fixes, which is valid only if
// aHasCoG is true.
bool TGGAMotionState::AddFix(TSentenceType aSentenceType, TDateTime aReadUTC, TDateTime aFixUTC, double aLat,
                             double aLng, std::uint32_t aStreamTimeoutMS, double& aSoG, double& aCoG,
                             bool& aHasCoG) {
    aSoG = 0;
    aCoG = fCalculatedCoG;
    aHasCoG = fHasCalculatedCoG;

    if (fActivePositionSentence == TSentenceType::stUnknown)
        fActivePositionSentence = aSentenceType;
    // Receivers often send the same position in several sentences, and mixing them would pair
    // fixes with nearly equal times and differently rounded positions. The first type seen stays
    // active; another takes over only after the active one has been silent for longer than
    // aStreamTimeoutMS.
    if (aSentenceType != fActivePositionSentence) {
        // The other position sentence still streams: feed the calculation from one
        // only.
        if (fLastActivePositionReadUTC > aReadUTC ||
            MilliSecondsBetween(aReadUTC, fLastActivePositionReadUTC) <= aStreamTimeoutMS)
            return false;
        ResetPositionHistory();
        fActivePositionSentence = aSentenceType;
        // The outputs were filled before the history was wiped, so they are loaded again;
        // otherwise the course of the old stream would be returned.
        aCoG = fCalculatedCoG;
        aHasCoG = fHasCalculatedCoG;
    }
    // Refreshed before the fix is judged, so a stream whose fixes give no speed still holds its
    // place as the active one.
    fLastActivePositionReadUTC = aReadUTC;

    // Speed needs two fixes. The first one only becomes the starting point for both the speed and
    // the course.
    if (!fHasPreviousFix) {
        fHasPreviousFix = true;
        fPreviousLat = aLat;
        fPreviousLng = aLng;
        fPreviousUTC = aFixUTC;
        fHasCourseReference = true;
        fCourseReferenceLat = aLat;
        fCourseReferenceLng = aLng;
        return false;
    }
    // A repeated or earlier fix time gives no usable interval. The fix still replaces the previous
    // one, so after a jump back in time the next newer fix gives a speed again. The course
    // reference is left as it was.
    if (!(aFixUTC > fPreviousUTC)) {
        fPreviousLat = aLat;
        fPreviousLng = aLng;
        fPreviousUTC = aFixUTC;
        return false;
    }
    // A newer time can still be less than a millisecond away and round down to 0, which would
    // divide by zero below. The previous fix is kept here, so the interval goes on growing.
    const std::int64_t ms = MilliSecondsBetween(aFixUTC, fPreviousUTC);
    if (ms < 1)
        return false;

    // Scales the distance between the two fixes to one hour: 0.002 covered in 1000 ms gives 0.002
    // * 3600000 / 1000 = 7.2.
    aSoG = LOXODROOMVERHEID(fPreviousLat, fPreviousLng, aLat, aLng) * 3600000.0 / static_cast<double>(ms);
    if (fHasCourseReference &&
        LOXODROOMVERHEID(fCourseReferenceLat, fCourseReferenceLng, aLat, aLng) >= 0.003) {
        // The course is taken from a reference that moves only after a distance of 0.003, so that
        // position jitter at rest does not swing it. With steps of 0.002 in a straight line, the
        // first changes nothing; the second makes 0.004, gives a new course and moves the
        // reference.
        fCalculatedCoG = LOXODROOMKOERS(fCourseReferenceLat, fCourseReferenceLng, aLat, aLng);
        fHasCalculatedCoG = true;
        fCourseReferenceLat = aLat;
        fCourseReferenceLng = aLng;
    }
    aCoG = fCalculatedCoG;
    aHasCoG = fHasCalculatedCoG;
    fPreviousLat = aLat;
    fPreviousLng = aLng;
    fPreviousUTC = aFixUTC;
    return true;
}

// --- TRWONotifier ---

TRWONotifier::TRWONotifier(TRWOSubscriptionManager* aSubscriptionManager)
    : fSubscriptionManager(aSubscriptionManager) {}

// Creates the state on first use. It lives on the heap, so the reference stays good while other
// sources are added, but ends when ResetSource erases this source.
TGGAMotionState& TRWONotifier::MotionState(int aSourceID) {
    auto& state = fMotionStates[aSourceID];
    if (!state)
        state = std::make_unique<TGGAMotionState>();
    return *state;
}

// Makes the source's next navigation values count as new, even if they equal the last ones sent,
// and starts its motion calculation from nothing. Messages, pressure and AIS values keep their
// cache entries.
void TRWONotifier::ResetSource(int aSourceID) {
    fMotionStates.erase(aSourceID);
    static const QString keys[] = {KeyPosition,
                                   KeySoG,
                                   KeyCoG,
                                   KeySoGOrigin,
                                   KeyCoGOrigin,
                                   KeyCTS,
                                   KeyPositionValid,
                                   KeySoGCalculationActive,
                                   KeyCoGCalculationActive};
    const QString prefix = QString::number(aSourceID) + u':';
    for (const auto& key : keys)
        fLastValues.remove(prefix + key);
}

// Returns true if the value was new. Only the value is compared: an equal one with a later time is
// not sent, and the cache keeps the earlier time.
bool TRWONotifier::UpdateValue(int aSourceID, const QString& aKey, const TValue& aValue, TDateTime aTime) {
    const QString cacheKey = QString::number(aSourceID) + u':' + aKey;
    auto it = fLastValues.find(cacheKey);
    if (it != fLastValues.end() && ValuesAreEqual(it->Value, aValue))
        return false;
    // Stored before subscribers are told, so one that leads back here during Notify finds the new
    // value. Without a subscription manager the cache is still kept up.
    fLastValues.insert(cacheKey, TCachedValue{aValue, aTime});
    if (fSubscriptionManager)
        fSubscriptionManager->Notify(aKey, aSourceID, aValue, aTime);
    return true;
}

// UpdateValue notifies for a changed value and the call here for an unchanged one, so subscribers
// get one notice per reading.
void TRWONotifier::PublishReading(int aSourceID, const QString& aKey, const TValue& aValue, TDateTime aTime) {
    // A repeated pressure is news too: the barometer takes every reading as a sample and tells
    // a station that still sends from one that went quiet by their times.
    if (!UpdateValue(aSourceID, aKey, aValue, aTime) && fSubscriptionManager)
        fSubscriptionManager->Notify(aKey, aSourceID, aValue, aTime);
}

void TRWONotifier::PublishMotion(int aSourceID, const QString& aOriginKey, const QString& aValueKey,
                                 double aValue, TNavigationValueOrigin aOrigin, TDateTime aTime) {
    // The origin goes out before the value, so a subscriber to both knows the source of a number
    // when it arrives. If a received 5.2 is followed by a calculated 5.2, the origin changes but
    // the value does not, and the value is sent once more.
    const bool originPublished = UpdateValue(aSourceID, aOriginKey, TValue::From(aOrigin), aTime);
    const TValue value = TValue::From(aValue);
    const bool valuePublished = UpdateValue(aSourceID, aValueKey, value, aTime);
    // A change of origin always reaches the value's subscribers together with a
    // value.
    if (originPublished && !valuePublished && fSubscriptionManager)
        fSubscriptionManager->Notify(aValueKey, aSourceID, value, aTime);
}

void TRWONotifier::PublishSoG(int aSourceID, double aValue, TNavigationValueOrigin aOrigin, TDateTime aTime) {
    PublishMotion(aSourceID, KeySoGOrigin, KeySoG, aValue, aOrigin, aTime);
}

void TRWONotifier::PublishCoG(int aSourceID, double aValue, TNavigationValueOrigin aOrigin, TDateTime aTime) {
    PublishMotion(aSourceID, KeyCoGOrigin, KeyCoG, aValue, aOrigin, aTime);
}

void TRWONotifier::ProcessPositionFix(int aSourceID, TSentenceType aType, TDateTime aReadUTC,
                                      TDateTime aFixUTC, double aLat, double aLng, bool aValid) {
    bool newSoG = false;
    double calcSoG = 0, calcCoG = 0;
    bool hasCoG = false;
    // An invalid fix stays out of the motion history, so it cannot distort the next speed. Its
    // position is still published, followed by a false validity.
    if (aValid)
        newSoG = MotionState(aSourceID).AddFix(aType, aReadUTC, aFixUTC, aLat, aLng, fNativeMotionTimeoutMS,
                                               calcSoG, calcCoG, hasCoG);

    // The motion state above gets the full doubles; only the published point is narrowed to float.
    UpdateValue(aSourceID, KeyPosition,
                TValue::From(TPointF{static_cast<float>(aLat), static_cast<float>(aLng)}), aFixUTC);
    UpdateValue(aSourceID, KeyPositionValid, TValue::From(aValid), aFixUTC);
    if (!aValid)
        return;

    const TGGAMotionState& state = MotionState(aSourceID);
    bool useSoG = false, useCoG = false;
    switch (fCoGSoGCalculationMode) {
    case TCoGSoGCalculationMode::csmForceCalculated:
        useSoG = useCoG = true;
        break;
    case TCoGSoGCalculationMode::csmAuto:
        // Speed and course are judged apart: a receiver that sends speed but leaves the course
        // empty keeps its own speed and gets a calculated course. In received-only mode both stay
        // false.
        useSoG = !state.NativeSoGIsRecent(aReadUTC, fNativeMotionTimeoutMS);
        useCoG = !state.NativeCoGIsRecent(aReadUTC, fNativeMotionTimeoutMS);
        break;
    default:
        break;
    }
    UpdateValue(aSourceID, KeySoGCalculationActive, TValue::From(useSoG), aFixUTC);
    UpdateValue(aSourceID, KeyCoGCalculationActive, TValue::From(useCoG), aFixUTC);
    // A new speed marks a fix that really advanced the calculation, so the course waits for it
    // too. hasCoG holds the course back until the ship has moved far enough for a first one.
    if (newSoG) {
        if (useSoG)
            PublishSoG(aSourceID, calcSoG, TNavigationValueOrigin::nvoCalculated, aFixUTC);
        if (useCoG && hasCoG)
            PublishCoG(aSourceID, calcCoG, TNavigationValueOrigin::nvoCalculated, aFixUTC);
    }
}

TDateTime TRWONotifier::ResolveGGATimestamp(const TParsedGGAData& aData) {
    const TDateTime read = aData.UTCTimestamp_Read();
    if (!aData.Timestamp().HasValue())
        return read;
    // GGA carries a time of day without a date, so the day comes from the read time and is
    // corrected around midnight. Read at 23:59:59 with a fix of 00:00:01, the candidate lies
    // almost a day back and gets a day added; read at 00:00:01 with 23:59:59, it loses one.
    TDateTime candidate = std::floor(read) + aData.Timestamp().GetValue();
    const double halfDay = 0.5;
    if (candidate < read - halfDay)
        candidate += 1;
    else if (candidate > read + halfDay)
        candidate -= 1;
    return candidate;
}

void TRWONotifier::ProcessVDx(int aSourceID, const TParsedVDxData& aData, const QString& aSuffix) {
    const int id = aData.MessageID();
    // The key holds message type and suffix, as in "ais_5_vdm", but no ship. The cache thus
    // remembers only the last message of a type per source: reports from ships A, B and A again
    // are all published.
    const QString key = QStringLiteral("ais_%1_").arg(id) + aSuffix;
    TValue value;
    switch (id) {
    case 1:
        if (auto* d = dynamic_cast<const TParsedVDxData_1*>(&aData))
            value = TValue::From(d->Msg());
        break;
    case 2:
        if (auto* d = dynamic_cast<const TParsedVDxData_2*>(&aData))
            value = TValue::From(d->Msg());
        break;
    case 3:
        if (auto* d = dynamic_cast<const TParsedVDxData_3*>(&aData))
            value = TValue::From(d->Msg());
        break;
    case 4:
        if (auto* d = dynamic_cast<const TParsedVDxData_4*>(&aData))
            value = TValue::From(d->Msg());
        break;
    case 5:
        if (auto* d = dynamic_cast<const TParsedVDxData_5*>(&aData))
            value = TValue::From(d->Msg());
        break;
    case 18:
        if (auto* d = dynamic_cast<const TParsedVDxData_18*>(&aData))
            value = TValue::From(d->Msg());
        break;
    case 19:
        if (auto* d = dynamic_cast<const TParsedVDxData_19*>(&aData))
            value = TValue::From(d->Msg());
        break;
    case 24:
        if (auto* d = dynamic_cast<const TParsedVDxData_24*>(&aData))
            value = TValue::From(d->Msg());
        break;
    default:
        return;
    }
    // The value stays empty when the object's class does not match its message id; nothing is
    // published then.
    if (!value.IsEmpty())
        UpdateValue(aSourceID, key, value, aData.UTCTimestamp_Read());
}

void TRWONotifier::ProcessParsedData(const TParsedData* aParsedData) {
    // Data that cannot be tied to a known source is dropped without notice, which also covers a
    // source removed while its sentences were still on the way.
    if (aParsedData == nullptr || fSources == nullptr)
        return;
    const int id = aParsedData->SourceID();
    TNMEASource* source = fSources->ByID(id);
    if (source == nullptr)
        return;

    const bool deliversNav = source->Helpers().fDeliversNavigationData;
    const bool navFromVDO = source->Options().ForNavigationData_VDO();
    // A source set to navigate by VDO has its ordinary navigation sentences ignored. The VDO
    // branch tests the opposite, so the two never feed navigation side by side.
    const bool navGate = deliversNav && !navFromVDO;
    const TSentenceType type = aParsedData->SentenceType();
    const TDateTime read = aParsedData->UTCTimestamp_Read();

    switch (type) {
    case TSentenceType::stRMC:
    case TSentenceType::stGGA:
    case TSentenceType::stVTG:
    case TSentenceType::stGLL:
    case TSentenceType::stHDT:
        // The source that takes over is reset, not the one it replaces. When source 2 follows
        // source 1 and 1 returns later, the values of 1 go out again even if unchanged, and its
        // speed is not worked out across the gap.
        if (navGate && id != fNavSourceID) {
            ResetSource(id);
            fNavSourceID = id;
        }
        break;
    default:
        break;
    }

    switch (type) {
    case TSentenceType::stRMC: {
        auto* d = dynamic_cast<const TParsedRMCData*>(aParsedData);
        if (!navGate || d == nullptr)
            return;
        // The fix time needs both date and time from the sentence; with either missing, the read
        // time stands in.
        const TDateTime fix = d->Datestamp().HasValue() && d->Timestamp().HasValue()
                                  ? d->Datestamp().GetValue() + d->Timestamp().GetValue()
                                  : read;
        // The marks must be set before ProcessPositionFix, which asks in automatic mode whether
        // native values are recent; set afterwards, the first RMC would switch the calculation on.
        // They use the read time, the clock that IsRecent compares with, and are set in forced
        // mode too, so a later change to automatic finds them current.
        TGGAMotionState& state = MotionState(id);
        if (d->SoG().HasValue())
            state.MarkNativeSoG(read);
        if (d->CoG().HasValue())
            state.MarkNativeCoG(read);
        if (d->Latitude().HasValue() && d->Longitude().HasValue())
            ProcessPositionFix(id, TSentenceType::stRMC, read, fix, d->Latitude().GetValue(),
                               d->Longitude().GetValue(),
                               d->Status().HasValue() && d->Status().GetValue() == QChar(u'A'));
        // In forced mode the received numbers are held back, because calculated ones go out under
        // the same keys.
        if (fCoGSoGCalculationMode != TCoGSoGCalculationMode::csmForceCalculated) {
            if (d->SoG().HasValue())
                PublishSoG(id, d->SoG().GetValue(), TNavigationValueOrigin::nvoReceived, fix);
            if (d->CoG().HasValue())
                PublishCoG(id, d->CoG().GetValue(), TNavigationValueOrigin::nvoReceived, fix);
        }
        return;
    }
    case TSentenceType::stGGA: {
        auto* d = dynamic_cast<const TParsedGGAData*>(aParsedData);
        if (!navGate || d == nullptr)
            return;
        // A missing fix quality counts as invalid, as does 0. GGA has no speed or course, so no
        // native mark is set, and in automatic mode the calculation fills in once older marks have
        // expired.
        if (d->Latitude().HasValue() && d->Longitude().HasValue())
            ProcessPositionFix(id, TSentenceType::stGGA, read, ResolveGGATimestamp(*d),
                               d->Latitude().GetValue(), d->Longitude().GetValue(),
                               d->FixQuality().HasValue() && d->FixQuality().GetValue() > 0);
        return;
    }
    case TSentenceType::stGLL: {
        auto* d = dynamic_cast<const TParsedGLLData*>(aParsedData);
        if (!navGate || d == nullptr)
            return;
        const TDateTime fix =
            d->Timestamp().HasValue() ? std::floor(NowLocal()) + d->Timestamp().GetValue() : read;
        if (d->Latitude().HasValue() && d->Longitude().HasValue())
            ProcessPositionFix(id, TSentenceType::stGLL, read, fix, d->Latitude().GetValue(),
                               d->Longitude().GetValue(),
                               d->Status().HasValue() && d->Status().GetValue() == QChar(u'A'));
        return;
    }
    case TSentenceType::stVTG: {
        auto* d = dynamic_cast<const TParsedVTGData*>(aParsedData);
        if (!navGate || d == nullptr)
            return;
        TGGAMotionState& state = MotionState(id);
        const bool received = fCoGSoGCalculationMode != TCoGSoGCalculationMode::csmForceCalculated;
        // Only a course marked as true (T) is taken; without that unit the native mark is not
        // renewed either.
        if (d->CoG_True().HasValue() && d->CoG_TrueUnit().HasValue() &&
            d->CoG_TrueUnit().GetValue() == QChar(u'T')) {
            state.MarkNativeCoG(read);
            if (received)
                PublishCoG(id, d->CoG_True().GetValue(), TNavigationValueOrigin::nvoReceived, read);
        }
        bool hasSpeed = false;
        double speed = 0;
        // Knots are preferred, and km/h serves when the knots field or its unit is missing or
        // wrong: 18.52 km/h becomes 10 knots.
        if (d->SoG_Knots().HasValue() && d->SoG_KnotsUnit().HasValue() &&
            d->SoG_KnotsUnit().GetValue() == QChar(u'N')) {
            hasSpeed = true;
            speed = d->SoG_Knots().GetValue();
        } else if (d->SoG_Kph().HasValue() && d->SoG_KphUnit().HasValue() &&
                   d->SoG_KphUnit().GetValue() == QChar(u'K')) {
            hasSpeed = true;
            speed = d->SoG_Kph().GetValue() / TParsedVTGData::KphPerKnot;
        }
        if (hasSpeed) {
            state.MarkNativeSoG(read);
            if (received)
                PublishSoG(id, speed, TNavigationValueOrigin::nvoReceived, read);
        }
        return;
    }
    case TSentenceType::stHDT: {
        auto* d = dynamic_cast<const TParsedHDTData*>(aParsedData);
        // The cast cuts off the fraction, so a heading going from 123.2 to 123.9 stays 123 and
        // sends nothing.
        if (navGate && d != nullptr && d->Heading().HasValue())
            UpdateValue(id, KeyCTS, TValue::From(static_cast<std::int32_t>(d->Heading().GetValue())), read);
        return;
    }
    case TSentenceType::stTXT: {
        auto* d = dynamic_cast<const TParsedTXTData*>(aParsedData);
        // Text needs no navigation gate. The same text sent twice in a row reaches subscribers
        // once.
        if (d != nullptr && d->Text().HasValue())
            UpdateValue(id, KeyMessage, TValue::From(d->Text().GetValue()), read);
        return;
    }
    case TSentenceType::stVDM: {
        auto* d = dynamic_cast<const TParsedVDxData*>(aParsedData);
        if (d != nullptr && source->Helpers().fDeliversAISData)
            ProcessVDx(id, *d, QStringLiteral("vdm"));
        return;
    }
    case TSentenceType::stVDO: {
        auto* d = dynamic_cast<const TParsedVDxData*>(aParsedData);
        if (d != nullptr && deliversNav && navFromVDO)
            ProcessVDx(id, *d, QStringLiteral("vdo"));
        return;
    }
    case TSentenceType::stMDA: {
        auto* d = dynamic_cast<const TParsedMDAData*>(aParsedData);
        if (d == nullptr)
            return;
        // Bar is preferred and inches of mercury are the fallback; 1.013 bar is published as 1013
        // hPa.
        if (d->fBaroPressure_Bar.HasValue())
            PublishReading(id, KeyBaro, TValue::From(d->fBaroPressure_Bar.GetValue() * HPaPerBar), read);
        else if (d->fBaroPressure_InHg.HasValue())
            PublishReading(id, KeyBaro,
                           TValue::From(d->fBaroPressure_InHg.GetValue() * TParsedMDAData::HPaPerInHg), read);
        return;
    }
    case TSentenceType::stXDR: {
        auto* d = dynamic_cast<const TParsedXDRData*>(aParsedData);
        if (d == nullptr)
            return;
        // An XDR sentence can hold several measurements, such as temperature beside pressure. The
        // first one in bar wins and ends the search, so one sentence gives at most one sample.
        for (const auto& m : d->Measurements()) {
            if (!m.Value.HasValue() || !IsUnit(m.UnitCode, u'B'))
                continue;
            // A missing transducer type is accepted, since the unit already points to pressure; a
            // type other than P rules the measurement out.
            if (m.TransducerType.HasValue() && m.TransducerType.GetValue().toUpper() != QChar(u'P'))
                continue;
            PublishReading(id, KeyBaro, TValue::From(m.Value.GetValue() * HPaPerBar), read);
            return;
        }
        return;
    }
    default:
        return;
    }
}
