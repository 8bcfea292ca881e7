/*
 * Turns the raw property texts of a marker into captions, formatted values and descriptions. The
 * catalogue behind FieldDefs supplies caption, unit and icon per property key, and UpdateLanguage
 * has to run before captions show. Both MarkerDescription overloads reduce their input to pairs of
 * field and key and leave the work to Describe, which formats each filled property and passes it
 * to AppendItem for escaping and joining. The remaining functions map type and province codes to
 * names through tables in which the position is the code.
 */
#include "uMarkerUtils.h"

#include "uConversionHelpers.h"
#include "uDM_Language.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uLanguageUtils.h"
#include "uSharedFormatSettings.h"
#include "uecNativeShapeHelpers.h"

#include <limits>

namespace {

QString RawProperty(const TECShape& aShape, const QString& aKey) {
    return aShape.getProperty(aKey);
}

bool TryReadFloat(const QString& aValue, double& aNumber) {
    if (!TryStrToFloat(aValue.trimmed(), aNumber, FS_Input()))
        return false;
    // A 32-bit real holds about seven digits, so "16777217" becomes 16777216 here and is shown
    // that way.
    aNumber = static_cast<float>(aNumber); // read as a 32-bit real
    return true;
}

// Reads a whole decimal number; a text with a fraction such as "4.5" is refused, and aNumber then
// keeps its value.
bool TryReadWhole(const QString& aValue, std::int32_t& aNumber) {
    bool ok = false;
    const QString text = aValue.trimmed();
    const qlonglong value = text.toLongLong(&ok);
    // The text is read in 64 bits first, so that "2147483648" is refused instead of wrapping to a
    // negative number.
    if (!ok || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return false;
    aNumber = static_cast<std::int32_t>(value);
    return true;
}

// Items come in as plain text and are escaped here, once; escaping them earlier would show the
// entities to the user. aL only grows, so the caller has to set it to 0 before the first item.
void AppendItem(QString& aResult, const QString& aItem, int& aL, bool aUseTabs) {
    static const QString cTab = QStringLiteral("<tab=\"16\">");
    static const QString cCircle = QStringLiteral(" \u25CF ");
    if (aUseTabs)
        aResult += (aResult.isEmpty() ? QString() : QStringLiteral("<br>")) + cTab + aItem.toHtmlEscaped();
    else
        aResult += (aResult.isEmpty() ? QString() : cCircle) + aItem.toHtmlEscaped();
    // The length is that of the unescaped item: an "&" counts as one character although "&amp;" is
    // appended.
    aL = std::max(aL, static_cast<int>(aItem.size()));
}

} // namespace

QString UnitWord(TUnit aUnit) {
    switch (aUnit) {
    case TUnit::uMeter:
        return QStringLiteral("mtr");
    case TUnit::uCount:
        return QStringLiteral("stuks");
    case TUnit::uDays:
        return QStringLiteral("dag(en)");
    case TUnit::uKG:
        return QStringLiteral("kg");
    case TUnit::uEuro:
        return QStringLiteral("\u20AC");
    default:
        return QString();
    }
}

const QStringList& URIlist() {
    // AsURL and AsEMail pick their prefixes by position, so the order of this list must not
    // change.
    static const QStringList list = {QStringLiteral("http://"), QStringLiteral("https://"),
                                     QStringLiteral("mailto:")};
    return list;
}

bool TFieldDef::IsWeb() const {
    const QString upper = fFieldName.toUpper();
    // "WEB" has to be the whole name, whereas "URL" may stand anywhere in it; letter case is
    // ignored in both.
    return upper == QLatin1String("WEB") || upper.contains(QLatin1String("URL"));
}

QString TFieldDef::AsEMail(const QString& aValue) {
    // The prefix is looked for anywhere in the value, not just at its start. An empty value gives
    // the bare prefix.
    return aValue.contains(URIlist()[2]) ? aValue : URIlist()[2] + aValue;
}

QString TFieldDef::AsURL(const QString& aValue) {
    return aValue.contains(URIlist()[0]) || aValue.contains(URIlist()[1]) ? aValue : URIlist()[0] + aValue;
}

TFieldDefs::TFieldDefs() {
    const auto rows = FieldRows();
    fDefs.reserve(rows.size());
    for (const TFieldRow& row : rows)
        fDefs.push_back(
            std::make_unique<TFieldDef>(QString::fromUtf16(row.Key), QString::fromUtf16(row.Icon), row.Unit));
}

void TFieldDefs::UpdateLanguage() {
    const TCaptions captions;
    for (const auto& def : fDefs) {
        const TCaptionInfo info = captions.GetCaptionInfo(def->FieldName());
        // Captions are replaced in place. A key without a caption gets an empty one, so no text of
        // the previous language is left behind.
        def->SetCaptions(info.Caption.isEmpty() ? QString() : MarkerText(info.Caption),
                         info.ShortCaption.isEmpty() ? QString() : MarkerText(info.ShortCaption));
    }
}

const TFieldDef* TFieldDefs::FieldDefByName(TPOIField aField) const {
    return FieldDefByName(TPOIFieldHelper::ToMarkerString(aField));
}

// Searches from the front and gives null for an unknown key, which callers have to check; the
// CaptionByField overloads turn it into an empty text.
const TFieldDef* TFieldDefs::FieldDefByName(const QString& aKey) const {
    for (const auto& def : fDefs)
        if (def->FieldName() == aKey)
            return def.get();
    return nullptr;
}

QString TFieldDefs::CaptionByField(const QString& aFieldName, bool UseShortCaption) const {
    return CaptionByField(FieldDefByName(aFieldName), UseShortCaption);
}

QString TFieldDefs::CaptionByField(const TFieldDef* aFieldDef, bool UseShortCaption) {
    if (!aFieldDef)
        return QString();
    return UseShortCaption ? aFieldDef->ShortCaption() : aFieldDef->Caption();
}

QString TFieldDefs::LabeledField(const TECShape* aShape, const QString& aField, bool UseShortCaption) const {
    if (!aShape)
        return QString();
    const TFieldDef* def = FieldDefByName(aField);
    const QString value = RawProperty(*aShape, aField);
    // Without a definition there is neither caption nor unit, so the value goes out without a
    // label and unformatted.
    if (!def)
        return value;
    // An empty property still gives an item, "caption: -". Describe avoids that by skipping empty
    // values before it calls this method.
    return CaptionByField(def, UseShortCaption) + QStringLiteral(": ") +
           FormattedValue(value, def->FldUnit());
}

QString TFieldDefs::IconStr(const TECShape* aMarker, std::span<const TPOIField> aFields) const {
    QString result;
    if (!aMarker)
        return result;
    for (TPOIField field : aFields) {
        if (!Str2Bool(TECShapeHelper::GetPropertyValue(*aMarker, field), false))
            continue;
        // A field without a definition is passed over before the blank is added, so it leaves no
        // stray separator. The icons follow the order of aFields.
        const TFieldDef* def = FieldDefByName(field);
        if (!def)
            continue;
        if (!result.isEmpty())
            result += QLatin1Char(' ');
        result += def->IconStr();
    }
    return result;
}

TFieldDefs& FieldDefs() {
    static TFieldDefs defs;
    return defs;
}

// The result is plain text; whoever puts it into rich text has to escape it, as AppendItem does.
QString FormattedValue(const QString& aValue, TUnit aUnit) {
    if (aValue.isEmpty())
        return QStringLiteral("-");
    const QString error = InlineText(QStringLiteral("[fout]"));
    switch (aUnit) {
    case TUnit::uNone:
        return aValue;
    case TUnit::uMeter:
    case TUnit::uEuro: {
        double number = 0;
        if (!TryReadFloat(aValue, number))
            return error;
        const QString amount = Format(QStringLiteral("%.2f"), {number}, uLanguageUtils::FS_Output_NL());
        // The unit word follows an amount in metres but precedes one in euros.
        return aUnit == TUnit::uMeter ? amount + QLatin1Char(' ') + UnitWord(aUnit)
                                      : UnitWord(aUnit) + QLatin1Char(' ') + amount;
    }
    case TUnit::uCount:
    case TUnit::uDays:
    case TUnit::uKG: {
        std::int32_t number = 0;
        // Counts, days and kilograms must be whole numbers: "012" shows as 12 with its unit,
        // "12.5" gives the error text.
        if (!TryReadWhole(aValue, number))
            return error;
        return QString::number(number) + QLatin1Char(' ') + UnitWord(aUnit);
    }
    case TUnit::uBool: {
        // The text is compared without trimming. Anything but these four words, such as "2", gives
        // "-" and not the error text.
        const QString upper = aValue.toUpper();
        if (upper == QLatin1String("1") || upper == QLatin1String("TRUE"))
            return InlineText(QStringLiteral("Ja"));
        if (upper == QLatin1String("0") || upper == QLatin1String("FALSE"))
            return InlineText(QStringLiteral("Nee"));
        return QStringLiteral("-");
    }
    }
    // Reached only for a unit that has no case above; the value is then shown as stored.
    return aValue;
}

namespace {

// One field of a description: its identifier and the key its value is read under.
struct TDescribedField {
    TPOIField Field;
    QString Key;
};

// Builds the text in the order of aFields. The key decides which property is read, the field only
// whether one of the special cases applies.
QString Describe(const TECShape* aMarker, const std::vector<TDescribedField>& aFields, int& aL,
                 bool aUseTabs) {
    QString result;
    // Set before the marker is checked, so the caller gets a defined length without a marker too.
    aL = 0;
    if (!aMarker)
        return result;
    const TFieldDefs& defs = FieldDefs();
    for (const auto& [field, key] : aFields) {
        QString value = RawProperty(*aMarker, key);
        if (value.isEmpty())
            continue;
        QString item;
        switch (field) {
        case TPOIField::fldSluis_max_diepte: {
            // The sign is dropped, so a depth stored as "-4" is shown as a positive number. A lone
            // "-" becomes empty here, which FormattedValue shows as "-" again.
            if (value.startsWith(QLatin1Char('-')))
                value.remove(0, 1);
            const TFieldDef* def = defs.FieldDefByName(key);
            // When the key has no definition the value is still formatted in metres.
            item = defs.CaptionByField(key, true) + QStringLiteral(": ") +
                   FormattedValue(value, def ? def->FldUnit() : TUnit::uMeter);
            break;
        }
        case TPOIField::fldTelefoon:
        case TPOIField::fldTelefoon_havenkantoor:
        case TPOIField::fldTelefoon_havenmeester: {
            const TPOIField net = field == TPOIField::fldTelefoon ? TPOIField::fldTelefoon_Net
                                  : field == TPOIField::fldTelefoon_havenkantoor
                                      ? TPOIField::fldTelefoon_Net_havenkantoor
                                      : TPOIField::fldTelefoon_Net_havenmeester;
            // The value of the matching Net field goes directly in front of the number: "010" and
            // "123456" give "010123456". The number is not formatted by unit. If it is empty the
            // item was already skipped, even when the Net field is filled.
            item = defs.CaptionByField(key, true) + QStringLiteral(": ") +
                   RawProperty(*aMarker, TPOIFieldHelper::ToMarkerString(net)) + value;
            break;
        }
        default:
            // The value is unchanged in this branch, so LabeledField can read it again under the
            // same key.
            item = defs.LabeledField(aMarker, key, true);
        }
        AppendItem(result, item, aL, aUseTabs);
    }
    // AppendItem puts a break only between items; this one closes the last line. An empty
    // description stays empty, so callers can test for that.
    if (aUseTabs && !result.isEmpty())
        result += QStringLiteral("<br>");
    return result;
}

} // namespace

QString MarkerDescription(const TECShape* aMarker, std::span<const TPOIField> aFields, int& aL,
                          bool aUseTabs) {
    std::vector<TDescribedField> fields;
    fields.reserve(aFields.size());
    for (TPOIField field : aFields)
        fields.push_back({field, TPOIFieldHelper::ToMarkerString(field)});
    return Describe(aMarker, fields, aL, aUseTabs);
}

QString MarkerDescription(const TECShape* aMarker, const QStringList& aFields, int& aL, bool aUseTabs) {
    // A displayable key the field vocabulary does not name ("Max_hoogte") is read under its
    // own key, not under the key of fldNone.
    std::vector<TDescribedField> fields;
    fields.reserve(static_cast<std::size_t>(aFields.size()));
    for (const QString& key : aFields) {
        const TPOIField field = TPOIFieldHelper::FromMarkerString(key);
        // A key kept under fldNone takes the default branch in Describe and is labelled only if
        // the catalogue knows it.
        fields.push_back({field, field == TPOIField::fldNone ? key : TPOIFieldHelper::ToMarkerString(field)});
    }
    return Describe(aMarker, fields, aL, aUseTabs);
}

QString MarkerShortDescription(const TECShape* aMarker) {
    if (!aMarker)
        return QString();
    QStringList keys;
    switch (TECShapeHelper::GetGroupType(*aMarker)) {
    case TGroupType::gtLocks:
    case TGroupType::gtHarbours:
        keys = {QStringLiteral("Marifoonkanaal"), QStringLiteral("Telefoon")};
        break;
    case TGroupType::gtBridgesFixed:
    case TGroupType::gtBridgesMovable:
        // For both bridge groups this property selects the fields, not the group type.
        if (Str2Bool(aMarker->getProperty(QStringLiteral("Brug_beweegbaar")), false))
            keys = {QStringLiteral("Marifoonkanaal"), QStringLiteral("Telefoon")};
        else
            keys = {QStringLiteral("Max_hoogte")};
        break;
    default:
        return QString();
    }
    // The overload needs a variable for the longest item; its value is not used here.
    int length = 0;
    return MarkerDescription(aMarker, keys, length, true);
}

QString BridgeTypeAsString(int aValue) {
    // The position is the stored code, counted from 0: 5 gives "Hefbrug". New names belong at the
    // end, or existing codes would change their meaning.
    static const char* const cNames[] = {"Geen brug",
                                         "Basculebrug",
                                         "Ophaalbrug",
                                         "Draaibrug",
                                         "Vaste overspanning",
                                         "Hefbrug",
                                         "Klapbrug",
                                         "Rolbrug",
                                         "Dubbele basculebrug",
                                         "Dubbele ophaalbrug",
                                         "Dubbele draaibrug",
                                         "Pontondraaibrug",
                                         "Pontonbrug",
                                         "Onbekend",
                                         "Spoorbrug",
                                         "Fietsbrug",
                                         "Voetbrug"};
    if (aValue < 0 || aValue >= static_cast<int>(std::size(cNames)))
        return QStringLiteral("Onbekend");
    return QString::fromLatin1(cNames[aValue]);
}

QString LockTypeAsString(int aValue) {
    static const char* const cNames[] = {
        "Schutsluis", "Schutsluis met beweegbare brug", "Spuisluis", "Keersluis", "Zelfbedieningssluis",
        "Onbekend",   "Schutsluis met vaste brug"};
    // Lock codes count from 1, unlike bridge codes: 1 gives "Schutsluis" and 7 "Schutsluis met
    // vaste brug", while 0 and 8 fall back to "Sluis".
    if (aValue < 1 || aValue > static_cast<int>(std::size(cNames)))
        return QStringLiteral("Sluis");
    return QString::fromLatin1(cNames[aValue - 1]);
}

QString LockTypeAsString(const QString& aValue) {
    std::int32_t value = 0;
    // The largest int lies outside the table, so an unreadable text takes the same fallback as an
    // unknown code.
    return LockTypeAsString(TryReadWhole(aValue, value) ? value : std::numeric_limits<int>::max());
}

int ORVENDProv2TProvincie(const QString& aProvincie) {
    std::int32_t value = 0;
    // The conditional covers the whole "&&" chain: "7" gives 7, while "13", "0" and "abc" give 0.
    return TryReadWhole(aProvincie, value) && value >= 1 && value <= 12 ? value : 0;
}

QString ORVENDProv2Provincie(const QString& aProvincie) {
    return ProvincieStr(ORVENDProv2TProvincie(aProvincie));
}

QString ProvincieStr(int aCode) {
    static const char* const cNames[] = {
        "Onbekend",   "Utrecht", "Noord-Holland", "Zuid-Holland", "Noord-Brabant", "Friesland", "Groningen",
        "Overijssel", "Drenthe", "Gelderland",    "Flevopolder",  "Zeeland",       "Limburg"};
    // Codes outside the table fall back to entry 0, so the index below is valid for every input.
    // The bound 12 is also written in ORVENDProv2TProvincie; a longer table needs both changed.
    if (aCode < 0 || aCode > 12)
        aCode = 0;
    return QString::fromLatin1(cNames[aCode]);
}
