/*
 * Lets one process per user hold a named lock file, and finds out which process holds it. The
 * constructor picks a folder, opens the file there and tries an flock without waiting; the open
 * descriptor then stands for ownership until the destructor gives it up. Holder works from the
 * file's device and inode instead, so it needs no descriptor on the lock file.
 */
#include "uSingleInstance.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

TAppMutex* AppMutex = nullptr;

namespace {

// A folder (not a link to one) of this user's that nobody else may write in.
bool IsPrivateFolder(const QString& aPath, bool aMayFixMode) {
    const QByteArray path = QFile::encodeName(aPath);
    struct stat info {};
    // lstat looks at the name itself, so a link fails the folder test even when it points to a
    // folder of this user's.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    // Ours but open to others (made by hand, or by an old umask): closed again.
    return aMayFixMode && ::chmod(path.constData(), S_IRWXU) == 0;
}

} // namespace

QString LockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The session's folder is taken or passed over as it is; only the program's own folder below
    // may have its mode changed.
    if (!runtime.isEmpty() && IsPrivateFolder(runtime, false))
        return runtime;
    const QString own = QDir(QDir::tempPath()).filePath(QStringLiteral("QuillmereFMX-%1").arg(::getuid()));
    const QByteArray ownPath = QFile::encodeName(own);
    // An existing name is no failure yet, since an earlier start may have made the folder;
    // IsPrivateFolder then decides whether it is usable. errno has to be read directly after
    // mkdir.
    if ((::mkdir(ownPath.constData(), S_IRWXU) == 0 || errno == EEXIST) && IsPrivateFolder(own, true))
        return own;
    const QString home = QDir::homePath() + QStringLiteral("/.cache/QuillmereFMX");
    QDir().mkpath(home);
    return home;
}

QString TAppMutex::LockFilenameOf(const QString& aName) {
    return QDir(LockFolder()).filePath(aName + QStringLiteral(".lock"));
}

qint64 TAppMutex::Holder(const QString& aLockFilename) {
    struct stat info {};
    if (::stat(QFile::encodeName(aLockFilename).constData(), &info) != 0)
        return 0;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // "1: FLOCK  ADVISORY  WRITE 4242 08:01:131090 0 EOF": the holder's process and the file as
    // device (major and minor in hexadecimal) and inode. A waiter's line carries "->" first.
    const QString file = QStringLiteral("%1:%2:%3")
                             .arg(major(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(info.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(quint64(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        // simplified() reduces the column padding to single blanks; without it the fixed field
        // numbers would not hold.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[0] == "->")
            continue;
        if (QString::fromLatin1(fields[5]).compare(file, Qt::CaseInsensitive) == 0)
            return fields[4].toLongLong();
    }
    return 0;
}

TAppMutex::TAppMutex(const QString& aName) {
    fLockFilename = LockFilenameOf(aName);
    const QByteArray path = QFile::encodeName(fLockFilename);
    // O_NOFOLLOW makes the open fail when the lock file's name is a link, so no file elsewhere
    // gets created or locked through it.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        fFailure = QStringLiteral("the lock file %1 cannot be opened: %2")
                       .arg(fLockFilename, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // LOCK_NB returns at once instead of waiting for the holder to end.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK alone means that the lock is taken; any other error is a failure of the
        // locking itself. errno is used up before close, which may change it.
        fHeldByAnother = errno == EWOULDBLOCK;
        fFailure = fHeldByAnother
                       ? QStringLiteral("another QuillmereFMX of this user holds %1").arg(fLockFilename)
                       : QStringLiteral("the lock file %1 cannot be locked: %2")
                             .arg(fLockFilename, QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return;
    }
    fFd = fd;
}

TAppMutex::~TAppMutex() {
    // Only an owner has anything to release. The file stays on disk, ready for the next start to
    // open and lock.
    if (fFd >= 0) {
        ::flock(fFd, LOCK_UN);
        ::close(fFd);
    }
}
