#pragma once

// Runs the account client's calls for a window on a worker thread of its own, one at a time,
// so that the window's thread never waits for the service. The client raises its events on
// that worker; OnMain turns a window's handler into a queued call on the main thread. Dropping
// the worker cancels the call in progress (its request ends at once) and joins the thread;
// queued calls made for it are then dropped.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TZevroAPIDataModule;

class TAccountCallWorker {
public:
    using TOnEnd = std::function<void(const QString& aFailure)>;
    TAccountCallWorker() = default;
    ~TAccountCallWorker();
    TAccountCallWorker(const TAccountCallWorker&) = delete;
    TAccountCallWorker& operator=(const TAccountCallWorker&) = delete;

    // Starts aCall on aModule (main thread). aOnEnd follows on the main thread after the
    // events the call raised, with the exception's message when it raised one (logged as
    // "<aWhere>: <class>: <message>"), else empty. A call asked for while one runs (the next
    // step, from a handler of the running call's events) starts once that one has ended; one
    // such call waits at most, a further one is refused (false).
    bool Run(const QString& aWhere, TZevroAPIDataModule* aModule,
             std::function<void(TZevroAPIDataModule&)> aCall, TOnEnd aOnEnd);
    bool Busy() const { return fBusy; }

    // aHandler as a queued call on the main thread, dropped once the worker is gone.
    template <class... TArgs>
    std::function<void(TArgs...)> OnMain(std::function<void(TArgs...)> aHandler) const {
        return [alive = std::weak_ptr<int>(fAlive), aHandler](TArgs... aArgs) {
            Queue([alive, aHandler, aArgs...] {
                if (alive.lock())
                    aHandler(aArgs...);
            });
        };
    }

private:
    struct TCall {
        QString Where;
        TZevroAPIDataModule* Module = nullptr;
        std::function<void(TZevroAPIDataModule&)> Call;
        TOnEnd OnEnd;
    };
    static void Queue(std::function<void()> aCall);
    void Start(TCall aCall);
    std::unique_ptr<TCall> fNext;
    std::thread fThread;
    std::shared_ptr<std::atomic<bool>> fCancel;
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
    bool fBusy = false;
};
