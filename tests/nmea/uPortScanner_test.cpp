/*
 * Runs the port scanner against a pseudo-terminal and checks the rate, traffic and sentences it
 * reports. A thread plays the device at the master end and sends its script only while the
 * terminal has the device's rate, so the scanner hears something only after setting that rate at
 * the slave end. The fixture registers the slave's name to get a port name the scanner can use.
 * Results depend on real time, so the timeouts and the delays in the scripts have to be changed
 * together.
 */
#include "uPortScanner.h"

#include "uNMEASource_COM_Utils.h"
#include "uNMEAUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <termios.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The checksum is written as two upper-case hex digits padded with a zero, so a value of 5 becomes
// "05".
QByteArray WithChecksum(const QString& aBody) {
    return (aBody + "*" + QString("%1").arg(CalculateChecksum(aBody), 2, 16, QChar('0')).toUpper() + "\r\n")
        .toLatin1();
}

// A device on the other side of a pseudo-terminal that talks only while the terminal is set
// to its own rate, as a real one is heard only at the right rate. Each line of its script
// says from how many milliseconds after the rate was set it starts to be sent; every line
// that is due is sent every 100 ms.
class TFakeDevice {
public:
    struct TLine {
        int FromMS;
        QByteArray Text;
    };
    TFakeDevice(TPtyPair& aPty, speed_t aSpeed, std::vector<TLine> aScript)
        : fPty(aPty), fSpeed(aSpeed), fScript(std::move(aScript)), fThread([this] { Run(); }) {}
    ~TFakeDevice() {
        // The flag is read once a round, so the join can take a little over 100 ms. Without the
        // join, destroying a running std::thread would end the program.
        fStop = true;
        fThread.join();
    }

private:
    void Run() {
        auto since = std::chrono::steady_clock::now();
        bool atSpeed = false;
        while (!fStop) {
            // Both ends of a pseudo-terminal share their settings, so the rate set through the
            // slave can be read here from the master.
            termios tio{};
            const bool now = tcgetattr(fPty.MasterFd(), &tio) == 0 && cfgetospeed(&tio) == fSpeed;
            // The clock restarts only when the rate changes to the device's own. Staying at that
            // rate lets the time run on, which is how a later line of the script becomes due.
            if (now && !atSpeed)
                since = std::chrono::steady_clock::now();
            atSpeed = now;
            if (atSpeed) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - since)
                                    .count();
                for (const TLine& line : fScript)
                    if (ms >= line.FromMS)
                        fPty.WriteMaster(line.Text);
            }
            // Nobody reads the data the scanner does not take: keep the terminal from filling.
            fPty.ReadMaster(std::chrono::milliseconds(0));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    // Held by reference: the pair must outlive the device, whose thread uses it until the join.
    TPtyPair& fPty;
    speed_t fSpeed;
    std::vector<TLine> fScript;
    std::atomic<bool> fStop{false};
    // Must stay the last member. Members are initialised in the order of declaration, and the
    // thread reads the others as soon as it starts.
    std::thread fThread;
};

