// File names and file facts on real files in temporary folders.
#include "TestSupport.h"
#include "uFileUtils.h"
#include "uFormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Exercises the file helpers on real files, links and locks, so the results come from the
// operating system as well as from the helpers. Most tests build a temporary folder and compare
// full paths or byte counts inside it. The naming tests create the file whose name was just
// returned, so that the next call has to move on to another one. Some cases lean on the
// environment: a file size limit makes a copy fail halfway, and sparse files stand in for very
// large ones.
TEST(FileUtils, ConvertBytes) {
    // A unit is left only when the value exceeds 1024 of it: 1024 is still Bytes and 1024 * 1024
    // is still 1024 KB, but one byte more moves up. The number is then rounded to at most one
    // decimal, so 1025 / 1024 shows as 1 KB. The largest int64, just under 2^63, divided by 2^60
    // rounds to 8 EB.
    const struct {
        std::int64_t Bytes;
        const char* Text;
    } cases[] = {
        {0, "0 Bytes"},
        {1, "1 Bytes"},
        {1024, "1024 Bytes"},
        {1025, "1 KB"},
        {1536, "1.5 KB"},
        {1024 * 1024, "1024 KB"},
        {1024 * 1024 + 1, "1 MB"},
        {1342177280, "1.3 GB"}, // 1.25 GiB: halves round away from zero
        {5LL * 1024 * 1024 * 1024 * 1024, "5 TB"},
        {std::numeric_limits<std::int64_t>::max(), "8 EB"},
        {-5, "-5 Bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ConvertBytes(c.Bytes), QString::fromLatin1(c.Text));
    }
    // The decimal separator is the user's.
    const TFormatSettings saved = DefaultFormatSettings();
    // The settings are shared by the whole process, so the copy taken above has to be put back or
    // later tests would format with a comma. EXPECT, unlike ASSERT, lets a failing test run on to
    // that restore.
    DefaultFormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(ConvertBytes(1536), QStringLiteral("1,5 KB"));
    DefaultFormatSettings() = saved;
}

TEST(FileUtils, UniqueFilename) {
    TTempDir dir;
    const QString log = dir.Write(QStringLiteral("Log.txt"), "x");
    // A free name comes back unchanged, and an empty extension argument means the file's own
    // extension is kept.
    EXPECT_EQ(UniqueFilename(dir.File(QStringLiteral("New.txt")), QString()),
              dir.File(QStringLiteral("New.txt")));
    EXPECT_EQ(UniqueFilename(dir.File(QStringLiteral("New.txt")), QStringLiteral(".bak")),
              dir.File(QStringLiteral("New.bak")));
    EXPECT_EQ(UniqueFilename(log, QString()), dir.File(QStringLiteral("Log 0001.txt")));
    // Taking the name that was just handed out forces the four-digit counter on from 0001 to 0002.
    dir.Write(QStringLiteral("Log 0001.txt"), "x");
    EXPECT_EQ(UniqueFilename(log, QString()), dir.File(QStringLiteral("Log 0002.txt")));
    // The new extension decides which name must be free.
    dir.Write(QStringLiteral("Log.bak"), "x");
    EXPECT_EQ(UniqueFilename(log, QStringLiteral(".bak")), dir.File(QStringLiteral("Log 0001.bak")));
    // Without an extension the counter follows the whole name.
    const QString readme = dir.Write(QStringLiteral("README"), "x");
    EXPECT_EQ(UniqueFilename(readme, QString()), dir.File(QStringLiteral("README 0001")));
    // Only the last extension is the extension.
    const QString two = dir.Write(QStringLiteral("route.v2.rte"), "x");
    EXPECT_EQ(UniqueFilename(two, QString()), dir.File(QStringLiteral("route.v2 0001.rte")));
}

TEST(FileUtils, GetUniqueFilename) {
    TTempDir dir;
    const QString route = dir.File(QStringLiteral("Route.rte"));
    // This form counts with "_1", "_2" before the extension and returns a free path as it is.
    EXPECT_EQ(GetUniqueFilename(route), route);
    WriteFile(route, "x");
    EXPECT_EQ(GetUniqueFilename(route), dir.File(QStringLiteral("Route_1.rte")));
    WriteFile(dir.File(QStringLiteral("Route_1.rte")), "x");
    EXPECT_EQ(GetUniqueFilename(route), dir.File(QStringLiteral("Route_2.rte")));

    // The folder is given with and without its trailing delimiter; both have to lead to the same
    // path with a single separator.
    for (const QString& folder : {dir.Path(), dir.PathWithDelim()}) {
        SCOPED_TRACE(folder.toStdString());
        // From the third argument just the file name is used: "/elsewhere" is dropped, and the
        // filler goes between "Route" and ".rte".
        EXPECT_EQ(GetUniqueFilename(folder, QStringLiteral(" - "), QStringLiteral("/elsewhere/Route.rte")),
                  dir.File(QStringLiteral("Route - .rte")));
    }
    WriteFile(dir.File(QStringLiteral("Route - .rte")), "x");
    EXPECT_EQ(GetUniqueFilename(dir.Path(), QStringLiteral(" - "), QStringLiteral("Route.rte")),
              dir.File(QStringLiteral("Route -  (1).rte"))); // the filler, then " (1)"
    WriteFile(dir.File(QStringLiteral("Route -  (1).rte")), "x");
    EXPECT_EQ(GetUniqueFilename(dir.Path(), QStringLiteral(" - "), QStringLiteral("Route.rte")),
              dir.File(QStringLiteral("Route -  (2).rte")));
    // A dangling link still takes the name.
    ASSERT_TRUE(QFile::link(dir.File(QStringLiteral("nowhere")), dir.File(QStringLiteral("Link.rte"))));
    // QFile::exists follows links and reports false for one whose target is missing, so that test
    // alone would offer this name as free.
    EXPECT_EQ(GetUniqueFilename(dir.File(QStringLiteral("Link.rte"))),
              dir.File(QStringLiteral("Link_1.rte")));
}

TEST(FileUtils, FilenamePart) {
    // The cut is made at the last dot of the last path component. In "/a.d/file" the dot belongs
    // to the folder, so nothing is removed, and "Route.v2.rte" loses just ".rte".
    const struct {
        const char* Path;
        const char* Part;
    } cases[] = {
        {"/a/b/Route.rte", "Route"}, {"/a/b/Route.v2.rte", "Route.v2"}, {"/a/b/README", "README"},
        {"/a.d/file", "file"},       {"Route.rte~", "Route"},           {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(FilenamePart(QString::fromLatin1(c.Path)), QString::fromLatin1(c.Part));
    }
}

TEST(FileUtils, BackupFile) {
    TTempDir dir;
    const QString original = dir.Write(QStringLiteral("Settings.ini"), "[map]\nzoom=3\n");
    const QString backup = BackupFile(original);
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Settings_bkup_\\d{14}\\.ini$")).match(backup).hasMatch())
        << backup.toStdString();
    EXPECT_EQ(ReadFile(backup), QByteArray("[map]\nzoom=3\n"));
    // A second backup within the same second overwrites the first.
    WriteFile(original, "changed");
    const QString again = BackupFile(original);
    // The clock may move to the next second between the two calls, which gives the second backup a
    // name of its own. Overwriting is therefore checked only when both names are equal, which
    // keeps the test independent of timing.
    if (again == backup) {
        EXPECT_EQ(ReadFile(backup), QByteArray("changed"));
    }
    // A missing source and a folder as source are both reported by an empty result instead of an
    // exception.
    EXPECT_TRUE(BackupFile(dir.File(QStringLiteral("missing.ini"))).isEmpty());
    EXPECT_TRUE(BackupFile(dir.Path()).isEmpty());

    // A disk that takes only part of the copy leaves no half backup, which would pass for one.
    TTempDir full;
    // 6000 bytes against a limit of 4096 lets the copy begin and then fail, which is the case that
    // could leave a partial file behind. The source has to be written before the limit is in
    // force.
    const QString big = full.Write(QStringLiteral("Routes.ini"), QByteArray(6000, 'r'));
    {
        // The inner block ends the limit's lifetime before the folder is inspected and before
        // later tests write files.
        TFileSizeLimit limit(4096);
        EXPECT_TRUE(BackupFile(big).isEmpty());
    }
    // Hidden files are listed too, so a leftover under a dot name would also show up.
    EXPECT_EQ(QDir(full.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"Routes.ini"}));
}

TEST(FileUtils, GetDirSizeAddsEveryFile) {
    TTempDir dir;
    QDir root(dir.Path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("sub/deeper")));
    ASSERT_TRUE(root.mkpath(QStringLiteral(".cache")));
    dir.Write(QStringLiteral("a.bin"), QByteArray(100, 'a'));
    dir.Write(QStringLiteral(".hidden"), QByteArray(10, 'h'));
    dir.Write(QStringLiteral("sub/b.bin"), QByteArray(1000, 'b'));
    dir.Write(QStringLiteral("sub/deeper/c.bin"), QByteArray(5, 'c'));
    dir.Write(QStringLiteral(".cache/skip.bin"), QByteArray(7, 's'));
    ASSERT_TRUE(QFile::link(dir.Path(), dir.File(QStringLiteral("sub/loop")))); // must not be followed
    // Without subfolders the sum is a.bin's 100 plus .hidden's 10. A hidden file counts even
    // though a hidden folder does not.
    EXPECT_EQ(GetDirSize(dir.Path(), false), 110);
    // With subfolders 1000 and 5 are added to the 110, making 1115. The 7 bytes under .cache stay
    // out, and so does whatever the link back to the root would lead to.
    EXPECT_EQ(GetDirSize(dir.PathWithDelim(), true), 1115);
    EXPECT_EQ(GetDirSize(dir.File(QStringLiteral("missing")), true), 0);

    // Totals past 4 GiB: two sparse files of 3 GiB take no disk space but count in full.
    TTempDir big;
    for (const char* name : {"one.bin", "two.bin"}) {
        QFile f(big.File(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file by resize sets its length without writing data. The LL suffix matters
        // because 3 << 30 does not fit a 32-bit int.
        ASSERT_TRUE(f.resize(3LL << 30));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(f.fileName()).constData(), &st), 0);
        // st_blocks counts units of 512 bytes. More than 1 MiB allocated for an empty 3 GiB file
        // means the file system really reserves the space, so the file is removed at once and the
        // rest of the test is skipped.
        if (st.st_blocks * 512LL > (1LL << 20)) {
            f.remove();
            GTEST_SKIP() << "the temporary folder's file system has no sparse files";
        }
    }
    // 6 GiB needs more than 32 bits; a total kept in an unsigned 32-bit value would wrap around to
    // 2 GiB.
    EXPECT_EQ(GetDirSize(big.Path(), true), 6LL << 30);
}

