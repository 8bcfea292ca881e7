/*
 * Shows the points along a route as a list with search, category filters and a button for shipping
 * notices, and updates it as the ship moves. Display builds a row per point, ApplyVisibility hides
 * the rows the filter rejects, and Update handles a position fix, marking passed rows and the
 * first visible point still ahead. Rows hold the bare address of their point, so the points must
 * outlive the rows. Upcoming rows out of sight are flagged stale and get their text on scrolling.
 * A stacked widget switches between the list, a searching page and a nothing-found page.
 */
#include "uFramePointsOnRoute.h"

#include "uDM_Language.h"
#include "uDlgMessage.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uMarkerAccess.h"
#include "uPalette.h"
#include "uRouteUiSettings.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uWaypoint.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Data kept per row: the point's address as an integer, a tag that is 0, cTagPassed or cTagNext,
// and the name and detail lines separately, so the detail can be compared and replaced without
// parsing the row text.
constexpr int cRolePoint = Qt::UserRole;
constexpr int cRoleTag = Qt::UserRole + 1;
constexpr int cRoleName = Qt::UserRole + 2;
constexpr int cRoleDetail = Qt::UserRole + 3;
constexpr int cRoleStale = Qt::UserRole + 4; // the detail waits for the row to come into view
constexpr int cTagPassed = -1;
constexpr int cTagNext = -2;
constexpr double cMetresPerNm = 1852;
constexpr double cNoPassedDistance_M = 9260; // 5 NM: further behind, the distance is left out
const QColor cNextColour(0xFF, 0xF1, 0xC2);
const QColor cPassedText(0x99, 0x99, 0x99);

QString L(const char* aDutch) {
    return RouteText(aDutch);
}

