#include "uChartViewGlobals.h"

TMapModus gMapModus = TMapModus::mmNone;
bool gMapOnlyLocal = false;
TECNativeMap* gMap = nullptr;
