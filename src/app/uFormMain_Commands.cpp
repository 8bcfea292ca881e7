/*
 * Turns parsed chat-style commands into actions on the main form. ExecCommand is the single entry:
 * it upper-cases the argument, lets the route sync and the update part take their words first, and
 * sends the rest through one switch to the Cmd methods. Those reach the map, engine, side bar and
 * settings through fOwner at each call and test for null, because parts of the form can be absent.
 * Answers go out as notifications or as lines in the terminal. Besides acting on the form, the
 * commands change program-wide flags such as gLogUsage and paramExpertModus, which CmdLog and
 * CmdKey read back.
 */
#include "uFormMain_Commands.h"

#include "uAISRectangle.h"
#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uDM_UpdateService.h"
#include "uDirectories.h"
#include "uDlgGraphics.h"
#include "uDlgInfo.h"
#include "uDlgInfoCommands.h"
#include "uDlgNotify.h"
#include "uEasyCrypt.h"
#include "uFMX.ClipboardUtils.h"
#include "uFMX.ShellUtils.h"
#include "uFormLogInfo.h"
#include "uFormMain.h"
#include "uFormMain_Areas.h"
#include "uFormMain_CleanTracks.h"
#include "uFormMain_Diagnostics.h"
#include "uFormMain_ImageLists.h"
#include "uFormMain_Inspector.h"
#include "uFormMain_Monitors.h"
#include "uFormMain_Nautiloft.h"
#include "uFormMain_Reset.h"
#include "uFormMain_RouteSync.h"
#include "uFormMain_SideBar.h"
#include "uFormMain_Trash.h"
#include "uFormMain_Updates.h"
#include "uFormStartupError.h"
#include "uFormat.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameInitialize.h"
#include "uFrameMap.h"
#include "uFrameMapAIS.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNautiloft.h"
#include "uGeneralSettings.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uIterativeLanguages.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMaritimeConverters.h"
#include "uNMEADataMessageQueue.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNautiloft.h"
#include "uNewsItems.h"
#include "uRWONotifier.h"
#include "uRWO_AIS_Monitor.h"
#include "uRWO_Ship.h"
#include "uSentenceTypes.h"
#include "uSettingsObject.h"
#include "uVersionInfo.h"

#include <QFrame>
#include <QVariant>

