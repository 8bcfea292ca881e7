/*
 * Shows one route in a side panel and lets the user edit its points, choose a planner, have the
 * route calculated, and export, reverse or delete it. SetRoute ties a route to the panel and
 * Display fills everything from it; Close unties it and saves it when it has changed. Edits go
 * into the route's waypoints first, then the list is rebuilt or updated, the host is told through
 * the On... callbacks and a recalculation is requested. A recalculation for a planner first probes
 * that planner on the thread pool and then locks the controls until the host reports back. The
 * flags fUpdatingList, fUpdatingTitle and fUpdatingExportOptions keep the panel's own filling from
 * being taken for user input.
 */
#include "uContentFrameRoute.h"

#include "TPUMar1.h"
#include "uDM_Language.h"
#include "uFMX.GraphicsUtils.h"
#include "uFormat.h"
#include "uFrameInfo_Route.h"
#include "uFramePointsOnRoute.h"
#include "uGeneralSettings.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMyShip.h"
#include "uPalette.h"
#include "uRouteModalityButton.h"
#include "uRouteSettings.h"
#include "uRouteUiSettings.h"
#include "uRouteUtils.h"
#include "uRoutes.h"
#include "uRoutingService_Manual.h"
#include "uRoutingServices.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"
#include "uTravelTimeText.h"

#include <QAbstractItemModel>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QDrag>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The number of a row's mark stands for the role of its point. SetGlyphs stores it in the row,
// GlyphPixmap picks the colour from it and RowGlyph hands it out.
constexpr int cGlyphDestination = 8;
constexpr int cGlyphDeparture = 9;
constexpr int cGlyphIntermediate = 10;
// The search popup grows up to this many rows; a longer list scrolls inside it.
constexpr int cResultRows = 10;

QString L(const char* aDutch) {
    return RouteText(aDutch);
}
TGeneralSettings* General() {
    return RouteGeneralSettings();
}

// A round mark in the colour of the point's role: green departure, grey via, red destination.
QPixmap GlyphPixmap(int aGlyph) {
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before the circle is drawn; otherwise
    // the corners around the mark would show rubbish.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = aGlyph == cGlyphDeparture     ? TPalette::DepartureGreen
                          : aGlyph == cGlyphDestination ? TPalette::DestinationGlyph
                                                        : TPalette::CaptionText;
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    return pixmap;
}

// The widget of one waypoint row: glyph, text edit, detail, drag handle and more-button.
class TRoutePointRow : public QWidget {
public:
    explicit TRoutePointRow(QWidget* aParent) : QWidget(aParent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(4, 2, 4, 2);
        glyph = new QLabel(this);
        glyph->setFixedSize(16, 16);
        row->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        textedit = new QLineEdit(this);
        texts->addWidget(textedit);
        detail = new QLabel(this);
        detail->setStyleSheet(
            QStringLiteral("color: %1; font-size: 9pt;").arg(CssColor(TPalette::DetailText)));
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        btnMove = new QToolButton(this);
        btnMove->setText(QStringLiteral("≡"));
        btnMove->setAutoRaise(true);
        // The press is not delivered to this button but to the row underneath, which leaves it to
        // the list, so the list itself starts the drag.
        btnMove->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(btnMove);
        btnMore = new QToolButton(this);
        btnMore->setText(QStringLiteral("…"));
        btnMore->setAutoRaise(true);
        row->addWidget(btnMore);
    }
    QLabel* glyph;
    QLineEdit* textedit;
    QLabel* detail;
    QToolButton* btnMove;
    QToolButton* btnMore;
    // The role last drawn into the glyph label, kept as a number because a pixmap cannot be asked
    // for it. It is 0 until SetGlyphs has run over the row.
    int Glyph = 0;
};

// The waypoint list. A row is dragged by its handle (which lets the press through to the list)
// and shows itself as the drag picture; the row widget is not what the list would paint.
class TRoutePointList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void startDrag(Qt::DropActions aActions) override {
        QListWidgetItem* item = currentItem();
        // Without a current item there is nothing to drag, and data stays null; the same test
        // below also catches a model that delivers no data.
        QMimeData* data = item ? model()->mimeData({currentIndex()}) : nullptr;
        if (!data) {
            LogError(QStringLiteral("Error rearranging routepoints"));
            return;
        }
        auto* drag = new QDrag(this);
        // The drag takes ownership of the mime data, and Qt disposes of the drag object itself
        // once the drag has ended, so neither is deleted here.
        drag->setMimeData(data);
        if (QWidget* row = itemWidget(item))
            drag->setPixmap(row->grab());
        // The list moves the row on the drop itself (an internal move).
        drag->exec(aActions, Qt::MoveAction);
    }
};

// The cast is unchecked: it relies on AddListItem putting nothing but a TRoutePointRow into the
// list. The result is null for a null item and for an item without its widget, which is the state
// of a row just moved by dragging, so callers test it.
TRoutePointRow* RowOf(QListWidget* aList, QListWidgetItem* aItem) {
    return aItem ? static_cast<TRoutePointRow*>(aList->itemWidget(aItem)) : nullptr;
}

