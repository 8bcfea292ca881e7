/*
 * Builds the form in code and runs it on two flags: fSending while a request is under way and
 * fSent once one has succeeded. Edits, setters and outcomes all come together in
 * RefreshSendEnabled, which works out from the flags and the fields whether the button may be
 * clicked. A click hands the trimmed fields to fSender, whose callback clears fSending and passes
 * the result to ShowOutcome. A failure leaves the fields filled for another try; success sets
 * fSent for good, and from then on the button only calls the host's handler.
 */
#include "uFrameSupportTicket.h"

#include "uDM_Language.h"
#include "uDlgCustom.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMailUtils.h"
#include "uPanelImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns the row widget and hands its layout back through aLayout, so the constructor's single
// row variable refers to the row made last. The cast is needed because the two layout pointer
// types have no common type for the conditional; one cast to the base class is enough.
QWidget* Row(QWidget* aParent, QBoxLayout*& aLayout, bool aVertical) {
    auto* row = new QWidget(aParent);
    aLayout = aVertical ? static_cast<QBoxLayout*>(new QVBoxLayout(row)) : new QHBoxLayout(row);
    aLayout->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

TFrameSupportTicket::TFrameSupportTicket(QWidget* aParent)
    : QWidget(aParent), fSender(std::make_unique<TSupportTicketSender>()) {
    auto* v = new QVBoxLayout(this);
    QBoxLayout* row = nullptr;

    layoutName = Row(this, row, true);
    lblName = new QLabel(layoutName);
    fTexts.Set(lblName, QStringLiteral("Naam"));
    editName = new QLineEdit(layoutName);
    row->addWidget(lblName);
    row->addWidget(editName);
    v->addWidget(layoutName);

    layoutEMail = Row(this, row, true);
    lblEMail = new QLabel(layoutEMail);
    fTexts.Set(lblEMail, QStringLiteral("E-mail"));
    editEmail = new QLineEdit(layoutEMail);
    row->addWidget(lblEMail);
    row->addWidget(editEmail);
    v->addWidget(layoutEMail);

    layoutMessage = Row(this, row, true);
    lblMessageInfo = new QLabel(layoutMessage);
    lblMessageInfo->setWordWrap(true);
    fTexts.Set(
        lblMessageInfo,
        QStringLiteral("Omschrijf het probleem zo duidelijk mogelijk. Welke handelingen werden verricht? "
                       "Was het probleem herhaalbaar? Een zo duidelijk mogelijke omschrijving helpt ons "
                       "enorm bij het oplossen."));
    memoMessage = new QPlainTextEdit(layoutMessage);
    row->addWidget(lblMessageInfo);
    row->addWidget(memoMessage, 1);
    // Stretch 1 here and on the memo gives the spare height of the form to the message; the other
    // rows get no stretch.
    v->addWidget(layoutMessage, 1);

    layoutButtons = Row(this, row, false);
    btnSend = new QPushButton(layoutButtons);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    SetButtonStyle(btnSend, QStringLiteral("pro_btnroundrect"));
    fTexts.Set(btnSend, QStringLiteral("Verstuur"));
    row->addStretch(1);
    row->addWidget(btnSend);
    v->addWidget(layoutButtons);

    layoutStatus = Row(this, row, false);
    glyphState = new QLabel(layoutStatus);
    // The same 24 pixels as SetStatus asks of StateImage; change the two together.
    glyphState->setFixedSize(24, 24);
    lblStatus = new QLabel(layoutStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The service's own error text is shown as it came: never read as markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    row->addWidget(glyphState);
    row->addWidget(lblStatus, 1);
    v->addWidget(layoutStatus);

    // textChanged also fires when code sets the text, so a name or address filled in by the host
    // updates the button too.
    connect(editName, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
    connect(editEmail, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
    connect(memoMessage, &QPlainTextEdit::textChanged, this, [this] { FieldChanged(); });
    connect(btnSend, &QPushButton::clicked, this,
            [this] { RunLogged("TFrameSupportTicket.btnSendClick", [this] { btnSendClick(); }); });

    // What the form does once it is made.
    layoutStatus->hide();
    // A default that SetSubject can replace until the click, since the subject is read only when
    // the request starts.
    fSubject = QStringLiteral("Supportmelding - Quillmeres");
    RefreshSendEnabled();
}

TFrameSupportTicket::~TFrameSupportTicket() {
    // Stops a send in progress before the controls go; its answer is dropped.
    fSender.reset();
}

// Apply puts the registered caption "Verstuur" back on the button, so after a successful send
// "Klaar" has to be set again.
void TFrameSupportTicket::Translate() {
    fTexts.Apply();
    if (fSent)
        btnSend->setText(InlineText(QStringLiteral("Klaar")));
}

QString TFrameSupportTicket::GetRequesterName() const {
    return editName->text();
}

void TFrameSupportTicket::SetRequesterName(const QString& aValue) {
    editName->setText(aValue);
    RefreshSendEnabled();
}

QString TFrameSupportTicket::GetRequesterEmail() const {
    return editEmail->text();
}

void TFrameSupportTicket::SetRequesterEmail(const QString& aValue) {
    editEmail->setText(aValue);
    RefreshSendEnabled();
}

void TFrameSupportTicket::SetOnFinished(std::function<void(QObject* Sender)> aValue) {
    fOnFinished = std::move(aValue);
    // After a successful send the button is enabled only if there is a handler, so one that is set
    // late must enable it here.
    RefreshSendEnabled();
}

void TFrameSupportTicket::SetInitialFocus() {
    memoMessage->setFocus();
}

// The status row is hidden by the constructor and appears with the first call; nothing here hides
// it again.
void TFrameSupportTicket::SetStatus(int aImageIndex, const QString& aText) {
    glyphState->setPixmap(StateImage(aImageIndex, 24));
    lblStatus->setText(aText);
    layoutStatus->show();
}

// Once sent, the fields no longer count, only whether there is a handler to call. Before that, all
// three fields must pass after trimming: a message of three spaces trims to nothing and keeps the
// button disabled.
void TFrameSupportTicket::RefreshSendEnabled() {
    if (fSent) {
        btnSend->setEnabled(bool(fOnFinished));
        return;
    }
    btnSend->setEnabled(!fSending && !editName->text().trimmed().isEmpty() &&
                        IsValidEMail(editEmail->text().trimmed()) &&
                        !memoMessage->toPlainText().trimmed().isEmpty());
}

void TFrameSupportTicket::FieldChanged() {
    RefreshSendEnabled();
}

void TFrameSupportTicket::btnSendClick() {
    if (fSent) {
        if (fOnFinished)
            fOnFinished(this);
        return;
    }
    if (fSending)
        return;
    // Trimmed in the same way as in RefreshSendEnabled, so that what was checked is also what is
    // sent.
    const QString name = editName->text().trimmed();
    const QString email = editEmail->text().trimmed();
    const QString message = memoMessage->toPlainText().trimmed();
    // Set before Start, so that it cannot overwrite the false that the callback writes.
    fSending = true;
    btnSend->setEnabled(false);
    SetStatus(0, InlineText(QStringLiteral("De melding wordt verzonden...")));
    const bool started = fSender->Start(name, email, fSubject, message, fAttachments,
                                        [this](const TSupportTicketResult& aResult) {
                                            // Cleared before RefreshSendEnabled, which would
                                            // otherwise keep the button disabled after a failure.
                                            // The callback may use this because the destructor
                                            // ends fSender before the controls go.
                                            fSending = false;
                                            RefreshSendEnabled();
                                            ShowOutcome(aResult);
                                        });
    if (!started) {
        // Only while an earlier request still ends; the flag kept the user from getting here.
        fSending = false;
        RefreshSendEnabled();
    }
}

void TFrameSupportTicket::ShowOutcome(const TSupportTicketResult& aResult) {
    // Tested first, because a broken connection does not tell whether the ticket arrived. The
    // technical error goes to the log only, and the user is given the mail address as another way.
    if (aResult.TransportFailed) {
        LogWarning(QStringLiteral("[Support ticket] ") + aResult.TransportError);
        SetStatus(
            2, InlineText(QStringLiteral("Onbekend of de melding is aangekomen. Probeer het later nog eens, "
                                         "of mail rechtstreeks naar ")) +
                   SupportEMail() + QStringLiteral("."));
    } else if (aResult.Success) {
        // Must precede RefreshSendEnabled, which then looks at the handler instead of the fields.
        fSent = true;
        btnSend->setText(InlineText(QStringLiteral("Klaar")));
        RefreshSendEnabled();
        SetStatus(0, InlineText(QStringLiteral("Verstuurd! Je ontvangt een bevestiging per e-mail.")));
        RunLogged("TFrameSupportTicket.ShowOutcome", [] {
            Log(QStringLiteral("[Support ticket] Sent successfully; waiting for Done"), TLogLevel::llInfo);
        });
    } else if (!aResult.ErrorMessage.isEmpty()) {
        SetStatus(2, aResult.ErrorMessage);
    } else {
        // For a refusal that came without a text of its own, so that the status row does not stay
        // empty.
        SetStatus(2, InlineText(QStringLiteral("De melding kon niet worden verstuurd.")));
    }
}
