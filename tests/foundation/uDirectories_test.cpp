/*
 * Checks the path globals that SetDirectories fills in, using a temporary home and XDG tree so
 * that the folders under test are not the user's own. The fixture redirects four environment
 * variables before each test and restores them afterwards. A test that needs an override file or a
 * main ini file writes it first, then calls the code under test and looks at the globals, the
 * files on disk or the log. The globals live for the whole program and so carry over between
 * tests, which is why a test that reads them calls SetDirectories itself.
 */
#include "uDirectories.h"

#include "uGlobalParams.h"
#include "uLogging.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// These are the exact bytes of a newly created override file: a UTF-8 byte order mark and two
// comment lines. The semicolon right after \xBF ends the hex escape; a hex digit in that place
// would be taken as part of it.
const QByteArray kDirIniText = "\xEF\xBB\xBF; Kestrava QuillmereFMX directory override\n"
                               "; Use with care and only when instructed by the support staff.\n";

// Points the XDG folders and the home folder at a temporary folder for one test.
class TDirectoriesTest : public ::testing::Test {
protected:
    // The old values are all collected before the first qputenv, otherwise TearDown would restore
    // the temporary paths.
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            // qgetenv returns an empty array for an unset variable as well as for an empty one, so
            // whether it was set is kept separately.
            fSaved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        }
        qputenv("HOME", QFile::encodeName(fRoot.File("home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fRoot.File("config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(fRoot.File("data")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(fRoot.File("cache")));
        // Only the home folder is made here; the config, data and cache roots are left for the
        // code under test to create.
        QDir().mkpath(fRoot.File("home"));
    }
    // Runs before the members are destroyed, so the environment no longer refers to fRoot when
    // that goes. A variable that was unset is removed again instead of being left empty.
    void TearDown() override {
        for (const auto& s : fSaved) {
            if (s.WasSet)
                qputenv(s.Name, s.Value);
            else
                qunsetenv(s.Name);
        }
    }
    // The parts are simply joined, so aPath has to begin with a slash.
    QString R(const QString& aPath) const { return fRoot.Path() + aPath; }
    QString DirIni() const { return R("/config/Kestrava/QuillmereFMX/directories.ini"); }
    // Makes the folder first, because a test may write the override before SetDirectories has ever
    // run. A failed ASSERT_TRUE leaves only this function, so the calling test still carries on.
    void WriteDirIni(const QByteArray& aText) const {
        QDir().mkpath(QFileInfo(DirIni()).path());
        ASSERT_TRUE(WriteFile(DirIni(), aText));
    }

    // Name can be a bare pointer because it refers to a string literal in SetUp.
    struct TSaved {
        const char* Name;
        QByteArray Value;
        bool WasSet;
    };
    std::vector<TSaved> fSaved;
    // googletest builds a new fixture object for each test, so every test starts with a root of
    // its own.
    TTempDir fRoot;
};

} // namespace

