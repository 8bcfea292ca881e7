/*
 * Runs the "/AREAS" commands: Exec picks a listing, a download, a deletion or a catalogue update,
 * and the outcome is printed on the map frame's terminal when there is one. DownloadAreas appends
 * identifiers to the queue, and DownloadNextArea starts the first one that can be started. The
 * manager's observer then leads to DoAreaDownloadTerminated, which starts the next area or, after
 * a cancel, drops the rest. fAreaDownloadActive and fAreaDownloadCurrent are set and cleared
 * together and tell whether an ended download belongs to the queue. Deletion removes files
 * directly and saves the catalogue once at the end.
 */
#include "uFormMain_Areas.h"

#include "uAreaCatalog.h"
#include "uAreaDownloadManager.h"
#include "uAreaDownloadThread.h"
#include "uAreaFilenames.h"
#include "uAreaTileDbReaderCache.h"
#include "uDM_Language.h"
#include "uDM_UpdateService.h"
#include "uFormMain.h"
#include "uFormMain_Updates.h"
#include "uFormat.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uGuardedCall.h"
#include "uLocalAreaCatalogItem.h"
#include "uLogging.h"
#include "uMapSettings.h"
#include "uSettingsObject.h"
#include "uSharedUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace {

const QString cAreasHeader = QStringLiteral("/AREAS");
const QString cAreasUsage = QStringLiteral("/AREAS LIST | DOWNLOAD | DELETE | UPDATE");
const QString cDownloadUsage =
    QStringLiteral("INVALID AREA ID - use e.g. /AREAS DOWNLOAD 49 or /AREAS DOWNLOAD 49, 50");
const QString cDeleteUsage =
    QStringLiteral("INVALID AREA ID - use e.g. /AREAS DELETE 49, 50 or /AREAS DELETE *");

// The identifiers of a typed list: commas, semicolons and blanks separate; a list without
// quotes is read as one quoted list, so blanks alone separate too.
std::vector<std::int32_t> AreaIds(const QString& aAreas) {
    // Typed 49, 50 goes to the parser as "49, 50" with the quotes; text that already holds a quote
    // is passed on unchanged.
    QString text = aAreas;
    if (!text.contains(QLatin1Char('"')))
        text = QLatin1Char('"') + text + QLatin1Char('"');
    return ParseIntegerArray(text);
}

// The format must take the title (%s) before the identifier (%d).
QString TitleAndId(const QString& aFormat, const TLocalAreaCatalogItem& aArea) {
    return Format(aFormat, {aArea.Title(), aArea.ID()});
}

// Whether aFile is a file directly inside aFolder (the catalogue's folder of databases).
// The names come from the server; a name that the catalogue refused gives an empty path.
bool InAreasFolder(const QString& aFile, const QString& aFolder) {
    if (aFile.isEmpty() || aFolder.isEmpty())
        return false;
    // Both sides are made absolute and cleaned, so a trailing slash or a ".." makes no difference:
    // /data/areas/x/../a.db counts as inside /data/areas/, /data/areas/sub/a.db does not.
    const QString folder = QDir::cleanPath(QFileInfo(aFolder).absoluteFilePath());
    return QDir::cleanPath(QFileInfo(aFile).absolutePath()) == folder;
}

// A file to delete is there, also as a link that leads nowhere.
bool FileThere(const QString& aFile) {
    // exists() follows a link and is false when its target is missing, hence the separate
    // isSymLink().
    const QFileInfo info(aFile);
    return !aFile.isEmpty() && (info.exists() || info.isSymLink());
}

// Removes aFile when it is there; false when it stays.
bool RemoveIfThere(const QString& aFile, const QString& aAreasFolder) {
    // A missing file or an empty path counts as removed, so a deletion that stopped half-way can
    // simply be repeated.
    if (!FileThere(aFile))
        return true;
    if (!InAreasFolder(aFile, aAreasFolder)) {
        LogError(Format(QStringLiteral("Area file outside the areas folder not deleted: %s"), {aFile}));
        return false;
    }
    QFile file(aFile);
    if (file.remove())
        return true;
    LogError(Format(QStringLiteral("Could not delete area file %s: %s"), {aFile, file.errorString()}));
    return false;
}

} // namespace

bool AreaHasSomethingToDelete(const TLocalAreaCatalogItem& aArea) {
    // The states in memory are asked first; the disk is touched only when they show nothing.
    // Version -1 is what DeleteArea leaves behind.
    if (aArea.IsLocalAvailable() || aArea.IsPartialDownloaded() || aArea.Version() != -1)
        return true;
    const QString file = aArea.FullFilename();
    const QString temp = file + AREA_DOWNLOAD_TEMP_EXT;
    // Without the test for an empty name, the temporary name would be the bare extension, looked
    // up in the working directory.
    return !file.isEmpty() && (FileThere(file) || FileThere(temp) || FileThere(temp + HTTPCLIENT_PART_EXT));
}

