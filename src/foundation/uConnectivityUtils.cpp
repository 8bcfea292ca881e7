/*
 * Probes web addresses, downloads files and opens links. URLExists and URLStatus run through
 * Probe, which publishes a cancel token so that CancelRequest can stop them from another thread;
 * downloads publish none and are not reached by it. The probes record their last failure in state
 * shared by the whole program, so a later probe on any thread overwrites it, while downloads
 * report through callbacks. The probes and DownloadFile block their caller on a local event loop
 * and belong on worker threads; DownloadFileAsync moves the work to the background pool and its
 * callbacks to the main thread.
 */
#include "uConnectivityUtils.h"

#include "uAtomicFile.h"
#include "uBackgroundJobs.h"
#include "uBlockingHttp.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uMainThread.h"

#include <QDesktopServices>
#include <QUrl>

#include <memory>
#include <mutex>

namespace {

std::mutex gLock; // guards everything below
QString gErrorMsg;
int gErrorCode = 0;
// Shared ownership keeps the flag alive for the running call even after this slot is cleared or
// given to another probe.
std::shared_ptr<std::atomic<bool>> fNetRequest; // cancel token of the probe in progress
QString gProbeURL = QStringLiteral("https://www.google.com/");

// Text and code change under one lock, but cuErrorMsg and cuErrorCode lock separately, so a probe
// on another thread may come between the two reads.
void SetError(const QString& aMsg, int aCode) {
    std::lock_guard lock(gLock);
    gErrorMsg = aMsg;
    gErrorCode = aCode;
}

// Runs one probe with its cancel token published for CancelRequest.
THttpOutcome Probe(THttpCall& aCall) {
    auto token = std::make_shared<std::atomic<bool>>(false);
    aCall.Cancel = token;
    {
        // The lock is released before the request runs; held any longer, it would make
        // CancelRequest wait for the very call it is meant to stop.
        std::lock_guard lock(gLock);
        fNetRequest = token;
    }
    THttpOutcome outcome = RunHttpCall(aCall);
    std::lock_guard lock(gLock);
    // A probe started meanwhile on another thread has put its own token here, and clearing that
    // would make it impossible to cancel. With overlapping probes only the latest to start can be
    // cancelled.
    if (fNetRequest == token)
        fNetRequest.reset();
    return outcome;
}

} // namespace

QString TConnectivityUtils::ConnectivityProbeURL() {
    std::lock_guard lock(gLock);
    return gProbeURL;
}

void TConnectivityUtils::SetConnectivityProbeURL(const QString& aURL) {
    std::lock_guard lock(gLock);
    gProbeURL = aURL;
}

bool TConnectivityUtils::IsConnected() {
    // The address comes back as a copy with the lock already released, which matters because
    // URLExists takes the same non-recursive mutex again.
    return URLExists(ConnectivityProbeURL());
}

QString TConnectivityUtils::cuErrorMsg() {
    std::lock_guard lock(gLock);
    return gErrorMsg;
}

int TConnectivityUtils::cuErrorCode() {
    std::lock_guard lock(gLock);
    return gErrorCode;
}

void TConnectivityUtils::CancelRequest() {
    std::lock_guard lock(gLock);
    if (fNetRequest)
        fNetRequest->store(true);
}

bool TConnectivityUtils::URLExists(const QString& aURL) {
    if (aURL.isEmpty()) {
        SetError(QStringLiteral("The URL to test is empty. Test aborted."), 0);
        return false;
    }
    // Clears what an earlier probe left, so the error text belongs to this one.
    SetError(QString(), 0);
    THttpCall call;
    call.Url = QUrl(aURL);
    call.ConnectionTimeoutMs = 5000;
    bool answered = false;
    // The status is all a probe needs: the body is not read.
    call.OnHead = [&](const THttpResponseHead&) {
        answered = true;
        return false;
    };
    const THttpOutcome outcome = Probe(call);
    // Refusing the body in OnHead ends the call early, so Completed alone cannot tell a received
    // status from a failure; the flag set there does.
    if (answered || outcome.Completed)
        return outcome.Head.Status == 200;
    if (outcome.Responded)
        SetError(Format(QStringLiteral("URL not available: %s (%d, %s)"),
                        {aURL, outcome.Head.Status, outcome.Head.Reason}),
                 outcome.Head.Status);
    else
        SetError(Format(QStringLiteral("No response received: %s"), {aURL}), 0);
    return false;
}

int TConnectivityUtils::URLStatus(const QString& aURL) {
    // Unlike URLExists, this hands back whatever status arrives, so a 404 is returned as 404; -1
    // means that no usable answer came or an exception was caught.
    SetError(QString(), 0);
    try {
        THttpCall call;
        call.Url = QUrl(aURL);
        call.ConnectionTimeoutMs = 5000;
        call.ResponseTimeoutMs = 5000;
        bool answered = false;
        call.OnHead = [&](const THttpResponseHead&) {
            answered = true;
            return false;
        };
        const THttpOutcome outcome = Probe(call);
        if (answered || outcome.Completed)
            return outcome.Head.Status;
        SetError(Format(QStringLiteral("HTTP Error:  %s"), {outcome.ErrorText}), outcome.Head.Status);
        return -1;
    } catch (const std::exception& e) {
        SetError(Format(QStringLiteral("HTTP Exception: %s"), {QString::fromUtf8(e.what())}), 0);
        return -1;
    }
}

