// The typed-command registry, its resolver and the vocabulary with its help table; the link
// allow-list and what of a line may reach the log.

#include "uCommandEngine.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Rows that do not resolve also have their command, argument and value compared, so they state
// cmdUnKnown and two empty strings.
struct TResolveCase {
    const char* Why;
    QString Input;
    bool Resolved;
    TCommand Command;
    QString Argument;
    QString Value;
};

// The registry is a global that exists between these two calls. One test finalizes it itself, so
// TearDown then finalizes a second time, which has to be harmless.
class CommandEngineTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeCommandEngine(); }
    void TearDown() override { FinalizeCommandEngine(); }
};

TEST_F(CommandEngineTest, ResolvesTypedLinesToWordArgumentAndValue) {
    using enum TCommand;
    // A line is cut at white space into at most three parts. "/NMEA SETFILTER W RMC,GGA" gives the
    // word /NMEA, the argument SETFILTER and, as value, the whole remainder "W RMC,GGA". Only the
    // word is matched without regard to case; argument and value keep the case they were typed in.
    const TResolveCase cases[] = {
        {"spaces around and between, lower case", "  /map   info  ", true, cmdMap, "info", ""},
        {"a tab separates like a space", "/MAP\tINFO", true, cmdMap, "INFO", ""},
        {"the value keeps its inner space", "/NMEA SETFILTER W RMC,GGA", true, cmdNMEA, "SETFILTER",
         "W RMC,GGA"},
        {"a quoted argument keeps its quotes", "/LOG \"two words\" last", true, cmdLog, "\"two words\"",
         "last"},
        {"an unclosed quote is all argument", "/LOG \"never closed here", true, cmdLog, "\"never closed here",
         ""},
        {"a word alone", "/?", true, cmdHelp, "", ""},
        {"the value is taken raw", "/UPDATE MASTERURL https://Example.org/A b", true, cmdUpdate, "MASTERURL",
         "https://Example.org/A b"},
        {"a slash alone", "/", false, cmdUnKnown, "", ""},
        {"an empty line", "", false, cmdUnKnown, "", ""},
        {"white space only", " \t ", false, cmdUnKnown, "", ""},
        {"an unknown word", "/NOSUCH ARG", false, cmdUnKnown, "", ""},
        {"a longer word is another word", "/TEAMS", false, cmdUnKnown, "", ""},
        {"only a-z fold: a dotless i is no I", "/\u0131NFO", false, cmdUnKnown, "", ""},
        {"a help line's syntax is never matched as such", "/MAP BOUNDS ON|OFF", true, cmdMap, "BOUNDS",
         "ON|OFF"},
    };
    const TCommandRegistry* registry = CommandRegistry();
    ASSERT_NE(registry, nullptr);
    for (const TResolveCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Filled with old values on purpose: a failed resolve has to overwrite them, and a result
        // left untouched would show up as 99 or "old".
        TCommandInvocation invocation{99, "old", "old"};
        EXPECT_EQ(registry->TryResolve(c.Input, invocation), c.Resolved);
        EXPECT_EQ(invocation.CommandID, static_cast<std::int32_t>(c.Command));
        EXPECT_EQ(invocation.Argument, c.Argument);
        EXPECT_EQ(invocation.Value, c.Value);
    }
}

