#include "uHTTPFileDownloader.h"

#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uHTTPUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void TFileDownload::GetFile(const QString& aURL, QIODevice& aStream) {
    QByteArray body;
    THttpCall call;
    call.Url = QUrl(aURL);
    call.OnHead = [](const THttpResponseHead& aHead) { return aHead.Status >= 200 && aHead.Status <= 299; };
    call.OnData = [&](const QByteArray& aData) {
        body.append(aData);
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    if (outcome.Responded && (outcome.Head.Status < 200 || outcome.Head.Status > 299))
        throw EHTTPError(
            Format(QStringLiteral("Server error %d: %s"), {outcome.Head.Status, outcome.Head.Reason}));
    if (!outcome.Completed)
        throw EHTTPError(outcome.ErrorText);
    if (!aStream.seek(0) || aStream.write(body) != body.size())
        throw EHTTPError(
            QStringLiteral("Cannot write the download of %1: %2").arg(aURL, aStream.errorString()));
}

// --- the download through a parts file ---

QString PartsFileName(const QString& aDestFileName) {
    return aDestFileName + QStringLiteral(".parts");
}

namespace {

using TResult = TPartsDownloadResult;

qlonglong Bytes(qint64 aValue) {
    return static_cast<qlonglong>(aValue);
}

// "bytes <first>-<last>/<total>" of a 206 answer; false for any other form (a total of "*"
// included: the download needs the whole length).
bool ParseContentRange(const QByteArray& aValue, qint64& aFirst, qint64& aTotal) {
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(aValue));
    if (!match.hasMatch())
        return false;
    bool firstOk = false, totalOk = false;
    aFirst = match.captured(1).toLongLong(&firstOk);
    aTotal = match.captured(3).toLongLong(&totalOk);
    return firstOk && totalOk;
}

