/*
 * Carries out the tasks of an update run: each fetches one type of document, refuses it when
 * required content is missing, stores the result and reports how it ended. Install connects the
 * tasks, and two more from TDataFileSync, to the update types. Failure travels through the
 * service's UpdateFailed flag, which is tested after fetches and set by a refusal, and through a
 * local flag for exceptions; the closing report is chosen from both. Application settings are
 * changed under TAppSettings::Monitor, which is not held during downloads, while the area
 * catalogue in the settings is replaced on the main thread.
 */
#include "uUpdateFetchTasks.h"

#include "uAdminTasks.h"
#include "uAppSettings.h"
#include "uAreaCatalog.h"
#include "uDataFileSync.h"
#include "uFormat.h"
#include "uGeneralSettings.h"
#include "uGuardedCall.h"
#include "uHTTPUtils.h"
#include "uInstallerCheck.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMapSettings.h"
#include "uNewsItems.h"
#include "uNoticesImport.h"
#include "uRemoteAreaCatalog.h"
#include "uUpdateSigningKey.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <mutex>
#include <typeinfo>

namespace {

// Guards the folder override below, which SetDownloadsFolder may change while a task on another
// thread asks for it.
std::mutex gDownloadsLock;
QString& DownloadsOverride() {
    static QString folder;
    return folder;
}

// The number is the code sent at the start, and -1 means that this task sends no codes at all, at
// the end neither. Final codes follow the start code: tips start with 10 and end with 11 to 14,
// the program update starts with 30 and ends with 31 to 33. The Boolean goes along with the final
// code as its last-message flag.
const TFetchTaskReport cAdmin{TUpdateType::utTasks, "FetchAdmin begin", -1, true, "FetchAdminTask"};
const TFetchTaskReport cTips{TUpdateType::utTips, "FetchTips begin", 10, true, "FetchTipsTask"};
const TFetchTaskReport cNews{TUpdateType::utNews, "FetchNews begin", 20, true, "FetchNewsTask"};
const TFetchTaskReport cApp{TUpdateType::utApplication, "FetchAppUpdate begin", 30, true,
                            "FetchAppUpdateTask"};
const TFetchTaskReport cMicro{TUpdateType::utMicroMessage, "FetchMicroMessage begin", -1, true,
                              "FetchMicroMessageTask"};
// The notices' user messages are in-progress ones: the main window composes the final one.
const TFetchTaskReport cNtM{TUpdateType::utNtM, "FetchNtM begin", 50, false, "FetchNtMTask"};
const TFetchTaskReport cArea{TUpdateType::utAreaCatalog, "FetchAreaCatalog begin", -1, true,
                             "FetchAreaCatalogTask"};

// The admin list, the micro message and the area catalogue end with 0 or, failed, 100.
void FinishPlain(TDM_UpdateService& aService, const TFetchTaskReport& aReport, bool aFailed,
                 const char* aEnd) {
    // The reports passed here have start code -1, so 0 and 100 are not sent as notifications. What
    // goes out is the log line and the end event.
    aReport.Finished(aService, aFailed ? 100 : 0, 0,
                     aFailed ? QStringLiteral("failed") : QString::fromLatin1(aEnd));
}

// Null as long as there are no settings, so each caller has to test the result.
TAppSettings* AppGroup() {
    return Settings ? Settings->AppSettings() : nullptr;
}

// A document that came but is not what its type must be (an empty object, an HTML page, a
// list without its entries) is a failed download: logged with why, the run failed, and
// nothing of the user's replaced by the defaults its reader would fill in. True when refused.
bool RefuseDocument(TDM_UpdateService& aService, TUpdateType aType, const QString& aWhat,
                    const QString& aReason) {
    // An empty reason means that the document passed, the same convention as MissingMembers, so
    // that function's result can be handed straight on.
    if (aReason.isEmpty())
        return false;
    aService.SyncLog(Format("%s refused: %s", {aWhat, aReason}), aType, false);
    // This flag is what makes the calling task end with its error code; the log line alone would
    // let the run look successful.
    aService.SetUpdateFailed(true);
    return true;
}

bool RefuseDocument(TDM_UpdateService& aService, TUpdateType aType, const QString& aWhat,
                    const QString& aJSON, std::initializer_list<TRequiredMember> aMembers) {
    return RefuseDocument(aService, aType, aWhat, MissingMembers(aJSON, aMembers));
}

// Whether the run's master control file names a document of aType (without one the task
// asks for nothing, and an empty text is no failure).
bool HasDocument(TDM_UpdateService& aService, TUpdateType aType) {
    const TEndpoints* endpoints = aService.Endpoints();
    return endpoints && endpoints->HasEndpoint(aType);
}

// Tips and news: the fetched list merged into the stored one; the final code.
void FetchNewsList(TDM_UpdateService& aService, const TFetchTaskReport& aReport, bool aTips) {
    aReport.Started(aService);
    bool excepted = false;
    try {
        // Fetched before the monitor is taken, so a slow server does not block others that need
        // the settings.
        const QString json = aService.GetJSON(aReport.Type);
        // The bare array form holds its list itself; the object form must hold it.
        bool refused = false;
        if (!aService.UpdateFailed() && HasDocument(aService, aReport.Type)) {
            const QString what = QStringLiteral("The list");
            if (json.isEmpty())
                refused =
                    RefuseDocument(aService, aReport.Type, what, QStringLiteral("the document is empty"));
            else if (json.startsWith(QLatin1Char('{')))
                refused = RefuseDocument(aService, aReport.Type, what, json,
                                         {{"listHelper", TMemberKind::mkArray}});
        }
        if (!aService.UpdateFailed() && !refused && !json.isEmpty()) {
            auto fetched = std::make_unique<TNewsItems>();
            fetched->FromJSON(json); // drops null entries
            TAppSettings* app = AppGroup();
            if (!app)
                throw EQuillError(QStringLiteral("no application settings"));
            // Held from the comparison up to the save, so that the stored list, its counter and
            // the saved file change as one step.
            std::lock_guard lock(TAppSettings::Monitor());
            auto* stored = dynamic_cast<TNewsItems*>(aTips ? app->Tips() : app->News());
            if (!stored)
                throw EQuillError(QStringLiteral("the stored list is no news list"));
            int& counter = aTips ? app->fNewTipsCount : app->fNewMessageCount;
            // Counted afresh for each list that was read: five fetched items of which two are not
            // stored yet leave the counter at 2, whatever an earlier run found.
            counter = 0;
            for (int i = 0; i < fetched->Count(); ++i) {
                const TNewsItem* item = fetched->Item(i);
                if (stored->NotFound(item)) {
                    // The fetched list is destroyed at the end of this block, so the stored list
                    // must not keep pointers to its items.
                    stored->AddCopyOf(item);
                    ++counter;
                }
            }
            app->SaveProperties();
        }
    } catch (...) {
        LogCurrentException(aReport.Name);
        aReport.Excepted(aService);
        // The catch does not set the service's failed flag. Without this local one, the code below
        // would see a counter and report new or no new items after an exception.
        excepted = true;
    }
    int counter = 0;
    if (TAppSettings* app = AppGroup()) {
        // The earlier lock ended with the try block, so the counter is read under a lock of its
        // own.
        std::lock_guard lock(TAppSettings::Monitor());
        counter = aTips ? app->fNewTipsCount : app->fNewMessageCount;
    }
    // Three new news items give 20 + 3 = 23 with the text "3 new news"; a failed fetch of tips
    // gives 10 + 4 = 14. The last digit has the same meaning for both lists.
    const int base = aTips ? 10 : 20;
    std::int32_t code;
    QString text;
    // A list that could not be read is a failed fetch, never "no new tips".
    if (aService.UpdateFailed() || excepted) {
        code = base + 4;
        text = aTips ? QStringLiteral("Error fetching tips") : QStringLiteral("Error fetching news");
    } else if (counter == 0) {
        code = base + 1;
        text = aTips ? QStringLiteral("No new tips") : QStringLiteral("No new news");
    } else if (counter == 1) {
        code = base + 2;
        text = aTips ? QStringLiteral("One new tip") : QStringLiteral("One new news");
    } else {
        code = base + 3;
        text = Format(aTips ? "%d new tips" : "%d new news", {counter});
    }
    // The end event carries the number of new items for news only; for tips it carries 0.
    aReport.Finished(aService, code, aTips ? 0 : counter, text);
}

// The Downloads folder's name for aName that no file has yet, nor its signature: "name.deb",
// "name-1.deb", ...
QString UniqueDownloadName(const QDir& aFolder, const QString& aName) {
    // Both names must be unused, because the package and its signature are moved in as a pair and
    // QFile::rename does not replace an existing file. A leftover "name.deb.sig" therefore makes
    // "name.deb" count as taken.
    auto isFree = [&aFolder](const QString& aCandidate) {
        return !QFileInfo::exists(aFolder.filePath(aCandidate)) &&
               !QFileInfo::exists(aFolder.filePath(aCandidate + QStringLiteral(".sig")));
    };
    if (isFree(aName))
        return aFolder.filePath(aName);
    const QFileInfo info(aName);
    // The base name runs to the last dot, so "app-2.4.deb" splits into "app-2.4" and ".deb" and
    // the first alternative is "app-2.4-1.deb". A name without a suffix, such as "setup", becomes
    // "setup-1".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix);
        if (isFree(candidate))
            return aFolder.filePath(candidate);
    }
}

