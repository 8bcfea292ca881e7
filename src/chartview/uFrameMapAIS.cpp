/*
 * Opens and tracks the floating windows that show AIS targets over the chart: one target list, and
 * cards attached to a marker or a cluster. The constructor registers both window classes with
 * their close and placement callbacks, and the click and show methods then create windows through
 * the shared floating frame manager. No window pointers are kept here: each lookup goes back to
 * that manager, and a window's subscription to the AIS manager decides whether it still counts as
 * open. Targets are tied to the chart through the marker listener, which is asked for anew each
 * time and may be null.
 */
#include "uFrameMapAIS.h"

#include "uAISListener_Map.h"
#include "uAISManager.h"
#include "uAISSettings.h"
#include "uECCluster.h"
#include "uECShapes.h"
#include "uFloatingFrames.h"
#include "uFrameFloat_AISDetails.h"
#include "uFrameFloat_AISTargets.h"
#include "uInfoPane.h"
#include "uSettingsObject.h"

#include <algorithm>

namespace {

// Takes both lists by value so that sorting leaves the callers' lists in their own order. Order
// does not matter but repeats do: {A, B} equals {B, A}, while {A, A, B} does not equal {A, B}.
bool SameTargets(TAISTargetsList a, TAISTargetsList b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

} // namespace

TFrameMapAIS::TFrameMapAIS(TMapContext aContext, std::function<TAISListener_Map*()> aMarkers)
    : fContext(std::move(aContext)), fMarkers(std::move(aMarkers)) {
    RegisterWindows();
}

// The callbacks registered here capture this, so the object must stay alive and in place for as
// long as the frame classes can call them.
void TFrameMapAIS::RegisterWindows() {
    TFloatFrameClass list;
    list.NamePrefix = QStringLiteral("FrameFloat_AISTargets_%s");
    list.CanMove = true;
    list.CanResize = true;
    list.CanMinimize = false;
    list.AutoClose = false;
    list.BeforeFinish = [](TFrameFloatCustom* aFrame) {
        if (auto* window = dynamic_cast<TFrameFloat_AISTargets*>(aFrame))
            window->Unsubscribe();
    };
    list.PlaceOnResize = [this](TFrameFloatCustom*) { RepositionAISTargetsFrame(); };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_AISTargets), list);

    TFloatFrameClass card;
    card.NamePrefix = QStringLiteral("FrameFloat_AISDetails_%s");
    card.CanMove = true;
    card.CanResize = false;
    card.CanMinimize = false;
    card.AutoClose = true;
    card.BeforeFinish = [](TFrameFloatCustom* aFrame) {
        if (auto* window = dynamic_cast<TFrameFloat_AISDetails*>(aFrame))
            window->Unsubscribe();
    };
    // A card with several targets follows the first one: for {A, B} it is placed beside A's
    // marker. The check for an empty list must stay, since front() on an empty vector is
    // undefined.
    card.RepositionAttached = [this](TFrameFloatCustom* aFrame) {
        auto* window = dynamic_cast<TFrameFloat_AISDetails*>(aFrame);
        if (window && window->Attached() && !window->Targets().empty())
            DoRepositionAISDetails(window, window->Targets().front());
    };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_AISDetails), card);
}

TFrameFloat_AISTargets* TFrameMapAIS::TargetsList() const {
    return fContext.FloatingFrames.InstanceOf<TFrameFloat_AISTargets>();
}

// Returns a fresh vector, so callers can open windows while they loop. Unsubscribed cards are left
// out, which keeps a closing card from blocking a new one for the same target.
std::vector<TFrameFloat_AISDetails*> TFrameMapAIS::Cards() const {
    std::vector<TFrameFloat_AISDetails*> cards;
    for (TFrameFloatCustom* frame : fContext.FloatingFrames.Frames())
        if (auto* card = dynamic_cast<TFrameFloat_AISDetails*>(frame); card && card->Subscribed())
            cards.push_back(card);
    return cards;
}

TFrameFloat_AISTargets* TFrameMapAIS::AIS_ShowTargetsList() {
    if (TFrameFloat_AISTargets* open = TargetsList()) {
        if (open->Subscribed())
            return open;
        // Closed a moment ago and waiting to be freed: it is not shown again, a new one is made.
        fContext.FloatingFrames.Remove(open);
        open->deleteLater();
    }
    auto* list = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_AISTargets>();
    list->SetTargets(AISManager ? &AISManager->Targets() : nullptr);
    list->OnPinTarget = [this](TObject* aSender, TAISTarget* aTarget) { DoAISPinTarget(aSender, aTarget); };
    list->OnShowOnMap = [this](TObject*, TAISTarget* aTarget) { CenterOnTarget(aTarget); };
    const TAISSettings* ais = Settings ? Settings->AISSettings() : nullptr;
    // Without settings the filter is off and non-moving targets are listed.
    list->SetNonMovingTargetsHidden(ais && ais->HideNonMovingTargets());
    fContext.FloatingFrames.PositionFloatFrame(list);
    // Subscribing comes last, once the list has its targets, callbacks, filter and position.
    list->Subscribe(AISManager);
    fContext.InfoPane.ShowInfoPane(false, false, true, nullptr);
    return list;
}

// Does nothing while no list is open; a list opened later reads the setting itself in
// AIS_ShowTargetsList.
void TFrameMapAIS::AIS_HideNonMovingTargets() {
    const TAISSettings* ais = Settings ? Settings->AISSettings() : nullptr;
    if (TFrameFloat_AISTargets* list = TargetsList(); list && ais)
        list->SetNonMovingTargetsHidden(ais->HideNonMovingTargets());
}

