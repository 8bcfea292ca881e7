/*
 * Builds and runs the page of a route being sailed, with two nested stacks: the outer one holds
 * tracking and advice, the inner one the track, instruments, notes and an empty page. SetTrack
 * loads the track, hands it to the information block and the instruments and ends in Display,
 * which fills the rest. Update passes each position to the instruments first, as the points frame
 * needs the speed they work out. The points along the route come from the owner, who is asked
 * through OnRequestPointsOnRoute and answers with FinishPointsOnRoute. Closing saves a changed
 * track.
 */
#include "uContentFrameTrack.h"
#include "uFrameNotes.h"

#include "uControlUtils.h"
#include "uDM_Language.h"
#include "uFormat.h"
#include "uFrameInstruments.h"
#include "uFramePointsOnRoute.h"
#include "uGeneralSettings.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uNotes.h"
#include "uPalette.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uTrack.h"
#include "uTrackSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

constexpr int cImageDestination = 8;
constexpr int cImageDeparture = 9;
constexpr int cImageVia = 10;
// FillRoute stores a row's mark here so RouteImage can read it back, since an icon does not tell
// which mark it was drawn for.
constexpr int cImageRole = Qt::UserRole + 1;

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

// A round mark in the colour of the point's role: green start, grey via, red end.
QIcon RouteIcon(int aImage) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = aImage == cImageDeparture     ? TPalette::DepartureGreen
                          : aImage == cImageDestination ? TPalette::DestinationGlyph
                                                        : TPalette::CaptionText;
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 16, 16));
    return QIcon(pixmap);
}

TGeneralSettings* General() {
    return Settings ? Settings->GeneralSettings() : nullptr;
}

TLanguage Language() {
    return General() ? General()->Language() : TLanguage::lngDutch;
}

} // namespace

// Track information -------------------------------------------------------------------------------------

TFrameInfo_Track::TFrameInfo_Track(QWidget* aOwner) : QFrame(aOwner) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    auto caption = [this](const char* aText) {
        auto* label = new QLabel(L(aText), this);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::DetailText)));
        return label;
    };
    grid->addWidget(caption("Totale afstand"), 0, 0);
    lblTotalDistance_Value = new QLabel(QStringLiteral("-"), this);
    grid->addWidget(lblTotalDistance_Value, 0, 1);
    grid->addWidget(caption("Datum"), 1, 0);
    lblDate_Value = new QLabel(QStringLiteral("-"), this);
    grid->addWidget(lblDate_Value, 1, 1);
    lblDescription = new QLabel(this);
    lblDescription->setWordWrap(true);
    lblDescription->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(lblDescription, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The rows keep to the top of a tall page; the room below stays empty.
    grid->setRowStretch(3, 1);
    Display();
}

void TFrameInfo_Track::SetTrack(TTrack* aValue) {
    fTrack = aValue;
    Display();
}

void TFrameInfo_Track::Display() {
    if (!fTrack) {
        lblTotalDistance_Value->setText(QStringLiteral("-"));
        lblDate_Value->setText(QStringLiteral("-"));
        lblDescription->hide();
        return;
    }
    // A recording is measured along the points sailed, any other type by its route distance, which
    // the page's SetTrack works out first.
    const double distance = fTrack->TrackType() == TTrackType::tsTrackRecording
                                ? fTrack->GetTrackpointsDistance()
                                : fTrack->GetRouteDistance();
    lblTotalDistance_Value->setText(DistanceToString(
        distance, General() ? General()->UnitDistance() : TUnitDistance::duMile, Language()));
    lblDate_Value->setText(GetDateTimeStr(fTrack->DateCreated(), TLanguageHelper::AsISO(Language()), false));
    lblDescription->setText(fTrack->Description());
    lblDescription->setVisible(!fTrack->Description().isEmpty());
}

// The page --------------------------------------------------------------------------------------------------

