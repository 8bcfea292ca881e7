#include "uBlockingHttp.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

QByteArray THttpResponseHead::Header(const QByteArray& aName) const {
    for (const auto& [name, value] : Headers)
        if (name.compare(aName, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

namespace {

bool IsRedirect(int aStatus) {
    return aStatus == 301 || aStatus == 302 || aStatus == 303 || aStatus == 307 || aStatus == 308;
}

QString DeadlineText(const THttpCall& aCall) {
    return QStringLiteral("The request to %1 did not end within %2 s")
        .arg(aCall.Url.host())
        .arg(QString::number(aCall.DeadlineMs / 1000.0, 'g', 3));
}

// One request without following redirects. When aMayRedirect and the answer is a redirect
// with a usable target, aRedirect gets the target and nothing is handed to the callbacks.
// aDeadline is that of the whole call, shared by every hop.
THttpOutcome RunOnce(const THttpCall& aCall, const QUrl& aUrl, const QByteArray& aMethod,
                     const QByteArray& aBody, bool aMayRedirect, const QDeadlineTimer& aDeadline,
                     QUrl& aRedirect) {
    THttpOutcome outcome;
    QNetworkAccessManager manager;
    manager.setProxy(aCall.Proxy);
    // Redirects are followed by the caller, one fresh request per hop: Qt's own following
    // can merge the headers of the redirect into those of the final answer (two
    // Content-Length values), which breaks every length check.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    QNetworkRequest request(aUrl);
    // Byte counts must be those on the wire: sizes are compared with Content-Length and
    // ranges are byte offsets, so no transparent decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : aCall.Headers)
        request.setRawHeader(name, value);

    QEventLoop loop;
    QTimer connectTimer, responseTimer, deadlineTimer, cancelPoll;
    connectTimer.setSingleShot(true);
    responseTimer.setSingleShot(true);
    deadlineTimer.setSingleShot(true);

    QNetworkReply* reply = aMethod == "HEAD"  ? manager.head(request)
                           : aMethod == "GET" ? manager.get(request)
                                              : manager.sendCustomRequest(request, aMethod, aBody);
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
        if (aMayRedirect && IsRedirect(status.toInt())) {
            const QByteArray location = reply->rawHeader("Location");
            const QUrl target = aUrl.resolved(QUrl::fromEncoded(location));
            const bool downgrade =
                aUrl.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
            if (!location.isEmpty() && target.isValid() && !downgrade &&
                (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))) {
                aRedirect = target;
                headDone = true;
                outcome.Responded = true;
                outcome.Head.Status = status.toInt();
                stop(true, false, QString());
                return false;
            }
        }
        headDone = true;
        outcome.Responded = true;
        auto& head = outcome.Head;
        head.Status = status.toInt();
        head.Reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        head.ContentLength = length.isValid() ? length.toLongLong() : -1;
        for (const auto& pair : reply->rawHeaderPairs())
            head.Headers.append(pair);
        head.FinalUrl = aUrl;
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
    QObject::connect(&deadlineTimer, &QTimer::timeout, [&] { stop(false, true, DeadlineText(aCall)); });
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
    if (!aDeadline.isForever()) {
        if (aDeadline.hasExpired())
            stop(false, true, DeadlineText(aCall));
        else
            deadlineTimer.start(std::max<qint64>(aDeadline.remainingTime(), 1));
    }
    if (aCall.Cancel)
        cancelPoll.start(20);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    connectTimer.stop();
    responseTimer.stop();
    deadlineTimer.stop();
    cancelPoll.stop();

    if (!outcome.StoppedByCaller && !outcome.TimedOut)
        drain();
    if (!headDone && !outcome.StoppedByCaller && !outcome.TimedOut)
        takeHead();

    const auto error = reply->error();
    // Qt reports HTTP error statuses as reply errors too; those are answers, not failures.
    // Only an error status counts so: a transfer of a good answer that breaks off (a protocol
    // failure, a failed resend) is a failure, never a complete but short body.
    const bool statusError = outcome.Responded && outcome.Head.Status >= 400 &&
                             error >= QNetworkReply::ContentAccessDenied &&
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

} // namespace

THttpOutcome RunHttpCall(const THttpCall& aCall) {
    QUrl url = aCall.Url;
    QByteArray method = aCall.Method;
    const QDeadlineTimer deadline =
        aCall.DeadlineMs > 0 ? QDeadlineTimer(aCall.DeadlineMs) : QDeadlineTimer(QDeadlineTimer::Forever);
    for (int hop = 0;; ++hop) {
        QUrl next;
        THttpOutcome outcome =
            RunOnce(aCall, url, method, method == "GET" ? QByteArray() : aCall.Body, hop < 5, deadline, next);
        if (next.isEmpty())
            return outcome;
        // 303 asks for a GET; so do 301 and 302 for anything but GET and HEAD, as browsers do.
        if (outcome.Head.Status == 303 || ((outcome.Head.Status == 301 || outcome.Head.Status == 302) &&
                                           method != "GET" && method != "HEAD"))
            method = "GET";
        url = next;
    }
}
