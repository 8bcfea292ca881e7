#pragma once

#include "uLogTypes.h"
#include "uMainThread.h"
#include "uNMEADataMessage.h"
#include "uNMEADataMessageQueue.h"
#include "uObject.h"
#include "uSet.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QFile;
class TNMEAFilter;

enum class TReadingThreadState { rtsStarted, rtsStopped };

// What happened to one sentence in a reader: read, pushed into the main queue,
// refused.
enum class TSentenceState : std::uint8_t { ssRaw, ssPushedToQueue, ssDiscarded };
using TSentenceStates = TSet<TSentenceState, std::uint8_t>;

struct TSentenceStateHelper {
    static QString ToString(TSentenceState aState);
    static QString ToShortString(TSentenceState aState);
};
struct TSentenceStatesHelper {
    static QString ToString(TSentenceStates aStates);
    static QString ToShortString(TSentenceStates aStates);
};

using TReadingThreadStateEvent =
    std::function<void(TObject* Sender, int aSourceID, TReadingThreadState aState)>;
using TReadingLogEvent = std::function<void(TObject* Sender, int aSourceID, const QString& aMsg)>;
using TSentenceReceivedEvent =
    std::function<void(TObject* Sender, int aSourceID, const QString& aSentence, TSentenceStates aStates)>;
using TReadingProgressEvent =
    std::function<void(TObject* Sender, int aSourceID, std::int64_t aMax, std::int64_t aValue)>;
using TReadingErrorEvent =
    std::function<void(TObject* Sender, int aSourceID, const QString& aErrorMsg, int aErrorCode)>;
using TReadingTimeOutEvent = std::function<void(TObject* Sender, int aSourceID)>;
// Raised when a reader has reached its peer (a server, say).
using TReadingConnectedEvent = std::function<void(TObject* Sender, int aSourceID)>;
// Raised on the main thread once the thread body has ended.
using TReadingTerminateEvent = std::function<void(TObject* Sender)>;

// What every reader gets, whatever its kind: the engine fills one record per start and
// each kind's constructor passes it on to the base.
struct TReaderArgs {
    int SourceID = -1;
    bool ValidateChecksum = false;
    TNMEADataMessageQueue* Queue = nullptr;
    TNMEAFilter* Filter = nullptr;
    std::uint32_t NMEATimeOut = 0;
    TReadingThreadStateEvent OnNotify;
    TReadingLogEvent OnLog;
    TSentenceReceivedEvent OnSentenceReceived;
    TReadingProgressEvent OnProgress;
    TReadingErrorEvent OnError;
    TReadingTimeOutEvent OnNMEATimeOut;
    TReadingConnectedEvent OnConnected;
    std::uint64_t Generation = 0;
    // The engine's playback speed, for the readers that play recordings.
    double FilePlaybackSpeed = 1.0;

    // The record of the readers' long positional form, which their own tests use.
    static TReaderArgs Of(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                          TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                          TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                          TSentenceReceivedEvent aOnSentenceReceived, TReadingProgressEvent aOnProgress,
                          TReadingErrorEvent aOnError, TReadingTimeOutEvent aOnNMEATimeOut,
                          std::uint64_t aGeneration = 0);
};

