#pragma once

// State of the chart view that the rest of the program reads: the map's mode (what the info
// pane shows, and with it how clicks and menus behave), the offline switch, the one map control
// and how the map is turned. The shell sets gMapOnlyLocal from its switches; the chart view
// owns the rest.

class TECNativeMap;

enum class TMapModus { mmNone, mmPreviewRoute, mmPreviewTrack, mmEditRoute, mmUseRoute, mmPlaybackRoute };

// The kind of an info-pane page, from its content panel.
enum class TPageType { ptNone, ptAlmanac, ptRoute, ptTrack, ptTrackPlayback, ptNotices };

enum class TMapUpMode { mumNorthUp, mumCourseUp, mumHeadingUp };

extern TMapModus gMapModus;
// Offline: the map loads only local tiles (file cache and downloaded areas).
extern bool gMapOnlyLocal;
// The map control of the map frame, for units that reach the map; null before the frame.
extern TECNativeMap* gMap;