TFormMainAreas::~TFormMainAreas() {
    // The queue state goes first: should a download still report its end during the shutdown,
    // DoAreaDownloadTerminated finds nothing active and starts no further area.
    fAreaDownloadQueue.clear();
    fAreaDownloadActive = false;
    fAreaDownloadCurrent.reset();
    RunLogged("TFormMainAreas.Destroy", [this] {
        // The handlers and the observer capture this object, so they are taken away before the
        // downloads are stopped.
        TAreaDownloadManager::Detach(this);
        TAreaDownloadManager::SetQueueObserver(nullptr);
        TAreaDownloadManager::Instance().Shutdown();
    });
}

TFrameFloat_Terminal* TFormMainAreas::Terminal() const {
    return fOwner.FrameMap() ? fOwner.FrameMap()->GetTerminal() : nullptr;
}

TLocalAreaCatalog* TFormMainAreas::Catalog() const {
    const TSettings* settings = fOwner.SettingsRoot();
    const TMapSettings* map = settings ? settings->MapSettings() : nullptr;
    // Null without settings, or when the catalogue is of another type; callers have to test for
    // it.
    return map ? dynamic_cast<TLocalAreaCatalog*>(map->LocalAreaCatalog()) : nullptr;
}

void TFormMainAreas::Print(const QString& aLine) const {
    if (TFrameFloat_Terminal* t = Terminal())
        t->Print(aLine);
}

void TFormMainAreas::Exec(const QString& aArg, const QString& aValue) {
    // Arguments are compared case-sensitively, and one that matches no branch prints nothing; the
    // usage line appears only for an empty argument.
    if (aArg.isEmpty()) {
        if (TFrameFloat_Terminal* t = Terminal())
            t->Print(cAreasUsage).PrintCRLF();
    } else if (aArg == QStringLiteral("UPDATE")) {
        TFormMainUpdates* updates = fOwner.Updates();
        TDM_UpdateService* service = updates ? updates->Service() : nullptr;
        // Asked off the main thread, so the window stays live meanwhile.
        if (service)
            service->RequestAvailable(nullptr, [service](bool aAvailable) {
                if (aAvailable)
                    service->FetchUpdates(TUpdateTypes{TUpdateType::utAreaCatalog});
            });
    } else if (aArg == QStringLiteral("LIST"))
        ShowAreas();
    else if (aArg == QStringLiteral("DOWNLOAD"))
        DownloadAreas(aValue);
    else if (aArg == QStringLiteral("DELETE"))
        DeleteAreas(aValue);
}

void TFormMainAreas::ShowAreas() {
    if (!fOwner.SettingsRoot())
        return;
    TLocalAreaCatalog* catalog = Catalog();
    // A missing catalogue is shown like an empty one, with the "no areas" line.
    const QStringList lines = catalog ? catalog->AsList() : QStringList();
    TFrameFloat_Terminal* t = Terminal();
    if (!t)
        return;
    t->PrintHdr(cAreasHeader);
    if (lines.isEmpty())
        t->Print(InlineText(QStringLiteral("Geen gebieden beschikbaar")));
    for (const QString& line : lines)
        t->Print(line);
}

void TFormMainAreas::DownloadAreas(const QString& aAreas) {
    const std::vector<std::int32_t> ids = AreaIds(aAreas);
    if (ids.empty()) {
        Print(cDownloadUsage);
        return;
    }
    if (TFrameFloat_Terminal* t = Terminal())
        t->PrintHdr(cAreasHeader);
    // Appending lets a second command extend a running queue. Duplicates are kept, so an
    // identifier typed twice gets two turns.
    fAreaDownloadQueue.insert(fAreaDownloadQueue.end(), ids.begin(), ids.end());
    // Every ended download is seen here; only the queue's own moves the queue on.
    TAreaDownloadManager::SetQueueObserver(
        [this](TObject* aSender, TLocalAreaCatalogItem* aArea) { DoAreaDownloadTerminated(aSender, aArea); });
    // Returns at once while a queued download runs; the new identifiers then wait for its end.
    DownloadNextArea();
}

