// The real program, started as a process on the offscreen platform with its own home folder.

#include "QfmxTestPaths.h"
#include "QfmxVersion.h"
#include "TestSupport.h"
#include "uAppSettings.h"
#include "uKestravaAPIDataModule.h"
#include "uQMSupportTicket.h"
#include "uZevroAPIDataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

namespace {

// A plain-http server on the loopback: whatever reaches it went out in the clear.
class TPlainHttpServer {
public:
    TPlainHttpServer() {
        fServer.Get(".*", [this](const httplib::Request&, httplib::Response& aRes) {
            ++fRequests;
            aRes.set_content("{}", "application/json");
        });
        fServer.Post(".*", [this](const httplib::Request&, httplib::Response& aRes) {
            ++fRequests;
            aRes.set_content("{}", "application/json");
        });
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::yield();
    }
    ~TPlainHttpServer() {
        fServer.stop();
        fThread.join();
    }
    QString Url(const QString& aPath) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(fPort).arg(aPath);
    }
    int Requests() const { return fRequests.load(); }

private:
    httplib::Server fServer;
    std::thread fThread;
    int fPort = 0;
    std::atomic<int> fRequests{0};
};

// The connectivity checker's servers, all on this machine where nothing answers.
QString HostLines() {
    QString lines;
    for (const char* key :
         {"host_searchengine", "host_updateserver", "host_webshop", "host_website", "host_usagestatistics",
          "host_cloudservice", "host_satelliteimagery", "host_osconnectivityprobe", "host_cdnprobe"})
        lines += QString::fromLatin1(key) + QStringLiteral("=127.0.0.1\n");
    return lines;
}

