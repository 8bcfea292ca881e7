/*
 * Keeps the settings of the user's boat together and answers whether a given clearance is enough
 * for it. The values that Dimensions() returns are written through SetDimension under one mutex,
 * and other threads should take that copy, because the single getters and the fit methods read
 * without locking. Other setters go through SetValue of the base class, mostly with the id of the
 * property. The protected overrides load, save and reset the group through the ini file.
 */
#pragma once

#include "uSettingsObject.h"

#include <QImage>

#include <memory>
#include <mutex>

// A forward declaration is enough because the point is held by pointer only. The destructor of
// TMyShip must then stay in the source file, where the full type is known.
class TWaypoint;

// Both enumerations are stored in the ini file by ordinal. Inserting or reordering values would
// change the meaning of existing files; a value added at the end also requires a new upper bound
// in _LoadProperties.
enum class TBoatAppearance { baCircle, baArrow, baBoatOrange, baBoatBlue, baBoatGreen };
enum class TVesselType { vtUnKnown, vtCargoShip, vtYacht, vtCruiser, vtOpenBoat, vtCanoe };

// The values the fit checks of bridges and locks read, taken together (centimetres).
struct TShipDimensions {
    // The order of these members matters: Dimensions() fills them by position.
    float Length = 0, Width = 0, Depth = 0, Height = 0, MinHeight = 0, SafetyMargin = 0;
    bool LoweringMastAllowed = false, AccountForShipDimensions = false;
    // A clearance fits only when strictly larger than the dimension plus the safety margin,
    // compared in double precision.
    bool Fits(float aLimit, float aDimension) const {
        // Widening a float is exact, so the sum is not first rounded to float precision. A limit
        // of 350 against 300 plus a margin of 50 does not fit. The margin is applied in every case
        // here, unlike in DimensionFits.
        return static_cast<double>(aLimit) >
               static_cast<double>(aDimension) + static_cast<double>(SafetyMargin);
    }
};

// The user's own boat: identification, dimensions for the fit checks of bridges and locks,
// how it is drawn, the anchor-watch options, the look-ahead of the chart view and the last
// known fix (section "ship"). Lengths in centimetres, speeds in knots.
class TMyShip : public TSettingsObject {
public:
    // A null aIniFile is allowed: loading and saving then return at once and the initial values
    // remain.
    explicit TMyShip(TIniFile* aIniFile);
    ~TMyShip() override;

    // The built-in picture of the boat, used when no picture of the user's is stored.
    static QImage DefaultShipImage();

    // The getters that return references expose the field itself, so copy the value if it has to
    // outlive a later change or the ship.
    const QString& Shipname() const { return fShipname; }
    const QString& HomeHarbour() const { return fHomeHarbour; }
    // The ship keeps ownership. Edits made through this pointer reach the ship by the change
    // handler set in the constructor.
    TWaypoint* HomeHarbourPoint() const { return fHomeHarbourPoint.get(); }
    const QString& ATIS() const { return fATIS; }
    const QString& Callsign() const { return fCallsign; }
    int MMSI() const { return fMMSI; }
    const QImage& ShipImage() const { return fShipBitmap; }
    float Length() const { return fLength; }
    float Width() const { return fWidth; }
    float Depth() const { return fDepth; }
    float Height() const { return fHeight; }
    float MinHeight() const { return fMinHeight; }
    float SafetyMargin() const { return fSafetyMargin; }
    float Weight() const { return fWeight; }
    float NominalSpeed() const { return fNominalSpeed; }
    float MaxSpeed() const { return fMaxSpeed; }
    TVesselType VesselType() const { return fVesselType; }
    TBoatAppearance BoatAppearance() const { return fBoatAppearance; }
    bool LoweringMastAllowed() const { return fLoweringMastAllowed; }
    bool AccountForShipDimensions() const { return fAccountForShipDimensions; }
    bool ShowVector() const { return fShowVector; }
    int VectorLengthMeter() const { return fVectorLengthMeter; }
    int AnchorWatchRadius() const { return fAnchorWatchRadius; }
    bool AnchorWatchUseEchoDots() const { return fAnchorWatchUseEchoDots; }
    int AnchorWatchTimeoutValue() const { return fAnchorWatchTimeoutValue; }
    bool AnchorWatchUseTimeout() const { return fAnchorWatchUseTimeout; }
    bool AnchorWatchUseSoundAlert() const { return fAnchorWatchUseSoundAlert; }
    bool KeepCentered() const { return fKeepCentered; }
    bool AnchorWatchOn() const { return fAnchorWatchOn; }
    // A plain assignment: switching the watch neither marks the group as changed nor reports, and
    // the state is not part of what is loaded or saved.
    void SetAnchorWatchOn(bool aValue) { fAnchorWatchOn = aValue; }
    double LookAhead() const { return fLookAhead; }
    double LastLat() const { return fLastLat; }
    double LastLng() const { return fLastLng; }
    double LastSoG() const { return fLastSoG; }
    double LastCtS() const { return fLastCtS; }
    double LastCoG() const { return fLastCoG; }
    double LastFixUTC() const { return fLastFixUTC; }

