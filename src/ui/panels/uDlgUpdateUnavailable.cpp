/*
 * Words the reason an update can't run and turns the closing button into one of three responses.
 * ShowDialog stores the connection state in the dialog's fields and opens it; Display then passes
 * those fields to SetStatus, which picks title, body and the left button's text. OffersWorkOffline
 * decides from the same fields both what that button says and what it answers. The global pointer
 * follows the dialog from opening to closing.
 */
#include "uDlgUpdateUnavailable.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// ShowDialog overwrites it with the newest dialog, so whoever clears it first checks that it still
// points to the dialog concerned.
TDlgUpdateUnavailable* DlgUpdateUnavailable = nullptr;

TDlgUpdateUnavailable::TDlgUpdateUnavailable(QWidget* aOwner) : TDlgCustom(aOwner, 540, 364) {
    setWindowTitle(InlineText(QStringLiteral("Update niet beschikbaar")));
    lblTitle->setText(InlineText(QStringLiteral("Update niet beschikbaar")));
    // Without the close row the user chooses between the two buttons at the bottom.
    layoutClose->setVisible(false);
    lblMessage = new QLabel(rectBackground);
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblMessage->setContentsMargins(14, 10, 14, 10);
    lblMessage->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px;").arg(CssColor(TPalette::TitleText)));
    rectBackgroundLayout->addWidget(lblMessage, 1);

    btnOK->setText(InlineText(QStringLiteral("Ga door")));
    // The default moves from the left button to the retry button, so that Enter tries again
    // instead of going on without the update.
    btnOK->setDefault(false);
    btnRetry = new QPushButton(InlineText(QStringLiteral("Probeer opnieuw")), layoutBottom);
    SetButtonStyle(btnRetry, QStringLiteral("pro_btnroundrect_white"));
    btnRetry->setDefault(true);
    // The index counts the items that TDlgCustom has already put in the bottom row; a change of
    // that row can move this button.
    layoutBottomLayout->insertWidget(2, btnRetry);
    SetButtonResult(btnRetry, TModalResult::mrRetry);
}

// Covers a dialog that is destroyed without its close handler having run; the global would
// otherwise keep pointing to freed memory.
TDlgUpdateUnavailable::~TDlgUpdateUnavailable() {
    if (DlgUpdateUnavailable == this)
        DlgUpdateUnavailable = nullptr;
}

void TDlgUpdateUnavailable::Display() {
    TDlgCustom::Display();
    SetStatus(fNetworkConnected, fInternetConnected, fUnavailableServices);
}

