#pragma once

#include "uLogTypes.h"
#include "uNMEADataMessage.h"
#include "uNMEADataMessageQueue.h"
#include "uObject.h"

#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TNMEASources;

using TNMEALogEvent = std::function<void(TObject* Sender, const QString& aMsg)>;

// Base of the threads that work on the stream of sentences. The distributor pushes every
// message into the consumer's own bounded queue; the consumer's thread takes them out in
// order and hands each to ProcessMessage. Whatever a consumer reports reaches the main
// thread as a queued call, and no queued call reaches a consumer that is gone.
class TNMEAConsumer : public TObject {
public:
    TNMEAConsumer();
    ~TNMEAConsumer() override;
    TNMEAConsumer(const TNMEAConsumer&) = delete;
    TNMEAConsumer& operator=(const TNMEAConsumer&) = delete;

    virtual const char* ClassName() const { return "TNMEAConsumer"; }

    // Starts the thread (once).
    void Start();
    // Called by the distributor; never waits longer than the local queue's push time-out.
    void PushMessage(const TNMEADataMessage& aMsg);
    // Ends the thread and waits for it; then clears the handlers.
    void Stop();
    // Asks the loop to end; it does so without waiting for the next message.
    void Cancel();
    bool Cancelled() const { return fCancelled.load(); }
    bool Finished() const { return fFinished.load(); }

    void Lock() { fLock.lock(); }
    void UnLock() { fLock.unlock(); }

    // Logs through the main thread; detailed lines only while LogDetailed is on.
    void QueueLog(const QString& aMsg, TEngineLogLevel aLogLevel);

    TNMEALogEvent GetOnLog() const;
    void SetOnLog(TNMEALogEvent aHandler);
    TNMEADataMessageEvent GetOnNMEADataMessageReceived() const;
    void SetOnNMEADataMessageReceived(TNMEADataMessageEvent aHandler);
    TNMEASources* GetSources() const;
    void SetSources(TNMEASources* aSources);
    bool GetLogDetailed() const { return fLogDetailed.load(); }
    void SetLogDetailed(bool aValue) { fLogDetailed = aValue; }

    QString GetStatistics() const;
    std::uint32_t MessagesProcessed() const { return fMessagesProcessed.load(); }
    std::uint32_t MessagesFailed() const { return fMessagesFailed.load(); }
    const QString& DisplayName() const { return fDisplayName; }
    TNMEADataMessageQueue& LocalQueue() { return *fLocalQueue; }

    // The sentence split at every "," and "*": the address field first, empty fields as
    // empty tokens, the checksum last when there is one.
    static QStringList GetTokens(const QString& aSentence);

protected:
    // Runs on the consumer's thread for every message but the end-of-data marker. The
    // base shows the message in the data monitor; subclasses call it first.
    virtual void ProcessMessage(const TNMEADataMessage& aMsg);
    // Clears every handler, so that nothing more reaches the owner.
    virtual void ClearHandlers();

    // Queues aCall on the main thread unless the consumer is gone by then.
    void QueueCall(std::function<void()> aCall);

    QString fDisplayName = QStringLiteral("Base consumer");

private:
    void Execute();

    std::unique_ptr<TNMEADataMessageQueue> fLocalQueue;
    TNMEALogEvent fOnLog;
    std::atomic<bool> fCancelled{false};
    std::atomic<bool> fFinished{false};
    TNMEASources* fSources = nullptr;
    std::atomic<bool> fLogDetailed{false};
    TNMEADataMessageEvent fOnNMEADataMessageReceived;
    std::atomic<bool> fQueueAbandoned{false};
    mutable std::mutex fLock;
    std::atomic<std::uint32_t> fMessagesProcessed{0};
    std::atomic<std::uint32_t> fMessagesFailed{0};
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();
    std::thread fThread;
};

// The engine's subscribed consumers; it owns none of them.
using TNMEAConsumers = std::vector<TNMEAConsumer*>;
