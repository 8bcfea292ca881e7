/*
 * Puts a collection's marker group on the chart at its first call, even while hidden, then keeps
 * the group's visibility equal to the collection's.
 */
#include "uFormMain_Notes.h"

#include "uECShapes.h"
#include "uFrameMapNotes.h"
#include "uNoteCollection.h"

void ApplyNoteCollectionVisible(TFrameMapNotes& aNotes, TNoteCollection* aCollection) {
    if (!aCollection || aCollection->Kind() == TNoteCollectionKind::ncTrackNotes)
        return;
    TECShapes* group = aNotes.GroupOf(aCollection);
    if (!group)
        group = aNotes.LoadNotesToGroup(aCollection);
    if (group)
        group->setVisible(aCollection->Visible());
}
