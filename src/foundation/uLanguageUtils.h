#pragma once

// The program's user-interface languages, their codes and output format settings, and the
// multilingual texts ("NL=Sluis|EN=Lock") that layers, route services and panels carry.

#include "uFormatSettings.h"

#include <QString>

#include <array>

enum class TLanguage { lngNone, lngDutch, lngEnglish, lngGerman, lngFrench, lngDanish };

inline constexpr int cLanguageCount = 6;

// Dutch display names of the languages in enumeration order ("-", "Nederlands", …). Dutch is
// the design language: look the name up in the lexicon where it is shown.
extern const std::array<QString, cLanguageCount> cLanguage;

struct TLanguageHelper {
    // The language's output format settings; the empty record for lngNone.
    static const TFormatSettings& FormatSettings(TLanguage aLanguage);
    // Two-letter lower-case code: "nl", "en", "de", "fr", "da"; empty for lngNone.
    static QString AsISO(TLanguage aLanguage);
    // The first language whose AsISO equals aISO exactly; lngNone when none does.
    static TLanguage FromISO(const QString& aISO);
    // Upper-case code of the multilingual texts: "NL", "EN", "DE", "FR", "DK"; empty for lngNone.
    static QString ToCode(TLanguage aLanguage);
    // True when some "|"-separated part of aText starts with a language code and "=".
    static bool IsLocalizedString(const QString& aText);
    // The part of aFromString for aLanguage, or aFromString itself when it has none.
    static QString GetFromString(const QString& aFromString, TLanguage aLanguage);
    // aToString with the part of aLanguage set to aValue (removed when aValue is empty).
    static QString SetToString(const QString& aToString, const QString& aValue, TLanguage aLanguage);
};

QString ToString(TLanguage aLanguage); // the Dutch display name, as cLanguage

// Output format settings of the languages, made on first use and never changed. The settings
// of the shared-format unit with the same names are the same locales.
namespace uLanguageUtils {
const TFormatSettings& FormatSettings(); // the locale the program runs under
const TFormatSettings& FS_Output_NL();   // nl-NL
const TFormatSettings& FS_Output_EN();   // en-US
const TFormatSettings& FS_Output_DE();   // de-DE
const TFormatSettings& FS_Output_FR();   // fr-FR
const TFormatSettings& FS_Output_DK();   // da-DK
} // namespace uLanguageUtils
