/*
 * Shows the feedback form and sends its message as a support ticket. btnSendClick gathers subject,
 * attachments, account address and text and hands them to fSender; the answer comes back in a
 * callback that clears fSending and lets ShowOutcome report it. The send button depends on
 * fSending and on the account having an address, and Display offers a link to the account page
 * when it has none. Texts are registered in fTexts and filled in by TranslateDesignTexts, which
 * also runs on its own after construction.
 */
#include "uFrameSettings_feedback.h"

#include "uAccountSettings.h"
#include "uAppSettings.h"
#include "uDM_Language.h"
#include "uDirectories.h"
#include "uDlgCustom.h"
#include "uFrameSettings_about.h"
#include "uFrameSettings_help.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uSettingsFactory.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Ends in a space because Display puts the link to the account page, and then the full stop,
// directly behind it.
const QString cNoEMailText =
    QStringLiteral("Je kunt feedback versturen nadat je je email adres hebt opgegeven. Ga daarvoor naar ");
const QString cAccountPageCaption = QStringLiteral("Inloggen op je account");
const QColor cGreen = TPalette::OkGreen;
const QColor cRed = TPalette::ErrorRed;

} // namespace

TFrameSettings_Feedback::TFrameSettings_Feedback(QWidget* aOwner)
    : TFrameSettings_CustomScrollbox(aOwner), fSender(std::make_unique<TSupportTicketSender>()) {
    SetSettingsType(TSettingsType::stFeedback);
    auto* v = new QVBoxLayout(ScrollContent);
    v->setSpacing(8);
    lblTitle = new QLabel(ScrollContent);
    lblTitle->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    fTexts.Set(lblTitle, QStringLiteral("Geef ons je feedback"));
    v->addWidget(lblTitle);

    auto* group = new QButtonGroup(this);
    rbIdeas = new QRadioButton(ScrollContent);
    rbLikes = new QRadioButton(ScrollContent);
    rbDislikes = new QRadioButton(ScrollContent);
    fTexts.Set(rbIdeas, QStringLiteral("Ik heb een idee"));
    fTexts.Set(rbLikes, QStringLiteral("Leuk! Verder uitwerken"));
    fTexts.Set(rbDislikes, QStringLiteral("Kan beter, ik heb een storing"));
    for (QRadioButton* rb : {rbIdeas, rbLikes, rbDislikes}) {
        group->addButton(rb);
        v->addWidget(rb);
    }
    // One choice is set from the start, so CurrentSubject finds a checked button even when the
    // user picks nothing.
    rbIdeas->setChecked(true);

    cbScreenshot = new QCheckBox(ScrollContent);
    cbLogfile = new QCheckBox(ScrollContent);
    fTexts.Set(cbScreenshot, QStringLiteral("Schermafbeelding bijsluiten"));
    fTexts.Set(cbLogfile, QStringLiteral("Logfile met extra informatie bijsluiten"));
    v->addWidget(cbScreenshot);
    v->addWidget(cbLogfile);

    memoBody = new QPlainTextEdit(ScrollContent);
    memoBody->setObjectName(QStringLiteral("memoBody"));
    memoBody->setMinimumHeight(140);
    v->addWidget(memoBody);

    btnSend = new QPushButton(ScrollContent);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setDefault(true);
    SetButtonStyle(btnSend, QStringLiteral("pro_btnRoundRect"));
    fTexts.Set(btnSend, QStringLiteral("Verstuur je bericht"));
    v->addWidget(btnSend);

    layoutNoEMail = new QWidget(ScrollContent);
    auto* noEMail = new QHBoxLayout(layoutNoEMail);
    noEMail->setContentsMargins(0, 0, 0, 0);
    lblSendingDisabled = new QLabel(layoutNoEMail);
    lblSendingDisabled->setObjectName(QStringLiteral("lblSendingDisabled"));
    // Rich text is needed for the link. The label does not open links itself, so a click arrives
    // as linkActivated and is handled by the page.
    lblSendingDisabled->setTextFormat(Qt::RichText);
    lblSendingDisabled->setWordWrap(true);
    lblSendingDisabled->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    noEMail->addWidget(lblSendingDisabled);
    v->addWidget(layoutNoEMail);

    layoutPrivacyStatement = new QWidget(ScrollContent);
    auto* privacy = new QHBoxLayout(layoutPrivacyStatement);
    privacy->setContentsMargins(0, 0, 0, 0);
    privacy->addWidget(new QLabel(QStringLiteral("\u2197"), layoutPrivacyStatement));
    lblPrivacyStatement = new QLabel(layoutPrivacyStatement);
    lblPrivacyStatement->setTextFormat(Qt::RichText);
    lblPrivacyStatement->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    privacy->addWidget(lblPrivacyStatement, 1);
    v->addWidget(layoutPrivacyStatement);

    layoutStatus = new QWidget(ScrollContent);
    auto* status = new QHBoxLayout(layoutStatus);
    status->setContentsMargins(0, 0, 0, 0);
    lblStatus = new QLabel(layoutStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // The service's error text is shown as it came: never read as markup.
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    status->addWidget(lblStatus, 1);
    v->addWidget(layoutStatus);
    v->addStretch(1);
    // Comes after the last control is made, as it writes to several of them. fAppSettings is still
    // null here, so Display is not run yet.
    TranslateDesignTexts();

    connect(memoBody, &QPlainTextEdit::textChanged, this, [this] {
        if (CanUpdate())
            MemoBodyChanged();
    });
    connect(lblSendingDisabled, &QLabel::linkActivated, this, [this](const QString& aAnchor) {
        RunLogged("TFrameSettings_Feedback.lblSendingDisabledAnchorClick",
                  [&] { lblSendingDisabledAnchorClick(aAnchor); });
    });
    connect(lblPrivacyStatement, &QLabel::linkActivated, this,
            [](const QString& aLink) { TServerTextBrowser::OpenLink(QUrl(aLink)); });
    connect(btnSend, &QPushButton::clicked, this,
            [this] { RunLogged("TFrameSettings_Feedback.btnSendClick", [this] { btnSendClick(); }); });
}

TFrameSettings_Feedback::~TFrameSettings_Feedback() {
    // Stops a send in progress before the controls go; its answer is dropped.
    fSender.reset();
}

// Adds the page to the owner's layout when there is one; without it the page is only a child of
// aOwner. Setting the app settings fills the page before it is shown.
TFrameSettings_Feedback* TFrameSettings_Feedback::Edit(QWidget* aOwner, TAppSettings* aAppSettings) {
    auto* page = new TFrameSettings_Feedback(aOwner);
    if (aOwner && aOwner->layout())
        aOwner->layout()->addWidget(page);
    page->SetAppSettings(aAppSettings);
    page->show();
    return page;
}

void TFrameSettings_Feedback::Register() {
    RegisterSettingsPage(TSettingsType::stFeedback, [](QObject* aOwner, TObject* aObject) -> TSettingsPage* {
        // An object of another type becomes null, which gives a page without an account address,
        // and so with sending disabled.
        return Edit(qobject_cast<QWidget*>(aOwner), dynamic_cast<TAppSettings*>(aObject));
    });
}

void TFrameSettings_Feedback::TranslateDesignTexts() {
    fTexts.Apply();
    // The label is read as markup, so both the address and the translated text are escaped before
    // they go into the link.
    lblPrivacyStatement->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                     .arg(TFrameSettings_Help::cDefaultPrivacyURL.toHtmlEscaped(),
                                          InlineText(QStringLiteral("Privacy beleid")).toHtmlEscaped()));
    // The sentence in lblSendingDisabled is put together in Display, so it has to be built again
    // in the new language. This also clears the status line.
    if (fAppSettings)
        Display();
}