TContentFrameTrack::TContentFrameTrack(QWidget* aOwner)
    : TCustomContentFrame(aOwner), fInstrumentFactory(std::make_unique<TInstrumentFactory>()) {
    lblHint->setText(L("Deze route wordt gevaren en opgenomen om later terug te kunnen kijken."));

    editTitle = new QLineEdit(rectTop);
    editTitle->setObjectName(QStringLiteral("transparentedit"));
    editTitle->setToolTip(L("Klik om de naam te wijzigen"));
    editTitle->setFrame(false);
    QFont titleFont = editTitle->font();
    titleFont.setPointSize(20);
    editTitle->setFont(titleFont);
    btnMore = new QToolButton(rectTop);
    btnMore->setObjectName(QStringLiteral("ellipseseditbutton"));
    btnMore->setText(QStringLiteral("⋮"));
    btnMore->setToolTip(L("Meer mogelijkheden..."));
    // With the title at 0 and the button at 1, what stood first in the bar is now at 2; its
    // stretch goes to 0 so the title takes the free width.
    if (auto* bar = qobject_cast<QHBoxLayout*>(rectTop->layout())) {
        bar->insertWidget(0, editTitle, 1);
        bar->insertWidget(1, btnMore);
        bar->setStretch(2, 0);
    }
    QObject::connect(editTitle, &QLineEdit::textChanged, this,
                     [this](const QString& aText) { editTitleChangeTracking(aText); });
    editTitle->installEventFilter(this);
    SetTitleSelected(false);

    PopupTrack = new QMenu(this);
    btnStopRoute = PopupTrack->addAction(L("Stop deze route"));
    btnShowRoute = PopupTrack->addAction(L("Toon de gehele route"));
    btnNautiloftAdvise = PopupTrack->addAction(L("Nautiloft advies"));
    btnNautiloftAdvise->setEnabled(false); // until the webshop's catalogue is attached
    PopupTrack->addSeparator();
    cbShowVIAPoints = PopupTrack->addAction(L("Toon de tussenpunten op de kaart"));
    cbShowVIAPoints->setCheckable(true);
    QObject::connect(btnMore, &QToolButton::clicked, this,
                     [this] { PopupTrack->popup(btnMore->mapToGlobal(QPoint(btnMore->width(), 0))); });
    QObject::connect(btnStopRoute, &QAction::triggered, this, [this] { btnStopRouteClick(); });
    QObject::connect(btnShowRoute, &QAction::triggered, this, [this] { btnShowRouteClick(); });
    // Connected to triggered, which a user's click emits and setChecked does not, so FillRoute can
    // set the tick without sending OnShowViaPoints.
    QObject::connect(cbShowVIAPoints, &QAction::triggered, this, [this] { cbShowVIAPointsChange(); });
    QObject::connect(btnNautiloftAdvise, &QAction::triggered, this, [this] { btnNautiloftAdviseClick(); });

    auto* content = qobject_cast<QVBoxLayout*>(layoutContent->layout());
    tcMain = new QStackedWidget(layoutContent);
    content->addWidget(tcMain, 1);
    tiTracking = new QWidget(tcMain);
    auto* tracking = new QVBoxLayout(tiTracking);
    tracking->setContentsMargins(0, 0, 0, 0);
    TabControl = new QStackedWidget(tiTracking);
    tracking->addWidget(TabControl, 1);
    auto* toolbar = new QHBoxLayout;
    btnViewTrack = new QPushButton(L("Track"), tiTracking);
    btnViewInstruments = new QPushButton(L("Instrumenten"), tiTracking);
    btnViewLog = new QPushButton(L("Notities"), tiTracking);
    toolbar->addWidget(btnViewTrack);
    toolbar->addStretch();
    toolbar->addWidget(btnViewInstruments);
    toolbar->addStretch();
    toolbar->addWidget(btnViewLog);
    tracking->addLayout(toolbar);
    tcMain->addWidget(tiTracking);
    tiAdvise = new QWidget(tcMain);
    auto* advise = new QVBoxLayout(tiAdvise);
    advise->setContentsMargins(0, 0, 0, 0);
    btnGotoRoute = new QPushButton(L("Track"), tiAdvise);
    btnGotoRoute->setProperty("styleLookup", QStringLiteral("backtoolbutton"));
    QObject::connect(btnGotoRoute, &QPushButton::clicked, this, [this] { btnGotoRouteClick(); });
    // The route is fetched through a function, so a later SetTrack is seen without telling the
    // advice page.
    MakeAdvice(tiAdvise, btnGotoRoute, QStringLiteral("TContentFrameTrack"),
               [this]() -> const TWaypoints* { return fTrack ? fTrack->RoutePoints() : nullptr; });
    tcMain->addWidget(tiAdvise);

    // --- the track tab ---------------------------------------------------------------------
    tiTrack = new QWidget(TabControl);
    auto* track = new QVBoxLayout(tiTrack);
    track->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, tiTrack);
    rectRoute = new QFrame(Splitter);
    auto* routeLayout = new QVBoxLayout(rectRoute);
    routeLayout->setContentsMargins(0, 0, 0, 0);
    lbRoute = new QListWidget(rectRoute);
    lbRoute->setObjectName(QStringLiteral("pro_trackpointstyle"));
    lbRoute->setIconSize(QSize(24, 24));
    routeLayout->addWidget(lbRoute);
    Splitter->addWidget(rectRoute);
    sbTrack = new QScrollArea(Splitter);
    sbTrack->setWidgetResizable(true);
    sbTrack->setFrameShape(QFrame::NoFrame);
    auto* sbContent = new QWidget(sbTrack);
    auto* sbLayout = new QVBoxLayout(sbContent);
    sbLayout->setContentsMargins(0, 0, 0, 0);
    fFrameInfo = new TFrameInfo_Track(sbContent);
    sbLayout->addWidget(fFrameInfo);
    fFramePointsOnRoute = new TFramePointsOnRoute(sbContent);
    fFramePointsOnRoute->setMinimumHeight(260);
    fFramePointsOnRoute->OnRefresh = [this](TObject*) { FillPointsOnRoute(); };
    sbLayout->addWidget(fFramePointsOnRoute, 1);
    sbTrack->setWidget(sbContent);
    Splitter->addWidget(sbTrack);
    // Extra height goes to the lower pane, so the route list keeps the height AdjustHeight gave it
    // when the page grows.
    Splitter->setStretchFactor(1, 1);
    QObject::connect(Splitter, &QSplitter::splitterMoved, this, [this] { rectRouteResize(); });
    track->addWidget(Splitter);
    TabControl->addWidget(tiTrack);

    // --- the instruments tab -------------------------------------------------------------------
    tiInstruments = new QWidget(TabControl);
    auto* instruments = new QVBoxLayout(tiInstruments);
    instruments->setContentsMargins(0, 0, 0, 0);
    sbInstruments = new QScrollArea(tiInstruments);
    sbInstruments->setWidgetResizable(true);
    sbInstruments->setFrameShape(QFrame::NoFrame);
    auto* instrumentsContent = new QWidget(sbInstruments);
    auto* instrumentsLayout = new QVBoxLayout(instrumentsContent);
    instrumentsLayout->setContentsMargins(0, 0, 0, 0);
    layoutETASpeed = new QWidget(instrumentsContent);
    auto* eta = new QHBoxLayout(layoutETASpeed);
    swETASpeed = new QCheckBox(layoutETASpeed);
    lblETASpeed = new QLabel(layoutETASpeed);
    lblETASpeed->setWordWrap(true);
    eta->addWidget(swETASpeed);
    eta->addWidget(lblETASpeed, 1);
    instrumentsLayout->addWidget(layoutETASpeed);
    FlowLayout = new QWidget(instrumentsContent);
    instrumentsLayout->addWidget(FlowLayout);
    instrumentsLayout->addStretch();
    sbInstruments->setWidget(instrumentsContent);
    sbInstruments->installEventFilter(this);
    instruments->addWidget(sbInstruments);
    TabControl->addWidget(tiInstruments);

    using K = TInstrumentFactory::TInstrument;
    auto add = [this](K aKind) {
        TFrameInstrument_Custom* panel = fInstrumentFactory->AddInstrument(aKind, FlowLayout);
        panel->setFixedSize(cPanelWidth, cPanelHeight);
        panel->UpdateExpandCollapse();
        return panel;
    };
    // The casts are not checked at run time: the factory must return the class that goes with each
    // kind.
    fToEndpoint = static_cast<TFrameInstrument_ToEndPoint*>(add(K::instrToEndpoint));
    fToNextPoint = static_cast<TFrameInstrument_ToNextPoint*>(add(K::instrToNextPoint));
    fDistances = static_cast<TFrameInstrument_Distances*>(add(K::instrDistances));
    fCtS = static_cast<TFrameInstrument_CtS*>(add(K::instrCtS));
    fSoG = static_cast<TFrameInstrument_SoG*>(add(K::instrSoG));
    // The page holds no log panel, so the lines of the next-point panel are dropped.
    fToNextPoint->OnLog = [](TObject*, const QString&) {};
    for (int i = 0; i < fInstrumentFactory->Count(); ++i)
        fInstrumentFactory->Items(i)->InitDisplay();
    // Set before the signal is connected; the other way round, loading the setting would run
    // swETASpeedSwitch, which writes it back and refreshes the instruments.
    swETASpeed->setChecked(Settings && Settings->TrackSettings() &&
                           Settings->TrackSettings()->ETASpeedSource() == TETASpeedSource::esNominal);
    QObject::connect(swETASpeed, &QCheckBox::toggled, this, [this] { swETASpeedSwitch(); });
    UpdateETASpeedLabel();

    // --- the notes tab ----------------------------------------------------------------------------
    tiLog = new QWidget(TabControl);
    auto* log = new QVBoxLayout(tiLog);
    auto* logBar = new QHBoxLayout;
    btnAddNote = new QPushButton(L("Nieuw"), tiLog);
    logBar->addWidget(btnAddNote);
    logBar->addStretch();
    log->addLayout(logBar);
    FrameNotes = new TFrameNotes(tiLog);
    FrameNotes->OnRoute = [this](TObject* aSender, TECShapeMarker* aMarker) {
        if (OnRouteToNote)
            OnRouteToNote(aSender, aMarker);
    };
    log->addWidget(FrameNotes, 1);
    TabControl->addWidget(tiLog);
    QObject::connect(btnAddNote, &QPushButton::clicked, this, [this] { btnAddNoteClick(); });

    tiNoTrack = new QWidget(TabControl);
    auto* noTrack = new QVBoxLayout(tiNoTrack);
    auto* noTrackText = new QLabel(L("Er is geen track informatie beschikbaar"), tiNoTrack);
    noTrackText->setAlignment(Qt::AlignCenter);
    noTrackText->setWordWrap(true);
    noTrackText->setStyleSheet(QStringLiteral("color: grey; font-size: 22pt;"));
    noTrack->addWidget(noTrackText);
    TabControl->addWidget(tiNoTrack);

    QObject::connect(btnViewTrack, &QPushButton::clicked, this,
                     [this] { TabControl->setCurrentWidget(tiTrack); });
    QObject::connect(btnViewInstruments, &QPushButton::clicked, this,
                     [this] { TabControl->setCurrentWidget(tiInstruments); });
    QObject::connect(btnViewLog, &QPushButton::clicked, this,
                     [this] { TabControl->setCurrentWidget(tiLog); });

    tcMain->setCurrentWidget(tiTracking);
    TabControl->setCurrentWidget(tiNoTrack);
    RecalcMinHeight();
}

