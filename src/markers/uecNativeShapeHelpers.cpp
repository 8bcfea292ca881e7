/*
 * Translates geometry kinds to and from their words, and reads and writes marker fields on map
 * shapes. Access by TPOIField finds the layer settings through the shape's group; translated
 * texts, and operating times on reading, then go to the layer's services when the shape holds a
 * key, and otherwise to the property text. Several other shape helpers build on GetPropertyValue,
 * so they see the same resolved value. Translations depend on the layer's Language, which the
 * shapes of a group share and GetPropertyTranslation changes for the length of a call. The
 * remaining helpers set visibility and pick groups by kind.
 */
#include "uecNativeShapeHelpers.h"

#include "uConversionHelpers.h"
#include "uECShapes.h"
#include "uFMX.Encryption.h"
#include "uGroupSettings.h"

#include <QLocale>

#include <algorithm>
#include <array>

namespace {

// Indexed by the numeric value of TGeometryType, so the order must follow the enumerators; index
// 8, gtCurvePolygon, holds an empty word that keeps the later ones in place.
const std::array<const char*, 11> cWords = {
    "NONE",    "POINT",        "MULTIPOINT", "LINESTRING",    "MULTILINESTRING",   "CIRCULARSTRING",
    "POLYGON", "MULTIPOLYGON", "",           "COMPOUNDCURVE", "GEOMETRYCOLLECTION"};

} // namespace

QString TGeometryTypeHelper::ToString(TGeometryType aValue) {
    const auto i = static_cast<std::size_t>(aValue);
    // A number of 11 or more cast to the enum lies outside the table and gives empty text.
    return i < cWords.size() ? QString::fromLatin1(cWords[i]) : QString();
}

TGeometryType TGeometryTypeHelper::FromString(const QString& aText) {
    if (aText.isEmpty())
        return TGeometryType::gtNone;
    QString upper = aText;
    // Raises a to z only, whatever the user's locale: "MultiPoint" becomes "MULTIPOINT", which
    // matches index 2, gtMultiPoint.
    for (QChar& ch : upper)
        if (ch >= u'a' && ch <= u'z')
            ch = QChar(ch.unicode() - 32);
    for (std::size_t i = 0; i < cWords.size(); ++i)
        if (cWords[i][0] != '\0' && upper == QLatin1String(cWords[i]))
            return static_cast<TGeometryType>(i);
    return TGeometryType::gtNone;
}

// ---- Marker data on the map's shapes ----

namespace {

QString Key(TPOIField aField) {
    return TPOIFieldHelper::ToMarkerString(aField);
}

bool In(TPOIField aField, const TPOIFields& aFields) {
    return std::find(aFields.begin(), aFields.end(), aField) != aFields.end();
}

// Maps a text field to the entry that holds its translation key. A field added to
// fldsContainingTranslations needs a case here too, or its key is looked up under the name of
// fldNone.
TPOIField TranslationKeyField(TPOIField aField) {
    switch (aField) {
    case TPOIField::fldDisplayText:
        return TPOIField::fldDisplayID;
    case TPOIField::fldNote:
        return TPOIField::fldNoteID;
    case TPOIField::fldTranslationText:
        return TPOIField::fldTranslationID;
    case TPOIField::fldOpeningstijden:
        return TPOIField::fldOpeningstijdenID;
    default:
        return TPOIField::fldNone;
    }
}

// Gives stored texts one form of line end; a lone carriage return stays as it is.
QString WithLF(QString aValue) {
    aValue.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return aValue;
}

// The 15 counts significant digits, not decimals. Where the locale writes a comma,
// GetPropertyFloat turns it back into a point.
QString Number15(double aValue) {
    // The program's number format gives the user's decimal separator.
    return QLocale().toString(aValue, 'g', 15);
}

// GetPropertyFloat answers 0 for a field absent from this list, even when its text is a number.
const TPOIFields cNumericFields = {TPOIField::fldDisplayLat,
                                   TPOIField::fldDisplayLon,
                                   TPOIField::fldDepth_Min,
                                   TPOIField::fldDepth_Max,
                                   TPOIField::fldRating,
                                   TPOIField::fldMax_breedte,
                                   TPOIField::fldHeightBridgeClosed,
                                   TPOIField::fldHeightBridgeOpened,
                                   TPOIField::fldHeightLockOpened,
                                   TPOIField::fldSluis_max_lengte,
                                   TPOIField::fldSluis_max_diepte,
                                   TPOIField::fldBorderWidth,
                                   TPOIField::fldFontSize,
                                   TPOIField::fldRange,
                                   TPOIField::fldLeadingLine,
                                   TPOIField::fldAngle,
                                   TPOIField::fldHeading,
                                   TPOIField::fldCourse,
                                   TPOIField::fldSpeed};

} // namespace