// The parts file, written through its descriptor so that a failed write is reported with
// the system's own reason ("No space left on device", "File too large").
class TPartsFile {
public:
    explicit TPartsFile(const QString& aName) : fName(aName) {
        fFd = ::open(QFile::encodeName(aName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fFd < 0)
            Fail();
    }
    ~TPartsFile() { Close(); }
    TPartsFile(const TPartsFile&) = delete;
    TPartsFile& operator=(const TPartsFile&) = delete;

    bool IsOpen() const { return fFd >= 0; }
    const QString& Name() const { return fName; }
    QString ErrorText() const { return fError; }
    qint64 Size() const { return fSize; }
    bool ReadSize() {
        struct stat info {};
        if (::fstat(fFd, &info) != 0)
            return Fail();
        fSize = info.st_size;
        return true;
    }
    bool Truncate() {
        if (::ftruncate(fFd, 0) != 0)
            return Fail();
        fSize = 0;
        return true;
    }
    bool Append(const QByteArray& aData) {
        const char* data = aData.constData();
        qint64 left = aData.size();
        while (left > 0) {
            const ssize_t written = ::pwrite(fFd, data, static_cast<size_t>(left), static_cast<off_t>(fSize));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return Fail();
            data += written;
            left -= written;
            fSize += written;
        }
        return true;
    }
    bool Sync() { return ::fsync(fFd) == 0 || Fail(); }
    void Close() {
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
    }

private:
    bool Fail() {
        fError = QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
        return false;
    }
    QString fName;
    QString fError;
    int fFd = -1;
    qint64 fSize = 0;
};

// The file's data on the disk, then its new name, then the folder's entry on the disk: after
// a power loss the destination is the old file or the whole new one.
bool SyncAndRename(TPartsFile& aPart, const QString& aDestFileName, QString& aError) {
    if (!aPart.Sync()) {
        aError = aPart.ErrorText();
        return false;
    }
    aPart.Close();
    if (std::rename(QFile::encodeName(aPart.Name()).constData(),
                    QFile::encodeName(aDestFileName).constData()) != 0) {
        aError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const int folder = ::open(QFile::encodeName(QFileInfo(aDestFileName).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// One request for the rest of the parts file (or the whole file). aRestart is set when the
// server holds the parts file's length to be beyond the file: the caller then starts over.
TPartsDownloadOutcome Transfer(const TPartsDownloadRequest& aRequest, TPartsFile& aPart, bool& aRestart) {
    aRestart = false;
    const qint64 start = aPart.Size();
    qint64 total = -1;
    QString refused;
    QString localError;
    bool writeFailed = false;
    int status = 0;

    THttpCall call;
    call.Url = aRequest.Url;
    call.Headers = aRequest.Headers;
    call.ConnectionTimeoutMs = aRequest.ConnectionTimeoutMs;
    call.ResponseTimeoutMs = aRequest.ResponseTimeoutMs;
    call.DeadlineMs = aRequest.DeadlineMs;
    call.Cancel = aRequest.Cancel;
    if (start > 0)
        call.Headers.append(
            {QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=") + QByteArray::number(start) + '-'});
    call.OnHead = [&](const THttpResponseHead& aHead) {
        status = aHead.Status;
        if (start > 0 && aHead.Status == 416) {
            aRestart = true;
            return false;
        }
        if (start > 0 && aHead.Status == 206) {
            qint64 first = -1;
            if (!ParseContentRange(aHead.Header("Content-Range"), first, total) || first != start) {
                refused = Format("the server resumed at another place (%s)",
                                 {QString::fromLatin1(aHead.Header("Content-Range"))});
                return false;
            }
        } else if (aHead.Status == 200) {
            // A whole answer holds no range; one that says it does is a part that would be
            // taken for the file.
            if (!aHead.Header("Content-Range").isEmpty()) {
                refused = QStringLiteral("the server answered a part of the file as the whole");
                return false;
            }
            // The whole file: what the parts file held is replaced by it.
            if (start > 0 && !aPart.Truncate()) {
                writeFailed = true;
                return false;
            }
            total = aHead.ContentLength;
        } else {
            refused = Format("Server error %d: %s", {aHead.Status, aHead.Reason});
            return false;
        }
        if (total < 0) {
            refused = QStringLiteral("the server announced no length");
            return false;
        }
        if (aRequest.MaxBytes > 0 && total > aRequest.MaxBytes) {
            refused = Format("larger than %d bytes", {Bytes(aRequest.MaxBytes)});
            return false;
        }
        const qint64 needed = total - aPart.Size();
        const QStorageInfo storage(QFileInfo(aPart.Name()).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() >= 0 &&
            storage.bytesAvailable() < needed + aRequest.SpareBytes) {
            localError = Format("not enough free disk space for %d bytes", {Bytes(needed)});
            return false;
        }
        return true;
    };
    call.OnData = [&](const QByteArray& aChunk) {
        if (aPart.Size() + aChunk.size() > total) {
            refused = QStringLiteral("the server sent more than it announced");
            return false;
        }
        if (!aPart.Append(aChunk)) {
            writeFailed = true;
            return false;
        }
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);

    TPartsDownloadOutcome result;
    result.Status = status;
    if (aRestart) {
        result.Result = TResult::pdIncomplete;
        return result;
    }
    if (writeFailed) {
        result.Result = TResult::pdLocalError;
        result.ErrorText = Format("cannot write %s: %s", {aPart.Name(), aPart.ErrorText()});
    } else if (!localError.isEmpty()) {
        result.Result = TResult::pdLocalError;
        result.ErrorText = localError;
    } else if (!refused.isEmpty()) {
        result.Result = TResult::pdRefused;
        result.ErrorText = refused;
    } else if (!outcome.Responded) {
        result.Result = TResult::pdUnreachable;
        result.ErrorText = outcome.ErrorText.isEmpty() ? QStringLiteral("no answer") : outcome.ErrorText;
    } else if (!outcome.Completed || aPart.Size() < total) {
        result.Result = TResult::pdIncomplete;
        result.ErrorText =
            Format("the transfer ended after %d of %d bytes%s",
                   {Bytes(aPart.Size()), Bytes(total),
                    outcome.ErrorText.isEmpty() ? QString() : QStringLiteral(": ") + outcome.ErrorText});
    } else {
        result.Result = TResult::pdComplete;
    }
    return result;
}

} // namespace

TPartsDownloadOutcome DownloadWithParts(const TPartsDownloadRequest& aRequest, const QString& aDestFileName) {
    const QString partsName = PartsFileName(aDestFileName);
    TPartsFile part(partsName);
    TPartsDownloadOutcome result;
    if (!part.IsOpen() || !part.ReadSize()) {
        result.Result = TResult::pdLocalError;
        result.ErrorText = Format("cannot create %s: %s", {partsName, part.ErrorText()});
        return result;
    }
    bool restart = false;
    result = Transfer(aRequest, part, restart);
    if (restart) {
        // The parts file is as long as the file or longer: a stale one; the file starts over.
        if (!part.Truncate()) {
            result.Result = TResult::pdLocalError;
            result.ErrorText = Format("cannot write %s: %s", {partsName, part.ErrorText()});
        } else {
            result = Transfer(aRequest, part, restart);
            if (restart) {
                result.Result = TResult::pdRefused;
                result.ErrorText = QStringLiteral("the server refuses every range of the file");
            }
        }
    }
    if (result.Result == TResult::pdComplete && aRequest.Check) {
        const QString reason = aRequest.Check(partsName);
        if (!reason.isEmpty()) {
            result.Result = TResult::pdRefused;
            result.ErrorText = reason;
        }
    }
    if (result.Result == TResult::pdComplete) {
        QString error;
        if (SyncAndRename(part, aDestFileName, error))
            return result;
        result.Result = TResult::pdLocalError;
        result.ErrorText = Format("RenameFile from %s to %s: %s", {partsName, aDestFileName, error});
    }
    // A refused answer or a write that failed half-way leaves nothing worth continuing from.
    if (result.Result == TResult::pdRefused || result.Result == TResult::pdLocalError) {
        part.Close();
        QFile::remove(partsName);
    }
    return result;
}