TContentFrameTrack::~TContentFrameTrack() {
    // The child widgets outlive this body, as Qt deletes them in the base destructor. The points
    // frame must therefore let go of the list before fPointsOnRoute is freed.
    if (fFramePointsOnRoute)
        fFramePointsOnRoute->SetPointsOnRoute(nullptr);
    fInstrumentFactory.reset();
    fPointsOnRoute.reset();
}

// Order matters: the body is loaded before the route points are read, then the route distance is
// worked out, and then the information block, the instruments and the page read the track. Null is
// allowed: it is passed on and Display shows the empty page.
void TContentFrameTrack::SetTrack(TTrack* aValue) {
    fTrack = aValue;
    if (fTrack) {
        if (!fTrack->BodyLoaded())
            fTrack->LoadFromFile(true);
        if (fTrack->RoutePoints() && !fTrack->RoutePoints()->IsEmpty())
            fTrack->SetRouteDistance(fTrack->RoutePoints()->Distance());
    }
    // The information block reads the distances once they are known: the header of a track
    // file may hold none (a man-overboard track's route grows while it is recorded).
    fFrameInfo->SetTrack(aValue);
    fInstrumentFactory->SetTrack(fTrack);
    Display();
}

// Refills the whole page and switches to the track tab, whichever tab was open. A call with a
// usable route also asks the owner for the points on it again, through FillPointsOnRoute.
void TContentFrameTrack::Display() {
    TCustomContentFrame::Display();
    if (fTrack) {
        // setText emits textChanged; without this flag editTitleChangeTracking would write the
        // title straight back to the track and report it as a change by the user.
        fUpdatingTitle = true;
        editTitle->setText(fTrack->Title());
        fUpdatingTitle = false;
        // Must come before FillRoute, whose AdjustHeight works from fMinRectHeight.
        RecalcMinHeight();
        FillRoute();
        FillNotes();
        FillPointsOnRoute();
        TabControl->setCurrentWidget(tiTrack);
    } else {
        TabControl->setCurrentWidget(tiNoTrack);
    }
    rectTop->raise();
}

