/*
 * Runs area downloads side by side and turns what their threads report into handler calls on the
 * main thread. DownloadArea makes a thread, ties its events to relays that carry a task id, lists
 * it and starts it. A relay queues a call, and that call goes from id to task to owner to handlers
 * under fLock, copies the handler and runs it once the lock is released. DoAfterTerminate takes an
 * ended task out of the list, while ShutdownTasks empties the list in one go, so a queued call
 * that comes later finds no task and does nothing.
 */
#include "uAreaDownloadManager.h"

#include "uAreaCatalog.h"
#include "uAreaDownloadThread.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"

#include <algorithm>
#include <atomic>

namespace {
// Null until Instance first makes the manager. Detach, CancelDownload and IsDownloading read it
// directly, so asking about downloads does not create a manager.
std::atomic<TAreaDownloadManager*> gManager{nullptr};
std::mutex gManagerCreateLock;
} // namespace

// Compares item pointers, not area ids, and expects the caller to hold fLock. A null item finds
// nothing, because DownloadArea refuses to list one.
TDownloadThread* TAreaDownloadTasks::TaskByItem(TLocalAreaCatalogItem* aItem) const {
    for (const auto& task : Items)
        if (task.Thread->CatalogItem() == aItem)
            return task.Thread.get();
    return nullptr;
}

TAreaDownloadManager::TAreaDownloadManager() = default;

TAreaDownloadManager::~TAreaDownloadManager() {
    Shutdown();
}

TAreaDownloadManager& TAreaDownloadManager::Instance() {
    if (auto* manager = gManager.load())
        return *manager;
    // Two threads can both have seen null above. The second test under the lock lets the later one
    // find the manager the earlier one has just stored, instead of making another.
    std::lock_guard guard(gManagerCreateLock);
    if (gManager.load() == nullptr)
        gManager = new TAreaDownloadManager(); // lives until the process ends
    return *gManager.load();
}

void TAreaDownloadManager::Attach(const void* aOwner, TAreaDownloadProgressEvent aProgressHandler,
                                  TAreaDownloadErrorEvent aErrorHandler, TAreaEvent aTerminatedHandler,
                                  TAreaEvent aDownloadReadyHandler) {
    Instance().SetHandlers(aOwner, std::move(aProgressHandler), std::move(aErrorHandler),
                           std::move(aTerminatedHandler), std::move(aDownloadReadyHandler), true);
}

void TAreaDownloadManager::SetHandlers(const void* aOwner, TAreaDownloadProgressEvent aProgressHandler,
                                       TAreaDownloadErrorEvent aErrorHandler, TAreaEvent aTerminatedHandler,
                                       TAreaEvent aDownloadReadyHandler, bool aAdoptOrphans) {
    auto& manager = *this;
    std::lock_guard guard(manager.fLock);
    TAreaDownloadHandlers handlers{aOwner, std::move(aProgressHandler), std::move(aErrorHandler),
                                   std::move(aTerminatedHandler), std::move(aDownloadReadyHandler)};
    auto& all = manager.fHandlers;
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](const TAreaDownloadHandlers& h) { return h.Owner == aOwner; });
    // The whole set is replaced, so a handler passed empty also clears the one set before.
    if (found != all.end())
        *found = std::move(handlers);
    else
        all.push_back(std::move(handlers));
    // Downloads nobody hears of any more are followed by the owner that attaches now.
    if (!aAdoptOrphans)
        return;
    // Say A starts a download and detaches, then B attaches: the task now belongs to B. If A
    // attaches again later, B still has handlers, so the task stays with B. A task with a null
    // owner is taken over in the same way.
    for (auto& task : manager.fTasks.Items)
        if (task.Owner != aOwner && manager.HandlersOf(task.Owner) == nullptr)
            task.Owner = aOwner;
}

