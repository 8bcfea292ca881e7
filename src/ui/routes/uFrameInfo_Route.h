#pragma once

// The information block of a route: its total distance, the travel time at the ship's
// cruising speed with buttons that change that speed in half steps of the user's unit, the
// creation and modification dates and the description. Main thread only; the route is not
// owned.

#include "uUnitsAndFormats.h"

#include <QFrame>

class QLabel;
class QPushButton;
class TRoute;

// The next half unit above (aDelta > 0) or below the speed, clamped to 0..99.
double NextHalfStep(double aSpeed, double aDelta);

class TFrameInfo_Route : public QFrame {
public:
    explicit TFrameInfo_Route(QWidget* aOwner);

    TRoute* Route() const { return fRoute; }
    void SetRoute(TRoute* aRoute);
    void UpdateInfo() { Display(); }
    void UpdateUnitsAndFormats(const TUnitsAndFormats&) { Display(); }
    void UpdateDistance();
    void UpdateNominalSpeed();
    // Steps the ship's cruising speed by half a unit (+0.5 or -0.5), as the two buttons do.
    void ChangeNominalSpeed(double aDelta);

    QLabel* lblTotalDistance_Value = nullptr;
    QLabel* lblTravelTime_Value = nullptr;
    QLabel* lblDateCreated_Value = nullptr;
    QLabel* lblDateModified_Value = nullptr;
    QLabel* lblDescription_Value = nullptr;
    QLabel* lblNominalSpeed_Value = nullptr;
    QPushButton* btnSpeedDown = nullptr;
    QPushButton* btnSpeedUp = nullptr;

private:
    void Display();
    void DisplayNominalSpeed();
    double SpeedInUnit() const;

    TRoute* fRoute = nullptr;
};
