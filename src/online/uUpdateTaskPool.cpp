/*
 * Runs queued tasks on a bounded number of threads, with the queue, the busy count and the stop
 * flag guarded by one lock. Start queues a task and may add a thread, and each thread loops in
 * Work. A task leaves the queue and raises fBusy under the same lock, so WaitForDone never sees it
 * as neither queued nor running.
 */
#include "uUpdateTaskPool.h"

#include "uGuardedCall.h"

TUpdateTaskPool::TUpdateTaskPool(std::size_t aThreads) : fThreadCount(aThreads) {}

TUpdateTaskPool::~TUpdateTaskPool() {
    {
        std::lock_guard lock(fLock);
        fStopping = true;
    }
    fChanged.notify_all();
    for (std::thread& t : fThreads)
        t.join();
}

void TUpdateTaskPool::Start(std::function<void()> aTask) {
    {
        std::lock_guard lock(fLock);
        fQueue.push_back(std::move(aTask));
        // A thread more while the queue is longer than the idle threads can take.
        if (fThreads.size() < fThreadCount && fQueue.size() + fBusy > fThreads.size())
            fThreads.emplace_back([this] { Work(); });
    }
    fChanged.notify_one();
}

void TUpdateTaskPool::WaitForDone() {
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fQueue.empty() && fBusy == 0; });
}

void TUpdateTaskPool::Work() {
    std::unique_lock lock(fLock);
    for (;;) {
        fChanged.wait(lock, [this] { return fStopping || !fQueue.empty(); });
        if (fQueue.empty())
            return; // stopping, and nothing left to run
        std::function<void()> task = std::move(fQueue.front());
        fQueue.pop_front();
        ++fBusy;
        lock.unlock();
        RunLogged("TUpdateTaskPool.Work", task);
        // Destroys the task's captures outside the lock and before fBusy drops.
        task = nullptr;
        lock.lock();
        --fBusy;
        fChanged.notify_all();
    }
}
