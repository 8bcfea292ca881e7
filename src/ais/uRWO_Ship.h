#pragma once

// The own ship's live navigation values. In normal mode it follows the GPS values of the
// navigation source (position, speed and course over ground with their origins, course to
// steer); when the navigation source is to use the own transponder, it follows the
// transponder's own-ship reports (VDO) instead. It always takes the barometer samples and
// feeds its barometer with them. Main thread only.

#include "uBarometer.h"
#include "uRWOSubscriptionManager.h"
#include "uRWOValue.h"

#include <cstdint>
#include <functional>
#include <memory>

enum class TSensorKind : std::uint8_t { skBarometer };

using TNavigationDataChangedEvent = std::function<void(TObject* Sender, TDateTime aUTCDateTime, double aLat,
                                                       double aLng, double aSoG, double aCoG, double aCtS)>;
using TSensorChangedEvent = std::function<void(TObject* Sender, TSensorKind ASensorKind)>;

class TRWOShip : public TObject, public IRWODataSubscriber, public std::enable_shared_from_this<TRWOShip> {
public:
    // Made shared so that the subscription manager can hold it; subscribes at once to the
    // GPS values and the barometer. A null manager leaves it at its initial values.
    static std::shared_ptr<TRWOShip> Create(TRWOSubscriptionManager* aRWOSubscriptionManager);
    explicit TRWOShip(TRWOSubscriptionManager* aRWOSubscriptionManager);

    void SubscribeToGPS();
    void SubscribeToVDO();
    void SubscribeToSensors();
    void SetUseVDO(bool aValue);
    // Clears the moving data so that the first fix of a newly started source is announced.
    void Reset();
    void ClearDynamicData() { Reset(); }

    void UpdateData(const QString& FieldName, std::int32_t SourceID, const TValue& Value,
                    TDateTime aUTCDateTime) override;
    // A course set by hand (the rotation dial): always announced.
    void UpdateCoG(double aValue);
    void NavigationDataChanged();
    bool HasBarometer() const { return fBarometer.GetHasValue(); }

    // Each stores a differing value and answers whether it did; none raises an event.
    bool UpdatePosition(const TPointF& aValue, TDateTime aUTC);
    bool UpdateLatitude(double aValue, TDateTime aUTC);
    bool UpdateLongitude(double aValue, TDateTime aUTC);
    bool UpdateMMSI(std::int32_t aValue, TDateTime aUTC);
    bool UpdateRoT(std::int32_t aRaw, TDateTime aUTC);
    bool UpdateSoG(double aValue, TDateTime aUTC);
    bool UpdateCoG(double aValue, TDateTime aUTC);
    bool UpdateCtS(std::int32_t aValue, TDateTime aUTC);
    bool UpdateIMO(std::int32_t aValue, TDateTime aUTC);
    bool UpdateCallsign(const char (&aValue)[8], TDateTime aUTC);
    bool UpdateVesselName(const char (&aValue)[21], TDateTime aUTC);
    bool UpdateDestination(const char (&aValue)[21], TDateTime aUTC);
    bool UpdateShipType(std::uint8_t aValue, TDateTime aUTC);
    bool UpdateDimBow(std::int32_t aValue, TDateTime aUTC);
    bool UpdateDimStern(std::int32_t aValue, TDateTime aUTC);
    bool UpdateDimPort(std::int16_t aValue, TDateTime aUTC);
    bool UpdateDimStarboard(std::int16_t aValue, TDateTime aUTC);
    bool UpdateDraught(std::uint8_t aValue, TDateTime aUTC);
    // The packed AIS ETA: minute bits 0-5, hour 6-10, day 11-15, month 16-19; 0 when any
    // part is "not available" or the date is impossible.
    bool UpdateETA(std::int32_t aPacked, TDateTime aUTC);
    static TDateTime DecodeETA(std::int32_t aPacked, int aYear);

