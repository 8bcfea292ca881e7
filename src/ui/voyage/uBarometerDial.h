#pragma once

// A round barometer drawn by itself: a dark face with five weather zones and their symbols, a
// 270° scale (960 to 1060 hPa by default, 1010 at the top) with ticks and labels, a needle that
// eases towards the pressure, dots for today's lowest and highest pressure, the number, and a
// trend panel with the 6-hour history, LIVE / STALE / NO DATA, the storm-warning dot and the
// 3-hour and 6-hour trends.
//
// Contract:
// - Bound to one barometer model: it follows the model's sample and storm-warning
//   notifications and eases the needle on a 100 ms timer; it unsubscribes when rebound and
//   when destroyed, so the model may outlive it.
// - The face, zones, symbols, ticks and labels are drawn once into a cached image at twice
//   the screen resolution; a paint stretches that image and draws only the moving parts.
// - The derived values (3 h and 6 h changes, the 6-hour history, today's lowest and highest
//   pressure since local midnight) are re-read at most once a minute of sample time.
// - A pressure outside the scale puts the needle at its nearest end; the number tells the
//   true value. NaN hides needle and number. Main thread only.

#include "uBarometer.h"
#include "uBarometerTexts.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QPainter;

enum class TBarometerScaleMode : std::uint8_t { sdAuto, sdFixed, sdCustom };
enum class TTrendDisplayMode : std::uint8_t { tdmRateOnly, tdmDeltaOnly, tdmDeltaAndRate };

struct TBarometerZoneRange {
    QString Name;
    double FromHpa = 0;
    double ToHpa = 0;
    QRgb Color = 0;
};

struct TBarometerTickConfig {
    double MajorStepHpa = 5;
    double MinorStepHpa = 1;
    double LabelStepHpa = 10;
};

struct TBarometerHistoryPoint {
    TDateTime TimeUtc = 0;
    double Pressure = 0;
};

// Fractions of the dial's radius.
struct TBarometerLayout {
    float CenterValueRadius = 0.4f;
    float LabelRadius = 0.6f;
    float TickOuterRadius = 0.8f;
    float TickInnerMajorRadius = 0.7f;
    float TickInnerMinorRadius = 0.75f;
    float ZoneOuterRadius = 0.88f;
    float ZoneInnerRadius = 0.84f;
    float IconRadius = 0.94f;
    float IconSizeFactor = 0.09f;
    float MarkerRadius = 0.92f;
};

class TBarometerDial : public QWidget {
public:
    static constexpr int cTimerMs = 100;
    static constexpr double cDerivedEverySec = 60;
    static constexpr int cZoneCount = 5;
    enum TZoneSlot { zsStorm, zsRain, zsChange, zsFair, zsVeryDry };

    explicit TBarometerDial(QWidget* aOwner = nullptr);
    ~TBarometerDial() override;

    TBarometer* Barometer() const { return fBarometer; }
    void SetBarometer(TBarometer* aBarometer);

    double Pressure() const { return fPressure; }
    void SetPressure(double aValue);
    double RenderedPressure() const { return fRenderedPressure; }
    double Trend3hDelta() const { return fTrend3hDelta; }
    void SetTrend3hDelta(double aValue);
    double Trend6hDelta() const { return fTrend6hDelta; }
    void SetTrend6hDelta(double aValue);
    double TodayMin() const { return fTodayMin; }
    double TodayMax() const { return fTodayMax; }
    void SetTodayMin(double aValue);
    void SetTodayMax(double aValue);
    const std::vector<TBarometerHistoryPoint>& History() const { return fHistory; }
    void SetHistory(const std::vector<TBarometerHistoryPoint>& aValue);

