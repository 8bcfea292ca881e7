#pragma once

// The lists of the object inspector's list page: the stored routes, the tracks, the map with
// its overlays and the marker layers (filtered by the visibility of their drawn groups), and
// the comparison of the layer list with the map's groups. What is listed is worked out here;
// the window only shows it.

#include "uInspectorRefs.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <vector>

class TECMapShapes;
class TECNativeMap;
class TSettings;

struct TInspectorListEntry {
    QString Text;
    QString Detail; // the small line under the text
    TInspectorRef Tag;
    QImage Icon;
    bool Header = false; // a group header: not clickable, never filtered out
};

struct TInspectorList {
    QString Title;
    std::vector<TInspectorListEntry> Entries;
    // The layers by the visibility of their drawn groups (listed or not).
    int Visible = 0;
    int NotVisible = 0;
};

class TInspectorLists {
public:
    TInspectorLists(TSettings* aSettings, const TInspectorRefs& aRefs) : fSettings(aSettings), fRefs(aRefs) {}

    TInspectorList Routes() const;
    TInspectorList Tracks() const;
    TInspectorList Map(TECNativeMap* aMap, const QString& aTitle) const;
    // A layer without a drawn group is always listed; the others by the two filters.
    TInspectorList Layers(bool aVisible, bool aNotVisible) const;
    // One line per map group of no layer, then one per layer whose kind names no map group.
    QStringList LayerMismatches() const;

private:
    TSettings* fSettings;
    const TInspectorRefs& fRefs;
};
