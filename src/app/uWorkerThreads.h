#pragma once

// Short blocking questions (is a server there?) asked on threads of their own, so that the
// main thread never waits for a network time-out. Every thread is joined: finished ones when
// the next starts, the rest when the owner goes (each ends within its own time-out).

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TWorkerThreads {
public:
    TWorkerThreads() = default;
    TWorkerThreads(const TWorkerThreads&) = delete;
    TWorkerThreads& operator=(const TWorkerThreads&) = delete;
    ~TWorkerThreads() { JoinAll(); }

    void Start(std::function<void()> aWork) {
        for (auto it = fItems.begin(); it != fItems.end();) {
            if (it->Done->load()) {
                it->Thread.join();
                it = fItems.erase(it);
            } else {
                ++it;
            }
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        fItems.push_back({std::thread([done, work = std::move(aWork)] {
                              work();
                              done->store(true);
                          }),
                          done});
    }
    bool AllDone() const {
        for (const TItem& item : fItems)
            if (!item.Done->load())
                return false;
        return true;
    }
    void JoinAll() {
        for (TItem& item : fItems)
            if (item.Thread.joinable())
                item.Thread.join();
        fItems.clear();
    }

private:
    struct TItem {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Done;
    };
    std::vector<TItem> fItems;
};
