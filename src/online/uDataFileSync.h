#pragma once

// Keeps the data files of the map layers and the tile-server definitions in step with the
// update server's file catalogues: downloads the entries that are missing or newer, removes
// local files the server no longer lists and hands the updated catalogue back to the
// settings on the main thread.
//
// Only a catalogue read whole decides anything, and a file replaces its old copy only when it
// arrived whole and is of its kind; one file that fails costs that file alone, and one that
// broke off is continued at the next run from its parts file. What downloads and saves that
// died left in the folder is swept at the next run.

#include "uDM_UpdateService.h"
#include "uLanguageUtils.h"

#include <QString>

#include <cstdint>
#include <memory>

class TDataFileSync {
public:
    TDataFileSync() = delete;

    // The largest data file downloaded.
    static constexpr qint64 cMaxDataFileBytes = 256LL * 1024 * 1024;

    static void FetchDatasetsTask(TDM_UpdateService& aService, std::unique_ptr<TLocalCatalog> aLocalCatalog);
    static void FetchTSDTask(TDM_UpdateService& aService, std::unique_ptr<TLocalCatalog> aLocalCatalog);
    // The number of files downloaded into aLocalCatalog's folder; aLanguage names the layer
    // groups in the progress messages. aFileFailed (when given) tells whether a file of the
    // selection did not arrive: the others were downloaded all the same.
    static std::int32_t ProcessCatalog(TDM_UpdateService& aService, TLocalCatalog* aLocalCatalog,
                                       TUpdateType aUpdateType, TLanguage aLanguage,
                                       bool* aFileFailed = nullptr);
    // Reads the server's catalogue into aCatalog only when it is whole: a JSON object with its
    // list of files ("listHelper", or "items" of the older form), every entry an object with a
    // file name, every value of its kind. False with the reason otherwise (aCatalog unchanged).
    static bool ReadRemoteCatalog(const QString& aJSON, TFileCatalog& aCatalog, QString& aError);
    // Whether a complete download is a file of the kind aUpdateType keeps (a layer file, a
    // tile-server definition): empty when it is, otherwise why not.
    static QString CheckDataFile(const QString& aFileName, TUpdateType aUpdateType);
    // A catalogue entry's file name that may be written or deleted in aLocalCatalog's folder:
    // a plain name (no separator, drive or "..", no leading "-" or ".", not too long for the
    // file system), not the catalogue's own file and not a temporary or parts file of it or of
    // another entry.
    static bool IsSafeFilename(const QString& aName, const TLocalCatalog& aLocalCatalog);
};
