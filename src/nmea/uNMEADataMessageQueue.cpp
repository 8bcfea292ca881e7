/*
 * Carries sentences from pushing threads to popping threads through a fixed-size ring, and notices
 * when pushes stop. A push stores the item, wakes one popper, then updates the state, the
 * watchdog's time stamp and the events; a pop takes the oldest item and may wake waiting pushers.
 * fRingLock guards the ring and fLock the handlers, and where both are needed fLock is taken
 * first. Handlers are copied under a lock and run later on the main thread behind a TCallGate,
 * which teardown closes before the memory goes.
 */
#include "uNMEADataMessageQueue.h"

#include "uFormat.h"
#include "uMainThread.h"

#include <algorithm>
#include <chrono>

// ---- watchdog -------------------------------------------------------------------------

TNMEATimeoutMonitor::TNMEATimeoutMonitor(TObject* aQueue, std::uint32_t aTimeout, TNotifyEvent aOnTimeout)
    : fQueue(aQueue), fTimeout(aTimeout), fOnTimeout(std::move(aOnTimeout)) {}

// The thread must be joined before the members go, because Execute uses the mutexes, the condition
// and the handler. Closing the gate last turns reports still waiting on the main thread into
// no-ops.
TNMEATimeoutMonitor::~TNMEATimeoutMonitor() {
    Shutdown();
    if (fThread.joinable())
        fThread.join();
    fGate->Close();
}

void TNMEATimeoutMonitor::Start() {
    if (!fThread.joinable())
        fThread = std::thread([this] { Execute(); });
}

// The steady clock does not jump when the system time is set, so such a change neither triggers
// nor delays a report.
std::int64_t TNMEATimeoutMonitor::NowMS() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TNMEATimeoutMonitor::NMEAReceived() {
    fLastPushMS.store(NowMS(), std::memory_order_relaxed);
}

// fTerminated is set under fEventLock so that Execute cannot test it, miss the change and then
// sleep through the notify. Calling this more than once is harmless.
void TNMEATimeoutMonitor::Shutdown() {
    {
        std::lock_guard guard(fEventLock);
        fTerminated = true;
    }
    fEventCond.notify_one();
}

void TNMEATimeoutMonitor::DisableCallback() {
    // Waits for a callback that is running right now, so none runs after this returns.
    fGate->Close();
    std::lock_guard guard(fCallbackLock);
    fOnTimeout = nullptr;
}

// Sleeps until the time-out could expire at the earliest, then works out again what is left. With
// a time-out of 60000 ms and a last push 20000 ms after the start, it wakes at 60000, finds 20000
// ms left and sleeps again.
void TNMEATimeoutMonitor::Execute() {
    std::unique_lock lock(fEventLock);
    // The moment the current time-out is counted from: the last push, or the last report
    // (while nothing arrives, the report repeats every time-out).
    std::int64_t from = NowMS();
    while (!fTerminated) {
        // Relaxed order is enough: the time stamp stands alone and no other data is read on the
        // strength of it.
        const std::int64_t pushed = fLastPushMS.load(std::memory_order_relaxed);
        if (pushed > from)
            from = pushed;
        const std::int64_t left = from + fTimeout - NowMS();
        if (left > 0) {
            fEventCond.wait_for(lock, std::chrono::milliseconds(left), [this] { return fTerminated; });
            continue; // look again: a push may have come meanwhile
        }
        from = NowMS();
        // No push for the whole time-out: tell the main thread. The call checks there that
        // the handler is still wanted.
        TNotifyEvent handler;
        {
            std::lock_guard guard(fCallbackLock);
            handler = fOnTimeout;
        }
        // The count has already restarted above, so without a handler the loop goes back to
        // waiting a full time-out.
        if (!handler)
            continue;
        // The posted call holds the gate weakly and captures no pointer to the monitor, so it can
        // outlive the monitor and then simply does nothing.
        std::weak_ptr<TCallGate> weakGate = fGate;
        TObject* queue = fQueue;
        // Posting happens without the lock, so Shutdown does not have to wait for it; the loop
        // head looks at fTerminated again once the lock is back.
        lock.unlock();
        QueueToMain([weakGate, handler, queue] {
            if (auto gate = weakGate.lock())
                gate->Run([&] { handler(queue); });
        });
        lock.lock();
    }
}

