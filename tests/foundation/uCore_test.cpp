// The small building blocks every subsystem uses: sets, date-time conversion, Format.
#include "TestSupport.h"
#include "uDateTime.h"
#include "uFormat.h"
#include "uMainThread.h"
#include "uObject.h"
#include "uSet.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {
enum class TColour { cRed, cGreen, cBlue };
}

TEST(TSet, MaskFollowsOrdinals) {
    TSet<TColour, std::uint16_t> s{TColour::cRed, TColour::cBlue};
    EXPECT_EQ(s.ToMask(), 0b101);
    EXPECT_TRUE(s.Contains(TColour::cBlue));
    EXPECT_FALSE(s.Contains(TColour::cGreen));
    s.Exclude(TColour::cRed).Include(TColour::cGreen);
    EXPECT_EQ(s.ToMask(), 0b110);
    EXPECT_EQ((TSet<TColour, std::uint16_t>::FromMask(3) * s).ToMask(), 0b010);
}

TEST(TDateTime, KnownValues) {
    struct TCase {
        QDateTime Qt;
        double Days;
    } cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0), Qt::UTC), 2.5},
        {QDateTime(QDate(2000, 1, 1), QTime(6, 0), Qt::UTC), 36526.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC), -1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Qt.toString(Qt::ISODate).toStdString());
        EXPECT_DOUBLE_EQ(DateTimeFromQt(c.Qt), c.Days);
        EXPECT_EQ(DateTimeToQt(c.Days, Qt::UTC), c.Qt);
    }
}

// NowUTC works the days out from the clock's milliseconds itself: it must land where the
// conversion of the clock's QDateTime lands, on the same millisecond grid.
TEST(TDateTime, NowUTCAgreesWithTheClock) {
    for (int i = 0; i < 100; ++i) {
        const TDateTime before = DateTimeFromQt(QDateTime::currentDateTimeUtc());
        const TDateTime now = NowUTC();
        const TDateTime after = DateTimeFromQt(QDateTime::currentDateTimeUtc());
        ASSERT_LE(before, now);
        ASSERT_LE(now, after);
        const double ms = (now - std::floor(now)) * MSPerDay;
        ASSERT_NEAR(ms, std::round(ms), 1e-3);
    }
}

TEST(Format, ClassicSpecifiers) {
    struct TCase {
        const char* Format;
        std::initializer_list<QVariant> Args;
        const char* Expected;
    };
    const TCase cases[] = {
        {"#%.6d  ", {42}, "#000042  "},
        {"%s=%d", {QStringLiteral("a"), -7}, "a=-7"},
        {"%5s|%-5s|", {QStringLiteral("ab"), QStringLiteral("cd")}, "   ab|cd   |"},
        {"%.2f %x %%", {3.14159, 255}, "3.14 FF %"},
        {"%1:s %0:s", {QStringLiteral("x"), QStringLiteral("y")}, "y x"},
        {"%.3d", {-5}, "-005"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format);
        EXPECT_EQ(Format(QString::fromUtf8(c.Format), c.Args), QString::fromUtf8(c.Expected));
    }
}

TEST(Format, BadArgumentsRaise) {
    EXPECT_THROW(Format(QStringLiteral("%d"), {}), EQuillError);
    EXPECT_THROW(Format(QStringLiteral("%d"), {QStringLiteral("x")}), EQuillError);
    EXPECT_THROW(Format(QStringLiteral("%q"), {1}), EQuillError);
    EXPECT_THROW(Format(QStringLiteral("abc %"), {1}), EQuillError);
}

TEST(MainThread, QueuedCallsRunOnTheMainThread) {
    std::atomic<bool> ran{false};
    QThread* seen = nullptr;
    std::thread worker([&] {
        EXPECT_FALSE(IsMainThread());
        QueueToMain([&] {
            seen = QThread::currentThread();
            ran = true;
        });
    });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return ran.load(); }));
    EXPECT_EQ(seen, QCoreApplication::instance()->thread());
}

TEST(MainThread, SyncCallsWaitAndRunAfterWhatWasQueued) {
    std::vector<int> order; // touched only on the main thread
    QThread* seen = nullptr;
    std::atomic<bool> returned{false};
    std::vector<int> seenByWorker;
    std::thread worker([&] {
        QueueToMain([&] { order.push_back(1); });
        SyncToMain([&] {
            seen = QThread::currentThread();
            order.push_back(2);
        });
        // The call has run when SyncToMain returns, and its effects are visible here.
        seenByWorker = order;
        returned = true;
    });
    ASSERT_TRUE(WaitFor([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(seen, QCoreApplication::instance()->thread());
    EXPECT_EQ(seenByWorker, (std::vector<int>{1, 2}));
    // On the main thread itself it runs at once.
    bool direct = false;
    SyncToMain([&] { direct = true; });
    EXPECT_TRUE(direct);
}

// A worker waiting on the main thread for an owner that goes: once the owner closes the gate
// it may wait for the worker without handling events, and a call given up on never runs.
TEST(MainThread, AClosedGateLetsAWaitingWorkerGoAndItsCallNeverRuns) {
    TMainCallGate gate;
    bool ran = false;
    std::atomic<bool> asked{false};
    bool answer = true;
    std::thread worker([&] {
        asked = true;
        answer = SyncToMain([&] { ran = true; }, gate);
    });
    while (!asked.load())
        std::this_thread::yield();
    // The call is in the queue, which this thread does not handle now: closing lets the worker
    // go, and the join returns without an event handled.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    gate.Close();
    worker.join();
    EXPECT_FALSE(answer);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran) << "the call was given up on";

    // Through a closed gate nothing runs, on a worker or on this thread.
    bool later = false;
    std::thread closed([&] { answer = SyncToMain([&] { later = true; }, gate); });
    closed.join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(SyncToMain([&] { later = true; }, gate));
    EXPECT_FALSE(later);

    // Through an open gate the call runs on this thread and the worker hears so.
    TMainCallGate open;
    std::atomic<bool> returned{false};
    QThread* seen = nullptr;
    std::thread runs([&] {
        answer = SyncToMain([&] { seen = QThread::currentThread(); }, open);
        returned = true;
    });
    ASSERT_TRUE(WaitFor([&] { return returned.load(); }));
    runs.join();
    EXPECT_TRUE(answer);
    EXPECT_EQ(seen, QCoreApplication::instance()->thread());
}
