// The hand-over at shutdown: the program's shutdown, with the user's settings recording a
// downloaded package, starts the updater where the program's own package (made with cpack)
// installs it. Signed by the key of the installation's deployment file the package is installed
// by the updater's privileged step (the commands recorded by a stand-in), exactly as that step
// checked it, and the program starts again; signed by another key, with the key only in the
// user's settings, replaced by a process of the user's after its check, or no newer than the
// installed version, it is refused. What fails is reported in the user's language, the
// technical details in the updater's log.

#include "PackagedInstallation.h"
#include "QfmxTestPaths.h"
#include "QfmxVersion.h"
#include "TestSigner.h"
#include "uUpdaterInstall.h"
#include "uUpdaterPolkit.h"
#include "uUpdaterPrivileged.h"

#include <QRegularExpression>

#include <unistd.h>

#if defined(QFMX_SHUTDOWN_PROGRAM)

namespace {

// A small package of the program's name, not the program's own.
QString BuildSmallPackage(const TTempDir& aDir, const QString& aName, const QString& aVersion) {
    const QString root = aDir.File(aName + "pkg");
    QDir().mkpath(root + "/DEBIAN");
    WriteFile(root + "/DEBIAN/control",
              QStringLiteral("Package: quillmerefmx\nVersion: %1\nArchitecture: all\n"
                             "Maintainer: Stranger <s@example.invalid>\nDescription: not the program\n")
                  .arg(aVersion)
                  .toUtf8());
    const QString out = aDir.File(aName + ".deb");
    return RunQuietly("dpkg-deb", {"--root-owner-group", "--build", root, out},
                      QProcessEnvironment::systemEnvironment())
               ? out
               : QString();
}

const QString cCurrent = QStringLiteral(QFMX_VERSION_TEXT);
// An installation older than every package of these tests.
const QString cOldInstallation = QStringLiteral("0.1.0.0");
const QString cOlder = QStringLiteral("0.9.0.0");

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
    const QString strangers = BuildSmallPackage(
        dir, "stranger", QStringLiteral("%1.%2.9").arg(QFMX_VERSION_MAJOR).arg(QFMX_VERSION_MINOR));
    ASSERT_FALSE(strangers.isEmpty());
    WriteFile(strangers + ".sig", stranger.Sign(ReadFile(strangers)));
    // An older version that the maker did sign.
    const QString older = BuildSmallPackage(dir, "older", cOlder);
    ASSERT_FALSE(older.isEmpty());

