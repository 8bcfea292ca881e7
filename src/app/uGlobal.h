#pragma once

// State shared by the shell and the chart view for the whole run: what asks for an update or
// reset at this start, why the program ended, the global save lock, the map's mode, and the
// log sections that describe the run (version, folders, command line).

#include "uChartViewGlobals.h" // gMapModus, gMapOnlyLocal
#include "uSet.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <mutex>

class QWidget;

enum class TUpdateResetTrigger {
    urtNone,
    urtUpdateParam,
    urtFirstTimeUseParam,
    urtResetParam,
    urtResetCmdSilent,
    urtResetCmd,
    urtUpdateAbout,
    urtUpdateCmd,
    urtUpdateTimer,
    urtUpdateNtM,
    urtInitialData
};
using TUpdateResetTriggers = TSet<TUpdateResetTrigger>;

struct TUpdateResetTriggerHelper {
    // The text of a trigger for the log.
    static QString ToString(TUpdateResetTrigger aValue);
};

inline const TUpdateResetTriggers gFirstTimeTriggers{TUpdateResetTrigger::urtUpdateParam,
                                                     TUpdateResetTrigger::urtFirstTimeUseParam,
                                                     TUpdateResetTrigger::urtInitialData};
inline const TUpdateResetTriggers gResetTriggers{TUpdateResetTrigger::urtResetParam,
                                                 TUpdateResetTrigger::urtResetCmdSilent,
                                                 TUpdateResetTrigger::urtResetCmd};
inline const TUpdateResetTriggers gNotificationTriggers{
    TUpdateResetTrigger::urtUpdateParam, TUpdateResetTrigger::urtFirstTimeUseParam,
    TUpdateResetTrigger::urtResetParam,  TUpdateResetTrigger::urtResetCmd,
    TUpdateResetTrigger::urtUpdateAbout, TUpdateResetTrigger::urtUpdateCmd,
    TUpdateResetTrigger::urtUpdateNtM,   TUpdateResetTrigger::urtInitialData};

// srTerminationRequested: the system asked the program to end (SIGTERM at log-out, Ctrl+C), not
// the user closing the window; it ends in the same orderly way as srNormal.
enum class TShutdownReason { srNormal, srFatalException, srUnexpectedException, srTerminationRequested };

enum class TLayerLoadStatus { llsNone, llsThreaded, llsAsync };

extern TUpdateResetTrigger gUpdateResetTrigger;
extern TShutdownReason gShutdownReason;
extern QString gShutdownReasonDetail;
extern std::int32_t gNonFatalAVCount;
extern bool gShouldRunUpdater;
// Restart the program at the end of the shutdown (the graphics choice asks for it).
extern bool gRestartApplication;
// The product web site (its download and contact pages).
inline const QString cProductSiteURL = QStringLiteral("https://www.quillmere.nl");

// The updater's arguments: this process, this program, the installer, the download page for the
// language, a delay and the language.
QStringList UpdaterArguments(qint64 aPid, const QString& aExe, const QString& aInstaller,
                             const QString& aLanguageISO);
// The updater program for the program in aExeDir: "AppUpdater" beside it (a build folder) when
// that exists, else the installed one in the package's updater folder.
QString UpdaterFilename(const QString& aExeDir);

// The global save lock: only the auto-save task and the final save take it.
extern std::mutex gLock;
extern TLayerLoadStatus gLayerLoadStatus;
extern bool gTilesShowInfo;
extern bool gDataLayersReloadPending;

// The start-up trigger from the switches and the layer folder: update, else first time (switch
// or a layer folder holding only its readme file), else reset, else none. aFirstTime tells
// whether the layer folder held only its readme file.
TUpdateResetTrigger StartupTrigger(bool aFirstTime);

// The version text of the run, one "label: value" line each.
QString GetVersionInfo();
// Log sections: "VERSION INFORMATION", "DIRECTORIES" and "COMMAND LINE" (aArguments are the
// arguments after the program path).
void LogVersionInfo();
void LogDirectories();
void LogCmdLineParams(const QStringList& aArguments);

// Deletes the program's data folders for a factory reset. With aKeepMapArchive the named data
// folders go and the files directly in the data root, the rest (tile archive, user folders) stays;
// without it the whole data root goes. Failures are logged and the deletion goes on.
void DeleteSystemPaths(bool aKeepMapArchive);