// Converts to ARGB32 because each pixel is then one QRgb; a palette or 16-bit image could not be
// walked this way. The alpha is carried over so transparent parts of the icon stay transparent.
QImage GreyScale(const QImage& aImage) {
    QImage grey = aImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

// The zone's offset at a moment, in seconds.
int LocalOffsetSec(TDateTime aUTC) {
    return DateTimeToQt(aUTC, Qt::UTC).toLocalTime().offsetFromUtc();
}

// "hh:nn" of a UTC moment at a known offset: the zone is looked up once per fix, not per row.
QString LocalHourMinute(TDateTime aUTC, int aOffsetSec) {
    const double day = aUTC - std::floor(aUTC);
    // A TDateTime counts days, so its fraction is the time of day. 23:30 UTC at +7200 s gives
    // 84600 + 7200 = 91800, which wraps to 5400 s, shown as 01:30.
    const int secs = (static_cast<int>(std::lround(day * 86400)) + aOffsetSec) % 86400;
    // C++ keeps the sign in a remainder, so a zone west of UTC can leave it negative: 00:30 UTC at
    // -3600 s gives -1800, and the added day makes it 84600, or 23:30.
    const int minutes = ((secs + 86400) % 86400) / 60;
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

// The group type is asked of markers only, so null and other shapes stop here as pcNone. Fixed and
// movable bridges share one category. A group not listed also becomes pcNone, which is hidden as
// soon as a category box is checked.
TPointCategory CategoryOf(const TECShape* aShape) {
    if (!aShape || !dynamic_cast<const TECShapeMarker*>(aShape))
        return TPointCategory::pcNone;
    switch (MarkerAccess().GetGroupType(*aShape)) {
    case TGroupType::gtHarbours:
        return TPointCategory::pcHarbour;
    case TGroupType::gtBridgesFixed:
    case TGroupType::gtBridgesMovable:
        return TPointCategory::pcBridge;
    case TGroupType::gtLocks:
        return TPointCategory::pcLock;
    case TGroupType::gtNotifications:
        return TPointCategory::pcNotice;
    default:
        return TPointCategory::pcNone;
    }
}

// Rounds the distance off the route to 5 m: 47 m becomes 45 and 48 m becomes 50. Zero means there
// is nothing to show, which is the answer for a point without a segment, for a non-finite offset,
// and for a notice that rounds below 50 m.
int SideDistance_M(const TPointOnRoute& aPoint, bool aNotice) {
    if (aPoint.SegIndex() < 0 || !std::isfinite(aPoint.OffsetToRoute_M()))
        return 0;
    const int m = static_cast<int>(std::lround(std::fabs(aPoint.OffsetToRoute_M()) / 5)) * 5;
    return aNotice && m < 50 ? 0 : m;
}

TFramePointsOnRoute::TFramePointsOnRoute(QWidget* aOwner) : QFrame(aOwner) {
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    lblTitle = new QLabel(this);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    top->addWidget(lblTitle, 1);
    btnRefresh = new QToolButton(this);
    btnRefresh->setText(QStringLiteral("⟳"));
    btnRefresh->setToolTip(L("Ververs"));
    top->addWidget(btnRefresh);
    main->addLayout(top);
    pbProgress = new QProgressBar(this);
    pbProgress->setTextVisible(false);
    pbProgress->setFixedHeight(6);
    main->addWidget(pbProgress);

    tcMain = new QStackedWidget(this);
    tiContent = new QWidget(tcMain);
    auto* content = new QVBoxLayout(tiContent);
    content->setContentsMargins(0, 0, 0, 0);
    auto* search = new QHBoxLayout;
    SearchBox = new QLineEdit(tiContent);
    SearchBox->setPlaceholderText(L("Zoek een aandachtspunt"));
    search->addWidget(SearchBox, 1);
    btnFilter = new QToolButton(tiContent);
    btnFilter->setText(QStringLiteral("⚲"));
    search->addWidget(btnFilter);
    content->addLayout(search);

    PopupFilter = new QFrame(tiContent);
    PopupFilter->setFrameShape(QFrame::StyledPanel);
    auto* filter = new QVBoxLayout(PopupFilter);
    auto* filterTop = new QHBoxLayout;
    filterTop->addWidget(new QLabel(L("Filters"), PopupFilter), 1);
    auto* btnFilterClose = new QToolButton(PopupFilter);
    btnFilterClose->setText(QStringLiteral("✕"));
    filterTop->addWidget(btnFilterClose);
    filter->addLayout(filterTop);
    filter->addWidget(new QLabel(L("Stel je filters in"), PopupFilter));
    cbBridges = new QCheckBox(PopupFilter);
    cbHarbours = new QCheckBox(PopupFilter);
    cbLocks = new QCheckBox(PopupFilter);
    cbNotifications = new QCheckBox(PopupFilter);
    for (QCheckBox* cb : {cbHarbours, cbBridges, cbLocks, cbNotifications}) {
        filter->addWidget(cb);
        // The boxes report each toggle, and the flag silences them while ClearFilter or
        // NtMAlertClick changes several at once, so the list is filtered once instead of per box.
        QObject::connect(cb, &QCheckBox::toggled, this, [this] {
            if (!fChangingFilter)
                ApplyVisibility();
        });
    }
    btnClearFilter = new QToolButton(PopupFilter);
    btnClearFilter->setText(L("Wis de filters"));
    btnClearFilter->setToolTip(L("Wis de filters"));
    filter->addWidget(btnClearFilter);
    PopupFilter->hide();
    content->addWidget(PopupFilter);
    // isHidden looks at the panel's own hidden state, so the toggle also works while a parent of
    // the panel is not on screen; isVisible would be false then.
    QObject::connect(btnFilter, &QToolButton::clicked, this,
                     [this] { PopupFilter->setVisible(PopupFilter->isHidden()); });
    QObject::connect(btnFilterClose, &QToolButton::clicked, this, [this] { PopupFilter->hide(); });
    QObject::connect(btnClearFilter, &QToolButton::clicked, this, [this] { ClearFilter(); });

    btnNtM_Alert = new QPushButton(L("Let op! Scheepvaartberichten op de route"), tiContent);
    btnNtM_Alert->setCheckable(true);
    btnNtM_Alert->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; "
                       "border: 1px solid %2; border-radius: 6px; padding: 4px; }"
                       "QPushButton:checked { background-color: %2; color: white; }")
            .arg(CssColor(TPalette::PointsAlertFill), CssColor(TPalette::PointsAlert)));
    content->addWidget(btnNtM_Alert);
    QObject::connect(btnNtM_Alert, &QPushButton::clicked, this, [this] { NtMAlertClick(); });

    lbPointsOnRoute = new QListWidget(tiContent);
    lbPointsOnRoute->setIconSize(QSize(24, 24));
    // Every row is a name line over a detail line: one height for all, so a fix that
    // rewrites the texts does not make the list measure every row again.
    lbPointsOnRoute->setUniformItemSizes(true);
    content->addWidget(lbPointsOnRoute, 1);
    lblNoMatches =
        new QLabel(L("Geen aandachtspunten gevonden voor deze zoekopdracht en filters."), tiContent);
    lblNoMatches->setWordWrap(true);
    lblNoMatches->hide();
    content->addWidget(lblNoMatches);
    // textEdited fires for the user's edits only, so clearing the box from code does not filter
    // the list; the caller does that itself.
    QObject::connect(SearchBox, &QLineEdit::textEdited, this, [this] { ApplyVisibility(); });
    QObject::connect(lbPointsOnRoute->verticalScrollBar(), &QScrollBar::valueChanged, this,
                     [this] { WriteStaleRowsInView(); });
    QObject::connect(lbPointsOnRoute, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* aItem) { ItemClick(lbPointsOnRoute->row(aItem)); });
    // Arrow keys change the current row too, so they show a point on the map as well. The current
    // item can be null; PointOf passes that on as null and ShowPointOnMap ignores it.
    QObject::connect(lbPointsOnRoute, &QListWidget::currentItemChanged, this,
                     [this](QListWidgetItem* aItem, QListWidgetItem*) { ShowPointOnMap(PointOf(aItem)); });

    tiNoContent = new QLabel(L("Niets gevonden"), tcMain);
    tiWorking = new QLabel(L("Zoeken naar aandachtspunten..."), tcMain);
    tcMain->addWidget(tiContent);
    tcMain->addWidget(tiNoContent);
    tcMain->addWidget(tiWorking);
    main->addWidget(tcMain, 1);
    QObject::connect(btnRefresh, &QToolButton::clicked, this, [this] { Refresh(); });

    btnRefresh->hide();
    InitRefresh();
    pbProgress->setValue(0);
    pbProgress->hide();
}

