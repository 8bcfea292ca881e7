/*
 * Turns a typed line into a command and hands it to the main window. The word table and the help
 * table fill a registry, which InitializeCommandEngine creates and FinalizeCommandEngine frees;
 * until it exists no line resolves. DoCommands resolves a line, logs it and calls
 * FormMain->ExecCommand, which does the actual work. Lines from links pass through DoCommandLink
 * first, which lets just two commands by. Whatever is logged goes through CommandLineForLog, so
 * that keys typed after a command do not end up in the log.
 */
#include "uCommandEngine.h"

#include "uFormMain.h"
#include "uLogging.h"

#include <array>
#include <memory>

namespace {

// The position in this array is the numeric value of the command: index 4 holds "/MAP", so the
// command with value 4 has that word. A new command needs its word at the same position as in the
// enum, or every word after it shifts to the wrong command. Index 0 is empty and is not
// registered.
constexpr std::array<const char16_t*, cCommandCount> cCommandWords{
    u"",      u"/?",       u"/UPDATE",      u"/LOG",       u"/MAP",    u"/GPS",    u"/EXPERT",
    u"/QUIT", u"/ENCODE",  u"/DECODE",      u"/INSPECT",   u"/RESET",  u"/TEAM",   u"/ENABLE",
    u"/SHOW", u"/GOTO",    u"/SNIP",        u"/LAYERS",    u"/FORMAT", u"/NOTIFY", u"/NMEA",
    u"/INFO", u"/AIS",     u"/NAUTILOFT",   u"/FAULTDESK", u"/SYNC",   u"/TRASH",  u"/SESSION",
    u"/LANG", u"/HIDE",    u"/INSTRUMENTS", u"/TRACK",     u"/SHIP",   u"/AREAS",  u"/TEST",
    u"/DIAG", u"/NETWORK", u"/GRAPHICS"};

// The texts point to string literals, which live as long as the program, so rows can be copied
// freely.
struct THelpRow {
    TCommand Command;
    const char16_t* Arguments; // empty for the word alone
    const char16_t* Description;
};

struct THelpCategory {
    const char16_t* Category;
    std::vector<THelpRow> Rows;
};

// Compared with the category text to decide the visibility. It must equal the heading in the table
// letter for letter; if they differ, the expert rows are registered as normal ones.
const QString cExpertCategory = QStringLiteral("Expert commando's");

// The help table in the order the help dialog lists it. The rows under the expert heading are
// listed only in expert mode.
const std::vector<THelpCategory>& HelpTable() {
    using enum TCommand;
    // Built once, at the first call. A command may have several rows, also under different
    // headings: cmdMap has normal rows under "Kaart" and expert rows such as ROTATE at the end.
    // The arguments are text for the reader; ON|OFF or <ID> is not parsed here, so a change in
    // what ExecCommand accepts has to be made in this table by hand.
    static const std::vector<THelpCategory> table{
        {u"Algemeen",
         {{cmdHelp, u"", u"Toont deze help pagina"},
          {cmdSnip, u"", u"Maakt een foto van de kaart en plaatst die op het clipboard (Ctrl+Alt+S)"},
          {cmdFaultdesk, u"", u"Start de Support Assistant"},
          {cmdInfo, u"", u"Toon de informatie over de applicatie"},
          {cmdTrash, u"", u"Open de prullenbak"},
          {cmdGraphics, u"", u"Stel de grafische weergave in"},
          {cmdReset, u"", u"Pas de fabrieksinstellingen toe"},
          {cmdQuit, u"", u"Sluit de applicatie"},
          {cmdQuit, u"SHOWLOG", u"Toon de log na het sluiten van de applicatie"}}},
        {u"Update",
         {{cmdUpdate, u"", u"Controleer voor updates en haal deze op"},
          {cmdUpdate, u"MASTERURL", u"Toon de MasterURL en plaats die op het clipboard"},
          {cmdUpdate, u"MASTERURL <URL>", u"Stel de MasterURL in naar aURL"}}},
        {u"Log",
         {{cmdLog, u"", u"Toon de log"},
          {cmdLog, u"SETTINGS", u"Toon de log instellingen"},
          {cmdLog, u"DETAILED", u"Zet gedetailleerd loggen aan en toon de log"},
          {cmdLog, u"ONEXIT", u"Toon de log na het sluiten van de applicatie"},
          {cmdLog, u"BROWSER", u"Toon de log ook in de browser"},
          {cmdLog, u"USAGEON|USAGEOFF", u"Loggen van gebruikers handelingen aan of uit zetten"},
          {cmdLog, u"JSONON|JSONOFF", u"Loggen van JSON responses van API services"},
          {cmdLog, u"GPSON|GPSOFF", u"Loggen van GPS gegevens aan of uit zetten"}}},
        {u"Kaart",
         {{cmdMap, u"", u"Kaart instellingen"},
          {cmdMap, u"INFO", u"Toon informatie over de kaart"},
          {cmdMap, u"BOUNDS ON|OFF", u"Toon de werk-grenzen van de kaart"},
          {cmdMap, u"STOP", u"Stop het bijwerken van de kaart"},
          {cmdMap, u"START", u"Start het bijwerken van de kaart"},
          {cmdMap, u"CENTER", u"Toon het midden van de kaart en plaats het op het clipboard"},
          {cmdMap, u"CLEARCACHE", u"Leeg de tile-cache van de kaart"},
          {cmdMap, u"OSM ON|OFF", u"Toon of verberg de OpenSeaMap laag"},
          {cmdMap, u"OPENSTREETMAP", u"Toon de OpenStreetMap kaart"},
          {cmdMap, u"ZEVRO", u"Toon tijdelijk de Quillmeres kaart"},
          {cmdMap, u"SAVE", u"Bewaar de map met bijbehorende lagen"},
          {cmdMap, u"REFRESH", u"Laad de kaart opnieuw"},
          {cmdMap, u"FORCEREFRESH", u"Leeg de in-memory cache en laadt de kaart opnieuw"},
          {cmdMap, u"OFFLINE ON|OFF", u"Tiles ophalen van online service aan- of uitschakelen"}}},
        {u"Gebieden",
         {{cmdAreas, u"", u"Toon de commando's voor offline kaartgebieden"},
          {cmdAreas, u"UPDATE", u"Werk de catalogus van kaartgebieden bij"},
          {cmdAreas, u"LIST", u"Toon de beschikbare kaartgebieden"},
          {cmdAreas, u"DOWNLOAD <ID>", u"Download een kaartgebied"},
          {cmdAreas, u"DELETE <ID>", u"Verwijder een gedownload kaartgebied"}}},
        {u"GPS",
         {{cmdGPS, u"", u"GPS instellingen"},
          {cmdGPS, u"CALC AUTO|ON|OFF", u"Bereken CoG en SoG op basis van de GPS positie aan/uit zetten"},
          {cmdGPS, u"TIMEOUT ON|OFF", u"Timeout controle voor ontvangst NMEA zinnen aan/uit zetten"}}},
        {u"AIS",
         {{cmdAIS, u"", u"AIS instellingen"},
          {cmdAIS, u"VDO ON|OFF", u"Activeer of deactiveer het gebruik van VDO zinnen"},
          {cmdAIS, u"LIST", u"Toon de lijst met AIS targets"},
          {cmdAIS, u"CLEAR", u"Verwijder alle AIS targets"},
          {cmdAIS, u"CLEARCACHE", u"Leeg de cache van AIS targets"}}},
        {u"Layers",
         {{cmdLayers, u"", u"Layer instellingen"},
          {cmdLayers, u"LOAD", u"Laad de marker-layers opnieuw"},
          {cmdLayers, u"SHOWALL", u"Toon alle layers in het gegevens-menu"},
          {cmdLayers, u"SHOWDEFAULT", u"Toon alleen de marker-layers in het gegevens-menu"}}},
        {u"Nautiloft",
         {{cmdNautiloft, u"", u"Nautiloft instellingen"},
          {cmdNautiloft, u"CLEARCACHE", u"Leeg de cache van de Nautiloft productgegevens"}}},
        {u"Route synchronisatie",
         {{cmdSync, u"", u"Synchroniseer de routes en toon de voortgang"},
          {cmdSync, u"SILENT", u"Voer de synchronisatie in de achtergrond uit"},
          {cmdSync, u"NOTIFY", u"Voer de synchronisatie in de achtergrond uit en inform de gebruiker"},
          {cmdSync, u"LOG", u"Synchroniseer en log de details"},
          {cmdSync, u"DELETEREMOTE", u"Verwijder de routes op de server"},
          {cmdSync, u"KEEPKMZ", u"Behoud de geconverteerde KMZ-bestanden"}}},
        {u"Network",
         {{cmdNetwork, u"", u""},
          {cmdNetwork, u"TEST", u"Test de bereikbaarheid van alle internetservices"}}},
        {u"Expert commando's",
         {{cmdExpert, u"ON|OFF", u"Activeer of de-activeer de expert mogelijkheden"},
          {cmdInspect, u"", u"Open de object inspector"},
          {cmdSession, u"", u"Toon de sessie informatie"},
          {cmdEncode, u"<api key>", u"Codeert een API key voor opslag in een .ini file"},
          {cmdDecode, u"<scrambled key>", u"Decodeert een gecodeerde API key"},
          {cmdMap, u"ROTATE <graden|DIAL>", u"Draai de kaart of toon de draaiknop"},
          {cmdMap, u"TILESSHOWINFO ON|OFF", u"Toon de tile-informatie op offline tiles"},
          {cmdMap, u"TILEINDEX <X/Y/Z>", u"Bereken de tile-index op basis van X, Y en Z"},
          {cmdShip, u"POSITION", u"Plaats de positie van het schip op het clipboard"},
          {cmdShip, u"ROTATE <graden|DIAL>", u"Draai het schip of toon de draaiknop"},
          {cmdShip, u"SHOW", u"Toon het schip"},
          {cmdShip, u"HIDE", u"Verberg het schip"},
          {cmdGPS, u"PLOT ON|OFF", u"Teken elke ontvangen positie op de kaart"},
          {cmdNMEA, u"PARSER", u"Toont de zinnen zoals de parser ze ontvangt"},
          {cmdNMEA, u"SOURCE [ID]", u"Toont de zinnen van alle bronnen of van een bron"},
          {cmdNMEA, u"QUEUE", u"Toont de zinnen in de queue en het source-dashboard"},
          {cmdNMEA, u"FILTER", u"Toont de instellingen van het NMEA-filter"},
          {cmdNMEA, u"SETFILTER B|W [RMC,GGA,...]", u"Stel het NMEA-filter in"},
          {cmdTrack, u"CLEAN", u"Schoon de tracks op"},
          {cmdEnable, u"AUTOUPDATE", u"Sta automatische updates toe"},
          {cmdEnable, u"AUTOSAVE", u"Sta automatisch bewaren toe"},
          {cmdLayers, u"ASSIGNMARKERIMAGES", u"Wijs de afbeeldingen van de markers opnieuw toe"},
          {cmdGoto, u"SETTINGS-GENERAL", u"Open de algemene instellingen"},
          {cmdGoto, u"SETTINGS-MAP", u"Open de kaart instellingen"},
          {cmdGoto, u"SETTINGS-CONNECTIONS", u"Open de koppelingen"},
          {cmdGoto, u"SETTINGS-ROUTE", u"Open de route instellingen"},
          {cmdGoto, u"SETTINGS-TRACK", u"Open de track instellingen"},
          {cmdGoto, u"SETTINGS-SHIP", u"Open de instellingen van het schip"},
          {cmdGoto, u"NEWS", u"Open het nieuws"},
          {cmdGoto, u"ABOUT", u"Open de over-pagina"},
          {cmdShow, u"IMAGELISTS", u"Toon de afbeeldingenlijsten"},
          {cmdShow, u"TIPS", u"Toon de tips"},
          {cmdFormat, u"OFF", u"Toon de gegevens geformatteerd"},
          {cmdFormat, u"DOUBLE", u"Toon de gegevens als decimale getallen"},
          {cmdNotify, u"<argument>", u"Toon een test notificatie"},
          {cmdNautiloft, u"BOUNDS ON|OFF", u"Toon de begrenzing van de Nautiloft producten"},
          {cmdNautiloft, u"POLYGON ON|OFF", u"Toon de polygonen van de Nautiloft producten"},
          {cmdNautiloft, u"UPDATE", u"Werk de Nautiloftgegevens bij"},
          {cmdLang, u"[Country ISO-code]", u"Stel de gewenste taal in"},
          {cmdInstruments, u"ALL", u"Toon alle instrumenten"},
          {cmdInstruments, u"DEFAULT", u"Toon de eigen instrumenten weer"},
          {cmdDiag, u"MARKERDRAWING INIT|SHOW", u"Meet de prestaties van markerweergave"},
          {cmdDiag, u"OFF", u"Stop het meten van de prestaties"}}},
    };
    return table;
}

// Null before InitializeCommandEngine and after FinalizeCommandEngine; the functions below that
// use it test for that.
std::unique_ptr<TCommandRegistry> fCommandRegistry;

// Resolves a line without running it and fills aInvocation on the way. A missing registry and an
// unresolved line both give cmdUnKnown, so callers need one test for the two. The cast back is
// valid because commands are registered under their enum value.
TCommand CommandOf(const QString& aLine, TCommandInvocation& aInvocation) {
    if (!fCommandRegistry || !fCommandRegistry->TryResolve(aLine, aInvocation))
        return TCommand::cmdUnKnown;
    return static_cast<TCommand>(aInvocation.CommandID);
}

} // namespace

