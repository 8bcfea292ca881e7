#pragma once

// One request to the cloud account service: a method, a URL, headers and a body (JSON text or
// a multipart form built here in a fixed field order), over HTTPS with the certificate checks
// of the TLS defaults, bounded time-outs, a deadline and a cap on the reply. It runs on the
// foundation's HTTP core; ExecuteRESTRequest blocks the calling worker thread until the reply.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <memory>
#include <stdexcept>

// A transport failure: no connection, a TLS failure, a time-out, a reply too large.
class ERESTRequestError : public std::runtime_error {
public:
    explicit ERESTRequestError(const QString& aMessage)
        : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}
    const QString& Message() const { return fMessage; }

private:
    QString fMessage;
};

// One part of a multipart form: a plain field, or a file part with its own name and type.
struct TRESTFormPart {
    QByteArray Name;
    QByteArray Value;       // the field's text, or the file's content
    QString Filename;       // file parts only
    QByteArray ContentType; // file parts only
};

struct TRESTRequest {
    QByteArray Method = "GET";
    QUrl Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    QByteArray ContentType;    // of Body
    QList<TRESTFormPart> Form; // when not empty it becomes the body, in this order
    int ConnectTimeoutMs = 15000;
    int ResponseTimeoutMs = 60000;
    // The whole request, answer included: a server that dribbles its reply never trips the
    // idle time-outs. 0 = none.
    int DeadlineMs = 5 * 60 * 1000;
    qint64 MaxReplyBytes = 16LL * 1024 * 1024;
    // Set from any thread to end the request ("Operation canceled").
    std::shared_ptr<std::atomic<bool>> Cancel;
};

struct TRESTResponse {
    int StatusCode = 0;
    QString StatusText;
    QByteArray ContentType;
    QByteArray Content;
};

// Raises ERESTRequestError ("REST request failed: <reason>") when no HTTP reply came back;
// every HTTP status, also 4xx and 5xx, is a reply. A worker thread's call: on the main thread
// it would nest an event loop.
TRESTResponse ExecuteRESTRequest(const TRESTRequest& aRequest);

// The multipart body of aParts under aBoundary.
QByteArray BuildMultipartBody(const QList<TRESTFormPart>& aParts, const QByteArray& aBoundary);
