// The typed commands carried out by the main window on a real profile (offscreen platform):
// what reaches the terminal, the notification bar, the switches and the clipboard; the
// sentence filter on a boat-data source over TCP on 127.0.0.1; the command links of messages.

#include "AccountTestServer.h"
#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAISRectangle.h"
#include "uCheckInternet.h"
#include "uCommandEngine.h"
#include "uDM_NMEAEngine.h"
#include "uDirectories.h"
#include "uDlgCleanTracks.h"
#include "uDlgGraphics.h"
#include "uDlgInfoCommands.h"
#include "uDlgNotify.h"
#include "uDlgTrash.h"
#include "uECNativeMap.h"
#include "uEasyCrypt.h"
#include "uFormMain.h"
#include "uFormMain_Commands.h"
#include "uFormMain_Monitors.h"
#include "uFormMain_Nautiloft.h"
#include "uFormMain_Updates.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNautiloft.h"
#include "uFrameNotification.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uHTMLText.h"
#include "uJSONUtils.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uNMEAFilter.h"
#include "uNMEASource_TCP.h"
#include "uNautiloft.h"
#include "uNautiloftTypes.h"
#include "uRWONotifier.h"
#include "uRWOSubscriptionManager.h"
#include "uRWO_AIS_Monitor.h"
#include "uRWO_Ship.h"
#include "uSettingsObject.h"
#include "uTracks.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Fixture that gives each test its own profile and a started main window. A test types lines
// through Type and reads the outcome from the terminal, the notification bar, the log file or the
// global switches. Those switches outlive a test, so SetUp and TearDown both put them back and the
// order of the tests does not matter.
class FormMainCommandsTest : public ::testing::Test {
protected:
    // The profile and its ini file are written before the window starts, so the start finds them.
    // When the assertion here fails, SetUp returns early and the test body is skipped, but
    // TearDown still runs, then with fForm empty.
    void SetUp() override {
        fProfile.Prepare();
        // Ten minutes between automatic saves is far more than the longest wait in these tests (60
        // seconds).
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        fLogFile = fProfile.Home() + "/test-log.txt";
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        InitializeCommandEngine();
        // Set before StartMainWindow, so that the start already runs with these values and not
        // with those an earlier test left.
        paramExpertModus = false;
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gLogUsage = false;
        StartMainWindow(fForm);
    }
    void TearDown() override {
        // topLevelWidgets returns a list of its own, so deleting a dialog inside the loop does not
        // disturb the iteration. The cast also matches classes derived from TDlgInfoCustom.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TDlgInfoCustom*>(w))
                delete w;
        // Tests that end the window themselves come here a second time with the same fForm, so
        // EndMainWindow has to accept a window that is already gone.
        EndMainWindow(fForm);
        // The reverse of SetUp: the command engine was there before the window and goes after it.
        FinalizeCommandEngine();
        paramExpertModus = false;
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        paramShowLogOnExit = false;
        paramNautiloftShowBounds = false;
        paramNautiloftShowPolygons = false;
        gRestartApplication = false;
        gLogUsage = false;
        gLogJSON = false;
        gLogGPS = false;
        gLogDetailed = false;
        EndMainWindowServices();
    }

    // Runs one typed line with a clean terminal and notification bar.
    void Type(const QString& aLine) {
        // There may be no terminal yet, and then there is nothing to clear. Because of the
        // clearing, a check after Type sees the output of that one line. Tests call DoCommands
        // directly where earlier output has to stay.
        if (TFrameFloat_Terminal* t = OpenTerminal())
            t->memoTerminal->clear();
        NotifyDlg->lblNotification->clear();
        DoCommands(aLine);
    }
    // Null as long as the map frame has no floating terminal; callers have to check.
    TFrameFloat_Terminal* OpenTerminal() const {
        return fForm->FrameMap()->FloatingFrames().InstanceOf<TFrameFloat_Terminal>();
    }
    // Gives an empty string both for a terminal without text and for no terminal at all. A test
    // that needs the difference asks OpenTerminal.
    QString TerminalText() const {
        TFrameFloat_Terminal* t = OpenTerminal();
        return t ? t->memoTerminal->toPlainText() : QString();
    }
    // The label holds HTML-escaped text, so an expected text with quotes or angle brackets has to
    // be written in its escaped form, as the /ENCODE test does.
    QString Notification() const { return NotifyDlg->lblNotification->text(); }
    // The engine's own filter, not a copy: a change made through this reference is the state that
    // the next typed command starts from.
    TNMEAFilter& Filter() const { return *fForm->Engine()->Filter(); }
    // Counts a dialog only while it is visible, so one that is closed but not yet deleted is not
    // taken for an open one.
    static TDlgInfoCommands* HelpDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TDlgInfoCommands*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // Reads the whole file on each call. Counts taken from it therefore cover everything since the
    // start of the test, the start of the window included.
    QString LogText() const { return QString::fromUtf8(ReadFile(fLogFile)); }

