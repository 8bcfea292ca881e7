/*
 * Holds the behaviour of the ship settings: deriving flags from the dimensions, recording the last
 * fix, testing clearances, and moving the whole group to and from the "ship" section of the ini
 * file. A changed dimension is written under a lock and reported, after which the flags that
 * depend on it are recalculated through the same route. Loading bypasses the setters and fills the
 * fields directly, then clears the changed mark. Saving mirrors loading key by key, so a key, its
 * scale factor and its default must be kept in step in both methods.
 */
#include "uMyShip.h"

#include "uDateTime.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uWaypoint.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QString cSection = QStringLiteral("ship");
const QString cFixFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// The last fix time is stored as text. The form written is fixed and locale-free, so that a
// change of the user's locale never makes the stored time unreadable; the short forms and
// the locale's own form are still accepted when reading.
QString DateTimeToIniText(double aValue) {
    return DateTimeToQt(aValue, Qt::UTC).toString(cFixFormat);
}

// Tries the fixed formats from most to least detailed and takes the first that matches the whole
// text; a bare date gives midnight. On failure aValue is left untouched, so the caller must supply
// the fallback.
bool IniTextToDateTime(const QString& aText, double& aValue) {
    const QString text = aText.trimmed();
    const QString formats[] = {cFixFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                               QStringLiteral("yyyy-MM-dd")};
    for (const QString& f : formats) {
        const QDateTime dt = QDateTime::fromString(text, f);
        if (dt.isValid()) {
            // The parsed value carries local time, although the stored text is UTC. Rebuilding it
            // from its date and time parts relabels it without shifting the clock: "2024-05-01
            // 12:00:00" stays 12:00 UTC in whatever time zone the machine runs.
            aValue = DateTimeFromQt(QDateTime(dt.date(), dt.time(), Qt::UTC));
            return true;
        }
    }
    const QDateTime dt = QLocale::system().toDateTime(text, QLocale::ShortFormat);
    if (dt.isValid()) {
        aValue = DateTimeFromQt(QDateTime(dt.date(), dt.time(), Qt::UTC));
        return true;
    }
    return false;
}
} // namespace

// The members keep the initial values of the class until _LoadProperties runs; only the home
// harbour point is created here, so that it exists from the start. Its handler passes edits made
// directly on the point on to the ship.
TMyShip::TMyShip(TIniFile* aIniFile)
    : TSettingsObject(aIniFile), fHomeHarbourPoint(std::make_unique<TWaypoint>(0.0, 0.0)) {
    fAnchorWatchOn = false;
    fHomeHarbourPoint->OnHasChanged = [this](TObject* Sender) { DoHasChanged(Sender); };
}

// The handler captured this, and the point is destroyed only after this body has run. Detaching it
// first keeps a late report from reaching a ship that is already being torn down.
TMyShip::~TMyShip() {
    if (fHomeHarbourPoint)
        fHomeHarbourPoint->OnHasChanged = nullptr;
}

// The local static is initialised once, even when several threads call at the same time. Callers
// receive a QImage that shares its pixels until one of them modifies its copy.
QImage TMyShip::DefaultShipImage() {
    // A small orange boat seen from above, drawn once: a picture of our own, so no resource
    // file has to be shipped for it.
    static const QImage image = [] {
        QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so it must be cleared before drawing.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath hull;
        // The bow points up at (16, 2). The two curves mirror each other around x = 16, for
        // example 23 against 9 at the stern, and the path ends where it began, which closes the
        // outline.
        hull.moveTo(16, 2);
        hull.cubicTo(26, 10, 25, 22, 23, 30);
        hull.lineTo(9, 30);
        hull.cubicTo(7, 22, 6, 10, 16, 2);
        p.setPen(QPen(QColor(0x80, 0x40, 0x00), 1.5));
        p.setBrush(QColor(0xFF, 0xA5, 0x00));
        p.drawPath(hull);
        return img;
    }();
    return image;
}

// The picture goes into the directory of the ini file under a fixed name: an ini file in /data
// gives /data/shipimage.bmp, and each save writes to that same path.
QString TMyShip::ShipImageFilename() const {
    const QString ini = fIniFile ? fIniFile->FileName() : QString();
    return QFileInfo(ini).absolutePath() + QStringLiteral("/shipimage.bmp");
}

