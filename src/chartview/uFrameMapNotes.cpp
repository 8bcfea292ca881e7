/*
 * Puts note collections on the chart, each as a shape group with a marker per note, and ties those
 * markers to one floating notes window. A settings change or a new note loads a collection's group
 * on first need; the group carries the collection as its data, and each note holds a link to its
 * marker. Marker clicks open the window on the note, and a selection in the window centres the
 * chart and moves the window there. Dragging runs from StartPlacing to EndPlacing, with the place
 * tool in between. Links from notes to markers have to be dropped before their group is removed,
 * and the window has to let go of its note before the notes are replaced.
 */
#include "uFrameMapNotes.h"

#include "uClusterSettingsForms.h"
#include "uDM_Language.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFloatingFrames.h"
#include "uFormat.h"
#include "uFrameFloat_NoteCollection.h"
#include "uFrameMapLayers.h"
#include "uGroupScaling.h"
#include "uLogging.h"
#include "uMapTools.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uNoteShapeLink.h"
#include "uNotes.h"
#include "uSettingsObject.h"

#include <algorithm>

namespace {

// The map's scale hook: the shape's own scale times the user's.
void GetScale(TECShape*, double& aScale) {
    // The scale goes in by one argument and comes out by the other; starting the result at the
    // input keeps the shape's own scale if the call leaves it untouched.
    double scaled = aScale;
    DoGetScale(aScale, scaled);
    aScale = scaled;
}

// Adds nothing to its base. An instance stands for a collection's group on the map: fGroupTokens
// owns it and the collection's Shapes points to it.
class TNoteGroupToken : public TNoteShapes {};

} // namespace

// Registers the window class before any window is asked for and starts following the settings. The
// settings callback holds a bare this with no fAlive check, so the subscription must not outlast
// this object.
TFrameMapNotes::TFrameMapNotes(TMapContext aContext, TFrameMapLayers& aLayers)
    : fContext(std::move(aContext)), fLayers(aLayers) {
    RegisterWindow();
    if (Settings)
        fSettingsSubscription = Settings->Subscribe([this](TObject* aSender, TPropID aProperty) {
            // A sender that is not a note collection becomes null in the cast, and ApplyVisible
            // ignores null.
            if (aProperty == TPropID::pidNoteCollection_Visible)
                ApplyVisible(dynamic_cast<TNoteCollection*>(aSender));
        });
}

// Brings the group in line with the collection's Visible flag. The group is loaded before the flag
// is read, so a collection without a group gets one even when it is then set invisible. Track
// notes are left out.
void TFrameMapNotes::ApplyVisible(TNoteCollection* aCollection) {
    if (!aCollection || aCollection->Kind() == TNoteCollectionKind::ncTrackNotes)
        return;
    TECShapes* group = GroupOf(aCollection);
    if (!group)
        group = LoadNotesToGroup(aCollection);
    if (group)
        group->setVisible(aCollection->Visible());
}

TFrameMapNotes::~TFrameMapNotes() {
    // Replaces the registered description by an empty one, so windows made later are not wired to
    // this object. Windows already wired are covered by their weak copy of fAlive.
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_NoteCollection), {});
}

