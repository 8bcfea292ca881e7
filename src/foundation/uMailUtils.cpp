#include "uMailUtils.h"

namespace {

bool AllowedChars(QStringView aPart) {
    for (QChar c : aPart) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        u == '+' || u == '-' || u == '.' || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

bool IsValidEMail(const QString& aValue) {
    const qsizetype at = aValue.indexOf(QLatin1Char('@'));
    if (at < 0 || aValue.contains(QLatin1String("..")) || aValue.contains(QLatin1String("@@")) ||
        aValue.contains(QLatin1String(".@")) || aValue.startsWith(QLatin1Char('.')) ||
        aValue.startsWith(QLatin1Char('@')))
        return false;
    const QStringView name = QStringView(aValue).left(at);
    const QStringView server = QStringView(aValue).mid(at + 1);
    // Short domains such as "b.io" are real: the server part needs a label before its first
    // dot and two characters after it, not a minimum length of its own.
    if (name.isEmpty() || server.isEmpty())
        return false;
    const qsizetype dot = server.indexOf(QLatin1Char('.'));
    if (dot < 1 || server.size() - dot - 1 < 2)
        return false;
    return AllowedChars(name) && AllowedChars(server);
}
