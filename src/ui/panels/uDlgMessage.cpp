/*
 * Keeps one message dialog for repeated use: Msg creates it when there is none, and OK only hides
 * it, so a later call finds it again. The callback waits in fOnClosed from the showing until OK
 * takes it out.
 */
#include "uDlgMessage.h"

#include "uHTMLText.h"
#include "uPalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A QPointer turns null by itself when the dialog is deleted, after which Msg creates a new one.
QPointer<TDlgMessage> gDlgMessage;
}

TDlgMessage::TDlgMessage(QWidget* aOwner) : TDialogCard(aOwner, 427, 228) {
    auto* card = new QVBoxLayout(rectBkGnd);
    card->setContentsMargins(12, 8, 12, 8);
    auto* top = new QHBoxLayout;
    Image1 = new QLabel(rectBkGnd);
    Image1->setVisible(false);
    lblTitle = new QLabel(rectBkGnd);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 20px;").arg(CssColor(TPalette::TitleText)));
    top->addWidget(Image1);
    top->addWidget(lblTitle, 1);
    card->addLayout(top);
    editBody = new THTMLText(rectBkGnd);
    editBody->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    // Leading in both directions: the text starts at the top left of its area.
    editBody->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    card->addWidget(editBody, 1);
    btnOK = AddCentredOKButton(rectBkGnd, card);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // Hidden first, with the callback moved into a local, so that a callback which calls Msg
        // finds the dialog closed and can store a callback of its own.
        hide();
        if (auto onClosed = std::move(fOnClosed))
            onClosed();
    });
}

void TDlgMessage::SetTitle(const QString& aValue) {
    lblTitle->setText(aValue);
}
void TDlgMessage::SetBody(const QString& aValue) {
    editBody->SetHTML(aValue);
}

TDlgMessage* TDlgMessage::Msg(const QString& aTitle, const QString& aBody, std::function<void()> aOnClosed) {
    if (!gDlgMessage)
        gDlgMessage = new TDlgMessage(nullptr);
    TDlgMessage* dialog = gDlgMessage;
    dialog->SetTitle(aTitle);
    dialog->SetBody(aBody);
    if (!dialog->isVisible()) {
        // Assigned even when empty, which drops a callback left from a showing that did not end
        // with OK.
        dialog->fOnClosed = std::move(aOnClosed);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
    dialog->raise();
    return dialog;
}

TDlgMessage* TDlgMessage::Instance() {
    return gDlgMessage;
}

void TDlgMessage::FreeInstance() {
    // Does nothing when there is no dialog; a callback still waiting is dropped without being run.
    delete gDlgMessage.data();
}
