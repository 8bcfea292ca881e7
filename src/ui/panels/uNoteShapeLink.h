#pragma once

// The link between a note and its marker on the chart: the note holds it (TNote::SetMarker)
// and the marker's item is the note while the link is set. The marker is held weakly: when
// its group goes, the link only answers that there is no marker any more. Main thread only.

#include "uNotes.h"

#include <memory>

class TECShape;
class TECShapeMarker;

class TNoteShapeLink : public TNoteMarker {
public:
    explicit TNoteShapeLink(TECShapeMarker* aMarker);

    void SetItem(TObject* aItem) override;
    void RemoveFromMap() override;
    void SetName(const QString& aName) override;
    // The marker while it is on the map, else nullptr.
    TECShapeMarker* Marker() const;

    // The marker of a note, when it has one on the map.
    static TECShapeMarker* MarkerOf(const TNote* aNote);
    // The note a marker stands for; nullptr when it stands for none (any more).
    static TNote* NoteOf(const TECShape* aShape);

private:
    std::weak_ptr<TECShape> fShape;
};