// The item carries the bare address of its waypoint as a number and does not own it, so an item
// may be used only as long as its waypoint lives. That is why the list is built again after points
// are added, moved or removed. An item without data gives null.
TWaypoint* WaypointOf(const QListWidgetItem* aItem) {
    return aItem ? reinterpret_cast<TWaypoint*>(aItem->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// For names and error texts that are put into messages. Those messages may hold markup such as
// links, so a "<" or "&" in a name has to arrive as a plain character.
QString HtmlEscaped(const QString& aText) {
    return aText.toHtmlEscaped();
}

} // namespace

// Builds all controls and menus and connects them once; there is no route yet, so the handlers
// test fRoute when they run. What is shown or enabled is decided later, by Display and the methods
// it calls.
TContentFrameRoute::TContentFrameRoute(QWidget* aOwner) : TCustomContentFrame(aOwner) {
    lblHint->setText(L("Hier kun je een route advies opvragen en kun je de route bewerken."));

    btnMoreRoute = new QToolButton(rectTop);
    btnMoreRoute->setText(QStringLiteral("⋮"));
    btnMoreRoute->setToolTip(L("Meer mogelijkheden..."));
    editTitle = new QLineEdit(rectTop);
    editTitle->setToolTip(L("Klik om de naam te wijzigen"));
    editTitle->setPlaceholderText(L("Geef je route een naam"));
    editTitle->setFrame(false);
    QFont titleFont = editTitle->font();
    titleFont.setBold(true);
    titleFont = ScaledFont(titleFont, 1.2);
    editTitle->setFont(titleFont);
    if (auto* bar = qobject_cast<QHBoxLayout*>(rectTop->layout())) {
        // Inserted at 0 and 1, the title and the button push what the bar held already to index 2
        // and beyond.
        bar->insertWidget(0, editTitle, 1);
        bar->insertWidget(1, btnMoreRoute);
        bar->setStretch(2, 0); // the bar's own spacer gives the title its room
    }
    editTitle->installEventFilter(this);
    SetTitleSelected(false);
    // textEdited follows typing and not setText, so filling the title from the route does not
    // write it back. Each keystroke goes straight into the route, without a confirming step.
    QObject::connect(editTitle, &QLineEdit::textEdited, this, [this](const QString& aText) {
        if (fUpdatingTitle || !fRoute)
            return;
        fRoute->SetTitle(aText);
        if (OnTitleChange)
            OnTitleChange(this);
    });

    auto* content = qobject_cast<QVBoxLayout*>(layoutContent->layout());
    tcMain = new QStackedWidget(layoutContent);
    content->addWidget(tcMain, 1);

    // --- the route tab ------------------------------------------------------------------
    tiRoute = new QWidget(tcMain);
    auto* route = new QVBoxLayout(tiRoute);
    route->setContentsMargins(0, 0, 0, 0);
    lbRoute = new TRoutePointList(tiRoute);
    lbRoute->setDragDropMode(QAbstractItemView::InternalMove);
    lbRoute->setSelectionMode(QAbstractItemView::SingleSelection);
    lbRoute->setMinimumHeight(120);
    // A light selection, so that the row's own texts stay readable on it.
    lbRoute->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: %1; }")
                               .arg(CssColor(TPalette::SelectedFill)));
    route->addWidget(lbRoute);
    // A row moved by dragging: the waypoint follows it, then the list is built again (a
    // moved row loses its widget in the list box).
    QObject::connect(lbRoute->model(), &QAbstractItemModel::rowsMoved, this,
                     [this](const QModelIndex&, int aStart, int, const QModelIndex&, int aRow) {
                         // Set while the panel fills the list itself; such changes must not be
                         // written back to the route as if the user had dragged a row.
                         if (fUpdatingList)
                             return;
                         // Qt reports the target as the row in front of which the moved one lands,
                         // counted before the move. Dragging row 0 behind row 2 reports 3, which
                         // becomes index 2 once row 0 has been taken out. Moving upwards needs no
                         // correction: row 2 to the front reports 0 and stays 0.
                         const int to = aRow > aStart ? aRow - 1 : aRow;
                         // Queued, because MoveWaypoint clears and refills the list, and this
                         // signal comes from within the list's own handling of the drop.
                         QueueToPanel([this, aStart, to] { MoveWaypoint(aStart, to); });
                     });
    QObject::connect(lbRoute, &QListWidget::currentItemChanged, this,
                     [this](QListWidgetItem* aCurrent, QListWidgetItem*) {
                         // While the list is being filled the current item changes several times;
                         // FillWaypoints sets the row buttons itself when it is done.
                         if (!fUpdatingList)
                             SetItemButtons(aCurrent);
                     });

    layoutAppendRoutePoint = new QWidget(tiRoute);
    auto* append = new QHBoxLayout(layoutAppendRoutePoint);
    append->setContentsMargins(0, 0, 0, 0);
    btnAppendRoutePoint = new QPushButton(L("Bestemming toevoegen"), layoutAppendRoutePoint);
    append->addWidget(btnAppendRoutePoint);
    append->addStretch();
    layoutAppendRoutePoint->hide();
    route->addWidget(layoutAppendRoutePoint);
    QObject::connect(btnAppendRoutePoint, &QPushButton::clicked, this, [this] { AppendWaypoint(); });

    auto* layoutStart = new QWidget(tiRoute);
    auto* start = new QHBoxLayout(layoutStart);
    start->setContentsMargins(0, 4, 0, 4);
    lblBoatHint = new QWidget(layoutStart);
    btnBoat = new TRouteModalityButton(ModalityImage::cBoat, L("Ververs de route"), lblBoatHint);
    start->addWidget(lblBoatHint);
    // The other modalities lie in a row of their own, hidden while no planner fills them.
    layoutRoutePointButtons = new QWidget(tiRoute);
    auto* pointButtons = new QHBoxLayout(layoutRoutePointButtons);
    pointButtons->setContentsMargins(0, 0, 0, 0);
    lblManualHint = new QWidget(layoutRoutePointButtons);
    btnManual =
        new TRouteModalityButton(ModalityImage::cManual, L("Stel handmatig een route samen"), lblManualHint);
    lblCarHint = new QWidget(layoutRoutePointButtons);
    btnCar = new TRouteModalityButton(ModalityImage::cCar, L("Met de auto"), lblCarHint);
    lblWalkHint = new QWidget(layoutRoutePointButtons);
    btnWalk = new TRouteModalityButton(ModalityImage::cWalk, L("Lopend"), lblWalkHint);
    for (QWidget* hint : {lblManualHint, lblCarHint, lblWalkHint})
        pointButtons->addWidget(hint);
    pointButtons->addStretch();
    layoutRoutePointButtons->hide();
    RouteModality = new QButtonGroup(this);
    RouteModality->setObjectName(QStringLiteral("RouteModality"));
    // Exclusive, so checking one button unchecks the others. PressRoutingButton relies on this and
    // only ever checks.
    RouteModality->setExclusive(true);
    for (TRouteModalityButton* b : {btnBoat, btnManual, btnCar, btnWalk}) {
        RouteModality->addButton(b);
        // The buttons start out hidden; SetServices shows those that have a service behind them.
        b->SetShown(false);
    }
    // The handlers read the service when the button is clicked, not when they are connected,
    // because the service members are filled and replaced long after the buttons are built.
    QObject::connect(btnBoat, &QToolButton::clicked, this,
                     [this] { RoutingButtonClicked(btnBoat, fBoatService); });
    QObject::connect(btnCar, &QToolButton::clicked, this,
                     [this] { RoutingButtonClicked(btnCar, fCarService); });
    QObject::connect(btnWalk, &QToolButton::clicked, this,
                     [this] { RoutingButtonClicked(btnWalk, fWalkService); });
    QObject::connect(btnManual, &QToolButton::clicked, this,
                     [this] { RoutingButtonClicked(btnManual, fManualService); });
    btnBoat->OnMoreClick = [this] { DoBoatMoreClick(); };
    // The car and walk planners offer no choice of their own.
    start->addStretch();
    btnNautiloftAdvise = new QPushButton(L("Nautiloft Advies"), layoutStart);
    btnNautiloftAdvise->setEnabled(false);
    start->addWidget(btnNautiloftAdvise);
    btnRouteReady = new QPushButton(L("Route is klaar"), layoutStart);
    btnRouteReady->setStyleSheet(
        QStringLiteral("background-color: %1; color: white;").arg(CssColor(TPalette::DepartureGreen)));
    btnRouteReady->hide();
    start->addWidget(btnRouteReady);
    QObject::connect(btnRouteReady, &QPushButton::clicked, this, [this] {
        if (OnRouteReady)
            OnRouteReady(this);
    });
    btnDepartNow = new QPushButton(L("Start"), layoutStart);
    btnDepartNow->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; "
                                               "padding: 4px 14px; } QPushButton:disabled { "
                                               "background-color: %2; color: %3; }")
                                    .arg(CssColor(TPalette::FocusBlue), CssColor(TPalette::FocusBlueDisabled),
                                         CssColor(TPalette::DisabledText)));
    start->addWidget(btnDepartNow);
    QObject::connect(btnDepartNow, &QPushButton::clicked, this, [this] {
        if (fRoute && OnUseRoute)
            OnUseRoute(this, fRoute);
    });
    route->addWidget(layoutStart);
    route->addWidget(layoutRoutePointButtons);

    layoutWarning = new QWidget(tiRoute);
    auto* warning = new QHBoxLayout(layoutWarning);
    warning->setContentsMargins(4, 4, 4, 4);
    lblWarning = new QLabel(layoutWarning);
    lblWarning->setWordWrap(true);
    lblWarning->setTextFormat(Qt::RichText);
    lblWarning->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::RouteWarningText)));
    warning->addWidget(lblWarning, 1);
    layoutWarning->hide();
    route->addWidget(layoutWarning);
    // Only "/" targets are taken, and only the host runs them, through its checked path.
    QObject::connect(lblWarning, &QLabel::linkActivated, this, [this](const QString& aLink) {
        if (aLink.startsWith(QLatin1Char('/')) && OnCommandLink)
            OnCommandLink(aLink);
    });

    sbRoute = new QScrollArea(tiRoute);
    sbRoute->setWidgetResizable(true);
    sbRoute->setFrameShape(QFrame::NoFrame);
    auto* sbContent = new QWidget(sbRoute);
    auto* sbLayout = new QVBoxLayout(sbContent);
    sbLayout->setContentsMargins(0, 0, 0, 0);
    fFrameRouteInfo = new TFrameInfo_Route(sbContent);
    sbLayout->addWidget(fFrameRouteInfo);
    fFramePointsOnRoute = new TFramePointsOnRoute(sbContent);
    fFramePointsOnRoute->setMinimumHeight(260);
    sbLayout->addWidget(fFramePointsOnRoute, 1);
    fFramePointsOnRoute->OnRefresh = [this](TObject*) { FillPointsOnRoute(); };
    fFramePointsOnRoute->OnShowOnMap = [this](TObject*, TECShape* aShape, bool& aCancel) {
        if (OnShowPointOnRouteOnMap)
            OnShowPointOnRouteOnMap(this, aShape, aCancel);
    };
    sbRoute->setWidget(sbContent);
    route->addWidget(sbRoute, 1);
    tcMain->addWidget(tiRoute);

    // --- the advice tab: the webshop's products along the route, "Route" back in its top bar --
    tiAdvise = new QWidget(tcMain);
    auto* advise = new QVBoxLayout(tiAdvise);
    advise->setContentsMargins(0, 0, 0, 0);
    btnGotoRoute = new QPushButton(L("Route"), tiAdvise);
    btnGotoRoute->setProperty("styleLookup", QStringLiteral("backtoolbutton"));
    // The advice page gets a function instead of a list, so it asks for the points of the route
    // that is open at that moment. After Close it receives null rather than the points of the
    // previous route.
    MakeAdvice(tiAdvise, btnGotoRoute, QStringLiteral("TContentFrameRoute"),
               [this]() -> const TWaypoints* { return fRoute ? fRoute->RoutePoints() : nullptr; });
    QObject::connect(btnGotoRoute, &QPushButton::clicked, this, [this] { GotoRoute(); });
    QObject::connect(btnNautiloftAdvise, &QPushButton::clicked, this, [this] { GotoAdvise(); });
    tcMain->addWidget(tiAdvise);
    tcMain->setCurrentWidget(tiRoute);

    // --- the search popup: a list over the panel that never takes the focus from the edit --
    lbResults = new QListWidget(this);
    lbResults->setFocusPolicy(Qt::NoFocus);
    lbResults->hide();
    QObject::connect(lbResults, &QListWidget::itemClicked, this,
                     [this](QListWidgetItem* aItem) { TakeSearchResult(lbResults->row(aItem)); });

    // --- the route menu -----------------------------------------------------------------
    PopupRoute = new QMenu(this);
    btnDelete = PopupRoute->addAction(L("Verwijder route"));
    btnDelete->setToolTip(L("Verwijder deze route"));
    btnReverse = PopupRoute->addAction(L("Route omdraaien"));
    btnReverse->setToolTip(L("Draai route om"));
    PopupRoute->addSeparator();
    btnExport = PopupRoute->addAction(L("Exporteer"));
    auto* formats = new QActionGroup(PopupRoute);
    rbKMZ = PopupRoute->addAction(QStringLiteral("KMZ"));
    rbKML = PopupRoute->addAction(QStringLiteral("KML"));
    rbGPX = PopupRoute->addAction(QStringLiteral("GPX"));
    // An action group is exclusive by default, so at most one of the three formats is checked, and
    // GetRouteFormatForRoute can read the choice from the actions.
    for (QAction* rb : {rbKMZ, rbKML, rbGPX}) {
        rb->setCheckable(true);
        formats->addAction(rb);
    }
    PopupRoute->addSeparator();
    btnShowRoute = PopupRoute->addAction(L("Toon hele route"));
    btnDuplicateRoute = PopupRoute->addAction(L("Dupliceer route"));
    btnDuplicateRoute->setToolTip(L("Dupliceer deze route"));
    QObject::connect(btnMoreRoute, &QToolButton::clicked, this, [this] {
        // Brings the texts, check marks and enabled states up to date before the menu shows.
        PopupRoutePopup();
        PopupRoute->popup(btnMoreRoute->mapToGlobal(QPoint(0, btnMoreRoute->height())));
    });
    QObject::connect(btnDelete, &QAction::triggered, this, [this] { DeleteRoute(); });
    QObject::connect(btnReverse, &QAction::triggered, this, [this] { ReverseRoute(); });
    QObject::connect(btnExport, &QAction::triggered, this, [this] { ExportRoute(); });
    QObject::connect(btnShowRoute, &QAction::triggered, this, [this] {
        if (fRoute && OnShowRoute)
            OnShowRoute(this, fRoute);
    });
    QObject::connect(btnDuplicateRoute, &QAction::triggered, this, [this] {
        if (fRoute && OnDuplicateRoute)
            OnDuplicateRoute(this, fRoute);
    });
    const std::pair<QAction*, TRouteFormat> formatActions[] = {
        {rbKMZ, TRouteFormat::rfKMZ}, {rbKML, TRouteFormat::rfKML}, {rbGPX, TRouteFormat::rfGPX}};
    for (const auto& entry : formatActions) {
        const TRouteFormat format = entry.second; // a structured binding cannot be captured in C++20
        // Choosing another format toggles two actions, the new one on and the old one off; only
        // the one switched on stores its format. The flag keeps PopupRoutePopup, which checks the
        // stored format, from writing it to the settings again.
        QObject::connect(entry.first, &QAction::toggled, this, [this, format](bool aChecked) {
            if (aChecked && !fUpdatingExportOptions)
                SetExportFormat(format);
        });
    }

    // --- the waypoint menu --------------------------------------------------------------
    PopupWaypoint = new QMenu(this);
    btnDeleteWaypoint = PopupWaypoint->addAction(L("Verwijder"));
    btnShowWaypoint = PopupWaypoint->addAction(L("Toon op de kaart"));
    btnAddHome = PopupWaypoint->addAction(L("Thuishaven"));
    btnAddShipPosition = PopupWaypoint->addAction(L("Huidige positie als vertrekpunt"));
    QObject::connect(btnDeleteWaypoint, &QAction::triggered, this, [this] { DeleteSelectedWaypoint(); });
    QObject::connect(btnShowWaypoint, &QAction::triggered, this, [this] {
        // The waypoint menu works on the current row; a point without a position has no place on
        // the chart to centre on and is ignored.
        TWaypoint* w = WaypointOf(lbRoute->currentItem());
        if (w && w->IsValid() && OnShowAndCenterWaypointPoint)
            OnShowAndCenterWaypointPoint(this, fRoute, w);
    });
    QObject::connect(btnAddHome, &QAction::triggered, this, [this] {
        // PopupWaypointPopup stores the row for which the menu was opened in the action. Without
        // one, -1 is passed, for which the list has no item, and AddHomeHarbour then does nothing.
        // The ship position action below works the same way.
        AddHomeHarbour(btnAddHome->data().isValid() ? btnAddHome->data().toInt() : -1);
    });
    QObject::connect(btnAddShipPosition, &QAction::triggered, this, [this] {
        AddShipPosition(btnAddShipPosition->data().isValid() ? btnAddShipPosition->data().toInt() : -1);
    });
}

