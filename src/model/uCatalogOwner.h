#pragma once

#include "uUpdateObjects.h"

#include <QString>
#include <memory>
#include <mutex>

// A folder name that ends in a delimiter (an empty one stays empty): the default folders end
// with one, folders from the ini file may not.
QString WithDelimiter(const QString& aFolder);

// The file catalogue ("catalog.json") kept by a list of downloadable files (the layers, the
// overlays): made on first use, loaded from its folder or, when there is no file yet, built
// by the list from what it holds and saved. The update service's task works on a copy made
// under the lock; its result comes back on the main thread.
class TCatalogOwner {
public:
    // A malformed file raises (EQuillError). Main thread.
    TLocalCatalog* GetCatalog();
    void CreateCatalog();
    void LoadCatalog();
    void SaveCatalog();
    void DestroyCatalog();
    // For the update service's task (any thread): a copy of the catalogue and of where it lives,
    // made on first use as GetCatalog does. Raises as GetCatalog does.
    void SnapshotCatalog(TLocalCatalog& aTarget);
    // Main thread: the update service's result replaces the catalogue's items and is saved.
    void ReplaceCatalog(const TFileCatalog& aSource);

protected:
    TCatalogOwner() = default;
    virtual ~TCatalogOwner() = default;
    TCatalogOwner(const TCatalogOwner&) = delete;
    TCatalogOwner& operator=(const TCatalogOwner&) = delete;

    // The list's own build of a catalogue when there is no file; it ends with a loaded or
    // built fCatalog. fLock held.
    virtual void CreateCatalogLocked() = 0;

    QString CatalogFilename() const; // under fLock
    // The catalogue operations with fLock held by the caller.
    void LoadCatalogLocked();
    void SaveCatalogLocked();

    std::mutex fLock; // the catalogue, the list's copy of what it needs and the folder
    std::unique_ptr<TLocalCatalog> fCatalog;
    QString fCatalogDir;
};
