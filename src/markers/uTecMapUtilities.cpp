/*
 * Gives map code small stateless answers about positions, groups, lines and angles. The group
 * functions look the group up by name on each call and keep no pointer to it, and a null map or
 * line yields false or an empty array.
 */
#include "uTecMapUtilities.h"

#include "uECShapes.h"
#include "uMarkerLayerFile.h"

#include <algorithm>
#include <cmath>

bool IsEmptyPosition(double aLat, double aLng) {
    return aLat == 0 && aLng == 0;
}

bool IsLoaded(const QString& aGroupName, const TMarkerMap* aMap) {
    return aMap && !aGroupName.isEmpty() && aMap->FindGroup(aGroupName) != nullptr;
}

bool MakeGroupVisible(const QString& aGroupName, TMarkerMap* aMap, bool aValue) {
    if (!aMap)
        return false;
    TECShapes* group = aMap->FindGroup(aGroupName); // looked up without making one
    if (!group)
        return false;
    group->BeginUpdate();
    group->Markers().SetVisible(aValue);
    for (int i = 0; i < group->Markers().Count(); ++i)
        group->Markers().Item(i)->SetVisible(aValue);
    group->setVisible(aValue);
    group->EndUpdate();
    return true;
}

TGeoArray PointsFromTECShapeLine(const TECShapeLine* aLine) {
    TGeoArray result;
    if (!aLine)
        return result;
    const int count = aLine->Count();
    result.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const TECLinePoint p = aLine->Point(i);
        result.push_back({p.Latitude, p.Longitude});
    }
    return result;
}

double NormalizeDeg180(double ADeg) {
    // Infinity minus 360 is still infinity, so without this exit the loop below would not end.
    if (!std::isfinite(ADeg))
        return ADeg;
    while (ADeg > 180)
        ADeg -= 360;
    // The lower bound is excluded: -180 becomes 180, and 540 comes down to 180 in the loop above.
    while (ADeg <= -180)
        ADeg += 360;
    return ADeg;
}

double NormalizeDeg360(double ADeg) {
    if (!std::isfinite(ADeg))
        return ADeg;
    while (ADeg >= 360)
        ADeg -= 360;
    while (ADeg < 0)
        ADeg += 360;
    return ADeg;
}
