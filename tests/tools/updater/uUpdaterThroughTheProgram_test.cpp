// A program update the way a user gets it, through the program's own code from the
// announcement to the restart: the installation made from the program's package (cpack)
// names a loopback update server in its deployment file, which announces a newer version with
// a signed package. The user (a program built on the program's own library that only clicks)
// asks for updates on the about page, gets the downloaded version offered, installs it and
// answers "Ja"; the program's shutdown starts the installed updater with the checked package,
// whose privileged step installs exactly those bytes (through the install commands' stand-in),
// and the program is started again. With the key only in the user's settings nothing is
// downloaded, with a package signed by another key nothing is kept; the about page says why,
// and nothing is installed.

#include "LoopbackPki.h"
#include "PackagedInstallation.h"
#include "QfmxTestPaths.h"
#include "QfmxVersion.h"
#include "TestSigner.h"
#include "uIniFile.h"
#include "uUpdaterInstall.h"

#include <httplib.h>

#include <QRegularExpression>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#if defined(QFMX_USER_PROGRAM)

namespace {

const int cNewMajor = QFMX_VERSION_MAJOR;
const int cNewMinor = QFMX_VERSION_MINOR + 1;

TLoopbackPki& UpdatePki() {
    static TLoopbackPki pki(QStringLiteral("Updater Test CA"), {"127.0.0.1"});
    return pki;
}

// The update server: its master control file names only the program announcement.
class TUpdateServer {
public:
    TUpdateServer() : fServer(UpdatePki().Cert.toStdString().c_str(), UpdatePki().Key.toStdString().c_str()) {
        fServer.Get(".*", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            std::lock_guard lock(fLock);
            fRequests.push_back(aReq.path);
            const auto it = fFiles.find(aReq.path);
            if (it == fFiles.end()) {
                aRes.status = 404;
                return;
            }
            aRes.set_content(it->second, "application/octet-stream");
        });
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::yield();
    }
    ~TUpdateServer() {
        fServer.stop();
        fThread.join();
    }
    QString Url(const QString& aPath) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(fPort).arg(aPath);
    }
    void Serve(const std::string& aPath, const QByteArray& aContent) {
        std::lock_guard lock(fLock);
        fFiles[aPath] = aContent.toStdString();
    }
    int Count(const std::string& aPath) const {
        std::lock_guard lock(fLock);
        return static_cast<int>(std::count(fRequests.begin(), fRequests.end(), aPath));
    }

private:
    httplib::SSLServer fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::map<std::string, std::string> fFiles;
    std::vector<std::string> fRequests;
};

// A package of the announced version (its content is not the point: the stand-in installs it).
QByteArray BuildUpdatePackage(const TTempDir& aDir, const QString& aVersion) {
    const QString root = aDir.File("update");
    QDir().mkpath(root + "/DEBIAN");
    QDir().mkpath(root + "/usr/share/doc/quillmerefmx");
    WriteFile(root + "/usr/share/doc/quillmerefmx/NEWS", "the new version");
    WriteFile(root + "/DEBIAN/control",
              QStringLiteral("Package: quillmerefmx\nVersion: %1\nArchitecture: all\n"
                             "Maintainer: Quillmere <support@quillmere.nl>\nDescription: the new version\n")
                  .arg(aVersion)
                  .toUtf8());
    const QString out = aDir.File("update.deb");
    return RunQuietly("dpkg-deb", {"--root-owner-group", "--build", root, out},
                      QProcessEnvironment::systemEnvironment())
               ? ReadFile(out)
               : QByteArray();
}

class UpdaterThroughTheProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UpdatePki().Ok);
        ASSERT_TRUE(fInstallation.Ok()) << fInstallation.Error().toStdString();
        ASSERT_TRUE(fInstallation.ReplaceProgram(QStringLiteral(QFMX_USER_PROGRAM)));
        fVersion = QStringLiteral("%1.%2.0.0").arg(cNewMajor).arg(cNewMinor);
        fPackageName = "quillmerefmx_" + fVersion + "_all.deb";
        fPackage = BuildUpdatePackage(fDir, fVersion);
        ASSERT_FALSE(fPackage.isEmpty());
        fServer.Serve("/u/updates.json", R"({"buildID":"b1","baseURL":"","ownsObjects":true,"listHelper":[)"
                                         R"({"updateType":"utApplication","uRL":"app.json"}]})");
        fServer.Serve("/u/app.json",
                      QStringLiteral(R"({"title":"QuillmereFMX %1.%2","body":"Nieuw","versionMajor":%1,)"
                                     R"("versionMinor":%2,"date":"2026-12-01T00:00:00.000Z","uRL":"%3"})")
                          .arg(cNewMajor)
                          .arg(cNewMinor)
                          .arg(fServer.Url("/u/pkg/" + fPackageName))
                          .toUtf8());
        fServer.Serve("/u/pkg/" + fPackageName.toStdString(), fPackage);
        fServer.Serve("/u/pkg/" + fPackageName.toStdString() + ".sig", fMaker.Sign(fPackage));
        QDir().mkpath(Home());
        QDir().mkpath(fDir.File("run"));
        QDir().mkpath(fDir.File("tmp"));
        QFile::setPermissions(fDir.File("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The program stays off this machine's serial ports; the automatic check waits.
        fDir.Write("home/.local/share/Kestrava/QuillmereFMX/NMEAEngine/SourceProfiles.json",
                   R"({"sources":[],"autodetect":false})");
    }
    // The installation's deployment file: the loopback update server, aKey (none when empty),
    // and every other service on this machine, where nothing answers.
    void WriteDeployment(const QString& aKey) {
        QString deployment = "[online]\nupdateurl=" + fServer.Url("/u/") +
                             "\nnautilofturl=https://127.0.0.1:9/\naccounturl=https://127.0.0.1:9/account\n";
        for (const char* key : {"host_searchengine", "host_updateserver", "host_webshop", "host_website",
                                "host_usagestatistics", "host_cloudservice", "host_satelliteimagery",
                                "host_osconnectivityprobe", "host_cdnprobe"})
            deployment += QString::fromLatin1(key) + "=127.0.0.1\n";
        if (!aKey.isEmpty())
            deployment += "updatesigningkey=" + aKey + "\n";
        fInstallation.WriteDeployment(deployment.toUtf8());
    }
    QString Home() const { return fDir.File("home"); }
    QString SettingsFile() const { return Home() + "/.config/Kestrava/QuillmereFMX/QuillmereFMX.ini"; }
    QString Downloaded() const { return Home() + "/Downloads/" + fPackageName; }
    QString LogText() const {
        return QString::fromUtf8(ReadFile(Home() + "/Documents/Kestrava/QuillmereFMX/Logs/Log.txt"));
    }
    QStringList UserSaw() const {
        return QString::fromUtf8(ReadFile(fDir.File("user.txt"))).split('\n', Qt::SkipEmptyParts);
    }
    QString Calls() const { return QString::fromUtf8(ReadFile(fDir.File("calls.txt"))); }
    QString Marker() const { return fDir.File("restarted"); }
    // The program as the user starts it, until it has closed.
    void RunProgram() {
        QProcessEnvironment env = UserEnvironment(Home());
        env.insert("XDG_CONFIG_HOME", Home() + "/.config");
        env.insert("XDG_DATA_HOME", Home() + "/.local/share");
        env.insert("XDG_CACHE_HOME", Home() + "/.cache");
        env.insert("XDG_RUNTIME_DIR", fDir.File("run"));
        env.insert("TMPDIR", fDir.File("tmp"));
        env.insert("QFMX_TEST_CA", UpdatePki().CaCert);
        env.insert("QFMX_TEST_USER_REPORT", fDir.File("user.txt"));
        env.insert(TUpdaterInstall::cInstallerVariable, WriteInstallerStandIn(fDir));
        env.insert("QFMX_TEST_CALLS", fDir.File("calls.txt"));
        env.insert("QFMX_TEST_INSTALLED", fDir.File("installed.deb"));
        env.insert("QFMX_TEST_RESTART_MARKER", Marker());
        QString output;
        // The probes of the maker's hosts are off: the update server itself answers.
        EXPECT_TRUE(RunQuietly(fInstallation.Program, {"-disableinternetcheck"}, env, &output, 200000))
            << output.toStdString();
    }

    // The about page showed aNotice (after "Versie <new> is uitgekomen, maar ") once, offered no
    // install, and nothing was installed or started.
    void ExpectExplainedAndNothingInstalled(const QString& aNotice) {
        const QStringList saw = UserSaw();
        const QString notice =
            QStringLiteral("notice: Versie %1.%2 is uitgekomen, maar ").arg(cNewMajor).arg(cNewMinor) +
            aNotice;
        EXPECT_EQ(
            std::count_if(saw.begin(), saw.end(), [&](const QString& l) { return l.startsWith(notice); }), 1)
            << saw.join('\n').toStdString();
        EXPECT_TRUE(saw.contains("no install offered")) << LogText().right(6000).toStdString();
        EXPECT_FALSE(QFileInfo::exists(Downloaded())) << "nothing unchecked is kept";
        EXPECT_TRUE(FindFile(Home(), "AppUpdater.txt").isEmpty()) << "no updater ran";
        EXPECT_TRUE(Calls().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(fDir.File("installed.deb")));
        EXPECT_FALSE(QFileInfo::exists(Marker()));
    }

    TTempDir fDir;
    TPackagedInstallation fInstallation{fDir};
    TUpdateServer fServer;
    TTestSigner fMaker;
    QString fVersion;
    QString fPackageName;
    QByteArray fPackage;
};

