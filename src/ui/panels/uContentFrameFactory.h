#pragma once

// Decides which side panel a map object gets: a marker by its layer kind, a route, a track
// (by the chart view's map mode) or the notices list. The panel classes live in the folders
// that build them and register their constructors here at start-up; the decision table stays
// in this unit. A kind whose panel is not registered gets no panel (null), as an object
// without a panel does.

#include "uCustomContentFrame.h"
#include "uMarkerTypes.h"

#include <functional>
#include <map>
#include <vector>

class TRoute;
class TTrack;

// The marker panels of the decision table.
enum class TMarkerPanelKind { mpkNone, mpkLock, mpkBridge, mpkHarbour, mpkGeneral, mpkVDJS, mpkNotice };

// The layer kinds that have a marker panel.
extern const TGroupTypes cGroupsWithContent;

// The panel the table names for a layer kind (mpkNone: no panel).
TMarkerPanelKind MarkerPanelKindOf(TGroupType aGroupType);

class TContentFrameFactory {
public:
    using TMarkerPanelCreator =
        std::function<TCustomContentMarkerFrame*(QWidget* aOwner, TECShapeMarker* aMarker)>;
    using TRoutePanelCreator = std::function<TCustomContentFrame*(QWidget* aOwner, TRoute* aRoute)>;
    using TTrackPanelCreator = std::function<TCustomContentFrame*(QWidget* aOwner, TTrack* aTrack)>;
    using TObjectPanelCreator = std::function<TCustomContentFrame*(QWidget* aOwner, TObject* aObject)>;

    // Registration points of the panel classes.
    void RegisterMarkerPanel(TMarkerPanelKind aKind, TMarkerPanelCreator aCreator);
    void RegisterRoutePanel(TRoutePanelCreator aCreator);
    // The track page (map mode 4) and the track playback page (map mode 5); the playback
    // creator binds the track itself (its SetTrack).
    void RegisterTrackPanel(TTrackPanelCreator aCreator);
    void RegisterTrackPlaybackPanel(TTrackPanelCreator aCreator);
    // Another object class with a panel (the notices list): aMatches says whether an object is one.
    void RegisterObjectPanel(std::function<bool(TObject*)> aMatches, TObjectPanelCreator aCreator);

    // The chart view's map mode (0 normal … 3 route page, 4 track page, 5 track playback).
    std::function<int()> MapModus;

    // The new panel, parented to aOwner, or null. A route or track keeps its panel (or null)
    // in its TagObject. A page control among aOwner's ancestors gets the panel's default width.
    TCustomContentFrame* CreateFrame(QWidget* aOwner, TECShapeMarker* aMarker);
    TCustomContentFrame* CreateFrame(QWidget* aOwner, TObject* aObject);
    bool FrameExists(const TECShape* aShape) const;
    bool FrameExists(TObject* aObject) const;

private:
    TCustomContentFrame* Finish(QWidget* aOwner, TCustomContentFrame* aFrame);

    std::map<TMarkerPanelKind, TMarkerPanelCreator> fMarkerPanels;
    TRoutePanelCreator fRoutePanel;
    TTrackPanelCreator fTrackPanel;
    TTrackPanelCreator fTrackPlaybackPanel;
    std::vector<std::pair<std::function<bool(TObject*)>, TObjectPanelCreator>> fObjectPanels;
};

extern TContentFrameFactory* ContentFrameFactory;
void InitializeContentFrameFactory();
void FinalizeContentFrameFactory();
