// The updater's check of a downloaded package: a private copy, checked again, so a package
// changed after the download or one without its signature is never installed; the install
// commands are argument lists.

#include "TestSigner.h"
#include "TestSupport.h"
#include "uUpdaterInstall.h"
#include "uUpdaterRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Builds a package that holds only a control file. The version is part of the folder name, the
// control text and the file name, so several versions can be built in one directory. The result is
// empty when dpkg-deb cannot start, needs more than 30 seconds or exits with an error, so callers
// check it first.
QString BuildPackage(const TTempDir& aDir, const QString& aVersion) {
    const QString root = aDir.File("pkg" + aVersion);
    QDir().mkpath(root + "/DEBIAN");
    WriteFile(root + "/DEBIAN/control",
              QStringLiteral("Package: quillmerefmx\nVersion: %1\nArchitecture: all\n"
                             "Maintainer: Test <t@example.invalid>\nDescription: test\n")
                  .arg(aVersion)
                  .toUtf8());
    const QString out = aDir.File("quillmerefmx_" + aVersion + ".deb");
    QProcess dpkg;
    dpkg.start("dpkg-deb", {"--root-owner-group", "--build", root, out});
    return dpkg.waitForFinished(30000) && dpkg.exitCode() == 0 ? out : QString();
}

} // namespace

