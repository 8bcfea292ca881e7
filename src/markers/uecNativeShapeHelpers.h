#pragma once

// Geometry kinds with their Well-Known Text words, and marker data on the map's shapes read
// and written by field (below).

#include "uMarkerFields.h"
#include "uMarkerTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

enum class TGeometryType : std::uint8_t {
    gtNone,
    gtPoint,
    gtMultiPoint,
    gtLineString,
    gtMultiLineString,
    gtCircularString,
    gtPolygon,
    gtMultiPolygon,
    gtCurvePolygon,
    gtCompoundCurve,
    gtGeometryCollection,
};

struct TGeometryTypeHelper {
    // The word; gtCurvePolygon has none (empty text).
    static QString ToString(TGeometryType aValue);
    // The kind whose word equals the text upper-cased (a to z); gtNone for an empty or unknown
    // text. gtCurvePolygon is never the answer.
    static TGeometryType FromString(const QString& aText);
};

// ---- Marker data on the map's shapes, by field ----
//
// The one way marker data is read and written by TPOIField: some fields are the shape's own
// attributes (name, description, position, editable flag), translation and operating-times
// fields go through the marker services of the shape's layer (the TGroupSettings in the
// group's data slot), and the rest are entries of the shape's property text.

class TECShape;
class TECShapeMarker;
class TECShapes;
class TCodec;
class TGroupSettings;

struct TECShapeHelper {
    // The layer settings of the shape's group; null when it has none.
    static TGroupSettings* LayerSettings(const TECShape& aShape);
    static QString GetPropertyValue(const TECShape& aShape, TPOIField aField);
    // True when the write was handled; an empty value removes the field.
    static bool SetPropertyValue(TECShape& aShape, TPOIField aField, const QString& aValue);
    static QString GetPropertyTranslation(const TECShape& aShape, TPOIField aField, TLanguage aLanguage);
    static bool HasPropertyField(const TECShape& aShape, TPOIField aField);
    static bool HasPropertyValue(const TECShape& aShape, TPOIField aField);
    static bool RemoveProperty(TECShape& aShape, TPOIField aField);
    // A numeric field's value (first "," read as "."); 0 for other fields and non-numbers.
    static double GetPropertyFloat(const TECShape& aShape, TPOIField aField);
    static TLanguage LanguageUsedOnMap(const TECShape& aShape);
    static TGroupType GetGroupType(const TECShape& aShape);
    static int GetImageIndex(const TECShape& aShape);
    static void SetImageIndex(TECShape& aShape, int aIndex);
    static float OpacityAsSingle(const TECShape& aShape);
    // A property text enciphered between "<ENCDATA>" and "</ENCDATA>" becomes its plain form,
    // deciphered with the keyed codec. False (text unchanged) when there is nothing to
    // decipher; raises EEncryptionError when the content does not decipher.
    static bool DecryptPropertiesEx(TECShape& aShape, const TCodec& aCodec);
    // The same on a bare property text, for records that are no shape yet.
    static bool DecryptPropertiesText(QString& aProperties, const TCodec& aCodec);
};

struct TECShapesHelper {
    // False for a group without shapes; otherwise the markers, each marker and the group.
    static bool MakeVisible(TECShapes& aGroup, bool aVisible);
    static bool Hide(TECShapes& aGroup) { return MakeVisible(aGroup, false); }
    static TGroupType GetGroupType(const TECShapes& aGroup);
};

struct TECGroupShapesListHelper {
    // The groups of the given kinds, in list order, once per matching entry of aGroupTypes.
    static std::vector<TECShapes*> GetAsArray(const std::vector<TECShapes*>& aGroups,
                                              const std::vector<TGroupType>& aGroupTypes);
};
