/*
 * Turns the updater's command line into checked values, stages a downloaded package for
 * installation, and builds and runs the commands around it. Prepare is the only method with state:
 * the folder in fStaging holds the copy whose path it returns, so the object must outlive every
 * use of that path. The other methods are static; the version queries go through dpkg's tools, and
 * the command builders only return argument lists, which RunCommand can carry out.
 */
#include "uUpdaterInstall.h"

#include "QfmxVersion.h"
#include "uInstallerCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// QFile::copy refuses an existing target and takes over the source's permissions, so these are
// then narrowed to reading and writing by the owner.
bool CopyPrivately(const QString& aSource, const QString& aTarget) {
    if (!QFile::copy(aSource, aTarget))
        return false;
    return QFile::setPermissions(aTarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// Constructor and destructor are defined here because the header only declares QTemporaryDir, and
// unique_ptr needs the full type to delete it. Destruction also removes the folder with the staged
// package.
TUpdaterInstall::TUpdaterInstall() = default;
TUpdaterInstall::~TUpdaterInstall() = default;

bool TUpdaterInstall::ParseArguments(const QStringList& aArguments, TUpdaterCommandLine& aCommandLine,
                                     QString& aError) {
    static const QRegularExpression language(QStringLiteral("^[A-Za-z]{2,3}$"));
    const QString usage =
        QStringLiteral("usage: AppUpdater PID EXECUTABLE INSTALLER DOWNLOADPAGE [--delay MS] [--lang CODE]");
    // Starting from the defaults keeps values of an earlier parse out; without options the delay
    // stays 1000 ms and the language "nl".
    aCommandLine = TUpdaterCommandLine();
    if (aArguments.size() < 4) {
        aError = usage;
        return false;
    }
    // Catches an option standing where a required argument belongs. A negative process id such as
    // "-5" is refused here too, before the number is parsed.
    for (int i = 0; i < 4; ++i) {
        if (aArguments[i].isEmpty() || aArguments[i].startsWith(QLatin1Char('-'))) {
            aError = QStringLiteral("unexpected argument %1; %2").arg(aArguments[i], usage);
            return false;
        }
    }
    bool ok = false;
    aCommandLine.ProcessID = aArguments[0].toLongLong(&ok);
    if (!ok || aCommandLine.ProcessID <= 0) {
        aError = QStringLiteral("invalid process id %1").arg(aArguments[0]);
        return false;
    }
    aCommandLine.Executable = aArguments[1];
    aCommandLine.Installer = aArguments[2];
    aCommandLine.DownloadPage = aArguments[3];
    if (!QFileInfo(aCommandLine.Executable).isAbsolute() || !QFileInfo(aCommandLine.Installer).isAbsolute()) {
        aError = QStringLiteral("the program and the installer are named by absolute paths");
        return false;
    }
    // Options come in pairs from index 4. With "--delay 500 --lang" there are 7 arguments, so at i
    // = 6 the value is missing and the parse fails. A repeated option takes its last value.
    for (int i = 4; i < aArguments.size(); i += 2) {
        const QString& option = aArguments[i];
        if (i + 1 >= aArguments.size()) {
            aError = QStringLiteral("%1 without a value; %2").arg(option, usage);
            return false;
        }
        const QString& value = aArguments[i + 1];
        if (option == QLatin1String("--delay")) {
            aCommandLine.DelayMs = value.toInt(&ok);
            // toInt gives 0 for text that is no number, which would pass as a valid delay, so ok
            // has to be tested as well. The upper limit is one minute.
            if (!ok || aCommandLine.DelayMs < 0 || aCommandLine.DelayMs > 60000) {
                aError = QStringLiteral("invalid delay %1").arg(value);
                return false;
            }
        } else if (option == QLatin1String("--lang")) {
            if (!language.match(value).hasMatch()) {
                aError = QStringLiteral("invalid language %1").arg(value);
                return false;
            }
            aCommandLine.Language = value.toLower();
        } else {
            aError = QStringLiteral("unexpected argument %1; %2").arg(option, usage);
            return false;
        }
    }
    return true;
}

// Copies first and checks the copy, so a change to the downloaded file after copying does not
// affect what was checked. Each call that gets as far as staging replaces the previous folder,
// which makes a path returned earlier invalid.
QString TUpdaterInstall::Prepare(const TUpdaterRequest& aRequest, QString& aError, QString* aVersion) {
    const QFileInfo source(aRequest.Package);
    if (!source.isFile() || !source.fileName().endsWith(QLatin1String(".deb"))) {
        aError = QStringLiteral("%1 is no package file").arg(aRequest.Package);
        return QString();
    }
    // QTemporaryDir makes its folder for the owner only (0700).
    fStaging = std::make_unique<QTemporaryDir>();
    if (!fStaging->isValid()) {
        aError = QStringLiteral("no private folder for the package");
        return QString();
    }
    // The copy gets a fixed name, so nothing from the downloaded file's name reaches the later
    // commands.
    const QString staged = fStaging->filePath(QStringLiteral("quillmerefmx-update.deb"));
    const QString signature = staged + QStringLiteral(".sig");
    const QString sourceSignature = source.absoluteFilePath() + QStringLiteral(".sig");
    if (!CopyPrivately(source.absoluteFilePath(), staged)) {
        aError = QStringLiteral("%1 could not be copied").arg(aRequest.Package);
        return QString();
    }
    // The signature is kept beside the package in the Downloads folder only when present;
    // without it the check of the copy cannot pass.
    if (!QFileInfo::exists(sourceSignature) || !CopyPrivately(sourceSignature, signature)) {
        aError = QStringLiteral("no signature beside %1").arg(aRequest.Package);
        return QString();
    }
    const TInstallerVerdict verdict = TInstallerCheck::Check(staged, signature, aRequest.PublicKey,
                                                             aRequest.VersionMajor, aRequest.VersionMinor);
    if (!verdict.Accepted) {
        aError = verdict.Error;
        return QString();
    }
    // Written only for an accepted package; on every failure the caller's string keeps its value.
    if (aVersion)
        *aVersion = verdict.Version;
    return staged;
}

QStringList TUpdaterInstall::InstalledVersionCommand() {
    // Prints status and version on one line, for example "installed 2.4.1"; InstalledVersion
    // splits it at the first space.
    return {QStringLiteral("dpkg-query"), QStringLiteral("--show"),
            QStringLiteral("--showformat=${db:Status-Status} ${Version}"), TInstallerCheck::PackageName()};
}

QString TUpdaterInstall::InstalledVersion(const QString& aStandIn) {
    // dpkg-query ends with 1 for a package it has never heard of; a package removed but for
    // its configuration files ("config-files") is not installed either.
    const TCommandResult result = RunCommand(InstalledVersionCommand(), aStandIn);
    if (!result.Succeeded())
        return QString();
    const QString status = result.Output.section(u' ', 0, 0);
    const QString version = result.Output.section(u' ', 1).trimmed();
    // Any other status, a half-finished installation included, still yields its version.
    if (status == QLatin1String("not-installed") || status == QLatin1String("config-files"))
        return QString();
    // RunCommand merges the error output into the result, so a warning could stand where the
    // version is expected. Such text contains spaces, fails this pattern and counts as no version.
    static const QRegularExpression form(QStringLiteral("^[0-9A-Za-z.+~:-]+$"));
    return form.match(version).hasMatch() ? version : QString();
}

// The fallback covers every empty answer, also when dpkg-query could not be started.
QString TUpdaterInstall::InstallationVersion(const QString& aStandIn) {
    const QString installed = InstalledVersion(aStandIn);
    return installed.isEmpty() ? QStringLiteral(QFMX_VERSION_TEXT) : installed;
}

// dpkg compares runs of digits as numbers, so 1.10 is newer than 1.9, which a plain text
// comparison would get wrong. Equal versions give false. The "--" keeps a version beginning with a
// dash from being read as an option.
bool TUpdaterInstall::IsNewer(const QString& aVersion, const QString& aThan) {
    QProcess dpkg;
    dpkg.setStandardInputFile(QProcess::nullDevice());
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("--compare-versions"), QStringLiteral("--"), aVersion,
                                        QStringLiteral("gt"), aThan});
    // Also false when dpkg could not be started. A process that hangs is killed and then waited
    // for, so that it is not still running when the QProcess is destroyed.
    if (!dpkg.waitForFinished(30000)) {
        dpkg.kill();
        dpkg.waitForFinished();
        return false;
    }
    // Exit code 0 means the relation holds; both "does not hold" and an error such as a malformed
    // version count as not newer.
    return dpkg.exitStatus() == QProcess::NormalExit && dpkg.exitCode() == 0;
}