    TBarometerScaleMode ScaleMode() const { return fScaleMode; }
    void SetScaleMode(TBarometerScaleMode aValue);
    double FixedMin() const { return fFixedMin; }
    double FixedMax() const { return fFixedMax; }
    void SetFixedMin(double aValue);
    void SetFixedMax(double aValue);
    float StartAngleDeg() const { return fStartAngleDeg; }
    float EndAngleDeg() const { return fEndAngleDeg; }
    void SetStartAngleDeg(float aValue);
    void SetEndAngleDeg(float aValue);
    bool AnimateChanges() const { return fAnimateChanges; }
    void SetAnimateChanges(bool aValue) { fAnimateChanges = aValue; }
    float AnimationDuration() const { return fAnimationDuration; }
    void SetAnimationDuration(float aValue) { fAnimationDuration = aValue; }

    const std::vector<TBarometerZoneRange>& Zones() const { return fZones; }
    void SetZones(const std::vector<TBarometerZoneRange>& aValue);
    const TBarometerTickConfig& Ticks() const { return fTicks; }
    void SetTicks(const TBarometerTickConfig& aValue);
    QString ZoneText(TZoneSlot aSlot) const { return fZoneTexts[aSlot]; }
    void SetZoneText(TZoneSlot aSlot, const QString& aValue);
    QString ZoneGlyph(TZoneSlot aSlot) const { return fZoneGlyphs[aSlot]; }
    void SetZoneGlyph(TZoneSlot aSlot, const QString& aValue) { fZoneGlyphs[aSlot] = aValue; }
    const QImage& ZoneIcon(TZoneSlot aSlot) const { return fZoneIcons[aSlot]; }
    void SetZoneIcon(TZoneSlot aSlot, const QImage& aValue);

    bool ShowZones() const { return fShowZones; }
    void SetShowZones(bool aValue);
    bool ShowMinorTicks() const { return fShowMinorTicks; }
    void SetShowMinorTicks(bool aValue);
    bool ShowZoneGlyphs() const { return fShowZoneGlyphs; }
    void SetShowZoneGlyphs(bool aValue);
    bool ShowTodayMarkers() const { return fShowTodayMarkers; }
    void SetShowTodayMarkers(bool aValue);
    bool ShowDataStatus() const { return fShowDataStatus; }
    void SetShowDataStatus(bool aValue);
    bool ShowTrendArrow() const { return fShowTrendArrow; }
    void SetShowTrendArrow(bool aValue);
    bool ShowTrendRate() const { return fShowTrendRate; }
    void SetShowTrendRate(bool aValue);
    TTrendDisplayMode TrendDisplayMode() const { return fTrendDisplayMode; }
    void SetTrendDisplayMode(TTrendDisplayMode aValue);
    double StaleAfterSeconds() const { return fStaleAfterSec; }
    void SetStaleAfterSeconds(double aValue);
    bool NeedleEasingEnabled() const { return fNeedleEasingEnabled; }
    void SetNeedleEasingEnabled(bool aValue) { fNeedleEasingEnabled = aValue; }
    float NeedleFollowSpeed() const { return fNeedleFollowSpeed; }
    void SetNeedleFollowSpeed(float aValue) { fNeedleFollowSpeed = aValue; }

    TBarometerDataStatus DataStatus() const { return fDataStatus; }
    double SampleAgeSec() const { return fSampleAgeSec; }
    QString DataStatusText() const;
    const TStormWarning& StormWarning() const { return fStormWarning; }
    // The computer's clock in UTC; a test may put its own clock in.
    TDateTime NowUtc() const;
    std::function<TDateTime()> NowUtcSource;

    // Hooks for a host, called on the widget's own painter.
    std::function<void(QPainter&)> OnDrawBackground;
    std::function<void(QPainter&)> OnDrawOverlay;

    // Geometry at the present size (widget coordinates).
    QPointF Center() const { return QRectF(0, 0, width(), height()).center(); }
    double Radius() const { return std::min(width(), height()) * 0.9 * 0.5; }
    double PressureToAngle(double aPressure) const;
    QPointF AngleToPoint(double aAngleDeg, double aRadius) const;
    double ClampPressure(double aPressure) const;
    QRectF TrendPanelRect() const;
    QRectF GraphRect() const;
    // The box of the legend of today's markers, below the trend panel's middle.
    QRectF LegendRect() const;