    // Members are destroyed in reverse order, so the form goes before the profile it was started
    // on.
    TMainWindowProfile fProfile;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

// The rows run one after the other in the same window, so their order counts: the row that expects
// "LogUsage     = False" has to come before the one that turns usage logging on, and the question
// for the expert state before "/expert on".
TEST_F(FormMainCommandsTest, LinesGiveTheirTerminalTextNotificationOrSwitch) {
    const struct {
        const char* Why;
        QString Line;
        QString Terminal;     // a part of the terminal text, or empty for none at all
        QString Notification; // a part of the notification, or empty for none at all
        // A function and not a value, because the table is built before the first command runs;
        // the state has to be read after the row's line. Rows without a state to check return
        // true.
        std::function<bool()> Switch;
    } cases[] = {
        {"the log settings, each switch once", "/LOG SETTINGS",
         "Settings:\nLogUsage     = False\nLogJSON      = ", "", [] { return true; }},
        {"an argument in lower case", "/log usageon", "", "", [] { return gLogUsage.load(); }},
        {"detailed logging, also of the serial ports", "/LOG DETAILED", "", "",
         [this] {
             // One word turns on several things: both global log switches, the detailed flag, the
             // engine's own detailed logging and the log file mask of the serial ports. The %d is
             // compared literally, as the mask still has to be filled in.
             return gLogJSON && gLogGPS && gLogDetailed && fForm->Engine()->GetLogDetailed() &&
                    fForm->Engine()->GetCOMPort_LogfileMask() == gLogDir + "Log_COM_%d.txt";
         }},
        {"the expert state", "/EXPERT", "", "Expertmode staat uit", [] { return !paramExpertModus; }},
        {"expert on", "/expert on", "", "Expertmode aangezet.", [] { return paramExpertModus; }},
        {"GPS without sub-argument", "/GPS", "", "Parameter(s) niet gevonden", [] { return true; }},
        {"calculated course and speed", "/GPS CALC on", "", "",
         [this] {
             return fForm->Engine()->GetCoGSoGCalculationMode() == TCoGSoGCalculationMode::csmForceCalculated;
         }},
        {"an unknown word", "/NOSUCH", "", "Onbekend commando", [] { return true; }},
        {"a word that only begins like a known one", "/TEAMX", "", "Onbekend commando", [] { return true; }},
        {"an accepted word without action", "/TEAM", "", "", [] { return true; }},
        {"the NMEA usage", "/NMEA", "/NMEA\n-----\nSOURCE [ID]", "", [] { return true; }},
        {"the NMEA filter", "/NMEA FILTER", "/NMEA FILTER\n------------\nMode  : whitelist\nFilter: ", "",
         [] { return true; }},
        {"a ship rotation that is no number", "/SHIP ROTATE noord", "", "Ongeldige rotatiehoek.",
         [] { return true; }},
        {"a map rotation that is no number", "/MAP ROTATE 12,5x", "", "Ongeldige rotatiehoek.",
         [] { return true; }},
        {"VDO sentences for the own ship", "/AIS VDO on", "", "",
         [] { return RWOShip && RWOShip->UseVDO(); }},
        {"every layer in the data menu", "/LAYERS SHOWALL", "", "",
         [this] { return fForm->SettingsRoot()->Layers()->AllListable(); }},
        {"plain decimals", "/FORMAT DOUBLE", "", "", [this] { return fForm->Commands().FormatDouble(); }},
        {"the network usage", "/NETWORK", "/NETWORK\n--------\nUse \"/NETWORK TEST\"", "",
         [] { return true; }},
        {"autosave allowed again", "/ENABLE AUTOSAVE", "", "Automatisch bewaren was al actief.",
         [] { return !paramDisableAutosave; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Type(c.Line);
        // An empty expectation is the strict one: nothing at all may have been printed. A filled
        // one needs only to occur somewhere in the text. "/TEAM" has both empty, so it passes only
        // if the command is accepted without a word.
        if (c.Terminal.isEmpty())
            EXPECT_EQ(TerminalText(), QString());
        else
            EXPECT_TRUE(TerminalText().contains(c.Terminal)) << TerminalText().toStdString();
        if (c.Notification.isEmpty())
            EXPECT_EQ(Notification(), QString());
        else
            EXPECT_TRUE(Notification().contains(c.Notification)) << Notification().toStdString();
        EXPECT_TRUE(c.Switch());
    }
    // The settings list of the first row is gone by now, since each Type clears the terminal
    // first.
    EXPECT_EQ(TerminalText().count("LogUsage"), 0);
    // The other branch of the last row: there the flag was already off and the answer was that
    // autosave was active already. With the flag on, the command has to clear it and say so in
    // other words.
    paramDisableAutosave = true;
    Type("/ENABLE AUTOSAVE");
    EXPECT_FALSE(paramDisableAutosave);
    EXPECT_EQ(Notification(), "Automatisch bewaren geactiveerd.");
}

// "/NETWORK TEST" against loopback servers: the checker's view of the network at once, then one
// block per service when the probes have ended; a second test while one runs is refused.
TEST_F(FormMainCommandsTest, NetworkTestPrintsTheCheckersAnswerFromLoopbackServers) {
    ASSERT_TRUE(AccountPki().Ok);
    httplib::SSLServer tls(AccountPki().Cert.toStdString().c_str(), AccountPki().Key.toStdString().c_str());
    httplib::Server plain;
    // The pattern matches any path, so the answer is 200 whatever address a probe asks for. The
    // cast gives both list items the same type, without which the loop's list cannot be deduced.
    for (httplib::Server* server : {static_cast<httplib::Server*>(&tls), &plain})
        server->Get(".*", [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 200; });
    // The checker probes the services' own ports; binding them wants root (or a lowered
    // ip_unprivileged_port_start) and free ports: without both there is nothing to test against.
    if (!tls.bind_to_port("127.0.0.1", 443) || !plain.bind_to_port("127.0.0.1", 80))
        GTEST_SKIP() << "127.0.0.1:443 and :80 cannot be bound here (not root, or taken)";
    // The ports are already bound on the test's own thread, so a failure to bind is known before
    // any thread exists. listen_after_bind blocks until stop is called, hence one thread for each
    // server.
    std::thread tlsThread([&] { tls.listen_after_bind(); });
    std::thread plainThread([&] { plain.listen_after_bind(); });
    ASSERT_TRUE(WaitFor([&] { return tls.is_running() && plain.is_running(); }));
    // The host settings are global and stay changed until ResetHosts near the end of this test.
    for (auto setting : {TServiceHostSetting::hsSearchEngine, TServiceHostSetting::hsUpdateServer,
                         TServiceHostSetting::hsWebshop, TServiceHostSetting::hsUsageStatistics,
                         TServiceHostSetting::hsCloudService, TServiceHostSetting::hsSatelliteImagery})
        TInternetServiceHelper::SetHost(setting, QStringLiteral("127.0.0.1"));
    // Nothing listens on the web site's address: its two services fail.
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsWebsite, QStringLiteral("127.65.13.1"));
    // A checker that already exists is used as it is. Only one made here is finalized here, so the
    // test does not take away a checker that belongs to something else.
    const bool ownChecker = CheckInternet == nullptr;
    if (ownChecker)
        InitializeCheckInternet();

    Type(QStringLiteral("/network test"));
    // Through DoCommands and not Type: clearing the terminal would wipe the first test's heading,
    // and the refusal has to appear below it.
    DoCommands(QStringLiteral("/NETWORK TEST"));
    // Taken at once, while the probes still run, so it holds only what the command prints before
    // any service has answered.
    const QString start = TerminalText();
    EXPECT_TRUE(start.startsWith(QStringLiteral("/NETWORK TEST\n-------------\nNetwork connected : ")))
        << start.toStdString();
    // The desktop's own verdict, as its network manager gives it.
    EXPECT_TRUE(
        start.contains(QRegularExpression(QStringLiteral("\nDesktop internet  : (YES|NO) \\(advisory\\)\n"))))
        << start.toStdString();
    EXPECT_TRUE(start.contains(QStringLiteral("User offline      : NO\n"))) << start.toStdString();
    EXPECT_TRUE(start.contains(QStringLiteral("SkipTest          : %1 (ignored by this diagnostic)\n")
                                   .arg(CheckInternet->SkipTest() ? "YES" : "NO")));
    EXPECT_TRUE(start.contains(
        QStringLiteral("Testing configured services (2 second probe, then 5 second retry)...")));
    // Exactly one refusal: the first command started the test and only the second was turned away.
    EXPECT_EQ(start.count(QStringLiteral("A network test is already running.")), 1);

    // By the announced times a service that fails takes up to 2 + 5 = 7 seconds, so the two
    // failing ones need at most 14 even one after the other; 60 leaves ample room.
    ASSERT_TRUE(WaitFor([&] { return TerminalText().contains(QStringLiteral("Result: ")); },
                        std::chrono::seconds(60)));
    const QString text = TerminalText();
    // The web site's address carries two of the twelve services and nothing answers there, which
    // leaves 12 - 2 = 10.
    EXPECT_TRUE(text.contains(QStringLiteral("Result: 10 of 12 services reachable"))) << text.toStdString();
    // A reachable service needs one attempt. IPv6 is NO because the host is a plain IPv4 address.
    // The path and the milliseconds are left open, as they may differ.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
        R"(\[OK    \] Route Sync Service +127\.0\.0\.1:443 +\d+ ms\n +DNS +: IPv4=YES, IPv6=NO\n +Probe +: https://127\.0\.0\.1/?\S*\n +HTTP +: 200; attempts=1\n)"))))
        << text.toStdString();
    // The group repeated twice skips the two lines between the heading and the HTTP line.
    // attempts=2 shows that the longer retry was made before the service was given up.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
        R"(\[FAILED\] Feedback Service +127\.65\.13\.1:443 +\d+ ms\n(.*\n){2} +HTTP +: no response; attempts=2\n +Error \[\w+\]: )"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("[OK    ] ArcGIS World Imagery")));

    if (ownChecker)
        FinalizeCheckInternet();
    TInternetServiceHelper::ResetHosts();
    // stop makes listen_after_bind return, so it has to come before the joins, which would
    // otherwise wait for ever.
    tls.stop();
    plain.stop();
    tlsThread.join();
    plainThread.join();
}