QStringList TUpdaterInstall::ElevationCommand(const QString& aUpdater, const QString& aStagedPackage,
                                              int aMajor, int aMinor) {
    // The updater starts itself again: main recognises "--install" as the first argument and takes
    // the privileged path. For version 3.7 the last two arguments are "3" and "7".
    return {QStringLiteral("pkexec"),    aUpdater,
            QStringLiteral("--install"), aStagedPackage,
            QString::number(aMajor),     QString::number(aMinor)};
}

QStringList TUpdaterInstall::PackageKitCommand(const QString& aCheckedPackage) {
    // RunCommand gives its commands no input to answer questions from, hence --noninteractive here
    // and --yes for apt-get.
    return {QStringLiteral("pkcon"), QStringLiteral("--noninteractive"), QStringLiteral("install-local"),
            aCheckedPackage};
}

QStringList TUpdaterInstall::AptCommand(const QString& aCheckedPackage) {
    // apt-get takes a local package only as a path; the checked copy's name is absolute.
    return {QStringLiteral("apt-get"), QStringLiteral("install"), QStringLiteral("--yes"),
            QStringLiteral("--"), QFileInfo(aCheckedPackage).absoluteFilePath()};
}

// Blocks the calling thread until the command ends, without a time limit once it has started, so
// it does not belong on the GUI thread. aCommand must hold at least the program's name.
TCommandResult TUpdaterInstall::RunCommand(QStringList aCommand, const QString& aStandIn) {
    // A stand-in runs the same command in its place; it changes only who carries it out.
    if (!aStandIn.isEmpty())
        aCommand.prepend(aStandIn);
    TCommandResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A command that tries to read an answer gets end of file instead of waiting for input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(aCommand.first(), aCommand.mid(1));
    // Returning here leaves Started false and ExitCode -1, so Succeeded() is false and Output
    // holds the reason.
    if (!process.waitForStarted(10000)) {
        result.Output =
            QStringLiteral("%1 could not be started: %2").arg(aCommand.first(), process.errorString());
        return result;
    }
    result.Started = true;
    // The password question may stand open for as long as the user takes.
    process.waitForFinished(-1);
    // After a crash exitCode() has no meaning, so -1 stands in and cannot be mistaken for success.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // QProcess collects the output while it waits, so a long one does not block the command on a
    // full pipe.
    result.Output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return result;
}
