/*
 * Shows one tile per usable boat route service and reports the chosen one through a callback.
 * SelectRouteService builds the dialog, gives it the services and shows it; Display then filters
 * them, makes the tiles and starts the availability check of each. A click on a tile's button
 * reaches DoStart, which stores the service and ends the dialog with OK. The services must be set
 * before the dialog is shown, because Display reads them; without them, or with none left after
 * filtering, the page with the message is shown.
 */
#include "uDlgNewRoute.h"

#include "uDM_Language.h"
#include "uDlgNewRoute_ServiceTile.h"
#include "uRoutingServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int cClientWidth = 514;
constexpr int cClientHeight = 330;
constexpr int cGridMargin = 10;
} // namespace

// Builds the frame and the two pages of TabControl, but no tiles: those depend on the services,
// which are set later, and Display makes them.
TDlgNewRoute::TDlgNewRoute(QWidget* aOwner) : TDialogCard(aOwner, cClientWidth, cClientHeight) {
    setMinimumSize(cClientWidth, cClientHeight);
    auto* main = new QVBoxLayout(rectBkGnd);
    main->setContentsMargins(10, 10, 10, 10);
    layoutTitle = new QWidget(rectBkGnd);
    layoutTitle->setFixedHeight(36);
    auto* title = new QHBoxLayout(layoutTitle);
    title->setContentsMargins(4, 0, 0, 0);
    Image1 = new QLabel(layoutTitle);
    lblTitle = new QLabel(InlineText(QStringLiteral("Plan een route")), layoutTitle);
    lblTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    layoutClose = new QWidget(layoutTitle);
    auto* close = new QHBoxLayout(layoutClose);
    close->setContentsMargins(0, 0, 0, 0);
    btnClose = new QPushButton(QStringLiteral("✕"), layoutClose);
    btnClose->setObjectName(QStringLiteral("stoptoolbutton"));
    btnClose->setFlat(true);
    btnClose->setFixedSize(28, 28);
    close->addWidget(btnClose);
    title->addWidget(Image1);
    title->addWidget(lblTitle, 1);
    title->addWidget(layoutClose);
    main->addWidget(layoutTitle);

    TabControl = new QStackedWidget(rectBkGnd);
    tiServices = new QWidget(TabControl);
    auto* services = new QVBoxLayout(tiServices);
    services->setContentsMargins(0, 0, 0, 0);
    layoutGrid = new QWidget(tiServices);
    fGrid = new QGridLayout(layoutGrid);
    fGrid->setContentsMargins(cGridMargin, cGridMargin, cGridMargin, cGridMargin);
    fGrid->setSpacing(0);
    services->addWidget(layoutGrid);
    tiNoServices = new QWidget(TabControl);
    auto* none = new QVBoxLayout(tiNoServices);
    lblNoContent = new QLabel(InlineText(QStringLiteral("Geen route services gevonden")), tiNoServices);
    lblNoContent->setAlignment(Qt::AlignCenter);
    none->addWidget(lblNoContent);
    TabControl->addWidget(tiServices);
    TabControl->addWidget(tiNoServices);
    main->addWidget(TabControl, 1);
    SetButtonResult(btnClose, TModalResult::mrCancel);
}

TDlgNewRoute* TDlgNewRoute::SelectRouteService(QWidget* aOwner, TRouteServices* aServices,
                                               TSelectedProc aOnResult) {
    auto* dialog = new TDlgNewRoute(aOwner);
    dialog->SetRouteServices(aServices);
    // Becomes null when the dialog is destroyed, so the callback never reads the selection from a
    // dialog that has gone.
    QPointer<TDlgNewRoute> guard(dialog);
    dialog->ShowAsync([guard, aOnResult](TModalResult aResult) {
        TRouteService* chosen =
            aResult == TModalResult::mrOk && guard ? guard->SelectedRouteService() : nullptr;
        // OK without a service is turned into Cancel, so a caller that gets OK also gets a
        // service. Other results pass unchanged, with a null service.
        if (aOnResult)
            aOnResult(chosen ? aResult : (aResult == TModalResult::mrOk ? TModalResult::mrCancel : aResult),
                      chosen);
    });
    return dialog;
}

