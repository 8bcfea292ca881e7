#pragma once

// The base of the worker threads that call the cloud account client: the thread itself, its
// own lock, and the log lines and events it hands to the main thread as queued calls. A queued
// call never runs after its worker has been destroyed. Create, start and destroy a worker on
// the main thread; the destructor asks the thread to stop and waits for it.

#include "uLoggingTypes.h"
#include "uObject.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TZevroAPIDataModule;

using TZevroWorkerLogEvent = std::function<void(const QString& aMessage, TLogLevel aLevel)>;
using TZevroWorkerNotifyEvent = std::function<void(TObject* Sender)>;

class TZevroAPI_Custom : public TObject {
public:
    ~TZevroAPI_Custom() override;
    TZevroAPI_Custom(const TZevroAPI_Custom&) = delete;
    TZevroAPI_Custom& operator=(const TZevroAPI_Custom&) = delete;

    // Runs Execute once on a thread of its own.
    void Start();
    // Asks the thread to stop at its next step; a request to the service in progress ends at
    // once (as a failed request), so that whoever waits for the thread does not wait for the
    // service.
    void Terminate() {
        fTerminated = true;
        fCancel->store(true);
    }
    bool Terminated() const { return fTerminated; }
    bool Finished() const { return fFinished; }
    // The operating system's identifier of the thread while it runs; 0 before the start.
    long ThreadID() const { return fThreadID; }
    // Waits until Execute has returned (at once when it never started).
    void WaitFor();
    // The message of the error that ended Execute; empty when it ended normally.
    QString FatalError() const;

    void Lock() { fLock.lock(); }
    void UnLock() { fLock.unlock(); }
    TZevroWorkerLogEvent OnLog() const;
    void SetOnLog(TZevroWorkerLogEvent aValue);
    // Runs on the main thread once Execute has returned.
    void SetOnTerminate(TZevroWorkerNotifyEvent aValue);

protected:
    explicit TZevroAPI_Custom(TZevroAPIDataModule* aModule);
    virtual void Execute() = 0;
    // Derived destructors call this first, so the thread ends before their fields go.
    void StopAndWait();

    TZevroAPIDataModule* Module() const { return fModule; }
    // Hands a log line to OnLog on the main thread, without waiting.
    void QueueLog(const QString& aMessage, TLogLevel aLevel = TLogLevel::llInfo);
    // Runs aCall on the main thread, without waiting, unless the worker is gone by then.
    void QueueGuarded(std::function<void()> aCall);
    void NameThread(const char* aName);

    std::mutex fLock;

private:
    void Run();

    TZevroAPIDataModule* fModule;
    TZevroWorkerLogEvent fOnLog;
    TZevroWorkerNotifyEvent fOnTerminate;
    QString fFatalError;
    std::thread fThread;
    std::atomic<bool> fTerminated{false};
    std::shared_ptr<std::atomic<bool>> fCancel = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool> fFinished{false};
    std::atomic<long> fThreadID{0};
    std::shared_ptr<std::atomic<bool>> fAlive = std::make_shared<std::atomic<bool>>(true);
};
