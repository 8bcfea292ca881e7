/*
 * Builds the tile the instrument panels share, animates its collapse and turns figures into
 * display text. A fix enters through the six-argument UpdateDisplay, is kept in the protected
 * fields and is drawn by the virtual UpdateDisplay without arguments, which a panel overrides.
 * While drawing, a panel takes its units and masks from TInstrumentFormats::Current.
 * UpdateExpandCollapse has to measure the expanded panel before Expand or Collapse has heights to
 * move between, and the finish handlers of the two animations record the state that the title
 * button tests.
 */
#include "uFrameInstrument_Custom.h"

#include "uDM_Language.h"
#include "uGeneralSettings.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uSpeedAverager.h"
#include "uWaypoint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QString cExpanded = QStringLiteral("expanded");
const QString cCollapsed = QStringLiteral("collapsed");
// A knot is one nautical mile an hour, so the same factor also turns knots into km/h.
constexpr double cKmPerNm = 1.852;
} // namespace

TFrameInstrument_Custom::TFrameInstrument_Custom(QWidget* aOwner) : QFrame(aOwner) {
    resize(320, 240);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(cMargin, cMargin, cMargin, cMargin);
    outer->setSpacing(0);
    rectBkGnd = new QFrame(this);
    rectBkGnd->setObjectName(QStringLiteral("rectBkGnd"));
    rectBkGnd->setStyleSheet(QStringLiteral("#rectBkGnd { background: white; border: 1px solid silver;"
                                            " border-radius: 4px; }"));
    outer->addWidget(rectBkGnd);
    auto* inner = new QVBoxLayout(rectBkGnd);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    rectTitle = new QFrame(rectBkGnd);
    rectTitle->setObjectName(QStringLiteral("rectTitle"));
    rectTitle->setFixedHeight(cTitleHeight);
    rectTitle->setStyleSheet(QStringLiteral("#rectTitle { background: azure; border: 1px solid silver;"
                                            " border-radius: 4px; }"));
    auto* title = new QHBoxLayout(rectTitle);
    title->setContentsMargins(4, 0, 2, 0);
    lblTitle = new QLabel(rectTitle);
    lblTitle->setAlignment(Qt::AlignCenter);
    btnCollapseExpand = new QToolButton(rectTitle);
    btnCollapseExpand->setFixedSize(25, 25);
    btnCollapseExpand->setAutoRaise(true);
    title->addWidget(lblTitle, 1);
    title->addWidget(btnCollapseExpand);
    inner->addWidget(rectTitle);
    layoutBody = new QWidget(rectBkGnd);
    // Only the body has a stretch factor, so it absorbs the height changes while the title bar
    // keeps its fixed height.
    inner->addWidget(layoutBody, 1);

    aniExpand = new QVariantAnimation(this);
    aniCollapse = new QVariantAnimation(this);
    for (QVariantAnimation* a : {aniExpand, aniCollapse}) {
        a->setDuration(cAnimationMs);
        // setFixedHeight sets the minimum and the maximum, so the panel stays at the last height
        // after the animation ends and a surrounding layout cannot stretch it back.
        connect(a, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& aValue) { setFixedHeight(static_cast<int>(aValue.toDouble())); });
    }
    connect(aniExpand, &QVariantAnimation::finished, this, [this] { AniExpandFinish(); });
    connect(aniCollapse, &QVariantAnimation::finished, this, [this] { AniCollapseFinish(); });
    connect(btnCollapseExpand, &QToolButton::clicked, this, [this] { btnCollapseExpandClick(); });

    fDateTime = NowLocal();
    // Puts the tag, glyph and hint in the expanded state without running an animation.
    AniExpandFinish();
}

void TFrameInstrument_Custom::UpdateDisplay(TDateTime aDateTime, double aLat, double aLng, double aSpeed,
                                            double aCourse, double aHeading) {
    fDateTime = aDateTime;
    fLat = aLat;
    fLng = aLng;
    fSpeed = aSpeed;
    fCourse = aCourse;
    fHeading = aHeading;
    // Comes after the fields are stored, because the override takes its fix from them and not from
    // arguments.
    UpdateDisplay();
}