void TAreaDownloadManager::Detach(const void* aOwner) {
    auto* manager = gManager.load();
    if (manager == nullptr)
        return;
    std::lock_guard guard(manager->fLock);
    // The tasks keep the owner key. If the same owner sets handlers again before another one
    // attaches, its running downloads report to it once more.
    std::erase_if(manager->fHandlers, [&](const TAreaDownloadHandlers& h) { return h.Owner == aOwner; });
}

void TAreaDownloadManager::Download(TLocalAreaCatalogItem* aItem, const void* aOwner,
                                    TAreaDownloadProgressEvent aProgressHandler,
                                    TAreaDownloadErrorEvent aErrorHandler, TAreaEvent aTerminatedHandler,
                                    TAreaEvent aDownloadReadyHandler) {
    // A download started by one owner never adopts the downloads another owner left behind.
    auto& manager = Instance();
    // The handlers are in place before the thread starts, so its first report finds them. They are
    // set even when DownloadArea then does nothing because the area is already downloading; that
    // download stays with the owner it had.
    manager.SetHandlers(aOwner, std::move(aProgressHandler), std::move(aErrorHandler),
                        std::move(aTerminatedHandler), std::move(aDownloadReadyHandler), false);
    manager.DownloadArea(aItem, aOwner);
}

const TAreaDownloadHandlers* TAreaDownloadManager::HandlersOf(const void* aOwner) const {
    // Null stands for a task without an owner, so it must not match an entry.
    if (aOwner == nullptr)
        return nullptr;
    for (const auto& handlers : fHandlers)
        if (handlers.Owner == aOwner)
            return &handlers;
    return nullptr;
}

// The result points into fHandlers, where adding or erasing an entry may move the others. Copy the
// handler out of it before fLock is released.
const TAreaDownloadHandlers* TAreaDownloadManager::HandlersOfTask(std::uint64_t aTaskId) const {
    for (const auto& task : fTasks.Items)
        if (task.Thread->TaskId() == aTaskId)
            return HandlersOf(task.Owner);
    return nullptr;
}

void TAreaDownloadManager::CancelDownload(TLocalAreaCatalogItem* aItem) {
    if (auto* manager = gManager.load())
        manager->CancelDownloadArea(aItem);
}

bool TAreaDownloadManager::IsDownloading() {
    auto* manager = gManager.load();
    return manager != nullptr && manager->NrOfDownloadsInProgress() > 0;
}

void TAreaDownloadManager::SetQueueObserver(TAreaEvent aHandler) {
    auto& manager = Instance();
    std::lock_guard guard(manager.fLock);
    manager.fOnQueueTerminated = std::move(aHandler);
}

void TAreaDownloadManager::SetOnDownloadsReady(TNotifyEvent aValue) {
    std::lock_guard guard(fLock);
    fOnDownloadsReady = std::move(aValue);
}

void TAreaDownloadManager::DownloadArea(TLocalAreaCatalogItem* aItem, const void* aOwner) {
    if (aItem == nullptr)
        return;
    TDownloadThread* thread = nullptr;
    {
        std::lock_guard guard(fLock);
        // One thread per area: a second would write to the same temporary file. A cancelled
        // download still counts until its end call has run, so an immediate restart of that area
        // is ignored.
        if (fTasks.TaskByItem(aItem) != nullptr)
            return;
        // Ids are not reused, so a late call from an earlier download of an area cannot be taken
        // for one from its successor.
        const std::uint64_t taskId = fNextTaskId++;
        auto task = std::make_unique<TDownloadThread>(taskId, aItem);
        thread = task.get();
        // The relays hold the task id and not the owner, because the owner can change while the
        // download runs.
        thread->SetOnProgress([this, taskId](TObject* s, TLocalAreaCatalogItem* a, std::int64_t m,
                                             std::int64_t v) { DoTaskProgress(taskId, s, a, m, v); });
        thread->SetOnError([this, taskId](TObject* s, TLocalAreaCatalogItem* a, std::int32_t st,
                                          const QString& msg) { DoTaskError(taskId, s, a, st, msg); });
        thread->SetOnDownloadReady(
            [this, taskId](TObject* s, TLocalAreaCatalogItem* a) { DoDownloadReady(taskId, s, a); });
        // The thread reads OnLog without a lock, so it has to be set before Start.
        thread->OnLog = [](const QString& aMsg, bool aWarning) {
            QueueToMain([aMsg, aWarning] { aWarning ? LogWarning(aMsg) : Log(aMsg); });
        };
        // Listed before the thread starts, so that its reports and its end call can find the task.
        fTasks.Items.push_back({std::move(task), aOwner});
    }
    const std::uint64_t id = thread->TaskId();
    // The end call is queued from the worker's last step, behind the progress, error and ready
    // calls it queued before.
    thread->Start([this, id] { QueueToMain([this, id] { DoAfterTerminate(id); }); });
}

