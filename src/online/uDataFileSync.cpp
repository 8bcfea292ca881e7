#include "uDataFileSync.h"

#include "uAtomicFile.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uGuardedCall.h"
#include "uHTTPUtils.h"
#include "uJSONUtils.h"
#include "uLayers.h"
#include "uMainThread.h"
#include "uMarkerFiles.h"
#include "uMarkerLayerFile.h"
#include "uObjectJSON.h"
#include "uOverlays.h"
#include "uUpdateFetchTasks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

const TFetchTaskReport cDatasets{TUpdateType::utDataset, "FetchDatasets begin", 40, true,
                                 "FetchDatasetsTask"};
const TFetchTaskReport cTSD{TUpdateType::utTSD, "FetchTSD begin", 60, true, "FetchTSDTask"};

TLanguage CurrentLanguage(const TDM_UpdateService& aService) {
    TLanguage language = TLanguage::lngNone;
    aService.SyncToMain([&] {
        if (Settings && Settings->GeneralSettings())
            language = Settings->GeneralSettings()->Language();
    });
    return language;
}

// The longest file name taken, in bytes: a save's temporary file beside it ("<name>.XXXXXX")
// must still fit the 255 bytes of a name on the file system, and so must the parts file. (The
// record of a parts file of a name near that length does not fit: such a file is fetched
// whole each time.)
constexpr qsizetype cMaxNameBytes = 255 - 7;
const QString cPartsSuffix = QStringLiteral(".parts");
const QString cPartsInfoSuffix = QStringLiteral(".parts.info");

// As the installer's names: no folder, drive or "..", and no name that a shell or a tool
// would take for an option ("-rf") or that would hide itself (".name").
bool IsPlainName(const QString& aName) {
    return !aName.isEmpty() && !aName.contains(QLatin1Char('/')) && !aName.contains(QLatin1Char('\\')) &&
           !aName.contains(QLatin1Char(':')) && !aName.contains(QLatin1String("..")) &&
           !aName.startsWith(QLatin1Char('-')) && !aName.startsWith(QLatin1Char('.')) &&
           !aName.contains(QChar(0)) && aName.toUtf8().size() <= cMaxNameBytes;
}

void AddName(QStringList& aNames, const QString& aName) {
    if (!aNames.contains(aName, Qt::CaseInsensitive))
        aNames << aName;
}

// Takes away what downloads and saves that died left in aFolder: the temporary files of every
// file either catalogue lists, and the parts files (with their records and those records'
// temporaries) of those not downloaded now: the download of a file continues from its parts
// file or starts it over, and sweeps its record's temporaries itself. The catalogue's own
// temporaries go at its next save, made where its saves are made one at a time.
void SweepTemporaries(const QString& aFolder, const TLocalCatalog& aLocal, const TFileCatalog& aRemote,
                      const QStringList& aDestinations, const std::function<void(const QString&)>& aLog) {
    QStringList names;
    for (int i = 0; i < aLocal.Count(); ++i)
        if (TDataFileSync::IsSafeFilename(aLocal.Item(i)->fFilename, aLocal))
            AddName(names, aLocal.Item(i)->fFilename);
    for (int i = 0; i < aRemote.Count(); ++i)
        if (TDataFileSync::IsSafeFilename(aRemote.Item(i)->fFilename, aLocal))
            AddName(names, aRemote.Item(i)->fFilename);
    for (const QString& name : names)
        if (const int removed = RemoveStaleTemporaries(aFolder + name); removed > 0)
            aLog(Format("Removed %d left-over temporary files of %s", {removed, name}));
    const QDir dir(aFolder);
    for (const QString& parts :
         dir.entryList({QStringLiteral("*") + cPartsSuffix}, QDir::Files | QDir::Hidden)) {
        const QString name = parts.chopped(cPartsSuffix.size());
        if (!names.contains(name, Qt::CaseInsensitive) || aDestinations.contains(name))
            continue;
        if (QFile::remove(dir.filePath(parts)))
            aLog(QStringLiteral("Removed left-over partial download: ") + parts);
    }
    for (const QString& name : names) {
        if (aDestinations.contains(name))
            continue;
        const QString info = aFolder + name + cPartsInfoSuffix;
        RemoveStaleTemporaries(info);
        if (QFile::exists(info) && !QFileInfo::exists(aFolder + name + cPartsSuffix))
            QFile::remove(info);
    }
}

