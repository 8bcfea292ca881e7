#pragma once

// The threads of the update service: a fixed number, started on first use, each taking the
// next queued task. Its hand-overs use standard mutexes and condition variables, so thread
// checkers see every one of them.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TUpdateTaskPool {
public:
    explicit TUpdateTaskPool(std::size_t aThreads);
    // Runs the queued tasks to their end, then stops the threads.
    ~TUpdateTaskPool();
    TUpdateTaskPool(const TUpdateTaskPool&) = delete;
    TUpdateTaskPool& operator=(const TUpdateTaskPool&) = delete;

    void Start(std::function<void()> aTask);
    // Waits until no task is queued or running.
    void WaitForDone();

private:
    void Work();

    const std::size_t fThreadCount;
    std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<std::function<void()>> fQueue;
    std::vector<std::thread> fThreads;
    std::size_t fBusy = 0;
    bool fStopping = false;
};

// Counts tasks down and lets one thread wait for the last.
class TTaskLatch {
public:
    void Add() {
        std::lock_guard lock(fLock);
        ++fCount;
    }
    void Done() {
        std::lock_guard lock(fLock);
        if (--fCount == 0)
            fZero.notify_all();
    }
    void Wait() {
        std::unique_lock lock(fLock);
        fZero.wait(lock, [this] { return fCount == 0; });
    }

private:
    std::mutex fLock;
    std::condition_variable fZero;
    int fCount = 0;
};