void TFrameSettings_Feedback::SetAppSettings(TAppSettings* aValue) {
    fAppSettings = aValue;
    Display();
}

// Settings, root and account may each be missing. The result is then empty, which the rest of the
// page treats the same as an account without an address.
QString TFrameSettings_Feedback::AccountEMail() const {
    const TSettings* root = fAppSettings ? fAppSettings->Settings() : nullptr;
    const TAccountSettings* account = root ? root->AccountSettings() : nullptr;
    return account ? account->EMail() : QString();
}

// The link carries cAccountPageCommand as its target, the same value lblSendingDisabledAnchorClick
// compares with. The label text also decides whether the row is visible: with an address it is
// empty and the row disappears.
void TFrameSettings_Feedback::Display() {
    TDisplayingGuard guard(*this);
    if (AccountEMail().isEmpty())
        lblSendingDisabled->setText(
            InlineText(cNoEMailText).toHtmlEscaped() +
            QStringLiteral("<a href=\"%1\">%2</a>.")
                .arg(cAccountPageCommand.toHtmlEscaped(), InlineText(cAccountPageCaption).toHtmlEscaped()));
    else
        lblSendingDisabled->clear();
    layoutNoEMail->setVisible(!lblSendingDisabled->text().isEmpty());
    lblStatus->clear();
    RefreshSendEnabled();
}

void TFrameSettings_Feedback::RefreshSendEnabled() {
    btnSend->setEnabled(!fSending && !AccountEMail().isEmpty());
}

