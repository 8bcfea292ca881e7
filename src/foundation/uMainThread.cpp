#include "uMainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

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

void SyncToMain(const std::function<void()>& aCall) {
    auto* app = QCoreApplication::instance();
    if (app == nullptr || IsMainThread()) {
        aCall();
        return;
    }
    // Through the mailbox, with the wait on a standard mutex: the caller then sees the call's
    // effects (and may free what it used) ordered by locks a thread checker sees, not only by
    // the event loop's internal semaphore. The call still runs after what this thread queued.
    struct TDone {
        std::mutex Lock;
        std::condition_variable Cv;
        bool Done = false;
    };
    auto done = std::make_shared<TDone>();
    // Signals when the posted call goes: after it has run (or thrown), or when the mailbox is
    // destroyed with the call still in it, so the caller is never left waiting.
    struct TSignal {
        explicit TSignal(std::shared_ptr<TDone> aDone) : D(std::move(aDone)) {}
        TSignal(const TSignal&) = delete;
        TSignal& operator=(const TSignal&) = delete;
        std::shared_ptr<TDone> D;
        ~TSignal() {
            {
                std::lock_guard guard(D->Lock);
                D->Done = true;
            }
            D->Cv.notify_all();
        }
    };
    auto signal = std::make_shared<TSignal>(done);
    Mailbox(app)->Post([signal = std::move(signal), &aCall]() mutable {
        const auto last = std::move(signal);
        aCall();
    });
    std::unique_lock lock(done->Lock);
    done->Cv.wait(lock, [&] { return done->Done; });
}
