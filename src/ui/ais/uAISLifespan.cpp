/*
 * Maps a target's remaining lifespan to colours and a hint, and its last message time to local
 * text. Both functions keep no state and work from their arguments alone, apart from the current
 * language for the hint.
 */
#include "uAISLifespan.h"

#include "uDM_Language.h"
#include "uPalette.h"
#include "uSharedUtils.h"

TAISLifespanState AISLifespanState(std::int32_t aLifespan) {
    TAISLifespanState state;
    if (aLifespan >= 6) {
        state.BarColor = TPalette::OkGreen;
        state.BarHint = InlineText(QStringLiteral("Schip laatste minuten gezien"));
        state.TextColor = TPalette::CaptionText;
    } else if (aLifespan >= 3) {
        state.BarColor = TPalette::WarningOrange;
        state.BarHint = InlineText(QStringLiteral("Schip laatste 6 minuten niet gezien"));
        state.TextColor = state.BarColor;
    } else {
        // Also takes zero and negative values, and is the one branch that sets Ending.
        state.BarColor = TPalette::ErrorRed;
        state.BarHint = InlineText(
            QStringLiteral("Schip laatste 8 minuten niet gezien. Binnenkort niet meer op de kaart te zien."));
        state.TextColor = state.BarColor;
        state.Ending = true;
    }
    return state;
}

QString AISLastSeenText(TDateTime aDateTimeUTC, TLanguage aLanguage) {
    // A TDateTime carries no zone, so the value is first marked as UTC; 12:00 then becomes 14:00
    // where local time is two hours ahead.
    const TDateTime local = DateTimeFromQt(DateTimeToQt(aDateTimeUTC, Qt::UTC).toLocalTime());
    return GetDateTimeStr(local, TLanguageHelper::AsISO(aLanguage), false);
}
