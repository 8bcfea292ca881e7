/*
 * Holds the general settings in memory and gives typed access to them. Getters return the field;
 * most setters hand the new value to SetValue of the base class together with a property ID, while
 * language and units have setters in the source file because the owned TMaskInfo must follow them.
 * Window bounds and search history are set without a property ID. The base class reaches the ini
 * file through the three protected overrides.
 */
#pragma once

#include "uLanguageUtils.h"
#include "uMaritimeConverters.h"
#include "uRouteTypes.h"
#include "uSettingsObject.h"

#include <memory>

// Language, units and display formats, window bounds, logging options, panel widths, search
// history, sleep prevention, the export format of routes and the auto-save interval (section
// "general").
class TGeneralSettings : public TSettingsObject {
public:
    explicit TGeneralSettings(TIniFile* aIniFile);
    ~TGeneralSettings() override;

    // Stays owned by this object and is valid only as long as it lives. Change language and units
    // through the setters here, not on the returned object, or the saved fields would no longer
    // agree with it.
    TMaskInfo* MaskInfo() const { return fMaskInfo.get(); }
    // There is no setter: the interval changes only when the properties are loaded.
    int AutoSaveIntervalSec() const { return fAutoSaveIntervalSec; }
    int FormPsnX() const { return fFormPsnX; }
    int FormPsnY() const { return fFormPsnY; }
    int FormWidth() const { return fFormWidth; }
    int FormHeight() const { return fFormHeight; }
    // The main window was maximised when it closed; the bounds above are its normal ones.
    bool FormMaximized() const { return fFormMaximized; }
    TLanguage Language() const { return fLanguage; }
    TMask FormatLongitude() const { return fFormatLongitude; }
    TUnitDistance UnitDistance() const { return fUnitDistance; }
    TMask FormatSpeed() const { return fFormatSpeed; }
    TMask FormatLatitude() const { return fFormatLatitude; }
    TUnitSpeed UnitSpeed() const { return fUnitSpeed; }
    TMask FormatCourse() const { return fFormatCourse; }
    TMask FormatDistance() const { return fFormatDistance; }
    TMask FormatTime() const { return fFormatTime; }
    bool LogUsage() const { return fLogUsage; }
    bool LogGPS() const { return fLogGPS; }
    bool LogShowOnExit() const { return fLogShowOnExit; }
    double WidthTrackPlayback() const { return fWidthTrackPlayback; }
    double WidthEditRoute() const { return fWidthEditRoute; }
    double WidthUseRoute() const { return fWidthUseRoute; }
    double WidthDatasets() const { return fWidthDatasets; }
    // A reference to the field itself; take a copy if the text must outlive a later
    // SetSearchHistory or load.
    const QString& SearchHistory() const { return fSearchHistory; }
    bool SaveLogPerSession() const { return fSaveLogPerSession; }
    bool PreventSleep() const { return fPreventSleep; }
    TRouteFormat ExportFormat() const { return fExportFormat; }

