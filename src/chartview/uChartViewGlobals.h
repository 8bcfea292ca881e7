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

// Who answers the map's mode: the map frame's tools while a frame lives.
class IMapModusSource {
public:
    virtual ~IMapModusSource() = default;
    virtual TMapModus MapModus() const = 0;
    virtual void SetMapModus(TMapModus aValue) = 0;
};

// The map's mode, read and set as a plain value. With a source installed it is the source's;
// without one (no map frame) it keeps the value itself.
class TMapModusHandle {
public:
    operator TMapModus() const { return fSource ? fSource->MapModus() : fValue; }
    TMapModusHandle& operator=(TMapModus aValue) {
        if (fSource)
            fSource->SetMapModus(aValue);
        else
            fValue = aValue;
        return *this;
    }
    // The source takes the present value; null hands the source's value back to the handle.
    void SetSource(IMapModusSource* aSource);
    IMapModusSource* Source() const { return fSource; }

private:
    IMapModusSource* fSource = nullptr;
    TMapModus fValue = TMapModus::mmNone;
};

extern TMapModusHandle gMapModus;
// Offline: the map loads only local tiles (file cache and downloaded areas).
extern bool gMapOnlyLocal;
// The map control of the map frame, for units that reach the map; null before the frame.
extern TECNativeMap* gMap;
