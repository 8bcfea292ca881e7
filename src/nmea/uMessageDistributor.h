#pragma once

#include "uNMEAConsumer.h"
#include "uNMEADataMessage.h"
#include "uNMEADataMessageQueue.h"
#include "uObject.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The one thread between the readers and the consumers: takes every message out
// of the main queue in order and pushes a copy to each subscribed consumer. It
// never holds the consumer list's lock while it pushes; instead every dispatch
// runs under a lock of its own, and WaitForDispatch lets whoever removed a
// consumer from the list wait until no dispatch can still be pushing to it,
// before that consumer is freed.
class TMessageDistributor : public TObject {
public:
    TMessageDistributor(TNMEADataMessageQueue* aQueue, TNMEAConsumers* aConsumers, std::mutex* aConsumersLock,
                        TNMEALogEvent aOnLog);
    ~TMessageDistributor() override;
    TMessageDistributor(const TMessageDistributor&) = delete;
    TMessageDistributor& operator=(const TMessageDistributor&) = delete;

    void Start();
    // Marks the thread terminated and shuts the main queue down; does not wait.
    void RequestStop();
    void WaitFor();
    bool Terminated() const { return fTerminated.load(); }
    bool Finished() const { return fFinished.load(); }

    // Returns once the dispatch in progress (if any) has finished. A consumer
    // taken out of the list before this call is never pushed to after it.
    void WaitForDispatch();

    std::vector<TNMEAConsumer*> SnapshotConsumers() const;
    void DispatchToConsumers(const TNMEADataMessage& msg);

private:
    void Execute();
    void QueueLog(const QString& aMsg);

    TNMEADataMessageQueue* fQueue;
    TNMEAConsumers* fConsumers;
    std::mutex* fConsumersLock;
    TNMEALogEvent fOnLog;
    std::mutex fDispatchLock;
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fFinished{false};
    std::thread fThread;
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();
};