TContentFrameRoute::~TContentFrameRoute() {
    // A probe ends within its own time-out; it never waits for the main thread.
    {
        // A worker is still inside a planner's IsAvailable until it has counted itself down, so
        // the destructor waits for the count to reach 0. The verdict that a worker queues after
        // that finds its QPointer empty and is dropped.
        std::unique_lock lock(fRunningProbes->Lock);
        fRunningProbes->Done.wait(lock, [this] { return fRunningProbes->Count == 0; });
    }
    // The route must not point at a panel that is gone, also when the host never closed it.
    if (fRoute && fRoute->TagObject() == this)
        fRoute->SetTagObject(nullptr);
}

// --- Life ------------------------------------------------------------------------------

void TContentFrameRoute::SetRoute(TRoute* aRoute) {
    // Ties the route to the panel. With null only the route and the info frame are cleared; the
    // other controls keep what they show. With a route, its body is loaded first when needed,
    // because the distance, the waypoints and the display all read from it.
    fRoute = aRoute;
    fFrameRouteInfo->SetRoute(aRoute);
    if (fRoute) {
        if (!fRoute->BodyLoaded()) {
            try {
                fRoute->LoadFromFile(true);
            } catch (const std::exception& e) {
                // A body that cannot be loaded is logged and the route is opened as it stands, so
                // the panel still shows what is known of it.
                LogError(QStringLiteral("TContentFrameRoute.SetRoute: ") + QString::fromUtf8(e.what()));
            }
        }
        // A distance of 0 on a route that does have points is taken as not calculated yet; one
        // that is known already is not calculated again.
        if (fRoute->GetRouteDistance() == 0 && fRoute->RoutePoints()->Count() > 0)
            fRoute->CalcRouteDistance();
        fRoute->SetTagObject(this);
        UpdateRoutingServices();
        Display();
    }
}

// Fills the whole panel from the route. The services come early because the button states set near
// the end depend on them. CheckForWarnings comes last: FillWaypoints hides the warning row as soon
// as there are points, so a fallback warning set before it would disappear again.
void TContentFrameRoute::Display() {
    TCustomContentFrame::Display();
    btnRouteReady->hide();
    btnNautiloftAdvise->setVisible(!fEditModus);
    btnRouteReady->setVisible(fEditModus);
    UpdateRoutingServices();
    FillWaypoints();
    FillTitleArea();
    FillTotalDistance();
    FillPointsOnRoute();
    EnableControls();
    CheckForWarnings();
}

// A lighter refresh than Display: the title and the choice of services stay as they are, so a name
// that is being typed is not overwritten.
void TContentFrameRoute::UpdateDisplay() {
    SetMenuItems();
    FillWaypoints();
    FillTotalDistance();
    FillPointsOnRoute();
    CheckForWarnings();
}

void TContentFrameRoute::FillTitleArea() {
    // The setText below comes from the route, so it must not be handled as an edit by the user.
    fUpdatingTitle = true;
    editTitle->setText(fRoute ? fRoute->Title() : QString());
    fUpdatingTitle = false;
}

QString TContentFrameRoute::GetTitle() const {
    return editTitle->text();
}

QString TContentFrameRoute::TitleStyleName() const {
    return editTitle->property("styleName").toString();
}

// The property is the name that TitleStyleName gives back, while the style sheet does the actual
// drawing; they belong to the same state and are changed together here. Both sheets use the same
// padding and border width, so the text does not jump when the state changes.
void TContentFrameRoute::SetTitleSelected(bool aValue) {
    // Being edited, the title shows as a field; otherwise it reads as the panel's heading.
    editTitle->setProperty("styleName",
                           aValue ? QStringLiteral("pro_edit_selected") : QStringLiteral("transparentedit"));
    editTitle->setStyleSheet(aValue ? QStringLiteral("QLineEdit { background: white; border: 1px solid %1; "
                                                     "border-radius: 3px; padding: 1px 3px; }")
                                          .arg(CssColor(TPalette::FocusBlue))
                                    : QStringLiteral("QLineEdit { background: transparent; border: 1px solid "
                                                     "transparent; padding: 1px 3px; }"));
}

// Watches the title field without holding back any event. fSelectedText makes sure that only the
// first click after entering selects the whole text; later clicks just place the cursor. Losing
// the focus resets it for the next visit. A popup, such as the field's own context menu, takes the
// focus only for a moment and does not end the editing.
bool TContentFrameRoute::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == editTitle) {
        if (aEvent->type() == QEvent::MouseButtonRelease && !fSelectedText && !editTitle->hasSelectedText()) {
            // The first click into the title selects its text for editing.
            fSelectedText = true;
            editTitle->selectAll();
            SetTitleSelected(true);
        } else if (aEvent->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(aEvent)->reason() != Qt::PopupFocusReason) {
            editTitle->deselect();
            fSelectedText = false;
            SetTitleSelected(false);
            // Leaving the title goes to the first waypoint, unless the user went into the list.
            QWidget* next = QApplication::focusWidget();
            // Moving the focus is queued, so that the focus change now being handled is finished
            // before another one starts.
            if (!next || !lbRoute->isAncestorOf(next))
                QueueToPanel([this] { FocusFirstWptListItem(); });
        }
    }
    return TCustomContentFrame::eventFilter(aWatched, aEvent);
}

// Changes what the prompts ask for, since GetTextPrompt looks at the mode, and swaps two buttons:
// the ready button shows while editing, the advice button otherwise. Setting the same value again
// does nothing.
void TContentFrameRoute::SetEditModus(bool aValue) {
    if (fEditModus == aValue)
        return;
    fEditModus = aValue;
    UpdateTextPrompts();
    btnNautiloftAdvise->setVisible(!aValue);
    btnRouteReady->setVisible(aValue);
}

void TContentFrameRoute::UpdateUnitsAndFormats(const TUnitsAndFormats& aUnitsAndFormats) {
    TCustomContentFrame::UpdateUnitsAndFormats(aUnitsAndFormats);
    // One refresh covers the language, the distance unit and its format, so the loop stops at the
    // first of them. With a list that names all three, the distance is still filled once.
    for (TUnitAndFormat item : aUnitsAndFormats)
        if (item == TUnitAndFormat::uafLanguage || item == TUnitAndFormat::uafDistanceUnit ||
            item == TUnitAndFormat::uafDistanceFormat) {
            FillTotalDistance();
            break;
        }
    fFramePointsOnRoute->UpdateUnitsAndFormats(aUnitsAndFormats);
    fFrameRouteInfo->UpdateUnitsAndFormats(aUnitsAndFormats);
}

// A collection set on the panel goes before the one in the settings. The result can be null when
// neither is there, so callers test it.
TRoutes* TContentFrameRoute::RoutesCollection() const {
    if (fRoutes)
        return fRoutes;
    return Settings ? Settings->Routes() : nullptr;
}

// Unties the route before anything is saved: the panel and the info frame let go of it first, and
// the rest works on the local pointer. Events raised while saving or syncing therefore find no
// open route here. Calling Close again ends at the null test.
void TContentFrameRoute::Close() {
    TCustomContentFrame::Close();
    Advice()->Close();
    HideSearchResults();
    TRoute* route = fRoute;
    if (!route)
        return;
    // The route never keeps pointing at this panel, changed or not.
    if (route->TagObject() == this)
        route->SetTagObject(nullptr);
    fRoute = nullptr;
    fFrameRouteInfo->SetRoute(nullptr);
    // An unchanged route is left as it is, with its body still in memory; only the path that saves
    // clears the body at the end.
    if (!route->HasChanged())
        return;
    // A route cut to one end is still the user's route: only a route that never had a file
    // is discarded; one that has a file is saved as it stands and never deleted.
    if (!route->HasStartAndEnd() && route->IsNew()) {
        // Removed only when the collection really holds it; a new route from elsewhere is neither
        // saved nor removed here.
        if (TRoutes* routes = RoutesCollection(); routes && routes->Routes().IndexOf(route) >= 0)
            routes->Remove(route);
        return;
    }
    if (!route->SaveToFile())
        return; // the model logged it; the route stays changed and in memory
    // Syncing needs the user's setting, the absence of the program-wide switch against it and a
    // host that listens. It runs after the save, so it is not tried for a route whose file could
    // not be written.
    const bool autoSync =
        Settings && Settings->RouteSettings() && Settings->RouteSettings()->EnableAutoSync();
    if (!paramDisableRouteSync && autoSync && OnSyncRoute)
        OnSyncRoute(this, route);
    // The body is dropped last, after the save and the sync call. SetRoute notices through
    // BodyLoaded that it is gone and loads it again when the route is next opened.
    route->ClearBody();
}

// --- Waypoint list -----------------------------------------------------------------------

TWaypoint* TContentFrameRoute::RowWaypoint(int aRow) const {
    // The list returns null for a row outside its range and the helpers pass that on. So the
    // Row... methods answer with null, 0, false or an empty text for such a row instead of
    // failing, and callers need no range check of their own.
    return WaypointOf(lbRoute->item(aRow));
}

QLineEdit* TContentFrameRoute::RowEdit(int aRow) const {
    auto* row = RowOf(lbRoute, lbRoute->item(aRow));
    return row ? row->textedit : nullptr;
}

int TContentFrameRoute::RowGlyph(int aRow) const {
    auto* row = RowOf(lbRoute, lbRoute->item(aRow));
    return row ? row->Glyph : 0;
}

QString TContentFrameRoute::RowPrompt(int aRow) const {
    auto* edit = RowEdit(aRow);
    return edit ? edit->placeholderText() : QString();
}

QString TContentFrameRoute::RowText(int aRow) const {
    auto* edit = RowEdit(aRow);
    return edit ? edit->text() : QString();
}

QString TContentFrameRoute::RowDetail(int aRow) const {
    auto* row = RowOf(lbRoute, lbRoute->item(aRow));
    return row ? row->detail->text() : QString();
}

bool TContentFrameRoute::RowShowsMove(int aRow) const {
    auto* row = RowOf(lbRoute, lbRoute->item(aRow));
    // isHidden looks at the button's own state. isVisible would also be false as long as the panel
    // itself is not on the screen.
    return row && !row->btnMove->isHidden();
}

