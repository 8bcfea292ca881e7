#pragma once

// The vocabulary of the typed-command language: the commands, their words, the help table,
// the one registry of the run, and DoCommands, the single way a typed line reaches the main
// window's dispatcher. Lines come from the search bar, from links in notifications and from
// links in a few panels. A typed line may run every command; a link runs only what the
// program's own messages link to (DoCommandLink), because a message can carry text from a
// file or a server. Main thread only.

#include "uCommandRegistry.h"

#include <QString>

#include <cstdint>
#include <vector>

enum class TCommand : std::int32_t {
    cmdUnKnown,
    cmdHelp,
    cmdUpdate,
    cmdLog,
    cmdMap,
    cmdGPS,
    cmdExpert,
    cmdQuit,
    cmdEncode,
    cmdDecode,
    cmdInspect,
    cmdReset,
    cmdTeam,
    cmdEnable,
    cmdShow,
    cmdGoto,
    cmdSnip,
    cmdLayers,
    cmdFormat,
    cmdNotify,
    cmdNMEA,
    cmdInfo,
    cmdAIS,
    cmdNautiloft,
    cmdFaultdesk,
    cmdSync,
    cmdTrash,
    cmdSession,
    cmdLang,
    cmdHide,
    cmdInstruments,
    cmdTrack,
    cmdShip,
    cmdAreas,
    cmdTest,
    cmdDiag,
    cmdNetwork,
    cmdGraphics,
};
inline constexpr std::int32_t cCommandCount = static_cast<std::int32_t>(TCommand::cmdGraphics) + 1;

struct TCommandHelper {
    // The command word; empty for cmdUnKnown and for a value outside the enumeration.
    static QString ToString(TCommand aCommand);
};

// The command words.
inline const QString sCmdHelp = QStringLiteral("/?");
inline const QString sCmdLog = QStringLiteral("/LOG");
inline const QString sCmdMap = QStringLiteral("/MAP");
inline const QString sCmdGPS = QStringLiteral("/GPS");
inline const QString sCmdExpert = QStringLiteral("/EXPERT");
inline const QString sCmdEncode = QStringLiteral("/ENCODE");
inline const QString sCmdDecode = QStringLiteral("/DECODE");
inline const QString sCmdNMEA = QStringLiteral("/NMEA");
inline const QString sCmdGoto = QStringLiteral("/GOTO");
inline const QString sCmdNetwork = QStringLiteral("/NETWORK");

