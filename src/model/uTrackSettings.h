/*
 * Keeps the drawing and recording choices for tracks in memory and hands them out through plain
 * getters. Each setter passes its field, the new value and that setting's own property id to the
 * inherited SetValue, so a new setting needs an id too. The three overrides move the whole group
 * between these fields and the ini section.
 */
#pragma once

#include "uSettingsObject.h"

#include <cstdint>

// Where arrival times take their speed from.
enum class TETASpeedSource { esAverage, esNominal };

// How tracks are drawn and recorded (section "tracksettings").
class TTrackSettings : public TSettingsObject {
public:
    using TSettingsObject::TSettingsObject;

    std::uint32_t TrackFillColor() const { return fTrackFillColor; }
    int TrackStrokeThickness() const { return fTrackStrokeThickness; }
    std::uint32_t TrackStrokeColor() const { return fTrackStrokeColor; }
    int WptCircleRadius() const { return fWptCircleRadius; }
    int TrackThickness() const { return fTrackThickness; }
    int RecordingIntervalMinutes() const { return fRecordingIntervalMinutes; }
    TETASpeedSource ETASpeedSource() const { return fETASpeedSource; }

    void SetTrackFillColor(std::uint32_t aValue) {
        SetValue(fTrackFillColor, aValue, TPropID::pidTrackSettings_FillColor);
    }
    void SetTrackStrokeThickness(int aValue) {
        SetValue(fTrackStrokeThickness, aValue, TPropID::pidTrackSettings_StrokeThickness);
    }
    void SetTrackStrokeColor(std::uint32_t aValue) {
        SetValue(fTrackStrokeColor, aValue, TPropID::pidTrackSettings_StrokeColor);
    }
    void SetTrackThickness(int aValue) {
        SetValue(fTrackThickness, aValue, TPropID::pidTrackSettings_Thickness);
    }
    void SetWptCircleRadius(int aValue) {
        SetValue(fWptCircleRadius, aValue, TPropID::pidTrackSettings_WptCircleRadius);
    }
    void SetRecordingIntervalMinutes(int aValue) {
        SetValue(fRecordingIntervalMinutes, aValue, TPropID::pidTrackSettings_RecordingInterval);
    }
    // The choice is stored in the ini file by its number, so the order of TETASpeedSource must
    // stay: esAverage is 0, esNominal is 1.
    void SetETASpeedSource(TETASpeedSource aValue) {
        SetValue(fETASpeedSource, aValue, TPropID::pidTrackSettings_ETASpeedSource);
    }

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    // These starting values hold while there is no ini file to load. _LoadProperties repeats the
    // same numbers as its fallbacks, so change both together.
    std::uint32_t fTrackFillColor = 0x640061AA;
    int fTrackStrokeThickness = 1;
    std::uint32_t fTrackStrokeColor = 0xB00061AA;
    int fWptCircleRadius = 250;
    int fTrackThickness = 4;
    int fRecordingIntervalMinutes = 1;
    TETASpeedSource fETASpeedSource = TETASpeedSource::esAverage;
};
