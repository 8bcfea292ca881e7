#pragma once

// The program's run from the first line of main to the last: start-up in its fixed order, the
// application loop, and the shutdown steps that run whatever happened before them.

#include <QString>

class QGuiApplication;
class QObject;
class TQuillApplication;

enum class TRunOutcome {
    roSecondInstance, // another instance runs: said on stderr and the screen, then exit code 0, nothing
                      // touched
    roRan             // the run went through (or ended early); the shutdown steps follow
};

// Start-up, the loop and the clean-up after it. Raises nothing.
TRunOutcome RunApplication(TQuillApplication& aApp);
// The guarded shutdown steps: updater (when one was downloaded), services, version, shutdown
// reason, log, lock, restart (when asked and no updater was started).
void Shutdown();

// The first line of the unclean-exit warning's date: "d mmm yyyy hh:nn".
QString UncleanExitDateText(double aSessionStart);

// SIGTERM and SIGINT (log-out, shutdown, Ctrl+C) from now on stop the program as the system
// asks: the main window closes without questions (TFormMain::SystemStop), or before it exists
// start-up goes no further. The notifier that takes the signal to the loop belongs to aOwner.
void InstallTerminateHandler(QObject* aOwner);

// Frees the main window, at process exit after the shutdown steps (the log has stopped).
void FreeMainForm();

// The program as the desktop knows it: the application name, the menu entry it belongs to
// (QFMX_DESKTOP_FILE_NAME ".desktop") and the window icon of every window.
void SetProgramIdentity(QGuiApplication& aApp);

// The whole program as main runs it: the application object under the program's name, the run,
// the shutdown steps and the main window freed. The process's exit code.
int RunQuillmereFMX(int& argc, char** argv);
