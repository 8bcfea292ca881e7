/*
 * Feeds argument lists to the switch reader and checks the global switch variables, the startup
 * trigger chosen from them and the text that lists the active switches. Each test walks a table
 * whose rows carry a reason, the arguments and the expected outcome. The switches are globals, so
 * a row first resets them and then reads its own arguments; without the reset a switch from an
 * earlier row would still count.
 */
#include "uCmdLine.h"
#include "uCmdLine_Helpers.h"
#include "uGlobal.h"
#include "uGlobalParams.h"

#include <gtest/gtest.h>

namespace {

QStringList Args(std::initializer_list<const char*> aArgs) {
    QStringList list;
    for (const char* a : aArgs)
        list << QString::fromUtf8(a);
    return list;
}

// Resetting on both sides keeps switches set elsewhere out of these tests and theirs out of later
// ones.
class TCmdLineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSwitches(); }
    void TearDown() override { ResetSwitches(); }
};

} // namespace

TEST_F(TCmdLineTest, FlagAndValueSwitches) {
    // Holds is a function and not a stored bool because the globals have their final value only
    // after ReadSwitches has run for that row.
    struct TCase {
        const char* Why;
        QStringList Arguments;
        std::function<bool()> Holds;
    };
    const TCase cases[] = {
        {"a flag switch is found with either switch character and in any case", Args({"/RESET"}),
         [] { return paramReset; }},
        {"a flag needs its switch character", Args({"reset"}), [] { return !paramReset; }},
        {"a flag is the whole argument, not a prefix", Args({"-resetall"}), [] { return !paramReset; }},
        {"a value switch takes the next argument", Args({"-map", "Waddenzee"}),
         [] { return paramHasMap && paramMap == "Waddenzee"; }},
        {"value switches compare with regard to case", Args({"-MASTERURL", "http://127.0.0.1/"}),
         [] { return !paramHasMasterURL && paramMasterURL.isEmpty(); }},
        {"a folder called maps is not the map switch", Args({"/home/me/maps/route.rte", "Waddenzee"}),
         [] { return !paramHasMap && paramMap.isEmpty(); }},
        {"the last value switch wins", Args({"-language", "de", "-language", "fr"}),
         [] { return paramHasLanguageISO && paramLanguageISO == "fr"; }},
        {"a value switch as the last argument leaves no value", Args({"-map", "Waddenzee", "-map"}),
         [] { return !paramHasMap && paramMap.isEmpty(); }},
        {"debug implies seven others", Args({"-debug"}),
         [] {
             // Debug itself plus the seven switches it implies; logging to the browser is checked
             // to stay off.
             return paramDebugModus && paramShowLogOnExit && paramLogDetailed && paramDisableAutoUpdate &&
                    paramDisableLoadLayers && paramDisableAutosave && paramDisableInternetCheck &&
                    paramDisableRouteSync && !paramLogToBrowser;
         }},
        {"expert implies the route planners and the catalogue bounds", Args({"-expert"}),
         [] { return paramExpertModus && paramRoutingServices && paramNautiloftShowBounds; }},
        {"firsttime clears test even when test is given", Args({"-test", "-firsttime"}),
         [] { return paramForceFirstTimeUse && !paramTestModus; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        ResetSwitches();
        ReadSwitches(c.Arguments);
        EXPECT_TRUE(c.Holds());
    }
}

TEST_F(TCmdLineTest, StartupTrigger) {
    struct TCase {
        const char* Why;
        QStringList Arguments;
        // The finding about the layer folder is passed in as a plain value, so no folder is
        // needed. With no arguments at all, true gives the same trigger as -firsttime.
        bool FirstTime;
        TUpdateResetTrigger Expected;
    };
    // The rows with two switches fix the precedence: both update and first time beat reset,
    // although -reset is given first.
    const TCase cases[] = {
        {"nothing asked", {}, false, TUpdateResetTrigger::urtNone},
        {"update wins over reset", Args({"-reset", "-update"}), false, TUpdateResetTrigger::urtUpdateParam},
        {"a layer folder holding only its readme", {}, true, TUpdateResetTrigger::urtFirstTimeUseParam},
        {"first time wins over reset", Args({"-reset", "-firsttime"}), false,
         TUpdateResetTrigger::urtFirstTimeUseParam},
        {"reset alone", Args({"-reset"}), false, TUpdateResetTrigger::urtResetParam},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        ResetSwitches();
        ReadSwitches(c.Arguments);
        EXPECT_EQ(StartupTrigger(c.FirstTime), c.Expected);
    }
    // The text of the silent reset is the typed command, with a space between its two words.
    EXPECT_EQ(TUpdateResetTriggerHelper::ToString(TUpdateResetTrigger::urtResetCmdSilent), "/RESET SILENT");
    EXPECT_TRUE(gResetTriggers.Contains(TUpdateResetTrigger::urtResetCmd));
    // A silent reset is kept out of the triggers that lead to a notification.
    EXPECT_FALSE(gNotificationTriggers.Contains(TUpdateResetTrigger::urtResetCmdSilent));
}

TEST_F(TCmdLineTest, ActiveSwitchesListsWhatIsOnInItsOrder) {
    struct TCase {
        const char* Why;
        QStringList Arguments;
        QString Expected;
    };
    // Each listed switch is followed by one space, the last one too, so "-map x -log -reset" gives
    // "-reset -log -map " with a trailing space. Only the name of a value switch is listed, not
    // its value x.
    const TCase cases[] = {
        {"nothing on", {}, ""},
        {"never listed", Args({"-debugging", "-tilesonlylocal", "-removesources", "-disableusedirect2d"}),
         ""},
        {"in the fixed order, not the order given", Args({"-map", "x", "-log", "-reset"}),
         "-reset -log -map "},
        {"debug lists what it implies", Args({"-debug"}),
         "-showlog -logdetailed -debug -disableautoupdate -disableloadlayers -disableautosave "
         "-disableinternetcheck -disableroutesync "},
        {"a value switch without value is not listed", Args({"-language"}), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        ResetSwitches();
        // Implied switches are set while reading, which is why -debug alone yields a list of eight
        // names below.
        ReadSwitches(c.Arguments);
        EXPECT_EQ(ActiveSwitches(), c.Expected);
    }
}
