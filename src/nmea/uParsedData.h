#pragma once

#include "uAISParser.h"
#include "uDateTime.h"
#include "uNullableWrapper.h"
#include "uSentenceTypes.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Raised for an index outside a list of measurements.
class EParsedDataIndexError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// One parsed NMEA sentence. Objects are written by one thread only; other threads get
// copies made with Clone.
class TParsedData : public TObject {
public:
    TParsedData() = default;
    ~TParsedData() override = default;

    // A new object of the same class holding the values that Assign copies.
    virtual std::unique_ptr<TParsedData> Clone() const;
    // Copies the common fields, then (in subclasses) the own fields; raises
    // "Invalid source type for <class>.Assign" when aSource is of another class, after the
    // common fields have been copied.
    virtual void Assign(const TParsedData* aSource);
    virtual const char* ClassName() const { return "TParsedData"; }

    TDateTime UTCTimestamp_Read() const { return fUTCTimestamp_Read; }
    void SetUTCTimestamp_Read(TDateTime aValue) { fUTCTimestamp_Read = aValue; }
    int SourceID() const { return fSourceID; }
    void SetSourceID(int aValue) { fSourceID = aValue; }
    std::uint64_t Generation() const { return fGeneration; }
    void SetGeneration(std::uint64_t aValue) { fGeneration = aValue; }
    TPrefixType PrefixType() const { return fPrefixType; }
    void SetPrefixType(TPrefixType aValue) { fPrefixType = aValue; }
    const QString& TalkerID() const { return fTalkerID; }
    void SetTalkerID(const QString& aValue) { fTalkerID = aValue; }
    TSentenceType SentenceType() const { return fSentenceType; }
    void SetSentenceType(TSentenceType aValue) { fSentenceType = aValue; }

protected:
    virtual std::unique_ptr<TParsedData> NewInstance() const { return std::make_unique<TParsedData>(); }
    [[noreturn]] void RaiseInvalidSource() const;
    // The own fields of a subclass, for its Assign: every one of them by the class's
    // defaulted copy, while the common part stays as the base Assign left it (prefix and
    // talker are not copied).
    template <typename TSelf> static void AssignOwnFields(TSelf& aSelf, const TSelf& aSource) {
        TParsedData& common = aSelf;
        const TPrefixType prefix = common.fPrefixType;
        QString talker = std::move(common.fTalkerID);
        aSelf = aSource;
        common.fPrefixType = prefix;
        common.fTalkerID = std::move(talker);
    }

    TDateTime fUTCTimestamp_Read = 0;
    int fSourceID = -1;
    std::uint64_t fGeneration = 0;
    TPrefixType fPrefixType = TPrefixType::ptUnknown;
    QString fTalkerID;
    TSentenceType fSentenceType = TSentenceType::stUnknown;
};

// Declares the class plumbing every subclass repeats: its name, a new instance of its own
// class and the field copy of Assign.
#define QFMX_PARSED_DATA_CLASS(Name)                                                                         \
public:                                                                                                      \
    const char* ClassName() const override {                                                                 \
        return #Name;                                                                                        \
    }                                                                                                        \
    void Assign(const TParsedData* aSource) override;                                                        \
                                                                                                             \
protected:                                                                                                   \
    std::unique_ptr<TParsedData> NewInstance() const override {                                              \
        return std::make_unique<Name>();                                                                     \
    }                                                                                                        \
                                                                                                             \
public:

class TParsedRMCData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedRMCData)
    TParsedRMCData() { fSentenceType = TSentenceType::stRMC; }

    TNullable<TTime> fTimestamp;
    TNullable<QChar> fStatus;
    TNullable<double> fLatitude;
    TNullable<double> fLongitude;
    TNullable<double> fSoG;
    TNullable<double> fCoG;
    TNullable<TDate> fDatestamp;
    TNullable<QChar> fMagVarEW;
    TNullable<int> fMagVar;
    TNullable<QChar> fPosMode;
    TNullable<QChar> fNavigationStatus;

    const TNullable<TTime>& Timestamp() const { return fTimestamp; }
    const TNullable<TDate>& Datestamp() const { return fDatestamp; }
    const TNullable<double>& Latitude() const { return fLatitude; }
    const TNullable<double>& Longitude() const { return fLongitude; }
    const TNullable<double>& SoG() const { return fSoG; }
    const TNullable<double>& CoG() const { return fCoG; }
    const TNullable<QChar>& Status() const { return fStatus; }
    const TNullable<int>& MagVar() const { return fMagVar; }
    const TNullable<QChar>& MagVarEW() const { return fMagVarEW; }
    const TNullable<QChar>& PosMode() const { return fPosMode; }
    const TNullable<QChar>& NavigationStatus() const { return fNavigationStatus; }
};

