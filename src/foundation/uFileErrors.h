#pragma once

// The errors of files that would not open or could not be read or written, for the places
// that must tell them from other failures (the start-up's last-resort handler).

#include "uObject.h"

#include <QString>

// Raised when a file cannot be opened at all (missing, locked, no right to read it).
class EFOpenError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// Raised when reading or writing an open file fails: the system's error code and the path.
class EInOutError : public EQuillError {
public:
    EInOutError(const QString& aMessage, int aErrorCode, const QString& aPath)
        : EQuillError(aMessage), fErrorCode(aErrorCode), fPath(aPath) {}
    int ErrorCode() const noexcept { return fErrorCode; }
    const QString& Path() const noexcept { return fPath; }

private:
    int fErrorCode;
    QString fPath;
};
