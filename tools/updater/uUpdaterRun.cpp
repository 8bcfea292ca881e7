/*
 * Carries an update through on the user's side, from the program's exit to its restart. The
 * constructor sets up folders, log and translations and parses the command line; Execute then
 * passes the stages in order: wait for the old process, check the package, have the privileged
 * step install it, start the program again. ReadRequest supplies the key and the announced version
 * for the check. A failure at any stage ends the run through one path, which logs the technical
 * reason and hands the user a translated text.
 */
#include "uUpdaterRun.h"

#include "uDM_Language.h"
#include "uDirectories.h"
#include "uFormat.h"
#include "uIniFile.h"
#include "uSingleInstance.h"
#include "uUpdaterPolkit.h"
#include "uUpdaterPrivileged.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <memory>

namespace {

// The Dutch texts are the source texts for translation. The constructor defines each of them in
// InlineLexicon, so a text added here belongs in that list too. Placeholders are filled after
// translation, so a translation has to keep them.
const QString cRefused = QStringLiteral("Het gedownloade updatebestand is geweigerd.");
const QString cNotInstalled = QStringLiteral("De update kon niet worden geïnstalleerd.");
const QString cNotEnded = QStringLiteral("QuillmereFMX is niet afgesloten; de update is niet geïnstalleerd.");
const QString cManually = QStringLiteral("Installeer de nieuwe versie zelf via %s");
const QString cNotRestarted = QStringLiteral("De update is geïnstalleerd, maar QuillmereFMX kon niet opnieuw "
                                             "worden gestart.");
const QString cDismissed =
    QStringLiteral("De update is niet geïnstalleerd: de vraag om het wachtwoord van de "
                   "beheerder is gesloten.");
const QString cNoAuthorisation = QStringLiteral(
    "De update is niet geïnstalleerd: er kon geen toestemming worden gevraagd om software te installeren. "
    "Op deze computer vraagt geen programma om het wachtwoord van de beheerder (dat doet de "
    "bureaubladomgeving), of het gegeven wachtwoord gaf geen toestemming.");
const QString cNoPkexec =
    QStringLiteral("De update is niet geïnstalleerd: het programma pkexec, dat om het "
                   "wachtwoord van de beheerder vraagt, ontbreekt (Debian-pakket pkexec).");
const QString cDetails = QStringLiteral("Wat er precies misging staat in %s");
// Execute fills in the downloaded version first and the installed one second; a translation has to
// keep that order.
const QString cOlder =
    QStringLiteral("De gedownloade versie %s is ouder dan de geïnstalleerde versie %s en is "
                   "daarom niet geïnstalleerd.");
const QString cSame =
    QStringLiteral("Versie %s is al geïnstalleerd; de update is niet opnieuw geïnstalleerd.");
const QString cNotNewer = QStringLiteral("De gedownloade versie is niet nieuwer dan de geïnstalleerde en is "
                                         "daarom niet geïnstalleerd.");
const QString cNoAction = QStringLiteral("De update is niet geïnstalleerd: deze installatie van QuillmereFMX "
                                         "heeft geen eigen regel (polkit-actie) "
                                         "om de beheerder toestemming te vragen, of die regel hoort bij een "
                                         "ander programma. Installeer QuillmereFMX "
                                         "opnieuw.");

// StageText returns these as they stand, so the log shows the stages in Dutch whatever language is
// chosen.
const QString cWaiting = QStringLiteral("Wachten tot QuillmereFMX is afgesloten");
const QString cChecking = QStringLiteral("Het updatebestand controleren");
const QString cInstalling = QStringLiteral("De nieuwe versie installeren");
const QString cRestarting = QStringLiteral("QuillmereFMX opnieuw starten");

// Opens and closes the file for each line, so what was logged stays there if the updater ends
// halfway. Without a log folder, or when the file cannot be opened, the line is dropped silently:
// logging never stops an update.
void WriteLog(const QString& aLine) {
    const QString name = TUpdaterRun::LogFilename();
    if (name.isEmpty())
        return;
    // The result can be ignored: if the folder could not be made, the open below fails and the
    // line is dropped.
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write((QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("  ") + aLine +
                QStringLiteral("\n"))
                   .toUtf8());
}

// The translated report: what failed, where to get the new version and where the details are;
// the technical reason itself goes only into the log.
QString ReportText(const QString& aTranslated, const QString& aDownloadPage) {
    QString text = aTranslated;
    // Callers pass an empty page when installing by hand is no remedy or when no page is known;
    // the advice is then left out.
    if (!aDownloadPage.isEmpty())
        text += QStringLiteral("\n\n") + Format(InlineText(cManually), {aDownloadPage});
    if (const QString log = TUpdaterRun::LogFilename(); !log.isEmpty())
        text += QStringLiteral("\n\n") + Format(InlineText(cDetails), {log});
    return text;
}

// What the user reads for a privileged step that ended with aResult.
QString ElevationFailure(const TCommandResult& aResult) {
    // Comes before the exit code, which means something only for a process that has run.
    if (!aResult.Started)
        return cNoPkexec;
    // Two ranges meet here: 126 and 127 come from pkexec itself, the low codes from the privileged
    // step, which therefore must not use those two for itself.
    switch (aResult.ExitCode) {
    case 126:
        return cDismissed;
    case 127:
        return cNoAuthorisation;
    case TUpdaterPrivileged::ecRefused:
    case TUpdaterPrivileged::ecUsage:
        return cRefused;
    case TUpdaterPrivileged::ecNotNewer:
        return cNotNewer;
    case TUpdaterPrivileged::ecNoAction:
        return cNoAction;
    default:
        // Takes ecInstallFailed and any code not named above.
        return cNotInstalled;
    }
}

// The kernel's link to the program a process runs. The result is empty when the process is gone or
// its link cannot be read.
QString ProcessExecutable(qint64 aProcessID) {
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(aProcessID)).symLinkTarget();
}

} // namespace

