/*
 * Downloads a picture into memory and turns the result into one answer. RequestShipPicture checks
 * the address and starts a call whose handlers share one TPictureBody: the head handler accepts
 * status 200 only, the data handler collects chunks up to the cap, and the last one has AnswerOf
 * decode the bytes.
 */
#include "uShipPicture.h"

#include "uHttpRequest.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

#include <memory>

namespace {

struct TPictureBody {
    QByteArray Data;
    bool TooLarge = false;
};

TShipPictureAnswer AnswerOf(const QString& aURL, const THttpOutcome& aOutcome, TPictureBody& aBody) {
    TShipPictureAnswer answer;
    if (aOutcome.Responded && aOutcome.Head.Status != 200)
        return answer; // no picture there: keep the one we have
    // Set in advance, so each early return below is a refusal; only a decoded image clears it.
    answer.Refused = true;
    // Tested before Completed, so a download stopped at the cap is reported as too large and not
    // with the outcome's own error text.
    if (aBody.TooLarge) {
        answer.Error = QStringLiteral("picture larger than %1 bytes: %2").arg(cShipPictureMaxBytes).arg(aURL);
        return answer;
    }
    if (!aOutcome.Completed) {
        answer.Error = aOutcome.ErrorText;
        return answer;
    }
    QBuffer buffer(&aBody.Data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Limits the decoded size, as a small file can unpack to a huge image. At 4 bytes per pixel,
    // 64 MB is 4096 by 4096.
    reader.setAllocationLimit(cShipPictureAllocationLimitMB);
    QImage image;
    if (!reader.read(&image)) {
        answer.Error = QStringLiteral("unreadable picture (%1): %2").arg(reader.errorString(), aURL);
        return answer;
    }
    answer.Refused = false;
    answer.Taken = true;
    answer.Picture = image;
    return answer;
}

} // namespace

THttpRequest* RequestShipPicture(const QString& aURL, TOnShipPicture aOnDone, TShipPictureAnswer& aRefusal) {
    aRefusal = {};
    const QUrl url(aURL);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        aRefusal.Refused = true;
        aRefusal.Error = QStringLiteral("not an http or https address: %1").arg(aURL);
        return nullptr;
    }
    auto body = std::make_shared<TPictureBody>();
    THttpCall call;
    call.Url = url;
    call.ConnectionTimeoutMs = 20000;
    call.ResponseTimeoutMs = 20000;
    call.OnHead = [](const THttpResponseHead& aHead) { return aHead.Status == 200; };
    call.OnData = [body](const QByteArray& aChunk) {
        // Tested before appending, so the buffer never passes the cap: 8388608 bytes are accepted,
        // one more is not.
        if (body->Data.size() + aChunk.size() > cShipPictureMaxBytes) {
            body->TooLarge = true;
            return false;
        }
        body->Data.append(aChunk);
        return true;
    };
    return THttpRequest::Start(std::move(call),
                               [aURL, body, onDone = std::move(aOnDone)](const THttpOutcome& aOutcome) {
                                   const TShipPictureAnswer answer = AnswerOf(aURL, aOutcome, *body);
                                   if (onDone)
                                       onDone(answer);
                               });
}