// The cast gives null when the data slot is empty or holds another type, so callers must test the
// result.
TGroupSettings* TECShapeHelper::LayerSettings(const TECShape& aShape) {
    const TECShapes* group = aShape.getGroup();
    return group ? dynamic_cast<TGroupSettings*>(group->Data()) : nullptr;
}

// A service answers only when the layer, the service and the shape's key are all present. If one
// is missing, the text kept under the field's own name is returned.
QString TECShapeHelper::GetPropertyValue(const TECShape& aShape, TPOIField aField) {
    const TGroupSettings* layer = LayerSettings(aShape);
    if (In(aField, fldsContainingTranslations)) {
        const QString key = aShape.getProperty(Key(TranslationKeyField(aField)));
        if (layer && layer->TranslationService() && !key.isEmpty())
            return layer->TranslationService()->GetTranslation(key, layer->Language);
        return aShape.getProperty(Key(aField));
    }
    if (In(aField, fldsContainingOperatingTimes)) {
        const QString key = aShape.getProperty(Key(TPOIField::fldOperatingTimeID));
        if (layer && layer->OperatingService() && !key.isEmpty()) {
            const TOperatingService& times = *layer->OperatingService();
            if (aField == TPOIField::fldOperatingTimes)
                return times.GetScheduleAsTranslatedJSON(key, layer->Language, layer->TokenService(),
                                                         layer->TranslationService());
            if (aField == TPOIField::fldOperatingTimeHTML)
                return times.GetScheduleAsHTML(key, layer->Language, layer->TokenService(),
                                               layer->TranslationService());
            if (aField == TPOIField::fldOperatingTimeJSON)
                return times.GetScheduleAsJSON(key);
        }
        // Also reached with a key present, when the field is none of the three above.
        return aShape.getProperty(Key(aField));
    }
    switch (aField) {
    case TPOIField::fldNone:
    case TPOIField::fldCRLF:
    case TPOIField::fldStart:
    case TPOIField::fldEnd:
        return QString();
    case TPOIField::fldLat:
    case TPOIField::fldDisplayLat:
    case TPOIField::fldLatitude:
        return Number15(aShape.Latitude());
    case TPOIField::fldLong:
    case TPOIField::fldDisplayLon:
    case TPOIField::fldLongitude:
        return Number15(aShape.Longitude());
    case TPOIField::fldName:
    case TPOIField::fldNaam: {
        const QString name = aShape.Name();
        // A shape without a name falls back to the property entry under the lower-case form of the
        // name field's key.
        return name.isEmpty() ? aShape.getProperty(Key(TPOIField::fldName).toLower()) : name;
    }
    case TPOIField::fldDescription:
        return aShape.Description();
    case TPOIField::fldCanEdit: // the component's "may be moved by the user" flag
        return aShape.Draggable() ? QStringLiteral("True") : QStringLiteral("False");
    case TPOIField::fldGroupType:
        return TGroupTypeHelper::ToString(GetGroupType(aShape));
    default:
        return aShape.getProperty(Key(aField));
    }
}

