#include "uNMEADataMessageQueue.h"

#include "uFormat.h"
#include "uMainThread.h"

#include <chrono>

// ---- watchdog -------------------------------------------------------------------------

TNMEATimeoutMonitor::TNMEATimeoutMonitor(TObject* aQueue, std::uint32_t aTimeout, TNotifyEvent aOnTimeout)
    : FQueue(aQueue), FTimeout(aTimeout), FOnTimeout(std::move(aOnTimeout)) {}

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

void TNMEATimeoutMonitor::NMEAReceived() {
    // Pushes come by the thousand; only the first one after a wait needs the lock.
    if (fEventSet.exchange(true))
        return;
    {
        std::lock_guard guard(fEventLock);
        FEvent = true;
    }
    fEventCond.notify_one();
}

void TNMEATimeoutMonitor::Shutdown() {
    {
        std::lock_guard guard(fEventLock);
        fTerminated = true;
        FEvent = true;
    }
    fEventSet = true;
    fEventCond.notify_one();
}

void TNMEATimeoutMonitor::DisableCallback() {
    // Waits for a callback that is running right now, so none runs after this returns.
    fGate->Close();
    std::lock_guard guard(fCallbackLock);
    FOnTimeout = nullptr;
}

void TNMEATimeoutMonitor::Execute() {
    std::unique_lock lock(fEventLock);
    while (!fTerminated) {
        const bool signalled =
            fEventCond.wait_for(lock, std::chrono::milliseconds(FTimeout), [this] { return FEvent; });
        if (fTerminated)
            break;
        if (signalled) {
            // This order keeps a push that comes in between from being lost.
            fEventSet = false;
            FEvent = false;
            continue;
        }
        // No push for the whole time-out: tell the main thread. The call checks there that
        // the handler is still wanted.
        TNotifyEvent handler;
        {
            std::lock_guard guard(fCallbackLock);
            handler = FOnTimeout;
        }
        if (!handler)
            continue;
        std::weak_ptr<TCallGate> weakGate = fGate;
        TObject* queue = FQueue;
        lock.unlock();
        QueueToMain([weakGate, handler, queue] {
            if (auto gate = weakGate.lock())
                gate->Run([&] { handler(queue); });
        });
        lock.lock();
    }
}

// ---- queue ----------------------------------------------------------------------------

TNMEADataMessageQueue::TNMEADataMessageQueue(int AQueueDepth, std::uint32_t PushTimeout,
                                             std::uint32_t PopTimeout, std::uint32_t aNoDataTimeout)
    : fRing(static_cast<std::size_t>(AQueueDepth > 0 ? AQueueDepth : 1000)),
      fPushTimeout(PushTimeout == Infinite ? 100 : PushTimeout),
      fPopTimeout(PopTimeout == Infinite ? 100 : PopTimeout) {
    fTimeoutMonitor = std::make_unique<TNMEATimeoutMonitor>(
        this, aNoDataTimeout, [this](TObject* aSender) { HandleNMEAReceiveTimeout(aSender); });
    fTimeoutMonitor->Start();
}

TNMEADataMessageQueue::~TNMEADataMessageQueue() {
    ShutDown();
    fTimeoutMonitor->DisableCallback();
    fTimeoutMonitor->Shutdown();
    fTimeoutMonitor.reset();
    {
        std::lock_guard guard(FLock);
        FOnMetadataChange = nullptr;
        FOnStateChange = nullptr;
        fOnItemPushed = nullptr;
        fOnItemPopped = nullptr;
    }
    // Event calls still waiting on the main thread find the gate closed and do nothing.
    fGate->Close();
}

TWaitResult TNMEADataMessageQueue::PushItem(const TNMEADataMessage& Item) {
    if (FClosedAtomic.load() != 0)
        return TWaitResult::wrAbandoned;
    {
        std::unique_lock lock(fRingLock);
        const bool room = fNotFull.wait_for(lock, std::chrono::milliseconds(fPushTimeout),
                                            [this] { return fRingShutDown || fCount < fRing.size(); });
        if (fRingShutDown)
            return TWaitResult::wrAbandoned;
        if (!room)
            return TWaitResult::wrTimeout;
        fRing[(fHead + fCount) % fRing.size()] = Item;
        ++fCount;
    }
    fNotEmpty.notify_one();
    ++FEnqueuedCount;
    if (Item.Sentence != NMEADoneMarker)
        SetState(TNMEADataMessageQueueState::qsReceiving);
    if (fTimeoutMonitor && GetEnableTimeoutCheck())
        fTimeoutMonitor->NMEAReceived();
    TriggerMetadataChange();
    TNMEADataMessageEvent pushed;
    {
        std::lock_guard guard(FLock);
        pushed = fOnItemPushed;
    }
    FireDataMessageEvent(pushed, Item);
    return TWaitResult::wrSignaled;
}

TWaitResult TNMEADataMessageQueue::PopItem(TNMEADataMessage& Item) {
    static const std::atomic<bool> never{false};
    return PopItem(Item, never);
}

