#include "uCatalogOwner.h"

#include "uAtomicFile.h"
#include "uFormat.h"
#include "uLogging.h"

#include <QFileInfo>

namespace {
const QString cCatalogName = QStringLiteral("catalog.json");

} // namespace

QString WithDelimiter(const QString& aFolder) {
    if (aFolder.isEmpty() || aFolder.endsWith(QLatin1Char('/')))
        return aFolder;
    return aFolder + QLatin1Char('/');
}

QString TCatalogOwner::CatalogFilename() const {
    // The default folder ends with a delimiter; one from the ini file may not.
    return WithDelimiter(fCatalogDir) + cCatalogName;
}

TLocalCatalog* TCatalogOwner::GetCatalog() {
    std::lock_guard lock(fLock);
    if (!fCatalog)
        CreateCatalogLocked();
    return fCatalog.get();
}

void TCatalogOwner::CreateCatalog() {
    std::lock_guard lock(fLock);
    CreateCatalogLocked();
}

void TCatalogOwner::LoadCatalog() {
    std::lock_guard lock(fLock);
    LoadCatalogLocked();
}

void TCatalogOwner::LoadCatalogLocked() {
    fCatalog.reset();
    const QString filename = CatalogFilename();
    if (!QFileInfo::exists(filename)) {
        CreateCatalogLocked();
        return;
    }
    auto catalog = std::make_unique<TLocalCatalog>();
    catalog->LoadFromJSONFile(filename);
    // The file's own record of its name is stale once the folder moved.
    catalog->fFilename = filename;
    fCatalog = std::move(catalog);
}

void TCatalogOwner::SaveCatalog() {
    std::lock_guard lock(fLock);
    SaveCatalogLocked();
}

void TCatalogOwner::SaveCatalogLocked() {
    if (!fCatalog)
        return;
    fCatalog->fFilename = CatalogFilename();
    // Every save of the catalogue is made under fLock: what a save that died left beside it
    // can go now, with no save of ours under way.
    if (const int removed = RemoveStaleTemporaries(fCatalog->fFilename); removed > 0)
        Log(Format("TCatalogOwner.SaveCatalog: removed %d left-over temporary files of %s",
                   {removed, fCatalog->fFilename}),
            TLogLevel::llInfo);
    fCatalog->SaveAsJSON();
}

void TCatalogOwner::DestroyCatalog() {
    std::lock_guard lock(fLock);
    fCatalog.reset();
}

void TCatalogOwner::SnapshotCatalog(TLocalCatalog& aTarget) {
    std::lock_guard lock(fLock);
    if (!fCatalog)
        CreateCatalogLocked();
    aTarget.Assign(*fCatalog);
    // The copy stands for the same file: the update task downloads into its folder.
    aTarget.fFilename = CatalogFilename();
}

void TCatalogOwner::ReplaceCatalog(const TFileCatalog& aSource) {
    std::lock_guard lock(fLock);
    if (!fCatalog)
        CreateCatalogLocked();
    fCatalog->Assign(aSource);
    SaveCatalogLocked();
}