bool TECShapeHelper::SetPropertyValue(TECShape& aShape, TPOIField aField, const QString& aValue) {
    // An empty value never reaches the setters below; the answer is then that of RemoveProperty,
    // which is false when there was nothing to remove.
    if (aValue.isEmpty())
        return RemoveProperty(aShape, aField);
    if (In(aField, fldsContainingTranslations)) {
        TGroupSettings* layer = LayerSettings(aShape);
        const QString key = aShape.getProperty(Key(TranslationKeyField(aField)));
        // With a key the new text goes to the service, and the shape's own entry stays as it was;
        // the read path makes the same choice, so it finds the text where it was put.
        if (layer && layer->TranslationService() && !key.isEmpty())
            layer->TranslationService()->SetTranslation(key, aValue);
        else
            aShape.setProperty(Key(aField), WithLF(aValue));
        return true;
    }
    switch (aField) {
    case TPOIField::fldName:
    case TPOIField::fldNaam:
        aShape.SetName(aValue);
        return true;
    case TPOIField::fldDescription:
        aShape.SetDescription(aValue);
        return true;
    case TPOIField::fldCanEdit:
        aShape.SetDraggable(Str2Bool(aValue, false));
        return true;
    case TPOIField::fldIsHidden:
        aShape.setProperty(Key(aField), aValue);
        return true;
    // Accepted without effect: the caller is told the write was handled, but a position is not
    // moved through this method.
    case TPOIField::fldNone:
    case TPOIField::fldCRLF:
    case TPOIField::fldStart:
    case TPOIField::fldLat:
    case TPOIField::fldLong:
    case TPOIField::fldLatitude:
    case TPOIField::fldLongitude:
    case TPOIField::fldLon:
    case TPOIField::fldEnd:
        return true;
    default:
        aShape.setProperty(Key(aField), WithLF(aValue));
        return true;
    }
}

// Reads through GetPropertyValue with the layer switched to aLanguage. The layer belongs to the
// whole group, so other reads on it during the call would get that language too. Without a layer
// the stored text is returned, whatever the language.
QString TECShapeHelper::GetPropertyTranslation(const TECShape& aShape, TPOIField aField,
                                               TLanguage aLanguage) {
    TGroupSettings* layer = LayerSettings(aShape);
    if (!layer)
        return aShape.getProperty(Key(aField));
    const TLanguage before = layer->Language;
    layer->Language = aLanguage;
    // The destructor puts the old language back after the return value has been computed, and also
    // when the read throws.
    struct TRestore {
        TGroupSettings* Layer;
        TLanguage Language;
        ~TRestore() { Layer->Language = Language; }
    } restore{layer, before};
    return GetPropertyValue(aShape, aField);
}

// Looks for keys, not values: a translated field counts as present once its key entry exists, even
// if the resolved text is empty. HasPropertyValue adds that second test.
bool TECShapeHelper::HasPropertyField(const TECShape& aShape, TPOIField aField) {
    const QString text = aShape.getProperties();
    auto has = [&text](TPOIField aKeyField) { return text.contains(Key(aKeyField) + u':'); };
    if (In(aField, fldsContainingTranslations))
        return has(TranslationKeyField(aField)) || has(aField);
    if (In(aField, fldsContainingOperatingTimes))
        return has(TPOIField::fldOperatingTimeID) || has(aField);
    // These count as present without a match in the property text.
    if (In(aField, fldsNormalProperties))
        return true;
    return has(aField);
}

bool TECShapeHelper::HasPropertyValue(const TECShape& aShape, TPOIField aField) {
    return HasPropertyField(aShape, aField) && !GetPropertyValue(aShape, aField).isEmpty();
}

bool TECShapeHelper::RemoveProperty(TECShape& aShape, TPOIField aField) {
    if (GetPropertyValue(aShape, aField).isEmpty())
        return false;
    // Works on a separate store, so the shape changes only through setProperties below, once an
    // entry has been removed.
    TPropertyValue store(aShape.getProperties());
    if (!store.RemoveProperty(Key(aField)))
        return false;
    aShape.setProperties(store.Properties());
    return true;
}

double TECShapeHelper::GetPropertyFloat(const TECShape& aShape, TPOIField aField) {
    if (!In(aField, cNumericFields) || !HasPropertyValue(aShape, aField))
        return 0;
    QString text = GetPropertyValue(aShape, aField);
    const qsizetype comma = text.indexOf(u',');
    // Only the first comma is changed: "52,37" gives 52.37, while "1.234,5" becomes "1.234.5",
    // fails to parse and gives 0.
    if (comma >= 0)
        text[comma] = u'.';
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0;
}

TLanguage TECShapeHelper::LanguageUsedOnMap(const TECShape& aShape) {
    if (!HasPropertyValue(aShape, TPOIField::fldLanguageUsedOnMap))
        return TLanguage::lngNone;
    return TLanguageHelper::FromISO(GetPropertyValue(aShape, TPOIField::fldLanguageUsedOnMap));
}

// The layer's settings decide; the group's name is read as a kind only when there are none.
TGroupType TECShapeHelper::GetGroupType(const TECShape& aShape) {
    if (const TGroupSettings* layer = LayerSettings(aShape))
        return layer->GroupType();
    const TECShapes* group = aShape.getGroup();
    if (group && !group->Name().isEmpty())
        return TGroupTypeHelper::FromString(group->Name());
    return TGroupType::gtNone;
}