// Starts without an override file, so the values are the built-in defaults and the file itself has
// to appear with its standard text.
TEST_F(TDirectoriesTest, DefaultsOnTheXdgRootsAndTheOverrideFileCreated) {
    SetDirectories();
    EXPECT_TRUE(BytesEqual(kDirIniText, ReadFile(DirIni())));
    EXPECT_EQ(DirIniFilename(), DirIni());

    // Default folders hang off three roots: P for data and K for cache follow the XDG variables, A
    // for documents follows the home folder.
    const QString P = R("/data/Kestrava/QuillmereFMX/");
    const QString K = R("/cache/Kestrava/QuillmereFMX/");
    const QString A = R("/home/Documents/Kestrava/QuillmereFMX/");
    // These base paths carry no closing slash, while the folder globals in the table below do.
    // Code that appends a file name has to know which kind it holds.
    EXPECT_EQ(gAppDataPath, R("/config"));
    EXPECT_EQ(gAppDataProductPath, R("/config/Kestrava/QuillmereFMX"));
    EXPECT_EQ(gDataProductPath, R("/data/Kestrava/QuillmereFMX"));
    EXPECT_EQ(gCacheProductPath, R("/cache/Kestrava/QuillmereFMX"));
    // The main ini file is named after the running executable: a program called foundation_tests
    // would use foundation_tests.ini.
    EXPECT_EQ(gIniFilename, gAppDataProductPath + "/" + QFileInfo(gExePathName).completeBaseName() + ".ini");
    EXPECT_EQ(gExePath + gExeName, gExePathName);
    EXPECT_TRUE(QFileInfo(gExePathName).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(gSQLite3Filename)) << gSQLite3Filename.toStdString();
    // The product roots are private to the user.
    for (const QString& root : {gAppDataProductPath, gDataProductPath, gCacheProductPath})
        EXPECT_EQ(QFile::permissions(root) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0)
            << root.toStdString();

    struct TCase {
        const char* Name;
        const QString& Value;
        QString Expected;
    };
    const TCase cases[] = {
        {"temp", gTempDir, K + "Temp/"},
        {"nautiloft", gNautiloftDir, P + "Nautiloft/"},
        {"nautiloft cache", gNautiloftCacheDir, P + "Nautiloft/Cache/"},
        {"ais", gAISDir, P + "AIS/"},
        {"ais cache", gAISCacheDir, P + "AIS/Cache/"},
        {"layers", gLayerDir, P + "Layers/"},
        {"user layers", gUserLayerDir, P + "UserLayers/"},
        {"overlays", gOverlaysDir, P + "Overlays/"},
        {"tile cache", gTileCacheDir, K + "MapCache/"},
        {"tile archive", gTileArchiveDir, P + "MapArchive/"},
        {"areas", gLocalAreaCatalogDir, P + "Areas/"},
        {"notices", gNoticesDir, P + "Notices/"},
        {"nmea engine", gNMEAEngineDir, P + "NMEAEngine/"},
        {"tasks", gAdminTasksDir, P + "Tasks/"},
        {"documents", gDocumentsPath, R("/home/Documents")},
        {"app documents", gAppDocumentsPath, R("/home/Documents/Kestrava/QuillmereFMX")},
        {"logs", gLogDir, A + "Logs/"},
        {"recordings", gNMEARecordingsDir, A + "NMEARecordings/"},
        {"routes", gRoutesDir, A + "Routes/"},
        {"tracks", gTracksDir, A + "Tracks/"},
        {"notes", gNotesDir, A + "Notes/"},
        {"shares", gSharesDir, A + "Shared/"},
        {"library", gLibraryDir, A + "Library/"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Value, c.Expected);
        // The closing slash picks out the folder globals; the two documents paths are written
        // without one and skip this check.
        if (c.Value.endsWith(u'/')) { // every folder exists afterwards
            EXPECT_TRUE(QFileInfo(c.Value).isDir());
        }
    }
    EXPECT_EQ(gAISCacheFilename, P + "AIS/Cache/AISCache.txt");
    EXPECT_EQ(gLocalAreaCatalogFilename, P + "Areas/LocalAreaCatalog.area");
    EXPECT_EQ(gAdminTasksFilename, P + "Tasks/Tasks.json");
    EXPECT_EQ(gLogDirName, A + "Logs/Log.txt");

    // split keeps empty parts, so a line break at the end of the text would count towards the 26.
    // The checks below use fixed positions, and a new entry in the list shifts those after it.
    const QStringList lines = GetDirectories().split("\r\n");
    ASSERT_EQ(lines.size(), 26);
    EXPECT_EQ(lines[0], "  Executable                  : " + gExePathName);
    EXPECT_EQ(lines[11], "  LocalAreaCatalog            : " + gLocalAreaCatalogFilename);
    EXPECT_EQ(lines[13], "  Nautiloft path             : " + gNautiloftDir);
    EXPECT_EQ(lines[23], "  Logfile                     : " + gLogDirName);
    DirectoriesToList(nullptr); // no list, nothing happens
}