class TProgramTest : public ::testing::Test {
protected:
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", fRoot.File("home"));
        env.insert("XDG_CONFIG_HOME", fRoot.File("home/.config"));
        env.insert("XDG_DATA_HOME", fRoot.File("home/.local/share"));
        env.insert("XDG_CACHE_HOME", fRoot.File("home/.cache"));
        env.insert("XDG_RUNTIME_DIR", fRoot.File("run"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    void SetUp() override {
        QDir().mkpath(fRoot.File("home"));
        QDir().mkpath(fRoot.File("run"));
        QFile::setPermissions(fRoot.File("run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Every service the program reaches out to lives on this machine, where nothing
        // answers, named by the installation's deployment file beside the program; the program
        // stays off this machine's own serial ports.
        const QString deployment = QStringLiteral("[online]\nnautilofturl=https://127.0.0.1:9/\n"
                                                  "updateurl=https://127.0.0.1:9/\n"
                                                  "accounturl=https://127.0.0.1:9/account\n") +
                                   HostLines();
        QDir().mkpath(fRoot.File("bin"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QFMX_APP_EXE), Program()));
        fRoot.Write("bin/deployment.ini", deployment.toUtf8());
        // The user's own settings name no service: what they held is no longer read.
        fRoot.Write("home/.config/Kestrava/QuillmereFMX/QuillmereFMX.ini",
                    "[online]\nhost_updateserver=evil.example\n");
        fRoot.Write("home/.local/share/Kestrava/QuillmereFMX/NMEAEngine/SourceProfiles.json",
                    R"({"sources":[],"autodetect":false})");
    }
    std::unique_ptr<QProcess> Start(const QStringList& aArguments = {},
                                    const QProcessEnvironment& aExtra = QProcessEnvironment()) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = Environment();
        for (const QString& key : aExtra.keys())
            env.insert(key, aExtra.value(key));
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(Program(), aArguments);
        EXPECT_TRUE(process->waitForStarted(20000));
        return process;
    }
    // The program as installed with its deployment file beside it.
    QString Program() const { return fRoot.File("bin/QuillmereFMX"); }
    QString LogFile() const { return fRoot.File("home/Documents/Kestrava/QuillmereFMX/Logs/Log.txt"); }
    QString SessionFile() const {
        return fRoot.File("home/.cache/Kestrava/QuillmereFMX/Temp/QuillmereFMX.~tmp");
    }
    // The texts of the numbered log lines, in order; with aPid only those of that process.
    QStringList LogTexts(qint64 aPid = 0) const {
        QStringList texts;
        static const QRegularExpression line(
            QStringLiteral(R"(^[^;]*;(\d+);\d+;(?:Info|Warning|Error);#\d{6}  (.*);$)"));
        for (const QString& l : QString::fromUtf8(ReadFile(LogFile())).split(QStringLiteral("\r\n"))) {
            const auto m = line.match(l);
            if (m.hasMatch() && (aPid == 0 || m.captured(1).toLongLong() == aPid))
                texts << m.captured(2);
        }
        return texts;
    }
    // Waits until the process has written aText to the log; the lines of an earlier run (kept in
    // the same file until the new run starts it afresh) do not count.
    bool WaitForLog(const QProcess& aProcess, const QString& aText, int aSeconds = 60) const {
        return WaitFor([&] { return LogTexts(aProcess.processId()).contains(aText); },
                       std::chrono::seconds(aSeconds));
    }
    void StopGracefully(QProcess& aProcess) {
        ::kill(pid_t(aProcess.processId()), SIGTERM);
        ASSERT_TRUE(aProcess.waitForFinished(60000)) << aProcess.readAll().toStdString();
        EXPECT_EQ(aProcess.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(aProcess.exitCode(), 0);
    }
    // True when aExpected appear in aTexts in this order (other lines may stand between).
    static bool InOrder(const QStringList& aTexts, const QStringList& aExpected) {
        qsizetype at = 0;
        for (const QString& e : aExpected) {
            at = aTexts.indexOf(e, at);
            if (at < 0)
                return false;
        }
        return true;
    }
    TTempDir fRoot;
};

} // namespace

TEST_F(TProgramTest, StartsRunsAndShutsDownInOrder) {
    auto first = Start({"-language", "en"});
    ASSERT_TRUE(WaitForLog(*first, "Creating TFormMain"));

    // A second start while the first runs ends at once, says why and leaves the first one's
    // files alone.
    const QByteArray logBefore = ReadFile(LogFile());
    auto second = Start();
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    const QString said = QString::fromLocal8Bit(second->readAll());
    EXPECT_TRUE(said.contains(
        QStringLiteral("QuillmereFMX: another QuillmereFMX of this user holds %1/").arg(fRoot.File("run"))))
        << said.toStdString();
    EXPECT_TRUE(BytesEqual(logBefore, ReadFile(LogFile()).left(logBefore.size())));
    EXPECT_EQ(first->state(), QProcess::Running);

    StopGracefully(*first);
    EXPECT_TRUE(InOrder(LogTexts(), {"Creating Language Modules", "Initializing application services",
                                     "EnvironmentCheck = OK", "Creating TFormSplash", "Application.Run",
                                     "Creating TFormMain", "Cleaning for close", "Stopping session",
                                     "Application closed correctly", "VERSION INFORMATION",
                                     "Afsluiting: normaal (Termination requested by the system)"}))
        << LogTexts().join('\n').toStdString();
    // The system asked for the end, not the user.
    EXPECT_FALSE(LogTexts().contains("Afsluiting: normaal (gebruiker heeft de applicatie afgesloten)"));
    // The services named by the deployment file, none by the user's settings.
    EXPECT_TRUE(InOrder(LogTexts(), {"SERVICE ADDRESSES (from " + fRoot.File("bin/deployment.ini") + ")",
                                     "  account service : https://127.0.0.1:9/account",
                                     "  update server   : https://127.0.0.1:9/",
                                     "  webshop         : https://127.0.0.1:9/"}))
        << LogTexts().join('\n').toStdString();
    const QString session = QString::fromUtf8(ReadFile(SessionFile()));
    EXPECT_TRUE(session.contains("number_of_sessions=2\n"))
        << "the very first start counts two; " << session.toStdString();
    EXPECT_TRUE(session.contains("session_is_running=0\n"));
}

// A deployment file as a distributor may get it wrong: values far too long, plain http for the
// services, a line of junk. The program starts all the same, says once for each key what it
// does not use and why, keeps the built-in values for those, logs no more than it should and
// sends nothing in the clear. (The connectivity checker's servers stay on this machine: the
// built-in addresses are never reached.)
TEST_F(TProgramTest, WhatTheDeploymentFileGetsWrongIsLoggedAndTheBuiltInValuesStay) {
    TPlainHttpServer http;
    const QString file = fRoot.File("bin/deployment.ini");
    const QString longAddress = QStringLiteral("https://127.0.0.1:9/") + QString(1 << 20, u'a');
    fRoot.Write("bin/deployment.ini",
                (QStringLiteral("[online]\naccounturl=") + longAddress + QStringLiteral("\nstatisticskey=") +
                 QString(8192, u'F') + QStringLiteral("\nupdateurl=") + http.Url("/u/") +
                 QStringLiteral("\nnautilofturl=") + http.Url("/_api/v2") +
                 QStringLiteral("\nsupportticketurl=") + http.Url("/desk") +
                 QStringLiteral("\nstatisticsurl=") + http.Url("/stats") +
                 QStringLiteral("\n\x01\x02 no key here\n") + HostLines())
                    .toUtf8());
    const auto refused = [&](const char* aKey, const QString& aWhy) {
        return QStringLiteral("TDeployment.Load: %1 of %2 is refused (%3); the built-in value stays")
            .arg(QString::fromLatin1(aKey), file, aWhy);
    };
    const auto noHttps = [&](const char* aKey, const QString& aAddress) {
        return refused(aKey, aAddress + QStringLiteral(" is no https address"));
    };

    auto process = Start();
    ASSERT_TRUE(WaitForLog(*process, "Creating TFormMain")) << LogTexts().join('\n').toStdString();
    StopGracefully(*process);

    const QStringList texts = LogTexts(process->processId());
    for (const QString& line :
         {refused("accounturl", QStringLiteral("1048596 characters, more than the 4096 a value may hold")),
          refused("statisticskey", QStringLiteral("8192 characters, more than the 4096 a value may hold")),
          noHttps("updateurl", http.Url("/u/")), noHttps("nautilofturl", http.Url("/_api/v2")),
          noHttps("supportticketurl", http.Url("/desk")), noHttps("statisticsurl", http.Url("/stats"))})
        EXPECT_EQ(texts.count(line), 1) << line.toStdString() << "\n" << texts.join('\n').toStdString();
    // In their place the built-in addresses, none of them in the clear.
    const qsizetype header = texts.indexOf("SERVICE ADDRESSES (from " + file + ")");
    ASSERT_GE(header, 0) << texts.join('\n').toStdString();
    QStringList addresses;
    for (qsizetype i = header + 1; i < texts.size() && texts[i].startsWith(u' '); ++i)
        addresses << texts[i];
    for (const QString& line : {"  account service : " + cZevroDefaultBaseURL,
                                "  update server   : " + TAppSettings::cDefaultUpdateURL,
                                "  webshop         : " + TAppSettings::cDefaultNautiloftURL,
                                "  support desk    : " + cDefaultSupportTicketURL,
                                "  statistics      : " + TKestravaAPIDataModule::cDefaultBaseURL})
        EXPECT_TRUE(addresses.contains(line)) << line.toStdString() << "\n"
                                              << addresses.join('\n').toStdString();
    EXPECT_FALSE(addresses.join(u' ').contains(QStringLiteral("http://")));
    // The long value was not written out.
    EXPECT_LT(QFileInfo(LogFile()).size(), 512 * 1024);
    EXPECT_EQ(http.Requests(), 0) << "a service was asked over plain http";
}

// pgrep -x, top and killall know the program by its process name, the main thread's.
TEST_F(TProgramTest, TheProcessKeepsItsOwnNameForTheSystemsTools) {
    auto process = Start();
    ASSERT_TRUE(WaitForLog(*process, "Creating TFormMain"));
    const QString proc = QStringLiteral("/proc/%1/").arg(process->processId());
    EXPECT_EQ(ReadFile(proc + "comm").trimmed(), QByteArray("QuillmereFMX"));
    EXPECT_EQ(ReadFile(proc + "task/" + QString::number(process->processId()) + "/comm").trimmed(),
              QByteArray("QuillmereFMX"));
    StopGracefully(*process);
}

TEST_F(TProgramTest, AStartAfterAKilledRunWarnsOfTheUncleanExit) {
    auto first = Start();
    ASSERT_TRUE(WaitForLog(*first, "Creating TFormMain"));
    first->kill(); // no shutdown: the session stays marked as running, the lock goes with the process
    ASSERT_TRUE(first->waitForFinished(30000));

    auto second = Start();
    ASSERT_TRUE(WaitForLog(*second, "Creating TFormMain"));
    StopGracefully(*second);
    const QStringList texts = LogTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith("The application was not closed correctly the last time (");
    })) << texts.join('\n').toStdString();
    EXPECT_TRUE(QString::fromUtf8(ReadFile(SessionFile())).contains("number_of_sessions=3\n"));
}

