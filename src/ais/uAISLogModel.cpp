/*
 * Stores each arrival as a numbered slot in one log and feeds two list models from it. The
 * chronological model keeps only sequence numbers and looks its rows up in the log, so a row can
 * be read only while its slot is there; the grouped model has the grouping fill its rows anew on
 * each rebuild. An arrival goes through statistics, log, retention and filters in that order. A
 * change of filters or retention replays the whole log into both lists.
 */
#include "uAISLogModel.h"

#include "uGuardedCall.h"

#include <QMetaObject>

#include <utility>

// ---- TAISLogVisibleListModel ----

TAISLogVisibleListModel::TAISLogVisibleListModel(const TAISLogModel& aLog, QObject* aParent)
    : QAbstractListModel(aParent), fLog(aLog) {}

// A valid parent is a row of this flat list and has no children, so only the root reports a count.
int TAISLogVisibleListModel::rowCount(const QModelIndex& aParent) const {
    return aParent.isValid() ? 0 : static_cast<int>(fSeqs.size());
}

QVariant TAISLogVisibleListModel::data(const QModelIndex& aIndex, int aRole) const {
    if (!aIndex.isValid() || aIndex.row() >= rowCount())
        return {};
    if (aRole == Qt::DisplayRole)
        return Item(aIndex.row()).HeaderText;
    return {};
}

// aRow must be below rowCount(), as nothing here checks it. Slot subtracts the sequence number of
// the oldest slot to get an index: with 501 at the front of the log, entry 503 is at index 2.
const TAISLogItemData& TAISLogVisibleListModel::Item(int aRow) const {
    return *fLog.Slot(fSeqs[static_cast<std::size_t>(aRow)]).Data;
}

int TAISLogVisibleListModel::LineCount(int aRow) const {
    return fLog.Slot(fSeqs[static_cast<std::size_t>(aRow)]).LineCount;
}

// The slot of aSeq has to be in the log already, because a view may read the new row as soon as
// endInsertRows() announces it.
void TAISLogVisibleListModel::Append(std::uint64_t aSeq) {
    const int row = static_cast<int>(fSeqs.size());
    beginInsertRows(QModelIndex(), row, row);
    fSeqs.push_back(aSeq);
    endInsertRows();
}

// Needs at least one row, and the log must still hold its slot: a view may read row 0 while
// beginRemoveRows() announces the removal.
void TAISLogVisibleListModel::RemoveFirst() {
    beginRemoveRows(QModelIndex(), 0, 0);
    fSeqs.pop_front();
    endRemoveRows();
}

void TAISLogVisibleListModel::Reset(std::deque<std::uint64_t> aSeqs) {
    beginResetModel();
    fSeqs = std::move(aSeqs);
    endResetModel();
}

// ---- TAISGroupedListModel ----

TAISGroupedListModel::TAISGroupedListModel(const TAISLogGrouping& aGrouping, QObject* aParent)
    : QAbstractListModel(aParent), fGrouping(aGrouping) {
    fTimer.setSingleShot(true);
    fTimer.setInterval(cDefaultCoalesceInterval);
    QObject::connect(&fTimer, &QTimer::timeout, this, [this] { FlushPending(); });
}

int TAISGroupedListModel::rowCount(const QModelIndex& aParent) const {
    return aParent.isValid() ? 0 : static_cast<int>(fRows.size());
}

QVariant TAISGroupedListModel::data(const QModelIndex& aIndex, int aRole) const {
    if (!aIndex.isValid() || aIndex.row() >= rowCount())
        return {};
    const TAISGroupedVisibleRow& row = Row(aIndex.row());
    if (aRole == Qt::DisplayRole)
        return row.Kind() == TAISGroupedVisibleRowKind::gvrkItem ? row.ItemData().HeaderText : row.MMSI();
    return {};
}

void TAISGroupedListModel::SetLive(bool aLive) {
    fLive = aLive;
    if (fLive && fStale)
        Rebuild();
}

// A running timer is left alone, so steady traffic cannot keep pushing the rebuild back: at the
// default interval, marks at 0, 100 and 200 ms give one rebuild at about 250 ms. While the list is
// hidden only the flag is set, and SetLive picks it up.
void TAISGroupedListModel::MarkStale() {
    fStale = true;
    if (fLive && !fTimer.isActive())
        fTimer.start();
}

// Both flags are tested again because the list may have been hidden or rebuilt since the call was
// scheduled. A hidden list stays stale.
void TAISGroupedListModel::FlushPending() {
    if (fStale && fLive)
        Rebuild();
}

void TAISGroupedListModel::Rebuild() {
    // This rebuild covers whatever the pending timer was waiting for.
    fTimer.stop();
    // Cleared before the work, so that a MarkStale raised from OnRebuilt is kept for the next
    // round.
    fStale = false;
    beginResetModel();
    // Rows and line counts are filled by the same call, since Row and LineCount use one index for
    // both vectors.
    fGrouping.BuildVisibleRows(fRows, &fLineCounts);
    endResetModel();
    if (OnRebuilt)
        OnRebuilt();
}