int TECShapeHelper::GetImageIndex(const TECShape& aShape) {
    if (!HasPropertyValue(aShape, TPOIField::fldImageIndex))
        return 0;
    return Str2Int(GetPropertyValue(aShape, TPOIField::fldImageIndex), 0);
}

void TECShapeHelper::SetImageIndex(TECShape& aShape, int aIndex) {
    const TGroupSettings* layer = LayerSettings(aShape);
    if (!layer)
        return;
    // Index 0 is not stored, because GetImageIndex reads a missing entry as 0. With 5 bitmaps, 1
    // to 4 are stored, while 5 or -1 removes the entry.
    if (layer->HasBitmap() && aIndex > 0 && aIndex < layer->BitmapCount())
        aShape.setProperty(Key(TPOIField::fldImageIndex), QString::number(aIndex));
    else
        RemoveProperty(aShape, TPOIField::fldImageIndex);
}

float TECShapeHelper::OpacityAsSingle(const TECShape& aShape) {
    // Opacity counts in percent here: 50 gives 0.5, and 150 is held at 1.
    return std::clamp(static_cast<float>(aShape.Opacity()) / 100.0f, 0.0f, 1.0f);
}

bool TECShapeHelper::DecryptPropertiesText(QString& aProperties, const TCodec& aCodec) {
    static const QString cOpen = QStringLiteral("<ENCDATA>"), cClose = QStringLiteral("</ENCDATA>");
    const qsizetype open = aProperties.indexOf(cOpen);
    const qsizetype close = aProperties.indexOf(cClose);
    if (open < 0 || close < open)
        return false;
    // In "<ENCDATA>abc</ENCDATA>" the opening tag is 9 characters long and the closing one starts
    // at 12, so 12 - 0 - 9 = 3 characters are taken.
    const QString cipher = aProperties.mid(open + cOpen.size(), close - open - cOpen.size()).trimmed();
    QString plain;
    aCodec.DecryptString(plain, cipher, QStringConverter::Utf8);
    // The plain text replaces the whole string, including what stood outside the tags. Deciphering
    // into a separate string first leaves aProperties as it was when the codec raises.
    aProperties = plain;
    return true;
}

bool TECShapeHelper::DecryptPropertiesEx(TECShape& aShape, const TCodec& aCodec) {
    QString text = aShape.getProperties();
    if (!DecryptPropertiesText(text, aCodec))
        return false;
    // Reached only after deciphering succeeded, so a failure leaves the shape's own text in place.
    aShape.setProperties(text);
    return true;
}

bool TECShapesHelper::MakeVisible(TECShapes& aGroup, bool aVisible) {
    // Only these four lists are counted. Returning before BeginUpdate keeps its calls paired with
    // EndUpdate.
    if (aGroup.Markers().Count() + aGroup.Pois().Count() + aGroup.Lines().Count() +
            aGroup.Polygones().Count() ==
        0)
        return false;
    aGroup.BeginUpdate();
    aGroup.Markers().SetVisible(aVisible);
    for (int i = 0; i < aGroup.Markers().Count(); ++i)
        aGroup.Markers().Item(i)->SetVisible(aVisible);
    aGroup.setVisible(aVisible);
    aGroup.EndUpdate();
    return true;
}

// Unlike the shape's GetGroupType, this does not fall back to the group's name.
TGroupType TECShapesHelper::GetGroupType(const TECShapes& aGroup) {
    const auto* layer = dynamic_cast<const TGroupSettings*>(aGroup.Data());
    return layer ? layer->GroupType() : TGroupType::gtNone;
}

std::vector<TECShapes*> TECGroupShapesListHelper::GetAsArray(const std::vector<TECShapes*>& aGroups,
                                                             const std::vector<TGroupType>& aGroupTypes) {
    std::vector<TECShapes*> result;
    for (TECShapes* group : aGroups) {
        if (!group)
            continue;
        const TGroupType type = TECShapesHelper::GetGroupType(*group);
        // There is no break after a match, so a kind listed twice yields the group twice. Asking
        // for gtNone also selects groups without layer settings.
        for (const TGroupType wanted : aGroupTypes)
            if (wanted == type)
                result.push_back(group);
    }
    return result;
}