const QByteArray RMC = WithChecksum("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
const QByteArray GGA = WithChecksum("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
const QByteArray VDM = "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n";
const QByteArray MDA = WithChecksum("$WIMDA,30.0,I,1.0160,B,22.0,C,,C,,,,C,,T,,M,,N,,M");

// Qt's warnings while it lives, from any thread.
class TQtWarnings {
public:
    // Qt's handler is a plain function for the whole process, so the collected texts are static
    // and the lock guards them against other threads. Two of these objects must not live at once:
    // the second would clear the texts of the first.
    TQtWarnings() {
        std::lock_guard lock(sLock);
        sTexts.clear();
        fPrevious = qInstallMessageHandler(&TQtWarnings::Handle);
    }
    ~TQtWarnings() { qInstallMessageHandler(fPrevious); }
    QStringList Texts() const {
        std::lock_guard lock(sLock);
        return sTexts;
    }

private:
    static void Handle(QtMsgType, const QMessageLogContext&, const QString& aText) {
        std::lock_guard lock(sLock);
        // Messages are collected and not passed on to the previous handler, so they stay out of
        // the test output until the destructor restores it.
        sTexts << aText;
    }
    QtMessageHandler fPrevious = nullptr;
    static inline std::mutex sLock;
    static inline QStringList sTexts;
};

struct TScanFixture : ::testing::Test {
    TPtyPair Pty;
    QString Port;
    // The pair is declared before this runs, so the slave already has a name to register.
    TScanFixture() { Port = TComPortAliases::AddManualDevice(Pty.SlaveName()); }
    TCommPort PortValue() const {
        int code = 0;
        return StrToCommPort(Port, code);
    }
};

} // namespace

TEST_F(TScanFixture, GPSAt4800IsFoundInTheFirstWindow) {
    TFakeDevice device(Pty, B4800, {{0, RMC}});
    TPortScanner scanner;
    scanner.SetTimeout(1500);
    TBaudRate baud = TBaudRate::brDefault;
    EXPECT_EQ(scanner.ScanPort(PortValue(), baud), TScanDeviceType::sdtNMEADevice);
    EXPECT_EQ(baud, TBaudRate::br4800);
    // One RMC sentence counts twice, as NMEA data in general and as navigation data.
    EXPECT_EQ(scanner.DetectedTraffic(),
              (TTrafficTypes{TTrafficType::ttNMEAData, TTrafficType::ttNavigationData}));
    EXPECT_EQ(scanner.DetectedSentences(), TSentenceTypes{TSentenceType::stRMC});
    EXPECT_EQ(scanner.WindowsOpened(), 1);
}

TEST_F(TScanFixture, AISReceiverAt38400GetsASecondWindowForItsFirstReport) {
    // The AIS line starts 1700 ms after the rate is set, later than one timeout of 1200 ms but
    // earlier than two. It is heard only if the scanner goes on listening at this rate after the
    // navigation data alone has already shown a device.
    TFakeDevice device(Pty, B38400, {{0, GGA}, {1700, VDM}});
    TPortScanner scanner;
    scanner.SetTimeout(1200);
    TBaudRate baud = TBaudRate::brDefault;
    TTrafficTypes traffic;
    TSentenceTypes types;
    EXPECT_EQ(IsNMEAAvailable(Port, &scanner, baud, traffic, types), 1);
    EXPECT_EQ(baud, TBaudRate::br38400);
    EXPECT_TRUE(traffic.Contains(TTrafficType::ttNavigationData));
    EXPECT_TRUE(traffic.Contains(TTrafficType::ttAISData));
    EXPECT_TRUE(types.Contains(TSentenceType::stGGA));
    EXPECT_TRUE(types.Contains(TSentenceType::stVDM));
    EXPECT_EQ(scanner.WindowsOpened(), 2);
}

TEST_F(TScanFixture, ExpectedAISThatNeverComesTakesThreeWindows) {
    TFakeDevice device(Pty, B4800, {{0, GGA}});
    TPortScanner scanner;
    scanner.SetTimeout(600);
    scanner.SetExpectedTraffic(TTrafficTypes{TTrafficType::ttAISData});
    TBaudRate baud = TBaudRate::brDefault;
    // Missing the expected traffic does not turn the port into a failure: the device is still
    // reported with its rate, and only DetectedTraffic shows that no AIS came.
    EXPECT_EQ(scanner.ScanPort(PortValue(), baud), TScanDeviceType::sdtNMEADevice);
    EXPECT_EQ(baud, TBaudRate::br4800);
    EXPECT_EQ(scanner.WindowsOpened(), 3);
    EXPECT_FALSE(scanner.DetectedTraffic().Contains(TTrafficType::ttAISData));
    EXPECT_TRUE(scanner.DetectedTraffic().Contains(TTrafficType::ttNavigationData));
}

TEST_F(TScanFixture, SilentPortAndWrongChecksumsFindNothing) {
    // The last two rows send the same line and differ only in the check. With the check off, a
    // sentence with a wrong checksum is enough to report a device.
    struct {
        const char* Name;
        std::vector<TFakeDevice::TLine> Script;
        bool Validate;
        TScanDeviceType Result;
    } cases[] = {
        {"silent", {}, false, TScanDeviceType::sdtNotFound},
        {"bad checksums, checked", {{0, "$GPRMC,1,2,3*00\r\n"}}, true, TScanDeviceType::sdtNotFound},
        {"bad checksums, not checked", {{0, "$GPRMC,1,2,3*00\r\n"}}, false, TScanDeviceType::sdtNMEADevice},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases share one terminal. The device ends with its round, so its thread has stopped
        // writing before the next case starts.
        TFakeDevice device(Pty, B4800, c.Script);
        TPortScanner scanner;
        scanner.SetTimeout(500);
        scanner.SetValidateChecksum(c.Validate);
        TBaudRate baud = TBaudRate::brDefault;
        EXPECT_EQ(scanner.ScanPort(PortValue(), baud), c.Result);
        if (c.Result == TScanDeviceType::sdtNotFound) {
            EXPECT_EQ(scanner.LastMessage(), "No NMEA traffic found");
        }
    }
}

TEST_F(TScanFixture, MeteoStationIsMeteoTraffic) {
    TFakeDevice device(Pty, B4800, {{0, MDA}});
    TPortScanner scanner;
    scanner.SetTimeout(1000);
    TBaudRate baud = TBaudRate::brDefault;
    EXPECT_EQ(scanner.ScanPort(PortValue(), baud), TScanDeviceType::sdtNMEADevice);
    EXPECT_TRUE(scanner.DetectedTraffic().Contains(TTrafficType::ttMeteoData));
    EXPECT_EQ(scanner.DetectedSentences(), TSentenceTypes{TSentenceType::stMDA});
}

TEST_F(TScanFixture, PortThatCannotBeOpenedAbortsWithTheReason) {
    // Registering a name does not need the device to exist; the failure comes when the scan opens
    // it.
    const QString missing = TComPortAliases::AddManualDevice("/dev/no-such-serial-device");
    int code = 0;
    TPortScanner scanner;
    TBaudRate baud = TBaudRate::brDefault;
    EXPECT_EQ(scanner.ScanPort(StrToCommPort(missing, code), baud), TScanDeviceType::sdtAborted);
    // Only the start is compared, since the quoted reason follows and its wording is not fixed
    // here.
    EXPECT_TRUE(scanner.LastMessage().startsWith(QString("Error opening port %1: '").arg(missing)))
        << scanner.LastMessage().toStdString();
    TTrafficTypes traffic;
    TSentenceTypes types;
    // The three answers differ: -1 for a scan that aborted, 0 when there is no scanner or the name
    // "ttyS0" is given, and 1, as in the AIS test, for a device that was found.
    EXPECT_EQ(IsNMEAAvailable(missing, &scanner, baud, traffic, types), -1);
    EXPECT_EQ(IsNMEAAvailable(missing, nullptr, baud, traffic, types), 0);
    EXPECT_EQ(IsNMEAAvailable("ttyS0", &scanner, baud, traffic, types), 0);
}

// Connectivity tests run on plain threads: the port is read there without Qt's notifiers,
// which would only complain ("QSocketNotifier: Can only be used with threads started with
// QThread") and not work.
TEST_F(TScanFixture, APlainThreadTestsAndScansThePortWithoutQtsNotifiers) {
    TFakeDevice device(Pty, B4800, {{0, RMC}});
    TQtWarnings warnings;
    bool available = false;
    TScanDeviceType result = TScanDeviceType::sdtUnknown;
    std::thread test([&] {
        QString msg;
        int code = 0;
        available = IsComPortAvailable(Port, msg, code);
        TPortScanner scanner;
        scanner.SetTimeout(1500);
        TBaudRate baud = TBaudRate::brDefault;
        result = scanner.ScanPort(PortValue(), baud);
    });
    // The results are plain variables written by the other thread, so they may be read only after
    // the join.
    test.join();
    EXPECT_TRUE(available);
    EXPECT_EQ(result, TScanDeviceType::sdtNMEADevice);
    // Only notifier warnings count; other messages are printed if this fails but do not cause it.
    EXPECT_TRUE(warnings.Texts().filter(QStringLiteral("QSocketNotifier")).isEmpty())
        << warnings.Texts().join(u'\n').toStdString();
}

TEST_F(TScanFixture, CancelEndsTheWaitAndStillVisitsTheOtherRate) {
    TPortScanner scanner;
    // With a minute for each window, an early end can come only from Cancel.
    scanner.SetTimeout(60000);
    std::vector<QString> logs;
    // Called on the scanning thread, so logs is read only after that thread has been joined.
    scanner.SetOnLog([&](TObject*, const QString& aMsg) { logs.push_back(aMsg); });
    std::atomic<bool> done{false};
    TScanDeviceType result = TScanDeviceType::sdtUnknown;
    std::thread scan([&] {
        TBaudRate baud = TBaudRate::brDefault;
        result = scanner.ScanPort(PortValue(), baud);
        done = true;
    });
    // The first window is open once the terminal is at 4800.
    ASSERT_TRUE(WaitFor([&] {
        termios tio{};
        return tcgetattr(Pty.MasterFd(), &tio) == 0 && cfgetospeed(&tio) == B4800;
    }));
    // Called from this thread while the scan is waiting in the other one.
    scanner.Cancel();
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    scan.join();
    EXPECT_EQ(result, TScanDeviceType::sdtAborted);
    EXPECT_EQ(scanner.LastMessage(), "Detection aborted");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back(), "Detection aborted");
    termios tio{};
    ASSERT_EQ(tcgetattr(Pty.MasterFd(), &tio), 0);
    // The terminal was seen at 4800 before the cancel, so 38400 now shows that the scan still
    // moved on and set the second rate.
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
}
