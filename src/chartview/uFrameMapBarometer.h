#pragma once

// The barometer on the chart: the small instrument in the bottom control strip, which shows
// itself with the first pressure sample and turns red while the weather station's device is
// gone, and the floating "Barometer" window with the dial that a click on it opens. Made with
// the chart's context and the strip it stands in; the frame makes one, calls Initialize once
// the own ship exists and Place on every layout of the strip.
//
// Contract:
// - Both instruments read the own ship's barometer model; they let go of it when the chart
//   view closes (a close hook), before the own ship is freed.
// - One barometer window at most: a second click brings the open one back. Opened for the
//   first time (no stored place), it stands where it covers none of the chart's controls.
// - Main thread only.

#include "uMapContext.h"

#include <functional>
#include <memory>

class QWidget;
class TBarometerInstrumentMini;
class TFrameFloat_Barometer;
class TRWOShip;

class TFrameMapBarometer {
public:
    static constexpr int cWidth = 140;
    static constexpr int cHeight = 34;

    TFrameMapBarometer(TMapContext aContext, QWidget* aStrip);
    ~TFrameMapBarometer();
    TFrameMapBarometer(const TFrameMapBarometer&) = delete;
    TFrameMapBarometer& operator=(const TFrameMapBarometer&) = delete;

    // Binds the instrument to the own ship's barometer (hidden until the first sample).
    void Initialize();
    // At the place the strip's layout gives it: its left edge at aX, its bottom at aBottom.
    void Place(int aX, int aBottom);
    // The frame's barometer warning changed (a weather station went, or samples came back).
    void SetWarning(bool aOn);
    // Opens the barometer window, or brings the open one back.
    void StartBarometer();
    void Instrument_BarometerClick() { StartBarometer(); }
    // Both instruments let go of the model.
    void Release();

    TBarometerInstrumentMini* Instrument_Barometer = nullptr;
    // The instrument was shown or hidden: the strip it stands in is laid out again.
    std::function<void()> OnShownChanged;
    TFrameFloat_Barometer* Window() const;

private:
    void RegisterWindow();

    TMapContext fContext;
    std::shared_ptr<TRWOShip> fShip; // held while the instruments read its barometer
};
