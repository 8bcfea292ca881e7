/*
 * Fills the instrument panels from the last fix, the average speed and the track. The drawing
 * methods read the fix fields that the base class stored, ask the track for its points and
 * distances, and write text into labels built once in the constructors. The end point and next
 * point panels share Arrival for their times, and the panels that need the next route point get it
 * through Intended. InitDisplay puts a panel in its starting state, so the track and the panel's
 * size should be set before it. The log panel also writes back: its lines go to the track as well
 * as to the memo.
 */
#include "uFrameInstruments.h"

#include "TPUMar1.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uSharedUtils.h"
#include "uTrack.h"
#include "uTrackingTypes.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// For titles, captions and hints that go straight to a widget. AddRow and AddBigValue call
// InlineText themselves and therefore get the plain Dutch string.
QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

QString Dash() {
    return L("-");
}

TDateTime ToLocal(TDateTime aUTC) {
    return DateTimeFromQt(DateTimeToQt(aUTC, Qt::UTC).toLocalTime());
}

// The arrival figures of a distance to go at the speed for arrival times: whole minutes,
// truncated; "-" for the time and arrival without speed or distance.
struct TArrival {
    TDateTime ETA = 0;
    double Hours = 0;
    QString ETAText;
    QString HoursText;
};

// 10 miles at 7 knots is 85.7 minutes, cut to 85: the ETA is the fix plus 5100 / 86400 day and
// Hours is 85 / 60. Both come from the cut minutes, so arrival and remaining time agree. Under one
// minute to go, the ETA equals the fix time.
TArrival Arrival(double aDistance, double aSpeed, TDateTime aFixUTC, const TInstrumentFormats& aFormats) {
    TArrival a;
    // Guards the division; a NaN fails the comparisons too. Without a result ETA and Hours keep
    // their 0.
    if (aSpeed > 0 && aDistance > 0) {
        const double minutes = std::trunc(aDistance / aSpeed * 60);
        a.ETA = aFixUTC + minutes * 60 / 86400.0;
        a.Hours = minutes / 60;
        a.ETAText = aFormats.ArrivalTime(a.ETA);
    } else {
        a.ETAText = Dash();
    }
    // Done for both branches, so without a speed or distance the duration text is the one for 0
    // hours.
    a.HoursText = TFrameInstrument_Custom::HoursToDurationStr(a.Hours);
    return a;
}

// Null without a track, without route points or without an intended point, so callers need this
// one test only. The point belongs to the track's list and is used within a single call, not kept.
TWaypoint* Intended(const TTrack* aTrack) {
    return aTrack && aTrack->RoutePoints() ? aTrack->RoutePoints()->IntendedRoutepoint() : nullptr;
}

QToolButton* ArrowButton(QWidget* aParent, const char* aName, const QString& aGlyph, const char* aHint) {
    auto* b = new QToolButton(aParent);
    b->setObjectName(QString::fromLatin1(aName));
    b->setFixedSize(32, 32);
    b->setText(aGlyph);
    b->setToolTip(L(aHint));
    // Disabled until SetIntendedRoutepoint finds a neighbouring point to go to.
    b->setEnabled(false);
    return b;
}

} // namespace

// To the end point ----------------------------------------------------------------------------------

TFrameInstrument_ToEndPoint::TFrameInstrument_ToEndPoint(QWidget* aOwner)
    : TFrameInstrument_CustomValue(aOwner) {
    // The text with its placeholder is replaced by InitDisplay or by the first UpdateDisplay.
    SetTitle(L("Tot eindpunt: %s"));
    rowETA = AddRow(QStringLiteral("ETA"));
    rowTime = AddRow(QStringLiteral("Tijd"));
    rowDistance = AddRow(QStringLiteral("Afstand"));
    rowPosition = AddRow(QStringLiteral("Positie"));
}

void TFrameInstrument_ToEndPoint::InitDisplay() {
    TFrameInstrument_CustomValue::InitDisplay();
    // Fits the rows to the height the panel has now. At the designed 193 the four rows become 39
    // high.
    FitRows(4);
    EmptyDisplay();
}

