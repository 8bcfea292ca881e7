/*
 * Keeps the tree of chart areas in memory, reads and writes it through streams, merges the
 * server's list into it and finds the area for a tile. LoadFromFile and Assign both end in
 * LoadFromStream, which builds a separate tree, swaps it in through ReplaceRoot and then derives
 * the file states. The public methods call each other while holding the lock, which works only
 * because it is re-entrant. The tile lookup is told when the tree or the folder is replaced, so
 * the swap and the path change each have one place here.
 */
#include "uAreaCatalog.h"

#include "uAreaDownloadManager.h"
#include "uAreaTileDbReaderCache.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uRemoteAreaCatalog.h"
#include "uTileServerUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
void DeriveFileStates(TLocalAreaCatalogItem& aNode) {
    aNode.SetFileStates();
    for (const auto& child : aNode.Children())
        DeriveFileStates(*child);
}
} // namespace

// The lookup has to exist before the body runs, since SetFilenameAndFolder reports to it. The
// first root is set directly rather than through ReplaceRoot: there is no old tree to drop, and
// the tile reader cache is left alone.
TLocalAreaCatalog::TLocalAreaCatalog(const QString& aFilename)
    : fTileLookup(std::make_unique<TAreaTileLookup>(*this)) {
    SetFilenameAndFolder(aFilename);
    fRoot = NewRoot();
}

TLocalAreaCatalog::~TLocalAreaCatalog() = default;

void TLocalAreaCatalog::InstallFactory() {
    TCustomLocalAreaCatalog::Factory =
        [](const QString& aFilename) -> std::unique_ptr<TCustomLocalAreaCatalog> {
        return std::make_unique<TLocalAreaCatalog>(aFilename);
    };
}

// The root carries the pointer back to its catalogue, so it is set before any child can be read or
// added.
std::unique_ptr<TLocalAreaCatalogItem> TLocalAreaCatalog::NewRoot() {
    auto root = std::make_unique<TLocalAreaCatalogItem>();
    root->fCatalog = this;
    return root;
}

// Destroys the old tree, so every node pointer handed out earlier (AllAreas, LocalAreas, ItemByID)
// is invalid afterwards. The lookup is told after the swap, with true for a replaced tree; a mere
// change of path or node passes false.
void TLocalAreaCatalog::ReplaceRoot(std::unique_ptr<TLocalAreaCatalogItem> aRoot) {
    std::lock_guard guard(fLock);
    if (fClearsTileReaderCache)
        TAreaTileDbReaderCache::Clear();
    fRoot = std::move(aRoot);
    fTileLookup->Changed(true);
}

// The folder always ends in a slash unless the name is empty: "/maps/a.area" gives "/maps/", a
// bare "a.area" gives "./", and "/a.area" keeps "/" without a second slash.
void TLocalAreaCatalog::SetFilenameAndFolder(const QString& aFilename) {
    std::lock_guard guard(fLock);
    fFilename = aFilename;
    if (aFilename.isEmpty()) {
        fDownloadFolder.clear();
    } else {
        fDownloadFolder = QFileInfo(aFilename).path();
        if (!fDownloadFolder.endsWith(u'/'))
            fDownloadFolder += u'/';
    }
    fTileLookup->Changed(false);
}

QString TLocalAreaCatalog::Filename() const {
    std::lock_guard guard(fLock);
    return fFilename;
}

QString TLocalAreaCatalog::DownloadFolder() const {
    std::lock_guard guard(fLock);
    return fDownloadFolder;
}

void TLocalAreaCatalog::Clear() {
    ReplaceRoot(NewRoot());
}

bool TLocalAreaCatalog::CanReplaceCatalog() {
    return !TAreaDownloadManager::IsDownloading();
}

bool TLocalAreaCatalog::LoadFromStream(TStream& aStream) {
    // Read into a tree of its own first: a damaged file must not leave half a tree behind.
    auto root = NewRoot();
    try {
        root->LoadFromStream(aStream);
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("TLocalAreaCatalog.LoadFromStream - error loading from stream: %s"),
                        {ExceptionMessage(e)}));
        // A failed read also drops the tree held before, so the caller finds an empty catalogue,
        // not the previous one.
        Clear();
        return false;
    }
    // Held across both steps, so a thread that takes the lock does not meet the new tree before
    // its file states are derived.
    std::lock_guard guard(fLock);
    ReplaceRoot(std::move(root));
    DeriveFileStates(*fRoot);
    return true;
}