// Runs for each keystroke, so the track's title keeps up with the field and OnTitleChange is sent
// for half-typed names too.
void TContentFrameTrack::editTitleChangeTracking(const QString& aText) {
    if (fUpdatingTitle || !fTrack)
        return;
    fTrack->SetTitle(aText);
    if (OnTitleChange)
        OnTitleChange(this);
}

// The property and the style sheet must change together: TitleStyleName reports the first, the
// user sees the second.
void TContentFrameTrack::SetTitleSelected(bool aValue) {
    // Being edited, the title shows as a field; otherwise it reads as the page's heading.
    fSelectedText = aValue;
    editTitle->setProperty("styleName",
                           aValue ? QStringLiteral("pro_edit_selected") : QStringLiteral("transparentedit"));
    editTitle->setStyleSheet(aValue ? QStringLiteral("QLineEdit { background: white; border: 1px solid %1; "
                                                     "border-radius: 3px; padding: 1px 3px; }")
                                          .arg(CssColor(TPalette::FocusBlue))
                                    : QStringLiteral("QLineEdit { background: transparent; border: 1px solid "
                                                     "transparent; padding: 1px 3px; }"));
}

bool TContentFrameTrack::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The box follows the tab control, which may change its size while the page keeps its own.
    if (aWatched == sbInstruments && aEvent->type() == QEvent::Resize)
        FrameResize();
    if (aWatched == editTitle) {
        // A release that ends a drag over the text leaves a selection and does not switch the
        // look; a plain click does.
        if (aEvent->type() == QEvent::MouseButtonRelease && !fSelectedText && !editTitle->hasSelectedText())
            SetTitleSelected(true);
        else if (aEvent->type() == QEvent::FocusOut &&
                 static_cast<QFocusEvent*>(aEvent)->reason() != Qt::PopupFocusReason) {
            // Reached when focus really leaves. The title's own context menu takes focus with
            // PopupFocusReason, and that must not end the editing.
            editTitle->deselect();
            SetTitleSelected(false);
        }
    }
    return TCustomContentFrame::eventFilter(aWatched, aEvent);
}

