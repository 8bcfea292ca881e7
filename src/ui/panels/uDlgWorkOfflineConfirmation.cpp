/*
 * Asks whether to go on with local work after a failed connectivity check and hands the answer to
 * a callback as true or false. QueryConfirm decides from the check result whether a question is
 * needed, builds the dialog, records it for Current and shows it without waiting. Display fills in
 * the message and the button texts, while the title depends on the check result and is set in
 * QueryConfirm.
 */
#include "uDlgWorkOfflineConfirmation.h"

#include "uDM_Language.h"
#include "uPalette.h"
#include "uPanelImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A QPointer turns null by itself when the dialog is deleted, so Current can't return a dangling
// pointer.
QPointer<TDlgWorkOfflineConfirmation> gDlgWorkOffline;
}

TDlgWorkOfflineConfirmation::TDlgWorkOfflineConfirmation(QWidget* aOwner) : TDlgCustom(aOwner, 456, 212) {
    btnClose->setVisible(false);
    auto* row = new QHBoxLayout;
    lblMessage = new QLabel(rectBackground);
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setStyleSheet(QStringLiteral("color: %1;").arg(CssColor(TPalette::TitleText)));
    rectInternet = new QWidget(rectBackground);
    rectInternet->setObjectName(QStringLiteral("rectInternet"));
    rectInternet->setAttribute(Qt::WA_StyledBackground);
    // The #rectInternet selector keeps this border and fill off the label inside; a rule without a
    // selector would apply to the children too.
    rectInternet->setStyleSheet(
        QStringLiteral("#rectInternet { background: %1; border: 1px solid %2; border-radius: 6px; }")
            .arg(CssColor(TPalette::CardFill), CssColor(TPalette::Border)));
    rectInternet->setFixedSize(44, 44);
    auto* glyph = new QVBoxLayout(rectInternet);
    glyph->setContentsMargins(6, 6, 6, 6);
    glyphConnectivity = new QLabel(rectInternet);
    glyphConnectivity->setPixmap(ConnectivityImage(5));
    glyph->addWidget(glyphConnectivity);
    row->addWidget(lblMessage, 1);
    row->addWidget(rectInternet, 0, Qt::AlignVCenter);
    rectBackgroundLayout->addLayout(row);

    // Cuts the links btnOK already has to this dialog, so that a click reports mrYes and not an
    // earlier result as well.
    disconnect(btnOK, nullptr, this, nullptr);
    SetButtonResult(btnOK, TModalResult::mrYes);
    btnNo = new QPushButton(layoutBottom);
    SetButtonStyle(btnNo, QStringLiteral("pro_btnroundrect_white"));
    layoutBottomLayout->insertWidget(2, btnNo);
    SetButtonResult(btnNo, TModalResult::mrNo);
}

void TDlgWorkOfflineConfirmation::Display() {
    TDlgCustom::Display();
    lblMessage->setText(InlineText(QStringLiteral(
        "Er lijkt geen bruikbare internet verbinding te zijn. Wil je verder lokaal werken? Je kunt later "
        "eenvoudig weer online werken door op deze knop te drukken.")));
    btnOK->setText(InlineText(QStringLiteral("Ja, werk lokaal")));
    btnNo->setText(InlineText(QStringLiteral("Nee, blijf proberen")));
}

TDlgWorkOfflineConfirmation* TDlgWorkOfflineConfirmation::QueryConfirm(TInternetCheckResult aResult,
                                                                       std::function<void(bool)> aOnResult,
                                                                       QWidget* aOwner) {
    if (aResult != TInternetCheckResult::idcrNoNetwork && aResult != TInternetCheckResult::idcrNoInternet) {
        if (aOnResult)
            aOnResult(false);
        return nullptr;
    }
    auto* dialog = new TDlgWorkOfflineConfirmation(aOwner);
    dialog->lblTitle->setText(aResult == TInternetCheckResult::idcrNoNetwork
                                  ? InlineText(QStringLiteral("Geen netwerk gevonden"))
                                  : InlineText(QStringLiteral("Geen internet gevonden")));
    gDlgWorkOffline = dialog;
    dialog->ShowAsync([onResult = std::move(aOnResult)](TModalResult aModal) {
        // Cleared before the callback runs: onResult then sees Current as null, and a new question
        // it opens isn't wiped from the pointer afterwards.
        gDlgWorkOffline = nullptr;
        if (onResult)
            onResult(aModal == TModalResult::mrYes);
    });
    return dialog;
}

TDlgWorkOfflineConfirmation* TDlgWorkOfflineConfirmation::Current() {
    return gDlgWorkOffline;
}
