#pragma once

// Small helpers around the map's groups and the data folders: empty positions, whether a layer
// group is loaded and showing or hiding it, one header value of a marker layer file read without
// loading it, the marker layer, overlay and note collection files of a folder, a map line as
// positions, and angles brought into a standard range.
//
// The file helpers (IsMarkerFile, TryGetPropertyFromFile, TryGetInitialVisible,
// MarkerFilesInDir, OverlayFilesInDir, IsNotesFile, NoteFilesInDir) live with the settings'
// own file recognition and are reached through this header.
//
// Contract: none of these shows a message or raises for absent input.

#include "uGeoPoint.h"
#include "uMarkerFiles.h"
#include "uNoteFiles.h"

#include <QString>
#include <QStringList>

class TMarkerMap;
class TECShapeLine;

// True only when both are exactly 0 (a NaN is not).
bool IsEmptyPosition(double aLat, double aLng);

// The map has a group of exactly that name (letter case counts).
bool IsLoaded(const QString& aGroupName, const TMarkerMap* aMap);
// The group's marker list, every marker and the group itself take aValue; false when the map
// has no such group (none is made).
bool MakeGroupVisible(const QString& aGroupName, TMarkerMap* aMap, bool aValue);
inline bool ShowGroup(const QString& aGroupName, TMarkerMap* aMap) {
    return MakeGroupVisible(aGroupName, aMap, true);
}
inline bool HideGroup(const QString& aGroupName, TMarkerMap* aMap) {
    return MakeGroupVisible(aGroupName, aMap, false);
}

TGeoArray PointsFromTECShapeLine(const TECShapeLine* aLine);

// (-180, 180] and [0, 360); a NaN comes back unchanged. Finite input expected.
double NormalizeDeg180(double ADeg);
double NormalizeDeg360(double ADeg);
