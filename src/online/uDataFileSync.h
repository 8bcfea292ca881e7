#pragma once

// Keeps the data files of the map layers and the tile-server definitions in step with the
// update server's file catalogues: downloads the entries that are missing or newer, removes
// local files the server no longer lists and hands the updated catalogue back to the
// settings on the main thread.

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
    // groups in the progress messages.
    static std::int32_t ProcessCatalog(TDM_UpdateService& aService, TLocalCatalog* aLocalCatalog,
                                       TUpdateType aUpdateType, TLanguage aLanguage);
    // A catalogue entry's file name that may be written or deleted in aLocalCatalog's folder:
    // a plain name (no separator, drive or ".."), not the catalogue's own file and not a
    // temporary file of it or of another entry.
    static bool IsSafeFilename(const QString& aName, const TLocalCatalog& aLocalCatalog);
};
