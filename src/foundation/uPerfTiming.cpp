#include "uPerfTiming.h"

#include "uFormat.h"

#include <QCollator>
#include <QMap>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <vector>

std::atomic<bool> TPerfTiming::FEnabled{false};

namespace {

struct TPerfSample {
    std::int64_t Sequence = 0;
    QString Name;
    std::int64_t StartTick = 0, StopTick = 0, ElapsedTicks = 0;
};

struct TPerfStats {
    QString Name;
    std::int64_t Count = 0, TotalTicks = 0, MinTicks = 0, MaxTicks = 0, LastTicks = 0;
};

constexpr std::int64_t cFrequency = 1'000'000'000; // ticks a second

struct TStore {
    std::mutex Lock;
    bool KeepSamples = false;
    int MaxSamples = 10000;
    std::int64_t SampleSequence = 0;
    std::int64_t SkippedSamples = 0;
    QMap<QString, TPerfStats> Stats;
    std::vector<TPerfSample> Samples;
    QMap<QString, std::int64_t> Counters;
};

TStore& Store() {
    static TStore store;
    return store;
}

QStringList SortedNames(QStringList aNames) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(aNames.begin(), aNames.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return aNames;
}

QString Rule(int aLength) {
    return QString(aLength, u'-');
}

QString AggregatesText(const TStore& aStore) {
    QString text = QStringLiteral("Aggregated performance timings\n") + Rule(30) + u'\n';
    for (const QString& name : SortedNames(aStore.Stats.keys())) {
        const TPerfStats& s = aStore.Stats[name];
        const std::int64_t avg = s.Count < 1 ? 0 : s.TotalTicks / s.Count;
        text += name + u'\n';
        text += QStringLiteral("  Count : %1\n").arg(s.Count);
        text += QStringLiteral("  Total : %1 ms\n").arg(TPerfTiming::FormatMSec(s.TotalTicks));
        text += QStringLiteral("  Avg   : %1 ms\n").arg(TPerfTiming::FormatMSec(avg));
        text += QStringLiteral("  Min   : %1 ms\n").arg(TPerfTiming::FormatMSec(s.MinTicks));
        text += QStringLiteral("  Max   : %1 ms\n").arg(TPerfTiming::FormatMSec(s.MaxTicks));
        text += QStringLiteral("  Last  : %1 ms\n").arg(TPerfTiming::FormatMSec(s.LastTicks));
        text += u'\n';
    }
    return text;
}

QString SamplesText(const TStore& aStore) {
    QString text = QStringLiteral("Individual performance samples\n") + Rule(30) + u'\n';
    text += Format(QStringLiteral("%-8s %-45s %12s"),
                   {QStringLiteral("Seq"), QStringLiteral("Name"), QStringLiteral("Elapsed ms")}) +
            u'\n';
    for (const TPerfSample& s : aStore.Samples)
        text += Format(QStringLiteral("%-8d %-45s %12s"),
                       {qlonglong(s.Sequence), s.Name, TPerfTiming::FormatMSec(s.ElapsedTicks)}) +
                u'\n';
    if (aStore.SkippedSamples > 0)
        text += QStringLiteral("\nSkipped samples because MaxSamples was reached: %1\n")
                    .arg(aStore.SkippedSamples);
    return text;
}

} // namespace

bool TPerfTiming::KeepSamples() {
    std::lock_guard lock(Store().Lock);
    return Store().KeepSamples;
}

void TPerfTiming::SetKeepSamples(bool aValue) {
    std::lock_guard lock(Store().Lock);
    Store().KeepSamples = aValue;
}

int TPerfTiming::MaxSamples() {
    std::lock_guard lock(Store().Lock);
    return Store().MaxSamples;
}

void TPerfTiming::SetMaxSamples(int aValue) {
    std::lock_guard lock(Store().Lock);
    Store().MaxSamples = aValue;
}

void TPerfTiming::Clear() {
    TStore& store = Store();
    std::lock_guard lock(store.Lock);
    store.Stats.clear();
    store.Samples.clear();
    store.Counters.clear();
    store.SampleSequence = 0;
    store.SkippedSamples = 0;
}

std::int64_t TPerfTiming::Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double TPerfTiming::TicksToMSec(std::int64_t aTicks) {
    return double(aTicks) * 1000.0 / double(cFrequency);
}

QString TPerfTiming::FormatMSec(std::int64_t aTicks) {
    return QString::number(TicksToMSec(aTicks), 'f', 3);
}

void TPerfTiming::AddSample(const QString& aName, std::int64_t aStartTick, std::int64_t aStopTick) {
    if (!Enabled())
        return;
    TStore& store = Store();
    const std::int64_t elapsed = aStopTick - aStartTick;
    std::lock_guard lock(store.Lock);
    auto it = store.Stats.find(aName);
    if (it == store.Stats.end())
        it = store.Stats.insert(aName, TPerfStats{aName, 0, 0, elapsed, elapsed, 0});
    TPerfStats& s = it.value();
    ++s.Count;
    s.TotalTicks += elapsed;
    s.MinTicks = std::min(s.MinTicks, elapsed);
    s.MaxTicks = std::max(s.MaxTicks, elapsed);
    s.LastTicks = elapsed;
    const std::int64_t sequence = ++store.SampleSequence;
    if (!store.KeepSamples)
        return;
    if (std::int64_t(store.Samples.size()) >= std::int64_t(store.MaxSamples)) {
        ++store.SkippedSamples;
        return;
    }
    store.Samples.push_back({sequence, aName, aStartTick, aStopTick, elapsed});
}

void TPerfTiming::IncCounter(const QString& aName, std::int64_t aBy) {
    if (!Enabled())
        return;
    std::lock_guard lock(Store().Lock);
    Store().Counters[aName] += aBy;
}

QString TPerfTiming::AsText(TPerfOutputKind aKind) {
    TStore& store = Store();
    std::lock_guard lock(store.Lock);
    switch (aKind) {
    case TPerfOutputKind::pokAggregates:
        return AggregatesText(store);
    case TPerfOutputKind::pokSamples:
        return SamplesText(store);
    case TPerfOutputKind::pokBoth:
        break;
    }
    return AggregatesText(store) + u'\n' + SamplesText(store);
}

QString TPerfTiming::CountersAsText() {
    TStore& store = Store();
    std::lock_guard lock(store.Lock);
    QString text = QStringLiteral("Performance counters\n") + Rule(20) + u'\n';
    text += Format(QStringLiteral("%-55s %12s"), {QStringLiteral("Name"), QStringLiteral("Count")}) + u'\n';
    for (const QString& name : SortedNames(store.Counters.keys()))
        text += Format(QStringLiteral("%-55s %12d"), {name, qlonglong(store.Counters[name])}) + u'\n';
    return text;
}
