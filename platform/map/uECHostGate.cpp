/*
 * Keeps one record per host under a single mutex and makes callers wait until that host may take
 * another request. Acquire counts a request in and fills the ticket with its start time; Release
 * needs that ticket back to count it out and to set or clear the pause. Each Acquire that returned
 * true therefore needs one Release, or its slot stays taken, while a false return took none.
 */
#include "uECHostGate.h"

#include <algorithm>

THostGate& THostGate::Instance() {
    static THostGate gate;
    return gate;
}

std::chrono::milliseconds THostGate::BackOff(int aFailures) {
    using namespace std::chrono_literals;
    if (aFailures <= 3)
        return 1000ms;
    // Four failures give 2 s and eight give 32 s; nine give 64 s, cut to 60 s.
    const int doublings = std::min(aFailures - 3, 6);
    return std::min<std::chrono::milliseconds>(1000ms * (1 << doublings), 60000ms);
}

bool THostGate::Acquire(const QString& aHost, const std::atomic<bool>& aStop, TTicket& aTicket) {
    std::unique_lock lock(fLock);
    for (;;) {
        if (aStop.load())
            return false;
        THost& host = fHosts[aHost];
        const auto now = std::chrono::steady_clock::now();
        if (host.InFlight < fLimit && now >= host.PausedUntil) {
            ++host.InFlight;
            aTicket = now;
            return true;
        }
        // Short slices: a stop request has no way to wake this wait.
        auto until = now + std::chrono::milliseconds(50);
        // With a slot free, the end of the pause is what counts, so a pause ending in 20 ms
        // shortens the slice to that.
        if (host.InFlight < fLimit && host.PausedUntil < until)
            until = host.PausedUntil;
        fChanged.wait_until(lock, until);
    }
}

void THostGate::Release(const QString& aHost, const TTicket& aTicket, bool aServerFailed,
                        std::chrono::milliseconds aRetryAfter) {
    {
        std::lock_guard lock(fLock);
        THost& host = fHosts[aHost];
        host.InFlight = std::max(0, host.InFlight - 1);
        if (aServerFailed) {
            // A ticket older than LastFailure belongs to a request already running then: four
            // parallel failures leave the count at 1.
            if (aTicket >= host.LastFailure || host.Failures == 0)
                ++host.Failures;
            host.LastFailure = std::chrono::steady_clock::now();
            const auto pause =
                std::max(BackOff(host.Failures),
                         std::min<std::chrono::milliseconds>(aRetryAfter, std::chrono::minutes(10)));
            host.PausedUntil = std::chrono::steady_clock::now() + pause;
        } else {
            host.Failures = 0;
            host.PausedUntil = {};
        }
    }
    fChanged.notify_all();
}

void THostGate::SetLimit(int aLimit) {
    {
        std::lock_guard lock(fLock);
        fLimit = std::max(1, aLimit);
    }
    fChanged.notify_all();
}

int THostGate::Limit() const {
    std::lock_guard lock(fLock);
    return fLimit;
}
