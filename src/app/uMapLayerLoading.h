#pragma once

// Puts the map frame's data-layer load behind the main window's start-up hook: the layers of
// the layers settings group are loaded onto the map once the start-up step that asked for them
// has returned, then the visible note collections. What the window shows of a load is its own
// (uFormMain_LayerLoading.h).

// Sets TMainWindowHooks::LoadLayers.
void InstallMapLayerLoading();
