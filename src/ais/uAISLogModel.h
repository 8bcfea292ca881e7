#pragma once

// The data side of the AIS log viewer: the log of decoded messages with its retention limit,
// the transport and type filters, the chronological and grouped lists that the window shows,
// the search over the chronological list and the count of messages per type. Main thread
// only; it has no lock of its own.
//
// The two lists are item models that the window's views draw. The chronological list changes
// one row at a time (a new entry that passes the filters is appended, an entry the retention
// drops is taken off the top), so an entry that the filters hide changes nothing on screen.
// The grouped list is kept per entry but its rows are laid out again at most a few times a
// second, and only while it is shown (see TAISGroupedListModel).

#include "uAISLogGrouping.h"
#include "uAISLogTypes.h"

#include <QAbstractListModel>
#include <QObject>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TAISLogModel;

// The chronological list: the log entries that pass the filters, oldest first.
class TAISLogVisibleListModel : public QAbstractListModel {
public:
    TAISLogVisibleListModel(const TAISLogModel& aLog, QObject* aParent);

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;

    const TAISLogItemData& Item(int aRow) const;
    int LineCount(int aRow) const;

private:
    friend class TAISLogModel;
    void Append(std::uint64_t aSeq);
    void RemoveFirst();
    void Reset(std::deque<std::uint64_t> aSeqs);

    const TAISLogModel& fLog;
    std::deque<std::uint64_t> fSeqs;
};

// The grouped list: headers and entries of the grouping in display order. Changes of the
// grouping mark it stale; while it is live (its tab shown) a stale list is laid out again
// after at most CoalesceInterval ms, otherwise when it becomes live.
class TAISGroupedListModel : public QAbstractListModel {
public:
    static constexpr int cDefaultCoalesceInterval = 250;

    TAISGroupedListModel(const TAISLogGrouping& aGrouping, QObject* aParent);

    int rowCount(const QModelIndex& aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& aIndex, int aRole) const override;

    const TAISGroupedVisibleRow& Row(int aRow) const { return fRows[static_cast<std::size_t>(aRow)]; }
    int LineCount(int aRow) const { return fLineCounts[static_cast<std::size_t>(aRow)]; }

    void SetLive(bool aLive);
    bool IsLive() const { return fLive; }
    bool IsStale() const { return fStale; }
    void SetCoalesceInterval(int aMilliseconds) { fTimer.setInterval(aMilliseconds); }
    // The grouping changed: lay out again soon (live) or when shown.
    void MarkStale();
    // Lays the rows out again now.
    void Rebuild();
    // Rebuilds now when stale and live (what the coalescing timer does when it fires).
    void FlushPending();

    // Raised after every rebuild.
    std::function<void()> OnRebuilt;

private:
    const TAISLogGrouping& fGrouping;
    std::vector<TAISGroupedVisibleRow> fRows;
    std::vector<int> fLineCounts;
    QTimer fTimer;
    bool fLive = true;
    bool fStale = false;
};

// Which entries the lists show.
struct TAISLogFilters {
    bool ShowVDM = true;
    bool ShowVDO = true;
    std::array<bool, C_TYPES.size()> Types{true, true, true, true, true, true, true, true};
    bool operator==(const TAISLogFilters&) const = default;
};

class TAISLogModel : public QObject {
public:
    explicit TAISLogModel(QObject* aParent = nullptr);
    ~TAISLogModel() override;

    // The main-thread part of an arrival: statistics, log, retention and both lists.
    void AddLogItem(const TAISLogItemData& aItem);

    // The log, oldest first, whatever the filters.
    int Count() const { return static_cast<int>(fAllItems.size()); }
    const TAISLogItemData& At(int aIndex) const { return *fAllItems[static_cast<std::size_t>(aIndex)].Data; }

    TAISLogVisibleListModel& VisibleList() { return *fVisible; }
    TAISGroupedListModel& GroupedList() { return *fGrouped; }
    const TAISLogGrouping& Grouping() const { return fGrouping; }

    // Filters and retention.
    const TAISLogFilters& Filters() const { return fFilters; }
    TAISLogRetention Retention() const { return fRetention; }
    // Applies both and shows the lists again; expansion and search state stay.
    void SetFiltersAndRetention(const TAISLogFilters& aFilters, TAISLogRetention aRetention);
    bool TransportAllowed(TAISTransportKind aKind) const;
    bool MessageTypeAllowed(std::int32_t aMessageType) const;
    bool ItemPassesFilters(const TAISLogItemData& aItem) const;
    int RetentionLimit() const; // 0 for none
    // The retention index of the window's box: 0 unlimited, 2 10,000, anything else 1000.
    static TAISLogRetention RetentionFromIndex(int aIndex);

    // Grouping and expansion.
    void ToggleGroupedRowExpansion(int aRow); // the rows change once the caller has returned
    void SetAllGroupedExpanded(bool aExpanded);

    // Search over the chronological list. The row found, or -1.
    int FindVisibleMatch(int aStartIndex, const QString& aSearchTerm) const;
    int Search(const QString& aText);
    int SearchNext(const QString& aText);
    void SearchEditChanged() { fLastSearchIndex = -1; }
    void ResetSearchState();
    const QString& SearchTerm() const { return fSearchTerm; }
    int LastSearchIndex() const { return fLastSearchIndex; }

    // Statistics since construction or the last Clear, whatever the filters and retention.
    int TotalMessageCount() const { return fTotalMessageCount; }
    const std::map<std::int32_t, std::int32_t>& MessageTypeCounts() const { return fMessageTypeCounts; }

    // Empties the log, the lists, the statistics, the search and the expansion states; the
    // filters and the retention stay.
    void Clear();

    // Raised around the work of an arrival, and after the statistics changed.
    std::function<void()> OnBeforeArrival;
    std::function<void()> OnAfterArrival;
    std::function<void()> OnStatisticsChanged;

private:
    friend class TAISLogVisibleListModel;
    struct TLogSlot {
        std::uint64_t Seq;
        int LineCount;
        std::shared_ptr<const TAISLogItemData> Data; // shared with the grouping
    };
    const TLogSlot& Slot(std::uint64_t aSeq) const {
        return fAllItems[static_cast<std::size_t>(aSeq - fAllItems.front().Seq)];
    }

    void InitializeStatistics();
    void RegisterStatisticsItem(const TAISLogItemData& aItem);
    bool ApplyRetentionAndReturnChanged();
    void RebuildVisibleList();
    void RebuildGroupedAggregation();

    std::deque<TLogSlot> fAllItems;
    std::uint64_t fNextSeq = 1;
    TAISLogGrouping fGrouping;
    TAISLogVisibleListModel* fVisible; // children of this object
    TAISGroupedListModel* fGrouped;
    TAISLogFilters fFilters;
    TAISLogRetention fRetention = TAISLogRetention::alr1000;
    QString fSearchTerm;
    int fLastSearchIndex = -1;
    int fTotalMessageCount = 0;
    std::map<std::int32_t, std::int32_t> fMessageTypeCounts;
};
