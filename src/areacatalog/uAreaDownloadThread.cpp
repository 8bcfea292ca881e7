/*
 * Fetches one area database into a temporary file beside the installed one, checks it and renames
 * it into place. Start runs Execute on the worker, and Execute wraps Download, which goes through
 * disk space, transfer, installation, catalogue update and the ready event in that order. Stopping
 * is cooperative: Terminate sets fTerminated, which is polled in the progress callback and once
 * more after the transfer. Handlers are copied under fLock and called without it, because the
 * manager may clear them while the worker runs.
 */
#include "uAreaDownloadThread.h"

#include "uAreaCatalog.h"
#include "uAreaDatabaseCheck.h"
#include "uAreaFilenames.h"
#include "uAreaTileDbReaderCache.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uHTTPUtils.h"
#include "uVersionInfo.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <pthread.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace {
// A steady clock, so a change of the system time cannot upset the progress intervals measured with
// it.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Holds the catalogue lock (re-entrant) for a block.
class TCatalogLock {
public:
    // The item must not be null, but its catalogue may be, and then nothing is locked. The pointer
    // is kept so that the destructor unlocks the same catalogue that was locked.
    explicit TCatalogLock(TLocalAreaCatalogItem* aItem) : fCatalog(aItem->Catalog()) {
        if (fCatalog)
            fCatalog->Lock();
    }
    ~TCatalogLock() {
        if (fCatalog)
            fCatalog->Unlock();
    }
    // A copy would unlock the catalogue a second time.
    TCatalogLock(const TCatalogLock&) = delete;
    TCatalogLock& operator=(const TCatalogLock&) = delete;

private:
    TLocalAreaCatalog* fCatalog;
};
} // namespace

TDownloadThread::TDownloadThread(std::uint64_t aTaskId, TLocalAreaCatalogItem* aCatalogItem)
    : fTaskId(aTaskId), fCatalogItem(aCatalogItem) {}

// The worker uses this object's members, so it has to end before they go. Destroying a std::thread
// that is still joinable would also end the process.
TDownloadThread::~TDownloadThread() {
    Terminate();
    WaitFor();
}

void TDownloadThread::Start(std::function<void()> aOnEnded) {
    fThread = std::thread([this, onEnded = std::move(aOnEnded)] {
        RunLogged("TDownloadThread.Execute", [&] { Execute(); });
        // Reached after any normal return of Execute, so a refused or failed download also gets
        // its end call and leaves the manager's list.
        if (onEnded)
            RunLogged("TDownloadThread.Execute", onEnded);
    });
}