void TFrameMapAIS::AIS_ClearTargets() {
    if (AISManager)
        AISManager->Clear();
}

void TFrameMapAIS::AIS_ClearCache() {
    if (AISManager)
        AISManager->Cache().Clear();
}

void TFrameMapAIS::RepositionAISTargetsFrame() {
    if (TFrameFloat_AISTargets* list = TargetsList())
        fContext.FloatingFrames.RePositionFloatFrame(list);
}

// Cards ---------------------------------------------------------------------------------------

TFrameFloat_AISDetails* TFrameMapAIS::NewCard(const TAISTargetsList& aTargets) {
    // The card is returned without a position or subscription. The caller must attach its marker
    // or cluster, position it and subscribe it; until then Cards() does not report it.
    auto* card = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_AISDetails>();
    card->SetAttached(true);
    card->SetTargets(aTargets);
    card->Options().SetHasInfoMenu(true);
    card->OnShowAISDetails = [this](TObject* aSender, TAISTarget* aTarget) {
        DoShowAISDetails(aSender, aTarget);
    };
    card->OnReposition = [this](TObject* aSender, TAISTarget* aTarget) {
        DoRepositionAISDetails(aSender, aTarget);
    };
    card->OnShowOnMap = [this](TObject*, TAISTarget* aTarget) { CenterOnTarget(aTarget); };
    return card;
}

void TFrameMapAIS::DoAISMarkerClick(TECShape* aShape) {
    auto* target = aShape ? dynamic_cast<TAISTarget*>(aShape->getItem()) : nullptr;
    if (!target)
        return;
    // Cluster cards count here too: with a card open for {A, B}, a click on A's marker opens
    // nothing.
    for (TFrameFloat_AISDetails* open : Cards()) {
        const TAISTargetsList& targets = open->Targets();
        if (std::find(targets.begin(), targets.end(), target) != targets.end())
            return;
    }
    TFrameFloat_AISDetails* card = NewCard({target});
    card->SetAttachedMarker(aShape->WeakRef().lock());
    fContext.FloatingFrames.PositionFloatFrame(card, aShape);
    fContext.InfoPane.ShowInfoPane(false, false, true, nullptr);
    card->Subscribe(AISManager);
}

void TFrameMapAIS::DoAISClusterClick(TECCluster* aCluster) {
    if (!aCluster)
        return;
    TAISTargetsList targets;
    for (int i = 0; i < aCluster->Count(); ++i)
        if (TECShape* shape = aCluster->Shape(i))
            if (auto* target = dynamic_cast<TAISTarget*>(shape->getItem()))
                targets.push_back(target);
    if (targets.empty())
        return;
    // Only cluster cards are compared, so a marker card for A does not block a cluster holding
    // just A. With {A, B} open, a rebuilt cluster {B, A} is ignored, while {A, B, C} gets its own
    // card.
    for (TFrameFloat_AISDetails* open : Cards())
        if (open->IsClusterCard() && SameTargets(open->Targets(), targets))
            return;
    TFrameFloat_AISDetails* card = NewCard(targets);
    // Overrides, for cluster cards, the AutoClose value registered for the class.
    card->Options().SetAutoClose(false);
    card->SetAttachedCluster(aCluster);
    fContext.FloatingFrames.PositionFloatFrame(card, aCluster);
    fContext.InfoPane.ShowInfoPane(false, false, true, nullptr);
    card->Subscribe(AISManager);
}

void TFrameMapAIS::DoShowAISDetails(TObject*, TAISTarget* aTarget) {
    if (TFrameFloat_AISTargets* list = AIS_ShowTargetsList())
        list->DisplayTarget(aTarget);
}

// The target is selected even when it has no marker; only the card depends on one. Going through
// the marker click keeps the check for a card that is already open.
void TFrameMapAIS::DoAISPinTarget(TObject*, TAISTarget* aTarget) {
    if (!aTarget)
        return;
    aTarget->SetSelected(true);
    TAISListener_Map* markers = Markers();
    if (TECShapeMarker* marker = markers ? markers->MarkerOf(aTarget) : nullptr)
        DoAISMarkerClick(marker);
}

// Leaves the card where it is when the target has no marker on the chart.
void TFrameMapAIS::DoRepositionAISDetails(TObject* Sender, TAISTarget* aTarget) {
    auto* card = dynamic_cast<TFrameFloat_AISDetails*>(Sender);
    TAISListener_Map* markers = Markers();
    TECShapeMarker* marker = markers && aTarget ? markers->MarkerOf(aTarget) : nullptr;
    if (card && marker)
        fContext.FloatingFrames.PositionFloatFrame(card, marker);
}

void TFrameMapAIS::SetCardsVisibility() {
    for (TFrameFloat_AISDetails* card : Cards())
        card->SetVisibility();
}

// Uses the marker's position, not the target's, so a target without a marker does not move the
// map.
void TFrameMapAIS::CenterOnTarget(const TAISTarget* aTarget) {
    TAISListener_Map* markers = Markers();
    TECShapeMarker* marker = markers && aTarget ? markers->MarkerOf(aTarget) : nullptr;
    if (marker && fContext.CenterOnMap)
        fContext.CenterOnMap(marker->Latitude(), marker->Longitude());
}