// The task body shared by both kinds; aDatasets picks the layers or the overlays.
void FetchCatalogTask(TDM_UpdateService& aService, std::unique_ptr<TLocalCatalog> aLocalCatalog,
                      bool aDatasets) {
    const TFetchTaskReport& report = aDatasets ? cDatasets : cTSD;
    report.Started(aService);
    std::int32_t count = 0;
    bool excepted = false;
    bool fileFailed = false;
    try {
        count = TDataFileSync::ProcessCatalog(aService, aLocalCatalog.get(), report.Type,
                                              CurrentLanguage(aService), &fileFailed);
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
                aService.SyncToMain(handBack);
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
    if (aService.UpdateFailed() || excepted || fileFailed)
        step = 4;
    const QString text = step == 3 ? Format(texts[2], {count}) : QString::fromLatin1(texts[step - 1]);
    report.Finished(aService, base + step, count, text);
}

} // namespace

bool TDataFileSync::IsSafeFilename(const QString& aName, const TLocalCatalog& aLocalCatalog) {
    // A parts file is where another entry's download waits to be continued, beside the record
    // of what it holds.
    if (!IsPlainName(aName) || aName.endsWith(cPartsSuffix, Qt::CaseInsensitive) ||
        aName.endsWith(cPartsInfoSuffix, Qt::CaseInsensitive))
        return false;
    const QString catalogName = QFileInfo(aLocalCatalog.fFilename).fileName();
    if (!catalogName.isEmpty() &&
        (aName.compare(catalogName, Qt::CaseInsensitive) == 0 || IsAtomicTemporaryOf(aName, catalogName)))
        return false;
    for (int i = 0; i < aLocalCatalog.Count(); ++i) {
        const QString& other = aLocalCatalog.Item(i)->fFilename;
        if (other.compare(aName, Qt::CaseInsensitive) != 0 &&
            (IsAtomicTemporaryOf(aName, other) || IsAtomicTemporaryOf(aName, other + cPartsInfoSuffix)))
            return false;
    }
    return true;
}

bool TDataFileSync::ReadRemoteCatalog(const QString& aJSON, TFileCatalog& aCatalog, QString& aError) {
    TJSONDocument doc;
    aError = QStringLiteral("the document is empty");
    if (!TryParseJSONValue(aJSON, doc, [&aError](const QString& aMessage) { aError = aMessage; }))
        return false;
    if (!doc.is_object()) {
        aError = QStringLiteral("the document is no JSON object");
        return false;
    }
    // The list is what the removal step goes by: without one (or with null for it) the
    // catalogue would say that no file may stay.
    const TObjectJSONReader reader(doc);
    const char* key = "listHelper";
    const TJSONDocument* list = reader.Find(key);
    if (!list) {
        key = "items";
        list = reader.Find(key);
    }
    if (!list) {
        aError = QStringLiteral("the catalogue has no list of files");
        return false;
    }
    if (!list->is_array()) {
        aError = Format("\"%s\" is no list", {QString::fromLatin1(key)});
        return false;
    }
    if (const TJSONDocument* allow = reader.Find("allowLocalFiles"); allow && !allow->is_boolean()) {
        aError = QStringLiteral("\"allowLocalFiles\" is not a Boolean");
        return false;
    }
    int index = 0;
    for (const TJSONDocument& entry : *list) {
        const TJSONDocument* name = entry.is_object() ? TObjectJSONReader(entry).Find("filename") : nullptr;
        if (!name || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            aError = Format("entry %d has no file name", {index});
            return false;
        }
        ++index;
    }
    try {
        aCatalog.FromJSON(aJSON);
    } catch (const EQuillError& e) {
        aError = e.Message();
        return false;
    }
    aError.clear();
    return true;
}