// Searches by address, row by row. A waypoint that is not in the list, or null, gives null, so
// UpdateWaypoint can pass the previous point on without testing it first.
QListWidgetItem* TContentFrameRoute::ItemOf(const TWaypoint* aWaypoint) const {
    for (int i = 0; i < lbRoute->count(); ++i)
        if (WaypointOf(lbRoute->item(i)) == aWaypoint)
            return lbRoute->item(i);
    return nullptr;
}

// Describes the leg from one point to the other, in the user's formats when there are settings,
// otherwise in Dutch with duMile and DDD. When either end is missing the text is empty, and a row
// with an empty detail hides that line.
QString TContentFrameRoute::BearingDistanceString(const TWaypoint* aFrom, const TWaypoint* aTo) const {
    if (!aFrom || !aTo)
        return QString();
    const TGeneralSettings* general = General();
    const TLanguage language = general ? general->Language() : TLanguage::lngDutch;
    const double course =
        LOXODROOMKOERS(aFrom->Latitude(), aFrom->Longitude(), aTo->Latitude(), aTo->Longitude());
    const double distance =
        LOXODROOMVERHEID(aFrom->Latitude(), aFrom->Longitude(), aTo->Latitude(), aTo->Longitude());
    return Format(
        L("Koers: %s, Afstand: %s"),
        {BearingToString(course, general ? general->FormatCourse() : TMask::DDD, language),
         DistanceToString(distance, general ? general->UnitDistance() : TUnitDistance::duMile, language)});
}

// The prompt depends on where the point came from, on its place in the route and on the mode. A
// manual route that is not being edited asks for a new name whatever the source is. In the other
// cases the prompt names the action that fills the point, or asks for a name when the position is
// already known from the ship or the chart.
QString TContentFrameRoute::GetTextPrompt(const TWaypoint* aWaypoint) const {
    if (!aWaypoint)
        return QString();
    const bool manual = fRoute && fRoute->IsManual();
    const bool first = aWaypoint->IsFirst();
    // A single point is both first and last. First wins, so it gets the prompt for a departure and
    // not the one for a destination.
    const bool last = !first && aWaypoint->IsLast();
    auto byEnd = [&](const char* aFirst, const char* aLast, const char* aOther) {
        return L(first ? aFirst : last ? aLast : aOther);
    };
    switch (aWaypoint->Source()) {
    case TWaypointSource::wsNone:
        if (!fEditModus && manual)
            return L("Hernoem dit punt");
        return byEnd("Zoek een vertrekpunt, of klik de kaart", "Zoek een bestemming, of klik de kaart",
                     "Zoek een punt of klik op de kaart");
    case TWaypointSource::wsGPS:
        return !fEditModus && manual ? L("Hernoem dit punt") : L("Geef je scheepspositie een naam");
    case TWaypointSource::wsDatabase:
        if (!fEditModus && manual)
            return L("Hernoem dit punt");
        return byEnd("Zoek een vertrekpunt", "Zoek een bestemming", "Zoek een punt");
    case TWaypointSource::wsMap:
        if (fEditModus || manual)
            return L("Hernoem dit punt");
        return byEnd("Klik een vertrekpunt op de kaart", "Klik een bestemming op de kaart",
                     "Klik een punt op de kaart");
    }
    return QString();
}

QListWidgetItem* TContentFrameRoute::AddListItem(TWaypoint* aWpt) {
    // Created with the list as its parent, the item is in the list at once. The count used in the
    // object name below includes it, so the first row is called "Waypoint1".
    auto* item = new QListWidgetItem(lbRoute);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(aWpt)));
    auto* row = new TRoutePointRow(lbRoute);
    row->setObjectName(QStringLiteral("Waypoint%1").arg(lbRoute->count()));
    item->setSizeHint(QSize(0, 52));
    lbRoute->setItemWidget(item, row);
    row->btnMove->hide();
    row->btnMore->hide();
    QObject::connect(row->textedit, &QLineEdit::textEdited, this, [this, item](const QString& aText) {
        if (fUpdatingList)
            return;
        // PointTyping works on the current item, so a row that is typed in has to become the
        // current one first.
        if (lbRoute->currentItem() != item)
            lbRoute->setCurrentItem(item);
        PointTyping(aText);
    });
    QObject::connect(row->btnMore, &QToolButton::clicked, this, [this, item] {
        if (fUpdatingList)
            return;
        const int r = lbRoute->row(item);
        // Must come before the menu is shown: it stores this row in the actions that fill a point
        // and words them for a departure, an intermediate point or a destination.
        PopupWaypointPopup(r);
        PopupWaypoint->popup(lbRoute->viewport()->mapToGlobal(lbRoute->visualItemRect(item).bottomRight()));
    });
    UpdateListItem(item);
    return item;
}

// Copies the waypoint into its row: name, prompt and, on a manual route, course and distance to
// the next point. That detail also depends on the neighbour, which is why UpdateWaypoint refreshes
// the row before it as well.
void TContentFrameRoute::UpdateListItem(QListWidgetItem* aItem) {
    TWaypoint* w = WaypointOf(aItem);
    auto* row = RowOf(lbRoute, aItem);
    if (!w || !row)
        return;
    // Keeps the field's signals quiet, so that writing the name does not look like a change made
    // by the user.
    const QSignalBlocker block(row->textedit);
    row->textedit->setText(w->Name());
    const QString detail = fRoute && fRoute->IsManual() ? BearingDistanceString(w, w->Next()) : QString();
    row->detail->setText(detail);
    row->detail->setVisible(!detail.isEmpty());
    row->textedit->setPlaceholderText(GetTextPrompt(w));
    row->textedit->setEnabled(true);
}

void TContentFrameRoute::FillWaypoints() {
    if (fRoute) {
        // From here until the list is complete, the handlers for moving, typing and selecting
        // ignore what happens. clear() removes the items but not the waypoints, which belong to
        // the route.
        fUpdatingList = true;
        lbRoute->clear();
        for (TWaypoint* w : *fRoute->Waypoints())
            AddListItem(w);
        fUpdatingList = false;
        // The selection lives in the route's waypoints and so survives the rebuild; the new row of
        // the same waypoint becomes the current one.
        if (TWaypoint* selected = fRoute->Waypoints()->Selected())
            SelectWptListItem(selected);
        // Called by hand, because SelectWptListItem blocks the list's signals and the handler that
        // would normally do this does not run.
        SetItemButtons(lbRoute->currentItem());
        if (lbRoute->count() == 0)
            ShowWarning(L("Klik op de kaart voor je startpunt"));
        else
            HideWarning();
        SetGlyphs();
    }
    SetDepartNowButton(true);
}

// Gives each row the mark of its role by its place. Three rows become departure, intermediate and
// destination. The single row of a new route is a departure, unless a manual route is being drawn
// backwards from its destination: then that one row is the destination.
void TContentFrameRoute::SetGlyphs() {
    const int n = lbRoute->count();
    bool backwards = false;
    if (fRoute && fRoute->IsManual())
        if (auto* manual = dynamic_cast<TRouteService_Manual*>(fRoute->RouteService()))
            backwards = manual->ManualDirection() == TManualDirection::mdDestinationToDeparture;
    for (int i = 0; i < n; ++i) {
        auto* row = RowOf(lbRoute, lbRoute->item(i));
        if (!row)
            continue;
        row->Glyph = (backwards && n == 1) ? cGlyphDestination
                     : i == 0              ? cGlyphDeparture
                     : i == n - 1          ? cGlyphDestination
                                           : cGlyphIntermediate;
        row->glyph->setPixmap(GlyphPixmap(row->Glyph));
    }
}

// Shows the row buttons on the given row and hides them on the others; null hides them everywhere.
// The drag handle appears from three rows on, so a list of two shows the more-button alone.
void TContentFrameRoute::SetItemButtons(QListWidgetItem* aItem) {
    const int n = lbRoute->count();
    for (int i = 0; i < n; ++i) {
        QListWidgetItem* item = lbRoute->item(i);
        auto* row = RowOf(lbRoute, item);
        if (!row)
            continue;
        row->btnMove->setVisible(n >= 3 && item == aItem);
        row->btnMore->setVisible(item == aItem);
    }
}

// Changes the prompts in place and leaves the rows as they are, so the focus and the text in the
// fields are kept. During a rebuild it does nothing, since each new row gets its prompt anyway.
void TContentFrameRoute::UpdateTextPrompts() {
    if (fUpdatingList)
        return;
    for (int i = 0; i < lbRoute->count(); ++i)
        if (auto* row = RowOf(lbRoute, lbRoute->item(i)))
            row->textedit->setPlaceholderText(GetTextPrompt(RowWaypoint(i)));
}

void TContentFrameRoute::UpdateWaypoint(TWaypoint* aWaypoint) {
    QListWidgetItem* item = ItemOf(aWaypoint);
    if (!item)
        return;
    fUpdatingList = true;
    UpdateListItem(item);
    // On a manual route the row before it shows the course and distance to this point, so it
    // changes along with it.
    if (fRoute && fRoute->IsManual())
        if (QListWidgetItem* previous = ItemOf(aWaypoint->Previous()))
            UpdateListItem(previous);
    fUpdatingList = false;
    FillTotalDistance();
}

void TContentFrameRoute::FillTotalDistance() {
    fFrameRouteInfo->UpdateDistance();
}

void TContentFrameRoute::UpdateNominalSpeed() {
    fFrameRouteInfo->UpdateNominalSpeed();
}

// Makes the row of this waypoint current without raising the list's signals and without moving the
// focus. The item comes back only when the selection really changed to it; null means that the
// selection was cleared, that the row was current already or that the waypoint has no row. The
// route's own selection is not touched, unlike in FocusWptListitem.
QListWidgetItem* TContentFrameRoute::SelectWptListItem(TWaypoint* aWaypoint) {
    if (!aWaypoint) {
        lbRoute->setCurrentItem(nullptr);
        return nullptr;
    }
    if (WaypointOf(lbRoute->currentItem()) == aWaypoint)
        return nullptr;
    QListWidgetItem* item = ItemOf(aWaypoint);
    if (item) {
        const QSignalBlocker block(lbRoute);
        lbRoute->setCurrentItem(item);
    }
    return item;
}

QListWidgetItem* TContentFrameRoute::SelectWptListItem(int aIndex) {
    TWaypoints* list = fRoute ? fRoute->Waypoints() : nullptr;
    // An index outside the list becomes null, which clears the selection.
    return SelectWptListItem(list && aIndex >= 0 && aIndex < list->Count() ? list->Items(aIndex) : nullptr);
}

// Makes the row current, puts the cursor in its field and records the selection in the route, so
// that a later rebuild can restore it. A row that is current already is left alone, and the focus
// does not move either.
void TContentFrameRoute::FocusWptListitem(QListWidgetItem* aItem) {
    if (!aItem || lbRoute->currentItem() == aItem)
        return;
    lbRoute->setCurrentItem(aItem);
    if (auto* row = RowOf(lbRoute, aItem))
        row->textedit->setFocus();
    if (fRoute)
        fRoute->Waypoints()->Select(WaypointOf(aItem));
}

