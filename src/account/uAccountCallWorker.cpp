/*
 * Runs one call at a time on a thread and hands its end back to the main thread, where fBusy and
 * fNext are read and changed without a lock. Run starts a call or parks it in fNext; the queued
 * end clears fBusy, reports, then starts the parked call.
 */
#include "uAccountCallWorker.h"

#include "uFormat.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uObject.h"
#include "uZevroAPIDataModule.h"

TAccountCallWorker::~TAccountCallWorker() {
    // Reset first, so that ends and events still queued find the worker gone; the cancel flag must
    // be set before the join, which otherwise waits for the call to finish by itself.
    fAlive.reset();
    if (fCancel)
        fCancel->store(true);
    if (fThread.joinable())
        fThread.join();
}

void TAccountCallWorker::Queue(std::function<void()> aCall) {
    QueueToMain(std::move(aCall));
}

bool TAccountCallWorker::Run(const QString& aWhere, TZevroAPIDataModule* aModule,
                             std::function<void(TZevroAPIDataModule&)> aCall, TOnEnd aOnEnd) {
    if (!aModule)
        return false;
    TCall call{aWhere, aModule, std::move(aCall), std::move(aOnEnd)};
    if (fBusy) {
        if (fNext)
            return false;
        fNext = std::make_unique<TCall>(std::move(call));
        return true;
    }
    Start(std::move(call));
    return true;
}

void TAccountCallWorker::Start(TCall aCall) {
    if (fThread.joinable())
        fThread.join(); // the last call has ended: its end was handed on
    fBusy = true;
    // A fresh flag per call, shared with the thread, so an earlier cancel can't reach this one.
    fCancel = std::make_shared<std::atomic<bool>>(false);
    fThread =
        std::thread([this, alive = std::weak_ptr<int>(fAlive), cancel = fCancel, call = std::move(aCall)] {
            TZevroAPIDataModule::SetThreadCancel(cancel);
            QString failure;
            try {
                call.Call(*call.Module);
            } catch (const std::exception& e) {
                failure = ExceptionMessage(e);
                LogError(Format(QStringLiteral("%s: %s: %s"), {call.Where, ExceptionClassName(e), failure}));
            }
            TZevroAPIDataModule::SetThreadCancel(nullptr);
            // Queued after the call's own events, so they have run when the end arrives. The
            // worker object is only touched while it is alive, on the main thread.
            QueueToMain([this, alive, failure, onEnd = call.OnEnd] {
                if (!alive.lock())
                    return;
                fBusy = false;
                if (onEnd)
                    onEnd(failure);
                // aOnEnd may itself have called Run, which starts at once as fBusy is already
                // false; the parked call then waits for that one's end.
                if (fNext && !fBusy) {
                    TCall next = std::move(*fNext);
                    fNext.reset();
                    Start(std::move(next));
                }
            });
        });
}