void TFormMainAreas::DownloadNextArea() {
    if (fAreaDownloadActive)
        return;
    TLocalAreaCatalog* catalog = Catalog();
    // Goes on until one download has started or the queue is empty. With 7, 49, 50 waiting and 7
    // unknown, it prints the UNKNOWN line for 7, starts 49 and returns with 50 still queued.
    while (!fAreaDownloadQueue.empty()) {
        const std::int32_t id = fAreaDownloadQueue.front();
        fAreaDownloadQueue.pop_front();
        // Without a catalogue each waiting identifier is reported as unknown and the queue runs
        // empty.
        TLocalAreaCatalogItem* area = catalog ? catalog->ItemByID(id) : nullptr;
        if (!area) {
            Print(Format(QStringLiteral("UNKNOWN AREA ID - %d"), {id}));
            continue;
        }
        if (area->IsDownloading()) {
            Print(TitleAndId(QStringLiteral("SKIPPED, AREA IS ALREADY DOWNLOADING - area %s (%d)"), *area));
            continue;
        }
        try {
            StartDownload(*area);
            // Set only after StartDownload has returned: if it throws, the queue stays inactive
            // and the loop tries the next identifier.
            fAreaDownloadCurrent = id;
            fAreaDownloadActive = true;
            return;
        } catch (const std::exception& e) {
            // Takes back the mark StartDownload may have set; otherwise later commands would skip
            // the area as already downloading.
            area->SetIsDownloading(false);
            LogError(Format(QStringLiteral("Could not start area download %s: %s"),
                            {area->URi(), QString::fromUtf8(e.what())}));
            Print(Format(QStringLiteral("ERROR - area %s (%d) - %s"),
                         {area->Title(), area->ID(), QString::fromUtf8(e.what())}));
        }
    }
}

void TFormMainAreas::StartDownload(TLocalAreaCatalogItem& aArea) {
    if (TFrameFloat_Terminal* t = Terminal())
        t->ProgressStart();
    Print(TitleAndId(QStringLiteral("DOWNLOADING - area %s (%d)"), aArea));
    // Marked before the thread runs, so that nobody else starts the same area meanwhile.
    aArea.SetIsDownloading(true);
    // The second argument identifies this object's handler set, the same one the destructor
    // detaches. Exceptions are left to DownloadNextArea.
    TAreaDownloadManager::Download(
        &aArea, this,
        [this](TObject* S, TLocalAreaCatalogItem* A, std::int64_t M, std::int64_t V) {
            DoAreaDownloadProgress(S, A, M, V);
        },
        [this](TObject* S, TLocalAreaCatalogItem* A, std::int32_t St, const QString& Msg) {
            DoAreaDownloadError(S, A, St, Msg);
        },
        nullptr, [this](TObject* S, TLocalAreaCatalogItem* A) { DoAreaDownloadReady(S, A); });
}

void TFormMainAreas::DoAreaDownloadProgress(TObject*, TLocalAreaCatalogItem* aArea, std::int64_t aMax,
                                            std::int64_t aValue) {
    TFrameFloat_Terminal* t = Terminal();
    if (t && aArea)
        t->Progress(TitleAndId(QStringLiteral("%s (%d)"), *aArea), aMax, aValue);
}

// Only reports the failure. The queue moves on in DoAreaDownloadTerminated, so one failed area
// does not stop those behind it.
void TFormMainAreas::DoAreaDownloadError(TObject*, TLocalAreaCatalogItem* aArea, std::int32_t aStatus,
                                         const QString& aMessage) {
    TFrameFloat_Terminal* t = Terminal();
    if (!t || !aArea)
        return;
    t->ProgressEnd();
    t->Print(Format(QStringLiteral("ERROR - area %s (%d) - %s (%d)"),
                    {aArea->Title(), aArea->ID(), aMessage, aStatus}))
        .PrintCRLF();
}

// Like the error handler, this prints but leaves the queue state alone.
void TFormMainAreas::DoAreaDownloadReady(TObject*, TLocalAreaCatalogItem* aArea) {
    TFrameFloat_Terminal* t = Terminal();
    if (!t || !aArea)
        return;
    t->ProgressEnd();
    t->Print(TitleAndId(QStringLiteral("READY - area %s (%d)"), *aArea)).PrintCRLF();
}

void TFormMainAreas::DoAreaDownloadTerminated(TObject* Sender, TLocalAreaCatalogItem* aArea) {
    // The observer hears of every ended download, also of those the areas page started: only
    // the area the queue started moves the queue on (while it downloads nobody else can start
    // it).
    const auto* thread = dynamic_cast<const TDownloadThread*>(Sender);
    if (!fAreaDownloadActive || !aArea || !fAreaDownloadCurrent || aArea->ID() != *fAreaDownloadCurrent)
        return;
    // Cleared before DownloadNextArea is called, which would otherwise return at its first test.
    fAreaDownloadActive = false;
    fAreaDownloadCurrent.reset();
    // A cancel by the user ends the whole queue, not just this area: with 50 and 51 still waiting,
    // it reports 2 removed. A sender that is not a TDownloadThread is treated as not cancelled.
    if (thread && thread->UserCancelled()) {
        if (TFrameFloat_Terminal* t = Terminal())
            t->ProgressEnd();
        if (!fAreaDownloadQueue.empty()) {
            Print(Format(QStringLiteral("CANCELLED - %d remaining area(s) removed from queue"),
                         {qlonglong(fAreaDownloadQueue.size())}));
            fAreaDownloadQueue.clear();
        }
        return;
    }
    DownloadNextArea();
}

