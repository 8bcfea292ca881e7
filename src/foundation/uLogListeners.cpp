/*
 * Keeps the registered listeners in a map and passes logged lines to them, while TLogLineQueue
 * holds lines for a consumer that polls. Adding and removing take gListenersLock exclusively and
 * notifying shares it, so a removal waits for running calls. Ids count up and are not reused.
 */
#include "uLogListeners.h"

#include <atomic>
#include <map>
#include <shared_mutex>

namespace {

std::shared_mutex gListenersLock;
std::map<int, TLogListener> gListeners;
std::atomic<int> gListenerCount{0};
int gNextId = 1;

} // namespace

int AddLogListener(TLogListener aListener) {
    std::unique_lock lock(gListenersLock);
    const int id = gNextId++;
    gListeners.emplace(id, std::move(aListener));
    gListenerCount = int(gListeners.size());
    return id;
}

void RemoveLogListener(int aId) {
    std::unique_lock lock(gListenersLock);
    gListeners.erase(aId);
    gListenerCount = int(gListeners.size());
}

void NotifyLogListeners(TLogLevel aLevel, const QString& aLine) {
    if (gListenerCount.load(std::memory_order_relaxed) == 0)
        return;
    // Held during the calls, so a listener must not add or remove listeners or log a line itself.
    std::shared_lock lock(gListenersLock);
    for (const auto& [id, listener] : gListeners)
        listener(aLevel, aLine);
}

void TLogLineQueue::Push(const QString& aLine) {
    std::lock_guard lock(fLock);
    if (fLines.size() >= fCapacity) {
        fLines.removeFirst();
        ++fDropped;
    }
    fLines.append(aLine);
}

QStringList TLogLineQueue::TakeAll(std::int64_t& aDropped) {
    std::lock_guard lock(fLock);
    aDropped = fDropped;
    fDropped = 0;
    QStringList lines;
    lines.swap(fLines);
    return lines;
}
