/*
 * Holds the state that the whole run shares and the helpers that start, describe and clean up a
 * run. StartupTrigger turns the switches into one reason for an update or reset, and
 * TUpdateResetTriggerHelper puts such a reason into words for the log. UpdaterFilename and
 * UpdaterArguments together give what is needed to start the separate updater. The log functions
 * write down version, folders and command line, and DeleteSystemPaths clears the data folders, so
 * the path variables have to be filled in before it is called.
 */
#include "uGlobal.h"
#include "uResetFolders.h"

#include "uAppVersionInfo.h"
#include "uCmdLine_Helpers.h"
#include "uDirectories.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uVersionInfo.h"

#include <QDir>
#include <QFileInfo>

TUpdateResetTrigger gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
TShutdownReason gShutdownReason = TShutdownReason::srNormal;
QString gShutdownReasonDetail;
std::int32_t gNonFatalAVCount = 0;
bool gShouldRunUpdater = false;
bool gRestartApplication = false;

std::mutex gLock;
TLayerLoadStatus gLayerLoadStatus = TLayerLoadStatus::llsNone;
bool gTilesShowInfo = false;
bool gDataLayersReloadPending = false;

QString TUpdateResetTriggerHelper::ToString(TUpdateResetTrigger aValue) {
    // There is no default branch, so a compiler can warn when a new trigger has no text here. A
    // value outside the enumeration gives an empty string.
    switch (aValue) {
    case TUpdateResetTrigger::urtNone:
        return QStringLiteral("none");
    case TUpdateResetTrigger::urtUpdateParam:
        return QStringLiteral("update");
    case TUpdateResetTrigger::urtFirstTimeUseParam:
        return QStringLiteral("firsttime");
    case TUpdateResetTrigger::urtResetParam:
        return QStringLiteral("reset");
    case TUpdateResetTrigger::urtResetCmdSilent:
        return QStringLiteral("/RESET SILENT");
    case TUpdateResetTrigger::urtResetCmd:
        return QStringLiteral("TFrameReset initiated reset");
    case TUpdateResetTrigger::urtUpdateAbout:
        return QStringLiteral("TFrameSettings_About initiated update");
    case TUpdateResetTrigger::urtUpdateCmd:
        return QStringLiteral("/UPDATE");
    case TUpdateResetTrigger::urtUpdateTimer:
        return QStringLiteral("TFormMain.timerUpdateTimer initiated update");
    case TUpdateResetTrigger::urtUpdateNtM:
        return QStringLiteral("TFrameMap.DoRequestNtMUpdate initiated NtM update");
    case TUpdateResetTrigger::urtInitialData:
        return QStringLiteral("No data layers: initial data update");
    }
    return QString();
}

QStringList UpdaterArguments(qint64 aPid, const QString& aExe, const QString& aInstaller,
                             const QString& aLanguageISO) {
    // English is the fallback: "nl" and "NL" give the Dutch page and "de" the German one, while
    // "fr" or "de-AT" stays with the English page.
    QString page = QStringLiteral("/en/linux-download/");
    if (aLanguageISO.compare(QStringLiteral("nl"), Qt::CaseInsensitive) == 0)
        page = QStringLiteral("/linux-downloaden/");
    else if (aLanguageISO.compare(QStringLiteral("de"), Qt::CaseInsensitive) == 0)
        page = QStringLiteral("/de/linux-downloaden/");
    // The first four arguments have no switch in front of them and are known by their place, so
    // their order must stay. The language is passed on as it came in.
    return {QString::number(aPid),
            aExe,
            aInstaller,
            cProductSiteURL + page,
            QStringLiteral("--delay"),
            QStringLiteral("1000"),
            QStringLiteral("--lang"),
            aLanguageISO};
}

QString UpdaterFilename(const QString& aExeDir) {
    const QDir folder(aExeDir);
    const QString beside = folder.filePath(QStringLiteral("AppUpdater"));
    // A file that is missing or may not be executed fails this test, and the installed updater is
    // taken instead.
    if (QFileInfo(beside).isExecutable())
        return beside;
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else. A
    // relative path is taken from the program's folder, and cleanPath folds away any ".." in it.
    return QDir::cleanPath(folder.filePath(QStringLiteral(QFMX_UPDATER_FROM_BINDIR)));
}

