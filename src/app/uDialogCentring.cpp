#include "uDialogCentring.h"

#include <QEvent>
#include <QWidget>

QPoint CentredOn(const QWidget* aWindow, const QWidget* aDialog) {
    if (!aWindow || !aDialog)
        return {};
    const QRect window = aWindow->frameGeometry();
    const QSize dialog = aDialog->frameGeometry().size();
    return {window.left() + (window.width() - dialog.width()) / 2,
            window.top() + (window.height() - dialog.height()) / 2};
}

TCentreOnWindow::TCentreOnWindow(QWidget* aDialog, QWidget* aWindow)
    : QObject(aDialog), fDialog(aDialog), fWindow(aWindow) {
    aDialog->installEventFilter(this);
}

bool TCentreOnWindow::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == fDialog && (aEvent->type() == QEvent::Show || aEvent->type() == QEvent::Resize))
        Centre();
    return QObject::eventFilter(aWatched, aEvent);
}

void TCentreOnWindow::Centre() {
    if (!fWindow)
        return;
    // A dialog inside the window (a child) is placed in the window's coordinates.
    QPoint at = CentredOn(fWindow, fDialog);
    if (!fDialog->isWindow() && fDialog->parentWidget())
        at = fDialog->parentWidget()->mapFromGlobal(at);
    if (fDialog->pos() != at)
        fDialog->move(at);
}