// Recalculates both flags and so replaces a value set by hand. Height 300 with MinHeight 200
// allows lowering; equal heights do not. It runs after the lock has been released, because each
// setter here takes that lock again.
void TMyShip::AfterHeightChange() {
    SetLoweringMastAllowed(fHeight > fMinHeight);
    SetAccountForShipDimensions(HasShipDimensions());
}

// The flag is recalculated only when the length really changed. Setting it to 0 leaves the flag on
// while another dimension is still above 0. The listener for the length is called before the flag
// is updated.
void TMyShip::SetLength(float aValue) {
    if (SetDimension(fLength, aValue, TPropID::pidMyShip_Length))
        SetAccountForShipDimensions(HasShipDimensions());
}

void TMyShip::SetWidth(float aValue) {
    if (SetDimension(fWidth, aValue, TPropID::pidMyShip_Width))
        SetAccountForShipDimensions(HasShipDimensions());
}

void TMyShip::SetDepth(float aValue) {
    if (SetDimension(fDepth, aValue, TPropID::pidMyShip_Depth))
        SetAccountForShipDimensions(HasShipDimensions());
}

void TMyShip::SetHeight(float aValue) {
    if (SetDimension(fHeight, aValue, TPropID::pidMyShip_Height))
        AfterHeightChange();
}

void TMyShip::SetMinHeight(float aValue) {
    if (SetDimension(fMinHeight, aValue, TPropID::pidMyShip_MinHeight))
        AfterHeightChange();
}

void TMyShip::SetLastFixUTC(double aValue) {
    // Times are counted in days, so the bound is one millisecond expressed as a fraction of a day.
    // An exact comparison would let rounding noise mark the group as changed.
    if (std::fabs(fLastFixUTC - aValue) < 1.0 / (24.0 * 60 * 60 * 1000))
        return;
    fLastFixUTC = aValue;
    fHasChanged = true;
}

// Each part is compared and stored separately, so only the parts that differ count as a change.
// These fields are outside the dimensions lock.
void TMyShip::SetLastFix(double aDateTime, double aLat, double aLng, double aSpeed, double aCourse,
                         double aHeading) {
    SetLastFixUTC(aDateTime);
    SetLocation(aLat, aLng);
    SetLastSoG(aSpeed);
    SetLastCoG(aCourse);
    SetLastCtS(aHeading);
}

void TMyShip::SetLocation(double aLat, double aLng) {
    SetLastLat(aLat);
    SetLastLng(aLng);
}

// Empties the point in place, so pointers obtained from HomeHarbourPoint() stay valid. The group
// is marked changed explicitly, whatever the point itself reports.
void TMyShip::ClearHomeHarbourPoint() {
    fHomeHarbourPoint->Clear();
    fHasChanged = true;
}

// One positive value is enough. MinHeight and the safety margin do not count, since neither says
// anything without a height or another dimension. It must not take the lock itself:
// _LoadProperties calls it while holding that non-recursive mutex.
bool TMyShip::HasShipDimensions() const {
    return fLength > 0 || fWidth > 0 || fDepth > 0 || fHeight > 0;
}

TShipDimensions TMyShip::Dimensions() const {
    std::lock_guard lock(fDimensionsLock);
    // The values are matched by position to the members of TShipDimensions. Two swapped floats
    // would still compile and give wrong fit checks.
    return {fLength,
            fWidth,
            fDepth,
            fHeight,
            fMinHeight,
            fSafetyMargin,
            fLoweringMastAllowed,
            fAccountForShipDimensions};
}

// A is the available clearance and B the size of the ship. With B 300 and a margin of 50, A 350
// fails with safety because 350 > 350 is false, while it passes without safety.
bool TMyShip::DimensionFits(float A, float B, bool aUseSafety) const {
    return aUseSafety ? A > B + fSafetyMargin : A > B;
}

