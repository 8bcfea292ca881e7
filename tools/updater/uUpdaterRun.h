#pragma once

// One run of the updater, from the program's command line to the restarted program: it waits
// for the program to end, takes the announced version from the program's settings and the
// signing key from its own installation, checks the downloaded package and that it is newer
// than the installed version, has the privileged step (through pkexec, under the updater's
// polkit action) check and install it, starts the program again and waits until it runs.
// Each of those four stages is reported as it begins, for the updater's window; when anything
// fails it reports in the user's language what failed and what to do (the technical details
// go to its log).

#include "uUpdaterInstall.h"

#include <QString>
#include <QStringList>

#include <functional>

enum class TUpdaterStage { usWaiting, usChecking, usInstalling, usRestarting };

class TUpdaterRun {
public:
    enum TExitCode { ecInstalled = 0, ecRefused = 1, ecInstallFailed = 2 };

    // The text for the user (already translated) when the run fails.
    using TReportEvent = std::function<void(const QString& aText)>;
    using TStageEvent = std::function<void(TUpdaterStage aStage)>;

    // Sets the program's folders and the language of aArguments (main thread, before any
    // window): the run's texts and the window's are then in the user's language.
    explicit TUpdaterRun(const QStringList& aArguments);
    ~TUpdaterRun();
    TUpdaterRun(const TUpdaterRun&) = delete;
    TUpdaterRun& operator=(const TUpdaterRun&) = delete;
    // The run itself, on any thread; its exit code. The events are raised on that thread.
    int Execute(const TReportEvent& aReport, const TStageEvent& aStage = {});

    // The whole run on the calling thread.
    static int Run(const QStringList& aArguments, const TReportEvent& aReport);

    // The Dutch text of a stage (translate with InlineText).
    static QString StageText(TUpdaterStage aStage);

    // True once the process aProcessID no longer runs aExecutable (a process id taken over by
    // another program counts as ended); false when it still runs after aTimeoutMs.
    static bool WaitForExit(qint64 aProcessID, const QString& aExecutable, int aTimeoutMs);
    enum class TRestart { rsBack, rsEnded, rsTimedOut };
    // After a start of the program as aProcessID: rsBack once a program holds the program's
    // single-instance lock (aLockFilename), rsEnded when the process ended without one holding
    // it, rsTimedOut when neither happened within aTimeoutMs.
    static TRestart WaitForProgram(qint64 aProcessID, const QString& aLockFilename, int aTimeoutMs);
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
    // A program that has not taken its lock by then is left to itself.
    static constexpr int cRestartTimeoutMs = 60000;

private:
    QStringList fArguments;
    TUpdaterCommandLine fCommandLine;
    QString fParseError;
    bool fParsed = false;
};
