#pragma once

// The version 2 planner's route alternatives on the chart: one line per alternative in
// "_advisedroutes", lettered A, B, C with its length and travel time as hint, the selected
// one in the route colours on top and the others grey, and the floating chooser over the
// map controls. While they are shown the chart's tool for choosing them has the mouse on the
// lines (OnLineMouseUp/Over/Out lead to it; it answers with DoAdvisedRouteMouseUp/Over/Out).
// This object is the planner's host: it shows what the planner hands over and drops every
// reference to it when the planner releases it. Made with the chart's context, the routes on
// the chart (which fit the chosen line into view) and the zoom column it keeps clear of; made
// and owned by the map frame.
//
// Contract:
// - Main thread only.
// - The alternatives belong to the planner; the lines' TagObjects and the chooser's tiles
//   refer to them only until ReleaseAdvisedRoutes, which removes the chooser and the lines
//   at once, so that nothing (a line click, a unit change, a summary refresh, the chooser's
//   delayed removal) reaches a freed alternative afterwards.
// - Closing the program while the chooser is open cancels the choice, so the planner's
//   thread never waits past the close.
// - The notice that the route is being determined closes when the alternatives are shown and,
//   for a request without a choice, when the planner's result removes them.

#include "uAdvisedRoutesTypes.h"
#include "uMapContext.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>

class TCustomContentFrame;
class QWidget;
class TECShape;
class TECShapeMarker;
class TECShapeLine;
class TECShapes;
class TFrameAdvisedRoutes;
class TFrameMapRoutes;
class TNotice;

class TFrameMapAdvisedRoutes {
public:
    static constexpr std::uint32_t cGreyColor = 0xFF808080;
    static constexpr std::uint32_t cGreyBorderColor = 0xFFA9A9A9;
    static constexpr int cRemoveDelayMs = 15000;
    // The chooser's place: its top at least this far down, and this far from what it avoids.
    static constexpr int cTop = 60;
    static constexpr int cMargin = 8;

    // aZoomColumn: the column of zoom buttons at the right of the chart (may be null).
    TFrameMapAdvisedRoutes(TMapContext aContext, TFrameMapRoutes& aRoutes, const QWidget* aZoomColumn);
    ~TFrameMapAdvisedRoutes();
    TFrameMapAdvisedRoutes(const TFrameMapAdvisedRoutes&) = delete;
    TFrameMapAdvisedRoutes& operator=(const TFrameMapAdvisedRoutes&) = delete;

    static QString GroupName() { return QStringLiteral("_advisedroutes"); }

    // Makes this object the version 2 planner's host (until it is destroyed).
    void InstallAsPlannerHost();

    // The planner's calls.
    void UserSelectedAdvisedRoute(TAdvisedRoutes* aAdvisedRoutes);
    void UpdateAdvisedRoutePointsOnRouteSummary(TAdvisedRoute* aRoute);
    void PointsOnRouteSummariesFinished();
    void ReleaseAdvisedRoutes(TAdvisedRoutes* aAdvisedRoutes);

    void DoHighlightAdvisedRoute(TObject* Sender, TAdvisedRoute* aRoute);
    void DoShowAdvisedRouteMarkerDetails(TObject* Sender, TECShape* aMarker);
    void PositionAdvisedRoutesFrame();
    void RemoveAdvisedRoutesFrame();
    // The program closes: a choice still open is cancelled. Always true.
    bool CloseQueryUseAdvisedRoutes();
    // The distance unit or the ship's speed changed: hints and tiles are written again.
    void UpdateDistanceUnit();
    // The notices were updated.
    void RefreshAllPointsOnRouteSummaries();
    // While alternatives are shown, a single-notice page offers its notice for the route choice
    // instead of its own route button; aFrame is any page's content frame.
    void UpdateNoticeRouteSelectionMode(TCustomContentFrame* aFrame) const;

    void DoAdvisedRouteMouseUp(TECShape* aShape);
    void DoAdvisedRouteMouseOver(TECShape* aShape);
    void DoAdvisedRouteMouseOut(TECShape* aShape);

    TFrameAdvisedRoutes* Chooser() const;
    TECShapes* Group() const;
    TECShapeLine* LineOf(const TAdvisedRoute* aRoute) const;

    // The notice a marker on a route stands for (null when none): the chooser's details.
    std::function<const TNotice*(const TECShape* aMarker)> NoticeOfShape;
    // The details page of a marker on a route.
    std::function<void(TECShapeMarker* aMarker)> OnShowMarkerDetails;
    // The mouse on an alternative's line, for the chart's active tool.
    using TLineEvent = std::function<void(TECShape* aLine)>;
    TLineEvent OnLineMouseUp, OnLineMouseOver, OnLineMouseOut;
    // Alternatives came on the chart to be chosen; they left it (also called when none were there).
    std::function<void()> OnChoiceShown, OnChoiceRemoved;

private:
    void StyleLine(TECShapeLine* aLine, bool aHighlighted);
    void WriteHints();
    void ChooserClosed(TFrameAdvisedRoutes* aChooser);
    void UpdateActivePageRouteSelectionMode() const;
    // Closes the notice that the route is being determined, and only that one: a planner's
    // failure may have replaced it already.
    void CloseRouteNotice() const;

    TMapContext fContext;
    TFrameMapRoutes& fRoutes;
    const QWidget* fZoomColumn = nullptr;
    QPointer<TFrameAdvisedRoutes> fChooser;
    bool fHost = false;
    bool fUserPlaced = false; // the user dragged the chooser by its title
};
