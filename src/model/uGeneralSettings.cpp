/*
 * Keeps the general settings in step with three places: the fields, the "general" section of the
 * ini file and the TMaskInfo object that holds language and units for formatting. Loading fills
 * the fields directly and then hands language and units to the mask info in one go. The setters
 * for those three values do the same one at a time and notify listeners afterwards. Saving mirrors
 * loading key by key, and a factory reset is an erased section followed by a normal load.
 */
#include "uGeneralSettings.h"

#include "uLogging.h"

#include <type_traits>

namespace {
const QString cSection = QStringLiteral("general");

// Upper bounds handed to ReadOrdinal. Each must name the last value of its enum, so a language
// added after lngDanish has to be entered here as well.
constexpr int cLastLanguage = static_cast<int>(TLanguage::lngDanish);
constexpr int cLastMask = static_cast<int>(TMask::MMMss);
// Shared by the speed and the distance unit, whose stored ordinals run from 0 to 1.
constexpr int cLastUnit = 1;
constexpr int cLastRouteFormat = static_cast<int>(TRouteFormat::rfGPX);

// The values an object holds before it is loaded. _LoadProperties uses these constants only for
// their type and passes its own ordinals as fallbacks, so a changed default has to be changed in
// both places.
constexpr TLanguage cDefLanguage = TLanguage::lngDutch;
constexpr TMask cDefFormatLat = TMask::DDMMmm;
constexpr TMask cDefFormatLng = TMask::DDDMMmm;
constexpr TMask cDefFormatSpeed = TMask::CCc;
constexpr TMask cDefFormatDistance = TMask::NNNn;
constexpr TMask cDefFormatCourse = TMask::DDDd;
constexpr TMask cDefFormatTime = TMask::HHmm;
constexpr TUnitSpeed cDefUnitSpeed = TUnitSpeed::suKnots;
constexpr TUnitDistance cDefUnitDistance = TUnitDistance::duMile;
constexpr TRouteFormat cDefExportFormat = TRouteFormat::rfKML;
} // namespace

// Reads nothing from the ini file. The mask info receives language and units when the properties
// are loaded, not here.
TGeneralSettings::TGeneralSettings(TIniFile* aIniFile)
    : TSettingsObject(aIniFile), fMaskInfo(std::make_unique<TMaskInfo>()), fLanguage(cDefLanguage),
      fFormatLongitude(cDefFormatLng), fUnitDistance(cDefUnitDistance), fFormatSpeed(cDefFormatSpeed),
      fFormatLatitude(cDefFormatLat), fUnitSpeed(cDefUnitSpeed), fFormatCourse(cDefFormatCourse),
      fFormatDistance(cDefFormatDistance), fFormatTime(cDefFormatTime), fExportFormat(cDefExportFormat) {}

TGeneralSettings::~TGeneralSettings() = default;

// Called after a load, when the fields were assigned without the setters. The display masks are
// not passed on, only language and units.
void TGeneralSettings::PassToMaskInfo() {
    fMaskInfo->SetLanguage(fLanguage);
    fMaskInfo->SetUnitSpeed(fUnitSpeed);
    fMaskInfo->SetUnitDistance(fUnitDistance);
}

void TGeneralSettings::SetLanguage(TLanguage aValue) {
    // When SetValue reports no change, neither the mask info nor the listeners are touched.
    if (!SetValue(fLanguage, aValue))
        return;
    // Comes before the notification, so that a listener that formats a value in response already
    // gets the new language.
    fMaskInfo->SetLanguage(aValue);
    NotifyChange(this, TPropID::pidGeneralSettings_Language);
}

void TGeneralSettings::SetUnitSpeed(TUnitSpeed aValue) {
    if (!SetValue(fUnitSpeed, aValue))
        return;
    // As with the language, the mask info is updated first; a listener redrawing speeds then sees
    // the new unit.
    fMaskInfo->SetUnitSpeed(aValue);
    NotifyChange(this, TPropID::pidGeneralSettings_UnitSpeed);
}

