#pragma once

// The program runs once per user. The lock is an exclusive flock on a file in the user's
// runtime folder, held for the life of the process: the kernel drops it when the process ends,
// also after a crash, so a crash never blocks the next start. The descriptor is close-on-exec,
// so a restarted program, the updater or Faultdesk never inherit it.

#include <QString>

inline const QString UNIQUE_MUTEX_NAME = QStringLiteral("{00A1AB37-3AE2-4997-B579-48E846C4660E}");

class TAppMutex {
public:
    // Takes the lock; Owned() tells whether it was free.
    explicit TAppMutex(const QString& aName = UNIQUE_MUTEX_NAME);
    TAppMutex(const TAppMutex&) = delete;
    TAppMutex& operator=(const TAppMutex&) = delete;
    ~TAppMutex(); // releases the lock

    bool Owned() const { return fFd >= 0; }
    QString LockFilename() const { return fLockFilename; }

private:
    int fFd = -1;
    QString fLockFilename;
};

// Held from start-up until the shutdown releases it.
extern TAppMutex* AppMutex;
