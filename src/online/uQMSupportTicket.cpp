/*
 * Sends a support request as one multipart HTTP POST and turns the reply into a
 * TSupportTicketResult. SendSupportTicket works on the calling thread: it builds the body, makes
 * the call under the configured deadline and reads a JSON verdict. TSupportTicketSender runs it on
 * a thread of its own and queues the result to the main thread. Sender, thread and queued handler
 * share a state object with a cancel and a finished flag, which lives until the last of them lets
 * go. The address and deadline are read anew for each send.
 */
#include "uQMSupportTicket.h"

#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uNetworkIdentityLogger.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <mutex>

namespace {

// Guards the two strings below, so their getters return a copy made under the lock. The deadline
// is a single number and is atomic instead.
std::mutex gConfigLock;
QString gBaseURL = cDefaultSupportTicketURL;
QString gSupportEMail = cDefaultSupportEMail;
std::atomic<int> gDeadlineMs{cSupportTicketDeadlineMs};

// Replies are short verdicts; a larger body is no reply of the support desk.
constexpr qint64 cMaxReplyBytes = 1024 * 1024;

const QString cMissingEMail =
    QStringLiteral("E-mailadres ontbreekt -- Zendesk accepteert geen ticket zonder aanvrager-e-mailadres.");

// A header value inside double quotes: quotes and line breaks would end it early.
QByteArray QuotedHeaderValue(const QString& aValue) {
    // Backslashes must be doubled first. For a"b the result is a\"b; with the quote escaped first,
    // its new backslash would be doubled and the quote would end the value after all.
    QByteArray out = aValue.toUtf8();
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return out;
}

QByteArray NewBoundary() {
    // Four random 32-bit numbers in hex, without leading zeros, add 4 to 32 characters, so the
    // length varies. The parts are not searched for the boundary; its randomness keeps it apart
    // from their content.
    QByteArray boundary("----QuillmereTicket");
    for (int i = 0; i < 4; ++i)
        boundary += QByteArray::number(QRandomGenerator::global()->generate(), 16);
    return boundary;
}

void AppendTextPart(QByteArray& aBody, const QByteArray& aBoundary, const char* aName,
                    const QString& aValue) {
    aBody += "--" + aBoundary + "\r\n";
    aBody += "Content-Disposition: form-data; name=\"" + QByteArray(aName) + "\"\r\n\r\n";
    // The value goes in unescaped, since a part ends at a boundary line. The line break after it
    // belongs to that boundary, not to the value.
    aBody += aValue.toUtf8() + "\r\n";
}

void AppendFilePart(QByteArray& aBody, const QByteArray& aBoundary, const TSupportTicketAttachment& aFile) {
    aBody += "--" + aBoundary + "\r\n";
    aBody += "Content-Disposition: form-data; name=\"ticketFile\"; filename=\"" +
             QuotedHeaderValue(aFile.Filename) + "\"\r\n";
    aBody += "Content-Type: " + AttachmentContentType(aFile.Filename) + "\r\n\r\n";
    aBody += aFile.Data + "\r\n";
}

QString TicketURL() {
    QString base = SupportTicketBaseURL();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + QStringLiteral("/v1/ticket");
}

} // namespace

QString SupportTicketBaseURL() {
    std::lock_guard guard(gConfigLock);
    return gBaseURL;
}

void SetSupportTicketBaseURL(const QString& aValue) {
    std::lock_guard guard(gConfigLock);
    gBaseURL = aValue.trimmed().isEmpty() ? cDefaultSupportTicketURL : aValue.trimmed();
}

int SupportTicketDeadlineMs() {
    return gDeadlineMs.load();
}

void SetSupportTicketDeadlineMs(int aValue) {
    gDeadlineMs = aValue > 0 ? aValue : cSupportTicketDeadlineMs;
}

QString SupportEMail() {
    std::lock_guard guard(gConfigLock);
    return gSupportEMail;
}

void SetSupportEMail(const QString& aValue) {
    std::lock_guard guard(gConfigLock);
    gSupportEMail = aValue.trimmed().isEmpty() ? cDefaultSupportEMail : aValue.trimmed();
}

QString SupportTicketSubject(const QString& aSubject) {
    return Format(QStringLiteral("Quillmeres app (Linux) - %s"), {aSubject});
}

