#pragma once

// The command-line switches of QuillmereFMX and their reading into the flags of uGlobalParams.
//
// A flag switch is an argument that, after its first character "-" or "/", equals the switch
// text without regard to case ("-Reset", "/reset"). A value switch is written the same way,
// compared with regard to case, and takes the argument after it as its value ("-map Waddenzee");
// the last one given wins, and one given as the last argument leaves no value. A value switch is
// only ever a whole argument: a path whose folder is called "maps" is not the map switch.

#include <QString>
#include <QStringList>

inline const QString sDebugging = QStringLiteral("debugging");
inline const QString sReset = QStringLiteral("reset");
inline const QString sFirstTimeUse = QStringLiteral("firsttime");
inline const QString sUpdate = QStringLiteral("update");
inline const QString sTilesShowInfo = QStringLiteral("tilesshowinfo");
inline const QString sTilesOnlyLocal = QStringLiteral("tilesonlylocal");
inline const QString sDebugModus = QStringLiteral("debug");
inline const QString sExpertModus = QStringLiteral("expert");
inline const QString sRemoveSources = QStringLiteral("removesources");
inline const QString sMasterURL = QStringLiteral("masterurl");
inline const QString sLanguageISO = QStringLiteral("language");
inline const QString sMap = QStringLiteral("map");
inline const QString sLog = QStringLiteral("log");
inline const QString sShowLogOnExit = QStringLiteral("showlog");
inline const QString sLogDetailed = QStringLiteral("logdetailed");
inline const QString sLogToBrowser = QStringLiteral("logtobrowser");
inline const QString sShowLogGPS = QStringLiteral("showloggps");
inline const QString sDisableAutoUpdate = QStringLiteral("disableautoupdate");
inline const QString sDisableLoadLayers = QStringLiteral("disableloadlayers");
inline const QString sDisableAutosave = QStringLiteral("disableautosave");
inline const QString sDisableInternetCheck = QStringLiteral("disableinternetcheck");
inline const QString sDisableRouteSync = QStringLiteral("disableroutesync");
inline const QString sTestModus = QStringLiteral("test");
inline const QString sRoutingServices = QStringLiteral("routingservices");
inline const QString sNautiloftShowBounds = QStringLiteral("showbounds");
inline const QString sNautiloftShowPolygons = QStringLiteral("showpolygons");
inline const QString sDisableUseDirect2D = QStringLiteral("disableusedirect2d");

// Reads aArguments (the arguments after the program path) into the switch flags. Flags that
// no argument names keep their value, so call ResetSwitches first to read a command line anew.
void ReadSwitches(const QStringList& aArguments);
// Every switch flag and value back to off and empty.
void ResetSwitches();

// True when aArgument is the flag switch aSwitch ("-x" or "/x", any case).
bool IsFlagSwitch(const QString& aArgument, const QString& aSwitch);
// True when aArgument is the value switch aSwitch ("-x" or "/x", exactly this case).
bool IsValueSwitch(const QString& aArgument, const QString& aSwitch);