void TFrameMapNotes::RegisterWindow() {
    TFloatFrameClass window;
    window.NamePrefix = QStringLiteral("FrameNoteCollection_%s");
    window.CanMove = true;
    window.CanResize = true;
    window.CanMinimize = false;
    window.AutoClose = false;
    window.HideOnClose = true;
    // The callbacks can be called after this object is gone. The weak pointer expires with fAlive,
    // so each callback that uses this tests it first.
    std::weak_ptr<int> alive = fAlive;
    window.Wire = [this, alive](TFrameFloatCustom* aFrame) {
        auto* notes = dynamic_cast<TFrameFloat_NoteCollection*>(aFrame);
        if (!notes || alive.expired())
            return;
        notes->SetMap(&fContext.Map);
        // OnRoute is looked up when the event comes, so it can be assigned after the window was
        // made; an empty one is skipped.
        notes->OnRoute = [this, alive](TObject* Sender, TECShapeMarker* aMarker) {
            if (!alive.expired() && OnRoute)
                OnRoute(Sender, aMarker);
        };
        notes->OnNoteSelected = [this, alive, notes](TObject*) {
            if (!alive.expired())
                DoUserNoteSelected(notes);
        };
    };
    // A window that was hidden keeps no note it shows.
    window.BeforeFinish = [](TFrameFloatCustom* aFrame) {
        if (auto* notes = dynamic_cast<TFrameFloat_NoteCollection*>(aFrame))
            notes->DetachNote();
    };
    // Gives the position the window is attached to. False means no note is current, and the two
    // coordinates are then left unchanged.
    window.AttachPosition = [](TFrameFloatCustom* aFrame, double& aLat, double& aLng) {
        auto* notes = dynamic_cast<TFrameFloat_NoteCollection*>(aFrame);
        TNote* note = notes ? notes->CurrentNote() : nullptr;
        if (!note)
            return false;
        aLat = note->Latitude();
        aLng = note->Longitude();
        return true;
    };
    window.SetAttached = [](TFrameFloatCustom* aFrame, bool aAttached) {
        auto* notes = dynamic_cast<TFrameFloat_NoteCollection*>(aFrame);
        if (notes && notes->CurrentNote())
            notes->CurrentNote()->Attached = aAttached;
    };
    // Moves the window along only while it is visible and its current note is marked Attached; the
    // flag is the one SetAttached writes on the note.
    window.RepositionAttached = [this, alive](TFrameFloatCustom* aFrame) {
        auto* notes = dynamic_cast<TFrameFloat_NoteCollection*>(aFrame);
        if (alive.expired() || !notes || !notes->isVisible())
            return;
        if (TNote* note = notes->CurrentNote(); note && note->Attached)
            PlaceWindowAt(notes, note);
    };
    TFloatingFrames::RegisterFloatFrameClass(typeid(TFrameFloat_NoteCollection), window);
}

// Needs the collections to exist already: when Collections gives null, no hook is set and a later
// refresh would not release the window's note.
void TFrameMapNotes::Initialize() {
    TNoteCollections* collections = Collections();
    if (!collections)
        return;
    std::weak_ptr<int> alive = fAlive;
    collections->OnBeforeRefreshCollections = [this, alive](TObject* Sender) {
        if (!alive.expired())
            DoBeforeRefreshCollections(Sender);
    };
}

TNoteCollections* TFrameMapNotes::Collections() const {
    // A collection set given to this object goes before the one in the settings. Callers must
    // allow for null, which comes back when there is neither.
    if (fCollections)
        return fCollections;
    return ::Settings ? ::Settings->Collections() : nullptr;
}

// Groups -----------------------------------------------------------------------------------

QString TFrameMapNotes::MakeGroupName(const TNoteCollection* aCollection) const {
    const QString base =
        Format(QStringLiteral("%s_%s"), {ToString(aCollection->Kind()), aCollection->Name()});
    QString name = base;
    // Tries the plain name first, then numbers from 1. If "A_B" and "A_B_1" are both taken, the
    // loop ends with "A_B_2".
    for (int counter = 1; fContext.Shapes.FindGroup(name); ++counter)
        name = Format(QStringLiteral("%s_%d"), {base, counter});
    return name;
}

TECShapes* TFrameMapNotes::GroupOf(const TNoteCollection* aCollection) const {
    if (!aCollection || aCollection->GroupName.isEmpty())
        return nullptr;
    TECShapes* group = fContext.Shapes.FindGroup(aCollection->GroupName);
    // The name alone proves nothing, since a stored GroupName may by now belong to another
    // collection's group. Only a group whose data is this very collection counts.
    return group && group->Data() == aCollection ? group : nullptr;
}