namespace {

const QString cUnknownCommand =
    QStringLiteral("Onbekend commando. Zie <A href=\"/?\">\"/?\"</A> voor een overzicht.");
const QString cParameterNotFound =
    QStringLiteral("Parameter(s) niet gevonden. Zie <A href=\"/?\">\"/?\"</A> voor een overzicht.");
const QString cInvalidRotation = QStringLiteral("Ongeldige rotatiehoek.");
// Name of the dynamic widget property in which CmdInstruments notes whether a panel was visible
// before everything was shown.
const char* cTagString = "TagString";

QString TrueFalse(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

// A number as typed, with a point for the decimals whatever the system locale says.
bool ParseAngle(const QString& aValue, double& aAngle) {
    bool ok = false;
    aAngle = aValue.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// Starts from the shell already installed and replaces two of its callbacks, so whatever else was
// set on it stays. The callbacks run when the dialog asks, not here, so the command list is built
// afresh from CommandDefinitions at each request.
void InstallCommandsDlgInfoShell() {
    TDlgInfoShell shell = DlgInfoShell();
    shell.VersionInfo = [] { return GetVersion(); };
    shell.CommandDefinitions = [] {
        std::vector<TInfoCommand> commands;
        for (const TCommandDefinition& definition : CommandDefinitions())
            commands.push_back({definition.Category, definition.Syntax, definition.Description,
                                definition.Visibility == TCommandVisibility::cvExpert});
        return commands;
    };
    SetDlgInfoShell(shell);
}

// Forwards without a null test, so fCommands has to exist before the first command is run.
void TFormMain::ExecCommand(TCommand aCmd, const QString& aArgument, const QString& aValue) {
    fCommands->ExecCommand(aCmd, aArgument, aValue);
}

TFormMainCommands::TFormMainCommands(TFormMain& aOwner) : fOwner(aOwner) {}

// Defaulted here rather than in the class body, because destroying the objects held by unique_ptr
// needs their complete types, which the includes above provide.
TFormMainCommands::~TFormMainCommands() = default;

// Created at the first language command and kept as long as this object, so successive commands
// work on the same instance.
TIterativeLanguages& TFormMainCommands::IterativeLanguages() {
    if (!fIterativeLanguages)
        fIterativeLanguages = std::make_unique<TIterativeLanguages>();
    return *fIterativeLanguages;
}

// Built at first use, which spares sessions that never run a diagnostic command. ExecCommand and
// the fallback of CmdMap share this one instance.
TFormMainDiagnostics& TFormMainCommands::Diagnostics() {
    if (!fDiagnostics)
        fDiagnostics = std::make_unique<TFormMainDiagnostics>(fOwner);
    return *fDiagnostics;
}

// Same pattern as Diagnostics(): built at the first areas command, then reused.
TFormMainAreas& TFormMainCommands::Areas() {
    if (!fAreas)
        fAreas = std::make_unique<TFormMainAreas>(fOwner);
    return *fAreas;
}

// The terminal belongs to the map frame and is looked up at each call instead of being cached. The
// result can be null, so each caller tests it before printing.
TFrameFloat_Terminal* TFormMainCommands::Terminal() {
    return fOwner.FrameMap() ? fOwner.FrameMap()->GetTerminal() : nullptr;
}

// Inform, Warn and Error differ only in the message type. They do not escape their text, because
// the fixed messages may contain a link. Text that comes from the user has to be escaped first and
// passed to Notify directly, as CmdKey does.
void TFormMainCommands::Inform(const QString& aDutch) {
    fOwner.Notify(TMsgDlgType::mtInformation, InlineText(aDutch));
}

void TFormMainCommands::Warn(const QString& aDutch) {
    fOwner.Notify(TMsgDlgType::mtWarning, InlineText(aDutch));
}

void TFormMainCommands::Error(const QString& aDutch) {
    fOwner.Notify(TMsgDlgType::mtError, InlineText(aDutch));
}

// The settings root is handed over before the dialog is shown, so it is available when the dialog
// opens. The null argument means that no result is handled here; ShowInfo works the same way.
void TFormMainCommands::ShowHelp() {
    TDlgInfoCommands* dialog = new TDlgInfoCommands(&fOwner);
    dialog->SetSettings(fOwner.SettingsRoot());
    dialog->ShowAsync(nullptr);
}

void TFormMainCommands::ShowInfo() {
    TDlgInfo* dialog = new TDlgInfo(&fOwner);
    dialog->SetSettings(fOwner.SettingsRoot());
    dialog->ShowAsync(nullptr);
}

// Dispatches one command. aArgument and aValue arrive as typed; each Cmd method gets the
// upper-cased argument, except CmdKey, which needs the original. Values are passed on unchanged,
// and a method that compares them with fixed words upper-cases them itself.
void TFormMainCommands::ExecCommand(TCommand aCmd, const QString& aArgument, const QString& aValue) {
    // The sub-command constants are compared with ==, so this conversion is what makes "/map
    // refresh" and "/MAP REFRESH" equal.
    const QString arg = UpperCaseAZ(aArgument);
    using enum TCommand;
    // Handled ahead of the switch. Without a route sync controller the word is accepted and
    // nothing happens.
    if (aCmd == cmdSync) {
        if (TRouteSyncController* sync = fOwner.RouteSync())
            sync->ExecSyncCommand(arg);
        return;
    }
    // The update and the resets are the update orchestration's.
    if ((aCmd == cmdUpdate || aCmd == cmdReset) && fOwner.Updates()) {
        // The test on Updates() just before this call is what allows CmdUpdateReset to use that
        // pointer without testing it again.
        CmdUpdateReset(aCmd, arg, aValue);
        return;
    }
    switch (aCmd) {
    case cmdHelp:
        ShowHelp();
        return;
    case cmdLog:
        CmdLog(arg);
        return;
    case cmdMap:
        CmdMap(arg, aValue);
        return;
    case cmdGPS:
        CmdGPS(arg, aValue);
        return;
    case cmdExpert:
        CmdExpert(arg);
        return;
    case cmdQuit:
        // The flag has to be set before close(), since closing is what ends the session in which
        // it is read. Any other argument simply quits.
        if (arg == subQuitShowLog)
            paramShowLogOnExit = true;
        fOwner.close();
        return;
    case cmdEncode:
    case cmdDecode:
        // Passes aArgument instead of arg: upper-casing would change the text to be converted.
        CmdKey(aCmd, aArgument);
        return;
    case cmdEnable:
        CmdEnable(arg);
        return;
    case cmdLayers:
        CmdLayers(arg);
        return;
    case cmdFormat:
        CmdFormat(arg);
        return;
    case cmdNotify:
        // The text comes from the user and the notification shows markup, so "<b>" has to go out
        // as literal characters.
        fOwner.NotifyCmd(arg.toHtmlEscaped());
        return;
    case cmdNMEA:
        CmdNMEA(arg, aValue);
        return;
    case cmdInfo:
        ShowInfo();
        return;
    case cmdAIS:
        // The monitor stands apart from the map frame, so it is handled before the map is looked
        // up. Without an engine the viewer is still opened, with a null subscription manager.
        if (arg == subAISMonitor) {
            TFormAISLogViewer::ShowViewer(&fOwner, fOwner.Engine() ? fOwner.Engine()->RWOSubscriptionManager()
                                                                   : nullptr);
            return;
        }
        if (TFrameMap* map = fOwner.FrameMap()) {
            if (arg == subAISList)
                map->AIS().AIS_ShowTargetsList();
            else if (arg == subAISClear)
                map->AIS().AIS_ClearTargets();
            else if (arg == subAISClearCache)
                map->AIS().AIS_ClearCache();
        }
        // Needs the ship object and not the map, hence its place outside the map block. A value
        // other than ON or OFF leaves the setting as it is.
        if (arg == subAISVDO && RWOShip) {
            const QString value = UpperCaseAZ(aValue);
            if (value == valON)
                RWOShip->SetUseVDO(true);
            else if (value == valOFF)
                RWOShip->SetUseVDO(false);
        }
        return;
    case cmdFaultdesk:
        CmdFaultdesk();
        return;
    case cmdLang:
        CmdLang(arg);
        return;
    case cmdInstruments:
        CmdInstruments(arg);
        return;
    case cmdShip:
        CmdShip(arg, aValue);
        return;
    case cmdNetwork:
        CmdNetwork(arg);
        return;
    case cmdGraphics:
        CmdGraphics();
        return;
    case cmdGoto:
        CmdGoto(arg);
        return;
    case cmdSnip:
        if (fOwner.SideBar())
            fOwner.SideBar()->Snip();
        return;
    case cmdSession:
        if (fOwner.SideBar())
            fOwner.SideBar()->ShowSession();
        return;
    case cmdTrash:
        ShowMainTrash(fOwner);
        return;
    case cmdInspect:
        ShowMainInspector(fOwner, nullptr);
        return;
    case cmdTrack:
        if (arg == subTrackClean)
            StartMainCleanTracks(fOwner);
        return;
    // Accepted words whose targets come with later parts of the program, and the three words
    // that never do anything: no warning, no effect.
    case cmdUpdate:
    // Update and reset arrive here only when Updates() is null; otherwise the branch before the
    // switch has already taken them.
    case cmdReset:
    case cmdTeam:
    case cmdHide:
    case cmdTest:
        return;
    case cmdAreas:
        Areas().Exec(arg, aValue);
        return;
    case cmdShow:
        // These two words are literals instead of sub-command constants and must be in capitals to
        // match arg. For the tips, the dynamic_cast yields null when the object is not a
        // TNewsItems, so ShowTips can receive a null pointer.
        if (arg == QStringLiteral("IMAGELISTS"))
            ShowImageListViewer(fOwner);
        else if (arg == QStringLiteral("TIPS") && fOwner.SideBar() && Settings && Settings->AppSettings())
            fOwner.SideBar()->ShowTips(dynamic_cast<TNewsItems*>(Settings->AppSettings()->Tips()));
        return;
    case cmdDiag:
        Diagnostics().ExecDiag(arg, aValue);
        return;
    // The route sync's word was handled before the switch.
    case cmdSync:
        return;
    case cmdNautiloft:
        CmdNautiloft(arg, aValue);
        return;
    case cmdUnKnown:
        // The one case that leaves the switch without returning, so it reaches the warning below.
        // The switch has no default, so a command value without a case of its own ends up at the
        // same warning.
        break;
    }
    Warn(cUnknownCommand);
}

// Looks the argument up in a fixed table and opens the settings page of the matching type. To add
// a page, add a row; its word must be in capitals, because aArg has already been upper-cased.
void TFormMainCommands::CmdGoto(const QString& aArg) {
    struct TGotoPage {
        const char16_t* Argument;
        TSettingsType Type;
    };
    static const TGotoPage pages[] = {
        {u"NEWS", TSettingsType::stNews},
        {u"ABOUT", TSettingsType::stAbout},
        {u"SETTINGS-GENERAL", TSettingsType::stGeneralSettings},
        {u"SETTINGS-MAP", TSettingsType::stMapSettings},
        {u"SETTINGS-CONNECTIONS", TSettingsType::stNMEASourceManager},
        {u"SETTINGS-ROUTE", TSettingsType::stRouteSettings},
        {u"SETTINGS-TRACK", TSettingsType::stTrackSettings},
        {u"SETTINGS-SHIP", TSettingsType::stMyShipSettings},
        {u"SETTINGS-ACCOUNT", TSettingsType::stAccountSettings},
    };
    TFormMainSideBar* sideBar = fOwner.SideBar();
    for (const TGotoPage& page : pages)
        if (aArg == QStringView(page.Argument)) {
            // A known page without a side bar ends silently. The return sits outside this test so
            // that a correct word never gets the unknown-command warning.
            if (sideBar)
                sideBar->ShowSettingsDetails(page.Type, sideBar->SettingsObjectOf(page.Type));
            return;
        }
    Warn(QStringLiteral("Onbekend commando. Klik <A href=\"/?\">\"hier\"</A> voor een overzicht."));
}

// Shows or changes the logging switches, which are globals and take effect at once. An argument
// that matches no branch is ignored without a message; an empty one opens the log window.
void TFormMainCommands::CmdLog(const QString& aArg) {
    if (aArg == subLogSettings) {
        if (TFrameFloat_Terminal* t = Terminal()) {
            t->PrintHdr(sCmdLog).Print(QStringLiteral("Settings:"));
            t->Print(QStringLiteral("LogUsage     = ") + TrueFalse(gLogUsage));
            t->Print(QStringLiteral("LogJSON      = ") + TrueFalse(gLogJSON));
            t->Print(QStringLiteral("LogGPS       = ") + TrueFalse(gLogGPS));
            t->Print(QStringLiteral("LogDetailed  = ") + TrueFalse(gLogDetailed));
            t->Print(QStringLiteral("To browser   = ") + TrueFalse(paramLogToBrowser));
            t->Print(QStringLiteral("Show on exit = ") + TrueFalse(paramShowLogOnExit));
            t->PrintCRLF();
        }
    } else if (aArg == subLogDetailed) {
        // Detailed logging switches on the other three kinds too, then tells the engine, and
        // finally opens the log window. There is no opposite branch here: the OFF words for usage,
        // JSON and GPS each reset just their own flag.
        gLogUsage = true;
        gLogJSON = true;
        gLogGPS = true;
        gLogDetailed = true;
        if (TNMEAEngine* engine = fOwner.Engine()) {
            engine->SetLogDetailed(true);
            // The %d is passed on unfilled: it is part of the mask given to the engine, not a
            // value known at this point.
            engine->SetCOMPort_LogfileMask(gLogDir + QStringLiteral("Log_COM_%d.txt"));
        }
        TFormLogInfo::ShowFor(&fOwner);
    } else if (aArg == subLogBrowser) {
        // The flag guards the call, so repeating the command does not enable the browser output a
        // second time.
        if (!paramLogToBrowser) {
            paramLogToBrowser = true;
            EnableLogToBrowser(true);
        }
    } else if (aArg == subLogOnExit) {
        paramShowLogOnExit = true;
    } else if (aArg == subLogUsageON || aArg == subLogUsageOFF) {
        // The condition has already limited aArg to two words, so comparing it with the ON word
        // yields the new state: the ON word gives true, the OFF word false. The next two branches
        // use the same form.
        gLogUsage = aArg == subLogUsageON;
    } else if (aArg == subLogJSONON || aArg == subLogJSONOFF) {
        gLogJSON = aArg == subLogJSONON;
    } else if (aArg == subLogGPSON || aArg == subLogGPSOFF) {
        gLogGPS = aArg == subLogGPSON;
    } else if (aArg.startsWith(u'"')) {
        // An argument that opens with a quote is free text for the log. The quote itself stays in
        // the logged line.
        Log(aArg, TLogLevel::llInfo);
    } else if (aArg.isEmpty()) {
        TFormLogInfo::ShowFor(&fOwner);
    }
}

// Handles the map words, all of which need the map frame, and leaves words it does not know to the
// diagnostics. Switches accept exactly ON or OFF; with another value they do nothing and give no
// message.
void TFormMainCommands::CmdMap(const QString& aArg, const QString& aValue) {
    TFrameMap* map = fOwner.FrameMap();
    if (!map)
        return;
    const QString value = UpperCaseAZ(aValue);
    if (aArg == subMapBounds) {
        if (value == valON || value == valOFF)
            map->ShowMapBounds(value == valON);
    } else if (aArg == subMapRefresh) {
        map->MapRefresh(QStringLiteral("TFormMain - /MAP REFRESH command"), false);
    } else if (aArg == subMapForceRefresh) {
        map->MapRefresh(QStringLiteral("TFormMain - /MAP FORCEREFRESH command"), true);
    } else if (aArg == subMapTilesShowInfo) {
        if (value == valON) {
            gTilesShowInfo = true;
            gAreaTilesShowInfo = true;
            map->MapRefresh(QStringLiteral("TFormMain - /MAP TILESSHOWINFO ON command"), true);
        } else if (value == valOFF) {
            gTilesShowInfo = false;
            gAreaTilesShowInfo = false;
            // Switching the tile information off also empties the cache, before the forced refresh
            // rather than after it, so that the refresh does not start from what was cached while
            // the information was on. Switching it on needs just the refresh.
            map->ClearCache();
            map->MapRefresh(QStringLiteral("TFormMain - /MAP TILESSHOWINFO OFF command"), true);
        }
    } else if (aArg == subMapOffline) {
        if (value == valON || value == valOFF)
            fOwner.SetOfflineWorking(value == valON, true,
                                     QStringLiteral("TFormMain - /MAP OFFLINE %1 command").arg(value));
    } else if (aArg == subMapClearCache) {
        Inform(QStringLiteral("Dit kan nog enige tijd duren..."));
        // A failed clearing is said, not swallowed: the user would otherwise wait for a
        // "done" that never comes.
        bool cleared = false;
        // An exception leaves cleared at false, so a throw and a false result both end in the same
        // error message; the details of the exception go to the log alone.
        try {
            cleared = map->ClearCache();
        } catch (const std::exception& e) {
            LogError(QStringLiteral("TFormMain.ExecCommand /MAP CLEARCACHE: ") + QString::fromUtf8(e.what()));
        }
        if (cleared)
            Inform(QStringLiteral("Cache geschoond!"));
        else
            Error(QStringLiteral("De cache kon niet worden geschoond."));
    } else if (aArg == subMapCenter) {
        const double lat = map->Map->Latitude(), lng = map->Map->Longitude();
        const TGeneralSettings* general =
            fOwner.SettingsRoot() ? fOwner.SettingsRoot()->GeneralSettings() : nullptr;
        // The notification needs the user's position formats and language, so it is skipped
        // without general settings. The clipboard copy after it is made either way.
        if (general)
            fOwner.Notify(TMsgDlgType::mtInformation,
                          PositionAsString(lat, lng, general->FormatLatitude(), general->FormatLongitude(),
                                           general->Language()));
        // The copy uses fixed decimal degrees with six decimals, for example "MapCenter =
        // (52.100000, 4.300000)", independent of the display format chosen by the user.
        CopyToClipboard(Format(QStringLiteral("MapCenter = (%.6f, %.6f)"), {lat, lng}));
    } else if (aArg == subMapStart) {
        map->MapActivate();
    } else if (aArg == subMapStop) {
        map->MapDeactivate();
    } else if (aArg == subMapOSM) {
        if (value == valON || value == valOFF)
            map->ShowOpenSeamap(value == valON);
    } else if (aArg == subMapOpenStreetMap) {
        map->ShowOpenStreetMap();
    } else if (aArg == subMapZevro) {
        map->ShowZevro();
    } else if (aArg == subMapRotate) {
        // The word DIAL is tested first; anything else must parse as a number. "/MAP ROTATE 45"
        // rotates with angle 45, while a missing value fails in ParseAngle and gives the error
        // message.
        double angle = 0;
        if (value == valDIAL)
            map->ShowRotateMapDial();
        else if (ParseAngle(aValue, angle))
            map->MapRotate(angle, false);
        else
            Error(cInvalidRotation);
    } else {
        // The words not recognised above go on to the diagnostics together with the value as
        // typed, so a new map word must be tested before this branch.
        Diagnostics().ExecMap(aArg, aValue);
    }
}

// Handles the course and speed calculation, the timeout check and the plotting of fixes. The first
// two conditions include the engine, so without one these words fall through to the same warning
// as an unknown parameter.
void TFormMainCommands::CmdGPS(const QString& aArg, const QString& aValue) {
    const QString value = UpperCaseAZ(aValue);
    TNMEAEngine* engine = fOwner.Engine();
    if (aArg == subGPSCalc && engine) {
        TCoGSoGCalculationMode mode;
        // Three values map to three modes: AUTO lets the engine choose, ON forces calculated
        // values and OFF takes received values only. Any other value returns before the
        // instruments are cleared, so a typing error changes nothing.
        if (value == valAUTO)
            mode = TCoGSoGCalculationMode::csmAuto;
        else if (value == valON)
            mode = TCoGSoGCalculationMode::csmForceCalculated;
        else if (value == valOFF)
            mode = TCoGSoGCalculationMode::csmReceivedOnly;
        else
            return;
        // Cleared before the mode changes, so that figures obtained under the old mode do not stay
        // on display under the new one.
        fOwner.ClearInstruments(AllInstruments);
        engine->SetCoGSoGCalculationMode(mode);
    } else if (aArg == subGPSTimeout && engine) {
        if ((value == valON || value == valOFF) && engine->Queue())
            engine->Queue()->SetEnableTimeoutCheck(value == valON);
    } else if (aArg == subGPSPlot) {
        if ((value == valON || value == valOFF) && fOwner.FrameMap())
            fOwner.FrameMap()->SetPlotFixes(value == valON);
    } else {
        Warn(cParameterNotFound);
    }
}

// Changes only the flag in memory that CmdKey tests. With any argument other than ON or OFF, an
// empty one included, it reports the current state and leaves it alone.
void TFormMainCommands::CmdExpert(const QString& aArg) {
    if (aArg == valON) {
        paramExpertModus = true;
        Inform(QStringLiteral("Expertmode aangezet."));
    } else if (aArg == valOFF) {
        paramExpertModus = false;
        Inform(QStringLiteral("Expertmode uitgezet."));
    } else if (paramExpertModus) {
        Inform(QStringLiteral("Expertmode staat aan. Gebruik \"/EXPERT [ON|OFF]\"."));
    } else {
        Inform(QStringLiteral("Expertmode staat uit. Gebruik \"/EXPERT [ON|OFF]\"."));
    }
}

// Serves both directions with one body; aCmd decides which. Outside expert mode the command ends
// without a message.
void TFormMainCommands::CmdKey(TCommand aCmd, const QString& aArgument) {
    if (!paramExpertModus)
        return;
    const bool encode = aCmd == TCommand::cmdEncode;
    if (aArgument.isEmpty()) {
        // The bar shows markup: "<string>" would vanish as an unknown tag.
        const QString usage = encode
                                  ? QStringLiteral("Parameters niet gevonden. Gebruik \"/ENCODE <string>\".")
                                  : QStringLiteral("Parameters niet gevonden. Gebruik \"/DECODE <string>\".");
        fOwner.Notify(TMsgDlgType::mtWarning, InlineText(usage).toHtmlEscaped());
        return;
    }
    // Keys are case-sensitive: the key is scrambled as typed, or it would never decode to
    // itself. The result goes out as text, never as markup.
    const QByteArray bytes = aArgument.toLocal8Bit();
    // The text is converted to local 8-bit bytes before the call and back from them after it. Both
    // conversions must use the same encoding, or a key would not survive a round trip.
    const QByteArray result = encode ? Code(bytes) : DeCode(bytes);
    fOwner.Notify(TMsgDlgType::mtInformation, QString::fromLocal8Bit(result).toHtmlEscaped());
}

// Lifts a switch that disables a feature, for this run of the program. The flags are worded
// negatively, so false means that the feature is active. Unknown arguments are ignored.
void TFormMainCommands::CmdEnable(const QString& aArg) {
    if (aArg == subEnableAutoUpdate) {
        if (paramDisableAutoUpdate) {
            paramDisableAutoUpdate = false;
            Inform(QStringLiteral("Automatisch bijwerken geactiveerd."));
        } else {
            Inform(QStringLiteral("Automatisch bijwerken was al actief."));
        }
    } else if (aArg == subEnableAutoSave) {
        if (paramDisableAutosave) {
            paramDisableAutosave = false;
            Inform(QStringLiteral("Automatisch bewaren geactiveerd."));
        } else {
            Inform(QStringLiteral("Automatisch bewaren was al actief."));
        }
    }
}

// Reloads the data layers or changes which of them are listed. The settings root and the map frame
// may both be missing, so each branch tests what it uses.
void TFormMainCommands::CmdLayers(const QString& aArg) {
    TLayers* layers = fOwner.SettingsRoot() ? fOwner.SettingsRoot()->Layers() : nullptr;
    if (aArg == subLayersLoad) {
        TFrameMap* map = fOwner.FrameMap();
        // A running update is checked first and blocks the reload. UpdateMsg gets the first chance
        // to tell the user; the general notification follows only when it returns false, so that
        // the user does not get two messages.
        if (fOwner.Updates() && fOwner.Updates()->RunBusy()) {
            if (!TFrameInitialize::UpdateMsg())
                TDlgNotify::NotifyUser(
                    InlineText(QStringLiteral("De app is bezig met een update die niet kan "
                                              "worden onderbroken. Een moment geduld graag.")),
                    TLogLevel::llWarning);
        } else if (gLayerLoadStatus != TLayerLoadStatus::llsNone ||
                   (map && map->DataLayers().LayersLoading())) {
            TDlgNotify::NotifyUser(
                InlineText(QStringLiteral("De kaartgegevens worden al geladen. Een moment geduld graag.")),
                TLogLevel::llWarning);
        } else {
            // Reached only when no update is running, the global load status is idle and the map
            // frame, if there is one, reports no loading. Both loading indications are needed,
            // because either can be set without the other.
            fOwner.ReloadDataLayers();
        }
    } else if (aArg == subLayersShowAll || aArg == subLayersShowDefault) {
        if (layers)
            layers->SetAllListable(aArg == subLayersShowAll);
    } else if (aArg == subLayersAssignMarkerImages) {
        if (fOwner.FrameMap())
            fOwner.FrameMap()->DataLayers().AssignMarkerImages();
    }
}

// Sets the member fFormatDouble and nothing else; an unknown argument keeps the current setting.
void TFormMainCommands::CmdFormat(const QString& aArg) {
    if (aArg == subFormatOff)
        fFormatDouble = false;
    else if (aArg == subFormatDouble)
        fFormatDouble = true;
}

// Without an argument it prints its own help in the terminal; otherwise it opens a monitor window
// or shows or changes the filter. An unknown argument has no effect.
void TFormMainCommands::CmdNMEA(const QString& aArg, const QString& aValue) {
    TFrameFloat_Terminal* t = nullptr;
    if (aArg.isEmpty()) {
        if (!(t = Terminal()))
            return;
        t->PrintCRLF().PrintHdr(sCmdNMEA);
        t->Print(
            QStringLiteral("SOURCE [ID] - Show NMEA as received by all sources or a specific source by ID"));
        t->Print(QStringLiteral("QUEUE       - Show the NMEA as received by the main queue"));
        t->Print(QStringLiteral("PARSER      - Show the NMEA as received by the NMEA-parser"));
        t->Print(QStringLiteral("FILTER      - Show the current NMEA-filter settings"));
        t->Print(
            QStringLiteral("SETFILTER B|W [RMC,GGA,...] - Set the filter to Blacklisting or Whitelisting. "
                           "Optionally provide comma separated list of NMEA sentence identifiers."));
        t->PrintCRLF();
    } else if (aArg == subNMEASource) {
        if (TFormMainMonitors* monitors = fOwner.Monitors()) {
            bool number = false;
            const int id = aValue.trimmed().toInt(&number);
            // No value opens the monitor for all sources, and "3" opens the one for the source
            // with ID 3. A value that is not a whole number, such as "abc", does nothing. The
            // result of ByID goes on untested.
            if (aValue.trimmed().isEmpty())
                monitors->ShowMonitor_Sources();
            else if (number && fOwner.Engine() && fOwner.Engine()->Sources())
                monitors->ShowMonitor_Source(fOwner.Engine()->Sources()->ByID(id));
        }
    } else if (aArg == subNMEAQueue) {
        if (TFormMainMonitors* monitors = fOwner.Monitors())
            monitors->ShowMonitor_Queue();
    } else if (aArg == subNMEAParser) {
        if (TFormMainMonitors* monitors = fOwner.Monitors())
            monitors->ShowMonitor_Parser();
    } else if (aArg == subNMEAFilter) {
        PrintFilter(subNMEAFilter);
    } else if (aArg == subNMEASetFilter) {
        SetFilter(aValue);
    }
}

// Prints the filter as the engine holds it now. aSub appears only in the header, which lets
// SetFilter reuse this method to confirm a change under its own name.
void TFormMainCommands::PrintFilter(const QString& aSub) {
    TNMEAEngine* engine = fOwner.Engine();
    TFrameFloat_Terminal* t = Terminal();
    if (!engine || !t)
        return;
    t->PrintCRLF().PrintHdr(Format(QStringLiteral("%s %s"), {sCmdNMEA, aSub}));
    t->Print(QStringLiteral("Mode  : ") + TFilterModeHelper::ToString(engine->Filter()->GetFilterMode()));
    t->Print(QStringLiteral("Filter: ") + engine->Filter()->SentencesAsString());
    t->PrintCRLF();
}

// Parses a mode letter and an optional list, and touches the engine's filter only after everything
// has been accepted. For "b RMC, GGA" the mode is a blacklist and the list holds the two trimmed
// names.
void TFormMainCommands::SetFilter(const QString& aValue) {
    TNMEAEngine* engine = fOwner.Engine();
    TFrameFloat_Terminal* t = Terminal();
    if (!engine || !t)
        return;
    const QString value = aValue.trimmed();
    if (value.isEmpty()) {
        t->Print(QStringLiteral("Usage: /NMEA SETFILTER B|W [RMC,GGA,...]")).PrintCRLF();
        return;
    }
    // The first space separates the mode from the list. In "W RMC,GGA" it is at index 1, giving
    // "W" and "RMC,GGA"; in "W" alone indexOf returns -1, so the whole value is the mode and the
    // list stays empty.
    const qsizetype space = value.indexOf(u' ');
    const QString modeLetter = UpperCaseAZ(space < 0 ? value : value.left(space));
    const QString list = space < 0 ? QString() : value.mid(space + 1).trimmed();

    TFilterMode mode;
    if (modeLetter == QStringLiteral("B"))
        mode = TFilterMode::fmBlacklist;
    else if (modeLetter == QStringLiteral("W"))
        mode = TFilterMode::fmWhitelist;
    else {
        t->Print(Format(QStringLiteral("Invalid filtermodus \"%s\". Use B or W."), {modeLetter})).PrintCRLF();
        return;
    }

    std::vector<TSentenceType> types;
    if (!list.isEmpty())
        for (const QString& item : list.split(u',')) {
            const QString name = item.trimmed();
            const TSentenceType type = TSentenceTypeHelper::FromString(name);
            // One bad entry rejects the whole command. "RMC,,GGA" fails on its empty middle item,
            // and since nothing has been written to the filter yet, the message that it was not
            // changed holds true.
            if (name.isEmpty() || type == TSentenceType::stUnknown) {
                t->Print(
                     Format(QStringLiteral("Unknown NMEA-sentencetype \"%s\". Filter not changed."), {name}))
                    .PrintCRLF();
                return;
            }
            types.push_back(type);
        }

    // The readers query the filter on their own threads: they see the old filter or the new
    // one, never a half-changed one.
    std::unique_ptr<TNMEAFilter> clone = engine->Filter()->Clone();
    clone->SetFilterMode(mode);
    // Without a list only the mode changes and the existing sentence types stay. With a list the
    // old types are replaced, not added to.
    if (!list.isEmpty()) {
        clone->Clear();
        for (TSentenceType type : types)
            clone->AddSentence(type);
    }
    // Setting a filter also turns it on, even when it was disabled before.
    clone->SetEnabled(true);
    // The one step that alters the live filter. Everything before it worked on the clone, which is
    // destroyed when this method ends.
    engine->Filter()->Assign(clone.get());
    // Reads the filter back from the engine, so the terminal shows what is in force and not just
    // what was typed.
    PrintFilter(subNMEASetFilter);
}

// The position needs the ship object alone and is handled before the map is required. The
// remaining words act on the map frame; an empty or unknown argument shows the ship information.
void TFormMainCommands::CmdShip(const QString& aArg, const QString& aValue) {
    TFrameMap* map = fOwner.FrameMap();
    if (aArg == subShipPosition) {
        // Without a ship object nothing is copied, and the clipboard keeps its contents.
        if (RWOShip)
            CopyToClipboard(Format(QStringLiteral("Ship position = (%.6f, %.6f)"),
                                   {RWOShip->Latitude(), RWOShip->Longitude()}));
        return;
    }
    if (!map)
        return;
    if (aArg == subShipRotate) {
        // Follows the same rules as the rotation in CmdMap: DIAL in any case opens the dial, a
        // number rotates, and anything else is reported as invalid.
        double angle = 0;
        if (UpperCaseAZ(aValue) == valDIAL)
            map->ShowRotateShipDial();
        else if (ParseAngle(aValue, angle))
            map->Ship_Rotate(angle);
        else
            Error(cInvalidRotation);
    } else if (aArg == subShipHide) {
        map->ShipHide();
    } else if (aArg == subShipShow) {
        map->ShipShow();
    } else {
        map->Ship_Info();
    }
}

// ALL shows every instrument and panel after saving the current state; DEFAULT puts that state
// back. The saved state lives in fTempInstruments and in a property on two of the panels, and both
// are needed to restore the strip.
void TFormMainCommands::CmdInstruments(const QString& aArg) {
    TInstrumentStrip* strip = fOwner.Strip();
    if (!strip)
        return;
    if (aArg == subInstrumentsAll) {
        // Must come before ShowInstruments, which changes the set that is being saved.
        fTempInstruments = fOwner.Instruments();
        fOwner.ShowInstruments(AllInstruments);
        strip->rectInternet->setVisible(true);
        for (QWidget* rect :
             {static_cast<QWidget*>(strip->rectAIS), static_cast<QWidget*>(strip->rectShipCenter)}) {
            // isVisibleTo(strip) tells whether the panel would show if the strip did, so the note
            // is right even while the strip itself is hidden. It has to be taken before
            // setVisible(true).
            rect->setProperty(cTagString, rect->isVisibleTo(strip) ? QStringLiteral("visible")
                                                                   : QStringLiteral("hidden"));
            rect->setVisible(true);
        }
        fOwner.SetButtons();
    } else if (aArg == subInstrumentsDefault && !fTempInstruments.IsEmpty()) {
        // Copied to a local and then cleared, so a second DEFAULT finds an empty set and does
        // nothing until ALL has been used again.
        const TInstruments saved = fTempInstruments;
        fTempInstruments = TInstruments();
        fOwner.ShowInstruments(saved);
        for (QWidget* rect :
             {static_cast<QWidget*>(strip->rectAIS), static_cast<QWidget*>(strip->rectShipCenter)})
            if (rect->property(cTagString).toString() == QStringLiteral("hidden"))
                rect->setVisible(false);
        fOwner.SetButtons();
    }
}

// An empty argument resets the languages; any other text is passed on, in capitals, as the new
// choice. Without the language module neither happens.
void TFormMainCommands::CmdLang(const QString& aArg) {
    if (!DM_Language)
        return;
    if (aArg.isEmpty())
        IterativeLanguages().ResetLanguages();
    else
        IterativeLanguages().SetLanguages(aArg);
}

// The dialog reports back through a callback that captures this, so the work after it runs later,
// while this method has already returned. Only a changed setting leads to a restart.
void TFormMainCommands::CmdGraphics() {
    TDlgGraphics::ExecuteAsync(paramDisableUseDirect2D, &fOwner, [this](bool aChanged) {
        if (!aChanged)
            return;
        // Set before close(), so the code that runs on closing already sees that a restart is
        // wanted.
        gRestartApplication = true;
        fOwner.close();
    });
}

void TFormMainCommands::CmdFaultdesk() {
    // Started by its absolute path beside the program with an empty argument list; the
    // program closes only when Faultdesk really runs, so a missing helper leaves the user
    // with a message and a working program.
    const QString faultdesk = TFormStartupError::FaultdeskFilename();
    if (!StartApp(faultdesk, QStringList())) {
        LogError(QStringLiteral("TFormMain.ExecCommand /FAULTDESK: could not start ") + faultdesk);
        Error(QStringLiteral("De Support Assistant kon niet worden gestart."));
        return;
    }
    fOwner.close();
}

// Only the test word does something. Any other argument, or none, prints how to use the command.
void TFormMainCommands::CmdNetwork(const QString& aArg) {
    if (aArg == subNetworkTest) {
        NetworkTest();
        return;
    }
    if (TFrameFloat_Terminal* t = Terminal()) {
        t->PrintHdr(sCmdNetwork);
        t->Print(Format(QStringLiteral("Use \"%s %s\""), {sCmdNetwork, subNetworkTest})).PrintCRLF();
    }
}

// Prints the known state at once and then starts the test, whose results are printed later by
// PrintNetworkTestResults. Without a terminal or a checker there is nothing to do.
void TFormMainCommands::NetworkTest() {
    TFrameFloat_Terminal* t = Terminal();
    TCheckInternet* checker = CheckInternet;
    if (!t || !checker)
        return;
    t->PrintHdr(Format(QStringLiteral("%s %s"), {sCmdNetwork, subNetworkTest}));
    t->Print(Format(QStringLiteral("Network connected : %s"), {YesNo(checker->WindowsNetworkConnected())}));
    t->Print(Format(QStringLiteral("Desktop internet  : %s (advisory)"),
                    {YesNo(checker->WindowsInternetConnected())}));
    t->Print(Format(QStringLiteral("User offline      : %s"),
                    {YesNo(checker->InternetUseMode() == TInternetUseMode::iumOfflineByUser)}));
    t->Print(Format(QStringLiteral("SkipTest          : %s (ignored by this diagnostic)"),
                    {YesNo(checker->SkipTest())}));
    t->Print(QStringLiteral("DNS values show availability, not the address family actually used."));
    t->Print(QStringLiteral("Testing configured services (2 second probe, then 5 second retry)..."));
    // The answer comes back on the main thread; with the map frame gone it is dropped.
    TFrameMap* map = fOwner.FrameMap();
    // map cannot be null here, because the terminal tested above was obtained through it. The
    // callback asks the frame for its terminal again instead of keeping t, since the answer
    // arrives later.
    const bool started =
        checker->RequestNetworkTestAsync(map, [map](const std::vector<TNetworkTestResult>& aResults) {
            if (TFrameFloat_Terminal* terminal = map->GetTerminal())
                PrintNetworkTestResults(*terminal, aResults);
        });
    // A false result means that this request was not accepted, so the callback will not print
    // results for it and the user is told now.
    if (!started)
        t->Print(QStringLiteral("A network test is already running.")).PrintCRLF();
}

// Prints a block of lines for each service and then a total. For three results of which one is
// unavailable it ends with "Result: 2 of 3 services reachable"; an empty list gives 0 of 0.
void PrintNetworkTestResults(TFrameFloat_Terminal& aTerminal,
                             const std::vector<TNetworkTestResult>& aResults) {
    int reachable = 0;
    for (const TNetworkTestResult& r : aResults) {
        if (r.Available)
            ++reachable;
        const QString address =
            Format(QStringLiteral("%s:%d"), {TInternetServiceHelper::Host(r.Service),
                                             static_cast<int>(TInternetServiceHelper::Port(r.Service))});
        // The fixed widths keep the columns aligned: six characters fit "FAILED" exactly and pad
        // "OK". Longer names or addresses are not cut off but shift the rest of their line.
        aTerminal.Print(
            Format(QStringLiteral("[%-6s] %-24s %-42s %6d ms"),
                   {r.Available ? QStringLiteral("OK") : QStringLiteral("FAILED"),
                    TInternetServiceHelper::ToString(r.Service), address, static_cast<qint64>(r.ElapsedMs)}));
        QString dns = r.DNSLookupSucceeded
                          ? Format(QStringLiteral("IPv4=%s, IPv6=%s"),
                                   {TFormMainCommands::YesNo(r.HasIPv4), TFormMainCommands::YesNo(r.HasIPv6)})
                          : QStringLiteral("lookup failed");
        // Appended in both cases, so a lookup that succeeded can still show an error text after
        // its address families.
        if (!r.DNSErrorText.isEmpty())
            dns += QStringLiteral(": ") + r.DNSErrorText;
        aTerminal.Print(Format(QStringLiteral("         DNS      : %s"), {dns}));
        aTerminal.Print(Format(QStringLiteral("         Probe    : %s"), {r.ProbeURL}));
        // A code of zero or less means that no HTTP answer came in; any positive code is printed
        // as it is, error codes included.
        const QString status =
            r.HTTPStatusCode > 0 ? QString::number(r.HTTPStatusCode) : QStringLiteral("no response");
        aTerminal.Print(Format(QStringLiteral("         HTTP     : %s; attempts=%d"), {status, r.Attempts}));
        // An error text on a service that was reached in the end is left out. A failure without a
        // category is printed as UNKNOWN, so the brackets are never empty.
        if (!r.Available && !r.ErrorText.isEmpty())
            aTerminal.Print(Format(
                QStringLiteral("         Error [%s]: %s"),
                {r.ErrorCategory.isEmpty() ? QStringLiteral("UNKNOWN") : r.ErrorCategory, r.ErrorText}));
    }
    aTerminal.PrintCRLF();
    aTerminal.Print(Format(QStringLiteral("Result: %d of %d services reachable"),
                           {reachable, static_cast<int>(aResults.size())}));
    aTerminal.PrintCRLF();
}

// Called only when Updates() is present, which ExecCommand checks; the pointer is therefore used
// without a test. A reset is passed on and returns early, and everything after that belongs to the
// update command.
void TFormMainCommands::CmdUpdateReset(TCommand aCmd, const QString& aArg, const QString& aValue) {
    TFormMainUpdates* updates = fOwner.Updates();
    if (aCmd == TCommand::cmdReset) {
        // Starts from the trigger stored globally. An empty argument and SILENT replace it; any
        // other argument keeps the stored one.
        TUpdateResetTrigger trigger = gUpdateResetTrigger;
        if (aArg.isEmpty())
            trigger = TUpdateResetTrigger::urtResetCmd;
        else if (aArg == QStringLiteral("SILENT"))
            trigger = TUpdateResetTrigger::urtResetCmdSilent;
        if (fOwner.Reset())
            fOwner.Reset()->RequestReset(trigger);
        return;
    }
    TFrameFloat_Terminal* t = Terminal();
    if (t)
        t->PrintHdr(QStringLiteral("/UPDATE"));
    TDM_UpdateService* service = updates->Service();
    if (aArg == QStringLiteral("MASTERURL")) {
        // Without the service there is no address to read or set, so the command stops after the
        // header.
        if (!service)
            return;
        // The value is used as typed, not upper-cased, because parts of a URL are case-sensitive.
        // The line printed afterwards reads the address back from the service.
        if (!aValue.isEmpty()) {
            service->SetMasterURL(aValue);
            if (t)
                t->Print(Format(QStringLiteral("MasterURL set to = %s"), {service->MasterURL()}))
                    .Print(QString());
        } else {
            if (t)
                t->Print(Format(QStringLiteral("MasterURL = %s"), {service->MasterURL()}))
                    .Print(QStringLiteral("MasterURL copied to clipboard"))
                    .Print(QString());
            // Done outside the terminal test, so the address reaches the clipboard even when there
            // is no terminal to print it.
            CopyToClipboard(service->MasterURL());
        }
        return;
    }
    const TUpdateType type = TUpdateTypeHelper::FromStringIgnoreCase(aArg);
    // utNone is the result for a word that names no type, so it doubles as the sign to print the
    // list of available types instead.
    if (type != TUpdateType::utNone) {
        if (t)
            t->Print(Format(QStringLiteral("Performing update for %s"), {TUpdateTypeHelper::ToString(type)}));
        // Requests an update for a set holding just this one type, marked as started by command.
        updates->RequestUpdate(TUpdateResetTrigger::urtUpdateCmd, TUpdateTypes{type});
        return;
    }
    if (t)
        t->Print(Format(QStringLiteral("Unknown update type: %s"),
                        {TUpdateTypeHelper::ToString(TUpdateType::utNone)}))
            .Print(Format(QStringLiteral("Available types: %s"), {TUpdateTypeHelper::AvailableTypes()}));
}

// Clearing the cache and updating take no value and are handled first. The words after them are
// switches, so the ON or OFF test in between applies to those alone.
void TFormMainCommands::CmdNautiloft(const QString& aArg, const QString& aValue) {
    if (aArg == subNautiloftClearCache) {
        if (fOwner.NautiloftPart() && fOwner.NautiloftPart()->Nautiloft())
            fOwner.NautiloftPart()->Nautiloft()->ClearCache();
        return;
    }
    if (aArg == subNautiloftUpdate) {
        if (!fOwner.Updates())
            return;
        // Set before the update starts, so code that reads the global while it runs sees a command
        // as the cause.
        gUpdateResetTrigger = TUpdateResetTrigger::urtUpdateCmd;
        fOwner.Updates()->PerformUpdate_Nautiloft();
        return;
    }
    const QString value = UpperCaseAZ(aValue);
    if (value != valON && value != valOFF)
        return;
    const bool on = value == valON;
    if (aArg == subNautiloftBounds) {
        // The flag is stored even without a map frame. When there is one, the bounds are also
        // shown or hidden at once.
        paramNautiloftShowBounds = on;
        if (TFrameMap* map = fOwner.FrameMap()) {
            if (on)
                map->MapNautiloft().NLF_ShowCatalogItemBounds();
            else
                map->MapNautiloft().NLF_HideCatalogItemBounds();
        }
    } else if (aArg == subNautiloftPolygon) {
        // Only stores the choice; unlike the bounds, nothing on the map is changed from here.
        paramNautiloftShowPolygons = on;
    }
}
