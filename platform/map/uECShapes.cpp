#include "uECShapes.h"

TECShapeMarker* TECShapeList::getMarker(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        return nullptr;
    return fItems[static_cast<std::size_t>(aIndex)].get();
}

TECShapeMarker* TECShapeList::Add(double aLatitude, double aLongitude) {
    fItems.push_back(std::make_unique<TECShapeMarker>(aLatitude, aLongitude));
    return fItems.back().get();
}