// True once aProcessID no longer runs aExecutable, false after aTimeoutMs. The path is compared as
// well as the number, because the system may give the number of an ended process to another
// program; waiting for that one would be pointless.
bool TUpdaterRun::WaitForExit(qint64 aProcessID, const QString& aExecutable, int aTimeoutMs) {
    const QString canonical = QFileInfo(aExecutable).canonicalFilePath();
    // The link in /proc holds a resolved path, so the wanted path is resolved as well. A file that
    // no longer exists has no canonical path; its cleaned path then serves.
    const QString wanted = canonical.isEmpty() ? QDir::cleanPath(aExecutable) : canonical;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH means
        // that it is gone; another error, such as EPERM, still leaves a process.
        if (::kill(static_cast<pid_t>(aProcessID), 0) != 0 && errno == ESRCH)
            return true;
        // A process that has ended but is not yet reaped has no executable any more.
        const QString running = ProcessExecutable(aProcessID);
        if (running.isEmpty() || QFileInfo(running).canonicalFilePath() != wanted)
            return true;
        // Tested after the process itself, so even a timeout of 0 gives one real look, and an exit
        // during the last pause still counts.
        if (timer.elapsed() > aTimeoutMs)
            return false;
        QThread::msleep(50);
    }
}

// Waits for the lock of the running program rather than for its process: a process that exists may
// still fail while starting. The three results keep apart a program that is back, one that ended
// without the lock and one that is still busy at the timeout.
TUpdaterRun::TRestart TUpdaterRun::WaitForProgram(qint64 aProcessID, const QString& aLockFilename,
                                                  int aTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Any holder: a start of the user's own in the meantime is the program back as well.
        if (TAppMutex::Holder(aLockFilename) != 0)
            return TRestart::rsBack;
        // The lock may have been taken between the look above and the end of this process, for
        // instance by another start of the program. A second look keeps that from being reported
        // as a failed restart.
        if (::kill(static_cast<pid_t>(aProcessID), 0) != 0 && errno == ESRCH)
            return TAppMutex::Holder(aLockFilename) != 0 ? TRestart::rsBack : TRestart::rsEnded;
        if (timer.elapsed() > aTimeoutMs)
            return TRestart::rsTimedOut;
        QThread::msleep(100);
    }
}

