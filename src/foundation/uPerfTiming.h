#pragma once

// A process-wide store of named timing samples, their aggregates per name and named counters,
// rendered as fixed-width text for the terminal ("/DIAG MARKERDRAWING SHOW", "/MAP INFO").
// Any thread: every operation holds the lock for its whole work, so a text is one snapshot.
// While timing is off, a recording costs one atomic read.

#include <QString>

#include <atomic>
#include <cstdint>

enum class TPerfOutputKind : std::uint8_t { pokAggregates, pokSamples, pokBoth };

class TPerfTiming {
public:
    TPerfTiming() = delete;

    static bool Enabled() { return FEnabled.load(std::memory_order_relaxed); }
    static void SetEnabled(bool aValue) { FEnabled.store(aValue, std::memory_order_relaxed); }
    static bool KeepSamples();
    static void SetKeepSamples(bool aValue);
    static int MaxSamples();
    static void SetMaxSamples(int aValue);

    // Empties aggregates, samples and counters; the switches stay.
    static void Clear();
    // A tick of the high-resolution clock (nanoseconds).
    static std::int64_t Now();
    static double TicksToMSec(std::int64_t aTicks);
    static QString FormatMSec(std::int64_t aTicks);
    // One sample of aName from aStartTick to aStopTick; nothing while timing is off.
    static void AddSample(const QString& aName, std::int64_t aStartTick, std::int64_t aStopTick);
    static void IncCounter(const QString& aName, std::int64_t aBy = 1);

    static QString AsText(TPerfOutputKind aKind);
    static QString CountersAsText();

private:
    static std::atomic<bool> FEnabled;
};

// Times its own lifetime as one sample of aName (when timing is on at its start).
class TPerfScope {
public:
    explicit TPerfScope(const char* aName)
        : fName(aName), fStart(TPerfTiming::Enabled() ? TPerfTiming::Now() : -1) {}
    ~TPerfScope() {
        if (fStart >= 0)
            TPerfTiming::AddSample(QString::fromLatin1(fName), fStart, TPerfTiming::Now());
    }
    TPerfScope(const TPerfScope&) = delete;
    TPerfScope& operator=(const TPerfScope&) = delete;

private:
    const char* fName;
    std::int64_t fStart;
};
