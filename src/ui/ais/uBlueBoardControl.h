#pragma once

// The inland-waterway blue board: the square blue sign with a white light on top that a
// vessel shows to ask for a starboard-to-starboard passing. While the board is active its light
// flashes, changing once a second; an inactive board is drawn grey. The board is a square of
// the control's width at its bottom, the light a circle centred on the top edge.
// Main thread only.

#include <QTimer>
#include <QWidget>

#include <cstdint>

using TAlphaColor = std::uint32_t; // #AARRGGBB

class TBlueBoardControl : public QWidget {
public:
    explicit TBlueBoardControl(QWidget* AOwner = nullptr);
    ~TBlueBoardControl() override;

    TAlphaColor BorderColor() const { return fBorderColor; }
    void SetBorderColor(TAlphaColor aValue);
    float CornerRadius() const { return fCornerRadius; }
    void SetCornerRadius(float aValue);
    TAlphaColor FillColor() const { return fFillColor; }
    void SetFillColor(TAlphaColor aValue);
    TAlphaColor InactiveFillColor() const { return fInactiveFillColor; }
    void SetInactiveFillColor(TAlphaColor aValue);
    TAlphaColor LightColor() const { return fLightColor; }
    void SetLightColor(TAlphaColor aValue);
    float LightRadius() const { return fLightRadius; }
    void SetLightRadius(float aValue);
    // Switching the board on or off switches the flashing of its light with it.
    bool BoardActive() const { return fBoardActive; }
    void SetBoardActive(bool aValue);
    bool LightVisible() const { return fLightVisible; }
    void SetLightVisible(bool aValue);
    bool LightFlashing() const { return fLightFlashing; }
    void SetLightFlashing(bool aValue);

    // Whether the light is in its lit half of the flash.
    bool FlashState() const { return FFlashState; }
    // One flash tick: the timer's handler.
    void FlashTimerTick();
    bool FlashTimerActive() const { return FFlashTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    TAlphaColor fBorderColor = 0xFFFFFFFF;
    float fCornerRadius = 4;
    TAlphaColor fFillColor = 0xFF003399;
    TAlphaColor fInactiveFillColor = 0xFF808080;
    TAlphaColor fLightColor = 0xFFFFFFFF;
    float fLightRadius = 5;
    bool fBoardActive = true;
    bool fLightVisible = true;
    bool fLightFlashing = false;
    QTimer FFlashTimer;
    bool FFlashState = true;
};