// ---- TAISLogModel ----

TAISLogModel::TAISLogModel(QObject* aParent)
    : QObject(aParent), fVisible(new TAISLogVisibleListModel(*this, this)),
      fGrouped(new TAISGroupedListModel(fGrouping, this)) {
    InitializeStatistics();
}

TAISLogModel::~TAISLogModel() = default;

void TAISLogModel::InitializeStatistics() {
    fTotalMessageCount = 0;
    fMessageTypeCounts.clear();
    // Each recorded type gets a zero entry, so the map lists all of them before any message
    // arrives and RegisterStatisticsItem can tell a recorded type by its presence.
    for (const std::int32_t type : C_TYPES)
        fMessageTypeCounts[type] = 0;
}

void TAISLogModel::RegisterStatisticsItem(const TAISLogItemData& aItem) {
    ++fTotalMessageCount;
    // A type without an entry raises the total only, so the total can exceed the sum of the counts
    // per type.
    const auto it = fMessageTypeCounts.find(aItem.MessageType);
    if (it != fMessageTypeCounts.end())
        ++it->second;
}

void TAISLogModel::AddLogItem(const TAISLogItemData& aItem) {
    if (OnBeforeArrival)
        OnBeforeArrival();
    RegisterStatisticsItem(aItem);
    if (OnStatisticsChanged)
        OnStatisticsChanged();

    // Numbers rise by one per entry and entries leave only from the front or all at once, so the
    // log has no gaps. Slot relies on this; skipping a number or erasing from the middle would
    // make it return the wrong entry.
    const std::uint64_t seq = fNextSeq++;
    auto entry = std::make_shared<const TAISLogItemData>(aItem);
    // Must come before fVisible->Append, whose row is looked up in the log. The slot takes its own
    // reference to the entry, which leaves the local one free to be moved into the grouping.
    fAllItems.push_back(TLogSlot{seq, entry->BodyLineCount(), entry});
    // Runs before the new entry joins the lists. The smallest limit is 1000, so the entry just
    // added is not the one dropped.
    ApplyRetentionAndReturnChanged();
    if (ItemPassesFilters(aItem)) {
        fVisible->Append(seq);
        fGrouping.Add(seq, std::move(entry));
        fGrouped->MarkStale();
    }
    if (OnAfterArrival)
        OnAfterArrival();
}

bool TAISLogModel::TransportAllowed(TAISTransportKind aKind) const {
    switch (aKind) {
    case TAISTransportKind::atkVDM:
        return fFilters.ShowVDM;
    case TAISTransportKind::atkVDO:
        return fFilters.ShowVDO;
    }
    return true;
}

// A type outside C_TYPES has index -1 and is hidden whatever the filters say; type 18 is tested at
// Types[5].
bool TAISLogModel::MessageTypeAllowed(std::int32_t aMessageType) const {
    const int index = AISLogTypeIndex(aMessageType);
    return index >= 0 && fFilters.Types[static_cast<std::size_t>(index)];
}

bool TAISLogModel::ItemPassesFilters(const TAISLogItemData& aItem) const {
    return TransportAllowed(aItem.TransportKind) && MessageTypeAllowed(aItem.MessageType);
}

int TAISLogModel::RetentionLimit() const {
    switch (fRetention) {
    case TAISLogRetention::alrUnlimited:
        return 0;
    case TAISLogRetention::alr10000:
        return 10000;
    default:
        return 1000;
    }
}

TAISLogRetention TAISLogModel::RetentionFromIndex(int aIndex) {
    if (aIndex == 0)
        return TAISLogRetention::alrUnlimited;
    if (aIndex == 2)
        return TAISLogRetention::alr10000;
    return TAISLogRetention::alr1000;
}

bool TAISLogModel::ApplyRetentionAndReturnChanged() {
    const int limit = RetentionLimit();
    if (limit <= 0)
        return false;
    bool changed = false;
    // An arrival over the limit drops one entry, but a lower limit can drop many: going from 10000
    // full slots to 1000 takes 9000 passes.
    while (static_cast<int>(fAllItems.size()) > limit) {
        const TLogSlot& oldest = fAllItems.front();
        // The lists hold exactly the entries that pass the filters, in log order, so the
        // oldest entry is the first row of the chronological list when it is shown at all.
        if (fVisible->rowCount() > 0 && fVisible->fSeqs.front() == oldest.Seq) {
            // Both lists let go of the entry before pop_front(), because oldest refers into the
            // log and would dangle afterwards.
            fVisible->RemoveFirst();
            fGrouping.Remove(oldest.Seq, *oldest.Data);
            fGrouped->MarkStale();
        }
        fAllItems.pop_front();
        changed = true;
    }
    return changed;
}

void TAISLogModel::RebuildVisibleList() {
    std::deque<std::uint64_t> seqs;
    for (const TLogSlot& slot : fAllItems)
        if (ItemPassesFilters(*slot.Data))
            seqs.push_back(slot.Seq);
    // The list is built aside and swapped in under one model reset, so views never see it half
    // filled.
    fVisible->Reset(std::move(seqs));
}

