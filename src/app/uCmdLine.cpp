/*
 * Reads the command line with two tables that tie each switch text to the global it sets.
 * ReadSwitches goes through the flag table, then the value table, and last applies what debug,
 * expert and first-time use imply. ResetSwitches walks the same tables, so a switch missing from
 * them is neither read nor reset.
 */
#include "uCmdLine.h"

#include "uGlobalParams.h"

#include <atomic>

namespace {

// A flag lives either in a plain bool or, for the ones the log reads from other threads, in an
// atomic; one of the two pointers is set.
struct TFlagSwitch {
    // Refers to the switch text declared in the header rather than copying it.
    const QString& Text;
    bool* Flag;
    std::atomic<bool>* AtomicFlag;
};

// Has follows from the value: it is true only when a non-empty text was read.
struct TValueSwitch {
    const QString& Text;
    QString* Value;
    bool* Has;
};

// In the order in which they are read; the implications of debug and expert follow afterwards.
const TFlagSwitch cFlagSwitches[] = {
    {sDebugging, &paramDebugging, nullptr},
    {sReset, &paramReset, nullptr},
    {sFirstTimeUse, &paramForceFirstTimeUse, nullptr},
    {sUpdate, &paramUpdate, nullptr},
    {sTilesShowInfo, &paramTilesShowInfo, nullptr},
    {sTilesOnlyLocal, &paramTilesOnlyLocal, nullptr},
    {sDebugModus, &paramDebugModus, nullptr},
    {sExpertModus, &paramExpertModus, nullptr},
    {sRemoveSources, &paramRemoveSources, nullptr},
    {sLog, &paramLog, nullptr},
    {sShowLogOnExit, nullptr, &paramShowLogOnExit},
    {sLogDetailed, nullptr, &paramLogDetailed},
    {sLogToBrowser, nullptr, &paramLogToBrowser},
    {sShowLogGPS, &paramShowLogGPS, nullptr},
    {sDisableAutoUpdate, &paramDisableAutoUpdate, nullptr},
    {sDisableLoadLayers, &paramDisableLoadLayers, nullptr},
    {sDisableAutosave, &paramDisableAutosave, nullptr},
    {sDisableInternetCheck, &paramDisableInternetCheck, nullptr},
    {sDisableRouteSync, &paramDisableRouteSync, nullptr},
    {sTestModus, &paramTestModus, nullptr},
    {sRoutingServices, &paramRoutingServices, nullptr},
    {sNautiloftShowBounds, &paramNautiloftShowBounds, nullptr},
    {sNautiloftShowPolygons, &paramNautiloftShowPolygons, nullptr},
    {sDisableUseDirect2D, &paramDisableUseDirect2D, nullptr},
};

const TValueSwitch cValueSwitches[] = {
    {sMasterURL, &paramMasterURL, &paramHasMasterURL},
    {sLanguageISO, &paramLanguageISO, &paramHasLanguageISO},
    {sMap, &paramMap, &paramHasMap},
};

// Relies on each row having one of the two pointers; without Flag, AtomicFlag is used unchecked.
void SetFlag(const TFlagSwitch& aSwitch, bool aValue) {
    if (aSwitch.Flag)
        *aSwitch.Flag = aValue;
    else
        aSwitch.AtomicFlag->store(aValue);
}

// The switch name of an argument: without its leading "-" or "/"; empty for any other argument.
QString SwitchName(const QString& aArgument) {
    // The length test comes first, so an empty argument is never indexed and a lone "-" is no
    // switch. "-map" gives "map"; "--map" gives "-map", which matches nothing.
    if (aArgument.size() < 2 || (aArgument[0] != u'-' && aArgument[0] != u'/'))
        return QString();
    return aArgument.mid(1);
}

} // namespace

bool IsFlagSwitch(const QString& aArgument, const QString& aSwitch) {
    const QString name = SwitchName(aArgument);
    return !name.isEmpty() && name.compare(aSwitch, Qt::CaseInsensitive) == 0;
}

bool IsValueSwitch(const QString& aArgument, const QString& aSwitch) {
    return SwitchName(aArgument) == aSwitch;
}

void ResetSwitches() {
    for (const TFlagSwitch& s : cFlagSwitches)
        SetFlag(s, false);
    for (const TValueSwitch& s : cValueSwitches) {
        s.Value->clear();
        *s.Has = false;
    }
}

void ReadSwitches(const QStringList& aArguments) {
    // With no arguments the implications below are not applied either; all flags stay as they
    // were.
    if (aArguments.isEmpty())
        return;
    // Flags and values are read independently: in "-map -reset" the text "-reset" becomes the map
    // value and also sets the reset flag.
    for (const TFlagSwitch& s : cFlagSwitches)
        for (const QString& argument : aArguments)
            if (IsFlagSwitch(argument, s.Text)) {
                SetFlag(s, true);
                break;
            }
    // There is no break here, so later occurrences overwrite earlier ones: "-map A -map B" leaves
    // B, and "-map A -map" leaves an empty value with Has false.
    for (const TValueSwitch& s : cValueSwitches)
        for (qsizetype i = 0; i < aArguments.size(); ++i)
            if (IsValueSwitch(aArguments[i], s.Text)) {
                *s.Value = i + 1 < aArguments.size() ? aArguments[i + 1] : QString();
                *s.Has = !s.Value->isEmpty();
            }
    // Runs after all arguments are read, so the position of the debug switch does not matter. It
    // only turns flags on and leaves those given by name alone.
    if (paramDebugModus) {
        paramShowLogOnExit = true;
        paramLogDetailed = true;
        paramDisableAutoUpdate = true;
        paramDisableLoadLayers = true;
        paramDisableAutosave = true;
        paramDisableInternetCheck = true;
        paramDisableRouteSync = true;
    }
    if (paramExpertModus) {
        paramRoutingServices = true;
        paramNautiloftShowBounds = true;
    }
    // A first-time run is never a test run of the layer loading.
    if (paramForceFirstTimeUse)
        paramTestModus = false;
}
