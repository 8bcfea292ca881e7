/*
 * Checks the start-up inspection of the program's folders, the set that holds its findings and the
 * removal of the program's own data. All of these work on global path variables, so the tests
 * point those at a temporary folder first and put the old values back at the end. Within that root
 * a test can delete folders and look at what is reported or left.
 */
#include "uEnvironmentCheck.h"

#include "uDirectories.h"
#include "uGlobal.h"
#include "uLogging.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every folder the check looks at, under one temporary root.
const std::pair<QString*, const char*> cFolders[] = {
    {&gDocumentsPath, "Documents"},
    {&gAppDocumentsPath, "AppDocuments"},
    {&gTempDir, "Temp"},
    {&gAISDir, "AIS"},
    {&gAISCacheDir, "AISCache"},
    {&gLayerDir, "Layers"},
    {&gOverlaysDir, "Overlays"},
    {&gTileCacheDir, "TileCache"},
    {&gTileArchiveDir, "TileArchive"},
    {&gLocalAreaCatalogDir, "Areas"},
    {&gNoticesDir, "Notices"},
    {&gAdminTasksDir, "AdminTasks"},
    {&gNautiloftDir, "Nautiloft"},
    {&gNautiloftCacheDir, "NautiloftCache"},
    {&gLibraryDir, "Library"},
    {&gLogDir, "Logs"},
    {&gRoutesDir, "Routes"},
    {&gTracksDir, "Tracks"},
    {&gNotesDir, "Notes"},
    {&gNMEARecordingsDir, "NMEARecordings"},
    {&gSharesDir, "Shares"},
};

// Saved paths and folder table are matched by index alone, so both loops have to walk the table in
// the same order.
class TEnvironmentCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [folder, name] : cFolders) {
            fSaved.push_back(*folder);
            *folder = fRoot.File(name) + u'/';
            // Every folder exists at the start, so a test sees only the one it removes itself.
            QDir().mkpath(*folder);
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(cFolders); ++i)
            *cFolders[i].first = fSaved[i];
    }
    TTempDir fRoot;
    std::vector<QString> fSaved;
};

} // namespace

TEST_F(TEnvironmentCheckTest, SaysWhatIsMissing) {
    // The result is true when something is wrong, so false is the good outcome.
    EXPECT_FALSE(EnvironmentCheck());
    EXPECT_EQ(EnvironmentCheckResults.AsString(), "OK");

    struct TCase {
        const char* Why;
        QString* Folder;
        QString Expected;
    };
    // Three kinds of text: a fixed one, a fallback with the number of the check, and one that
    // names the folder. The last path ends in a slash because SetUp appends one to every folder.
    const TCase cases[] = {
        {"the temp folder is tested twice but named once", &gTempDir, "Error situation; No temp dir found"},
        {"a check without a text of its own", &gAISDir, "Error situation; Unknown situation (4)"},
        {"the area folder is named by a fixed word", &gLocalAreaCatalogDir,
         "Error situation; No Local Area Catalog folder found (Areas)"},
        {"a folder text names the folder", &gRoutesDir,
         "Error situation; No folder with routes found (" + fRoot.File("Routes") + "/)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        ASSERT_TRUE(QDir(*c.Folder).removeRecursively());
        EXPECT_TRUE(EnvironmentCheck());
        // An exact match, so each call has to start from an empty result; texts kept from an
        // earlier row would be added to this one.
        EXPECT_EQ(EnvironmentCheckResults.AsString(), c.Expected);
        // Put back so that the next row again misses just one folder.
        QDir().mkpath(*c.Folder);
    }
}

TEST(TEnvironmentChecks, SetOfChecks) {
    TEnvironmentChecks checks;
    EXPECT_TRUE(checks.IsEmpty());
    checks.Add(40); // does not fit the mask
    EXPECT_TRUE(checks.IsEmpty());
    checks.Add(TEnvironmentCheck::ecNoSQLite3Found);
    checks.Add(TEnvironmentCheck::ecFailed);
    // Only the beginning is compared, as a detail in brackets and the text of the second check
    // follow it.
    EXPECT_TRUE(checks.AsString().startsWith("Error situation; No database drivers found ("));
    EXPECT_EQ(TEnvironmentCheckHelper::ToString(30), "Unknown situation (30)");
    checks.Clear();
    EXPECT_TRUE(checks.IsEmpty());
}

TEST(TDeleteSystemPaths, KeepingTheTileArchive) {
    TTempDir root;
    // The order here is the order of the indexes used to restore the paths at the end of the test.
    const QString saved[] = {gDataProductPath, gAISDir,  gLayerDir,
                             gTileArchiveDir,  gTempDir, gCacheProductPath};
    // All paths must be redirected before DeleteSystemPaths runs, since it removes what these
    // variables point to.
    gDataProductPath = root.File("data");
    gCacheProductPath = root.File("cache");
    gAISDir = root.File("data/AIS/");
    gLayerDir = root.File("data/Layers/");
    gTileArchiveDir = root.File("data/TileArchive/");
    gTempDir = root.File("cache/Temp/");
    for (const QString& f : {gAISDir, gLayerDir, gTileArchiveDir, gTempDir, root.File("data/Mine/")})
        QDir().mkpath(f);
    // Gives the folder some content, so it goes only if it is removed with everything in it.
    root.Write("data/AIS/names.json", "{}");
    root.Write("data/TileArchive/a.db", "x");
    root.Write("data/top.ini", "x");

    DeleteSystemPaths(true);
    EXPECT_FALSE(QFileInfo::exists(gAISDir));
    EXPECT_FALSE(QFileInfo::exists(gLayerDir));
    EXPECT_FALSE(QFileInfo::exists(gTempDir));
    // A loose file directly in the data folder is removed, while the folder Mine, which none of
    // the path variables names, stays.
    EXPECT_FALSE(QFileInfo::exists(root.File("data/top.ini")));
    EXPECT_TRUE(QFileInfo::exists(root.File("data/TileArchive/a.db")));
    EXPECT_TRUE(QFileInfo::exists(root.File("data/Mine")));

    // The checks above are EXPECT and not ASSERT: a failed ASSERT would leave the test before the
    // paths are restored.
    gDataProductPath = saved[0];
    gAISDir = saved[1];
    gLayerDir = saved[2];
    gTileArchiveDir = saved[3];
    gTempDir = saved[4];
    gCacheProductPath = saved[5];
}
