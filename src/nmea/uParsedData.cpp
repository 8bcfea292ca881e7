#include "uParsedData.h"

#include "uFormat.h"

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
    aSelf->TBase::Assign(aSource);
    return dynamic_cast<const TSelf*>(aSource);
}
} // namespace

#define QFMX_ASSIGN_PREAMBLE(Self, Base)                                                                     \
    const Self* src = AssignBase<Self, Base>(this, aSource);                                                 \
    if (src == nullptr)                                                                                      \
        RaiseInvalidSource();

void TParsedRMCData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedRMCData, TParsedData)
    FTimestamp = src->FTimestamp;
    FStatus = src->FStatus;
    FLatitude = src->FLatitude;
    FLongitude = src->FLongitude;
    fSoG = src->fSoG;
    fCoG = src->fCoG;
    FDatestamp = src->FDatestamp;
    fMagVarEW = src->fMagVarEW;
    fMagVar = src->fMagVar;
    FPosMode = src->FPosMode;
    FNavigationStatus = src->FNavigationStatus;
}

void TParsedGGAData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedGGAData, TParsedData)
    FTimestamp = src->FTimestamp;
    FLatitude = src->FLatitude;
    FLongitude = src->FLongitude;
    FFixQuality = src->FFixQuality;
    FSatellitesInUse = src->FSatellitesInUse;
    FHDOP = src->FHDOP;
    fElevation = src->fElevation;
    fElevationUnit = src->fElevationUnit;
    fSeparationUnit = src->fSeparationUnit;
    fSeparation = src->fSeparation;
    FDGPSAge = src->FDGPSAge;
    FDGPSStationID = src->FDGPSStationID;
}

void TParsedGLLData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedGLLData, TParsedData)
    FTimestamp = src->FTimestamp;
    FLatitude = src->FLatitude;
    FLongitude = src->FLongitude;
    fStatus = src->fStatus;
    fPosMode = src->fPosMode;
}

void TParsedHDTData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedHDTData, TParsedData)
    fHeading = src->fHeading;
    fTrue = src->fTrue;
}

void TParsedTXTData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedTXTData, TParsedData)
    fMessageID = src->fMessageID;
    fTotalFragments = src->fTotalFragments;
    fText = src->fText;
    fMessageType = src->fMessageType;
}

void TParsedVTGData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedVTGData, TParsedData)
    fCoG_True = src->fCoG_True;
    fCoG_TrueUnit = src->fCoG_TrueUnit;
    fCoG_Mag = src->fCoG_Mag;
    fCoG_MagUnit = src->fCoG_MagUnit;
    fSoG_Knots = src->fSoG_Knots;
    fSoG_KnotsUnit = src->fSoG_KnotsUnit;
    fSoG_Kph = src->fSoG_Kph;
    fSoG_KphUnit = src->fSoG_KphUnit;
    FFAAIndicator = src->FFAAIndicator;
}

void TParsedVDxData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedVDxData, TParsedData)
    fMessageID = src->fMessageID;
}

#define QFMX_VDX_ASSIGN(Number)                                                                              \
    void TParsedVDxData_##Number::Assign(const TParsedData* aSource) {                                       \
        QFMX_ASSIGN_PREAMBLE(TParsedVDxData_##Number, TParsedVDxData)                                        \
        fMsg = src->fMsg;                                                                                    \
    }
QFMX_VDX_ASSIGN(1)
QFMX_VDX_ASSIGN(2)
QFMX_VDX_ASSIGN(3)
QFMX_VDX_ASSIGN(4)
QFMX_VDX_ASSIGN(5)
QFMX_VDX_ASSIGN(18)
QFMX_VDX_ASSIGN(19)
QFMX_VDX_ASSIGN(24)
#undef QFMX_VDX_ASSIGN

void TParsedXDRData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedXDRData, TParsedData)
    fMeasurements = src->fMeasurements; // a copy of its own
}

