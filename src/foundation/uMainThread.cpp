#include "uMainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <deque>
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
    QMetaObject::invokeMethod(app, aCall, Qt::BlockingQueuedConnection);
}
