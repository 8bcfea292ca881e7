#pragma once

// The program runs once per user. The lock is an exclusive flock on a file in a folder of the
// user's own, held for the life of the process: the kernel drops it when the process ends,
// also after a crash, so a crash never blocks the next start. The descriptor is close-on-exec,
// so a restarted program, the updater or Faultdesk never inherit it.

#include <QString>
#include <QtGlobal>

inline const QString UNIQUE_MUTEX_NAME = QStringLiteral("{00A1AB37-3AE2-4997-B579-48E846C4660E}");

// The folder of the lock: the session's runtime folder (XDG_RUNTIME_DIR) when it is a folder
// of this user's; without one, "QuillmereFMX-<uid>" in the temporary folder, made private to the
// user; when that name is taken by something else (a link, a file, a folder of someone else's
// or one that others may write), "QuillmereFMX" in the user's cache folder under the home. A
// shared folder is never used: another user's lock there would end this user's start.
QString LockFolder();

class TAppMutex {
public:
    // The lock file of aName, without opening it.
    static QString LockFilenameOf(const QString& aName = UNIQUE_MUTEX_NAME);
    // The process holding the lock of aLockFilename, or 0 when none does. Read from the
    // kernel's table of locks, never by trying the lock: a start at that moment must find it
    // free.
    static qint64 Holder(const QString& aLockFilename);

    // Takes the lock; Owned() tells whether it was free.
    explicit TAppMutex(const QString& aName = UNIQUE_MUTEX_NAME);
    TAppMutex(const TAppMutex&) = delete;
    TAppMutex& operator=(const TAppMutex&) = delete;
    ~TAppMutex(); // releases the lock

    bool Owned() const { return fFd >= 0; }
    QString LockFilename() const { return fLockFilename; }
    // Why the lock was not taken: another process holds it, or the file could not be opened.
    QString Failure() const { return fFailure; }
    bool HeldByAnother() const { return fHeldByAnother; }

private:
    int fFd = -1;
    QString fLockFilename;
    QString fFailure;
    bool fHeldByAnother = false;
};

// Held from start-up until the shutdown releases it.
extern TAppMutex* AppMutex;
