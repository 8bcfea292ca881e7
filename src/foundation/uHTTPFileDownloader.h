#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

// Fetches a whole body into a stream (the cloud account client's route downloads).
class TFileDownload {
public:
    TFileDownload() = delete;
    // Writes the body from position 0 of aStream. A status outside 200..299 raises
    // EHTTPError instead of handing on the server's error page; so do transfer errors.
    static void GetFile(const QString& aURL, QIODevice& aStream);
};

// One file fetched into place for the update service (data files, installers).
struct TPartsDownloadRequest {
    QUrl Url;
    QList<QPair<QByteArray, QByteArray>> Headers;
    int ConnectionTimeoutMs = 60000;
    int ResponseTimeoutMs = 60000;
    // The whole download at most (a start over included); a cut one continues from the parts
    // file at the next call.
    int DeadlineMs = 30 * 60 * 1000;
    std::shared_ptr<std::atomic<bool>> Cancel;
    qint64 MaxBytes = 0;   // a larger file is refused before its body is read; 0: no limit
    qint64 SpareBytes = 0; // left free on the disk after the download
    // Sees the complete download (the parts file) before it replaces the destination: empty
    // when it may, otherwise why not. Unset: any complete file will do.
    std::function<QString(const QString& aFileName)> Check;
    // The version of the file the caller asks for (a catalogue entry's): a parts file begun
    // for another version is not continued.
    QString Version;
};

enum class TPartsDownloadResult {
    pdComplete,    // the destination holds the new file
    pdIncomplete,  // the transfer ended short; what arrived waits in the parts file
    pdRefused,     // the answer is not the file (an error status, no or a wrong length, refused
                   // by Check or by its size): nothing of it is kept
    pdUnreachable, // no answer at all (no connection, no certificate trusted, no status line)
    pdLocalError   // the file could not be written here (a full disk, a failed rename)
};

struct TPartsDownloadOutcome {
    TPartsDownloadResult Result = TPartsDownloadResult::pdUnreachable;
    int Status = 0;    // the server's HTTP status, 0 without one
    QString ErrorText; // what went wrong, in words for the log; empty when complete
    // Why a parts file was not continued but started over, for the log; empty when it was,
    // or when there was none.
    QString Restarted;
    // The download's deadline ended it (not the server's silence).
    bool DeadlineReached = false;
};

// Downloads aRequest.Url to aDestFileName through "<aDestFileName>.parts". A parts file holds
// the beginning of one file: beside it, in "<aDestFileName>.parts.info", lie the version it
// was begun for and the server's validator of that file (its ETag, else its Last-Modified) and
// length. A parts file left by an earlier call that ended short is continued from its end with
// a ranged request that names the validator (If-Range), so a server whose file has changed
// since answers with the whole new file, which starts the parts file over. It is not
// continued, but started over, when it was begun for another version, when the server gave no
// validator for it, or when the server's part is of another file (another validator or
// length). The destination is replaced, by a rename over it, only once the announced length
// has arrived and Check passes; until then it stays as it was, so a cut transfer, an error
// page or a full disk never costs the old file. Blocking; runs on the calling worker thread.
TPartsDownloadOutcome DownloadWithParts(const TPartsDownloadRequest& aRequest, const QString& aDestFileName);

// The parts file of aDestFileName, and the file of what that parts file holds.
QString PartsFileName(const QString& aDestFileName);
QString PartsInfoFileName(const QString& aDestFileName);