// Downloads the installer and its signature into a private folder beside the destination,
// checks them and moves the installer into place; the destination, or empty. aRefusal says
// why the check refused what arrived.
QString DownloadInstaller(TDM_UpdateService& aService, const QString& aURL, int aMajor, int aMinor,
                          const QString& aKey, TDownloadRefusal& aRefusal) {
    // Reset first, so that a return caused by a bad name, the folder or the download leaves
    // drNone. Only a verdict on a file that did arrive sets a refusal.
    aRefusal = TDownloadRefusal::drNone;
    // Decoded before it is checked, because the decoded form is the name the file gets on disk. An
    // encoded slash, "%2F", has to be seen as the slash it stands for.
    const QString name = UrlDecode(GetURLFilename(aURL, QStringLiteral("/")));
    if (!TInstallerCheck::IsPlainDownloadName(name)) {
        aService.SyncLog(Format("Installer name '%s' refused", {name}), TUpdateType::utApplication, false);
        return QString();
    }
    const QString folderName = TUpdateFetchTasks::DownloadsFolder();
    if (!QDir().mkpath(folderName))
        return QString();
    const QDir folder(folderName);
    // Lying inside the Downloads folder, the staging folder is normally on the same file system,
    // so the later move is a rename and not a long copy. QTemporaryDir deletes the folder with its
    // contents when the function ends, so the early returns need no cleaning up of their own.
    QTemporaryDir staging(folder.filePath(QStringLiteral(".qfmx-download-XXXXXX")));
    if (!staging.isValid())
        return QString();
    // Only the owner may enter, so other accounts cannot swap the files between the check and the
    // move.
    QFile::setPermissions(staging.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Fixed names are used until the check has passed; the name taken from the address is used
    // only for the final destination.
    const QString installer = staging.filePath(QStringLiteral("installer.deb"));
    const QString signature = staging.filePath(QStringLiteral("installer.deb.sig"));
    aService.SyncLog(Format("Downloading '%s'", {aURL}), TUpdateType::utApplication, false);
    // The signature is requested only after the package itself has arrived. Each download has its
    // own size limit, with 4096 bytes for the signature.
    if (!aService.DownloadFile(aURL, installer, TUpdateType::utApplication,
                               TUpdateFetchTasks::cMaxInstallerBytes) ||
        !aService.DownloadFile(aURL + QStringLiteral(".sig"), signature, TUpdateType::utApplication, 4096))
        return QString();
    // The check also gets the announced version numbers, so the verdict is about this version's
    // package and not just about a signed one. Nothing stands under its final name yet at this
    // point.
    const TInstallerVerdict verdict = TInstallerCheck::Check(installer, signature, aKey, aMajor, aMinor);
    if (!verdict.Accepted) {
        // Only irSignature is passed on as a signature problem. Any other reason for refusing
        // counts as a problem with the package.
        aRefusal = verdict.Refusal == TInstallerRefusal::irSignature ? TDownloadRefusal::drSignature
                                                                     : TDownloadRefusal::drPackage;
        aService.SyncLog(Format("Installer '%s' refused: %s", {aURL, verdict.Error}),
                         TUpdateType::utApplication, false);
        Log(Format("Downloaded installer %s refused: %s", {aURL, verdict.Error}), TLogLevel::llError);
        return QString();
    }
    // The signature stays beside the package: the updater checks its own copy again.
    const QString destination = UniqueDownloadName(folder, name);
    if (!QFile::rename(installer, destination))
        return QString();
    // Package and signature belong together: when the second move fails, the package is taken
    // back, so that no package is left without the signature that later checks need.
    if (!QFile::rename(signature, destination + QStringLiteral(".sig"))) {
        QFile::remove(destination);
        return QString();
    }
    return destination;
}

// The notices pointer's URL with "language" set to aCode when it has that parameter.
QString WithLanguage(const QString& aURL, const QString& aCode) {
    QUrl url(aURL);
    QUrlQuery query(url);
    // Without the parameter the address is returned exactly as it came. Building it again from the
    // query could change its encoding.
    if (!query.hasQueryItem(QStringLiteral("language")))
        return aURL;
    // Old values are removed before the new one is added, so the parameter occurs once, at the
    // end: "page?language=nl&x=1" with code "en" becomes "page?x=1&language=en".
    query.removeAllQueryItems(QStringLiteral("language"));
    query.addQueryItem(QStringLiteral("language"), aCode);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// The checks of a loaded notices document: well formed, a root element, named "markers" in
// any letter case. Empty when it passes.
QString CheckNoticesDocument(const QString& aXML) {
    // Reading stops at the root's start tag, so this covers the opening of the document and the
    // root's name. What comes after it is left to the import, which reads the same text.
    QXmlStreamReader xml(aXML);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // A document type declaration comes before the root element, so a document that has one is
        // refused before any of its content is read.
        if (token == QXmlStreamReader::DTD)
            return QStringLiteral("XML not active after LoadFromXML");
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name().compare(QLatin1String("markers"), Qt::CaseInsensitive) != 0)
                return Format("Unexpected root: %s", {xml.name().toString()});
            return QString();
        }
    }
    // atEnd also becomes true after an error, so the end of the loop alone does not tell broken
    // text from text without a root element.
    if (xml.hasError())
        return QStringLiteral("XML not active after LoadFromXML");
    return QStringLiteral("No DocumentElement after parse");
}

} // namespace

