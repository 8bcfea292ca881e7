#pragma once

// Puts the map frame's data-layer load behind the main window's start-up hook: the layers of
// the layers settings group are loaded onto the map once the start-up step that asked for them
// has returned, and gLayerLoadStatus tells the rest of the program while a load runs.

// Sets TMainWindowHooks::LoadLayers.
void InstallMapLayerLoading();
