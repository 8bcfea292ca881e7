#pragma once

// The pieces of the one-line text forms of shapes (the marker text form and the shape file):
// a line is key "=" value ";" entries; free texts carry ";", "=", CR and LF as "#" + decimal
// code + "#" (only those four codes are read back, so a property text's own codes pass
// through untouched); reals use "." whatever the locale; Booleans are "true"/"false", read in
// any case; colours "#RRGGBB" or, with their alpha, "#AARRGGBB".

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

QString EncodeShapeText(const QString& aText);
QString DecodeShapeText(QString aText);
QString ShapeTextReal(double aValue);
QString ShapeTextBool(bool aValue);
QString ShapeTextColour(std::uint32_t aArgb, bool aWithAlpha = false);

// The entries of one line; keys match in any case, a key written twice keeps its last value.
// Values that do not read as their type (and reals that are not finite) give the default.
// The entries are views into aLine, which must outlive them: reading a large marker text then
// allocates only for the texts kept.
class TECTextEntries {
public:
    explicit TECTextEntries(const QString& aLine);
    bool Has(const char* aKey) const { return Find(aKey) != nullptr; }
    // Whether the line is of the form throughout: every entry a key (letters, digits, ".", "-"
    // or "_"), "=" and a value, each one ended by ";", the last one too. Reading skips what is
    // not, so a line cut off in its middle reads as well as a whole one: this tells them apart.
    bool IsWhole() const;
    QString Text(const char* aKey, const QString& aDefault = {}) const;
    double Real(const char* aKey, double aDefault) const;
    int Int(const char* aKey, int aDefault) const;
    bool Bool(const char* aKey, bool aDefault) const;
    std::uint32_t Colour(const char* aKey, std::uint32_t aDefault) const;

private:
    // Some 40 keys are looked up per line: chained by length and first letter, the latest
    // entry of a key first, so a lookup compares one or two keys instead of every one.
    struct TEntry {
        QStringView Key, Value;
        int Next; // the previous entry of the same bucket, -1 at the end
    };
    static std::size_t Bucket(qsizetype aLength, char16_t aFirst) {
        return (static_cast<std::size_t>(aLength) * 31u + aFirst) & 63u;
    }
    const QStringView* Find(const char* aKey) const;
    QStringView fLine;
    std::vector<TEntry> fEntries;
    std::array<int, 64> fFirst;
};