// "/LAYERS LOAD" loads the layers of the layers folder onto the chart; asked while a load runs,
// it says so and starts nothing.
TEST_F(FormMainCommandsTest, LayersLoadLoadsTheLayersOnceAtATime) {
    constexpr double lat = 52.20, lng = 5.40;
    // Written after the window has started, so the layer can get onto the chart only through a
    // later load.
    ASSERT_TRUE(
        WriteFile(gLayerDir + "bruggen.txt", LayerText("bridgefixed", "Bruggen", cBridgeColour, lat, lng)));
    TFrameMap* map = fForm->FrameMap();
    TECNativeMap* chart = map->Map;
    // Sets centre and zoom itself on each call, so the answer does not depend on where the map
    // was. Pending events are handled before the screen shot. The colour is looked for within 8
    // pixels of the bridge's computed place, not at one exact pixel.
    auto bridgeDrawn = [&] {
        map->MapCenter(52.14, 5.23);
        map->ZoomTo(8);
        QApplication::processEvents();
        const QPoint at = chart->MapToControl(chart->LatLngToXY(lat, lng)).toPoint();
        return AnyNear(chart->ScreenShot(), at, 8, cBridgeColour);
    };
    ASSERT_FALSE(bridgeDrawn()) << "the layer came after the start";

    // The layer load of the start-up (or of an update) still runs.
    gLayerLoadStatus = TLayerLoadStatus::llsAsync;
    // No load is running; the global status set just above only makes the command believe so.
    Type(QStringLiteral("/LAYERS LOAD"));
    // Put back before the first assertion: a failing ASSERT leaves the test at once, and the
    // status would stay on "loading" for later tests. The second load below needs it free as well.
    gLayerLoadStatus = TLayerLoadStatus::llsNone;
    TDlgNotify* busy = nullptr;
    // Type has returned while the message is still open, so the command does not wait for the
    // user's answer.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<TDlgNotify*>(w); dialog && dialog->isVisible())
            busy = dialog;
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->textBody->HTML(),
              QStringLiteral("De kaartgegevens worden al geladen. Een moment geduld graag."));
    EXPECT_EQ(busy->glyphStateIndex, 1);
    busy->btnOK->click();
    // The start line is missing from the whole log, so the refused command started no load.
    EXPECT_EQ(LogText().count(QStringLiteral("TFrameMap.LoadLayers_Async - start")), 0);
    EXPECT_FALSE(bridgeDrawn());

    Type(QStringLiteral("/layers load"));
    // The load runs in the background. Both the frame's own state and the global status have to be
    // idle before the picture is judged.
    ASSERT_TRUE(WaitFor(
        [&] { return !map->DataLayers().LayersLoading() && gLayerLoadStatus == TLayerLoadStatus::llsNone; },
        std::chrono::seconds(60)));
    // Still counted from the start of the test: one load for two typed commands.
    EXPECT_EQ(LogText().count(QStringLiteral("TFrameMap.LoadLayers_Async - start")), 1);
    EXPECT_TRUE(bridgeDrawn());
}

