#pragma once

// Live views of the log: a listener gets every line as it is logged, on the logging thread,
// and a bounded queue carries such lines to the main thread in batches. While no listener is
// registered, a log line costs one atomic read here.

#include "uLoggingTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>

using TLogListener = std::function<void(TLogLevel aLevel, const QString& aLine)>;

// Returns the listener's id for RemoveLogListener; the listener must return quickly.
int AddLogListener(TLogListener aListener);
// Once it returns, the listener is no longer called and no call of it is under way.
void RemoveLogListener(int aId);
// Called by the log for each written line.
void NotifyLogListeners(TLogLevel aLevel, const QString& aLine);

// Lines from any thread for one consumer; when more than the capacity wait, the oldest go and
// are counted, so a flood costs bounded memory.
class TLogLineQueue {
public:
    explicit TLogLineQueue(int aCapacity = 5000) : fCapacity(aCapacity) {}
    void Push(const QString& aLine);
    // Every waiting line, and how many were dropped since the last call.
    QStringList TakeAll(std::int64_t& aDropped);

private:
    std::mutex fLock;
    QStringList fLines;
    std::int64_t fDropped = 0;
    int fCapacity;
};
