#pragma once

#include "uNMEAConsumer.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QTimer;

enum class TChartMode { cmAbsolute, cmPercentage };

using TStatisticsUpdateEvent = std::function<void(TObject* Sender, const QString& aJSON)>;

// The "Statistics" array of a snapshot while it is built.
class TStatisticsChartData {
public:
    void AddDataPoint(const QString& aFieldName, std::int32_t aValue);
    QString ToJSON() const;

private:
    std::map<QString, std::int32_t> fStatsSnapshot;
};

// Counts the sentences per address ("$GPRMC", "!AIVDM", ...) and publishes a JSON snapshot
// of the counts on the main thread every two seconds. Create it on the main thread: its
// timer lives there.
class TNMEAConsumer_Statistics : public TNMEAConsumer {
public:
    TNMEAConsumer_Statistics();
    ~TNMEAConsumer_Statistics() override;

    const char* ClassName() const override { return "TNMEAConsumer_Statistics"; }

    void IncrementMessageType(const QString& MsgType);
    void Clear();
    void DoUpdate();
    QString AsJSON();

    TChartMode GetChartMode() const;
    void SetChartMode(TChartMode aValue);
    std::int32_t GetUpdateFrequency() const;
    // Takes effect on the main thread; the caller does not wait.
    void SetUpdateFrequency(std::int32_t aValue);
    TStatisticsUpdateEvent GetOnUpdate() const;
    void SetOnUpdate(TStatisticsUpdateEvent aValue);

protected:
    void ProcessMessage(const TNMEADataMessage& aMsg) override;
    void ClearHandlers() override;

private:
    std::unique_ptr<QTimer> fUpdateTimer;
    std::int32_t fUpdateInterval = 2000; // the timer's interval, readable from any thread
    std::mutex fStatsLock;
    std::int32_t fTotalMessages = 0;
    std::map<QString, std::int32_t> fMessageCounts;
    TChartMode fChartMode = TChartMode::cmAbsolute;
    TStatisticsUpdateEvent fOnUpdate;
};
