#include "uDataFileSync.h"

#include "uAtomicFile.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uGuardedCall.h"
#include "uHTTPUtils.h"
#include "uLayers.h"
#include "uMainThread.h"
#include "uMarkerFiles.h"
#include "uOverlays.h"
#include "uUpdateFetchTasks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace {

const TFetchTaskReport cDatasets{TUpdateType::utDataset, "FetchDatasets begin", 40, true,
                                 "FetchDatasetsTask"};
const TFetchTaskReport cTSD{TUpdateType::utTSD, "FetchTSD begin", 60, true, "FetchTSDTask"};

TLanguage CurrentLanguage() {
    TLanguage language = TLanguage::lngNone;
    SyncToMain([&] {
        if (Settings && Settings->GeneralSettings())
            language = Settings->GeneralSettings()->Language();
    });
    return language;
}

bool IsPlainName(const QString& aName) {
    return !aName.isEmpty() && !aName.contains(QLatin1Char('/')) && !aName.contains(QLatin1Char('\\')) &&
           !aName.contains(QLatin1Char(':')) && !aName.contains(QLatin1String("..")) &&
           !aName.contains(QChar(0));
}

// The task body shared by both kinds; aDatasets picks the layers or the overlays.
void FetchCatalogTask(TDM_UpdateService& aService, std::unique_ptr<TLocalCatalog> aLocalCatalog,
                      bool aDatasets) {
    const TFetchTaskReport& report = aDatasets ? cDatasets : cTSD;
    report.Started(aService);
    std::int32_t count = 0;
    bool excepted = false;
    try {
        count = TDataFileSync::ProcessCatalog(aService, aLocalCatalog.get(), report.Type, CurrentLanguage());
        if (aDatasets)
            aService.SetDownloadedDatasetsCount(count);
        else
            aService.SetNewTSDCount(count);
        if (aLocalCatalog) {
            std::shared_ptr<TLocalCatalog> copy(std::move(aLocalCatalog));
            auto handBack = [copy, aDatasets] {
                RunLogged(aDatasets ? "TDataFileSync.FetchDatasetsTask" : "TDataFileSync.FetchTSDTask", [&] {
                    if (!Settings)
                        return;
                    if (aDatasets && Settings->Layers())
                        Settings->Layers()->ReplaceCatalog(*copy);
                    else if (!aDatasets && Settings->Overlays())
                        Settings->Overlays()->ReplaceCatalog(*copy);
                });
            };
            // The layers wait for the catalogue; the overlays' call runs before the end
            // event all the same, worker calls being handled in order.
            if (aDatasets)
                SyncToMain(handBack);
            else
                QueueToMain(handBack);
        }
    } catch (...) {
        LogCurrentException(report.Name);
        report.Excepted(aService);
        excepted = true;
    }
    const int base = aDatasets ? 40 : 60;
    const char* const texts[] = {aDatasets ? "No new datasets" : "No new TSDs",
                                 aDatasets ? "One new dataset" : "One new TSD",
                                 aDatasets ? "%d new datasets" : "%d new TSDs",
                                 aDatasets ? "Error fetching datasets" : "Error fetching TSD"};
    int step = count == 0 ? 1 : count == 1 ? 2 : 3;
    if (aService.UpdateFailed() || excepted)
        step = 4;
    const QString text = step == 3 ? Format(texts[2], {count}) : QString::fromLatin1(texts[step - 1]);
    report.Finished(aService, base + step, count, text);
}

} // namespace

bool TDataFileSync::IsSafeFilename(const QString& aName, const TLocalCatalog& aLocalCatalog) {
    if (!IsPlainName(aName))
        return false;
    const QString catalogName = QFileInfo(aLocalCatalog.fFilename).fileName();
    if (!catalogName.isEmpty() &&
        (aName.compare(catalogName, Qt::CaseInsensitive) == 0 || IsAtomicTemporaryOf(aName, catalogName)))
        return false;
    for (int i = 0; i < aLocalCatalog.Count(); ++i) {
        const QString& other = aLocalCatalog.Item(i)->fFilename;
        if (other.compare(aName, Qt::CaseInsensitive) != 0 && IsAtomicTemporaryOf(aName, other))
            return false;
    }
    return true;
}

