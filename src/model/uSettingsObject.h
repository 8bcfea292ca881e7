#pragma once

// The settings tree: one root (`TSettings`, reached through the global `Settings`) that owns
// one object per settings group on one shared ini file object, and the base class of every
// group (`TSettingsObject`).
//
// The groups of this folder (ship, map, route, track, AIS, general, application, account) are
// created by the root itself. The document lists (note collections, map layers, routes,
// tracks, overlays) are groups too; each is held in a slot of the root that its own unit
// fills in `TSettings::CreateDocumentLists` when it is written. Until then the slot is empty
// and every walk over the groups skips it.

#include "uObject.h"
#include "uPropertyID.h"
#include "uSet.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TIniFile;
class TSettings;
class TMapSettings;
class TMyShip;
class TRouteSettings;
class TGeneralSettings;
class TTrackSettings;
class TAccountSettings;
class TAppSettings;
class TAISSettings;
class TTracks;
class TNoteCollections;
class TRoutes;
class TLayers;
class TOverlays;

// The groups the root loads, in the order in which it loads them.
enum class TSettingsGroup {
    sgMapSettings,
    sgMyShip,
    sgLayers,
    sgRoutes,
    sgTracks,
    sgRouteSettings,
    sgAISSettings,
    sgGeneralSettings,
    sgTrackSettings,
    sgCollections,
    sgOverlays,
    sgAppSettings,
    sgAccount,
};
using TSettingsGroups = TSet<TSettingsGroup>;

// Every group except the account settings, which are loaded on their own.
inline const TSettingsGroups SettingsGroupAll = {
    TSettingsGroup::sgMapSettings, TSettingsGroup::sgMyShip,          TSettingsGroup::sgLayers,
    TSettingsGroup::sgRoutes,      TSettingsGroup::sgTracks,          TSettingsGroup::sgRouteSettings,
    TSettingsGroup::sgAISSettings, TSettingsGroup::sgGeneralSettings, TSettingsGroup::sgTrackSettings,
    TSettingsGroup::sgCollections, TSettingsGroup::sgOverlays,        TSettingsGroup::sgAppSettings};

// The pages of the settings area (titles and factory in uSettingsType_Helper and
// uSettingsFactory).
enum class TSettingsType {
    stNone,
    stApplicationSettings,
    stGeneralSettings,
    stMapSettings,
    stRouteSettings,
    stTrackSettings,
    stMyShipSettings,
    stAccountSettings,
    stMaps,
    stRoutes,
    stTracks,
    stLayers,
    stFeedback,
    stHelpOnline,
    stAbout,
    stNews,
    stTips,
    stUserLayers,
    stLibrary,
    stNautiloft,
    stNMEASourceManager,
};

// The default of every date the application group stores: 2000-01-01.
extern const double DEFAULT_DATE;

// The process-wide save lock. Every save of the tree into the ini file object and every write
// of that object to disk holds it, so the auto-save task on a pool thread never writes a
// half-saved group. Recursive, because the root's save holds it around the groups' saves.
std::recursive_mutex& SettingsSaveLock();

// Writes a picture kept beside the main ini file through a temporary file renamed over the
// old one, so a failed write never leaves the previous picture destroyed. aFormat is the
// image format ("BMP", "PNG"). False (with an error line in the log) when it failed.
bool SaveSettingsPicture(const QImage& aImage, const QString& aFilename, const char* aFormat);

class TSettingsObject : public TObject {
public:
    explicit TSettingsObject(TIniFile* aIniFile);
    ~TSettingsObject() override;
    TSettingsObject(const TSettingsObject&) = delete;
    TSettingsObject& operator=(const TSettingsObject&) = delete;

    // The entry points; the underscore operations are never called from outside. A save or
    // reset of one group writes the file at once (atomically); inside a save or reset of the
    // whole tree the file is written once, at its end.
    void LoadProperties();
    void SaveProperties();
    void FactoryReset();

    void EnableUpdate() { fDoUpdate = true; }
    void DisableUpdate() { fDoUpdate = false; }

    void SetHasChanged(bool aValue) { fHasChanged = aValue; }
    virtual bool GetHasChanged() const { return fHasChanged; }
    bool IsLoading() const { return fIsLoading; }
    bool IsResetting() const { return fIsResetting; }
    bool DoUpdate() const { return fDoUpdate; }

    TIniFile* IniFile() const { return fIniFile; }
    TSettings* Settings() const { return fSettings; }
    void SetSettings(TSettings* aSettings) { fSettings = aSettings; }

    // Reports (Sender, aPropID) unless the group loads or notification is switched off.
    void NotifyChange(TObject* Sender, TPropID aPropID);
    // For plain change events of sub-objects: marks the group changed, reports nothing.
    void DoHasChanged(TObject* Sender);
    // For sub-objects that ask for an immediate save.
    void DoRequestSave(TObject* Sender);

