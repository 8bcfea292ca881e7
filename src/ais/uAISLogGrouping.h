#pragma once

// The grouped form of the AIS log: the filtered entries by MMSI and, within an MMSI, by message
// type, with the expansion state of every group and the flat list of rows that the grouped
// log shows. Groups stand in the order in which their MMSI (and within it their type) first
// occurs among the entries they hold; entries within a group stay oldest first.
//
// Kept up to date one entry at a time: an arriving entry goes into its group through a hash
// from the MMSI, and the log's oldest entry leaves its group when the retention drops it, so
// the cost of an arrival does not grow with the length of the log.

#include "uAISLogTypes.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TAISGroupedMessageBucket {
public:
    explicit TAISGroupedMessageBucket(std::int32_t aMessageType) : fMessageType(aMessageType) {}
    std::int32_t MessageType() const { return fMessageType; }
    // Shared with the log and the visible rows: an entry is made once and never changes.
    const std::deque<std::shared_ptr<const TAISLogItemData>>& Items() const { return fItems; }
    // The log sequence number of the oldest entry held; only for a bucket with entries.
    std::uint64_t FirstSeq() const { return fSeqs.front(); }

private:
    friend class TAISLogGrouping;
    std::int32_t fMessageType;
    std::deque<std::shared_ptr<const TAISLogItemData>> fItems;
    std::deque<std::uint64_t> fSeqs; // beside fItems, one per entry
    std::deque<int> fLineCounts;     // the body lines of each entry, counted once
};

class TAISGroupedMMSIBucket {
public:
    explicit TAISGroupedMMSIBucket(const QString& aMMSI) : fMMSI(aMMSI) {}
    const QString& MMSI() const { return fMMSI; }
    const std::vector<std::unique_ptr<TAISGroupedMessageBucket>>& MessageBuckets() const {
        return fMessageBuckets;
    }
    int TotalCount() const { return fTotalCount; }
    std::uint64_t FirstSeq() const { return fMessageBuckets.front()->FirstSeq(); }

private:
    friend class TAISLogGrouping;
    QString fMMSI;
    std::vector<std::unique_ptr<TAISGroupedMessageBucket>> fMessageBuckets;
    int fTotalCount = 0;
};

class TAISGroupedVisibleRow {
public:
    static TAISGroupedVisibleRow CreateMMSIHeader(const QString& aMMSI, std::int32_t aMMSITotalCount,
                                                  bool aExpanded);
    static TAISGroupedVisibleRow CreateMessageHeader(const QString& aMMSI, std::int32_t aMessageType,
                                                     std::int32_t aMessageTotalCount, bool aExpanded);
    static TAISGroupedVisibleRow CreateItem(const QString& aMMSI, std::int32_t aMessageType,
                                            std::shared_ptr<const TAISLogItemData> aItemData);

    TAISGroupedVisibleRowKind Kind() const { return fKind; }
    const QString& MMSI() const { return fMMSI; }
    std::int32_t MessageType() const { return fMessageType; }
    // The entry of an entry row; the empty entry for a header.
    const TAISLogItemData& ItemData() const;
    std::int32_t MMSITotalCount() const { return fMMSITotalCount; }
    std::int32_t MessageTotalCount() const { return fMessageTotalCount; }
    bool MMSIExpanded() const { return fMMSIExpanded; }
    bool MessageExpanded() const { return fMessageExpanded; }

private:
    TAISGroupedVisibleRowKind fKind = TAISGroupedVisibleRowKind::gvrkItem;
    QString fMMSI;
    std::int32_t fMessageType = -1;
    std::shared_ptr<const TAISLogItemData> fItemData;
    std::int32_t fMMSITotalCount = 0;
    std::int32_t fMessageTotalCount = 0;
    bool fMMSIExpanded = false;
    bool fMessageExpanded = false;
};

class TAISLogGrouping {
public:
    // The name an entry is grouped under: its trimmed MMSI, "(unknown MMSI)" when that is empty.
    static QString GroupName(const TAISLogItemData& aItem);
    static QString MakeMessageGroupKey(const QString& aMMSI, std::int32_t aMessageType);

    // Forgets the groups; the expansion states stay.
    void Clear();
    // Adds the entry with log sequence number aSeq, which is newer than every entry held.
    void Add(std::uint64_t aSeq, std::shared_ptr<const TAISLogItemData> aItem);
    void Add(std::uint64_t aSeq, const TAISLogItemData& aItem);
    // Takes out the entry aSeq when it is the oldest of its group (as the log's oldest entry
    // always is); an entry that is not held changes nothing.
    void Remove(std::uint64_t aSeq, const TAISLogItemData& aItem);

    const std::vector<std::unique_ptr<TAISGroupedMMSIBucket>>& MMSIBuckets() const { return fMMSIBuckets; }

    bool IsMMSIExpanded(const QString& aMMSI) const;
    void SetMMSIExpanded(const QString& aMMSI, bool aExpanded);
    bool IsMessageExpanded(const QString& aMMSI, std::int32_t aMessageType) const;
    void SetMessageExpanded(const QString& aMMSI, std::int32_t aMessageType, bool aExpanded);
    // Stores the state for every present MMSI group and every present message group.
    void SetAllExpanded(bool aExpanded);
    void ResetExpansionState();

    // The rows of the grouped log, in display order, and when asked the number of body lines
    // of each (1 for a header).
    void BuildVisibleRows(std::vector<TAISGroupedVisibleRow>& aRows,
                          std::vector<int>* aLineCounts = nullptr) const;

private:
    // Moves the bucket at aIndex to where its first entry puts it.
    void Reposition(std::size_t aIndex);

    std::vector<std::unique_ptr<TAISGroupedMMSIBucket>> fMMSIBuckets; // by first entry
    QHash<QString, TAISGroupedMMSIBucket*> fByName;                   // ASCII-lower-cased name
    QHash<QString, bool> fExpandedMMSIStates;
    QHash<QString, bool> fExpandedMessageStates;
};