// ---- queue ----------------------------------------------------------------------------

TNMEADataMessageQueue::TNMEADataMessageQueue(int aQueueDepth, std::uint32_t PushTimeout,
                                             std::uint32_t PopTimeout, std::uint32_t aNoDataTimeout)
    : fRing(static_cast<std::size_t>(aQueueDepth > 0 ? aQueueDepth : 1000)),
      fPushTimeout(PushTimeout == Infinite ? 100 : PushTimeout),
      fPopTimeout(PopTimeout == Infinite ? 100 : PopTimeout) {
    // An eighth of the ring, but at least one slot: 1000 slots give 125, while 4 slots would give
    // 0 and are raised to 1.
    fWakeRoom = std::max<std::size_t>(1, fRing.size() / 8);
    // Created in the constructor body, when the other members already exist, since the watchdog's
    // handler works on them.
    fTimeoutMonitor = std::make_unique<TNMEATimeoutMonitor>(
        this, aNoDataTimeout, [this](TObject* aSender) { HandleNMEAReceiveTimeout(aSender); });
    fTimeoutMonitor->Start();
}

TNMEADataMessageQueue::~TNMEADataMessageQueue() {
    ShutDown();
    // This may wait for a time-out callback that is running, and that callback can take fLock
    // through SetState. It must therefore come before fLock is taken below, or the two could block
    // each other.
    fTimeoutMonitor->DisableCallback();
    fTimeoutMonitor->Shutdown();
    fTimeoutMonitor.reset();
    {
        std::lock_guard guard(fLock);
        fOnMetadataChange = nullptr;
        fOnStateChange = nullptr;
        fOnItemPushed = nullptr;
        fOnItemPopped = nullptr;
    }
    // Event calls still waiting on the main thread find the gate closed and do nothing.
    fGate->Close();
}

TWaitResult TNMEADataMessageQueue::PushItem(const TNMEADataMessage& Item) {
    return PushItem(Item, fPushTimeout);
}

// The wait ends on room or on shutdown, and shutdown is tested first, so a closed ring accepts
// nothing even when it has free slots. On wrTimeout and wrAbandoned the item is not stored and no
// counter or event changes.
TWaitResult TNMEADataMessageQueue::PushItem(const TNMEADataMessage& Item, std::uint32_t aTimeout) {
    if (fClosedAtomic.load() != 0)
        return TWaitResult::wrAbandoned;
    {
        std::unique_lock lock(fRingLock);
        bool room = fRingShutDown || fCount < fRing.size();
        if (!room && aTimeout > 0) {
            ++fPushWaiters;
            room = fNotFull.wait_for(lock, std::chrono::milliseconds(aTimeout),
                                     [this] { return fRingShutDown || fCount < fRing.size(); });
            --fPushWaiters;
        }
        if (fRingShutDown)
            return TWaitResult::wrAbandoned;
        if (!room)
            return TWaitResult::wrTimeout;
        // The first free slot lies fCount places after the head, wrapping at the end: with 4
        // slots, head 3 and count 2 it is (3 + 2) % 4 = 1.
        fRing[(fHead + fCount) % fRing.size()] = Item;
        ++fCount;
    }
    fNotEmpty.notify_one();
    // Counted after the ring lock is released, so the counters and the length are not one atomic
    // snapshot.
    ++fEnqueuedCount;
    // The done marker is no boat data and must not switch the state to receiving, though it still
    // refreshes the watchdog below.
    if (Item.Sentence != NMEADoneMarker)
        SetState(TNMEADataMessageQueueState::qsReceiving);
    if (fTimeoutMonitor && fEnableTimeoutCheck.load())
        fTimeoutMonitor->NMEAReceived();
    TriggerMetadataChange();
    // The atomic flag spares each push the handler lock while nobody listens.
    if (fHasPushedHandler.load()) {
        TNMEADataMessageEvent pushed;
        {
            std::lock_guard guard(fLock);
            pushed = fOnItemPushed;
        }
        FireDataMessageEvent(pushed, Item);
    }
    return TWaitResult::wrSignaled;
}