// Puts the frame in its searching state. Clearing the list deletes its items, so fNextPOI must be
// dropped along with it or ItemIsNext would compare against a dangling pointer. The refresh button
// stays disabled until Display runs, so it cannot start a second search meanwhile.
void TFramePointsOnRoute::InitRefresh() {
    tcMain->setCurrentWidget(tiWorking);
    lbPointsOnRoute->clear();
    fNextPOI = nullptr;
    fLastNextIdx = -1;
    btnRefresh->setEnabled(false);
    lblTitle->setText(L("Aandachtspunten op de route"));
}

// UpdateStarts, UpdateProgress and UpdateFinish accompany one search. UpdateFinish hides only the
// bar; the searching page stays up until Display, reached through SetPointsOnRoute, picks the page
// that fits the result.
void TFramePointsOnRoute::UpdateStarts() {
    tcMain->setCurrentWidget(tiWorking);
    pbProgress->setValue(0);
    pbProgress->show();
}

void TFramePointsOnRoute::UpdateProgress(int aPsn, int aMax) {
    if (pbProgress->maximum() != aMax)
        pbProgress->setMaximum(aMax);
    pbProgress->setValue(aPsn);
}

void TFramePointsOnRoute::UpdateFinish() {
    pbProgress->hide();
}

// The list is borrowed and may be null, which shows the nothing-found page. Call this again when
// the points are replaced, since the rows keep the addresses of the old ones.
void TFramePointsOnRoute::SetPointsOnRoute(TPointsOnRoute* aList) {
    fPointsOnRoute = aList;
    Display();
}

TPointOnRoute* TFramePointsOnRoute::PointOf(const QListWidgetItem* aItem) const {
    return aItem ? reinterpret_cast<TPointOnRoute*>(aItem->data(cRolePoint).value<quintptr>()) : nullptr;
}

QString TFramePointsOnRoute::DistanceText(double aNauticalMiles) const {
    return DistanceToString(aNauticalMiles, fUnitDistance, fLanguage);
}

// The text a row starts with, until a fix is handled: distance from departure and the side on
// which the point lies. A positive offset is port, a negative one starboard. At +47 m a lock reads
// "45 meter bakboord", while a notice shows no side.
QString TFramePointsOnRoute::StartDetail(const TPointOnRoute& aPoint) const {
    const bool notice = CategoryOf(aPoint.Shape()) == TPointCategory::pcNotice;
    const int m = SideDistance_M(aPoint, notice);
    const QString d = DistanceText(aPoint.DistanceToPointOfDeparture());
    if (m == 0)
        return Format(L("Afstand: %s"), {d});
    return aPoint.OffsetToRoute_M() > 0 ? Format(L("Afstand: %s (%d meter bakboord)"), {d, m})
                                        : Format(L("Afstand: %s (%d meter stuurboord)"), {d, m});
}

