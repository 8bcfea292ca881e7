/*
 * Shows the planner's route alternatives as lines on the chart, together with a floating chooser,
 * and passes the user's choice back to the planner. UserSelectedAdvisedRoute builds both; a click
 * on a line or a tile ends in DoHighlightAdvisedRoute, which restyles the lines and fits the
 * chosen one into view. The lines, the chooser's tiles and the planner share the same
 * TAdvisedRoute objects, tied to a line through its TagObject. RemoveAdvisedRoutesFrame cuts those
 * ties, so it has to run before the planner frees the alternatives. A non-null fChooser is what
 * the other methods take as "a choice is open".
 */
#include "uFrameMapAdvisedRoutes.h"

#include "uAdvisedRoutesTexts.h"
#include "uChartViewGlobals.h"
#include "uContentFrameNotice.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFloatingFrames.h"
#include "uFrameAdvisedRoutes.h"
#include "uFrameMapRouteRequests.h"
#include "uFrameMapRoutes.h"
#include "uFrameNotification.h"
#include "uGeneralSettings.h"
#include "uGuardedCall.h"
#include "uInfoPane.h"
#include "uMyShip.h"
#include "uRouteSettings.h"
#include "uSettingsObject.h"
#include "uZevro_2.h"

#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// Null when there are no settings; callers then leave thickness and route colours alone.
TRouteSettings* RouteSettingsOf() {
    return Settings ? Settings->RouteSettings() : nullptr;
}
// Falls back to miles without settings, so hints can be written at any time.
TUnitDistance DistanceUnit() {
    return Settings && Settings->GeneralSettings() ? Settings->GeneralSettings()->UnitDistance()
                                                   : TUnitDistance::duMile;
}
// Zero stands for an unknown speed when there are no settings or no ship.
double NominalSpeed() {
    return Settings && Settings->MyShip() ? Settings->MyShip()->NominalSpeed() : 0;
}

// The cast reads the tagged object itself, so a line's TagObject must point to a living
// alternative or be null. A tag of another type gives null.
TAdvisedRoute* RouteOfLine(const TECShape* aShape) {
    return aShape ? dynamic_cast<TAdvisedRoute*>(aShape->TagObject()) : nullptr;
}

} // namespace

// The close hook's Stop step cancels an open choice. AddCloseHook may be empty, and then nothing
// is registered.
TFrameMapAdvisedRoutes::TFrameMapAdvisedRoutes(TMapContext aContext, TFrameMapRoutes& aRoutes,
                                               const QWidget* aZoomColumn)
    : fContext(std::move(aContext)), fRoutes(aRoutes), fZoomColumn(aZoomColumn) {
    TMapCloseHook hook;
    hook.Name = QStringLiteral("AdvisedRoutes");
    hook.Stop = [this] { CloseQueryUseAdvisedRoutes(); };
    if (fContext.AddCloseHook)
        fContext.AddCloseHook(std::move(hook));
}

TFrameMapAdvisedRoutes::~TFrameMapAdvisedRoutes() {
    // The planner's host is emptied only if this object installed itself; its callbacks capture
    // this and must not outlive it.
    if (fHost)
        Zevro2_SetHost({});
    // fChooser is a QPointer, so it is already null if Qt deleted the chooser along with its
    // parent. It is deleted directly here because its callbacks also capture this.
    if (fChooser)
        delete fChooser.data();
}

// Each callback captures this and forwards to the method of the same name. fHost records the
// installation so that the destructor knows it has something to undo.
void TFrameMapAdvisedRoutes::InstallAsPlannerHost() {
    TZevro2Host host;
    host.UserSelectedAdvisedRoute = [this](TAdvisedRoutes* aRoutes) { UserSelectedAdvisedRoute(aRoutes); };
    host.UpdateAdvisedRoutePointsOnRouteSummary = [this](TAdvisedRoute* aRoute) {
        UpdateAdvisedRoutePointsOnRouteSummary(aRoute);
    };
    host.PointsOnRouteSummariesFinished = [this] { PointsOnRouteSummariesFinished(); };
    host.ReleaseAdvisedRoutes = [this](TAdvisedRoutes* aRoutes) { ReleaseAdvisedRoutes(aRoutes); };
    Zevro2_SetHost(std::move(host));
    fHost = true;
}

TFrameAdvisedRoutes* TFrameMapAdvisedRoutes::Chooser() const {
    return fChooser.data();
}

TECShapes* TFrameMapAdvisedRoutes::Group() const {
    return fContext.Shapes.FindGroup(GroupName());
}

