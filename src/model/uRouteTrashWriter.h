#pragma once

// Moves route files to the trash off the main thread. A trashed route file is the route as
// saved with its deleted mark, under the route's name with a trailing tilde; writing it takes
// the disk's time (the file and its folder are synced), which the window must not wait for.
// A route held with its header only (as the route list holds them) is read from its file by
// the writer's thread into a route of its own; a route with its body in memory is turned into
// the bytes of its trashed file on the main thread. Each file moves in one step and its
// trashed content is written after (TRoute::MoveFileToTrash), so a kill at any moment leaves
// the route listed or in the trash, never both. A route whose file does not load is moved to
// the trash as it is.
//
// Contract: TrashRoute and Busy on the main thread; the writer's thread touches none of the
// caller's routes, only the files named in its jobs and routes it makes itself. The
// destructor waits until every job is written.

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
        QString Filename;          // the route file
        QByteArray Bytes;          // the trashed file's content; empty: move the file as it is
        bool Rename = false;       // the file did not load: it goes to the trash as it is
        bool LoadOnWriter = false; // the writer reads the route from its file first
    };
    void Execute();
    static QByteArray TrashedBytes(TRoute& aRoute);
    static void Write(TJob& aJob);

    std::mutex fLock;
    std::condition_variable fWake;
    std::condition_variable fDrained;
    std::deque<TJob> fJobs;
    std::atomic<int> fPending{0};
    bool fStopping = false;
    std::thread fThread;
};
