/*
 * Builds JSON text from ready-made fragments and reads parsed objects back field by field. What
 * one writer returns can be a value for Object or an item for ListFields, so nested documents are
 * put together from the inside out. On the way in, Parse delivers a document whose root is an
 * object, and a reader wraps one such object and finds its fields through Find. The reader holds a
 * reference and hands out pointers into the document, so the document has to outlive both.
 */
#include "uObjectJSON.h"

#include "uFormat.h"
#include "uJSONUtils.h"
#include "uObject.h"

#include <QDateTime>

namespace {

QString FieldName(const char* aField) {
    return QString::fromLatin1(aField);
}

// The callers rely on this not returning, since they use the value straight after the check that
// leads here.
[[noreturn]] void WrongKind(const char* aField, const char* aKind) {
    throw EQuillError(Format("JSON: \"%s\" is no %s", {FieldName(aField), QString::fromLatin1(aKind)}));
}

} // namespace

namespace ObjectJSON {

// Values go in unchanged and must already be JSON text: the key a with the value 5 gives {"a":5},
// while a text has to pass through String first. No fields give {}.
QString Object(const TJSONFields& aFields) {
    QString out = QStringLiteral("{");
    bool first = true;
    for (const auto& [key, value] : aFields) {
        if (!first)
            out += QLatin1Char(',');
        first = false;
        out += String(QString::fromLatin1(key));
        out += QLatin1Char(':');
        out += value;
    }
    out += QLatin1Char('}');
    return out;
}

QString String(const QString& aValue) {
    QString out;
    out.reserve(aValue.size() + 2);
    out += QLatin1Char('"');
    // Works on UTF-16 units, so a character beyond 16 bits becomes two escapes, its surrogate
    // pair, which is how JSON spells it.
    for (QChar c : aValue) {
        const char16_t u = c.unicode();
        if (u == u'"')
            out += QLatin1String("\\\"");
        else if (u == u'\\')
            out += QLatin1String("\\\\");
        else if (u < 32 || u > 127)
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString Integer(std::int64_t aValue) {
    return QString::number(aValue);
}

QString Boolean(bool aValue) {
    return aValue ? QStringLiteral("true") : QStringLiteral("false");
}

QString Date(TDateTime aValue) {
    return String(DateTimeToQt(aValue, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
}

QString Null() {
    return QStringLiteral("null");
}

QString ListFields(TJSONFields& aFields, const QStringList& aItems) {
    aFields.emplace_back("ownsObjects", Boolean(true));
    aFields.emplace_back("listHelper", QLatin1Char('[') + aItems.join(QLatin1Char(',')) + QLatin1Char(']'));
    return Object(aFields);
}

TJSONDocument Parse(const QString& aJSON) {
    TJSONDocument doc;
    QString error = QStringLiteral("JSON parse error: empty text");
    if (!TryParseJSONValue(aJSON, doc, [&error](const QString& aMessage) { error = aMessage; }))
        throw EQuillError(error);
    if (!doc.is_object())
        throw EQuillError(QStringLiteral("JSON: no object"));
    return doc;
}

} // namespace ObjectJSON

TObjectJSONReader::TObjectJSONReader(const TJSONDocument& aObject) : fObject(aObject) {
    if (!fObject.is_object())
        throw EQuillError(QStringLiteral("JSON: no object"));
}

// The first matching key in document order decides, even when its value is null: a later key that
// also matches is then not looked at.
const TJSONDocument* TObjectJSONReader::Find(const char* aField) const {
    const QString field = FieldName(aField);
    for (auto it = fObject.begin(); it != fObject.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (key.compare(field, Qt::CaseInsensitive) == 0 ||
            (key.size() == field.size() + 1 && key.startsWith(QLatin1Char('f'), Qt::CaseInsensitive) &&
             key.mid(1).compare(field, Qt::CaseInsensitive) == 0))
            return it->is_null() ? nullptr : &it.value();
    }
    return nullptr;
}

QString TObjectJSONReader::Text(const char* aField, const QString& aDefault) const {
    const TJSONDocument* value = Find(aField);
    if (!value)
        return aDefault;
    if (!value->is_string())
        WrongKind(aField, "text");
    return QString::fromStdString(value->get<std::string>());
}

std::int32_t TObjectJSONReader::Integer(const char* aField, std::int32_t aDefault) const {
    const TJSONDocument* value = Find(aField);
    if (!value)
        return aDefault;
    // A number written as 3.0 is a float to the parser and is refused here too.
    if (!value->is_number_integer())
        WrongKind(aField, "integer");
    const std::int64_t v = value->get<std::int64_t>();
    // Checked in 64 bits before narrowing, so 3000000000 raises an error instead of turning into a
    // negative number.
    if (v < INT32_MIN || v > INT32_MAX)
        WrongKind(aField, "32-bit integer");
    return static_cast<std::int32_t>(v);
}

bool TObjectJSONReader::Boolean(const char* aField, bool aDefault) const {
    const TJSONDocument* value = Find(aField);
    if (!value)
        return aDefault;
    if (!value->is_boolean())
        WrongKind(aField, "Boolean");
    return value->get<bool>();
}

TDateTime TObjectJSONReader::Date(const char* aField, TDateTime aDefault) const {
    const QString text = Text(aField, QString());
    if (text.isEmpty())
        return aDefault;
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        WrongKind(aField, "date");
    // 12:00+02:00 becomes 10:00 UTC here; a text without a zone parses as local time and keeps its
    // clock time.
    if (dt.timeSpec() != Qt::LocalTime)
        dt = dt.toUTC();
    return DateTimeFromQt(dt);
}

std::vector<const TJSONDocument*> TObjectJSONReader::Items(const char* aField) const {
    std::vector<const TJSONDocument*> items;
    const TJSONDocument* value = Find(aField);
    if (!value)
        return items;
    if (!value->is_array())
        WrongKind(aField, "list");
    // One item that is no object, null included, rejects the whole list, so a reader can be put on
    // each returned pointer.
    for (const TJSONDocument& item : *value) {
        if (!item.is_object())
            WrongKind(aField, "list of objects");
        items.push_back(&item);
    }
    return items;
}