// A skipped point gets no time of passing. For the others the distance behind is included up to 5
// NM: 3704 m is passed on as 2 NM and shown in the user's unit, while at 10000 m only the time of
// passing remains.
QString TFramePointsOnRoute::PassedDetail(const TPointOnRoute& aPoint) const {
    const QString d = DistanceText(aPoint.DistanceToPointOfDeparture());
    if (aPoint.Skipped())
        return Format(L("Afstand: %s, lag al achter je"), {d});
    const double behind = std::fabs(aPoint.RouteDistToShip_M());
    const QString p = LocalHourMinute(aPoint.TimePassed(), fLocalOffsetSec);
    if (behind > cNoPassedDistance_M)
        return Format(L("Afstand: %s, gepasseerd om %s"), {d, p});
    return Format(L("Afstand: %s, %s achter je, gepasseerd om %s"),
                  {d, DistanceText(behind / cMetresPerNm), p});
}

QString TFramePointsOnRoute::UpcomingDetail(const TPointOnRoute& aPoint, TDateTime aFixTimeUTC) const {
    const QString d = DistanceText(aPoint.DistanceToPointOfDeparture());
    const QString r = DistanceText(aPoint.RouteDistToShip_M() / cMetresPerNm);
    // A negative ETA_Sec means there is no estimate, and without a fix time there is nothing to
    // add it to; both leave the ETA out. Seconds become a fraction of a day: 5400 s adds 0.0625,
    // so a fix at 10:00 gives 11:30 before the zone offset.
    const QString eta =
        aPoint.ETA_Sec() < 0 || aFixTimeUTC <= 0
            ? QString()
            : Format(L("ETA %s"),
                     {LocalHourMinute(aFixTimeUTC + aPoint.ETA_Sec() / 86400.0, fLocalOffsetSec)});
    const QString inner = eta.isEmpty() ? Format(QStringLiteral("%s, nog %s"), {d, r})
                                        : Format(QStringLiteral("%s, nog %s, %s"), {d, r, eta});
    return Format(L("Afstand: %s"), {inner});
}

void TFramePointsOnRoute::SetDetail(QListWidgetItem* aItem, const QString& aDetail) {
    // Most rows keep their text from one fix to the next: the view hears only of changes.
    if (aItem->data(cRoleDetail).toString() == aDetail)
        return;
    aItem->setData(cRoleDetail, aDetail);
    // cRoleName must be set before this is called, because the row text is put together from it.
    aItem->setText(aItem->data(cRoleName).toString() + QLatin1Char('\n') + aDetail);
}

void TFramePointsOnRoute::SetNextMarker(QListWidgetItem* aItem, bool aOn) {
    aItem->setBackground(aOn ? QBrush(cNextColour) : QBrush());
}

void TFramePointsOnRoute::Display() {
    fUnitDistance = RouteUnitDistance();
    fLanguage = RouteLanguage();
    fLastNextIdx = -1;
    lbPointsOnRoute->setUpdatesEnabled(false);
    lbPointsOnRoute->clear();
    fNextPOI = nullptr;
    if (fPointsOnRoute)
        for (const auto& point : *fPointsOnRoute) {
            auto* item = new QListWidgetItem(lbPointsOnRoute);
            item->setData(cRolePoint, QVariant::fromValue(reinterpret_cast<quintptr>(point.get())));
            item->setData(cRoleTag, 0);
            TECShape* shape = point->Shape();
            const QString name = shape && !shape->Name().isEmpty() ? shape->Name() : QStringLiteral("-");
            QString channel =
                shape ? MarkerAccess().GetPropertyValue(*shape, TPOIField::fldMarifoonkanaal) : QString();
            item->setData(cRoleName, channel.isEmpty() ? name : name + QStringLiteral("   VHF ") + channel);
            SetDetail(item, StartDetail(*point));
            if (auto* marker = dynamic_cast<TECShapeMarker*>(shape); marker && !marker->Graphic().isNull())
                item->setIcon(QIcon(QPixmap::fromImage(marker->Graphic())));
        }
    lbPointsOnRoute->setUpdatesEnabled(true);
    UpdateFilterCounters();
    btnRefresh->setEnabled(true);
    btnRefresh->setVisible(static_cast<bool>(OnRefresh));
    if (lbPointsOnRoute->count() > 0) {
        fNextPOI = lbPointsOnRoute->item(0);
        ApplyVisibility();
        tcMain->setCurrentWidget(tiContent);
    } else {
        fNextPOI = nullptr;
        lblTitle->setText(L("Aandachtspunten op de route"));
        tcMain->setCurrentWidget(tiNoContent);
    }
    // New rows start with their departure text. Replaying the last fix brings the passed look,
    // remaining distances and ETAs back at once instead of at the next fix.
    if (lbPointsOnRoute->count() > 0 && fPointsOnRoute->HasShipFix() && fLastFixTimeUTC > 0)
        Update(fLastFixTimeUTC, fLastLat, fLastLng, fLastSpeed, fLastCourse, fLastHeading);
}

