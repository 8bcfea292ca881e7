/*
 * Keeps the own ship's navigation values up to date from one of two sources, GPS values or the own
 * transponder's reports, and announces changes. SetUseVDO chooses the source: it swaps the
 * subscriptions and sets the flag by which UpdateData picks the decoder. The decoders pass values
 * to small setters that answer whether anything changed, and these answers, joined together,
 * decide whether the navigation event is raised. Origins and barometer samples take their own path
 * through UpdateData. An object must be held by a shared pointer before any of the subscribe
 * methods runs.
 */
#include "uRWO_Ship.h"

#include "uGuardedCall.h"

#include <QDate>

#include <array>
#include <cmath>
#include <cstring>

std::shared_ptr<TRWOShip> RWOShip;

namespace {

const QString cKeyPosition = QStringLiteral("position");
const QString cKeySoGOrigin = QStringLiteral("sog_origin");
const QString cKeyCoGOrigin = QStringLiteral("cog_origin");
const QString cKeySoGCalc = QStringLiteral("sog_calculation_active");
const QString cKeyCoGCalc = QStringLiteral("cog_calculation_active");
const QString cKeySoG = QStringLiteral("sog");
const QString cKeyCoG = QStringLiteral("cog");
const QString cKeyCtS = QStringLiteral("cts");
const QString cKeyBaro = QStringLiteral("nmea_baro_hpa");
const QString cKeyVDO1 = QStringLiteral("ais_1_vdo");
const QString cKeyVDO2 = QStringLiteral("ais_2_vdo");
const QString cKeyVDO3 = QStringLiteral("ais_3_vdo");
const QString cKeyVDO4 = QStringLiteral("ais_4_vdo");
const QString cKeyVDO5 = QStringLiteral("ais_5_vdo");
const QString cKeyVDO18 = QStringLiteral("ais_18_vdo");
const QString cKeyVDO19 = QStringLiteral("ais_19_vdo");

// The key lists hold pointers to the constants above, so the strings compared in the decoders are
// the very ones subscribed. SwitchSubscriptions takes one list to join and the other to leave.
const std::array<const QString*, 8> cGPSKeys = {&cKeyPosition, &cKeySoGOrigin, &cKeyCoGOrigin, &cKeySoGCalc,
                                                &cKeyCoGCalc,  &cKeySoG,       &cKeyCoG,       &cKeyCtS};
const std::array<const QString*, 2> cVDOKeys = {&cKeyVDO1, &cKeyVDO18};

// Text that fills the whole array has no closing zero, so the search for it stops at N.
template <std::size_t N> QString Chars(const char (&aChars)[N]) {
    return QString::fromLatin1(aChars, static_cast<qsizetype>(strnlen(aChars, N)));
}

// The basis of change detection: an equal value is not written and answers false. T is deduced
// from both arguments, so field and value must have exactly the same type.
template <class T> bool Store(T& aField, const T& aValue) {
    if (aField == aValue)
        return false;
    aField = aValue;
    return true;
}

// Whether a heading field holds a heading (511 = none) that can serve as course to steer.
bool HeadingAvailable(std::int32_t aRaw) {
    return aRaw >= 0 && aRaw <= 360;
}

} // namespace

TRWOShip::TRWOShip(TRWOSubscriptionManager* aRWOSubscriptionManager)
    : fRWOSubscriptionManager(aRWOSubscriptionManager) {}

std::shared_ptr<TRWOShip> TRWOShip::Create(TRWOSubscriptionManager* aRWOSubscriptionManager) {
    // The subscribe methods call shared_from_this, which throws as long as no shared pointer owns
    // the object, so they cannot run in the constructor.
    auto result = std::make_shared<TRWOShip>(aRWOSubscriptionManager);
    result->SubscribeToGPS();
    result->SubscribeToSensors();
    return result;
}

namespace {

// The mode is set again after every source start. The manager lists a subscriber as often
// as it is subscribed, so each key is left first: a second call must not deliver every value
// twice. The keys of the other mode are left altogether.
template <std::size_t NOn, std::size_t NOff>
void SwitchSubscriptions(TRWOSubscriptionManager& aManager, const std::shared_ptr<TRWOShip>& aShip,
                         const std::array<const QString*, NOn>& aOn,
                         const std::array<const QString*, NOff>& aOff) {
    for (const QString* key : aOn) {
        // On the first call the ship is not yet listed under any key, so this relies on
        // Unsubscribe accepting a key that was never subscribed.
        aManager.Unsubscribe(*key, aShip.get());
        aManager.Subscribe(*key, aShip);
    }
    for (const QString* key : aOff)
        aManager.Unsubscribe(*key, aShip.get());
}

} // namespace