TEST(CommandRegistryTest, FirstOfTwoEqualWordsWinsAndHelpLinesNeverMatch) {
    TCommandRegistry registry;
    // Has the same word as the commands below and is registered before them, yet must not be the
    // one found.
    registry.RegisterHelp(7, "/FOO", "Cat", "help", TCommandVisibility::cvNormal);
    registry.RegisterCommand(1, "/foo", "", "", TCommandVisibility::cvNormal);
    registry.RegisterCommand(2, "/FOO", "", "", TCommandVisibility::cvNormal);
    // Taken between the third and fourth registration, so it has to stay at three entries.
    const std::vector<TCommandDefinition> copy = registry.GetDefinitions();
    registry.RegisterCommand(3, "/BAR", "", "", TCommandVisibility::cvNormal);

    TCommandInvocation invocation;
    ASSERT_TRUE(registry.TryResolve("/Foo x", invocation));
    // Both /foo and /FOO match the typed /Foo; the one registered first gives the number.
    EXPECT_EQ(invocation.CommandID, 1);
    ASSERT_EQ(copy.size(), 3u) << "a copy handed out does not grow";
    // Entry 0 is the help line and entry 1 the first command. A command's Name is folded to upper
    // case for matching, while Syntax keeps the text as it was registered. A help line has no
    // Name.
    EXPECT_EQ(copy[1].Name, "/FOO");
    EXPECT_EQ(copy[1].Syntax, "/foo");
    EXPECT_FALSE(copy[0].IsCommand);
    EXPECT_TRUE(copy[0].Name.isEmpty());

    TCommandRegistry helpOnly;
    helpOnly.RegisterHelp(5, "/HELPONLY", "Cat", "help", TCommandVisibility::cvNormal);
    EXPECT_FALSE(helpOnly.TryResolve("/HELPONLY", invocation));
    // The invocation still held 1 from the match above, so 0 shows that a failed resolve clears
    // it.
    EXPECT_EQ(invocation.CommandID, 0);
}

// Positions count from 1, and 0 means none: in "ab cd" the space is the third character, hence 3.
// A line feed is not a separator.
TEST(CommandRegistryTest, FirstWhitespaceCountsOnlySpaceAndTab) {
    EXPECT_EQ(TCommandRegistry::FirstWhitespace("ab cd"), 3);
    EXPECT_EQ(TCommandRegistry::FirstWhitespace("ab\tcd"), 3);
    EXPECT_EQ(TCommandRegistry::FirstWhitespace("ab\ncd"), 0);
    EXPECT_EQ(TCommandRegistry::FirstWhitespace(""), 0);
}

// The lines of the help dialog, counted the way it lists them.
struct THelpListing {
    // One heading per run of lines with the same category, so a category that came back after
    // another one would be listed twice. The comparison with the full list below therefore also
    // shows that the rows are grouped.
    QStringList Categories;
    int Lines = 0;
    QStringList Syntaxes;
};

THelpListing Listing(bool aExpert) {
    THelpListing listing;
    for (const TCommandDefinition& d : CommandDefinitions()) {
        // Rows without a description are never listed; expert rows only when expert lines are
        // asked for.
        if (d.Description.isEmpty() || (d.Visibility == TCommandVisibility::cvExpert && !aExpert))
            continue;
        if (listing.Categories.isEmpty() ||
            listing.Categories.last().compare(d.Category, Qt::CaseInsensitive) != 0)
            listing.Categories << d.Category;
        ++listing.Lines;
        listing.Syntaxes << d.Syntax;
    }
    return listing;
}

TEST_F(CommandEngineTest, TheHelpTableListsSixtyNormalLinesAndTheExpertRowsAtTheEnd) {
    const std::vector<TCommandDefinition> all = CommandDefinitions();
    int help = 0, commands = 0;
    for (const TCommandDefinition& d : all)
        (d.IsCommand ? commands : help) += 1;
    // The count includes cmdUnKnown, which has no word and so no entry in the registry.
    EXPECT_EQ(commands, cCommandCount - 1);
    // Of these 104 help rows one, /NETWORK, has no description, which leaves the 103 lines of the
    // expert listing. Of those, 60 are normal and 43 expert. A row added to the table changes
    // several of these numbers at once.
    EXPECT_EQ(help, 104);
    EXPECT_TRUE(all.front().IsCommand) << "the command entries come first";

    const THelpListing normal = Listing(false);
    EXPECT_EQ(normal.Lines, 60);
    EXPECT_EQ(normal.Categories, QStringList({"Algemeen", "Update", "Log", "Kaart", "Gebieden", "GPS", "AIS",
                                              "Layers", "Nautiloft", "Route synchronisatie", "Network"}));
    EXPECT_FALSE(normal.Syntaxes.contains("/NETWORK")) << "the row without description stays out";
    EXPECT_TRUE(normal.Syntaxes.contains("/NETWORK TEST"));
    EXPECT_FALSE(normal.Syntaxes.contains("/ENCODE <api key>"));

    const THelpListing expert = Listing(true);
    EXPECT_EQ(expert.Lines, 103);
    EXPECT_EQ(expert.Categories.last(), "Expert commando's");
    // Skipping the 60 normal lines lands exactly on the first expert row, so no expert row may
    // stand between the normal ones.
    EXPECT_EQ(expert.Syntaxes.mid(60).first(), "/EXPERT ON|OFF");
    EXPECT_EQ(expert.Syntaxes.last(), "/DIAG OFF");
    for (const TCommandDefinition& d : all)
        if (!d.IsCommand) {
            SCOPED_TRACE(d.Syntax.toStdString());
            // Holds in both directions: an expert row sits in the expert category, and that
            // category has no normal rows.
            EXPECT_EQ(d.Visibility == TCommandVisibility::cvExpert, d.Category == "Expert commando's");
        }
}