// Returns a list of its own, which lets Display delete the tiles while it walks through the
// result. The cast is needed because the grid layout is a child of layoutGrid too.
std::vector<TServiceTile*> TDlgNewRoute::Tiles() const {
    std::vector<TServiceTile*> tiles;
    for (QObject* child : layoutGrid->children())
        if (auto* tile = dynamic_cast<TServiceTile*>(child))
            tiles.push_back(tile);
    return tiles;
}

// aIndex is the column in the single row of the grid and also ends the object name, so the first
// tile is "ServiceTile0".
TServiceTile* TDlgNewRoute::AddTile(int aIndex, TRouteService* aService, bool aShowDetails) {
    auto* tile = new TServiceTile(layoutGrid);
    tile->setObjectName(QStringLiteral("ServiceTile%1").arg(aIndex));
    const bool api = aService->ServiceType() == TRouteServiceType::rsAPIService;
    tile->Display(api ? InlineText(QStringLiteral("Automatisch")) : InlineText(QStringLiteral("Handmatig")),
                  api ? InlineText(QStringLiteral("Kies je begin en eindpunt en krijg een route advies"))
                      : InlineText(QStringLiteral("Bepaal zelf alle punten van je route")),
                  aService, aShowDetails);
    tile->SetOnStart([this](QObject* aSender) { DoStart(aSender); });
    fGrid->addWidget(tile, 0, aIndex, Qt::AlignCenter);
    // A cell is 240 wide and a tile 230, which leaves 5 pixels on either side of the centred tile.
    fGrid->setColumnMinimumWidth(aIndex, cCellSize);
    return tile;
}

void TDlgNewRoute::Display() {
    if (!fRouteServices) {
        TabControl->setCurrentWidget(tiNoServices);
        return;
    }
    TabControl->setCurrentWidget(tiServices);
    // Display can run again, so the old tiles go first. They are deleted at once, not later, so
    // that Tiles() finds only the new ones; each deletion waits for a check that is still running.
    for (TServiceTile* tile : Tiles())
        delete tile;
    const TRouteServicesFiltered& filtered = fRouteServices->Filter(
        TRouteModalities{TRouteModality::rmBoat},
        TRouteServiceTypes{TRouteServiceType::rsManual, TRouteServiceType::rsAPIService},
        TRouteServiceEnabled::enBOTH);
    const std::vector<TRouteService*> services = filtered.Items;
    if (services.empty()) {
        TabControl->setCurrentWidget(tiNoServices);
        return;
    }
    std::vector<TServiceTile*> tiles;
    // With a single service there is nothing to tell apart, so its tile leaves out the picture and
    // the name.
    for (int i = 0; i < static_cast<int>(services.size()); ++i)
        tiles.push_back(AddTile(i, services[static_cast<std::size_t>(i)], services.size() > 1));
    const QMargins grid = fGrid->contentsMargins();
    const int count = static_cast<int>(services.size());
    // Three services need 3 * 240 + 20 + 36 = 776 pixels. One needs 296, and the minimum of 514 is
    // used instead.
    const int width = cCellSize * count + grid.left() + grid.right() + 36;
    const int height = cCellSize + grid.top() + grid.bottom() + layoutTitle->height() + 36;
    resize(std::max(width, cClientWidth), std::max(height, cClientHeight));
    // The tiles are laid out by the time the probes answer: they are queued to this thread.
    for (TServiceTile* tile : tiles)
        tile->CheckServiceAvailable();
}

// The button carries its service as a void pointer in the TagObject property, set by the tile's
// Display as a TRouteService pointer. The cast back must name that same type. A sender that is not
// a button is ignored.
void TDlgNewRoute::DoStart(QObject* Sender) {
    auto* button = qobject_cast<QPushButton*>(Sender);
    if (!button)
        return;
    // Stored before Done, because the callback in SelectRouteService reads the selection from the
    // dialog.
    fSelectedRouteService = static_cast<TRouteService*>(button->property("TagObject").value<void*>());
    Done(TModalResult::mrOk);
}