QString TContentFrameTrack::TitleStyleName() const {
    return editTitle->property("styleName").toString();
}

QString TContentFrameTrack::GetTitle() const {
    return editTitle->text();
}

// The instruments go first because they take in the new position and speed; ETASpeed is read after
// that, for the label and for the points frame. The points frame gets this ETA speed in place of
// aSpeed, so both reckon with the same speed.
void TContentFrameTrack::Update(TDateTime aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                                double aHeading) {
    fInstrumentFactory->UpdateInstruments(aDateTime, aLat, aLng, aSpeed, aCourse, aHeading);
    UpdateETASpeedLabel();
    fFramePointsOnRoute->Update(aDateTime, aLat, aLng, fInstrumentFactory->ETASpeed(), aCourse, aHeading);
}

void TContentFrameTrack::SetNextRoutepoint() {
    if (fTrack)
        fTrack->SetNextRoutepoint();
}

// Points on the route
// ----------------------------------------------------------------------------------------

void TContentFrameTrack::FillPointsOnRoute() {
    // A route needs two points at least, and there must be someone to ask; otherwise the frame is
    // hidden and no request goes out.
    const bool wanted = fTrack && fTrack->RoutePoints() && fTrack->RoutePoints()->Count() > 1 &&
                        fTrack->RoutePoints()->IsValid() && OnRequestPointsOnRoute;
    fFramePointsOnRoute->setVisible(wanted);
    if (!wanted)
        return;
    // InitRefresh comes before the request, since the owner may answer from within the call.
    fFramePointsOnRoute->InitRefresh();
    OnRequestPointsOnRoute(this, fTrack->RoutePoints());
}

void TContentFrameTrack::StartPointsOnRoute() {
    fFramePointsOnRoute->UpdateStarts();
}

void TContentFrameTrack::ProgressPointsOnRoute(int aValue, int aMax) {
    fFramePointsOnRoute->UpdateProgress(aValue, aMax);
}

// Takes ownership of a finished list; null is accepted and drops the list shown. The order is
// fixed: progress is taken over from the old list while it still exists, the frame lets go, the
// lists are swapped, and the frame gets the new one.
void TContentFrameTrack::FinishPointsOnRoute(std::unique_ptr<TPointsOnRoute> aPointsOnRoute) {
    if (aPointsOnRoute && fPointsOnRoute && aPointsOnRoute.get() != fPointsOnRoute.get())
        aPointsOnRoute->TakeOverProgressFrom(fPointsOnRoute.get());
    // The list shown is let go of before the old one is freed.
    fFramePointsOnRoute->SetPointsOnRoute(nullptr);
    // The owner may hand back the very list this page holds. Both pointers then own one object, so
    // one is released; a move assignment would delete the list and keep a dangling pointer to it.
    if (aPointsOnRoute.get() == fPointsOnRoute.get())
        (void)aPointsOnRoute.release();
    else
        fPointsOnRoute = std::move(aPointsOnRoute);
    fFramePointsOnRoute->UpdateFinish();
    fFramePointsOnRoute->SetPointsOnRoute(fPointsOnRoute.get());
}