void TNMEADataMessageQueue::WakePoppers() {
    {
        // Taking the lock orders the caller's flag before a waiter's next look at it.
        std::lock_guard lock(fRingLock);
    }
    fNotEmpty.notify_all();
}

TWaitResult TNMEADataMessageQueue::PopItem(TNMEADataMessage& Item, const std::atomic<bool>& aCancelled) {
    if (FClosedAtomic.load() != 0)
        return TWaitResult::wrAbandoned;
    {
        std::unique_lock lock(fRingLock);
        const bool any = fNotEmpty.wait_for(lock, std::chrono::milliseconds(fPopTimeout),
                                            [&] { return fRingShutDown || fCount > 0 || aCancelled.load(); });
        if (fRingShutDown)
            return TWaitResult::wrAbandoned;
        if (!any || fCount == 0)
            return TWaitResult::wrTimeout;
        Item = std::move(fRing[fHead]);
        fRing[fHead] = TNMEADataMessage{};
        fHead = (fHead + 1) % fRing.size();
        --fCount;
    }
    fNotFull.notify_one();
    ++FDequeuedCount;
    TriggerMetadataChange();
    TNMEADataMessageEvent popped;
    {
        std::lock_guard guard(FLock);
        popped = fOnItemPopped;
    }
    FireDataMessageEvent(popped, Item);
    return TWaitResult::wrSignaled;
}

void TNMEADataMessageQueue::ShutDown() {
    int expected = 0;
    if (!FClosedAtomic.compare_exchange_strong(expected, 1))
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

std::uint32_t TNMEADataMessageQueue::Length() const {
    std::lock_guard lock(fRingLock);
    return static_cast<std::uint32_t>(fCount);
}

TNMEADataMessageQueueState TNMEADataMessageQueue::GetState() const {
    std::lock_guard guard(FLock);
    return fState;
}

void TNMEADataMessageQueue::SetEnableTimeoutCheck(bool aValue) {
    std::lock_guard guard(FLock);
    fEnableTimeoutCheck = aValue;
    if (!aValue)
        fState = TNMEADataMessageQueueState::qsNotReceiving;
}

bool TNMEADataMessageQueue::GetEnableTimeoutCheck() const {
    std::lock_guard guard(FLock);
    return fEnableTimeoutCheck;
}

QString TNMEADataMessageQueue::GetQueueStatistics() const {
    std::lock_guard guard(FLock);
    return Format(QStringLiteral("Enqueued: %d, Dequeued: %d, Current Length: %d"),
                  {FEnqueuedCount.load(), FDequeuedCount.load(), Length()});
}

void TNMEADataMessageQueue::HandleNMEAReceiveTimeout(TObject* /*Sender*/) {
    if (GetEnableTimeoutCheck())
        SetState(TNMEADataMessageQueueState::qsNotReceiving);
}

void TNMEADataMessageQueue::SetState(TNMEADataMessageQueueState aState) {
    TNotifyEvent handler;
    {
        std::lock_guard guard(FLock);
        if (aState == fState)
            return;
        fState = aState;
        if (fEnableTimeoutCheck)
            handler = FOnStateChange;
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
    TQueueMetadataEvent handler;
    std::uint32_t length = 0, enqueued = 0, dequeued = 0;
    {
        std::lock_guard guard(FLock);
        if (!FOnMetadataChange)
            return;
        handler = FOnMetadataChange;
        length = Length();
        enqueued = FEnqueuedCount.load();
        dequeued = FDequeuedCount.load();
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
    QueueToMain([weakGate, aEvent, self = static_cast<TObject*>(this), aItem] {
        if (auto gate = weakGate.lock())
            gate->Run([&] { aEvent(self, aItem); });
    });
}

TQueueMetadataEvent TNMEADataMessageQueue::GetOnMetadataChange() const {
    std::lock_guard guard(FLock);
    return FOnMetadataChange;
}
void TNMEADataMessageQueue::SetOnMetadataChange(TQueueMetadataEvent aHandler) {
    std::lock_guard guard(FLock);
    FOnMetadataChange = std::move(aHandler);
}
TNotifyEvent TNMEADataMessageQueue::GetOnStateChange() const {
    std::lock_guard guard(FLock);
    return FOnStateChange;
}
void TNMEADataMessageQueue::SetOnStateChange(TNotifyEvent aHandler) {
    std::lock_guard guard(FLock);
    FOnStateChange = std::move(aHandler);
}
TNMEADataMessageEvent TNMEADataMessageQueue::GetOnItemPushed() const {
    std::lock_guard guard(FLock);
    return fOnItemPushed;
}
void TNMEADataMessageQueue::SetOnItemPushed(TNMEADataMessageEvent aHandler) {
    std::lock_guard guard(FLock);
    fOnItemPushed = std::move(aHandler);
}
TNMEADataMessageEvent TNMEADataMessageQueue::GetOnItemPopped() const {
    std::lock_guard guard(FLock);
    return fOnItemPopped;
}
void TNMEADataMessageQueue::SetOnItemPopped(TNMEADataMessageEvent aHandler) {
    std::lock_guard guard(FLock);
    fOnItemPopped = std::move(aHandler);
}