class TParsedGGAData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedGGAData)
    TParsedGGAData() { fSentenceType = TSentenceType::stGGA; }

    TNullable<TTime> fTimestamp;
    TNullable<double> fLatitude;
    TNullable<double> fLongitude;
    TNullable<int> fFixQuality;
    TNullable<int> fSatellitesInUse;
    TNullable<double> fHDOP;
    TNullable<double> fElevation;
    TNullable<QChar> fElevationUnit;
    TNullable<QChar> fSeparationUnit;
    TNullable<double> fSeparation;
    TNullable<double> fDGPSAge;
    TNullable<int> fDGPSStationID;

    const TNullable<TTime>& Timestamp() const { return fTimestamp; }
    const TNullable<double>& Latitude() const { return fLatitude; }
    const TNullable<double>& Longitude() const { return fLongitude; }
    const TNullable<int>& FixQuality() const { return fFixQuality; }
    const TNullable<int>& SatellitesInUse() const { return fSatellitesInUse; }
    const TNullable<double>& HDOP() const { return fHDOP; }
    const TNullable<double>& Elevation() const { return fElevation; }
    const TNullable<QChar>& ElevationUnit() const { return fElevationUnit; }
    const TNullable<double>& Separation() const { return fSeparation; }
    const TNullable<QChar>& SeparationUnit() const { return fSeparationUnit; }
    const TNullable<double>& DGPSAge() const { return fDGPSAge; }
    const TNullable<int>& DGPSStationID() const { return fDGPSStationID; }
};

class TParsedGLLData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedGLLData)
    TParsedGLLData() { fSentenceType = TSentenceType::stGLL; }

    TNullable<TTime> fTimestamp;
    TNullable<double> fLatitude;
    TNullable<double> fLongitude;
    TNullable<QChar> fStatus;
    TNullable<QChar> fPosMode;

    const TNullable<TTime>& Timestamp() const { return fTimestamp; }
    const TNullable<double>& Latitude() const { return fLatitude; }
    const TNullable<double>& Longitude() const { return fLongitude; }
    const TNullable<QChar>& Status() const { return fStatus; }
    const TNullable<QChar>& PosMode() const { return fPosMode; }
};

class TParsedHDTData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedHDTData)
    TParsedHDTData() { fSentenceType = TSentenceType::stHDT; }

    TNullable<int> fHeading;
    TNullable<QChar> fTrue;

    const TNullable<int>& Heading() const { return fHeading; }
    const TNullable<QChar>& True() const { return fTrue; }
};

class TParsedTXTData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedTXTData)
    TParsedTXTData() { fSentenceType = TSentenceType::stTXT; }

    TNullable<int> fMessageID;
    TNullable<int> fTotalFragments;
    TNullable<QString> fText;
    TNullable<int> fMessageType;

    const TNullable<int>& MessageID() const { return fMessageID; }
    const TNullable<int>& TotalFragments() const { return fTotalFragments; }
    const TNullable<int>& MessageType() const { return fMessageType; }
    const TNullable<QString>& Text() const { return fText; }
};

class TParsedVTGData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedVTGData)
    TParsedVTGData() { fSentenceType = TSentenceType::stVTG; }

    TNullable<double> fCoG_True;
    TNullable<QChar> fCoG_TrueUnit;
    TNullable<double> fCoG_Mag;
    TNullable<QChar> fCoG_MagUnit;
    TNullable<double> fSoG_Knots;
    TNullable<QChar> fSoG_KnotsUnit;
    TNullable<double> fSoG_Kph;
    TNullable<QChar> fSoG_KphUnit;
    // Speeds in km/h per knot (a nautical mile is 1852 m).
    static constexpr double KphPerKnot = 1.852;
    TNullable<QString> fFAAIndicator;

    const TNullable<double>& CoG_True() const { return fCoG_True; }
    const TNullable<QChar>& CoG_TrueUnit() const { return fCoG_TrueUnit; }
    const TNullable<double>& CoG_Mag() const { return fCoG_Mag; }
    const TNullable<QChar>& CoG_MagUnit() const { return fCoG_MagUnit; }
    const TNullable<double>& SoG_Knots() const { return fSoG_Knots; }
    const TNullable<QChar>& SoG_KnotsUnit() const { return fSoG_KnotsUnit; }
    const TNullable<double>& SoG_Kph() const { return fSoG_Kph; }
    const TNullable<QChar>& SoG_KphUnit() const { return fSoG_KphUnit; }
    const TNullable<QString>& FAAIndicator() const { return fFAAIndicator; }
};

// One AIS message; the consumer marks it VDM or VDO after parsing.
class TParsedVDxData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedVDxData)
    TParsedVDxData() = default;

    int MessageID() const { return fMessageID; }
    void IsVDM() { fSentenceType = TSentenceType::stVDM; }
    void IsVDO() { fSentenceType = TSentenceType::stVDO; }

    // -1: a message type that is not decoded.
    int fMessageID = -1;
};

#define QFMX_PARSED_VDX_CLASS(Number)                                                                        \
    class TParsedVDxData_##Number : public TParsedVDxData {                                                  \
        QFMX_PARSED_DATA_CLASS(TParsedVDxData_##Number)                                                      \
        TParsedVDxData_##Number() { fMessageID = Number; }                                                   \
        const TAISMsg_##Number& Msg() const { return fMsg; }                                                 \
        TAISMsg_##Number fMsg{};                                                                             \
    };

