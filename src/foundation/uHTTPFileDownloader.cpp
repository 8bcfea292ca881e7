#include "uHTTPFileDownloader.h"

#include "uAtomicFile.h"
#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uHTTPUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cerrno>
#include <cmath>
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

QString PartsInfoFileName(const QString& aDestFileName) {
    return aDestFileName + QStringLiteral(".parts.info");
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

// What a parts file holds: the beginning of which file. Kept beside it as a small JSON object;
// a file that does not read as one holds nothing worth continuing.
struct TPartsInfo {
    QString Version;
    QByteArray ETag;         // a strong one, as the server wrote it (quotes included)
    QByteArray LastModified; // used when there is no strong ETag
    qint64 Length = -1;

    QByteArray Validator() const { return ETag.isEmpty() ? LastModified : ETag; }

    // The validator of a response head: its ETag unless that is a weak one (a weak one cannot
    // name a range), else its Last-Modified.
    static TPartsInfo FromHead(const THttpResponseHead& aHead, const QString& aVersion, qint64 aLength) {
        TPartsInfo info;
        info.Version = aVersion;
        info.Length = aLength;
        const QByteArray etag = aHead.Header("ETag").trimmed();
        if (!etag.isEmpty() && !etag.startsWith("W/"))
            info.ETag = etag;
        else
            info.LastModified = aHead.Header("Last-Modified").trimmed();
        return info;
    }
    // Whether aHead describes the same file: the same validator, of the same kind.
    bool SameFile(const THttpResponseHead& aHead) const {
        const TPartsInfo other = FromHead(aHead, Version, Length);
        return other.ETag == ETag && (!ETag.isEmpty() || other.LastModified == LastModified);
    }

    bool Read(const QString& aFileName) {
        QFile file(aFileName);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024));
        if (!doc.isObject())
            return false;
        const QJsonObject o = doc.object();
        if (!o.value(QLatin1String("version")).isString() || !o.value(QLatin1String("length")).isDouble())
            return false;
        // A spoilt record (a length no file has) is no record: the download starts over.
        const double length = o.value(QLatin1String("length")).toDouble(-1);
        if (!(length >= -1 && length <= 9e15) || length != std::floor(length))
            return false;
        Version = o.value(QLatin1String("version")).toString();
        ETag = o.value(QLatin1String("etag")).toString().toLatin1();
        LastModified = o.value(QLatin1String("lastModified")).toString().toLatin1();
        Length = static_cast<qint64>(length);
        return true;
    }
    bool Write(const QString& aFileName, QString& aError) const {
        QJsonObject o;
        o.insert(QLatin1String("version"), Version);
        o.insert(QLatin1String("etag"), QString::fromLatin1(ETag));
        o.insert(QLatin1String("lastModified"), QString::fromLatin1(LastModified));
        o.insert(QLatin1String("length"), static_cast<double>(Length));
        return WriteFileAtomically(aFileName, QJsonDocument(o).toJson(QJsonDocument::Compact), &aError);
    }
};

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