// Each row starts from the state the row before left. The two last rows ask for a whitelist with a
// bad item while the filter is a blacklist of RMC and GGA; that both mode and list stay shows that
// nothing is applied until the whole value has been checked.
TEST_F(FormMainCommandsTest, SetFilterChangesTheFilterOnlyForAValidModeAndList) {
    // A start state unlike the whitelist that an untouched filter shows, so that a row which must
    // change nothing can be told from one that falls back to the defaults.
    Filter().SetFilterMode(TFilterMode::fmBlacklist);
    Filter().Clear();
    Filter().AddSentence(TSentenceType::stVTG);
    const struct {
        const char* Why;
        QString Value;
        QString Terminal;
        TFilterMode Mode;
        QString Sentences;
    } cases[] = {
        {"no value", "", "Usage: /NMEA SETFILTER B|W [RMC,GGA,...]", TFilterMode::fmBlacklist, "VTG"},
        {"an invalid mode", "X RMC", "Invalid filtermodus \"X\". Use B or W.", TFilterMode::fmBlacklist,
         "VTG"},
        {"the mode alone keeps the list", "W", "Mode  : whitelist\nFilter: VTG", TFilterMode::fmWhitelist,
         "VTG"},
        {"lower case with a space after the comma", "b rmc, gga", "Mode  : blacklist\nFilter: RMC; GGA",
         TFilterMode::fmBlacklist, "RMC; GGA"},
        {"an empty item", "W RMC,,GGA", "Unknown NMEA-sentencetype \"\". Filter not changed.",
         TFilterMode::fmBlacklist, "RMC; GGA"},
        {"an unknown item", "W RMC,ABC", "Unknown NMEA-sentencetype \"ABC\". Filter not changed.",
         TFilterMode::fmBlacklist, "RMC; GGA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Type("/NMEA SETFILTER " + c.Value);
        EXPECT_TRUE(TerminalText().contains(c.Terminal)) << TerminalText().toStdString();
        EXPECT_EQ(Filter().GetFilterMode(), c.Mode);
        EXPECT_EQ(Filter().SentencesAsString(), c.Sentences);
        // Holds for refused values too: a faulty command may not switch the filter off.
        EXPECT_TRUE(Filter().GetEnabled());
    }
}

// A boat's instrument server on the loopback; the sentences that pass the filter reach the
// engine's logger of the main queue.
TEST_F(FormMainCommandsTest, SetFilterVisiblyPassesOrDropsSentencesFromATCPSource) {
    QTcpServer server;
    // Port 0 lets the system choose a free port; serverPort gives the source the real number
    // further down.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });

    TNMEAEngine* engine = fForm->Engine();
    QStringList logged;
    // The callback writes into a local list, so the source has to be stopped before this test
    // returns.
    engine->SetOnNMEALogged([&](TObject*, const QString& aMsg) { logged << aMsg; });
    engine->StartLogger();
    RegisterTCPReaderClass();
    auto tcp = std::make_unique<TNMEASource_TCP>();
    tcp->SetDisplayName(QStringLiteral("Haven TCP"));
    tcp->SetHost(QStringLiteral("127.0.0.1"));
    tcp->SetPort(server.serverPort());
    // The list of sources takes over ownership and tcp is empty from here on. The returned pointer
    // is the one to use.
    TNMEASource* source = engine->Sources()->AddExisting(std::move(tcp));
    ASSERT_NE(engine->StartSource(source), nullptr);
    ASSERT_TRUE(WaitFor([&] { return peer != nullptr; }, std::chrono::seconds(30)));

    // The two hexadecimal digits after the star are a checksum over the characters between the
    // dollar sign and the star. They have to be computed again when a field is changed.
    const QByteArray rmc = "$GPRMC,120000,A,5210.000,N,00510.000,E,5.0,90.0,010125,,,A*6C\r\n";
    const QByteArray gga = "$GPGGA,120000,5210.000,N,00510.000,E,1,08,0.9,1.0,M,,M,,*78\r\n";
    // Counts over both rounds together, as the list is not emptied in between.
    auto seen = [&](const char* aType) { return int(logged.filter(QLatin1String(aType)).size()); };
    // Each round ends with a sentence that passes, so once it is there the other one was read
    // (one connection keeps its order) and dropped or passed.
    Type("/NMEA SETFILTER W RMC");
    // GGA goes first because it is the one to be dropped; once RMC has arrived, GGA has already
    // had its turn.
    peer->write(gga + rmc);
    ASSERT_TRUE(WaitFor([&] { return seen("RMC") == 1; }, std::chrono::seconds(30)))
        << logged.join('\n').toStdString();
    EXPECT_EQ(seen("GGA"), 0);

    Type("/NMEA SETFILTER B RMC");
    peer->write(rmc + gga);
    ASSERT_TRUE(WaitFor([&] { return seen("GGA") == 1; }, std::chrono::seconds(30)))
        << logged.join('\n').toStdString();
    // This is the RMC of the first round. Had the blacklist let the second one through, the count
    // would be 2.
    EXPECT_EQ(seen("RMC"), 1);
    // Stopped while the server, the socket and the list that the callback fills still exist.
    engine->StopSource(source, true);
}

// TempInstruments holds the user's set while all instruments are shown and is empty otherwise.
// That is how DEFAULT knows whether there is anything to put back.
TEST_F(FormMainCommandsTest, AllInstrumentsThenDefaultRestoresTheUsersSetAndTheRectangles) {
    TInstrumentStrip* strip = fForm->Strip();
    const TInstruments users = fForm->Instruments();
    // isVisibleTo tells whether the rectangle would show if the strip did, so the answer does not
    // depend on the strip or the window being on screen.
    const bool aisVisible = strip->rectAIS->isVisibleTo(strip);
    const bool centreVisible = strip->rectShipCenter->isVisibleTo(strip);

    Type("/INSTRUMENTS DEFAULT");
    EXPECT_EQ(fForm->Instruments(), users) << "without a preceding ALL nothing changes";

    Type("/INSTRUMENTS ALL");
    EXPECT_TRUE(strip->rectAIS->isVisibleTo(strip));
    EXPECT_TRUE(strip->rectShipCenter->isVisibleTo(strip));
    EXPECT_TRUE(strip->rectInternet->isVisibleTo(strip));
    // The set from before the command is kept, not the full one that is now on show.
    EXPECT_EQ(fForm->Commands().TempInstruments(), users);

    Type("/instruments default");
    EXPECT_EQ(fForm->Instruments(), users);
    // Emptied after use, so another DEFAULT has nothing to restore.
    EXPECT_TRUE(fForm->Commands().TempInstruments().IsEmpty());
    EXPECT_EQ(strip->rectAIS->isVisibleTo(strip), aisVisible);
    EXPECT_EQ(strip->rectShipCenter->isVisibleTo(strip), centreVisible);
}

TEST_F(FormMainCommandsTest, KeysAreScrambledAsTypedAndOnlyInExpertMode) {
    // Upper and lower case, digits and signs are mixed on purpose. Command words may be typed in
    // either case, but a key changed to upper case on the way would be another key.
    const QString key = QStringLiteral("AbC-def_123xYz");
    Type("/ENCODE " + key);
    EXPECT_EQ(Notification(), QString()) << "outside expert mode nothing at all";

    paramExpertModus = true;
    Type("/ENCODE " + key);
    // The expected text comes from the same Code function, so this checks that the command hands
    // over the key unchanged, not what the scrambled text looks like.
    const QString scrambled = QString::fromLocal8Bit(Code(key.toLocal8Bit()));
    // The scrambled text may hold characters that mean something in HTML, so the label has to get
    // it escaped.
    EXPECT_EQ(NotifyDlg->lblNotification->text(), scrambled.toHtmlEscaped());
    Type("/decode " + scrambled);
    // The key itself has no character that needs escaping and can be compared as it is.
    EXPECT_EQ(Notification(), key) << "the scrambled key decodes to the key as typed";
    Type("/ENCODE");
    EXPECT_EQ(Notification(), "Parameters niet gevonden. Gebruik &quot;/ENCODE &lt;string&gt;&quot;.");
    // Checked over the whole log, so it covers both the encoding and the decoding.
    EXPECT_FALSE(LogText().contains(key)) << "a key never reaches the log";
}

TEST_F(FormMainCommandsTest, AISMonitorOpensOneLogViewerThatGoesBeforeTheEngine) {
    Type("/AIS MONITOR");
    TFormAISLogViewer* viewer = TFormAISLogViewer::Instance();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    Type("/ais monitor"); // raised, not made again
    EXPECT_EQ(TFormAISLogViewer::Instance(), viewer);
    TRWOSubscriptionManager* manager = fForm->Engine()->RWOSubscriptionManager();
    // Still one subscriber after two commands: raising the viewer may not subscribe it again.
    EXPECT_EQ(manager->SubscriberCount("ais_5_vdo"), 1);
    // Sent under the other of the two message names, the count above being for "ais_5_vdo". One
    // message has to give one row, so the viewer listens to both names.
    manager->Notify("ais_5_vdm", 1, TValue::From(TAISMsg_5{}), 45000);
    EXPECT_EQ(viewer->Model().Count(), 1);
    // The window is closed with the viewer open: the viewer leaves the subscriptions while the
    // engine still exists (the address sanitizer fails the test otherwise).
    EndMainWindow(fForm);
    // The static pointer has to be cleared with the viewer, or the next command would raise a
    // window that no longer exists.
    EXPECT_EQ(TFormAISLogViewer::Instance(), nullptr);
}

TEST_F(FormMainCommandsTest, NMEAMonitorsOpenForTheQueueTheParserAndTheSources) {
    // inherits compares class names and also accepts base classes. A concrete name gives one kind
    // of monitor, and the common base name at the end of the test gives all kinds.
    const auto shown = [](const char* aClass) {
        QStringList titles;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->inherits(aClass))
                titles << w->windowTitle();
        return titles;
    };
    Type("/NMEA QUEUE");
    EXPECT_EQ(shown("TFormMonitor_Queue"), QStringList{"Ontvangen door de main queue"});
    Type("/NMEA PARSER");
    EXPECT_EQ(shown("TFormMonitor_Parser"), QStringList{"Ontvangen door de NMEA parser"});
    // One window per source, one for a source by its number, none for a number no source has.
    for (const char* name : {"Marifoon", "GPS"})
        fForm->Engine()->Sources()->AddSource<TNMEASource_TCP>()->SetDisplayName(name);
    const int sources = fForm->Engine()->Sources()->Count();
    ASSERT_EQ(sources, 2);
    Type("/NMEA SOURCE");
    EXPECT_EQ(shown("TFormMonitor_Source").size(), sources);
    // Asks by the source's ID, not by its place in the list. The window that is already open for
    // this source is not used again: 2 becomes 3.
    Type(QStringLiteral("/NMEA SOURCE %1").arg(fForm->Engine()->Sources()->Items(0)->ID()));
    EXPECT_EQ(shown("TFormMonitor_Source").size(), sources + 1);
    Type("/NMEA SOURCE 9999");
    Type("/NMEA SOURCE x");
    EXPECT_EQ(shown("TFormMonitor_Source").size(), sources + 1);
    // Two windows for the sources and one more for the first source, plus the queue and the
    // parser: 2 + 3 = 5. The number 9999 and the "x" have added none.
    EXPECT_EQ(fForm->Monitors()->Manager().Count(), sources + 3);
    // The window goes with its monitors, before its engine (the address sanitizer checks).
    EndMainWindow(fForm);
    EXPECT_TRUE(shown("TFormMonitorCustom").isEmpty());
}