QFMX_PARSED_VDX_CLASS(1)
QFMX_PARSED_VDX_CLASS(2)
QFMX_PARSED_VDX_CLASS(3)
QFMX_PARSED_VDX_CLASS(4)
QFMX_PARSED_VDX_CLASS(5)
QFMX_PARSED_VDX_CLASS(18)
QFMX_PARSED_VDX_CLASS(19)
QFMX_PARSED_VDX_CLASS(24)
#undef QFMX_PARSED_VDX_CLASS

// Pressures in hectopascal per bar (the XDR and MDA unit "B").
constexpr double HPaPerBar = 1000.0;

struct TXDRMeasurement {
    TNullable<QChar> TransducerType; // "P" pressure, "C" temperature, ...
    TNullable<double> Value;
    TNullable<QChar> UnitCode; // "B" bar, "C" degrees Celsius, ...
    TNullable<QString> Name;
};

class TParsedXDRData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedXDRData)
    TParsedXDRData() { fSentenceType = TSentenceType::stXDR; }

    const std::vector<TXDRMeasurement>& Measurements() const { return fMeasurements; }
    int Count() const { return static_cast<int>(fMeasurements.size()); }
    // Raises "Index out of range (%d)" for an index outside 0 .. Count - 1.
    const TXDRMeasurement& GetMeasurement(int aIndex) const;
    const TXDRMeasurement& Items(int aIndex) const { return GetMeasurement(aIndex); }
    bool TryGetByName(const QString& aName, TXDRMeasurement& aMeasurement) const;
    bool TryGetByType(QChar aTransducerType, TXDRMeasurement& aMeasurement) const;
    bool TryGetByTypeAndName(QChar aTransducerType, const QString& aName,
                             TXDRMeasurement& aMeasurement) const;
    std::vector<TXDRMeasurement> GetAllByType(QChar aTransducerType) const;

    std::vector<TXDRMeasurement> fMeasurements;
};

class TParsedMDAData : public TParsedData {
    QFMX_PARSED_DATA_CLASS(TParsedMDAData)
    TParsedMDAData() { fSentenceType = TSentenceType::stMDA; }

    TNullable<double> fBaroPressure_InHg;
    TNullable<double> fBaroPressure_Bar;
    // Pressures in hectopascal per inch of mercury.
    static constexpr double HPaPerInHg = 33.8639;
    TNullable<double> fAirTemp_C;
    TNullable<double> fWaterTemp_C;
    TNullable<double> fRelativeHumidity;
    TNullable<double> fAbsoluteHumidity;
    TNullable<double> fDewPoint_C;
    TNullable<double> fWindDir_True;
    TNullable<double> fWindDir_Mag;
    TNullable<double> fWindSpeed_Knots;
    TNullable<double> fWindSpeed_Mps;

    const TNullable<double>& BaroPressure_InHg() const { return fBaroPressure_InHg; }
    const TNullable<double>& BaroPressure_Bar() const { return fBaroPressure_Bar; }
    const TNullable<double>& AirTemp_C() const { return fAirTemp_C; }
    const TNullable<double>& WaterTemp_C() const { return fWaterTemp_C; }
    const TNullable<double>& RelativeHumidity() const { return fRelativeHumidity; }
    const TNullable<double>& AbsoluteHumidity() const { return fAbsoluteHumidity; }
    const TNullable<double>& DewPoint_C() const { return fDewPoint_C; }
    const TNullable<double>& WindDir_True() const { return fWindDir_True; }
    const TNullable<double>& WindDir_Mag() const { return fWindDir_Mag; }
    const TNullable<double>& WindSpeed_Knots() const { return fWindSpeed_Knots; }
    const TNullable<double>& WindSpeed_Mps() const { return fWindSpeed_Mps; }
};

#undef QFMX_PARSED_DATA_CLASS

// The latest parsed object per source and sentence type (and AIS message type). Owns what
// it holds. Safe to use from several threads; the lock is re-entrant.
class TParsedDataList {
public:
    TParsedDataList() = default;
    TParsedDataList(const TParsedDataList&) = delete;
    TParsedDataList& operator=(const TParsedDataList&) = delete;

    // The entry with the same key as aParsedData, or nullptr.
    TParsedData* ItemBy(const TParsedData* aParsedData) const;
    // Updates the entry with the same key from aParsedData (which then stays with the
    // caller, aParsedData still holding it), or takes aParsedData into the list (leaving
    // aParsedData empty). Returns true when the list took it.
    bool AddOrUpdate(std::unique_ptr<TParsedData>& aParsedData);
    bool Contains(const TParsedData* aParsedData) const;
    int Count() const;
    void Clear();

    // Runs aVisit on the entries while the list is locked.
    template <typename F> void ForEach(F&& aVisit) const {
        std::lock_guard guard(fLock);
        for (const auto& item : fItems)
            aVisit(*item);
    }

private:
    mutable std::recursive_mutex fLock;
    std::vector<std::unique_ptr<TParsedData>> fItems;
};
