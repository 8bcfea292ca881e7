/*
 * Reads a chosen set of product fields from a JSON object into one record, driven by a table that
 * ties each field to its key and target member. The caller names the fields with an error code for
 * each; a field that is absent or of the wrong JSON type is reported with its code and key, and
 * reading goes on with the next. The member's type picks the ReadValue overload, so the table
 * alone decides how a field is read.
 */
#include "uProductFields.h"

#include "uDelimitedText.h"

#include <array>
#include <limits>
#include <variant>

namespace {

// Where a field's value goes; the member's type is the field's kind: a string, a number, a
// 32-bit integer, or the tag list (a delimited string).
using TMember = std::variant<QString TProductProperties::*, double TProductProperties::*,
                             std::int32_t TProductProperties::*, QStringList TProductProperties::*>;

struct TFieldRow {
    TProductField Field;
    const char* Key;
    TMember Member;
};

// In the order of TProductField.
const std::array<TFieldRow, 11> cFields = {{
    {TProductField::pfID, "productid", &TProductProperties::ID},
    {TProductField::pfName, "productname", &TProductProperties::Name},
    {TProductField::pfPromotion, "productpromotion", &TProductProperties::Promotion},
    {TProductField::pfDescription, "productdescription", &TProductProperties::Description},
    {TProductField::pfURL, "producturl", &TProductProperties::URL},
    {TProductField::pfPrice, "productprice", &TProductProperties::Price},
    {TProductField::pfListPrice, "productlistprice", &TProductProperties::ListPrice},
    {TProductField::pfTotalRating, "producttotalrating", &TProductProperties::TotalRating},
    {TProductField::pfNumberOfRatings, "productnumberofratings", &TProductProperties::NumberOfRatings},
    {TProductField::pfFilterTags, "productfiltertags", &TProductProperties::Tags},
    {TProductField::pfImageURL, "productimageurl", &TProductProperties::ImageURL},
}};

// The enum value is the index itself, with no search or range check, so a row out of order would
// give a field another field's key and member.
const TFieldRow& Row(TProductField aField) {
    return cFields[static_cast<std::size_t>(aField)];
}

bool ReadValue(const TJSONValue& aValue, QString& aTarget) {
    if (!aValue.is_string())
        return false;
    aTarget = QString::fromStdString(aValue.get<std::string>());
    return true;
}

// Takes whole numbers and fractions alike, so 12 becomes 12.0, but the string "12" is refused and
// aTarget stays untouched.
bool ReadValue(const TJSONValue& aValue, double& aTarget) {
    if (!aValue.is_number())
        return false;
    aTarget = aValue.get<double>();
    return true;
}

bool ReadValue(const TJSONValue& aValue, std::int32_t& aTarget) {
    if (!aValue.is_number_integer())
        return false;
    // Read as 64 bits so that the range can be tested before narrowing: 2147483648 is refused
    // instead of wrapping to a negative number. A value written as 4.0 has already failed the
    // integer test above.
    const auto value = aValue.get<std::int64_t>();
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return false;
    aTarget = static_cast<std::int32_t>(value);
    return true;
}

// Tags arrive as one delimited string; a JSON array of strings is refused.
bool ReadValue(const TJSONValue& aValue, QStringList& aTarget) {
    if (!aValue.is_string())
        return false;
    aTarget = SplitDelimitedText(QString::fromStdString(aValue.get<std::string>()));
    return true;
}

} // namespace

const char* ProductFieldKey(TProductField aField) {
    return Row(aField).Key;
}

TProductProperties
ReadProductProperties(const TJSONValue& aProperties, std::initializer_list<TProductFieldRead> aFields,
                      const std::function<void(std::int32_t aCode, const char* aKey)>& aMissing) {
    TProductProperties result;
    for (const TProductFieldRead& read : aFields) {
        const TFieldRow& row = Row(read.Field);
        // When aProperties is not an object this yields end(), so each requested field is reported
        // as missing.
        const auto it = aProperties.is_object() ? aProperties.find(row.Key) : aProperties.end();
        const bool found =
            it != aProperties.end() &&
            std::visit([&](auto aMember) { return ReadValue(*it, result.*aMember); }, row.Member);
        if (!found && aMissing)
            aMissing(read.ErrorCode, row.Key);
    }
    return result;
}

TProductProperties
ReadProductDetails(const TJSONValue& aProperties,
                   const std::function<void(std::int32_t aCode, const char* aKey)>& aMissing) {
    // These codes differ from those of a catalogue item: a missing price is 40 here and 18 there,
    // which lets a handler tell the two readers apart.
    return ReadProductProperties(aProperties,
                                 {{TProductField::pfID, 36},
                                  {TProductField::pfName, 37},
                                  {TProductField::pfPromotion, 38},
                                  {TProductField::pfDescription, 39},
                                  {TProductField::pfPrice, 40},
                                  {TProductField::pfListPrice, 41},
                                  {TProductField::pfTotalRating, 42},
                                  {TProductField::pfNumberOfRatings, 43},
                                  {TProductField::pfURL, 44},
                                  {TProductField::pfFilterTags, 45},
                                  {TProductField::pfImageURL, 46}},
                                 aMissing);
}