TEST_F(FormMainCommandsTest, ClearingTheCacheSaysWhenItFailed) {
    Type("/MAP CLEARCACHE");
    EXPECT_EQ(Notification(), "Cache geschoond!");
    EXPECT_EQ(NotifyDlg->NotificationType(), TMsgDlgType::mtInformation);

    // A cache folder below a file can be neither removed nor made again.
    const QString saved = gTileCacheDir;
    // A path below a plain file fails for root too, which a folder without write permission would
    // not.
    TTempDir dir;
    gTileCacheDir = dir.Write("file", "x") + "/tiles/";
    Type("/MAP CLEARCACHE");
    // The global folder is put back straight after the command, so that the closing of the window
    // works with the real one.
    gTileCacheDir = saved;
    EXPECT_EQ(Notification(), "De cache kon niet worden geschoond.");
    EXPECT_EQ(NotifyDlg->NotificationType(), TMsgDlgType::mtError);
}

TEST_F(FormMainCommandsTest, TheMapCentreGoesToTheClipboardAndFaultdeskThatCannotStartKeepsTheProgram) {
    Type("/MAP CENTER");
    EXPECT_FALSE(Notification().isEmpty());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("MapCenter = ("))
        << QGuiApplication::clipboard()->text().toStdString();

    // The assistant cannot be started here. The command has to notice that before it closes
    // anything: the window stays open and no closing is under way.
    Type("/FAULTDESK");
    EXPECT_EQ(Notification(), "De Support Assistant kon niet worden gestart.");
    EXPECT_TRUE(fForm->isVisible());
    EXPECT_FALSE(fForm->IsClosing());
}