// Searches by the TagObject's address, so it finds nothing once RemoveAdvisedRoutesFrame has
// cleared the tags. A null route also gives null, as it would otherwise match a line without a
// tag.
TECShapeLine* TFrameMapAdvisedRoutes::LineOf(const TAdvisedRoute* aRoute) const {
    TECShapes* group = Group();
    if (!group || !aRoute)
        return nullptr;
    for (int i = 0; i < group->Lines().Count(); ++i)
        if (TECShapeLine* line = group->Lines().getLine(i); line && line->TagObject() == aRoute)
            return line;
    return nullptr;
}

void TFrameMapAdvisedRoutes::UserSelectedAdvisedRoute(TAdvisedRoutes* aAdvisedRoutes) {
    if (!aAdvisedRoutes)
        return;
    // Closes whatever notice is showing, without the text comparison that CloseRouteNotice makes.
    if (NotifyDlg)
        NotifyDlg->NotifyClose(false);
    TECShapes* group = fContext.Shapes.Group(GroupName());
    const TRouteSettings* settings = RouteSettingsOf();
    for (int i = 0; i < aAdvisedRoutes->Count(); ++i) {
        TAdvisedRoute* route = aAdvisedRoutes->Items(i);
        TECShapeLine* line = group->Lines().AddLine();
        // The line is marked ready only at the end of the loop body, after its hint, style and
        // points have been set.
        line->SetReady(false);
        line->SetName(QStringLiteral("advisedroute"));
        line->SetHint(AdvisedRouteHint(i, route->DistanceMeter, DistanceUnit(), NominalSpeed()));
        line->SetShowHint(true);
        line->SetClickable(true);
        line->SetEditable(false);
        // The three mouse handlers look up OnLineMouseUp, OnLineMouseOver and OnLineMouseOut when
        // the event comes, so those may be set or replaced after the lines were made.
        line->OnShapeMouseUp = [this](TECShape* aShape) {
            if (OnLineMouseUp)
                OnLineMouseUp(aShape);
        };
        line->OnShapeMouseOver = [this](TECShape* aShape) {
            if (OnLineMouseOver)
                OnLineMouseOver(aShape);
        };
        line->OnShapeMouseOut = [this](TECShape* aShape) {
            if (OnLineMouseOut)
                OnLineMouseOut(aShape);
        };
        if (settings) {
            line->SetWeight(settings->RouteThickness());
            line->SetBorderSize(settings->RouteStrokeThickness());
        }
        // Every line starts grey with Tag 0. This follows the weight and border size because
        // StyleLine ends with SaveState.
        StyleLine(line, false);
        // This tag is the link from line to alternative that clicks, highlighting and hints depend
        // on. It does not own the route, so it must be cleared before the planner frees it.
        line->SetTagObject(route);
        route->RouteShape = nullptr; // the line is found through its TagObject
        // Hovering brings no colour of its own: grey and route colour come from StyleLine alone,
        // and DoAdvisedRouteMouseOver answers the mouse by raising the line.
        line->SetEnabledHover(false);
        line->SetHoverColor(0);
        line->SetHoverBorderColor(0);
        for (int p = 0; p < route->Count(); ++p)
            line->Add(route->Items(p)->Latitude, route->Items(p)->Longitude, -9999);
        line->SetReady(true);
    }
    // An existing chooser is used again with its callbacks still connected. fUserPlaced is reset
    // only for a new one, so a place the user dragged it to survives a new set of alternatives.
    if (!fChooser) {
        auto* chooser = new TFrameAdvisedRoutes(fContext.FloatingFrames.Area());
        chooser->OnHighlight = [this](TObject* aSender, TAdvisedRoute* aRoute) {
            DoHighlightAdvisedRoute(aSender, aRoute);
        };
        chooser->OnShowMarkerDetails = [this](TObject* aSender, TECShape* aMarker) {
            DoShowAdvisedRouteMarkerDetails(aSender, aMarker);
        };
        chooser->OnClosed = [this](TFrameAdvisedRoutes* aChooser) { ChooserClosed(aChooser); };
        chooser->OnStartMove = [this](TObject*, float, float) { fUserPlaced = true; };
        chooser->Details()->NoticeLookup = [this](const TECShape* aMarker) {
            return NoticeOfShape ? NoticeOfShape(aMarker) : nullptr;
        };
        fChooser = chooser;
        fUserPlaced = false;
    }
    fChooser->SetAdvisedRoutes(aAdvisedRoutes);
    if (settings)
        fChooser->SetSelectedColor(settings->RouteFillColor());
    fChooser->show();
    fChooser->raise();
    // Placed before the first highlight, because DoHighlightAdvisedRoute uses the chooser's
    // visibility and bottom edge to work out how much of the chart it covers.
    PositionAdvisedRoutesFrame();
    // Needs fChooser to be set already, since the mode given to the page is simply whether a
    // chooser exists.
    UpdateActivePageRouteSelectionMode();
    // The first alternative is chosen in advance, with the same three steps as a click on its
    // line: tell the planner, highlight the line, select the tile. An empty set shows the chooser
    // without a choice.
    if (aAdvisedRoutes->Count() > 0) {
        TAdvisedRoute* first = aAdvisedRoutes->Items(0);
        Zevro2_SetUserChosenRoute(first);
        DoHighlightAdvisedRoute(nullptr, first);
        fChooser->SelectTile(first);
    }
    if (OnChoiceShown)
        OnChoiceShown();
}

