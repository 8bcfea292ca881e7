/*
 * Turns a map object into its side panel by calling creator functions registered at start-up. A
 * marker goes from its layer kind through the switch to a panel kind and from there to the
 * creator; routes and tracks have slots of their own, and other objects are matched by predicates.
 * New frames pass through Finish, which parents them and sets the width of the page control around
 * them. A creator must be registered before the CreateFrame call that needs it, because the lookup
 * happens at the call.
 */
#include "uContentFrameFactory.h"

#include "uMarkerAccess.h"
#include "uRoute.h"
#include "uTrack.h"

#include <QTabWidget>

TContentFrameFactory* ContentFrameFactory = nullptr;

// FrameExists asks this set while CreateFrame asks the switch below, so both must name the same
// kinds. A kind listed only here would be reported as having a panel and then get null.
const TGroupTypes cGroupsWithContent = {
    TGroupType::gtLocks,      TGroupType::gtBridgesFixed, TGroupType::gtBridgesMovable,
    TGroupType::gtHarbours,   TGroupType::gtFacilities,   TGroupType::gtSchools,
    TGroupType::gtStores,     TGroupType::gtRentals,      TGroupType::gtShipyards,
    TGroupType::gtVDJS,       TGroupType::gtFuelStations, TGroupType::gtSlipways,
    TGroupType::gtRecreation, TGroupType::gtRestaurants,  TGroupType::gtWatersports,
    TGroupType::gtLighthouse, TGroupType::gtNotifications};

TMarkerPanelKind MarkerPanelKindOf(TGroupType aGroupType) {
    switch (aGroupType) {
    case TGroupType::gtLocks:
        return TMarkerPanelKind::mpkLock;
    case TGroupType::gtBridgesFixed:
    case TGroupType::gtBridgesMovable:
        return TMarkerPanelKind::mpkBridge;
    case TGroupType::gtHarbours:
    case TGroupType::gtWatersports:
        return TMarkerPanelKind::mpkHarbour;
    case TGroupType::gtFacilities:
    case TGroupType::gtSchools:
    case TGroupType::gtStores:
    case TGroupType::gtRentals:
    case TGroupType::gtShipyards:
    case TGroupType::gtFuelStations:
    case TGroupType::gtSlipways:
    case TGroupType::gtRecreation:
    case TGroupType::gtRestaurants:
    case TGroupType::gtLighthouse:
        return TMarkerPanelKind::mpkGeneral;
    case TGroupType::gtVDJS:
        return TMarkerPanelKind::mpkVDJS;
    case TGroupType::gtNotifications:
        return TMarkerPanelKind::mpkNotice;
    default:
        return TMarkerPanelKind::mpkNone;
    }
}

// A second registration for the same kind replaces the first.
void TContentFrameFactory::RegisterMarkerPanel(TMarkerPanelKind aKind, TMarkerPanelCreator aCreator) {
    fMarkerPanels[aKind] = std::move(aCreator);
}
void TContentFrameFactory::RegisterRoutePanel(TRoutePanelCreator aCreator) {
    fRoutePanel = std::move(aCreator);
}
void TContentFrameFactory::RegisterTrackPanel(TTrackPanelCreator aCreator) {
    fTrackPanel = std::move(aCreator);
}
void TContentFrameFactory::RegisterTrackPlaybackPanel(TTrackPanelCreator aCreator) {
    fTrackPlaybackPanel = std::move(aCreator);
}
void TContentFrameFactory::RegisterObjectPanel(std::function<bool(TObject*)> aMatches,
                                               TObjectPanelCreator aCreator) {
    // Order counts: CreateFrame stops at the first entry whose predicate accepts the object.
    fObjectPanels.emplace_back(std::move(aMatches), std::move(aCreator));
}

TCustomContentFrame* TContentFrameFactory::Finish(QWidget* aOwner, TCustomContentFrame* aFrame) {
    if (!aFrame)
        return nullptr;
    // A creator may have built the frame without a parent or under another one; Qt then makes
    // aOwner responsible for deleting it.
    if (aOwner && aFrame->parentWidget() != aOwner)
        aFrame->setParent(aOwner);
    // The side panel's page control takes the panel's width; aOwner itself is not asked.
    for (QWidget* ancestor = aOwner ? aOwner->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(ancestor)) {
            // Only the nearest page control is resized, and only in width.
            pages->resize(static_cast<int>(aFrame->GetDefaultWidth()), pages->height());
            break;
        }
    return aFrame;
}

TCustomContentFrame* TContentFrameFactory::CreateFrame(QWidget* aOwner, TECShapeMarker* aMarker) {
    if (!aMarker)
        return nullptr;
    const auto creator = fMarkerPanels.find(MarkerPanelKindOf(MarkerAccess().GetGroupType(*aMarker)));
    if (creator == fMarkerPanels.end() || !creator->second)
        return nullptr;
    return Finish(aOwner, creator->second(aOwner, aMarker));
}

TCustomContentFrame* TContentFrameFactory::CreateFrame(QWidget* aOwner, TObject* aObject) {
    if (!aObject)
        return nullptr;
    if (auto* route = dynamic_cast<TRoute*>(aObject)) {
        TCustomContentFrame* frame = fRoutePanel ? Finish(aOwner, fRoutePanel(aOwner, route)) : nullptr;
        // Null is stored as well, so the route does not keep a pointer to an earlier frame.
        route->SetTagObject(frame);
        return frame;
    }
    if (auto* track = dynamic_cast<TTrack*>(aObject)) {
        // Without a MapModus callback the mode counts as 0, and a track then gets no panel. In
        // mode 4 only the track creator is considered, even when just the playback one is
        // registered.
        const int mode = MapModus ? MapModus() : 0;
        TCustomContentFrame* frame = nullptr;
        if (mode == 4 && fTrackPanel)
            frame = Finish(aOwner, fTrackPanel(aOwner, track));
        else if (mode == 5 && fTrackPlaybackPanel)
            frame = Finish(aOwner, fTrackPlaybackPanel(aOwner, track));
        track->SetTagObject(frame);
        return frame;
    }
    // Reached only by objects that are neither route nor track. A match with an empty creator ends
    // the search with null.
    for (const auto& [matches, creator] : fObjectPanels)
        if (matches && matches(aObject))
            return creator ? Finish(aOwner, creator(aOwner, aObject)) : nullptr;
    return nullptr;
}

bool TContentFrameFactory::FrameExists(const TECShape* aShape) const {
    return aShape && dynamic_cast<const TECShapeMarker*>(aShape) &&
           cGroupsWithContent.Contains(MarkerAccess().GetGroupType(*aShape));
}

bool TContentFrameFactory::FrameExists(TObject* aObject) const {
    if (!aObject)
        return false;
    // True does not promise a frame: a track in mode 0 still gets null from CreateFrame.
    if (dynamic_cast<TRoute*>(aObject) || dynamic_cast<TTrack*>(aObject))
        return true;
    for (const auto& entry : fObjectPanels)
        if (entry.first && entry.first(aObject))
            return true;
    return false;
}

void InitializeContentFrameFactory() {
    if (!ContentFrameFactory)
        ContentFrameFactory = new TContentFrameFactory();
}

void FinalizeContentFrameFactory() {
    TContentFrameFactory* old = ContentFrameFactory;
    // Cleared before the delete, so code that runs during destruction finds null and not a
    // half-destroyed factory. A second call deletes null, which does nothing.
    ContentFrameFactory = nullptr;
    delete old;
}