TEST_F(TProgramTest, AMissingFolderShowsTheStartupErrorAndEndsNormally) {
    // The override file points the routes at a file, so the folder can never exist.
    const QString dirIni = fRoot.File("home/.config/Kestrava/QuillmereFMX/directories.ini");
    QDir().mkpath(QFileInfo(dirIni).path());
    fRoot.Write("blocker", "x");
    ASSERT_TRUE(WriteFile(dirIni, ("[directories]\nroutespath=" + fRoot.File("blocker") + "/\n").toUtf8()));
    auto process = Start();
    ASSERT_TRUE(WaitFor(
        [&] {
            const QStringList texts = LogTexts();
            return std::any_of(texts.begin(), texts.end(), [](const QString& t) {
                return t.startsWith(
                    "Irrecoverable error encountered: EnvironmentCheckResult= Error situation; ");
            });
        },
        std::chrono::seconds(60)))
        << LogTexts().join('\n').toStdString();
    StopGracefully(*process); // closes the start-up error window
    EXPECT_TRUE(InOrder(LogTexts(), {"DIRECTORIES", "VERSION INFORMATION", "COMMAND LINE"}));
    EXPECT_FALSE(LogTexts().contains("Creating TFormSplash"));
}

TEST_F(TProgramTest, ACrashLeavesItsCallStackBesideTheLog) {
    auto process = Start();
    ASSERT_TRUE(WaitForLog(*process, "Creating TFormMain"));
    const qint64 pid = process->processId();
    ::kill(pid_t(pid), SIGSEGV);
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    // A file of this crash alone, named with its time and process id.
    const QDir logs(fRoot.File("home/Documents/Kestrava/QuillmereFMX/Logs"));
    const QStringList dumps =
        logs.entryList({QStringLiteral("QuillmereFMX_crash_*_%1.dump").arg(pid)}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1) << logs.entryList().join(' ').toStdString();
    const QByteArray dump = ReadFile(logs.filePath(dumps.first()));
    EXPECT_TRUE(dump.startsWith("[Crash]\nEventType=SIGSEGV\nSignal=11\nAppName=QuillmereFMX\n"));
    EXPECT_TRUE(dump.contains("\nAppVersion=" QFMX_VERSION_TEXT "\n"));
    EXPECT_TRUE(dump.contains("\nFrame=0x"));
    EXPECT_TRUE(dump.contains("\nMap="));
    // The next start is not blocked by the crashed one and warns of it.
    auto next = Start();
    ASSERT_TRUE(WaitForLog(*next, "Creating TFormMain"));
    StopGracefully(*next);
}