QString TCommandHelper::ToString(TCommand aCommand) {
    const auto index = static_cast<std::int32_t>(aCommand);
    // The range test keeps a value cast from an arbitrary number from reading outside the word
    // array; such a value gives an empty string.
    if (index < 0 || index >= cCommandCount)
        return QString();
    return QString::fromUtf16(cCommandWords[static_cast<std::size_t>(index)]);
}

// Returns a registry that the caller owns and must free. It is held in a unique_ptr while it is
// filled, so an exception halfway does not leak it.
TCommandRegistry* CreateCommandRegistry() {
    auto registry = std::make_unique<TCommandRegistry>();
    // Starts at 1 to leave out the empty word of index 0. Each word is registered as normal, even
    // one whose help rows are all for experts, such as "/INSPECT". Words without a help row, such
    // as "/TEAM", are registered here as well.
    for (std::int32_t i = 1; i < cCommandCount; ++i)
        registry->RegisterCommand(i, TCommandHelper::ToString(static_cast<TCommand>(i)), QString(), QString(),
                                  TCommandVisibility::cvNormal);

    // Joins word and arguments into the syntax shown: cmdMap with "INFO" gives "/MAP INFO", and
    // with empty arguments just "/MAP", without a trailing space.
    auto addHelp = [&](TCommand aCommand, const QString& aArguments, const QString& aCategory,
                       const QString& aDescription, TCommandVisibility aVisibility) {
        QString syntax = TCommandHelper::ToString(aCommand);
        if (!aArguments.isEmpty())
            syntax += u' ' + aArguments;
        registry->RegisterHelp(static_cast<std::int32_t>(aCommand), syntax, aCategory, aDescription,
                               aVisibility);
    };
    for (const THelpCategory& category : HelpTable()) {
        const QString name = QString::fromUtf16(category.Category);
        // The visibility belongs to the heading and so to each help row under it, not to the
        // command: "/MAP INFO" is normal while "/MAP ROTATE <graden|DIAL>" is expert.
        const TCommandVisibility visibility =
            name == cExpertCategory ? TCommandVisibility::cvExpert : TCommandVisibility::cvNormal;
        for (const THelpRow& row : category.Rows)
            addHelp(row.Command, QString::fromUtf16(row.Arguments), name, QString::fromUtf16(row.Description),
                    visibility);
    }
    // Ownership passes to the caller here; InitializeCommandEngine puts the pointer straight into
    // fCommandRegistry.
    return registry.release();
}