// The causes are tested from the machine outwards: no network first, whatever the internet flag
// says, then a working internet with services missing, and last a network without internet. The
// services are named only in the second case, since in the others the connection itself explains
// why they don't answer.
void TDlgUpdateUnavailable::SetStatus(bool aNetworkConnected, bool aInternetConnected,
                                      TInternetServices aUnavailableServices) {
    // Stored before the texts are made, because OffersWorkOffline below reads the fields and not
    // the arguments.
    fNetworkConnected = aNetworkConnected;
    fInternetConnected = aInternetConnected;
    fUnavailableServices = aUnavailableServices;
    QString title, body;
    if (!aNetworkConnected) {
        title = InlineText(QStringLiteral("Geen netwerkverbinding"));
        body = InlineText(
            QStringLiteral("Er is geen actieve netwerkverbinding beschikbaar. Controleer de verbinding "
                           "en probeer het daarna opnieuw."));
    } else if (aInternetConnected) {
        // The separator closes one quote and opens the next, and the outer quotes complete the
        // pair: services A and B become 'A', 'B'.
        const QString list =
            u'\'' + TInternetServicesHelper::ToText(aUnavailableServices, QStringLiteral("', '")) + u'\'';
        // Runs through the values from 0 up to and including cLastInternetService, so a service
        // added after that constant would not be counted. The count only chooses between the
        // singular and plural texts.
        int count = 0;
        for (int i = 0; i <= int(cLastInternetService); ++i)
            count += aUnavailableServices.Contains(TInternetService(i)) ? 1 : 0;
        if (count == 1) {
            title = InlineText(QStringLiteral("Quillmere-service niet bereikbaar"));
            body = Format(
                InlineText(QStringLiteral("De volgende benodigde service is niet bereikbaar: %s. Controleer "
                                          "de internetverbinding en probeer het daarna opnieuw.")),
                {list});
        } else {
            title = InlineText(QStringLiteral("Quillmere-services niet bereikbaar"));
            body = Format(
                InlineText(QStringLiteral("De volgende benodigde services zijn niet bereikbaar: %s. "
                                          "Controleer de internetverbinding en probeer het daarna opnieuw.")),
                {list});
        }
    } else {
        title = InlineText(QStringLiteral("Geen internetverbinding"));
        body = InlineText(
            QStringLiteral("Er is wel een netwerkverbinding, maar er kon geen internettoegang worden "
                           "vastgesteld. Controleer de verbinding en probeer het daarna opnieuw."));
    }
    const QString cr = QStringLiteral("\r\n");
    QString message;
    // With network and internet both present the button reads "Ga door", even if services are
    // missing. With a network but no internet, or with neither, it reads "Werk offline" and the
    // text explains how to get back online.
    if (OffersWorkOffline()) {
        btnOK->setText(InlineText(QStringLiteral("Werk offline")));
        message =
            body + cr + cr +
            InlineText(QStringLiteral(
                "Je kunt ook offline werken: er zijn dan mogelijk geen actuele kaartgegevens beschikbaar.")) +
            cr + cr +
            InlineText(QStringLiteral("Heb je weer verbinding? Klik dan op het offline-symbool. Ontbrekende "
                                      "kaartgegevens worden daarna alsnog opgehaald."));
    } else {
        btnOK->setText(InlineText(QStringLiteral("Ga door")));
        message =
            body + cr + cr +
            InlineText(QStringLiteral("Je kunt ook doorgaan zonder deze update: er zijn dan mogelijk geen "
                                      "actuele kaartgegevens beschikbaar.")) +
            cr + cr +
            InlineText(
                QStringLiteral("Je kunt later via \"Service en feedback\" > \"Over de app\" > \"Kijk of er "
                               "updates zijn\" opnieuw controleren."));
    }
    lblTitle->setText(title);
    lblMessage->setText(message);
    // The texts change while the dialog is being shown: lay the bottom row out now, or the
    // first frame shows "Werk offline" cut to the width of "Ga door".
    layoutBottomLayout->activate();
}

TDlgUpdateUnavailable*
TDlgUpdateUnavailable::ShowDialog(bool aNetworkConnected, bool aInternetConnected,
                                  TInternetServices aUnavailableServices,
                                  std::function<void(TUpdateUnavailableResponse)> aOnResponse) {
    auto* dialog = new TDlgUpdateUnavailable(nullptr);
    DlgUpdateUnavailable = dialog;
    // The fields must be filled before ShowAsync, as Display takes the texts from them.
    dialog->fNetworkConnected = aNetworkConnected;
    dialog->fInternetConnected = aInternetConnected;
    dialog->fUnavailableServices = aUnavailableServices;
    // Fixed from the state passed in, so the close handler can give the left button's answer
    // without asking the dialog.
    const bool offline = dialog->OffersWorkOffline();
    // Only mrRetry means trying again. Any other result becomes uurWorkOffline or uurContinue:
    // with a network but no internet, offline is true and OK gives uurWorkOffline.
    dialog->ShowAsync([dialog, offline, onResponse = std::move(aOnResponse)](TModalResult aModal) {
        // Cleared before the callback runs, so that a retry which opens a new dialog from there
        // keeps its own pointer.
        if (DlgUpdateUnavailable == dialog)
            DlgUpdateUnavailable = nullptr;
        const TUpdateUnavailableResponse response = aModal == TModalResult::mrRetry
                                                        ? TUpdateUnavailableResponse::uurRetry
                                                    : offline ? TUpdateUnavailableResponse::uurWorkOffline
                                                              : TUpdateUnavailableResponse::uurContinue;
        if (onResponse)
            onResponse(response);
    });
    return dialog;
}