QByteArray AttachmentContentType(const QString& aFilename) {
    static const QMimeDatabase db;
    // Looks at the name alone, so the file need not exist: "report.txt" gives text/plain.
    const QMimeType type = db.mimeTypeForFile(aFilename, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QByteArrayLiteral("application/octet-stream");
    return type.name().toLatin1();
}

TSupportTicketAttachments LogFileAttachments(const QString& aLogFile, const QString& aExceptionsFile) {
    // A log written before MAC addresses were masked may still hold one in clear, and the
    // account's device token follows from it. Masking keeps every length.
    const auto masked = [](const QByteArray& aBytes) {
        // Latin-1 maps each byte to one character and back, so bytes outside ASCII survive.
        // Decoding as UTF-8 could alter them, for instance where truncation cut a character in
        // two.
        return MaskMacAddresses(QString::fromLatin1(aBytes)).toLatin1();
    };
    // An empty path or one without a file is left out, so the list may come back empty.
    TSupportTicketAttachments list;
    if (!aLogFile.isEmpty() && QFileInfo::exists(aLogFile))
        list.push_back({QFileInfo(aLogFile).fileName(),
                        masked(TruncateLogFileKeepingHeader(aLogFile, QStringLiteral("Application.Run"),
                                                            cMaxLogAttachmentBytes))});
    if (!aExceptionsFile.isEmpty() && QFileInfo::exists(aExceptionsFile))
        list.push_back({QFileInfo(aExceptionsFile).fileName(),
                        masked(TruncateFileToTail(aExceptionsFile, cMaxLogAttachmentBytes))});
    return list;
}

TSupportTicketResult SendSupportTicket(const QString& aRequesterName, const QString& aRequesterEmail,
                                       const QString& aSubject, const QString& aBody,
                                       const TSupportTicketAttachments& aAttachments,
                                       const std::shared_ptr<std::atomic<bool>>& aCancel) {
    TSupportTicketResult result;
    if (aRequesterEmail.trimmed().isEmpty()) {
        result.ErrorMessage = cMissingEMail;
        return result;
    }
    const QByteArray boundary = NewBoundary();
    QByteArray body;
    AppendTextPart(body, boundary, "requesterName", aRequesterName);
    AppendTextPart(body, boundary, "requesterEmail", aRequesterEmail);
    AppendTextPart(body, boundary, "ticketSubject", SupportTicketSubject(aSubject));
    AppendTextPart(body, boundary, "ticketBody", aBody);
    for (const TSupportTicketAttachment& file : aAttachments)
        AppendFilePart(body, boundary, file);
    body += "--" + boundary + "--\r\n";

    THttpCall call;
    call.Method = "POST";
    call.Url = QUrl(TicketURL());
    call.Headers.append(qMakePair(QByteArray("Content-Type"), "multipart/form-data; boundary=" + boundary));
    call.Body = body;
    call.ConnectionTimeoutMs = cSupportTicketConnectTimeoutMs;
    call.ResponseTimeoutMs = cSupportTicketResponseTimeoutMs;
    call.DeadlineMs = SupportTicketDeadlineMs();
    call.Cancel = aCancel;
    QByteArray reply;
    bool tooLarge = false;
    call.OnData = [&](const QByteArray& aData) {
        // Checked before appending, so reply stays within the limit: with 1,000,000 bytes held, a
        // block of 50,000 would make 1,050,000, over 1,048,576, and is refused.
        if (reply.size() + aData.size() > cMaxReplyBytes) {
            tooLarge = true;
            return false;
        }
        reply += aData;
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    if (tooLarge || !outcome.Completed) {
        result.TransportFailed = true;
        result.TransportError =
            QStringLiteral("EHttpCallError: ") +
            (tooLarge ? QStringLiteral("the reply exceeds %1 bytes").arg(cMaxReplyBytes) : outcome.ErrorText);
        return result;
    }
    const QString text = QString::fromUtf8(reply);
    // Text that is no JSON gives a discarded value instead of an exception. That is no object, so
    // it takes the branch below that reports the status and the raw reply.
    const nlohmann::json json = nlohmann::json::parse(reply.constData(), reply.constData() + reply.size(),
                                                      nullptr, /*allow_exceptions=*/false);
    if (json.is_object()) {
        const auto success = json.find("success");
        // Success needs a JSON true: a missing field, the text "true" or the number 1 gives false.
        // The HTTP status is not consulted when the reply is an object.
        result.Success = success != json.end() && success->is_boolean() && success->get<bool>();
        const auto message = json.find("errorMessage");
        if (message != json.end() && message->is_string())
            result.ErrorMessage = QString::fromStdString(message->get<std::string>());
    } else {
        result.ErrorMessage =
            Format(QStringLiteral("Onverwacht antwoord (HTTP %d): %s"), {outcome.Head.Status, text});
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

TSupportTicketSender::~TSupportTicketSender() {
    // Set before Join, so the wait is for a call that has been told to stop. It also silences a
    // handler that is already queued.
    if (fState)
        fState->Cancel->store(true);
    Join();
}

void TSupportTicketSender::Join() {
    if (fThread.joinable())
        fThread.join();
}

bool TSupportTicketSender::Start(const QString& aRequesterName, const QString& aRequesterEmail,
                                 const QString& aSubject, const QString& aBody,
                                 const TSupportTicketAttachments& aAttachments, TOnDone aOnDone) {
    if (Busy())
        return false;
    // The previous thread may have finished and still be joinable, and assigning over a joinable
    // std::thread terminates the program.
    Join();
    // The thread holds its own reference and copies of the arguments and does not touch the
    // sender, so a later Start can replace fState.
    auto state = std::make_shared<TState>();
    fState = state;
    fThread = std::thread(
        [state, aRequesterName, aRequesterEmail, aSubject, aBody, aAttachments, onDone = std::move(aOnDone)] {
            TSupportTicketResult result;
            const bool ran = RunLogged("TSupportTicketSender.Execute", [&] {
                result = SendSupportTicket(aRequesterName, aRequesterEmail, aSubject, aBody, aAttachments,
                                           state->Cancel);
            });
            if (!ran) {
                result = TSupportTicketResult();
                result.TransportFailed = true;
                result.TransportError = QStringLiteral("EHttpCallError: the request could not be made");
            }
            // Finished before the call is queued: the handler may start the next send at once.
            state->Finished.store(true);
            QueueToMain([state, onDone, result] {
                // Tested at delivery and not when queued, because the sender may be destroyed in
                // between.
                if (!state->Cancel->load() && onDone)
                    RunLogged("TSupportTicketSender.OnDone", [&] { onDone(result); });
            });
        });
    return true;
}