void InitializeCommandEngine() {
    // A second call keeps the existing registry, so pointers handed out by CommandRegistry stay
    // valid.
    if (!fCommandRegistry)
        fCommandRegistry.reset(CreateCommandRegistry());
}

void FinalizeCommandEngine() {
    // The global is cleared before the object goes, so nobody finds a registry being freed.
    std::unique_ptr<TCommandRegistry> registry = std::move(fCommandRegistry);
    fCommandRegistry.reset();
    registry.reset();
}

// The pointer is borrowed: it may be null, and it dangles once FinalizeCommandEngine has run, so
// callers should fetch it again rather than keep it.
const TCommandRegistry* CommandRegistry() {
    return fCommandRegistry.get();
}

// Without a registry the list is empty, so a caller can loop over it without a test.
std::vector<TCommandDefinition> CommandDefinitions() {
    return fCommandRegistry ? fCommandRegistry->GetDefinitions() : std::vector<TCommandDefinition>();
}

// Returns whether the line resolved, not whether the command succeeded. False therefore covers two
// cases: no registry or main window, where nothing happens at all, and an unknown line, which
// still reaches the main window.
bool DoCommands(const QString& aValue) {
    if (!fCommandRegistry || !FormMain)
        return false;
    TCommandInvocation invocation;
    const bool resolved = fCommandRegistry->TryResolve(aValue, invocation);
    // Logged before ExecCommand, so the line is in the log even when the command raises or closes
    // the program.
    Log(QStringLiteral("TFormMain.DoCommands: ") + CommandLineForLog(aValue));
    if (resolved)
        FormMain->ExecCommand(static_cast<TCommand>(invocation.CommandID), invocation.Argument,
                              invocation.Value);
    else
        FormMain->ExecCommand(TCommand::cmdUnKnown, QString(), QString());
    return resolved;
}

