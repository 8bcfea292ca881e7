/*
 * Copies parsed sentences, searches transducer measurements and keeps the latest data per source
 * and sentence type. Assign runs down the class chain, each level copying its own fields, and
 * Clone builds on it. TParsedDataList uses the same Assign to refresh an entry in place, so a
 * known source and type gets new values while its object stays the same. The list guards its
 * entries with fLock; the parsed objects themselves do no locking here.
 */
#include "uParsedData.h"

#include "uFormat.h"

// NewInstance supplies the object and Assign fills it. What Assign leaves out, prefix and talker,
// stays as NewInstance set it.
std::unique_ptr<TParsedData> TParsedData::Clone() const {
    auto copy = NewInstance();
    copy->Assign(this);
    return copy;
}

void TParsedData::RaiseInvalidSource() const {
    throw EQuillError(QStringLiteral("Invalid source type for ") + QLatin1StringView(ClassName()) +
                      QStringLiteral(".Assign"));
}

void TParsedData::Assign(const TParsedData* aSource) {
    if (aSource == nullptr)
        throw EQuillError(QStringLiteral("Invalid source type for TParsedData.Assign"));
    // Prefix and talker stay behind: copies are keyed by source and type only.
    fUTCTimestamp_Read = aSource->fUTCTimestamp_Read;
    fSourceID = aSource->fSourceID;
    fGeneration = aSource->fGeneration;
    fSentenceType = aSource->fSentenceType;
}

namespace {
// The common part of every subclass's Assign: the inherited copy, then the class test.
template <typename TSelf, typename TBase> const TSelf* AssignBase(TSelf* aSelf, const TParsedData* aSource) {
    // The qualified call runs exactly the base's version; an unqualified one could end up in the
    // caller again. The base part is copied before the class test, so after an EQuillError for a
    // wrong class the target already holds the source's common fields.
    aSelf->TBase::Assign(aSource);
    // Gives null for another class but accepts subclasses: a TParsedVDxData can take the shared
    // part of a TParsedVDxData_5, not the other way round.
    return dynamic_cast<const TSelf*>(aSource);
}
} // namespace

// Each subclass's Assign: the common part by the base's rule, the class test, then the
// class's own fields as one copy.
#define QFMX_ASSIGN_BY_COPY(Self, Base)                                                                      \
    void Self::Assign(const TParsedData* aSource) {                                                          \
        const Self* src = AssignBase<Self, Base>(this, aSource);                                             \
        if (src == nullptr)                                                                                  \
            RaiseInvalidSource();                                                                            \
        AssignOwnFields(*this, *src);                                                                        \
    }

// The second name must be the direct base, or the fields of the level between are not copied. The
// numbered VDx classes therefore name TParsedVDxData, which in turn names TParsedData.
QFMX_ASSIGN_BY_COPY(TParsedRMCData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedGGAData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedGLLData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedHDTData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedTXTData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedVTGData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_1, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_2, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_3, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_4, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_5, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_18, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_19, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedVDxData_24, TParsedVDxData)
QFMX_ASSIGN_BY_COPY(TParsedXDRData, TParsedData)
QFMX_ASSIGN_BY_COPY(TParsedMDAData, TParsedData)
#undef QFMX_ASSIGN_BY_COPY

// ---- XDR queries ----------------------------------------------------------------------

const TXDRMeasurement& TParsedXDRData::GetMeasurement(int aIndex) const {
    // Checked while still signed, since the cast below would turn -1 into a huge index.
    if (aIndex < 0 || aIndex >= Count())
        throw EParsedDataIndexError(Format(QStringLiteral("Index out of range (%d)"), {aIndex}));
    return fMeasurements[static_cast<std::size_t>(aIndex)];
}