    std::int32_t MMSI() const { return fMMSI; }
    std::int32_t IMO() const { return fIMO; }
    const QString& Callsign() const { return fCallsign; }
    const QString& VesselName() const { return fVesselName; }
    std::uint8_t ShipType() const { return fShipType; }
    std::int32_t DimBow() const { return fDimBow; }
    std::int32_t DimStern() const { return fDimStern; }
    std::int16_t DimPort() const { return fDimPort; }
    std::int16_t DimStarboard() const { return fDimStarboard; }
    std::uint8_t Draught() const { return fDraught; }
    const QString& Destination() const { return fDestination; }
    TDateTime EtaUTC() const { return fEtaUTC; }
    double Latitude() const { return fLatitude; }
    double Longitude() const { return fLongitude; }
    double CoG() const { return fCoG; }
    double SoG() const { return fSoG; }
    std::int32_t CtS() const { return fCtS; }
    TNavigationValueOrigin SoGOrigin() const { return fSoGOrigin; }
    TNavigationValueOrigin CoGOrigin() const { return fCoGOrigin; }
    bool SoGCalculated() const { return fSoGOrigin == TNavigationValueOrigin::nvoCalculated; }
    bool CoGCalculated() const { return fCoGOrigin == TNavigationValueOrigin::nvoCalculated; }
    bool SoGCalculationActive() const { return fSoGCalculationActive; }
    bool CoGCalculationActive() const { return fCoGCalculationActive; }
    bool UseVDO() const { return fUseVDO; }
    double RoT() const { return fRoT; }
    TDateTime LastUTCUpdate() const { return fLastUTCUpdate; }
    TBarometer& Barometer() { return fBarometer; }

    TNavigationDataChangedEvent OnNavigationDataChanged;
    TSensorChangedEvent OnSensorChanged;

private:
    template <class M> bool UpdateFromClassA_VDO(const M& m, TDateTime aUTC);
    bool UpdateFrom_AIS_4_VDO(const TAISMsg_4& m, TDateTime aUTC);
    bool UpdateFrom_AIS_5_VDO(const TAISMsg_5& m, TDateTime aUTC);
    bool UpdateFrom_AIS_18_VDO(const TAISMsg_18& m, TDateTime aUTC);
    bool UpdateFrom_AIS_19_VDO(const TAISMsg_19& m, TDateTime aUTC);
    bool UpdateVDOFix(std::int32_t aRawLat, std::int32_t aRawLng, std::int32_t aRawSoG, std::int32_t aRawCoG,
                      TDateTime aUTC);
    bool UpdateVDOValue(const QString& FieldName, const TValue& Value, TDateTime aUTC);
    bool UpdateGPSValue(const QString& FieldName, const TValue& Value, TDateTime aUTC);

    TDateTime fLastUTCUpdate = 0;
    std::int32_t fMMSI = 0;
    std::int32_t fIMO = 0;
    QString fCallsign;
    QString fVesselName;
    std::uint8_t fShipType = 0;
    std::int32_t fDimBow = 0;
    std::int32_t fDimStern = 0;
    std::int16_t fDimPort = 0;
    std::int16_t fDimStarboard = 0;
    std::uint8_t fDraught = 0;
    QString fDestination;
    TDateTime fEtaUTC = 0;
    double fLatitude = 0;
    double fLongitude = 0;
    double fCoG = 0;
    double fSoG = 0;
    std::int32_t fCtS = 0;
    TNavigationValueOrigin fSoGOrigin = TNavigationValueOrigin::nvoUnknown;
    TNavigationValueOrigin fCoGOrigin = TNavigationValueOrigin::nvoUnknown;
    bool fSoGCalculationActive = false;
    bool fCoGCalculationActive = false;
    bool fSoGOriginChanged = false;
    bool fCoGOriginChanged = false;
    bool fUseVDO = false;
    double fRoT = 0;
    TBarometer fBarometer;
    TRWOSubscriptionManager* fRWOSubscriptionManager; // not owned; may be null
};

// The one own ship of the program, set by the main window.
extern std::shared_ptr<TRWOShip> RWOShip;
