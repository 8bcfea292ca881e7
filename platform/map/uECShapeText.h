#pragma once

// The pieces of the one-line text forms of shapes (the marker text form and the shape file):
// a line is key "=" value ";" entries; free texts carry ";", "=", CR and LF as "#" + decimal
// code + "#" (only those four codes are read back, so a property text's own codes pass
// through untouched); reals use "." whatever the locale; Booleans are "true"/"false", read in
// any case; colours "#RRGGBB" or, with their alpha, "#AARRGGBB".

#include <QString>
#include <QStringList>

#include <cstdint>

QString EncodeShapeText(const QString& aText);
QString DecodeShapeText(QString aText);
QString ShapeTextReal(double aValue);
QString ShapeTextBool(bool aValue);
QString ShapeTextColour(std::uint32_t aArgb, bool aWithAlpha = false);

// The entries of one line, keys in lower case; a key written twice keeps its last value.
// Values that do not read as their type give the default.
class TECTextEntries {
public:
    explicit TECTextEntries(const QString& aLine);
    bool Has(const char* aKey) const { return fKeys.contains(QLatin1String(aKey)); }
    QString Text(const char* aKey, const QString& aDefault = {}) const;
    double Real(const char* aKey, double aDefault) const;
    int Int(const char* aKey, int aDefault) const;
    bool Bool(const char* aKey, bool aDefault) const;
    std::uint32_t Colour(const char* aKey, std::uint32_t aDefault) const;

private:
    QStringList fKeys, fValues;
};
