#pragma once

// The running area downloads, one thread per area, and the one set of handlers that hears
// of them. Every event reaches its handler on the main thread: the thread's reports are
// queued there, and the handler is read when the queued call runs, so a handler detached
// in the meantime is not called. A thread ends on the main thread: it leaves the task list,
// the ended-thread handlers run, and a later queued call frees it.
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
    TDownloadThread* TaskByItem(TLocalAreaCatalogItem* aItem) const;
    std::vector<std::unique_ptr<TDownloadThread>> Items;
};

class TAreaDownloadManager : public TObject {
public:
    TAreaDownloadManager();
    ~TAreaDownloadManager() override;

    // The one manager, made on first use and kept until the process ends.
    static TAreaDownloadManager& Instance();

    // aOwner identifies the handlers for Detach (the page that set them).
    static void Attach(const void* aOwner, TAreaDownloadProgressEvent aProgressHandler,
                       TAreaDownloadErrorEvent aErrorHandler, TAreaEvent aTerminatedHandler,
                       TAreaEvent aDownloadReadyHandler);
    static void Detach(const void* aOwner);
    static void Download(TLocalAreaCatalogItem* aItem, const void* aOwner,
                         TAreaDownloadProgressEvent aProgressHandler, TAreaDownloadErrorEvent aErrorHandler,
                         TAreaEvent aTerminatedHandler, TAreaEvent aDownloadReadyHandler);
    static void CancelDownload(TLocalAreaCatalogItem* aItem);
    static bool IsDownloading();
    static void SetQueueObserver(TAreaEvent aHandler);

    void DownloadArea(TLocalAreaCatalogItem* aItem);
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
    void DoTaskProgress(TObject* Sender, TLocalAreaCatalogItem* aArea, std::int64_t aMax,
                        std::int64_t aValue);
    void DoTaskError(TObject* Sender, TLocalAreaCatalogItem* aArea, std::int32_t aStatus,
                     const QString& aMessage);
    void DoDownloadReady(TObject* Sender, TLocalAreaCatalogItem* aArea);
    void DoAfterTerminate(std::uint64_t aTaskId);

    mutable std::mutex fLock;
    TAreaDownloadTasks fTasks;
    std::uint64_t fNextTaskId = 1;
    const void* fOwner = nullptr;
    TAreaDownloadProgressEvent fOnProgress;
    TAreaDownloadErrorEvent fOnError;
    TAreaEvent fOnDownloadReady;
    TAreaEvent fOnTerminated;
    TNotifyEvent fOnDownloadsReady;
    TAreaEvent fOnQueueTerminated;
};