// Shares the entries of the log instead of copying them. Only the aggregation is renewed here; the
// rows on screen follow when the grouped model next rebuilds.
void TAISLogModel::RebuildGroupedAggregation() {
    fGrouping.Clear();
    for (const TLogSlot& slot : fAllItems)
        if (ItemPassesFilters(*slot.Data))
            fGrouping.Add(slot.Seq, slot.Data);
    fGrouped->MarkStale();
}

void TAISLogModel::SetFiltersAndRetention(const TAISLogFilters& aFilters, TAISLogRetention aRetention) {
    fFilters = aFilters;
    fRetention = aRetention;
    // Comes before the two rebuilds: the lists still match the old filters, which the front-row
    // test in the retention needs, and the rebuilds then have fewer slots to scan.
    ApplyRetentionAndReturnChanged();
    RebuildVisibleList();
    RebuildGroupedAggregation();
    // Shows the new choice at once instead of after the coalescing interval. A hidden list keeps
    // its stale mark until SetLive.
    if (fGrouped->IsLive())
        fGrouped->Rebuild();
}

void TAISLogModel::ToggleGroupedRowExpansion(int aRow) {
    if (aRow < 0 || aRow >= fGrouped->rowCount())
        return;
    const TAISGroupedVisibleRow& row = fGrouped->Row(aRow);
    switch (row.Kind()) {
    case TAISGroupedVisibleRowKind::gvrkMMSIHeader:
        fGrouping.SetMMSIExpanded(row.MMSI(), !fGrouping.IsMMSIExpanded(row.MMSI()));
        break;
    case TAISGroupedVisibleRowKind::gvrkMessageHeader:
        fGrouping.SetMessageExpanded(row.MMSI(), row.MessageType(),
                                     !fGrouping.IsMessageExpanded(row.MMSI(), row.MessageType()));
        break;
    case TAISGroupedVisibleRowKind::gvrkItem:
        return;
    }
    // The click that asked for this is still being handled by the view over these rows: the
    // rows are replaced once it has returned.
    fGrouped->MarkStale();
    // Gets the new rows on screen at the next turn of the event loop, without waiting for the
    // timer that MarkStale started; the rebuild stops that timer. With the model as context, Qt
    // drops the call if the model is destroyed first.
    QMetaObject::invokeMethod(
        fGrouped,
        [grouped = fGrouped] {
            RunLogged("TAISLogModel.ToggleGroupedRowExpansion", [&] { grouped->FlushPending(); });
        },
        Qt::QueuedConnection);
}

// Unlike the toggle, this replaces the rows before it returns, even while the list is hidden.
void TAISLogModel::SetAllGroupedExpanded(bool aExpanded) {
    fGrouping.SetAllExpanded(aExpanded);
    fGrouped->Rebuild();
}

int TAISLogModel::FindVisibleMatch(int aStartIndex, const QString& aSearchTerm) const {
    // SearchText is stored with A to Z in lower case, so the term is folded by the same function;
    // a locale-aware conversion could produce letters that never match.
    const QString needle = LowerCaseAZ(aSearchTerm.trimmed());
    if (needle.isEmpty())
        return -1;
    const int start = aStartIndex < 0 ? 0 : aStartIndex;
    const int count = fVisible->rowCount();
    // Runs to the end without wrapping round. A start at or past the row count gives -1.
    for (int i = start; i < count; ++i)
        if (fVisible->Item(i).SearchText.contains(needle))
            return i;
    return -1;
}

int TAISLogModel::Search(const QString& aText) {
    fSearchTerm = aText.trimmed();
    fLastSearchIndex = -1;
    if (fSearchTerm.isEmpty())
        return -1;
    const int found = FindVisibleMatch(0, fSearchTerm);
    if (found >= 0)
        fLastSearchIndex = found;
    return found;
}

int TAISLogModel::SearchNext(const QString& aText) {
    fSearchTerm = aText.trimmed();
    if (fSearchTerm.isEmpty())
        return -1;
    // Starts one row below the last hit: after row 4 it looks from row 5, and after a reset (-1)
    // from row 0. A miss leaves the index alone, so the next call covers the same rows again,
    // including entries added since.
    const int found = FindVisibleMatch(fLastSearchIndex + 1, fSearchTerm);
    if (found >= 0)
        fLastSearchIndex = found;
    return found;
}

void TAISLogModel::ResetSearchState() {
    fSearchTerm.clear();
    fLastSearchIndex = -1;
}

// fNextSeq is not reset, so numbering goes on from where it was; Slot copes because it counts from
// whichever entry is at the front.
void TAISLogModel::Clear() {
    fAllItems.clear();
    fGrouping.Clear();
    fGrouping.ResetExpansionState();
    InitializeStatistics();
    if (OnStatisticsChanged)
        OnStatisticsChanged();
    ResetSearchState();
    fVisible->Reset({});
    fGrouped->Rebuild();
}