TEST_F(FormMainCommandsTest, AHelpLinkOpensTheHelpAndAResetLinkDoesNothing) {
    // Stands for the user's data: it must still be there after the link has asked for a reset.
    const QString marker = gAppDataProductPath + "/keep.txt";
    WriteFile(marker, "data");
    NotifyDlg->Notify(TMsgDlgType::mtWarning, "<a href=\"/RESET SILENT\">route</a>");
    ASSERT_TRUE(NotifyDlg->OnRunCommands);
    // Called directly in place of a click on the link. A link in a message may not do all that a
    // typed line may: this one is refused and logged, while the help command below is carried out.
    NotifyDlg->OnRunCommands("/RESET SILENT");
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(HelpDialog(), nullptr);
    EXPECT_TRUE(LogText().contains("Command link refused: /RESET SILENT"));

    NotifyDlg->OnRunCommands("/?");
    TDlgInfoCommands* help = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (help = HelpDialog()) != nullptr; }, std::chrono::seconds(10)));
    const QString normal = help->ReportText();
    EXPECT_TRUE(normal.contains(
        CommandReportLine("/MAP CENTER", "Toon het midden van de kaart en plaats het op het clipboard")));
    // Outside expert mode the report leaves out the expert command; the second half of this test
    // finds it back once the mode is on.
    EXPECT_FALSE(normal.contains("/EXPERT ON|OFF"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), normal);
    // The report is drawn: dark text on the light card.
    const QImage image = help->RE->viewport()->grab().toImage();
    // Each comparison adds 0 or 1, so this counts the pixels with a grey value below 100. An empty
    // report, or light text on the light card, stays under the limit.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200);
    help->close();
    // Deleted, so that the dialog found below is a new one made in expert mode. The pointer is not
    // to be used until the next wait has filled it again.
    delete help;

    Type("/EXPERT ON");
    Type("/?");
    ASSERT_TRUE(WaitFor([&] { return (help = HelpDialog()) != nullptr; }, std::chrono::seconds(10)));
    EXPECT_TRUE(help->ReportText().contains("/EXPERT ON|OFF"));
}

TEST_F(FormMainCommandsTest, TheTerminalShowsItsLinesLightOnDark) {
    Type("/NMEA FILTER");
    TFrameFloat_Terminal* t = OpenTerminal();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isVisible());
    // GetTerminal has to return the open terminal, not make a second one.
    EXPECT_EQ(fForm->FrameMap()->GetTerminal(), t) << "one terminal for the run";
    const QImage image = t->memoTerminal->viewport()->grab().toImage();
    int black = 0, light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Black is a lightness below 30 of 255; text is a pixel with strong green that exceeds
            // its red. A pixel of (0, 200, 0) has lightness 100 and counts as text, while white
            // counts as neither because its green equals its red.
            const QColor c = image.pixelColor(x, y);
            black += c.lightness() < 30;
            light += c.green() > 150 && c.green() > c.red();
        }
    // The background has to fill more than half of the view, which also fails when the terminal
    // was drawn in the normal light colours.
    EXPECT_GT(black, image.width() * image.height() / 2);
    EXPECT_GT(light, 50);

    // Under an X server, QFMX_SCREENSHOT_DIR keeps pictures of the window for a look.
    if (const QString shots = qEnvironmentVariable("QFMX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        // Through DoCommands, so that the lines gather in the terminal and the picture shows more
        // than the last one.
        DoCommands("/NMEA");
        DoCommands("/NMEA FILTER");
        DoCommands("/MAP CENTER");
        // Waits until the notification bar has stopped moving, so the picture shows it in its
        // final place.
        ASSERT_TRUE(WaitFor(
            [] {
                return NotifyDlg->isVisible() &&
                       NotifyDlg->FloatAnimation_ShowFrame->state() == QAbstractAnimation::Stopped;
            },
            std::chrono::seconds(10)));
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/screen-terminal.png");
        DoCommands("/?");
        TDlgInfoCommands* help = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (help = HelpDialog()) != nullptr; }, std::chrono::seconds(10)));
        QCoreApplication::processEvents();
        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + "/screen-help.png");
        help->grab().save(shots + "/help.png");
    }
}

