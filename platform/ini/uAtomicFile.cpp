#include "uAtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Written out in pieces of this size: a track of a million points is many small writes.
constexpr qsizetype cBufferSize = 256 * 1024;
constexpr int cRandomLength = 6;

QString ReasonOf(int aErrno) {
    return QString::fromStdString(std::error_code(aErrno, std::generic_category()).message());
}

QByteArray Native(const QString& aName) {
    return QFile::encodeName(aName);
}

QString RandomSuffix() {
    static const char cChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    auto* random = QRandomGenerator::global();
    do {
        suffix.clear();
        for (int i = 0; i < cRandomLength; ++i)
            suffix += QLatin1Char(cChars[random->bounded(int(sizeof(cChars) - 1))]);
        // Never all small letters, so that no temporary looks like a name a user gives a copy
        // ("route.rte.backup") and the clean-up below can leave those alone.
    } while (std::all_of(suffix.begin(), suffix.end(), [](QChar c) { return c.isLower(); }));
    return suffix;
}

// The six random characters of a temporary: letters and digits, not all of them small
// letters (see RandomSuffix; Qt's own save files follow the same scheme, mostly).
bool IsRandomSuffix(QStringView aSuffix) {
    if (aSuffix.size() != cRandomLength)
        return false;
    bool allLower = true;
    for (QChar c : aSuffix) {
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
        allLower = allLower && c.isLower();
    }
    return !allLower;
}

bool WriteAll(int aFd, const char* aData, qint64 aSize, int& aErrno) {
    while (aSize > 0) {
        const ssize_t n = ::write(aFd, aData, size_t(aSize));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            aErrno = errno;
            return false;
        }
        aData += n;
        aSize -= n;
    }
    return true;
}

