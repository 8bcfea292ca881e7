#include "uUpdaterPrivileged.h"

#include "uDeployment.h"
#include "uFormat.h"
#include "uInstallerCheck.h"
#include "uUpdateSigningKey.h"
#include "uUpdaterInstall.h"
#include "uUpdaterPolkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#ifndef QFMX_BINDIR_FROM_UPDATERDIR
#define QFMX_BINDIR_FROM_UPDATERDIR "../../bin"
#endif

namespace {

// Copies the regular file aSource (not through a link, at most aMaxBytes) into aTarget, which
// only this process's user can read and write. Opened without waiting, so that a pipe put in
// the package's place cannot hold the step up.
bool CopyIn(const QString& aSource, const QString& aTarget, qint64 aMaxBytes, QString& aError) {
    const int in =
        ::open(QFile::encodeName(aSource).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) {
        aError = Format("%s cannot be opened: %s", {aSource, QString::fromLocal8Bit(std::strerror(errno))});
        return false;
    }
    struct TClose {
        int Fd;
        ~TClose() { ::close(Fd); }
    } closeIn{in};
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > aMaxBytes) {
        aError = Format("%s is no package file of a fitting size", {aSource});
        return false;
    }
    ::fcntl(in, F_SETFL, ::fcntl(in, F_GETFL) & ~O_NONBLOCK);
    QFile out(aTarget);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        aError = Format("%s cannot be written", {aTarget});
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            aError = Format("%s cannot be read", {aSource});
            return false;
        }
        if (n == 0)
            break;
        total += n;
        // The file may grow while it is read: no more than the limit is taken.
        if (total > aMaxBytes || out.write(buffer.constData(), n) != n) {
            aError = Format("%s cannot be copied", {aSource});
            return false;
        }
    }
    if (!out.flush()) {
        aError = Format("%s cannot be written", {aTarget});
        return false;
    }
    return true;
}

} // namespace

bool TUpdaterPrivileged::IsPrivilegedCall(const QStringList& aArguments) {
    return !aArguments.isEmpty() && aArguments.first() == cOption;
}

QString TUpdaterPrivileged::InstallationKey(const QString& aUpdaterFile, QString* aWhy) {
    const QString updater = QFileInfo(aUpdaterFile).canonicalFilePath();
    if (updater.isEmpty())
        return TUpdateSigningKey::BuiltIn();
    const QDir folder = QFileInfo(updater).absoluteDir();
    // Beside the updater (a build folder holds both programs), else beside the program of the
    // installation, whose data folder holds the installed deployment file.
    QString deployment = TDeployment::Find(folder.path());
    if (deployment.isEmpty())
        deployment =
            TDeployment::Find(QDir::cleanPath(folder.filePath(QStringLiteral(QFMX_BINDIR_FROM_UPDATERDIR))));
    return TUpdateSigningKey::For(deployment, updater, aWhy);
}

int TUpdaterPrivileged::Run(const QStringList& aArguments, QString& aOutput) {
    const auto say = [&aOutput](const QString& aLine) { aOutput += aLine + u'\n'; };
    bool okMajor = false;
    bool okMinor = false;
    const int major = aArguments.value(2).toInt(&okMajor);
    const int minor = aArguments.value(3).toInt(&okMinor);
    if (aArguments.size() != 4 || aArguments[0] != cOption || !QFileInfo(aArguments[1]).isAbsolute() ||
        !okMajor || !okMinor || major < 0 || minor < 0) {
        say(QStringLiteral("usage: AppUpdater --install PACKAGE MAJOR MINOR"));
        return ecUsage;
    }
    // Started through pkexec, this is the updater the installed polkit action names, or pkexec
    // asked the administrator a generic question about a command line that runs it.
    const bool throughPkexec = qEnvironmentVariableIsSet("PKEXEC_UID");
    if (QString why;
        throughPkexec && !TUpdaterPolkit::IsActionFor(QCoreApplication::applicationFilePath(), why)) {
        say(QStringLiteral("Refused: not started under its polkit action: ") + why);
        return ecNoAction;
    }
    const QString source = aArguments[1];
    QString why;
    const QString key = InstallationKey(QCoreApplication::applicationFilePath(), &why);
    if (!why.isEmpty())
        say(why);
    if (key.isEmpty()) {
        say(QStringLiteral("Refused: this installation holds no signing key"));
        return ecRefused;
    }
    // A folder that only this step's user can enter: nothing the user's processes do reaches
    // the copy between its check and its install.
    QTemporaryDir staging(QDir::temp().filePath(QStringLiteral("QuillmereFMX-install-XXXXXX")));
    if (!staging.isValid() ||
        !QFile::setPermissions(staging.path(),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        say(QStringLiteral("Refused: no folder of its own for the package"));
        return ecRefused;
    }
    const QString checked = staging.filePath(QStringLiteral("checked.deb"));
    const QString signature = checked + QStringLiteral(".sig");
    QString error;
    if (!CopyIn(source, checked, cMaxPackageBytes, error) ||
        !CopyIn(source + QStringLiteral(".sig"), signature, cMaxSignatureBytes, error)) {
        say(QStringLiteral("Refused: ") + error);
        return ecRefused;
    }
    // The version that counts is the package's own, read from the signed copy; the caller's
    // numbers only have to agree with it.
    const TInstallerVerdict verdict = TInstallerCheck::Check(checked, signature, key, major, minor);
    if (!verdict.Accepted) {
        say(QStringLiteral("Refused: ") + verdict.Error);
        return ecRefused;
    }
    // Under pkexec the environment is pkexec's own and names no stand-in; a stand-in is heard
    // only when this step was started without it (as the tests start it).
    const QString standIn =
        throughPkexec ? QString() : qEnvironmentVariable(TUpdaterInstall::cInstallerVariable);
    // What is installed now, from dpkg's own records: only a strictly newer version goes in,
    // whatever PackageKit would allow.
    const QString installed = TUpdaterInstall::InstallationVersion(standIn);
    if (!TUpdaterInstall::IsNewer(verdict.Version, installed)) {
        say(Format("Refused: version %s is not newer than the installed %s", {verdict.Version, installed}));
        return ecNotNewer;
    }
    say(Format("Checked %s (version %s, installed %s) as %s", {source, verdict.Version, installed, checked}));
    qputenv("DEBIAN_FRONTEND", "noninteractive");
    const TCommandResult packageKit =
        TUpdaterInstall::RunCommand(TUpdaterInstall::PackageKitCommand(checked), standIn);
    if (packageKit.Succeeded()) {
        say(QStringLiteral("Installed through PackageKit"));
        return ecInstalled;
    }
    say(Format("PackageKit did not install it (%d): %s",
               {packageKit.ExitCode, packageKit.Output.right(2000)}));
    const TCommandResult apt = TUpdaterInstall::RunCommand(TUpdaterInstall::AptCommand(checked), standIn);
    if (apt.Succeeded()) {
        say(QStringLiteral("Installed through apt-get"));
        return ecInstalled;
    }
    say(Format("apt-get did not install it (%d): %s", {apt.ExitCode, apt.Output.right(2000)}));
    return ecInstallFailed;
}
