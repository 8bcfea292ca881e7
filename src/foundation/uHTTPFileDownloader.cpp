#include "uHTTPFileDownloader.h"

#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uHTTPUtils.h"

void TFileDownload::GetFile(const QString& aURL, QIODevice& aStream) {
    QByteArray body;
    THttpCall call;
    call.Url = QUrl(aURL);
    call.OnHead = [](const THttpResponseHead& aHead) { return aHead.Status >= 200 && aHead.Status <= 299; };
    call.OnData = [&](const QByteArray& aData) {
        body.append(aData);
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    if (outcome.Responded && (outcome.Head.Status < 200 || outcome.Head.Status > 299))
        throw EHTTPError(
            Format(QStringLiteral("Server error %d: %s"), {outcome.Head.Status, outcome.Head.Reason}));
    if (!outcome.Completed)
        throw EHTTPError(outcome.ErrorText);
    if (!aStream.seek(0) || aStream.write(body) != body.size())
        throw EHTTPError(
            QStringLiteral("Cannot write the download of %1: %2").arg(aURL, aStream.errorString()));
}
