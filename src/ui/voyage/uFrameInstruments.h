#pragma once

// The instrument panels of a track page: to the end point, to the next route point (with
// buttons to step through the route points), distances, course to steer, speed over ground,
// and the cross-track error, log, course over ground and track information panels. Each
// draws from its track, the last fix and the speed for arrival times; a figure that cannot be
// computed shows "-".

#include "uFrameInstrument_Custom.h"

class QPlainTextEdit;
class TWaypoint;

class TFrameInstrument_ToEndPoint : public TFrameInstrument_CustomValue {
public:
    explicit TFrameInstrument_ToEndPoint(QWidget* aOwner);
    void InitDisplay() override;
    void UpdateDisplay() override;
    using TFrameInstrument_Custom::UpdateDisplay;
    void EmptyDisplay();
    void EmptyValues();

    TDateTime ETA() const { return fETA; }
    double DistanceToGo() const { return fD; }
    double HoursRemaining() const { return fHoursRemaining; }
    const QString& HoursRemainingStr() const { return fHoursRemainingStr; }

    TInstrumentRow rowETA, rowTime, rowDistance, rowPosition;

private:
    TDateTime fETA = 0;
    double fD = 0;
    double fHoursRemaining = 0;
    QString fHoursRemainingStr;
};

class TFrameInstrument_ToNextPoint : public TFrameInstrument_CustomValue {
public:
    explicit TFrameInstrument_ToNextPoint(QWidget* aOwner);
    void InitDisplay() override;
    void UpdateDisplay() override;
    using TFrameInstrument_Custom::UpdateDisplay;
    void EmptyDisplay();
    void EmptyValues();
    // The track's intended route point (null when none), with the buttons, title and
    // position shown for it.
    TWaypoint* SetIntendedRoutepoint();
    void btnNextRoutepointClick();
    void btnPreviousRoutepointClick();

    TDateTime ETA() const { return fETA; }
    double Distance() const { return fDistance; }
    double Course() const { return fCourse; }
    double HoursRemaining() const { return fHoursRemaining; }
    const QString& HoursRemainingStr() const { return fHoursRemainingStr; }

    TInstrumentRow rowETA, rowTime, rowDistance;
    QWidget* rowPosition = nullptr;
    QLabel* lblPosition = nullptr;
    QToolButton* btnPreviousRoutepoint = nullptr;
    QToolButton* btnNextRoutepoint = nullptr;

private:
    TDateTime fETA = 0;
    double fCourse = 0;
    double fDistance = 0;
    double fHoursRemaining = 0;
    QString fHoursRemainingStr;
};

class TFrameInstrument_Distances : public TFrameInstrument_CustomValue {
public:
    explicit TFrameInstrument_Distances(QWidget* aOwner);
    void InitDisplay() override;
    void UpdateDisplay() override;
    using TFrameInstrument_Custom::UpdateDisplay;

    TInstrumentRow rowSailed, rowRemaining, rowTotal;

private:
    void Empty();
};

class TFrameInstrument_CtS : public TFrameInstrument_CustomValue {
public:
    explicit TFrameInstrument_CtS(QWidget* aOwner);
    void InitDisplay() override;
    void UpdateDisplay() override;
    using TFrameInstrument_Custom::UpdateDisplay;
    QLabel* lblValue = nullptr;
};

class TFrameInstrument_SoG : public TFrameInstrument_CustomValue {
public:
    explicit TFrameInstrument_SoG(QWidget* aOwner);
    void InitDisplay() override;
    void UpdateDisplay() override;
    using TFrameInstrument_Custom::UpdateDisplay;
    QLabel* lblValue = nullptr;
};

class TFrameInstrument_CoG : public TFrameInstrument_CustomValue {
public:
    explicit TFrameInstrument_CoG(QWidget* aOwner);
    void InitDisplay() override;
    void UpdateDisplay() override;
    using TFrameInstrument_Custom::UpdateDisplay;
    QLabel* lblValue = nullptr;
};

class TFrameInstrument_XTE : public TFrameInstrument_CustomValue {
public:
    explicit TFrameInstrument_XTE(QWidget* aOwner);
    void UpdateDisplay() override;
    using TFrameInstrument_Custom::UpdateDisplay;
    QLabel* lblXTE = nullptr;
    QLabel* lblATD = nullptr;
};

class TFrameInstrument_Log : public TFrameInstrument_Custom {
public:
    explicit TFrameInstrument_Log(QWidget* aOwner);
    void InitDisplay() override;
    // A line "yymmddhhnn: message" in the memo and in the track's own log.
    void Log(const QString& aMsg);
    void btnCopyClick();
    QPlainTextEdit* Memo = nullptr;
    QToolButton* btnCopy = nullptr;

private:
    bool fCleanOnNextLog = false;
};

class TFrameInstrument_TrackInfo : public TFrameInstrument_Custom {
public:
    explicit TFrameInstrument_TrackInfo(QWidget* aOwner);
    void InitDisplay() override;
    QLabel* lblStarted = nullptr;
    QLabel* lblEnded = nullptr;
    QLabel* lblDistance = nullptr;
};