void TContentFrameTrack::SetOnShowPointOnRouteOnMap(
    std::function<void(TObject*, TECShape*, bool&)> aHandler) {
    fFramePointsOnRoute->OnShowOnMap = std::move(aHandler);
}

// Layout
// ------------------------------------------------------------------------------------------------------

void TContentFrameTrack::FillRoute() {
    lbRoute->setUpdatesEnabled(false);
    lbRoute->clear();
    TWaypoints* waypoints = fTrack ? fTrack->Waypoints() : nullptr;
    const int n = waypoints ? waypoints->Count() : 0;
    const TGeneralSettings* g = General();
    for (int i = 0; i < n; ++i) {
        const TWaypoint* w = waypoints->Items(i);
        const QString text = g ? w->DisplayName(g->FormatLatitude(), g->FormatLongitude(), g->Language())
                               : w->DisplayName(TMask::DDMMmm, TMask::DDDMMmm, TLanguage::lngDutch);
        // The first test wins for a route of one point, which is marked as departure. With n = 4
        // the rows are departure, via, via, destination.
        const int image = i == 0 ? cImageDeparture : i == n - 1 ? cImageDestination : cImageVia;
        auto* item = new QListWidgetItem(RouteIcon(image), text, lbRoute);
        item->setData(cImageRole, image);
        // AdjustHeight counts on rows of exactly this height.
        item->setSizeHint(QSize(0, cRouteItemHeight));
    }
    lbRoute->setUpdatesEnabled(true);
    cbShowVIAPoints->setChecked(fTrack && OnQueryViaPointsShown && OnQueryViaPointsShown(fTrack));
    AdjustHeight();
}

// Gives -1 for a row that is not in the list, where item returns null.
int TContentFrameTrack::RouteImage(int aRow) const {
    const QListWidgetItem* item = lbRoute->item(aRow);
    return item ? item->data(cImageRole).toInt() : -1;
}

// The list may not shrink below two rows plus the layout's margins; the frame width counts twice,
// for top and bottom.
void TContentFrameTrack::RecalcMinHeight() {
    // The list's own frame counts as its margins.
    const QMargins m = rectRoute->layout()->contentsMargins();
    fMinRectHeight = 2 * cRouteItemHeight + m.top() + m.bottom() + 2 * lbRoute->frameWidth();
}

namespace {
// Unlike std::clamp, this is defined when aMax lies below aMin, as in a very low tab control. The
// upper limit is tested first: with aMin 100 and aMax 50, 120 gives 50 and 40 gives 100.
double Clamped(double aHeight, double aMin, double aMax) {
    if (aHeight > aMax)
        return aMax;
    if (aHeight < aMin)
        return aMin;
    return aHeight;
}
} // namespace

// Makes the list as high as its rows. fMinRectHeight already holds two of them, so 5 rows add 3
// times cRouteItemHeight; with fewer than two the sum drops below the minimum and is raised again.
// The upper limit stays 10 pixels under the tab control's height.
void TContentFrameTrack::AdjustHeight() {
    const double h = fMinRectHeight + cRouteItemHeight * (lbRoute->count() - 2);
    const int height = static_cast<int>(Clamped(h, fMinRectHeight, TabControl->height() - 10));
    // Keeps rectRouteResize out while the sizes are set from here.
    fAdjusting = true;
    Splitter->setSizes({height, std::max(0, Splitter->height() - height)});
    rectRoute->setMinimumHeight(static_cast<int>(fMinRectHeight));
    fAdjusting = false;
}

// Corrects a drag that went past the limits AdjustHeight uses; within them the user's height is
// left alone.
void TContentFrameTrack::rectRouteResize() {
    if (fAdjusting)
        return;
    const int current = Splitter->sizes().value(0);
    const int height = static_cast<int>(Clamped(current, fMinRectHeight, TabControl->height() - 10));
    if (height != current) {
        fAdjusting = true;
        Splitter->setSizes({height, std::max(0, Splitter->height() - height)});
        fAdjusting = false;
    }
}

