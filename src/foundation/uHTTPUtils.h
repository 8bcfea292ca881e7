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
// Delimiter is a set of characters: the split is after the last of any of them.
QString GetURLFilename(const QString& FilePath, const QString& Delimiter);
QString GetURLPath(const QString& FilePath, const QString& Delimiter);
// One character per escaped byte (no UTF-8 joining); "+" becomes a blank. A "%" that is not
// followed by two hexadecimal digits is kept as it is.
QString UrlDecode(const QString& EncodedStr);
std::int64_t HexToInt(const QString& HexStr);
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
    TObject* Sender, std::int64_t AStartPosition, std::int64_t AEndPosition, std::int64_t AContentLength,
    std::int64_t AReadCount, std::int64_t ATimeStart, std::int64_t ATime, bool& Abort)>;

// Downloads one file at a time, resuming a partial download (kept beside the target as
// "<name>.parts") with a ranged request. Runs on the calling thread, progress included.
class TAcHTTPClient : public TObject {
public:
    TAcHTTPClient();

    void SetProxySettings(const TProxySettings& aValue) { fProxy = aValue; }
    TProxySettings GetProxySettings() const { return fProxy; }
    static std::uint32_t GetTickCount();

    // True when ADestFileName is complete; false when the transfer ended short (the partial
    // file stays for the next call). Raises EHTTPError on server and transfer errors.
    bool Download(const QString& ASrcUrl, const QString& ADestFileName);
    void OnReceiveDataEvent(TObject* Sender, std::int64_t AContentLength, std::int64_t AReadCount,
                            bool& Abort);

    TAcHTTPProgress OnProgress;
    // Any thread may set it; the next progress report then aborts the transfer.
    void SetCancelDownload(bool aValue) { FCancelDownload = aValue; }
    bool CancelDownload() const { return FCancelDownload; }

    QString UserAgent;            // sent with every request when not empty
    int ConnectionTimeout = 5000; // ms
    int ResponseTimeout = 15000;  // ms

    std::int64_t StartPosition() const { return FStartPosition; }
    std::int64_t EndPosition() const { return FEndPosition; }
    std::int64_t ContentLength() const { return FContentLength; }

private:
    QNetworkProxy Proxy() const;
    TProxySettings fProxy;
    std::uint32_t FTimeStart = 0;
    std::atomic<bool> FCancelDownload{false};
    std::int64_t FStartPosition = -1;
    std::int64_t FEndPosition = -1;
    std::int64_t FContentLength = -1;
};
