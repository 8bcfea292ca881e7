#include "uHttpRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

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

QString TooLargeText(const THttpCall& aCall) {
    return QStringLiteral("The answer of %1 is larger than %2 bytes")
        .arg(aCall.Url.host())
        .arg(aCall.MaxBytes);
}

} // namespace

THttpRequest* THttpRequest::Start(THttpCall aCall, TOnDone aOnDone) {
    auto* request = new THttpRequest(std::move(aCall), std::move(aOnDone));
    request->fSelfDeleting = true;
    request->Begin();
    return request;
}

THttpRequest::THttpRequest(THttpCall aCall, TOnDone aOnDone)
    : fCall(std::move(aCall)), fOnDone(std::move(aOnDone)), fUrl(fCall.Url), fMethod(fCall.Method) {
    fConnectTimer.setSingleShot(true);
    fResponseTimer.setSingleShot(true);
    fDeadlineTimer.setSingleShot(true);
    connect(&fConnectTimer, &QTimer::timeout, this, [this] {
        Stop(TStop::TimedOut, QStringLiteral("The connection to %1 timed out").arg(fCall.Url.host()));
    });
    connect(&fResponseTimer, &QTimer::timeout, this, [this] {
        Stop(TStop::TimedOut, QStringLiteral("No response from %1 in time").arg(fCall.Url.host()));
    });
    connect(&fDeadlineTimer, &QTimer::timeout, this, [this] { Stop(TStop::TimedOut, DeadlineText(fCall)); });
    connect(&fCancelPoll, &QTimer::timeout, this, [this] {
        if (fCall.Cancel && fCall.Cancel->load())
            Stop(TStop::ByCaller, QStringLiteral("Operation canceled"));
    });
}

THttpRequest::~THttpRequest() {
    // Replies go before their manager.
    if (fReply && !fReply->isFinished()) {
        fReply->disconnect(this);
        fReply->abort();
    }
    fReplies.clear();
}

void THttpRequest::Begin() {
    fManager = std::make_unique<QNetworkAccessManager>();
    fManager->setProxy(fCall.Proxy);
    // Redirects are followed here, one fresh request per hop: Qt's own following can merge
    // the headers of the redirect into those of the final answer (two Content-Length
    // values), which breaks every length check.
    fManager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (fCall.DeadlineMs > 0)
        fDeadlineTimer.start(fCall.DeadlineMs);
    if (fCall.Cancel)
        fCancelPoll.start(20);
    StartHop();
}

void THttpRequest::Abort() {
    // Through the event loop, so the callback never runs inside the caller's Abort and the
    // request's own deletion happens on the loop.
    QMetaObject::invokeMethod(
        this, [this] { Stop(TStop::ByCaller, QStringLiteral("Operation canceled")); }, Qt::QueuedConnection);
}

void THttpRequest::StartHop() {
    fHeadDone = false;
    fRedirect.clear();
    fReceived = 0;
    QNetworkRequest request(fUrl);
    // Byte counts must be those on the wire: sizes are compared with Content-Length and
    // ranges are byte offsets, so no transparent decompression.
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : fCall.Headers)
        request.setRawHeader(name, value);
    const QByteArray body = fMethod == "GET" || fMethod == "HEAD" ? QByteArray() : fCall.Body;
    fReply = fMethod == "HEAD"  ? fManager->head(request)
             : fMethod == "GET" ? fManager->get(request)
                                : fManager->sendCustomRequest(request, fMethod, body);
    fReplies.emplace_back(fReply);
    QNetworkReply* reply = fReply;
    connect(reply, &QNetworkReply::requestSent, this, [this] { Kick(); });
    connect(reply, &QNetworkReply::encrypted, this, [this] { Kick(); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64, qint64) { Kick(); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { Kick(); });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        Kick();
        Drain();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 aReceived, qint64 aTotal) {
        Kick();
        if (!fHeadDone || Stopped())
            return;
        if (fCall.OnProgress && !fCall.OnProgress(aReceived, aTotal))
            Stop(TStop::ByCaller, QStringLiteral("Operation canceled"));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == fReply)
            HopFinished();
    });
    if (fCall.ConnectionTimeoutMs > 0)
        fConnectTimer.start(fCall.ConnectionTimeoutMs);
    if (fDeadlineTimer.isActive() || fCall.DeadlineMs <= 0)
        return;
    Stop(TStop::TimedOut, DeadlineText(fCall)); // the deadline passed on an earlier hop
}