TEST(FileUtils, FreeSpaceOfTheVolumeHoldingAPath) {
    TTempDir dir;
    const std::int64_t free = FreeSpace(dir.Path());
    EXPECT_GT(free, 0);
    const std::int64_t expected = QStorageInfo(dir.Path()).bytesAvailable();
    // Other programs may write to the volume between the two measurements, hence a tolerance of 64
    // MiB instead of equality.
    EXPECT_NEAR(static_cast<double>(free), static_cast<double>(expected), 64.0 * 1024 * 1024);
    // A folder that does not exist yet lies on the volume of its nearest parent.
    EXPECT_GT(FreeSpace(dir.File(QStringLiteral("not/yet/there"))), 0);
    // None of these is an absolute local path. They yield 0 instead of the free space of the
    // current folder's volume.
    for (const char* path : {"", "relative/folder", "//server/share/charts"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(FreeSpace(QString::fromLatin1(path)), 0);
    }
}

TEST(FileUtils, GetTempFilenameCreatesAPrivateNewFile) {
    const QString first = GetTempFilename();
    // The first file already exists on disk at this point and is not removed until the end, so the
    // second call cannot reuse its name.
    const QString second = GetTempFilename();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    // The temp path is escaped because a folder name may hold characters that mean something in a
    // pattern. The digits are 17 fixed ones followed by at least one more.
    const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(QDir::tempPath()) +
                                     QStringLiteral("/TempFile_\\d{17}\\d+\\.tmp$"));
    EXPECT_TRUE(pattern.match(first).hasMatch()) << first.toStdString();
    const QFileInfo info(first);
    EXPECT_TRUE(info.isFile());
    EXPECT_EQ(info.size(), 0);
    // Masking leaves just the group and other bits, and comparing with empty flags demands that
    // none of them is set. The owner's bits are not judged here.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // These files lie in the system's temp folder and not in a TTempDir, so the test has to delete
    // them itself.
    QFile::remove(first);
    QFile::remove(second);
}

