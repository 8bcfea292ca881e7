#pragma once

// The track settings page: how tracks look on the chart (line and outline colour and
// thickness, with a preview; the outline never takes more than what leaves a visible line),
// the safety distance around a waypoint, and how often a recording keeps a position. Every
// change goes straight into the settings group.

#include "uFrameSettings_customscrollbox.h"

class QComboBox;
class QLabel;
class QSlider;
class QSpinBox;
class TRoutePreview;
class TTrackSettings;

class TFrameSettings_TrackSettings : public TFrameSettings_CustomScrollbox {
public:
    explicit TFrameSettings_TrackSettings(QWidget* aOwner = nullptr);
    ~TFrameSettings_TrackSettings() override;

    static TFrameSettings_TrackSettings* Edit(QWidget* aOwner, TTrackSettings* aTrackSettings);
    // Registers Edit as the page of the track settings.
    static void Register();

    TTrackSettings* TrackSettings() const { return fTrackSettings; }
    void SetTrackSettings(TTrackSettings* aValue);

    void Display() override;
    void UpdatePreviewTrack();
    // The largest outline for a line aLineThickness thick: what leaves at least one pixel of
    // line between the two outlines (line 1 or 2: 0; 3 or 4: 1; 10: 4).
    static int StrokeThicknessMax(int aLineThickness);
    void AdjustStrokeThicknessMax(int aLineThickness);
    QString GetRadiusAsString() const;

    void cpFillColorColorSelected();
    void cpStrokeColorColorSelected();
    void editLineThicknessChange();
    void editStrokeThicknessChange();
    void tbWptCircleRadiusChange();
    void editRecordingIntervalChange();

    QLabel* lblTrackAppearance = nullptr;
    TRoutePreview* rectPreview = nullptr;
    QLabel* lblFillColor = nullptr;
    QComboBox* cpFillColor = nullptr;
    QLabel* lblStrokeColor = nullptr;
    QComboBox* cpStrokeColor = nullptr;
    QLabel* lblLineThickness = nullptr;
    QSpinBox* editLineThickness = nullptr;
    QLabel* lblStrokeThickness = nullptr;
    QSpinBox* editStrokeThickness = nullptr;
    QLabel* lblStrokeMax = nullptr;
    QLabel* lblWptCircle = nullptr;
    QLabel* lblWptCircleRadius = nullptr;
    QSlider* tbWptCircleRadius = nullptr;
    QLabel* lblRadius = nullptr;
    QLabel* lblRecording = nullptr;
    QLabel* lblRecordingInterval = nullptr;
    QSpinBox* editRecordingInterval = nullptr;

protected:
    void TranslateDesignTexts() override;

private:
    void ColorSelected(QComboBox* aPicker);

    TTrackSettings* fTrackSettings = nullptr; // not owned
};