    // These five also refresh the derived flags, so one call can report more than one property.
    void SetLength(float aValue);
    void SetWidth(float aValue);
    void SetDepth(float aValue);
    void SetHeight(float aValue);
    void SetMinHeight(float aValue);
    // Uses the lock because Dimensions() copies the margin too. No flag depends on it, so nothing
    // is recalculated.
    void SetSafetyMargin(float aValue) {
        SetDimension(fSafetyMargin, aValue, TPropID::pidMyShip_SafetyMargin);
    }
    void SetShipname(const QString& aValue) { SetValue(fShipname, aValue, TPropID::pidMyShip_ShipName); }
    void SetHomeHarbour(const QString& aValue) {
        SetValue(fHomeHarbour, aValue, TPropID::pidMyShip_HomeHarbour);
    }
    void SetATIS(const QString& aValue) { SetValue(fATIS, aValue, TPropID::pidMyShip_ATIS); }
    void SetCallsign(const QString& aValue) { SetValue(fCallsign, aValue, TPropID::pidMyShip_CallSign); }
    void SetMMSI(int aValue) { SetValue(fMMSI, aValue, TPropID::pidMyShip_MMSI); }
    void SetWeight(float aValue) { SetValue(fWeight, aValue, TPropID::pidMyShip_Weight); }
    void SetNominalSpeed(float aValue) { SetValue(fNominalSpeed, aValue, TPropID::pidMyShip_NominalSpeed); }
    void SetMaxSpeed(float aValue) { SetValue(fMaxSpeed, aValue, TPropID::pidMyShip_MaxSpeed); }
    void SetVesselType(TVesselType aValue) { SetValue(fVesselType, aValue, TPropID::pidMyShip_VesselType); }
    void SetBoatAppearance(TBoatAppearance aValue) {
        SetValue(fBoatAppearance, aValue, TPropID::pidMyShip_BoatAppearance);
    }
    // Holds only until the next change of Height or MinHeight. With 300 and 200, a false set here
    // turns true again when Height becomes 310.
    void SetLoweringMastAllowed(bool aValue) {
        SetDimension(fLoweringMastAllowed, aValue, TPropID::pidMyShip_LoweringMastAllowed);
    }
    // Recalculated in the same way whenever a dimension other than the safety margin changes.
    void SetAccountForShipDimensions(bool aValue) {
        SetDimension(fAccountForShipDimensions, aValue, TPropID::pidMyShip_AccountForShipDimensions);
    }
    void SetShowVector(bool aValue) { SetValue(fShowVector, aValue, TPropID::pidMyShip_ShowVector); }
    void SetVectorLengthMeter(int aValue) {
        SetValue(fVectorLengthMeter, aValue, TPropID::pidMyShip_VectorLengthMeter);
    }
    void SetKeepCentered(bool aValue) { SetValue(fKeepCentered, aValue, TPropID::pidMyShip_KeepCentered); }
    void SetLookAhead(double aValue) { SetValue(fLookAhead, aValue, TPropID::pidMyShip_LookAhead); }

    // The setters from here on pass no property id; their result, whether the value changed, is
    // ignored.
    void SetAnchorWatchRadius(int aValue) { SetValue(fAnchorWatchRadius, aValue); }
    void SetAnchorWatchTimeoutValue(int aValue) { SetValue(fAnchorWatchTimeoutValue, aValue); }
    void SetAnchorWatchUseEchoDots(bool aValue) { SetValue(fAnchorWatchUseEchoDots, aValue); }
    void SetAnchorWatchUseSoundAlert(bool aValue) { SetValue(fAnchorWatchUseSoundAlert, aValue); }
    void SetAnchorWatchUseTimeout(bool aValue) { SetValue(fAnchorWatchUseTimeout, aValue); }
    void SetLastLat(double aValue) { SetValue(fLastLat, aValue); }
    void SetLastLng(double aValue) { SetValue(fLastLng, aValue); }
    void SetLastSoG(double aValue) { SetValue(fLastSoG, aValue); }
    void SetLastCoG(double aValue) { SetValue(fLastCoG, aValue); }
    void SetLastCtS(double aValue) { SetValue(fLastCtS, aValue); }
    // Equal within a millisecond counts as the same time.
    void SetLastFixUTC(double aValue);