// An index just past the end wraps to the first row: with three rows, filling row 2 asks for 3 and
// lands on row 0. Other indexes outside the list, such as -1, drop the selection. SetFromPlace and
// SetFromPoint use this to go on to the next point by passing their row plus one.
void TContentFrameRoute::FocusWptListitem(int aIndex) {
    const int n = lbRoute->count();
    if (aIndex >= 0 && aIndex < n)
        FocusWptListitem(lbRoute->item(aIndex));
    else if (aIndex == n && n > 0)
        FocusWptListitem(lbRoute->item(0));
    else
        UnselectItem();
}

void TContentFrameRoute::FocusLastWptListItem() {
    // For an empty list this passes -1, which ends in UnselectItem.
    FocusWptListitem(lbRoute->count() - 1);
}

void TContentFrameRoute::UnselectItem() {
    if (!lbRoute->currentItem())
        return;
    // The focus goes to the list first, so that no field in a row keeps it; CanAcceptMarker looks
    // at exactly that.
    lbRoute->setFocus();
    lbRoute->setCurrentItem(nullptr);
    if (fRoute)
        fRoute->Waypoints()->UnselectAll();
    SetItemButtons(nullptr);
}

void TContentFrameRoute::FocusTitle() {
    editTitle->setFocus();
    editTitle->deselect();
    SetTitleSelected(true);
}

// A selected row is not enough: the cursor must be in its text field, so that an object picked on
// the chart goes to a point the user is filling in.
bool TContentFrameRoute::CanAcceptMarker() const {
    auto* row = RowOf(lbRoute, lbRoute->currentItem());
    return row && row->textedit->hasFocus();
}

void TContentFrameRoute::RaiseRouteChanged() {
    if (fRoute && OnRouteChanged)
        OnRouteChanged(this, fRoute);
}

// Fills the current row with a known place, from a search or a marker, and moves on to the next
// row. Without a current row nothing changes and null comes back. The source becomes wsDatabase,
// so later typing in this row searches again instead of renaming the point.
TWaypoint* TContentFrameRoute::SetFromPlace(double aLat, double aLng, const QString& aName) {
    QListWidgetItem* item = lbRoute->currentItem();
    TWaypoint* w = WaypointOf(item);
    if (!w)
        return nullptr;
    const TGeneralSettings* general = General();
    fUpdatingList = true;
    w->SetLatitude(aLat);
    w->SetLongitude(aLng);
    w->SetName(aName);
    w->SetSource(TWaypointSource::wsDatabase);
    if (auto* row = RowOf(lbRoute, item)) {
        const QSignalBlocker block(row->textedit);
        // The field shows the display name in the user's formats, while the waypoint keeps the
        // plain name it was given.
        row->textedit->setText(general ? w->DisplayName(general->FormatLatitude(), general->FormatLongitude(),
                                                        general->Language())
                                       : w->DisplayName());
        row->textedit->setPlaceholderText(GetTextPrompt(w));
    }
    fUpdatingList = false;
    FocusWptListitem(lbRoute->row(item) + 1);
    if (lbRoute->count() > 0)
        HideWarning();
    // The host hears of the change before a recalculation is requested, so it knows the new point
    // by the time it is asked for a route.
    RaiseRouteChanged();
    RequestRouteRecalc();
    return w;
}

TWaypoint* TContentFrameRoute::SetFromMarker(TECShapeMarker* aMarker) {
    if (!aMarker)
        return nullptr;
    return SetFromPlace(aMarker->Latitude(), aMarker->Longitude(), aMarker->Name());
}

// Handles a click on the chart in two ways. On a manual route in edit mode each click adds a point
// to the line. On other routes the click fills the current row. Null means that the click changed
// nothing; a point that was complete already is returned as it is.
TWaypoint* TContentFrameRoute::SetFromPoint(double aLat, double aLng) {
    if (!fRoute)
        return nullptr;
    const TGeneralSettings* general = General();
    auto nameOf = [general](const TWaypoint* aW) {
        return general ? aW->DisplayName(general->FormatLatitude(), general->FormatLongitude(),
                                         general->Language())
                       : aW->DisplayName();
    };
    if (fRoute->IsManual()) {
        // Points are added by clicking only while the line is being edited on the chart.
        if (!fEditModus)
            return nullptr;
        // This clears the selection in the route too, so FillWaypoints does not go back to the
        // previously selected point.
        UnselectItem();
        bool backwards = false;
        if (auto* manual = dynamic_cast<TRouteService_Manual*>(fRoute->RouteService()))
            backwards = manual->ManualDirection() == TManualDirection::mdDestinationToDeparture;
        TWaypoint* w = nullptr;
        // Drawing from the destination, each new point goes in front of the earlier ones. After
        // clicks A, B and C the route reads C, B, A, and A is still the destination.
        if (backwards)
            w = fRoute->InsertFirst(aLat, aLng);
        else {
            TWaypoints* list = fRoute->Waypoints();
            // A route can start with one empty point as a placeholder. It is removed at the first
            // click, or the line would begin at a point without a position.
            if (list->Count() == 1 && list->First()->IsEmpty())
                fRoute->DeleteWaypoint(0);
            w = fRoute->AddWaypoint(aLat, aLng);
        }
        if (!w)
            return nullptr;
        w->SetName(nameOf(w));
        w->SetSource(TWaypointSource::wsMap);
        // The line is brought in step with the waypoints before the rows, the buttons and the
        // distance are filled from the route.
        fRoute->UpdateRoutepointsFromWaypoints();
        FillWaypoints();
        FocusWptListitem(ItemOf(w));
        HideWarning();
        // The second point completes start and end, on which the start, planner and advice buttons
        // depend, so they are judged again after each click.
        SetControls(true);
        FillTotalDistance();
        RaiseRouteChanged();
        return w;
    }
    QListWidgetItem* item = lbRoute->currentItem();
    TWaypoint* w = WaypointOf(item);
    if (!w)
        return nullptr;
    // A point that has both a position and a name is not overwritten by a click on the chart. It
    // is returned unchanged, and no recalculation is requested.
    if (w->IsValid() && !w->Name().isEmpty())
        return w;
    fUpdatingList = true;
    w->SetLatitude(aLat);
    w->SetLongitude(aLng);
    w->SetName(nameOf(w));
    w->SetSource(TWaypointSource::wsMap);
    UpdateListItem(item);
    fUpdatingList = false;
    // Goes on to the next row, or back to the first after the last, so that successive clicks fill
    // successive points.
    FocusWptListitem(lbRoute->row(item) + 1);
    RequestRouteRecalc();
    RaiseRouteChanged();
    return w;
}

// Typing means two things, depending on the source of the point. A point from the ship or the
// chart has its position, so the text is a new name, and an emptied field drops the mark that the
// user renamed it. For the others the text is a search term.
void TContentFrameRoute::PointTyping(const QString& aText) {
    QListWidgetItem* item = lbRoute->currentItem();
    TWaypoint* w = WaypointOf(item);
    if (fUpdatingList || !w)
        return;
    switch (w->Source()) {
    case TWaypointSource::wsGPS:
    case TWaypointSource::wsMap:
        w->SetName(aText);
        w->SetUserRenamed(!aText.isEmpty());
        return;
    case TWaypointSource::wsNone:
    case TWaypointSource::wsDatabase:
        break;
    }
    if (!fSearch)
        return;
    if (aText.isEmpty()) {
        HideSearchResults();
        w->SetName(QString());
        return;
    }
    // Searching starts at three characters: "Am" closes the popup, "Ams" searches.
    if (aText.size() < 3) {
        HideSearchResults();
        return;
    }
    // The search runs straight through; the popup is placed from the row's geometry, so no
    // events need to be processed in between (typing goes on in the same edit).
    fSearchResults = fSearch->Search(aText, 5);
    if (fSearchResults.empty())
        return;
    ShowSearchResults(lbRoute->row(item));
    w->SetName(aText);
    w->SetUserRenamed(!aText.isEmpty());
}

// Fills the popup in the order of fSearchResults, so that the row clicked is also the index of the
// hit; TakeSearchResult relies on that. The popup is placed under the row being typed in.
void TContentFrameRoute::ShowSearchResults(int aRow) {
    lbResults->clear();
    for (std::size_t i = 0; i < fSearchResults.size(); ++i) {
        const TWaypointSearchHit& hit = fSearchResults[i];
        auto* item = new QListWidgetItem(
            hit.Detail2.isEmpty() ? hit.Title : hit.Title + QStringLiteral("  VHF ") + hit.Detail2,
            lbResults);
        item->setToolTip(hit.Detail);
        if (!hit.Bitmap.isNull())
            item->setIcon(QIcon(QPixmap::fromImage(hit.Bitmap)));
    }
    // An empty list has no row to measure and answers -1; 20 pixels then stand in for it.
    const int rowHeight = lbResults->sizeHintForRow(0) > 0 ? lbResults->sizeHintForRow(0) : 20;
    const int items = lbResults->count();
    // With rows of 20 pixels, 3 hits give 68 pixels, including 8 to spare. 12 hits are limited to
    // ten rows and give 208, and the rest is reached by scrolling.
    const int height =
        items == 0 ? 0 : (items > cResultRows ? rowHeight * cResultRows : rowHeight * items) + 8;
    QListWidgetItem* anchor = lbRoute->item(aRow);
    QRect at = anchor ? lbRoute->visualItemRect(anchor) : QRect();
    // The popup is a child of the panel and not of the list, so the row's place has to be
    // converted to the panel's coordinates.
    const QPoint topLeft = lbRoute->viewport()->mapTo(this, at.bottomLeft());
    auto* row = RowOf(lbRoute, anchor);
    const int x = row ? row->textedit->mapTo(this, QPoint(0, 0)).x() : 0;
    // At least 350 pixels, or the width of the field when that is more, but never past the right
    // edge of the panel. From x 30 in a panel of 300 wide, 270 remain.
    const int width = std::max(350, row ? row->textedit->width() : 0);
    lbResults->setGeometry(x, topLeft.y(), std::min(width, this->width() - x), height);
    lbResults->show();
    lbResults->raise();
}

void TContentFrameRoute::HideSearchResults() {
    lbResults->hide();
    lbResults->clear();
}