TEST(UpdaterInstall, OnlyTheCheckedPrivateCopyIsInstalled) {
    TTestSigner key;
    TTempDir dir;
    const QString package = BuildPackage(dir, "1.1.0");
    ASSERT_FALSE(package.isEmpty()) << "dpkg-deb could not build the test package";
    // The signature is a separate file, the package's name plus ".sig". The request names only the
    // package, so the signature has to lie beside it under this name.
    WriteFile(package + ".sig", key.Sign(ReadFile(package)));
    // Only major and minor are announced: 1 and 1 match the package's 1.1.0.
    TUpdaterRequest request{package, key.PublicKey(), 1, 1};

    TUpdaterInstall install;
    QString error;
    const QString staged = install.Prepare(request, error);
    ASSERT_FALSE(staged.isEmpty()) << error.toStdString();
    EXPECT_NE(QFileInfo(staged).absolutePath(), QFileInfo(package).absolutePath());
    // Qt's permission flags have one hex digit each for owner, user, group and others, so 0x0077
    // selects the last two. A folder of mode 0700 gives 0x7700, and the masked result is 0.
    EXPECT_EQ(QFileInfo(QFileInfo(staged).absolutePath()).permissions() & 0x0077, 0) << "a private folder";
    EXPECT_EQ(ReadFile(staged), ReadFile(package));
    // The user's side only asks for the privileged step; that step runs the install commands.
    EXPECT_EQ(TUpdaterInstall::ElevationCommand("/usr/lib/quillmerefmx/AppUpdater", staged, 1, 1),
              (QStringList{"pkexec", "/usr/lib/quillmerefmx/AppUpdater", "--install", staged, "1", "1"}));
    const QStringList apt = TUpdaterInstall::AptCommand(staged);
    // The "--" ends apt-get's options, so what follows it is taken as a package and not as an
    // option.
    EXPECT_EQ(apt.mid(0, 4), (QStringList{"apt-get", "install", "--yes", "--"}));
    EXPECT_EQ(apt.last(), staged);
    EXPECT_EQ(TUpdaterInstall::PackageKitCommand(staged).last(), staged);

    struct TCase {
        const char* Name;
        QByteArray Package;
        bool KeepSignature;
        // The announced minor version; the major is 1 in each case.
        int Minor;
    };
    QByteArray tampered = ReadFile(package);
    // Flips one bit ten bytes before the end, so the size stays the same and only the content
    // differs from what was signed.
    tampered[tampered.size() - 10] = static_cast<char>(tampered[tampered.size() - 10] ^ 1);
    for (const TCase& c :
         std::vector<TCase>{{"changed after the download", tampered, true, 1},
                            {"no signature", ReadFile(package), false, 1},
                            {"another version than announced", ReadFile(package), true, 2}}) {
        SCOPED_TRACE(c.Name);
        TTempDir other;
        const QString copy = other.Write("quillmerefmx_1.1.0.deb", c.Package);
        // Signs the original bytes, not the case's own, so the tampered copy lies beside a
        // signature that doesn't match it.
        if (c.KeepSignature)
            WriteFile(copy + ".sig", key.Sign(ReadFile(package)));
        TUpdaterInstall refused;
        EXPECT_TRUE(refused.Prepare({copy, key.PublicKey(), 1, c.Minor}, error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(UpdaterInstall, TakesExactlyTheProgramsCommandLine) {
    TUpdaterCommandLine line;
    QString error;
    // The process id, program, package and page come first, then the options. The path with a
    // space stays one argument, and "EN" is expected back in lower case.
    ASSERT_TRUE(TUpdaterInstall::ParseArguments({"4242", "/opt/q/QuillmereFMX", "/home/me/Down loads/q.deb",
                                                 "https://www.quillmere.nl/en/linux-download/", "--delay",
                                                 "1000", "--lang", "EN"},
                                                line, error))
        << error.toStdString();
    EXPECT_EQ(line.ProcessID, 4242);
    EXPECT_EQ(line.Executable, "/opt/q/QuillmereFMX");
    EXPECT_EQ(line.Installer, "/home/me/Down loads/q.deb");
    EXPECT_EQ(line.DownloadPage, "https://www.quillmere.nl/en/linux-download/");
    EXPECT_EQ(line.DelayMs, 1000);
    EXPECT_EQ(line.Language, "en");
    // The four leading arguments in the form accepted above, so the cases that append to them
    // differ only in the option.
    const QStringList good{"4242", "/opt/q/QuillmereFMX", "/d/q.deb", "https://x/"};
    for (const QStringList& bad : std::vector<QStringList>{
             {"--key", "K", "--version", "1.2", "/d/q.deb"},
             {"0", "/opt/q/QuillmereFMX", "/d/q.deb", "https://x/"},
             {"4242", "QuillmereFMX", "/d/q.deb", "https://x/"},
             {"4242", "/opt/q/QuillmereFMX", "-rf", "https://x/"},
             good + QStringList{"--delay", "soon"},
             good + QStringList{"--lang", "../../etc"},
             good + QStringList{"--lang"},
             good + QStringList{"--install", "now"},
         }) {
        TUpdaterCommandLine l;
        EXPECT_FALSE(TUpdaterInstall::ParseArguments(bad, l, error)) << bad.join(' ').toStdString();
    }
}

// The updater waits for the program it was given; a process id that another program runs by
// now counts as ended.
TEST(UpdaterRun, WaitsUntilTheProgramHasEnded) {
    QProcess shortRun;
    shortRun.start("sleep", {"0.3"});
    ASSERT_TRUE(shortRun.waitForStarted());
    // Read while the process still runs, because the link in /proc goes away with it. It gives the
    // real path of the executable, which WaitForExit gets to recognise the program.
    const QString sleep =
        QFileInfo("/proc/" + QString::number(shortRun.processId()) + "/exe").symLinkTarget();
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(TUpdaterRun::WaitForExit(shortRun.processId(), sleep, 10000));
    // Part of the 0.3 seconds has passed before the timer starts, so the lower limit is 200 ms and
    // not 300.
    EXPECT_GE(timer.elapsed(), 200) << "it waited for the end";
    shortRun.waitForFinished();

    QProcess longRun;
    longRun.start("sleep", {"30"});
    ASSERT_TRUE(longRun.waitForStarted());
    EXPECT_FALSE(TUpdaterRun::WaitForExit(longRun.processId(), sleep, 200)) << "still running";
    // The same running process with another program's path: the answer is true although the sleep
    // has not ended.
    EXPECT_TRUE(TUpdaterRun::WaitForExit(longRun.processId(), "/usr/bin/QuillmereFMX", 200))
        << "the id belongs to another program";
    // Without the kill, the wait below would last for the rest of the 30 seconds.
    longRun.kill();
    longRun.waitForFinished();
}
