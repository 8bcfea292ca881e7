#pragma once

// Work the main window hands to parts of the program that plug themselves in. Each hook is
// empty until its part sets it, and the window then simply goes on without that step, so the
// window's order of work stays the same while the parts arrive.
//
// All are called on the main thread.

#include <functional>

class TFrameMap;

struct TMainWindowHooks {
    // Loads the marker layers of the layers settings group onto the map frame (delayed
    // start-up, after the chart is shown).
    static std::function<void(TFrameMap* aFrameMap)> LoadLayers;
    // Prepares the save of the map frame's active routes and tracks: called on the main
    // thread, it copies what must be written and returns the writer, which the auto-save then
    // runs on its pool thread under the save lock (or the close runs directly). The writer may
    // raise; the auto-save logs it and carries on.
    static std::function<std::function<void()>(TFrameMap* aFrameMap)> PrepareMapDocumentsSave;
    // Whether the services a reset or first-time run needs are there; without the hook they
    // are not, and the layers are loaded directly.
    static std::function<bool()> ResetServicesAvailable;
    // Carries out the pending reset or first-time run.
    static std::function<void()> PerformReset;

    // Back to no hooks (tests).
    static void Clear();
};