void TRWOShip::SubscribeToGPS() {
    if (fRWOSubscriptionManager)
        SwitchSubscriptions(*fRWOSubscriptionManager, shared_from_this(), cGPSKeys, cVDOKeys);
}

void TRWOShip::SubscribeToVDO() {
    if (fRWOSubscriptionManager)
        SwitchSubscriptions(*fRWOSubscriptionManager, shared_from_this(), cVDOKeys, cGPSKeys);
}

void TRWOShip::SubscribeToSensors() {
    if (!fRWOSubscriptionManager)
        return;
    // Left first for the same reason as in SwitchSubscriptions: a repeated call must not deliver
    // each sample twice. The barometer key is in neither mode list, so a change of source leaves
    // it subscribed.
    fRWOSubscriptionManager->Unsubscribe(cKeyBaro, this);
    fRWOSubscriptionManager->Subscribe(cKeyBaro, shared_from_this());
}

// With a null manager only the flag and the origin state change. The flag has to agree with the
// subscribed keys, since a key of the other mode is ignored by the decoder that it selects.
void TRWOShip::SetUseVDO(bool aValue) {
    fUseVDO = aValue;
    if (aValue)
        SubscribeToVDO();
    else
        SubscribeToGPS();
    // The origins describe the source just left, so they go back to unknown. Position, speed and
    // course keep their last values until new ones arrive or Reset clears them.
    fSoGOrigin = fCoGOrigin = TNavigationValueOrigin::nvoUnknown;
    fSoGCalculationActive = fCoGCalculationActive = false;
    fSoGOriginChanged = fCoGOriginChanged = false;
}

// Vessel identity, voyage data, barometer, mode and subscriptions are kept; only the moving data
// and its origins start afresh.
void TRWOShip::Reset() {
    fLastUTCUpdate = 0;
    fLatitude = fLongitude = fCoG = fSoG = 0;
    fCtS = 0;
    fSoGOrigin = fCoGOrigin = TNavigationValueOrigin::nvoUnknown;
    fSoGCalculationActive = fCoGCalculationActive = false;
    fSoGOriginChanged = fCoGOriginChanged = false;
}

void TRWOShip::UpdateData(const QString& FieldName, std::int32_t, const TValue& Value,
                          TDateTime aUTCDateTime) {
    // A value of an unexpected type is dropped here rather than raised into the publisher.
    try {
        if (FieldName == cKeySoGOrigin) {
            const auto v = Value.AsType<TNavigationValueOrigin>();
            // A new origin raises no event by itself. It is remembered in a flag, and the next
            // speed value is then announced even if the speed is the same, so listeners get the
            // value together with its new origin.
            if (v != fSoGOrigin) {
                fSoGOrigin = v;
                fSoGOriginChanged = true;
            }
            return;
        }
        if (FieldName == cKeyCoGOrigin) {
            const auto v = Value.AsType<TNavigationValueOrigin>();
            if (v != fCoGOrigin) {
                fCoGOrigin = v;
                fCoGOriginChanged = true;
            }
            return;
        }
        // Handled before the choice of mode, so samples count with either source. They raise the
        // sensor event only and leave fLastUTCUpdate alone. A value of the wrong type throws
        // before a sample is added.
        if (FieldName == cKeyBaro) {
            fBarometer.AddSample(aUTCDateTime, Value.AsType<double>());
            if (OnSensorChanged)
                OnSensorChanged(this, TSensorKind::skBarometer);
            return;
        }
        const bool changed = fUseVDO ? UpdateVDOValue(FieldName, Value, aUTCDateTime)
                                     : UpdateGPSValue(FieldName, Value, aUTCDateTime);
        if (changed) {
            // The time is stored first because NavigationDataChanged passes it on. A repeated,
            // unchanged value moves neither the time nor the listeners, so fLastUTCUpdate is the
            // time of the last change and not of the last reception.
            fLastUTCUpdate = aUTCDateTime;
            NavigationDataChanged();
        }
    } catch (const EInvalidValueCast&) {
        LogCurrentException("TRWOShip.UpdateData");
    }
}