TEST_F(FormMainCommandsTest, TheGraphicsDialogRestartsOnlyAfterAChangeAndTheCommandDoesNotWaitForIt) {
    // Looks the dialog up anew each time, since a closed one must not be found again.
    auto dialog = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<TDlgGraphics*>(w); d && d->isVisible())
                return d;
        return static_cast<TDlgGraphics*>(nullptr);
    };
    // If the command waited for the dialog, this call would not return, as the clicks come only
    // after it.
    DoCommands("/GRAPHICS");
    ASSERT_NE(dialog(), nullptr) << "open, and the command has returned";
    dialog()->btnCancel->click();
    // Gives a close that was queued by mistake the chance to happen before the two checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(gRestartApplication);
    EXPECT_FALSE(fForm->IsClosing() || fForm->CloseQueryPending());

    DoCommands("/graphics");
    ASSERT_NE(dialog(), nullptr);
    // toggle changes the box whatever its present state, so OK has a change to act on with any
    // stored setting.
    dialog()->cbAlternativeGraphics->toggle();
    dialog()->btnOK->click();
    EXPECT_TRUE(gRestartApplication);
    // The closing runs on after the click and may be at any stage when looked at: the question
    // pending, closing, or already hidden. Each of them counts.
    EXPECT_TRUE(
        WaitFor([&] { return fForm->IsClosing() || fForm->CloseQueryPending() || !fForm->isVisible(); },
                std::chrono::seconds(10)));
}

TEST_F(FormMainCommandsTest, QuitWithShowLogAsksForTheLogAndClosesTheWindow) {
    DoCommands("/QUIT SHOWLOG");
    EXPECT_TRUE(paramShowLogOnExit);
    // The window is only hidden by then; fForm still owns the object, so it can be asked, and
    // TearDown ends it.
    EXPECT_TRUE(WaitFor([&] { return !fForm->isVisible(); }, std::chrono::seconds(30)));
}

} // namespace

TEST_F(FormMainCommandsTest, TrashOpensEveryKindAndARestoredTrackRejoinsTheTracks) {
    TTracks* tracks = fForm->SettingsRoot()->Tracks();
    ASSERT_NE(tracks, nullptr);
    TTrack* track = tracks->Add();
    track->SetTitle(QStringLiteral("Proefvaart"));
    track->TrackPoints()->AddPoint(new TTrackpoint(52, 5));
    track->TrackPoints()->AddPoint(new TTrackpoint(52.2, 5));
    ASSERT_TRUE(track->SaveToFile(QString(), false));
    // Saved without a name of its own, so the name is read back afterwards. It is kept in a local
    // because the track itself is not used again after the removal.
    const QString file = track->Filename();
    track->SaveToTrash();
    // Putting the file in the trash leaves the track in the list. With it removed here, finding
    // the track again at the end can only come from the restore.
    ASSERT_GE(tracks->Tracks().Remove(track), 0);

    Type("/TRASH");
    TDlgTrash* trash = TDlgTrash::Current();
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->TrashType(), TTrashType::ttAll);
    EXPECT_EQ(trash->lblTitle->text(), "Prullenbak");
    // Loading runs in the background. Both conditions are needed: not loading alone would also be
    // true before a result exists.
    ASSERT_TRUE(WaitFor([&] { return !trash->LoadingTrash() && trash->Trash(); }));
    QListWidgetItem* entry = nullptr;
    // Looked up by title, so the test does not depend on the order or on other entries in the
    // trash.
    for (int i = 0; i < trash->lbTrash->count(); ++i)
        if (trash->lbTrash->item(i)->text() == "Proefvaart")
            entry = trash->lbTrash->item(i);
    ASSERT_NE(entry, nullptr);
    entry->setSelected(true);
    trash->btnRestoreClick();
    ASSERT_TRUE(WaitFor([&] { return !trash->Restoring(); }));
    // The restored track has to be back in the list in memory as well as on disk.
    EXPECT_NE(tracks->Tracks().TrackByFilename(file), nullptr);
    EXPECT_TRUE(QFileInfo::exists(QDir(tracks->RootDir()).filePath(file)));
    trash->btnOK->click();
}