QString CurrentExceptionClass() {
    try {
        // Throws the exception being handled once more, to find its type. This works only while a
        // catch block is active; called anywhere else, a bare throw ends the program.
        throw;
    } catch (const EQuillError&) {
        return QStringLiteral("EQuillError");
    } catch (const std::exception& e) {
        // The spelling of this name depends on the compiler, so it suits a log line but not a
        // comparison. EQuillError is caught before it to get a fixed, readable name.
        return QString::fromLatin1(typeid(e).name());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

void TFetchTaskReport::Started(TDM_UpdateService& aService) const {
    aService.SyncLog(QString::fromLatin1(StartText), Type, false);
    // A negative start code silences the task's notifications, here and in Finished, but not its
    // log lines and its begin and end events.
    if (StartCode >= 0)
        aService.DoNotify(StartCode, Type, false);
    aService.SyncBeginUpdate(Type, 0);
}

void TFetchTaskReport::Finished(TDM_UpdateService& aService, std::int32_t aCode, std::int32_t aTag,
                                const QString& aText) const {
    // Log line and code go out before the end event, so whoever acts on that event already has the
    // outcome.
    aService.SyncLog(aText, Type, true);
    if (StartCode >= 0)
        aService.DoNotify(aCode, Type, NotifyLast);
    aService.SyncEndUpdate(Type, aTag);
}

void TFetchTaskReport::Excepted(TDM_UpdateService& aService) const {
    // The code 101 is the same for every task. The callers do not return after this but go on to
    // their closing report, so an exception while fetching tips gives 101 and then 14.
    Finished(aService, 101, 0, QStringLiteral("Exception in ") + QString::fromLatin1(Name));
}

void TUpdateFetchTasks::SetDownloadsFolder(const QString& aFolder) {
    std::lock_guard lock(gDownloadsLock);
    // An empty folder removes the override, because DownloadsFolder takes empty to mean that none
    // was set.
    DownloadsOverride() = aFolder;
}

QString TUpdateFetchTasks::DownloadsFolder() {
    {
        // The text is copied into the return value before the lock is released, so the caller
        // never holds a reference to the shared string.
        std::lock_guard lock(gDownloadsLock);
        if (!DownloadsOverride().isEmpty())
            return DownloadsOverride();
    }
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // QStandardPaths gives an empty text when it cannot determine the location; "Downloads" in the
    // home folder is used then.
    return folder.isEmpty() ? QDir::home().filePath(QStringLiteral("Downloads")) : folder;
}

void TUpdateFetchTasks::FetchAdminTask(TDM_UpdateService& aService) {
    cAdmin.Started(aService);
    bool excepted = false;
    try {
        const QString json = aService.GetJSON(TUpdateType::utTasks);
        // When there is no AdminTasks object, a document that did arrive is dropped and the task
        // still ends as a success.
        if (!aService.UpdateFailed() && !json.isEmpty() && AdminTasks) {
            // The lock covers reading the list and saving it, so no other holder of the lock can
            // change the tasks in between and have that state written instead.
            std::lock_guard lock(AdminTasks->Lock());
            if (AdminTasks->FromJSON(json))
                AdminTasks->SaveToFile(false);
            else
                RefuseDocument(aService, TUpdateType::utTasks, QStringLiteral("The admin tasks"),
                               QStringLiteral("no list of tasks could be read"));
        } else if (!aService.UpdateFailed() && json.isEmpty() &&
                   HasDocument(aService, TUpdateType::utTasks)) {
            RefuseDocument(aService, TUpdateType::utTasks, QStringLiteral("The admin tasks"),
                           QStringLiteral("the document is empty"));
        }
    } catch (...) {
        LogCurrentException(cAdmin.Name);
        cAdmin.Excepted(aService);
        excepted = true;
    }
    FinishPlain(aService, cAdmin, aService.UpdateFailed() || excepted, "FetchAdmin end");
}

void TUpdateFetchTasks::FetchTipsTask(TDM_UpdateService& aService) {
    FetchNewsList(aService, cTips, true);
}

void TUpdateFetchTasks::FetchNewsTask(TDM_UpdateService& aService) {
    FetchNewsList(aService, cNews, false);
}

void TUpdateFetchTasks::FetchAppUpdateTask(TDM_UpdateService& aService) {
    cApp.Started(aService);
    bool excepted = false;
    // Together these flags choose the final code. A new version that was downloaded gives 31, and
    // so does one that was left alone for want of a key. A new version with neither gives 33, and
    // no new version gives 32. A failed fetch or an exception gives 33 whatever the flags say.
    bool isNewVersion = false;
    bool downloaded = false;
    bool withoutKey = false;
    try {
        const QString json = aService.GetJSON(TUpdateType::utApplication);
        // Stays null when the control file names no announcement or when the document was refused.
        // The block that compares versions and downloads is skipped then.
        std::unique_ptr<TApp> app;
        if (!aService.UpdateFailed() && HasDocument(aService, TUpdateType::utApplication) &&
            !RefuseDocument(
                aService, TUpdateType::utApplication, QStringLiteral("The announcement"), json,
                {{"versionMajor", TMemberKind::mkInteger}, {"versionMinor", TMemberKind::mkInteger}})) {
            app = std::make_unique<TApp>();
            app->FromJSON(json);
        }
        TAppSettings* group = AppGroup();
        if (app && group) {
            QString url;
            QString recorded;
            int major = 0;
            int minor = 0;
            {
                // Everything the download needs is copied into local variables inside this block.
                // The download runs without the monitor, so it must not read the shared object
                // directly.
                std::lock_guard lock(TAppSettings::Monitor());
                TLocalApp* local = group->AppInfo();
                local->UpdateFrom(app.get());
                // Only this run's download says whether a package was refused.
                local->SetDownloadRefusal(TDownloadRefusal::drNone);
                group->SaveProperties();
                // Asked only after UpdateFrom has taken over the announcement, so it judges the
                // version just fetched and not the one from the previous run.
                isNewVersion = local->IsNewVersion();
                url = local->URL();
                major = local->VersionMajor();
                minor = local->VersionMinor();
                if (local->IsDownloaded())
                    recorded = local->DownloadedFilename();
            }
            // The installation's key, never one of the user's settings: it decides what the
            // updater installs with the administrator's rights.
            QString passedOver;
            const QString key = TUpdateSigningKey::Installation(&passedOver);
            // An address ending in ".DEB" does not count as a package, because the comparison is
            // case-sensitive.
            const bool package = isNewVersion && url.endsWith(QLatin1String(".deb"), Qt::CaseSensitive);
            QString unused;
            // Tested before the recorded file, since a package downloaded earlier cannot be
            // checked without a key either.
            if (package && key.isEmpty()) {
                // Nothing could check a download: none is made, at this check or the next.
                withoutKey = true;
                // Where the deployment file holds a key the program may not trust, the log
                // says why, or the administrator cannot tell a missing key from a refused one.
                aService.SyncLog(
                    Format("No signing key in this installation: version %d.%d is not downloaded",
                           {major, minor}) +
                        (passedOver.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(passedOver)),
                    TUpdateType::utApplication, false);
            } else if (package && !recorded.isEmpty() &&
                       TInstallerCheck::CheckInstaller(recorded, recorded + QStringLiteral(".sig"), key,
                                                       major, minor, unused)) {
                // This version's package is in the Downloads folder and still passes its check:
                // it is not fetched again.
                downloaded = true;
                aService.SyncLog(Format("Already downloaded '%s'", {recorded}), TUpdateType::utApplication,
                                 false);
            } else if (package) {
                // The download takes minutes: it runs outside the monitor, which is taken
                // again only to record the result.
                TDownloadRefusal refusal = TDownloadRefusal::drNone;
                const QString destination = DownloadInstaller(aService, url, major, minor, key, refusal);
                // The destination is empty for each kind of failure, from a bad name to a refused
                // package, so this one test covers them all.
                downloaded = !destination.isEmpty();
                {
                    std::lock_guard lock(TAppSettings::Monitor());
                    // After a failure this stores an empty name, which removes the record of an
                    // earlier package that was missing or no longer passed its check. AppInfo is
                    // asked for again because the monitor was released meanwhile.
                    group->AppInfo()->SetDownloadedFilename(destination);
                    // The about page says why no install is offered.
                    group->AppInfo()->SetDownloadRefusal(refusal);
                    group->SaveProperties();
                }
                if (downloaded)
                    aService.SyncLog(Format("Downloaded '%s'", {destination}), TUpdateType::utApplication,
                                     false);
                else
                    aService.SyncLog(Format("Error downloading '%s'", {url}), TUpdateType::utApplication,
                                     false);
            }
        }
    } catch (...) {
        LogCurrentException(cApp.Name);
        cApp.Excepted(aService);
        excepted = true;
    }
    // Without a key the announcement itself was fetched: the new version is there, only this
    // installation cannot take it (the about page says so).
    if (aService.UpdateFailed() || excepted || (isNewVersion && !downloaded && !withoutKey))
        cApp.Finished(aService, 33, 0, QStringLiteral("Error fetching app update"));
    else if (isNewVersion)
        cApp.Finished(aService, 31, 0, QStringLiteral("New update available"));
    else
        cApp.Finished(aService, 32, 0, QStringLiteral("App is up-to-date"));
}

void TUpdateFetchTasks::FetchMicroMessageTask(TDM_UpdateService& aService) {
    cMicro.Started(aService);
    bool excepted = false;
    try {
        const QString json = aService.GetJSON(TUpdateType::utMicroMessage);
        if (!aService.UpdateFailed() && HasDocument(aService, TUpdateType::utMicroMessage) &&
            !RefuseDocument(aService, TUpdateType::utMicroMessage, QStringLiteral("The message"), json,
                            {{"title", TMemberKind::mkString},
                             {"fromDate", TMemberKind::mkString},
                             {"toDate", TMemberKind::mkString}})) {
            // Filled before the monitor is taken. If reading it throws, the stored message has not
            // been touched.
            TMicroMessage message;
            message.FromJSON(json);
            if (TAppSettings* group = AppGroup()) {
                std::lock_guard lock(TAppSettings::Monitor());
                // Copy and save share one lock, so the file is written with this message. Without
                // application settings the message is dropped and the task still ends normally.
                group->MicroMsg()->CopyFrom(&message);
                group->SaveProperties();
            }
        }
    } catch (...) {
        LogCurrentException(cMicro.Name);
        cMicro.Excepted(aService);
        excepted = true;
    }
    FinishPlain(aService, cMicro, aService.UpdateFailed() || excepted, "FetchMicroMessage end");
}

void TUpdateFetchTasks::FetchNtMTask(TDM_UpdateService& aService, TLanguage aLanguage) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    cNtM.Started(aService);
    // Drops the list of an earlier run first, so that after a failure nobody takes old notices for
    // the result of this one.
    aService.SetNotices(nullptr);
    // Marks a document that arrived but could not be used, which ends with 52. A failed fetch or
    // an exception ends with 53 and is tested first, so it wins when both apply.
    bool invalid = false;
    bool excepted = false;
    // Gives these failures one layout in the log, for example "code=54; phase=LoadFromXML", so
    // they can be searched by code or phase.
    auto errorLine = [](const char* aPhase, std::int32_t aCode, const QString& aClass,
                        const QString& aMessage) {
        Log(Format("NtM update failed: code=%d; phase=%s; exception=%s; message=%s",
                   {aCode, QString::fromLatin1(aPhase), aClass, aMessage}),
            TLogLevel::llError);
    };
    try {
        // Stays empty when the control file has no entry for the notices. The whole block below is
        // skipped then, and the task ends with 51 without a list.
        QString pointer;
        if (TEndpoints* endpoints = aService.Endpoints();
            endpoints && endpoints->HasEndpoint(TUpdateType::utNtM))
            pointer =
                aService.GetContentAsString(endpoints->FullPath(TUpdateType::utNtM), TUpdateType::utNtM);
        if (!aService.UpdateFailed() && HasDocument(aService, TUpdateType::utNtM) &&
            !RefuseDocument(aService, TUpdateType::utNtM, QStringLiteral("The notices pointer"), pointer,
                            {{"uRL", TMemberKind::mkString}})) {
            TNtM ntm;
            ntm.FromJSON(pointer);
            // The language goes into the parsed address, never into the document's text.
            const QString url = WithLanguage(ntm.fURL, TLanguageHelper::ToCode(aLanguage));
            // The log gets the address with the value of "key" masked. The request below uses the
            // full address, so the masked text must not be assigned back to url.
            aService.SyncLog_Detailed(
                Format("NtM update url: %s",
                       {SetURLParameter(url, QStringLiteral("key"), QStringLiteral("***"))}),
                TUpdateType::utNtM);
            const QString xml = aService.GetContentAsString(url, TUpdateType::utNtM);
            if (!aService.UpdateFailed() && xml.trimmed().isEmpty()) {
                // An empty answer holds no notices: it never stands for "there are none".
                invalid = true;
                Log(QStringLiteral("NtM update failed: code=52; phase=ValidateXML; message=empty document"),
                    TLogLevel::llError);
            } else if (!aService.UpdateFailed()) {
                aService.SyncLog(Format("NtM update size: %d characters", {static_cast<int>(xml.size())}),
                                 TUpdateType::utNtM, false);
                // Looks for the declaration's words anywhere in the text as it came, before
                // Normalize can change it. An HTML error page without them ends here with 52 and
                // does not reach the parser.
                if (!xml.contains(QLatin1String("xml version"))) {
                    invalid = true;
                    Log(QStringLiteral(
                            "NtM update failed: code=52; phase=ValidateXML; message=XML declaration "
                            "not found"),
                        TLogLevel::llError);
                } else {
                    const QString text = TNoticesImport::Normalize(xml);
                    // The import below runs even when the check fails, so that its own finding is
                    // logged too. A document that fails both reports 54, then 55, and closes with
                    // 52.
                    bool loaded = true;
                    if (const QString error = CheckNoticesDocument(text); !error.isEmpty()) {
                        errorLine("LoadFromXML", 54, QStringLiteral("EXMLDocError"), error);
                        cNtM.Finished(aService, 54, 0, QStringLiteral("Error loading XMLDoc"));
                        loaded = false;
                    }
                    QString error;
                    // Reads the same normalised text that was checked above. A null result means
                    // failure and comes with a text in error.
                    std::unique_ptr<TNotices> notices = TNoticesImport::Import(text, error);
                    if (!notices) {
                        errorLine("GetMarkers", 55, QStringLiteral("EXMLDocError"), error);
                        cNtM.Finished(aService, 55, 0,
                                      QStringLiteral("Error determining markers from XMLDoc"));
                        invalid = true;
                    } else if (!loaded) {
                        invalid = true; // a document that did not load hands no list over
                    } else {
                        // Only the handover takes place under the service's lock. Parsing is
                        // finished by then, so others waiting for the lock are held up only
                        // briefly.
                        aService.Lock();
                        aService.SetNotices(std::move(notices));
                        aService.UnLock();
                    }
                }
            }
        }
    } catch (...) {
        errorLine("FetchNtMTask", 101, CurrentExceptionClass(), CurrentExceptionMessage());
        cNtM.Excepted(aService);
        excepted = true;
    }
    if (aService.UpdateFailed() || excepted)
        cNtM.Finished(aService, 53, 0, QStringLiteral("Error fetching NtM"));
    else if (invalid)
        cNtM.Finished(aService, 52, 0, QStringLiteral("Error fetching NtM, invalid XML"));
    else
        cNtM.Finished(aService, 51, 0, QStringLiteral("FetchNtM end"));
    // Measured from the first line of the task, so the time covers both downloads, the checks and
    // the import. It is logged after failures as well.
    aService.SyncLog(
        Format("NtM update: elapsed time %0.0f msec", {static_cast<double>(stopwatch.elapsed())}),
        TUpdateType::utNtM, false);
}

// The task owns the catalogue it is given and can work on it in this thread without a lock. The
// catalogue in the settings is touched only by the call queued to the main thread.
void TUpdateFetchTasks::FetchAreaCatalogTask(TDM_UpdateService& aService,
                                             std::unique_ptr<TLocalAreaCatalog> aLocalAreaCatalog) {
    cArea.Started(aService);
    bool excepted = false;
    try {
        QString pointer;
        // Tells an empty answer from a question that was never put. Without an address for the
        // pointer the task ends normally, whereas an empty pointer document is refused.
        bool asked = false;
        if (TEndpoints* endpoints = aService.Endpoints();
            endpoints && !endpoints->FullPath(TUpdateType::utAreaCatalog).isEmpty()) {
            pointer = aService.GetContentAsString(endpoints->FullPath(TUpdateType::utAreaCatalog),
                                                  TUpdateType::utAreaCatalog);
            asked = true;
        }
        QString catalogText;
        TAreaCatalog areaPointer;
        // Serves the same purpose for the second download: an empty catalogue text that was really
        // fetched must go on to the checks below and be refused, not skipped.
        bool pointerRead = false;
        if (asked && !aService.UpdateFailed() &&
            !RefuseDocument(aService, TUpdateType::utAreaCatalog,
                            QStringLiteral("The area catalogue pointer"), pointer,
                            {{"uRL", TMemberKind::mkString}})) {
            areaPointer.FromJSON(pointer);
            catalogText = aService.GetContentAsString(areaPointer.fURL, TUpdateType::utAreaCatalog);
            pointerRead = true;
        }
        std::unique_ptr<TRemoteAreaCatalog> remote;
        if (pointerRead && !aService.UpdateFailed()) {
            remote = std::make_unique<TRemoteAreaCatalog>();
            // The root for the area files comes from the pointer document, not from the catalogue
            // text itself.
            remote->SetMapAreasURL(areaPointer.fRoot);
            // A catalogue naming no area at all would call every area on the disk
            // discontinued.
            const QString what = QStringLiteral("The area catalogue");
            // A text that cannot be read is refused, and so is one with neither accepted nor
            // rejected areas. With no accepted areas but two rejected IDs the catalogue passes,
            // because it did name areas. RefuseDocument returns true for a reason that is not
            // empty, so its result can serve as the answer here.
            const bool refused = !remote->FromJSON(catalogText)
                                     ? RefuseDocument(aService, TUpdateType::utAreaCatalog, what,
                                                      QStringLiteral("it cannot be read"))
                                     : remote->Items().empty() && remote->RejectedIDs().isEmpty() &&
                                           RefuseDocument(aService, TUpdateType::utAreaCatalog, what,
                                                          QStringLiteral("it lists no area"));
            if (refused)
                remote.reset();
        }
        if (remote && aLocalAreaCatalog) {
            aLocalAreaCatalog->UpdateFrom(remote.get());
            remote.reset();
            // Worker calls are handled in order: the settings' catalogue is replaced before
            // the end event.
            std::shared_ptr<TLocalAreaCatalog> copy(std::move(aLocalAreaCatalog));
            // The shared pointer keeps the catalogue alive until the main thread has handled the
            // call, by which time this function may have returned. It also keeps the lambda
            // copyable, which capturing a unique_ptr would not.
            QueueToMain([copy] {
                // The queued code runs outside the try block of this task, so the catch below
                // cannot see what it throws. It needs exception handling of its own.
                RunLogged("TUpdateFetchTasks.FetchAreaCatalogTask", [&] {
                    // Tested at the moment the call runs, because the settings may have gone
                    // between queueing and running.
                    if (!Settings || !Settings->MapSettings())
                        return;
                    if (auto* areas =
                            dynamic_cast<TLocalAreaCatalog*>(Settings->MapSettings()->LocalAreaCatalog())) {
                        // The content is taken over into the existing object instead of replacing
                        // that object, so pointers to the settings' catalogue remain valid.
                        areas->Assign(copy.get());
                        areas->SaveToFile();
                    }
                });
            });
        }
    } catch (...) {
        LogCurrentException(cArea.Name);
        cArea.Excepted(aService);
        excepted = true;
    }
    FinishPlain(aService, cArea, aService.UpdateFailed() || excepted, "FetchAreaCatalog end");
}

// Has to be called before the first update run, since the service finds these tasks through the
// registrations made here. Each lambda adapts a task to the common signature, and those that need
// no run copies ignore that argument.
void TUpdateFetchTasks::Install() {
    TDM_UpdateService::SetTypeTask(TUpdateType::utTasks, [](TDM_UpdateService& aService, TUpdateRunCopies&) {
        FetchAdminTask(aService);
    });
    TDM_UpdateService::SetTypeTask(
        TUpdateType::utTips, [](TDM_UpdateService& aService, TUpdateRunCopies&) { FetchTipsTask(aService); });
    TDM_UpdateService::SetTypeTask(
        TUpdateType::utNews, [](TDM_UpdateService& aService, TUpdateRunCopies&) { FetchNewsTask(aService); });
    TDM_UpdateService::SetTypeTask(
        TUpdateType::utApplication,
        [](TDM_UpdateService& aService, TUpdateRunCopies&) { FetchAppUpdateTask(aService); });
    TDM_UpdateService::SetTypeTask(
        TUpdateType::utMicroMessage,
        [](TDM_UpdateService& aService, TUpdateRunCopies&) { FetchMicroMessageTask(aService); });
    TDM_UpdateService::SetTypeTask(TUpdateType::utNtM, [](TDM_UpdateService& aService, TUpdateRunCopies&) {
        // The language is a settings value: read on the main thread.
        TLanguage language = TLanguage::lngNone;
        // The lambda writes to a local variable by reference, so this relies on SyncToMain
        // returning only after the main thread has run it. Without settings the language stays
        // lngNone.
        aService.SyncToMain([&] {
            if (Settings && Settings->GeneralSettings())
                language = Settings->GeneralSettings()->Language();
        });
        FetchNtMTask(aService, language);
    });
    TDM_UpdateService::SetTypeTask(TUpdateType::utAreaCatalog,
                                   [](TDM_UpdateService& aService, TUpdateRunCopies& aCopies) {
                                       // The run's copy moves into the task, which leaves
                                       // aCopies.AreaCatalog null. Nothing else in the same run
                                       // can use that copy afterwards.
                                       FetchAreaCatalogTask(aService, std::move(aCopies.AreaCatalog));
                                   });
    TDM_UpdateService::SetTypeTask(
        TUpdateType::utDataset, [](TDM_UpdateService& aService, TUpdateRunCopies& aCopies) {
            // The data files have their own module, but their tasks take over the run's copies in
            // the same way, each the catalogue of its own type.
            TDataFileSync::FetchDatasetsTask(aService, std::move(aCopies.DatasetCatalog));
        });
    TDM_UpdateService::SetTypeTask(TUpdateType::utTSD,
                                   [](TDM_UpdateService& aService, TUpdateRunCopies& aCopies) {
                                       TDataFileSync::FetchTSDTask(aService, std::move(aCopies.TSDCatalog));
                                   });
}
