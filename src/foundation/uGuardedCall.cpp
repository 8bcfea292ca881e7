#include "uGuardedCall.h"

#include "uLogging.h"
#include "uObject.h"

QString CurrentExceptionMessage() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QStringLiteral("no exception");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return ExceptionMessage(e);
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void LogCurrentException(const char* aWhere) {
    // Logging itself must not throw out of a catch block that is only here to keep failures in.
    try {
        LogError(QString::fromLatin1(aWhere) + QStringLiteral(": ") + CurrentExceptionMessage());
    } catch (const std::exception&) {
        // The log writer failed too (no disk, say): there is nowhere left to report it.
    }
}
