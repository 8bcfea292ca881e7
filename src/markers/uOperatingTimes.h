#pragma once

// Operating-times schedules (JSON, one per lock, bridge or harbour) turned into the HTML of
// the info panels and into the translated JSON of the operating-times viewer, with the
// period in force on a date marked.
//
// Every text from the layer reaches the HTML escaped, in content and in attributes; only
// http, https and mailto links become anchors. A period whose date does not exist (29
// February outside a leap year, a day that is no number) is shown as not a valid date and the
// rest of the schedule is still converted; nothing here raises on layer data.

#include "uLanguageUtils.h"

#include <QDate>
#include <QString>

#include <optional>

class TTokenService;
class TTranslationService;

// The Dutch text shown for a period whose date does not exist; the language file translates it.
inline constexpr const char* cInvalidPeriodDate = "geen geldige datum";

struct TOperatingTimes {
    // "D [MONTH]" in the year of aRefDate; a month text that matches no month token counts as
    // January. Empty for a day that is no number or does not exist in that month and year.
    static std::optional<QDate> ParseDateFromText(const QString& aText, const QDate& aRefDate);

    enum class TPeriodState { psInactive, psActive, psInvalid };
    // "D [MONTH]" or "D [MONTH] - D [MONTH]", over the turn of the year too; an invalid
    // aRefDate means today.
    static TPeriodState PeriodState(const QString& aPeriod, const QDate& aRefDate);
    static bool IsActivePeriod(const QString& aPeriod, const QDate& aRefDate) {
        return PeriodState(aPeriod, aRefDate) == TPeriodState::psActive;
    }

    // The text HTML-escaped, with every http or https URL (trailing "!),.:;?]" left outside)
    // wrapped in an anchor.
    static QString WrapURLsInText(const QString& aText);
    // First letter a-z upper-cased for texts of more than two characters.
    static QString Capitalise(const QString& aText);
    // The text escaped for HTML content and double-quoted attributes.
    static QString Escape(const QString& aText);
    // True for http, https and mailto links: the only ones that become anchors.
    static bool IsSafeLink(const QString& aURL);

    // Empty for an empty or unparsable schedule or one that is not an object.
    static QString JSONToHTML(const QString& aJSON, TLanguage aLanguage, const TTokenService* aTokens,
                              const TTranslationService* aTranslations, const QDate& aRefDate);
    static QString JSONToTranslatedJSON(const QString& aJSON, TLanguage aLanguage,
                                        const TTokenService* aTokens,
                                        const TTranslationService* aTranslations, const QDate& aRefDate);
};
