#pragma once

#include "uSettingsObject.h"

#include <cstdint>
#include <functional>
#include <memory>

// What the map settings need of the catalogue of downloaded chart areas. The offline-areas
// subsystem derives its catalogue from this and installs Factory at start-up; without a
// factory the map settings hold no catalogue and only keep its file name.
class TCustomLocalAreaCatalog : public TObject {
public:
    // Remembers aFilename and, when that file exists, replaces the catalogue by its content.
    virtual void LoadFromFile(const QString& aFilename) = 0;
    // Writes the catalogue to the remembered file.
    virtual void SaveToFile() = 0;
    virtual void Clear() = 0;
    virtual void ToLog() = 0;
    virtual QString Filename() const = 0;

    // Creates a catalogue that remembers aFilename as its file.
    static std::function<std::unique_ptr<TCustomLocalAreaCatalog>(const QString& aFilename)> Factory;
};

// The last chart view, the tile cache options, the user's symbol scale and the catalogue of
// downloaded chart areas (section "map").
class TMapSettings : public TSettingsObject {
public:
    explicit TMapSettings(TIniFile* aIniFile);
    ~TMapSettings() override;

    TCustomLocalAreaCatalog* LocalAreaCatalog() const { return fLocalAreaCatalog.get(); }
    // The file of the catalogue as read from and written to "AreaCatalog".
    const QString& AreaCatalogFilename() const { return fAreaCatalogFilename; }

    bool UseLocalCache() const { return fUseLocalCache; }
    int MaxDaysInCache() const { return fMaxDaysInCache; }
    double SWLat() const { return fSWLat; }
    double NELng() const { return fNELng; }
    double SWLng() const { return fSWLng; }
    double NELat() const { return fNELat; }
    std::uint8_t Zoomlevel() const { return fZoomLevel; }
    double CenterLat() const { return fCenterLat; }
    double CenterLng() const { return fCenterLng; }
    float ScaleFactor() const { return fScaleFactor; }
    bool UseMouseWheelZoom() const { return fUseMouseWheelZoom; }

    void SetUseLocalCache(bool aValue) {
        SetValue(fUseLocalCache, aValue, TPropID::pidMapSettings_UseLocalCache);
    }
    void SetMaxDaysInCache(int aValue) {
        SetValue(fMaxDaysInCache, aValue, TPropID::pidMapSettings_MaxDaysInCache);
    }
    void SetUseMouseWheelZoom(bool aValue) {
        SetValue(fUseMouseWheelZoom, aValue, TPropID::pidMapSettings_UseMouseWheelZoom);
    }
    void SetNELat(double aValue) { SetValue(fNELat, aValue); }
    void SetNELng(double aValue) { SetValue(fNELng, aValue); }
    void SetSWLat(double aValue) { SetValue(fSWLat, aValue); }
    void SetSWLng(double aValue) { SetValue(fSWLng, aValue); }
    void SetCenterLat(double aValue) { SetValue(fCenterLat, aValue); }
    void SetCenterLng(double aValue) { SetValue(fCenterLng, aValue); }
    void SetZoomlevel(std::uint8_t aValue) { SetValue(fZoomLevel, aValue); }
    // Takes effect on the map symbols at once (the user scale), not only after a save.
    void SetScaleFactor(float aValue);

    void ToLog() const;

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    std::unique_ptr<TCustomLocalAreaCatalog> fLocalAreaCatalog;
    QString fAreaCatalogFilename;
    bool fUseLocalCache = true;
    int fMaxDaysInCache = 0;
    double fSWLat = 50.8434;
    double fNELng = 7.40318;
    double fSWLng = 3.2824;
    double fNELat = 53.81114;
    std::uint8_t fZoomLevel = 8;
    double fCenterLat = 52.1436;
    double fCenterLng = 5.23499;
    float fScaleFactor = 1.0f;
    bool fUseMouseWheelZoom = true;
};
