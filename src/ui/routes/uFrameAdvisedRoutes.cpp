/*
 * Builds the chooser's widgets once and rebuilds its tiles whenever a set of alternatives is
 * handed in. A click on a tile arrives in DoSelect, which records the route as the user's choice,
 * redraws selection and details and tells the owner through OnHighlight. When the summaries are
 * finished, the tiles are sorted and the best route goes through the same steps. The choice is
 * kept behind the Zevro2_ functions, not in the frame; the details and the select button read it
 * from there. fTiles holds the tiles in the order shown, and TileOf searches it to get from a
 * route to its tile.
 */
#include "uFrameAdvisedRoutes.h"

#include "uAdvisedRoutesTexts.h"
#include "uDM_Language.h"
#include "uPalette.h"
#include "uRouteUiSettings.h"
#include "uZevro_2.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int cTileHeight = 60;
// Four pixels more than a tile: Display puts the tiles at y = 64 - 60 = 4, so their lower edges
// meet the bottom of the strip.
constexpr int cTabsHeight = cTileHeight + 4;

QString L(const char* aDutch) {
    return InlineText(QString::fromUtf8(aDutch));
}

} // namespace

TFrameAdvisedRoutes::TFrameAdvisedRoutes(QWidget* aParent) : QFrame(aParent) {
    setObjectName(QStringLiteral("FrameAdvisedRoutes"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setStyleSheet(
        QStringLiteral("TFrameAdvisedRoutes, #FrameAdvisedRoutes { background: white; border: 1px solid "
                       "%1; border-radius: 6px; }")
            .arg(CssColor(TPalette::TileBorder)));
    setFixedWidth(420);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 6, 8, 8);
    main->setSpacing(6);

    layoutTitle = new QWidget(this);
    layoutTitle->setCursor(Qt::SizeAllCursor);
    auto* title = new QHBoxLayout(layoutTitle);
    title->setContentsMargins(0, 0, 0, 0);
    lblTitle = new QLabel(layoutTitle);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    // Presses on the caption must fall through to layoutTitle, which passes them on to the
    // chooser's own mouse handlers. The close button takes its own presses, so a click there
    // starts no drag.
    lblTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    layoutTitle->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    btnClose = new QToolButton(layoutTitle);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("\u2715"));
    btnClose->setAutoRaise(true);
    title->addWidget(lblTitle, 1);
    title->addWidget(btnClose);
    main->addWidget(layoutTitle);

    // The strip gets no layout: Display and ArrangeRouteTabsByPassability place the tiles by hand
    // from TileWidth.
    layoutTabs = new QWidget(this);
    layoutTabs->setFixedHeight(cTabsHeight);
    main->addWidget(layoutTabs);

    rectTripDetails = new TFrameAdvisedRouteDetails(this);
    rectTripDetails->ChosenRoute = [] { return Zevro2_UserChosenRoute(); };
    // Room below the collapsed chooser, less 16 pixels. With a parent 900 high, the chooser at y =
    // 40 and a collapsed height of 300, a list gets 900 - 40 - 300 - 16 = 544.
    rectTripDetails->RoomForList = [this] {
        const QWidget* parent = parentWidget();
        return parent ? parent->height() - y() - fCollapsedHeight - 16 : 0;
    };
    // The callback is tested at the time of the call, so the owner can set it after construction.
    rectTripDetails->OnShowMarkerDetails = [this](TECShape* aMarker) {
        if (OnShowMarkerDetails)
            OnShowMarkerDetails(this, aMarker);
    };
    rectTripDetails->OnLayoutChanged = [this] { AdjustTripDetailsHeight(); };
    main->addWidget(rectTripDetails);

    btnSelect = new QPushButton(this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 12px; "
                       "padding: 5px 14px; } QPushButton:disabled { background: %2; }")
            .arg(CssColor(TPalette::GoodFill), CssColor(TPalette::GoodFillDisabled)));
    main->addWidget(btnSelect, 0, Qt::AlignHCenter);

    connect(btnSelect, &QPushButton::clicked, this, [this] { btnSelectClick(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { btnCloseClick(); });
    // Comes last because it uses the labels, the details and the button made above.
    Display();
}

// The alternatives must still exist here unless ReleaseAdvisedRoutes was called first. The tile
// widgets themselves go with layoutTabs, their parent.
TFrameAdvisedRoutes::~TFrameAdvisedRoutes() {
    if (fAdvisedRoutes)
        fAdvisedRoutes->DeleteTiles();
}

// Null is accepted: Display then makes no tiles and leaves the select button disabled.
void TFrameAdvisedRoutes::SetAdvisedRoutes(TAdvisedRoutes* aRoutes) {
    fAdvisedRoutes = aRoutes;
    Display();
}

// Starts from nothing each time: texts, details and tiles are all renewed and the select button is
// disabled until PointsOnRouteSummariesFinished enables it again.
void TFrameAdvisedRoutes::Display() {
    lblTitle->setText(L("Kies een alternatief"));
    rectTripDetails->Translate();
    btnSelect->setText(L("Gebruik deze route"));
    rectTripDetails->Clear();
    btnSelect->setEnabled(false);
    ClearTiles();
    const int n = fAdvisedRoutes ? fAdvisedRoutes->Count() : 0;
    const int w = TileWidth();
    for (int i = 0; i < n; ++i) {
        TAdvisedRoute* route = fAdvisedRoutes->Items(i);
        auto* tile = new TFrameAdvisedRoute_Tile(layoutTabs);
        tile->setObjectName(QStringLiteral("FrameAdvisedRoute_Tile%1").arg(i));
        tile->setGeometry(i * (w + 8) + 8, cTabsHeight - cTileHeight, w, cTileHeight);
        tile->SetSelectedColor(fSelectedColor);
        tile->Display(i, route);
        tile->OnSelect = [this](TObject* aSender, TAdvisedRoute* aRoute) { DoSelect(aSender, aRoute); };
        tile->OnRefreshPointsOnRouteSummary = [this](TObject* aSender, TAdvisedRoute* aRoute) {
            DoRefreshPointsOnRouteSummary(aSender, aRoute);
        };
        route->Tile = tile;
        // Must come before UpdateRouteTabSubtitle, which finds the tile through fTiles.
        fTiles.push_back(tile);
        tile->show();
        UpdateRouteTabSubtitle(route);
    }
    AdjustTripDetailsHeight();
}

// The chooser takes the height its details need and stays within the map; the height without
// an expanded list is what the room for a list is measured from.
void TFrameAdvisedRoutes::AdjustTripDetailsHeight() {
    adjustSize();
    // An open list must not count in this height, or it would reduce the room it is itself given.
    if (!rectTripDetails->HasExpandedObjectKind())
        fCollapsedHeight = height();
    EnsureWithinParentBounds();
}

void TFrameAdvisedRoutes::ClearTiles() {
    if (fAdvisedRoutes)
        fAdvisedRoutes->DeleteTiles();
    for (auto it = fTiles.rbegin(); it != fTiles.rend(); ++it)
        delete *it;
    fTiles.clear();
}

// Width of one tile, with 8 pixels at both ends of the strip and 8 between tiles. For three
// alternatives in 420 pixels: available = 420 - 8 - 8 - 16 = 388, so (388 - 16) / 3 = 124, and the
// tiles start at x = 8, 140 and 272. The early return also keeps an empty set from dividing by
// zero.
int TFrameAdvisedRoutes::TileWidth() const {
    const int n = fAdvisedRoutes ? fAdvisedRoutes->Count() : 0;
    if (n <= 0)
        return 0;
    // The tab row spans the chooser within its layout's margins.
    const QMargins m = layout()->contentsMargins();
    const int available = width() - m.left() - m.right() - 16;
    return (available - (n - 1) * 8) / n;
}

void TFrameAdvisedRoutes::SetSelectedColor(std::uint32_t aColor) {
    if (aColor == fSelectedColor)
        return;
    // Kept as well as passed on, so that tiles made by a later Display get the same colour.
    fSelectedColor = aColor;
    for (TFrameAdvisedRoute_Tile* tile : fTiles)
        tile->SetSelectedColor(aColor);
}

// A null route gives null, even if a tile has no route of its own.
TFrameAdvisedRoute_Tile* TFrameAdvisedRoutes::TileOf(const TAdvisedRoute* aRoute) const {
    for (TFrameAdvisedRoute_Tile* tile : fTiles)
        if (aRoute && tile->Route() == aRoute)
            return tile;
    return nullptr;
}

void TFrameAdvisedRoutes::RefreshPointsOnRouteSummary(TAdvisedRoute* aRoute) {
    if (TFrameAdvisedRoute_Tile* tile = TileOf(aRoute))
        tile->RefreshPointsOnRouteSummary();
}

void TFrameAdvisedRoutes::RefreshAllPointsOnRouteSummaries() {
    for (TFrameAdvisedRoute_Tile* tile : fTiles)
        tile->RefreshPointsOnRouteSummary();
}

void TFrameAdvisedRoutes::UpdateDistanceUnit() {
    for (TFrameAdvisedRoute_Tile* tile : fTiles)
        UpdateRouteTabSubtitle(tile->Route());
    // The details show distances too, so they are redrawn, but only when a route is on display.
    if (TAdvisedRoute* shown = rectTripDetails->DisplayedRoute())
        DisplayTileDetails(shown);
}

void TFrameAdvisedRoutes::PointsOnRouteSummariesFinished() {
    if (TAdvisedRoute* best = ArrangeRouteTabsByPassability()) {
        // Set before the tile is selected, because the details ask for the chosen route through
        // their ChosenRoute callback.
        Zevro2_SetUserChosenRoute(best);
        SelectTile(best);
        if (OnHighlight)
            OnHighlight(this, best);
    }
    btnSelect->setEnabled(fAdvisedRoutes != nullptr);
}

// Puts the tiles in the order given by ArrangeByPassability and returns the route that comes
// first, or null without alternatives. The order holds indexes into the set: with {2, 0, 1} the
// tile of item 2 moves to x = 8 and is displayed as number 0. The set itself keeps its order, so a
// tile's position is no longer its route's index.
TAdvisedRoute* TFrameAdvisedRoutes::ArrangeRouteTabsByPassability() {
    if (!fAdvisedRoutes)
        return nullptr;
    const std::vector<int> order = ArrangeByPassability(*fAdvisedRoutes);
    const int w = TileWidth();
    TAdvisedRoute* first = nullptr;
    std::vector<TFrameAdvisedRoute_Tile*> arranged;
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        TAdvisedRoute* route = fAdvisedRoutes->Items(order[static_cast<std::size_t>(k)]);
        auto* tile = static_cast<TFrameAdvisedRoute_Tile*>(TileOf(route));
        if (!first)
            first = route;
        if (!tile)
            continue;
        const TRoutePassabilityState state = RoutePassabilityState(route);
        tile->move(k * (w + 8) + 8, tile->y());
        // The tile is displayed again for its new number, after which its distance line and
        // passability are written once more.
        tile->Display(k, route);
        UpdateRouteTabSubtitle(route);
        tile->SetPassabilityState(state);
        arranged.push_back(tile);
    }
    // From here on fTiles follows the order on screen.
    fTiles = arranged;
    return first;
}