void TContentFrameTrack::FrameResize() {
    const int n = fInstrumentFactory->Count();
    if (n == 0)
        return;
    // The panels flow in the width the scroll box leaves them: once the rows are taller than the
    // box, its scroll bar takes a strip at the right, and a panel under it would be cut. The box
    // fills its tab, which has the tab control's size also while another tab is on show.
    const auto rowsFor = [n](int aWidth) {
        // Rounds up: 5 panels at 2 per row give (5 + 1) / 2 = 3 rows. A width below one panel
        // still counts as one per row, which also avoids a division by zero.
        const int perRow = std::max(1, aWidth / cPanelWidth);
        return std::pair{perRow, (n + perRow - 1) / perRow};
    };
    int room = TabControl->width();
    auto [perRow, rows] = rowsFor(room);
    const int above = layoutETASpeed->sizeHint().height();
    // The switch above the panels scrolls along with them, so its height counts too.
    if (above + rows * cPanelHeight > TabControl->height()) {
        room -= sbInstruments->verticalScrollBar()->sizeHint().width();
        // Less width may mean fewer panels per row and more rows, so both are worked out again. It
        // never means fewer rows, so the scroll bar stays needed and one correction is enough.
        std::tie(perRow, rows) = rowsFor(room);
    }
    // A page narrower than one panel still shows one panel per row, as wide as the room allows.
    const int panelWidth = std::clamp(room, 1, cPanelWidth);
    // No layout manages the panels, so the scroll box learns the height of the rows from this.
    FlowLayout->setFixedHeight(rows * cPanelHeight);
    for (int i = 0; i < n; ++i) {
        TFrameInstrument_Custom* panel = fInstrumentFactory->Items(i);
        panel->setFixedWidth(panelWidth);
        // With perRow 2, panel 3 goes to column 1 of row 1. The step is cPanelWidth even for
        // narrowed panels, which makes no difference since those stand one per row.
        panel->move((i % perRow) * cPanelWidth, (i / perRow) * cPanelHeight);
    }
}

void TContentFrameTrack::resizeEvent(QResizeEvent* aEvent) {
    TCustomContentFrame::resizeEvent(aEvent);
    FrameResize();
}

// The average source shows its speed even when that is 0; for the nominal source 0 means no speed
// was entered, and the label says so instead of giving a number.
void TContentFrameTrack::UpdateETASpeedLabel() {
    const double speed = fInstrumentFactory ? fInstrumentFactory->ETASpeed() : 0;
    const TGeneralSettings* g = General();
    const QString s = SpeedToString(speed, g ? g->FormatSpeed() : TMask::CCc,
                                    g ? g->UnitSpeed() : TUnitSpeed::suKnots, Language());
    const bool nominal = Settings && Settings->TrackSettings() &&
                         Settings->TrackSettings()->ETASpeedSource() == TETASpeedSource::esNominal;
    if (!nominal)
        lblETASpeed->setText(Format(L("ETA op basis van gemiddelde snelheid (15 min): %s"), {s}));
    else if (speed > 0)
        lblETASpeed->setText(Format(L("ETA op basis van nominale snelheid: %s"), {s}));
    else
        lblETASpeed->setText(L("ETA op basis van nominale snelheid: niet ingesteld bij Mijn schip"));
}

// The new source is stored first, since the refresh and the label after it work from the setting.
void TContentFrameTrack::swETASpeedSwitch() {
    if (Settings && Settings->TrackSettings())
        Settings->TrackSettings()->SetETASpeedSource(swETASpeed->isChecked() ? TETASpeedSource::esNominal
                                                                             : TETASpeedSource::esAverage);
    fInstrumentFactory->RefreshInstruments();
    UpdateETASpeedLabel();
}

// Notes
// ------------------------------------------------------------------------------------------------------------

void TContentFrameTrack::FillNotes() {
    FrameNotes->ShowNotes(fTrack ? fTrack->Notes() : nullptr);
}

void TContentFrameTrack::SetMap(TECNativeMap* aMap) {
    FrameNotes->SetMap(aMap);
}

