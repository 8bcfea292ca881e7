#pragma once

// Marker pictures computed per marker: the coloured arcs of a sector light around the light's
// own picture, text markers drawn in the layer's or the marker's own text style, and the label
// texts of locks and bridges built from a field with the layer's tokens.
//
// Contract:
// - Everything runs on the main thread, from the map's before-draw hook of a marker; nothing
//   here raises: a bad value is clamped or skipped and logged.
// - A sector list written with TSectorsHelper::ToJSONString reads back equal with FromJSONString
//   (angles with "." and up to 17 significant digits, the colour as "$AARRGGBB").
// - The drawn picture becomes the marker's own graphic; the layer's pictures are never changed.

#include "uFMX.Base64Utils.h"
#include "uMarkerFields.h"

#include <QString>

#include <vector>

class TECShapeMarker;
class TGroupSettings;

// One sector of a light: the bearings seen from seaward where it begins and ends.
struct TSector {
    double StartAngle = 0; // degrees
    double EndAngle = 0;
    TAlphaColor Color = 0;

    // "{'start';'end';'colour'}"; braces and quotes optional, "," read as ".". Anything but
    // three parts leaves the sector as it was; an angle that is no number gives −1, a colour
    // that is no number 0.
    void FromJSONString(const QString& aText);
    // The form FromJSONString reads: "{'90';'180';'$FFFF0000'}".
    QString ToJSONString() const;
    bool operator==(const TSector&) const = default;
};
using TSectors = std::vector<TSector>;

struct TSectorsHelper {
    // "[{..},{..}]": sectors split at ","; an empty text leaves aSectors as it was.
    static void FromJSONString(TSectors& aSectors, const QString& aText);
    static QString ToJSONString(const TSectors& aSectors);
};

// Where a sector's arc runs on the canvas: from aStart (degrees, 0 pointing right, growing
// clockwise) over aSweep degrees clockwise; the bearings are turned by 180 degrees so the arc
// lies on the light's side with north up. Equal bearings sweep 0; bearings a full turn apart
// (0 and 360) sweep the whole circle.
void SectorArc(const TSector& aSector, float& aStart, float& aSweep);

// The range factor of a sector light from its range text: 1 when empty; values outside 0..30
// (and texts that are no number) are logged and clamped; the factor lies in 0.5..2.
float SectorRangeFactor(const TECShapeMarker& aMarker);

// Draws the light's sectors from aField around the layer picture of the marker as the marker's
// own picture; nothing when the marker has no value in aField or owns a drawn picture already.
void DrawSectorLight(const TGroupSettings* aSettings, TECShapeMarker* aMarker,
                     TPOIField aField = TPOIField::fldSectors);

// aText in the layer's text style as the marker's picture (only when it has none, or always
// with aRedraw).
void DrawGroupText(const TGroupSettings* aSettings, TECShapeMarker* aMarker, const QString& aText,
                   bool aRedraw);
// DrawGroupText of the marker's value of the layer's caption field (or aField); nothing when
// the marker has no such value.
void DrawGroupField(const TGroupSettings* aSettings, TECShapeMarker* aMarker);
void DrawGroupField(const TGroupSettings* aSettings, TECShapeMarker* aMarker, TPOIField aField, bool aRedraw);

// aText in the marker's own text style (its properties, with the layer's values as defaults) as
// its picture. A marker of a group without layer settings is left as it is.
void DrawMarkerText(TECShapeMarker* aMarker, const QString& aText, bool aRedraw);

// The label of a lock or bridge: aField translated with the layer's tokens, "%displaytext%"
// replaced by the marker's display text, "/", "[" and "]" removed and blanks tidied.
QString ParseMarkerText(const TECShapeMarker* aMarker, TPOIField aField);