void TFormMainAreas::DeleteAreas(const QString& aAreas) {
    QString list = aAreas;
    const auto trimmable = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('"'); };
    // Blanks and quotes are stripped from both ends so that a quoted "*" is recognised as well.
    while (!list.isEmpty() && trimmable(list.front()))
        list.remove(0, 1);
    while (!list.isEmpty() && trimmable(list.back()))
        list.chop(1);
    const bool all = list == QStringLiteral("*");
    TFrameFloat_Terminal* t = Terminal();
    if (t)
        t->PrintHdr(cAreasHeader);
    TLocalAreaCatalog* catalog = Catalog();
    // If the catalogue gives an empty folder, InAreasFolder refuses each file and the deletions of
    // existing files fail.
    const QString folder = catalog ? catalog->DownloadFolder() : QString();
    if (all) {
        // "*" passes over areas with nothing to delete. Areas named by identifier are always
        // handled, so one without files still prints DELETED and has its states reset.
        if (catalog)
            for (TLocalAreaCatalogItem* area : catalog->AllAreas())
                if (AreaHasSomethingToDelete(*area))
                    DeleteArea(*area, folder);
    } else {
        const std::vector<std::int32_t> ids = AreaIds(list);
        if (ids.empty()) {
            Print(cDeleteUsage);
            return;
        }
        for (std::int32_t id : ids) {
            if (TLocalAreaCatalogItem* area = catalog ? catalog->ItemByID(id) : nullptr)
                DeleteArea(*area, folder);
            else
                Print(Format(QStringLiteral("UNKNOWN AREA ID - %d"), {id}));
        }
    }
    if (!catalog)
        return;
    // One save covers all areas of the command. The catch keeps a failed save from skipping the
    // Unlock below.
    catalog->Lock();
    try {
        catalog->SaveToFile(catalog->Filename());
    } catch (const std::exception& e) {
        LogError(Format(QStringLiteral("/AREAS DELETE: the area catalogue could not be saved: %s"),
                        {QString::fromUtf8(e.what())}));
    }
    catalog->Unlock();
}

void TFormMainAreas::DeleteArea(TLocalAreaCatalogItem& aArea, const QString& aAreasFolder) {
    if (aArea.IsDownloading()) {
        Print(TitleAndId(QStringLiteral("SKIPPED, AREA IS DOWNLOADING - area %s (%d)"), aArea));
        return;
    }
    Print(TitleAndId(QStringLiteral("DELETING - area %s (%d)"), aArea));
    const QString file = aArea.FullFilename();
    // An empty file name keeps the temporary name empty too; nothing is then removed and only the
    // states are reset.
    const QString temp = file.isEmpty() ? QString() : file + AREA_DOWNLOAD_TEMP_EXT;
    bool ok = true;
    if (FileThere(file)) {
        // Readers of the file are closed and refused until it is gone; the scope lets them in
        // again whatever happens.
        TDisabledDatabaseScope disabled(file);
        ok = RemoveIfThere(file, aAreasFolder);
    }
    // The order is database, temporary file, part file, and the first failure stops the rest. The
    // states then stay as they were, so the area still counts as having something to delete.
    ok = ok && RemoveIfThere(temp, aAreasFolder);
    ok = ok && (temp.isEmpty() || RemoveIfThere(temp + HTTPCLIENT_PART_EXT, aAreasFolder));
    if (!ok) {
        Print(TitleAndId(QStringLiteral("DELETION FAILED - area %s (%d)"), aArea));
        return;
    }
    // Reached only when none of the files is left. Together with the resets below, this makes
    // AreaHasSomethingToDelete false for the area.
    aArea.SetVersion(-1);
    // Never downloaded now: through "available" first, so that the lost-file state goes too.
    aArea.SetIsLocalAvailable(true);
    aArea.SetIsLocalAvailable(false);
    aArea.SetIsUpdateAvailable(false);
    aArea.SetIsPartialDownloaded(false);
    aArea.SetProgress(0, 0);
    Print(TitleAndId(QStringLiteral("DELETED - area %s (%d)"), aArea));
}