// Decodes one value in GPS mode and answers whether to announce it. A key outside this mode gives
// false.
bool TRWOShip::UpdateGPSValue(const QString& FieldName, const TValue& Value, TDateTime aUTC) {
    if (FieldName == cKeyPosition)
        return UpdatePosition(Value.AsType<TPointF>(), aUTC);
    if (FieldName == cKeySoGCalc) {
        const bool v = Value.AsType<bool>();
        return Store(fSoGCalculationActive, v);
    }
    if (FieldName == cKeyCoGCalc) {
        const bool v = Value.AsType<bool>();
        return Store(fCoGCalculationActive, v);
    }
    if (FieldName == cKeySoG) {
        // The update stands on the left of the || so that it runs in every case; with the flag
        // first, a pending origin change would skip storing the new speed. Example: 5.0 follows
        // 5.0 after a change of origin, UpdateSoG answers false, the flag makes the result true
        // and is then used up.
        const bool changed = UpdateSoG(Value.AsType<double>(), aUTC) || fSoGOriginChanged;
        fSoGOriginChanged = false;
        return changed;
    }
    if (FieldName == cKeyCoG) {
        // Same order and same single use of the flag as for the speed.
        const bool changed = UpdateCoG(Value.AsType<double>(), aUTC) || fCoGOriginChanged;
        fCoGOriginChanged = false;
        return changed;
    }
    if (FieldName == cKeyCtS)
        return UpdateCtS(Value.AsType<std::int32_t>(), aUTC);
    return false;
}

// Decodes one own-ship report in VDO mode, with the message layout chosen by key. A value of
// another layout makes AsType throw, which UpdateData catches, so nothing of it is stored.
bool TRWOShip::UpdateVDOValue(const QString& FieldName, const TValue& Value, TDateTime aUTC) {
    if (FieldName == cKeyVDO1 || FieldName == cKeyVDO2)
        return UpdateFromClassA_VDO(Value.AsType<TAISMsg_1>(), aUTC);
    if (FieldName == cKeyVDO3)
        return UpdateFromClassA_VDO(Value.AsType<TAISMsg_3>(), aUTC);
    if (FieldName == cKeyVDO4)
        return UpdateFrom_AIS_4_VDO(Value.AsType<TAISMsg_4>(), aUTC);
    if (FieldName == cKeyVDO5)
        return UpdateFrom_AIS_5_VDO(Value.AsType<TAISMsg_5>(), aUTC);
    if (FieldName == cKeyVDO18)
        return UpdateFrom_AIS_18_VDO(Value.AsType<TAISMsg_18>(), aUTC);
    if (FieldName == cKeyVDO19)
        return UpdateFrom_AIS_19_VDO(Value.AsType<TAISMsg_19>(), aUTC);
    return false;
}

// The transponder sends "not available" codes when it has no fix of its own (latitude 91,
// longitude 181, speed 102.3, course 360). Those must never become the ship's fix or
// course, so each part is taken only when it holds a value, and only a value taken marks
// its origin as received.
bool TRWOShip::UpdateVDOFix(std::int32_t aRawLat, std::int32_t aRawLng, std::int32_t aRawSoG,
                            std::int32_t aRawCoG, TDateTime aUTC) {
    bool changed = false;
    // Raw units are 1/10000 minute: 32100000 is 53.5 degrees, and 54600000 is 91, the code for no
    // latitude.
    const double lat = aRawLat / 600000.0;
    const double lng = aRawLng / 600000.0;
    // Latitude and longitude are taken as a pair, so a report with only one valid half cannot mix
    // with the older other half.
    if (std::fabs(lat) < 91 && std::fabs(lng) < 181) {
        changed |= UpdateLatitude(lat, aUTC);
        changed |= UpdateLongitude(lng, aUTC);
    }
    if (aRawSoG >= 0 && aRawSoG < 1023) {
        changed |= UpdateSoG(aRawSoG / 10.0, aUTC);
        // Because SetUseVDO put the origin to unknown, the first valid speed after a switch counts
        // as a change even if it equals the old one.
        changed |= Store(fSoGOrigin, TNavigationValueOrigin::nvoReceived);
    }
    if (aRawCoG >= 0 && aRawCoG < 3600) {
        changed |= UpdateCoG(aRawCoG / 10.0, aUTC);
        changed |= Store(fCoGOrigin, TNavigationValueOrigin::nvoReceived);
    }
    return changed;
}

