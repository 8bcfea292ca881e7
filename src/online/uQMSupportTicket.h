#pragma once

// Support tickets: the one routine that posts a ticket (requester, subject, body and file
// attachments) to the support desk's API and reads its verdict, and a worker that runs it off
// the main thread for the screens that show a sending state meanwhile.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

struct TSupportTicketAttachment {
    QString Filename; // without folder, as the support desk sees it ("Scherm.png")
    QByteArray Data;
};
using TSupportTicketAttachments = std::vector<TSupportTicketAttachment>;

struct TSupportTicketResult {
    bool Success = false;         // the service accepted the ticket
    QString ErrorMessage;         // the service's text as it came, or a local message
    bool TransportFailed = false; // no reply could be read: whether the ticket arrived is unknown
    QString TransportError;       // "<kind>: <message>"
};

// The support desk's API; the ticket goes to "/v1/ticket" under it.
inline const QString cDefaultSupportTicketURL = QStringLiteral("https://support.kestrava.nl");
QString SupportTicketBaseURL();
void SetSupportTicketBaseURL(const QString& aValue);
// The address the forms name when arrival is uncertain.
inline const QString cDefaultSupportEMail = QStringLiteral("support@kestrava.nl");
QString SupportEMail();
void SetSupportEMail(const QString& aValue);

inline constexpr int cSupportTicketConnectTimeoutMs = 15000;
inline constexpr int cSupportTicketResponseTimeoutMs = 30000;
// The longest the whole post may take, attachments and reply included.
inline constexpr int cSupportTicketDeadlineMs = 5 * 60 * 1000;
int SupportTicketDeadlineMs();
void SetSupportTicketDeadlineMs(int aValue);

// Posts one ticket; blocks the calling thread until the reply or a time-out. Never raises for
// network or reply errors. aCancel, when set, stops the request (TransportFailed).
TSupportTicketResult SendSupportTicket(const QString& aRequesterName, const QString& aRequesterEmail,
                                       const QString& aSubject, const QString& aBody,
                                       const TSupportTicketAttachments& aAttachments,
                                       const std::shared_ptr<std::atomic<bool>>& aCancel = nullptr);

// The subject as the support desk files it.
QString SupportTicketSubject(const QString& aSubject);

// The MIME type of a file part, from its name's extension; "application/octet-stream" when
// unknown.
QByteArray AttachmentContentType(const QString& aFilename);

// The log files a ticket carries: aLogFile cut at its "Application.Run" line to at most
// cMaxLogAttachmentBytes with its header kept, and the last cMaxLogAttachmentBytes of
// aExceptionsFile; a file that does not exist (or an empty name) is skipped. Each is named by
// its file name without folder.
inline constexpr std::int32_t cMaxLogAttachmentBytes = 10485760;
TSupportTicketAttachments LogFileAttachments(const QString& aLogFile, const QString& aExceptionsFile);

// Runs one SendSupportTicket on a thread of its own; the result reaches OnDone as a queued call
// on the main thread. Destroying the sender stops the request and waits for the thread (at most
// the moment the request needs to end); OnDone is then never called.
class TSupportTicketSender {
public:
    using TOnDone = std::function<void(const TSupportTicketResult&)>;
    TSupportTicketSender() = default;
    ~TSupportTicketSender();
    TSupportTicketSender(const TSupportTicketSender&) = delete;
    TSupportTicketSender& operator=(const TSupportTicketSender&) = delete;

    // False while a send runs (nothing is started).
    bool Start(const QString& aRequesterName, const QString& aRequesterEmail, const QString& aSubject,
               const QString& aBody, const TSupportTicketAttachments& aAttachments, TOnDone aOnDone);
    bool Busy() const { return fState && !fState->Finished.load(); }

private:
    struct TState {
        std::atomic<bool> Finished{false};
        std::shared_ptr<std::atomic<bool>> Cancel = std::make_shared<std::atomic<bool>>(false);
    };
    void Join();
    std::shared_ptr<TState> fState;
    std::thread fThread;
};