// Raised for a second raw recording on one reader.
class ERawRecordingError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// The common base of every reader thread: the subclass supplies ReadSentence,
// the base validates, filters and queues what it returns, keeps the no-data
// time-out, counts, records the raw stream on request and reports everything to
// its owner on the main thread. A reader never waits for the main thread, so
// the owner may wait for a reader.
class TReadingThread : public TObject {
public:
    explicit TReadingThread(const TReaderArgs& aArgs);
    // The positional form: the same as TReaderArgs::Of(...).
    TReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue, TNMEAFilter* aFilter,
                   std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                   TSentenceReceivedEvent aOnSentenceReceived, TReadingProgressEvent aOnProgress,
                   TReadingErrorEvent aOnError, TReadingTimeOutEvent aOnNMEATimeOut,
                   std::uint64_t aGeneration = 0);
    ~TReadingThread() override;
    TReadingThread(const TReadingThread&) = delete;
    TReadingThread& operator=(const TReadingThread&) = delete;

    virtual const char* ClassName() const { return "TReadingThread"; }
    // True for a reader that could not open its medium when it was made (a serial port):
    // the owner does not run it.
    virtual bool OpenFailed() const { return false; }

    // The thread is created suspended; the owner starts it once.
    void Start();
    bool Started() const { return fStarted.load(); }
    // True once the body has ended (or when the thread was never started).
    bool Finished() const { return fFinished.load(); }
    // Waits for the thread to end and joins it. On the main thread no event is handled
    // meanwhile: a synchronised call of the reader's, waiting or to come, gives up instead.
    void WaitFor();
    // Waits at most aTimeout for the body to end; true when it has.
    bool WaitForFinished(std::chrono::milliseconds aTimeout);

    void Cancel();
    // Whether Cancel was called: the owner stopped this reader.
    bool Cancelled() const { return fCancelFlag.load(); }
    void Terminate();
    bool Terminated() const { return fTerminated.load(); }

    bool ValidateSentence(const QString& aSentence, bool aUpdateStatistics);
    bool PassesFilter(const QString& aSentence);
    bool PushToQueue(const TNMEADataMessage& aMessage);
    QString GetStatistics() const;

    void StartRawRecording(const QString& aFilename, bool aAppend);
    void StopRawRecording();
    void RecordRawData(const QString& aData);
    bool IsRawRecording() const;

    void UpdateFilter(TNMEAFilter* aFilter);

    int GetSourceID() const;
    void SetSourceID(int aValue);
    std::uint64_t GetGeneration() const { return fGeneration; }
    bool GetDone() const;
    void SetDone(bool aValue);
    TDateTime GetLastReceived() const;
    void SetLastReceived(TDateTime aValue);
    bool GetLogDetailed() const;
    void SetLogDetailed(bool aValue);
    std::uint32_t GetNMEATimeOut() const;
    void SetNMEATimeOut(std::uint32_t aValue);
    bool GetValidateChecksum() const;
    void SetValidateChecksum(bool aValue);
    TNMEAFilter* GetFilter() const;
    TReadingLogEvent GetOnLog() const;
    void SetOnLog(TReadingLogEvent aValue);
    TReadingThreadStateEvent GetOnNotify() const;
    void SetOnNotify(TReadingThreadStateEvent aValue);
    TReadingTimeOutEvent GetOnNMEATimeOut() const;
    void SetOnNMEATimeOut(TReadingTimeOutEvent aValue);
    TSentenceReceivedEvent GetOnSentenceReceived() const;
    void SetOnSentenceReceived(TSentenceReceivedEvent aValue);
    TReadingTerminateEvent GetOnTerminate() const;
    void SetOnTerminate(TReadingTerminateEvent aValue);

    void Lock() { fCriticalSection.lock(); }
    void Unlock() { fCriticalSection.unlock(); }

    std::uint32_t MessagesRead() const { return fMessagesRead.load(); }
    std::uint32_t MessagesValidated() const { return fMessagesValidated.load(); }
    std::uint32_t MessagesInvalidated() const { return fMessagesInvalidated.load(); }
    std::uint32_t MessagesIncluded() const { return fMessagesIncluded.load(); }
    std::uint32_t MessagesExcluded() const { return fMessagesExcluded.load(); }
    // Accepted sentences that the main queue refused (full or shut down).
    std::uint32_t MessagesDropped() const { return fMessagesDropped.load(); }

    // The wait at the top of each pass of the loop (10 ms) of a kind that does not wait
    // for its medium itself (see WaitsForItsMedium). Only the throughput benchmark
    // shortens it, to measure what the pipeline behind the readers can take.
    void SetPassInterval(std::chrono::milliseconds aValue) { fPassInterval = aValue; }

    // Drops every call this reader has queued to the main thread and not yet
    // delivered.
    void DropQueuedCalls();