bool TFramePointsOnRoute::AnyCategoryChecked() const {
    return cbHarbours->isChecked() || cbBridges->isChecked() || cbLocks->isChecked() ||
           cbNotifications->isChecked();
}

// Search and categories must both agree, while the checked boxes widen each other: bridges and
// locks checked shows either kind. With no box checked the category does not matter, so points of
// pcNone pass too. A point without a shape is never shown.
bool TFramePointsOnRoute::FilterAllows(const TPointOnRoute* aPoint) const {
    if (!aPoint || !aPoint->Shape())
        return false;
    const QString text = SearchBox->text().trimmed();
    if (!text.isEmpty() && !aPoint->Shape()->Name().contains(text, Qt::CaseInsensitive))
        return false;
    if (AnyCategoryChecked()) {
        switch (CategoryOf(aPoint->Shape())) {
        case TPointCategory::pcHarbour:
            return cbHarbours->isChecked();
        case TPointCategory::pcBridge:
            return cbBridges->isChecked();
        case TPointCategory::pcLock:
            return cbLocks->isChecked();
        case TPointCategory::pcNotice:
            return cbNotifications->isChecked();
        case TPointCategory::pcNone:
            return false;
        }
    }
    return true;
}

// Decides the visibility of the rows first and then looks for the next point, since a row still
// ahead counts only if the filter leaves it visible. Both loops are needed because the marker of
// the old next row has to go first.
void TFramePointsOnRoute::ApplyVisibility() {
    lbPointsOnRoute->setUpdatesEnabled(false);
    for (int i = 0; i < lbPointsOnRoute->count(); ++i) {
        QListWidgetItem* item = lbPointsOnRoute->item(i);
        const bool visible = FilterAllows(PointOf(item));
        item->setHidden(!visible);
        SetNextMarker(item, false);
        if (!visible && item->isSelected())
            item->setSelected(false);
    }
    fNextPOI = nullptr;
    fLastNextIdx = -1;
    for (int i = 0; i < lbPointsOnRoute->count(); ++i) {
        QListWidgetItem* item = lbPointsOnRoute->item(i);
        const TPointOnRoute* point = PointOf(item);
        if (!item->isHidden() && point && !point->Passed()) {
            fNextPOI = item;
            SetNextMarker(item, true);
            fLastNextIdx = i;
            break;
        }
    }
    lbPointsOnRoute->setUpdatesEnabled(true);
    UpdateFilterState();
}

// Brings the title, search box, clear button and notice button in line with the filter. The notice
// button is shown pressed only when the search box is empty and notices are the sole checked
// category, so ticking a second box releases it. setChecked raises no clicked signal, so
// NtMAlertClick is not entered again.
void TFramePointsOnRoute::UpdateFilterState() {
    int visible = 0;
    for (int i = 0; i < lbPointsOnRoute->count(); ++i)
        visible += lbPointsOnRoute->item(i)->isHidden() ? 0 : 1;
    const bool searching = !SearchBox->text().trimmed().isEmpty();
    const bool active = AnyCategoryChecked() || searching;
    btnClearFilter->setEnabled(AnyCategoryChecked());
    btnNtM_Alert->setChecked(!SearchBox->text().isEmpty()
                                 ? false
                                 : cbNotifications->isChecked() && !cbHarbours->isChecked() &&
                                       !cbBridges->isChecked() && !cbLocks->isChecked());
    lblNoMatches->setVisible(lbPointsOnRoute->count() > 0 && visible == 0);
    const int all = lbPointsOnRoute->count();
    // The count decides the noun's number: "1 aandachtspunt", "2 aandachtspunten".
    if (active) {
        lblTitle->setText(Format(all == 1 ? L("%d van %d aandachtspunt op de route")
                                          : L("%d van %d aandachtspunten op de route"),
                                 {visible, all}));
        SearchBox->setStyleSheet(
            QStringLiteral("QLineEdit { border: 2px solid %1; }").arg(CssColor(TPalette::FocusBlue)));
        SearchBox->setProperty("searchStyle", QStringLiteral("pro_searchbox_active"));
    } else {
        lblTitle->setText(Format(
            all == 1 ? L("%d aandachtspunt op de route") : L("%d aandachtspunten op de route"), {all}));
        SearchBox->setStyleSheet(QString());
        SearchBox->setProperty("searchStyle", QStringLiteral("pro_searchbox"));
    }
}

