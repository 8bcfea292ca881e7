#include "uRESTCall.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace {

// Quotes and line breaks cannot be part of a header parameter; a file name holding them is
// sent with them left out.
QByteArray HeaderSafe(const QString& aValue) {
    QByteArray bytes = aValue.toUtf8();
    bytes.replace('"', "");
    bytes.replace('\r', "");
    bytes.replace('\n', "");
    return bytes;
}

} // namespace

QByteArray BuildMultipartBody(const QList<TRESTFormPart>& aParts, const QByteArray& aBoundary) {
    QByteArray body;
    for (const TRESTFormPart& part : aParts) {
        body += "--" + aBoundary + "\r\n";
        body += "Content-Disposition: form-data; name=\"" + part.Name + "\"";
        if (!part.ContentType.isEmpty() || !part.Filename.isEmpty()) {
            body += "; filename=\"" + HeaderSafe(part.Filename) + "\"\r\n";
            body += "Content-Type: " +
                    (part.ContentType.isEmpty() ? QByteArray("application/octet-stream") : part.ContentType);
        }
        body += "\r\n\r\n";
        body += part.Value;
        body += "\r\n";
    }
    body += "--" + aBoundary + "--\r\n";
    return body;
}

TRESTResponse ExecuteRESTRequest(const TRESTRequest& aRequest) {
    TRESTResponse response;
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(aRequest.Url);
    request.setRawHeader("Accept-Encoding", "identity");
    for (const auto& [name, value] : aRequest.Headers)
        request.setRawHeader(name, value);

    QByteArray body = aRequest.Body;
    if (!aRequest.Form.isEmpty()) {
        const QByteArray boundary = "----QfmxFormBoundary" + QUuid::createUuid().toByteArray(QUuid::Id128);
        body = BuildMultipartBody(aRequest.Form, boundary);
        request.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    } else if (!aRequest.ContentType.isEmpty()) {
        request.setRawHeader("Content-Type", aRequest.ContentType);
    }

    QNetworkReply* reply = nullptr;
    if (aRequest.Method == "GET")
        reply = manager.get(request);
    else if (aRequest.Method == "DELETE" && body.isEmpty())
        reply = manager.deleteResource(request);
    else
        reply = manager.sendCustomRequest(request, aRequest.Method, body);
    std::unique_ptr<QNetworkReply> owner(reply);

    QEventLoop loop;
    QTimer connectTimer, responseTimer, deadlineTimer;
    connectTimer.setSingleShot(true);
    responseTimer.setSingleShot(true);
    deadlineTimer.setSingleShot(true);
    QString failure;
    auto stop = [&](const QString& aText) {
        if (!failure.isEmpty())
            return;
        failure = aText;
        if (!reply->isFinished())
            reply->abort();
    };
    auto kick = [&] {
        connectTimer.stop();
        if (aRequest.ResponseTimeoutMs > 0)
            responseTimer.start(aRequest.ResponseTimeoutMs);
    };
    QObject::connect(&connectTimer, &QTimer::timeout, [&] {
        stop(QStringLiteral("The connection to %1 timed out").arg(aRequest.Url.host()));
    });
    QObject::connect(&responseTimer, &QTimer::timeout,
                     [&] { stop(QStringLiteral("No response from %1 in time").arg(aRequest.Url.host())); });
    QObject::connect(&deadlineTimer, &QTimer::timeout, [&] {
        stop(QStringLiteral("The request to %1 did not end within %2 s")
                 .arg(aRequest.Url.host())
                 .arg(QString::number(aRequest.DeadlineMs / 1000.0, 'g', 3)));
    });
    QObject::connect(reply, &QNetworkReply::encrypted, kick);
    QObject::connect(reply, &QNetworkReply::uploadProgress, [&](qint64, qint64) { kick(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, kick);
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        kick();
        response.Content += reply->readAll();
        if (response.Content.size() > aRequest.MaxReplyBytes)
            stop(QStringLiteral("The reply of %1 is too large").arg(aRequest.Url.host()));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (aRequest.ConnectTimeoutMs > 0)
        connectTimer.start(aRequest.ConnectTimeoutMs);
    if (aRequest.DeadlineMs > 0)
        deadlineTimer.start(aRequest.DeadlineMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    connectTimer.stop();
    responseTimer.stop();
    deadlineTimer.stop();
    if (failure.isEmpty())
        response.Content += reply->readAll();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!failure.isEmpty() || !status.isValid()) {
        const QString reason = !failure.isEmpty() ? failure : reply->errorString();
        throw ERESTRequestError(QStringLiteral("REST request failed: %1").arg(reason));
    }
    // A reply that broke off after its status line is no reply either.
    const auto error = reply->error();
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied &&
        error != QNetworkReply::OperationCanceledError)
        throw ERESTRequestError(QStringLiteral("REST request failed: %1").arg(reply->errorString()));
    response.StatusCode = status.toInt();
    response.StatusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    return response;
}
