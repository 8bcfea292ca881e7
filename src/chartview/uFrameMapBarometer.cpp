/*
 * Feeds the own ship's barometer to a small instrument in the control strip and to a dial in a
 * floating window that a click opens. Both instruments hold a bare pointer to a model inside the
 * ship, so fShip keeps the ship alive from Initialize or StartBarometer until Release. Release
 * runs from the close hook and again from the destructor, and clears both pointers before it gives
 * up the ship.
 */
#include "uFrameMapBarometer.h"

#include "uBarometerDial.h"
#include "uFloatingFrames.h"
#include "uFrameFloat_Barometer.h"
#include "uMiniInstrument_Barometer.h"
#include "uRWO_Ship.h"

TFrameMapBarometer::TFrameMapBarometer(TMapContext aContext, QWidget* aStrip)
    : fContext(std::move(aContext)) {
    Instrument_Barometer = new TBarometerInstrumentMini(aStrip);
    Instrument_Barometer->setObjectName(QStringLiteral("Instrument_Barometer"));
    Instrument_Barometer->resize(cWidth, cHeight);
    Instrument_Barometer->SetColorScheme(TColorScheme::csWhite);
    Instrument_Barometer->OnClick = [this] { Instrument_BarometerClick(); };
    Instrument_Barometer->hide();
    // Showing or hiding it changes the strip's mouse mask: the strip is laid out again.
    Instrument_Barometer->OnShownChanged = [this] {
        if (OnShownChanged)
            OnShownChanged();
    };
    RegisterWindow();
    TMapCloseHook hook;
    hook.Name = QStringLiteral("Barometer");
    hook.CleanUp = [this] { Release(); };
    // Without an AddCloseHook, Release runs from the destructor alone.
    if (fContext.AddCloseHook)
        fContext.AddCloseHook(std::move(hook));
}

TFrameMapBarometer::~TFrameMapBarometer() {
    Release();
    // Replaces the window's registration with an empty one, undoing RegisterWindow.
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_Barometer), {});
}

void TFrameMapBarometer::RegisterWindow() {
    TFloatFrameClass window;
    window.NamePrefix = QStringLiteral("FrameFloat_Barometer_%s");
    window.CanMove = true;
    window.CanResize = false;
    window.CanMinimize = false;
    window.AutoClose = false;
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_Barometer), window);
}

void TFrameMapBarometer::Initialize() {
    // Without an own ship the instrument stays unbound; StartBarometer can still pick the ship up
    // later, for the window.
    if (!RWOShip)
        return;
    fShip = RWOShip;
    Instrument_Barometer->SetBarometer(&fShip->Barometer());
    Instrument_Barometer->SetHideWhenNoData(true);
}

void TFrameMapBarometer::Release() {
    if (Instrument_Barometer)
        Instrument_Barometer->SetBarometer(nullptr);
    if (TFrameFloat_Barometer* window = Window(); window && window->BarometerDial)
        window->BarometerDial->SetBarometer(nullptr);
    // Must come last: this may be the final reference to the ship, and the model both instruments
    // pointed to is part of it.
    fShip.reset();
}

TFrameFloat_Barometer* TFrameMapBarometer::Window() const {
    return fContext.FloatingFrames.InstanceOf<TFrameFloat_Barometer>();
}

void TFrameMapBarometer::Place(int aX, int aBottom) {
    // Qt places a widget by its top, so the height is subtracted: with aBottom 100 and a height of
    // 34 the top is at 66.
    if (Instrument_Barometer)
        Instrument_Barometer->move(aX, aBottom - Instrument_Barometer->height());
}

void TFrameMapBarometer::SetWarning(bool aOn) {
    if (Instrument_Barometer)
        Instrument_Barometer->SetWarning(aOn);
}

void TFrameMapBarometer::StartBarometer() {
    auto* window = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_Barometer>();
    if (!window)
        return;
    window->resize(static_cast<int>(window->MinWidth()), static_cast<int>(window->MinHeight()));
    // Covers a window opened before Initialize found a ship. With no ship at all the dial gets
    // null.
    if (!fShip && RWOShip)
        fShip = RWOShip;
    window->BarometerDial->SetBarometer(fShip ? &fShip->Barometer() : nullptr);
    // Its first place is the default corner or the nearest place from there that covers none
    // of the chart's controls; a place the user gave it is kept.
    fContext.FloatingFrames.PositionFloatFrame(window);
    window->show();
    window->raise();
}