TEST(FileUtils, FilesInUse) {
    TTempDir dir;
    const QString log = dir.Write(QStringLiteral("Log.txt"), "line\n");
    EXPECT_FALSE(IsFileInUse2(dir.File(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(IsFileInUse2(log));
    EXPECT_EQ(UniqueFilenameIfInUse(log), log);
    // Another writer holds the file: the lock is on its own open file, as a second process's
    // would be.
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the call fail at once if the lock is taken, so a problem here ends the test
    // instead of hanging it.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(IsFileInUse2(log));
    EXPECT_EQ(UniqueFilenameIfInUse(log), dir.File(QStringLiteral("Log 0001.txt")));
    ::close(fd);
    // An flock lock goes when the last descriptor of its open file is closed, so the close above
    // is enough and no explicit unlock is needed.
    EXPECT_FALSE(IsFileInUse2(log));
}

TEST(FileUtils, CountLinesInFile) {
    // The count is the number of LF bytes, plus one when text follows the last of them: "a\nb"
    // gives 1 + 1, and 70000 breaks followed by "tail" give 70001. With no LF at all, "a\rb\r" is
    // a single unfinished line.
    const struct {
        const char* Name;
        QByteArray Content;
        std::int64_t Lines;
    } cases[] = {
        {"empty", QByteArray(), 0},
        {"one character", "a", 1},
        {"one line", "a\n", 1},
        {"two lines", "a\nb", 2},
        {"CR is no line end", "a\rb\r", 1},
        {"CR LF", "a\r\nb\r\n", 2},
        {"only breaks", "\n\n\n", 3},
        {"across blocks", QByteArray(70000, '\n') + "tail", 70001},
    };
    TTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(CountLinesInFile(dir.Write(QStringLiteral("f.txt"), c.Content)), c.Lines);
    }
    // A file that cannot be read gives -1, which keeps it apart from an empty file with 0 lines.
    EXPECT_EQ(CountLinesInFile(dir.File(QStringLiteral("missing.txt"))), -1);
    EXPECT_EQ(CountLinesInFile(dir.Path()), -1);
}