void TFramePointsOnRoute::UpdateFilterCounters() {
    // Indexed by the category's numeric value, so a category added to TPointCategory needs a
    // larger array. The counts cover the whole list and ignore the filter, so they stay the same
    // while the user searches. pcNone is counted but not shown.
    int counts[5] = {0, 0, 0, 0, 0};
    if (fPointsOnRoute)
        for (const auto& point : *fPointsOnRoute)
            ++counts[static_cast<int>(CategoryOf(point->Shape()))];
    auto text = [](const char* aWord, int aCount) {
        return Format(QStringLiteral("%s (%d)"), {L(aWord), aCount});
    };
    cbHarbours->setText(text("Havens", counts[static_cast<int>(TPointCategory::pcHarbour)]));
    cbBridges->setText(text("Bruggen", counts[static_cast<int>(TPointCategory::pcBridge)]));
    cbLocks->setText(text("Sluizen", counts[static_cast<int>(TPointCategory::pcLock)]));
    cbNotifications->setText(
        text("Scheepvaartberichten", counts[static_cast<int>(TPointCategory::pcNotice)]));
    btnNtM_Alert->setVisible(counts[static_cast<int>(TPointCategory::pcNotice)] > 0);
}

void TFramePointsOnRoute::ClearFilter() {
    fChangingFilter = true;
    for (QCheckBox* cb : {cbHarbours, cbBridges, cbLocks, cbNotifications})
        cb->setChecked(false);
    fChangingFilter = false;
    ApplyVisibility();
}

void TFramePointsOnRoute::NtMAlertClick() {
    // A checkable button has already flipped when clicked arrives, so this is the new state.
    // Pressing narrows the list to notices; releasing clears the search text and the boxes.
    const bool pressed = btnNtM_Alert->isChecked();
    fChangingFilter = true;
    SearchBox->clear();
    cbHarbours->setChecked(false);
    cbBridges->setChecked(false);
    cbLocks->setChecked(false);
    cbNotifications->setChecked(pressed);
    fChangingFilter = false;
    ApplyVisibility();
}