void SyncFolderOf(const QString& aFileName) {
    // The rename is only durable once the folder's entry is on disk; a file system that cannot
    // sync a folder still renamed atomically, so a failure here is no failed save.
    const int fd =
        ::open(Native(QFileInfo(aFileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

TAtomicFile::TAtomicFile(const QString& aFileName) : fFileName(aFileName) {}

TAtomicFile::~TAtomicFile() {
    Cancel();
}

bool TAtomicFile::Fail(const QString& aWhat, int aErrno) {
    fFailed = true;
    fErrorText = aErrno != 0 ? ReasonOf(aErrno) : aWhat;
    setErrorString(fErrorText);
    return false;
}

bool TAtomicFile::open(OpenMode aMode) {
    if (isOpen() || (aMode & ReadOnly) || !(aMode & WriteOnly) || (aMode & Append))
        return Fail(QStringLiteral("Unsupported open mode"), 0);
    if (fFileName.isEmpty())
        return Fail(QStringLiteral("No file name"), 0);
    fFailed = false;
    fErrorText.clear();
    // A document that is a link to a file elsewhere stays a link: the file it points at is
    // replaced, beside which the temporary file then has to be.
    const QFileInfo link(fFileName);
    if (link.isSymLink())
        fFileName = link.symLinkTarget();
    struct stat current {};
    const bool exists = ::stat(Native(fFileName).constData(), &current) == 0;
    if (exists && !S_ISREG(current.st_mode))
        return Fail(QStringLiteral("Not a regular file"), 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = fFileName + u'.' + RandomSuffix();
        // Created by us alone; the kernel applies the umask as to any new file.
        const int fd = ::open(Native(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return Fail(QString(), errno);
        }
        fFd = fd;
        fTempName = name;
        // A replaced document keeps who may read it.
        if (exists)
            ::fchmod(fFd, current.st_mode & 07777);
        fBuffer.reserve(cBufferSize);
        QIODevice::open(WriteOnly | Unbuffered | (aMode & Text));
        return true;
    }
    return Fail(QStringLiteral("No free temporary file name"), 0);
}

void TAtomicFile::close() {
    Cancel();
}

qint64 TAtomicFile::readData(char*, qint64) {
    return -1;
}

qint64 TAtomicFile::writeData(const char* aData, qint64 aSize) {
    if (fFailed || fFd < 0)
        return -1;
    if (fBuffer.size() + aSize > cBufferSize) {
        if (!FlushBuffer())
            return -1;
        if (aSize >= cBufferSize) {
            int error = 0;
            if (!WriteAll(fFd, aData, aSize, error)) {
                Fail(QString(), error);
                return -1;
            }
            return aSize;
        }
    }
    fBuffer.append(aData, aSize);
    return aSize;
}

bool TAtomicFile::FlushBuffer() {
    if (fBuffer.isEmpty())
        return true;
    int error = 0;
    const bool ok = WriteAll(fFd, fBuffer.constData(), fBuffer.size(), error);
    fBuffer.clear();
    return ok || Fail(QString(), error);
}

bool TAtomicFile::MakeBackup() {
    const QByteArray target = Native(fFileName);
    if (::access(target.constData(), F_OK) != 0)
        return true; // nothing to keep yet
    // The backup is itself replaced atomically: a link under a temporary name, renamed over
    // the old backup. The document keeps its name all the while.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString linkName = fBackupName + u'.' + RandomSuffix();
        if (::link(target.constData(), Native(linkName).constData()) == 0) {
            if (::rename(Native(linkName).constData(), Native(fBackupName).constData()) == 0)
                return true;
            const int error = errno;
            ::unlink(Native(linkName).constData());
            return Fail(QString(), error);
        }
        if (errno == EEXIST)
            continue;
        break; // a file system without hard links: copy instead
    }
    QString error;
    if (CopyFileAtomically(fFileName, fBackupName, &error))
        return true;
    return Fail(error, 0);
}

bool TAtomicFile::Commit() {
    if (!isOpen() || fFd < 0)
        return Fail(fErrorText.isEmpty() ? QStringLiteral("File not open") : fErrorText, 0);
    bool ok = !fFailed && FlushBuffer();
    if (ok && ::fsync(fFd) != 0)
        ok = Fail(QString(), errno);
    const int closed = ::close(fFd);
    fFd = -1;
    if (ok && closed != 0)
        ok = Fail(QString(), errno);
    if (ok && !fBackupName.isEmpty())
        ok = MakeBackup();
    if (ok && ::rename(Native(fTempName).constData(), Native(fFileName).constData()) != 0)
        ok = Fail(QString(), errno);
    if (!ok) {
        const QString reason = fErrorText;
        Cancel();
        fErrorText = reason;
        setErrorString(reason);
        return false;
    }
    fTempName.clear();
    QIODevice::close();
    SyncFolderOf(fFileName);
    return true;
}

void TAtomicFile::RemoveTemporary() {
    if (fFd >= 0) {
        ::close(fFd);
        fFd = -1;
    }
    if (!fTempName.isEmpty()) {
        ::unlink(Native(fTempName).constData());
        fTempName.clear();
    }
}

void TAtomicFile::Cancel() {
    RemoveTemporary();
    fBuffer.clear();
    if (isOpen())
        QIODevice::close();
}

bool WriteFileAtomically(const QString& aFileName, const QByteArray& aBytes, QString* aError) {
    TAtomicFile file(aFileName);
    const bool ok = file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size() && file.Commit();
    if (!ok && aError)
        *aError = file.ErrorText();
    return ok;
}

bool CopyFileAtomically(const QString& aSource, const QString& aTarget, QString* aError) {
    const int fd = ::open(Native(aSource).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (aError)
            *aError = ReasonOf(errno);
        return false;
    }
    TAtomicFile file(aTarget);
    bool ok = file.open(QIODevice::WriteOnly);
    QByteArray chunk(cBufferSize, Qt::Uninitialized);
    while (ok) {
        const ssize_t n = ::read(fd, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (aError)
                *aError = ReasonOf(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        ok = file.write(chunk.constData(), n) == n;
    }
    ::close(fd);
    ok = ok && file.Commit();
    if (!ok && aError)
        *aError = file.ErrorText();
    return ok;
}

bool RenameFileAtomically(const QString& aFrom, const QString& aTo, QString* aError) {
    // rename(2) replaces the target in one step, where QFile::rename refuses an existing one
    // (and a remove before it would leave a moment with neither name).
    if (::rename(Native(aFrom).constData(), Native(aTo).constData()) != 0) {
        if (aError)
            *aError = ReasonOf(errno);
        return false;
    }
    SyncFolderOf(aTo);
    return true;
}

bool IsAtomicTemporaryOf(const QString& aName, const QString& aDocumentName) {
    const QString name = QFileInfo(aName).fileName();
    const QString document = QFileInfo(aDocumentName).fileName();
    return name.size() == document.size() + 1 + cRandomLength && name.startsWith(document) &&
           name.at(document.size()) == u'.' && IsRandomSuffix(QStringView(name).right(cRandomLength));
}

int RemoveStaleTemporaries(const QString& aFileName) {
    const QFileInfo info(aFileName);
    const QDir dir = info.absoluteDir();
    const QString pattern = info.fileName() + QStringLiteral(".??????");
    int removed = 0;
    for (const QString& name : dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
        if (IsAtomicTemporaryOf(name, info.fileName()) && QFile::remove(dir.filePath(name)))
            ++removed;
    return removed;
}

int RemoveStaleTemporariesIn(const QString& aFolder, const QStringList& aSuffixes) {
    const QDir dir(aFolder);
    int removed = 0;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name.size() <= cRandomLength + 1 || name.at(name.size() - cRandomLength - 1) != u'.')
            continue;
        const QString document = name.chopped(cRandomLength + 1);
        const bool ofDocument = std::any_of(aSuffixes.begin(), aSuffixes.end(), [&](const QString& s) {
            return document.endsWith(s, Qt::CaseInsensitive) && document.size() > s.size();
        });
        if (ofDocument && IsAtomicTemporaryOf(name, document) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}
