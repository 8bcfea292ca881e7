#include "uZevroRouteDownload.h"

#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uObject.h"
#include "uRESTCall.h"

#include <QFileInfo>
#include <QTemporaryFile>

TRouteDownloadOutcome DownloadRouteFile(const QUrl& aUrl, const QString& aTargetFile, int aConnectTimeoutMs,
                                        int aResponseTimeoutMs, int aDeadlineMs) {
    QTemporaryFile temporary(QFileInfo(aTargetFile).absolutePath() + QStringLiteral("/.download-XXXXXX"));
    if (!temporary.open())
        throw EQuillError(Format("%s: %s", {aTargetFile, temporary.errorString()}));
    THttpCall call;
    call.Url = aUrl;
    call.Headers = {{"Accept", "*/*"}};
    call.ConnectionTimeoutMs = aConnectTimeoutMs;
    call.ResponseTimeoutMs = aResponseTimeoutMs;
    call.DeadlineMs = aDeadlineMs;
    int status = 0;
    qint64 written = 0;
    bool writeFailed = false;
    call.OnHead = [&status](const THttpResponseHead& aHead) {
        status = aHead.Status;
        return true; // an error page is read to its end and dropped
    };
    call.OnData = [&](const QByteArray& aData) {
        if (status != 200)
            return true;
        written += aData.size();
        if (written > cMaxRouteFileBytes || temporary.write(aData) != aData.size()) {
            writeFailed = true;
            return false;
        }
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    if (writeFailed)
        throw EQuillError(Format("%s: the route file could not be stored", {aTargetFile}));
    if (!outcome.Responded || (!outcome.Completed && outcome.Head.Status == 200))
        throw ERESTRequestError(QStringLiteral("REST request failed: %1").arg(outcome.ErrorText));
    TRouteDownloadOutcome result;
    result.Status = outcome.Head.Status;
    result.Reason = outcome.Head.Reason;
    if (result.Status != 200)
        return result;
    if (!temporary.flush())
        throw EQuillError(Format("%s: %s", {aTargetFile, temporary.errorString()}));
    temporary.close();
    // rename() never replaces an existing file, so a file that appeared meanwhile stays.
    if (!temporary.rename(aTargetFile))
        throw EQuillError(Format("%s: %s", {aTargetFile, temporary.errorString()}));
    temporary.setAutoRemove(false);
    result.Stored = true;
    return result;
}