// Walks the enumeration by number, so its values have to run without gaps from 1 up to the count.
// A word used twice would resolve to the first command only, and the second could never be
// reached.
TEST_F(CommandEngineTest, EveryCommandWordResolvesToItself) {
    QSet<QString> words;
    for (std::int32_t i = 1; i < cCommandCount; ++i) {
        const QString word = TCommandHelper::ToString(static_cast<TCommand>(i));
        SCOPED_TRACE(word.toStdString());
        EXPECT_FALSE(words.contains(word));
        words.insert(word);
        TCommandInvocation invocation;
        // Lower case on purpose, so each word is also tried with case folding.
        ASSERT_TRUE(CommandRegistry()->TryResolve(word.toLower(), invocation));
        EXPECT_EQ(invocation.CommandID, i);
    }
    EXPECT_TRUE(TCommandHelper::ToString(TCommand::cmdUnKnown).isEmpty());
    // One past the last command is out of range and gives an empty word instead of failing.
    EXPECT_TRUE(TCommandHelper::ToString(static_cast<TCommand>(cCommandCount)).isEmpty());
}

TEST_F(CommandEngineTest, InitializingTwiceKeepsOneRegistryAndFinalizingEmptiesTheGlobal) {
    const TCommandRegistry* first = CommandRegistry();
    InitializeCommandEngine();
    // The same pointer means that the second call kept the existing registry and did not build a
    // new one.
    EXPECT_EQ(CommandRegistry(), first);
    FinalizeCommandEngine();
    EXPECT_EQ(CommandRegistry(), nullptr);
    EXPECT_TRUE(CommandDefinitions().empty());
    EXPECT_FALSE(DoCommands("/?")) << "without a registry nothing runs";
}

// The links are judged by an allow-list, so what is not on it is refused, even a line that
// resolves as a command, such as /UPDATE MASTERURL. A plain web address is refused here too, as it
// is no command.
TEST_F(CommandEngineTest, LinksRunOnlyTheHelpAndTheSettingsPages) {
    const struct {
        QString Line;
        bool Allowed;
    } cases[] = {
        {"/?", true},
        {"/GOTO SETTINGS-MAP", true},
        {"/goto news", true},
        {"/RESET SILENT", false},
        {"/SYNC DELETEREMOTE", false},
        {"/UPDATE MASTERURL https://elsewhere.example", false},
        {"/QUIT", false},
        {"/NOSUCH", false},
        {"https://example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line.toStdString());
        EXPECT_EQ(CommandLinkAllowed(c.Line), c.Allowed);
    }
}

// What follows /ENCODE or /DECODE can be a key. Such a line is recognised in any case and after
// leading spaces, and its log form is the upper-case word and three asterisks. Other lines reach
// the log whole, with only the outer spaces removed.
TEST_F(CommandEngineTest, ALineWithAKeyKeepsOnlyItsWordForTheLog) {
    EXPECT_TRUE(CommandLineHoldsSecret("/encode AbCdEf123"));
    EXPECT_TRUE(CommandLineHoldsSecret("  /DECODE xyz"));
    EXPECT_FALSE(CommandLineHoldsSecret("/MAP INFO"));
    EXPECT_EQ(CommandLineForLog("/encode AbCdEf123"), "/ENCODE ***");
    EXPECT_EQ(CommandLineForLog(" /MAP INFO "), "/MAP INFO");
}

} // namespace
