#pragma once

// The base of the program's dialogs: a card with a title row (icon, title, close cross), a
// white body area for the descendants' controls and a bottom row with the OK button.
//
// Dialogs never run a nested event loop. ShowAsync opens the dialog window-modal over its
// owner (application-modal without one) and returns at once; the flow continues in the
// callback, which receives the modal result once, when the dialog closes, and then the
// dialog frees itself. A dialog freed with its owner before it closed calls nothing.

#include "uDialogTypes.h"
#include <QDialog>

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

using TModalResultProc = std::function<void(TModalResult)>;

// The card look shared by the dialogs that are plain forms and those based on TDlgCustom.
class TDialogCard : public QDialog {
public:
    explicit TDialogCard(QWidget* aOwner, int aClientWidth, int aClientHeight);

    // The result the dialog closes with; Done closes it.
    TModalResult ModalResult() const { return fModalResult; }
    void Done(TModalResult aResult);
    // Binds a button to a modal result: a click closes the dialog with it.
    void SetButtonResult(QAbstractButton* aButton, TModalResult aResult);

    // Opens the dialog without waiting; aOnResult runs once when it closes, then the dialog
    // is freed (later, in the event loop).
    void ShowAsync(TModalResultProc aOnResult);

    // The controls that Tab visits after InitTabNavigation, in the order it visits them:
    // grouped by parent (in the order the parents first appear), numbered within each.
    std::vector<QWidget*> TabOrderControls() const;

    QFrame* rectBkGnd = nullptr; // the visible card

protected:
    // Fills the dialog each time it is shown.
    virtual void Display() {}
    void showEvent(QShowEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    bool focusNextPrevChild(bool aNext) override;

private:
    TModalResult fModalResult = TModalResult::mrNone;
    TModalResultProc fOnResult;
    bool fReported = false;
};

class TDlgCustom : public TDialogCard {
public:
    explicit TDlgCustom(QWidget* aOwner, int aClientWidth = 540, int aClientHeight = 364);

    // Gives the dialog a keyboard tab order that follows aControls: every other descendant of
    // aOwner loses its tab stop; the listed controls are numbered 0, 1, 2 … per parent in
    // list order (a null entry is skipped and takes no number). The number is kept in the
    // widget's "TabOrder" property, which Tab and Shift+Tab follow in dialogs of this kind.
    static void InitTabNavigation(QWidget* aOwner, std::initializer_list<QWidget*> aControls);

    QLabel* lblTitle = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* layoutTitle = nullptr;
    QWidget* layoutClose = nullptr;
    QToolButton* btnClose = nullptr;
    QWidget* layoutMain = nullptr;
    QFrame* rectBackground = nullptr; // descendants put their controls here
    QVBoxLayout* rectBackgroundLayout = nullptr;
    QWidget* layoutBottom = nullptr;
    QHBoxLayout* layoutBottomLayout = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    void Display() override;
};

// Button looks of the program's style sheet ("pro_btnroundrect", "_green", "_red", "_white").
void SetButtonStyle(QAbstractButton* aButton, const QString& aStyleName);

// The cards' OK button: the default button in the round style, centred in a row of its own
// added at the end of aCard.
QPushButton* AddCentredOKButton(QWidget* aParent, QBoxLayout* aCard);
