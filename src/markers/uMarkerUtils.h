#pragma once

// What the user sees of a marker's data: per property key a caption in the current language,
// a short caption, the unit its value is formatted in and an icon glyph (TFieldDef, the one
// catalogue FieldDefs()); the formatted value and the labelled field; the descriptions of a
// marker built from a list of its fields; the Dutch names of bridge and lock types and of the
// provinces of the harbour data.
//
// Contract:
// - Main thread only: the catalogue is made once, translated by UpdateLanguage and read by UI code.
// - Descriptions are rich text: every caption and value in them is HTML-escaped, so a tag in
//   a layer file shows as text; only the separators ("<tab=\"16\">", "<br>") are markup.
// - Nothing raises: absent markers give empty texts, unreadable numbers the lexicon's "[fout]".

#include "uMarkerCaptions.h"
#include "uMarkerFields.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

class TECShape;

// Unit words by TUnit up to uEuro (uBool has none); never translated.
QString UnitWord(TUnit aUnit);
// The link prefixes "http://", "https://", "mailto:".
const QStringList& URIlist();

class TFieldDef {
public:
    TFieldDef(const QString& aFieldName, const QString& aIconStr, TUnit aUnit)
        : fFieldName(aFieldName), fIconStr(aIconStr), fUnit(aUnit) {}

    const QString& FieldName() const { return fFieldName; }
    const QString& Caption() const { return fCaption; }
    // The caption when the short caption is empty.
    QString ShortCaption() const { return fShortCaption.isEmpty() ? fCaption : fShortCaption; }
    const QString& IconStr() const { return fIconStr; }
    TUnit FldUnit() const { return fUnit; }
    bool IsBool() const { return fUnit == TUnit::uBool; }
    bool IsEmail() const { return fFieldName.toUpper().contains(QLatin1String("EMAIL")); }
    bool IsWeb() const;

    // aValue with "mailto:" / "http://" in front unless it holds a prefix (letter case counts).
    static QString AsEMail(const QString& aValue);
    static QString AsURL(const QString& aValue);

    void SetCaptions(const QString& aCaption, const QString& aShortCaption) {
        fCaption = aCaption;
        fShortCaption = aShortCaption;
    }

private:
    QString fFieldName; // the marker property key, case-sensitive
    QString fCaption, fShortCaption;
    QString fIconStr;
    TUnit fUnit;
};

class TFieldDefs {
public:
    TFieldDefs(); // one definition per catalogue key; captions empty until UpdateLanguage
    TFieldDefs(const TFieldDefs&) = delete;
    TFieldDefs& operator=(const TFieldDefs&) = delete;

    // Every caption in the current language of the marker lexicon.
    void UpdateLanguage();

    int Count() const { return static_cast<int>(fDefs.size()); }
    const TFieldDef* Item(int aIndex) const { return fDefs[static_cast<std::size_t>(aIndex)].get(); }
    const TFieldDef* FieldDefByName(TPOIField aField) const;
    const TFieldDef* FieldDefByName(const QString& aKey) const; // exact key
    QString CaptionByField(const QString& aFieldName, bool UseShortCaption) const;
    static QString CaptionByField(const TFieldDef* aFieldDef, bool UseShortCaption);
    // "caption: formatted value" of one property of the shape; the raw value for a key without
    // a definition; empty without a shape.
    QString LabeledField(const TECShape* aShape, const QString& aField, bool UseShortCaption) const;
    // The icon glyphs of the yes-fields among aFields, separated by blanks.
    QString IconStr(const TECShape* aMarker, std::span<const TPOIField> aFields) const;

private:
    std::vector<std::unique_ptr<TFieldDef>> fDefs;
};

// The process-wide catalogue, made on first use.
TFieldDefs& FieldDefs();

// A value as the user sees it in its unit: "-" when empty; metres "4,50 mtr", counts "12 stuks",
// euros "€ 12,50" (Dutch number format whatever the language); "[fout]" for a number that does
// not read; yes/no "Ja", "Nee" or "-".
QString FormattedValue(const QString& aValue, TUnit aUnit);

// The marker's fields as items "short caption: value", skipping empty ones. With aUseTabs each
// item stands behind a tab stop on its own line, ending with a line break; else the items
// follow each other between " ● ". aL becomes the length of the longest item.
QString MarkerDescription(const TECShape* aMarker, std::span<const TPOIField> aFields, int& aL,
                          bool aUseTabs);
QString MarkerDescription(const TECShape* aMarker, const QStringList& aFields, int& aL, bool aUseTabs);
// The status-bar description of a lock, bridge or harbour; empty for other markers.
QString MarkerShortDescription(const TECShape* aMarker);

QString BridgeTypeAsString(int aValue);
QString LockTypeAsString(int aValue);
QString LockTypeAsString(const QString& aValue); // not an integer: "Sluis"
// The province code 1..12 of the text, else 0 ("Onbekend").
int ORVENDProv2TProvincie(const QString& aProvincie);
QString ORVENDProv2Provincie(const QString& aProvincie);
QString ProvincieStr(int aCode);
