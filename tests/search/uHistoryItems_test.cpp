/*
 * Checks the list of used search lines: how a new line is merged or moved to the front, how a
 * cursor walks the list, and how the list survives a trip through JSON. Lines go in oldest first
 * and are read back newest first, so expected lists run opposite to the input. The last test loads
 * damaged texts and lines carrying keys, then reads the log file to see that errors are reported
 * without the history text.
 */
#include "uHistoryItems.h"

#include "TestSupport.h"
#include "uLogging.h"

#include <gtest/gtest.h>

namespace {

// Index 0 is the newest entry, so the result runs from newest to oldest.
QStringList Arguments(const THistoryItems& aItems) {
    QStringList result;
    for (int i = 0; i < aItems.Count(); ++i)
        result << aItems.Items(i)->Argument;
    return result;
}

// Lines added one after the other, the last one newest.
void AddAll(THistoryItems& aItems, const QStringList& aLines) {
    for (const QString& line : aLines)
        aItems.AddOrUpdate(line);
}

// A new line replaces an entry that equals it without its last character: "Enkhui" takes the place
// of "Enkhu". "Enkhuizen" would need "Enkhuize" for that, so after "Enkhu" it becomes an entry of
// its own. The rule works one way only; a shortened line is added beside the longer one.
TEST(HistoryItems, AddingMergesTypingAheadAndKeepsTheTenNewest) {
    const struct {
        const char* Reason;
        QStringList Lines;
        QStringList Expected; // newest first
    } cases[] = {
        {"typing ahead extends one entry", {"Enkh", "Enkhu", "Enkhui"}, {"Enkhui"}},
        {"only the line minus its last character merges",
         {"Enkh", "Enkhu", "Enkhuizen"},
         {"Enkhuizen", "Enkhu"}},
        {"deleting a character adds an entry", {"Enkhuizen", "Enkhuize"}, {"Enkhuize", "Enkhuizen"}},
        {"case matters", {"enkhuizen", "Enkhuizen"}, {"Enkhuizen", "enkhuizen"}},
        {"a line used again moves to the front", {"Hoorn", "Edam", "Hoorn"}, {"Hoorn", "Edam"}},
        {"an empty line changes nothing", {"Hoorn", ""}, {"Hoorn"}},
        {"eleven lines keep the ten newest",
         {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8", "i9", "j10", "k11"},
         {"k11", "j10", "i9", "h8", "g7", "f6", "e5", "d4", "c3", "b2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Reason);
        THistoryItems items;
        AddAll(items, c.Lines);
        EXPECT_EQ(Arguments(items), c.Expected);
    }
    THistoryItems items;
    // An empty line yields no entry, so callers have to expect null here.
    EXPECT_EQ(items.AddOrUpdate(""), nullptr);
    THistoryItem* added = items.AddOrUpdate("Hoorn");
    // The returned pointer is the stored entry itself, and lookup by argument respects case.
    EXPECT_EQ(added, items.ItemByArgument("Hoorn"));
    EXPECT_EQ(items.ItemByArgument("hoorn"), nullptr);
}

// Next goes towards older entries and Prev towards newer ones; without a cursor they start at
// opposite ends.
TEST(HistoryItems, NextAndPrevWalkTheListAndStopAtItsEnds) {
    THistoryItems empty;
    EXPECT_EQ(empty.Next(), nullptr);
    EXPECT_EQ(empty.Prev(), nullptr);

    THistoryItems items;
    AddAll(items, {"oud", "midden", "nieuw"});
    EXPECT_EQ(items.Next()->Argument, "nieuw");
    EXPECT_EQ(items.Next()->Argument, "midden");
    EXPECT_EQ(items.Next()->Argument, "oud");
    // At the oldest entry Next stays put and returns it again instead of null or wrapping round,
    // so the Prev after it gives "midden".
    EXPECT_EQ(items.Next()->Argument, "oud");
    EXPECT_EQ(items.Prev()->Argument, "midden");

    // A second list is needed because the walk above has already set the cursor of the first.
    THistoryItems fresh;
    AddAll(fresh, {"oud", "midden", "nieuw"});
    EXPECT_EQ(fresh.Prev()->Argument, "oud") << "without a cursor Prev starts at the oldest";

    // The entry under the cursor is trimmed away: Next starts again at the newest.
    THistoryItems full;
    AddAll(full, {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8", "i9", "j10"});
    // Puts the cursor on the oldest of ten entries, exactly the one that the eleventh line pushes
    // out.
    ASSERT_EQ(full.Prev()->Argument, "a1");
    full.AddOrUpdate("k11");
    EXPECT_EQ(full.Next()->Argument, "k11");
}

TEST(HistoryItems, JSONRoundTripMergesAndKeepsTheDates) {
    THistoryItems items;
    AddAll(items, {"Hoorn", "/help"});
    const QString json = items.AsJSON();
    EXPECT_TRUE(json.startsWith(R"({"listHelper":[{"dateLastUsed":")")) << json.toStdString();

    THistoryItems loaded;
    loaded.AddOrUpdate("Edam");
    // The members "extra" and "other" are unknown to the reader and must not stop the load; the
    // entry already present stays.
    loaded.FromJSON(
        R"({"listHelper":[{"dateLastUsed":"2026-01-02T03:04:05.678Z","argument":"Urk"},)"
        R"({"dateLastUsed":"2025-01-02T03:04:05.678Z","argument":"Lemmer","extra":1}],"other":2})");
    EXPECT_EQ(Arguments(loaded), (QStringList{"Edam", "Urk", "Lemmer"}));
    // The stored clock value comes back as it was written.
    EXPECT_EQ(DateTimeToQt(loaded.ItemByArgument("Urk")->DateLastUsed).toString("yyyy-MM-dd HH:mm:ss.zzz"),
              "2026-01-02 03:04:05.678");
    // Comparing the two JSON texts covers the dates along with the arguments and their order.
    THistoryItems again;
    again.FromJSON(loaded.AsJSON());
    EXPECT_EQ(again.AsJSON(), loaded.AsJSON());

    // Merging two full sets keeps ten.
    THistoryItems many, other;
    // 8 + 5 = 13 different lines, so the limit has to be applied while loading as well. Only the
    // count is checked, not which ten remain.
    AddAll(many, {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8"});
    AddAll(other, {"p1", "q2", "r3", "s4", "t5"});
    many.FromJSON(other.AsJSON());
    EXPECT_EQ(many.Count(), cHistoryLimit);
}

TEST(HistoryItems, BadTextsAreLoggedByTheirErrorOnlyAndSecretsAreNeverKept) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File("log.txt")));
    THistoryItems items;
    // A good entry that must outlast the three bad loads below.
    items.AddOrUpdate("Hoorn");
    items.FromJSON(R"({"listHelper":[{"argument":"/ENCODE geheim-sleutel-1234" )"); // no valid JSON
    items.FromJSON(R"({"other":[]})");
    // Four items, one per outcome: no date, a date that can't be read, a key command, and a good
    // one. The good one comes last, which proves that a bad item skips itself and doesn't end the
    // load.
    items.FromJSON(R"({"listHelper":[{"argument":"Urk"},)"
                   R"({"dateLastUsed":"gisteren","argument":"Lemmer"},)"
                   R"({"dateLastUsed":"2026-01-02T03:04:05.678Z","argument":"/DECODE geheim-sleutel-1234"},)"
                   R"({"dateLastUsed":"2026-01-02T03:04:05.678Z","argument":"Edam"}]})");
    // Logging ends before the file is read back, so the checks see the messages of all three
    // loads.
    LogStop();
    EXPECT_EQ(Arguments(items), (QStringList{"Hoorn", "Edam"}))
        << "the incomplete and the unreadable items are skipped, the key line dropped";
    const QString log = QString::fromUtf8(ReadFile(dir.File("log.txt")));
    EXPECT_TRUE(log.contains("THistoryItems.FromJSON: JSON parse error")) << log.toStdString();
    EXPECT_TRUE(log.contains(R"(THistoryItems.FromJSON: "listHelper" missing or invalid)"));
    EXPECT_TRUE(log.contains("THistoryItems.FromJSON: incomplete item, skipped"));
    EXPECT_TRUE(log.contains("THistoryItems.FromJSON: error processing item"));
    EXPECT_FALSE(log.contains("geheim-sleutel")) << "the history text itself is not logged";

    // The command is matched as a whole word, in any case and after a leading blank: "/ENCODER" is
    // a different word and may be recorded.
    const struct {
        const char* Line;
        bool May;
    } lines[] = {{"/ENCODE abc", false}, {"/decode abc", false}, {" /ENCODE abc", false},
                 {"/help", true},        {"/ENCODER", true},     {"Hoorn", true}};
    for (const auto& c : lines) {
        SCOPED_TRACE(c.Line);
        EXPECT_EQ(THistoryItems::MayRecord(c.Line), c.May);
    }
}

} // namespace
