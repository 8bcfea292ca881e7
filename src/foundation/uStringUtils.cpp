/*
 * Shortens texts for display and copies text to the clipboard.
 */
#include "uStringUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QThread>

QString TrimLimit(const QString& aString, int aLength) {
    // Negative limits count as 0.
    if (aLength < 0)
        aLength = 0;
    if (aString.size() <= aLength)
        return aString;
    // The mark comes on top of the limit: "abcdef" cut to 3 gives "abc ...", seven characters.
    return aString.left(aLength) + QStringLiteral(" ...");
}

bool StringCopyToClipboard(const QString& aText) {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(aText);
    return true;
}
