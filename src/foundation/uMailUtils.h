#pragma once

#include <QString>

// A plausibility check of an e-mail address as typed by the user: a name, "@" and a server
// part with a dot that has at least two characters after it; letters A-Z, digits and
// "+-._" only; no "..", "@@", ".@", and no leading "." or "@".
bool IsValidEMail(const QString& aValue);