// One request for the rest of the parts file (or the whole file). aRestart is set, with the
// reason in the outcome's Restarted, when what the parts file holds cannot be continued with
// the server's answer (the server holds it to be beyond the file, or its part is of another
// file): the caller then starts over. A whole answer records what the parts file now holds in
// aInfoName before its first byte is written.
TPartsDownloadOutcome Transfer(const TPartsDownloadRequest& aRequest, int aDeadlineMs, TPartsFile& aPart,
                               const TPartsInfo& aInfo, const QString& aInfoName, bool& aRestart) {
    aRestart = false;
    QString restarted;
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
    call.DeadlineMs = aDeadlineMs;
    call.Cancel = aRequest.Cancel;
    if (start > 0) {
        call.Headers.append(
            {QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=") + QByteArray::number(start) + '-'});
        // The part only if the file is still the one the parts file began: otherwise the whole.
        call.Headers.append({QByteArrayLiteral("If-Range"), aInfo.Validator()});
    }
    bool whole = false;
    call.OnHead = [&](const THttpResponseHead& aHead) {
        status = aHead.Status;
        if (start > 0 && aHead.Status == 416) {
            restarted = QStringLiteral("the server holds the parts file to be as long as the file or longer");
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
            // A server that passes over If-Range, or a part taken from another file, would join
            // the beginning of one file to the end of another.
            if (!aInfo.SameFile(aHead) || total != aInfo.Length) {
                restarted =
                    Format("the server's part (%s, %s) is of another file than the parts file (%s, %d bytes)",
                           {QString::fromLatin1(aHead.Header("Content-Range")),
                            QString::fromLatin1(TPartsInfo::FromHead(aHead, {}, -1).Validator()),
                            QString::fromLatin1(aInfo.Validator()), Bytes(aInfo.Length)});
                aRestart = true;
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
            whole = true;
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
        if (whole) {
            // The parts file is empty here: what it will hold is on the disk before its first
            // byte, so that a parts file is never continued with a part of another file. A
            // file without a validator is fetched whole each time.
            const TPartsInfo info = TPartsInfo::FromHead(aHead, aRequest.Version, total);
            QString error;
            if (info.Validator().isEmpty() || !info.Write(aInfoName, error))
                QFile::remove(aInfoName);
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
    QElapsedTimer clock;
    clock.start();
    const THttpOutcome outcome = RunHttpCall(call);

    TPartsDownloadOutcome result;
    result.Status = status;
    result.Restarted = restarted;
    // The idle time-outs end a request too; the deadline's timer may fire a little early (a
    // coarse timer keeps within 5 % of its interval).
    result.DeadlineReached =
        outcome.TimedOut && aDeadlineMs > 0 && clock.elapsed() >= aDeadlineMs - aDeadlineMs / 20;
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
    const QString infoName = PartsInfoFileName(aDestFileName);
    // Only this call writes the info file of this destination.
    RemoveStaleTemporaries(infoName);
    TPartsFile part(partsName);
    TPartsDownloadOutcome result;
    if (!part.IsOpen() || !part.ReadSize()) {
        result.Result = TResult::pdLocalError;
        result.ErrorText = Format("cannot create %s: %s", {partsName, part.ErrorText()});
        return result;
    }
    // Empties the parts file and forgets what it held, in that order: a parts file is never
    // left with the record of other bytes than its own.
    auto startOver = [&] {
        if (!part.Truncate())
            return false;
        QFile::remove(infoName);
        return true;
    };
    TPartsInfo info;
    QString restarted;
    if (part.Size() > 0) {
        if (!info.Read(infoName) || info.Validator().isEmpty())
            restarted = QStringLiteral("the server gave no validator for the parts file");
        else if (info.Version != aRequest.Version)
            restarted = Format("the parts file was begun for version %s", {info.Version});
    }
    bool restart = false;
    if (!restarted.isEmpty() || part.Size() == 0) {
        if (!startOver()) {
            result.Result = TResult::pdLocalError;
            result.ErrorText = Format("cannot write %s: %s", {partsName, part.ErrorText()});
            return result;
        }
    }
    QElapsedTimer clock;
    clock.start();
    result = Transfer(aRequest, aRequest.DeadlineMs, part, info, infoName, restart);
    if (restart) {
        // The parts file holds no beginning of the server's file: the file starts over, in
        // what is left of the download's time.
        restarted = result.Restarted;
        const qint64 left = aRequest.DeadlineMs > 0 ? aRequest.DeadlineMs - clock.elapsed() : 0;
        if (!startOver()) {
            result.Result = TResult::pdLocalError;
            result.ErrorText = Format("cannot write %s: %s", {partsName, part.ErrorText()});
        } else if (aRequest.DeadlineMs > 0 && left <= 0) {
            result.Result = TResult::pdIncomplete;
            result.ErrorText = QStringLiteral("no time was left to start over");
            result.DeadlineReached = true;
        } else {
            result = Transfer(aRequest, static_cast<int>(left), part, info, infoName, restart);
            if (restart) {
                result.Result = TResult::pdRefused;
                result.ErrorText = QStringLiteral("the server refuses every range of the file");
            }
        }
    }
    result.Restarted = restarted;
    if (result.Result == TResult::pdComplete && aRequest.Check) {
        const QString reason = aRequest.Check(partsName);
        if (!reason.isEmpty()) {
            result.Result = TResult::pdRefused;
            result.ErrorText = reason;
        }
    }
    if (result.Result == TResult::pdComplete) {
        QString error;
        if (SyncAndRename(part, aDestFileName, error)) {
            QFile::remove(infoName);
            return result;
        }
        result.Result = TResult::pdLocalError;
        result.ErrorText = Format("RenameFile from %s to %s: %s", {partsName, aDestFileName, error});
    }
    // A refused answer or a write that failed half-way leaves nothing worth continuing from.
    if (result.Result == TResult::pdRefused || result.Result == TResult::pdLocalError) {
        part.Close();
        QFile::remove(partsName);
        QFile::remove(infoName);
    }
    return result;
}
