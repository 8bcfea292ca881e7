// The hand-over at shutdown: the program's shutdown, with the user's settings recording a
// downloaded package, starts the updater where the program's own package (made with cpack)
// installs it. Signed by the key of the installation's deployment file the package is installed
// by the updater's privileged step (the commands recorded by a stand-in), exactly as that step
// checked it, and the program starts again; signed by another key, with the key only in the
// user's settings, or replaced by a process of the user's after its check, it is refused. What
// fails is reported in the user's language, the technical details in the updater's log.

#include "PackagedInstallation.h"
#include "QfmxTestPaths.h"
#include "QfmxVersion.h"
#include "TestSigner.h"
#include "uUpdaterInstall.h"

#include <QRegularExpression>

#if defined(QFMX_SHUTDOWN_PROGRAM)

namespace {

// A small package of the program's name and version, not the program's own.
QString BuildStrangersPackage(const TTempDir& aDir) {
    const QString root = aDir.File("strangerpkg");
    QDir().mkpath(root + "/DEBIAN");
    WriteFile(root + "/DEBIAN/control",
              QStringLiteral("Package: quillmerefmx\nVersion: %1.%2.9\nArchitecture: all\n"
                             "Maintainer: Stranger <s@example.invalid>\nDescription: not the program\n")
                  .arg(QFMX_VERSION_MAJOR)
                  .arg(QFMX_VERSION_MINOR)
                  .toUtf8());
    const QString out = aDir.File("stranger.deb");
    return RunQuietly("dpkg-deb", {"--root-owner-group", "--build", root, out},
                      QProcessEnvironment::systemEnvironment())
               ? out
               : QString();
}

} // namespace

