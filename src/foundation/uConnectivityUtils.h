#pragma once

// Reachability probes, a simple downloader and opening web addresses in the user's browser.
// One probe at a time: the last probe's error stays readable until the next one begins.

#include <QString>

#include <functional>

using TDownloadSuccessProc = std::function<void(const QString& aDestFile)>;
using TDownloadErrorProc = std::function<void(const QString& aMessage)>;

class TConnectivityUtils {
public:
    TConnectivityUtils() = delete;

    // URLExists on the connectivity probe address.
    static bool IsConnected();
    static QString ConnectivityProbeURL();
    static void SetConnectivityProbeURL(const QString& aURL);

    // GET with a 5000 ms connection time-out; true only for status 200. Never raises.
    static bool URLExists(const QString& aURL);
    // GET with 5000 ms connection and response time-outs: the HTTP status, -1 on failure.
    static int URLStatus(const QString& aURL);
    // Ends the probe in progress (from any thread), if there is one.
    static void CancelRequest();
    static QString cuErrorMsg();
    static int cuErrorCode();

    // Fetches aURL into aDestFile and then calls aOnSuccess(aDestFile); any failure, an
    // error status among them, calls aOnError instead and leaves aDestFile as it was.
    static void DownloadFile(const QString& aURL, const QString& aDestFile,
                             const TDownloadSuccessProc& aOnSuccess, const TDownloadErrorProc& aOnError);
    // The same on a pool thread; returns at once, the callbacks run on the main thread.
    static void DownloadFileAsync(const QString& aURL, const QString& aDestFile,
                                  const TDownloadSuccessProc& aOnSuccess, const TDownloadErrorProc& aOnError);

    // Hands the address to the desktop's browser or mail program. Only http, https and
    // mailto addresses are opened, since addresses come from server data and marker files;
    // anything else is refused (false) and logged.
    static bool OpenURL(const QString& aURL);
    static bool IsOpenableURL(const QString& aURL);
};
