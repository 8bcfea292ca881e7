#include "uBlockingHttp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

QByteArray THttpResponseHead::Header(const QByteArray& aName) const {
    for (const auto& [name, value] : Headers)
        if (name.compare(aName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

THttpOutcome RunHttpCall(const THttpCall& aCall) {
    THttpOutcome outcome;
    QNetworkAccessManager manager;
    manager.setProxy(aCall.Proxy);
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkRequest request(aCall.Url);
    request.setMaximumRedirectsAllowed(5);
    // Byte counts must be those on the wire: sizes are compared with Content-Length and
    // ranges are byte offsets, so no transparent decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : aCall.Headers)
        request.setRawHeader(name, value);

    QEventLoop loop;
    QTimer connectTimer, responseTimer, cancelPoll;
    connectTimer.setSingleShot(true);
    responseTimer.setSingleShot(true);

    QNetworkReply* reply = aCall.Method == "HEAD"  ? manager.head(request)
                           : aCall.Method == "GET" ? manager.get(request)
                                                   : manager.sendCustomRequest(request, aCall.Method);
    std::unique_ptr<QNetworkReply> owner(reply);
    bool headDone = false;

    auto stop = [&](bool aByCaller, bool aTimedOut, const QString& aText) {
        if (outcome.StoppedByCaller || outcome.TimedOut)
            return;
        outcome.StoppedByCaller = aByCaller;
        outcome.TimedOut = aTimedOut;
        outcome.ErrorText = aText;
        if (!reply->isFinished())
            reply->abort();
    };
    auto kick = [&] {
        connectTimer.stop();
        if (aCall.ResponseTimeoutMs > 0)
            responseTimer.start(aCall.ResponseTimeoutMs);
    };
    auto takeHead = [&]() -> bool {
        if (headDone)
            return true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true; // no status line (yet)
        // A redirect that is being followed is not the answer; its successor is.
        const int code = status.toInt();
        const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
        if (redirect && !reply->isFinished())
            return true;
        headDone = true;
        outcome.Responded = true;
        auto& head = outcome.Head;
        head.Status = status.toInt();
        head.Reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        head.ContentLength = length.isValid() ? length.toLongLong() : -1;
        for (const auto& pair : reply->rawHeaderPairs())
            head.Headers.append(pair);
        head.FinalUrl = reply->url();
        if (aCall.OnHead && !aCall.OnHead(head)) {
            stop(true, false, QString());
            return false;
        }
        return true;
    };
    auto drain = [&] {
        if (!takeHead() || !headDone)
            return;
        const QByteArray data = reply->readAll();
        if (!data.isEmpty() && aCall.OnData && !aCall.OnData(data))
            stop(true, false, QString());
    };

    QObject::connect(&connectTimer, &QTimer::timeout, [&] {
        stop(false, true, QStringLiteral("The connection to %1 timed out").arg(aCall.Url.host()));
    });
    QObject::connect(&responseTimer, &QTimer::timeout, [&] {
        stop(false, true, QStringLiteral("No response from %1 in time").arg(aCall.Url.host()));
    });
    QObject::connect(&cancelPoll, &QTimer::timeout, [&] {
        if (aCall.Cancel && aCall.Cancel->load())
            stop(true, false, QStringLiteral("Operation canceled"));
    });
    QObject::connect(reply, &QNetworkReply::requestSent, kick);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] { kick(); });
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        kick();
        drain();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, [&](qint64 aReceived, qint64 aTotal) {
        kick();
        if (!headDone || outcome.StoppedByCaller || outcome.TimedOut)
            return;
        if (aCall.OnProgress && !aCall.OnProgress(aReceived, aTotal))
            stop(true, false, QStringLiteral("Operation canceled"));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

    if (aCall.ConnectionTimeoutMs > 0)
        connectTimer.start(aCall.ConnectionTimeoutMs);
    if (aCall.Cancel)
        cancelPoll.start(20);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    connectTimer.stop();
    responseTimer.stop();
    cancelPoll.stop();

    if (!outcome.StoppedByCaller && !outcome.TimedOut)
        drain();
    if (!headDone && !outcome.StoppedByCaller && !outcome.TimedOut)
        takeHead();

    const auto error = reply->error();
    // Qt reports HTTP error statuses as reply errors too; those are answers, not failures.
    const bool statusError = outcome.Responded && error >= QNetworkReply::ContentAccessDenied &&
                             error <= QNetworkReply::UnknownServerError;
    if (outcome.StoppedByCaller || outcome.TimedOut) {
        if (outcome.ErrorText.isEmpty())
            outcome.ErrorText = QStringLiteral("Operation canceled");
    } else if (error == QNetworkReply::NoError || statusError) {
        outcome.Completed = true;
    } else {
        outcome.ErrorText = reply->errorString();
    }
    return outcome;
}
