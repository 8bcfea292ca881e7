#include "uRESTCall.h"

#include "uBlockingHttp.h"

#include <QUuid>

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

namespace {

THttpCall RESTHttpCall(const TRESTRequest& aRequest) {
    THttpCall call;
    call.Method = aRequest.Method;
    call.Url = aRequest.Url;
    call.Headers = aRequest.Headers;
    call.Body = aRequest.Body;
    if (!aRequest.Form.isEmpty()) {
        const QByteArray boundary = "----QfmxFormBoundary" + QUuid::createUuid().toByteArray(QUuid::Id128);
        call.Body = BuildMultipartBody(aRequest.Form, boundary);
        call.Headers.append({"Content-Type", "multipart/form-data; boundary=" + boundary});
    } else if (!aRequest.ContentType.isEmpty()) {
        call.Headers.append({"Content-Type", aRequest.ContentType});
    }
    call.ConnectionTimeoutMs = aRequest.ConnectTimeoutMs;
    call.ResponseTimeoutMs = aRequest.ResponseTimeoutMs;
    call.DeadlineMs = aRequest.DeadlineMs;
    call.MaxBytes = aRequest.MaxReplyBytes;
    call.Cancel = aRequest.Cancel;
    return call;
}

TRESTResponse RESTResponseOf(const TRESTRequest& aRequest, const THttpOutcome& aOutcome,
                             const QByteArray& aContent) {
    // Every HTTP status is a reply; a transfer that broke off after its status line is not.
    if (!aOutcome.Responded || !aOutcome.Completed) {
        const QString reason = aOutcome.TooLarge
                                   ? QStringLiteral("The reply of %1 is too large").arg(aRequest.Url.host())
                                   : aOutcome.ErrorText;
        throw ERESTRequestError(QStringLiteral("REST request failed: %1").arg(reason));
    }
    TRESTResponse response;
    response.StatusCode = aOutcome.Head.Status;
    response.StatusText = aOutcome.Head.Reason;
    response.ContentType = aOutcome.Head.Header("Content-Type");
    response.Content = aContent;
    return response;
}

} // namespace

TRESTResponse ExecuteRESTRequest(const TRESTRequest& aRequest) {
    THttpCall call = RESTHttpCall(aRequest);
    QByteArray content;
    call.OnData = [&content](const QByteArray& aData) {
        content += aData;
        return true;
    };
    return RESTResponseOf(aRequest, RunHttpCall(call), content);
}
