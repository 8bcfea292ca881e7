#pragma once

// The update service: on request it fetches the master control file from the update server,
// runs one task per requested update type and reports progress, result codes and log lines to
// the main window. Every event runs on the main thread: log lines, the begin, end and abort
// events and the message look-up as calls the worker waits for, user notifications as queued
// calls. All of them pass through the one queue of worker calls, so they arrive in the order
// the workers issued them.
//
// A run and its type tasks run on a thread pool of the service's own, sized so that every task
// of a run has a thread while the run body waits for them: a run never depends on free
// threads of the global pool.

#include "uDM_UpdateTypes.h"
#include "uMainThread.h"
#include "uNotices.h"
#include "uUpdateDocuments.h"
#include "uUpdateObjects.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TUpdateTaskPool;
class TCheckInternet;
class TLocalAreaCatalog;

class TDM_UpdateService : public TObject {
public:
    TDM_UpdateService();
    ~TDM_UpdateService() override;
    TDM_UpdateService(const TDM_UpdateService&) = delete;
    TDM_UpdateService& operator=(const TDM_UpdateService&) = delete;

    // The largest document a request accepts, and the larger limit of the notices XML.
    static constexpr qint64 cMaxDocumentBytes = 4 * 1024 * 1024;
    static constexpr qint64 cMaxNoticesBytes = 64 * 1024 * 1024;

    void FetchUpdates();
    // Starts a run in the background and returns at once. Main thread.
    void FetchUpdates(TUpdateTypes aTypes);
    // Whether the master control file can be fetched now; blocks the calling thread, so a
    // worker's question only.
    bool IsAvailable();
    // The same question asked from the main thread without waiting: it is put on a thread of
    // the service, and aOnResult gets the answer on the main thread later, never inside this
    // call. The answer is dropped when aContext (if given) is destroyed first or the service
    // goes. Questions asked while one is under way share its answer.
    using TOnAvailable = std::function<void(bool aAvailable)>;
    void RequestAvailable(QObject* aContext, TOnAvailable aOnResult);
    void Terminate() {}
    void Lock() { fLock.lock(); }
    void UnLock() { fLock.unlock(); }

    // The task of one update type; the fetch tasks install theirs at start-up. A type without
    // a task starts nothing.
    static void SetTypeTask(TUpdateType aType, TUpdateTypeTask aTask);
    static TUpdateTypeTask TypeTask(TUpdateType aType);

    // For the fetch tasks (any thread).
    QString GetContentAsString(const QString& aURL, TUpdateType aType);
    QString GetJSON(const QString& aURL, TUpdateType aType);
    QString GetJSON(TUpdateType aType);
    // Looks at a complete download before it replaces its destination: empty when it may,
    // else why not (an HTML page where a layer file was expected).
    using TDownloadCheck = std::function<QString(const QString& aFileName)>;
    // Replaces aDestFileName only once the whole file has arrived and passes aCheck; until
    // then the old file stays. A transfer that ends short keeps what arrived beside the
    // destination ("<name>.parts") and the next call continues from there. A download larger
    // than aMaxBytes (when above 0) or than the free disk space is refused. False, with the
    // reason logged, when the file did not arrive whole; only a server that does not answer at
    // all sets UpdateFailed.
    bool DownloadFile(const QString& aUrl, const QString& aDestFileName, TUpdateType aType,
                      qint64 aMaxBytes = 0, const TDownloadCheck& aCheck = {});
    struct TDownloadOptions {
        qint64 MaxBytes = 0;
        TDownloadCheck Check;
        // The version asked for: a parts file begun for another is started over.
        QString Version;
        // Above 0 and below the download deadline: the longest this download may take (what is
        // left of a bound for several).
        qint64 DeadlineMs = 0;
    };
    // aTimeUp (when given) tells whether the download ended at aOptions.DeadlineMs: the time
    // the caller gave it ran out, which says nothing about the server.
    bool DownloadFile(const QString& aUrl, const QString& aDestFileName, TUpdateType aType,
                      const TDownloadOptions& aOptions, bool* aTimeUp = nullptr);
    void DoNotify(std::int32_t aCode, TUpdateType aUpdateType, bool aLastMsg);
    void QueueNotify(const QString& aMessage, TUpdateType aUpdateType, bool aLastMsg,
                     TUpdateNotifyState aNotifyState);
    void SyncLog(const QString& aValue, TUpdateType aType, bool aLastMsg);
    void SyncLog_Detailed(const QString& aValue, TUpdateType aType);
    void SyncBeginUpdate(TUpdateType aUpdateType, std::int32_t aTag);
    void SyncEndUpdate(TUpdateType aUpdateType, std::int32_t aTag);
    void SyncAbortUpdate(TUpdateType aUpdateType, std::int32_t aTag);
    void SetLastStatus(bool aOK, std::int32_t aCode, const QString& aText);

