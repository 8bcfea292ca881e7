#include "uECTileFetch.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

bool IsServerFailure(int aStatus) {
    return aStatus == 429 || aStatus >= 500;
}

std::chrono::milliseconds ParseRetryAfter(const QByteArray& aValue) {
    bool ok = false;
    const int seconds = aValue.trimmed().toInt(&ok);
    if (!ok || seconds <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<qint64>(std::min(seconds, 600)) * 1000);
}

} // namespace

TTileFetchResult FetchTile(QNetworkAccessManager& aManager, const TTileFetchRequest& aRequest,
                           const std::atomic<bool>& aStop) {
    TTileFetchResult result;
    QNetworkRequest request{QUrl(aRequest.Url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, aRequest.UserAgent);
    for (const auto& [name, value] : aRequest.Headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(std::max(1, aRequest.ResponseTimeout));

    std::unique_ptr<QNetworkReply> reply(aManager.get(request));
    QEventLoop loop;
    bool timedOut = false, cancelled = false, tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 aReceived, qint64) {
        if (aReceived > cMaxTileBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The transfer time-out covers silence after connecting; this one bounds the whole request.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(std::max(1, aRequest.ConnexionTimeout) + std::max(1, aRequest.ResponseTimeout));
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, &loop, [&] {
        if (aStop.load()) {
            cancelled = true;
            reply->abort();
        }
    });
    stopPoll.start(50);
    if (!reply->isFinished())
        loop.exec();

    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();
    if (cancelled) {
        result.Cancelled = true;
    } else if (tooLarge) {
        result.ErrorCode = cTileErrorBadImage;
        result.ServerFailed = true;
    } else if (timedOut || error == QNetworkReply::TimeoutError ||
               error == QNetworkReply::OperationCanceledError) {
        result.ErrorCode = cTileErrorConnection;
        result.TimedOut = true;
        result.ServerFailed = true;
    } else if (status != 0 && status != 200) {
        result.ErrorCode = status;
        result.ServerFailed = IsServerFailure(status);
        result.RetryAfter = ParseRetryAfter(reply->rawHeader("Retry-After"));
    } else if (error != QNetworkReply::NoError || status == 0) {
        // Refused, reset, host unknown, TLS failure, a connection closed before a full answer.
        result.ErrorCode = cTileErrorConnection;
        result.ServerFailed = true;
    } else {
        result.Data = reply->readAll();
        result.Ok = !result.Data.isEmpty();
        if (!result.Ok) {
            result.ErrorCode = cTileErrorBadImage;
            result.ServerFailed = true;
        }
    }
    return result;
}

bool DecodeTile(const QByteArray& aData, QImage& aImage) {
    aImage = QImage();
    if (aData.isEmpty() || aData.size() > cMaxTileBytes)
        return false;
    // The format is told from the first bytes: asking the reader to find it walks the image
    // plugins under a process-wide lock, which would make the tile threads take turns.
    const char* format = nullptr;
    if (aData.startsWith("\x89PNG\r\n\x1a\n"))
        format = "png";
    else if (aData.startsWith("\xff\xd8\xff"))
        format = "jpeg";
    else
        return false; // an HTML page, a JSON error, anything that is no picture
    QBuffer buffer;
    buffer.setData(aData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > 4096 || size.height() > 4096)
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    aImage = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
    return true;
}
