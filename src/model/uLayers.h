#pragma once

// The list of marker layer files in the layers folder: which layers there are, whether each
// one is shown ("LayerVisible-<file>" in section "layers"), and the catalogue of installed
// data files ("catalog.json" in the folder).
//
// Everything runs on the main thread except the catalogue: the update service reaches it
// from its task through SnapshotCatalog, which builds it on first use from a copy of the
// list kept under the catalogue lock, never from the list itself.

#include "uCatalogOwner.h"
#include "uMarkerTypes.h"
#include "uSettingsObject.h"
#include "uUpdateObjects.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TECShapes;
class TLayers;

class TLayer : public TObject {
public:
    TLayer();

    void DisableUpdate() { fDoUpdate = false; }
    void EnableUpdate() { fDoUpdate = true; }

    TLayers* Parent() const { return fParent; }
    void SetParent(TLayers* aParent) { fParent = aParent; }
    bool Loaded() const { return fLoaded; }
    void SetLoaded(bool aValue) { fLoaded = aValue; }
    bool IsLoading() const { return fIsLoading; }
    void SetIsLoading(bool aValue) { fIsLoading = aValue; }
    std::int64_t LoadTime() const { return fLoadTime; }
    void SetLoadTime(std::int64_t aValue) { fLoadTime = aValue; }
    std::int32_t ErrorCode() const { return fErrorCode; }
    void SetErrorCode(std::int32_t aValue) { fErrorCode = aValue; }
    const QString& ErrorMessage() const { return fErrorMessage; }
    void SetErrorMessage(const QString& aValue) { fErrorMessage = aValue; }
    bool GetHasError() const { return fErrorCode != 0; }
    TECShapes* Shapes() const { return fShapes; }
    void SetShapes(TECShapes* aValue) { fShapes = aValue; }
    const QString& GroupName() const { return fGroupname; }
    void SetGroupname(const QString& aValue);
    const QString& GroupType() const { return fGroupType; } // the file keyword
    void SetGroupType1(const QString& aValue);
    TGroupType GetGroupType2() const; // the parsed keyword (gtNone when unknown)
    TGroupType GT() const { return GetGroupType2(); }
    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aValue);
    QString GetFullFilename() const;
    bool Visible() const { return fVisible; }
    // Stores the value, also an unchanged one; with updates on and a parent, the parent
    // writes the layer's key and reports pidLayer_Visible with the layer as sender.
    void SetVisible(bool aValue);
    // The default-state legend picture of the drawn group's settings; null when none.
    const QImage* GetBitmap() const;
    // Gives the drawn group's settings the language and takes their caption as name.
    void UpdateLanguage(TLanguage aLanguage);

private:
    bool fDoUpdate = true;
    QString fFilename;
    bool fVisible = false;
    TLayers* fParent = nullptr;   // not owned
    TECShapes* fShapes = nullptr; // not owned
    QString fGroupname;
    bool fLoaded = false;
    std::int32_t fErrorCode = 0;
    QString fErrorMessage;
    bool fIsLoading = false;
    QString fGroupType;
    std::int64_t fLoadTime = 0;
};

class TLayers : public TSettingsObject, public TCatalogOwner {
public:
    explicit TLayers(TIniFile* aIniFile);
    ~TLayers() override;

    const QString& RootDir() const { return fRootDir; }
    void SetRootDir(const QString& aValue);
    // Lists the folder again (nothing happens when it does not exist).
    void RefreshLayers();

    const std::vector<TLayer*>& Layers() const { return fLayers; }
    int Count() const { return static_cast<int>(fLayers.size()); }
    bool GetHasLayers() const { return !fLayers.empty(); }
    std::int64_t GetLoadTime() const;
    bool AllListable() const { return fAllListable; }
    void SetAllListable(bool aValue) { fAllListable = aValue; }

    TLayer* LayerByShapes(const TECShapes* aShapes) const;
    TLayer* Layer(TGroupType aGroupType) const;
    // Markers of the drawn groups of the layers of those kinds.
    int PointCount(const TGroupTypes& aGroupTypes) const;
    void UpdateLanguage(TLanguage aLanguage);

    void SaveState(const TLayer* aLayer);
    void SetLayerVisibility();
    void SaveVisibilityStates();
    void RestoreVisibilityStates();
    bool HasVisibilityStates() const { return fVisibilityStates != nullptr; }

    // The catalogue (see TCatalogOwner), built from the listed layers when it has no file.
    TLocalCatalog* Catalog() { return GetCatalog(); }

    static const QString cSection;

protected:
    void _LoadProperties() override;
    void _SaveProperties() override;
    void _FactoryReset() override;

private:
    struct TCatalogEntry {
        QString Filename;
        QString Groupname;
        QString FullFilename;
    };
    void UpdateCatalogSource();
    void CreateCatalogLocked() override;

    QString fRootDir;
    std::vector<TLayer*> fLayers; // sorted by display name; owned through fOwned
    // Every layer ever listed. A refresh drops layers from the list, but the chart may still
    // reach them through the groups it drew, so they live as long as the list.
    std::vector<std::unique_ptr<TLayer>> fOwned;
    std::unique_ptr<QStringList> fVisibilityStates; // "name=value" pairs
    bool fAllListable = false;
    // A copy of what the catalogue needs of the list, kept under fLock for the update task.
    std::vector<TCatalogEntry> fCatalogSource;
};