void TGeneralSettings::SetUnitDistance(TUnitDistance aValue) {
    if (!SetValue(fUnitDistance, aValue))
        return;
    // Same order as for the speed unit: mask info first, listeners second.
    fMaskInfo->SetUnitDistance(aValue);
    NotifyChange(this, TPropID::pidGeneralSettings_UnitDistance);
}

// Assigns the fields directly instead of through the setters, so no change notification is sent
// from here for the values read.
void TGeneralSettings::_LoadProperties() {
    if (fIniFile) {
        NoteMissingSection(cSection);
        // The fallbacks of the plain numbers, switches and widths repeat the initial values in the
        // header; keep the two equal, or a missing key and a missing ini file would give different
        // settings.
        fAutoSaveIntervalSec = ReadInteger(cSection, QStringLiteral("autosaveintervalsec"), 600);
        fFormPsnX = ReadInteger(cSection, QStringLiteral("formx"), 0);
        fFormPsnY = ReadInteger(cSection, QStringLiteral("formy"), 0);
        fFormWidth = ReadInteger(cSection, QStringLiteral("formw"), 0);
        fFormHeight = ReadInteger(cSection, QStringLiteral("formh"), 0);
        // decltype of a constexpr constant is a const type; remove_const_t strips that, leaving
        // the plain enum as the target of the cast. The same pattern is used for the other enums
        // below.
        fLanguage = static_cast<std::remove_const_t<decltype(cDefLanguage)>>(
            ReadOrdinal(cSection, QStringLiteral("language"), 1, cLastLanguage));
        fFormatLatitude = static_cast<std::remove_const_t<decltype(cDefFormatLat)>>(
            ReadOrdinal(cSection, QStringLiteral("formatlat"), 5, cLastMask));
        fFormatLongitude = static_cast<std::remove_const_t<decltype(cDefFormatLng)>>(
            ReadOrdinal(cSection, QStringLiteral("formatlng"), 8, cLastMask));
        fFormatSpeed = static_cast<std::remove_const_t<decltype(cDefFormatSpeed)>>(
            ReadOrdinal(cSection, QStringLiteral("formatspeed"), 14, cLastMask));
        fFormatDistance = static_cast<std::remove_const_t<decltype(cDefFormatDistance)>>(
            ReadOrdinal(cSection, QStringLiteral("formatdistance"), 10, cLastMask));
        fFormatCourse = static_cast<std::remove_const_t<decltype(cDefFormatCourse)>>(
            ReadOrdinal(cSection, QStringLiteral("formatcourse"), 2, cLastMask));
        fUnitSpeed = static_cast<std::remove_const_t<decltype(cDefUnitSpeed)>>(
            ReadOrdinal(cSection, QStringLiteral("unitspeed"), 0, cLastUnit));
        fUnitDistance = static_cast<std::remove_const_t<decltype(cDefUnitDistance)>>(
            ReadOrdinal(cSection, QStringLiteral("unitdistance"), 0, cLastUnit));
        fFormatTime = static_cast<std::remove_const_t<decltype(cDefFormatTime)>>(
            ReadOrdinal(cSection, QStringLiteral("formattime"), 21, cLastMask));
        fLogGPS = ReadBool(cSection, QStringLiteral("loggps"), false);
        fLogUsage = ReadBool(cSection, QStringLiteral("logusage"), false);
        fLogShowOnExit = ReadBool(cSection, QStringLiteral("logshowonexit"), false);
        fSaveLogPerSession = ReadBool(cSection, QStringLiteral("savelogpersession"), false);
        fWidthTrackPlayback = ReadScaled(cSection, QStringLiteral("widthtrackplayback"), 1, 560);
        fWidthEditRoute = ReadScaled(cSection, QStringLiteral("widtheditroute"), 1, 380);
        fWidthUseRoute = ReadScaled(cSection, QStringLiteral("widthuseroute"), 1, 560);
        fWidthDatasets = ReadScaled(cSection, QStringLiteral("widthdatasets"), 1, 630);
        fSearchHistory = ReadString(cSection, QStringLiteral("searchhistory"), QString());
        fPreventSleep = ReadBool(cSection, QStringLiteral("preventsleep"), true);
        fExportFormat = static_cast<std::remove_const_t<decltype(cDefExportFormat)>>(
            ReadOrdinal(cSection, QStringLiteral("exportformat"), 1, cLastRouteFormat));
        // Last of the section: files written before the key read as a normal window.
        fFormMaximized = ReadBool(cSection, QStringLiteral("formmaximized"), false);
        // The fields now match what was read, so there is nothing to save yet.
        fHasChanged = false;
    }
    // Stands outside the test on purpose: without an ini file the mask info still has to receive
    // the constructor's language and units.
    PassToMaskInfo();
}