    // The legend of today's markers: "Min vandaag" and "Max vandaag", each behind a dot in its
    // marker's colour, side by side in LegendRect. The dial's own painting leaves it out; a
    // subclass or a host that wants it draws it on its painter over the dial.
    virtual void DoDrawLegend(QPainter& aCanvas);

    // Re-reads the data status, eases the needle one step and repaints (the timer's work).
    void TimerTick();
    bool TimerActive() const { return fTimer.isActive(); }
    // Resets range, angles, zones, ticks and layout to the standard look.
    void UseStitchDefaults();
    // The cached background, for a look at it (empty until the first paint).
    const QImage& StaticBackground() const { return fStaticBgBmp; }
    // Renders the background image again now (what a change of size or zones does).
    void RenderStaticBackground();

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    void UpdateGeometry();
    void UpdateEffectiveScale();
    void InvalidateStaticBg();
    void EnsureStaticBgCache();
    void DrawBackgroundTo(QPainter& aCanvas);
    void DrawZoneArcTo(QPainter& aCanvas, double aFrom, double aTo, QRgb aColor);
    void DrawZoneMarkersTo(QPainter& aCanvas);
    void DrawTicksTo(QPainter& aCanvas);
    void DrawNeedles(QPainter& aCanvas);
    void DrawMarkers(QPainter& aCanvas);
    void DrawOverlay(QPainter& aCanvas);

    void RefreshFromBarometer();
    void RefreshDerivedFromBarometer();
    void RefreshToday();
    void UpdateDataStatus();
    void DoSampleAdded(TObject* aSender, const TBarometerSample& aSample);
    void DoStormWarningChanged(TObject* aSender, const TStormWarning& aWarning);
    void Subscribe();
    void Unsubscribe();

    TBarometer* fBarometer = nullptr;
    QTimer fTimer;
    QImage fStaticBgBmp;
    bool fStaticBgDirty = true;
    QSizeF fStaticBgSizeDip;
    double fStaticBgAbsScale = 0;
    int fStaticBgWpx = 0;
    int fStaticBgHpx = 0;
    double fPressure = 1013;
    double fTodayMin = 1013;
    double fTodayMax = 1013;
    TDateTime fTodayStartUtc = 0; // local midnight of the day today's values belong to
    TBarometerScaleMode fScaleMode = TBarometerScaleMode::sdFixed;
    double fFixedMin = 960;
    double fFixedMax = 1060;
    bool fShowZones = true;
    bool fShowMinorTicks = true;
    bool fShowZoneGlyphs = true;
    bool fShowTodayMarkers = true;
    TBarometerLayout fLayout;
    float fStartAngleDeg = 225;
    float fEndAngleDeg = 495;
    bool fAnimateChanges = true;
    float fAnimationDuration = 0.3f;
    double fRenderedPressure = 1013;
    std::vector<TBarometerZoneRange> fZones;
    TBarometerTickConfig fTicks;
    QPointF fCenter;
    double fRadius = 0;
    double fEffMin = 960;
    double fEffMax = 1060;
    std::array<QString, cZoneCount> fZoneTexts;
    std::array<QImage, cZoneCount> fZoneIcons;
    std::array<QString, cZoneCount> fZoneGlyphs;
    std::vector<TBarometerHistoryPoint> fHistory;
    double fTrend3hDelta;
    double fTrend6hDelta;
    TDateTime fLastDerivedUtc = 0;
    TBarometerDataStatus fDataStatus = TBarometerDataStatus::bdsNoData;
    TDateTime fLastSampleUtc = 0;
    double fSampleAgeSec;
    double fStaleAfterSec = 90;
    bool fShowDataStatus = true;
    bool fShowTrendArrow = true;
    bool fShowTrendRate = true;
    TTrendDisplayMode fTrendDisplayMode = TTrendDisplayMode::tdmRateOnly;
    bool fNeedleEasingEnabled = true;
    float fNeedleFollowSpeed = 10;
    TStormWarning fStormWarning;
    bool fDestroying = false;
};

// A colour with its red, green and blue multiplied by aFactor (limited to 0..255); alpha kept.
QRgb AdjustColorBrightness(QRgb aColor, double aFactor);
