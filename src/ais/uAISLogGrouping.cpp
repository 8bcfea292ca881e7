#include "uAISLogGrouping.h"

#include <algorithm>
#include <utility>

TAISGroupedVisibleRow TAISGroupedVisibleRow::CreateMMSIHeader(const QString& aMMSI,
                                                              std::int32_t aMMSITotalCount, bool aExpanded) {
    TAISGroupedVisibleRow row;
    row.fKind = TAISGroupedVisibleRowKind::gvrkMMSIHeader;
    row.fMMSI = aMMSI;
    row.fMessageType = -1;
    row.fMMSITotalCount = aMMSITotalCount;
    row.fMMSIExpanded = aExpanded;
    return row;
}

TAISGroupedVisibleRow TAISGroupedVisibleRow::CreateMessageHeader(const QString& aMMSI,
                                                                 std::int32_t aMessageType,
                                                                 std::int32_t aMessageTotalCount,
                                                                 bool aExpanded) {
    TAISGroupedVisibleRow row;
    row.fKind = TAISGroupedVisibleRowKind::gvrkMessageHeader;
    row.fMMSI = aMMSI;
    row.fMessageType = aMessageType;
    row.fMessageTotalCount = aMessageTotalCount;
    row.fMessageExpanded = aExpanded;
    return row;
}

const TAISLogItemData& TAISGroupedVisibleRow::ItemData() const {
    static const TAISLogItemData cEmpty = TAISLogItemData::Empty();
    return fItemData ? *fItemData : cEmpty;
}

TAISGroupedVisibleRow TAISGroupedVisibleRow::CreateItem(const QString& aMMSI, std::int32_t aMessageType,
                                                        std::shared_ptr<const TAISLogItemData> aItemData) {
    TAISGroupedVisibleRow row;
    row.fKind = TAISGroupedVisibleRowKind::gvrkItem;
    row.fMMSI = aMMSI;
    row.fMessageType = aMessageType;
    row.fItemData = std::move(aItemData);
    return row;
}

QString TAISLogGrouping::GroupName(const TAISLogItemData& aItem) {
    const QString name = aItem.MMSI.trimmed();
    return name.isEmpty() ? QStringLiteral("(unknown MMSI)") : name;
}

QString TAISLogGrouping::MakeMessageGroupKey(const QString& aMMSI, std::int32_t aMessageType) {
    return aMMSI + u'|' + QString::number(aMessageType);
}

void TAISLogGrouping::Clear() {
    fByName.clear();
    fMMSIBuckets.clear();
}

void TAISLogGrouping::Add(std::uint64_t aSeq, const TAISLogItemData& aItem) {
    Add(aSeq, std::make_shared<const TAISLogItemData>(aItem));
}

void TAISLogGrouping::Add(std::uint64_t aSeq, std::shared_ptr<const TAISLogItemData> aEntry) {
    const TAISLogItemData& aItem = *aEntry;
    const QString name = GroupName(aItem);
    const QString key = LowerCaseAZ(name);
    TAISGroupedMMSIBucket* bucket = fByName.value(key, nullptr);
    if (!bucket) {
        fMMSIBuckets.push_back(std::make_unique<TAISGroupedMMSIBucket>(name));
        bucket = fMMSIBuckets.back().get();
        fByName.insert(key, bucket);
    }
    TAISGroupedMessageBucket* messages = nullptr;
    for (const auto& m : bucket->fMessageBuckets)
        if (m->fMessageType == aItem.MessageType) {
            messages = m.get();
            break;
        }
    if (!messages) {
        bucket->fMessageBuckets.push_back(std::make_unique<TAISGroupedMessageBucket>(aItem.MessageType));
        messages = bucket->fMessageBuckets.back().get();
    }
    messages->fLineCounts.push_back(aItem.BodyLineCount());
    messages->fItems.push_back(std::move(aEntry));
    messages->fSeqs.push_back(aSeq);
    ++bucket->fTotalCount;
}