    TPropertyNotifyEvent fOnHasChanged;

protected:
    virtual void _LoadProperties() = 0;
    virtual void _SaveProperties() = 0;
    virtual void _FactoryReset() = 0;

    // The standard setter pattern: store a differing value, mark the group changed and, with
    // a property id, report it. Returns whether the value differed.
    template <typename T> bool SetValue(T& aField, const T& aValue) {
        if (Same(aField, aValue))
            return false;
        aField = aValue;
        fHasChanged = true;
        return true;
    }
    template <typename T> bool SetValue(T& aField, const T& aValue, TPropID aPropID) {
        if (!SetValue(aField, aValue))
            return false;
        NotifyChange(this, aPropID);
        return true;
    }

    // Value encodings of the main ini file shared by every group.
    QString ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const;
    void WriteString(const QString& aSection, const QString& aKey, const QString& aValue);
    // Decimal integers; a missing, unreadable or out-of-range value gives aDefault (the last
    // two with a warning in the log).
    int ReadInteger(const QString& aSection, const QString& aKey, int aDefault) const;
    void WriteInteger(const QString& aSection, const QString& aKey, int aValue);
    std::int64_t ReadInt64(const QString& aSection, const QString& aKey, std::int64_t aDefault) const;
    void WriteInt64(const QString& aSection, const QString& aKey, std::int64_t aValue);
    // An enumeration's ordinal; a value outside 0..aMax gives aDefault and a warning.
    int ReadOrdinal(const QString& aSection, const QString& aKey, int aDefault, int aMax) const;
    // "1"/"0"; any integer other than 0 reads as true.
    bool ReadBool(const QString& aSection, const QString& aKey, bool aDefault) const;
    void WriteBool(const QString& aSection, const QString& aKey, bool aValue);
    // Reals as scaled integers: written as value * scale rounded half to even (or truncated),
    // read as integer / scale. aDefault is the stored (scaled) default.
    double ReadScaled(const QString& aSection, const QString& aKey, double aScale,
                      std::int64_t aDefault) const;
    void WriteScaled(const QString& aSection, const QString& aKey, double aScale, double aValue,
                     bool aTruncate = false);
    // 32-bit ARGB colours written as the decimal text of their unsigned value; a value wider
    // than 32 bits keeps its lower 32 bits.
    std::uint32_t ReadColor(const QString& aSection, const QString& aKey, std::uint32_t aDefault) const;
    void WriteColor(const QString& aSection, const QString& aKey, std::uint32_t aValue);
    void EraseSection(const QString& aSection);
    // Logs that the group's section is absent (first start, or a damaged file) and that the
    // defaults are used.
    void NoteMissingSection(const QString& aSection) const;
    // Writes the ini file object to disk unless a save of the whole tree is running.
    void WriteFile();

    // Atomic because the update service marks the application group changed from its pool
    // tasks while the main thread may ask.
    std::atomic<bool> fHasChanged = false;
    bool fIsLoading = false;
    bool fIsResetting = false;
    TIniFile* fIniFile = nullptr; // shared, not owned
    bool fDoUpdate = true;

private:
    template <typename T> static bool Same(const T& a, const T& b) {
        if constexpr (std::is_floating_point_v<T>)
            return a == b; // a NaN on either side always counts as a change
        else
            return a == b;
    }

    TSettings* fSettings = nullptr; // back-reference, not owned
};

class TECShape;

// One notice as a reader on another thread needs it: its position and its map marker (the
// shape the notice carries as its tag object; null when it has none). The shared pointer
// keeps the marker alive after the list has been replaced.
struct TNoticeMarker {
    double Latitude = 0;
    double Longitude = 0;
    std::shared_ptr<TECShape> Marker;
};

// What the root needs of the notices-to-mariners list. The online services derive their list
// from this and install Factory at start-up; without a factory the root holds no list.
class TCustomNotices : public TObject {
public:
    virtual void SetFilename(const QString& aValue) = 0;
    virtual void SaveToFile() = 0;
    // The notices in list order, copied for a reader on another thread, which calls this
    // under the settings monitor (SettingsSaveLock) so that no merge changes the list meanwhile.
    virtual std::vector<TNoticeMarker> ReadNoticeMarkers() const { return {}; }
    virtual bool Visible() const { return false; }
    // Main thread only: stores a differing value and reports pidNotices_Visible.
    virtual void SetVisible(bool aValue) { (void)aValue; }

    TPropertyNotifyEvent fOnHasChanged;
    TNotifyEvent fOnBeforeLoad;
    TNotifyEvent fOnAfterLoad;

    static std::function<std::unique_ptr<TCustomNotices>()> Factory;
};

// A slot of the root for a document list whose unit fills it; empty until then.
using TDocumentList = std::unique_ptr<TSettingsObject>;

