#include "uBackgroundJobs.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {

// The jobs mostly wait: more of them at once than there are processors do no harm, and one
// slow answer then keeps no other job waiting for a thread.
constexpr int cMostJobsAtOnce = 8;

void EndPool();

std::mutex gPoolLock;
QThreadPool* gPool = nullptr; // made on first use

QThreadPool& PoolLocked() {
    if (!gPool) {
        gPool = new QThreadPool;
        gPool->setObjectName(QStringLiteral("BackgroundJobs"));
        gPool->setMaxThreadCount(std::max(cMostJobsAtOnce, QThread::idealThreadCount()));
        if (QCoreApplication::instance())
            qAddPostRoutine(EndPool);
    }
    return *gPool;
}

// At the end of the application, as Qt does with its global pool: the jobs still running end
// before the application object goes. A job started meanwhile finds a pool of its own.
void EndPool() {
    QThreadPool* pool = nullptr;
    {
        const std::lock_guard lock(gPoolLock);
        pool = gPool;
    }
    if (!pool)
        return;
    pool->waitForDone();
    {
        const std::lock_guard lock(gPoolLock);
        gPool = nullptr;
    }
    delete pool; // waits for a job started after the wait above
}

} // namespace

void StartBackgroundJob(std::function<void()> aJob) {
    const std::lock_guard lock(gPoolLock);
    PoolLocked().start(std::move(aJob));
}

bool WaitForBackgroundJobs(int aTimeoutMs) {
    QThreadPool* pool = nullptr;
    {
        const std::lock_guard lock(gPoolLock);
        pool = &PoolLocked();
    }
    return pool->waitForDone(aTimeoutMs);
}