// The order of the tests is the priority: an update switch wins over a first start, and a first
// start wins over a reset switch, so /RESET with a bare layer folder gives urtFirstTimeUseParam.
TUpdateResetTrigger StartupTrigger(bool aFirstTime) {
    if (paramUpdate)
        return TUpdateResetTrigger::urtUpdateParam;
    if (paramForceFirstTimeUse || aFirstTime)
        return TUpdateResetTrigger::urtFirstTimeUseParam;
    if (paramReset)
        return TUpdateResetTrigger::urtResetParam;
    return TUpdateResetTrigger::urtNone;
}

QString GetVersionInfo() {
    const std::pair<const char*, QString> lines[] = {
        {"Application version details", QString()},
        {"  Product name    : %s", ProductName()},
        {"  Product version : %s", ProductVersion()},
        {"  Platform        : %s", VersionPlatform},
        {"  File version    : %s", FileVersion()},
        {"  Build version   : %s", Build()},
        {"  Date of release : %s", DateOfRelease()},
        {"  File description: %s", FileDescription()},
        {"  Legal copyright : %s", LegalCopyright()},
        {"  Comments        : %s", Comments()},
        {"user version details", QString()},
        {"  User version    : %s", XAID.ToString()},
        {"  User edition    : %s", GetCurrentEdition()},
    };
    QString result;
    for (const auto& [format, value] : lines) {
        const QString text = QString::fromLatin1(format);
        // A heading has no "%s" and is used as it stands, its empty value being ignored; only the
        // other lines go through Format. Each line ends in CR LF, the last one too.
        result +=
            (text.contains(QStringLiteral("%s")) ? Format(text, {value}) : text) + QStringLiteral("\r\n");
    }
    return result;
}

void LogVersionInfo() {
    Log(QStringLiteral("VERSION INFORMATION"));
    Log(GetVersionInfo());
}

void LogDirectories() {
    Log(QStringLiteral("DIRECTORIES"));
    Log(GetDirectories());
}

void LogCmdLineParams(const QStringList& aArguments) {
    Log(QStringLiteral("COMMAND LINE"));
    Log(Format(QStringLiteral("Provided commandline: %s"), {aArguments.join(u' ')}));
    Log(Format(QStringLiteral("Active commandline switches: %s"), {ActiveSwitches()}));
}

void DeleteSystemPaths(bool aKeepMapArchive) {
    // Only inside the program's own roots, never through links or onto the user's documents:
    // the override file can point any of these folders anywhere.
    const auto removeFolder = [](const QString& aFolder) {
        // A folder that does not exist is no error and is not logged. The test for an empty path
        // comes first, so an unset variable never reaches RemoveFolder.
        if (aFolder.isEmpty() || !QFileInfo::exists(aFolder))
            return;
        if (!TResetFolders::RemoveFolder(aFolder))
            LogError(Format(QStringLiteral("DeleteSystemPaths: Error deleting directory %s"), {aFolder}));
    };
    if (!aKeepMapArchive) {
        // The program's own data is split over the XDG roots: all three go.
        for (const QString* root : {&gDataProductPath, &gCacheProductPath, &gAppDataProductPath})
            removeFolder(*root);
        return;
    }
    // Ten folders are named one by one. A folder that is not in this list stays, so a new data
    // folder that a reset must clear has to be added here.
    for (const QString* folder :
         {&gAISDir, &gLocalAreaCatalogDir, &gLayerDir, &gTileCacheDir, &gNoticesDir, &gOverlaysDir,
          &gAdminTasksDir, &gTempDir, &gNautiloftDir, &gNautiloftCacheDir})
        removeFolder(*folder);
    const QDir root(gDataProductPath);
    // An empty path makes QDir stand for the current working directory; without this test the loop
    // below would delete the files there.
    if (gDataProductPath.isEmpty() || !root.exists())
        return;
    // Directories are not asked for, so subfolders stay. For a symbolic link QFile::remove takes
    // away the link and not the file it points to.
    for (const QFileInfo& file : root.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!QFile::remove(file.absoluteFilePath()))
            LogError(Format(QStringLiteral("DeleteSystemPaths: Error deleting file %s"),
                            {file.absoluteFilePath()}));
}
