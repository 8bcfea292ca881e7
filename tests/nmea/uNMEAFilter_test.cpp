// The sentence filter: type lists, the bounding box and SourceFilters.json in real files.

#include "TestSupport.h"
#include "uNMEAFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// RMC sentences at 10° N and the given longitude text ("17930.000,E" is 179.5° E).
QString RmcAt(const char* aLat, const char* aLng) {
    // Both texts go in through one arg call, so neither placeholder is filled from the other's
    // text. The checksum stays 00 whatever the position, and the box cases below still expect the
    // position to decide.
    return QStringLiteral("$GPRMC,123519,A,%1,%2,022.4,084.4,230394,,*00").arg(aLat, aLng);
}

const QString Vdm = "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A";
const QString Hdt = "$HEHDT,123.5,T*2A";

} // namespace

// Tokens match by exact case. A capital letter gives fmUnknown, not a default mode, and the file
// test further down relies on the same rule.
TEST(NMEAFilter, ModeTokens) {
    EXPECT_EQ(TFilterModeHelper::FromString("whitelist"), TFilterMode::fmWhitelist);
    EXPECT_EQ(TFilterModeHelper::FromString("blacklist"), TFilterMode::fmBlacklist);
    EXPECT_EQ(TFilterModeHelper::FromString("Whitelist"), TFilterMode::fmUnknown);
    EXPECT_EQ(TFilterModeHelper::ToString(TFilterMode::fmUnknown), "unknown");
}

TEST(NMEAFilter, TypeListsDecide) {
    TNMEAFilter f;
    const QString rmc = RmcAt("1000.000,N", "00000.000,E");
    // Empty list: a whitelist passes nothing, a blacklist everything.
    EXPECT_FALSE(f.Passes(rmc));
    f.SetFilterMode(TFilterMode::fmBlacklist);
    EXPECT_TRUE(f.Passes(rmc));

    // RMC goes in twice on purpose. The text lists it once, and the single RemoveSentence below
    // must leave a count of 1, which is VDM alone.
    f.AddSentences(TSentenceTypes{TSentenceType::stVDM, TSentenceType::stRMC, TSentenceType::stRMC});
    EXPECT_EQ(f.SentencesAsString(), "RMC; VDM"); // ordinal order, no duplicates
    EXPECT_FALSE(f.Passes(rmc));
    EXPECT_TRUE(f.Passes(Hdt));
    // Only the mode changes here, and the same list now gives the opposite answers: RMC and VDM
    // pass, HDT is refused.
    f.SetFilterMode(TFilterMode::fmWhitelist);
    EXPECT_TRUE(f.Passes(rmc));
    EXPECT_TRUE(f.Passes(Vdm));
    EXPECT_FALSE(f.Passes(Hdt));
    // The whitelist has just refused HDT, so a pass now can come only from the unknown mode. The
    // disabled whitelist a few lines down is tested with HDT for the same reason.
    f.SetFilterMode(TFilterMode::fmUnknown);
    EXPECT_TRUE(f.Passes(Hdt));
    f.SetFilterMode(TFilterMode::fmWhitelist);
    f.SetEnabled(false);
    EXPECT_TRUE(f.Passes(Hdt));
    f.SetEnabled(true);

    f.RemoveSentence(TSentenceType::stRMC);
    EXPECT_FALSE(f.ContainsSentence(TSentenceType::stRMC));
    EXPECT_EQ(f.GetCount(), 1);
    f.Clear();
    // An empty list is written as "-", not as empty text.
    EXPECT_EQ(f.SentencesAsString(), "-");
}

