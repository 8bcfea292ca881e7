/*
 * Stores pressure samples in the order they arrive and derives changes, a trend and a storm
 * warning from them. AddSample and Tick both prune old samples and then run UpdateStormWarning,
 * which computes a raw warning, holds back a falling level and notifies when the result differs
 * enough from the one before. fStormWarning is both the published warning and the state the next
 * evaluation is compared with. Samples must be added in time order, because the newest is taken
 * from the end and the searches stop at their first match. Intervals are counted back from the
 * newest sample; the time passed in serves pruning and the sample's age.
 */
#include "uBarometer.h"

#include "uFormatSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Half away from zero, as the reason's number patterns round.
QString Fixed(double aValue, int aDecimals) {
    const double scale = std::pow(10.0, aDecimals);
    // The sign is dropped here and SignedRate puts it back. Rounding can hide a limit: 989.6
    // without decimals reads 990, though it counts as below 990.
    const double rounded = std::round(std::fabs(aValue) * scale) / scale;
    QString text = QString::number(rounded, 'f', aDecimals);
    const QChar sep = DefaultFormatSettings().DecimalSeparator;
    if (!sep.isNull() && sep != u'.')
        text.replace(u'.', sep);
    return text;
}

// The pattern "+0.0;-0.0;0.0": a sign on both sides of zero, none on a value that rounds to it.
QString SignedRate(double aRate) {
    // Uses the same rounding as Fixed, so "-0.0" cannot appear: -0.04 gives "0.0" and -0.06 gives
    // "-0.1".
    if (std::round(std::fabs(aRate) * 10.0) == 0)
        return Fixed(0, 1);
    return (aRate > 0 ? QStringLiteral("+") : QStringLiteral("-")) + Fixed(aRate, 1);
}

// A handler with the same owner and slot as a listed one is ignored, so the first one's Call stays
// in place.
template <class H> void AddHandler(std::vector<H>& aList, const H& aHandler) {
    if (aHandler.IsEmpty())
        return;
    for (const H& h : aList)
        if (h.SameAs(aHandler))
            return;
    aList.push_back(aHandler);
}

template <class H> void RemoveHandler(std::vector<H>& aList, const H& aHandler) {
    if (aHandler.IsEmpty())
        return;
    // Runs from the end, so an erase does not shift entries still to be checked.
    for (std::size_t i = aList.size(); i-- > 0;)
        if (aList[i].SameAs(aHandler))
            aList.erase(aList.begin() + static_cast<std::ptrdiff_t>(i));
}

} // namespace

TStormWarning TStormWarning::NoData() {
    TStormWarning w;
    w.Level = TStormWarningLevel::swlNone;
    w.Score = 0;
    w.Pressure_hPa = w.Delta3h_hPa = w.Delta6h_hPa = w.Rate3h_hPaPerHour = w.AgeSec = NaN;
    w.UpdatedUtc = 0;
    w.IsStale = true;
    return w;
}

bool SameHandler_SampleAdded(const TBarometerSampleAddedEvent& a, const TBarometerSampleAddedEvent& b) {
    return a.SameAs(b);
}

bool SameHandler_StormWarning(const TStormWarningChangedEvent& a, const TStormWarningChangedEvent& b) {
    return a.SameAs(b);
}

TBarometer::TBarometer() : fStormWarning(TStormWarning::NoData()) {}

// The sample's own time serves as the current time, so its age is 0 and the evaluation is not
// stale. Subscribers to samples are called last and already find the updated StormWarning().
void TBarometer::AddSample(TDateTime aUTC, double aPressure_hPa) {
    const TBarometerSample sample{aUTC, aPressure_hPa};
    fSamples.push_back(sample);
    PruneOldSamples(aUTC);
    UpdateStormWarning(aUTC);
    NotifySampleAdded(sample);
}

// Lets the data age when no samples arrive: the warning turns stale, and pruning may in time empty
// the list.
void TBarometer::Tick(TDateTime aNowUTC) {
    PruneOldSamples(aNowUTC);
    UpdateStormWarning(aNowUTC);
}

bool TBarometer::GetCurrentSample(TBarometerSample& aSample) const {
    if (fSamples.empty())
        return false;
    aSample = fSamples.back();
    return true;
}

std::vector<TBarometerSample> TBarometer::GetHistory(TDateTime aFrom, TDateTime aTo) const {
    std::vector<TBarometerSample> result;
    for (const auto& s : fSamples)
        if (s.UTCDateTime >= aFrom && s.UTCDateTime <= aTo)
            result.push_back(s);
    return result;
}

// Counts back from the newest sample, not from the current time, so the last hours before a
// barometer fell silent can still be read. TDateTime counts days: 6 hours are 0.25.
std::vector<TBarometerSample> TBarometer::GetHistoryLastHours(double aHours) const {
    if (fSamples.empty() || aHours <= 0)
        return {};
    const TDateTime last = fSamples.back().UTCDateTime;
    return GetHistory(last - aHours / 24.0, last);
}

