/*
 * Keeps the map's mode while its source changes: the old source is read first, then the new one
 * receives that value.
 */
#include "uChartViewGlobals.h"

void TMapModusHandle::SetSource(IMapModusSource* aSource) {
    if (aSource == fSource)
        return;
    const TMapModus value = *this;
    fSource = nullptr;
    fValue = value;
    fSource = aSource;
    if (fSource)
        fSource->SetMapModus(value);
}

TMapModusHandle gMapModus;
bool gMapOnlyLocal = false;
TECNativeMap* gMap = nullptr;