void TContentFrameRoute::TakeSearchResult(int aRow) {
    if (aRow >= 0 && aRow < static_cast<int>(fSearchResults.size())) {
        // A copy, so that the hit stays whole even when one of the calls below replaces the search
        // results.
        const TWaypointSearchHit hit = fSearchResults[static_cast<std::size_t>(aRow)];
        // A hit may refer to an object on the chart that has disappeared since the search, so it
        // is asked before its marker is touched. A hit without such a check counts as present.
        const bool live = !hit.IsLive || hit.IsLive();
        // A marker goes before a bare position. A hit with neither fills nothing, and the popup
        // just closes.
        TWaypoint* w = !live             ? nullptr
                       : hit.Marker      ? SetFromMarker(hit.Marker)
                       : hit.HasPosition ? SetFromPlace(hit.Latitude, hit.Longitude, hit.Title)
                                         : nullptr;
        if (!live)
            Log(QStringLiteral("TContentFrameRoute.TakeSearchResult - the found object is gone"));
        if (w && OnSelectWaypoint)
            OnSelectWaypoint(this, fRoute, w);
    }
    HideSearchResults();
}

void TContentFrameRoute::MoveWaypoint(int aFrom, int aTo) {
    if (!fRoute)
        return;
    TWaypoints* list = fRoute->Waypoints();
    // Invalid or equal positions leave the route alone, but the list is still rebuilt: the drop
    // has moved the row there already and the row has lost its widget.
    if (aFrom < 0 || aFrom >= list->Count() || aTo < 0 || aTo >= list->Count() || aFrom == aTo) {
        FillWaypoints();
        return;
    }
    TWaypoint* w = list->Items(aFrom);
    // aTo counts in the list without the moved point, as the insert expects. Moving A from 0 to 2
    // in A, B, C first leaves B, C and then gives B, C, A.
    list->Extract(w);
    list->Insert(aTo, w);
    // Marks the route as changed, which is what makes Close save it.
    fRoute->SetHasChanged(true);
    FillWaypoints();
    SelectWptListItem(w);
    RequestRouteRecalc();
    SetGlyphs();
    RaiseRouteChanged();
    LogUsage(Format(QStringLiteral("Use moved routepoint %s from index %d to %d"), {w->Name(), aFrom, aTo}));
}

// Adds an empty point at the end and makes its row current, so that the next search or click on
// the chart fills this point. The host is given the new point separately, before the general
// notice that the route changed.
void TContentFrameRoute::AppendWaypoint() {
    if (!fRoute)
        return;
    TWaypoint* w = fRoute->AddWaypoint();
    if (!w)
        return;
    FillWaypoints();
    FocusWptListitem(ItemOf(w));
    if (OnWaypointInserted)
        OnWaypointInserted(this, fRoute, w);
    FillPointsOnRoute();
    RaiseRouteChanged();
    LogUsage(
        Format(QStringLiteral("User appended route point at index %d"), {fRoute->Waypoints()->IndexOf(w)}));
}

// Prepares the waypoint menu for one row. The old row numbers are cleared first, so with an
// invalid row the actions do nothing. The home harbour can be used for any point, the ship's
// position only for the departure, row 0.
void TContentFrameRoute::PopupWaypointPopup(int aRow) {
    btnAddHome->setData(QVariant());
    btnAddShipPosition->setData(QVariant());
    btnAddShipPosition->setVisible(false);
    const int n = lbRoute->count();
    if (aRow >= 0 && aRow < n) {
        btnAddHome->setData(aRow);
        btnAddShipPosition->setData(aRow);
        // The first row is tested before the last, so the only row of a route is offered as the
        // departure.
        if (aRow == 0)
            btnAddHome->setText(L("Thuishaven als vertrekpunt"));
        else if (aRow == n - 1)
            btnAddHome->setText(L("Thuishaven als bestemming"));
        else
            btnAddHome->setText(L("Thuishaven als tussenpunt"));
        btnAddShipPosition->setVisible(aRow == 0);
        double lat = 0, lng = 0;
        // The host is asked only whether a position is available; the values are thrown away, and
        // AddShipPosition asks again when the action is chosen.
        btnAddShipPosition->setEnabled(OnTryGetShipPosition && OnTryGetShipPosition(this, lat, lng));
    }
    btnDeleteWaypoint->setEnabled(!fRequestingRoute);
}

void TContentFrameRoute::AddHomeHarbour(int aRow) {
    PopupWaypoint->close();
    QListWidgetItem* item = lbRoute->item(aRow);
    TWaypoint* w = WaypointOf(item);
    if (!w || !fRoute)
        return;
    TWaypoint* home = Settings && Settings->MyShip() ? Settings->MyShip()->HomeHarbourPoint() : nullptr;
    // Without a home harbour the user gets a message with a link to the ship settings, and the
    // point keeps what it had.
    if (!home || home->IsEmpty()) {
        Notify(TMsgDlgType::mtWarning,
               L("Thuishaven is nog niet bekend. Stel deze <A href=\"/GOTO SETTINGS-SHIP\">hier</A> in."));
        return;
    }
    w->Assign(home);
    WaypointFilledFromMenu(item);
}

// The shared end of the menu actions that fill a point; callers have checked that there is a
// route. The line is rebuilt from the waypoints before the host is told and before the
// recalculation, so both work with the new point.
void TContentFrameRoute::WaypointFilledFromMenu(QListWidgetItem* aItem) {
    fUpdatingList = true;
    UpdateListItem(aItem);
    fUpdatingList = false;
    fRoute->UpdateRoutepointsFromWaypoints();
    RaiseRouteChanged();
    RequestRouteRecalc();
}

void TContentFrameRoute::AddShipPosition(int aRow) {
    PopupWaypoint->close();
    QListWidgetItem* item = lbRoute->item(aRow);
    TWaypoint* w = WaypointOf(item);
    double lat = 0, lng = 0;
    // The position is asked for anew, because the ship may have moved or lost its fix since the
    // menu opened. When that fails, the point stays untouched.
    if (!w || !fRoute || !OnTryGetShipPosition || !OnTryGetShipPosition(this, lat, lng))
        return;
    w->SetLatitude(lat);
    w->SetLongitude(lng);
    w->SetName(L("Vertrek van huidige positie"));
    WaypointFilledFromMenu(item);
}

void TContentFrameRoute::DeleteSelectedWaypoint() {
    // After the click: the host may rebuild the list, or close this panel, while deleting.
    QueueToPanel([this] {
        PopupWaypoint->close();
        // Point and route are looked up when the queued call runs, so a selection that has gone in
        // the meantime leads to no deletion.
        TWaypoint* w = WaypointOf(lbRoute->currentItem());
        if (w && fRoute && OnWaypointDelete)
            OnWaypointDelete(this, fRoute, w);
        SetControls(true);
    });
}

void TContentFrameRoute::ShowWarning(const QString& aMsg) {
    lblWarning->setText(aMsg);
    layoutWarning->show();
}

void TContentFrameRoute::HideWarning() {
    layoutWarning->hide();
}

// A route tagged as a fallback gets the warning that this ship cannot sail it. Otherwise the
// warning row is hidden, except when the list is empty: FillWaypoints has then put the hint to
// click a starting point there, and that must stay.
void TContentFrameRoute::CheckForWarnings() {
    if (fRoute && fRoute->TagString().contains(QStringLiteral("[isfallback]")))
        ShowWarning(L("Let op!") + QLatin1Char(' ') + L("Route niet bevaarbaar met dit schip."));
    else if (lbRoute->count() > 0)
        HideWarning();
}

// --- Points on route -----------------------------------------------------------------------

void TContentFrameRoute::FillPointsOnRoute() {
    bool wanted = false;
    if (fRoute) {
        // A new planner route has nothing worth scanning until the planner has answered. A saved
        // route already has its line, and a manual one is drawn by the user, so neither has to
        // wait.
        const bool waitingForPlanner = IsPlannerRoute() && fRoute->IsNew() && !fRouteSuggestionReceived;
        // A scan needs a line: at least two route points, all with a position.
        const TWaypoints* points = fRoute->RoutePoints();
        wanted = !waitingForPlanner && points->Count() >= 2 && points->IsValid();
    }
    fFramePointsOnRoute->setVisible(wanted);
    if (!wanted)
        return;
    // Called before the request, because the host answers through StartPointsOnRoute,
    // ProgressPointsOnRoute and FinishPointsOnRoute, and the frame should be ready for these.
    fFramePointsOnRoute->InitRefresh();
    if (OnRequestPointsOnRoute)
        OnRequestPointsOnRoute(this, fRoute->RoutePoints());
}

void TContentFrameRoute::StartPointsOnRoute() {
    fFramePointsOnRoute->UpdateStarts();
}

void TContentFrameRoute::ProgressPointsOnRoute(int aValue, int aMax) {
    fFramePointsOnRoute->UpdateProgress(aValue, aMax);
}

void TContentFrameRoute::FinishPointsOnRoute(std::unique_ptr<TPointsOnRoute> aPointsOnRoute) {
    // The list shown is let go of before the old one is freed.
    fFramePointsOnRoute->SetPointsOnRoute(nullptr);
    // The host may hand back the very list the panel holds. Moving that into the member would free
    // the object and keep a pointer to it, so the second owner gives it up instead.
    if (aPointsOnRoute.get() == fPointsOnRoute.get())
        (void)aPointsOnRoute.release(); // the list the panel owns already
    else
        fPointsOnRoute = std::move(aPointsOnRoute);
    fFramePointsOnRoute->UpdateFinish();
    fFramePointsOnRoute->SetPointsOnRoute(fPointsOnRoute.get());
}

// --- Routing -------------------------------------------------------------------------------

bool TContentFrameRoute::IsPlannerRoute() const {
    // True also tells that the route and its service exist; SetMenuItems uses the service on the
    // strength of this test.
    return fRoute && fRoute->RouteService() &&
           fRoute->RouteService()->ServiceType() == TRouteServiceType::rsAPIService;
}

// Works out again which planners belong to the open route. The members are cleared first because
// SetServices looks for a boat planner only when there is none; the one of a previous route would
// otherwise stay. The buttons are styled, selected and enabled after that, in this order.
void TContentFrameRoute::UpdateRoutingServices() {
    fBoatService = nullptr;
    fManualService = nullptr;
    fCarService = nullptr;
    fWalkService = nullptr;
    SetServices();
    SetRouteButtonsStyle();
    SelectRoutingButton();
    EnableControls();
}

// Finds the planner behind the boat button. The route's own service is used when it can plan for
// boats; otherwise the first enabled one in the registry takes its place, without being assigned
// to the route yet. No other button gets a service here, and each button is shown only when it has
// one.
void TContentFrameRoute::SetServices() {
    TRouteService* service = fRoute ? fRoute->RouteService() : nullptr;
    if (!service) {
        fBoatService = fManualService = fCarService = fWalkService = nullptr;
    } else if (service->ServiceType() == TRouteServiceType::rsManual) {
        fManualService = nullptr;
    } else if (service->ServiceType() == TRouteServiceType::rsAPIService && !fBoatService) {
        if (service->RouteModalities().Contains(TRouteModality::rmBoat))
            fBoatService = service;
        else if (TRouteServices* registry = fRoute->RouteServices())
            fBoatService = registry
                               ->Filter(TRouteModalities{TRouteModality::rmBoat},
                                        TRouteServiceTypes{TRouteServiceType::rsAPIService},
                                        TRouteServiceEnabled::enTRUE)
                               .GetFirstEnabled();
    }
    btnBoat->SetShown(fBoatService != nullptr);
    btnManual->SetShown(fManualService != nullptr);
    btnCar->SetShown(fCarService != nullptr);
    btnWalk->SetShown(fWalkService != nullptr);
    layoutRoutePointButtons->hide();
}