TEST_F(TProgramTest, AStopRequestDuringTheUncleanExitWarningEndsTheStartInOrder) {
    auto first = Start();
    ASSERT_TRUE(WaitForLog(*first, "Creating TFormMain"));
    first->kill();
    ASSERT_TRUE(first->waitForFinished(30000));
    const QByteArray sessionBefore = ReadFile(SessionFile());

    QProcessEnvironment ask;
    ask.insert("QFMX_ASK_OFFSCREEN", "1");
    auto second = Start({}, ask);
    ASSERT_TRUE(WaitForLog(*second, "Showing the unclean-exit warning"))
        << LogTexts().join('\n').toStdString();
    StopGracefully(*second);

    const QStringList texts = LogTexts();
    const auto unclean = std::find_if(texts.begin(), texts.end(), [](const QString& t) {
        return t.startsWith("The application was not closed correctly the last time (");
    });
    ASSERT_NE(unclean, texts.end()) << texts.join('\n').toStdString();
    EXPECT_TRUE(
        InOrder(texts, {"Showing the unclean-exit warning", "Termination requested by the system", *unclean,
                        "Start-up stopped before the session start: termination requested",
                        "VERSION INFORMATION", "Afsluiting: normaal (Termination requested by the system)"}))
        << texts.join('\n').toStdString();
    for (const char* step : {"Creating TFormSplash", "Application.Run", "Creating TFormMain"})
        EXPECT_FALSE(texts.contains(step)) << step;
    // The run never started its session: the next start warns again of the crashed one.
    EXPECT_TRUE(BytesEqual(sessionBefore, ReadFile(SessionFile())));
}
