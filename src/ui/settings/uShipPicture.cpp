#include "uShipPicture.h"

#include "uBlockingHttp.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

bool LoadShipPicture(const QString& aURL, QImage& aPicture, QString& aError) {
    const QUrl url(aURL);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        aError = QStringLiteral("not an http or https address: %1").arg(aURL);
        return false;
    }
    QByteArray data;
    bool tooLarge = false;
    THttpCall call;
    call.Url = url;
    call.ConnectionTimeoutMs = 20000;
    call.ResponseTimeoutMs = 20000;
    call.OnHead = [](const THttpResponseHead& aHead) { return aHead.Status == 200; };
    call.OnData = [&](const QByteArray& aChunk) {
        if (data.size() + aChunk.size() > cShipPictureMaxBytes) {
            tooLarge = true;
            return false;
        }
        data.append(aChunk);
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    if (outcome.Responded && outcome.Head.Status != 200)
        return true; // no picture there: keep the one we have
    if (tooLarge) {
        aError = QStringLiteral("picture larger than %1 bytes: %2").arg(cShipPictureMaxBytes).arg(aURL);
        return false;
    }
    if (!outcome.Completed) {
        aError = outcome.ErrorText;
        return false;
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(cShipPictureAllocationLimitMB);
    QImage image;
    if (!reader.read(&image)) {
        aError = QStringLiteral("unreadable picture (%1): %2").arg(reader.errorString(), aURL);
        return false;
    }
    aPicture = image;
    return true;
}
