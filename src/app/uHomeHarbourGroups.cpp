/*
 * Collects map groups for a search, leaving out the ones not found; a missing chart gives an empty
 * list.
 */
#include "uHomeHarbourGroups.h"

#include "uECMapShapes.h"
#include "uMarkerTypes.h"

#include <QPointer>

std::vector<TECShapes*> HomeHarbourGroups(const TECMapShapes* aShapes) {
    std::vector<TECShapes*> groups;
    if (!aShapes)
        return groups;
    for (TGroupType kind :
         {TGroupType::gtCities3XL, TGroupType::gtCities2XL, TGroupType::gtCitiesXL, TGroupType::gtHarbours})
        if (TECShapes* group = aShapes->FindGroup(TGroupTypeHelper::ToString(kind)))
            groups.push_back(group);
    return groups;
}

std::function<std::vector<TECShapes*>()> HomeHarbourGroupsOf(TECMapShapes* aShapes) {
    QPointer<TECMapShapes> shapes(aShapes);
    // The guarded pointer is read at each call, so the source may outlive the chart and sees
    // layers loaded later.
    return [shapes] { return HomeHarbourGroups(shapes.data()); };
}
