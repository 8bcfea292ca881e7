#pragma once

// The catalogue of displayable marker property keys: per key its unit, the glyph of the panels'
// icon font (mostly none), and the Dutch caption and short caption that are the lookup texts
// of the marker lexicon. TCaptions is the key → caption table built from it.

#include <QHash>
#include <QString>

#include <cstdint>
#include <span>

enum class TUnit : std::uint8_t { uNone, uMeter, uCount, uDays, uKG, uEuro, uBool };

// One row of the catalogue.
struct TFieldRow {
    const char16_t* Key;
    TUnit Unit;
    const char16_t* Icon;
    const char16_t* Caption;
    const char16_t* ShortCaption;
};

// Every displayable key once, in the order the definitions are made.
std::span<const TFieldRow> FieldRows();

struct TCaptionInfo {
    QString Caption;
    QString ShortCaption; // empty for most keys
};

// The Dutch caption table; keys compared case-sensitively.
class TCaptions {
public:
    TCaptions();
    // Both texts empty for a key without a row.
    TCaptionInfo GetCaptionInfo(const QString& aKey) const { return FCaptions.value(aKey); }
    QString GetCaption(const QString& aKey) const { return GetCaptionInfo(aKey).Caption; }
    QString GetShortCaption(const QString& aKey) const { return GetCaptionInfo(aKey).ShortCaption; }
    int Count() const { return static_cast<int>(FCaptions.size()); }

private:
    QHash<QString, TCaptionInfo> FCaptions;
};