TWaitResult TNMEADataMessageQueue::PopItem(TNMEADataMessage& Item) {
    static const std::atomic<bool> never{false};
    return PopItem(Item, never);
}

// Set the cancel flag before calling this. All waiters are woken because the condition cannot pick
// out the one whose flag was set.
void TNMEADataMessageQueue::WakePoppers() {
    {
        // Taking the lock orders the caller's flag before a waiter's next look at it.
        std::lock_guard lock(fRingLock);
    }
    fNotEmpty.notify_all();
}

TWaitResult TNMEADataMessageQueue::PopItem(TNMEADataMessage& Item, const std::atomic<bool>& aCancelled) {
    if (fClosedAtomic.load() != 0)
        return TWaitResult::wrAbandoned;
    bool wakePushers = false;
    {
        std::unique_lock lock(fRingLock);
        const bool any = fNotEmpty.wait_for(lock, std::chrono::milliseconds(fPopTimeout),
                                            [&] { return fRingShutDown || fCount > 0 || aCancelled.load(); });
        // Shutdown wins over waiting items: whatever is still in the ring is no longer handed out.
        if (fRingShutDown)
            return TWaitResult::wrAbandoned;
        // A wait that ended with an empty ring was cancelled. If an item is there, it is delivered
        // even when the cancel flag is set.
        if (!any || fCount == 0)
            return TWaitResult::wrTimeout;
        Item = std::move(fRing[fHead]);
        fRing[fHead] = TNMEADataMessage{};
        fHead = (fHead + 1) % fRing.size();
        --fCount;
        // With 1000 slots, waiting pushers are notified once 875 or fewer items remain. A pusher
        // not notified still gets a free slot when its wait expires, as wait_for tests the
        // condition one last time.
        wakePushers = fPushWaiters > 0 && fRing.size() - fCount >= fWakeRoom;
    }
    if (wakePushers)
        fNotFull.notify_all();
    ++fDequeuedCount;
    TriggerMetadataChange();
    if (fHasPoppedHandler.load()) {
        TNMEADataMessageEvent popped;
        {
            std::lock_guard guard(fLock);
            popped = fOnItemPopped;
        }
        FireDataMessageEvent(popped, Item);
    }
    return TWaitResult::wrSignaled;
}

// The exchange lets just the first caller through. The atomic refuses later calls without a lock,
// while fRingShutDown, set under the ring lock, ends waits already under way.
void TNMEADataMessageQueue::ShutDown() {
    int expected = 0;
    if (!fClosedAtomic.compare_exchange_strong(expected, 1))
        return;
    {
        std::lock_guard lock(fRingLock);
        fRingShutDown = true;
    }
    fNotEmpty.notify_all();
    fNotFull.notify_all();
    if (fTimeoutMonitor)
        fTimeoutMonitor->Shutdown();
}

// Called with fLock held by the statistics and metadata code, so code holding fRingLock must not
// go on to take fLock.
std::uint32_t TNMEADataMessageQueue::Length() const {
    std::lock_guard lock(fRingLock);
    return static_cast<std::uint32_t>(fCount);
}

TNMEADataMessageQueueState TNMEADataMessageQueue::GetState() const {
    return fState.load();
}

// Switching the check off resets the state without sending a state event.
void TNMEADataMessageQueue::SetEnableTimeoutCheck(bool aValue) {
    std::lock_guard guard(fLock);
    fEnableTimeoutCheck = aValue;
    if (!aValue)
        fState = TNMEADataMessageQueueState::qsNotReceiving;
}

bool TNMEADataMessageQueue::GetEnableTimeoutCheck() const {
    return fEnableTimeoutCheck.load();
}

QString TNMEADataMessageQueue::GetQueueStatistics() const {
    std::lock_guard guard(fLock);
    return Format(QStringLiteral("Enqueued: %d, Dequeued: %d, Current Length: %d"),
                  {fEnqueuedCount.load(), fDequeuedCount.load(), Length()});
}

void TNMEADataMessageQueue::HandleNMEAReceiveTimeout(TObject* /*Sender*/) {
    // The check may have been switched off after the watchdog posted this call.
    if (GetEnableTimeoutCheck())
        SetState(TNMEADataMessageQueueState::qsNotReceiving);
}

