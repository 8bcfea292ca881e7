#pragma once

// Faultdesk's runner of Faultsift: finds Faultsift beside Faultdesk and the newest logs of
// QuillmereFMX, chooses the bundle's path, starts Faultsift and waits for it while the window
// stays responsive.
//
// Faultsift needs no elevation here (a user reads the crash reports of their own processes), so
// it starts as a plain child process with an argument list: no shell, no quoting. The bundles
// go into the private (0700) folder "Support" of the program's documents folder, each under a
// name that no file has yet.

#include <QString>
#include <QStringList>

#include <functional>

struct TFaultsiftResult {
    bool Launched = false;
    int ExitCode = -1;
    QString ZipPath;
    QString ErrorMsg;
};

class TFaultsiftRunner {
public:
    static constexpr int WaitStepMs = 50;

    // "Faultsift" in aReferenceDir, with links resolved when it exists.
    static QString LocateFaultsift(const QString& aReferenceDir);
    // The folder of the bundles: "Support" in aAppDocumentsDir.
    static QString SupportDir(const QString& aAppDocumentsDir);
    // "<SupportDir>/<name without extension, or WER>_<yyyymmdd-hhnnss>.zip", or the first free
    // "…_2.zip", "…_3.zip" when that exists.
    static QString MakeZipPath(const QString& aExeName, const QString& aAppDocumentsDir);
    static QString FindLatestMainLog(const QString& aLogDir);
    // The newest main log, then its exceptions log when that exists; empty without a main log.
    static QStringList FindLatestAppLogs(const QString& aLogDir);
    // Never raises: every failure ends in the result.
    static TFaultsiftResult Run(const QString& aFaultsiftPath, const QString& aExeName,
                                const QString& aZipPath, int aDays, const std::function<void()>& aProgress,
                                const QStringList& aAppLogs);
    // The path with every link resolved; unchanged when it cannot be resolved.
    static QString ResolveFinalPath(const QString& aPath);
};