void TAISLogGrouping::Remove(std::uint64_t aSeq, const TAISLogItemData& aItem) {
    const QString key = LowerCaseAZ(GroupName(aItem));
    TAISGroupedMMSIBucket* bucket = fByName.value(key, nullptr);
    if (!bucket)
        return;
    auto& list = bucket->fMessageBuckets;
    const auto m = std::find_if(list.begin(), list.end(), [&](const auto& b) {
        return b->fMessageType == aItem.MessageType && !b->fSeqs.empty() && b->fSeqs.front() == aSeq;
    });
    if (m == list.end())
        return;
    (*m)->fItems.pop_front();
    (*m)->fSeqs.pop_front();
    (*m)->fLineCounts.pop_front();
    --bucket->fTotalCount;
    if ((*m)->fSeqs.empty()) {
        list.erase(m);
    } else {
        // The group's first entry is now a later one: it moves behind the groups that start
        // earlier, as a grouping made afresh from the log would place it.
        auto moved = std::move(*m);
        list.erase(m);
        const auto at = std::upper_bound(list.begin(), list.end(), moved->FirstSeq(),
                                         [](std::uint64_t s, const auto& b) { return s < b->FirstSeq(); });
        list.insert(at, std::move(moved));
    }
    const auto pos = std::find_if(fMMSIBuckets.begin(), fMMSIBuckets.end(),
                                  [bucket](const auto& b) { return b.get() == bucket; });
    if (bucket->fMessageBuckets.empty()) {
        fByName.remove(key);
        fMMSIBuckets.erase(pos);
    } else {
        Reposition(static_cast<std::size_t>(pos - fMMSIBuckets.begin()));
    }
}

void TAISLogGrouping::Reposition(std::size_t aIndex) {
    auto moved = std::move(fMMSIBuckets[aIndex]);
    fMMSIBuckets.erase(fMMSIBuckets.begin() + static_cast<std::ptrdiff_t>(aIndex));
    const auto at = std::upper_bound(fMMSIBuckets.begin(), fMMSIBuckets.end(), moved->FirstSeq(),
                                     [](std::uint64_t s, const auto& b) { return s < b->FirstSeq(); });
    fMMSIBuckets.insert(at, std::move(moved));
}

bool TAISLogGrouping::IsMMSIExpanded(const QString& aMMSI) const {
    return fExpandedMMSIStates.value(aMMSI, true);
}

void TAISLogGrouping::SetMMSIExpanded(const QString& aMMSI, bool aExpanded) {
    fExpandedMMSIStates.insert(aMMSI, aExpanded);
}

bool TAISLogGrouping::IsMessageExpanded(const QString& aMMSI, std::int32_t aMessageType) const {
    return fExpandedMessageStates.value(MakeMessageGroupKey(aMMSI, aMessageType), true);
}

void TAISLogGrouping::SetMessageExpanded(const QString& aMMSI, std::int32_t aMessageType, bool aExpanded) {
    fExpandedMessageStates.insert(MakeMessageGroupKey(aMMSI, aMessageType), aExpanded);
}

void TAISLogGrouping::SetAllExpanded(bool aExpanded) {
    for (const auto& bucket : fMMSIBuckets) {
        SetMMSIExpanded(bucket->fMMSI, aExpanded);
        for (const auto& m : bucket->fMessageBuckets)
            SetMessageExpanded(bucket->fMMSI, m->fMessageType, aExpanded);
    }
}

void TAISLogGrouping::ResetExpansionState() {
    fExpandedMMSIStates.clear();
    fExpandedMessageStates.clear();
}

void TAISLogGrouping::BuildVisibleRows(std::vector<TAISGroupedVisibleRow>& aRows,
                                       std::vector<int>* aLineCounts) const {
    std::size_t total = 0;
    for (const auto& bucket : fMMSIBuckets)
        total += 1 + bucket->fMessageBuckets.size() + static_cast<std::size_t>(bucket->fTotalCount);
    aRows.clear();
    aRows.reserve(total);
    if (aLineCounts) {
        aLineCounts->clear();
        aLineCounts->reserve(total);
    }
    const auto header = [aLineCounts] {
        if (aLineCounts)
            aLineCounts->push_back(1);
    };
    for (const auto& bucket : fMMSIBuckets) {
        const bool expanded = IsMMSIExpanded(bucket->fMMSI);
        aRows.push_back(
            TAISGroupedVisibleRow::CreateMMSIHeader(bucket->fMMSI, bucket->fTotalCount, expanded));
        header();
        if (!expanded)
            continue;
        for (const auto& m : bucket->fMessageBuckets) {
            const bool open = IsMessageExpanded(bucket->fMMSI, m->fMessageType);
            aRows.push_back(TAISGroupedVisibleRow::CreateMessageHeader(
                bucket->fMMSI, m->fMessageType, static_cast<std::int32_t>(m->fItems.size()), open));
            header();
            if (!open)
                continue;
            for (std::size_t i = 0; i < m->fItems.size(); ++i) {
                aRows.push_back(
                    TAISGroupedVisibleRow::CreateItem(bucket->fMMSI, m->fMessageType, m->fItems[i]));
                if (aLineCounts)
                    aLineCounts->push_back(m->fLineCounts[i]);
            }
        }
    }
}