void TFrameInstrument_ToEndPoint::EmptyDisplay() {
    SetTitle(L("Geen eindpunt bekend"));
    EmptyValues();
}

void TFrameInstrument_ToEndPoint::EmptyValues() {
    for (const TInstrumentRow* r : {&rowETA, &rowTime, &rowDistance, &rowPosition})
        r->Value->setText(Dash());
}

// The last waypoint decides the title and the position, while the other three rows follow the
// distance to go that the track reports. The two are handled apart, so a missing last waypoint
// does not end the method.
void TFrameInstrument_ToEndPoint::UpdateDisplay() {
    if (!fTrack) {
        EmptyDisplay();
        return;
    }
    const TInstrumentFormats formats = TInstrumentFormats::Current();
    TWaypoints* waypoints = fTrack->Waypoints();
    TWaypoint* last = waypoints ? waypoints->Last() : nullptr;
    if (!last) {
        SetTitle(L("Geen eindpunt bekend"));
        rowPosition.Value->setText(Dash());
    } else {
        // The name goes in after the translation, so each language can place it where its sentence
        // needs it.
        SetTitle(Format(L("Tot eindpunt: %s"), {formats.PointName(*last)}));
        rowPosition.Value->setText(formats.Position(last->Latitude(), last->Longitude()));
    }
    fD = fTrack->DistanceToGo(fLat, fLng);
    // fDateTime is taken as UTC here; ArrivalTime converts the result to local time for the label.
    const TArrival a = Arrival(fD, ETASpeed(), fDateTime, formats);
    fETA = a.ETA;
    fHoursRemaining = a.Hours;
    rowETA.Value->setText(a.ETAText);
    // A distance of 0 shows a dash, under the same condition that leaves the ETA empty in Arrival.
    rowDistance.Value->setText(fD > 0 ? formats.Distance(fD) : Dash());
    fHoursRemainingStr = a.HoursText;
    rowTime.Value->setText(fHoursRemainingStr);
}

// To the next point -----------------------------------------------------------------------------------

TFrameInstrument_ToNextPoint::TFrameInstrument_ToNextPoint(QWidget* aOwner)
    : TFrameInstrument_CustomValue(aOwner) {
    SetTitle(L("Volgend waypoint: %s"));
    rowETA = AddRow(QStringLiteral("ETA"));
    rowTime = AddRow(QStringLiteral("Tijd"));
    rowDistance = AddRow(QStringLiteral("Afstand"));
    rowPosition = new QWidget(layoutBody);
    // The fixed height lets FitRows treat this hand-made row like those from AddRow, which is why
    // InitDisplay counts four rows.
    rowPosition->setFixedHeight(cRowHeight);
    auto* h = new QHBoxLayout(rowPosition);
    h->setContentsMargins(0, 0, 0, 0);
    btnPreviousRoutepoint =
        ArrowButton(rowPosition, "btnPreviousRoutepoint", QStringLiteral("◀"), "Naar vorig waypoint");
    btnNextRoutepoint =
        ArrowButton(rowPosition, "btnNextRoutepoint", QStringLiteral("▶"), "Naar volgend waypoint");
    lblPosition = new QLabel(Dash(), rowPosition);
    lblPosition->setAlignment(Qt::AlignCenter);
    lblPosition->setStyleSheet(QStringLiteral("color: dimgray;"));
    // Pixels, as the rows' labels: in points the position would not fit between the buttons
    // of a panel narrower than the designed 350.
    QFont f(QStringLiteral("Roboto"));
    f.setPixelSize(16);
    lblPosition->setFont(f);
    h->addWidget(btnPreviousRoutepoint);
    h->addWidget(lblPosition, 1);
    h->addWidget(btnNextRoutepoint);
    fRows->addWidget(rowPosition);
    connect(btnNextRoutepoint, &QToolButton::clicked, this, [this] { btnNextRoutepointClick(); });
    connect(btnPreviousRoutepoint, &QToolButton::clicked, this, [this] { btnPreviousRoutepointClick(); });
}

