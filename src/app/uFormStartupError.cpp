/*
 * Offers the user two ways on after a failed start, each as a numbered row with its own button.
 * The Faultdesk button starts that program and ends this process. The send button collects the log
 * and an e-mail address, hands them to TSupportTicketSender and shows the outcome through
 * SendSucceeded or SendFailed. The failure path opens the log and the contact page, and makes the
 * button usable for another try.
 */
#include "uFormStartupError.h"

#include "uAccountSettings.h"
#include "uDM_Language.h"
#include "uFMX.ShellUtils.h"
#include "uGlobal.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uPalette.h"
#include "uQMSupportTicket.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Builds one numbered row. The label and the button go back through reference parameters, so the
// constructor fills its public fields in the same call that gives it the row. All three widgets
// are children of the row: disabling the row disables its button too. The stretch of 1 gives the
// spare width to the text.
QWidget* Step(QWidget* aParent, const QString& aNumber, QLabel*& aLabel, const QString& aText,
              QPushButton*& aButton, const QString& aButtonText) {
    auto* row = new QWidget(aParent);
    auto* layout = new QHBoxLayout(row);
    auto* number = new QLabel(aNumber, row);
    QFont font = number->font();
    font.setPixelSize(22);
    number->setFont(font);
    QPalette palette = number->palette();
    palette.setColor(QPalette::WindowText, TPalette::SignalRed);
    number->setPalette(palette);
    aLabel = new QLabel(aText, row);
    aLabel->setWordWrap(true);
    aButton = new QPushButton(aButtonText, row);
    layout->addWidget(number);
    layout->addWidget(aLabel, 1);
    layout->addWidget(aButton);
    return row;
}

} // namespace

// Needs a living application object, because applicationDirPath() depends on it.
QString TFormStartupError::FaultdeskFilename() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Faultdesk"));
}

TFormStartupError::TFormStartupError() {
    setObjectName(QStringLiteral("FormStartupError"));
    // Without a frame there is no close button in a title bar; btnOK takes its place.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(500, 332);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QStringLiteral("Quillmere"), this);
    QFont productFont = product->font();
    productFont.setPixelSize(28);
    productFont.setBold(true);
    product->setFont(productFont);
    lblTitle = new QLabel(
        InlineText(QStringLiteral("Door een foutsituatie kan de Quillmere niet worden gestart.")), this);
    lblTitle->setWordWrap(true);
    layoutStartFaultdesk =
        Step(this, QStringLiteral("\u2460"), lblStartFaultdesk,
             InlineText(QStringLiteral(
                 "Start de Quillmere Support Assistant (Faultdesk) en zet de app terug naar de "
                 "fabrieksinstellingen.")),
             btnStartFaultdesk, QStringLiteral("Faultdesk"));
    layoutOpenLog = Step(this, QStringLiteral("\u2461"), lblOpenLog,
                         InlineText(QStringLiteral("Verstuur het logbestand naar ons toe.")), btnOpenLog,
                         InlineText(QStringLiteral("Verstuur")));
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    btnOK = new QPushButton(InlineText(QStringLiteral("Sluiten")), this);
    layout->addWidget(product);
    layout->addWidget(lblTitle);
    layout->addWidget(layoutStartFaultdesk);
    layout->addWidget(layoutOpenLog);
    layout->addWidget(lblStatus);
    layout->addStretch(1);
    layout->addWidget(btnOK, 0, Qt::AlignRight);

    // Greys out the whole row when the file is missing or cannot be executed. This is looked at
    // once, while the window is built, so the click still has to test whether the start succeeded.
    layoutStartFaultdesk->setEnabled(QFileInfo(FaultdeskFilename()).isExecutable());
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnStartFaultdesk, &QPushButton::clicked, this, [this] { btnStartFaultdeskClick(); });
    connect(btnOpenLog, &QPushButton::clicked, this, [this] { btnOpenLogClick(); });
}

// The sender stops its request and waits for its thread.
TFormStartupError::~TFormStartupError() = default;

void TFormStartupError::btnStartFaultdeskClick() {
    // An argument list, no shell: the path is never parsed as a command line.
    if (!QProcess::startDetached(FaultdeskFilename(), {QStringLiteral("-factoryreset")})) {
        LogError(QStringLiteral("TFormStartupError.btnStartFaultdeskClick: Faultdesk could not be started"));
        return;
    }
    // Reached only after the detached start was reported as successful; otherwise the window stays
    // open and the log can still be sent. _Exit ends the process at once, without destructors or
    // atexit handlers, so whatever must survive has to be written before this point. Faultdesk is
    // detached and runs on.
    std::_Exit(0);
}

void TFormStartupError::btnOpenLogClick() {
    // Disabling the button keeps a second click from starting another ticket while one is on its
    // way. The event loop does not run again until this handler returns, so repaint() draws the
    // window now instead of leaving it for later.
    btnOpenLog->setEnabled(false);
    repaint();
    const TSupportTicketAttachments attachments = LogFileAttachments(GetLogFilename(), QString());
    // The start may have failed before the settings were there, so both the settings object and
    // its account part are tested for null. An empty address from there leads to the one read from
    // file; when that is empty too, no ticket is tried and the user goes straight to sending by
    // hand.
    QString email =
        Settings && Settings->AccountSettings() ? Settings->AccountSettings()->EMail() : QString();
    if (email.isEmpty())
        email = ReadAccountEMailFromFile();
    if (email.isEmpty()) {
        SendFailed();
        return;
    }
    // Made at the first attempt and kept, so a retry after a failure uses the same sender.
    if (!fSender)
        fSender = std::make_unique<TSupportTicketSender>();
    // The answer comes on the main thread; the sender goes with the window and then never calls.
    const bool started = fSender->Start(QString(), email, QStringLiteral("Opstartfout"), lblTitle->text(),
                                        attachments, [this](const TSupportTicketResult& aResult) {
                                            if (aResult.Success)
                                                SendSucceeded();
                                            else
                                                SendFailed();
                                        });
    // A start that is turned down ends in the same way as a failed answer; without this the button
    // would stay disabled and the status line would show no outcome.
    if (!started)
        SendFailed();
}

// Leaves btnOpenLog disabled, as btnOpenLogClick set it, so the same log is not sent twice from
// this window. The colour is set again here because an earlier failed attempt may have left the
// line red.
void TFormStartupError::SendSucceeded() {
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, TPalette::OkGreen);
    lblStatus->setPalette(palette);
    lblStatus->setText(InlineText(QStringLiteral("Verstuurd. Je ontvangt een bevestiging per e-mail.")));
    btnOpenLog->setText(InlineText(QStringLiteral("Verstuurd")));
}

// Reached in three ways: no e-mail address, a start that was turned down, or a failed result. The
// status text is set before the log and the browser are opened, so it already explains the windows
// that appear.
void TFormStartupError::SendFailed() {
    QPalette palette = lblStatus->palette();
    palette.setColor(QPalette::WindowText, TPalette::ErrorRed);
    lblStatus->setPalette(palette);
    lblStatus->setText(InlineText(
        QStringLiteral("Versturen mislukt -- het logbestand wordt geopend, mail het handmatig door.")));
    // The user sends it by hand: the log in an editor, the contact page in the browser.
    RunLogged("TFormStartupError.btnOpenLogClick", [] {
        LogStop();
        ShowLogInExplorer();
        OpenLogAsTextFile();
        ShowURL(cProductSiteURL + QStringLiteral("/contact/"));
    });
    // Enabled again outside the guarded block, as the last step, so that the user can try once
    // more.
    btnOpenLog->setEnabled(true);
}