    bool IsUpdating() const;
    QString MasterURL() const;
    // An https address; a plain-http one is refused (logged) and leaves the URL empty.
    void SetMasterURL(const QString& aValue);
    // The full URL of the master control file.
    QString MasterControlfile() const;
    void SetMasterControlfile(const QString& aValue);
    // The list of the last notices fetch; the receiver of the notices end event takes it.
    std::unique_ptr<TNotices> TakeNotices();
    void SetNotices(std::unique_ptr<TNotices> aValue);
    const QString& LastMessage() const { return fLastMessage; }
    TUpdateType LastUpdateType() const { return fLastUpdateType; }
    bool LastStatusOK() const;
    std::int32_t LastStatusCode() const;
    QString LastStatusText() const;
    bool UpdateFailed() const;
    void SetUpdateFailed(bool aValue);
    TEndpoints* Endpoints() const; // during a run
    std::int32_t DownloadedDatasetsCount() const;
    void SetDownloadedDatasetsCount(std::int32_t aValue);
    std::int32_t NewTSDCount() const;
    void SetNewTSDCount(std::int32_t aValue);

    // The checker asked before every run; the global one unless set.
    void SetCheckInternet(TCheckInternet* aValue) { fCheckInternet = aValue; }
    // Milliseconds of a steady clock, for the notices minute; the system's unless set.
    void SetTickClock(std::function<std::uint64_t()> aValue) { fTickClock = std::move(aValue); }
    // The time-outs of every request (60 s each).
    void SetRequestTimeoutMs(int aValue) { fRequestTimeoutMs = aValue; }
    // The longest one document request may take as a whole (5 minutes), and one file
    // download (30 minutes; a cut download continues at the next run).
    void SetRequestDeadlineMs(int aValue) { fRequestDeadlineMs = aValue; }
    void SetDownloadDeadlineMs(int aValue) { fDownloadDeadlineMs = aValue; }
    // The longest the data files of one catalogue may take in one run, all files together (30
    // minutes; 0: no bound): the files not reached are downloaded at the next run.
    void SetDataFilesDeadlineMs(int aValue) { fDataFilesDeadlineMs = aValue; }
    int DataFilesDeadlineMs() const { return fDataFilesDeadlineMs; }

    TLogEvent OnLog;
    TUpdateUserNotifyEvent OnNotify;
    TGetMessageEvent OnGetMessage;
    TNotifyEvent OnBeginFetchUpdates;
    TNotifyEvent OnEndFetchUpdates;
    TUpdateNotifyEvent OnBeginUpdate;
    TUpdateNotifyEvent OnEndUpdate;
    TUpdateNotifyEvent OnAbortUpdate;

    // Runs aCall on the main thread and waits for it, for the run's steps and its type tasks:
    // false, with nothing run, once the service is going (it then waits for its workers
    // without handling the main thread's queue).
    bool SyncToMain(const std::function<void()>& aCall) const { return ::SyncToMain(aCall, fMainGate); }

private:
    struct TRun;
    void RunBody(TRun& aRun);
    void RunTypeTasks(TRun& aRun);
    void AnswerAvailable(bool aAvailable);
    void FetchUpdates_Finished();
    void FetchUpdates_Aborted();
    bool _FetchedWithinLastMinute();
    void SetIsUpdating(bool aValue);
    TCheckInternet* Checker() const;
    // aText with every "key" parameter of the URLs in it shown as "***".
    static QString MaskedURL(const QString& aURL);

    mutable std::recursive_mutex fLock;
    QString fMasterURL;
    QString fMasterControlfile;
    bool fUpdateFailed = false;
    std::uint64_t fLastNtMFetchTick = 0;
    std::unique_ptr<TNotices> fNotices;
    bool fIsUpdating = false;
    QString fLastStatusText;
    bool fLastStatusOK = false;
    std::int32_t fLastStatusCode = 0;
    std::int32_t fDownloadedDatasetsCount = 0;
    std::int32_t fNewTSDCount = 0;
    std::unique_ptr<TEndpoints> fEndpoints;
    QString fLastMessage;
    TUpdateType fLastUpdateType = TUpdateType::utNone;

    TMainCallGate fMainGate; // closed by the destructor; outlives the pool's workers
    std::unique_ptr<TUpdateTaskPool> fPool;
    struct TAvailableWaiter {
        QPointer<QObject> Context;
        bool HasContext = false;
        TOnAvailable OnResult;
    };
    std::vector<TAvailableWaiter> fAvailableWaiters; // main thread; the question's askers
    bool fDestroying = false;
    std::shared_ptr<std::atomic<bool>> fCancel;
    std::shared_ptr<int> fAlive; // queued calls check it before they touch the service
    TCheckInternet* fCheckInternet = nullptr;
    std::function<std::uint64_t()> fTickClock;
    int fRequestTimeoutMs = 60000;
    int fRequestDeadlineMs = 5 * 60 * 1000;
    int fDownloadDeadlineMs = 30 * 60 * 1000;
    int fDataFilesDeadlineMs = 30 * 60 * 1000;
};

// The one update service of the program.
extern TDM_UpdateService* DM_UpdateService;
