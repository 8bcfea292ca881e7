#pragma once

// The main window's object inspector: at most one, made on first demand with the settings
// root and the chart's shape groups, freed when it is closed. "/INSPECT" opens it without a
// marker, the info box's inspect button with one, and while it is open every marker click on
// the chart shows the clicked marker. A full data update and the main window's close close it.
// Main thread only.

class TECShape;
class TECShapeMarker;
class TFormInspector;
class TFormMain;

// Binds the chart's marker events and the update's hide request of aOwner (once, after the
// map frame exists).
void BindMainInspector(TFormMain& aOwner);
// Creates the inspector when there is none, shows it and hands it the marker (or none).
TFormInspector* ShowMainInspector(TFormMain& aOwner, TECShapeMarker* aMarker);
// Closes the open inspector; nothing when there is none.
void HideMainInspector();
// The open inspector, or null.
TFormInspector* MainInspector();
// A marker click on the chart: only an open inspector follows it.
void MainInspectorMarkerClick(TFormMain& aOwner, TECShape* aShape);
