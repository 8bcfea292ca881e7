/*
 * Prepares and carries out one run of an external program that collects logs into a zip file. The
 * functions are static and share no state: a caller first looks up the program, the zip path and
 * the logs, then hands them all to Run. The lookups do not report errors; a missing file shows as
 * an empty result or as a path that does not exist. Run blocks its caller until the child process
 * ends and puts every outcome it detects into TFaultsiftResult.
 */
#include "uFaultsiftRunner.h"

#include "uDM_Language.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

QString TFaultsiftRunner::ResolveFinalPath(const QString& aPath) {
    // canonicalFilePath is empty for a file that does not exist; the given path is then kept, so
    // that messages can still name it.
    const QString resolved = QFileInfo(aPath).canonicalFilePath();
    return resolved.isEmpty() ? aPath : resolved;
}

QString TFaultsiftRunner::LocateFaultsift(const QString& aReferenceDir) {
    // Returns a path even when nothing is there, so the caller has to test it before use.
    return ResolveFinalPath(QDir(aReferenceDir).filePath(QStringLiteral("Faultsift")));
}

QString TFaultsiftRunner::SupportDir(const QString& aAppDocumentsDir) {
    return QDir(aAppDocumentsDir).filePath(QStringLiteral("Support"));
}

QString TFaultsiftRunner::MakeZipPath(const QString& aExeName, const QString& aAppDocumentsDir) {
    const QString name = QFileInfo(aExeName).fileName();
    // Cuts at the last dot only: "A.B.exe" gives "A.B", and a name without a dot stays whole. A
    // name such as ".exe" leaves nothing, hence the fallback.
    QString stem = name.contains(u'.') ? name.left(name.lastIndexOf(u'.')) : name;
    if (stem.isEmpty())
        stem = QStringLiteral("Crash");
    const QString base =
        QDir(SupportDir(aAppDocumentsDir))
            .filePath(stem + u'_' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = base + QStringLiteral(".zip");
    // Two bundles within the same second would share a name, so the second gets "_2", the next
    // "_3". The file itself is not created here.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QStringLiteral("_%1.zip").arg(n);
    return path;
}

QString TFaultsiftRunner::FindLatestMainLog(const QString& aLogDir) {
    const QDir dir(aLogDir);
    // The empty path needs its own test, because QDir takes it as the current directory, which
    // exists.
    if (aLogDir.isEmpty() || !dir.exists())
        return {};
    QString best;
    QDateTime bestTime;
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("Log*.txt")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : entries) {
        // The pattern also matches the COM logs and the exceptions logs. Either could be newer
        // than the main log and would then be taken for it.
        const QString name = info.fileName();
        if (name.startsWith(QLatin1String("Log_COM_"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String("_exceptions.txt"), Qt::CaseInsensitive))
            continue;
        // The first listed wins a tie: a later one only when strictly newer.
        if (best.isEmpty() || info.lastModified() > bestTime) {
            best = info.absoluteFilePath();
            bestTime = info.lastModified();
        }
    }
    return best;
}

QStringList TFaultsiftRunner::FindLatestAppLogs(const QString& aLogDir) {
    const QString main = FindLatestMainLog(aLogDir);
    if (main.isEmpty())
        return {};
    QStringList logs{main};
    const QFileInfo info(main);
    const QString suffix = info.suffix();
    // "Log_1.txt" leads to "Log_1_exceptions.txt". completeBaseName drops only the last suffix, so
    // dots inside the name survive.
    const QString exceptions = info.dir().filePath(info.completeBaseName() + QStringLiteral("_exceptions") +
                                                   (suffix.isEmpty() ? QString() : u'.' + suffix));
    if (QFileInfo::exists(exceptions))
        logs << exceptions;
    return logs;
}

TFaultsiftResult TFaultsiftRunner::Run(const QString& aFaultsiftPath, const QString& aExeName,
                                       const QString& aZipPath, int aDays,
                                       const std::function<void()>& aProgress, const QStringList& aAppLogs) {
    // Starts as not launched with exit code -1, so an early return already reads as a failure and
    // only needs its message.
    TFaultsiftResult result;
    result.ZipPath = aZipPath;
    if (!QFileInfo(aFaultsiftPath).isFile()) {
        result.ErrorMsg = InlineText(QStringLiteral("Faultsift niet gevonden: ")) + aFaultsiftPath;
        return result;
    }
    const QString faultsift = ResolveFinalPath(aFaultsiftPath);
    const QString folder = QFileInfo(aZipPath).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            result.ErrorMsg = InlineText(QStringLiteral("Output-map niet aanmaakbaar: ")) + folder;
            return result;
        }
        // The bundles hold logs and crash reports: only the user may see them.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QStringList args{QStringLiteral("--exe"),  aExeName,
                     QStringLiteral("--zip"),  aZipPath,
                     QStringLiteral("--days"), QString::number(aDays)};
    // The switch is repeated for each log, and an empty entry would leave it without a usable
    // path.
    for (const QString& log : aAppLogs)
        if (!log.isEmpty())
            args << QStringLiteral("--applog") << ResolveFinalPath(log);
    QProcess process;
    process.setWorkingDirectory(QFileInfo(faultsift).absolutePath());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Nothing here reads the child's output, so it is discarded rather than collected in memory;
    // its errors go to this program's own error stream.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(faultsift, args);
    // Waits at most 5 seconds for the start. On failure Launched stays false, which tells the
    // caller that the program never ran.
    if (!process.waitForStarted(5000)) {
        result.ErrorMsg =
            InlineText(QStringLiteral("Starten van Faultsift mislukt: ")) + process.errorString();
        return result;
    }
    result.Launched = true;
    // waitForFinished returns false on a timeout, but also when the process has already ended,
    // which can be noticed while aProgress handles events. Without the state test the loop would
    // then go on forever.
    while (!process.waitForFinished(WaitStepMs)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (aProgress)
            aProgress();
    }
    // After a crash there is no usable exit code: ExitCode stays -1 and the message set here keeps
    // the test below from replacing it.
    if (process.exitStatus() == QProcess::NormalExit)
        result.ExitCode = process.exitCode();
    else
        result.ErrorMsg = InlineText(QStringLiteral("Exit code van Faultsift niet leesbaar."));
    if (result.ExitCode != 0 && result.ErrorMsg.isEmpty())
        result.ErrorMsg =
            InlineText(QStringLiteral("Faultsift eindigde met exit code %1.")).arg(result.ExitCode);
    return result;
}