void TAreaDownloadManager::CancelDownloadArea(TLocalAreaCatalogItem* aItem) {
    // The file name takes the catalogue lock: found before the manager lock, which is never
    // held while another lock is taken.
    const QString filename = aItem ? aItem->FullFilename() : QString();
    bool found = false;
    {
        std::lock_guard guard(fLock);
        if (TDownloadThread* task = fTasks.TaskByItem(aItem)) {
            found = true;
            task->SetUserCancelled(true);
            // This sets a flag and returns at once. The task stays listed until the worker has
            // noticed the flag and its end call has run.
            task->Terminate();
        }
    }
    if (found)
        Log(Format(QStringLiteral("Download cancel requested: %s"), {filename}));
    else
        LogWarning(QStringLiteral("Download cancel requested, but no active task found"));
}

int TAreaDownloadManager::NrOfDownloadsInProgress() const {
    std::lock_guard guard(fLock);
    // Cancelled downloads count too, up to the moment DoAfterTerminate removes them.
    return int(fTasks.Items.size());
}

// Asks the threads to stop without waiting for them; they leave the list through their own end
// calls. ShutdownTasks is the variant that waits.
void TAreaDownloadManager::TerminateAll() {
    std::lock_guard guard(fLock);
    for (auto& task : fTasks.Items)
        task.Thread->Terminate();
}

void TAreaDownloadManager::DoTaskProgress(std::uint64_t aTaskId, TObject* Sender,
                                          TLocalAreaCatalogItem* aArea, std::int64_t aMax,
                                          std::int64_t aValue) {
    // The values are captured by copy because the call runs after the worker has moved on. Sender
    // still exists when a handler is found: a listed task owns its thread, and DoAfterTerminate
    // frees it in a later queued call.
    QueueToMain([this, aTaskId, Sender, aArea, aMax, aValue] {
        TAreaDownloadProgressEvent handler;
        {
            std::lock_guard guard(fLock);
            if (const auto* handlers = HandlersOfTask(aTaskId))
                handler = handlers->OnProgress;
        }
        // Called with fLock released, so a handler may itself start, cancel or detach; the mutex
        // is not recursive and would deadlock otherwise.
        if (handler)
            RunLogged("TAreaDownloadManager.DoTaskProgress", [&] { handler(Sender, aArea, aMax, aValue); });
    });
}

void TAreaDownloadManager::DoTaskError(std::uint64_t aTaskId, TObject* Sender, TLocalAreaCatalogItem* aArea,
                                       std::int32_t aStatus, const QString& aMessage) {
    // The message is captured as a QString of its own, since the worker's reference may be gone
    // when the call runs.
    QueueToMain([this, aTaskId, Sender, aArea, aStatus, aMessage] {
        TAreaDownloadErrorEvent handler;
        {
            std::lock_guard guard(fLock);
            if (const auto* handlers = HandlersOfTask(aTaskId))
                handler = handlers->OnError;
        }
        if (handler)
            RunLogged("TAreaDownloadManager.DoTaskError", [&] { handler(Sender, aArea, aStatus, aMessage); });
    });
}

