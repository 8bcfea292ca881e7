/*
 * Builds the account texts and the password link, passing each Dutch phrase through InlineText and
 * adding the markup and addresses outside the looked-up text.
 */
#include "uAccountLinks.h"

#include "uDM_Language.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// The result is HTML, so the widget showing it must render rich text. The last phrase begins with
// a space that separates it from the link.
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

// The holder is only parented to aParent; the caller still places it in a layout.
QWidget* MakeForgotPasswordLink(QWidget* aParent) {
    auto* holder = new QWidget(aParent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    auto* forgot = new QLabel(holder);
    forgot->setTextFormat(Qt::RichText);
    forgot->setOpenExternalLinks(true);
    forgot->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                        .arg(cAccountForgotPasswordURL, InlineText(QStringLiteral("Wachtwoord vergeten?"))));
    column->addWidget(forgot);
    return holder;
}
