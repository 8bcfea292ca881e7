#pragma once

// The vocabulary of AIS traffic: the navigational status with its groups for drawing, one
// decoded report in flat form (TTarget) and the flags that say which fields a live target
// has ever received.

#include "uDateTime.h"
#include "uSet.h"

#include <QString>

#include <cstdint>

// The AIS navigational status; the ordinals are the codes sent on the air.
enum class TNavStatus : std::uint8_t {
    nsUsingEngine,
    nsAtAnchor,
    nsNotUnderCommand,
    nsRestricted,
    nsConstrained,
    nsMoored,
    nsAground,
    nsFishing,
    nsSailing,
    nsHSC,
    nSWIG,
    nsReserved11,
    nsReserved12,
    nsReserved13,
    nsAISSART,
    nsNotDefined
};
QString ToString(TNavStatus aValue);
TNavStatus TNavStatusFromString(const QString& aText, TNavStatus aFallback = TNavStatus::nsNotDefined);

using TNavStatusSet = TSet<TNavStatus, std::uint16_t>;
inline constexpr TNavStatusSet cNavStatusSleeping{TNavStatus::nsAtAnchor, TNavStatus::nsMoored};
inline constexpr TNavStatusSet cNavStatusActive{TNavStatus::nsUsingEngine, TNavStatus::nsFishing,
                                                TNavStatus::nsSailing, TNavStatus::nsAISSART,
                                                TNavStatus::nsNotDefined};
inline constexpr TNavStatusSet cNavStatusDangerous{TNavStatus::nsNotUnderCommand, TNavStatus::nsRestricted,
                                                   TNavStatus::nsConstrained, TNavStatus::nsAground};

// One decoded report. The converters fill it from a decoded message; every field whose
// flag is false holds no value.
struct TTarget {
    QString fVesselName;
    QString fCallSign;
    std::int32_t Code = -1;
    std::int32_t mmsi = -1;
    TNavStatus NavStatus = TNavStatus::nsNotDefined;
    double lat = 0;
    double long_ = 0; // "long" is a keyword here
    double course = 0;
    double speed = 0;
    std::int32_t heading = 0;
    bool latavail = false;
    bool longavail = false;
    bool headingavail = false;
    bool courseavail = false;
    bool speedavail = false;
    bool bluesignavailable = false;
    bool bluesign = false;
    TDateTime DateTimeUTC = 0;
    std::int32_t IMONumber = 0;
    QString Destination;
    bool rotavail = false;
    double RoT = 0;
    std::int32_t MessageType = -1;

    // Both stored trimmed of leading and trailing blanks.
    void SetVesselName(const QString& aValue) { fVesselName = aValue.trimmed(); }
    void SetCallSign(const QString& aValue) { fCallSign = aValue.trimmed(); }
    const QString& VesselName() const { return fVesselName; }
    const QString& CallSign() const { return fCallSign; }

    // Every field back to "no value", the time to now (UTC).
    void Clear();
    // Whether the report carries a navigational status. Static and voyage reports (5, 24)
    // and base-station reports (4) carry none, so they must not overwrite the status that
    // the vessel's own position reports gave it.
    bool CarriesNavStatus() const { return MessageType != 4 && MessageType != 5 && MessageType != 24; }
};

// Which fields a target has received a valid value for, at least once.
struct TAvailable {
    bool fLatitude = false;
    bool fSoG = false;
    bool fLongitude = false;
    bool fHeading = false;
    bool fRoT = false;
    bool fCoG = false;
    bool fBlueSign = false;

    void SetLatitude(bool aValue) { fLatitude = aValue; }
    void SetSoG(bool aValue) { fSoG = aValue; }
    void SetLongitude(bool aValue) { fLongitude = aValue; }
    void SetHeading(bool aValue) { fHeading = aValue; }
    void SetRoT(bool aValue) { fRoT = aValue; }
    void SetCoG(bool aValue) { fCoG = aValue; }
    void SetBlueSign(bool aValue) { fBlueSign = aValue; }
};