// Builds a new group under a free name and fills it with markers. A collection that still has a
// group would get a second one with a numbered name, so callers test GroupOf or remove the old
// group first.
TECShapes* TFrameMapNotes::LoadNotesToGroup(TNoteCollection* aNoteCollection) {
    if (!aNoteCollection)
        return nullptr;
    aNoteCollection->GroupName = MakeGroupName(aNoteCollection);
    TECShapes* group = fContext.Shapes.Group(aNoteCollection->GroupName);
    group->BeginUpdate();
    group->OnGetScale = GetScale;
    group->setClusterable(true);
    group->setMinZoom(aNoteCollection->MinZoom());
    group->setMaxZoom(aNoteCollection->MaxZoom());
    // This is the mark GroupOf checks; without it the group would not be found again and would be
    // loaded anew.
    group->SetData(aNoteCollection);
    // On a reload the entry exists and the assignment destroys the old token, which Shapes still
    // points to; Shapes must therefore be set right after.
    auto& token = fGroupTokens[aNoteCollection];
    token = std::make_unique<TNoteGroupToken>();
    aNoteCollection->Shapes = token.get();
    // The handler captures the layers object and not this, so it does not depend on this object's
    // life, but the layers must live as long as the handler can be called.
    TFrameMapLayers* layers = &fLayers;
    aNoteCollection->ClusterSettings().SetOnColorSizeCluster(
        [layers](TECCluster* aCluster, std::uint32_t& aColor, std::uint32_t& aBorderColor,
                 std::uint32_t& aTextColor, int& aWidthHeight, int& aFontSize, TClusterStyle& aStyle) {
            layers->DoColorSizeCluster(aCluster, aColor, aBorderColor, aTextColor, aWidthHeight, aFontSize,
                                       aStyle);
        });
    TClusterSettingsForms::AssignGroup(aNoteCollection->ClusterSettings(), group);
    for (const auto& note : aNoteCollection->Notes())
        if (note) {
            // An old link would make EnsureMarker return early and leave the note without a marker
            // in the new group.
            note->DetachMarker();
            EnsureMarker(group, note.get());
        }
    group->EndUpdate();
    return group;
}

// Acts only on a collection that is on the map. The markers are forgotten first, while their
// shapes still exist; then the old group goes, which also frees its name for the new one.
TECShapes* TFrameMapNotes::ReLoadNotesToGroup(TNoteCollection* aNoteCollection) {
    if (!aNoteCollection || !GroupOf(aNoteCollection))
        return nullptr;
    ForgetMarkers(aNoteCollection);
    fContext.Shapes.RemoveGroup(aNoteCollection->GroupName);
    LoadNotesToGroup(aNoteCollection);
    return nullptr;
}

TECShapeMarker* TFrameMapNotes::NewUserNoteMarker(TECShapes* aGroup, TNote* aNote) {
    if (!aGroup || !aNote)
        return nullptr;
    TECShapeMarker* marker = aGroup->Markers().Add(aNote->Latitude(), aNote->Longitude());
    marker->setItem(aNote);
    marker->SetName(aNote->Title());
    if (const QImage* picture = aNote->GetBitmap(); picture && !picture->isNull()) {
        marker->SetGraphic(*picture, false);
        // Scale, hit box and anchors below are computed from this size, so it comes first. The
        // scale is the larger of two values: were cMarkerScale 0.25 and cMinMarkerPixels 20, a
        // picture 40 high would get 20 / 40 = 0.5, and one 200 high would keep 0.25. Height zero
        // skips the division.
        marker->setWidth(picture->width());
        marker->setHeight(picture->height());
    }
    // The scale suits the large pictures of stored collections; a small picture (the built-in
    // ones) would shrink to a dot nobody can click, so no marker is drawn below cMinMarkerPixels.
    marker->SetScale(marker->Height() > 0 ? std::max(cMarkerScale, cMinMarkerPixels / marker->Height())
                                          : cMarkerScale);
    marker->SetShowHint(false);
    marker->SetClickable(true);
    // Dragging stays off until StartPlacing allows it, so an ordinary drag over the chart does not
    // shift notes.
    marker->SetDraggable(false);
    marker->SetHitBox(QRect(0, 0, marker->Width(), marker->Height()));
    // The anchor is the bottom centre: a picture of 40 by 60 gets (20, 60), so its foot stands on
    // the note's position.
    marker->setXAnchor(marker->Width() / 2);
    marker->setYAnchor(marker->Height());
    std::weak_ptr<int> alive = fAlive;
    marker->OnShapeClick = [this, alive](TECShape* aShape) {
        if (!alive.expired())
            DoUserNoteClick(aShape);
    };
    marker->OnShapeLongPress = [this, alive](TECShape* aShape) {
        if (!alive.expired())
            DoUserNoteLongPress(aShape);
    };
    marker->OnShapeDragEnd = [this, alive](TECShape* aShape) {
        if (!alive.expired())
            DoUserNoteDragEnd(aShape);
    };
    marker->OnShapeDrag = [](QObject*, TECShape*, bool&) {};
    marker->OnShapeMove = [this, alive](QObject*, TECShape* aShape, bool& aCancel) {
        if (!alive.expired())
            DoUserNoteMove(aShape, aCancel);
    };
    return marker;
}