// Tag 1 marks the highlighted line and is what DoAdvisedRouteMouseOut searches for. Without route
// settings a highlighted line keeps the grey colours but still gets Tag 1.
void TFrameMapAdvisedRoutes::StyleLine(TECShapeLine* aLine, bool aHighlighted) {
    const TRouteSettings* settings = RouteSettingsOf();
    aLine->SetTag(aHighlighted ? 1 : 0);
    if (aHighlighted && settings) {
        aLine->SetColor(settings->RouteFillColor());
        aLine->SetBorderColor(settings->RouteStrokeColor());
    } else {
        aLine->SetColor(cGreyColor);
        aLine->SetBorderColor(cGreyBorderColor);
    }
    // Comes last, so that the state being saved includes the new colours.
    aLine->SaveState();
}

void TFrameMapAdvisedRoutes::UpdateAdvisedRoutePointsOnRouteSummary(TAdvisedRoute* aRoute) {
    if (fChooser)
        fChooser->RefreshPointsOnRouteSummary(aRoute);
}

void TFrameMapAdvisedRoutes::PointsOnRouteSummariesFinished() {
    if (!fChooser)
        return;
    // The chooser goes first because WriteHints reads the tile titles, which may change when the
    // tiles are put in order.
    fChooser->PointsOnRouteSummariesFinished();
    WriteHints();
}

// After the tiles were ordered by passability, each line's hint leads with its tile's title.
void TFrameMapAdvisedRoutes::WriteHints() {
    TECShapes* group = Group();
    if (!group)
        return;
    for (int i = 0; i < group->Lines().Count(); ++i) {
        TECShapeLine* line = group->Lines().getLine(i);
        TAdvisedRoute* route = RouteOfLine(line);
        // A line whose tag is not an alternative keeps its hint.
        if (!route)
            continue;
        const TAdvisedRoutes* routes = fChooser ? fChooser->AdvisedRoutes() : nullptr;
        TFrameAdvisedRoute_Tile* tile = fChooser ? fChooser->TileOf(route) : nullptr;
        // The tile's title is used only once this route's own summary is ready. Until then the
        // hint is built from the route's index in the set, as when the line was made, so lines can
        // carry either form side by side. Without a chooser the old hint stays.
        if (tile && route->PointsOnRouteSummary.State == TPointsOnRouteSummaryState::porsReady)
            line->SetHint(tile->Title() + QStringLiteral(", ") +
                          FormatRouteDistanceDuration(*route, DistanceUnit(),
                                                      Settings && Settings->GeneralSettings()
                                                          ? Settings->GeneralSettings()->Language()
                                                          : TLanguage::lngDutch,
                                                      NominalSpeed()));
        else if (routes)
            line->SetHint(AdvisedRouteHint(routes->IndexOf(route), route->DistanceMeter, DistanceUnit(),
                                           NominalSpeed()));
    }
}

void TFrameMapAdvisedRoutes::UpdateDistanceUnit() {
    WriteHints();
    if (fChooser)
        fChooser->UpdateDistanceUnit();
}

void TFrameMapAdvisedRoutes::RefreshAllPointsOnRouteSummaries() {
    if (fChooser)
        fChooser->RefreshAllPointsOnRouteSummaries();
}

