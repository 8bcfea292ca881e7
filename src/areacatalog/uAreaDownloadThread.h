#pragma once

// One area download on its own thread: the database is fetched (resumably) into the area's
// ".dowlooad" file, checked, and only then moved over the installed database while the tile
// readers of that file are closed. Progress, errors, completion and log lines are handed to
// the manager's relays, which queue them to the main thread.

#include "uAreaDownloadTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class TAcHTTPClient;

class TDownloadThread : public TObject {
public:
    TDownloadThread(std::uint64_t aTaskId, TLocalAreaCatalogItem* aCatalogItem);
    ~TDownloadThread() override; // joins the thread
    TDownloadThread(const TDownloadThread&) = delete;
    TDownloadThread& operator=(const TDownloadThread&) = delete;

    // aOnEnded runs on the worker as its very last step.
    void Start(std::function<void()> aOnEnded);
    void Terminate() { fTerminated = true; }
    bool Terminated() const { return fTerminated; }
    void WaitFor();

    std::uint64_t TaskId() const { return fTaskId; }
    // Set once at construction, so it is read without a lock.
    TLocalAreaCatalogItem* CatalogItem() const { return fCatalogItem; }
    bool UserCancelled() const { return fUserCancelled; }
    void SetUserCancelled(bool aValue) { fUserCancelled = aValue; }
    void SetOnProgress(TAreaDownloadProgressEvent aValue);
    void SetOnError(TAreaDownloadErrorEvent aValue);
    void SetOnDownloadReady(TAreaEvent aValue);
    // Queues aMsg to the main thread's log (information, or warning when aWarning).
    std::function<void(const QString& aMsg, bool aWarning)> OnLog;

private:
    void Execute();
    void Download(std::int32_t aTask);
    bool InstallDownload(std::int32_t aTask, const QString& aFilename, const QString& aTemp);
    bool CheckDiskSpace(std::int32_t aTask, const QString& aFilename);
    void DoDownloadProgress(std::int64_t AStartPosition, std::int64_t AEndPosition,
                            std::int64_t aContentLength, std::int64_t aReadCount, bool& aAbort);
    void LogCancelOnce(std::int32_t aTask);
    void QueueLog(const QString& aMsg, bool aWarning = false);
    void ReportError(std::int32_t aStatus, const QString& aMessage);
    void SaveCatalog();

    std::mutex fLock;
    const std::uint64_t fTaskId;
    TLocalAreaCatalogItem* const fCatalogItem;
    std::int64_t fLastProgressValue = 0;
    std::int64_t fLastProgressTime = 0; // ms tick
    TAreaDownloadProgressEvent fOnProgress;
    TAreaDownloadErrorEvent fOnError;
    TAreaEvent fOnDownloadReady;
    bool fCancelLogged = false;
    std::atomic<bool> fUserCancelled{false};
    std::atomic<bool> fTerminated{false};
    std::thread fThread;
};