void TContentFrameTrack::btnAddNoteClick() {
    if (!fTrack || !fTrack->Notes())
        return;
    TNote* note = fTrack->Notes()->Add();
    if (!note)
        return;
    note->SetTitle(L("Nieuwe notitie"));
    TTrackpoints* points = fTrack->TrackPoints();
    // The note is put at the last recorded point. Before the first point is recorded it keeps the
    // position Add gave it.
    if (points && !points->IsEmpty()) {
        const TTrackpoint* last = points->Items(points->Count() - 1);
        note->SetPosition(last->Latitude(), last->Longitude());
    }
    // Marks the track for saving: CanCloseAsync and Close write the file if this is set.
    fTrack->SetHasChanged(true);
    // The list is refilled before EditNote is called, so the new note is in it, and the tab is
    // shown before the focus is set, as a hidden widget cannot take it.
    FillNotes();
    TabControl->setCurrentWidget(tiLog);
    FrameNotes->EditNote(note);
    FrameNotes->SetFocusToNote();
}

// Menu
// -------------------------------------------------------------------------------------------------------------

void TContentFrameTrack::cbShowVIAPointsChange() {
    if (OnShowViaPoints)
        OnShowViaPoints(this, fTrack, cbShowVIAPoints->isChecked());
}

void TContentFrameTrack::btnShowRouteClick() {
    PopupTrack->close();
    if (OnShowTrackRoute)
        OnShowTrackRoute(this, fTrack);
}

// Leaves the track running: stopping it is up to the owner's handler.
void TContentFrameTrack::btnStopRouteClick() {
    PopupTrack->close();
    if (OnStopTrackRoute)
        OnStopTrackRoute(this, fTrack);
}

void TContentFrameTrack::btnNautiloftAdviseClick() {
    PopupTrack->close();
    GotoTabAsync(tiAdvise);
    Advice()->Refresh();
}

// Going back also asks for the whole route on the map again, by way of the menu's own handler.
void TContentFrameTrack::btnGotoRouteClick() {
    tcMain->setCurrentWidget(tiTracking);
    btnShowRouteClick();
}

// Can be called again with null, which greys the menu item out.
void TContentFrameTrack::SetNautiloft(TNautiloft* aValue) {
    TCatalogueAdvicePage::SetNautiloft(aValue);
    btnNautiloftAdvise->setEnabled(aValue != nullptr);
}

// Closing
// -----------------------------------------------------------------------------------------------------------

QString TContentFrameTrack::GetCloseWarningText() const {
    // An empty text is the sign that closing needs no question, and CanCloseAsync relies on that.
    if (fTrack && fTrack->TrackingStates().Contains(TTrackingState::tsTracking))
        return L("Route wordt gevaren.");
    return QString();
}

// Asks first if the route is being sailed, unless aForceClose is set. Without a question aOnResult
// is called before this returns, otherwise from the answer to the dialog, so callers must handle
// both. The page must still exist then, as the closure holds its bare pointer.
void TContentFrameTrack::CanCloseAsync(bool aForceClose, std::function<void(bool)> aOnResult) {
    auto close = [this, aOnResult] {
        if (fTrack) {
            // Stop and the map image come before the test of HasChanged, so what they change in
            // the track is saved as well.
            fTrack->Stop();
            if (OnMakeMapImage)
                OnMakeMapImage(this);
            if (fTrack->HasChanged())
                fTrack->SaveToFile(QString(), true);
        }
        if (aOnResult)
            aOnResult(true);
    };
    const QString warning = GetCloseWarningText();
    if (aForceClose || warning.isEmpty()) {
        close();
        return;
    }
    NotifyAsk(TMsgDlgType::mtConfirmation, warning + QStringLiteral(" ") + L("Wil je dit echt afbreken?"),
              [close, aOnResult](int aButton) {
                  // Any button value but 6 counts as a refusal: the track runs on and the caller
                  // hears false.
                  if (aButton == 6)
                      close();
                  else if (aOnResult)
                      aOnResult(false);
              });
}

void TContentFrameTrack::Close() {
    TCustomContentFrame::Close();
    Advice()->Close();
    if (fTrack) {
        // A page closed without CanCloseAsync, or changed since, is saved here. Unlike there, the
        // track is not stopped.
        if (fTrack->HasChanged())
            fTrack->SaveToFile(QString(), true);
        fTrack->SetTagObject(nullptr);
    }
}

void TContentFrameTrack::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    TCustomContentFrame::UpdateUnitsAndFormats(aUnitsAndFormats);
    fInstrumentFactory->UpdateUnitsAndFormats(aUnitsAndFormats);
    fFramePointsOnRoute->UpdateUnitsAndFormats(aUnitsAndFormats);
    // The label takes its units from the settings, not from aUnitsAndFormats, so the settings must
    // hold the new units before this call.
    UpdateETASpeedLabel();
}
