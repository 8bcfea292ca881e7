#pragma once

// URL text helpers, a picture fetch and the resumable file downloader used by the area
// downloads, the update service and the webshop catalogue.

#include "uObject.h"

#include <QImage>
#include <QNetworkProxy>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class EHTTPError : public EQuillError {
public:
    // aStatus: the server's HTTP status when it answered with an error, else 0.
    explicit EHTTPError(const QString& aMessage, int aStatus = 0) : EQuillError(aMessage), fStatus(aStatus) {}
    int Status() const { return fStatus; }

private:
    int fStatus = 0;
};

QString SetURLParameter(const QString& aURL, const QString& aParameter, const QString& aNewValue);
QString TrailingSlash(const QString& aValue);
// aDelimiter is a set of characters: the split is after the last of any of them.
QString GetURLFilename(const QString& aFilePath, const QString& aDelimiter);
QString GetURLPath(const QString& aFilePath, const QString& aDelimiter);
// One character per escaped byte (no UTF-8 joining); "+" becomes a blank. A "%" that is not
// followed by two hexadecimal digits is kept as it is.
QString UrlDecode(const QString& aEncodedStr);
std::int64_t HexToInt(const QString& aHexStr);
// Loads the picture at aURL into aBitmap when the server answers 200; other statuses leave it
// alone. Errors of the transfer raise EHTTPError.
void GetBitmapFromURL(QImage* aBitmap, const QString& aURL);

struct TProxySettings {
    QString Host;
    int Port = 0;
    QString UserName;
    QString Password;
    bool operator==(const TProxySettings&) const = default;
};

using TAcHTTPProgress = std::function<void(
    TObject* aSender, std::int64_t aStartPosition, std::int64_t aEndPosition, std::int64_t aContentLength,
    std::int64_t aReadCount, std::int64_t aTimeStart, std::int64_t aTime, bool& aAbort)>;

// Downloads one file at a time, resuming a partial download (kept beside the target as
// "<name>.parts") with a ranged request. Runs on the calling thread, progress included.
class TAcHTTPClient : public TObject {
public:
    TAcHTTPClient();

    void SetProxySettings(const TProxySettings& aValue) { fProxy = aValue; }
    TProxySettings GetProxySettings() const { return fProxy; }
    static std::uint32_t GetTickCount();

    // True when aDestFileName is complete; false when the transfer ended short (the partial
    // file stays for the next call). Raises EHTTPError on server and transfer errors.
    bool Download(const QString& aSrcUrl, const QString& aDestFileName);
    void OnReceiveDataEvent(TObject* aSender, std::int64_t aContentLength, std::int64_t aReadCount,
                            bool& aAbort);

    TAcHTTPProgress OnProgress;
    // Any thread may set it; the next progress report then aborts the transfer.
    void SetCancelDownload(bool aValue) { fCancelDownload = aValue; }
    bool CancelDownload() const { return fCancelDownload; }

    QString UserAgent;            // sent with every request when not empty
    int ConnectionTimeout = 5000; // ms
    int ResponseTimeout = 15000;  // ms

    std::int64_t StartPosition() const { return fStartPosition; }
    std::int64_t EndPosition() const { return fEndPosition; }
    std::int64_t ContentLength() const { return fContentLength; }

private:
    QNetworkProxy Proxy() const;
    TProxySettings fProxy;
    std::uint32_t fTimeStart = 0;
    std::atomic<bool> fCancelDownload{false};
    std::int64_t fStartPosition = -1;
    std::int64_t fEndPosition = -1;
    std::int64_t fContentLength = -1;
};
