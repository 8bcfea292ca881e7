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

// Whether the bytes reach the format's end marker: a PNG's IEND chunk, a JPEG's EOI. A cut-off
// JPEG still decodes (the rest grey, a warning on the log), so this is what tells it.
// A few bytes of padding after the marker are allowed, as some servers send them.
bool EndsWhole(const QByteArray& aData, bool aPng) {
    constexpr qsizetype cSlack = 64;
    const QByteArray marker =
        aPng ? QByteArrayLiteral("IEND\xae\x42\x60\x82") : QByteArrayLiteral("\xff\xd9");
    const qsizetype at = aData.lastIndexOf(marker);
    return at > 0 && aData.size() - (at + marker.size()) <= cSlack;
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
    // A server redirecting in a loop would otherwise be asked dozens of times per tile.
    request.setMaximumRedirectsAllowed(cMaxTileRedirects);
    request.setTransferTimeout(std::max(1, aRequest.ResponseTimeout));

    std::unique_ptr<QNetworkReply> reply(aManager.get(request));
    // The network thread reads no further than this ahead of us, so an endless or huge body
    // waits in the socket instead of in memory while the limit below is counted.
    reply->setReadBufferSize(cTileReadStep);
    QEventLoop loop;
    bool timedOut = false, cancelled = false, tooLarge = false;
    QByteArray body;
    auto take = [&] {
        while (!tooLarge && reply->bytesAvailable() > 0) {
            const QByteArray step = reply->read(cTileReadStep);
            if (step.isEmpty())
                break;
            if (body.size() + step.size() > cMaxTileBytes) {
                tooLarge = true;
                body.clear();
                reply->abort();
                break;
            }
            body.append(step);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        // An announced length past the limit ends the request at once; a smaller one is not
        // trusted, the count above holds either way.
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > cMaxTileBytes && !tooLarge) {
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
    take();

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
    } else if (error == QNetworkReply::TooManyRedirectsError ||
               error == QNetworkReply::InsecureRedirectError || (status >= 300 && status < 400)) {
        // A loop, a redirect to a plain-text address or an answer that ends on a redirect: the
        // server is not serving tiles, and it is given its pause like any failing server.
        result.ErrorCode = status != 0 ? status : cTileErrorConnection;
        result.ServerFailed = true;
    } else if (status != 0 && status != 200) {
        result.ErrorCode = status;
        result.ServerFailed = IsServerFailure(status);
        result.Missing = status == 404 || status == 410;
        result.RetryAfter = ParseRetryAfter(reply->rawHeader("Retry-After"));
    } else if (error != QNetworkReply::NoError || status == 0) {
        // Refused, reset, host unknown, TLS failure, a connection closed before a full answer.
        result.ErrorCode = cTileErrorConnection;
        result.ServerFailed = true;
    } else {
        result.Data = std::move(body);
        result.Ok = !result.Data.isEmpty();
        if (!result.Ok) {
            result.ErrorCode = cTileErrorBadImage;
            result.ServerFailed = true;
        }
    }
    return result;
}

bool DecodeTile(const QByteArray& aData, QImage& aImage, int aMaxSide) {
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
    if (!EndsWhole(aData, format[0] == 'p'))
        return false;
    QBuffer buffer;
    buffer.setData(aData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // A few kilobytes of PNG can unpack to a picture of hundreds of megabytes: the header's
    // size decides before anything is decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > aMaxSide || size.height() > aMaxSide)
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    aImage = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
    return true;
}