namespace {
// An absent value matches nothing. HasValue has to come first because GetValue throws on an absent
// value.
bool SameChar(const TNullable<QChar>& a, QChar b) {
    return a.HasValue() && a.GetValue().toUpper() == b.toUpper();
}
bool SameName(const TNullable<QString>& a, const QString& b) {
    return a.HasValue() && a.GetValue().compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

// The first match in stored order wins. Without a match aMeasurement keeps its old content, which
// holds for the other TryGet methods too.
bool TParsedXDRData::TryGetByName(const QString& aName, TXDRMeasurement& aMeasurement) const {
    for (const auto& m : fMeasurements)
        if (SameName(m.Name, aName)) {
            aMeasurement = m;
            return true;
        }
    return false;
}

bool TParsedXDRData::TryGetByType(QChar aTransducerType, TXDRMeasurement& aMeasurement) const {
    for (const auto& m : fMeasurements)
        if (SameChar(m.TransducerType, aTransducerType)) {
            aMeasurement = m;
            return true;
        }
    return false;
}

bool TParsedXDRData::TryGetByTypeAndName(QChar aTransducerType, const QString& aName,
                                         TXDRMeasurement& aMeasurement) const {
    // Both conditions must hold for the same measurement, so this is not the same as combining the
    // two single searches.
    for (const auto& m : fMeasurements)
        if (SameChar(m.TransducerType, aTransducerType) && SameName(m.Name, aName)) {
            aMeasurement = m;
            return true;
        }
    return false;
}

// Returns copies in stored order, or an empty vector when nothing matches.
std::vector<TXDRMeasurement> TParsedXDRData::GetAllByType(QChar aTransducerType) const {
    std::vector<TXDRMeasurement> result;
    for (const auto& m : fMeasurements)
        if (SameChar(m.TransducerType, aTransducerType))
            result.push_back(m);
    return result;
}

// ---- the latest-data list -------------------------------------------------------------

namespace {
// The -1 stands for data that is not of a TParsedVDxData class and so has no message ID.
int MessageIDOf(const TParsedData* aData) {
    const auto* vdx = dynamic_cast<const TParsedVDxData*>(aData);
    return vdx != nullptr ? vdx->MessageID() : -1;
}
} // namespace

// Finds the entry with the same source and sentence type, which need not be the same object. The
// list keeps ownership: the pointer is valid until Clear, and a later AddOrUpdate may change what
// it points to.
TParsedData* TParsedDataList::ItemBy(const TParsedData* aParsedData) const {
    if (aParsedData == nullptr)
        return nullptr;
    std::lock_guard guard(fLock);
    const TSentenceType type = aParsedData->SentenceType();
    const bool ais = type == TSentenceType::stVDM || type == TSentenceType::stVDO;
    for (const auto& item : fItems) {
        if (item->SourceID() != aParsedData->SourceID() || item->SentenceType() != type)
            continue;
        // AIS messages of one source are also kept apart by message ID, so a message 5 does not
        // replace the message 1 stored before it.
        if (ais && MessageIDOf(item.get()) != MessageIDOf(aParsedData))
            continue;
        return item.get();
    }
    return nullptr;
}

// True only when a new entry was added; aParsedData is then empty because the list has taken the
// object. After an update the result is false and the caller still owns its object.
bool TParsedDataList::AddOrUpdate(std::unique_ptr<TParsedData>& aParsedData) {
    if (!aParsedData)
        return false;
    std::lock_guard guard(fLock);
    // ItemBy locks fLock again while it is held here, so fLock must be a mutex that one thread can
    // lock repeatedly. Holding it across search and insertion keeps two threads from adding the
    // same key twice.
    if (TParsedData* entry = ItemBy(aParsedData.get())) {
        if (entry != aParsedData.get())
            entry->Assign(aParsedData.get());
        return false;
    }
    fItems.push_back(std::move(aParsedData));
    return true;
}

bool TParsedDataList::Contains(const TParsedData* aParsedData) const {
    std::lock_guard guard(fLock);
    // Compares addresses, not contents: equal data in another object is not found, and ItemBy is
    // the search by key.
    for (const auto& item : fItems)
        if (item.get() == aParsedData)
            return true;
    return false;
}

int TParsedDataList::Count() const {
    std::lock_guard guard(fLock);
    return static_cast<int>(fItems.size());
}

void TParsedDataList::Clear() {
    std::lock_guard guard(fLock);
    // Destroys the entries, so pointers obtained from ItemBy must not be used afterwards.
    fItems.clear();
}
