#pragma once

// Shape groups in a file and back, for the map's save command. UTF-8 text, lines joined by
// CR LF; the first line names the form, then one section per group whose Serialize is on:
//
//   QuillmereFMX shapes 1
//   group=name=<group name>;zindex=<z>;
//   marker=<the marker text form of one marker (TECShapeList::ToTxt)>
//   poi=<one POI in the same key "=" value ";" form>
//   line=<one line, its points as pts=lat,lng[,alt]|lat,lng[,alt]…>
//   polygon=<one polygon, its ring the same way>
//
// Lines and polygons are written with their own points only (not the markers a line carries
// in its own group: the program makes those again). A file is written to a temporary file and
// renamed over the old one, so a failed save leaves the old file as it was.
//
// Loading reads and checks the whole file first and changes nothing when it is not of this
// form; then it appends the shapes to the groups aGroupOf gives by name (made there when
// missing). Markers go through the marker text form, so the group's OnLoadShapes hook runs for
// each and may cancel the rest of that group's markers; a group freed meanwhile is skipped.
// Main thread only.

#include <QString>

#include <functional>
#include <vector>

class TECShapes;

// False with the reason in aError when the file could not be written (or a line was held by
// the routing thread, whose rebuild the save does not wait for).
bool SaveShapesToFile(const QString& aFileName, const std::vector<TECShapes*>& aGroups, QString& aError);
bool LoadShapesFromFile(const QString& aFileName,
                        const std::function<TECShapes*(const QString& aName)>& aGroupOf, QString& aError);