void TFrameInstrument_ToNextPoint::InitDisplay() {
    TFrameInstrument_CustomValue::InitDisplay();
    FitRows(4);
    EmptyDisplay();
}

void TFrameInstrument_ToNextPoint::EmptyDisplay() {
    SetTitle(L("Geen volgend punt bekend"));
    EmptyValues();
    lblPosition->setText(Dash());
}

// Leaves the title and the position alone: UpdateDisplay calls it after SetIntendedRoutepoint has
// already written those.
void TFrameInstrument_ToNextPoint::EmptyValues() {
    for (const TInstrumentRow* r : {&rowETA, &rowTime, &rowDistance})
        r->Value->setText(Dash());
}

// Changes nothing in the track: it reads the intended point, draws the title, position and arrow
// buttons from it, and returns it, or null when there is none. The ETA, time and distance rows are
// left to UpdateDisplay.
TWaypoint* TFrameInstrument_ToNextPoint::SetIntendedRoutepoint() {
    TWaypoint* point = Intended(fTrack);
    const TInstrumentFormats formats = TInstrumentFormats::Current();
    const int index = point ? fTrack->RoutePoints()->IndexOf(point) : -1;
    const int count = point ? fTrack->RoutePoints()->Count() : 0;
    // With three points, index 0 enables only the next button, index 1 both, and index 2 only the
    // previous one. Without a point, index -1 and count 0 disable both.
    btnPreviousRoutepoint->setEnabled(point && index > 0);
    btnNextRoutepoint->setEnabled(point && index >= 0 && index < count - 1);
    // The null test has to come first: a point that is not null proves that fTrack is set, which
    // the next branch relies on.
    if (!point)
        SetTitle(L("Geen volgend punt bekend"));
    else if (fTrack->IsApproachingRoute())
        SetTitle(L("Naar startpunt"));
    else
        SetTitle(Format(L("Volgend punt: %s"), {formats.PointName(*point)}));
    lblPosition->setText(point ? formats.Position(point->Latitude(), point->Longitude()) : Dash());
    return point;
}

void TFrameInstrument_ToNextPoint::btnNextRoutepointClick() {
    if (!fTrack)
        return;
    // The track moves first, because SetIntendedRoutepoint reads the new point back from it.
    fTrack->SetNextRoutepoint();
    // This Log is the base method, which raises OnLog; whoever handles that event decides where
    // the message appears.
    if (TWaypoint* point = SetIntendedRoutepoint())
        Log(Format(L("Volgend punt is routepunt %s"), {TInstrumentFormats::Current().PointName(*point)}));
}

void TFrameInstrument_ToNextPoint::btnPreviousRoutepointClick() {
    if (!fTrack)
        return;
    fTrack->SetPreviousRoutepoint();
    if (TWaypoint* point = SetIntendedRoutepoint())
        Log(Format(L("Volgend punt is routepunt %s"), {TInstrumentFormats::Current().PointName(*point)}));
}

void TFrameInstrument_ToNextPoint::UpdateDisplay() {
    if (!fTrack) {
        EmptyDisplay();
        return;
    }
    // Runs before the null test, so the title, position and buttons are right even when there is
    // no point to measure to.
    TWaypoint* point = SetIntendedRoutepoint();
    if (!point) {
        EmptyValues();
        return;
    }
    const TInstrumentFormats formats = TInstrumentFormats::Current();
    // Measured between the fix and this one point, whereas the end point panel uses the track's
    // own distance to go.
    fDistance = LOXODROOMVERHEID(fLat, fLng, point->Latitude(), point->Longitude());
    fCourse = LOXODROOMKOERS(fLat, fLng, point->Latitude(), point->Longitude());
    const TArrival a = Arrival(fDistance, ETASpeed(), fDateTime, formats);
    fETA = a.ETA;
    fHoursRemaining = a.Hours;
    rowETA.Value->setText(a.ETAText);
    rowDistance.Value->setText(fDistance > 0 ? formats.Distance(fDistance) : Dash());
    fHoursRemainingStr = a.HoursText;
    rowTime.Value->setText(fHoursRemainingStr);
}