protected:
    // Runs aCall on the main thread and waits for it (progress, the end of a track); false,
    // with nothing run, once the main thread waits for this reader to end.
    bool SyncToMain(const std::function<void()>& aCall) const { return ::SyncToMain(aCall, fSyncGate); }
    // Returns the next message of the medium: a sentence, an empty text (nothing
    // complete yet) or "::DONE::". The base prepares the message with this
    // reader's source id, generation and the current UTC time; subclasses call it
    // first.
    virtual TNMEADataMessage ReadSentence();
    // True for a kind whose ReadSentence itself waits (with a time-out) until its device
    // has data: the loop then takes sentence after sentence as fast as they are ready,
    // without the pass wait, so that a busy source never falls behind. The others (file
    // playback, the kinds fed from the main thread) keep the pass wait.
    virtual bool WaitsForItsMedium() const { return false; }
    // For such a kind: whether more of the medium's data is already waiting behind the
    // sentence just read. Under overload the newest data wins: while more is waiting, a full
    // queue refuses the sentence at once (counted as dropped) instead of holding the reader
    // up, so that a flood is read at reading speed and what follows it does not queue
    // behind seconds of stale sentences; the last sentence ready waits for room as usual.
    virtual bool MoreDataWaiting() { return false; }
    // Runs on the reader's own thread once its loop has ended, before anyone hears of the
    // end. A kind frees here what its thread made: a socket belongs to the thread that
    // created it and must go on that thread.
    virtual void ThreadBodyEnded() {}

    void Log(const QString& aMsg, TEngineLogLevel aLogLevel);
    void LogSentence(const QString& aSentence, TSentenceStates aStates);
    void Notify(TReadingThreadState aState);
    void ReportProgress(std::int64_t aMax, std::int64_t aValue);
    void ReportException(const QString& aErrorMsg, int aErrorCode);
    // Tells the owner that the medium reached its peer (the OnConnected of the arguments).
    void ReportConnected();

    // Whether the cancel event is set; subclasses that block on their medium poll
    // it.
    bool CancelRequested() const;
    bool WaitForCancel(std::chrono::milliseconds aTimeout);

    // A monotonic millisecond tick for pacing (never moves with the wall clock).
    static std::uint64_t TickMs();
    // The playback readers' waits go in slices of 15 ms, so that a pause, a new speed or
    // a jump set by the main thread is seen within one slice; a stop request ends a
    // slice at once. SlicedWait returns after aWaitMs or as soon as aStopWaiting answers
    // true; WaitWhile returns as soon as aCondition no longer holds.
    static constexpr std::chrono::milliseconds WaitSlice{15};
    void SlicedWait(std::int64_t aWaitMs, const std::function<bool()>& aStopWaiting);
    void WaitWhile(const std::function<bool()>& aCondition);

    // Runs aCall on the main thread (at once when already there) unless the
    // reader is gone or DropQueuedCalls was called.
    void QueueCall(std::function<void()> aCall);

    std::atomic<std::uint32_t> fMessagesRead{0};

