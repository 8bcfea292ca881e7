/*
 * Ties the cluster settings of the GPX document to their counterparts in a collection's settings
 * through a table of keys, kinds and function pointers. Field() makes a row from two member
 * pointers, with Get and Set instantiated for both classes, so callers can loop over the rows and
 * exchange values as 64-bit numbers.
 */
#include "uGPXClusterFields.h"

#include <type_traits>

namespace {

// Widening to 64 bits keeps a colour positive: 0xFFFFFFFF gives 4294967295, not -1; a bool gives 0
// or 1.
template <auto aMember, typename TOwner> std::int64_t Get(const TOwner& aOwner) {
    return static_cast<std::int64_t>(aOwner.*aMember);
}
// A value narrower than the number is cut to its width (a byte keeps the low eight bits).
template <auto aMember, typename TOwner> void Set(TOwner& aOwner, std::int64_t aValue) {
    // decltype yields a reference here, hence the remove_cvref_t before the cast. A 300 put into a
    // byte member becomes 44.
    aOwner.*aMember = static_cast<std::remove_cvref_t<decltype(aOwner.*aMember)>>(aValue);
}

template <auto aDocument, auto aSettings>
constexpr TGPXClusterField Field(const char* aKey, TGPXClusterFieldKind aKind) {
    return {aKey,
            aKind,
            &Get<aDocument, TGPXClusterSettings>,
            &Set<aDocument, TGPXClusterSettings>,
            &Get<aSettings, TClusterSettings>,
            &Set<aSettings, TClusterSettings>};
}

using D = TGPXClusterSettings;
using S = TClusterSettings;
using K = TGPXClusterFieldKind;

} // namespace

// The style row has null functions, so a loop must look at Kind before it calls one. A new row
// needs the size raised here and in the header.
const TGPXClusterField cGPXClusterFields[17] = {
    Field<&D::TextColor, &S::TextColor>("textColor", K::gcfColor),
    Field<&D::FontSize, &S::FontSize>("fontSize", K::gcfInt),
    Field<&D::FillClusterList, &S::FillClusterList>("fillClusterList", K::gcfBool),
    Field<&D::MaxPixelDistance, &S::MaxPixelDistance>("maxPixelDistance", K::gcfInt),
    Field<&D::DrawWhenMoving, &S::DrawWhenMoving>("drawWhenMoving", K::gcfBool),
    Field<&D::Proportional, &S::Proportional>("proportional", K::gcfBool),
    {"style", K::gcfStyle, nullptr, nullptr, nullptr, nullptr},
    Field<&D::SwitchZoom, &S::SwitchZoom>("switchZoom", K::gcfInt),
    Field<&D::SmallWidthHeight, &S::SmallWidthHeight>("smallWidthHeight", K::gcfInt),
    Field<&D::WidthHeight, &S::WidthHeight>("widthHeight", K::gcfInt),
    Field<&D::Clickable, &S::Clickable>("clickable", K::gcfBool),
    Field<&D::ZoomWhenClicked, &S::ZoomWhenClicked>("zoomWhenClicked", K::gcfBool),
    Field<&D::UseAddShapeToCluster, &S::UseAddShapeToCluster>("useAddShapeToCluster", K::gcfBool),
    Field<&D::UseColorSizeCluster, &S::UseColorSizeCluster>("useColorSizeCluster", K::gcfBool),
    Field<&D::UseDrawCluster, &S::UseDrawCluster>("useDrawCluster", K::gcfBool),
    Field<&D::UseMouseOverCluster, &S::UseMouseOverCluster>("useMouseOverCluster", K::gcfBool),
    Field<&D::UseMouseOutCluster, &S::UseMouseOutCluster>("useMouseOutCluster", K::gcfBool),
};
