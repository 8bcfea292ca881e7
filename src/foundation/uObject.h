#pragma once

#include <QString>
#include <stdexcept>

// The common base of everything that can be the Sender of an event.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
    virtual ~TObject() = default;
};

// Base of every exception the core raises; carries the message as QString so that
// the texts stay exactly as written (UTF-16, no local code page).
class EQuillError : public std::runtime_error {
public:
    explicit EQuillError(const QString& aMessage)
        : std::runtime_error(aMessage.toStdString()), fMessage(aMessage) {}
    const QString& Message() const noexcept { return fMessage; }

private:
    QString fMessage;
};

// The text of any exception: an EQuillError's own message (exactly as written), otherwise
// what() read as UTF-8.
QString ExceptionMessage(const std::exception& aError);
// The readable class name of an exception's dynamic type, for log lines.
QString ExceptionClassName(const std::exception& aError);

// Raised when a text does not hold the value it should (a GUID, a number, a date).
class EConvertError : public EQuillError {
public:
    using EQuillError::EQuillError;
};