// Distances ---------------------------------------------------------------------------------------------

TFrameInstrument_Distances::TFrameInstrument_Distances(QWidget* aOwner)
    : TFrameInstrument_CustomValue(aOwner) {
    SetTitle(L("Afstanden"));
    rowSailed = AddRow(QStringLiteral("Gevaren"));
    // Set on the row widget, so the hint appears over the title as well as over the value.
    rowSailed.Row->setToolTip(L("De afgelegde afstand sinds de track is gestart"));
    rowRemaining = AddRow(QStringLiteral("Resterend"));
    rowRemaining.Row->setToolTip(L("De afstand via het actuele volgende routepunt tot de bestemming"));
    rowTotal = AddRow(QStringLiteral("Totaal"));
    rowTotal.Row->setToolTip(L("De totale geplande routeafstand"));
}

void TFrameInstrument_Distances::Empty() {
    for (const TInstrumentRow* r : {&rowSailed, &rowRemaining, &rowTotal})
        r->Value->setText(Dash());
}

void TFrameInstrument_Distances::InitDisplay() {
    TFrameInstrument_CustomValue::InitDisplay();
    FitRows(3);
    Empty();
}

void TFrameInstrument_Distances::UpdateDisplay() {
    // The tests run from left to right, each protecting the next from a null. Without points or
    // without a cursor all three rows are dashed, the planned total included.
    if (!fTrack || !fTrack->TrackPoints() || fTrack->TrackPoints()->IsEmpty() ||
        !fTrack->TrackPoints()->Cursor()) {
        Empty();
        return;
    }
    const TInstrumentFormats formats = TInstrumentFormats::Current();
    const double sailed = fTrack->GetTrackpointsDistance(fLat, fLng);
    rowSailed.Value->setText(sailed > 0 ? formats.Distance(sailed) : Dash());
    const double remaining = fTrack->DistanceToGo(fLat, fLng);
    // Unlike the other two rows, nothing remaining is read as having arrived and not as an unknown
    // value.
    rowRemaining.Value->setText(remaining > 0 ? formats.Distance(remaining) : L("Aangekomen"));
    const double total = fTrack->GetRouteDistance();
    rowTotal.Value->setText(total > 0 ? formats.Distance(total) : Dash());
}

// Course to steer -------------------------------------------------------------------------------------------

TFrameInstrument_CtS::TFrameInstrument_CtS(QWidget* aOwner) : TFrameInstrument_CustomValue(aOwner) {
    SetTitle(L("Te sturen koers (CtS)"));
    lblValue = AddBigValue(48, QStringLiteral("Te sturen koers"));
}

void TFrameInstrument_CtS::InitDisplay() {
    lblValue->setText(Dash());
}

void TFrameInstrument_CtS::UpdateDisplay() {
    // Covers the missing track as well, so no separate test of fTrack is needed.
    TWaypoint* point = Intended(fTrack);
    if (!point) {
        SetTitle(L("Te sturen koers (CtS)"));
        lblValue->setText(Dash());
        return;
    }
    const TInstrumentFormats formats = TInstrumentFormats::Current();
    SetTitle(Format(L("CtS naar %s"), {formats.PointName(*point)}));
    // The course is worked out anew from the last fix to the point on every draw; fCourse, the
    // course sailed, plays no part in it.
    lblValue->setText(formats.Course(LOXODROOMKOERS(fLat, fLng, point->Latitude(), point->Longitude())));
}

// Speed over ground ----------------------------------------------------------------------------------------

TFrameInstrument_SoG::TFrameInstrument_SoG(QWidget* aOwner) : TFrameInstrument_CustomValue(aOwner) {
    SetTitle(L("Snelheid over de grond (SoG)"));
    lblValue = AddBigValue(48, QStringLiteral("Snelheid over de grond"));
}

void TFrameInstrument_SoG::InitDisplay() {
    lblValue->setText(Dash());
}

