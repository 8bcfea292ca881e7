#include "uUpdaterInstall.h"

#include "uInstallerCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

bool CopyPrivately(const QString& aSource, const QString& aTarget) {
    if (!QFile::copy(aSource, aTarget))
        return false;
    return QFile::setPermissions(aTarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool RunCommand(const QStringList& aCommand, QString& aError) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(aCommand.first(), aCommand.mid(1));
    if (!process.waitForStarted(10000)) {
        aError = QStringLiteral("%1 could not be started").arg(aCommand.first());
        return false;
    }
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        aError = QStringLiteral("%1 failed (%2): %3")
                     .arg(aCommand.first())
                     .arg(process.exitCode())
                     .arg(QString::fromLocal8Bit(process.readAll()).trimmed().right(500));
        return false;
    }
    return true;
}

} // namespace

TUpdaterInstall::TUpdaterInstall() = default;
TUpdaterInstall::~TUpdaterInstall() = default;

bool TUpdaterInstall::ParseArguments(const QStringList& aArguments, TUpdaterRequest& aRequest,
                                     QString& aError) {
    static const QRegularExpression version(QStringLiteral("^(\\d+)\\.(\\d+)$"));
    for (int i = 0; i < aArguments.size(); ++i) {
        const QString& argument = aArguments[i];
        if (argument == QLatin1String("--key") && i + 1 < aArguments.size()) {
            aRequest.PublicKey = aArguments[++i];
        } else if (argument == QLatin1String("--version") && i + 1 < aArguments.size()) {
            const auto match = version.match(aArguments[++i]);
            if (!match.hasMatch()) {
                aError = QStringLiteral("invalid version %1").arg(aArguments[i]);
                return false;
            }
            aRequest.VersionMajor = match.captured(1).toInt();
            aRequest.VersionMinor = match.captured(2).toInt();
        } else if (!argument.startsWith(QLatin1Char('-')) && aRequest.Package.isEmpty()) {
            aRequest.Package = argument;
        } else {
            aError = QStringLiteral("unexpected argument %1").arg(argument);
            return false;
        }
    }
    if (aRequest.Package.isEmpty() || aRequest.PublicKey.isEmpty() ||
        (aRequest.VersionMajor == 0 && aRequest.VersionMinor == 0)) {
        aError = QStringLiteral("usage: qfmx-updater --key KEY --version MAJOR.MINOR PACKAGE.deb");
        return false;
    }
    return true;
}

QString TUpdaterInstall::Prepare(const TUpdaterRequest& aRequest, QString& aError) {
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
    if (!TInstallerCheck::CheckInstaller(staged, signature, aRequest.PublicKey, aRequest.VersionMajor,
                                         aRequest.VersionMinor, aError))
        return QString();
    return staged;
}

QStringList TUpdaterInstall::PackageKitCommand(const QString& aStagedPackage) {
    return {QStringLiteral("pkcon"), QStringLiteral("--noninteractive"), QStringLiteral("install-local"),
            aStagedPackage};
}

QStringList TUpdaterInstall::AptCommand(const QString& aStagedPackage) {
    // apt-get takes a local package only as a path; the staged name is absolute.
    return {QStringLiteral("pkexec"),  QStringLiteral("apt-get"),
            QStringLiteral("install"), QStringLiteral("--yes"),
            QStringLiteral("--"),      QFileInfo(aStagedPackage).absoluteFilePath()};
}

bool TUpdaterInstall::Install(const QString& aStagedPackage, QString& aError) {
    QString packageKitError;
    if (RunCommand(PackageKitCommand(aStagedPackage), packageKitError))
        return true;
    if (RunCommand(AptCommand(aStagedPackage), aError))
        return true;
    aError = packageKitError + QStringLiteral("; ") + aError;
    return false;
}
