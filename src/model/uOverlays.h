#pragma once

// The tile servers the chart can show: base maps and transparent overlays, each described by
// a small ini file ("[Overlay]") in the overlays folder; with no such files, a built-in
// street map and sea-mark overlay. The group keeps the default and the last base map
// (section "Overlays") and the catalogue of installed overlay files ("catalog.json").
//
// Main thread only, except the catalogue: the update service's task copies it through
// SnapshotCatalog, which works under the catalogue lock on a copy of the list.

#include "uCatalogOwner.h"
#include "uOverlayTypes.h"
#include "uSettingsObject.h"
#include "uUpdateObjects.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TIniFile;

class TOverlay : public TObject {
public:
    TOverlay();
    ~TOverlay() override;

    void BeginUpdate() { fUpdating = true; }
    void EndUpdate() { fUpdating = false; }
    // Reports (this, aProperty) through OnHasChanged unless updating.
    void Notify(TPropID aProperty);

    bool HasChanged() const { return fHasChanged; }
    void SetHasChanged(bool aValue) { fHasChanged = aValue; }
    const QString& Filename() const { return fFilename; }
    const QString& TileServerType() const { return fTileServerType; }
    void SetTileServerType(const QString& aValue) { Set(fTileServerType, aValue); }
    bool SupportsOfflineTiles() const { return fSupportsOfflineTiles; }
    void SetSupportsOfflineTiles(bool aValue) { Set(fSupportsOfflineTiles, aValue); }
    const QString& Name() const { return fName; }
    void SetName(const QString& aValue) { Set(fName, aValue); }
    const QString& Displayname() const { return fDisplayName; }
    void SetDisplayName(const QString& aValue) { Set(fDisplayName, aValue); }
    const QString& Description() const { return fDescription; }
    void SetDescription(const QString& aValue) { Set(fDescription, aValue); }
    const QString& Copyright() const { return fCopyright; }
    void SetCopyright(const QString& aValue) { Set(fCopyright, aValue); }
    const QString& URLMask() const { return fURLMask; }
    void SetURLMask(const QString& aValue) { Set(fURLMask, aValue); }
    const QString& Host() const { return fHost; }
    void SetHost(const QString& aValue) { Set(fHost, aValue); }
    TOverlayType OverlayType() const { return fOverlayType; }
    void SetOverlayType(TOverlayType aValue) { Set(fOverlayType, aValue); }
    std::uint8_t MaxZoom() const { return fMaxZoom; }
    void SetMaxZoom(std::uint8_t aValue) { Set(fMaxZoom, aValue); }
    std::uint8_t MinZoom() const { return fMinZoom; }
    void SetMinZoom(std::uint8_t aValue) { Set(fMinZoom, aValue); }
    double Bounds_NELat() const { return fBounds_NELat; }
    void SetBounds_NELat(double aValue) { Set(fBounds_NELat, aValue); }
    double Bounds_NELng() const { return fBounds_NELng; }
    void SetBounds_NELng(double aValue) { Set(fBounds_NELng, aValue); }
    double Bounds_SWLat() const { return fBounds_SWLat; }
    void SetBounds_SWLat(double aValue) { Set(fBounds_SWLat, aValue); }
    double Bounds_SWLng() const { return fBounds_SWLng; }
    void SetBounds_SWLng(double aValue) { Set(fBounds_SWLng, aValue); }
    double Opacity() const { return fOpacity; }
    void SetOpacity(double aValue) { Set(fOpacity, aValue); }
    bool Visible() const { return fVisible; }
    void SetVisible(bool aValue);
    bool IsDefaultTileServer() const { return fIsDefaultTileServer; }
    void SetIsDefaultTileServer(bool aValue);
    QImage* Thumbnail() const { return fThumbnail.get(); }
    void SetThumbnail(std::unique_ptr<QImage> aBitmap);
    QImage* ErrorTile() const { return fErrorTile.get(); }
    TObject* TagObject() const { return fTagObject; }
    void SetTagObject(TObject* aValue) { fTagObject = aValue; }

    // The tile address: the URL mask with its three "%d" filled in by zoom, column and row,
    // in that order. The mask is never used as a format: false (and an empty address) for a
    // mask that IsValidURLMask refuses.
    bool GetTile(QString& aAddress, int x, int y, int zoom) const;
    // True for an empty mask and for a mask with exactly three "%d" and no other "%" than
    // "%%" (a literal "%").
    static bool IsValidURLMask(const QString& aMask);