void TFrameInstrument_SoG::UpdateDisplay() {
    // The point matters for the title only. The speed is that of the last fix and is shown with or
    // without a track.
    TWaypoint* point = Intended(fTrack);
    const TInstrumentFormats formats = TInstrumentFormats::Current();
    SetTitle(point ? Format(L("SoG naar %s"), {formats.PointName(*point)}) : L("Snelheid over grond (SoG)"));
    lblValue->setText(
        Format(L("%s %s"), {formats.SpeedFigure(fSpeed),
                            TUnitSpeedHelper::ToStringShort(formats.UnitSpeed, formats.Language)}));
}

// Course over ground
// -----------------------------------------------------------------------------------------

TFrameInstrument_CoG::TFrameInstrument_CoG(QWidget* aOwner) : TFrameInstrument_CustomValue(aOwner) {
    SetTitle(L("Koers over grond (CoG)"));
    lblValue = AddBigValue(48, QStringLiteral("Koers over de grond"));
}

void TFrameInstrument_CoG::InitDisplay() {
    lblValue->setText(Dash());
}

void TFrameInstrument_CoG::UpdateDisplay() {
    // Needs no track: it shows the course of the last fix, or the dash when Course cannot format
    // it.
    lblValue->setText(TInstrumentFormats::Current().Course(fCourse));
}

// Cross-track error
// ------------------------------------------------------------------------------------------

TFrameInstrument_XTE::TFrameInstrument_XTE(QWidget* aOwner) : TFrameInstrument_CustomValue(aOwner) {
    SetTitle(L("Cross Track Error (XTE)"));
    lblXTE = AddBigValue(22, QStringLiteral("Cross Track Error"));
    lblATD = new QLabel(layoutBody);
    lblATD->setAlignment(Qt::AlignCenter);
    lblATD->setStyleSheet(QStringLiteral("color: dimgray;"));
    // Added without a stretch factor, so this line takes the height of its text and the big value
    // above gets the rest.
    fRows->addWidget(lblATD);
}

void TFrameInstrument_XTE::UpdateDisplay() {
    const TTrackpoints* points = fTrack ? fTrack->TrackPoints() : nullptr;
    if (!points || points->IsEmpty()) {
        lblATD->clear();
        return;
    }
    // The newest point, read without moving the list's cursor.
    const TTrackpoint* last = points->Items(points->Count() - 1);
    const bool kmh = TInstrumentFormats::Current().UnitSpeed == TUnitSpeed::suKMH;
    // XTE and ATD are handled as nautical miles: 0.5 shows as 0.5 nm, or as 0.926 km in the metric
    // setting.
    const double factor = kmh ? 1.852 : 1.0;
    lblXTE->setText(Format(kmh ? L("%f km") : L("%f nm"), {last->XTE() * factor}, ProgramFormatSettings()));
    lblATD->setText(Format(kmh ? L("Afstand langs de route: %f km") : L("Afstand langs de route: %f nm"),
                           {last->ATD() * factor}, ProgramFormatSettings()));
}

// Log
// --------------------------------------------------------------------------------------------------------

TFrameInstrument_Log::TFrameInstrument_Log(QWidget* aOwner) : TFrameInstrument_Custom(aOwner) {
    SetTitle(L("Log"));
    auto* v = new QVBoxLayout(layoutBody);
    v->setContentsMargins(4, 4, 4, 4);
    Memo = new QPlainTextEdit(layoutBody);
    Memo->setObjectName(QStringLiteral("pro_memostyle"));
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont f = Memo->font();
    f.setPointSize(11);
    Memo->setFont(f);
    v->addWidget(Memo);
    btnCopy = new QToolButton(rectTitle);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setText(QStringLiteral("⧉"));
    btnCopy->setToolTip(L("Kopieer naar klembord"));
    btnCopy->setFixedSize(25, 25);
    // The cast relies on the base constructor giving the title bar a QHBoxLayout; change both
    // together. Index 0 puts the button left of the title, where it stays in view when the panel
    // is collapsed.
    static_cast<QHBoxLayout*>(rectTitle->layout())->insertWidget(0, btnCopy);
    connect(btnCopy, &QToolButton::clicked, this, [this] { btnCopyClick(); });
}

