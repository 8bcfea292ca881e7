/*
 * Lays out a grid with a route's distance, travel time, dates and description next to the ship's
 * cruising speed, and refills it when the route, the units or the speed change. The route is a
 * borrowed pointer and may be null; the speed belongs to the ship, so it is shown with or without
 * a route. Speeds are stored in knots and turned into the user's unit for display and stepping. A
 * button press goes through ChangeNominalSpeed to the ship and then recomputes the travel time.
 */
#include "uFrameInfo_Route.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uMyShip.h"
#include "uPalette.h"
#include "uRoute.h"
#include "uRouteUiSettings.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uTravelTimeText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr double cKmPerNm = 1.852;
// Upper limit in the unit the user sees, so 99 km/h for one user and 99 knots for another.
constexpr double cMaxSpeed = 99;

QString L(const char* aDutch) {
    return RouteText(aDutch);
}
TGeneralSettings* General() {
    return RouteGeneralSettings();
}
TMyShip* Ship() {
    return RouteShip();
}
TLanguage Language() {
    return RouteLanguage();
}

QLabel* Caption(const char* aDutch, QWidget* aParent) {
    auto* label = new QLabel(L(aDutch), aParent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::DetailText)));
    return label;
}

} // namespace

double NextHalfStep(double aSpeed, double aDelta) {
    // Rounding to tenths first removes the noise of the trip through knots: 10.5 km/h can come
    // back from the ship as 10.4999998, and without this line a step up would land on 10.5 again
    // instead of 11.
    const double v = std::round(aSpeed * 10) / 10;
    // Only the sign of aDelta counts. Before clamping, the result lies strictly beyond the current
    // value on the half-unit grid: 9.3 goes up to 9.5 and down to 9.0, while 9.5 goes up to 10.0.
    const double next = aDelta > 0 ? (std::floor(2 * v) + 1) / 2 : (std::ceil(2 * v) - 1) / 2;
    return std::clamp(next, 0.0, cMaxSpeed);
}

TFrameInfo_Route::TFrameInfo_Route(QWidget* aOwner) : QFrame(aOwner) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    int row = 0;
    // Takes the member pointer by reference, so a call both adds a row and sets the label field
    // that Display fills later.
    auto addRow = [&](const char* aCaption, QLabel*& aValue) {
        grid->addWidget(Caption(aCaption, this), row, 0);
        aValue = new QLabel(QStringLiteral("-"), this);
        grid->addWidget(aValue, row, 1);
        ++row;
    };
    addRow("Totale afstand", lblTotalDistance_Value);
    addRow("Geschatte reistijd", lblTravelTime_Value);
    grid->addWidget(Caption("Kruis snelheid", this), row, 0);
    auto* speed = new QHBoxLayout;
    btnSpeedDown = new QPushButton(QStringLiteral("-"), this);
    btnSpeedUp = new QPushButton(QStringLiteral("+"), this);
    for (QPushButton* b : {btnSpeedDown, btnSpeedUp})
        b->setFixedSize(26, 26);
    lblNominalSpeed_Value = new QLabel(this);
    speed->addWidget(btnSpeedDown);
    speed->addWidget(lblNominalSpeed_Value);
    speed->addWidget(btnSpeedUp);
    speed->addStretch();
    grid->addLayout(speed, row++, 1);
    addRow("Datum", lblDateCreated_Value);
    addRow("Laatst gewijzigd", lblDateModified_Value);
    lblDescription_Value = new QLabel(this);
    lblDescription_Value->setWordWrap(true);
    grid->addWidget(lblDescription_Value, row, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The rows keep to the top of a tall page; the room below stays empty.
    grid->setRowStretch(row + 1, 1);
    QObject::connect(btnSpeedDown, &QPushButton::clicked, this, [this] { ChangeNominalSpeed(-0.5); });
    QObject::connect(btnSpeedUp, &QPushButton::clicked, this, [this] { ChangeNominalSpeed(0.5); });
    Display();
}

void TFrameInfo_Route::SetRoute(TRoute* aRoute) {
    fRoute = aRoute;
    Display();
}

void TFrameInfo_Route::Display() {
    DisplayNominalSpeed();
    if (fRoute) {
        UpdateDistance();
        const QString iso = TLanguageHelper::AsISO(Language());
        lblDateCreated_Value->setText(GetDateTimeStr(fRoute->DateCreated(), iso, false));
        lblDateModified_Value->setText(GetDateTimeStr(fRoute->DateModified(), iso, false));
        lblDescription_Value->setText(fRoute->Description());
        lblDescription_Value->setVisible(!fRoute->Description().isEmpty());
    } else {
        for (QLabel* l :
             {lblTotalDistance_Value, lblTravelTime_Value, lblDateCreated_Value, lblDateModified_Value})
            l->setText(QStringLiteral("-"));
        lblDescription_Value->hide();
    }
}

void TFrameInfo_Route::UpdateDistance() {
    if (!fRoute) {
        lblTotalDistance_Value->setText(QStringLiteral("-"));
        lblTravelTime_Value->setText(QStringLiteral("-"));
        return;
    }
    const double distance = fRoute->GetRouteDistance();
    lblTotalDistance_Value->setText(DistanceToString(
        distance, General() ? General()->UnitDistance() : TUnitDistance::duMile, Language()));
    const double speed = Ship() ? Ship()->NominalSpeed() : 0;
    // Nautical miles over knots gives hours: 24 NM at 6 knots is 4. A zero distance or speed never
    // reaches the division and shows as a dash, as does an empty text from TravelTimeText.
    const QString travel = distance != 0 && speed != 0 ? TravelTimeText(distance / speed) : QString();
    lblTravelTime_Value->setText(travel.isEmpty() ? QStringLiteral("-") : travel);
}

// Without a ship the speed counts as 0, which also switches off the minus button.
double TFrameInfo_Route::SpeedInUnit() const {
    const double knots = Ship() ? Ship()->NominalSpeed() : 0;
    const bool kmh = General() && General()->UnitSpeed() == TUnitSpeed::suKMH;
    return kmh ? knots * cKmPerNm : knots;
}

void TFrameInfo_Route::DisplayNominalSpeed() {
    const double v = SpeedInUnit();
    const TUnitSpeed unit = General() ? General()->UnitSpeed() : TUnitSpeed::suKnots;
    QString number = QString::number(v, 'f', 1);
    number.replace(QLatin1Char('.'), FS_Output_For(Language()).DecimalSeparator);
    lblNominalSpeed_Value->setText(
        Format(QStringLiteral("%s %s"), {number, TUnitSpeedHelper::ToStringShort(unit, Language())}));
    btnSpeedDown->setEnabled(v > 0);
    btnSpeedUp->setEnabled(v < cMaxSpeed);
}

void TFrameInfo_Route::UpdateNominalSpeed() {
    DisplayNominalSpeed();
    UpdateDistance();
}

void TFrameInfo_Route::ChangeNominalSpeed(double aDelta) {
    TMyShip* ship = Ship();
    if (!ship)
        return;
    const double next = NextHalfStep(SpeedInUnit(), aDelta);
    const bool kmh = General() && General()->UnitSpeed() == TUnitSpeed::suKMH;
    // The ship keeps knots, so a km/h step is converted back: 20 km/h is stored as about 10.8.
    ship->SetNominalSpeed(static_cast<float>(kmh ? next / cKmPerNm : next));
    // The speed label follows the ship setting's change report; the host passes it on.
    UpdateDistance();
}