void TParsedMDAData::Assign(const TParsedData* aSource) {
    QFMX_ASSIGN_PREAMBLE(TParsedMDAData, TParsedData)
    FBaroPressure_InHg = src->FBaroPressure_InHg;
    FBaroPressure_Bar = src->FBaroPressure_Bar;
    FAirTemp_C = src->FAirTemp_C;
    FWaterTemp_C = src->FWaterTemp_C;
    FRelativeHumidity = src->FRelativeHumidity;
    FAbsoluteHumidity = src->FAbsoluteHumidity;
    FDewPoint_C = src->FDewPoint_C;
    FWindDir_True = src->FWindDir_True;
    FWindDir_Mag = src->FWindDir_Mag;
    FWindSpeed_Knots = src->FWindSpeed_Knots;
    FWindSpeed_Mps = src->FWindSpeed_Mps;
}
#undef QFMX_ASSIGN_PREAMBLE

// ---- XDR queries ----------------------------------------------------------------------

const TXDRMeasurement& TParsedXDRData::GetMeasurement(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EParsedDataIndexError(Format(QStringLiteral("Index out of range (%d)"), {Index}));
    return fMeasurements[static_cast<std::size_t>(Index)];
}

namespace {
bool SameChar(const TNullable<QChar>& a, QChar b) {
    return a.HasValue() && a.GetValue().toUpper() == b.toUpper();
}
bool SameName(const TNullable<QString>& a, const QString& b) {
    return a.HasValue() && a.GetValue().compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

bool TParsedXDRData::TryGetByName(const QString& AName, TXDRMeasurement& AMeasurement) const {
    for (const auto& m : fMeasurements)
        if (SameName(m.Name, AName)) {
            AMeasurement = m;
            return true;
        }
    return false;
}

bool TParsedXDRData::TryGetByType(QChar ATransducerType, TXDRMeasurement& AMeasurement) const {
    for (const auto& m : fMeasurements)
        if (SameChar(m.TransducerType, ATransducerType)) {
            AMeasurement = m;
            return true;
        }
    return false;
}

bool TParsedXDRData::TryGetByTypeAndName(QChar ATransducerType, const QString& AName,
                                         TXDRMeasurement& AMeasurement) const {
    for (const auto& m : fMeasurements)
        if (SameChar(m.TransducerType, ATransducerType) && SameName(m.Name, AName)) {
            AMeasurement = m;
            return true;
        }
    return false;
}

std::vector<TXDRMeasurement> TParsedXDRData::GetAllByType(QChar ATransducerType) const {
    std::vector<TXDRMeasurement> result;
    for (const auto& m : fMeasurements)
        if (SameChar(m.TransducerType, ATransducerType))
            result.push_back(m);
    return result;
}

// ---- the latest-data list -------------------------------------------------------------

namespace {
int MessageIDOf(const TParsedData* aData) {
    const auto* vdx = dynamic_cast<const TParsedVDxData*>(aData);
    return vdx != nullptr ? vdx->MessageID() : -1;
}
} // namespace

TParsedData* TParsedDataList::ItemBy(const TParsedData* aParsedData) const {
    if (aParsedData == nullptr)
        return nullptr;
    std::lock_guard guard(fLock);
    const TSentenceType type = aParsedData->SentenceType();
    const bool ais = type == TSentenceType::stVDM || type == TSentenceType::stVDO;
    for (const auto& item : fItems) {
        if (item->SourceID() != aParsedData->SourceID() || item->SentenceType() != type)
            continue;
        if (ais && MessageIDOf(item.get()) != MessageIDOf(aParsedData))
            continue;
        return item.get();
    }
    return nullptr;
}

bool TParsedDataList::AddOrUpdate(std::unique_ptr<TParsedData>& aParsedData) {
    if (!aParsedData)
        return false;
    std::lock_guard guard(fLock);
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
    fItems.clear();
}
