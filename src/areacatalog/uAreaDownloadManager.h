#pragma once

// The running area downloads, one thread per area, and the handlers that hear of them. Each
// caller (the areas page, the terminal's download queue) gives its own set of handlers under
// an owner key, and a download reports to the handlers of the owner that started it, so one
// caller's download never reaches another caller's progress bar or ready line. A download
// whose owner has detached is taken over by the next owner that attaches (a reopened areas
// page follows the downloads its predecessor started). Every event reaches its handler on
// the main thread: the thread's reports are queued there, and the handler is read when the
// queued call runs, so a handler detached in the meantime is not called. A thread ends on
// the main thread: it leaves the task list, the ended-thread handlers run, and a later queued
// call frees it. The queue observer hears of every ended download, whoever started it.
//
// Locks: the manager lock guards the task list and the handlers and is never held while a
// handler runs or another lock is taken.

#include "uAreaDownloadTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TDownloadThread;

class TAreaDownloadTasks {
public:
    struct TTask {
        std::unique_ptr<TDownloadThread> Thread;
        const void* Owner = nullptr;
    };
    TDownloadThread* TaskByItem(TLocalAreaCatalogItem* aItem) const;
    std::vector<TTask> Items;
};

// The handlers of one owner.
struct TAreaDownloadHandlers {
    const void* Owner = nullptr;
    TAreaDownloadProgressEvent OnProgress;
    TAreaDownloadErrorEvent OnError;
    TAreaEvent OnTerminated;
    TAreaEvent OnDownloadReady;
};

class TAreaDownloadManager : public TObject {
public:
    TAreaDownloadManager();
    ~TAreaDownloadManager() override;

    // The one manager, made on first use and kept until the process ends.
    static TAreaDownloadManager& Instance();

    // Sets (or replaces) aOwner's handlers; aOwner also takes over the downloads whose owner
    // has no handlers any more.
    static void Attach(const void* aOwner, TAreaDownloadProgressEvent aProgressHandler,
                       TAreaDownloadErrorEvent aErrorHandler, TAreaEvent aTerminatedHandler,
                       TAreaEvent aDownloadReadyHandler);
    // Removes aOwner's handlers; its running downloads report to nobody until another owner
    // attaches.
    static void Detach(const void* aOwner);
    // Sets aOwner's handlers (taking over nothing) and starts the download as aOwner's.
    static void Download(TLocalAreaCatalogItem* aItem, const void* aOwner,
                         TAreaDownloadProgressEvent aProgressHandler, TAreaDownloadErrorEvent aErrorHandler,
                         TAreaEvent aTerminatedHandler, TAreaEvent aDownloadReadyHandler);
    static void CancelDownload(TLocalAreaCatalogItem* aItem);
    static bool IsDownloading();
    static void SetQueueObserver(TAreaEvent aHandler);

    // Starts a download owned by nobody until an owner attaches.
    void DownloadArea(TLocalAreaCatalogItem* aItem, const void* aOwner = nullptr);
    void CancelDownloadArea(TLocalAreaCatalogItem* aItem);
    int NrOfDownloadsInProgress() const;
    bool DownloadsInProgress() const { return NrOfDownloadsInProgress() > 0; }
    void TerminateAll();
    // Empties the handlers, stops every download and waits for each thread to end. Main thread.
    void Shutdown();
    void ClearHandlers();
    void ShutdownTasks();

    void SetOnDownloadsReady(TNotifyEvent aValue);

private:
    void DoTaskProgress(std::uint64_t aTaskId, TObject* Sender, TLocalAreaCatalogItem* aArea,
                        std::int64_t aMax, std::int64_t aValue);
    void DoTaskError(std::uint64_t aTaskId, TObject* Sender, TLocalAreaCatalogItem* aArea,
                     std::int32_t aStatus, const QString& aMessage);
    void DoDownloadReady(std::uint64_t aTaskId, TObject* Sender, TLocalAreaCatalogItem* aArea);
    void DoAfterTerminate(std::uint64_t aTaskId);
    void SetHandlers(const void* aOwner, TAreaDownloadProgressEvent aProgressHandler,
                     TAreaDownloadErrorEvent aErrorHandler, TAreaEvent aTerminatedHandler,
                     TAreaEvent aDownloadReadyHandler, bool aAdoptOrphans);
    // The handlers of the task's owner; null when it has none. Under fLock.
    const TAreaDownloadHandlers* HandlersOfTask(std::uint64_t aTaskId) const;
    const TAreaDownloadHandlers* HandlersOf(const void* aOwner) const;

    mutable std::mutex fLock;
    TAreaDownloadTasks fTasks;
    std::uint64_t fNextTaskId = 1;
    std::vector<TAreaDownloadHandlers> fHandlers;
    TNotifyEvent fOnDownloadsReady;
    TAreaEvent fOnQueueTerminated;
};
