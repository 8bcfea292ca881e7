/*
 * Counts sentences by first field on the consumer's thread and turns the counts into JSON
 * snapshots for the fOnUpdate handler on the main thread. The timer, running from construction on,
 * and Clear both go through DoUpdate, which builds the snapshot with AsJSON and delivers it.
 * fStatsLock guards the counts, the consumer's own lock the settings and the handler. Where both
 * are needed, fStatsLock is taken first; the opposite order could deadlock.
 */
#include "uNMEAConsumer_Statistics.h"

#include "uMainThread.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {
// Holds the consumer's lock for a scope; the cast lets const getters use it. The lock is not
// recursive, so guarded code must not call another getter that takes it.
struct TConsumerGuard {
    explicit TConsumerGuard(const TNMEAConsumer& aConsumer)
        : fConsumer(const_cast<TNMEAConsumer&>(aConsumer)) {
        fConsumer.Lock();
    }
    ~TConsumerGuard() { fConsumer.UnLock(); }
    TNMEAConsumer& fConsumer;
};

using json = nlohmann::ordered_json;
} // namespace

void TStatisticsChartData::AddDataPoint(const QString& aFieldName, std::int32_t aValue) {
    // A repeated name overwrites the earlier value; it does not add to it.
    fStatsSnapshot[aFieldName] = aValue;
}

QString TStatisticsChartData::ToJSON() const {
    json array = json::array();
    // The map is sorted, so the entries come in order of field name, for example
    // [{"field":"$GPRMC","value":3}]. An empty map gives [].
    for (const auto& [name, value] : fStatsSnapshot)
        array.push_back(json{{"field", name.toStdString()}, {"value", value}});
    // Non-ASCII characters as \u escapes, as the chart reads them.
    return QString::fromStdString(array.dump(-1, ' ', true, json::error_handler_t::replace));
}

TNMEAConsumer_Statistics::TNMEAConsumer_Statistics() : fUpdateTimer(std::make_unique<QTimer>()) {
    fDisplayName = QStringLiteral("Statistics");
    fUpdateTimer->setInterval(fUpdateInterval);
    QObject::connect(fUpdateTimer.get(), &QTimer::timeout, [this] { DoUpdate(); });
    fUpdateTimer->start();
}

// Stop comes first, while the counts and fStatsLock that the thread uses still exist, and from
// here it still reaches this class's ClearHandlers. Destroy the object on the main thread, since a
// QTimer cannot be stopped from another one.
TNMEAConsumer_Statistics::~TNMEAConsumer_Statistics() {
    Stop();
    fUpdateTimer->stop();
    fUpdateTimer.reset();
}

void TNMEAConsumer_Statistics::ProcessMessage(const TNMEADataMessage& aMsg) {
    TNMEAConsumer::ProcessMessage(aMsg);
    const QStringList tokens = GetTokens(aMsg.Sentence);
    // Only an empty sentence has no tokens. One that starts with a separator is counted under an
    // empty name.
    if (tokens.isEmpty()) {
        QueueLog(QStringLiteral("TNMEAConsumer_Statistics.ProcessMessage - empty/malformed sentence."),
                 TEngineLogLevel::llNormal);
        return;
    }
    std::lock_guard lock(fStatsLock);
    ++fTotalMessages;
    IncrementMessageType(tokens.first());
}

// Takes no lock itself: the caller holds fStatsLock, as ProcessMessage does, so that AsJSON sees
// the total and the count change together.
void TNMEAConsumer_Statistics::IncrementMessageType(const QString& MsgType) {
    ++fMessageCounts[MsgType];
}

void TNMEAConsumer_Statistics::Clear() {
    {
        // Released before DoUpdate, because AsJSON takes the same lock. The base class's processed
        // and failed counters are not reset.
        std::lock_guard lock(fStatsLock);
        fMessageCounts.clear();
        fTotalMessages = 0;
    }
    DoUpdate();
}