// The argument is not read. Panels that draw through TInstrumentFormats::Current pick up new units
// from the general settings, so those must be changed before this call.
void TFrameInstrument_Custom::UpdateUnitsAndFormats(const TUnitsAndFormats&) {
    UpdateDisplay();
}

// Both animations are stopped first, so that they never drive the height at the same time. A run
// stopped before its end emits no finished signal and leaves the tag as it was.
void TFrameInstrument_Custom::Expand() {
    aniExpand->stop();
    aniCollapse->stop();
    aniExpand->start();
}

void TFrameInstrument_Custom::Collapse() {
    aniExpand->stop();
    aniCollapse->stop();
    aniCollapse->start();
}

// The tag changes when an animation finishes, not when it starts: a click during a collapse still
// finds "expanded" and starts the collapse again.
void TFrameInstrument_Custom::btnCollapseExpandClick() {
    if (fTagString != cCollapsed)
        Collapse();
    else
        Expand();
}

// Takes the present height as the expanded one, so call it while the panel is expanded and has its
// final size, and again after a resize. The collapsed height is the title bar plus both margins:
// 29 + 2 * 4 = 37.
void TFrameInstrument_Custom::UpdateExpandCollapse() {
    fExpandValue = height();
    fCollapseValue = cTitleHeight + 2 * cMargin;
    aniExpand->setStartValue(fCollapseValue);
    aniExpand->setEndValue(fExpandValue);
    aniCollapse->setStartValue(fExpandValue);
    aniCollapse->setEndValue(fCollapseValue);
}

void TFrameInstrument_Custom::AniCollapseFinish() {
    fTagString = cCollapsed;
    btnCollapseExpand->setObjectName(QStringLiteral("additembutton"));
    btnCollapseExpand->setText(QStringLiteral("+"));
    btnCollapseExpand->setToolTip(InlineText(QStringLiteral("Instrument uitklappen")));
}

void TFrameInstrument_Custom::AniExpandFinish() {
    fTagString = cExpanded;
    btnCollapseExpand->setObjectName(QStringLiteral("deleteitembutton"));
    btnCollapseExpand->setText(QStringLiteral("−"));
    btnCollapseExpand->setToolTip(InlineText(QStringLiteral("Instrument inklappen")));
}

void TFrameInstrument_Custom::SetTitle(const QString& aValue) {
    fTitle = aValue;
    lblTitle->setText(aValue);
}

// Starts from the average speed set through SetAverageSpeed, not from the speed of the last fix,
// which is in fSpeed.
double TFrameInstrument_Custom::ETASpeed() const {
    return ETASpeedFor(fAverageSpeed);
}

void TFrameInstrument_Custom::Log(const QString& aMsg) {
    if (OnLog)
        OnLog(this, aMsg);
}

QString TFrameInstrument_Custom::HoursToDurationStr(double aHours) {
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::HoursToDurationStr(aHours);
}

// Computed from the panel's own height, so it does not wait for the layouts to run: a panel 193
// high gives 193 - 8 - 29 = 156.
int TFrameInstrument_Custom::BodyHeight() const {
    return height() - 2 * cMargin - cTitleHeight;
}

// Value panels ------------------------------------------------------------------------------------

TFrameInstrument_CustomValue::TFrameInstrument_CustomValue(QWidget* aOwner)
    : TFrameInstrument_Custom(aOwner) {
    resize(288, 193);
    fRows = new QVBoxLayout(layoutBody);
    fRows->setContentsMargins(4, 0, 4, 0);
    fRows->setSpacing(0);
}

void TFrameInstrument_CustomValue::AdjustFont(QFont&, const QString&, const QRect&) const {}

// Passes the title through InlineText itself, so callers give the plain Dutch text. The fixed
// height also marks the row as one that FitRows may resize.
TInstrumentRow TFrameInstrument_CustomValue::AddRow(const QString& aDutchTitle) {
    TInstrumentRow row;
    row.Row = new QWidget(layoutBody);
    row.Row->setFixedHeight(cRowHeight);
    auto* h = new QHBoxLayout(row.Row);
    h->setContentsMargins(0, 0, 0, 0);
    row.Title = new QLabel(InlineText(aDutchTitle), row.Row);
    row.Title->setFixedWidth(75);
    row.Value = new QLabel(QStringLiteral("-"), row.Row);
    for (QLabel* l : {row.Title, row.Value}) {
        // Sizes of this design are pixels: 16 points would not fit "Resterend" into its 75.
        QFont f(QStringLiteral("Roboto"));
        f.setPixelSize(16);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: dimgray;"));
    }
    h->addWidget(row.Title);
    h->addWidget(row.Value, 1);
    fRows->addWidget(row.Row);
    return row;
}