// Can be called repeatedly: a note that has a marker keeps it. A null group or note is ignored, so
// callers may pass the result of a failed load.
void TFrameMapNotes::EnsureMarker(TECShapes* aGroup, TNote* aNote) {
    if (!aGroup || !aNote || TNoteShapeLink::MarkerOf(aNote))
        return;
    if (TECShapeMarker* marker = NewUserNoteMarker(aGroup, aNote))
        aNote->SetMarker(std::make_shared<TNoteShapeLink>(marker));
}

// Cuts the links on the notes' side only; the marker shapes stay in the group until the group
// itself is removed.
void TFrameMapNotes::ForgetMarkers(TNoteCollection* aCollection) {
    for (const auto& note : aCollection->Notes())
        if (note)
            note->DetachMarker();
}

// The window is released and closed even when the collection has no group. True is returned only
// when a group was found and removed.
bool TFrameMapNotes::RemoveNoteCollectionFromMap(TNoteCollection* aNoteCollection) {
    if (!aNoteCollection)
        return false;
    if (TFrameFloat_NoteCollection* window = Window(); window && window->Collection() == aNoteCollection) {
        window->BeforeNotesReload(true);
        window->Close();
    }
    if (aNoteCollection->GroupName.isEmpty() || !fContext.Shapes.FindGroup(aNoteCollection->GroupName))
        return false;
    ForgetMarkers(aNoteCollection);
    fLayers.RemoveGroupFromMap(aNoteCollection->GroupName);
    // Cleared before the token is erased, or Shapes would point to freed memory.
    aNoteCollection->Shapes = nullptr;
    fGroupTokens.erase(aNoteCollection);
    if (fContext.Refresh)
        fContext.Refresh(QStringLiteral("TFrameMap.RemoveNoteCollectionFromMap"), false);
    return true;
}

void TFrameMapNotes::UserLayerChanged(TNoteCollection* aCollection) {
    // Comes before the window's refresh, so the window reads notes that already have their new
    // markers. The window is refreshed even if the collection is not on the map.
    ReLoadNotesToGroup(aCollection);
    if (TFrameFloat_NoteCollection* window = Window();
        window && aCollection && window->Collection() == aCollection)
        window->RefreshContent(aCollection);
}

void TFrameMapNotes::HideNotes(TNoteCollection* aCollection) {
    if (!aCollection)
        return;
    if (TFrameFloat_NoteCollection* window = Window(); window && window->Collection() == aCollection)
        window->BeforeNotesReload(false);
    ForgetMarkers(aCollection);
    fContext.FloatingFrames.HideFrames<TFrameFloat_NoteCollection>();
}

void TFrameMapNotes::DetachAllNotes() {
    if (TFrameFloat_NoteCollection* window = Window()) {
        window->BeforeNotesReload(true);
        window->hide();
    }
}

// Called through the hook set in Initialize, so the window drops its note before the collections
// change under it.
void TFrameMapNotes::DoBeforeRefreshCollections(TObject*) {
    DetachAllNotes();
}

// The window -------------------------------------------------------------------------------

TFrameFloat_NoteCollection* TFrameMapNotes::Window() const {
    return fContext.FloatingFrames.InstanceOf<TFrameFloat_NoteCollection>();
}

void TFrameMapNotes::PlaceWindowAt(TFrameFloat_NoteCollection* aWindow, const TNote* aNote) {
    if (!aWindow || !aNote)
        return;
    fContext.FloatingFrames.PositionFloatFrame(aWindow, aNote->Latitude(), aNote->Longitude());
    // Beside a note near the chart's edge, or one the chart scrolls away while the window
    // follows it, the window stays whole on the chart: its close button within reach.
    fContext.FloatingFrames.PlaceClearOfControls(aWindow);
}

