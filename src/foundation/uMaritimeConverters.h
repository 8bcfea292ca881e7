#pragma once

// How the program writes and reads the values a boater sees: positions, courses, distances,
// speeds, signed angles, times and depths, each in a masked format (TMask), with the
// separators, unit names and hemisphere letters of a language.
//
// Texts are made and read with the separators of the mask's language only; the process-wide
// number format is never touched, so formatting on one thread cannot change what another
// thread (or a file writer) produces.

#include "uLanguageUtils.h"
#include "uSet.h"

#include <QChar>
#include <QString>

#include <array>

enum class TMask {
    NoMask,
    DDD,
    DDDd,
    DDDdd,
    DDMMm,
    DDMMmm,
    DDMMss,
    DDDMMm,
    DDDMMmm,
    DDDMMss,
    NNNn,
    NNNnn,
    NNNNNnn,
    CC,
    CCc,
    CCcc,
    A,
    Aa,
    AAa,
    AAAa,
    HHhh,
    HHmm,
    HHmmss,
    MMM,
    MMs,
    MMss,
    MMMss
};
inline constexpr int cMaskCount = 27;
using TMasks = TSet<TMask>;

inline constexpr TMasks LatitudeMasks{TMask::DDMMm, TMask::DDMMmm, TMask::DDMMss};
inline constexpr TMasks LongitudeMasks{TMask::DDDMMm, TMask::DDDMMmm, TMask::DDDMMss};
inline constexpr TMasks CourseMasks{TMask::DDD, TMask::DDDd, TMask::DDDdd};
inline constexpr TMasks SpeedMasks{TMask::CC, TMask::CCc, TMask::CCcc};
inline constexpr TMasks DistanceMasks{TMask::NNNn, TMask::NNNnn, TMask::NNNNNnn};
inline constexpr TMasks TimeMasks2{TMask::HHmm, TMask::HHmmss};

enum class TUnitSpeed { suKnots, suKMH };
enum class TUnitDistance { duMile, duKM };
enum class TPositionFormat { psnFormatNone, psnFormat1, psnFormat2, psnFormat3 };

// Mask texts ("9" a digit, "+" the sign, "N"/"E" the hemisphere; "%DS%", "%TS%",
// "%UNITDISTANCE%", "%UNITSPEED%" placeholders) and Dutch display names.
extern const std::array<QString, cMaskCount> mMask;
extern const std::array<QString, cMaskCount> cMask;

// Per-language tables, indexed by TLanguage (Danish included).
QChar clDecimalSeparator(TLanguage aLanguage);
QChar clThousandSeparator(TLanguage aLanguage);
QString clUnitSpeed(TLanguage aLanguage, TUnitSpeed aUnit);
QString clUnitSpeedShort(TLanguage aLanguage, TUnitSpeed aUnit);
QString clUnitDistance(TLanguage aLanguage, TUnitDistance aUnit);
QString clNorth(TLanguage aLanguage);
QString clSouth(TLanguage aLanguage);
QString clEast(TLanguage aLanguage);
QString clWest(TLanguage aLanguage);

// One masked value format bound to a language and units.
class TMaskInfo {
public:
    TMaskInfo() = default;

    TMask Mask() const { return fMask; }
    void SetMask(TMask aValue);
    const QString& MaskStr() const { return fMaskStr; }
    // The mask text with separators and unit names filled in.
    const QString& MaskMerged() const { return fMaskMerged; }
    // The merged text with every editable position replaced by EditPsn. Characters of unit
    // names are never editable, so the "N" of "NM" stays text.
    const QString& InputMask() const { return fInputMask; }
    QChar EditPsn() const { return fEditPsn; }
    void SetEditPsn(QChar aValue);
    TLanguage Language() const { return fLanguage; }
    void SetLanguage(TLanguage aValue);
    TUnitSpeed UnitSpeed() const { return fUnitSpeed; }
    void SetUnitSpeed(TUnitSpeed aValue);
    TUnitDistance UnitDistance() const { return fUnitDistance; }
    void SetUnitDistance(TUnitDistance aValue);
    bool ShowLeadingZero() const { return fShowLeadingZero; }
    void SetShowLeadingZero(bool aValue) { fShowLeadingZero = aValue; }
    QChar DecimalSeparator() const { return GetDecimalSeparator(); }
    QChar ThousandSeparator() const { return GetThousandSeparator(); }
    QChar GetDecimalSeparator() const;
    QChar GetThousandSeparator() const;

