#pragma once

// Keeps a dialog centred on the main window: at its first show and whenever its size changes
// (a news item with a larger picture), the dialog's top becomes (window height minus dialog
// height) / 2 and its left (window width minus dialog width) / 2, in whole pixels, both taken
// from the window's top-left corner. Main thread only.

#include <QObject>
#include <QPointer>

class QWidget;

// The top-left corner (global coordinates) at which aDialog lies centred on aWindow.
QPoint CentredOn(const QWidget* aWindow, const QWidget* aDialog);

class TCentreOnWindow : public QObject {
public:
    // Lives as long as aDialog; aWindow may go first.
    TCentreOnWindow(QWidget* aDialog, QWidget* aWindow);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    void Centre();
    QWidget* fDialog;
    QPointer<QWidget> fWindow;
};