// The stretch factor lets the label take the height that is left. Its height is not fixed, so
// FitRows passes it by.
QLabel* TFrameInstrument_CustomValue::AddBigValue(int aPointSize, const QString& aDutchHint) {
    auto* label = new QLabel(QStringLiteral("-"), layoutBody);
    QFont f = label->font();
    f.setPointSize(aPointSize);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: dimgray;"));
    label->setToolTip(InlineText(aDutchHint));
    fRows->addWidget(label, 1);
    return label;
}

// Starts from cRowHeight on every call, so rows grow back when the panel has become taller. With a
// body of 156, four rows need 160 at 40 each and shrink to 39; three rows need 120 and stay at 40.
// The height never goes below 1, even when the body has no room.
void TFrameInstrument_CustomValue::FitRows(int aCount) {
    int row = cRowHeight;
    const int body = BodyHeight();
    while (row > 1 && aCount * row > body)
        --row;
    for (int i = 0; i < fRows->count(); ++i)
        if (QWidget* w = fRows->itemAt(i)->widget())
            if (w->maximumHeight() == w->minimumHeight())
                w->setFixedHeight(row);
}

// Formats -------------------------------------------------------------------------------------------

TInstrumentFormats TInstrumentFormats::Current() {
    // Returns a copy filled at the time of the call. One draw should use one copy, so that a
    // figure and its unit belong together.
    TInstrumentFormats f;
    if (Settings && Settings->GeneralSettings()) {
        const TGeneralSettings* g = Settings->GeneralSettings();
        f.Language = g->Language();
        f.UnitDistance = g->UnitDistance();
        f.UnitSpeed = g->UnitSpeed();
        f.FormatCourse = g->FormatCourse();
        f.FormatSpeed = g->FormatSpeed();
        f.FormatLat = g->FormatLatitude();
        f.FormatLng = g->FormatLongitude();
    }
    return f;
}

QString TInstrumentFormats::Distance(double aNM) const {
    return DistanceToString(aNM, UnitDistance, Language);
}

QString TInstrumentFormats::Position(double aLat, double aLng) const {
    const QString text = PositionAsString(aLat, aLng, FormatLat, FormatLng, Language);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString TInstrumentFormats::PointName(const TWaypoint& aPoint) const {
    return aPoint.DisplayName(FormatLat, FormatLng, Language);
}

QString TInstrumentFormats::Course(double aDegrees) const {
    int code = 0;
    // Either a code of -1 or an empty text becomes the dash, so a label is never left blank.
    const QString text = ValueToStringEx(aDegrees, FormatCourse, Language, code, true);
    return code == -1 || text.isEmpty() ? QStringLiteral("-") : text;
}

QString TInstrumentFormats::SpeedFigure(double aKnots) const {
    // Converts for km/h alone; any other unit shows the figure in knots. 10 knots becomes 18.52
    // before the mask is applied. The caller adds the unit's name.
    const double value = UnitSpeed == TUnitSpeed::suKMH ? aKnots * cKmPerNm : aKnots;
    int code = 0;
    const QString text = ValueToStringEx(value, FormatSpeed, Language, code, true);
    return code == -1 || text.isEmpty() ? QStringLiteral("-") : text;
}

QString TInstrumentFormats::ArrivalTime(TDateTime aUTC) const {
    // The value itself carries no time zone, so it is first marked as UTC; toLocalTime then
    // applies the offset valid at that moment, summer time included.
    const TDateTime local = DateTimeFromQt(DateTimeToQt(aUTC, Qt::UTC).toLocalTime());
    return GetDateTimeStr(local, TLanguageHelper::AsISO(Language), false);
}