    // These three also update the mask info, so a plain SetValue, as in the setters below, would
    // not be enough.
    void SetLanguage(TLanguage aValue);
    void SetUnitSpeed(TUnitSpeed aValue);
    void SetUnitDistance(TUnitDistance aValue);
    // The display masks live only in their fields; unlike the units, they are not copied to the
    // mask info.
    void SetFormatLatitude(TMask aValue) {
        SetValue(fFormatLatitude, aValue, TPropID::pidGeneralSettings_FormatLatitude);
    }
    void SetFormatLongitude(TMask aValue) {
        SetValue(fFormatLongitude, aValue, TPropID::pidGeneralSettings_FormatLongitude);
    }
    void SetFormatCourse(TMask aValue) {
        SetValue(fFormatCourse, aValue, TPropID::pidGeneralSettings_FormatCourse);
    }
    void SetFormatSpeed(TMask aValue) {
        SetValue(fFormatSpeed, aValue, TPropID::pidGeneralSettings_FormatSpeed);
    }
    void SetFormatDistance(TMask aValue) {
        SetValue(fFormatDistance, aValue, TPropID::pidGeneralSettings_FormatDistance);
    }
    void SetFormatTime(TMask aValue) {
        SetValue(fFormatTime, aValue, TPropID::pidGeneralSettings_FormatTime);
    }
    void SetLogUsage(bool aValue) { SetValue(fLogUsage, aValue, TPropID::pidGeneralSettings_LogUsage); }
    void SetLogGPS(bool aValue) { SetValue(fLogGPS, aValue, TPropID::pidGeneralSettings_LogGPS); }
    void SetLogShowOnExit(bool aValue) {
        SetValue(fLogShowOnExit, aValue, TPropID::pidGeneralSettings_LogShowOnExit);
    }
    void SetSaveLogPerSession(bool aValue) {
        SetValue(fSaveLogPerSession, aValue, TPropID::pidGeneralSettings_SaveLogPerSession);
    }
    void SetPreventSleep(bool aValue) {
        SetValue(fPreventSleep, aValue, TPropID::pidGeneralSettings_PreventSleep);
    }
    void SetExportFormat(TRouteFormat aValue) {
        SetValue(fExportFormat, aValue, TPropID::pidGeneralSettings_ExportFormat);
    }
    // Panel widths are stored as given; no range is enforced here.
    void SetWidthTrackPlayback(double aValue) {
        SetValue(fWidthTrackPlayback, aValue, TPropID::pidGeneralSettings_WidthTrackPlayback);
    }
    void SetWidthEditRoute(double aValue) {
        SetValue(fWidthEditRoute, aValue, TPropID::pidGeneralSettings_WidthEditRoute);
    }
    void SetWidthUseRoute(double aValue) {
        SetValue(fWidthUseRoute, aValue, TPropID::pidGeneralSettings_WidthUseRoute);
    }
    void SetWidthDatasets(double aValue) {
        SetValue(fWidthDatasets, aValue, TPropID::pidGeneralSettings_WidthDatasets);
    }
    // No property ID is passed for the window bounds, the maximised flag and the search history,
    // so these calls name no property to listeners.
    void SetFormPsnX(int aValue) { SetValue(fFormPsnX, aValue); }
    void SetFormPsnY(int aValue) { SetValue(fFormPsnY, aValue); }
    void SetFormWidth(int aValue) { SetValue(fFormWidth, aValue); }
    void SetFormHeight(int aValue) { SetValue(fFormHeight, aValue); }
    void SetFormMaximized(bool aValue) { SetValue(fFormMaximized, aValue); }
    void SetSearchHistory(const QString& aValue) { SetValue(fSearchHistory, aValue); }

    // Tells stored bounds from the defaults. Only the size counts, because a position of 0,0 can
    // be real: 0 by 0 gives false, 800 by 600 gives true whatever the position.
    bool HasFormBounds() const { return fFormWidth >= 1 && fFormHeight >= 1; }

protected:
    // The load can run again on a live object, as the factory reset does, so it has to assign
    // every stored field and not rely on initial values.
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    void PassToMaskInfo();

    // Created in the constructor and never replaced here, so the pointer from MaskInfo() stays the
    // same for the life of the object.
    std::unique_ptr<TMaskInfo> fMaskInfo;
    // The initial values in this list are the ones that hold when there is no ini file to load
    // from.
    int fAutoSaveIntervalSec = 600;
    int fFormPsnX = 0;
    int fFormPsnY = 0;
    int fFormWidth = 0;
    int fFormHeight = 0;
    // The enum fields have no initial value here; the constructor must set each of them, including
    // any added later.
    TLanguage fLanguage;
    TMask fFormatLongitude;
    TUnitDistance fUnitDistance;
    TMask fFormatSpeed;
    TMask fFormatLatitude;
    TUnitSpeed fUnitSpeed;
    TMask fFormatCourse;
    TMask fFormatDistance;
    TMask fFormatTime;
    bool fLogUsage = false;
    bool fLogGPS = false;
    bool fLogShowOnExit = false;
    double fWidthTrackPlayback = 560;
    double fWidthEditRoute = 380;
    double fWidthUseRoute = 560;
    double fWidthDatasets = 630;
    QString fSearchHistory;
    bool fSaveLogPerSession = false;
    bool fPreventSleep = true;
    TRouteFormat fExportFormat;
    bool fFormMaximized = false;
};
