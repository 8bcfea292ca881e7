#pragma once

// The fatal-error dialog: says the program stopped, lists what a support ticket carries (the
// session's log, the exceptions log and a screenshot) and embeds the ticket form with the
// requester preset; the form's "Klaar" closes the dialog. Modal; freed after use.

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TFrameSupportTicket;

class TDlgFatalError : public QDialog {
public:
    TDlgFatalError(const QString& aMessage, const QString& aRequesterName, const QString& aRequesterEMail,
                   const QByteArray& aScreenshot);

    // Creates the dialog without owner, shows it modally and frees it.
    static void Execute(const QString& aMessage, const QString& aRequesterName,
                        const QString& aRequesterEMail, const QByteArray& aScreenshot);

    // The attachments a ticket from this dialog carries, as name and bytes, in their order.
    const std::vector<std::pair<QString, QByteArray>>& Attachments() const { return fAttachments; }

    QLabel* lblTitle = nullptr;
    QLabel* textExplanation = nullptr;
    QLabel* lblAttachments = nullptr;
    QPushButton* btnClose = nullptr;
    TFrameSupportTicket* frameTicket = nullptr;

private:
    std::vector<std::pair<QString, QByteArray>> fAttachments;
};

// Attachments of a support report: the session's log cut at "Application.Run" to at most
// 10 MiB with its header kept, and the exceptions log's last 10 MiB; each only when it exists.
std::vector<std::pair<QString, QByteArray>> LogAttachments();
