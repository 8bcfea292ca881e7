/*
 * Reports a message in a dialog of its own: NotifyUser creates a new one for each call, fills it
 * and hands the callback to ShowAsync. The constructor only lays out the parts, so title, picture
 * and text are blank until Fill has run. Fill turns the log level into a title and an index for
 * StateImage.
 */
#include "uDlgNotify.h"

#include "uDM_Language.h"
#include "uHTMLText.h"
#include "uPalette.h"
#include "uPanelImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TDlgNotify::TDlgNotify(QWidget* aOwner) : TDialogCard(aOwner, 408, 200) {
    auto* card = new QVBoxLayout(rectBkGnd);
    // No margin at the top and sides, so that the coloured band reaches the edges of the card.
    card->setContentsMargins(0, 0, 0, 8);
    rectTop = new QWidget(rectBkGnd);
    rectTop->setObjectName(QStringLiteral("rectTop"));
    // Has Qt paint the style sheet's background on a plain QWidget; the #rectTop selector keeps
    // the fill and the rounding off the labels inside.
    rectTop->setAttribute(Qt::WA_StyledBackground);
    rectTop->setStyleSheet(
        QStringLiteral(
            "#rectTop { background: %1; border-top-left-radius: 8px; border-top-right-radius: 8px; }")
            .arg(CssColor(TPalette::NotifyTopFill)));
    rectTop->setFixedHeight(48);
    auto* top = new QHBoxLayout(rectTop);
    top->setContentsMargins(12, 4, 12, 4);
    glyphState = new QLabel(rectTop);
    glyphState->setFixedSize(32, 32);
    lblTitle = new QLabel(rectTop);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setStyleSheet(QStringLiteral("color: %1; font-size: 18px;").arg(CssColor(TPalette::TitleText)));
    top->addWidget(glyphState);
    top->addWidget(lblTitle, 1);
    card->addWidget(rectTop);
    textBody = new THTMLText(rectBkGnd);
    textBody->setContentsMargins(12, 8, 12, 8);
    textBody->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    card->addWidget(textBody, 1);
    btnOK = AddCentredOKButton(rectBkGnd, card);
    SetButtonResult(btnOK, TModalResult::mrOk);
}

void TDlgNotify::Fill(const QString& aMsg, TLogLevel aLevel) {
    // Without the language module the titles are English: this dialog also reports errors
    // that happen before it exists or after it is gone.
    const bool haveLanguage = DM_Language != nullptr;
    switch (aLevel) {
    case TLogLevel::llInfo:
        // With -1 the label is hidden and its pixmap cleared below, so a dialog that is filled
        // again does not keep the picture of an earlier level.
        glyphStateIndex = -1;
        lblTitle->setText(haveLanguage ? InlineText(QStringLiteral("Informatie"))
                                       : QStringLiteral("Information"));
        break;
    case TLogLevel::llWarning:
        glyphStateIndex = 1;
        lblTitle->setText(haveLanguage ? InlineText(QStringLiteral("Waarschuwing"))
                                       : QStringLiteral("Warning"));
        break;
    case TLogLevel::llError:
        glyphStateIndex = 2;
        lblTitle->setText(haveLanguage ? InlineText(QStringLiteral("Fout situatie"))
                                       : QStringLiteral("Error"));
        break;
    // Other levels show no picture and leave the title as it was, which is empty in a new dialog.
    default:
        glyphStateIndex = -1;
        break;
    }
    glyphState->setVisible(glyphStateIndex >= 0);
    glyphState->setPixmap(glyphStateIndex >= 0 ? StateImage(glyphStateIndex) : QPixmap());
    textBody->SetHTML(aMsg);
}

TDlgNotify* TDlgNotify::NotifyUser(const QString& aMsg, TLogLevel aLevel, std::function<void()> aOnClosed) {
    auto* dialog = new TDlgNotify(nullptr);
    dialog->Fill(aMsg, aLevel);
    // The modal result is ignored, so aOnClosed can't tell how the dialog was closed; an empty
    // function is skipped.
    dialog->ShowAsync([onClosed = std::move(aOnClosed)](TModalResult) {
        if (onClosed)
            onClosed();
    });
    return dialog;
}
