#pragma once

#include "uNMEADataMessage.h"
#include "uObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Results of the waits in push and pop.
enum class TWaitResult { wrSignaled = 0, wrTimeout = 1, wrAbandoned = 2, wrError = 3, wrIOCompletion = 4 };

enum class TNMEADataMessageQueueState { qsReceiving, qsNotReceiving };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TNMEADataMessageEvent = std::function<void(TObject* Sender, const TNMEADataMessage& aMsg)>;
using TQueueMetadataEvent = std::function<void(TObject* Sender, std::uint32_t aQueueSize,
                                               std::uint32_t aEnqueuedCount, std::uint32_t aDequeuedCount)>;

// A handler slot that queued calls on the main thread may still reach after its owner has
// gone: the calls hold the gate, the owner closes it, and a closed gate calls nothing.
class TCallGate {
public:
    bool IsOpen() const { return fOpen.load(); }
    void Close() {
        std::lock_guard guard(fLock);
        fOpen = false;
    }
    // Runs aCall under the gate's lock when the gate is still open.
    template <typename F> void Run(F&& aCall) {
        std::lock_guard guard(fLock);
        if (fOpen)
            aCall();
    }

private:
    // Re-entrant: a handler may let go of the owner, which closes the gate.
    std::recursive_mutex fLock;
    std::atomic<bool> fOpen{true};
};

// The no-data watchdog: calls its handler on the main thread whenever no message has been
// pushed for the time-out.
class TNMEATimeoutMonitor : public TObject {
public:
    TNMEATimeoutMonitor(TObject* aQueue, std::uint32_t aTimeout, TNotifyEvent aOnTimeout);
    ~TNMEATimeoutMonitor() override;
    TNMEATimeoutMonitor(const TNMEATimeoutMonitor&) = delete;
    TNMEATimeoutMonitor& operator=(const TNMEATimeoutMonitor&) = delete;

    void Start();
    void NMEAReceived();
    void Shutdown();
    void DisableCallback();

private:
    void Execute();

    TObject* fQueue;
    std::uint32_t fTimeout;
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();
    std::mutex fCallbackLock;
    TNotifyEvent fOnTimeout;
    // The watchdog only needs to know when the last push came: pushers note the time and
    // never wake it (a wake-up per pushed sentence would cost a thread switch each).
    static std::int64_t NowMS();
    std::atomic<std::int64_t> fLastPushMS{0};
    std::mutex fEventLock;
    std::condition_variable fEventCond;
    bool fTerminated = false;
    std::thread fThread;
};

// The bounded, thread-safe queue every sentence passes through. A push into a full queue
// and a pop from an empty one wait at most their time-outs; under overload new messages
// are refused rather than memory growing. Events are delivered as queued calls on the
// main thread, with copies of the values.
class TNMEADataMessageQueue : public TObject {
public:
    static constexpr std::uint32_t Infinite = 0xFFFFFFFF;

    // aNoDataTimeout is how long the queue may go without a push before it reports that
    // no data is arriving.
    TNMEADataMessageQueue(int aQueueDepth, std::uint32_t PushTimeout, std::uint32_t PopTimeout,
                          std::uint32_t aNoDataTimeout = 60000);
    ~TNMEADataMessageQueue() override;
    TNMEADataMessageQueue(const TNMEADataMessageQueue&) = delete;
    TNMEADataMessageQueue& operator=(const TNMEADataMessageQueue&) = delete;

    TWaitResult PushItem(const TNMEADataMessage& Item);
    // As PushItem, waiting at most aTimeout ms for room (0: not at all).
    TWaitResult PushItem(const TNMEADataMessage& Item, std::uint32_t aTimeout);
    TWaitResult PopItem(TNMEADataMessage& Item);
    // As PopItem, but a wait also ends (with wrTimeout) once aCancelled is true and
    // WakePoppers has been called, so that a consumer can be cancelled at once.
    TWaitResult PopItem(TNMEADataMessage& Item, const std::atomic<bool>& aCancelled);
    void WakePoppers();
    void ShutDown();

    TNMEADataMessageQueueState GetState() const;
    void SetEnableTimeoutCheck(bool aValue);
    bool GetEnableTimeoutCheck() const;
    QString GetQueueStatistics() const;
    void HandleNMEAReceiveTimeout(TObject* Sender);

    int Capacity() const { return static_cast<int>(fRing.size()); }
    std::uint32_t Length() const;
    std::uint32_t EnqueuedCount() const { return fEnqueuedCount.load(); }
    std::uint32_t DequeuedCount() const { return fDequeuedCount.load(); }
    std::uint32_t PushTimeout() const { return fPushTimeout; }
    std::uint32_t PopTimeout() const { return fPopTimeout; }

    TQueueMetadataEvent GetOnMetadataChange() const;
    void SetOnMetadataChange(TQueueMetadataEvent aHandler);
    TNotifyEvent GetOnStateChange() const;
    void SetOnStateChange(TNotifyEvent aHandler);
    TNMEADataMessageEvent GetOnItemPushed() const;
    void SetOnItemPushed(TNMEADataMessageEvent aHandler);
    TNMEADataMessageEvent GetOnItemPopped() const;
    void SetOnItemPopped(TNMEADataMessageEvent aHandler);

private:
    void SetState(TNMEADataMessageQueueState aState);
    void TriggerMetadataChange();
    void FireDataMessageEvent(const TNMEADataMessageEvent& aEvent, const TNMEADataMessage& aItem);

    // The ring.
    mutable std::mutex fRingLock;
    std::condition_variable fNotEmpty;
    std::condition_variable fNotFull;
    std::vector<TNMEADataMessage> fRing;
    std::size_t fHead = 0;
    std::size_t fCount = 0;
    bool fRingShutDown = false;
    // Pushers waiting for room are woken once an eighth of the ring is free again, not at
    // every pop: under overload each pop would otherwise switch to a reader for one push.
    std::size_t fPushWaiters = 0;
    std::size_t fWakeRoom = 1;

    mutable std::mutex fLock;
    std::atomic<int> fClosedAtomic{0};
    std::atomic<std::uint32_t> fEnqueuedCount{0};
    std::atomic<std::uint32_t> fDequeuedCount{0};
    std::uint32_t fPushTimeout;
    std::uint32_t fPopTimeout;
    // Written under fLock; read without it on every push and pop.
    std::atomic<bool> fEnableTimeoutCheck{true};
    std::atomic<TNMEADataMessageQueueState> fState{TNMEADataMessageQueueState::qsNotReceiving};
    std::atomic<bool> fHasMetadataHandler{false};
    std::atomic<bool> fHasPushedHandler{false};
    std::atomic<bool> fHasPoppedHandler{false};
    std::unique_ptr<TNMEATimeoutMonitor> fTimeoutMonitor;
    TQueueMetadataEvent fOnMetadataChange;
    TNotifyEvent fOnStateChange;
    TNMEADataMessageEvent fOnItemPushed;
    TNMEADataMessageEvent fOnItemPopped;
    // Closed when the queue goes, so that no queued event call reaches a dead queue.
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();
};