// Each case replaces the override file and calls SetDirectories again in the same process. The
// last case expects the default AIS folder although earlier cases moved it, so an override must
// not survive its removal from the file.
TEST_F(TDirectoriesTest, OverridesAreUsedExactlyAsWritten) {
    const QString data = R("/elsewhere");
    struct TCase {
        const char* Name;
        QByteArray Ini;
        // A reference, because the table is built before SetDirectories runs; a copy would hold
        // the value from before the override.
        const QString& Value;
        QString Expected;
    };
    // The ini text is made of bytes, so the path goes in with the file system encoding.
    const QByteArray d = QFile::encodeName(data);
    // A folder value is used as a plain prefix: aispath=/elsewhere/AIS gives /elsewhere/AISCache/,
    // while a value ending in AIS/ gives AIS/Cache/. The documents paths work differently and do
    // get a separator: /elsewhere/App becomes /elsewhere/App/Tracks/. Section and key names match
    // in any letter case, and quotes around a value are dropped.
    const TCase cases[] = {
        {"ais folder moves its cache", "[directories]\naispath=" + d + "/Data/AIS/\n", gAISCacheDir,
         data + "/Data/AIS/Cache/"},
        {"ais cache file follows", "[directories]\naispath=" + d + "/Data/AIS/\n", gAISCacheFilename,
         data + "/Data/AIS/Cache/AISCache.txt"},
        {"no separator added", "[directories]\naispath=" + d + "/AIS\n", gAISCacheDir, data + "/AISCache/"},
        {"no separator added, file", "[directories]\naispath=" + d + "/AIS\n", gAISCacheFilename,
         data + "/AISCache/AISCache.txt"},
        {"documents move every document folder", "[directories]\ndocumentspath=" + d + "/Docs\n", gRoutesDir,
         data + "/Docs/Kestrava/QuillmereFMX/Routes/"},
        {"documents move the log", "[directories]\ndocumentspath=" + d + "/Docs\n", gLogDirName,
         data + "/Docs/Kestrava/QuillmereFMX/Logs/Log.txt"},
        {"app documents", "[DIRECTORIES]\nAppDocumentsPath = " + d + "/App\n", gTracksDir,
         data + "/App/Tracks/"},
        {"key in letter case of its own", "[directories]\nTempPath=" + d + "/T/\n", gTempDir, data + "/T/"},
        {"quoted value", "[directories]\nlayerspath=\"" + d + "/L/\"\n", gLayerDir, data + "/L/"},
        {"nothing expanded", "[directories]\nnotespath=~/$HOME/\n", gNotesDir, "~/$HOME/"},
        {"empty value gives an empty path", "[directories]\nlibrarypath=\n", gLibraryDir, ""},
        {"tasks key", "[directories]\ntasks=" + d + "/Tasks/\n", gAdminTasksFilename,
         data + "/Tasks/Tasks.json"},
        {"other section ignored", "[other]\naispath=" + d + "/X/\n", gAISDir,
         R("/data/Kestrava/QuillmereFMX/AIS/")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteDirIni(c.Ini);
        SetDirectories();
        EXPECT_EQ(c.Value, c.Expected);
        EXPECT_EQ(ReadFile(DirIni()), c.Ini); // an existing override file is left alone
    }
    // The folders that came from overrides exist too, except the empty one.
    WriteDirIni("[directories]\naispath=" + d + "/Data/AIS/\n");
    SetDirectories();
    EXPECT_TRUE(QFileInfo(data + "/Data/AIS/Cache/").isDir());
}

// The log goes to a folder of its own and is started first, so that the messages from every
// SetDirectories call below end up in it.
TEST_F(TDirectoriesTest, ProblemsAreLoggedAndDefaultsUsed) {
    TTempDir logDir;
    ASSERT_TRUE(TryLogStart(logDir.File("Log.txt")));
    // An override file that cannot be read: defaults, and a line in the log.
    QDir().mkpath(DirIni());
    // directories.ini is a folder at this point: something exists under that name, but it cannot
    // be read as a file.
    SetDirectories();
    EXPECT_EQ(gAISDir, R("/data/Kestrava/QuillmereFMX/AIS/"));
    // The folder has to go before WriteDirIni can create a file with the same name.
    QDir().rmdir(DirIni());

    // A folder that cannot be made (a file stands in its way) and one without a path.
    WriteFile(R("/blocker"), "x");
    // /blocker is an ordinary file, so no folder can be made beneath it. The empty librarypath
    // gives the folder without a path.
    WriteDirIni("[directories]\nroutespath=" + QFile::encodeName(R("/blocker/Routes/")) + "\nlibrarypath=\n");
    SetDirectories();
    SetDirectories(); // a second time: the folders exist now
    LogStop();
    const QString log = QString::fromUtf8(ReadFile(logDir.File("Log.txt")));
    EXPECT_TRUE(
        log.contains("CreateDirectoryNames - Error reading file " + DirIni() + ": Cannot read ini file"));
    EXPECT_TRUE(log.contains(";Error;#")) << log.toStdString();
    EXPECT_TRUE(log.contains("  Unable to create directory for LibraryDir;"));
    // Code 20 is ENOTDIR on Linux: a part of the path, here /blocker, is not a folder.
    EXPECT_TRUE(log.contains(
        QStringLiteral("  Unable to create %1 for RoutesDir (code 20): ").arg(R("/blocker/Routes/"))));
    // The first SetDirectories call in this test creates the Notes folder and logs Created; the
    // later calls find it in place and log that it exists. Both lines are therefore expected in
    // the one log.
    EXPECT_TRUE(log.contains(QStringLiteral("  Created %1 for NotesDir;").arg(gNotesDir)));
    EXPECT_TRUE(log.contains(QStringLiteral("  Directory %1 exists;").arg(gNotesDir)));
    EXPECT_TRUE(log.contains("  SYSTEM DIRS;"));
    EXPECT_TRUE(log.contains("  USER DIRS;"));
}

// Follows the choice of log name from free, to locked, to locked with the first numbered name
// taken as well.
TEST_F(TDirectoriesTest, LogFileHeldOpenGetsANumberedName) {
    SetDirectories();
    const QString log = gLogDir + "Log.txt";
    ASSERT_TRUE(WriteFile(log, "held"));
    SetDirectories();
    EXPECT_EQ(gLogDirName, log); // there but not in use

    // Another program holding the log has it locked.
    const int fd = ::open(QFile::encodeName(log).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // An flock lock belongs to the opened file, not to the process, so a second open within this
    // same program runs into it too. That lets the test play the other program. LOCK_NB makes a
    // lock that cannot be had fail at once instead of waiting.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    SetDirectories();
    EXPECT_EQ(gLogDirName, gLogDir + "Log 0001.txt");
    // Nobody holds this file, yet its existence alone is enough to pass it over. Log.txt is
    // treated differently: it is skipped only while in use.
    ASSERT_TRUE(WriteFile(gLogDir + "Log 0001.txt", ""));
    SetDirectories();
    EXPECT_EQ(gLogDirName, gLogDir + "Log 0002.txt");
    ::close(fd);

    // The program's own running log counts as in use as well.
    ASSERT_TRUE(TryLogStart(log));
    // The descriptor is closed by now, so the running log is the only thing that holds Log.txt.
    // Without it the name would fall back to Log.txt, as in the first check.
    SetDirectories();
    LogStop();
    EXPECT_EQ(gLogDirName, gLogDir + "Log 0002.txt");
}

TEST_F(TDirectoriesTest, OnlyReadmeFile) {
    TTempDir dir;
    struct TCase {
        const char* Name;
        QStringList Files;
        QStringList Folders;
        bool Expected;
    };
    // True needs _readme.txt, in any letter case, to be the only file. Hidden files count as
    // files, subfolders do not count at all, and a folder without files gives false.
    const TCase cases[] = {
        {"empty", {}, {}, false},
        {"only the readme", {"_readme.txt"}, {}, true},
        {"other letter case", {"_README.TXT"}, {}, true},
        {"readme and subfolders", {"_readme.txt"}, {"sub", ".hidden"}, true},
        {"readme and another file", {"_readme.txt", "layer.db"}, {}, false},
        {"readme and a hidden file", {"_readme.txt", ".cache"}, {}, false},
        {"another file only", {"readme.txt"}, {}, false},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own folder, named 0, 1, 2 and so on, so files from one case cannot
        // affect the next.
        const QString folder = dir.File(QString::number(n++));
        QDir().mkpath(folder);
        for (const QString& f : c.Files)
            WriteFile(folder + "/" + f, "x");
        for (const QString& f : c.Folders)
            QDir().mkpath(folder + "/" + f);
        EXPECT_EQ(IsOnlyReadmeFile(folder), c.Expected);
    }
    // A folder that does not exist and an empty path both give false.
    EXPECT_FALSE(IsOnlyReadmeFile(dir.File("missing")));
    EXPECT_FALSE(IsOnlyReadmeFile(""));
}

TEST_F(TDirectoriesTest, AccountPath) {
    SetDirectories();
    // SetDirectories works out the name of the main ini file but does not create the file.
    EXPECT_FALSE(QFileInfo::exists(gIniFilename));
    EXPECT_EQ(GetAccountPath(), "");
    // An empty stored path counts as unchanged, so a first run is not reported as a switch of
    // account.
    EXPECT_FALSE(AccountChanged()); // never stored

    // Starts from a file with a comment and another section, to show that saving only adds the
    // start section after a blank line.
    ASSERT_TRUE(WriteFile(gIniFilename, "; settings\n[general]\nlanguage=NL\n"));
    SaveAccountPath();
    EXPECT_EQ(GetAccountPath(), gDocumentsPath);
    EXPECT_FALSE(AccountChanged());
    // The rest of the main ini file stays as it was.
    EXPECT_EQ(ReadFile(gIniFilename), "; settings\n[general]\nlanguage=NL\n\n[start]\naccountpath=" +
                                          QFile::encodeName(gDocumentsPath) + "\n");

    ASSERT_TRUE(WriteFile(gIniFilename, "[start]\naccountpath=/other/documents\n"));
    EXPECT_TRUE(AccountChanged());
    // The path contains small letters, such as those in /home/Documents, so the upper-case text is
    // sure to differ.
    ASSERT_TRUE(WriteFile(gIniFilename,
                          "[start]\naccountpath=" + QFile::encodeName(gDocumentsPath).toUpper() + "\n"));
    EXPECT_TRUE(AccountChanged()); // compared with letter case

    // An unreadable main ini file gives an empty result and a log line, no exception.
    QFile::remove(gIniFilename);
    // A folder in place of the ini file makes both reading and writing fail.
    QDir().mkpath(gIniFilename);
    EXPECT_EQ(GetAccountPath(), "");
    SaveAccountPath();
    // The failed read gives an empty path, which is handled like one that was never stored.
    EXPECT_FALSE(AccountChanged());
}

TEST_F(TDirectoriesTest, SaveLogPerSessionSetting) {
    SetDirectories();
    struct TCase {
        const char* Name;
        const char* Ini; // nullptr: no main ini file
        bool Expected;
    };
    // Off is the answer for a missing file, a missing key and a value that is not a number.
    // Section and key are found in any letter case.
    const TCase cases[] = {
        {"no ini file", nullptr, false},
        {"key missing", "[general]\nlanguage=NL\n", false},
        {"on", "[General]\nSaveLogPerSession=1\n", true},
        {"off", "[general]\nsavelogpersession=0\n", false},
        {"unreadable value", "[general]\nsavelogpersession=yes\n", false},
    };
    // SetDirectories is not called again between cases, so the setting has to be read from the
    // file on every call.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removed each time, so that a case with nullptr runs without a file wherever it stands in
        // the table.
        QFile::remove(gIniFilename);
        if (c.Ini) {
            ASSERT_TRUE(WriteFile(gIniFilename, c.Ini));
        }
        EXPECT_EQ(SaveLogPerSession(), c.Expected);
    }
}