// Unlike ShowNote, leaves the window's position alone, as there is no single note to stand beside.
// A null collection is passed on to the window.
TFrameFloat_NoteCollection* TFrameMapNotes::ShowNotes(TNoteCollection* aCollection) {
    auto* window = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_NoteCollection>();
    if (!window)
        return nullptr;
    window->ShowNotes(aCollection);
    window->show();
    window->raise();
    return window;
}

// Places the window first, then fills, shows and raises it, and lastly corrects the position for
// its new size. Null means there was no note or no window could be made.
TFrameFloat_NoteCollection* TFrameMapNotes::ShowNote(TNote* aNote) {
    if (!aNote)
        return nullptr;
    auto* window = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_NoteCollection>();
    if (!window)
        return nullptr;
    PlaceWindowAt(window, aNote);
    window->ShowNote(aNote, true);
    window->show();
    window->raise();
    // Placed at the note before it took the note's size: kept inside the chart now.
    fContext.FloatingFrames.RePositionFloatFrame(window);
    return window;
}

TFrameFloat_NoteCollection* TFrameMapNotes::EditNote(TNote* aNote) {
    if (!aNote)
        return nullptr;
    auto* window = fContext.FloatingFrames.FrameFloatFactory<TFrameFloat_NoteCollection>();
    if (!window)
        return nullptr;
    PlaceWindowAt(window, aNote);
    window->EditNote(aNote, true);
    window->show();
    window->raise();
    // Placed at the note before it took the note's size: kept inside the chart now.
    fContext.FloatingFrames.RePositionFloatFrame(window);
    // Comes last, when the window is shown, raised and in its final place, so that typing goes to
    // the note.
    window->SetFocusToNote();
    return window;
}

void TFrameMapNotes::DoUserNoteSelected(QObject* Sender) {
    auto* window = dynamic_cast<TFrameFloat_NoteCollection*>(Sender);
    if (!window || !window->CurrentNote())
        return;
    TNote* note = window->CurrentNote();
    // The chart moves first, because the window's place is worked out from where the note lies on
    // the chart after centring.
    if (fContext.Center)
        fContext.Center(note->Latitude(), note->Longitude());
    PlaceWindowAt(window, note);
}

// Actions ----------------------------------------------------------------------------------

void TFrameMapNotes::actShowNotesExecute() {
    TNoteCollections* collections = Collections();
    ShowNotes(collections ? collections->GetUserNotes() : nullptr);
}

TNote* TFrameMapNotes::actTakeNoteExecute() {
    // Takes the mouse position at the moment of the call, so the action has to run before the
    // mouse moves away from the chosen spot.
    const TLatLng position = fContext.Map.MouseLatLng();
    return TakeNoteAt(position.Latitude, position.Longitude);
}

// Adds a note to the user's own collection, makes sure it is on the map with a marker, and opens
// it for editing. Null means there is no such collection or it gave no note.
TNote* TFrameMapNotes::TakeNoteAt(double aLat, double aLng) {
    TNoteCollections* collections = Collections();
    TUserNotes* collection = collections ? collections->GetUserNotes() : nullptr;
    if (!collection)
        return nullptr;
    if (collection->Name().isEmpty())
        collection->SetName(InlineText(QStringLiteral("De notities op de kaart")));
    TNote* note = collection->Add();
    if (!note)
        return nullptr;
    // This may put the collection on the map already, with the new note in it.
    collection->SetVisible(true);
    note->SetTitle(InlineText(QStringLiteral("Nieuwe notitie")));
    note->SetPosition(aLat, aLng);
    note->SetCanDelete(true);
    note->SetCanEdit(true);
    note->SetCanMove(true);
    // Looked up only after SetVisible, which can have loaded the group through ApplyVisible;
    // loading without this test would put the collection on the map twice.
    TECShapes* group = GroupOf(collection);
    if (!group)
        group = LoadNotesToGroup(collection);
    EnsureMarker(group, note);
    // A marker made during SetVisible was built before the title and position were set, so both
    // are copied to it again. For a marker made just now this changes nothing.
    if (TECShapeMarker* marker = TNoteShapeLink::MarkerOf(note)) {
        marker->SetPosition(note->Latitude(), note->Longitude());
        marker->SetName(note->Title());
    }
    EditNote(note);
    return note;
}