class TSettings : public TObject {
public:
    // Creates (and owns) an ini file object on aIniFilename.
    TSettings(const QString& aIniFilename, TPropertyNotifyEvent aNotifyEvent);
    TSettings(TIniFile* aIniFile, TPropertyNotifyEvent aNotifyEvent, bool aOwnsInifile);
    ~TSettings() override;
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    void LoadProperties(TSettingsGroups aGroups);
    void LoadProperties() { LoadProperties(SettingsGroupAll); }
    // Saves every changed group into the ini file object and writes the file (atomically).
    // Main thread only.
    void SaveProperties();
    void FactoryReset(bool aKeepUserSettings);
    bool GetHasChanged() const;

    // Auto-save in two halves, so that the pool thread never reads a group while the main
    // thread changes it: TakeSnapshot (main thread) saves the changed groups into the ini
    // file object under the save lock; WriteSnapshot (any thread) writes that object's
    // content to disk under the save lock. False (and a log line) when the write failed; the
    // ini object then stays modified and the next save writes it again.
    void TakeSnapshot();
    bool WriteSnapshot();

    // The pass phrase that keys the enciphered account password. A setting of the
    // installation, kept outside the main ini file; SetKey replaces it.
    QString GetKey() const;
    void SetKey(const QString& aKey);

    void DoHasChanged(TObject* Sender, TPropID aProperty);
    // A further listener to every change in the tree, for the part that shows the setting; it
    // hears each change before the owner's handler, for as long as the subscription is held.
    // The tree may go first: the subscription then hears nothing more.
    using TSubscription = std::shared_ptr<TPropertyNotifyEvent>;
    [[nodiscard]] TSubscription Subscribe(TPropertyNotifyEvent aHandler);
    void DoBeforeLoad(TObject* Sender);
    void DoAfterLoad(TObject* Sender);

    bool IsLoading() const { return fIsLoading; }
    const QString& IniFilename() const { return fIniFilename; }
    TIniFile* IniFile() const { return fIniFile; }

    TMapSettings* MapSettings() const { return fMapSettings.get(); }
    TMyShip* MyShip() const { return fMyShip.get(); }
    TRouteSettings* RouteSettings() const { return fRouteSettings.get(); }
    TGeneralSettings* GeneralSettings() const { return fGeneralSettings.get(); }
    TTrackSettings* TrackSettings() const { return fTrackSettings.get(); }
    TAccountSettings* AccountSettings() const { return fAccountSettings.get(); }
    TAppSettings* AppSettings() const { return fAppSettings.get(); }
    TAISSettings* AISSettings() const { return fAISSettings.get(); }
    // The document lists as groups; their units add typed accessors beside these.
    TSettingsObject* CollectionsGroup() const { return fCollections.get(); }
    TNoteCollections* Collections() const;
    TSettingsObject* LayersGroup() const { return fLayers.get(); }
    TSettingsObject* RoutesGroup() const { return fRoutes.get(); }
    TRoutes* Routes() const;
    TSettingsObject* TracksGroup() const { return fTracks.get(); }
    TTracks* Tracks() const;
    TSettingsObject* OverlaysGroup() const { return fOverlays.get(); }
    TCustomNotices* Notices() const { return fNotices.get(); }
    TLayers* Layers() const;
    TOverlays* Overlays() const;

    // The group object of a member of TSettingsGroup, or null for an empty slot.
    TSettingsObject* Group(TSettingsGroup aGroup) const;

    TPropertyNotifyEvent fOnHasChanged;

private:
    void Build();
    void CreateDocumentLists();
    void Connect(TSettingsObject* aGroup, bool aSetRoot);
    void SaveGroups();

    QString fIniFilename;
    TIniFile* fIniFile = nullptr;
    bool fOwnsInifile = false;
    std::vector<std::weak_ptr<TPropertyNotifyEvent>> fSubscribers;
    std::unique_ptr<TMapSettings> fMapSettings;
    std::unique_ptr<TMyShip> fMyShip;
    std::unique_ptr<TRouteSettings> fRouteSettings;
    std::unique_ptr<TGeneralSettings> fGeneralSettings;
    std::unique_ptr<TTrackSettings> fTrackSettings;
    std::unique_ptr<TAccountSettings> fAccountSettings;
    std::unique_ptr<TAppSettings> fAppSettings;
    TDocumentList fCollections;
    std::unique_ptr<TAISSettings> fAISSettings;
    TDocumentList fLayers;
    TDocumentList fRoutes;
    TDocumentList fTracks;
    TDocumentList fOverlays;
    bool fIsLoading = false;
    std::unique_ptr<TCustomNotices> fNotices;
    QString fKey;
};

// The one root of the running program; set by the main window.
extern TSettings* Settings;

// The default settings pass phrase of an installation.
extern const QString cDefaultSettingsKey;