// The settings file is named after the program: /usr/bin/example gives example.ini in the
// product's data folder. Only the last suffix goes, so app.v2.bin gives app.v2.ini. The root
// folder name is set up here because this static method can be called without a TUpdaterRun.
QString TUpdaterRun::SettingsFilename(const QString& aExecutable) {
    CreateRootDirectoryName();
    return gAppDataProductPath + u'/' + QFileInfo(aExecutable).completeBaseName() + QStringLiteral(".ini");
}

// Fills aRequest in steps, so after a false result it may be half filled and only aError is of
// use.
bool TUpdaterRun::ReadRequest(const TUpdaterCommandLine& aCommandLine, TUpdaterRequest& aRequest,
                              QString& aError) {
    // The key is the installation's; the user's settings give only the version the user was
    // offered, which the package must carry.
    QString why;
    aRequest.Package = aCommandLine.Installer;
    // The key is looked up from the path of the running updater, not from the executable on the
    // command line, which the caller chooses.
    aRequest.PublicKey = TUpdaterPrivileged::InstallationKey(QCoreApplication::applicationFilePath(), &why);
    if (aRequest.PublicKey.isEmpty()) {
        aError = QStringLiteral("this installation holds no signing key");
        if (!why.isEmpty())
            aError += QStringLiteral(" (") + why + u')';
        return false;
    }
    const QString settings = SettingsFilename(aCommandLine.Executable);
    if (!QFileInfo(settings).isFile()) {
        aError = Format("no settings file %s", {settings});
        return false;
    }
    try {
        const TIniFile ini(settings);
        aRequest.VersionMajor =
            ini.ReadInteger(QStringLiteral("application_update"), QStringLiteral("appversionmajor"), 0);
        aRequest.VersionMinor =
            ini.ReadInteger(QStringLiteral("application_update"), QStringLiteral("appversionminor"), 0);
    } catch (const std::exception& e) {
        aError = Format("the settings file %s cannot be read: %s", {settings, QString::fromUtf8(e.what())});
        return false;
    }
    // A key that is absent reads as 0, so 0.0 means that nothing was announced. One positive
    // number is enough: 0.5 and 3.0 both pass.
    if (aRequest.VersionMajor <= 0 && aRequest.VersionMinor <= 0) {
        aError = QStringLiteral("no announced version in the settings");
        return false;
    }
    return true;
}

// The first folder that has the language wins: beside the program, then the installation's shared
// folder, then the user's data folder. For /usr/bin/example these start with /usr/bin/Languages
// and /usr/share/quillmerefmx/Languages. An empty result means that none of them has it.
QString TUpdaterRun::LanguageFolder(const QString& aExecutable, const QString& aCode) {
    const QDir programDir = QFileInfo(aExecutable).absoluteDir();
    const QStringList folders{
        programDir.filePath(QStringLiteral("Languages")),
        QDir::cleanPath(programDir.filePath(QStringLiteral("../share/quillmerefmx/Languages"))),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Kestrava/QuillmereFMX/Languages"),
    };
    for (const QString& folder : folders) {
        // A separate engine for each folder, so that searching leaves the one in DM_Language,
        // which translates the texts, as it is.
        TLexiconEngine probe;
        probe.Signature = QStringLiteral("QUILLMERE_LANGUAGE_FILE");
        probe.LanguageFolder = folder;
        for (const TLexiconLanguage& language : probe.Languages())
            if (!language.FileName.isEmpty() && language.Code.compare(aCode, Qt::CaseInsensitive) == 0)
                return folder;
    }
    return QString();
}

QString TUpdaterRun::LogFilename() {
    // The name is appended without a separator, so gLogDir has to end in a slash. An empty result
    // tells WriteLog and ReportText that there is no log.
    return gLogDir.isEmpty() ? QString() : gLogDir + QStringLiteral("AppUpdater.txt");
}

QString TUpdaterRun::StageText(TUpdaterStage aStage) {
    // There is no default, so that a compiler can warn when a new stage has no text; the empty
    // string below is only for a value outside the enumeration.
    switch (aStage) {
    case TUpdaterStage::usWaiting:
        return cWaiting;
    case TUpdaterStage::usChecking:
        return cChecking;
    case TUpdaterStage::usInstalling:
        return cInstalling;
    case TUpdaterStage::usRestarting:
        return cRestarting;
    }
    return QString();
}

