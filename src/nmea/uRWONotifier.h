#pragma once

#include "uAISParser.h"
#include "uDateTime.h"
#include "uParsedData.h"
#include "uRWOSubscriptionManager.h"
#include "uRWOValue.h"
#include "uSentenceTypes.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

class TNMEASources;

// How speed and course over ground are obtained.
enum class TCoGSoGCalculationMode : std::uint8_t { csmAuto = 0, csmForceCalculated = 1, csmReceivedOnly = 2 };

QString CoGSoGCalculationModeToString(TCoGSoGCalculationMode aMode);
QString NavigationValueOriginToString(TNavigationValueOrigin aOrigin);

// Change detection of the AIS records: the fields that change with every report
// of an unchanged target (repeat indicator, spare bits, RAIM and slot
// bookkeeping) are left out.
struct TAISMsg_1_Helper {
    static bool Equal(const TAISMsg_1& a, const TAISMsg_1& b);
};
using TAISMsg_2_Helper = TAISMsg_1_Helper;
struct TAISMsg_3_Helper {
    static bool Equal(const TAISMsg_3& a, const TAISMsg_3& b);
};
struct TAISMsg_4_Helper {
    static bool Equal(const TAISMsg_4& a, const TAISMsg_4& b);
};
struct TAISMsg_5_Helper {
    static bool Equal(const TAISMsg_5& a, const TAISMsg_5& b);
};
struct TAISMsg_18_Helper {
    static bool Equal(const TAISMsg_18& a, const TAISMsg_18& b);
};
struct TAISMsg_19_Helper {
    static bool Equal(const TAISMsg_19& a, const TAISMsg_19& b);
};
struct TAISMsg_24_Helper {
    static bool Equal(const TAISMsg_24& a, const TAISMsg_24& b);
};

// Whether two published values count as the same (so the second is not
// published again): same type and, by kind, same number (reals within 1e-9),
// same text or same AIS record; positions never count as equal.
bool ValuesAreEqual(const TValue& a, const TValue& b);

// The position history of one source from which speed and course are calculated
// when the receiver does not send them.
class TGGAMotionState {
public:
    TGGAMotionState() { Reset(); }

    void Reset();
    void ResetPositionHistory();
    void MarkNativeSoG(TDateTime AReadUTC) { FLastNativeSoGReadUTC = AReadUTC; }
    void MarkNativeCoG(TDateTime AReadUTC) { FLastNativeCoGReadUTC = AReadUTC; }
    bool NativeSoGIsRecent(TDateTime AReadUTC, std::uint32_t ATimeoutMS) const;
    bool NativeCoGIsRecent(TDateTime AReadUTC, std::uint32_t ATimeoutMS) const;
    // True when a new calculated speed came out; ACoG/AHasCoG give the calculated
    // course as it stands after this fix.
    bool AddFix(TSentenceType ASentenceType, TDateTime AReadUTC, TDateTime AFixUTC, double ALat, double ALng,
                std::uint32_t AStreamTimeoutMS, double& ASoG, double& ACoG, bool& AHasCoG);

    bool HasCalculatedCoG() const { return FHasCalculatedCoG; }
    double CalculatedCoG() const { return FCalculatedCoG; }
    TSentenceType ActivePositionSentence() const { return FActivePositionSentence; }

private:
    TSentenceType FActivePositionSentence = TSentenceType::stUnknown;
    TDateTime FLastActivePositionReadUTC = 0;
    bool FHasPreviousFix = false;
    double FPreviousLat = 0;
    double FPreviousLng = 0;
    TDateTime FPreviousUTC = 0;
    bool FHasCourseReference = false;
    double FCourseReferenceLat = 0;
    double FCourseReferenceLng = 0;
    bool FHasCalculatedCoG = false;
    double FCalculatedCoG = 0;
    TDateTime FLastNativeSoGReadUTC = 0;
    TDateTime FLastNativeCoGReadUTC = 0;
};

// Whole milliseconds between two date-times (never negative).
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);

// Turns parsed sentences into named values and publishes those that changed.
// Runs on the main thread only.
class TRWONotifier {
public:
    explicit TRWONotifier(TRWOSubscriptionManager* ASubscriptionManager);
    TRWONotifier(const TRWONotifier&) = delete;
    TRWONotifier& operator=(const TRWONotifier&) = delete;

    void ProcessParsedData(const TParsedData* AParsedData);
    // Forgets the navigation values and the motion state of a source, so that its
    // next values are all published again.
    void ResetSource(int ASourceID);

    void SetSources(TNMEASources* aSources) { fSources = aSources; }
    TNMEASources* Sources() const { return fSources; }
    TCoGSoGCalculationMode GetCoGSoGCalculationMode() const { return FCoGSoGCalculationMode; }
    void SetCoGSoGCalculationMode(TCoGSoGCalculationMode aValue) { FCoGSoGCalculationMode = aValue; }
    std::uint32_t GetNativeMotionTimeoutMS() const { return FNativeMotionTimeoutMS; }
    void SetNativeMotionTimeoutMS(std::uint32_t aValue) { FNativeMotionTimeoutMS = aValue; }
    int NavSourceID() const { return FNavSourceID; }

private:
    struct TCachedValue {
        TValue Value;
        TDateTime Time = 0;
    };

    TGGAMotionState& MotionState(int ASourceID);
    bool UpdateValue(int ASourceID, const QString& AKey, const TValue& AValue, TDateTime ATime);
    void PublishSoG(int ASourceID, double AValue, TNavigationValueOrigin AOrigin, TDateTime ATime);
    void PublishCoG(int ASourceID, double AValue, TNavigationValueOrigin AOrigin, TDateTime ATime);
    void PublishMotion(int ASourceID, const QString& AOriginKey, const QString& AValueKey, double AValue,
                       TNavigationValueOrigin AOrigin, TDateTime ATime);
    void ProcessPositionFix(int ASourceID, TSentenceType AType, TDateTime AReadUTC, TDateTime AFixUTC,
                            double ALat, double ALng, bool AValid);
    void ProcessVDx(int ASourceID, const TParsedVDxData& AData, const QString& ASuffix);
    static TDateTime ResolveGGATimestamp(const TParsedGGAData& AData);

    TRWOSubscriptionManager* FSubscriptionManager;
    QHash<QString, TCachedValue> FLastValues;
    std::map<int, std::unique_ptr<TGGAMotionState>> FMotionStates;
    TCoGSoGCalculationMode FCoGSoGCalculationMode = TCoGSoGCalculationMode::csmAuto;
    std::uint32_t FNativeMotionTimeoutMS = 5000;
    TNMEASources* fSources = nullptr;
    int FNavSourceID = -1;
};