void TContentFrameRoute::SetRouteButtonsStyle() {
    TRouteServices* registry = fRoute ? fRoute->RouteServices() : nullptr;
    if (!registry)
        return;
    const std::pair<TRouteModalityButton*, TRouteModality> buttons[] = {{btnBoat, TRouteModality::rmBoat},
                                                                        {btnCar, TRouteModality::rmCar},
                                                                        {btnWalk, TRouteModality::rmWalk}};
    for (const auto& entry : buttons) {
        // The choice for more is offered only when there are at least two enabled planners for the
        // modality; with one there is nothing to choose.
        const bool more =
            registry
                ->Filter(TRouteModalities{entry.second}, TRouteServiceTypes{TRouteServiceType::rsAPIService},
                         TRouteServiceEnabled::enTRUE)
                .Count() > 1;
        entry.first->SetRouteButtonStyle(more);
    }
}

void TContentFrameRoute::PressRoutingButton(TRouteModalityButton* aButton) {
    aButton->setChecked(true);
}

// Checks the button that fits the route's service, without changing that service. A route without
// one shows the boat. When a planner handles several modalities, boat goes before car and car
// before walking.
void TContentFrameRoute::SelectRoutingButton() {
    if (!fRoute)
        return;
    const TRouteService* service = fRoute->RouteService();
    if (!service) {
        PressRoutingButton(btnBoat);
    } else if (service->ServiceType() == TRouteServiceType::rsAPIService) {
        const TRouteModalities modalities = service->RouteModalities();
        if (modalities.Contains(TRouteModality::rmBoat))
            PressRoutingButton(btnBoat);
        else if (modalities.Contains(TRouteModality::rmCar))
            PressRoutingButton(btnCar);
        else if (modalities.Contains(TRouteModality::rmWalk))
            PressRoutingButton(btnWalk);
    } else if (service->ServiceType() == TRouteServiceType::rsManual) {
        PressRoutingButton(btnManual);
    }
    SetMenuItems();
}

void TContentFrameRoute::SelectManualService() {
    if (!fRoute)
        return;
    // The registry's manual service: without a service a new manual route could never be
    // drawn (nothing would join its points).
    if (TRouteServices* registry = fRoute->RouteServices())
        fRoute->SetRouteService(registry->GetManualService());
    // SetServices leaves an existing boat planner in place when the service is manual, so it is
    // cleared here to make the boat button disappear.
    fBoatService = nullptr;
    SetServices();
    SetRouteButtonsStyle();
    SelectRoutingButton();
}

void TContentFrameRoute::SetToManual(TRoute* aRoute) {
    // As for a new manual route: the registry's manual service, never none.
    TRouteServices* registry = aRoute ? aRoute->RouteServices() : nullptr;
    TRouteService* manual = registry ? registry->GetManualService() : nullptr;
    // A null route ends here as well: it has no registry and so gives no manual service, and the
    // route is not used behind the ||. A route that is manual already needs no change.
    if (!manual || aRoute->RouteService() == manual)
        return;
    aRoute->SetRouteService(manual);
    PressRoutingButton(btnManual);
    SetMenuItems();
}

void TContentFrameRoute::RoutingButtonClicked(TRouteModalityButton* aButton, TRouteService* aService) {
    if (!fRoute || !aService)
        return;
    // Done here too and not left to the click, because SelectBoatService comes this way from a
    // menu, without the button having been pressed.
    PressRoutingButton(aButton);
    fRoute->SetRouteService(aService);
    SetMenuItems();
    RequestRouteRecalc();
}

void TContentFrameRoute::SelectBoatService(TRouteService* aService) {
    if (!fRoute || !aService)
        return;
    // Remembered as the boat planner, so that later clicks on the boat button use the one chosen
    // from the menu.
    fBoatService = aService;
    RoutingButtonClicked(btnBoat, fBoatService);
}

// Lists the enabled services for boats, manual ones included, with a check mark at the current
// one. The menu deletes itself when it closes, so a new one is made for each use and callers must
// not keep it. Without a registry it is empty.
QMenu* TContentFrameRoute::BoatServicesMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    TRouteServices* registry = fRoute ? fRoute->RouteServices() : nullptr;
    if (!registry)
        return menu;
    const std::vector<TRouteService*> services =
        registry
            ->Filter(TRouteModalities{TRouteModality::rmBoat},
                     TRouteServiceTypes{TRouteServiceType::rsManual, TRouteServiceType::rsAPIService},
                     TRouteServiceEnabled::enTRUE)
            .Items;
    for (TRouteService* service : services) {
        if (!service->Enabled())
            continue;
        QAction* action = menu->addAction(service->DisplayName());
        action->setCheckable(true);
        action->setChecked(service == fBoatService);
        QObject::connect(action, &QAction::triggered, this, [this, service] { SelectBoatService(service); });
    }
    return menu;
}

void TContentFrameRoute::DoBoatMoreClick() {
    QMenu* menu = BoatServicesMenu();
    menu->setObjectName(QStringLiteral("popupRouteServices"));
    // The button lies inside the hint widget, so its position and height count from there; the
    // menu opens right below the button.
    menu->popup(lblBoatHint->mapToGlobal(QPoint(0, btnBoat->y() + btnBoat->height())));
}

void TContentFrameRoute::SetMenuItems() {
    for (TRouteModalityButton* b : {btnBoat, btnCar, btnManual, btnWalk}) {
        b->UpdateImage();
        b->SetRouteButtonStyle(b->Tag() == 1);
    }
    // Adding a destination with the button is offered only when the planner can handle points in
    // between. On a manual route points come from clicks on the chart.
    ShowAppendRoutePoint(IsPlannerRoute() &&
                         fRoute->RouteService()->Features().Contains(TRouteServiceFeature::rsfViapoints));
}

void TContentFrameRoute::ShowAppendRoutePoint(bool aValue) {
    // The test is true when the row is hidden but should show, or shown but should be hidden. In
    // the other two cases nothing has to be done.
    if (layoutAppendRoutePoint->isHidden() == aValue)
        layoutAppendRoutePoint->setVisible(aValue);
}

// A planner that has not answered yet counts as unavailable, so its button stays disabled until
// the first verdict is in.
bool TContentFrameRoute::LastVerdict(TRouteService* aService) const {
    const auto it = fVerdicts.find(aService);
    return it != fVerdicts.end() && it->second;
}

// Asks a planner on the thread pool whether it can be reached, so the window does not stall during
// the question. The verdict travels back to the main thread, where it is stored, the buttons are
// updated and aThen is called. Nothing happens when the panel has gone by then, and with a null
// service aThen is not called at all.
void TContentFrameRoute::ProbeService(TRouteService* aService, std::function<void(bool)> aThen) {
    if (!aService)
        return;
    QPointer<TContentFrameRoute> self(this);
    std::shared_ptr<TRunningProbes> running = fRunningProbes;
    {
        std::lock_guard lock(running->Lock);
        // Counted before the task is handed over, so the destructor also waits for a probe that
        // has not begun yet.
        ++running->Count;
    }
    // The task shares ownership of the counter and its lock, so these outlive the panel while the
    // worker signals that it is done. The pointer to the panel itself is looked at only back on
    // the main thread.
    QThreadPool::globalInstance()->start([self, running, aService, then = std::move(aThen)] {
        bool available = false;
        try {
            available = aService->IsAvailable();
        } catch (const std::exception& e) {
            // An error is logged and counts as not available. The worker goes on, so the count
            // still drops and the destructor is not kept waiting.
            LogError(QStringLiteral("TContentFrameRoute.ProbeService: ") + QString::fromUtf8(e.what()));
        }
        {
            std::lock_guard lock(running->Lock);
            --running->Count;
        }
        running->Done.notify_all();
        QueueToMain([self, aService, available, then] {
            if (!self)
                return;
            const auto it = self->fVerdicts.find(aService);
            // The first verdict counts as a change as well. An unchanged one leaves the buttons
            // alone, and while a route is being requested they stay locked whatever the verdict
            // is.
            const bool changed = it == self->fVerdicts.end() || it->second != available;
            self->fVerdicts[aService] = available;
            if (changed && !self->fRequestingRoute)
                self->EnableRoutingButtons(true);
            // Called after the verdict has been stored, so aThen can rely on LastVerdict.
            if (then)
                then(available);
        });
    });
}

// With false the four buttons are locked. With true each button is judged on its own: it needs a
// usable planner whose last verdict was good, and a route with both a start and an end.
void TContentFrameRoute::EnableRoutingButtons(bool aValue) {
    if (!aValue) {
        for (TRouteModalityButton* b : {btnBoat, btnCar, btnManual, btnWalk})
            b->setEnabled(false);
        SetMenuItems();
        return;
    }
    const bool ends = fRoute && fRoute->HasStartAndEnd();
    // The buttons follow the last verdict of each planner; a planner not asked yet is probed.
    auto usable = [this](TRouteService* aService) {
        if (!aService || !aService->CanBeUsed())
            return false;
        // Asked once: a planner with a verdict is not probed again here, and insert reports true
        // only when no probe for it is running. Since this method runs often, and again when a
        // verdict arrives, each call would otherwise start another probe.
        if (fVerdicts.count(aService) == 0 && fProbing.insert(aService).second)
            ProbeService(aService, [this, aService](bool) { fProbing.erase(aService); });
        return LastVerdict(aService);
    };
    btnManual->SetShown(usable(fManualService));
    // Looks at whether the button is shown within its own hint widget, so a row or panel that
    // happens to be hidden does not count against it.
    btnManual->setEnabled(btnManual->isVisibleTo(lblManualHint) && ends);
    btnManual->SetHints(fManualService ? fManualService->Hint() : QString(),
                        L("Geen service voor handmatige routebepaling beschikbaar"));
    const struct {
        TRouteModalityButton* Button;
        TRouteService* Service;
        const char* NoService;
    } buttons[] = {
        {btnBoat, fBoatService, "Geen service voor een route met de boot beschikbaar"},
        {btnCar, fCarService, "Geen service voor een route met de auto beschikbaar"},
        {btnWalk, fWalkService, "Geen service voor een looproute beschikbaar"},
    };
    for (const auto& b : buttons) {
        // usable comes first in the test, so a planner is probed even while the route still lacks
        // an end. The verdict is then often known by the time the last point is filled in.
        b.Button->setEnabled(usable(b.Service) && ends);
        b.Button->SetHints(b.Service ? b.Service->Hint() : QString(), L(b.NoService));
    }
    SetMenuItems();
}