void TLocalAreaCatalog::SaveToStream(TStream& aStream) {
    std::lock_guard guard(fLock);
    fRoot->SaveToStream(aStream);
}

void TLocalAreaCatalog::LoadFromFile(const QString& aFilename) {
    if (!CanReplaceCatalog()) {
        LogWarning(
            Format(QStringLiteral("TLocalAreaCatalog.LoadFromFile blocked while downloads are active: %s"),
                   {aFilename}));
        return;
    }
    std::lock_guard guard(fLock);
    // Set before the load, so DownloadFolder already gives the new folder while DeriveFileStates
    // runs. A file that does not exist is only logged and leaves the tree as it is.
    SetFilenameAndFolder(aFilename);
    if (!QFileInfo::exists(aFilename)) {
        Log(Format(QStringLiteral("TLocalAreaCatalog.LoadFromFile - File does not exist: %s"), {aFilename}));
        return;
    }
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly)) {
        LogError(Format(QStringLiteral("TLocalAreaCatalog.LoadFromFile - Error loading file: %s (%s)"),
                        {aFilename, file.errorString()}));
        Clear();
        return;
    }
    if (!LoadFromStream(file))
        LogError(
            Format(QStringLiteral("TLocalAreaCatalog.LoadFromFile - Error loading file: %s"), {aFilename}));
}

void TLocalAreaCatalog::SaveToFile() {
    SaveToFile(Filename());
}

// The name is adopted first, even if the save then fails. An empty name or a missing folder is
// logged and returns normally; only a failed write throws.
void TLocalAreaCatalog::SaveToFile(const QString& aFilename) {
    std::lock_guard guard(fLock);
    SetFilenameAndFolder(aFilename);
    if (aFilename.isEmpty()) {
        Log(QStringLiteral("TLocalAreaCatalog.SaveToFile - no filename specified"));
        return;
    }
    const QString folder = QFileInfo(aFilename).path();
    if (!QDir(folder).exists()) {
        Log(Format(QStringLiteral("TLocalAreaCatalog.SaveToFile - directory does not exist (%s)"), {folder}));
        return;
    }
    // Written out whole first: the catalogue is small, and a disk that refuses part of it must
    // leave the old catalogue in place, or the next start finds no offline chart at all.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    QString error;
    if (!SaveFileLogged(QStringLiteral("TLocalAreaCatalog.SaveToFile"), aFilename, buffer.data(), &error))
        throw EWriteError(Format(QStringLiteral("Cannot write %s: %s"), {aFilename, error}));
}

void TLocalAreaCatalog::Assign(TLocalAreaCatalog* Source) {
    if (Source == nullptr || Source == this)
        return;
    if (!CanReplaceCatalog()) {
        LogWarning(QStringLiteral("TLocalAreaCatalog.Assign blocked: downloads are active"));
        return;
    }
    if (OnBeforeReplace)
        OnBeforeReplace(this);
    // Through the file format: states are derived again from the disk, progress and tags
    // are not copied. The source is written out before this catalogue's lock is taken, so
    // the two locks are never held together (a copy assigned back and forth on two threads
    // would otherwise take them in both orders).
    const QString filename = Source->Filename();
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    Source->SaveToStream(buffer);
    // Writing left the position at the end of the buffer; without the rewind the load would find
    // no bytes.
    buffer.seek(0);
    std::lock_guard guard(fLock);
    SetFilenameAndFolder(filename);
    LoadFromStream(buffer);
}

TLocalAreaCatalogItem* TLocalAreaCatalog::AddCountry(const QString& aTitle) {
    std::lock_guard guard(fLock);
    return fRoot->AddChild(aTitle);
}

// Takes no lock itself; UpdateFrom calls it with the lock held. Titles must match exactly,
// including case.
TLocalAreaCatalogItem* TLocalAreaCatalog::ItemByCountry(const QString& aCountry) const {
    for (const auto& child : fRoot->Children())
        if (child->Title() == aCountry)
            return child.get();
    return nullptr;
}

TLocalAreaCatalogItem* TLocalAreaCatalog::ItemByID(std::int32_t aID) const {
    return fRoot->ItemByID(aID);
}

// The list holds plain pointers to nodes the tree still owns. The lock covers collecting them, not
// their later use.
TLocalAreaCatalogItemList TLocalAreaCatalog::AllAreas() {
    std::lock_guard guard(fLock);
    return fRoot->AllAreas();
}

