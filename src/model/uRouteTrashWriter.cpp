/*
 * Queues route files for the trash and writes them one at a time, in order, on a single worker
 * thread. TrashRoute either prepares the bytes itself or leaves the reading to the worker, then
 * counts and queues the job. fLock guards the queue and the stop flag; fPending covers a job from
 * before it is queued until after it is written, which is what Flush waits on.
 */
#include "uRouteTrashWriter.h"

#include "uAtomicFile.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uRoute.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

// The thread is the last member declared, so the lock, conditions and queue exist before Execute
// uses them.
TRouteTrashWriter::TRouteTrashWriter() : fThread([this] { Execute(); }) {}

TRouteTrashWriter::~TRouteTrashWriter() {
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between its
        // test and its wait.
        std::lock_guard guard(fLock);
        fStopping = true;
    }
    fWake.notify_all();
    fThread.join();
}

bool TRouteTrashWriter::TrashRoute(TRoute* aRoute) {
    if (!aRoute || aRoute->Filename().isEmpty())
        return false;
    TJob job;
    job.Filename = aRoute->GetFullFilename();
    // A route with an OnBeforeSave hook is handled here even without its body, so that the hook
    // runs on the calling thread and not on the worker.
    if (aRoute->BodyLoaded() || aRoute->OnBeforeSave) {
        // What is in memory is what goes to the trash.
        try {
            if (!aRoute->BodyLoaded())
                aRoute->LoadFromFile(true);
            aRoute->SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsDeleted);
            if (aRoute->OnBeforeSave)
                aRoute->OnBeforeSave(aRoute);
            job.Bytes = TrashedBytes(*aRoute);
        } catch (...) {
            // A damaged file still goes to the trash, as it is.
            LogCurrentException("TRouteTrashWriter.TrashRoute");
            job.Bytes.clear();
            job.Rename = true;
        }
    } else {
        // A route held with its header only is the file: the writer reads it into a route
        // of its own, so the main thread does no file work at all.
        job.LoadOnWriter = true;
    }
    // Counted before the job becomes visible; otherwise the worker could finish first and take the
    // count to -1.
    fPending.fetch_add(1, std::memory_order_acq_rel);
    {
        std::lock_guard guard(fLock);
        fJobs.push_back(std::move(job));
    }
    fWake.notify_one();
    return true;
}

void TRouteTrashWriter::Flush() {
    std::unique_lock guard(fLock);
    fDrained.wait(guard, [this] { return fPending.load(std::memory_order_acquire) == 0; });
}

void TRouteTrashWriter::Execute() {
    for (;;) {
        TJob job;
        {
            std::unique_lock guard(fLock);
            fWake.wait(guard, [this] { return fStopping || !fJobs.empty(); });
            // The wait ends with an empty queue only when stopping, so jobs still queued at
            // destruction are written first.
            if (fJobs.empty())
                return; // stopping, and everything written
            job = std::move(fJobs.front());
            fJobs.pop_front();
        }
        // Runs without the lock, so new jobs can be queued during slow disk work.
        RunLogged("TRouteTrashWriter.Execute", [&] { Write(job); });
        {
            // Lowering the count under the lock keeps Flush from testing it, missing the
            // notification and then sleeping on.
            std::lock_guard guard(fLock);
            fPending.fetch_sub(1, std::memory_order_acq_rel);
        }
        fDrained.notify_all();
    }
}

QByteArray TRouteTrashWriter::TrashedBytes(TRoute& aRoute) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    aRoute.SaveToStream(&buffer);
    return buffer.data();
}

void TRouteTrashWriter::Write(TJob& aJob) {
    if (aJob.LoadOnWriter) {
        try {
            TRoute route;
            route.DisableUpdate();
            route.SetFilename(aJob.Filename);
            route.LoadFromFile(true);
            route.SyncData().SetLocalRouteStatus(TLocalRouteStatus::lrsDeleted);
            aJob.Bytes = TrashedBytes(route);
        } catch (...) {
            LogCurrentException("TRouteTrashWriter.Write");
            aJob.Rename = true;
        }
    }
    // The file may have disappeared since the job was queued; then there is nothing to move.
    if (QFileInfo::exists(aJob.Filename))
        TRoute::MoveFileToTrash(aJob.Filename, aJob.Rename ? QByteArray() : aJob.Bytes);
}