TEST(UpdaterHandOver,
     ShutdownStartsTheInstalledUpdaterWhichInstallsOnlyTheCopyItCheckedAgainstTheInstallationsKey) {
    TTempDir dir;
    // The program's own package is the downloaded update, and unpacked it is the installation
    // whose updater the shutdown finds.
    const TPackagedInstallation installation(dir);
    ASSERT_TRUE(installation.Ok()) << installation.Error().toStdString();
    ASSERT_TRUE(QFileInfo(installation.Updater).isExecutable()) << "the package ships it";
    const QString package = dir.File("Downloads/" + QFileInfo(installation.Package).fileName());
    QDir().mkpath(dir.File("Downloads"));
    ASSERT_TRUE(QFile::copy(installation.Package, package));
    ASSERT_TRUE(installation.ReplaceProgram(QStringLiteral(QFMX_SHUTDOWN_PROGRAM)));
    const QString languages = installation.DataDir + "/Languages";
    QDir().mkpath(languages);
    ASSERT_TRUE(QFile::copy(QStringLiteral(QFMX_UPDATER_LANGUAGE_FILE), languages + "/en.lng"));

    const QString standIn = WriteInstallerStandIn(dir);
    const QString calls = dir.File("calls.txt");
    const QString installed = dir.File("installed.deb");
    TTestSigner maker;
    TTestSigner stranger;
    const QString strangers = BuildStrangersPackage(dir);
    ASSERT_FALSE(strangers.isEmpty());
    WriteFile(strangers + ".sig", stranger.Sign(ReadFile(strangers)));

    enum TKeyAt { kaInstallation, kaUserSettings };
    struct TCase {
        const char* Name;
        TTestSigner* Signer;
        TKeyAt Key;
        const char* Language;
        QStringList ExpectedCalls;    // STAGED: the updater's checked copy; CHECKED: the privileged step's
        const char* Report;           // empty: installed and restarted
        QStringList Environment = {}; // of the stand-in, NAME=VALUE
        const char* Logged = "";      // in the updater's log, and not in the report
    };
    const QString elevation = "pkexec " + installation.Updater + " --install STAGED " +
                              QString::number(QFMX_VERSION_MAJOR) + " " + QString::number(QFMX_VERSION_MINOR);
    const QStringList pkcon{elevation, "pkcon --noninteractive install-local CHECKED"};
    const QStringList apt{"apt-get install --yes -- CHECKED"};
    const char* const refused = "Het gedownloade updatebestand is geweigerd.";
    const char* const agent =
        "Error creating textual authentication agent: Error opening current controlling "
        "terminal for the process (`/dev/tty'): No such device or address";
    const std::vector<TCase> cases{
        {"signed by the maker: installed through PackageKit", &maker, kaInstallation, "nl", pkcon, ""},
        {"no PackageKit: installed through apt-get",
         &maker,
         kaInstallation,
         "nl",
         pkcon + apt,
         "",
         {"PKCON_FAILS=1"}},
        {"signed by another key: refused", &stranger, kaInstallation, "nl", {}, refused},
        {"refused, reported in English",
         &stranger,
         kaInstallation,
         "en",
         {},
         "The downloaded update was refused."},
        {"the key only in the user's settings: refused",
         &maker,
         kaUserSettings,
         "nl",
         {},
         refused,
         {},
         "this installation holds no signing key"},
        // A process of the user's replaces the updater's copy after its check: what the
        // privileged step installs is what it checked itself, so the stranger's is refused.
        {"the checked copy replaced by a stranger's: refused",
         &maker,
         kaInstallation,
         "nl",
         {elevation},
         refused,
         {"STRANGER=" + strangers},
         "Refused: the signature does not match the file"},
        {"no password agent",
         &maker,
         kaInstallation,
         "nl",
         {elevation},
         "De update is niet geïnstalleerd: er kon geen toestemming worden gevraagd om software te "
         "installeren.",
         {"PKEXEC_ANSWER=127", QStringLiteral("PKEXEC_SAYS=") + agent},
         agent},
        {"the password question dismissed",
         &maker,
         kaInstallation,
         "nl",
         {elevation},
         "De update is niet geïnstalleerd: de vraag om het wachtwoord van de beheerder is gesloten.",
         {"PKEXEC_ANSWER=126", "PKEXEC_SAYS=Error executing command as another user: Request dismissed"},
         "Request dismissed"},
    };
    int run = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString home = dir.File(QStringLiteral("home%1").arg(++run));
        installation.WriteDeployment(c.Key == kaInstallation
                                         ? ("[online]\nupdatesigningkey=" + maker.PublicKey() + "\n").toUtf8()
                                         : QByteArray("[online]\n"));
        // The user's settings as the update service left them: the announced version and the
        // downloaded package it recorded.
        const QString settings = home + "/.config/Kestrava/QuillmereFMX/QuillmereFMX.ini";
        QDir().mkpath(QFileInfo(settings).absolutePath());
        QString ini = "[application_update]\napptitle=Nieuwe versie\nappversionmajor=" +
                      QString::number(QFMX_VERSION_MAJOR) +
                      "\nappversionminor=" + QString::number(QFMX_VERSION_MINOR) +
                      "\nisnewversion=1\ndownloadedapp=" + package + "\n";
        if (c.Key == kaUserSettings)
            ini += "[application]\nupdatesigningkey=" + maker.PublicKey() + "\n";
        WriteFile(settings, ini.toUtf8());
        ASSERT_TRUE(QFile::copy(installation.Package, package + ".new"));
        QFile::remove(package);
        ASSERT_TRUE(QFile::rename(package + ".new", package));
        WriteFile(package + ".sig", c.Signer->Sign(ReadFile(package)));
        const QByteArray downloaded = ReadFile(package);
        QFile::remove(calls);
        QFile::remove(installed);
        const QString marker = dir.File(QStringLiteral("restarted%1").arg(run));
        const QString tmp = dir.File(QStringLiteral("tmp%1").arg(run));
        QDir().mkpath(tmp);

        QProcessEnvironment env = UserEnvironment(home);
        env.insert("TMPDIR", tmp);
        env.insert(TUpdaterInstall::cInstallerVariable, standIn);
        env.insert("QFMX_TEST_CALLS", calls);
        env.insert("QFMX_TEST_INSTALLED", installed);
        env.insert("QFMX_TEST_DOWNLOADED", package);
        env.insert("QFMX_TEST_RESTART_MARKER", marker);
        for (const QString& setting : c.Environment)
            env.insert(setting.section('=', 0, 0), setting.section('=', 1));
        QString output;
        ASSERT_TRUE(RunQuietly(installation.Program, {c.Language}, env, &output)) << output.toStdString();

        // The updater runs on once the program has ended.
        QString log;
        const bool done = WaitFor(
            [&] {
                if (QFileInfo::exists(marker))
                    return true;
                log = FindFile(home, "AppUpdater.txt");
                return !log.isEmpty() && ReadFile(log).contains("Report: ");
            },
            std::chrono::seconds(90));
        ASSERT_TRUE(done) << "the updater did not finish";
        log = FindFile(home, "AppUpdater.txt");
        ASSERT_FALSE(log.isEmpty());
        const QString text = QString::fromUtf8(ReadFile(log));
        const QStringList recorded = QString::fromUtf8(ReadFile(calls)).split('\n', Qt::SkipEmptyParts);
        const QString staged = recorded.isEmpty() ? QString() : recorded.first().section(' ', 3, 3);
        const QString checked = recorded.size() < 2 ? QString() : recorded[1].section(' ', -1);
        QStringList expected;
        for (QString call : c.ExpectedCalls)
            expected << call.replace("STAGED", staged).replace("CHECKED", checked);
        EXPECT_EQ(recorded, expected) << text.toStdString();
        if (QString(c.Report).isEmpty()) {
            // The privileged step's copy, in a folder of its own, is what was installed.
            EXPECT_NE(QFileInfo(checked).absolutePath(), QFileInfo(staged).absolutePath());
            EXPECT_TRUE(QFileInfo(checked).absolutePath().contains("/QuillmereFMX-install-"))
                << checked.toStdString();
            EXPECT_TRUE(BytesEqual(downloaded, ReadFile(installed)))
                << "exactly the checked package was installed";
            EXPECT_TRUE(text.contains("Package installed")) << text.toStdString();
            EXPECT_TRUE(WaitFor([&] { return ReadFile(marker) == "restarted\n"; }));
        } else {
            EXPECT_FALSE(QFileInfo::exists(installed)) << "nothing was installed";
            EXPECT_FALSE(QFileInfo::exists(marker)) << "a failed update restarts nothing";
        }
        // The updater was started with the shutdown's own command line.
        const QString page = QString(c.Language) == "en" ? "https://www.quillmere.nl/en/linux-download/"
                                                         : "https://www.quillmere.nl/linux-downloaden/";
        const QRegularExpression line(
            "AppUpdater started: \\d+ " + QRegularExpression::escape(installation.Program) + " " +
            QRegularExpression::escape(package) + " " + QRegularExpression::escape(page) +
            " --delay 1000 --lang " + c.Language + "\n");
        EXPECT_TRUE(line.match(text).hasMatch()) << text.toStdString();
        if (!QString(c.Report).isEmpty()) {
            // The user reads what failed, where to get the new version and where the details
            // are, in the user's language; the technical text is in the log only.
            const QString report = text.section("Report: ", 1);
            EXPECT_TRUE(report.startsWith(QString::fromUtf8(c.Report))) << report.toStdString();
            EXPECT_TRUE(report.contains(log)) << report.toStdString();
            if (QString(c.Language) == "en")
                EXPECT_TRUE(report.contains("Please install the new version yourself from " + page));
            else
                EXPECT_TRUE(report.contains("Installeer de nieuwe versie zelf via " + page));
            if (QString(c.Logged).isEmpty()) {
                EXPECT_TRUE(text.contains("signature")) << text.toStdString();
            } else {
                EXPECT_TRUE(text.section("Report: ", 0, 0).contains(QString::fromUtf8(c.Logged)))
                    << text.toStdString();
                EXPECT_FALSE(report.contains(QString::fromUtf8(c.Logged))) << report.toStdString();
            }
        }
    }
}

#endif