// Restyles every line on each call, so at most the one belonging to aRoute ends up with Tag 1. A
// null route turns them all grey and leaves no line in front.
void TFrameMapAdvisedRoutes::DoHighlightAdvisedRoute(TObject*, TAdvisedRoute* aRoute) {
    TECShapes* group = Group();
    if (!group)
        return;
    group->ClearFrontShape();
    TECShapeLine* highlighted = nullptr;
    for (int i = 0; i < group->Lines().Count(); ++i) {
        TECShapeLine* line = group->Lines().getLine(i);
        // The test on aRoute keeps a null route from matching a line whose TagObject is null.
        const bool own = aRoute && line->TagObject() == aRoute;
        StyleLine(line, own);
        if (own)
            highlighted = line;
    }
    if (highlighted) {
        highlighted->BringToFront();
        // The lines show below the chooser where they can.
        const QWidget* chart = fContext.Chart();
        // Height of the chart strip hidden by the chooser, in the chart's own coordinates.
        // QRect::bottom() is the last row inside, hence the + 1: a chooser at y 60 with height 200
        // has bottom 259, so with the chart at y 40 the result is 260 - 40 = 220. It is 0 when the
        // chooser is hidden.
        const int chooserBottom =
            fChooser && fChooser->isVisible() && chart ? fChooser->geometry().bottom() + 1 - chart->y() : 0;
        fRoutes.ShowFullShape(highlighted, chooserBottom);
    }
    if (fContext.Refresh)
        fContext.Refresh(QStringLiteral("TFrameMap.DoHighlightAdvisedRoute"), false);
}

void TFrameMapAdvisedRoutes::DoShowAdvisedRouteMarkerDetails(TObject*, TECShape* aMarker) {
    // A null shape or one that is not a marker fails the cast and is ignored.
    if (auto* marker = dynamic_cast<TECShapeMarker*>(aMarker); marker && OnShowMarkerDetails)
        OnShowMarkerDetails(marker);
}

// Centred over the chart below the window's panels at its top and left of the zoom column,
// above every control; where the user dragged it, it stays, within the chart.
void TFrameMapAdvisedRoutes::PositionAdvisedRoutesFrame() {
    const QWidget* area = fContext.FloatingFrames.Area();
    if (!fChooser || !area)
        return;
    // The size must be settled first, since both the centring and the bounds check depend on it.
    fChooser->adjustSize();
    if (fUserPlaced) {
        fChooser->EnsureWithinParentBounds();
    } else {
        // Right limit for the chooser: the area's edge, or cMargin left of the zoom column when
        // that is visible.
        int right = area->width();
        if (const QWidget* column = fZoomColumn; column && column->isVisibleTo(area))
            right = std::min(right, column->x() - cMargin);
        // Centred unless that would cross the right limit, and never left of 0. With an area of
        // 1000, a chooser of 600 and the column at x 780, the limit is 772; the centre gives 200
        // but the limit allows 172, so x is 172.
        const int x =
            std::max(0, std::min((area->width() - fChooser->width()) / 2, right - fChooser->width()));
        // With panels covering 40 the sum is 48 and cTop wins, giving 60; with 90 covered it is
        // 98.
        const int y = std::max(cTop, (fContext.CoveredTop ? fContext.CoveredTop() : 0) + cMargin);
        fChooser->move(x, y);
    }
    fChooser->raise();
}

// Takes down the chooser and the lines in one go and may be called when neither exists; the notice
// check and OnChoiceRemoved still run then.
void TFrameMapAdvisedRoutes::RemoveAdvisedRoutesFrame() {
    CloseRouteNotice();
    if (fChooser) {
        TFrameAdvisedRoutes* chooser = fChooser.data();
        // Cleared before the chooser is touched, so that anything its release or hiding sets off
        // already finds no open choice, and a pending delayed removal no longer matches.
        fChooser = nullptr;
        // The chooser drops its references now because deleteLater destroys it only when control
        // is back in the event loop, by which time the alternatives may be gone.
        chooser->ReleaseAdvisedRoutes();
        chooser->hide();
        chooser->deleteLater();
        UpdateActivePageRouteSelectionMode();
    }
    if (TECShapes* group = Group()) {
        for (int i = 0; i < group->Lines().Count(); ++i)
            if (TECShapeLine* line = group->Lines().getLine(i)) {
                // The tag and handlers are cut before the group is removed, so a line that is
                // still held elsewhere leads neither to an alternative nor back to this object.
                line->SetTagObject(nullptr);
                line->OnShapeMouseUp = nullptr;
                line->OnShapeMouseOver = nullptr;
                line->OnShapeMouseOut = nullptr;
            }
        fContext.Shapes.RemoveGroup(GroupName());
        if (fContext.Refresh)
            fContext.Refresh(QStringLiteral("TFrameMap.RemoveAdvisedRoutesFrame"), false);
    }
    if (OnChoiceRemoved)
        OnChoiceRemoved();
}

