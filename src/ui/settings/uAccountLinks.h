#pragma once

// The web pages the account page and the first-run wizard link to, and the texts they share.

#include <QString>

class QWidget;

// The password-reset page of the account web site.
inline const QString cAccountForgotPasswordURL = QStringLiteral("https://account.zevro.com/forgot-password");
// The frequently-asked-questions page of the maker's web site.
inline const QString cQuillmereFAQURL = QStringLiteral("https://www.quillmere.nl/faq/");

// "We konden geen nieuwe account voor je maken." with, after a line break, the link to the FAQ.
QString AccountCreateFailureText();
// The text shown when a call to the account service could not be made.
QString AccountNoConnectionText();
// The "Wachtwoord vergeten?" link to the password-reset page, in a holder of its own on aParent.
QWidget* MakeForgotPasswordLink(QWidget* aParent);
