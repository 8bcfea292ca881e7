#pragma once

// What the instrument panels compute from the fixes without a display: the 15-minute
// average speed over ground, the speed arrival times are based on, and the duration text
// of a time to go.

#include "uDateTime.h"

#include <QString>

#include <deque>

// A time-weighted average of the speeds over ground of the last 15 minutes. Each speed
// weighs with the time since the fix before it; a fix below 0.5 knots adds neither speed
// nor time, and a step back in time or a gap of more than 15 minutes starts afresh.
class TSpeedAverager {
public:
    struct TSample {
        TDateTime DateTime = 0; // the fix that ends the interval
        double Speed = 0;       // knots
        double Seconds = 0;     // length of the interval
    };

    static constexpr double cWindow = 15.0 / 1440.0; // days
    static constexpr double cMinSpeed = 0.5;         // knots

    TSpeedAverager() = default;

    void Clear();
    void Add(TDateTime aDateTime, double aSpeed);
    // Knots; 0 without samples.
    double Average() const;
    const std::deque<TSample>& Samples() const { return fSamples; }

private:
    std::deque<TSample> fSamples;
    TDateTime fLastDateTime = 0; // 0: no previous fix
    double fSumSpeedSeconds = 0;
    double fSumSeconds = 0;
};

// The speed for arrival times: the own ship's nominal speed when the track settings ask for
// it, else aAverageSpeed. Without a settings tree: aAverageSpeed.
double ETASpeedFor(double aAverageSpeed);

// "-", "%d min", "%d uur %d min", "1 dag %d uur" or "%d dagen %d uur" in the current
// language.
QString HoursToDurationStr(double aHours);