void TConnectivityUtils::DownloadFile(const QString& aURL, const QString& aDestFile,
                                      const TDownloadSuccessProc& aOnSuccess,
                                      const TDownloadErrorProc& aOnError) {
    auto fail = [&](const QString& aMessage) {
        if (aOnError)
            aOnError(aMessage);
    };
    try {
        // Written under a temporary name and put in place only when complete, so neither an
        // error page nor a broken transfer ever stands as the requested file.
        TAtomicFile file(aDestFile);
        // Used for failures to open, write and commit alike: the log and the caller both get the
        // file's own error text.
        const auto writeFailure = [&] {
            LogSaveFailure(QStringLiteral("TConnectivityUtils.DownloadFile"), aDestFile, file.ErrorText());
            fail(QStringLiteral("Cannot write %1: %2").arg(aDestFile, file.ErrorText()));
        };
        if (!file.open(QIODevice::WriteOnly)) {
            writeFailure();
            return;
        }
        // Zero stands for not refused. A status outside 200 to 299, such as 404, is kept here with
        // its reason, and the body is not fetched.
        int rejected = 0;
        QString reason;
        bool writeFailed = false;
        THttpCall call;
        call.Url = QUrl(aURL);
        call.OnHead = [&](const THttpResponseHead& aHead) {
            if (aHead.Status >= 200 && aHead.Status <= 299)
                return true;
            rejected = aHead.Status;
            reason = aHead.Reason;
            return false;
        };
        call.OnData = [&](const QByteArray& aData) {
            // A short write, as on a full disk, counts as failure and stops the transfer instead
            // of fetching data that cannot be kept.
            writeFailed = file.write(aData) != aData.size();
            return !writeFailed;
        };
        const THttpOutcome outcome = RunHttpCall(call);
        // The refusal and the write failure are tested before the general outcome, because both
        // stop the call from within; the caller thus hears the server's status or the disk error
        // rather than a mere broken transfer.
        if (rejected) {
            file.Cancel();
            fail(Format(QStringLiteral("Server error %d: %s"), {rejected, reason}));
            return;
        }
        if (writeFailed) {
            writeFailure();
            return;
        }
        if (!outcome.Completed) {
            file.Cancel();
            fail(outcome.ErrorText);
            return;
        }
        // Only now does the data stand under the requested name, so success must not be reported
        // earlier.
        if (!file.Commit()) {
            writeFailure();
            return;
        }
        if (aOnSuccess)
            aOnSuccess(aDestFile);
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void TConnectivityUtils::DownloadFileAsync(const QString& aURL, const QString& aDestFile,
                                           const TDownloadSuccessProc& aOnSuccess,
                                           const TDownloadErrorProc& aOnError) {
    // The callbacks are queued rather than waited for: a pool thread that blocks on the main
    // thread could deadlock a shutdown that waits for the pool.
    auto onMain = [](std::function<void()> aCall) {
        // The handler sits inside the queued function because the callback runs later on the main
        // thread, where the try block in DownloadFile no longer covers it.
        QueueToMain([aCall = std::move(aCall)] {
            try {
                aCall();
            } catch (const std::exception& e) {
                LogError(Format(QStringLiteral("TConnectivityUtils.DownloadFileAsync: %s"),
                                {QString::fromUtf8(e.what())}));
            }
        });
    };
    // Everything is captured by copy, as the job outlives this call and references to the
    // arguments would dangle. DownloadFile turns standard exceptions into the error callback,
    // which keeps them from leaving the job.
    StartBackgroundJob([=] {
        DownloadFile(
            aURL, aDestFile,
            [=](const QString& aFile) {
                if (aOnSuccess)
                    onMain([=] { aOnSuccess(aFile); });
            },
            [=](const QString& aMessage) {
                if (aOnError)
                    onMain([=] { aOnError(aMessage); });
            });
    });
}

bool TConnectivityUtils::IsOpenableURL(const QString& aURL) {
    // Strict parsing rejects malformed text instead of repairing it, and surrounding blanks are
    // forgiven.
    const QUrl url(aURL.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mail address is held in the path and has no host, so it needs its own test; a bare
    // "mailto:" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    // Other schemes are refused even when well formed, "file" for instance, as is a web address
    // without a host.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool TConnectivityUtils::OpenURL(const QString& aURL) {
    if (!IsOpenableURL(aURL)) {
        LogWarning(Format(QStringLiteral("TConnectivityUtils.OpenURL: refused to open \"%s\""), {aURL}));
        return false;
    }
    // Trimmed and parsed exactly as in IsOpenableURL, so the address opened is the one that was
    // checked.
    return QDesktopServices::openUrl(QUrl(aURL.trimmed(), QUrl::StrictMode));
}
