#include "uDlgFatalError.h"

#include "uDM_Language.h"
#include "uFrameSupportTicket.h"
#include "uGuardedCall.h"
#include "uLogging.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr std::int32_t cMaxAttachmentBytes = 0xA00000;
}

std::vector<std::pair<QString, QByteArray>> LogAttachments() {
    std::vector<std::pair<QString, QByteArray>> result;
    const QString log = GetLogFilename();
    if (!log.isEmpty() && QFileInfo::exists(log))
        result.emplace_back(
            QFileInfo(log).fileName(),
            TruncateLogFileKeepingHeader(log, QStringLiteral("Application.Run"), cMaxAttachmentBytes));
    const QString exceptions = ExceptionsLogFullFilename();
    if (!exceptions.isEmpty() && QFileInfo::exists(exceptions))
        result.emplace_back(QFileInfo(exceptions).fileName(),
                            TruncateFileToTail(exceptions, cMaxAttachmentBytes));
    return result;
}

TDlgFatalError::TDlgFatalError(const QString& aMessage, const QString& aRequesterName,
                               const QString& aRequesterEMail, const QByteArray& aScreenshot) {
    setObjectName(QStringLiteral("DlgFatalError"));
    setWindowTitle(QStringLiteral("Quillmeres"));
    auto* layout = new QVBoxLayout(this);
    lblTitle = new QLabel(InlineText(QStringLiteral("Fout situatie")), this);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(18);
    lblTitle->setFont(titleFont);
    textExplanation = new QLabel(aMessage, this);
    textExplanation->setWordWrap(true);
    textExplanation->setTextFormat(Qt::PlainText);
    fAttachments = LogAttachments();
    if (!aScreenshot.isEmpty())
        fAttachments.emplace_back(QStringLiteral("Scherm.png"), aScreenshot);
    QStringList names;
    for (const auto& [name, bytes] : fAttachments)
        names << name;
    lblAttachments =
        new QLabel(InlineText(QStringLiteral("Het logbestand van deze sessie wordt meegestuurd.")) +
                       (aRequesterEMail.isEmpty() ? QString() : u'\n' + aRequesterEMail) +
                       (names.isEmpty() ? QString() : u'\n' + names.join(QStringLiteral(", "))),
                   this);
    lblAttachments->setWordWrap(true);
    frameTicket = new TFrameSupportTicket(this);
    frameTicket->SetRequesterName(aRequesterName);
    frameTicket->SetRequesterEmail(aRequesterEMail);
    TSupportTicketAttachments files;
    for (const auto& [name, bytes] : fAttachments)
        files.push_back({name, bytes});
    frameTicket->SetAttachments(files);
    frameTicket->SetOnFinished([this](QObject*) { accept(); });
    btnClose = new QPushButton(InlineText(QStringLiteral("Sluiten")), this);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(lblTitle);
    layout->addWidget(textExplanation);
    layout->addWidget(lblAttachments);
    layout->addWidget(frameTicket, 1);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(480, 640);
}

void TDlgFatalError::Execute(const QString& aMessage, const QString& aRequesterName,
                             const QString& aRequesterEMail, const QByteArray& aScreenshot) {
    TDlgFatalError dialog(aMessage, aRequesterName, aRequesterEMail, aScreenshot);
    dialog.frameTicket->SetInitialFocus();
    dialog.exec();
    RunLogged("TDlgFatalError.Execute",
              [] { Log(QStringLiteral("[Fatal error dialog] Modal dialog returned")); });
}
