#pragma once

// Installs the marker panels of this folder in the content-frame factory: locks, bridges,
// harbours (and water-sports clubs), route-network junctions and the general point-of-interest
// panel. Creates the factory when it does not exist yet. Called once at start-up.

void RegisterMarkerPanels();
