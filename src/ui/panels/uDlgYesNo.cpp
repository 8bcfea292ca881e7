/*
 * Puts a title and a text before the user with two buttons and passes the chosen result to the
 * caller's callback. Confirm builds the dialog, stores both strings, records the dialog for
 * Current and shows it without waiting; Display copies the strings to the labels.
 */
#include "uDlgYesNo.h"

#include "uDM_Language.h"
#include "uPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Turns null by itself when the dialog is deleted, so Current needs no clean-up call.
QPointer<TDlgConfirm> gDlgConfirm;
}

TDlgConfirm::TDlgConfirm(QWidget* aOwner) : TDlgCustom(aOwner, 332, 212) {
    lblBody = new QLabel(rectBackground);
    lblBody->setTextFormat(Qt::PlainText);
    lblBody->setWordWrap(true);
    lblBody->setAlignment(Qt::AlignCenter);
    lblBody->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(CssColor(TPalette::TitleText)));
    lblBody->setContentsMargins(16, 16, 16, 16);
    rectBackgroundLayout->addWidget(lblBody);

    SetButtonStyle(btnOK, QStringLiteral("pro_btnroundrect_green"));
    btnCancel = new QPushButton(layoutBottom);
    SetButtonStyle(btnCancel, QStringLiteral("pro_btnroundrect_red"));
    // "Ja" and "Nee" side by side in the middle of the bottom row.
    layoutBottomLayout->insertWidget(2, btnCancel);
    SetButtonResult(btnCancel, TModalResult::mrCancel);
}

void TDlgConfirm::Display() {
    TDlgCustom::Display();
    btnOK->setText(InlineText(QStringLiteral("Ja")));
    btnCancel->setText(InlineText(QStringLiteral("Nee")));
    lblTitle->setText(fTitle);
    lblBody->setText(fBody);
}

TDlgConfirm* TDlgConfirm::Confirm(QWidget* aOwner, const QString& aTitle, const QString& aText,
                                  TModalResultProc aOnResult) {
    auto* dialog = new TDlgConfirm(aOwner);
    // The setters just fill fTitle and fBody, so they must run before Display reads them; a later
    // call leaves the labels unchanged until Display runs again.
    dialog->SetTitle(aTitle);
    dialog->SetBody(aText);
    gDlgConfirm = dialog;
    dialog->ShowAsync(std::move(aOnResult));
    return dialog;
}

TDlgConfirm* TDlgConfirm::Current() {
    return gDlgConfirm;
}
