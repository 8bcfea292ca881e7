#pragma once

// The download of one stored route file: the body goes to a private temporary file in the
// destination folder and becomes aTargetFile only after a complete reply with status 200; an
// existing file is never replaced, and a failed download leaves nothing behind.

#include <QString>
#include <QUrl>

struct TRouteDownloadOutcome {
    int Status = 0; // the HTTP status
    QString Reason; // its reason text
    bool Stored = false;
};

inline constexpr qint64 cMaxRouteFileBytes = 64LL * 1024 * 1024;

// Raises ERESTRequestError when no reply came back or the transfer of a 200 reply broke off,
// EQuillError when the file cannot be written or the reply is above cMaxRouteFileBytes.
TRouteDownloadOutcome DownloadRouteFile(const QUrl& aUrl, const QString& aTargetFile, int aConnectTimeoutMs,
                                        int aResponseTimeoutMs, int aDeadlineMs);