void TAreaDownloadManager::DoDownloadReady(std::uint64_t aTaskId, TObject* Sender,
                                           TLocalAreaCatalogItem* aArea) {
    // Queued ahead of the thread's end call, so for a successful download OnDownloadReady runs
    // before OnTerminated.
    QueueToMain([this, aTaskId, Sender, aArea] {
        TAreaEvent handler;
        {
            std::lock_guard guard(fLock);
            if (const auto* handlers = HandlersOfTask(aTaskId))
                handler = handlers->OnDownloadReady;
        }
        if (handler)
            RunLogged("TAreaDownloadManager.DoDownloadReady", [&] { handler(Sender, aArea); });
    });
}

void TAreaDownloadManager::DoAfterTerminate(std::uint64_t aTaskId) {
    std::unique_ptr<TDownloadThread> thread;
    std::size_t remaining = 0;
    TAreaEvent terminated;
    TAreaEvent queueTerminated;
    TNotifyEvent downloadsReady;
    {
        std::lock_guard guard(fLock);
        auto& items = fTasks.Items;
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const auto& aTask) { return aTask.Thread->TaskId() == aTaskId; });
        // A thread taken over by ShutdownTasks is gone already.
        if (found == items.end())
            return;
        if (const auto* handlers = HandlersOf(found->Owner))
            terminated = handlers->OnTerminated;
        // Moved out before the erase. Erasing an entry that still owned the thread would destroy
        // it here, joining it while fLock is held.
        thread = std::move(found->Thread);
        items.erase(found);
        // Counted at removal, so a download started by one of the handlers below does not hold
        // back downloadsReady.
        remaining = items.size();
        queueTerminated = fOnQueueTerminated;
        downloadsReady = fOnDownloadsReady;
    }
    if (TLocalAreaCatalogItem* area = thread->CatalogItem()) {
        // Cleared before the handlers run, so they see the area as no longer downloading. It has
        // left the list as well, so they can start it again.
        area->SetIsDownloading(false);
        if (terminated)
            RunLogged("TAreaDownloadManager.DoAfterTerminate", [&] { terminated(thread.get(), area); });
        if (queueTerminated)
            RunLogged("TAreaDownloadManager.DoAfterTerminate", [&] { queueTerminated(thread.get(), area); });
    }
    // Runs when the last listed download has ended, whether it succeeded, failed or was cancelled.
    if (remaining == 0 && downloadsReady)
        RunLogged("TAreaDownloadManager.DoAfterTerminate", [&] { downloadsReady(this); });
    // Freed after the calls the thread queued before this one have run (they were queued
    // earlier, and the main thread runs them in order); freeing joins the finished thread.
    std::shared_ptr<TDownloadThread> last(std::move(thread));
    // A shared_ptr keeps the lambda copyable, which a captured unique_ptr would not; mutable lets
    // it reset its own copy.
    QueueToMain([last]() mutable { last.reset(); });
}

void TAreaDownloadManager::Shutdown() {
    // The handlers go first, so a report that runs from here on finds nobody to call.
    ClearHandlers();
    ShutdownTasks();
}

void TAreaDownloadManager::ClearHandlers() {
    std::lock_guard guard(fLock);
    fHandlers.clear();
    fOnDownloadsReady = nullptr;
}

void TAreaDownloadManager::ShutdownTasks() {
    std::vector<std::unique_ptr<TDownloadThread>> tasks;
    {
        std::lock_guard guard(fLock);
        // The threads are moved to a local list so that the calls below, which take each thread's
        // own lock and wait for its end, run without fLock.
        for (auto& task : fTasks.Items)
            tasks.push_back(std::move(task.Thread));
        fTasks.Items.clear();
    }
    for (auto& task : tasks) {
        task->SetOnProgress(nullptr);
        task->SetOnError(nullptr);
        task->SetOnDownloadReady(nullptr);
        // All threads are told to stop before the first wait, so they wind down together and not
        // one after another.
        task->Terminate();
    }
    // Their queued reports find no handler any more, and their end calls find no task.
    for (auto& task : tasks)
        task->WaitFor();
    tasks.clear();
}
