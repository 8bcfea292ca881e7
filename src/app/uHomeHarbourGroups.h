#pragma once

// The chart's map groups the my-ship page's home-harbour search looks in: the three biggest
// city kinds and the harbours, in that order, as far as their layers are loaded now.

#include <functional>
#include <vector>

class TECMapShapes;
class TECShapes;

std::vector<TECShapes*> HomeHarbourGroups(const TECMapShapes* aShapes);
// A source of those groups that asks the chart each time and gives none once it is gone.
std::function<std::vector<TECShapes*>()> HomeHarbourGroupsOf(TECMapShapes* aShapes);