// The order matters: the folder names come before the first log line, and the language modules
// before DM_Language is used. A parse error is only kept here, in fParsed and fParseError, since
// Execute is the one that has the report event.
TUpdaterRun::TUpdaterRun(const QStringList& aArguments) : fArguments(aArguments) {
    CreateRootDirectoryName();
    const QString dirIni = gAppDataProductPath + QStringLiteral("/directories.ini");
    // Without a directories.ini an empty name is passed instead of a path to a missing file.
    CreateDirectoryNames(QFileInfo(dirIni).isFile() ? dirIni : QString());
    InitializeLanguageModules();
    for (const QString& text : {cRefused, cNotInstalled, cNotEnded, cManually, cNotRestarted, cDismissed,
                                cNoAuthorisation, cNoPkexec, cDetails, cOlder, cSame, cNotNewer, cNoAction,
                                cWaiting, cChecking, cInstalling, cRestarting})
        DM_Language->InlineLexicon.DefineItem(text);
    WriteLog(Format("AppUpdater started: %s", {aArguments.join(u' ')}));
    fParsed = TUpdaterInstall::ParseArguments(aArguments, fCommandLine, fParseError);
    if (!fParsed)
        return;
    // Possible only after parsing, because the language code and the program's path come from the
    // command line. If no folder has the language, the engine keeps its setting.
    const QString languages = LanguageFolder(fCommandLine.Executable, fCommandLine.Language);
    if (!languages.isEmpty()) {
        DM_Language->LangManEngine.LanguageFolder = languages;
        DM_Language->LangManEngine.SetCurrentLanguage(fCommandLine.Language);
    }
}

TUpdaterRun::~TUpdaterRun() {
    // The counterpart of InitializeLanguageModules in the constructor. The constructor's early
    // return on a parse error comes after that call, so the pair is complete there too.
    FinalizeLanguageModules();
}

// For callers that want no stage events: aStage keeps its default, and the object lives just as
// long as the run.
int TUpdaterRun::Run(const QStringList& aArguments, const TReportEvent& aReport) {
    TUpdaterRun run(aArguments);
    return run.Execute(aReport);
}