// Handles a click on a tile. The tile is recognised by the sender, and a tile without a route
// changes nothing.
void TFrameAdvisedRoutes::DoSelect(TObject* Sender, TAdvisedRoute* aRoute) {
    if (!aRoute)
        return;
    Zevro2_SetUserChosenRoute(aRoute);
    for (TFrameAdvisedRoute_Tile* tile : fTiles) {
        tile->SetSelected(tile == Sender);
        if (tile == Sender)
            tile->raise();
    }
    DisplayTileDetails(aRoute);
    if (OnHighlight)
        OnHighlight(this, aRoute);
}

// Only changes what is shown: unlike DoSelect it neither records the choice nor calls OnHighlight.
// Null deselects every tile.
void TFrameAdvisedRoutes::SelectTile(TAdvisedRoute* aRoute) {
    for (TFrameAdvisedRoute_Tile* tile : fTiles) {
        tile->SetSelected(aRoute && tile->Route() == aRoute);
        if (tile->Selected())
            tile->raise();
    }
    DisplayTileDetails(aRoute);
}

void TFrameAdvisedRoutes::DoRefreshPointsOnRouteSummary(TObject*, TAdvisedRoute* aRoute) {
    UpdateRouteTabSubtitle(aRoute);
    // Progress on another alternative must not replace the details of the chosen one.
    if (aRoute && aRoute == Zevro2_UserChosenRoute())
        DisplayTileDetails(aRoute);
}

