/*
 * Puts text on the clipboard after checking that the running application has a GUI.
 */
#include "uFMX.ClipboardUtils.h"

#include <QClipboard>
#include <QGuiApplication>

void CopyToClipboard(const QString& aText) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(aText);
}