    void SetLastFix(double aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                    double aHeading);
    void SetLocation(double aLat, double aLng);
    void ClearHomeHarbourPoint();
    // Takes the picture; neither marks the group changed nor reports.
    void SetShipImage(const QImage& aValue) { fShipBitmap = aValue; }

    bool HasShipDimensions() const;
    // The dimensions and their two flags in one copy, taken under the lock that guards their
    // writes: other threads (the map's routing) read the ship through this.
    TShipDimensions Dimensions() const;
    // The fit methods take the available clearance and compare it with the ship's own size. They
    // read the fields without the lock, so another thread should use the copy from Dimensions()
    // and its Fits.
    bool LengthFits(float aLength, bool aUseSafety) const {
        return DimensionFits(aLength, fLength, aUseSafety);
    }
    bool WidthFits(float aWidth, bool aUseSafety) const { return DimensionFits(aWidth, fWidth, aUseSafety); }
    bool DepthFits(float aDepth, bool aUseSafety) const { return DimensionFits(aDepth, fDepth, aUseSafety); }
    bool HeightFits(float aHeight, bool aUseSafety) const {
        return DimensionFits(aHeight, fHeight, aUseSafety);
    }
    // Does not look at LoweringMastAllowed; the caller has to. For a clearance of 250, Height 300,
    // MinHeight 200 and a margin of 20, HeightFits fails, while this passes because 250 > 220.
    bool MinHeightFits(float aHeight, bool aUseSafety) const {
        return DimensionFits(aHeight, fMinHeight, aUseSafety);
    }
    // A clearance fits only when strictly larger than the dimension (plus the safety margin).
    bool DimensionFits(float A, float B, bool aUseSafety) const;

    // The picture file written beside the main ini file.
    QString ShipImageFilename() const;

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    // Call it without holding fDimensionsLock, since the setters it uses lock that mutex
    // themselves.
    void AfterHeightChange();
    // Writes one of the values of Dimensions() under its lock; reports after leaving it.
    template <typename T> bool SetDimension(T& aField, const T& aValue, TPropID aPropID) {
        // Declared outside the inner block so that the result outlives the lock. T is deduced from
        // both arguments, so the field and the value must have the same type.
        bool changed;
        {
            std::lock_guard lock(fDimensionsLock);
            changed = SetValue(aField, aValue);
        }
        // Reporting happens after the unlock because a listener may call Dimensions(), which would
        // lock the same non-recursive mutex again on this thread.
        if (changed)
            NotifyChange(this, aPropID);
        return changed;
    }

    // Mutable so that the const Dimensions() can lock it. It guards the six floats from fLength to
    // fSafetyMargin and the two flags fLoweringMastAllowed and fAccountForShipDimensions; a new
    // field in TShipDimensions needs the same treatment.
    mutable std::mutex fDimensionsLock;

    QString fShipname;
    QString fHomeHarbour;
    std::unique_ptr<TWaypoint> fHomeHarbourPoint;
    QString fATIS;
    QString fCallsign;
    int fMMSI = 0;
    // Null until a picture is loaded or set; saving substitutes the built-in one for a null
    // picture.
    QImage fShipBitmap;
    float fLength = 0;
    float fWidth = 0;
    float fDepth = 0;
    float fHeight = 0;
    float fMinHeight = 0;
    float fSafetyMargin = 0;
    float fWeight = 0;
    float fNominalSpeed = 0;
    float fMaxSpeed = 0;
    // The initial values from here on repeat the defaults used by _LoadProperties, so change both
    // together.
    TVesselType fVesselType = TVesselType::vtYacht;
    TBoatAppearance fBoatAppearance = TBoatAppearance::baArrow;
    bool fLoweringMastAllowed = false;
    bool fAccountForShipDimensions = false;
    bool fShowVector = true;
    int fVectorLengthMeter = 10000;
    int fAnchorWatchRadius = 50;
    bool fAnchorWatchUseEchoDots = true;
    int fAnchorWatchTimeoutValue = 60;
    bool fAnchorWatchUseTimeout = true;
    bool fAnchorWatchUseSoundAlert = true;
    bool fKeepCentered = false;
    bool fAnchorWatchOn = false;
    double fLookAhead = 0;
    double fLastLat = 52.39723;
    double fLastLng = 4.8786;
    double fLastSoG = 0;
    double fLastCtS = 0;
    double fLastCoG = 0;
    // Time in days, in UTC; 0 also results when no readable fix time is stored.
    double fLastFixUTC = 0;
};