QString TFrameAdvisedRoutes::DistanceDuration(const TAdvisedRoute& aRoute) const {
    const TMyShip* ship = RouteShip();
    // Without a ship the speed passed on is 0.
    return FormatRouteDistanceDuration(aRoute, RouteUnitDistance(), RouteLanguage(),
                                       ship ? ship->NominalSpeed() : 0);
}

void TFrameAdvisedRoutes::UpdateRouteTabSubtitle(TAdvisedRoute* aRoute) {
    // Until the summary is ready the tile's line is left as it is.
    if (!aRoute || aRoute->PointsOnRouteSummary.State != TPointsOnRouteSummaryState::porsReady)
        return;
    if (TFrameAdvisedRoute_Tile* tile = TileOf(aRoute))
        tile->SetSummaryLine(DistanceDuration(*aRoute));
}

QLabel* TFrameAdvisedRoutes::CountLabel(TPointsOnRouteObjectKind aKind) const {
    return rectTripDetails->CountLabel(aKind);
}

QLabel* TFrameAdvisedRoutes::NoPointsLabel() const {
    return rectTripDetails->NoPointsLabel();
}

void TFrameAdvisedRoutes::DisplayTileDetails(TAdvisedRoute* aRoute) {
    rectTripDetails->Display(aRoute);
}

