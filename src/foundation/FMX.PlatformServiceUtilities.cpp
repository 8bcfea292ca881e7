/*
 * Pushes onto Qt's override cursor stack only when that is empty and otherwise replaces the top
 * entry; the arrow shape empties the stack, whoever pushed the entries.
 */
#include "FMX.PlatformServiceUtilities.h"

#include <QCursor>
#include <QGuiApplication>

void SetCursor(Qt::CursorShape aCursor) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (aCursor == Qt::ArrowCursor) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(aCursor));
    else
        QGuiApplication::setOverrideCursor(QCursor(aCursor));
}