bool TBarometer::GetDeltaSince(double aHours, double& aDelta) const {
    aDelta = 0;
    if (fSamples.size() < 2 || aHours <= 0)
        return false;
    const TBarometerSample& last = fSamples.back();
    // With the newest sample at 12:00 and 3 hours asked, the cutoff is 9:00 and the oldest
    // accepted reference 8:30. Given samples at 8:50 and 9:10, the one at 8:50 is used; if 8:20
    // were the newest before 9:00, there would be no result.
    const TDateTime cutoff = last.UTCDateTime - aHours / 24.0;
    const TDateTime oldest = cutoff - cReferenceToleranceHours / 24.0;
    for (std::size_t i = fSamples.size(); i-- > 0;) {
        const TBarometerSample& s = fSamples[i];
        if (s.UTCDateTime <= cutoff) {
            // The newest sample at least the interval back; one from well before that
            // means the data has a gap there, not that the pressure fell so fast.
            if (s.UTCDateTime < oldest)
                return false;
            aDelta = last.Pressure_hPa - s.Pressure_hPa;
            return true;
        }
    }
    return false;
}

// The threshold itself counts as a change. A missing reference gives btUnknown, not btSteady.
TBarometerTrend TBarometer::GetTrendClass(double aHours, double aThreshold_hPa) const {
    double delta = 0;
    if (aHours <= 0 || aThreshold_hPa <= 0 || !GetDeltaSince(aHours, delta))
        return TBarometerTrend::btUnknown;
    if (delta >= aThreshold_hPa)
        return TBarometerTrend::btRising;
    if (delta <= -aThreshold_hPa)
        return TBarometerTrend::btFalling;
    return TBarometerTrend::btSteady;
}

void TBarometer::SubscribeSampleAdded(const TBarometerSampleAddedEvent& aHandler) {
    AddHandler(fSampleAddedSubs, aHandler);
}

void TBarometer::UnsubscribeSampleAdded(const TBarometerSampleAddedEvent& aHandler) {
    RemoveHandler(fSampleAddedSubs, aHandler);
}

void TBarometer::SubscribeStormWarningChanged(const TStormWarningChangedEvent& aHandler) {
    AddHandler(fStormWarningSubs, aHandler);
}

void TBarometer::UnsubscribeStormWarningChanged(const TStormWarningChangedEvent& aHandler) {
    RemoveHandler(fStormWarningSubs, aHandler);
}

// A retention of zero or less keeps everything. A sample exactly at the cutoff stays, and the
// count stops at the first one young enough, which relies on time order.
void TBarometer::PruneOldSamples(TDateTime aNow) {
    if (fRetentionHours <= 0)
        return;
    const TDateTime cutoff = aNow - fRetentionHours / 24.0;
    std::size_t n = 0;
    while (n < fSamples.size() && fSamples[n].UTCDateTime < cutoff)
        ++n;
    if (n > 0)
        fSamples.erase(fSamples.begin(), fSamples.begin() + static_cast<std::ptrdiff_t>(n));
}