void TFrameSettings_Feedback::MemoBodyChanged() {
    RefreshSendEnabled();
}

void TFrameSettings_Feedback::lblSendingDisabledAnchorClick(const QString& aAnchor) {
    // The label holds the page's own text only; anything else in it is not a command of ours.
    if (!aAnchor.startsWith(u'/') || aAnchor != cAccountPageCommand) {
        LogWarning(QStringLiteral("TFrameSettings_Feedback: link refused: ") + aAnchor);
        return;
    }
    if (OnCommand)
        OnCommand(aAnchor);
}

// The subject is the caption of the chosen button, so it is in the language the page is shown in.
QString TFrameSettings_Feedback::CurrentSubject() const {
    for (const QRadioButton* rb : {rbIdeas, rbLikes, rbDislikes})
        if (rb->isChecked())
            return rb->text();
    return QStringLiteral("Feedback");
}

// Without an OnTakeScreenshot handler the check box for the screenshot has no effect. The order in
// the list is fixed: first the image, then the log files.
TSupportTicketAttachments TFrameSettings_Feedback::CollectAttachments() const {
    TSupportTicketAttachments list;
    if (cbScreenshot->isChecked() && OnTakeScreenshot) {
        // A screenshot that cannot be made is left out: the message goes all the same.
        RunLogged("TFrameSettings_Feedback.Screenshot", [&] {
            const QImage image = OnTakeScreenshot();
            if (image.isNull())
                return;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // Attached only when the PNG could be written in full, so a failed save leaves no
            // partial image in the ticket.
            if (image.save(&buffer, "PNG"))
                list.push_back({QStringLiteral("Scherm.png"), png});
        });
    }
    if (cbLogfile->isChecked())
        for (TSupportTicketAttachment& file : LogFileAttachments(gLogDirName, ExceptionsLogFullFilename()))
            list.push_back(std::move(file));
    return list;
}

// The colour is set again with each text, so the red of an earlier failure does not stay on the
// next message. WindowText is the palette role a label draws its text with.
void TFrameSettings_Feedback::SetStatus(const QColor& aColor, const QString& aText) {
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, aColor);
    lblStatus->setPalette(palette);
    lblStatus->setText(aText);
}

void TFrameSettings_Feedback::btnSendClick() {
    if (fSending)
        return;
    const QString subject = CurrentSubject();
    // Gathered before the status line changes, so a screenshot is taken while the page does not
    // yet show that it is sending.
    const TSupportTicketAttachments attachments = CollectAttachments();
    // Set before Start, because the callback clears it again. The test at the top then drops a
    // second click while the first message is under way.
    fSending = true;
    btnSend->setEnabled(false);
    SetStatus(palette().color(QPalette::WindowText), InlineText(QStringLiteral("Bezig met versturen...")));
    const bool started = fSender->Start(QString(), AccountEMail(), subject, memoBody->toPlainText(),
                                        attachments, [this](const TSupportTicketResult& aResult) {
                                            // Cleared first, since RefreshSendEnabled reads it to
                                            // decide about the button. The callback uses this
                                            // page, so it may not run after the page is gone; the
                                            // destructor sees to that by dropping the sender.
                                            fSending = false;
                                            RefreshSendEnabled();
                                            ShowOutcome(aResult);
                                        });
    // When nothing was started the flag is taken back here. Left set, it would keep the button
    // disabled and make each later click return at once.
    if (!started) {
        fSending = false;
        RefreshSendEnabled();
    }
}

// Only success empties the memo; after a failure the text stays, so the user can send it again
// without typing it anew.
void TFrameSettings_Feedback::ShowOutcome(const TSupportTicketResult& aResult) {
    if (aResult.Success) {
        SetStatus(cGreen, InlineText(QStringLiteral("Verstuurd. Je ontvangt een bevestiging per e-mail.")));
        TDisplayingGuard guard(*this);
        memoBody->clear();
    } else if (aResult.TransportFailed) {
        // With a transport failure it is not known whether the ticket arrived, and the message
        // says so. The technical detail goes to the log and not to the user.
        LogWarning(QStringLiteral("[Feedback] ") + aResult.TransportError);
        SetStatus(cRed, InlineText(QStringLiteral(
                            "Onbekend of het bericht is aangekomen. Probeer het later nog eens.")));
    } else {
        // The service refused the ticket: its own explanation is shown, or a general text when it
        // gave none.
        SetStatus(cRed, aResult.ErrorMessage.isEmpty() ? InlineText(QStringLiteral("Versturen mislukt."))
                                                       : aResult.ErrorMessage);
    }
}
