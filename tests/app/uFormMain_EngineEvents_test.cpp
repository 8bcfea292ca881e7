// The main window's reactions to the boat-data engine, on the real engine and the offscreen
// platform: serial GPS devices on pseudo-terminals that are pulled out, port errors and
// devices that come back within the collection times, silent sources, the engine's states on
// the GPS glyph, and names from the sources file that try to add markup to a message.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAISRectangle.h"
#include "uDM_NMEAEngine.h"
#include "uFormMain.h"
#include "uFormMain_EngineEvents.h"
#include "uFrameNotification.h"
#include "uGlobal.h"
#include "uInstrumentStrip.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_COM_Utils.h"
#include "uNMEASource_WLS.h"
#include "uNMEAUtils.h"
#include "uReadingThread.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace {

QByteArray Sealed(const QString& aBody) {
    return (aBody + QStringLiteral("*%1\r\n").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper())
        .toLatin1();
}

const QByteArray RMC = Sealed("$GPRMC,123519,A,5208.000,N,00514.000,E,005.0,084.4,281226,003.1,W");

// A serial GPS on the master side of a pseudo-terminal: an RMC sentence every 20 ms until it is
// pulled out. The slave stays open until the test ends, so that its number is not handed to
// another program while a probe of this engine may still open it by name.
class TTalker {
public:
    TTalker() {
        ::fcntl(Pty.MasterFd(), F_SETFL, ::fcntl(Pty.MasterFd(), F_GETFL) | O_NONBLOCK);
        Port = TComPortAliases::AddManualDevice(Pty.SlaveName());
        fHeldSlave = ::open(QFile::encodeName(Pty.SlaveName()).constData(),
                            O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        fThread = std::thread([this] {
            while (!fStop.load()) {
                [[maybe_unused]] const ssize_t n = ::write(Pty.MasterFd(), RMC.constData(), RMC.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~TTalker() {
        Pull();
        if (fHeldSlave >= 0)
            ::close(fHeldSlave);
    }
    void Pull() {
        fStop = true;
        if (fThread.joinable())
            fThread.join();
        Pty.CloseMaster();
    }

    TPtyPair Pty;
    QString Port;

private:
    int fHeldSlave = -1;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// Display names as a sources file may hold them: markup and a link of their own.
const QString cBowName = QStringLiteral("GPS <b>boeg</b>");
const QString cSternName = QStringLiteral("Hek <a href=\"/RESET SILENT\">x</a>");

class FormMainEngineEventsTest : public ::testing::Test {
protected:
    static constexpr int cBowID = 1;
    static constexpr int cSternID = 2;
    static constexpr int cTcpID = 3;

    void SetUp() override {
        TComPortAliases::Clear();
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        QJsonArray sources;
        const auto serial = [](int aID, const QString& aName, const QString& aPort, bool aAIS) {
            return QJsonObject{
                {"classtype", "TNMEASource_COM"},
                {"displayname", aName},
                {"id", aID},
                {"port", aPort},
                {"baud", "4800"},
                {"options",
                 QJsonObject{{"fornavigationdata", !aAIS}, {"foraisdata", aAIS}, {"startwithapp", false}}}};
        };
        sources << serial(cBowID, cBowName, QString(), false) << serial(cSternID, cSternName, QString(), true)
                << QJsonObject{
                       {"classtype", "TNMEASource_TCP"},
                       {"displayname", "Marifoon"},
                       {"id", cTcpID},
                       {"host", "127.0.0.1"},
                       {"port", 9},
                       {"options", QJsonObject{{"fornavigationdata", false}, {"startwithapp", false}}}};
        fProfile.WriteSources(QJsonDocument(QJsonObject{{"sources", sources}}).toJson());
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        StartMainWindow(fForm);
        fForm->Engine()->SetCOMDevicePollInterval(200);
        // The devices are plugged in once the window runs: its engine keeps the port names it
        // knows from then on.
        fForm->Engine()->Sources()->SetAutoDetect(false);
        fBow = std::make_unique<TTalker>();
        fStern = std::make_unique<TTalker>();
        static_cast<TNMEASource_COM*>(Source(cBowID))->SetCOMPort(fBow->Port);
        static_cast<TNMEASource_COM*>(Source(cSternID))->SetCOMPort(fStern->Port);
        NotifyDlg->lblNotification->clear();
    }
    void TearDown() override {
        // What the program logged about its serial ports is the only trace of a failure by chance.
        if (HasFailure())
            for (const QString& line :
                 QString::fromUtf8(ReadFile(fProfile.Home() + "/test-log.txt")).split('\n'))
                if (line.contains("COM") || line.contains("Start"))
                    std::cerr << line.toStdString() << '\n';
        EndMainWindow(fForm);
        fBow.reset();
        fStern.reset();
        TComPortAliases::Clear();
        EndMainWindowServices();
    }

    TFormMainEngineEvents& Events() const { return fForm->EngineEvents(); }
    TNMEASource* Source(int aID) const { return fForm->Engine()->Sources()->ByID(aID); }
    static QString Notification() { return NotifyDlg->lblNotification->text(); }
    static TMsgDlgType NotificationType() { return NotifyDlg->NotificationType(); }
    void Start(int aID) {
        fForm->Engine()->StartSource(Source(aID));
        ASSERT_TRUE(WaitFor([&] { return Source(aID)->GetIsRunning(); }, std::chrono::seconds(30)));
    }

    TMainWindowProfile fProfile;
    std::unique_ptr<TTalker> fBow;
    std::unique_ptr<TTalker> fStern;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

// Pulling the running GPS out: one warning naming it (its markup shown as text), the
// navigation values cleared, and no port-error warning once the 3 s have passed.
TEST_F(FormMainEngineEventsTest, UnpluggingTheGPSWarnsOnceAndClearsTheNavigationInstruments) {
    Start(cBowID);
    ASSERT_TRUE(WaitFor([&] { return TInstrumentStrip::HasValue(fForm->Strip()->lblGPSLatitude); },
                        std::chrono::seconds(30)));
    ASSERT_TRUE(Source(cBowID)->Helpers().fDeliversNavigationData);

    fBow->Pull();
    ASSERT_TRUE(WaitFor([&] { return Notification().contains("verbroken"); }, std::chrono::seconds(30)));
    const QString warning = Notification();
    EXPECT_EQ(NotificationType(), TMsgDlgType::mtWarning);
    EXPECT_TRUE(warning.startsWith("De verbinding met 'GPS &lt;b&gt;boeg&lt;/b&gt;' is verbroken."))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains("<A href=\"/GOTO SETTINGS-CONNECTIONS\">"));
    EXPECT_FALSE(TInstrumentStrip::HasValue(fForm->Strip()->lblGPSLatitude));
    EXPECT_FALSE(TInstrumentStrip::HasValue(fForm->Strip()->lblSoG));
    // A port error the reader reported before the removal was noticed is dropped with it.
    EXPECT_FALSE(Events().ErrorPending(cBowID));
    EXPECT_FALSE(Events().COMErrorNotificationTimer().isActive());
    EXPECT_EQ(Notification(), warning);
}

// Two devices pulled out together give one warning with both names.
TEST_F(FormMainEngineEventsTest, UnpluggingTwoDevicesAtOnceListsBothInOneWarning) {
    Start(cBowID);
    Start(cSternID);
    ASSERT_TRUE(WaitFor([&] { return fForm->Engine()->COMConnectionsSettled(); }, std::chrono::seconds(30)));
    fBow->Pull();
    fStern->Pull();
    ASSERT_TRUE(WaitFor([&] { return Notification().contains("verbroken"); }, std::chrono::seconds(30)));
    const QString warning = Notification();
    EXPECT_TRUE(
        warning.startsWith("De volgende verbindingen zijn verbroken: GPS &lt;b&gt;boeg&lt;/b&gt;, Hek "
                           "&lt;a href=&quot;/RESET SILENT&quot;&gt;x&lt;/a&gt;."))
        << warning.toStdString();
    // The only link left is the program's own.
    EXPECT_EQ(warning.count("<A "), 1);
    EXPECT_EQ(warning.count("<a "), 0);
    EXPECT_FALSE(fForm->Strip()->rectAIS->isVisible());
}

// Collected serial events, raised as the engine raises them: what the bar shows once the
// collection time is over.
TEST_F(FormMainEngineEventsTest, CollectedSerialEventsGiveOneMessageWhenTheirTimeIsOver) {
    struct TCase {
        const char* Why;
        std::function<void(TFormMainEngineEvents&, TNMEASource*)> Events;
        bool Running; // whether the source runs when the collection ends
        QString Expected;
        TMsgDlgType Type;
    };
    const QString fault = "'GPS &lt;b&gt;boeg&lt;/b&gt;' foutsituatie. Ga naar de <A href=\"/GOTO "
                          "SETTINGS-CONNECTIONS\">\"instellingen\"</A> voor meer informatie.";
    const std::vector<TCase> cases{
        {"three port errors within 3 s make one warning",
         [](TFormMainEngineEvents& e, TNMEASource* s) {
             for (int i = 0; i < 3; ++i)
                 e.DoNMEAReadingError(nullptr, s->ID(), "ioctl failed",
                                      TFormMainEngineEvents::ERROR_COM_PORT);
         },
         false, fault, TMsgDlgType::mtWarning},
        {"a device back that does not run leaves nothing to say",
         [](TFormMainEngineEvents& e, TNMEASource* s) {
             e.DoNMEADeviceArrival(nullptr, s, TDeviceArrivalState::dasExistingStarted);
         },
         false, "", TMsgDlgType::mtInformation},
        {"a removal in between drops the pending error",
         [](TFormMainEngineEvents& e, TNMEASource* s) {
             e.DoNMEAReadingError(nullptr, s->ID(), "gone", TFormMainEngineEvents::ERROR_COM_PORT);
             TSourceIDs none;
             none.Include(200); // no such source: no message either
             e.DoNMEADeviceRemoval(nullptr, none);
             TSourceIDs ids;
             ids.Include(s->ID());
             e.DoNMEADeviceRemoval(nullptr, ids);
             NotifyDlg->lblNotification->clear();
         },
         false, "", TMsgDlgType::mtWarning},
    };
    TNMEASource* bow = Source(cBowID);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        if (c.Running)
            Start(cBowID);
        NotifyDlg->NotifyClose(true);
        NotifyDlg->lblNotification->clear();
        c.Events(Events(), bow);
        EXPECT_TRUE(Notification().isEmpty()) << "nothing before the collection ends";
        ASSERT_TRUE(WaitFor(
            [&] {
                return !Events().COMErrorNotificationTimer().isActive() &&
                       !Events().COMArrivalNotificationTimer().isActive();
            },
            std::chrono::seconds(30)));
        EXPECT_EQ(Notification(), c.Expected);
        if (!c.Expected.isEmpty()) {
            EXPECT_EQ(NotificationType(), c.Type);
        }
        if (c.Running) {
            fForm->Engine()->StopSource(bow, true);
            ASSERT_TRUE(WaitFor([&] { return !bow->GetIsRunning(); }, std::chrono::seconds(30)));
        }
    }
}

// The messages that are shown at once, each with the name as text.
TEST_F(FormMainEngineEventsTest, ImmediateMessagesNameTheSourceAsText) {
    struct TCase {
        const char* Why;
        std::function<void(TFormMainEngineEvents&)> Event;
        QString Expected;
        TMsgDlgType Type;
    };
    TNMEASource* bow = Source(cBowID);
    const QString port = fBow->Port.toHtmlEscaped();
    auto* location = fForm->Engine()->Sources()->AddSource<TNMEASource_WLS>();
    ASSERT_NE(location, nullptr);
    location->SetDisplayName("Locatie <i>");
    const int cWlsID = location->ID();
    const std::vector<TCase> cases{
        {"a silent source", [&](TFormMainEngineEvents& e) { e.DoNMEATimeOut(nullptr, cTcpID); },
         "Marifoon heeft de afgelopen 90 seconden niets ontvangen.", TMsgDlgType::mtWarning},
        {"a silent source that is gone says nothing",
         [&](TFormMainEngineEvents& e) { e.DoNMEATimeOut(nullptr, 77); }, "", TMsgDlgType::mtWarning},
        {"another serial fault",
         [&](TFormMainEngineEvents& e) { e.DoNMEAReadingError(nullptr, cBowID, "<b>raw</b>", 9001); },
         "'GPS &lt;b&gt;boeg&lt;/b&gt;' foutsituatie. Ga naar de <A href=\"/GOTO SETTINGS-CONNECTIONS\">"
         "\"instellingen\"</A> voor meer informatie.",
         TMsgDlgType::mtWarning},
        {"a fault of a network source is not shown",
         [&](TFormMainEngineEvents& e) { e.DoNMEAReadingError(nullptr, cTcpID, "refused", 9001); }, "",
         TMsgDlgType::mtWarning},
        {"the location service refuses: the desktop's privacy settings are named",
         [&](TFormMainEngineEvents& e) {
             e.DoNMEAReadingError(nullptr, cWlsID, "denied", TFormMainEngineEvents::ERROR_WLS_ACCESSDENIED);
         },
         "'Locatie &lt;i&gt;': het systeem geeft geen toegang tot de locatie. Zet locatietoegang aan in de "
         "privacy-instellingen van het bureaublad (Locatievoorzieningen).",
         TMsgDlgType::mtWarning},
        {"another fault of the location service",
         [&](TFormMainEngineEvents& e) { e.DoNMEAReadingError(nullptr, cWlsID, "x", 9201); },
         "'Locatie &lt;i&gt;' foutsituatie. Ga naar de <A href=\"/GOTO SETTINGS-CONNECTIONS\">"
         "\"instellingen\"</A> voor meer informatie.",
         TMsgDlgType::mtWarning},
        {"a device being tested",
         [&](TFormMainEngineEvents& e) {
             e.DoNMEADeviceArrival(nullptr, bow, TDeviceArrivalState::dasDetecting);
         },
         "Nieuw apparaat op port '" + port + "' gevonden en wordt getest. Momentje ...",
         TMsgDlgType::mtInformation},
        {"a new connection links to its settings",
         [&](TFormMainEngineEvents& e) {
             e.DoNMEADeviceArrival(nullptr, bow, TDeviceArrivalState::dasNewStarted);
         },
         "De verbinding met 'GPS &lt;b&gt;boeg&lt;/b&gt;' is gemaakt. De koppeling vindt je in de <A "
         "href=\"/GOTO SETTINGS-CONNECTIONS\">\"instellingen\"</A>.",
         TMsgDlgType::mtInformation},
        {"no NMEA on the port",
         [&](TFormMainEngineEvents& e) {
             e.DoNMEADeviceArrival(nullptr, bow, TDeviceArrivalState::dasInvalid);
         },
         "Geen NMEA data gevonden op port '" + port + "'", TMsgDlgType::mtInformation},
        {"a new device that did not start",
         [&](TFormMainEngineEvents& e) {
             e.DoNMEADeviceArrival(nullptr, bow, TDeviceArrivalState::dasNewNotStarted);
         },
         "", TMsgDlgType::mtInformation},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        NotifyDlg->NotifyClose(true);
        NotifyDlg->lblNotification->clear();
        c.Event(Events());
        EXPECT_EQ(Notification(), c.Expected);
        if (!c.Expected.isEmpty()) {
            EXPECT_EQ(NotificationType(), c.Type);
        }
    }
}

// The GPS glyph, its hint and whether the panel takes clicks, by the first state that holds;
// the colour is checked where the user sees it.
TEST_F(FormMainEngineEventsTest, GPSGlyphFollowsTheEngineState) {
    using ES = TEngineState;
    struct TCase {
        TEngineStates States;
        int Image;
        QString Hint;
        bool Clickable;
    };
    const std::vector<TCase> cases{
        {{ES::esStartingNAVSource, ES::esNoNavigationSourceActive}, 5, "Zoeken ...", true},
        {{ES::esNoNavigationSourceActive, ES::esMainQueueNotReceiving}, 4, "Geen positiebron actief", false},
        {{ES::esMainQueueNotReceiving}, 4, "Geen data ontvangen de afgelopen 60 seconden", false},
        {{ES::esNoSourcesActive}, 6, "Data wordt ontvangen", true},
        {{}, 6, "Data wordt ontvangen", true},
    };
    TInstrumentStrip& strip = *fForm->Strip();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Hint.toStdString());
        strip.lblSoG->setText("5.0");
        Events().ShowNMEAEngineState(c.States);
        EXPECT_EQ(strip.GPSGlyphIndex(), c.Image);
        EXPECT_EQ(strip.glyphGPS->toolTip(), c.Hint);
        EXPECT_EQ(strip.rectGPS->isEnabled(), c.Clickable);
        EXPECT_EQ(TInstrumentStrip::HasValue(strip.lblSoG), c.Hint != "Geen positiebron actief");
        const QImage shot = strip.rectGPS->grab().toImage();
        const QColor seen(shot.pixel(strip.glyphGPS->geometry().center()));
        // A panel that takes no clicks draws its glyph greyed, as every disabled picture.
        if (c.Clickable) {
            EXPECT_EQ(seen.rgb(), TInstrumentStrip::GPSGlyphColour(c.Image).rgb());
        } else {
            EXPECT_TRUE(seen.red() == seen.green() && seen.green() == seen.blue() && seen.red() < 230)
                << seen.name().toStdString();
        }
    }
}