private:
    void Execute();
    void RunBody();
    // ValidateSentence and PassesFilter with the settings already read.
    bool CheckSentence(const QString& aSentence, bool aUpdateStatistics, bool aDetailed,
                       bool aValidateChecksum);
    bool PassesFilter(TNMEAFilter* aFilter, const QString& aSentence);
    // LogSentence for a reader known to have a handler.
    void ReportSentence(const QString& aSentence, TSentenceStates aStates);
    void DeliverSentenceReports();

    mutable std::recursive_mutex fCriticalSection;
    TNMEADataMessageQueue* fQueue;
    TNMEAFilter* fFilter;
    int fSourceID;
    std::uint64_t fGeneration;

    mutable std::mutex fCancelLock;
    std::condition_variable fCancelCond;
    bool fCancelEvent = false;
    std::atomic<bool> fCancelFlag{false};

    bool fLogDetailed = false;
    mutable std::mutex fRawLock;
    std::unique_ptr<QFile> fRawWriter;

    TReadingThreadStateEvent fOnNotify;
    TReadingLogEvent fOnLog;
    TSentenceReceivedEvent fOnSentenceReceived;
    TReadingProgressEvent fOnProgress;
    TReadingErrorEvent fOnError;
    TReadingTimeOutEvent fOnNMEATimeOut;
    TReadingConnectedEvent fOnConnected;
    TReadingTerminateEvent fOnTerminate;

    struct TSentenceReport {
        QString Sentence;
        TSentenceStates States;
    };
    static constexpr std::size_t MaxPendingReports = 10000;
    std::mutex fReportLock;
    std::vector<TSentenceReport> fPendingReports;

    bool fDone = false;
    bool fValidateChecksum;
    std::atomic<std::uint32_t> fMessagesValidated{0};
    std::atomic<std::uint32_t> fMessagesInvalidated{0};
    std::atomic<std::uint32_t> fMessagesIncluded{0};
    std::atomic<std::uint32_t> fMessagesExcluded{0};
    std::atomic<std::uint32_t> fMessagesDropped{0};
    std::uint32_t fNMEATimeOut;
    // UTC, so that a change of the clocks (summer time) does not look like missing data.
    TDateTime fLastReceived;

    std::chrono::milliseconds fPassInterval{10};
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fStarted{false};
    std::atomic<bool> fFinished{false};
    std::mutex fFinishedLock;
    std::condition_variable fFinishedCond;
    std::thread fThread;
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();
    TMainCallGate fSyncGate; // closed by a wait on the main thread
};

// Holds a reader's lock (the one around the properties the main thread changes while the
// reader runs) for a scope; Unlock lets go early.
class TReaderLock {
public:
    explicit TReaderLock(const TReadingThread& aReader) : fReader(const_cast<TReadingThread&>(aReader)) {
        fReader.Lock();
    }
    ~TReaderLock() { Unlock(); }
    TReaderLock(const TReaderLock&) = delete;
    TReaderLock& operator=(const TReaderLock&) = delete;
    void Unlock() {
        if (fLocked) {
            fLocked = false;
            fReader.Unlock();
        }
    }

private:
    TReadingThread& fReader;
    bool fLocked = true;
};

// An auto-reset event: Signal wakes a waiting Wait, which takes the signal. The readers
// fed from the main thread (clicks, location fixes) sleep on one; it only wakes them, the
// data it announces is read under the reader's lock.
class TAutoResetEvent {
public:
    void Signal() {
        {
            std::lock_guard guard(fLock);
            fSignalled = true;
        }
        fCond.notify_all();
    }
    // True when the event was signalled within aTimeout.
    bool Wait(std::chrono::milliseconds aTimeout) {
        std::unique_lock lock(fLock);
        if (!fCond.wait_for(lock, aTimeout, [this] { return fSignalled; }))
            return false;
        fSignalled = false;
        return true;
    }

private:
    std::mutex fLock;
    std::condition_variable fCond;
    bool fSignalled = false;
};

// The engine's running readers; it owns none of them. While any reader is
// listed the system is kept awake through the keep-awake handler, when the
// program has set one.
class TSourceThreads {
public:
    int AddSourceThread(TReadingThread* aThread);
    void RemoveSourceThread(TReadingThread* aThread);
    TReadingThread* ByID(int aID) const;
    bool ThreadExists(int aID) const { return ByID(aID) != nullptr; }
    bool GetLogDetailed() const { return fLogDetailed; }
    void SetLogDetailed(bool aValue);

    int Count() const { return static_cast<int>(fThreads.size()); }
    TReadingThread* operator[](int aIndex) const { return fThreads[static_cast<std::size_t>(aIndex)]; }
    bool Contains(const TReadingThread* aThread) const;
    const std::vector<TReadingThread*>& Items() const { return fThreads; }

    // Called with true when the first reader is added and with false when the
    // last one goes (the program's keep-awake service hangs here).
    static void SetKeepAwakeHandler(std::function<void(bool aKeepAwake)> aHandler);
    bool KeepingAwake() const { return !fThreads.empty(); }

private:
    std::vector<TReadingThread*> fThreads;
    bool fLogDetailed = false;
};