// Joining with |= runs each update whatever the earlier ones answered; a short-circuit || would
// stop storing after the first change. The heading serves as course to steer, and without a valid
// one the old course to steer stays.
template <class M> bool TRWOShip::UpdateFromClassA_VDO(const M& m, TDateTime aUTC) {
    bool changed = UpdateMMSI(m.userid, aUTC);
    changed |= UpdateRoT(m.rot, aUTC);
    changed |= UpdateVDOFix(m.latitude, m.longitude, m.sog, m.cog, aUTC);
    if (HeadingAvailable(m.true_heading))
        changed |= UpdateCtS(m.true_heading, aUTC);
    return changed;
}

// Carries no speed or course, so it checks the position itself instead of going through
// UpdateVDOFix.
bool TRWOShip::UpdateFrom_AIS_4_VDO(const TAISMsg_4& m, TDateTime aUTC) {
    bool changed = UpdateMMSI(m.userid, aUTC);
    const double lat = m.latitude / 600000.0;
    const double lng = m.longitude / 600000.0;
    if (std::fabs(lat) < 91 && std::fabs(lng) < 181) {
        changed |= UpdateLatitude(lat, aUTC);
        changed |= UpdateLongitude(lng, aUTC);
    }
    return changed;
}

// Identity and voyage data without a position. A change in any of them, such as a new destination,
// also makes UpdateData announce the navigation values, although these are as before.
bool TRWOShip::UpdateFrom_AIS_5_VDO(const TAISMsg_5& m, TDateTime aUTC) {
    bool changed = UpdateMMSI(m.userid, aUTC);
    changed |= UpdateIMO(m.imo, aUTC);
    changed |= UpdateCallsign(m.callsign, aUTC);
    changed |= UpdateVesselName(m.name, aUTC);
    changed |= UpdateShipType(m.ship_type, aUTC);
    changed |= UpdateDimBow(m.dim_bow, aUTC);
    changed |= UpdateDimStern(m.dim_stern, aUTC);
    changed |= UpdateDimPort(m.dim_port, aUTC);
    changed |= UpdateDimStarboard(m.dim_starboard, aUTC);
    changed |= UpdateDraught(m.draught, aUTC);
    changed |= UpdateDestination(m.dest, aUTC);
    changed |= UpdateETA(m.eta, aUTC);
    return changed;
}

bool TRWOShip::UpdateFrom_AIS_18_VDO(const TAISMsg_18& m, TDateTime aUTC) {
    bool changed = UpdateMMSI(m.userid, aUTC);
    changed |= UpdateVDOFix(m.latitude, m.longitude, m.sog, m.cog, aUTC);
    return changed;
}

// The extended form of message 18: besides the fix it brings heading, ship type, name and
// dimensions.
bool TRWOShip::UpdateFrom_AIS_19_VDO(const TAISMsg_19& m, TDateTime aUTC) {
    bool changed = UpdateMMSI(m.userid, aUTC);
    changed |= UpdateVDOFix(m.latitude, m.longitude, m.sog, m.cog, aUTC);
    if (HeadingAvailable(m.true_heading))
        changed |= UpdateCtS(m.true_heading, aUTC);
    changed |= UpdateShipType(m.ship_type, aUTC);
    changed |= UpdateVesselName(m.name, aUTC);
    changed |= UpdateDimBow(m.dim_bow, aUTC);
    changed |= UpdateDimStern(m.dim_stern, aUTC);
    changed |= UpdateDimPort(m.dim_port, aUTC);
    changed |= UpdateDimStarboard(m.dim_starboard, aUTC);
    return changed;
}

// The answer of the setter is ignored on purpose, so the same course set twice is announced twice.
// fLastUTCUpdate and the course origin stay as the source left them.
void TRWOShip::UpdateCoG(double aValue) {
    UpdateCoG(aValue, NowUTC());
    NavigationDataChanged();
}

void TRWOShip::NavigationDataChanged() {
    // Calling an empty std::function throws, hence the test. Listeners get a full set of current
    // values, not just the one that changed.
    if (OnNavigationDataChanged)
        OnNavigationDataChanged(this, fLastUTCUpdate, fLatitude, fLongitude, fSoG, fCoG,
                                static_cast<double>(fCtS));
}

