/*
 * Looks up the text for a numeric result code in a fixed table of Dutch messages and passes the
 * match through InlineText before returning it. Codes are grouped by tens, one group per kind of
 * fetch, with 1 to 3 for the run as a whole. A code that has no row yields an empty string, so a
 * new code stays without a text until a row is added here.
 */
#include "uUpdateMessages.h"

#include "uDM_Language.h"

#include <utility>

namespace {

struct TMessageRow {
    std::int32_t Code;
    const char* Dutch;
};

// Codes must stay unique, because the search stops at the first match; the order of the rows has
// no other effect. The count is not filled in here: code 13 comes back with its %d still in place,
// while 12 is the separate singular text without a placeholder.
constexpr TMessageRow cMessages[] = {
    {1, "Zoeken naar updates..."},
    {2, "Update afgebroken..."},
    {3, "Updates gecontroleerd."},
    {10, "Laatste tips ophalen..."},
    {11, "Geen nieuwe tips gevonden."},
    {12, "Er is 1 nieuwe tip."},
    {13, "Er zijn %d nieuwe tips."},
    {14, "Fout tijdens ophalen van de tips. Probeer het later nog eens."},
    {20, "Laatste nieuws ophalen..."},
    {21, "Geen nieuw nieuws gevonden."},
    {22, "Er is 1 nieuw nieuwsbericht ontvangen."},
    {23, "Er zijn %d nieuwe nieuwsberichten ontvangen."},
    {24, "Fout tijdens ophalen van het nieuws. Probeer het later nog eens."},
    {30, "Laatste app update informatie ophalen..."},
    {31, "Er is een nieuwe update beschikbaar!"},
    {32, "De app is up-to-date."},
    {33, "Fout tijdens ophalen van applicatie update info. Probeer het later nog eens."},
    {40, "Laatste datasets ophalen..."},
    {41, "De datasets zijn up-to-date."},
    {42, "De datasets zijn up-to-date."},
    {43, "Klaar. Er zijn %d datasets opgehaald."},
    {44, "Fout tijdens ophalen van datasets. Probeer het later nog eens."},
    {50, "Laatste scheepvaartberichten worden opgehaald..."},
    {51, "De scheepvaartberichten zijn opgehaald."},
    {52, "De scheepvaartberichten konden niet worden verwerkt. Probeer het later opnieuw."},
    {53, "De scheepvaartberichten konden niet worden opgehaald. Probeer het later nog eens."},
    {54, "De scheepvaartberichten konden niet worden verwerkt. Probeer het later opnieuw."},
    {55, "De scheepvaartberichten konden niet worden verwerkt. Probeer het later opnieuw."},
    {60, "Laatste tile server informatie ophalen..."},
    {61, "De tile servers zijn up-to-date."},
    {62, "Er is 1 nieuwe tile server beschikbaar."},
    {63, "Er zijn %d nieuwe tile servers beschikbaar."},
    {64, "Fout tijdens ophalen van tile server informatie. Probeer het later nog eens."},
};

} // namespace

QString TUpdateMessages::Text(std::int32_t aCode) {
    for (const TMessageRow& row : cMessages)
        if (row.Code == aCode)
            return InlineText(QString::fromUtf8(row.Dutch));
    return QString();
}