void THttpRequest::Stop(TStop aWhy, const QString& aText) {
    if (Stopped() || fDone)
        return;
    fOutcome.StoppedByCaller = aWhy == TStop::ByCaller;
    fOutcome.TimedOut = aWhy == TStop::TimedOut;
    fOutcome.TooLarge = aWhy == TStop::TooLarge;
    fOutcome.ErrorText = aText;
    if (fReply && !fReply->isFinished())
        fReply->abort(); // finishes the hop
}

void THttpRequest::Kick() {
    fConnectTimer.stop();
    if (fCall.ResponseTimeoutMs > 0 && !Stopped())
        fResponseTimer.start(fCall.ResponseTimeoutMs);
}

bool THttpRequest::TakeHead() {
    if (fHeadDone)
        return true;
    const QVariant status = fReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return true; // no status line (yet)
    if (fHop < fCall.MaxRedirects && IsRedirect(status.toInt())) {
        const QByteArray location = fReply->rawHeader("Location");
        const QUrl target = fUrl.resolved(QUrl::fromEncoded(location));
        const bool downgrade =
            fUrl.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
        if (!location.isEmpty() && target.isValid() && !downgrade &&
            (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))) {
            fRedirect = target;
            fHeadDone = true;
            fOutcome.Responded = true;
            fOutcome.Head.Status = status.toInt();
            fReply->abort(); // the redirect's own body is not needed
            return false;
        }
    }
    fHeadDone = true;
    fOutcome.Responded = true;
    auto& head = fOutcome.Head;
    head.Status = status.toInt();
    head.Reason = fReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QVariant length = fReply->header(QNetworkRequest::ContentLengthHeader);
    head.ContentLength = length.isValid() ? length.toLongLong() : -1;
    head.Headers.clear();
    for (const auto& pair : fReply->rawHeaderPairs())
        head.Headers.append(pair);
    head.FinalUrl = fUrl;
    if (fCall.MaxBytes > 0 && head.ContentLength > fCall.MaxBytes) {
        Stop(TStop::TooLarge, TooLargeText(fCall));
        return false;
    }
    if (fCall.OnHead && !fCall.OnHead(head)) {
        Stop(TStop::ByCaller, QString());
        return false;
    }
    return true;
}

void THttpRequest::Drain() {
    if (Stopped() || !fRedirect.isEmpty() || !TakeHead() || !fHeadDone)
        return;
    const QByteArray data = fReply->readAll();
    if (data.isEmpty())
        return;
    fReceived += data.size();
    if (fCall.MaxBytes > 0 && fReceived > fCall.MaxBytes) {
        Stop(TStop::TooLarge, TooLargeText(fCall));
        return;
    }
    if (fCall.OnData && !fCall.OnData(data))
        Stop(TStop::ByCaller, QString());
}

void THttpRequest::HopFinished() {
    fConnectTimer.stop();
    fResponseTimer.stop();
    if (!Stopped()) {
        Drain();
        if (!fHeadDone && !Stopped())
            TakeHead();
    }
    if (!fRedirect.isEmpty() && !Stopped()) {
        // 303 asks for a GET; so do 301 and 302 for anything but GET and HEAD, as browsers do.
        const int status = fOutcome.Head.Status;
        if (status == 303 || ((status == 301 || status == 302) && fMethod != "GET" && fMethod != "HEAD"))
            fMethod = "GET";
        fUrl = fRedirect;
        fOutcome = THttpOutcome();
        ++fHop;
        StartHop();
        return;
    }
    const auto error = fReply->error();
    // Qt reports HTTP error statuses as reply errors too; those are answers, not failures.
    // Only an error status counts so: a transfer of a good answer that breaks off (a protocol
    // failure, a failed resend) is a failure, never a complete but short body.
    const bool statusError = fOutcome.Responded && fOutcome.Head.Status >= 400 &&
                             error >= QNetworkReply::ContentAccessDenied &&
                             error <= QNetworkReply::UnknownServerError;
    if (Stopped()) {
        if (fOutcome.ErrorText.isEmpty())
            fOutcome.ErrorText = QStringLiteral("Operation canceled");
    } else if (error == QNetworkReply::NoError || statusError) {
        fOutcome.Completed = true;
    } else {
        fOutcome.ErrorText = fReply->errorString();
    }
    Finish();
}

void THttpRequest::Finish() {
    fDone = true;
    fDeadlineTimer.stop();
    fCancelPoll.stop();
    const TOnDone onDone = std::move(fOnDone);
    fOnDone = nullptr;
    const THttpOutcome outcome = fOutcome;
    if (fSelfDeleting)
        deleteLater();
    if (onDone)
        onDone(outcome);
}