QString TDataFileSync::CheckDataFile(const QString& aFileName, TUpdateType aUpdateType) {
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        return Format("cannot read %s: %s", {aFileName, file.errorString()});
    QByteArray head = file.read(4096);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    if (head.isEmpty())
        return QStringLiteral("the file is empty");
    // Layer files and tile-server definitions never start with a tag: this is the server's
    // error page (or some other page) answered with 200.
    if (head.startsWith('<'))
        return QStringLiteral("an HTML page, not a data file");
    // What replaces a data file is what the program's own reader of its kind reads whole: a
    // file the server cut short, or a page that merely names the kind, is never taken.
    if (aUpdateType == TUpdateType::utTSD) {
        if (!IsOverlayFile(aFileName))
            return QStringLiteral("not a tile-server definition (its first line is no \"[Overlay]\")");
        const QString error = TOverlay::CheckWholeFile(aFileName);
        return error.isEmpty() ? QString() : QStringLiteral("not a whole tile-server definition: ") + error;
    }
    if (!IsMarkerFile(aFileName))
        return QStringLiteral("not a layer file (its first line holds no \"Markers\")");
    const QString error = CheckMarkerLayerFile(aFileName);
    return error.isEmpty() ? QString() : QStringLiteral("not a whole layer file: ") + error;
}

std::int32_t TDataFileSync::ProcessCatalog(TDM_UpdateService& aService, TLocalCatalog* aLocalCatalog,
                                           TUpdateType aUpdateType, TLanguage aLanguage, bool* aFileFailed) {
    if (aFileFailed)
        *aFileFailed = false;
    if (!aLocalCatalog)
        return 0;
    const QDeadlineTimer runTime = aService.DataFilesDeadlineMs() > 0
                                       ? QDeadlineTimer(aService.DataFilesDeadlineMs())
                                       : QDeadlineTimer(QDeadlineTimer::Forever);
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
    if (aService.UpdateFailed())
        return 0;
    // Only a catalogue read whole decides about the user's files: anything else is a failed
    // download, which touches no file and no entry.
    TFileCatalog remote;
    QString error;
    if (!ReadRemoteCatalog(json, remote, error)) {
        log(QStringLiteral("Data file catalogue refused: ") + error);
        aService.SetUpdateFailed(true);
        return 0;
    }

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

    // A file already here keeps its name, also when the server writes it in other letters:
    // the folder is case-sensitive, and a second file beside it would leave the old one behind.
    auto localName = [&](const TFileCatalogItem* aEntry) {
        const TFileCatalogItem* existing = aLocalCatalog->ItemByFilename(aEntry->fFilename);
        return existing ? existing->fFilename : aEntry->fFilename;
    };
    if (!folder.isEmpty() && QDir(folder).exists()) {
        QStringList destinations;
        for (const TFileCatalogItem* entry : selection)
            destinations << localName(entry);
        SweepTemporaries(folder, *aLocalCatalog, remote, destinations, log);
    }

    TDM_UpdateService::TDownloadOptions options;
    options.MaxBytes = cMaxDataFileBytes;
    options.Check = [aUpdateType](const QString& aFile) { return CheckDataFile(aFile, aUpdateType); };
    std::int32_t count = 0;
    bool timeUp = false;
    for (std::size_t at = 0; at < selection.size(); ++at) {
        const TFileCatalogItem* entry = selection[at];
        // Only a server that stopped answering ends the downloads: a file that is missing,
        // cut or refused costs that file alone.
        if (aService.UpdateFailed())
            break;
        // Files that dribble in each take their own deadline: the run as a whole has one too.
        const qint64 left = runTime.isForever() ? 0 : runTime.remainingTime();
        if (timeUp || (!runTime.isForever() && left <= 0)) {
            log(Format("Data files: the run's time is up; %d files left for the next run",
                       {static_cast<int>(selection.size() - at)}));
            if (aFileFailed)
                *aFileFailed = true;
            break;
        }
        options.DeadlineMs = left;
        // A parts file belongs to the version it was begun for.
        options.Version = QStringLiteral("%1.%2").arg(entry->fVersionMajor).arg(entry->fVersionMinor);
        // The download replaces the file only once it is complete and checked: a failed one
        // keeps the previous file and the entry its old version.
        const QString name = localName(entry);
        const QString destination = folder + name;
        if (aService.DownloadFile(root + entry->fFilename, destination, aUpdateType, options, &timeUp)) {
            aService.QueueNotify(GetGroupName(destination, aLanguage), aUpdateType, false,
                                 TUpdateNotifyState::unsInProgress);
            log(QStringLiteral("Downloaded: ") + entry->fFilename);
            TFileCatalogItem* local = aLocalCatalog->ItemByFilename(entry->fFilename);
            if (!local)
                local = aLocalCatalog->Add();
            local->CopyFrom(entry);
            local->fFilename = name;
            ++count;
        } else {
            log(QStringLiteral("ERROR downloading: ") + entry->fFilename);
            if (aFileFailed)
                *aFileFailed = true;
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