// A list of what is permitted, so a command added later is refused in links until it is named
// here. The arguments play no part: "/GOTO NEWS" passes and "/MAP INFO" does not. An unresolved
// line gives cmdUnKnown and is refused too.
bool CommandLinkAllowed(const QString& aLine) {
    TCommandInvocation invocation;
    const TCommand command = CommandOf(aLine, invocation);
    return command == TCommand::cmdHelp || command == TCommand::cmdGoto;
}

// For lines that come from a link instead of the user's typing. A refused line is logged and never
// reaches the main window; an allowed one takes the same path as a typed command.
bool DoCommandLink(const QString& aLine) {
    if (!CommandLinkAllowed(aLine)) {
        LogWarning(QStringLiteral("Command link refused: ") + CommandLineForLog(aLine));
        return false;
    }
    return DoCommands(aLine);
}

// The help rows of these two commands take a plain or a scrambled API key as argument. A new
// command that takes a key or password has to be added here to be masked in the log.
bool CommandLineHoldsSecret(const QString& aLine) {
    TCommandInvocation invocation;
    const TCommand command = CommandOf(aLine, invocation);
    return command == TCommand::cmdEncode || command == TCommand::cmdDecode;
}

// Keeps the command word and replaces all that follows: "/ENCODE abc" is logged as "/ENCODE ***".
// The stars appear even when no argument was given. Other lines are logged as typed, after
// TrimControl.
QString CommandLineForLog(const QString& aLine) {
    if (!CommandLineHoldsSecret(aLine))
        return TrimControl(aLine);
    // Resolved once more because CommandLineHoldsSecret keeps its invocation to itself; having
    // returned true, it has shown that this line resolves.
    TCommandInvocation invocation;
    CommandOf(aLine, invocation);
    return TCommandHelper::ToString(static_cast<TCommand>(invocation.CommandID)) + QStringLiteral(" ***");
}