TEST(NMEAFilter, BoundingBoxes) {
    TNMEAFilter f;
    // With the switch off InBoundingBox lets everything through, so the cases that expect false
    // need it on.
    f.SetEnableBoundingBoxFilter(true);
    f.BoundingBox(TNMEAFilter::WholeWorldNELat, 180, TNMEAFilter::WholeWorldSWLat, -180);
    EXPECT_TRUE(f.GetIsWholeWorld());
    EXPECT_TRUE(f.InBoundingBox(RmcAt("8900.000,N", "00000.000,E")));

    // Corners are given as north-east, then south-west. A western bound greater than the eastern
    // one means the box crosses the 180th meridian: with 170 and -170, 179.5 lies above 170 and
    // -175 lies below -170, so both are inside, while 0 is neither. Bounds belong to the box.
    // Latitudes given the wrong way round, 0 and 20, must still contain 10.
    struct TCase {
        const char* Why;
        double NELat, NELng, SWLat, SWLng;
        const char* Lat;
        const char* Lng;
        bool In;
    } cases[] = {
        {"across the 180th meridian, 179.5 E", 20, -170, 0, 170, "1000.000,N", "17930.000,E", true},
        {"across the 180th meridian, 175 W", 20, -170, 0, 170, "1000.000,N", "17500.000,W", true},
        {"across the 180th meridian, 0", 20, -170, 0, 170, "1000.000,N", "00000.000,E", false},
        {"western bound itself", 20, -170, 0, 170, "1000.000,N", "17000.000,E", true},
        {"eastern bound itself", 20, -170, 0, 170, "1000.000,N", "17000.000,W", true},
        {"northern bound itself", 20, -170, 0, 170, "2000.000,N", "17930.000,E", true},
        {"corners in the wrong order", 0, -170, 20, 170, "1000.000,N", "17930.000,E", true},
        {"ordinary box, outside in latitude", 5, 10, 0, 0, "1000.000,N", "00500.000,E", false},
        {"ordinary box, inside", 15, 10, 0, 0, "1000.000,N", "00500.000,E", true},
        {"ordinary box, outside in longitude", 15, 10, 0, 0, "1000.000,N", "01100.000,E", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // The new box replaces the previous one on the same filter, so a row does not depend on
        // those before it.
        f.BoundingBox(c.NELat, c.NELng, c.SWLat, c.SWLng);
        EXPECT_FALSE(f.GetIsWholeWorld());
        EXPECT_EQ(f.InBoundingBox(RmcAt(c.Lat, c.Lng)), c.In);
    }
    // Sentences without a position pass; so does everything while the box test is off.
    f.BoundingBox(5, 10, 0, 0);
    EXPECT_TRUE(f.InBoundingBox(Vdm));
    EXPECT_TRUE(f.InBoundingBox(Hdt));
    f.SetEnableBoundingBoxFilter(false);
    // 80° S, 11° E is outside this box on both axes (0 to 5 N, 0 to 10 E), so nothing but the
    // switch can let it pass.
    EXPECT_TRUE(f.InBoundingBox(RmcAt("8000.000,S", "01100.000,E")));
    // The type test first, then the box.
    f.SetEnableBoundingBoxFilter(true);
    // The mode is still the initial whitelist, which refuses all types while empty. With RMC
    // listed the type test succeeds, so the refusal of 80° S must come from the box, and 1° N, 1°
    // E passes both tests.
    f.AddSentence(TSentenceType::stRMC);
    EXPECT_FALSE(f.Passes(RmcAt("8000.000,S", "01100.000,E")));
    EXPECT_TRUE(f.Passes(RmcAt("0100.000,N", "00100.000,E")));
}

TEST(NMEAFilter, SourceFiltersFile) {
    TTempDir dir;
    struct TCase {
        const char* Why;
        // Raw bytes instead of a QString, so that the byte-order mark reaches the file exactly as
        // written.
        QByteArray Text;
        bool Enabled;
        TFilterMode Mode;
        // The expected list in its joined form. A list read from the file replaces the defaults
        // and keeps file order and duplicates, and a name that is not known stays in as "Unknown".
        // Without the key the five defaults remain.
        const char* Sentences;
    } cases[] = {
        {"names twice, once in lower case, and an unknown name",
         R"({"Enabled":false,"FilterMode":"blacklist","Sentences":["RMC","rmc","XYZ"]})", false,
         TFilterMode::fmBlacklist, "RMC; RMC; Unknown"},
        {"mode with a capital", R"({"FilterMode":"Whitelist"})", true, TFilterMode::fmUnknown,
         "RMC; GGA; GLL; VDM; VDO"},
        {"no sentences: the defaults stay", R"({"Enabled":true,"FilterMode":"whitelist"})", true,
         TFilterMode::fmWhitelist, "RMC; GGA; GLL; VDM; VDO"},
        {"byte-order mark", "\xEF\xBB\xBF{\"Sentences\":[\"HDT\"]}", true, TFilterMode::fmWhitelist, "HDT"},
        {"not JSON: nothing changes", "{\"Sentences\":[", true, TFilterMode::fmWhitelist,
         "RMC; GGA; GLL; VDM; VDO"},
        {"not an object", "[1,2]", true, TFilterMode::fmWhitelist, "RMC; GGA; GLL; VDM; VDO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // A new filter for each row gives a known start: enabled, whitelist, five types. The rows
        // where nothing may change are compared with exactly that.
        TNMEAFilter f; // as the engine sets it up
        f.AddSentences(TSentenceTypes{TSentenceType::stRMC, TSentenceType::stGGA, TSentenceType::stGLL,
                                      TSentenceType::stVDM, TSentenceType::stVDO});
        const QString path = dir.Write("SourceFilters.json", c.Text);
        f.LoadFromFile(path);
        // The name is remembered even when the text could not be used.
        EXPECT_EQ(f.Filename(), path);
        EXPECT_EQ(f.GetEnabled(), c.Enabled);
        EXPECT_EQ(f.GetFilterMode(), c.Mode);
        EXPECT_EQ(f.SentencesAsString(), c.Sentences);
    }
    // A missing file changes nothing but the name.
    TNMEAFilter f;
    f.AddSentence(TSentenceType::stHDT);
    f.LoadFromFile(dir.File("missing.json"));
    EXPECT_EQ(f.SentencesAsString(), "HDT");

    // Saving writes compact text in file order, and reads back.
    f.SetFilterMode(TFilterMode::fmBlacklist);
    f.AddSentence(TSentenceType::stVDO);
    f.SaveToFile(dir.File("out.json"));
    // An exact text comparison, so the order of the keys and the absence of spaces are part of the
    // format.
    EXPECT_EQ(dir.Read("out.json"), R"({"Enabled":true,"FilterMode":"blacklist","Sentences":["HDT","VDO"]})");
    // A new filter starts as a whitelist, so the blacklist mode found below must have come from
    // the file.
    TNMEAFilter g;
    g.LoadFromFile(dir.File("out.json"));
    EXPECT_EQ(g.SentencesAsString(), "HDT; VDO");
    EXPECT_EQ(g.GetFilterMode(), TFilterMode::fmBlacklist);
}

TEST(NMEAFilter, CloneAndAssignCopyAllButTheFileName) {
    TNMEAFilter f;
    // Loading a path that does not exist is just a way to give the filter a file name; its other
    // settings stay as they were.
    f.LoadFromFile("/nonexistent/SourceFilters.json");
    f.AddSentence(TSentenceType::stGGA);
    f.SetFilterMode(TFilterMode::fmBlacklist);
    f.SetEnabled(false);
    f.BoundingBox(10, 20, -10, -20);
    f.SetEnableBoundingBoxFilter(true);
    // The mode and the enabled flag were moved away from their initial values first, so a copy
    // that left them out would show up here.
    const auto c = f.Clone();
    EXPECT_EQ(c->SentencesAsString(), "GGA");
    EXPECT_EQ(c->GetFilterMode(), TFilterMode::fmBlacklist);
    EXPECT_FALSE(c->GetEnabled());
    EXPECT_FALSE(c->GetIsWholeWorld());
    EXPECT_TRUE(c->GetEnableBoundingBoxFilter());
    EXPECT_TRUE(c->Filename().isEmpty());
    // Assigning from null must leave the target as it was, hence the count of 1.
    c->Assign(nullptr);
    EXPECT_EQ(c->GetCount(), 1);
}

// Readers query while the main thread changes the filter.
TEST(NMEAFilter, QueriesWhileChanged) {
    TNMEAFilter f;
    f.SetEnableBoundingBoxFilter(true);
    std::atomic<bool> stop{false};
    std::atomic<int> queries{0};
    // The lambda holds references to the filter and both atomics, so the thread has to be joined
    // before they go out of scope. The answer of Passes is ignored, because it depends on which
    // change the reader happens to meet.
    std::thread reader([&] {
        const QString rmc = RmcAt("1000.000,N", "00500.000,E");
        while (!stop) {
            (void)f.Passes(rmc);
            ++queries;
        }
    });
    TNMEAFilter other;
    other.AddSentence(TSentenceType::stRMC);
    for (int i = 0; i < 200; ++i) {
        f.AddSentences(TSentenceTypes{TSentenceType::stRMC});
        // The western bound alternates between 6 and 0, so the reader's point at 5° E is outside
        // the box for even rounds and inside for odd ones.
        f.BoundingBox(15, 10, 0, i % 2 ? 0 : 6);
        f.Assign(&other);
        f.Clear();
    }
    // The 200 changes may be over before the reader has run at all. Waiting for a first query
    // makes sure that it did run.
    ASSERT_TRUE(WaitFor([&] { return queries.load() > 0; }));
    stop = true;
    reader.join();
}