TEST_F(FormMainCommandsTest, TrackCleanRepairsTheSettingsTracksOnceAtATime) {
    TTracks* tracks = fForm->SettingsRoot()->Tracks();
    ASSERT_NE(tracks, nullptr);
    TTrack* track = tracks->Add();
    track->SetTitle(QStringLiteral("Uurfout"));
    // With one minute for each point the times become 10:00, 12:01, 12:02 and 10:03: the two in
    // the middle jump about two hours ahead and the last falls back in line.
    const int hours[] = {10, 12, 12, 10};
    for (int i = 0; i < 4; ++i) {
        auto* point = new TTrackpoint(52 + i * 0.01, 5);
        // A date here is a number of days, with the time as its fraction: minutes since midnight
        // divided by 1440. The second point gives (12 * 60 + 1) / 1440 = 0.5007, just after noon.
        point->SetDateTimeUTC(46000 + (hours[i] * 60.0 + i) / 1440.0);
        track->TrackPoints()->AddPoint(point);
    }
    ASSERT_TRUE(track->SaveToFile(QString(), false));
    // Only after the save, so the file on disk holds all four points whatever is left in memory.
    track->ClearBody();
    const QString file = track->Filename();
    // Returns all open dialogs and not just the first, so that a second one would be noticed.
    auto openDialogs = [] {
        std::vector<TDlgCleanTracks*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TDlgCleanTracks*>(w); dialog && dialog->isVisible())
                found.push_back(dialog);
        return found;
    };

    // Without its sub-argument the command opens nothing.
    Type("/TRACK");
    EXPECT_TRUE(openDialogs().empty());
    Type("/TRACK CLEAN");
    // Typed while the first dialog is still open: it may not open another.
    Type("/track clean");
    ASSERT_EQ(openDialogs().size(), 1u);
    TDlgCleanTracks* dialog = openDialogs().front();
    EXPECT_EQ(dialog->Tracks(), tracks);
    ASSERT_TRUE(WaitFor([&] { return !dialog->Cleaning(); }));
    EXPECT_EQ(dialog->lblTitle->text(), "Deze track is opgeschoond");
    EXPECT_TRUE(dialog->ResultFiles().contains(file));
    // completeBaseName takes off only the last extension, so a name such as a.b.gpx would give
    // a.b.bkp.
    const QString backup = QDir(tracks->RootDir()).filePath(QFileInfo(file).completeBaseName() + ".bkp");
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_FALSE(Notification().contains("Onbekend commando"));
    dialog->btnOK->click();
}

TEST_F(FormMainCommandsTest, NautiloftSwitchesDrawAndRemoveTheBoundsAndStartTheUpdate) {
    ASSERT_NE(fForm->NautiloftPart(), nullptr);
    TNautiloft* shop = fForm->NautiloftPart()->Nautiloft();
    ASSERT_NE(shop, nullptr);
    TJSONValue json;
    ASSERT_TRUE(TryParseJSONValue(
        QStringLiteral(
            R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)"
            R"({"type":"Feature","properties":{"productid":"A","productname":"A","producturl":"https://shop/a","productprice":1},)"
            R"("geometry":{"type":"Polygon","coordinates":[[[5.0,52.0],[5.2,52.0],[5.2,52.1],[5.0,52.0]]]}},)"
            R"({"type":"Feature","properties":{"productid":"B","productname":"B","producturl":"https://shop/b","productprice":1},)"
            R"("geometry":{"type":"LineString","coordinates":[[5.3,52.2],[5.4,52.3]]}}]})"),
        json));
    // Emptied first, so that the rectangles counted below come from the two products of this test
    // alone: one a polygon, the other a line.
    shop->Catalog()->Clear();
    ASSERT_TRUE(shop->Catalog()->FromJSON(json));
    TFrameMapNautiloft& onMap = fForm->FrameMap()->MapNautiloft();
    // Both shapes are on the map before the switch is turned on, so the command has to add
    // rectangles to what is already shown.
    onMap.NLF_ShowCatalogItemShape(shop->Catalog()->ItemByID("A"));
    onMap.NLF_ShowCatalogItemShape(shop->Catalog()->ItemByID("B"));
    // The group may not exist while nothing has been drawn, which counts as 0. Each rectangle is
    // one line object in it.
    auto rectangles = [&] {
        TECShapes* group =
            fForm->FrameMap()->Shapes().FindGroup(TFrameMapNautiloft::cBoundingRectanglesGroup);
        return group ? group->Lines().Count() : 0;
    };
    ASSERT_EQ(rectangles(), 0) << "no bounds without the switch";

    // The rows run in order and each gives the full state after its line. Typing BOUNDS ON twice
    // has to leave 2 rectangles, not 4, and BOUNDS OFF takes them away while the polygon switch
    // stays on.
    const struct {
        const char* Line;
        bool Bounds, Polygons;
        int Rectangles;
    } cases[] = {
        {"/NAUTILOFT BOUNDS ON", true, false, 2},
        {"/NAUTILOFT BOUNDS ON", true, false, 2}, // again: still one rectangle each
        {"/NAUTILOFT POLYGON ON", true, true, 2},
        {"/NAUTILOFT BOUNDS MAYBE", true, true, 2}, // an unknown value changes nothing
        {"/NAUTILOFT BOUNDS OFF", false, true, 0},
        {"/NAUTILOFT POLYGON OFF", false, false, 0},
        {"/NAUTILOFT CLEARCACHE", false, false, 0},
        {"/NAUTILOFT", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        Type(QString::fromUtf8(c.Line));
        EXPECT_EQ(paramNautiloftShowBounds, c.Bounds);
        EXPECT_EQ(paramNautiloftShowPolygons, c.Polygons);
        EXPECT_EQ(rectangles(), c.Rectangles);
        // None of these lines gives a message, not even the unknown value or the bare command.
        EXPECT_TRUE(Notification().isEmpty()) << Notification().toStdString();
    }

    // The update goes through the update orchestration, asked for by the typed command.
    ASSERT_NE(fForm->Updates(), nullptr);
    int updates = 0;
    // Counts the request in a local variable. The window lives on until TearDown, so the callback
    // is taken off again before this variable goes.
    fForm->Updates()->OnPerformUpdateNautiloft = [&] { ++updates; };
    const TUpdateResetTrigger saved = gUpdateResetTrigger;
    // Set to another trigger first, so that urtUpdateCmd afterwards can only come from the typed
    // command.
    gUpdateResetTrigger = TUpdateResetTrigger::urtUpdateTimer;
    Type("/NAUTILOFT UPDATE");
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(gUpdateResetTrigger, TUpdateResetTrigger::urtUpdateCmd);
    fForm->Updates()->OnPerformUpdateNautiloft = nullptr;
    gUpdateResetTrigger = saved;
}
