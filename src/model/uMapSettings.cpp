/*
 * Moves the map settings between the "map" section and the fields, and keeps the global gUserScale
 * equal to the loaded or changed scale factor. Loading assigns the fields directly rather than
 * through the setters, then clears the changed flag. The area catalogue is optional, so each use
 * of it is guarded; its file name is kept as a setting either way.
 */
#include "uMapSettings.h"

#include "uDirectories.h"
#include "uGroupScaling.h"
#include "uLogging.h"

std::function<std::unique_ptr<TCustomLocalAreaCatalog>(const QString&)> TCustomLocalAreaCatalog::Factory;

namespace {
const QString cSection = QStringLiteral("map");
}

// Factory is consulted only here, so it must be installed before the settings are constructed. The
// catalogue starts without a file name and gets one in _LoadProperties.
TMapSettings::TMapSettings(TIniFile* aIniFile) : TSettingsObject(aIniFile) {
    if (TCustomLocalAreaCatalog::Factory)
        fLocalAreaCatalog = TCustomLocalAreaCatalog::Factory(QString());
    fScaleFactor = 1.0f;
}

TMapSettings::~TMapSettings() = default;

// gUserScale is touched only when SetValue returns true.
void TMapSettings::SetScaleFactor(float aValue) {
    if (SetValue(fScaleFactor, aValue))
        gUserScale = fScaleFactor;
}

void TMapSettings::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    fAreaCatalogFilename = ReadString(cSection, QStringLiteral("AreaCatalog"), gLocalAreaCatalogFilename);
    if (fLocalAreaCatalog)
        fLocalAreaCatalog->LoadFromFile(fAreaCatalogFilename);
    fUseLocalCache = ReadBool(cSection, QStringLiteral("UseLocalCache"), true);
    // The stored value is kept as it is read: the tile cache is told how long to keep tiles
    // exactly as the user set it, across restarts.
    fMaxDaysInCache = ReadInteger(cSection, QStringLiteral("MaxDaysInCache"), 0);
    fUseMouseWheelZoom = ReadBool(cSection, QStringLiteral("UseMouseWheelZoom"), true);
    // Coordinates use a scale of 100000: the default 5381114 stands for 53.81114, the value fNELat
    // has in its declaration. Change the two together.
    fNELat = ReadScaled(cSection, QStringLiteral("NELat"), 100000, 5381114);
    fNELng = ReadScaled(cSection, QStringLiteral("NELng"), 100000, 740318);
    fSWLat = ReadScaled(cSection, QStringLiteral("SWLat"), 100000, 5084340);
    fSWLng = ReadScaled(cSection, QStringLiteral("SWLng"), 100000, 328240);
    fCenterLat = ReadScaled(cSection, QStringLiteral("CenterLat"), 100000, 5214360);
    fCenterLng = ReadScaled(cSection, QStringLiteral("CenterLng"), 100000, 523499);
    // 8 is also the field's initial value, and 255 is the largest value a std::uint8_t holds.
    fZoomLevel = static_cast<std::uint8_t>(ReadOrdinal(cSection, QStringLiteral("zoomlevel"), 8, 255));
    fScaleFactor = static_cast<float>(ReadScaled(cSection, QStringLiteral("ScaleFactor"), 100, 100));
    // The field was assigned without SetScaleFactor, so the global has to be updated here.
    gUserScale = fScaleFactor;
    fHasChanged = false;
}

void TMapSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    // The catalogue's own file name replaces the stored one before it is written. Without a
    // catalogue, the name that was loaded is written back, so the setting survives.
    if (fLocalAreaCatalog) {
        fLocalAreaCatalog->SaveToFile();
        fAreaCatalogFilename = fLocalAreaCatalog->Filename();
    }
    WriteString(cSection, QStringLiteral("AreaCatalog"), fAreaCatalogFilename);
    WriteBool(cSection, QStringLiteral("UseLocalCache"), fUseLocalCache);
    WriteInteger(cSection, QStringLiteral("MaxDaysInCache"), fMaxDaysInCache);
    WriteBool(cSection, QStringLiteral("UseMouseWheelZoom"), fUseMouseWheelZoom);
    WriteScaled(cSection, QStringLiteral("NELat"), 100000, fNELat);
    WriteScaled(cSection, QStringLiteral("NELng"), 100000, fNELng);
    WriteScaled(cSection, QStringLiteral("SWLat"), 100000, fSWLat);
    WriteScaled(cSection, QStringLiteral("SWLng"), 100000, fSWLng);
    WriteScaled(cSection, QStringLiteral("CenterLat"), 100000, fCenterLat);
    WriteScaled(cSection, QStringLiteral("CenterLng"), 100000, fCenterLng);
    WriteInteger(cSection, QStringLiteral("zoomlevel"), fZoomLevel);
    WriteScaled(cSection, QStringLiteral("ScaleFactor"), 100, fScaleFactor);
    fHasChanged = false;
}

void TMapSettings::_FactoryReset() {
    Log(QStringLiteral("TMapSettings.FactoryReset"), TLogLevel::llInfo);
    if (fLocalAreaCatalog)
        fLocalAreaCatalog->Clear();
    if (!fIniFile)
        return;
    // With the section gone, _LoadProperties finds no keys and falls back to its defaults, which
    // also puts gUserScale back to 1.0 (100 at scale 100). Without an ini file, only the catalogue
    // is cleared.
    EraseSection(cSection);
    _LoadProperties();
}

void TMapSettings::ToLog() const {
    Log(QStringLiteral("MapSettings - START"), TLogLevel::llInfo);
    if (fLocalAreaCatalog)
        fLocalAreaCatalog->ToLog();
    Log(QStringLiteral("MapSettings - END"), TLogLevel::llInfo);
}