void TNMEADataMessageQueue::SetState(TNMEADataMessageQueueState aState) {
    if (aState == fState.load())
        return; // every push asks; the state rarely changes
    TNotifyEvent handler;
    {
        std::lock_guard guard(fLock);
        // Tested again under the lock, so that of several threads asking for the same change just
        // one sends the event.
        if (aState == fState)
            return;
        fState = aState;
        if (fEnableTimeoutCheck)
            handler = fOnStateChange;
    }
    if (!handler)
        return;
    std::weak_ptr<TCallGate> weakGate = fGate;
    QueueToMain([weakGate, handler, self = static_cast<TObject*>(this)] {
        if (auto gate = weakGate.lock())
            gate->Run([&] { handler(self); });
    });
}

void TNMEADataMessageQueue::TriggerMetadataChange() {
    if (!fHasMetadataHandler.load())
        return;
    TQueueMetadataEvent handler;
    std::uint32_t length = 0, enqueued = 0, dequeued = 0;
    {
        // The handler may have been cleared since the flag was read. The figures are fixed here,
        // so the handler sees them as they were at the trigger, not at delivery.
        std::lock_guard guard(fLock);
        if (!fOnMetadataChange)
            return;
        handler = fOnMetadataChange;
        length = Length();
        enqueued = fEnqueuedCount.load();
        dequeued = fDequeuedCount.load();
    }
    std::weak_ptr<TCallGate> weakGate = fGate;
    QueueToMain([weakGate, handler, self = static_cast<TObject*>(this), length, enqueued, dequeued] {
        if (auto gate = weakGate.lock())
            gate->Run([&] { handler(self, length, enqueued, dequeued); });
    });
}

void TNMEADataMessageQueue::FireDataMessageEvent(const TNMEADataMessageEvent& aEvent,
                                                 const TNMEADataMessage& aItem) {
    if (!aEvent)
        return;
    std::weak_ptr<TCallGate> weakGate = fGate;
    // The message is captured by value because the caller's reference may be gone when the main
    // thread gets to it.
    QueueToMain([weakGate, aEvent, self = static_cast<TObject*>(this), aItem] {
        if (auto gate = weakGate.lock())
            gate->Run([&] { aEvent(self, aItem); });
    });
}

TQueueMetadataEvent TNMEADataMessageQueue::GetOnMetadataChange() const {
    std::lock_guard guard(fLock);
    return fOnMetadataChange;
}
// The flag changes under the same lock as the handler to keep the two in step. Calls already
// posted keep their copy of the previous handler and still run it.
void TNMEADataMessageQueue::SetOnMetadataChange(TQueueMetadataEvent aHandler) {
    std::lock_guard guard(fLock);
    fOnMetadataChange = std::move(aHandler);
    fHasMetadataHandler = static_cast<bool>(fOnMetadataChange);
}
TNotifyEvent TNMEADataMessageQueue::GetOnStateChange() const {
    std::lock_guard guard(fLock);
    return fOnStateChange;
}
void TNMEADataMessageQueue::SetOnStateChange(TNotifyEvent aHandler) {
    std::lock_guard guard(fLock);
    fOnStateChange = std::move(aHandler);
}
TNMEADataMessageEvent TNMEADataMessageQueue::GetOnItemPushed() const {
    std::lock_guard guard(fLock);
    return fOnItemPushed;
}
void TNMEADataMessageQueue::SetOnItemPushed(TNMEADataMessageEvent aHandler) {
    std::lock_guard guard(fLock);
    fOnItemPushed = std::move(aHandler);
    fHasPushedHandler = static_cast<bool>(fOnItemPushed);
}
TNMEADataMessageEvent TNMEADataMessageQueue::GetOnItemPopped() const {
    std::lock_guard guard(fLock);
    return fOnItemPopped;
}
void TNMEADataMessageQueue::SetOnItemPopped(TNMEADataMessageEvent aHandler) {
    std::lock_guard guard(fLock);
    fOnItemPopped = std::move(aHandler);
    fHasPoppedHandler = static_cast<bool>(fOnItemPopped);
}