// Returns how the update ended. Once the package is installed the result stays ecInstalled, even
// when the restart fails: the user then gets a report, but the installation itself succeeded.
int TUpdaterRun::Execute(const TReportEvent& aReport, const TStageEvent& aStage) {
    // aText: what failed, translated.
    const auto fail = [&](int aCode, const QString& aText, const QString& aReason, const QString& aPage) {
        WriteLog(Format("Update failed: %s", {aReason}));
        const QString text = ReportText(aText, aPage);
        WriteLog(QStringLiteral("Report: ") + text);
        if (aReport)
            aReport(text);
        return aCode;
    };
    const auto stage = [&](TUpdaterStage aNext) {
        WriteLog(QStringLiteral("Stage: ") + StageText(aNext));
        if (aStage)
            aStage(aNext);
    };
    // The download page is part of the command line that did not parse, so there is none to pass.
    if (!fParsed)
        return fail(ecRefused, InlineText(cNotInstalled), fParseError, QString());
    const TUpdaterCommandLine& commandLine = fCommandLine;
    const QString standIn = qEnvironmentVariable(TUpdaterInstall::cInstallerVariable);

    // The old program has to be gone before its files are replaced; a program that stays open
    // until the timeout ends the update with nothing changed.
    stage(TUpdaterStage::usWaiting);
    if (!WaitForExit(commandLine.ProcessID, commandLine.Executable, cExitTimeoutMs))
        return fail(ecInstallFailed, InlineText(cNotEnded),
                    Format("process %d still runs", {commandLine.ProcessID}), commandLine.DownloadPage);
    QThread::msleep(static_cast<unsigned long>(commandLine.DelayMs));

    stage(TUpdaterStage::usChecking);
    QString error;
    TUpdaterRequest request;
    if (!ReadRequest(commandLine, request, error))
        return fail(ecRefused, InlineText(cRefused), error, commandLine.DownloadPage);
    TUpdaterInstall install;
    QString version;
    const QString staged = install.Prepare(request, error, &version);
    // An empty path is how Prepare refuses; error then holds the reason.
    if (staged.isEmpty())
        return fail(ecRefused, InlineText(cRefused), error, commandLine.DownloadPage);
    // Only a newer version than the one installed: an older package of the maker's, offered by
    // settings that any process of the user's can write, is no update, and the same version
    // changes nothing. The privileged step checks this again with its own copy.
    const QString installed = TUpdaterInstall::InstallationVersion(standIn);
    if (!TUpdaterInstall::IsNewer(version, installed)) {
        // Asking the other way round tells equal from older. With 3.1 downloaded and 3.2
        // installed, the installed one is newer, so cOlder is shown; with 3.2 twice neither is
        // newer, so cSame is.
        const bool same = !TUpdaterInstall::IsNewer(installed, version);
        return fail(ecRefused, Format(InlineText(same ? cSame : cOlder), {version, installed}),
                    Format("version %s is not newer than the installed %s", {version, installed}), QString());
    }
    WriteLog(Format("Package %s checked (version %s, installed %s); installing",
                    {request.Package, version, installed}));

    stage(TUpdaterStage::usInstalling);
    // The install is the privileged step's: it checks its own copy again, where nothing of the
    // user's can reach it. pkexec starts it only as the updater the installed polkit action
    // names, so that the administrator is asked that action's question; a stand-in replaces
    // pkexec and polkit alike.
    const QString updater = QCoreApplication::applicationFilePath();
    // Found out before a password is asked. The privileged step makes the same test, and its
    // ecNoAction leads to the same text and result as here.
    if (QString why; standIn.isEmpty() && !TUpdaterPolkit::IsActionFor(updater, why))
        return fail(ecInstallFailed, InlineText(cNoAction), why, commandLine.DownloadPage);
    // The numbers passed on are those announced in the settings, which the privileged step
    // compares with its own copy of the package.
    const QStringList elevation =
        TUpdaterInstall::ElevationCommand(updater, staged, request.VersionMajor, request.VersionMinor);
    WriteLog(QStringLiteral("Running ") + elevation.join(u' '));
    const TCommandResult result = TUpdaterInstall::RunCommand(elevation, standIn);
    if (!result.Output.isEmpty())
        WriteLog(result.Output);
    if (!result.Succeeded()) {
        // The qualified codes are the privileged step's, the plain ones this class's own. Exit
        // code 6 becomes ecRefused without a download page, 4 becomes ecRefused with one, and 5,
        // 126 or 127 become ecInstallFailed with one.
        const bool refused = result.ExitCode == TUpdaterPrivileged::ecRefused ||
                             result.ExitCode == TUpdaterPrivileged::ecNotNewer;
        const bool notNewer = result.ExitCode == TUpdaterPrivileged::ecNotNewer;
        // A command that never started has no exit code of its own; the log shows -1 for it.
        return fail(refused ? ecRefused : ecInstallFailed, InlineText(ElevationFailure(result)),
                    Format("the privileged step ended with %d", {result.Started ? result.ExitCode : -1}),
                    notNewer ? QString() : commandLine.DownloadPage);
    }

    stage(TUpdaterStage::usRestarting);
    WriteLog(QStringLiteral("Package installed; starting ") + commandLine.Executable);
    qint64 restarted = 0;
    // Started detached, so that the program outlives the updater; its process number is kept for
    // the wait below.
    if (!QProcess::startDetached(commandLine.Executable, {}, QString(), &restarted))
        return fail(ecInstalled, InlineText(cNotRestarted),
                    Format("%s could not be started", {commandLine.Executable}), QString());
    const QString lock = TAppMutex::LockFilenameOf();
    switch (WaitForProgram(restarted, lock, cRestartTimeoutMs)) {
    case TRestart::rsBack:
        WriteLog(Format("QuillmereFMX is back (%s is held)", {lock}));
        break;
    case TRestart::rsEnded:
        return fail(ecInstalled, InlineText(cNotRestarted),
                    Format("process %d ended without taking %s", {restarted, lock}), QString());
    // Still running without the lock may just be a slow start, so this is logged but not reported
    // as a failure, and the process is not stopped.
    case TRestart::rsTimedOut:
        WriteLog(Format("Process %d has not taken %s after %d s; it is left to itself",
                        {restarted, lock, cRestartTimeoutMs / 1000}));
        break;
    }
    return ecInstalled;
}
