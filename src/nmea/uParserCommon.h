#pragma once

// Helpers shared by the sentence parsers: each reads one token into one nullable field,
// only when the token exists and converts, so that one bad field never costs another.

#include "uLogTypes.h"
#include "uNullableWrapper.h"
#include "uParsedData.h"
#include "uParserUtils.h"

#include <QStringList>

#include <exception>
#include <memory>

namespace ParserFields {

inline void Float(const QStringList& t, int i, TNullable<double>& f) {
    double v = 0;
    if (i < t.size() && TryParseFloat(t[i], v))
        f = v;
}
inline void Integer(const QStringList& t, int i, TNullable<int>& f) {
    int v = 0;
    if (i < t.size() && TryParseInteger(t[i], v))
        f = v;
}
inline void Char(const QStringList& t, int i, TNullable<QChar>& f) {
    QChar v;
    if (i < t.size() && TryParseChar(t[i], v))
        f = v;
}
inline void String(const QStringList& t, int i, TNullable<QString>& f) {
    QString v;
    if (i < t.size() && TryParseString(t[i], v))
        f = v;
}
inline void Time(const QStringList& t, int i, TNullable<TTime>& f) {
    TTime v = 0;
    if (i < t.size() && !t[i].isEmpty() && TryParseTimestamp(t[i], v))
        f = v;
}
inline void Date(const QStringList& t, int i, TNullable<TDate>& f) {
    TDate v = 0;
    if (i < t.size() && !t[i].isEmpty() && TryParseDatestamp(t[i], v))
        f = v;
}
inline void Latitude(const QStringList& t, int i, TNullable<double>& f) {
    double v = 0;
    if (i + 1 < t.size() && TryParseLatitude(t[i], t[i + 1], v))
        f = v;
}
inline void Longitude(const QStringList& t, int i, TNullable<double>& f) {
    double v = 0;
    if (i + 1 < t.size() && TryParseLongitude(t[i], t[i + 1], v))
        f = v;
}

inline void LogTo(const TLogProc& aLog, const QString& aMsg) {
    if (aLog)
        aLog(aMsg, TEngineLogLevel::llDetailed);
}

// Runs a version method; any failure is logged as "Error parsing <type>-sentence: <text>"
// and gives no object.
template <typename F>
std::unique_ptr<TParsedData> Guarded(const char* aType, const TLogProc& aLog, F&& aParse) {
    try {
        return aParse();
    } catch (const std::exception& e) {
        LogTo(aLog, QStringLiteral("Error parsing %1-sentence: %2")
                        .arg(QString::fromLatin1(aType), QString::fromUtf8(e.what())));
    }
    return nullptr;
}

} // namespace ParserFields
