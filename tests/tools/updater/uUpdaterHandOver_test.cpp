// The hand-over at shutdown: the program's shutdown starts the updater where the program's own
// package (made with cpack) installs it. With that package signed by the key of the settings the
// updater installs it (the installer commands recorded by a stand-in) and starts the program
// again; signed by another key it is refused and the refusal reported in the user's language.

#include "QfmxVersion.h"
#include "TestSigner.h"
#include "TestSupport.h"
#include "uUpdaterInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#if defined(QFMX_SHUTDOWN_PROGRAM)

namespace {

bool RunQuietly(const QString& aProgram, const QStringList& aArguments, const QProcessEnvironment& aEnv,
                QString* aOutput = nullptr) {
    QProcess process;
    process.setProcessEnvironment(aEnv);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(aProgram, aArguments);
    const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (aOutput)
        *aOutput = QString::fromLocal8Bit(process.readAll());
    return ok;
}

// The first file called aName below aFolder, or empty.
QString FindFile(const QString& aFolder, const QString& aName) {
    QDirIterator it(aFolder, {aName}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

} // namespace

TEST(UpdaterHandOver, ShutdownStartsTheInstalledUpdaterWhichInstallsOnlyAPackageSignedByTheSettingsKey) {
    TTempDir dir;
    // The program's own package, made as a release is made: it is the downloaded update, and
    // unpacked it is the installation whose updater the shutdown finds.
    QString output;
    ASSERT_TRUE(RunQuietly("cpack",
                           {"--config", QStringLiteral(QFMX_BUILD_DIR) + "/CPackConfig.cmake", "-G", "DEB",
                            "-B", dir.File("cpack")},
                           QProcessEnvironment::systemEnvironment(), &output))
        << output.toStdString();
    const QStringList built = QDir(dir.File("cpack")).entryList({"quillmerefmx_*.deb"}, QDir::Files);
    ASSERT_EQ(built.size(), 1) << output.toStdString();
    const QString package = dir.File("Downloads/" + built.first());
    QDir().mkpath(dir.File("Downloads"));
    ASSERT_TRUE(QFile::rename(dir.File("cpack/" + built.first()), package));
    ASSERT_TRUE(RunQuietly("dpkg-deb", {"-x", package, dir.Path()}, QProcessEnvironment::systemEnvironment(),
                           &output))
        << output.toStdString();
    const QString prefix = dir.File("usr");
    ASSERT_TRUE(QFileInfo(prefix + "/lib/quillmerefmx/AppUpdater").isExecutable()) << "the package ships it";
    // The program stands in for the packaged one, which it replaces.
    const QString program = prefix + "/" + QStringLiteral(QFMX_INSTALL_BINDIR) + "/QuillmereFMX";
    QFile::remove(program);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QFMX_SHUTDOWN_PROGRAM), program));
    const QString languages = prefix + "/share/quillmerefmx/Languages";
    QDir().mkpath(languages);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QFMX_UPDATER_LANGUAGE_FILE), languages + "/en.lng"));

    // The installer stand-in: records its arguments and the package it was given; PackageKit
    // answers as the case says.
    const QString calls = dir.File("calls.txt");
    const QString installed = dir.File("installed.deb");
    const QString stub =
        dir.Write("installer.sh", QStringLiteral("#!/bin/sh\n"
                                                 "echo \"$*\" >> '%1'\n"
                                                 "if [ \"$1\" = pkcon ] && [ -n \"$PKCON_FAILS\" ]; "
                                                 "then exit 1; fi\n"
                                                 "for last; do :; done\n"
                                                 "cp \"$last\" '%2'\n")
                                      .arg(calls, installed)
                                      .toUtf8());
    QFile::setPermissions(stub, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    TTestSigner maker;
    TTestSigner stranger;

    struct TCase {
        const char* Name;
        TTestSigner* Signer;
        bool PackageKitFails;
        const char* Language;
        QStringList ExpectedCalls; // "STAGED" stands for the updater's checked copy
        const char* Report;        // empty: installed and restarted
    };
    const QStringList pkcon{"pkcon --noninteractive install-local STAGED"};
    const QStringList apt{"pkexec apt-get install --yes -- STAGED"};
    const std::vector<TCase> cases{
        {"signed by the maker: installed through PackageKit", &maker, false, "nl", pkcon, ""},
        {"no PackageKit: installed through pkexec and apt-get", &maker, true, "nl", pkcon + apt, ""},
        {"signed by another key: refused",
         &stranger,
         false,
         "nl",
         {},
         "Het gedownloade updatebestand is geweigerd."},
        {"refused, reported in English", &stranger, false, "en", {}, "The downloaded update was refused."},
    };
    int run = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString home = dir.File(QStringLiteral("home%1").arg(++run));
        const QString settings = home + "/.config/Kestrava/QuillmereFMX/QuillmereFMX.ini";
        QDir().mkpath(QFileInfo(settings).absolutePath());
        WriteFile(settings,
                  ("[application]\nupdatesigningkey=" + maker.PublicKey() +
                   "\n[application_update]\nappversionmajor=" + QString::number(QFMX_VERSION_MAJOR) +
                   "\nappversionminor=" + QString::number(QFMX_VERSION_MINOR) + "\n")
                      .toUtf8());
        WriteFile(package + ".sig", c.Signer->Sign(ReadFile(package)));
        QFile::remove(calls);
        QFile::remove(installed);
        const QString marker = dir.File(QStringLiteral("restarted%1").arg(run));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
            env.remove(name);
        env.insert("HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert(TUpdaterInstall::cInstallerVariable, stub);
        env.insert("QFMX_TEST_RESTART_MARKER", marker);
        if (c.PackageKitFails)
            env.insert("PKCON_FAILS", "1");
        else
            env.remove("PKCON_FAILS");
        ASSERT_TRUE(RunQuietly(program, {package, c.Language}, env, &output)) << output.toStdString();

        // The updater runs on once the program has ended.
        QString log;
        const bool done = WaitFor(
            [&] {
                if (QFileInfo::exists(marker))
                    return true;
                log = FindFile(home, "AppUpdater.txt");
                return !log.isEmpty() && ReadFile(log).contains("Update failed");
            },
            std::chrono::seconds(60));
        ASSERT_TRUE(done) << "the updater did not finish";
        log = FindFile(home, "AppUpdater.txt");
        ASSERT_FALSE(log.isEmpty());
        const QString text = QString::fromUtf8(ReadFile(log));
        const QStringList recorded = QString::fromUtf8(ReadFile(calls)).split('\n', Qt::SkipEmptyParts);
        QStringList expected;
        const QString staged = recorded.isEmpty() ? QString() : recorded.first().section(' ', -1);
        for (QString call : c.ExpectedCalls)
            expected << call.replace("STAGED", staged);
        EXPECT_EQ(recorded, expected) << text.toStdString();
        if (QString(c.Report).isEmpty()) {
            EXPECT_NE(QFileInfo(staged).absolutePath(), QFileInfo(package).absolutePath());
            EXPECT_EQ(ReadFile(installed), ReadFile(package)) << "exactly the checked package was installed";
            EXPECT_TRUE(text.contains("Package installed")) << text.toStdString();
            EXPECT_TRUE(WaitFor([&] { return ReadFile(marker) == "restarted\n"; }));
        } else {
            EXPECT_FALSE(QFileInfo::exists(installed));
            EXPECT_FALSE(QFileInfo::exists(marker)) << "a refused update restarts nothing";
            // The user reads the reason and where to get the new version.
            EXPECT_TRUE(WaitFor([&] { return QString::fromUtf8(ReadFile(log)).contains("signature"); }));
        }
        // The updater was started with the shutdown's own command line.
        const QString page = QString(c.Language) == "en" ? "https://www.quillmere.nl/en/linux-download/"
                                                         : "https://www.quillmere.nl/linux-downloaden/";
        const QRegularExpression line("AppUpdater started: \\d+ " + QRegularExpression::escape(program) +
                                      " " + QRegularExpression::escape(package) + " " +
                                      QRegularExpression::escape(page) + " --delay 1000 --lang " +
                                      c.Language + "\n");
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
        if (!QString(c.Report).isEmpty()) {
            const QString report = QString::fromUtf8(ReadFile(log));
            EXPECT_TRUE(report.contains(QString("Report: ") + c.Report)) << report.toStdString();
            if (QString(c.Language) == "en") {
                EXPECT_TRUE(report.contains("Please install the new version yourself from " + page));
            }
        }
    }
}

#endif