void TFramePointsOnRoute::Update(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                                 double aHeading) {
    if (!fPointsOnRoute || !fPointsOnRoute->RouteIndex() || lbPointsOnRoute->count() == 0)
        return;
    // Stored before a row is touched: scrollToItem below can move the scroll bar, which runs
    // WriteStaleRowsInView at once, and that uses fLastFixTimeUTC and the zone offset. Display
    // also replays these values.
    fLastFixTimeUTC = aDateTime;
    fLastLat = aLat;
    fLastLng = aLng;
    fLastSpeed = aSpeed;
    fLastCourse = aCourse;
    fLastHeading = aHeading;
    fUnitDistance = RouteUnitDistance();
    fLanguage = RouteLanguage();
    fLocalOffsetSec = LocalOffsetSec(aDateTime);
    // The points must be brought up to this fix first; the search for the next point and the texts
    // below read their state.
    fPointsOnRoute->UpdateFromFix(aDateTime, aLat, aLng, aSpeed, aCourse, aHeading);

    int next = -1;
    const int n = lbPointsOnRoute->count();
    for (int i = 0; i < n && next < 0; ++i) {
        QListWidgetItem* item = lbPointsOnRoute->item(i);
        const TPointOnRoute* point = PointOf(item);
        if (!item->isHidden() && point && !point->Passed())
            next = i;
    }
    // The rows in sight now (all of them while the list is not on screen).
    const bool shown = lbPointsOnRoute->isVisible();
    int firstShown = 0, lastShown = n - 1;
    // indexAt finds nothing when the rows end above the bottom edge, and the range then runs to
    // the last row: 4 rows in a tall list give 0 to 3.
    if (shown) {
        const QRect view = lbPointsOnRoute->viewport()->rect();
        const QModelIndex top = lbPointsOnRoute->indexAt(view.topLeft());
        const QModelIndex bottom = lbPointsOnRoute->indexAt(QPoint(view.left(), view.bottom()));
        firstShown = top.isValid() ? top.row() : 0;
        lastShown = bottom.isValid() ? bottom.row() : n - 1;
    }
    lbPointsOnRoute->setUpdatesEnabled(false);
    fNextPOI = nullptr;
    for (int i = 0; i < n; ++i) {
        QListWidgetItem* item = lbPointsOnRoute->item(i);
        TPointOnRoute* point = PointOf(item);
        if (!point)
            continue;
        const int tag = item->data(cRoleTag).toInt();
        if (i == next && !point->Passed()) {
            item->setData(cRoleTag, cTagNext);
            SetNextMarker(item, true);
            fNextPOI = item;
        } else {
            SetNextMarker(item, false);
            // The passed tag has to survive here. Resetting it would make the block below rebuild
            // the grey icon on every fix.
            if (tag != cTagPassed)
                item->setData(cRoleTag, 0);
        }
        if (point->Passed()) {
            // The passed look is applied once per row.
            if (item->data(cRoleTag).toInt() != cTagPassed) {
                item->setData(cRoleTag, cTagPassed);
                item->setForeground(cPassedText);
                if (auto* marker = dynamic_cast<TECShapeMarker*>(point->Shape());
                    marker && !marker->Graphic().isNull())
                    item->setIcon(QIcon(QPixmap::fromImage(GreyScale(marker->Graphic()))));
            }
            SetDetail(item, PassedDetail(*point));
        } else {
            // Scrolls only when the next point differs from the one ApplyVisibility or an earlier
            // fix chose, so a user who has scrolled elsewhere is not pulled back by every fix.
            if (i == next && next != fLastNextIdx) {
                fLastNextIdx = next;
                lbPointsOnRoute->scrollToItem(item);
            }
            // An upcoming row's text changes with every fix: it is written when it can be
            // seen, and rows out of sight are written as they scroll into view.
            if (!shown || (i >= firstShown && i <= lastShown) || i == next)
                SetDetail(item, UpcomingDetail(*point, aDateTime));
            else if (!item->data(cRoleStale).toBool())
                item->setData(cRoleStale, true);
        }
    }
    lbPointsOnRoute->setUpdatesEnabled(true);
    // scrollToItem may have brought in rows outside the range measured before the loop; their
    // stale texts are written now.
    if (shown)
        WriteStaleRowsInView();
}

// Starts at the top row in view, or at row 0 if none is found there, and stops at the first row
// below the bottom edge, so rows further down cost nothing. Hidden rows are skipped before their
// rectangle is asked, since they take no room and say nothing about where the view ends.
void TFramePointsOnRoute::WriteStaleRowsInView() {
    const QRect view = lbPointsOnRoute->viewport()->rect();
    QModelIndex first = lbPointsOnRoute->indexAt(view.topLeft());
    const int from = first.isValid() ? first.row() : 0;
    for (int i = from; i < lbPointsOnRoute->count(); ++i) {
        QListWidgetItem* item = lbPointsOnRoute->item(i);
        if (item->isHidden())
            continue;
        if (lbPointsOnRoute->visualItemRect(item).top() > view.bottom())
            break;
        if (!item->data(cRoleStale).toBool())
            continue;
        item->setData(cRoleStale, false);
        if (const TPointOnRoute* point = PointOf(item))
            SetDetail(item, point->Passed() ? PassedDetail(*point) : UpcomingDetail(*point, fLastFixTimeUTC));
    }
}