std::int32_t TDataFileSync::ProcessCatalog(TDM_UpdateService& aService, TLocalCatalog* aLocalCatalog,
                                           TUpdateType aUpdateType, TLanguage aLanguage) {
    if (!aLocalCatalog)
        return 0;
    auto log = [&](const QString& aText) { aService.SyncLog(aText, aUpdateType, false); };
    QString catalogURL;
    if (TEndpoints* endpoints = aService.Endpoints())
        catalogURL = endpoints->FullPath(aUpdateType);
    // The files carry no signature: they come from an authenticated server only.
    if (!catalogURL.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        if (!catalogURL.isEmpty())
            log(Format("Data files refused: %s is no https address", {catalogURL}));
        return 0;
    }
    const QString root = UrlDecode(GetURLPath(catalogURL, QStringLiteral("/")));
    const QString json = aService.GetJSON(aUpdateType);
    if (aService.UpdateFailed() || json.isEmpty())
        return 0;
    TFileCatalog remote;
    remote.FromJSON(json);

    std::vector<const TFileCatalogItem*> selection;
    for (int i = 0; i < remote.Count(); ++i) {
        const TFileCatalogItem* entry = remote.Item(i);
        if (!IsSafeFilename(entry->fFilename, *aLocalCatalog)) {
            log(QStringLiteral("Download refused: ") + entry->fFilename);
            continue;
        }
        const TFileCatalogItem* local = aLocalCatalog->ItemByFilename(entry->fFilename);
        if (!local || entry->IsNewer(local))
            selection.push_back(entry);
        else
            log(QStringLiteral("Download skipped: ") + entry->fFilename);
    }
    const QString folder = aLocalCatalog->Path();
    // A catalogue that lives nowhere would put the files in the working folder.
    if (!selection.empty() && folder.isEmpty()) {
        log(QStringLiteral("Data files refused: the local catalogue has no folder"));
        return 0;
    }
    if (!selection.empty() && !QDir(folder).exists())
        QDir().mkpath(folder);

    std::int32_t count = 0;
    for (const TFileCatalogItem* entry : selection) {
        if (aService.UpdateFailed())
            break;
        // The download replaces the file only once it is complete: a failed one keeps the
        // previous file and the entry its old version.
        // A file already here keeps its name, also when the server writes it in other
        // letters: the folder is case-sensitive, and a second file beside it would leave the
        // old one behind.
        const TFileCatalogItem* existing = aLocalCatalog->ItemByFilename(entry->fFilename);
        const QString localName = existing ? existing->fFilename : entry->fFilename;
        const QString destination = folder + localName;
        if (aService.DownloadFile(root + entry->fFilename, destination, aUpdateType, cMaxDataFileBytes)) {
            aService.QueueNotify(GetGroupName(destination, aLanguage), aUpdateType, false,
                                 TUpdateNotifyState::unsInProgress);
            log(QStringLiteral("Downloaded: ") + entry->fFilename);
            TFileCatalogItem* local = aLocalCatalog->ItemByFilename(entry->fFilename);
            if (!local)
                local = aLocalCatalog->Add();
            local->CopyFrom(entry);
            local->fFilename = localName;
            ++count;
        } else {
            log(QStringLiteral("ERROR downloading: ") + entry->fFilename);
        }
    }

    if (!remote.fAllowLocalFiles) {
        for (int i = 0; i < aLocalCatalog->Count();) {
            const QString name = aLocalCatalog->Item(i)->fFilename;
            if (remote.ItemByFilename(name)) {
                ++i;
                continue;
            }
            const QString file = folder + name;
            // Only a plain name inside the folder is ever deleted.
            if (IsSafeFilename(name, *aLocalCatalog) && QFileInfo::exists(file)) {
                if (QFile::remove(file))
                    log(QStringLiteral("Deleted file: ") + file);
                else
                    log(QStringLiteral("ERROR deleting file: ") + file);
            }
            aLocalCatalog->Delete(i);
        }
    }
    return count;
}

void TDataFileSync::FetchDatasetsTask(TDM_UpdateService& aService,
                                      std::unique_ptr<TLocalCatalog> aLocalCatalog) {
    aService.SetDownloadedDatasetsCount(0);
    FetchCatalogTask(aService, std::move(aLocalCatalog), true);
}

void TDataFileSync::FetchTSDTask(TDM_UpdateService& aService, std::unique_ptr<TLocalCatalog> aLocalCatalog) {
    aService.SetNewTSDCount(0);
    FetchCatalogTask(aService, std::move(aLocalCatalog), false);
}