    // Reads an overlay file. Nothing for a file that does not exist (true). False, with the
    // reason in aError, for a file that cannot be read or whose URL mask is refused.
    bool LoadFromFile(const QString& aFileName, QString* aError = nullptr);
    // Any thread: empty when aFileName is a whole tile-server definition, otherwise why not.
    // What replaces an installed definition must pass it: a file cut anywhere before the
    // end of its tile address is refused, where LoadFromFile would read it with defaults.
    // After the "[Overlay]" line every line is blank, a comment or a whole "key=value" of
    // that section; "name" and a "urlmask" with its three "%d" are there; the numbers are
    // whole and in range (zoom levels 0 to cMaxZoomLevel, the smallest not above the
    // largest, the bounds on the globe, the opacity 0 to 1000) and a thumbnail is a picture.
    static QString CheckWholeFile(const QString& aFileName);
    // Beyond this zoom level a tile's column and row no longer fit the address's numbers.
    static constexpr int cMaxZoomLevel = 30;
    void LoadProperties(const TIniFile& aIni);
    void LoadErrorTile();
    void SaveToFile();
    // Writes every key to section "Overlay" of the file (atomically); nothing for an empty
    // name. Raises EQuillError when the file cannot be written.
    void SaveToFile(const QString& aFileName);
    void SaveProperties(TIniFile& aIni);

    TPropertyNotifyEvent OnHasChanged;

    static const QString cSection;

private:
    template <typename T> void Set(T& aField, const T& aValue) {
        if constexpr (std::is_floating_point_v<T>) {
            if (aField == aValue) // a NaN on either side counts as a change
                return;
        } else if (aField == aValue) {
            return;
        }
        aField = aValue;
        fHasChanged = true;
    }

    QString fTileServerType = QStringLiteral("tsNone");
    QString fFilename;
    double fOpacity = 1;
    QString fName;
    QString fDisplayName;
    std::uint8_t fMaxZoom = 15;
    std::uint8_t fMinZoom = 1;
    std::unique_ptr<QImage> fThumbnail;
    double fBounds_NELat = 0;
    double fBounds_NELng = 0;
    double fBounds_SWLat = 0;
    double fBounds_SWLng = 0;
    bool fVisible = false;
    QString fDescription;
    QString fURLMask;
    QString fHost;
    QString fCopyright;
    TOverlayType fOverlayType = TOverlayType::otMap;
    bool fIsDefaultTileServer = false;
    std::unique_ptr<QImage> fErrorTile;
    TObject* fTagObject = nullptr; // not owned
    bool fHasChanged = false;
    bool fUpdating = false;
    bool fSupportsOfflineTiles = false;
};

class TOverlays : public TSettingsObject, public TCatalogOwner {
public:
    explicit TOverlays(TIniFile* aIniFile);
    ~TOverlays() override;

    const std::vector<std::unique_ptr<TOverlay>>& Overlays() const { return fOverlays; }
    int Count() const { return static_cast<int>(fOverlays.size()); }
    TOverlay* Overlay(int aIndex) const { return fOverlays.at(static_cast<std::size_t>(aIndex)).get(); }

    const QString& RootDir() const { return fRootDir; }
    void SetRootDir(const QString& aValue);

    TOverlay* AddOverlay();
    void DoOverlayChanged(TObject* Sender, TPropID aProperty);
    TOverlay* AddOverlay_OpenStreetMap();
    TOverlay* AddOverlay_OpenSeaMap();
    void LoadDefaultTileServer();
    void LoadOverlayServers();
    void ReloadOverlays() { LoadOverlayServers(); }

    TOverlay* OverlayByName(const QString& aName) const;
    int CountByType(TOverlayType aType) const;
    TOverlay* GetDefaultTileserver();
    void ClearDefaultTileServers(bool aSaveChange);
    void SetDefaultTileServer(TOverlay* aOverlay, bool aSaveChange);
    TOverlay* GetLastTileserver() const;
    void SetLastTileserver(const TOverlay* aOverlay);
    const QString& LastTileServerName() const { return fLastTileServerName; }
    QString GetOrder() const;
    void SetOrder(const QString& aText);
    // Moves the overlay at aFrom to aTo (the drawing order) and marks the list changed; out
    // of range indexes change nothing.
    void MoveOverlay(int aFrom, int aTo);

    bool GetHasChanged() const override;

    static const QString cSectionName;

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    struct TCatalogEntry {
        QString Name;
        QString FullFilename;
    };
    void UpdateCatalogSource();
    // The catalogue (see TCatalogOwner), built from the overlay files when it has no file.
    void CreateCatalogLocked() override;

    std::vector<std::unique_ptr<TOverlay>> fOverlays;
    QString fRootDir;
    QString fLastTileServerName;
    std::vector<TCatalogEntry> fCatalogSource; // under fLock
};
