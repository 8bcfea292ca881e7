#pragma once

// The chart view's side of the AIS windows: it opens the target list ("AIS overzicht") and the
// target cards beside AIS markers and clusters, keeps them subscribed to the AIS registry while
// they are open, places the cards next to their targets and passes the AIS display settings
// on to the list. Made with the chart's context and a way to the AIS markers on the chart (the
// frame's, which another listener may replace); the frame makes one and forwards to it.
//
// Contract:
// - One card per marker target and one per cluster: a cluster is recognised by its targets,
//   since the map builds new cluster objects on every zoom.
// - A window is unsubscribed the moment it closes, not when it is freed later.
// - Main thread only.

#include "uAISTarget.h"
#include "uMapContext.h"

#include <functional>
#include <vector>

class TAISListener_Map;
class TECCluster;
class TECShape;
class TFrameFloat_AISDetails;
class TFrameFloat_AISTargets;
class TFrameFloatCustom;

class TFrameMapAIS {
public:
    // aMarkers: the AIS targets on the chart now (null when there are none).
    TFrameMapAIS(TMapContext aContext, std::function<TAISListener_Map*()> aMarkers);
    TFrameMapAIS(const TFrameMapAIS&) = delete;
    TFrameMapAIS& operator=(const TFrameMapAIS&) = delete;

    // The open target list, or a new one.
    TFrameFloat_AISTargets* AIS_ShowTargetsList();
    TFrameFloat_AISTargets* TargetsList() const;
    // The open cards, in the order they were opened.
    std::vector<TFrameFloat_AISDetails*> Cards() const;

    // The setting "hide non-moving targets" to the open list (the markers take it themselves).
    void AIS_HideNonMovingTargets();
    void AIS_ClearTargets();
    void AIS_ClearCache();
    void AIS_Monitor() {}
    void RepositionAISTargetsFrame();

    void DoAISMarkerClick(TECShape* aShape);
    void DoAISClusterClick(TECCluster* aCluster);
    void DoShowAISDetails(TObject* Sender, TAISTarget* aTarget);
    void DoAISPinTarget(TObject* Sender, TAISTarget* aTarget);
    void DoRepositionAISDetails(TObject* Sender, TAISTarget* aTarget);
    // After a zoom: each card shows only while its marker group does.
    void SetCardsVisibility();

private:
    void RegisterWindows();
    TFrameFloat_AISDetails* NewCard(const TAISTargetsList& aTargets);
    void CenterOnTarget(const TAISTarget* aTarget);

    TAISListener_Map* Markers() const { return fMarkers ? fMarkers() : nullptr; }

    TMapContext fContext;
    std::function<TAISListener_Map*()> fMarkers;
};
