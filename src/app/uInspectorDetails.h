#pragma once

// The property trees of the object inspector: what a route, a track, a layer, a marker, the
// map, an overlay and the map's groups show, node by node. Each fill clears the tree, adds
// the nodes and answers the title (and the picture where there is one); the window around it
// decides where they go. Bodies are not loaded here: the window holds them while shown.

#include <QImage>
#include <QString>

class TECMapShapes;
class TECNativeMap;
class TECShapeMarker;
class TInspectorRefs;
class TInspectorTree;
class TLayer;
class TOverlay;
class TRoute;
class TSettings;
class TTrack;
class QTreeWidgetItem;

// What a details display shows above its tree.
struct TInspectorHeader {
    QString Title;
    bool ShowPicture = false;
    QImage Picture; // null: the "no image" picture
};

class TInspectorDetails {
public:
    // Most points a point list shows.
    static constexpr int cMaxPoints = 20;

    TInspectorDetails(TSettings* aSettings, TECMapShapes* aShapes, const TInspectorRefs& aRefs)
        : fSettings(aSettings), fShapes(aShapes), fRefs(aRefs) {}

    TInspectorHeader FillLayer(TInspectorTree& aTree, TLayer* aLayer) const;
    TInspectorHeader FillRoute(TInspectorTree& aTree, TRoute* aRoute) const;
    TInspectorHeader FillTrack(TInspectorTree& aTree, TTrack* aTrack) const;
    TInspectorHeader FillMarker(TInspectorTree& aTree, TECShapeMarker* aMarker) const;
    TInspectorHeader FillMap(TInspectorTree& aTree, TECNativeMap* aMap) const;
    TInspectorHeader FillOverlay(TInspectorTree& aTree, TOverlay* aOverlay) const;
    TInspectorHeader FillMapGroups(TInspectorTree& aTree) const;

    // "True" or "False".
    static QString BoolText(bool aValue);
    // The low 32 bits of an address as 8 hexadecimal digits.
    static QString AddressText(const void* aAddress);
    // The colour's name, or its ARGB value in hexadecimal when it has none.
    static QString ColorText(unsigned aColor);
    // An API key as the user may see it: every character an asterisk.
    static QString MaskedKey(const QString& aKey);
    // The value of a point-list node for aCount points ("%d punten" or the shortened note).
    static QString PointListValue(int aCount, bool aLineCoordinates);

private:
    QString PositionText(double aLatitude, double aLongitude) const;
    void AddWaypointNodes(TInspectorTree& aTree, QTreeWidgetItem* aList, TRoute* aRoute, TTrack* aTrack,
                          bool aRoutePoints) const;

    TSettings* fSettings;
    TECMapShapes* fShapes;
    const TInspectorRefs& fRefs;
};
