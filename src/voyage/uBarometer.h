#pragma once

// The recent history of air-pressure samples (48 hours by default) and what follows from
// it: the pressure change over the last 3 and 6 hours, a rising / steady / falling trend and
// a storm-warning level with a score and a short reason. A lower level is published only
// after it has been computed on consecutive evaluations, so the warning does not flicker.
// Main thread only; no persistence.
//
// A change "over 3 hours" needs a sample from about 3 hours before the newest one: a sample
// from long before (the barometer was off, the source was switched) would turn a slow change
// over a day into a fast fall, so such a reference counts as no data.

#include "uDateTime.h"
#include "uObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct TBarometerSample {
    TDateTime UTCDateTime = 0;
    double Pressure_hPa = 0;
};

enum class TBarometerTrend : std::uint8_t { btUnknown, btFalling, btSteady, btRising };
enum class TStormWarningLevel : std::uint8_t { swlNone, swlWatch, swlWarning, swlSevere };

struct TStormWarning {
    TStormWarningLevel Level = TStormWarningLevel::swlNone;
    std::int32_t Score = 0;
    double Pressure_hPa = 0;
    double Delta3h_hPa = 0;
    double Delta6h_hPa = 0;
    double Rate3h_hPaPerHour = 0;
    TDateTime UpdatedUtc = 0;
    double AgeSec = 0;
    bool IsStale = true;
    QString Reason;

    // Level none, no numbers (NaN), stale.
    static TStormWarning NoData();
};

// A subscriber's handler. Its identity is the subscribing object with a slot number of its
// own choosing, since a std::function cannot be compared; an empty call counts as none.
template <class TArg> struct TBarometerHandler {
    const void* Owner = nullptr;
    int Slot = 0;
    std::function<void(TObject* Sender, const TArg&)> Call;

    bool IsEmpty() const { return !Call; }
    bool SameAs(const TBarometerHandler& o) const { return Owner == o.Owner && Slot == o.Slot; }
};
using TBarometerSampleAddedEvent = TBarometerHandler<TBarometerSample>;
using TStormWarningChangedEvent = TBarometerHandler<TStormWarning>;

bool SameHandler_SampleAdded(const TBarometerSampleAddedEvent& a, const TBarometerSampleAddedEvent& b);
bool SameHandler_StormWarning(const TStormWarningChangedEvent& a, const TStormWarningChangedEvent& b);

class TBarometer : public TObject {
public:
    // How far from "interval before the newest sample" a reference may lie and still count.
    static constexpr double cReferenceToleranceHours = 0.5;

    TBarometer();

    // Appends, prunes, re-evaluates the warning (announcing a change), then announces the sample.
    void AddSample(TDateTime aUTC, double aPressure_hPa);
    // Prunes and re-evaluates at the given time without a new sample.
    void Tick(TDateTime aNowUTC);

    bool GetHasValue() const { return !fSamples.empty(); }
    bool GetCurrentSample(TBarometerSample& aSample) const;
    std::vector<TBarometerSample> GetHistory(TDateTime aFrom, TDateTime aTo) const;
    std::vector<TBarometerSample> GetHistoryLastHours(double aHours) const;
    // Last pressure minus that of the newest sample at least aHours older; false when there
    // is none within the tolerance (the delta is then 0).
    bool GetDeltaSince(double aHours, double& aDelta) const;
    bool GetDelta3h(double& aDelta) const { return GetDeltaSince(3, aDelta); }
    bool GetDelta6h(double& aDelta) const { return GetDeltaSince(6, aDelta); }
    TBarometerTrend GetTrendClass(double aHours, double aThreshold_hPa) const;
    TBarometerTrend GetTrendClass3h(double aThreshold_hPa) const { return GetTrendClass(3, aThreshold_hPa); }

    void SubscribeSampleAdded(const TBarometerSampleAddedEvent& aHandler);
    void UnsubscribeSampleAdded(const TBarometerSampleAddedEvent& aHandler);
    void SubscribeStormWarningChanged(const TStormWarningChangedEvent& aHandler);
    void UnsubscribeStormWarningChanged(const TStormWarningChangedEvent& aHandler);

    double RetentionHours() const { return fRetentionHours; }
    void SetRetentionHours(double aValue) { fRetentionHours = aValue; }
    double StaleAfterSeconds() const { return fStaleAfterSec; }
    void SetStaleAfterSeconds(double aValue) { fStaleAfterSec = aValue; }
    const TStormWarning& StormWarning() const { return fStormWarning; }
    int SampleCount() const { return static_cast<int>(fSamples.size()); }

    std::function<void(TObject* Sender, const TStormWarning&)> OnStormWarningChanged;

private:
    void PruneOldSamples(TDateTime aNow);
    void UpdateStormWarning(TDateTime aNow);
    bool ComputeStormWarningRaw(TDateTime aNow, TStormWarning& W) const;
    TStormWarning ApplyStormHysteresis(const TStormWarning& aRaw);
    static bool SameStormWarning(const TStormWarning& a, const TStormWarning& b);
    void NotifySampleAdded(const TBarometerSample& aSample);
    void NotifyStormWarningChanged(const TStormWarning& aWarning);

    std::vector<TBarometerSample> fSamples;
    double fRetentionHours = 48.0;
    std::vector<TBarometerSampleAddedEvent> fSampleAddedSubs;
    std::vector<TStormWarningChangedEvent> fStormWarningSubs;
    double fStaleAfterSec = 90.0;
    TStormWarning fStormWarning;
    std::int32_t fStormClearTicks = 2;
    std::int32_t fStormClearCount = 0;
};
