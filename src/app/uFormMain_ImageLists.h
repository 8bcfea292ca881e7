#pragma once

// "/SHOW IMAGELISTS": the map frame's pictures as two image lists for the image-list viewer,
// the marker pictures of its marker layers ("ilMarkers") and the icons of its buttons
// ("ilButtons"), taken when the viewer opens.

#include "uFormImageListViewer.h"

class TFormMain;
class TFrameMap;

TImageListsArray MapImageLists(TFrameMap& aMap);
void ShowImageListViewer(TFormMain& aOwner);