void TContentFrameRoute::SetDepartNowButton(bool aEnable) {
    // aEnable can only hold the button back: true does not help a route that lacks a start or an
    // end or has an incomplete waypoint in between.
    bool enabled = aEnable && fRoute && fRoute->Waypoints()->IsValid() && fRoute->HasStartAndEnd();
    btnDepartNow->setEnabled(enabled);
}

void TContentFrameRoute::EnableNautiloft(bool aEnable) {
    bool enabled = false;
    // Needs a catalogue, a route with both ends and a service. A manual route then qualifies at
    // once, a planned one after an answer or when it already has a line.
    if (aEnable && fRoute && Nautiloft() && fRoute->HasStartAndEnd() && fRoute->RouteService()) {
        // A planned route has products along it once there is a line to follow.
        const TRouteServiceType type = fRoute->RouteService()->ServiceType();
        enabled = type == TRouteServiceType::rsManual || (type == TRouteServiceType::rsAPIService &&
                                                          (fRouteSuggestionReceived || fRoute->HasRoute()));
    }
    btnNautiloftAdvise->setEnabled(enabled);
}

// Catalogue advice ----------------------------------------------------------------------------

void TContentFrameRoute::SetNautiloft(TNautiloft* aValue) {
    TCatalogueAdvicePage::SetNautiloft(aValue);
    // The advice button depends on the catalogue being there, so the controls are judged again
    // after it has been set or taken away.
    EnableControls();
}

void TContentFrameRoute::GotoAdvise() {
    tcMain->setCurrentWidget(tiAdvise);
    Advice()->Refresh();
}

void TContentFrameRoute::GotoRoute() {
    tcMain->setCurrentWidget(tiRoute);
}

void TContentFrameRoute::HideNautiloft() {
    btnNautiloftAdvise->hide();
}

void TContentFrameRoute::ShowNautiloft() {
    btnNautiloftAdvise->show();
    EnableNautiloft(true);
}

// Updates the buttons that depend on the state of the route and leaves the waypoint list alone.
// EnableControls and DisableControls also unlock or lock the list, for the time a request is under
// way.
void TContentFrameRoute::SetControls(bool aEnable) {
    SetDepartNowButton(aEnable);
    EnableRoutingButtons(aEnable);
    EnableNautiloft(aEnable);
}

void TContentFrameRoute::EnableControls() {
    SetControls(true);
    lbRoute->setEnabled(true);
}

void TContentFrameRoute::DisableControls() {
    SetControls(false);
    lbRoute->setEnabled(false);
}

// The way to a new route after a change. When the requirements are met, a planner is probed first
// and ContinueRequest goes on with the verdict; a service that is no planner, such as the manual
// one, goes on directly. When they are not met, the user is told why.
void TContentFrameRoute::RequestRouteRecalc() {
    if (!OnRecalcRoute || !fRoute)
        return;
    if (RouteRequirementsMet(fRoute)) {
        if (IsPlannerRoute()) {
            // The probe goes to the pool; the request goes on when its verdict is back.
            ProbeService(fRoute->RouteService(), [this](bool aAvailable) { ContinueRequest(aAvailable); });
            return;
        }
        ContinueRequest(true);
        return;
    }
    // One reason is reported, starting with the most basic: no service, points in between that the
    // planner cannot handle, incomplete points, and finally a general refusal. Only the incomplete
    // points can give several messages: with five waypoints the three in the middle are numbered 1
    // to 3 and each missing one is named. A manual route that just lacks points is no reason for a
    // message.
    TRouteService* service = fRoute->RouteService();
    TWaypoints* list = fRoute->Waypoints();
    if (!service) {
        Notify(TMsgDlgType::mtError,
               L("De route kan niet worden bepaald omdat de service niet beschikbaar is.Kies "
                 "eventueel <A href=\"/goto settings-route\">hier</A> een andere service."));
    } else if (list->Count() > 2 && !service->Features().Contains(TRouteServiceFeature::rsfViapoints)) {
        Notify(TMsgDlgType::mtWarning, Format(L("%s ondersteunt alleen routes met een begin en eindpunt. "
                                                "Tussenliggende punten worden niet gebruikt."),
                                              {HtmlEscaped(service->DisplayName())}));
    } else if (!list->IsValid()) {
        // Counted among the intermediate points: the first of them is the "1ste".
        for (int i = 1; i <= list->Count() - 2; ++i)
            if (!list->Items(i)->IsValid())
                Notify(TMsgDlgType::mtError,
                       Format(L("Het %s tussenpunt is nog niet compleet ingevuld"), {DutchOrdinal(i)}));
    } else if (!fRoute->IsManual()) {
        Notify(TMsgDlgType::mtWarning, Format(L("Een route advies kon niet worden opgevraagd bij %s."),
                                              {HtmlEscaped(service->DisplayName())}));
    }
}

void TContentFrameRoute::ContinueRequest(bool aAvailable) {
    // The verdict comes later than the request, and the panel may have been closed in between.
    if (!fRoute)
        return;
    if (!aAvailable) {
        EnableRoutingButtons(true);
        Notify(TMsgDlgType::mtWarning,
               L("De routeservice is niet bereikbaar. Controleer de internetverbinding."));
        return;
    }
    // The lock and the flag are set before the host is called, because the host may answer during
    // the call; set afterwards, they would undo that answer and leave the panel locked.
    DisableControls();
    fFramePointsOnRoute->hide();
    fRequestingRoute = true;
    // Held separately, so the log that is reset belongs to the service that was asked, also when
    // the route has another one by the time the callback runs.
    TRouteService* service = fRoute->RouteService();
    OnRecalcRoute(this, fRoute, Guarded(std::function<void(bool)>([this, service](bool aNotStarted) {
                      // True means that the host did not start, so the panel unlocks at once.
                      // False means that the request is under way; the controls then stay locked
                      // until RouteSuggestionReceived or NoRouteSuggestionReceived is called.
                      if (aNotStarted) {
                          // Declined: nothing is under way, so the panel is no longer requesting.
                          fRequestingRoute = false;
                          EnableControls();
                      } else if (service) {
                          service->UnAvailabilityLog().Reset();
                      }
                  })));
}

// Ends a request that gave a route. Both flags are set before EnableControls, since the advice
// button of a planned route depends on the answer having arrived. The warnings are checked last,
// because the new route may be tagged as a fallback.
void TContentFrameRoute::RouteSuggestionReceived() {
    fRouteSuggestionReceived = true;
    fRequestingRoute = false;
    fFramePointsOnRoute->RefreshList();
    EnableControls();
    CheckForWarnings();
}

void TContentFrameRoute::NoRouteSuggestionReceived() {
    // From here on a new planner route counts as unanswered again: its points are not scanned, and
    // the advice button needs a line that was there already.
    fRouteSuggestionReceived = false;
    fRequestingRoute = false;
    fFramePointsOnRoute->RefreshList();
    EnableControls();
}

// --- Menu ----------------------------------------------------------------------------------

void TContentFrameRoute::PopupRoutePopup() {
    // While a route is being requested, the actions that would change, delete, export or copy it
    // are disabled, so the answer does not meet a route that has changed underneath it.
    const bool idle = !fRequestingRoute;
    btnReverse->setEnabled(idle);
    btnDelete->setEnabled(idle);
    btnShowRoute->setEnabled(idle);
    btnExport->setEnabled(idle);
    for (QAction* rb : {rbKMZ, rbKML, rbGPX})
        rb->setEnabled(idle);
    // Checking the stored format raises toggled, and the flag keeps that from being saved as a new
    // choice. A stored format other than these three leaves them unchecked, and the export action
    // then keeps its plain text.
    fUpdatingExportOptions = true;
    const TRouteFormat format = General() ? General()->ExportFormat() : TRouteFormat::rfNone;
    rbKMZ->setChecked(format == TRouteFormat::rfKMZ);
    rbKML->setChecked(format == TRouteFormat::rfKML);
    rbGPX->setChecked(format == TRouteFormat::rfGPX);
    fUpdatingExportOptions = false;
    const TRouteFormat shown = GetRouteFormatForRoute();
    btnExport->setText(shown == TRouteFormat::rfNone
                           ? L("Exporteer")
                           : Format(L("Exporteer de route naar %s"), {ToString(shown)}));
    btnDuplicateRoute->setEnabled(idle && fRoute && fRoute->HasStartAndEnd());
}

void TContentFrameRoute::SetExportFormat(TRouteFormat aFormat) {
    // Without settings the choice is not stored, but the checked action still holds it for the
    // export itself.
    if (General())
        General()->SetExportFormat(aFormat);
    btnExport->setText(Format(L("Exporteer de route naar %s"), {ToString(aFormat)}));
}

// Reads the choice from the menu and not from the settings. With nothing checked it gives rfNone,
// and ExportRoute does nothing.
TRouteFormat TContentFrameRoute::GetRouteFormatForRoute() const {
    if (rbKMZ->isChecked())
        return TRouteFormat::rfKMZ;
    if (rbKML->isChecked())
        return TRouteFormat::rfKML;
    if (rbGPX->isChecked())
        return TRouteFormat::rfGPX;
    return TRouteFormat::rfNone;
}

void TContentFrameRoute::ExportRoute() {
    PopupRoute->close();
    const TRouteFormat format = GetRouteFormatForRoute();
    if (!fRoute || format == TRouteFormat::rfNone)
        return;
    // A new route is saved before it is exported; when that fails, there is no export either.
    if (fRoute->IsNew() && !fRoute->SaveToFile())
        return;
    const TRouteConvention convention =
        format == TRouteFormat::rfKMZ ? TRouteConvention::rcZevro : TRouteConvention::rcNone;
    try {
        // The collection does the export when there is one; otherwise the route writes itself.
        // Either may throw, and the error is then logged and shown.
        if (TRoutes* routes = RoutesCollection())
            routes->ExportRoutes({fRoute}, format, convention);
        else
            fRoute->Export(format, convention);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TContentFrameRoute.ExportRoute: ") + QString::fromUtf8(e.what()));
        Notify(TMsgDlgType::mtError, HtmlEscaped(QString::fromUtf8(e.what())));
    }
}

void TContentFrameRoute::ReverseRoute() {
    PopupRoute->close();
    if (!fRoute)
        return;
    fRoute->Reverse();
    // Reversing changes the order, the roles and the prompts of the points, so the whole panel is
    // filled again. The host is told afterwards; this method does not request a new route.
    Display();
    RaiseRouteChanged();
}

void TContentFrameRoute::DeleteRoute() {
    // After the click: deleting the route closes and frees this panel.
    QueueToPanel([this] {
        PopupRoute->close();
        // Tested when the queued call runs, since the panel may have lost its route after the
        // click.
        if (fRoute && OnDeleteRoute)
            OnDeleteRoute(this, fRoute, true);
    });
}
