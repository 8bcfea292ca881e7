#pragma once

#include <QString>
#include <exception>
#include <utility>

// Keeps a failure inside the place that can handle it: a queued handler, a thread body, a slot.
// Whatever aCall raises is logged at error level as "TClass.Method: message" and goes no further;
// nothing is swallowed without a log line. aWhere is "TClass.Method" of the caller.
//
//   RunLogged("TReadingThread.DoLog", [&] { handler(this, id, msg); });
//
// Inside a catch (...) block of your own, LogCurrentException(aWhere) writes the same line for the
// exception being handled.

// The message of the exception being handled (an EQuillError's own text, what() of any other
// std::exception, a fixed text for anything else). Only inside a catch block.
QString CurrentExceptionMessage();
// Logs "aWhere: message" at error level for the exception being handled. Only inside a catch block.
void LogCurrentException(const char* aWhere);

// Runs aCall; returns true when it finished, false when it raised (and the failure was logged).
template <class F> bool RunLogged(const char* aWhere, F&& aCall) noexcept {
    try {
        std::forward<F>(aCall)();
        return true;
    } catch (...) {
        LogCurrentException(aWhere);
        return false;
    }
}