TEST_F(UpdaterThroughTheProgram, TheAboutPageInstallsTheCheckedPackageAndTheProgramStartsAgain) {
    WriteDeployment(fMaker.PublicKey());
    RunProgram();
    const QStringList saw = UserSaw();
    const QString offered = QStringLiteral("offered: Versie %1.%2 (").arg(cNewMajor).arg(cNewMinor);
    EXPECT_TRUE(std::any_of(saw.begin(), saw.end(), [&](const QString& l) { return l.startsWith(offered); }))
        << saw.join('\n').toStdString();
    EXPECT_TRUE(
        std::any_of(saw.begin(), saw.end(), [](const QString& l) { return l.startsWith("question: "); }));
    const QString log = LogText();
    EXPECT_TRUE(log.contains("Downloaded '" + Downloaded() + "'")) << log.toStdString();
    // The shutdown handed the recorded package to the installed updater.
    const QRegularExpression started("Starting update: \\d+ " +
                                     QRegularExpression::escape(fInstallation.Program) + " " +
                                     QRegularExpression::escape(Downloaded()) + " ");
    EXPECT_TRUE(started.match(log).hasMatch()) << log.toStdString();
    EXPECT_FALSE(log.contains("no downloaded installer recorded"));

    ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(Marker()); }, std::chrono::seconds(90)))
        << QString::fromUtf8(ReadFile(FindFile(Home(), "AppUpdater.txt"))).toStdString();
    // The updater's window closed once the program was back.
    EXPECT_TRUE(WaitFor([&] {
        return ReadFile(FindFile(Home(), "AppUpdater.txt")).contains("QuillmereFMX is back");
    })) << QString::fromUtf8(ReadFile(FindFile(Home(), "AppUpdater.txt"))).toStdString();
    const QStringList calls = Calls().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(calls.size(), 2) << Calls().toStdString();
    EXPECT_TRUE(calls[0].startsWith("pkexec " + fInstallation.Updater + " --install "))
        << calls[0].toStdString();
    EXPECT_TRUE(calls[1].startsWith("pkcon --noninteractive install-local ")) << calls[1].toStdString();
    EXPECT_TRUE(BytesEqual(fPackage, ReadFile(fDir.File("installed.deb")))) << "exactly the checked bytes";
    EXPECT_EQ(fServer.Count("/u/pkg/" + fPackageName.toStdString()), 1) << "fetched once";
    // The record of the downloaded package stays in the settings while the file is there.
    const TIniFile settings(SettingsFile());
    EXPECT_EQ(settings.ReadString("application_update", "downloadedapp", QString()), Downloaded());
}

TEST_F(UpdaterThroughTheProgram, AKeyOnlyInTheUserSettingsDownloadsAndInstallsNothing) {
    WriteDeployment(QString());
    fDir.Write("home/.config/Kestrava/QuillmereFMX/QuillmereFMX.ini",
               ("[application]\nupdatesigningkey=" + fMaker.PublicKey() + "\n").toUtf8());
    RunProgram();
    ExpectExplainedAndNothingInstalled("deze installatie heeft geen sleutel van de maker");
    EXPECT_EQ(fServer.Count("/u/pkg/" + fPackageName.toStdString()), 0) << "nothing could check it";
}

// The server's package signed by another key than the installation's: the download is refused,
// and the about page says so, once, with what to do, instead of offering it.
TEST_F(UpdaterThroughTheProgram, APackageSignedByAnotherKeyIsRefusedAndTheAboutPageSaysSo) {
    WriteDeployment(fMaker.PublicKey());
    TTestSigner stranger;
    fServer.Serve("/u/pkg/" + fPackageName.toStdString() + ".sig", stranger.Sign(fPackage));
    RunProgram();
    ExpectExplainedAndNothingInstalled(
        "het gedownloade updatebestand is geweigerd: het is niet ondertekend met de sleutel van de maker");
    // Fetched at the start's own check and maybe again at the user's: each check downloads and
    // checks it anew (the server may have put it right), and keeps nothing it refused.
    EXPECT_GE(fServer.Count("/u/pkg/" + fPackageName.toStdString()), 1);
    EXPECT_TRUE(LogText().contains("refused: the signature does not match the file"))
        << LogText().right(6000).toStdString();
}

} // namespace

#endif
