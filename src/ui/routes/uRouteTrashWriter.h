#pragma once

// Moves route files to the trash off the main thread. A trashed route file is the route as
// saved with its deleted mark, under the route's name with a trailing tilde; writing it takes
// the disk's time (the file and its folder are synced), which the window must not wait for.
// The main thread turns the route into the bytes of its trashed file (TrashRoute) and the
// writer's thread writes them: first the trashed file, then the route file goes, so the route
// is on disk under one of the two names at every moment. A route whose file does not load is
// moved to the trash as it is.
//
// Contract: TrashRoute and Busy on the main thread; the writer's thread touches no route,
// only the files named in its jobs. The destructor waits until every job is written.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class TRoute;

class TRouteTrashWriter {
public:
    TRouteTrashWriter();
    ~TRouteTrashWriter();
    TRouteTrashWriter(const TRouteTrashWriter&) = delete;
    TRouteTrashWriter& operator=(const TRouteTrashWriter&) = delete;

    // Marks aRoute deleted for the account, takes the bytes of its trashed file and queues
    // the move of its file. The route itself is left to the caller (to take out of its
    // collection). False when the route has no file.
    bool TrashRoute(TRoute* aRoute);
    // Jobs queued or being written.
    bool Busy() const { return fPending.load(std::memory_order_acquire) > 0; }
    // Waits until every queued job is written.
    void Flush();

private:
    struct TJob {
        QString Filename;    // the route file
        QByteArray Bytes;    // the trashed file's content; empty: move the file as it is
        bool Rename = false; // the file did not load: it goes to the trash as it is
    };
    void Execute();
    static void Write(const TJob& aJob);

    std::mutex fLock;
    std::condition_variable fWake;
    std::condition_variable fDrained;
    std::deque<TJob> fJobs;
    std::atomic<int> fPending{0};
    bool fStopping = false;
    std::thread fThread;
};
