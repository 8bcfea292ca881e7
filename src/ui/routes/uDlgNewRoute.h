#pragma once

// The new-route dialog: before a route is made from the chart the user chooses how, with
// one tile per boat route service of the registry (planners and the manual service). A
// tile's "Start" answers OK with its service; the close cross answers Cancel. The dialog
// never runs a nested event loop: the answer comes through the callback (see TDialogCard).

#include "uDlgCustom.h"

class QGridLayout;
class QLabel;
class QStackedWidget;
class QWidget;
class TRouteService;
class TRouteServices;
class TServiceTile;

class TDlgNewRoute : public TDialogCard {
public:
    using TSelectedProc = std::function<void(TModalResult aResult, TRouteService* aService)>;
    static constexpr int cCellSize = 240;

    explicit TDlgNewRoute(QWidget* aOwner);

    // Opens the dialog over aOwner with aServices; aOnResult gets OK and the chosen service,
    // or the other result and null. Returns the dialog (it frees itself after the answer).
    static TDlgNewRoute* SelectRouteService(QWidget* aOwner, TRouteServices* aServices,
                                            TSelectedProc aOnResult);

    void SetRouteServices(TRouteServices* aValue) { fRouteServices = aValue; }
    TRouteServices* RouteServices() const { return fRouteServices; }
    TRouteService* SelectedRouteService() const { return fSelectedRouteService; }
    std::vector<TServiceTile*> Tiles() const;
    void DoStart(QObject* Sender);

    QLabel* Image1 = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* layoutTitle = nullptr;
    QWidget* layoutClose = nullptr;
    QPushButton* btnClose = nullptr;
    QStackedWidget* TabControl = nullptr;
    QWidget* tiServices = nullptr;
    QWidget* tiNoServices = nullptr;
    QWidget* layoutGrid = nullptr;
    QLabel* lblNoContent = nullptr;

protected:
    void Display() override;

private:
    TServiceTile* AddTile(int aIndex, TRouteService* aService, bool aShowDetails);

    TRouteServices* fRouteServices = nullptr;
    TRouteService* fSelectedRouteService = nullptr;
    QGridLayout* fGrid = nullptr;
};
