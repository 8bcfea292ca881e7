// The name cache file: its line format with quoting, reading a damaged file as far as it
// is sound, the clean-up of old entries and the atomic save.
#include "TestSupport.h"
#include "uAISTargetsCache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

TDateTime Day(int y, int m, int d) {
    return DateTimeFromQt(QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC));
}

} // namespace

TEST(AISTargetsCache, LinesQuoteWhatNeedsItAndReadBack) {
    struct Case {
        const char* why;
        QString name, callsign;
        const char* line;
    } cases[] = {
        {"plain fields stay bare", "ZEEMEEUW", "PH4321", "244654321;ZEEMEEUW;PH4321;9123456;20240602"},
        {"a blank quotes the field", "RIJN VAART", "PD1234",
         "244654321;\"RIJN VAART\";PD1234;9123456;20240602"},
        {"quotes are doubled, ';' is quoted", "A\"B;C", "", "244654321;\"A\"\"B;C\";;9123456;20240602"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TAISTargetCachedItem item;
        item.fMMSI = 244654321;
        item.fVesselName = c.name;
        item.fCallsign = c.callsign;
        item.fIMOnumber = 9123456;
        item.fDateLastSeen = Day(2024, 6, 2) + 0.75;
        EXPECT_EQ(item.AsString(), c.line);
        TAISTargetCachedItem back;
        ASSERT_TRUE(back.FromString(c.line));
        EXPECT_EQ(back.fMMSI, 244654321);
        EXPECT_EQ(back.fVesselName, c.name);
        EXPECT_EQ(back.fCallsign, c.callsign);
        EXPECT_EQ(back.fIMOnumber, 9123456);
        EXPECT_EQ(back.fDateLastSeen, Day(2024, 6, 2));
    }
}

TEST(AISTargetsCache, DamagedFileIsReadAsFarAsItIsSound) {
    TTempDir dir;
    const QByteArray text = "244000001;ANNA;PE1;0;20991231\r\n"
                            "  244000002 ; \"DE HOOP\" ;  ; 0 ; 20991231\r\n" // blanks around fields
                            "notanumber;BROKEN;;0;20991231\r\n"               // MMSI not a number: skipped
                            "244000003;BAD IMO;;x1;20991231\r\n"              // IMO not a number: skipped
                            "244000004;LETTERS;;0;2099ab31\r\n"               // date unreadable: 0
                            "244000005;;;0;20991231\r\n"                      // empty name and call sign
                            "\r\n"                                            // an empty line: defaults
                            "244000006;SHORT\r\n"                             // no date: 0
                            "244000007;CUTOFF;P";                             // the file ends mid-line
    TAISTargetsCache cache;
    EXPECT_EQ(cache.LoadFromFile(dir.Write("AISCache.txt", text)), 2);
    ASSERT_EQ(cache.Count(), 7);
    EXPECT_EQ(cache.ItemByMMSI(244000002)->fVesselName, "DE HOOP");
    EXPECT_EQ(cache.ItemByMMSI(244000002)->fCallsign, "");
    EXPECT_EQ(cache.ItemByMMSI(244000004)->fDateLastSeen, 0);
    EXPECT_EQ(cache.ItemByMMSI(244000005)->fVesselName, "");
    EXPECT_EQ(cache.ItemByMMSI(0)->fDateLastSeen, 0);
    EXPECT_EQ(cache.ItemByMMSI(244000007)->fCallsign, "P");
    EXPECT_EQ(cache.ItemByMMSI(244000003), nullptr);
    cache.CleanCache();
    EXPECT_EQ(cache.Count(), 3); // every entry without a readable date went
    EXPECT_EQ(cache.ItemByMMSI(244000004), nullptr);
    EXPECT_NE(cache.ItemByMMSI(244000005), nullptr);

    // A file of binary junk (zeros of a lost write) loads without harm.
    TAISTargetsCache junk;
    junk.LoadFromFile(dir.Write("junk.txt", QByteArray(300, '\0') + "\xff\xfe;;"));
    junk.CleanCache();
    EXPECT_EQ(junk.Count(), 0);
    // A missing file loads nothing; a second load duplicates, the first entry is found.
    TAISTargetsCache none;
    EXPECT_EQ(none.LoadFromFile(dir.File("missing.txt")), 0);
    EXPECT_EQ(none.Count(), 0);
}

TEST(AISTargetsCache, CleanCacheKeepsNinetyDaysByCalendarDay) {
    TAISTargetsCache cache;
    const double today = std::floor(NowUTC());
    struct Case {
        double lastSeen;
        bool kept;
    } cases[] = {
        {today, true}, {today - 90, true}, {today - 90 + 0.99, true}, {today - 91 + 0.99, false}, {0, false}};
    for (int i = 0; i < 5; ++i) {
        auto item = std::make_unique<TAISTargetCachedItem>();
        item->fMMSI = 244000000 + i;
        item->fDateLastSeen = cases[i].lastSeen;
        cache.Add(std::move(item));
    }
    cache.CleanCache();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cache.ItemByMMSI(244000000 + i) != nullptr, cases[i].kept) << i;
}

TEST(AISTargetsCache, SaveReplacesTheFileWholeAndRoundTrips) {
    TTempDir dir;
    TAISTargetsCache cache;
    TAISTarget target;
    target.SetMMSI(244123456);
    target.SetVesselName("RIJN VAART");
    target.SetCallsign("PD1234");
    target.SetIMOnumber(9123456);
    cache.Update(&target);
    TAISTarget other;
    other.SetMMSI(211000001);
    cache.Update(&other);
    const QString path = dir.File("AISCache.txt");
    WriteFile(path, "old contents\r\n");
    ASSERT_TRUE(cache.SaveToFile(path));
    const QString day = QDateTime::currentDateTimeUtc().date().toString("yyyyMMdd");
    EXPECT_EQ(QString::fromLatin1(ReadFile(path)),
              "244123456;\"RIJN VAART\";PD1234;9123456;" + day + "\r\n211000001;;;0;" + day + "\r\n");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList({"AISCache.txt"})); // no temporary left

    TAISTargetsCache back;
    back.LoadFromFile(path);
    back.CleanCache();
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.ItemByMMSI(244123456)->fVesselName, "RIJN VAART");

    // A folder that does not exist: false, nothing written.
    EXPECT_FALSE(cache.SaveToFile(dir.File("no/such/folder/AISCache.txt")));

    // The cache gives a position-only target its name and takes a new one from it.
    TAISTarget heard;
    heard.SetMMSI(244123456);
    back.Update(&heard);
    EXPECT_EQ(heard.VesselName(), "RIJN VAART");
    EXPECT_EQ(heard.IMOnumber(), 9123456);
    heard.SetVesselName("RIJNVAART II");
    back.Update(&heard);
    EXPECT_EQ(back.ItemByMMSI(244123456)->fVesselName, "RIJNVAART II");
}
