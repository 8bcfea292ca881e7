#pragma once

// The anchor watch: a floating window that guards the ship at anchor. It keeps the anchor
// position, shows the distance from it, plots the ship and a trail of earlier positions (echo
// dots) on a monitor whose rim is the allowed radius, and raises two alarms: the ship is
// outside the circle, and no position arrived within the time-out. The watch settings are the
// ship settings' (section "ship"); the chart view owns the window and its circle on the chart.
//
// Contract:
// - A fix whose distance from the anchor (whole metres) equals the radius is inside.
// - One alert per kind; raising it again counts up. The first raise logs; the sound follows
//   the permissions (drift: sound switch and once per stay outside; no position: always, once
//   per missing stretch). The visual alarm always shows; when no sound file can play, the
//   system beep sounds.
// - Positions are doubles throughout: at 1.25 m dot spacing no rounding may move the ship.
// - The strip takes turns through the alerts every 2 s, whatever the fixes do; the running time
//   moves on every second, also while no fix arrives.
// - Main thread only; the timers are UI timers.

#include "uDateTime.h"
#include "uFrameFloatCustom.h"

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QSlider;
class QCheckBox;
class QSpinBox;
class QPushButton;
class QTabWidget;
class TFMXLEDIndicator;
class TFMXMaritimeLabel;
class TMyShip;

enum class TAlertType { atNone, atAnchorDrift, atNoPosition };

struct TAlert {
    TAlertType fAlertType = TAlertType::atNone;
    QString fMsg;
    TDateTime fDateTime = 0;
    int fCount = 1;
    bool IsNew() const { return fCount == 1; }
};

struct TEchoDot {
    double fLat = 0;
    double fLng = 0;
    TDateTime fDateTime = 0;
};

// The echo-dot trail, oldest first. The newest dot keeps its position for the spacing test
// even after it has left the queue.
class TEchoDots {
public:
    static constexpr int GetLimit() { return 10; }
    // True when no dot was added yet, or the position lies more than aMtr whole metres from
    // the newest dot.
    bool CanAdd(double aLat, double aLng, int aMtr) const;
    const TEchoDot& Add(double aLat, double aLng);
    void DeleteOldest();
    void DeleteAll();
    int Count() const { return static_cast<int>(fDots.size()); }
    const std::deque<TEchoDot>& Dots() const { return fDots; }

private:
    std::deque<TEchoDot> fDots;
    std::optional<TEchoDot> fNewestDot;
};

// Where a position falls in a monitor of aWidth x aHeight pixels whose rim is aRadiusMtr
// around the anchor: north up, positions outside drawn outside the rim.
QPointF AnchorMonitorPoint(double aLat, double aLng, double aAnchorLat, double aAnchorLng, int aRadiusMtr,
                           double aWidth, double aHeight);

// The round monitor: a green ring (the allowed radius) with the anchor in the centre, the echo
// dots and the ship (a hull on the big monitor, a blue dot on the mini one).
class TAnchorMonitor : public QWidget {
public:
    TAnchorMonitor(QWidget* aParent, bool aMini) : QWidget(aParent), fMini(aMini) {}
    std::vector<QPointF> Dots;
    std::optional<QPointF> Ship;

protected:
    void paintEvent(QPaintEvent* aEvent) override;

private:
    bool fMini;
};

using TUpdateRadiusEvent = std::function<void(TObject* Sender, int aRadius)>;
using TAnchorWatchAlertEvent = std::function<void(TObject* Sender, bool aState)>;

class TFrameFloat_AnchorWatch : public TFrameFloatCustom {
public:
    TFrameFloat_AnchorWatch(QWidget* aOwner, const QString& aName, const QString& aIniFilename);
    ~TFrameFloat_AnchorWatch() override;

    bool MultipleInstancesAllowed() const override { return false; }
    void SetDefaultDimensions() override;
    void SetMinimized() override;
    void SetMaximized() override;
    void UpdateLanguage() override;
    void UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) override;

    TMyShip* MyShip() const { return fMyShip; }
    void SetMyShip(TMyShip* aValue);
    void Display();
    void Start(TDateTime aDateTime, double aLat, double aLng);
    void Update(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse, double Heading);
    void Stop();
    // The "Stop" button: dismisses the alert shown.
    void StopAlert();
    // The no-position timer's tick.
    void DoTimeout();
    // The rotator's tick: the next alert's text.
    void RotateAlert();
    // The radius slider: while dragged, and once released.
    void RadiusTracking(int aValue);
    void RadiusChanged(int aValue);
    // "Klaar met instellingen".
    void SettingsDone();

    const std::vector<TAlert>& Alerts() const { return fAlertQueue; }
    const TAlert* CurrentAlert() const;
    const TEchoDots& EchoDots() const { return fEchoDots; }
    double AnchorLat() const { return fAnchorLat; }
    double AnchorLng() const { return fAnchorLng; }
    QTimer& TimeoutTimer() { return timerTimeout; }
    QTimer& RotatorTimer() { return timerAlertRotator; }
    // How often the alarm was started (played or beeped) since the window was made.
    int AlarmSoundCount() const { return fAlarmSoundCount; }

    TUpdateRadiusEvent OnUpdateRadius;
    TAnchorWatchAlertEvent OnAlert;

    // Controls a user sees.
    TFMXLEDIndicator* LED = nullptr;
    QLabel* lblDistanceValue = nullptr;
    QLabel* lblDIstanceMeterValue = nullptr;
    QLabel* lblActivationValue = nullptr;
    QLabel* lblTimePassedValue = nullptr;
    TFMXMaritimeLabel* lblPosition_LatValue = nullptr;
    TFMXMaritimeLabel* lblPosition_LngValue = nullptr;
    QSlider* tbRadius = nullptr;
    QTabWidget* tcMonitor = nullptr;
    TAnchorMonitor* circleMonitor = nullptr;
    TAnchorMonitor* circleMonitorMini = nullptr;
    QLabel* lblMonitorRadius = nullptr;
    QLabel* lblMonitorMiniWarning = nullptr;
    QCheckBox* swEchoDots = nullptr;
    QCheckBox* swTimeOut = nullptr;
    QSpinBox* sbTimeout = nullptr;
    QCheckBox* swSoundAlert = nullptr;
    QFrame* rectWarning = nullptr;
    QLabel* lblWarning = nullptr;
    QPushButton* btnStopAlert = nullptr;

private:
    TAlert& GetAlert(TAlertType aType, const QString& aMsg);
    void Alert(TAlertType aType, const QString& aMsg);
    void ShowAlert(int aIndex);
    void ShowCurrentText();
    void PlotShip(double aLat, double aLng);
    void ShowTimePassed();
    void ApplyWarningHeight();
    int Radius() const;

    TMyShip* fMyShip = nullptr; // not owned
    double fAnchorLat = 0;
    double fAnchorLng = 0;
    double fLastLat = 0;
    double fLastLng = 0;
    int fOutsideCircleCount = 0;
    std::vector<TAlert> fAlertQueue;
    int fCurrentAlert = -1;
    bool fIsTracking = false;
    bool fAllowSoundAlert_drifting = true;
    bool fAllowSoundAlert_timeout = true;
    bool fUpdating = false;
    TDateTime fStartDateTime = 0;
    TEchoDots fEchoDots;
    int fAlarmSoundCount = 0;
    QTimer timerTimeout;
    QTimer timerAlertRotator;
    QTimer timerTimePassed;
};