TLocalAreaCatalogItemList TLocalAreaCatalog::LocalAreas() {
    std::lock_guard guard(fLock);
    auto areas = fRoot->LocalAvailableAreas();
    // Only the country title is compared, and std::sort is not stable, so areas of one country
    // come in no fixed order. An area without a parent sorts first, under an empty title.
    std::sort(areas.begin(), areas.end(), [](const TLocalAreaCatalogItem* a, const TLocalAreaCatalogItem* b) {
        const QString ta = a->Parent() ? a->Parent()->Title() : QString();
        const QString tb = b->Parent() ? b->Parent()->Title() : QString();
        return ta < tb;
    });
    return areas;
}

QStringList TLocalAreaCatalog::AsList() {
    std::lock_guard guard(fLock);
    QStringList lines;
    for (const auto* area : fRoot->AllAreas())
        lines << Format(QStringLiteral("%s [%d] - %s"), {area->Title(), area->ID(), area->StatusText()});
    return lines;
}

void TLocalAreaCatalog::ToLog() {
    Log(QStringLiteral("Available areas for offline use - START"));
    for (const auto* area : LocalAreas())
        Log(area->Title());
    Log(QStringLiteral("Available areas for offline use - END"));
}

// Example: Z=3, X=5, Y=2 gives 3·8+5=29, then 29·8+2=234. Keys are unique only while X and Y lie
// in 0 to 2^Z-1: Y=8 here would give 240, the key of X=6, Y=0. At zoom 15 the keys exceed 32 bits.
std::int64_t TLocalAreaCatalog::IndexByXYZ(std::int64_t X, std::int64_t Y, int Z) {
    return (((std::int64_t(Z) << Z) + X) << Z) + Y;
}

TLocalAreaCatalogItem* TLocalAreaCatalog::ItemByXYZ(std::int64_t X, std::int64_t Y, int Z) {
    const QPointF corner = PositionByXYZ(X, Y, Z);
    // An area counts only when its position search returns the area itself. Where outlines
    // overlap, the first in LocalAreas order wins.
    for (auto* area : LocalAreas())
        if (area->ItemByPosition(corner.x(), corner.y()) == area)
            return area;
    return nullptr;
}

QString TLocalAreaCatalog::DatabaseFilenameByXYZ(std::int64_t X, std::int64_t Y, int Z) {
    auto* area = ItemByXYZ(X, Y, Z);
    return area ? area->FullFilename() : QString();
}

bool TLocalAreaCatalog::UpdateFrom(const TRemoteAreaCatalog* aRemoteCatalog) {
    if (aRemoteCatalog == nullptr)
        return false;
    std::lock_guard guard(fLock);
    for (const auto& remote : aRemoteCatalog->Items()) {
        // Only an area node takes the server's data: never the root or a country.
        TLocalAreaCatalogItem* node = ItemByID(remote->ID());
        // IsRoot is tested first because the root has no parent to ask. HasChildren catches a
        // country with areas, the last test one that is still empty. An ID matching such a node is
        // treated as unknown, and a new area is added below its country.
        if (node != nullptr && (node->IsRoot() || node->HasChildren() || node->Parent()->IsRoot()))
            node = nullptr;
        if (node == nullptr) {
            TLocalAreaCatalogItem* country = ItemByCountry(remote->Country());
            if (country == nullptr)
                country = AddCountry(remote->Country());
            node = country->AddChild(remote->Name());
        }
        node->CopyFrom(remote.get());
        node->SetFileStates();
        // Comes last, since it needs the server's version from CopyFrom and the availability from
        // SetFileStates. A downloaded version 3 against a remote 4 sets the flag; an area that is
        // not downloaded never gets it.
        node->SetIsUpdateAvailable(node->IsLocalAvailable() && node->Version() < node->RemoteVersion());
    }
    const auto& rejected = aRemoteCatalog->RejectedIDs();
    for (auto* leaf : fRoot->AllAreas()) {
        // The root and the countries are no areas; an area the document held but whose data
        // was refused is neither updated nor called discontinued.
        if (leaf->IsRoot() || leaf->Parent()->IsRoot() || rejected.contains(leaf->ID()))
            continue;
        // Written both ways, so an area the server lists again loses the mark.
        leaf->SetIsDiscontinued(aRemoteCatalog->ItemByID(leaf->ID()) == nullptr);
    }
    return true;
}