void TDownloadThread::WaitFor() {
    // Not joinable means never started or already joined, so the destructor may call this again
    // after ShutdownTasks has waited. The id test keeps the worker from joining itself.
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

// Clearing the handler does not stop a call already under way: the worker may have copied it just
// before. ShutdownTasks therefore still waits for the thread after clearing.
void TDownloadThread::SetOnProgress(TAreaDownloadProgressEvent aValue) {
    std::lock_guard guard(fLock);
    fOnProgress = std::move(aValue);
}

void TDownloadThread::SetOnError(TAreaDownloadErrorEvent aValue) {
    std::lock_guard guard(fLock);
    fOnError = std::move(aValue);
}

void TDownloadThread::SetOnDownloadReady(TAreaEvent aValue) {
    std::lock_guard guard(fLock);
    fOnDownloadReady = std::move(aValue);
}

void TDownloadThread::QueueLog(const QString& aMsg, bool aWarning) {
    // Read without fLock, so OnLog must not change once the thread has started.
    if (OnLog)
        OnLog(aMsg, aWarning);
}

void TDownloadThread::ReportError(std::int32_t aStatus, const QString& aMessage) {
    TAreaDownloadErrorEvent handler;
    {
        std::lock_guard guard(fLock);
        handler = fOnError;
    }
    // Called outside fLock, so the handler may use the setters of this thread without deadlock.
    if (handler)
        handler(this, fCatalogItem, aStatus, aMessage);
}

void TDownloadThread::SaveCatalog() {
    if (auto* catalog = fCatalogItem->Catalog())
        catalog->SaveToFile();
}

void TDownloadThread::Execute() {
    TLocalAreaCatalogItem* item = CatalogItem();
    if (item == nullptr)
        return;
    const std::int32_t id = item->ID();
    // The narrowed id serves the log texts; the manager finds tasks by the full 64-bit one.
    const std::int32_t task = std::int32_t(fTaskId);
    // Thread names are cut at 15 bytes.
    pthread_setname_np(pthread_self(), QStringLiteral("AreaDl_%1").arg(id).left(15).toLatin1().constData());
    try {
        // Download deals with exceptions of the transfer itself. The catch below is for the steps
        // around it, such as saving the catalogue or checking the file.
        Download(task);
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        QueueLog(Format(QStringLiteral("Task %d, download error %s for %s"), {task, message, item->URi()}));
        ReportError(errDownload, message);
    }
    // Download has several early returns that leave the area marked as downloading; this resets it
    // for all of them.
    TCatalogLock lock(item);
    item->SetProgress(0, 0);
    item->SetIsDownloading(false);
}

bool TDownloadThread::CheckDiskSpace(std::int32_t aTask, const QString& aFilename) {
    const QString folder = QFileInfo(aFilename).path();
    const std::int64_t free = FreeSpace(folder);
    // RemoteSize counts megabytes, and a tenth is added as margin. For 100 that is 100 * 1048576 *
    // 1.1 = 115343360 bytes.
    const std::int64_t needed = std::llround(double(fCatalogItem->RemoteSize()) * 1048576.0 * 1.1);
    // FreeSpace gives 0 both for a full disk and for a folder on no known volume; only a
    // volume that exists and is ready gives a count to go by.
    const QStorageInfo storage(folder);
    // Tested before the comparison below, which would otherwise report a free count of 0 from an
    // unknown volume as a full disk.
    if (free < 0 || !storage.isValid() || !storage.isReady()) {
        const QString message =
            Format(QStringLiteral("Task %d, free disk space unknown for %s, download refused (%d Mb needed)"),
                   {aTask, folder, fCatalogItem->RemoteSize()});
        QueueLog(message, true);
        ReportError(errDiskSpaceUnknown, message);
        return false;
    }
    // Exactly the needed amount is refused too. With a RemoteSize of 0 nothing is needed, yet a
    // full disk still fails here.
    if (free <= needed) {
        const QString message = Format(QStringLiteral("Task %d, not enough diskspace, %d Mb needed"),
                                       {aTask, fCatalogItem->RemoteSize()});
        QueueLog(message);
        ReportError(errDiskFull, message);
        return false;
    }
    return true;
}

void TDownloadThread::Download(std::int32_t aTask) {
    TLocalAreaCatalogItem* item = fCatalogItem;
    const QString f = item->FullFilename();
    item->SetIsDownloading(true);
    if (f.isEmpty()) {
        // The name came from the catalogue file: it never becomes a path unchecked.
        const QString message =
            Format(QStringLiteral("Task %d, area %d has no usable database file name: %s"),
                   {aTask, item->ID(), item->FilenameError()});
        QueueLog(message, true);
        ReportError(errDownload, message);
        return;
    }
    // The temporary name only adds to the final one, so both files lie in the same folder and the
    // later rename does not have to cross volumes.
    const QString t = f + AREA_DOWNLOAD_TEMP_EXT;
    const QString p = t + HTTPCLIENT_PART_EXT;
    // Taken from what is on disk, whatever the catalogue said before: a finished file awaiting
    // installation counts, and so does the client's part file.
    item->SetIsPartialDownloaded(QFileInfo::exists(t) || QFileInfo::exists(p));
    if (!CheckDiskSpace(aTask, f))
        return;

    TAcHTTPClient client;
    client.UserAgent = GetUserAgent();
    client.OnProgress = [this](TObject*, std::int64_t aStart, std::int64_t aEnd, std::int64_t aLength,
                               std::int64_t aRead, std::int64_t, std::int64_t,
                               bool& aAbort) { DoDownloadProgress(aStart, aEnd, aLength, aRead, aAbort); };

    QueueLog(Format(QStringLiteral("Task %d, download start: %s"), {aTask, item->URi()}));
    {
        TCatalogLock lock(item);
        // Saved before the transfer starts, so if the program ends halfway the catalogue file
        // already marks the area as partly downloaded.
        item->SetIsPartialDownloaded(true);
        SaveCatalog();
    }

    bool complete = false;
    bool failed = false;
    try {
        complete = client.Download(item->URi(), t);
    } catch (const std::exception& e) {
        failed = true;
        // An exception after a stop request is logged as a cancel and not reported to the user as
        // an error.
        if (fTerminated) {
            LogCancelOnce(aTask);
        } else {
            const QString message = ExceptionMessage(e);
            QueueLog(Format(QStringLiteral("Task %d, unable to download: %s (%s)"),
                            {aTask, item->URi(), message}));
            // The old database stays where it is; the user is told why the area did not come.
            const auto* http = dynamic_cast<const EHTTPError*>(&e);
            // A server's answer keeps its own status, so a 404 is reported as 404. Status 0 and
            // other kinds of exception become errDownload.
            ReportError(http && http->Status() != 0 ? http->Status() : errDownload, message);
        }
    }
    // The last look at the flag. A stop request that comes after this point no longer prevents the
    // installation.
    if (fTerminated) {
        LogCancelOnce(aTask);
        return;
    }
    if (failed)
        return;
    // The client's word is not enough: the finished file must also be there under its temporary
    // name.
    if (!complete || !QFileInfo::exists(t)) {
        const QString message =
            Format(QStringLiteral("Task %d, download incomplete: %s"), {aTask, item->URi()});
        QueueLog(message);
        ReportError(errDownload, message);
        return;
    }
    // InstallDownload has already logged and reported its failure, and the catalogue keeps the old
    // version.
    if (!InstallDownload(aTask, f, t))
        return;

    {
        // The fields change under one lock and are saved together, so code that takes the
        // catalogue lock sees either the old state or the new one.
        TCatalogLock lock(item);
        // The catalogue's version is recorded, even when the file carries another one and
        // InstallDownload warned about it.
        item->SetVersion(item->RemoteVersion());
        item->SetDownloadedDateTime(NowLocal());
        item->SetIsLocalAvailable(true);
        item->SetIsUpdateAvailable(false);
        item->SetIsPartialDownloaded(false);
        item->SetProgress(0, 0);
        item->SetIsDownloading(false);
        SaveCatalog();
    }
    QueueLog(Format(QStringLiteral("Task %d, local file: %s"), {aTask, f}));
    QueueLog(Format(QStringLiteral("Task %d, download end"), {aTask}));
    item->SetIsDownloading(false);
    TAreaEvent ready;
    {
        std::lock_guard guard(fLock);
        ready = fOnDownloadReady;
    }
    // Comes after the flags are set and saved, so the handler finds the area available and no
    // longer downloading.
    if (ready)
        ready(this, item);
}

bool TDownloadThread::InstallDownload(std::int32_t aTask, const QString& aFilename, const QString& aTemp) {
    TLocalAreaCatalogItem* item = fCatalogItem;
    // The check runs on the temporary file, so a bad download never touches the installed
    // database.
    const TAreaDatabaseInfo info = CheckAreaDatabase(aTemp);
    if (!info.Error.isEmpty()) {
        // A bad file is never installed, and is not kept either: as a complete download it
        // would be taken again as it is by the next attempt.
        QFile::remove(aTemp);
        // The part file goes as well, so the next attempt does not resume from leftovers of the
        // rejected download.
        QFile::remove(aTemp + HTTPCLIENT_PART_EXT);
        const QString message =
            Format(QStringLiteral("Task %d, downloaded file is not a valid area database: %s (%s)"),
                   {aTask, item->URi(), info.Error});
        QueueLog(message, true);
        ReportError(errDownload, message);
        return false;
    }
    const std::int64_t bytes = QFileInfo(aTemp).size();
    const qlonglong megabytes = std::llround(double(bytes) / 1048576.0);
    // A difference of 1 MB is put down to rounding: with 100 in the catalogue, 99 to 101 pass
    // silently and 102 is logged. This is a warning and does not stop the installation; a
    // RemoteSize of 0 skips the comparison.
    if (item->RemoteSize() > 0 && std::llabs(megabytes - item->RemoteSize()) > 1)
        QueueLog(Format(QStringLiteral("Task %d, size of %s is %d MB, the catalogue says %d MB"),
                        {aTask, aTemp, megabytes, item->RemoteSize()}),
                 true);
    // A user_version of 0 means the file carries none, so there is nothing to compare. A mismatch
    // is logged and the file is still installed.
    if (info.UserVersion != 0 && info.UserVersion != item->RemoteVersion())
        QueueLog(Format(QStringLiteral("Task %d, version of %s is %d, the catalogue says %d"),
                        {aTask, aTemp, info.UserVersion, item->RemoteVersion()}),
                 true);

    // With an error_code the rename returns its failure instead of throwing. It is declared
    // outside the block so that it can be examined after the readers' scope has ended.
    std::error_code error;
    {
        TDisabledDatabaseScope closed(aFilename);
        // One rename that replaces the old file: there is no moment without a database.
        std::filesystem::rename(std::filesystem::path(aTemp.toStdString()),
                                std::filesystem::path(aFilename.toStdString()), error);
    }
    if (error) {
        // The downloaded file stays for the next attempt, which installs it without a transfer.
        const QString message = Format(QStringLiteral("Task %d, cannot install %s as %s: %s"),
                                       {aTask, aTemp, aFilename, QString::fromStdString(error.message())});
        QueueLog(message, true);
        ReportError(errDownload, message);
        return false;
    }
    return true;
}

void TDownloadThread::DoDownloadProgress(std::int64_t AStartPosition, std::int64_t AEndPosition,
                                         std::int64_t aContentLength, std::int64_t aReadCount, bool& aAbort) {
    const std::int32_t task = std::int32_t(fTaskId);
    // Runs on the worker inside client.Download. Setting aAbort is how a stop request reaches the
    // transfer, so a cancel takes effect at the client's next progress call.
    if (fTerminated) {
        LogCancelOnce(task);
        fCatalogItem->SetProgress(0, 0);
        aAbort = true;
        return;
    }
    // A resumed transfer counts from where it began: start 40000000 plus 5000000 read gives
    // 45000000. A negative start counts as 0.
    const std::int64_t position = std::max<std::int64_t>(AStartPosition, 0) + aReadCount;
    const std::int64_t now = NowMs();
    // A report is skipped while it is both less than a fiftieth of the length further and less
    // than 200 ms later. With a length of 100000000, one goes out after 2000000 more bytes or
    // after 200 ms, whichever comes first. The first report always passes, and with an unknown
    // length of 0 or -1 the limit is 0, so advancing positions are not held back.
    if (fLastProgressValue > 0 && position - fLastProgressValue < aContentLength / 50 &&
        now - fLastProgressTime < 200)
        return;
    fLastProgressValue = position;
    fLastProgressTime = now;
    TAreaDownloadProgressEvent handler;
    {
        std::lock_guard guard(fLock);
        fCatalogItem->SetProgress(AEndPosition, position);
        handler = fOnProgress;
    }
    // The end position serves as the maximum, so a download resumed at 40000000 of 100000000
    // starts its bar at 40 percent and not at zero.
    if (handler)
        handler(this, fCatalogItem, AEndPosition, position);
}

void TDownloadThread::LogCancelOnce(std::int32_t aTask) {
    QString address;
    QString filename;
    {
        std::lock_guard guard(fLock);
        // A single cancel can be noticed in the progress callback, in the exception handler and
        // after the transfer; the first to come here writes the line.
        if (fCancelLogged)
            return;
        fCancelLogged = true;
        address = fCatalogItem->URi();
        filename = fCatalogItem->FullFilename();
    }
    // Logged after the lock is released, from the copies taken above.
    QueueLog(
        Format(QStringLiteral("Task %d, download cancelled by user: %s (%s)"), {aTask, address, filename}));
}