// fCleanOnNextLog is true while the memo holds only the introductory text, so that the first
// message replaces it. Lines taken over from the track must stay, and clear the flag.
void TFrameInstrument_Log::InitDisplay() {
    if (fTrack && !fTrack->Log().isEmpty()) {
        Memo->setPlainText(fTrack->Log().join(u'\n'));
        fCleanOnNextLog = false;
    } else {
        fCleanOnNextLog = true;
        Memo->setPlainText(L("Tijdens de reis wordt hier informatie getoond"));
    }
}

// Hides the base Log, which is not virtual: a call through a TFrameInstrument_Custom pointer
// raises OnLog and does not reach this memo.
void TFrameInstrument_Log::Log(const QString& aMsg) {
    if (fCleanOnNextLog) {
        Memo->clear();
        fCleanOnNextLog = false;
    }
    // The stamp is ten digits of local time, two each for year, month, day, hour and minute.
    const QString line = Format(QStringLiteral("%s: %s"),
                                {QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmm")), aMsg});
    Memo->appendPlainText(line);
    // Follows the append, because the new line may have raised the scroll bar's maximum.
    Memo->verticalScrollBar()->setValue(Memo->verticalScrollBar()->maximum());
    if (fTrack)
        fTrack->LogThis(line);
}

void TFrameInstrument_Log::btnCopyClick() {
    // The selection only shows the user what was taken; the clipboard gets the memo's whole text.
    Memo->selectAll();
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(Memo->toPlainText());
}

// Track information
// ---------------------------------------------------------------------------------------------

TFrameInstrument_TrackInfo::TFrameInstrument_TrackInfo(QWidget* aOwner) : TFrameInstrument_Custom(aOwner) {
    auto* grid = new QGridLayout(layoutBody);
    grid->setContentsMargins(8, 4, 8, 4);
    int row = 0;
    // Takes the label by reference to its pointer, so it can fill the member passed in. The row
    // number goes up only after caption and value are both placed.
    auto add = [&](const char* aCaption, QLabel*& aValue) {
        grid->addWidget(new QLabel(L(aCaption), layoutBody), row, 0);
        aValue = new QLabel(Dash(), layoutBody);
        grid->addWidget(aValue, row++, 1);
    };
    add("Reis begonnen:", lblStarted);
    add("Reis beeindigd:", lblEnded);
    add("Reis afstand:", lblDistance);
    grid->setColumnStretch(1, 1);
}

// Shows the track as it is at the time of the call. The start is the first point and the end the
// last one, so a track with a single point shows the same time twice.
void TFrameInstrument_TrackInfo::InitDisplay() {
    if (!fTrack) {
        SetTitle(L("Geen naam bekend"));
        for (QLabel* l : {lblStarted, lblEnded, lblDistance})
            l->setText(Dash());
        return;
    }
    const TInstrumentFormats formats = TInstrumentFormats::Current();
    SetTitle(fTrack->Title());
    const TTrackpoints* points = fTrack->TrackPoints();
    const QString iso = TLanguageHelper::AsISO(formats.Language);
    // The points carry UTC; the screen shows local time, as the arrival times do.
    if (points && !points->IsEmpty()) {
        lblStarted->setText(GetDateTimeStr(ToLocal(points->Items(0)->DateTimeUTC()), iso, false));
        lblEnded->setText(
            GetDateTimeStr(ToLocal(points->Items(points->Count() - 1)->DateTimeUTC()), iso, false));
    } else {
        lblStarted->setText(Dash());
        lblEnded->setText(Dash());
    }
    // Called without a position, unlike in the distances panel, so the last fix has no part in
    // this figure.
    const double distance = fTrack->GetTrackpointsDistance();
    lblDistance->setText(distance > 0 ? formats.Distance(distance) : Dash());
}
