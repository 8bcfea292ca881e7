#pragma once

// The floating chooser of route alternatives: one tile per alternative with the progress of
// its summary, the details of the selected one (bridges, locks and notices with their
// verdicts), "Gebruik deze route" and a close button that cancels. The choice goes to the
// waiting planner through its locked setters before the planner is woken.
//
// Contract: main thread only. The alternatives are not owned; ReleaseAdvisedRoutes drops
// every reference to them (tiles included) before the planner frees them, after which the
// chooser refers to no alternative and every refresh does nothing.

#include "uAdvisedRoutesTypes.h"
#include "uFrameAdvisedRouteDetails.h"
#include "uFrameAdvisedRoute_Tile.h"

#include <QFrame>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

using TAdvisedRouteMarkerEvent = std::function<void(TObject* Sender, TECShape* aMarker)>;
using TAdvisedRoutesStartMoveEvent = std::function<void(TObject* Sender, float X, float Y)>;

class TFrameAdvisedRoutes : public QFrame, public TObject {
public:
    explicit TFrameAdvisedRoutes(QWidget* aParent);
    ~TFrameAdvisedRoutes() override;

    void SetAdvisedRoutes(TAdvisedRoutes* aRoutes);
    TAdvisedRoutes* AdvisedRoutes() const { return fAdvisedRoutes; }
    void SetSelectedColor(std::uint32_t aColor);
    void RefreshPointsOnRouteSummary(TAdvisedRoute* aRoute);
    void RefreshAllPointsOnRouteSummaries();
    void PointsOnRouteSummariesFinished();
    void SelectTile(TAdvisedRoute* aRoute);
    // The distance unit changed: every tile's line is written again.
    void UpdateDistanceUnit();
    void ReleaseAdvisedRoutes();

    const std::vector<TFrameAdvisedRoute_Tile*>& Tiles() const { return fTiles; }
    TFrameAdvisedRoute_Tile* TileOf(const TAdvisedRoute* aRoute) const;
    QPushButton* SelectButton() const { return btnSelect; }
    QToolButton* CloseButton() const { return btnClose; }
    // The count label of a kind's row (hidden when the kind is absent) and its verdict.
    QLabel* CountLabel(TPointsOnRouteObjectKind aKind) const;
    QLabel* NoPointsLabel() const;
    // The details of the selected alternative, with the list of objects a row expands into.
    TFrameAdvisedRouteDetails* Details() const { return rectTripDetails; }

    TAdvisedRouteEvent OnHighlight;
    TAdvisedRouteMarkerEvent OnShowMarkerDetails;
    TAdvisedRoutesStartMoveEvent OnStartMove;
    // After the choice or the cancel reached the planner.
    std::function<void(TFrameAdvisedRoutes* Sender)> OnClosed;

    void btnSelectClick();
    void btnCloseClick();

    // Keeps the chooser inside its parent.
    void EnsureWithinParentBounds();

protected:
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseMoveEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    void Display();
    void ClearTiles();
    void DoSelect(TObject* Sender, TAdvisedRoute* aRoute);
    void DoRefreshPointsOnRouteSummary(TObject* Sender, TAdvisedRoute* aRoute);
    void UpdateRouteTabSubtitle(TAdvisedRoute* aRoute);
    void DisplayTileDetails(TAdvisedRoute* aRoute);
    TAdvisedRoute* ArrangeRouteTabsByPassability();
    void AdjustTripDetailsHeight();
    QString DistanceDuration(const TAdvisedRoute& aRoute) const;
    int TileWidth() const;

    QWidget* layoutTitle = nullptr;
    QLabel* lblTitle = nullptr;
    QToolButton* btnClose = nullptr;
    QWidget* layoutTabs = nullptr;
    TFrameAdvisedRouteDetails* rectTripDetails = nullptr;
    QPushButton* btnSelect = nullptr;

    TAdvisedRoutes* fAdvisedRoutes = nullptr; // not owned
    std::vector<TFrameAdvisedRoute_Tile*> fTiles;
    std::uint32_t fSelectedColor = 0;
    int fCollapsedHeight = 0; // the chooser's height without an expanded list
    bool fMoving = false;
    QPoint fMoveStartPoint; // where the title was grabbed, in the chooser's coordinates
};
