#pragma once

// Writing and reading the values of a style properties string ("Key=value;…") and of a
// style text block ("Key=value" lines). Numbers are formatted and parsed with fixed rules
// ("." as decimal separator), never through the process-wide number format, so a text form
// never changes how the rest of the program prints numbers.

#include "uParseRecord.h"

#include <QHash>
#include <QString>

#include <cstdint>

using TAlphaColor = std::uint32_t;

// A free text in a properties string: ";" becomes "#59#" and a "#" before a digit "#35#",
// so every text survives the separator and reads back as it was.
QString EncodePropertyText(const QString& aText);
QString DecodePropertyText(const QString& aText);

// Appends the pairs of one class; a value equal to its neutral value is not written.
class TPropertiesWriter {
public:
    explicit TPropertiesWriter(const QString& aStart) { fRecord.Text = aStart; }
    void Int(const char* aKey, std::int64_t aValue, std::int64_t aNeutral);
    // "1" for true; where true is neutral, "0" for false.
    void Bool(const char* aKey, bool aValue, bool aNeutral);
    void Color(const char* aKey, TAlphaColor aValue, TAlphaColor aNeutral);
    void Real(const char* aKey, double aValue, double aNeutral);
    void Text(const char* aKey, const QString& aValue); // when not empty
    const QString& Result() const { return fRecord.Text; }

private:
    void Set(const char* aKey, const QString& aValue);
    TParseRecord fRecord;
};

// Reads the pairs; a missing, unreadable or out-of-range value gives the neutral value.
class TPropertiesReader {
public:
    explicit TPropertiesReader(const QString& aText) { fRecord.Text = aText; }
    std::int64_t Int(const char* aKey, std::int64_t aNeutral, std::int64_t aMin, std::int64_t aMax) const;
    std::uint8_t Byte(const char* aKey, std::uint8_t aNeutral) const {
        return static_cast<std::uint8_t>(Int(aKey, aNeutral, 0, 255));
    }
    bool Bool(const char* aKey, bool aNeutral) const;
    TAlphaColor Color(const char* aKey, TAlphaColor aNeutral) const;
    double Real(const char* aKey, double aNeutral) const;
    QString Text(const char* aKey) const;
    template <typename E> E Enum(const char* aKey, E aNeutral, std::int32_t aMax) const {
        return static_cast<E>(Int(aKey, static_cast<std::int64_t>(aNeutral), 0, aMax));
    }

private:
    QString Raw(const char* aKey) const;
    TParseRecord fRecord;
};

// The "Key=value" lines of a style block: the value of a key is everything after the first
// "=" of the first line whose part before it equals the key, letter case ignored.
class TTextBlockReader {
public:
    explicit TTextBlockReader(const QString& aText);
    std::int64_t Int(const char* aKey, std::int64_t aDefault, std::int64_t aMin, std::int64_t aMax) const;
    std::uint8_t Byte(const char* aKey, std::uint8_t aDefault) const {
        return static_cast<std::uint8_t>(Int(aKey, aDefault, 0, 255));
    }
    // "True"/"False" in any case, or a number (0 false, else true); else the default.
    bool Bool(const char* aKey, bool aDefault) const;
    TAlphaColor Color(const char* aKey, TAlphaColor aDefault) const;
    QString Text(const char* aKey) const;
    template <typename E> E Enum(const char* aKey, E aDefault, std::int32_t aMax) const {
        return static_cast<E>(Int(aKey, static_cast<std::int64_t>(aDefault), 0, aMax));
    }

private:
    QHash<QString, QString> fValues; // lower-cased key, first line wins
};

// Builds a style block: every line, the last included, ends in CR LF.
class TTextBlockWriter {
public:
    void Line(const QString& aLine) { fText += aLine + QStringLiteral("\r\n"); }
    void Int(const char* aKey, std::int64_t aValue);
    void Bool(const char* aKey, bool aValue);
    void Color(const char* aKey, TAlphaColor aValue);
    void Text(const char* aKey, const QString& aValue);
    const QString& Result() const { return fText; }

private:
    QString fText;
};
