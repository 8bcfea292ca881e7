/*
 * Takes the per-user lock file without waiting and keeps its descriptor open as the proof of
 * ownership.
 */
#include "uSingleInstance.h"

#include <QDir>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TAppMutex* AppMutex = nullptr;

TAppMutex::TAppMutex(const QString& aName) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    fLockFilename = QDir(folder).filePath(aName + QStringLiteral(".lock"));
    const QByteArray path = QFile::encodeName(fLockFilename);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // LOCK_NB makes a second start fail at once instead of waiting for the first to end; fFd then
    // stays -1 and Owned() is false.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    fFd = fd;
}

TAppMutex::~TAppMutex() {
    if (fFd >= 0) {
        ::flock(fFd, LOCK_UN);
        ::close(fFd);
    }
}
