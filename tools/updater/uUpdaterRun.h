#pragma once

// One run of the updater, from the program's command line to the restarted program: it waits
// for the program to end, takes the announced version from the program's settings and the
// signing key from its own installation, checks the downloaded package, has the privileged step
// (through pkexec) check and install it, starts the program again and, when anything fails,
// reports in the user's language what failed and what to do (the technical details go to its
// log).

#include "uUpdaterInstall.h"

#include <QString>
#include <QStringList>

#include <functional>

class TUpdaterRun {
public:
    enum TExitCode { ecInstalled = 0, ecRefused = 1, ecInstallFailed = 2 };

    // The text for the user (already translated) when the run fails.
    using TReportEvent = std::function<void(const QString& aText)>;

    // The whole run; its exit code.
    static int Run(const QStringList& aArguments, const TReportEvent& aReport);

    // True once the process aProcessID no longer runs aExecutable (a process id taken over by
    // another program counts as ended); false when it still runs after aTimeoutMs.
    static bool WaitForExit(qint64 aProcessID, const QString& aExecutable, int aTimeoutMs);
    // The program's main ini file for aExecutable in the user's configuration folder.
    static QString SettingsFilename(const QString& aExecutable);
    // The package, the installation's signing key and the announced version from that file;
    // false with aError when the key or the version is missing.
    static bool ReadRequest(const TUpdaterCommandLine& aCommandLine, TUpdaterRequest& aRequest,
                            QString& aError);
    // The first folder holding the program's language files for aCode: beside the program, the
    // installed data folder, the user's data folder; empty when none has it.
    static QString LanguageFolder(const QString& aExecutable, const QString& aCode);
    // The updater's own log, beside the program's logs.
    static QString LogFilename();

    static constexpr int cExitTimeoutMs = 120000;
};
