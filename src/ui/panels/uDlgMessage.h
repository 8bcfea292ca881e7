#pragma once

// The message dialog: a title and an HTML body with an OK button. One dialog serves the whole
// run; every Msg call sets its texts and shows it again. The texts are shown as given
// (callers pass translated texts).

#include "uDlgCustom.h"

class QLabel;
class QPushButton;
class THTMLText;

class TDlgMessage : public TDialogCard {
public:
    explicit TDlgMessage(QWidget* aOwner = nullptr);

    void SetTitle(const QString& aValue);
    void SetBody(const QString& aValue);

    // Shows the single message dialog; aOnClosed runs when the user pressed OK. A call while
    // it is open replaces its texts and keeps the first caller's callback.
    static TDlgMessage* Msg(const QString& aTitle, const QString& aBody,
                            std::function<void()> aOnClosed = nullptr);
    // The dialog of the run, or null before the first Msg (and after FreeInstance).
    static TDlgMessage* Instance();
    static void FreeInstance();

    QLabel* lblTitle = nullptr;
    THTMLText* editBody = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* btnOK = nullptr;

private:
    std::function<void()> fOnClosed;
};
