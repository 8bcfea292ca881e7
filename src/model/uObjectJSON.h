#pragma once

// The JSON form of the documents the update server sends and the program keeps (announcement,
// micro message, pointer documents, file catalogues, news and tips lists): one key per field,
// named after the field without its "f" and with a small first letter, in field order; lists
// as "ownsObjects" and "listHelper". Written on one line with every character below 32 or above
// 127 as a \u escape; read with keys matched regardless of case, with or without the "f".

#include "uDateTime.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <utility>
#include <vector>

using TJSONDocument = nlohmann::ordered_json;

// One object's keys with their values as JSON text, in the order they are written.
using TJSONFields = std::vector<std::pair<const char*, QString>>;

namespace ObjectJSON {
QString Object(const TJSONFields& aFields);
QString String(const QString& aValue);
QString Integer(std::int64_t aValue);
QString Boolean(bool aValue);
// yyyy-mm-ddThh:nn:ss.zzzZ of the stored value, without any time-zone conversion.
QString Date(TDateTime aValue);
QString Null();
// An owning list: "ownsObjects" true and "listHelper" with the items' objects.
QString ListFields(TJSONFields& aFields, const QStringList& aItems);

// Parses aJSON; raises EQuillError for text that is not a JSON object.
TJSONDocument Parse(const QString& aJSON);
} // namespace ObjectJSON

// Reads the fields of one object. A missing key (or null) gives the default; a value of the
// wrong kind raises EQuillError.
class TObjectJSONReader {
public:
    explicit TObjectJSONReader(const TJSONDocument& aObject);

    // The value of the key that matches aField ("versionMajor" matches "VersionMajor",
    // "fVersionMajor" and "versionmajor"); null when there is none.
    const TJSONDocument* Find(const char* aField) const;
    QString Text(const char* aField, const QString& aDefault) const;
    std::int32_t Integer(const char* aField, std::int32_t aDefault) const;
    bool Boolean(const char* aField, bool aDefault) const;
    // ISO 8601; a value with a zone is converted to UTC, one without is taken as it stands.
    TDateTime Date(const char* aField, TDateTime aDefault) const;
    // The items of a list ("listHelper"); empty when the key is missing.
    std::vector<const TJSONDocument*> Items(const char* aField = "listHelper") const;

private:
    const TJSONDocument& fObject;
};
