#pragma once

// The small barometer in the chart's control bar: the latest pressure ("1013.2 hPa"), the
// 3-hour trend arrow (↑ → ↓ from ±2 hPa) and a sparkline of the last 6 hours, on a rounded
// card in one of three colour schemes. The chart view switches on the warning scheme (red)
// while the weather station's device is gone; the scheme before it comes back afterwards.
//
// Contract:
// - It polls its model every RefreshInterval ms (5 s); it does not subscribe, so the model may
//   go first only if SetBarometer(nullptr) is called before.
// - With HideWhenNoData set it stays hidden until the model has a sample (shown at the next
//   tick). Without a model it is hidden.
// - Main thread only.

#include "uBarometer.h"

#include <QColor>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

class QLabel;

enum class TColorScheme : std::uint8_t { csNone, csBlue, csWhite, csWarning };

class TBarometerInstrumentMini : public QWidget {
public:
    static constexpr int cDefaultRefreshMs = 5000;

    explicit TBarometerInstrumentMini(QWidget* aOwner = nullptr);

    TBarometer* Barometer() const { return fBarometer; }
    void SetBarometer(TBarometer* aBarometer);
    bool HideWhenNoData() const { return fHideWhenNoData; }
    void SetHideWhenNoData(bool aValue);
    float RefreshInterval() const { return fRefreshInterval; }
    void SetRefreshInterval(float aMs);
    TColorScheme ColorScheme() const { return fColorScheme; }
    void SetColorScheme(TColorScheme aValue);
    bool GetWarning() const { return fColorScheme == TColorScheme::csWarning; }
    void SetWarning(bool aOn);
    void Clear();
    // The timer's work: reads the model and shows it.
    void TimerTick() { UpdateUI(); }
    void UpdateUI();
    bool TimerActive() const { return fTimer.isActive(); }
    int TimerInterval() const { return fTimer.interval(); }

    QString PressureText() const;
    QString TrendText() const;
    const QPainterPath& GraphPath() const { return fGraphPath; }
    QRect GraphRect() const;
    QColor FillColor() const { return fFill; }
    QColor StrokeColor() const { return fStroke; }
    QColor TextColor() const { return fText; }

    std::function<void()> OnClick;
    // After UpdateUI showed or hid the instrument.
    std::function<void()> OnShownChanged;

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    class TSparkline;
    void UpdateGraph();
    void ShowData();
    void Relayout();

    TBarometer* fBarometer = nullptr;
    QTimer fTimer;
    QLabel* fLabelPressure = nullptr;
    QLabel* fLabelTrend = nullptr;
    TSparkline* fGraph = nullptr;
    QPainterPath fGraphPath;
    bool fHideWhenNoData = false;
    float fRefreshInterval = cDefaultRefreshMs;
    TColorScheme fColorScheme = TColorScheme::csBlue;
    TColorScheme fOldScheme = TColorScheme::csNone;
    QColor fFill;
    QColor fStroke;
    QColor fText;
};
