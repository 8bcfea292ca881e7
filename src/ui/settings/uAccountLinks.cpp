#include "uAccountLinks.h"

#include "uDM_Language.h"

QString AccountCreateFailureText() {
    return InlineText(QStringLiteral("We konden geen nieuwe account voor je maken.")) +
           QStringLiteral("<br>") +
           QStringLiteral("<a href=\"%1\">%2</a>%3")
               .arg(cQuillmereFAQURL, InlineText(QStringLiteral("Check de FAQ")),
                    InlineText(QStringLiteral(" of neem contact met ons op.")));
}

QString AccountNoConnectionText() {
    return InlineText(QStringLiteral(
        "Geen verbinding met de server. Controleer de internetverbinding en probeer het opnieuw."));
}