// Without an ini file the current values stay as they are. Fields are assigned directly instead of
// through the setters, so loading does not report every property as a change.
void TMyShip::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    // The 1 is the ordinal of baArrow, the initial value in the class, and the last argument is
    // the highest enumerator. An appearance added after baBoatGreen must replace it here.
    fBoatAppearance = static_cast<TBoatAppearance>(ReadOrdinal(
        cSection, QStringLiteral("BoatAppearance"), 1, static_cast<int>(TBoatAppearance::baBoatGreen)));
    fShowVector = ReadBool(cSection, QStringLiteral("Vector"), true);
    fVectorLengthMeter = ReadInteger(cSection, QStringLiteral("VectorLengthMeter"), 10000);
    {
        // The file is read into locals first, so that the lock is held only for the assignments
        // and other threads never see half of a new set.
        const float length = static_cast<float>(ReadScaled(cSection, QStringLiteral("Length"), 1, 0));
        const float width = static_cast<float>(ReadScaled(cSection, QStringLiteral("Width"), 1, 0));
        const float depth = static_cast<float>(ReadScaled(cSection, QStringLiteral("Depth"), 1, 0));
        const float height = static_cast<float>(ReadScaled(cSection, QStringLiteral("Height"), 1, 0));
        // The stored air draught with the mast lowered and the safety margin are kept as the user
        // entered them: both take part in the fit checks of bridges and locks.
        const float minHeight = static_cast<float>(ReadScaled(cSection, QStringLiteral("MinHeight"), 1, 0));
        const float margin = static_cast<float>(ReadScaled(cSection, QStringLiteral("Safetymargin"), 1, 0));
        std::lock_guard lock(fDimensionsLock);
        fLength = length;
        fWidth = width;
        fDepth = depth;
        fHeight = height;
        fMinHeight = minHeight;
        fSafetyMargin = margin;
        // Both flags are derived from the values just assigned and have no key of their own, so a
        // choice made by hand does not survive a reload.
        fLoweringMastAllowed = fHeight > fMinHeight;
        fAccountForShipDimensions = HasShipDimensions();
    }
    fShipname = ReadString(cSection, QStringLiteral("Shipname"), QString());
    const QString harbour = ReadString(cSection, QStringLiteral("HomeHarbourPoint"), QString());
    // An empty text leaves the point as it is instead of handing empty input to the JSON reader.
    if (!harbour.isEmpty())
        fHomeHarbourPoint->FromJSON(harbour);
    fATIS = ReadString(cSection, QStringLiteral("ATIS"), QString());
    fCallsign = ReadString(cSection, QStringLiteral("Callsign"), QString());
    fMMSI = ReadInteger(cSection, QStringLiteral("MMSI"), 0);
    const QString image = ReadString(cSection, QStringLiteral("ShipImage"), QString());
    // An absent name or file is normal and silently gives the built-in picture; only a file that
    // exists but cannot be read is worth a warning.
    if (!image.isEmpty() && QFileInfo::exists(image)) {
        QImage loaded;
        if (loaded.load(image)) {
            fShipBitmap = loaded;
        } else {
            Log(QStringLiteral("TMyShip._LoadProperties: invalid ship image \"%1\", using default")
                    .arg(image),
                TLogLevel::llWarning);
            fShipBitmap = DefaultShipImage();
        }
    } else {
        fShipBitmap = DefaultShipImage();
    }
    fWeight = static_cast<float>(ReadScaled(cSection, QStringLiteral("Weight"), 1, 0));
    fNominalSpeed = static_cast<float>(ReadScaled(cSection, QStringLiteral("NominalSpeed"), 10, 0));
    fMaxSpeed = static_cast<float>(ReadScaled(cSection, QStringLiteral("MaxSpeed"), 10, 0));
    fVesselType = static_cast<TVesselType>(
        ReadOrdinal(cSection, QStringLiteral("VesselType"), 2, static_cast<int>(TVesselType::vtCanoe)));
    fAnchorWatchRadius = ReadInteger(cSection, QStringLiteral("AnchorWatchRadius"), 50);
    fAnchorWatchUseSoundAlert = ReadBool(cSection, QStringLiteral("AnchorWatchSoundAlert"), true);
    fAnchorWatchUseEchoDots = ReadBool(cSection, QStringLiteral("AnchorWatchEchoDots"), true);
    fAnchorWatchUseTimeout = ReadBool(cSection, QStringLiteral("AnchorWatchTimeout"), true);
    fAnchorWatchTimeoutValue = ReadInteger(cSection, QStringLiteral("AnchorWatchTimeoutValue"), 60);
    fKeepCentered = ReadBool(cSection, QStringLiteral("keepcentered"), false);
    fLookAhead = ReadScaled(cSection, QStringLiteral("lookahead"), 100, 0);
    double fix = 0;
    const QString fixText = ReadString(cSection, QStringLiteral("lastfixutc"), QString());
    // Empty or unreadable text gives 0, the same as the initial value.
    fLastFixUTC = (!fixText.isEmpty() && IniTextToDateTime(fixText, fix)) ? fix : 0;
    // The default is given in scaled form: 5239723 / 100000 is 52.39723, the initial latitude in
    // the class.
    fLastLat = ReadScaled(cSection, QStringLiteral("lastlat"), 100000, 5239723);
    fLastLng = ReadScaled(cSection, QStringLiteral("lastlng"), 100000, 487860);
    fLastSoG = ReadScaled(cSection, QStringLiteral("lastsog"), 100, 0);
    fLastCoG = ReadScaled(cSection, QStringLiteral("lastcog"), 100, 0);
    fLastCtS = ReadScaled(cSection, QStringLiteral("lastcts"), 100, 0);
    // Must come last, because reading the harbour point can trigger its change handler and mark
    // the group as changed.
    fHasChanged = false;
}

