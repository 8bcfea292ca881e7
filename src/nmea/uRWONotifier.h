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
    void MarkNativeSoG(TDateTime aReadUTC) { fLastNativeSoGReadUTC = aReadUTC; }
    void MarkNativeCoG(TDateTime aReadUTC) { fLastNativeCoGReadUTC = aReadUTC; }
    bool NativeSoGIsRecent(TDateTime aReadUTC, std::uint32_t aTimeoutMS) const;
    bool NativeCoGIsRecent(TDateTime aReadUTC, std::uint32_t aTimeoutMS) const;
    // True when a new calculated speed came out; aCoG/aHasCoG give the calculated
    // course as it stands after this fix.
    bool AddFix(TSentenceType aSentenceType, TDateTime aReadUTC, TDateTime aFixUTC, double aLat, double aLng,
                std::uint32_t aStreamTimeoutMS, double& aSoG, double& aCoG, bool& aHasCoG);

    bool HasCalculatedCoG() const { return fHasCalculatedCoG; }
    double CalculatedCoG() const { return fCalculatedCoG; }
    TSentenceType ActivePositionSentence() const { return fActivePositionSentence; }

private:
    TSentenceType fActivePositionSentence = TSentenceType::stUnknown;
    TDateTime fLastActivePositionReadUTC = 0;
    bool fHasPreviousFix = false;
    double fPreviousLat = 0;
    double fPreviousLng = 0;
    TDateTime fPreviousUTC = 0;
    bool fHasCourseReference = false;
    double fCourseReferenceLat = 0;
    double fCourseReferenceLng = 0;
    bool fHasCalculatedCoG = false;
    double fCalculatedCoG = 0;
    TDateTime fLastNativeSoGReadUTC = 0;
    TDateTime fLastNativeCoGReadUTC = 0;
};

// Whole milliseconds between two date-times (never negative).
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);

// Turns parsed sentences into named values and publishes those that changed.
// Runs on the main thread only.
class TRWONotifier {
public:
    explicit TRWONotifier(TRWOSubscriptionManager* aSubscriptionManager);
    TRWONotifier(const TRWONotifier&) = delete;
    TRWONotifier& operator=(const TRWONotifier&) = delete;

    void ProcessParsedData(const TParsedData* aParsedData);
    // Forgets the navigation values and the motion state of a source, so that its
    // next values are all published again.
    void ResetSource(int aSourceID);

    void SetSources(TNMEASources* aSources) { fSources = aSources; }
    TNMEASources* Sources() const { return fSources; }
    TCoGSoGCalculationMode GetCoGSoGCalculationMode() const { return fCoGSoGCalculationMode; }
    void SetCoGSoGCalculationMode(TCoGSoGCalculationMode aValue) { fCoGSoGCalculationMode = aValue; }
    std::uint32_t GetNativeMotionTimeoutMS() const { return fNativeMotionTimeoutMS; }
    void SetNativeMotionTimeoutMS(std::uint32_t aValue) { fNativeMotionTimeoutMS = aValue; }
    int NavSourceID() const { return fNavSourceID; }

private:
    struct TCachedValue {
        TValue Value;
        TDateTime Time = 0;
    };

    TGGAMotionState& MotionState(int aSourceID);
    bool UpdateValue(int aSourceID, const QString& aKey, const TValue& aValue, TDateTime aTime);
    // Stores the value as UpdateValue does, but tells the subscribers also when it is unchanged.
    void PublishReading(int aSourceID, const QString& aKey, const TValue& aValue, TDateTime aTime);
    void PublishSoG(int aSourceID, double aValue, TNavigationValueOrigin aOrigin, TDateTime aTime);
    void PublishCoG(int aSourceID, double aValue, TNavigationValueOrigin aOrigin, TDateTime aTime);
    void PublishMotion(int aSourceID, const QString& aOriginKey, const QString& aValueKey, double aValue,
                       TNavigationValueOrigin aOrigin, TDateTime aTime);
    void ProcessPositionFix(int aSourceID, TSentenceType aType, TDateTime aReadUTC, TDateTime aFixUTC,
                            double aLat, double aLng, bool aValid);
    void ProcessVDx(int aSourceID, const TParsedVDxData& aData, const QString& aSuffix);
    static TDateTime ResolveGGATimestamp(const TParsedGGAData& aData);

    TRWOSubscriptionManager* fSubscriptionManager;
    QHash<QString, TCachedValue> fLastValues;
    std::map<int, std::unique_ptr<TGGAMotionState>> fMotionStates;
    TCoGSoGCalculationMode fCoGSoGCalculationMode = TCoGSoGCalculationMode::csmAuto;
    std::uint32_t fNativeMotionTimeoutMS = 5000;
    TNMEASources* fSources = nullptr;
    int fNavSourceID = -1;
};