void TFrameAdvisedRoutes::ReleaseAdvisedRoutes() {
    // Must precede the reset of fAdvisedRoutes, since ClearTiles still calls DeleteTiles on the
    // set.
    ClearTiles();
    fAdvisedRoutes = nullptr;
    rectTripDetails->Clear();
    btnSelect->setEnabled(false);
}

// The choice (or the cancel) is written through the planner's locked setters before the
// planner is woken, so that it reads what the user saw.
void TFrameAdvisedRoutes::btnSelectClick() {
    hide();
    // The chosen route is kept outside the frame, so it is confirmed only if it belongs to the set
    // on display; otherwise, or without a set, null is passed on.
    Zevro2_SetUserChosenRoute(fAdvisedRoutes && fAdvisedRoutes->IndexOf(Zevro2_UserChosenRoute()) >= 0
                                  ? Zevro2_UserChosenRoute()
                                  : nullptr);
    Zevro2_SignalRouteChosen();
    if (OnClosed)
        OnClosed(this);
}

void TFrameAdvisedRoutes::btnCloseClick() {
    hide();
    Zevro2_CancelRouteChoice();
    if (OnClosed)
        OnClosed(this);
}

// The title is the drag handle: the chooser follows the mouse within its parent.
void TFrameAdvisedRoutes::mousePressEvent(QMouseEvent* aEvent) {
    // Only a left press inside the title starts a drag; other presses get the default handling.
    if (aEvent->button() == Qt::LeftButton &&
        layoutTitle->geometry().contains(aEvent->position().toPoint())) {
        fMoving = true;
        fMoveStartPoint = aEvent->position().toPoint();
        raise();
        if (OnStartMove)
            OnStartMove(this, static_cast<float>(aEvent->position().x()),
                        static_cast<float>(aEvent->position().y()));
        aEvent->accept();
        return;
    }
    QFrame::mousePressEvent(aEvent);
}

void TFrameAdvisedRoutes::mouseMoveEvent(QMouseEvent* aEvent) {
    if (fMoving && (aEvent->buttons() & Qt::LeftButton)) {
        // The position is relative to the chooser, which moves along, so the grab point stays
        // valid for the whole drag. Grabbed at (30, 10) and now at (35, 12), a chooser at (100,
        // 50) goes to (105, 52).
        move(pos() + aEvent->position().toPoint() - fMoveStartPoint);
        EnsureWithinParentBounds();
        aEvent->accept();
        return;
    }
    QFrame::mouseMoveEvent(aEvent);
}

void TFrameAdvisedRoutes::mouseReleaseEvent(QMouseEvent* aEvent) {
    fMoving = false;
    QFrame::mouseReleaseEvent(aEvent);
}

void TFrameAdvisedRoutes::EnsureWithinParentBounds() {
    const QWidget* parent = parentWidget();
    if (!parent)
        return;
    // A parent smaller than the chooser would give a negative limit, which std::clamp does not
    // allow below its lower bound of 0. With a parent 400 wide, 400 - 420 = -20 becomes 0 and the
    // left edge stays in view.
    const int maxX = std::max(0, parent->width() - width());
    const int maxY = std::max(0, parent->height() - height());
    move(std::clamp(x(), 0, maxX), std::clamp(y(), 0, maxY));
}
