/*
 * Forwards a note's changes to its chart marker through a weak pointer that is locked for the
 * length of a call, so a vanished marker turns the call into a no-op or a null answer.
 */
#include "uNoteShapeLink.h"

#include "uECShapes.h"

TNoteShapeLink::TNoteShapeLink(TECShapeMarker* aMarker) {
    if (aMarker)
        fShape = aMarker->WeakRef();
}

void TNoteShapeLink::SetItem(TObject* aItem) {
    if (auto shape = fShape.lock())
        shape->setItem(aItem);
}

void TNoteShapeLink::RemoveFromMap() {
    if (auto shape = fShape.lock()) {
        // The item is cleared before the removal so the marker no longer points at the note, and
        // the locked pointer keeps the shape alive until both calls are done.
        shape->setItem(nullptr);
        shape->Remove();
    }
    fShape.reset();
}

void TNoteShapeLink::SetName(const QString& aName) {
    if (auto shape = fShape.lock())
        shape->SetName(aName);
}

TECShapeMarker* TNoteShapeLink::Marker() const {
    auto shape = fShape.lock();
    // A marker taken out of its group is off the map, even while someone still holds it.
    if (!shape || !shape->getGroup())
        return nullptr;
    return dynamic_cast<TECShapeMarker*>(shape.get());
}

TECShapeMarker* TNoteShapeLink::MarkerOf(const TNote* aNote) {
    auto* link = aNote ? dynamic_cast<TNoteShapeLink*>(aNote->Marker()) : nullptr;
    return link ? link->Marker() : nullptr;
}

TNote* TNoteShapeLink::NoteOf(const TECShape* aShape) {
    return aShape ? dynamic_cast<TNote*>(aShape->getItem()) : nullptr;
}
