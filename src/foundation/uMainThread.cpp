#include "uMainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// Guards the creation of the mailbox (which may happen on any thread).
std::mutex gMailboxLock;

// Queued calls wait in a mailbox of our own, guarded by a standard mutex; the event posted
// for each call only says "take the next one". So the hand-over of a call from a worker
// to the main thread is ordered by a lock that thread checkers see, rather than only by
// the event queue's internal lock, and calls still run in the order they were queued.
class TMainThreadMailbox : public QObject {
public:
    void Post(std::function<void()> aCall) {
        auto* event = new QEvent(QEvent::User);
        {
            std::lock_guard guard(fLock);
            fCalls.push_back(std::move(aCall));
        }
        QCoreApplication::postEvent(this, event);
    }

protected:
    void customEvent(QEvent*) override {
        {
            // Orders this thread after whichever thread made the mailbox.
            std::lock_guard created(gMailboxLock);
        }
        std::function<void()> call;
        {
            std::lock_guard guard(fLock);
            if (fCalls.empty())
                return;
            call = std::move(fCalls.front());
            fCalls.pop_front();
        }
        call();
    }

private:
    std::mutex fLock;
    std::deque<std::function<void()>> fCalls;
};

QPointer<TMainThreadMailbox> gMailbox;
QPointer<QCoreApplication> gMailboxApp;

TMainThreadMailbox* Mailbox(QCoreApplication* aApp) {
    std::lock_guard guard(gMailboxLock);
    if (!gMailbox || gMailboxApp != aApp) {
        // A child of the application, so it lives on the main thread and goes with it.
        auto* box = new TMainThreadMailbox;
        box->moveToThread(aApp->thread());
        box->setParent(aApp);
        gMailbox = box;
        gMailboxApp = aApp;
    }
    return gMailbox;
}

} // namespace

bool IsMainThread() {
    auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

void QueueToMain(std::function<void()> aCall) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return; // no event loop: nothing could ever run it
    Mailbox(app)->Post(std::move(aCall));
}

namespace {

// One call handed to the main thread and waited for. The posted call and the waiting worker
// meet under Lock: the call runs only if the worker still waits for it, and a worker gives up
// only on a call that has not started.
struct TSyncCall {
    std::mutex Lock;
    std::condition_variable Cv;
    bool Done = false;      // run, thrown, or dropped with the mailbox
    bool Running = false;   // the main thread is in the call
    bool Abandoned = false; // the worker went: the call must not run any more
    bool Ran = false;
};

// Signals when the posted call goes: after it has run (or thrown), or when the mailbox is
// destroyed with the call still in it, so the caller is never left waiting.
struct TSyncSignal {
    explicit TSyncSignal(std::shared_ptr<TSyncCall> aCall) : C(std::move(aCall)) {}
    TSyncSignal(const TSyncSignal&) = delete;
    TSyncSignal& operator=(const TSyncSignal&) = delete;
    std::shared_ptr<TSyncCall> C;
    ~TSyncSignal() {
        {
            std::lock_guard guard(C->Lock);
            C->Done = true;
        }
        C->Cv.notify_all();
    }
};

// Through the mailbox, with the wait on a standard mutex: the caller then sees the call's
// effects (and may free what it used) ordered by locks a thread checker sees, not only by
// the event loop's internal semaphore. The call still runs after what this thread queued.
bool SyncThroughMailbox(QCoreApplication* aApp, const std::function<void()>& aCall,
                        const TMainCallGate* aGate) {
    auto state = std::make_shared<TSyncCall>();
    auto signal = std::make_shared<TSyncSignal>(state);
    Mailbox(aApp)->Post([signal = std::move(signal), &aCall, aGate]() mutable {
        const auto last = std::move(signal);
        TSyncCall& call = *last->C;
        {
            std::lock_guard guard(call.Lock);
            // An abandoned call's worker has returned: aCall and aGate are gone with it.
            if (call.Abandoned || (aGate && aGate->Closed()))
                return;
            call.Running = true;
        }
        aCall();
        std::lock_guard guard(call.Lock);
        call.Ran = true;
    });
    std::unique_lock lock(state->Lock);
    if (!aGate) {
        state->Cv.wait(lock, [&] { return state->Done; });
        return state->Ran;
    }
    // The gate is closed on the main thread, which then waits for this worker without
    // handling its queue: look at it now and then.
    while (!state->Done) {
        if (!state->Running && aGate->Closed()) {
            state->Abandoned = true;
            return false;
        }
        state->Cv.wait_for(lock, std::chrono::milliseconds(10));
    }
    return state->Ran;
}

} // namespace

void SyncToMain(const std::function<void()>& aCall) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr || IsMainThread()) {
        aCall();
        return;
    }
    SyncThroughMailbox(app, aCall, nullptr);
}

bool SyncToMain(const std::function<void()>& aCall, const TMainCallGate& aGate) {
    if (aGate.Closed())
        return false;
    auto* app = QCoreApplication::instance();
    if (app == nullptr || IsMainThread()) {
        aCall();
        return true;
    }
    return SyncThroughMailbox(app, aCall, &aGate);
}