    enum TKeyAt { kaInstallation, kaUserSettings };
    struct TCase {
        const char* Name;
        TTestSigner* Signer;
        TKeyAt Key;
        const char* Language;
        QStringList ExpectedCalls;    // STAGED: the updater's checked copy; CHECKED: the privileged step's
        QString Report;               // empty: installed and restarted
        QStringList Environment = {}; // of the stand-in, NAME=VALUE
        QString Logged = {};          // in the updater's log, and not in the report
        QString Package = {};         // the downloaded package; empty: the program's own
        QString Installed = cOldInstallation; // in dpkg's records
        bool PageInReport = true;             // the report says where to get the new version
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
        // The user's settings (which any process of the user's may write) announce the older
        // version: it is the maker's, yet no update, and nobody is asked for a password.
        {"an older version signed by the maker: refused",
         &maker,
         kaInstallation,
         "nl",
         {},
         "De gedownloade versie " + cOlder + " is ouder dan de geïnstalleerde versie " + cCurrent +
             " en is daarom niet geïnstalleerd.",
         {},
         "version " + cOlder + " is not newer than the installed " + cCurrent,
         older,
         cCurrent,
         false},
        {"the installed version again: refused",
         &maker,
         kaInstallation,
         "nl",
         {},
         "Versie " + cCurrent + " is al geïnstalleerd; de update is niet opnieuw geïnstalleerd.",
         {},
         "version " + cCurrent + " is not newer than the installed " + cCurrent,
         {},
         cCurrent,
         false},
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
        const QString offered = c.Package.isEmpty() ? installation.Package : c.Package;
        const QString announced = c.Package.isEmpty() ? cCurrent : cOlder;
        QString ini =
            "[application_update]\napptitle=Nieuwe versie\nappversionmajor=" + announced.section('.', 0, 0) +
            "\nappversionminor=" + announced.section('.', 1, 1) +
            "\nisnewversion=1\ndownloadedapp=" + package + "\n";
        if (c.Key == kaUserSettings)
            ini += "[application]\nupdatesigningkey=" + maker.PublicKey() + "\n";
        WriteFile(settings, ini.toUtf8());
        ASSERT_TRUE(QFile::copy(offered, package + ".new"));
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
        env.insert("QFMX_TEST_INSTALLED_VERSION", c.Installed);
        // The program's single-instance lock, which the restarted program takes, in a folder of
        // this run's own.
        const QString runtime = dir.File(QStringLiteral("run%1").arg(run));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("XDG_RUNTIME_DIR", runtime);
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
        if (c.Report.isEmpty()) {
            // The updater's window went through its four stages and closed when the restarted
            // program held its lock.
            EXPECT_TRUE(WaitFor([&] { return ReadFile(log).contains("QuillmereFMX is back"); }))
                << text.toStdString();
            const QString stages = QString::fromUtf8(ReadFile(log));
            qsizetype at = 0;
            for (const char* stage :
                 {"Stage: Wachten tot QuillmereFMX is afgesloten", "Stage: Het updatebestand controleren",
                  "Stage: De nieuwe versie installeren", "Stage: QuillmereFMX opnieuw starten",
                  "QuillmereFMX is back"}) {
                at = stages.indexOf(QString::fromUtf8(stage), at);
                EXPECT_GE(at, 0) << stage << "\n" << stages.toStdString();
            }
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
        if (!c.Report.isEmpty()) {
            // The user reads what failed, where to get the new version and where the details
            // are, in the user's language; the technical text is in the log only.
            const QString report = text.section("Report: ", 1);
            EXPECT_TRUE(report.startsWith(c.Report)) << report.toStdString();
            EXPECT_TRUE(report.contains(log)) << report.toStdString();
            const QString manually = QString(c.Language) == "en"
                                         ? "Please install the new version yourself from " + page
                                         : "Installeer de nieuwe versie zelf via " + page;
            EXPECT_EQ(report.contains(manually), c.PageInReport) << report.toStdString();
            if (c.Logged.isEmpty()) {
                EXPECT_TRUE(text.contains("signature")) << text.toStdString();
            } else {
                EXPECT_TRUE(text.section("Report: ", 0, 0).contains(c.Logged)) << text.toStdString();
                EXPECT_FALSE(report.contains(c.Logged)) << report.toStdString();
            }
        }
    }
}

// The privileged step as any process of the user's can start it, with a version of its own
// choosing on the command line: only the package's own version counts, and only a strictly
// newer one than dpkg's records hold is installed.
TEST(UpdaterHandOver, APrivilegedStepAskedForAnOlderOrTheSameVersionInstallsNothing) {
    TTempDir dir;
    const TPackagedInstallation installation(dir);
    ASSERT_TRUE(installation.Ok()) << installation.Error().toStdString();
    TTestSigner maker;
    installation.WriteDeployment(("[online]\nupdatesigningkey=" + maker.PublicKey() + "\n").toUtf8());
    const QString older = BuildSmallPackage(dir, "older", cOlder);
    ASSERT_FALSE(older.isEmpty());
    for (const QString& package : {older, installation.Package})
        WriteFile(package + ".sig", maker.Sign(ReadFile(package)));
    const QString standIn = WriteInstallerStandIn(dir);
    const QString major = QString::number(QFMX_VERSION_MAJOR);
    const QString minor = QString::number(QFMX_VERSION_MINOR);
    struct TCase {
        const char* Name;
        QString Package;
        QStringList Claimed; // MAJOR MINOR on the command line
        QString Installed;   // in dpkg's records; empty: none (the updater's own version counts)
        int Exit;
        QString Said;
    };
    const TCase cases[] = {
        {"an older package claimed to be the current version",
         older,
         {major, minor},
         cCurrent,
         TUpdaterPrivileged::ecRefused,
         "Refused: the package has version " + cOlder + ", not the announced"},
        {"an older package for what it is",
         older,
         {"0", "9"},
         cCurrent,
         TUpdaterPrivileged::ecNotNewer,
         "Refused: version " + cOlder + " is not newer than the installed " + cCurrent},
        {"the installed version again",
         installation.Package,
         {major, minor},
         cCurrent,
         TUpdaterPrivileged::ecNotNewer,
         "Refused: version " + cCurrent + " is not newer than the installed " + cCurrent},
        {"no record in dpkg's: the installation is the updater's own version",
         installation.Package,
         {major, minor},
         QString(),
         TUpdaterPrivileged::ecNotNewer,
         "Refused: version " + cCurrent + " is not newer than the installed " + cCurrent},
        {"a newer version",
         installation.Package,
         {major, minor},
         cOldInstallation,
         TUpdaterPrivileged::ecInstalled,
         "Installed through PackageKit"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString installed = dir.File("installed.deb");
        QFile::remove(installed);
        QProcessEnvironment env = UserEnvironment(dir.File("home"));
        env.insert(TUpdaterInstall::cInstallerVariable, standIn);
        env.insert("QFMX_TEST_CALLS", dir.File("calls.txt"));
        env.insert("QFMX_TEST_INSTALLED", installed);
        env.insert("QFMX_TEST_INSTALLED_VERSION", c.Installed);
        QProcess step;
        step.setProcessEnvironment(env);
        step.setProcessChannelMode(QProcess::MergedChannels);
        step.start(installation.Updater, QStringList{"--install", c.Package} + c.Claimed);
        ASSERT_TRUE(step.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(step.readAll());
        EXPECT_EQ(step.exitCode(), c.Exit) << output.toStdString();
        EXPECT_TRUE(output.contains(c.Said)) << output.toStdString();
        EXPECT_EQ(QFileInfo::exists(installed), c.Exit == TUpdaterPrivileged::ecInstalled);
    }
}

// The package ships the polkit action of the updater's privileged step: its own id, a question
// in Dutch and English that names the program and its version, the administrator's password
// every time, and the updater where the package puts it. Started by pkexec as any other
// program than that one, the step refuses.
TEST(UpdaterHandOver, ThePackageShipsThePolkitActionTheStepRunsUnder) {
    TTempDir dir;
    const TPackagedInstallation installation(dir);
    ASSERT_TRUE(installation.Ok()) << installation.Error().toStdString();
    const QString actions = installation.Prefix + "/share/polkit-1/actions";
    TPolkitAction action;
    QString error;
    ASSERT_TRUE(TUpdaterPolkit::ReadAction(TUpdaterPolkit::ActionFile(actions), action, error))
        << error.toStdString();
    EXPECT_EQ(action.ID, "nl.quillmere.quillmerefmx.update");
    EXPECT_EQ(action.ExecPath, "/usr/lib/quillmerefmx/AppUpdater");
    EXPECT_TRUE(QFileInfo(installation.Root + action.ExecPath).isExecutable()) << "the package's own updater";
    for (const char* key : {"allow_any", "allow_inactive", "allow_active"})
        EXPECT_EQ(action.Defaults.value(key), "auth_admin") << key;
    const QString version =
        QStringLiteral("QuillmereFMX %1.%2").arg(QFMX_VERSION_MAJOR).arg(QFMX_VERSION_MINOR);
    for (const char* language : {"", "nl"}) {
        const QString message = action.Messages.value(language);
        EXPECT_TRUE(message.contains(version)) << language << ": " << message.toStdString();
    }
    EXPECT_TRUE(action.Messages.value("nl").contains("wachtwoord van de beheerder"));
    EXPECT_TRUE(action.Messages.value("").startsWith("Authentication is required"));

    // The unpacked updater is not the one the action names.
    EXPECT_FALSE(TUpdaterPolkit::IsActionFor(installation.Updater, error, actions));
    EXPECT_TRUE(error.contains("is for /usr/lib/quillmerefmx/AppUpdater")) << error.toStdString();
    QProcessEnvironment env = UserEnvironment(dir.File("home"));
    env.insert("PKEXEC_UID", QString::number(::getuid()));
    QProcess step;
    step.setProcessEnvironment(env);
    step.setProcessChannelMode(QProcess::MergedChannels);
    step.start(installation.Updater, {"--install", installation.Package, "1", "0"});
    ASSERT_TRUE(step.waitForFinished(60000));
    EXPECT_EQ(step.exitCode(), TUpdaterPrivileged::ecNoAction);
    EXPECT_TRUE(
        QString::fromLocal8Bit(step.readAll()).contains("Refused: not started under its polkit action"));
}

#endif