QString TNMEAConsumer_Statistics::AsJSON() {
    TStatisticsChartData chart;
    json object = json::object();
    std::lock_guard lock(fStatsLock);
    // Held as a double, so that count / total below is not an integer division.
    const double total = fTotalMessages;
    object["MessagesProcessed"] = MessagesProcessed();
    object["MessagesFailed"] = MessagesFailed();
    for (const auto& [address, count] : fMessageCounts) {
        // In percentage mode 1 of 8 is 12.5 and becomes 12, while 3 of 8 is 37.5 and becomes 38.
        // Rounded shares need not add up to 100: three equal ones give 33 each.
        if (GetChartMode() == TChartMode::cmAbsolute)
            chart.AddDataPoint(address, count);
        else if (total > 0)
            // Halves go to the even neighbour: the default rounding mode.
            chart.AddDataPoint(address, static_cast<std::int32_t>(std::nearbyint(count / total * 100.0)));
        else
            chart.AddDataPoint(address, 0);
    }
    // Parsed back from text, so the array is nested as JSON and not as a quoted string.
    object["Statistics"] = json::parse(chart.ToJSON().toStdString());
    return QString::fromStdString(object.dump(-1, ' ', true, json::error_handler_t::replace));
}

void TNMEAConsumer_Statistics::DoUpdate() {
    if (!GetOnUpdate())
        return;
    const QString snapshot = AsJSON();
    auto deliver = [this, snapshot] {
        // Read again at delivery: a handler cleared since the snapshot was queued gets nothing.
        const TStatisticsUpdateEvent handler = GetOnUpdate();
        if (!handler)
            return;
        try {
            handler(this, snapshot);
        } catch (const std::exception& e) {
            QueueLog(QStringLiteral("Error: %1.DoUpdate - %2")
                         .arg(QStringLiteral("TNMEAConsumer_Statistics"), QString::fromUtf8(e.what())),
                     TEngineLogLevel::llNormal);
        }
    };
    // On the main thread the handler has run before DoUpdate returns; from another thread the call
    // is queued.
    if (IsMainThread())
        deliver();
    else
        QueueCall(deliver);
}

TChartMode TNMEAConsumer_Statistics::GetChartMode() const {
    TConsumerGuard guard(*this);
    return fChartMode;
}

void TNMEAConsumer_Statistics::SetChartMode(TChartMode aValue) {
    TConsumerGuard guard(*this);
    fChartMode = aValue;
}

std::int32_t TNMEAConsumer_Statistics::GetUpdateFrequency() const {
    TConsumerGuard guard(*this);
    return fUpdateInterval;
}

void TNMEAConsumer_Statistics::SetUpdateFrequency(std::int32_t aValue) {
    // The timer may only be touched on its own thread. Until this call has run, GetUpdateFrequency
    // still returns the old value.
    QueueCall([this, aValue] {
        if (!fUpdateTimer)
            return;
        // A stopped timer stays stopped and only takes the new interval in milliseconds; a running
        // one starts a full new interval.
        const bool active = fUpdateTimer->isActive();
        if (active)
            fUpdateTimer->stop();
        fUpdateTimer->setInterval(aValue);
        {
            TConsumerGuard guard(*this);
            fUpdateInterval = aValue;
        }
        if (active)
            fUpdateTimer->start();
    });
}

TStatisticsUpdateEvent TNMEAConsumer_Statistics::GetOnUpdate() const {
    TConsumerGuard guard(*this);
    return fOnUpdate;
}

void TNMEAConsumer_Statistics::SetOnUpdate(TStatisticsUpdateEvent aValue) {
    TConsumerGuard guard(*this);
    fOnUpdate = std::move(aValue);
}

void TNMEAConsumer_Statistics::ClearHandlers() {
    TNMEAConsumer::ClearHandlers();
    SetOnUpdate({});
}
