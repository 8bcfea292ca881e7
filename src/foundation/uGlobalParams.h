#pragma once

// Command-line switches that the shell reads before the log starts: "showlog" (or the
// shell's debug mode) sets paramShowLogOnExit, "logdetailed" (or debug mode) sets
// paramLogDetailed, "logtobrowser" sets paramLogToBrowser. They live this low because the
// log reads them.

#include <QString>
#include <atomic>

extern std::atomic<bool> paramShowLogOnExit;
extern std::atomic<bool> paramLogDetailed;
extern std::atomic<bool> paramLogToBrowser;

// The other switches of the command line, read once by the shell at start-up (one flag per
// switch; a value switch has its text and a "has" flag that is set when the text is not empty).
extern bool paramDebugging;
extern bool paramReset;
extern bool paramForceFirstTimeUse;
extern bool paramUpdate;
extern bool paramTilesShowInfo;
extern bool paramTilesOnlyLocal;
extern bool paramDebugModus;
extern bool paramExpertModus;
extern bool paramRemoveSources;
extern QString paramMasterURL;
extern bool paramHasMasterURL;
extern QString paramLanguageISO;
extern bool paramHasLanguageISO;
extern QString paramMap;
extern bool paramHasMap;
extern bool paramLog;
extern bool paramShowLogGPS;
extern bool paramDisableAutoUpdate;
extern bool paramDisableLoadLayers;
extern bool paramDisableAutosave;
extern bool paramDisableInternetCheck;
extern bool paramDisableRouteSync;
extern bool paramTestModus;
extern bool paramRoutingServices;
extern bool paramNautiloftShowBounds;
extern bool paramNautiloftShowPolygons;
extern bool paramDisableUseDirect2D;

// The offline and tile-info switches as the map's tile threads read them, without a lock,
// while the main thread changes them: gAreaTilesOnlyLocal (the program works offline: no tile
// server is asked) and gAreaTilesShowInfo (served area tiles carry their numbers). Whoever
// sets the program's offline switch or reads "tilesonlylocal" and "tilesshowinfo" sets these.
extern std::atomic<bool> gAreaTilesOnlyLocal;
extern std::atomic<bool> gAreaTilesShowInfo;

// aFileName with the current local time "yymmddhhnn" put before its extension
// (Log.txt becomes Log.2512210447.txt): the log name of a run that keeps one log per session.
QString AddDateTimeToFileName(const QString& aFileName);

// The boolean key "savelogpersession" of section "general" of the main ini file
// (gIniFilename); false when the file or the key is missing or cannot be read.
bool SaveLogPerSession();