// Judges the samples alone, without regard to the level published before; ApplyStormHysteresis
// adds that. False only when there are no samples.
bool TBarometer::ComputeStormWarningRaw(TDateTime aNow, TStormWarning& W) const {
    if (fSamples.empty())
        return false;
    W = TStormWarning::NoData();
    const TBarometerSample& last = fSamples.back();
    W.Pressure_hPa = last.Pressure_hPa;
    W.UpdatedUtc = last.UTCDateTime;
    double d = 0;
    W.Delta3h_hPa = GetDelta3h(d) ? d : NaN;
    W.Delta6h_hPa = GetDelta6h(d) ? d : NaN;
    W.Rate3h_hPaPerHour = std::isnan(W.Delta3h_hPa) ? NaN : W.Delta3h_hPa / 3.0;
    // Days to seconds: 0.001 day is 86.4 s, still fresh under the default limit of 90 s. A limit
    // of zero or less turns the stale check off.
    W.AgeSec = (aNow - last.UTCDateTime) * 86400.0;
    W.IsStale = fStaleAfterSec > 0 && W.AgeSec > fStaleAfterSec;

    // Score: three terms, the first matching row of each; an unknown input adds nothing.
    const double p = W.Pressure_hPa;
    const double rate = W.Rate3h_hPaPerHour;
    const double d6 = W.Delta6h_hPa;
    int score = 0;
    // In each chain the strictest limit must come first, as the first match wins. Example: 992 hPa
    // gives 25, a rate of -1.6 gives 30 and a 6-hour change of -8.5 gives 10, together 65.
    if (!std::isnan(p))
        score += p < 990 ? 35 : p < 995 ? 25 : p < 1000 ? 15 : 0;
    if (!std::isnan(rate))
        score += rate <= -2.0 ? 45 : rate <= -1.5 ? 30 : rate <= -1.0 ? 20 : rate <= -0.6 ? 10 : 0;
    if (!std::isnan(d6))
        score += d6 <= -12 ? 25 : d6 <= -10 ? 18 : d6 <= -8 ? 10 : 0;
    // The top rows add up to 35 + 45 + 25 = 105, hence the clamp.
    W.Score = std::clamp(score, 0, 100);

    using L = TStormWarningLevel;
    // The score sets the level only while an input is unknown; otherwise the rules below do,
    // strictest first. Without a rate, 985 hPa alone scores 35 and gives swlWatch.
    if (std::isnan(p) || std::isnan(rate)) {
        W.Level = W.Score >= 70   ? L::swlSevere
                  : W.Score >= 45 ? L::swlWarning
                  : W.Score >= 25 ? L::swlWatch
                                  : L::swlNone;
    } else if (p < 990 && rate <= -2.0) {
        W.Level = L::swlSevere;
    } else if ((p < 995 && rate <= -1.5) || (!std::isnan(d6) && d6 <= -10)) {
        // A 6-hour fall of 10 hPa is enough by itself, however high the pressure still is.
        W.Level = L::swlWarning;
    } else if ((p < 1000 && rate <= -1.0) || rate <= -1.5) {
        // Likewise a fast fall alone: 1012 hPa at -1.6 hPa/h gives swlWatch.
        W.Level = L::swlWatch;
    } else {
        W.Level = L::swlNone;
    }

    if (W.Level != L::swlNone) {
        const QString pressure =
            std::isnan(p) ? QStringLiteral("? hPa") : Fixed(p, 0) + QStringLiteral(" hPa");
        const QString rateText =
            std::isnan(rate) ? QStringLiteral("?/h") : SignedRate(rate) + QStringLiteral(" hPa/h");
        W.Reason = pressure + QStringLiteral(", ") + rateText;
    }
    return true;
}

// A higher level passes at once; a lower one must be computed on fStormClearTicks evaluations in a
// row. From swlWarning with two raw results of swlNone, the first keeps swlWarning and the second
// publishes swlNone directly, without a stop at swlWatch. Only Level is held back; the other
// fields come from the new evaluation.
TStormWarning TBarometer::ApplyStormHysteresis(const TStormWarning& aRaw) {
    TStormWarning result = aRaw;
    const auto cur = fStormWarning.Level;
    auto target = aRaw.Level;
    if (aRaw.IsStale && target > cur)
        target = cur; // stale data never raises the level
    if (target > cur) {
        fStormClearCount = 0;
        result.Level = target;
    } else if (target == cur) {
        // One evaluation back at the current level starts the count again.
        fStormClearCount = 0;
        result.Level = cur;
    } else {
        ++fStormClearCount;
        // max() makes a setting of zero or less act as 1, so the level then drops at once.
        if (fStormClearCount < std::max(fStormClearTicks, 1)) {
            result.Level = cur;
        } else {
            fStormClearCount = 0;
            result.Level = target;
        }
    }
    return result;
}

// Keeps small changes quiet: a score moving by up to 4 points or a pressure by about 0.2 hPa is no
// change. A NaN pressure on either side always counts as one.
bool TBarometer::SameStormWarning(const TStormWarning& a, const TStormWarning& b) {
    return a.Level == b.Level && a.IsStale == b.IsStale && std::abs(a.Score - b.Score) < 5 &&
           !std::isnan(a.Pressure_hPa) && !std::isnan(b.Pressure_hPa) &&
           std::fabs(a.Pressure_hPa - b.Pressure_hPa) <= 0.2;
}

void TBarometer::UpdateStormWarning(TDateTime aNow) {
    const TStormWarning old = fStormWarning;
    TStormWarning raw;
    if (!ComputeStormWarningRaw(aNow, raw))
        raw = TStormWarning::NoData();
    // Stored before the notification, so a handler that reads StormWarning() gets the new value.
    fStormWarning = ApplyStormHysteresis(raw);
    if (!SameStormWarning(old, fStormWarning))
        NotifyStormWarningChanged(fStormWarning);
}

void TBarometer::NotifySampleAdded(const TBarometerSample& aSample) {
    // Works on a copy, so a handler may subscribe or unsubscribe during its call without upsetting
    // the loop. One removed during the round is still called in it.
    const std::vector<TBarometerSampleAddedEvent> snapshot = fSampleAddedSubs;
    for (const auto& h : snapshot)
        if (!h.IsEmpty())
            h.Call(this, aSample);
}

void TBarometer::NotifyStormWarningChanged(const TStormWarning& aWarning) {
    const std::vector<TStormWarningChangedEvent> snapshot = fStormWarningSubs;
    for (const auto& h : snapshot)
        if (!h.IsEmpty())
            h.Call(this, aWarning);
    if (OnStormWarningChanged)
        OnStormWarningChanged(this, aWarning);
}