    // Builds the merged text (kept in MaskMerged) and returns the input mask of aMask.
    QString MaskToInputMask(const QString& aMask);

    bool IsValidValue(double aValue) const;
    // The value in the mask; aCode −1 and an empty text when it is out of the mask's range.
    QString ValueToString(double aValue, int& aCode) const;
    // Whether aChar may stand at the 1-based position aPsn of the text being typed; a
    // hemisphere letter is upper-cased in place.
    bool IsAllowedChar(const QString& aInput, int aPsn, QChar& aChar) const;
    bool IsEditablePsn(int aPsn) const;
    // The text fits the mask. Distances and speeds are also taken as ValueToString writes
    // them (distances with " '" for the unit and without leading zeros, speeds without unit).
    bool IsValidString(const QString& aInput) const;
    // aCode −1 and 0 for a text that does not fit the mask.
    double StringToValue(const QString& aInput, int& aCode) const;

private:
    void Rebuild();
    QString Normalised(const QString& aInput) const;
    bool CheckString(const QString& aInput) const;
    QString FormatPosition(double aValue) const;

    TMask fMask = TMask::NoMask;
    QString fMaskStr;
    QString fMaskMerged;
    QString fInputMask;
    QChar fEditPsn = QChar(u'\0');
    TLanguage fLanguage = TLanguage::lngNone;
    TUnitSpeed fUnitSpeed = TUnitSpeed::suKnots;
    TUnitDistance fUnitDistance = TUnitDistance::duMile;
    bool fShowLeadingZero = true;
};

double NMtoMeter(double aValue);
TPositionFormat MaskToPositionFormat(TMask aMask);
QString ValueToString(double aValue, const TMaskInfo* aMaskInfo, int& aCode);
QString ValueToStringEx(double aValue, TMask aMask, TLanguage aLanguage, int& aCode, bool aShowLeadingZero);
// Latitude and longitude texts joined by two spaces; empty when either is out of range.
QString PositionAsString(double aLat, double aLng, TMask aFormatLat, TMask aFormatLng, TLanguage aLanguage);
// "%.8f %.8f" with the decimal separator of the process-wide default format settings.
QString PositionAsExt(double aLat, double aLng);

bool IsDigit(QChar aChar);
bool IsSign(QChar aChar);
// "N", "S" or "Z" in either case; the letter is upper-cased in place.
bool IsDirectionNS(QChar& aChar);
// "E", "O", "W", and the Danish "Ø" and "V", in either case; upper-cased in place.
bool IsDirectionEW(QChar& aChar);

// Fixed-point text of aValue: at least aMinIntDigits integer digits, exactly aDecimals
// decimals, optional thousand grouping; the value is first taken to aPrecision significant
// digits and then rounded at the last decimal with halves away from zero, as a person
// rounding the decimal number would.
QString FormatFixed(double aValue, int aMinIntDigits, int aDecimals, bool aGrouping, QChar aDecimalSeparator,
                    QChar aThousandSeparator, int aPrecision = 15);

struct TMaskHelper {
    // The example text the settings page lists for the mask.
    static QString Example(TMask aMask, TLanguage aLanguage);
};

struct TUnitSpeedHelper {
    static TUnitSpeed Next(TUnitSpeed aUnit);
    static QString ToString(TUnitSpeed aUnit, TLanguage aLanguage);
    static QString ToStringShort(TUnitSpeed aUnit, TLanguage aLanguage);
};

struct TUnitDistanceHelper {
    static QString ToString(TUnitDistance aUnit, TLanguage aLanguage);
};

struct TPositionFormatHelper {
    static TMask Latitude(TPositionFormat aFormat);
    static TMask Longitude(TPositionFormat aFormat);
    static QString ToString(TPositionFormat aFormat, TLanguage aLanguage);
};
