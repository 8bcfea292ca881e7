/*
 * Builds the list of map layers from the marker files in a root folder and remembers which are
 * visible. RefreshLayers makes one TLayer per file with its state from the ini file, and from then
 * on a layer's SetVisible reports to the parent, which writes the state and notifies listeners.
 * fOwned holds the objects while fLayers is the sorted list of plain pointers the methods walk.
 * The catalogue code works from fCatalogSource, a copy of names and paths guarded by fLock, so
 * every change of list or captions must end in UpdateCatalogSource.
 */
#include "uLayers.h"

#include "uFMX.Encryption.h"

#include "uDirectories.h"
#include "uECShapes.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uLayerGroupSettings.h"
#include "uLogging.h"
#include "uMarkerFiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

const QString TLayers::cSection = QStringLiteral("layers");

namespace {

const QString cRootDirKey = QStringLiteral("RootDir");
// The text the deciphering key of enciphered layers is derived with: installation data kept
// in the settings, not in the program; absent, the value every earlier build used.
const QString cLayerKeyTextKey = QStringLiteral("LayerKeyText");

// Built from the file name without its folder, so a stored state also applies to a file of the
// same name in another root folder.
QString VisibleKey(const QString& aFilename) {
    return QStringLiteral("LayerVisible-") + aFilename;
}

// Null when there is no group, no data, or data of a class that does not implement
// TLayerGroupSettings; callers have to test for it.
TLayerGroupSettings* GroupSettingsOf(const TECShapes* aShapes) {
    if (!aShapes || !aShapes->Data())
        return nullptr;
    return dynamic_cast<TLayerGroupSettings*>(aShapes->Data());
}

bool FolderExists(const QString& aFolder) {
    return !aFolder.isEmpty() && QFileInfo(aFolder).isDir();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TLayer

TLayer::TLayer() = default;

void TLayer::SetGroupname(const QString& aValue) {
    if (fGroupname != aValue)
        fGroupname = aValue;
}

void TLayer::SetGroupType1(const QString& aValue) {
    if (fGroupType != aValue)
        fGroupType = aValue;
}

void TLayer::SetFilename(const QString& aValue) {
    if (fFilename != aValue)
        fFilename = aValue;
}

TGroupType TLayer::GetGroupType2() const {
    return TGroupTypeHelper::FromString(fGroupType);
}

// A layer without a parent has no root folder to resolve against and returns the bare file name.
QString TLayer::GetFullFilename() const {
    if (!fParent)
        return fFilename;
    return QDir(fParent->RootDir()).filePath(fFilename);
}

void TLayer::SetVisible(bool aValue) {
    fVisible = aValue;
    // While updates are disabled only the field changes. Otherwise the state is saved and
    // announced even when the value is the same as before, and saved first, so listeners run after
    // the save.
    if (fDoUpdate && fParent) {
        fParent->SaveState(this);
        fParent->NotifyChange(this, TPropID::pidLayer_Visible);
    }
}

const QImage* TLayer::GetBitmap() const {
    if (const TLayerGroupSettings* gs = GroupSettingsOf(fShapes))
        return gs->GetStateBitmap(TGroupBitmapState::gbDefault);
    return nullptr;
}

void TLayer::UpdateLanguage(TLanguage aLanguage) {
    if (TLayerGroupSettings* gs = GroupSettingsOf(fShapes)) {
        gs->SetCaptionLanguage(aLanguage);
        // The caption replaces the name taken from the file. A layer whose group has no settings
        // yet keeps its current name.
        fGroupname = gs->GetCaption();
    }
}

// ---------------------------------------------------------------------------------------------
// TLayers

TLayers::TLayers(TIniFile* aIniFile) : TSettingsObject(aIniFile) {
    fRootDir = fIniFile ? ReadString(cSection, cRootDirKey, gLayerDir) : gLayerDir;
    std::lock_guard lock(fLock);
    // A copy of fRootDir for use under fLock; SetRootDir has to renew it along with the original.
    fCatalogDir = fRootDir;
}

TLayers::~TLayers() {
    fCatalog.reset();
    // The plain pointers go before the objects they point to.
    fLayers.clear();
    fOwned.clear();
}

void TLayers::SetRootDir(const QString& aValue) {
    fRootDir = aValue;
    {
        std::lock_guard lock(fLock);
        fCatalogDir = fRootDir;
    }
    RefreshLayers();
}

void TLayers::RefreshLayers() {
    // A missing folder leaves the present list as it is instead of emptying it.
    if (!FolderExists(fRootDir))
        return;
    // Only the list is emptied. Earlier TLayer objects stay in fOwned until the destructor, so
    // pointers to them held elsewhere remain valid.
    fLayers.clear();
    const QStringList files = MarkerFilesInDir(WithDelimiter(fRootDir));
    for (const QString& file : files) {
        auto layer = std::make_unique<TLayer>();
        // Keeps the SetVisible below from writing to the ini file and notifying listeners for a
        // state that was merely read.
        layer->DisableUpdate();
        layer->SetParent(this);
        layer->SetGroupname(GetGroupName(file, TLanguage::lngDutch));
        layer->SetGroupType1(GetGroupType(file));
        layer->SetFilename(QFileInfo(file).fileName());
        bool initial = false;
        QString reason;
        // A file whose initial state cannot be read starts hidden; the failure is logged only when
        // a reason was given.
        if (!TryGetInitialVisible(file, initial, reason)) {
            initial = false;
            if (!reason.isEmpty())
                LogError(Format("Unable to read InitialVisible from \"%s\": %s", {file, reason}));
        }
        // A state the user stored wins over the file's own initial state, which serves only as the
        // fallback.
        const bool visible =
            fIniFile ? fIniFile->ReadBool(cSection, VisibleKey(layer->Filename()), initial) : initial;
        layer->SetVisible(visible);
        layer->EnableUpdate();
        // The plain pointer must be taken before the move, which leaves the local pointer null.
        fLayers.push_back(layer.get());
        fOwned.push_back(std::move(layer));
    }
    // Ignores case; layers with equal names keep the order in which the files were listed.
    std::stable_sort(fLayers.begin(), fLayers.end(), [](const TLayer* a, const TLayer* b) {
        return a->GroupName().compare(b->GroupName(), Qt::CaseInsensitive) < 0;
    });
    fAllListable = false;
    UpdateCatalogSource();
}

void TLayers::UpdateCatalogSource() {
    // Built before the lock is taken, so that fLock is held only for the move.
    std::vector<TCatalogEntry> entries;
    entries.reserve(fLayers.size());
    for (const TLayer* layer : fLayers)
        entries.push_back({layer->Filename(), layer->GroupName(), layer->GetFullFilename()});
    std::lock_guard lock(fLock);
    fCatalogSource = std::move(entries);
}

std::int64_t TLayers::GetLoadTime() const {
    std::int64_t sum = 0;
    for (const TLayer* layer : fLayers)
        sum += layer->LoadTime();
    return sum;
}

// Layers can share a group; the first one in list order is returned.
TLayer* TLayers::LayerByShapes(const TECShapes* aShapes) const {
    for (TLayer* layer : fLayers)
        if (layer->Shapes() == aShapes)
            return layer;
    return nullptr;
}

TLayer* TLayers::Layer(TGroupType aGroupType) const {
    for (TLayer* layer : fLayers)
        if (layer->GT() == aGroupType)
            return layer;
    return nullptr;
}

int TLayers::PointCount(const TGroupTypes& aGroupTypes) const {
    // Layers of one kind share their group: each group counts once.
    int count = 0;
    std::vector<const TECShapes*> counted;
    for (const TLayer* layer : fLayers) {
        // Two layers sharing a group of 40 markers add 40, not 80; a layer without a group adds
        // nothing.
        const TECShapes* shapes = layer->Shapes();
        if (!aGroupTypes.Contains(layer->GT()) || !shapes ||
            std::find(counted.begin(), counted.end(), shapes) != counted.end())
            continue;
        counted.push_back(shapes);
        count += shapes->Markers().Count();
    }
    return count;
}

void TLayers::UpdateLanguage(TLanguage aLanguage) {
    for (TLayer* layer : fLayers)
        layer->UpdateLanguage(aLanguage);
    // The captions have changed, so the catalogue's copy must be renewed. The list is not sorted
    // again and keeps the order of the last refresh.
    UpdateCatalogSource();
}

void TLayers::SaveState(const TLayer* aLayer) {
    if (!aLayer || !fIniFile)
        return;
    // The file is written at once: a program that dies before the next save of the tree
    // would otherwise forget what the user switched. The flag stays for that save all the
    // same, and it writes the key again when this write failed.
    std::lock_guard lock(SettingsSaveLock());
    fIniFile->WriteBool(cSection, VisibleKey(aLayer->Filename()), aLayer->Visible());
    fHasChanged = true;
    try {
        WriteFile();
    } catch (const EIniFileError& e) {
        LogError(Format("TLayers.SaveState: %s", {e.Message()}));
    }
}

// Reads the stored states back into the layers. A missing key means hidden here, not the file's
// initial state, and each layer with updates enabled saves and notifies again.
void TLayers::SetLayerVisibility() {
    for (TLayer* layer : fLayers)
        layer->SetVisible(fIniFile ? fIniFile->ReadBool(cSection, VisibleKey(layer->Filename()), false)
                                   : false);
}

void TLayers::SaveVisibilityStates() {
    if (!fVisibilityStates)
        fVisibilityStates = std::make_unique<QStringList>();
    // Entries have the form name=-1 or name=0. A second call before a restore appends to the
    // first, and the restore then uses the older entries.
    for (const TLayer* layer : fLayers)
        fVisibilityStates->append(layer->Filename() + QLatin1Char('=') +
                                  (layer->Visible() ? QStringLiteral("-1") : QStringLiteral("0")));
}

void TLayers::RestoreVisibilityStates() {
    if (!fVisibilityStates)
        return;
    for (TLayer* layer : fLayers) {
        // The equals sign ends the name, so a file name that merely begins another one does not
        // match its entry.
        const QString prefix = layer->Filename() + QLatin1Char('=');
        for (const QString& pair : *fVisibilityStates) {
            if (!pair.startsWith(prefix))
                continue;
            const QString text = pair.mid(prefix.size());
            // With updates off, restoring does not write and notify once per layer; the states are
            // saved together after the loop.
            layer->DisableUpdate();
            layer->SetVisible(text != QLatin1String("0") &&
                              text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
            layer->EnableUpdate();
            break;
        }
    }
    if (fIniFile) {
        std::lock_guard lock(SettingsSaveLock());
        _SaveProperties();
    }
    // The snapshot is used once; another restore without a new save does nothing.
    fVisibilityStates.reset();
}

// ----- catalogue

void TLayers::CreateCatalogLocked() {
    fCatalog.reset();
    const QString filename = CatalogFilename();
    if (QFileInfo::exists(filename)) {
        LoadCatalogLocked();
    } else {
        auto catalog = std::make_unique<TLocalCatalog>();
        catalog->fFilename = filename;
        for (const TCatalogEntry& entry : fCatalogSource) {
            if (!QFileInfo(entry.FullFilename).isFile())
                continue;
            TFileCatalogItem* item = catalog->Add();
            item->fTitle = entry.Groupname;
            item->fFilename = entry.Filename;
        }
        // Must precede the save, which works on the member and not on the local catalogue.
        fCatalog = std::move(catalog);
        SaveCatalogLocked();
    }
    // A layer that the catalogue does not know starts again from its own InitialVisible.
    if (fIniFile && fCatalog)
        for (const TCatalogEntry& entry : fCatalogSource)
            if (!fCatalog->ItemByFilename(entry.Filename))
                fIniFile->DeleteKey(cSection, VisibleKey(entry.Filename));
}

// ----- settings object

void TLayers::_LoadProperties() {
    if (!fIniFile)
        return;
    // Also rescans the folder, so the layers and their stored states are read again by this call.
    SetRootDir(ReadString(cSection, cRootDirKey, gLayerDir));
    SetKeyDerivationText(ReadString(cSection, cLayerKeyTextKey, DefaultKeyDerivationText()));
    fHasChanged = false;
}

void TLayers::_SaveProperties() {
    if (!fIniFile)
        return;
    // Clears keys of files no longer in the list; everything still needed is written again from
    // memory below.
    EraseSection(cSection);
    WriteString(cSection, cRootDirKey, fRootDir);
    // The default is left out of the file, so an absent key keeps meaning the default.
    if (GetKeyDerivationText() != DefaultKeyDerivationText())
        WriteString(cSection, cLayerKeyTextKey, GetKeyDerivationText());
    for (const TLayer* layer : fLayers)
        fIniFile->WriteBool(cSection, VisibleKey(layer->Filename()), layer->Visible());
    try {
        SaveCatalog();
    } catch (const EQuillError& e) {
        // The visibilities are saved all the same; the catalogue is written again next time.
        LogError(QStringLiteral("TLayers.SaveProperties: ") + e.Message());
    }
    fHasChanged = false;
}

void TLayers::_FactoryReset() {
    Log(QStringLiteral("TLayers.FactoryReset"), TLogLevel::llInfo);
    if (!fIniFile)
        return;
    // Without its keys the load returns to gLayerDir, and layers found there start from their
    // files' initial visibility.
    EraseSection(cSection);
    _LoadProperties();
}