// Two separate calls make sure that the longitude is stored even if the latitude has already
// changed. X holds the latitude and Y the longitude.
bool TRWOShip::UpdatePosition(const TPointF& aValue, TDateTime aUTC) {
    const bool a = UpdateLatitude(static_cast<double>(aValue.X), aUTC);
    const bool b = UpdateLongitude(static_cast<double>(aValue.Y), aUTC);
    return a || b;
}

// Like the setters below, it takes the time but does not use it; UpdateData records the time once
// for the whole message.
bool TRWOShip::UpdateLatitude(double aValue, TDateTime) {
    return Store(fLatitude, aValue);
}
bool TRWOShip::UpdateLongitude(double aValue, TDateTime) {
    return Store(fLongitude, aValue);
}
bool TRWOShip::UpdateMMSI(std::int32_t aValue, TDateTime) {
    return Store(fMMSI, aValue);
}
bool TRWOShip::UpdateRoT(std::int32_t aRaw, TDateTime) {
    return Store(fRoT, static_cast<double>(aRaw & 0xFF));
}
bool TRWOShip::UpdateSoG(double aValue, TDateTime) {
    return Store(fSoG, aValue);
}
bool TRWOShip::UpdateCoG(double aValue, TDateTime) {
    return Store(fCoG, aValue);
}
bool TRWOShip::UpdateCtS(std::int32_t aValue, TDateTime) {
    return Store(fCtS, aValue);
}
bool TRWOShip::UpdateIMO(std::int32_t aValue, TDateTime) {
    return Store(fIMO, aValue);
}
// The array reference fixes the size at compile time, so Chars knows where to stop; the other text
// setters work the same way.
bool TRWOShip::UpdateCallsign(const char (&aValue)[8], TDateTime) {
    return Store(fCallsign, Chars(aValue));
}
bool TRWOShip::UpdateVesselName(const char (&aValue)[21], TDateTime) {
    return Store(fVesselName, Chars(aValue));
}
bool TRWOShip::UpdateDestination(const char (&aValue)[21], TDateTime) {
    return Store(fDestination, Chars(aValue));
}
bool TRWOShip::UpdateShipType(std::uint8_t aValue, TDateTime) {
    return Store(fShipType, aValue);
}
bool TRWOShip::UpdateDimBow(std::int32_t aValue, TDateTime) {
    return Store(fDimBow, aValue);
}
bool TRWOShip::UpdateDimStern(std::int32_t aValue, TDateTime) {
    return Store(fDimStern, aValue);
}
bool TRWOShip::UpdateDimPort(std::int16_t aValue, TDateTime) {
    return Store(fDimPort, aValue);
}
bool TRWOShip::UpdateDimStarboard(std::int16_t aValue, TDateTime) {
    return Store(fDimStarboard, aValue);
}
bool TRWOShip::UpdateDraught(std::uint8_t aValue, TDateTime) {
    return Store(fDraught, aValue);
}

// The packed value has no year, so the caller supplies one. Example: 232350 gives minute 30, hour
// 14, day 17 and month 3, that is 17 March, 14:30 UTC.
TDateTime TRWOShip::DecodeETA(std::int32_t aPacked, int aYear) {
    const int minute = aPacked & 0x3F;
    const int hour = (aPacked >> 6) & 0x1F;
    const int day = (aPacked >> 11) & 0x1F;
    const int month = (aPacked >> 16) & 0x0F;
    // Month 0, day 0, hour 24 and minute 60 are the codes for "not available"; one of them is
    // enough to give up the whole time.
    if (month == 0 || day == 0 || hour == 24 || minute == 60)
        return 0;
    const QDate date(aYear, month, day);
    const QTime time(hour, minute, 0);
    // The bit fields can hold more than a calendar allows, such as hour 31 or 30 February. 29
    // February passes only if aYear is a leap year.
    if (!date.isValid() || !time.isValid())
        return 0;
    return DateTimeFromQt(QDateTime(date, time, Qt::UTC));
}

bool TRWOShip::UpdateETA(std::int32_t aPacked, TDateTime) {
    // An ETA that cannot be decoded is stored as 0 and so replaces an earlier valid one.
    return Store(fEtaUTC, DecodeETA(aPacked, QDate::currentDate().year()));
}
