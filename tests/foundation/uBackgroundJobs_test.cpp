// Background jobs: they run off the main thread, and one that waits holds up no repaint.

#include "uBackgroundJobs.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Something the main thread sets free; a generous deadline sets it free anyway, so that a
// failing test ends.
class TRelease {
public:
    void Wait() {
        std::unique_lock lock(fLock);
        fWake.wait_for(lock, std::chrono::seconds(20), [this] { return fFree; });
    }
    void Free() {
        {
            const std::lock_guard lock(fLock);
            fFree = true;
        }
        fWake.notify_all();
    }

private:
    std::mutex fLock;
    std::condition_variable fWake;
    bool fFree = false;
};

// A picture drawn scaled onto a large one: the raster painter splits such a copy over Qt's
// global thread pool and waits for the parts.
void PaintScaled() {
    QImage source(256, 256, QImage::Format_ARGB32_Premultiplied);
    source.fill(qRgba(20, 90, 200, 255));
    QImage target(1600, 1200, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(0.5, 0.5, 1599, 1199), source);
}

} // namespace

TEST(TBackgroundJobs, AJobRunsOffTheMainThread) {
    std::atomic<bool> ran{false}, onMain{true};
    const std::thread::id main = std::this_thread::get_id();
    StartBackgroundJob([&] {
        onMain = std::this_thread::get_id() == main;
        ran = true;
    });
    ASSERT_TRUE(WaitForBackgroundJobs(20000));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(onMain);
}

// As on a machine where the program has one processor (Qt's pool then has one thread): a job
// that waits on the network for a while must not keep a repaint waiting with it.
TEST(TBackgroundJobs, AJobThatWaitsHoldsUpNoRepaint) {
    QThreadPool& global = *QThreadPool::globalInstance();
    const int threads = global.maxThreadCount();
    global.setMaxThreadCount(1);
    TRelease release;
    std::atomic<bool> waiting{false}, ended{false};
    StartBackgroundJob([&] {
        waiting = true;
        release.Wait();
        ended = true;
    });
    while (!waiting)
        std::this_thread::yield();
    PaintScaled();
    EXPECT_FALSE(ended) << "the repaint waited until the job ended";
    release.Free();
    EXPECT_TRUE(WaitForBackgroundJobs(20000));
    global.setMaxThreadCount(threads);
}