void TMyShip::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteInteger(cSection, QStringLiteral("BoatAppearance"), static_cast<int>(fBoatAppearance));
    WriteBool(cSection, QStringLiteral("Vector"), fShowVector);
    WriteInteger(cSection, QStringLiteral("VectorLengthMeter"), fVectorLengthMeter);
    WriteScaled(cSection, QStringLiteral("Length"), 1, fLength);
    WriteScaled(cSection, QStringLiteral("Width"), 1, fWidth);
    WriteScaled(cSection, QStringLiteral("Depth"), 1, fDepth);
    WriteScaled(cSection, QStringLiteral("Height"), 1, fHeight);
    WriteScaled(cSection, QStringLiteral("MinHeight"), 1, fMinHeight);
    WriteScaled(cSection, QStringLiteral("Safetymargin"), 1, fSafetyMargin);
    WriteString(cSection, QStringLiteral("Shipname"), fShipname);
    WriteString(cSection, QStringLiteral("HomeHarbourPoint"), fHomeHarbourPoint->ToJSON());
    WriteString(cSection, QStringLiteral("ATIS"), fATIS);
    WriteString(cSection, QStringLiteral("Callsign"), fCallsign);
    WriteInteger(cSection, QStringLiteral("MMSI"), fMMSI);
    const QString image = ShipImageFilename();
    // A null picture is replaced by the built-in one, so that the path stored next refers to a
    // real picture.
    SaveSettingsPicture(fShipBitmap.isNull() ? DefaultShipImage() : fShipBitmap, image, "BMP");
    WriteString(cSection, QStringLiteral("ShipImage"), image);
    WriteScaled(cSection, QStringLiteral("Weight"), 1, fWeight);
    // Speeds use factor 10, so 6.5 knots is stored as 65. Loading must divide by the same factor.
    WriteScaled(cSection, QStringLiteral("NominalSpeed"), 10, fNominalSpeed);
    WriteScaled(cSection, QStringLiteral("MaxSpeed"), 10, fMaxSpeed);
    WriteInteger(cSection, QStringLiteral("VesselType"), static_cast<int>(fVesselType));
    WriteInteger(cSection, QStringLiteral("AnchorWatchRadius"), fAnchorWatchRadius);
    WriteBool(cSection, QStringLiteral("AnchorWatchSoundAlert"), fAnchorWatchUseSoundAlert);
    WriteBool(cSection, QStringLiteral("AnchorWatchEchoDots"), fAnchorWatchUseEchoDots);
    WriteBool(cSection, QStringLiteral("AnchorWatchTimeout"), fAnchorWatchUseTimeout);
    WriteInteger(cSection, QStringLiteral("AnchorWatchTimeoutValue"), fAnchorWatchTimeoutValue);
    WriteBool(cSection, QStringLiteral("keepcentered"), fKeepCentered);
    WriteScaled(cSection, QStringLiteral("lookahead"), 100, fLookAhead);
    WriteString(cSection, QStringLiteral("lastfixutc"), DateTimeToIniText(fLastFixUTC));
    WriteScaled(cSection, QStringLiteral("lastlat"), 100000, fLastLat);
    WriteScaled(cSection, QStringLiteral("lastlng"), 100000, fLastLng);
    WriteScaled(cSection, QStringLiteral("lastsog"), 100, fLastSoG);
    WriteScaled(cSection, QStringLiteral("lastcog"), 100, fLastCoG);
    WriteScaled(cSection, QStringLiteral("lastcts"), 100, fLastCtS);
    fHasChanged = false;
}

// Erasing the section and loading again makes the read calls fall back on their defaults, so these
// need not be repeated here.
void TMyShip::_FactoryReset() {
    Log(QStringLiteral("TMyShip.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    EraseSection(cSection);
    _LoadProperties();
}