// Follows the steps of TakeNoteAt for a user layer; a collection of another kind gives null.
TNote* TFrameMapNotes::DoNewUserLayerItem(TNoteCollection* aLayer, double aLat, double aLng) {
    auto* layer = dynamic_cast<TUserLayer*>(aLayer);
    if (!layer)
        return nullptr;
    TNote* note = layer->Add();
    if (!note)
        return nullptr;
    // A provisional title, for a marker that SetVisible may create before the final one is set.
    note->SetTitle(InlineText(QStringLiteral("Nieuwe notitie")));
    layer->SetVisible(true);
    // The final title uses the layer's menu name and the note's index: with the text as written
    // here, "Havens" and index 3 give "Nieuw: Havens 3".
    note->SetTitle(Format(InlineText(QStringLiteral("Nieuw: %s %d")), {layer->MenuName(), note->GetIndex()}));
    note->SetPosition(aLat, aLng);
    note->SetCanDelete(true);
    note->SetCanEdit(true);
    note->SetCanMove(true);
    TECShapes* group = GroupOf(layer);
    if (!group)
        group = LoadNotesToGroup(layer);
    EnsureMarker(group, note);
    if (TECShapeMarker* marker = TNoteShapeLink::MarkerOf(note)) {
        marker->SetPosition(note->Latitude(), note->Longitude());
        marker->SetName(note->Title());
    }
    EditNote(note);
    return note;
}

// Marker events ----------------------------------------------------------------------------

void TFrameMapNotes::DoUserNoteClick(TECShape* aItem) {
    if (TNote* note = TNoteShapeLink::NoteOf(aItem))
        ShowNote(note);
}

void TFrameMapNotes::DoUserNoteLongPress(TECShape* aItem) {
    // Without a place tool, or on a shape that belongs to no note, a long press does nothing.
    if (fPlaceTool && TNoteShapeLink::NoteOf(aItem))
        fPlaceTool->Place(aItem);
}

// Only the marker being placed follows the mouse: a drag that outlived its placing (Escape
// while the button was held) leaves the marker on its note.
void TFrameMapNotes::DoUserNoteMove(TECShape* aItem, bool& aCancel) {
    // Cancelling refuses the move, and OnMarkerMove is not told of it.
    if (!aItem || !fPlaceTool || fPlaceTool->Marker() != aItem) {
        aCancel = true;
        return;
    }
    if (OnMarkerMove)
        OnMarkerMove(aItem->Latitude(), aItem->Longitude());
}

void TFrameMapNotes::DoUserNoteDragEnd(TECShape* aItem) {
    // With a place tool the drop is the tool's to handle. Without one nothing can confirm the new
    // place, so the marker goes back to its note.
    if (fPlaceTool)
        fPlaceTool->Dropped(aItem);
    else
        EndPlacing(aItem, false);
}

bool TFrameMapNotes::StartPlacing(TECShape* aMarker) {
    TNote* note = TNoteShapeLink::NoteOf(aMarker);
    if (!note)
        return false;
    // The parent collection decides whether the marker may be dragged; a note without a parent may
    // be.
    const bool draggable = !note->Parent() || note->Parent()->CanEditItems();
    aMarker->SetDraggable(draggable);
    if (!draggable)
        return false;
    fContext.Shapes.SetDragShape(aMarker);
    fContext.Map.setCursor(Qt::SizeAllCursor);
    return true;
}

// Ends a placing either way: with aSave the note takes the marker's position, otherwise the marker
// returns to the note's. The cursor is restored even when the marker is null.
void TFrameMapNotes::EndPlacing(TECShape* aMarker, bool aSave) {
    fContext.Map.unsetCursor();
    if (!aMarker)
        return;
    // A drag of some other shape is left running.
    if (fContext.Shapes.DragShape() == aMarker)
        fContext.Shapes.SetDragShape(nullptr);
    aMarker->SetDraggable(false);
    TNote* note = TNoteShapeLink::NoteOf(aMarker);
    if (!note)
        return;
    if (aSave)
        note->SetPosition(aMarker->Latitude(), aMarker->Longitude());
    else
        aMarker->SetPosition(note->Latitude(), note->Longitude());
}