// The sub-arguments the dispatcher compares with the upper-cased argument.
inline const QString subLogSettings = QStringLiteral("SETTINGS");
inline const QString subLogDetailed = QStringLiteral("DETAILED");
inline const QString subLogBrowser = QStringLiteral("BROWSER");
inline const QString subLogOnExit = QStringLiteral("ONEXIT");
inline const QString subLogUsageON = QStringLiteral("USAGEON");
inline const QString subLogUsageOFF = QStringLiteral("USAGEOFF");
inline const QString subLogJSONON = QStringLiteral("JSONON");
inline const QString subLogJSONOFF = QStringLiteral("JSONOFF");
inline const QString subLogGPSON = QStringLiteral("GPSON");
inline const QString subLogGPSOFF = QStringLiteral("GPSOFF");
inline const QString subMapBounds = QStringLiteral("BOUNDS");
inline const QString subMapRefresh = QStringLiteral("REFRESH");
inline const QString subMapForceRefresh = QStringLiteral("FORCEREFRESH");
inline const QString subMapTilesShowInfo = QStringLiteral("TILESSHOWINFO");
inline const QString subMapOffline = QStringLiteral("OFFLINE");
inline const QString subMapClearCache = QStringLiteral("CLEARCACHE");
inline const QString subMapCenter = QStringLiteral("CENTER");
inline const QString subMapStart = QStringLiteral("START");
inline const QString subMapStop = QStringLiteral("STOP");
inline const QString subMapOSM = QStringLiteral("OSM");
inline const QString subMapOpenStreetMap = QStringLiteral("OPENSTREETMAP");
inline const QString subMapZevro = QStringLiteral("ZEVRO");
inline const QString subMapRotate = QStringLiteral("ROTATE");
inline const QString subGPSCalc = QStringLiteral("CALC");
inline const QString subGPSTimeout = QStringLiteral("TIMEOUT");
inline const QString subGPSPlot = QStringLiteral("PLOT");
inline const QString subQuitShowLog = QStringLiteral("SHOWLOG");
inline const QString subEnableAutoUpdate = QStringLiteral("AUTOUPDATE");
inline const QString subEnableAutoSave = QStringLiteral("AUTOSAVE");
inline const QString subLayersLoad = QStringLiteral("LOAD");
inline const QString subLayersShowAll = QStringLiteral("SHOWALL");
inline const QString subLayersShowDefault = QStringLiteral("SHOWDEFAULT");
inline const QString subLayersAssignMarkerImages = QStringLiteral("ASSIGNMARKERIMAGES");
inline const QString subFormatOff = QStringLiteral("OFF");
inline const QString subFormatDouble = QStringLiteral("DOUBLE");
inline const QString subNMEAFilter = QStringLiteral("FILTER");
inline const QString subNMEASource = QStringLiteral("SOURCE");
inline const QString subNMEAQueue = QStringLiteral("QUEUE");
inline const QString subNMEAParser = QStringLiteral("PARSER");
inline const QString subNMEASetFilter = QStringLiteral("SETFILTER");
inline const QString subAISVDO = QStringLiteral("VDO");
inline const QString subAISMonitor = QStringLiteral("MONITOR");
inline const QString subAISList = QStringLiteral("LIST");
inline const QString subAISClear = QStringLiteral("CLEAR");
inline const QString subAISClearCache = QStringLiteral("CLEARCACHE");
inline const QString subShipPosition = QStringLiteral("POSITION");
inline const QString subShipRotate = QStringLiteral("ROTATE");
inline const QString subShipShow = QStringLiteral("SHOW");
inline const QString subShipHide = QStringLiteral("HIDE");
inline const QString subInstrumentsAll = QStringLiteral("ALL");
inline const QString subInstrumentsDefault = QStringLiteral("DEFAULT");
inline const QString subNetworkTest = QStringLiteral("TEST");
inline const QString subTrackClean = QStringLiteral("CLEAN");
inline const QString subNautiloftClearCache = QStringLiteral("CLEARCACHE");
inline const QString subNautiloftUpdate = QStringLiteral("UPDATE");
inline const QString subNautiloftBounds = QStringLiteral("BOUNDS");
inline const QString subNautiloftPolygon = QStringLiteral("POLYGON");

// The switch values, compared with the upper-cased value.
inline const QString valON = QStringLiteral("ON");
inline const QString valOFF = QStringLiteral("OFF");
inline const QString valAUTO = QStringLiteral("AUTO");
inline const QString valINIT = QStringLiteral("INIT");
inline const QString valSHOW = QStringLiteral("SHOW");
inline const QString valDIAL = QStringLiteral("DIAL");

// Creates and fills a registry: one command entry per command word (no category or
// description, so the help never lists them), then the help table's rows in order.
TCommandRegistry* CreateCommandRegistry();

// The run's registry: created once (a second call keeps the first) and freed at the end.
void InitializeCommandEngine();
void FinalizeCommandEngine();
const TCommandRegistry* CommandRegistry();
// A copy of the registry's definitions, for the help dialog; empty without a registry.
std::vector<TCommandDefinition> CommandDefinitions();

// Hands a typed line to the main window's ExecCommand; an unknown line goes as cmdUnKnown,
// which warns. True when the line resolved. Does nothing without registry or main window.
bool DoCommands(const QString& aValue);

// The commands that a link in one of the program's own messages may run: the help and the
// pages of "/GOTO". Everything else could be planted in a message by a file or a server
// ("/RESET SILENT" deletes the data folder), so it is refused with a log line.
bool CommandLinkAllowed(const QString& aLine);
// A clicked link: DoCommands when allowed, otherwise only the log line.
bool DoCommandLink(const QString& aLine);

// True for a line that carries a key ("/ENCODE", "/DECODE"): it goes neither into the
// search history nor into the log.
bool CommandLineHoldsSecret(const QString& aLine);
// The line as it may be logged: a line holding a key keeps only its command word.
QString CommandLineForLog(const QString& aLine);
