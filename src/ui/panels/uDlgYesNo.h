#pragma once

// The yes/no question. OK stands for "Ja"; "Nee" and the close cross give Cancel, which every
// caller treats as a refusal.

#include "uDlgCustom.h"

class QLabel;
class QPushButton;

class TDlgConfirm : public TDlgCustom {
public:
    explicit TDlgConfirm(QWidget* aOwner);

    void SetTitle(const QString& aValue) { fTitle = aValue; }
    void SetBody(const QString& aValue) { fBody = aValue; }

    // Opens the question over aOwner and returns the dialog at once; aOnResult gets mrOk or
    // mrCancel when the user answered. The dialog frees itself afterwards.
    static TDlgConfirm* Confirm(QWidget* aOwner, const QString& aTitle, const QString& aText,
                                TModalResultProc aOnResult);
    // The dialog while it is open, else null.
    static TDlgConfirm* Current();

    QPushButton* btnCancel = nullptr;
    QLabel* lblBody = nullptr;

protected:
    void Display() override;

private:
    QString fBody, fTitle;
};
