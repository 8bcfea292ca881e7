#include "uUpdaterRun.h"

#include "uDM_Language.h"
#include "uDirectories.h"
#include "uFormat.h"
#include "uIniFile.h"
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

void WriteLog(const QString& aLine) {
    const QString name = TUpdaterRun::LogFilename();
    if (name.isEmpty())
        return;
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
QString ReportText(const QString& aDutch, const QString& aDownloadPage) {
    QString text = InlineText(aDutch);
    if (!aDownloadPage.isEmpty())
        text += QStringLiteral("\n\n") + Format(InlineText(cManually), {aDownloadPage});
    if (const QString log = TUpdaterRun::LogFilename(); !log.isEmpty())
        text += QStringLiteral("\n\n") + Format(InlineText(cDetails), {log});
    return text;
}

// What the user reads for a privileged step that ended with aResult.
QString ElevationFailure(const TCommandResult& aResult) {
    if (!aResult.Started)
        return cNoPkexec;
    switch (aResult.ExitCode) {
    case 126:
        return cDismissed;
    case 127:
        return cNoAuthorisation;
    case TUpdaterPrivileged::ecRefused:
    case TUpdaterPrivileged::ecUsage:
        return cRefused;
    default:
        return cNotInstalled;
    }
}

QString ProcessExecutable(qint64 aProcessID) {
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(aProcessID)).symLinkTarget();
}

} // namespace

bool TUpdaterRun::WaitForExit(qint64 aProcessID, const QString& aExecutable, int aTimeoutMs) {
    const QString canonical = QFileInfo(aExecutable).canonicalFilePath();
    const QString wanted = canonical.isEmpty() ? QDir::cleanPath(aExecutable) : canonical;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (::kill(static_cast<pid_t>(aProcessID), 0) != 0 && errno == ESRCH)
            return true;
        // A process that has ended but is not yet reaped has no executable any more.
        const QString running = ProcessExecutable(aProcessID);
        if (running.isEmpty() || QFileInfo(running).canonicalFilePath() != wanted)
            return true;
        if (timer.elapsed() > aTimeoutMs)
            return false;
        QThread::msleep(50);
    }
}

QString TUpdaterRun::SettingsFilename(const QString& aExecutable) {
    CreateRootDirectoryName();
    return gAppDataProductPath + u'/' + QFileInfo(aExecutable).completeBaseName() + QStringLiteral(".ini");
}

bool TUpdaterRun::ReadRequest(const TUpdaterCommandLine& aCommandLine, TUpdaterRequest& aRequest,
                              QString& aError) {
    // The key is the installation's; the user's settings give only the version the user was
    // offered, which the package must carry.
    QString why;
    aRequest.Package = aCommandLine.Installer;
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
    if (aRequest.VersionMajor <= 0 && aRequest.VersionMinor <= 0) {
        aError = QStringLiteral("no announced version in the settings");
        return false;
    }
    return true;
}

QString TUpdaterRun::LanguageFolder(const QString& aExecutable, const QString& aCode) {
    const QDir programDir = QFileInfo(aExecutable).absoluteDir();
    const QStringList folders{
        programDir.filePath(QStringLiteral("Languages")),
        QDir::cleanPath(programDir.filePath(QStringLiteral("../share/quillmerefmx/Languages"))),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Kestrava/QuillmereFMX/Languages"),
    };
    for (const QString& folder : folders) {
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
    return gLogDir.isEmpty() ? QString() : gLogDir + QStringLiteral("AppUpdater.txt");
}

int TUpdaterRun::Run(const QStringList& aArguments, const TReportEvent& aReport) {
    CreateRootDirectoryName();
    const QString dirIni = gAppDataProductPath + QStringLiteral("/directories.ini");
    CreateDirectoryNames(QFileInfo(dirIni).isFile() ? dirIni : QString());
    InitializeLanguageModules();
    for (const QString& text : {cRefused, cNotInstalled, cNotEnded, cManually, cNotRestarted, cDismissed,
                                cNoAuthorisation, cNoPkexec, cDetails})
        DM_Language->InlineLexicon.DefineItem(text);
    struct TFinalize {
        ~TFinalize() { FinalizeLanguageModules(); }
    } finalize;

    const auto fail = [&](int aCode, const QString& aDutch, const QString& aReason, const QString& aPage) {
        WriteLog(Format("Update failed: %s", {aReason}));
        const QString text = ReportText(aDutch, aPage);
        WriteLog(QStringLiteral("Report: ") + text);
        if (aReport)
            aReport(text);
        return aCode;
    };

    TUpdaterCommandLine commandLine;
    QString error;
    WriteLog(Format("AppUpdater started: %s", {aArguments.join(u' ')}));
    if (!TUpdaterInstall::ParseArguments(aArguments, commandLine, error))
        return fail(ecRefused, cNotInstalled, error, QString());
    const QString languages = LanguageFolder(commandLine.Executable, commandLine.Language);
    if (!languages.isEmpty()) {
        DM_Language->LangManEngine.LanguageFolder = languages;
        DM_Language->LangManEngine.SetCurrentLanguage(commandLine.Language);
    }
    if (!WaitForExit(commandLine.ProcessID, commandLine.Executable, cExitTimeoutMs))
        return fail(ecInstallFailed, cNotEnded, Format("process %d still runs", {commandLine.ProcessID}),
                    commandLine.DownloadPage);
    QThread::msleep(static_cast<unsigned long>(commandLine.DelayMs));

    TUpdaterRequest request;
    if (!ReadRequest(commandLine, request, error))
        return fail(ecRefused, cRefused, error, commandLine.DownloadPage);
    TUpdaterInstall install;
    const QString staged = install.Prepare(request, error);
    if (staged.isEmpty())
        return fail(ecRefused, cRefused, error, commandLine.DownloadPage);
    WriteLog(Format("Package %s checked (version %d.%d); installing",
                    {request.Package, request.VersionMajor, request.VersionMinor}));
    // The install is the privileged step's: it checks its own copy again, where nothing of the
    // user's can reach it.
    const QStringList elevation = TUpdaterInstall::ElevationCommand(
        QCoreApplication::applicationFilePath(), staged, request.VersionMajor, request.VersionMinor);
    WriteLog(QStringLiteral("Running ") + elevation.join(u' '));
    const TCommandResult result =
        TUpdaterInstall::RunCommand(elevation, qEnvironmentVariable(TUpdaterInstall::cInstallerVariable));
    if (!result.Output.isEmpty())
        WriteLog(result.Output);
    if (!result.Succeeded())
        return fail(result.ExitCode == TUpdaterPrivileged::ecRefused ? ecRefused : ecInstallFailed,
                    ElevationFailure(result),
                    Format("the privileged step ended with %d", {result.Started ? result.ExitCode : -1}),
                    commandLine.DownloadPage);
    WriteLog(QStringLiteral("Package installed; starting ") + commandLine.Executable);
    if (!QProcess::startDetached(commandLine.Executable, {}))
        return fail(ecInstalled, cNotRestarted, Format("%s could not be started", {commandLine.Executable}),
                    QString());
    return ecInstalled;
}
