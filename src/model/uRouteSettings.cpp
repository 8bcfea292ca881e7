/*
 * Moves the route settings between the fields and their ini section, and ties the route-service
 * registry into the same load, save and change reporting. A change to a single service is passed
 * on to this group's listeners, while a change to the registry is written to the file at once.
 */
#include "uRouteSettings.h"

#include "uIniFile.h"
#include "uLogging.h"

namespace {
const QString cSection = QStringLiteral("routesettings");
}

TRouteSettings::TRouteSettings(TIniFile* aIniFile)
    : TSettingsObject(aIniFile), fRouteServices(std::make_unique<TRouteServices>(aIniFile, true)) {
    // Both callbacks capture this; the registry is owned by this object, which keeps the captured
    // pointer valid while the registry lives.
    fRouteServices->fOnHasChanged = [this](TObject* Sender) { DoRouteServicesChanged(Sender); };
    fRouteServices->fOnRouteServiceChange = [this](TObject* Sender, TPropID aProperty) {
        DoRouteServiceChanged(Sender, aProperty);
    };
}

TRouteSettings::~TRouteSettings() = default;

bool TRouteSettings::GetHasChanged() const {
    return fHasChanged || fRouteServices->fHasChanged;
}

void TRouteSettings::DoRouteServiceChanged(TObject* Sender, TPropID aProperty) {
    // Sender is passed on as received, so listeners learn the source of the change and not just
    // this group.
    NotifyChange(Sender, aProperty);
}

void TRouteSettings::DoRouteServicesChanged(TObject*) {
    // The lock is held over both steps, so no other holder of it can come between saving the
    // services and updating the file.
    std::lock_guard lock(SettingsSaveLock());
    fRouteServices->SaveProperties();
    if (fIniFile)
        fIniFile->UpdateFile();
}

void TRouteSettings::_LoadProperties() {
    if (!fIniFile)
        return;
    NoteMissingSection(cSection);
    // The fallback values here repeat the initial values in the class; change both together.
    fRouteFillColor = ReadColor(cSection, QStringLiteral("RouteFillColor"), 0xFFFFA500);
    fRouteThickness = ReadInteger(cSection, QStringLiteral("RouteThickness"), 4);
    fRouteStrokeColor = ReadColor(cSection, QStringLiteral("RouteStrokeColor"), 0xFFFF0000);
    fRouteStrokeThickness = ReadInteger(cSection, QStringLiteral("RouteStrokeThickness"), 1);
    fEnableAutoSync = ReadBool(cSection, QStringLiteral("RouteEnableAutoSync"), true);
    // The fallback 200 at scale 1000 matches the field's initial 0.2. Saving has to use the same
    // scale.
    fPointsOnRouteSensitivityNM = ReadScaled(cSection, QStringLiteral("PointsOnRouteSensitivity"), 1000, 200);
    fRouteServices->LoadProperties();
    fHasChanged = false;
}

void TRouteSettings::_SaveProperties() {
    if (!fIniFile)
        return;
    WriteColor(cSection, QStringLiteral("RouteFillColor"), fRouteFillColor);
    WriteInteger(cSection, QStringLiteral("RouteThickness"), fRouteThickness);
    WriteColor(cSection, QStringLiteral("RouteStrokeColor"), fRouteStrokeColor);
    WriteInteger(cSection, QStringLiteral("RouteStrokeThickness"), fRouteStrokeThickness);
    WriteBool(cSection, QStringLiteral("RouteEnableAutoSync"), fEnableAutoSync);
    WriteScaled(cSection, QStringLiteral("PointsOnRouteSensitivity"), 1000, fPointsOnRouteSensitivityNM,
                true);
    fRouteServices->SaveProperties();
    fHasChanged = false;
}

void TRouteSettings::_FactoryReset() {
    Log(QStringLiteral("TRouteSettings.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // Only the group's own section: the services reload their untouched sections.
    EraseSection(cSection);
    // With the section erased, the reads find no keys and return their fallback values.
    _LoadProperties();
}
