#pragma once

// Politeness towards tile servers, shared by every map of the process: at most a few
// requests in flight per host, and after failures a pause for that host that grows with each
// failure in a row (a few quick retries after a second, then doubling, at most a minute, or
// longer when the server asks for it with Retry-After). A success ends the pause.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

class THostGate {
public:
    static constexpr int cDefaultLimit = 4;

    static THostGate& Instance();

    using TTicket = std::chrono::steady_clock::time_point; // when the request was let through

    // Waits until aHost may take one more request; false when aStop was set meanwhile.
    bool Acquire(const QString& aHost, const std::atomic<bool>& aStop, TTicket& aTicket);
    // Ends a request. aServerFailed: the server or the line failed (not a missing tile);
    // aRetryAfter: the pause the server asked for, zero when none. Requests that were already
    // under way when the host last failed do not lengthen the pause again: a burst of
    // parallel failures counts once.
    void Release(const QString& aHost, const TTicket& aTicket, bool aServerFailed,
                 std::chrono::milliseconds aRetryAfter = {});

    void SetLimit(int aLimit);
    int Limit() const;
    // The pause the next failure of a host with aFailures failures in a row starts.
    static std::chrono::milliseconds BackOff(int aFailures);

private:
    struct THost {
        int InFlight = 0;
        int Failures = 0;
        std::chrono::steady_clock::time_point PausedUntil{};
        std::chrono::steady_clock::time_point LastFailure{};
    };
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::map<QString, THost> fHosts;
    int fLimit = cDefaultLimit;
};
