#pragma once

// The note collections on the chart: each collection on the map is one clusterable marker
// group with one marker per note. A click on a marker shows its note in the note-collection
// window; a long press hands the marker to the chart's note-placing tool, which lets the user
// drag it where the collection allows moving its items, and the drop moves the note. New notes
// come from the chart's popup menu (a note of the user's own notes, or a new item of a user
// layer) and open for editing. Made with the chart's context and the data layers (whose removal
// and cluster colours the groups share); the frame wires the actions and the popup menu to it.
//
// Contract:
// - A note-collection group's data is the collection itself, never a TGroupSettings, so the
//   data-layer operations leave it alone. Its name is the kind's keyword and the collection's
//   name ("%s_%s"), made unique with a counter ("%s_%d").
// - One marker per note: a note that already has a marker on the map gets no second one.
// - A marker's item is its note while the note holds the marker (uNoteShapeLink); a note that
//   forgets its marker, or is freed, clears the item, and the handlers ignore markers that
//   stand for no note.
// - Whatever frees notes or collections (a reload, a removal) goes through the window's
//   BeforeNotesReload first, so the window never touches what was freed.
// - Main thread only.

#include "uMapContext.h"
#include "uPropertyID.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

class QObject;
class TECShape;
class TECShapeMarker;
class TECShapes;
class TFrameFloat_NoteCollection;
class TFrameMapLayers;
class TMapToolPlaceNote;
class TNote;
class TNoteCollection;
class TNoteCollections;
class TNoteShapes;
class TObject;

class TFrameMapNotes {
public:
    static constexpr double cMarkerScale = 0.22;
    static constexpr double cMinMarkerPixels = 24;

    TFrameMapNotes(TMapContext aContext, TFrameMapLayers& aLayers);
    ~TFrameMapNotes();
    TFrameMapNotes(const TFrameMapNotes&) = delete;
    TFrameMapNotes& operator=(const TFrameMapNotes&) = delete;

    // Binds the collections' refresh: the window lets go of every note before it.
    void Initialize();
    // The collections the actions work on; the settings' collections unless set.
    TNoteCollections* Collections() const;
    void SetCollections(TNoteCollections* aCollections) { fCollections = aCollections; }

    TECShapes* LoadNotesToGroup(TNoteCollection* aNoteCollection);
    TECShapes* ReLoadNotesToGroup(TNoteCollection* aNoteCollection);
    TECShapeMarker* NewUserNoteMarker(TECShapes* aGroup, TNote* aNote);
    bool RemoveNoteCollectionFromMap(TNoteCollection* aNoteCollection);
    void UserLayerChanged(TNoteCollection* aCollection);
    void HideNotes(TNoteCollection* aCollection);
    // A collection's visibility on the chart: the user's notes and the user layers are put on
    // the chart as one marker group each when they first show, and their group follows the
    // collection's visibility. Track notes belong to their track's page. The settings tree's
    // visibility changes arrive here; the start-up calls it for each loaded collection.
    void ApplyVisible(TNoteCollection* aCollection);
    void DetachAllNotes();
    void DoBeforeRefreshCollections(TObject* Sender);
    // The collection's group while it is on the map, else nullptr.
    TECShapes* GroupOf(const TNoteCollection* aCollection) const;
    // The group name a collection gets now.
    QString MakeGroupName(const TNoteCollection* aCollection) const;

    TFrameFloat_NoteCollection* ShowNotes(TNoteCollection* aCollection);
    TFrameFloat_NoteCollection* ShowNote(TNote* aNote);
    TFrameFloat_NoteCollection* EditNote(TNote* aNote);
    TFrameFloat_NoteCollection* Window() const;

    void actShowNotesExecute();
    // A new note of the user's notes at the map's last mouse position.
    TNote* actTakeNoteExecute();
    TNote* TakeNoteAt(double aLat, double aLng);
    // A new item of a user layer (anything else is ignored) at the popup's position.
    TNote* DoNewUserLayerItem(TNoteCollection* aLayer, double aLat, double aLng);
    void DoUserNoteSelected(QObject* Sender);

    // The chart's tool that places a note (the frame's): a long press on a marker and the end
    // of its drag go to it. Without one a long press moves nothing.
    void SetPlaceTool(TMapToolPlaceNote* aTool) { fPlaceTool = aTool; }
    // Placing a note, for the tool: the marker follows the mouse where its note's collection lets
    // the user move its items (false: it stays fixed); the end saves the marker's place in the
    // note (aSave) or puts the marker back on its note.
    bool StartPlacing(TECShape* aMarker);
    void EndPlacing(TECShape* aMarker, bool aSave);

    void DoUserNoteClick(TECShape* aItem);
    void DoUserNoteLongPress(TECShape* aItem);
    void DoUserNoteMove(TECShape* aItem, bool& aCancel);
    void DoUserNoteDragEnd(TECShape* aItem);

    // The window's route button on a note's marker.
    std::function<void(TObject* Sender, TECShapeMarker* aMarker)> OnRoute;
    // A dragged note's marker moved to this position.
    std::function<void(double aLat, double aLng)> OnMarkerMove;

private:
    void RegisterWindow();
    // Makes the note's marker in the group unless the note has one on the map.
    void EnsureMarker(TECShapes* aGroup, TNote* aNote);
    void ForgetMarkers(TNoteCollection* aCollection);
    void PlaceWindowAt(TFrameFloat_NoteCollection* aWindow, const TNote* aNote);

    TMapContext fContext;
    TFrameMapLayers& fLayers;
    TNoteCollections* fCollections = nullptr;
    TMapToolPlaceNote* fPlaceTool = nullptr;
    // What the collections hold as their "shapes": one token per collection on the map.
    std::map<const TNoteCollection*, std::unique_ptr<TNoteShapes>> fGroupTokens;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    std::shared_ptr<std::function<void(TObject*, TPropID)>> fSettingsSubscription;
};