void TFrameMapAdvisedRoutes::CloseRouteNotice() const {
    // The notice is recognised by its text alone, so the comparison must use the same
    // DeterminingNotice() that produced it.
    if (NotifyDlg && NotifyDlg->isVisible() &&
        NotifyDlg->Text() == TFrameMapRouteRequests::DeterminingNotice())
        NotifyDlg->NotifyClose(false);
}

void TFrameMapAdvisedRoutes::UpdateNoticeRouteSelectionMode(TCustomContentFrame* aFrame) const {
    auto* notice = dynamic_cast<TContentFrameNotice*>(aFrame);
    if (!notice)
        return;
    // The mode is set in both directions, so the same call switches a page back after the chooser
    // has gone.
    notice->SetRouteSelectionMode(fChooser != nullptr);
    // With a route page open a marker is added through the route page, not from its own page.
    if (gMapModus == TMapModus::mmEditRoute && notice->btnRoute)
        notice->btnRoute->hide();
}

void TFrameMapAdvisedRoutes::UpdateActivePageRouteSelectionMode() const {
    UpdateNoticeRouteSelectionMode(fContext.InfoPane.GetContentFrame(fContext.InfoPane.ActivePage()));
}

void TFrameMapAdvisedRoutes::ReleaseAdvisedRoutes(TAdvisedRoutes* aAdvisedRoutes) {
    // The set is only tested for null, not compared with the one on show: whatever choice is on
    // the chart is removed.
    if (!aAdvisedRoutes)
        return;
    // Every reference goes now, not when the delayed removal runs.
    RemoveAdvisedRoutesFrame();
}

// Runs as the close hook's Stop step. Without a chooser there is no choice to cancel and nothing
// happens.
bool TFrameMapAdvisedRoutes::CloseQueryUseAdvisedRoutes() {
    if (fChooser) {
        Zevro2_CancelRouteChoice();
        RemoveAdvisedRoutesFrame();
    }
    return true;
}

// The lines stay on the chart for cRemoveDelayMs, 15000 ms or 15 seconds, after the chooser
// closes. If the planner releases the alternatives sooner, RemoveAdvisedRoutesFrame has reset
// fChooser and the timer finds nothing to do. The map is the timer's context object, so Qt drops
// the call if the map is destroyed first.
void TFrameMapAdvisedRoutes::ChooserClosed(TFrameAdvisedRoutes* aChooser) {
    QPointer<TFrameAdvisedRoutes> chooser(aChooser);
    QTimer::singleShot(cRemoveDelayMs, &fContext.Map, [this, chooser] {
        // Only while that chooser is still the current one.
        if (chooser && chooser == fChooser)
            RemoveAdvisedRoutesFrame();
    });
}

// Reports the choice to the planner, then brings the tile and the line into step with it. Shapes
// other than lines, and lines without an alternative, are ignored.
void TFrameMapAdvisedRoutes::DoAdvisedRouteMouseUp(TECShape* aShape) {
    if (!fChooser || !aShape || aShape->Kind() != TECShapeKind::skLine)
        return;
    TAdvisedRoute* route = RouteOfLine(aShape);
    if (!route)
        return;
    Zevro2_SetUserChosenRoute(route);
    fChooser->SelectTile(route);
    DoHighlightAdvisedRoute(nullptr, route);
}

// Only raises the line; Tag, colours and the planner's choice stay as they were. The comparison
// with FrontShape avoids a repaint for every further event over the same line.
void TFrameMapAdvisedRoutes::DoAdvisedRouteMouseOver(TECShape* aShape) {
    TECShapes* group = Group();
    if (!fChooser || !group || !aShape || group->FrontShape() == aShape)
        return;
    aShape->BringToFront();
    if (fContext.Refresh)
        fContext.Refresh(QStringLiteral("TFrameMap.DoAdvisedRouteMouseOver"), false);
}

// Undoes the raising by DoAdvisedRouteMouseOver: the line with Tag 1 goes back to the front, with
// a repaint only if it was not there. The search may stop at the first hit because highlighting
// tags at most one line. With no line tagged, the order stays as it is.
void TFrameMapAdvisedRoutes::DoAdvisedRouteMouseOut(TECShape*) {
    TECShapes* group = Group();
    if (!fChooser || !group)
        return;
    for (int i = 0; i < group->Lines().Count(); ++i) {
        TECShapeLine* line = group->Lines().getLine(i);
        if (line && line->Tag() == 1) {
            if (group->FrontShape() != line) {
                line->BringToFront();
                if (fContext.Refresh)
                    fContext.Refresh(QStringLiteral("TFrameMap.DoAdvisedRouteMouseOut"), false);
            }
            return;
        }
    }
}