// Every key here must have the name and kind that _LoadProperties reads; a setting added to one
// method has to be added to the other.
void TGeneralSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteInteger(cSection, QStringLiteral("autosaveintervalsec"), fAutoSaveIntervalSec);
    WriteInteger(cSection, QStringLiteral("formx"), fFormPsnX);
    WriteInteger(cSection, QStringLiteral("formy"), fFormPsnY);
    WriteInteger(cSection, QStringLiteral("formw"), fFormWidth);
    WriteInteger(cSection, QStringLiteral("formh"), fFormHeight);
    // Enums are stored as their ordinals. Inserting or reordering enum values would change the
    // meaning of files already written; adding at the end does not.
    WriteInteger(cSection, QStringLiteral("language"), static_cast<int>(fLanguage));
    WriteInteger(cSection, QStringLiteral("formatlat"), static_cast<int>(fFormatLatitude));
    WriteInteger(cSection, QStringLiteral("formatlng"), static_cast<int>(fFormatLongitude));
    WriteInteger(cSection, QStringLiteral("formatspeed"), static_cast<int>(fFormatSpeed));
    WriteInteger(cSection, QStringLiteral("formatdistance"), static_cast<int>(fFormatDistance));
    WriteInteger(cSection, QStringLiteral("formatcourse"), static_cast<int>(fFormatCourse));
    WriteInteger(cSection, QStringLiteral("unitspeed"), static_cast<int>(fUnitSpeed));
    WriteInteger(cSection, QStringLiteral("unitdistance"), static_cast<int>(fUnitDistance));
    WriteInteger(cSection, QStringLiteral("formattime"), static_cast<int>(fFormatTime));
    WriteBool(cSection, QStringLiteral("loggps"), fLogGPS);
    WriteBool(cSection, QStringLiteral("logusage"), fLogUsage);
    WriteBool(cSection, QStringLiteral("logshowonexit"), fLogShowOnExit);
    WriteBool(cSection, QStringLiteral("savelogpersession"), fSaveLogPerSession);
    WriteScaled(cSection, QStringLiteral("widthtrackplayback"), 1, fWidthTrackPlayback);
    WriteScaled(cSection, QStringLiteral("widtheditroute"), 1, fWidthEditRoute);
    WriteScaled(cSection, QStringLiteral("widthuseroute"), 1, fWidthUseRoute);
    WriteScaled(cSection, QStringLiteral("widthdatasets"), 1, fWidthDatasets);
    WriteString(cSection, QStringLiteral("searchhistory"), fSearchHistory);
    WriteBool(cSection, QStringLiteral("preventsleep"), fPreventSleep);
    WriteInteger(cSection, QStringLiteral("exportformat"), static_cast<int>(fExportFormat));
    WriteBool(cSection, QStringLiteral("formmaximized"), fFormMaximized);
    fHasChanged = false;
}

void TGeneralSettings::_FactoryReset() {
    Log(QStringLiteral("TGeneralSettings.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // With the section gone, the load below finds no keys and takes its fallbacks, and it also
    // refreshes the mask info. Without an ini file the method has already returned and the current
    // values stay.
    EraseSection(cSection);
    _LoadProperties();
}