// Rewrites every row, seen or not, because a change of unit affects them all; that also settles
// the stale flags. The argument is not read: unit and language come from the route settings, and
// ETAs are based on the last fix.
void TFramePointsOnRoute::UpdateUnitsAndFormats(const TUnitsAndFormats&) {
    if (lbPointsOnRoute->count() == 0)
        return;
    fUnitDistance = RouteUnitDistance();
    fLanguage = RouteLanguage();
    for (int i = 0; i < lbPointsOnRoute->count(); ++i) {
        QListWidgetItem* item = lbPointsOnRoute->item(i);
        item->setData(cRoleStale, false);
        if (const TPointOnRoute* point = PointOf(item))
            SetDetail(item, point->Passed() ? PassedDetail(*point) : UpcomingDetail(*point, fLastFixTimeUTC));
    }
}

// The rows go before the handler is called, so none of them still holds a point's address if the
// handler replaces the points.
void TFramePointsOnRoute::Refresh() {
    if (!OnRefresh)
        return;
    InitRefresh();
    OnRefresh(this);
}

void TFramePointsOnRoute::ShowPointOnMap(TPointOnRoute* aPoint) {
    if (!aPoint || !OnShowOnMap)
        return;
    bool cancel = false;
    OnShowOnMap(this, aPoint->Shape(), cancel);
}

// Works without general settings, using the DDMMmm and DDDMMmm masks, and without a nearest
// waypoint, leaving its name empty. A row number that does not exist gives an empty string.
QString TFramePointsOnRoute::ExpertDetails(int aRow) const {
    const TPointOnRoute* point = PointOf(lbPointsOnRoute->item(aRow));
    if (!point)
        return QString();
    const TGeneralSettings* general = RouteGeneralSettings();
    const QString position = PositionAsString(
        point->GetLatitude(), point->GetLongitude(), general ? general->FormatLatitude() : TMask::DDMMmm,
        general ? general->FormatLongitude() : TMask::DDDMMmm, fLanguage);
    const TWaypoint* nearest = point->NearestWpt();
    const QString name =
        nearest ? nearest->DisplayName(general ? general->FormatLatitude() : TMask::DDMMmm,
                                       general ? general->FormatLongitude() : TMask::DDDMMmm, fLanguage)
                : QString();
    return QStringList{
        Format(QStringLiteral("Position: %s"), {position}), Format(QStringLiteral("Nearest Wpt: %s"), {name}),
        Format(QStringLiteral("Distance to Wpt: %.6f nm"), {point->DistanceToWpt()}),
        Format(QStringLiteral("Bearing to Wpt: %.6f degrees"), {point->BearingToWpt()}),
        Format(QStringLiteral("Dist. to point of departure: %.6f nm"), {point->DistanceToPointOfDeparture()})}
        .join(QLatin1Char('\n'));
}

void TFramePointsOnRoute::ItemClick(int aRow) {
    if (!paramExpertModus || !PointOf(lbPointsOnRoute->item(aRow)))
        return;
    // The dialog's body is HTML: the texts of layer files go in escaped.
    TDlgMessage::Msg(ItemText(aRow).toHtmlEscaped(),
                     ExpertDetails(aRow).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
}

QString TFramePointsOnRoute::ItemText(int aRow) const {
    const QListWidgetItem* item = lbPointsOnRoute->item(aRow);
    return item ? item->data(cRoleName).toString() : QString();
}

// A stale row's stored text is out of date, so the text is computed here as it would be written on
// scrolling into view. Nothing is stored and the row stays stale.
QString TFramePointsOnRoute::ItemDetail(int aRow) const {
    const QListWidgetItem* item = lbPointsOnRoute->item(aRow);
    if (!item)
        return QString();
    const TPointOnRoute* point = PointOf(item);
    if (point && item->data(cRoleStale).toBool())
        return point->Passed() ? PassedDetail(*point) : UpcomingDetail(*point, fLastFixTimeUTC);
    return item->data(cRoleDetail).toString();
}

bool TFramePointsOnRoute::ItemVisible(int aRow) const {
    const QListWidgetItem* item = lbPointsOnRoute->item(aRow);
    return item && !item->isHidden();
}

// The null test on item is needed because fNextPOI is null when no visible point lies ahead; a row
// number that does not exist would otherwise match it.
bool TFramePointsOnRoute::ItemIsNext(int aRow) const {
    const QListWidgetItem* item = lbPointsOnRoute->item(aRow);
    return item && item == fNextPOI;
}

int TFramePointsOnRoute::ItemTag(int aRow) const {
    const QListWidgetItem* item = lbPointsOnRoute->item(aRow);
    return item ? item->data(cRoleTag).toInt() : 0;
}
