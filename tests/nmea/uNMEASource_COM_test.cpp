/*
 * Tests the serial NMEA source: its settings as text and JSON, the connectivity check, the
 * detection of a device type and its respect for the port lock. A pseudo-terminal registered as a
 * COM alias plays the port, and where traffic is needed a background thread sends lines from the
 * other end. The scan window and the alias table are shared by all sources, so the tests that scan
 * set both up before they begin.
 */
#include "uNMEASource_COM.h"

#include "uNMEASource_COM_Utils.h"
#include "uNMEAUtils.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Builds a complete line from a body that includes its start character. The sum is padded to two
// digits and only those digits are put in capitals: 10 becomes "0A".
QByteArray WithChecksum(const QString& aBody) {
    return (aBody + "*" + QString("%1").arg(CalculateChecksum(aBody), 2, 16, QChar('0')).toUpper() + "\r\n")
        .toLatin1();
}

// Keeps sending one line on the master side until stopped.
class TTalker {
public:
    // Keeps a reference to the pseudo-terminal, so that has to outlive the talker. The line itself
    // is moved into the thread.
    TTalker(TPtyPair& aPty, QByteArray aLine)
        : fThread([this, &aPty, line = std::move(aLine)] {
              while (!fStop) {
                  aPty.WriteMaster(line);
                  // Takes away whatever the other end has sent, without waiting, so that it does
                  // not pile up. The result is not needed.
                  aPty.ReadMaster(std::chrono::milliseconds(0));
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          }) {}
    // The flag has to be set before the join, or the thread would never end and the join would
    // wait forever.
    ~TTalker() {
        fStop = true;
        fThread.join();
    }

private:
    // Declared before the thread because members are initialised in that order, and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

} // namespace

TEST(NMEASource_COM, FileKeysAndSettingsText) {
    TNMEASource_COM s;
    s.SetCOMPort("COM3");
    s.SetBaudRate(TBaudRate::br38400);
    s.SetStopBits(TStopBits::sb1_5);
    s.SetDeviceType(TDeviceType::dtGPSAIS);
    // Parity and data bits were never set, so N and 8 are the initial values.
    EXPECT_EQ(s.SettingsAsString(), "COM=COM3; Baud=38400; Parity=N; Databits=8; Stopbits=1,5");
    const TJSONValue j = s.ToJSON();
    EXPECT_EQ(j["classtype"], "TNMEASource_COM");
    EXPECT_EQ(j["devicetype"], "gpsais");
    EXPECT_EQ(j["port"], "COM3");
    EXPECT_EQ(j["baud"], "38400");
    EXPECT_EQ(j["stopbits"], "1,5");
    TNMEASource_COM back;
    back.FromJSON(j);
    EXPECT_EQ(back.SettingsAsString(), s.SettingsAsString());
    EXPECT_EQ(back.DeviceType(), TDeviceType::dtGPSAIS);

    // Missing keys read as empty texts.
    TJSONValue bare = j;
    // Each key taken out shows its own fallback. An absent baud rate becomes brCustom, just as
    // empty text does, and not brDefault.
    bare.erase("baud");
    bare.erase("devicetype");
    bare.erase("port");
    bare.erase("parity");
    TNMEASource_COM partial;
    partial.FromJSON(bare);
    EXPECT_EQ(partial.BaudRate(), TBaudRate::brCustom);
    EXPECT_EQ(partial.DeviceType(), TDeviceType::dtUndetermined);
    EXPECT_EQ(partial.COMPort(), "");
    EXPECT_EQ(partial.Parity(), TParity::paDefault);

    auto made = FindNMEASourceClass("TNMEASource_COM");
    // The lookup by class name returns something callable that creates the source. The name is the
    // same text that the JSON holds under "classtype".
    ASSERT_TRUE(made);
    EXPECT_STREQ(made()->ClassName(), "TNMEASource_COM");

    s.SetPortAvailable(false);
    EXPECT_EQ(s.Message(), "Geen of onbekende poort");
    s.SetPortAvailable(true);
    EXPECT_TRUE(s.Message().isEmpty());
}

TEST(NMEASource_COM, ConnectivityTestResults) {
    TNMEASource_COM::SetScanWindowMS(400);
    TComPortAliases::Clear();
    // Without a port name the check stops with its own code. COM240 has a valid name but no
    // device, so it gets as far as a failed open.
    TNMEASource_COM empty;
    EXPECT_FALSE(empty.CheckConnectivity());
    EXPECT_EQ(empty.DiagCode(), TConnectivityDiagCode::cdcNoPortName);

    TNMEASource_COM missing;
    missing.SetCOMPort("COM240");
    EXPECT_FALSE(missing.CheckConnectivity());
    EXPECT_EQ(missing.DiagCode(), TConnectivityDiagCode::cdcOpenFail);
    EXPECT_EQ(missing.Message(), "The COM port could not be opened.");
    EXPECT_EQ(missing.TechnicalMessage(), "System error 2: Poort niet gevonden");

    TPtyPair pty;
    const QString port = TComPortAliases::AddManualDevice(pty.SlaveName());
    TNMEASource_COM silent;
    silent.SetCOMPort(port);
    EXPECT_FALSE(silent.CheckConnectivity());
    EXPECT_EQ(silent.DiagCode(), TConnectivityDiagCode::cdcOpenOkNoNMEA);
    // The check failed for lack of traffic, yet the port counts as available because it could be
    // opened.
    EXPECT_TRUE(silent.GetAvailable());
    EXPECT_EQ(silent.Message(), "No NMEA traffic found");
    TComPortAliases::Clear();
}

TEST(NMEASource_COM, DetectionOfAMeteoStation) {
    TNMEASource_COM::SetScanWindowMS(600);
    TComPortAliases::Clear();
    TPtyPair pty;
    const QString port = TComPortAliases::AddManualDevice(pty.SlaveName());
    // Declared after the pseudo-terminal, so it is destroyed first and stops writing before its
    // target goes away.
    TTalker talker(pty, WithChecksum("$WIMDA,30.0,I,1.0160,B,22.0,C,,C,,,,C,,T,,M,,N,,M"));
    std::atomic<int> started{0};
    int completed = 0;
    bool ok = false;
    auto source = TNMEASource_COM::Detect(
        port, [&](TNMEASource*) { ++started; },
        [&](TNMEASource*, bool aSuccess) {
            ++completed;
            ok = aSuccess;
        });
    ASSERT_TRUE(WaitFor(
        [&] {
            // The wait has to run the event loop itself, since callbacks queued for this thread
            // would otherwise not be delivered.
            QCoreApplication::processEvents();
            return completed > 0;
        },
        std::chrono::seconds(20)));
    EXPECT_TRUE(ok);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(source->DeviceType(), TDeviceType::dtMeteo);
    EXPECT_FALSE(source->Options().ForNavigationData());
    EXPECT_FALSE(source->Options().ForAISData());
    EXPECT_TRUE(source->Options().StartWithApp());
    EXPECT_EQ(source->DiagCode(), TConnectivityDiagCode::cdcNMEAFound);
    // A pseudo-terminal passes bytes whatever rate is set, so the line does not single out 4800 by
    // itself.
    EXPECT_EQ(source->BaudRate(), TBaudRate::br4800);
    TComPortAliases::Clear();
}

TEST(NMEASource_COM, TestsOfOnePortRunOneAfterTheOther) {
    TNMEASource_COM::SetScanWindowMS(300);
    TComPortAliases::Clear();
    TPtyPair pty;
    const QString port = TComPortAliases::AddManualDevice(pty.SlaveName());
    // While one party holds the port lock, a test of that port waits for it.
    auto guard = TComPortLocks::Acquire(port.toLower());
    std::atomic<bool> done{false};
    TNMEASource_COM source;
    source.SetCOMPort(port);
    // The check needs its own thread: the lock admits its holder again, so on this thread it would
    // not wait.
    std::thread test([&] {
        source.CheckConnectivity();
        done = true;
    });
    std::this_thread::yield();
    // However far the other thread has come, it cannot have finished while the guard is held, so
    // this check does not depend on timing.
    EXPECT_FALSE(done.load());
    guard.reset();
    ASSERT_TRUE(WaitFor([&] { return done.load(); }, std::chrono::seconds(20)));
    test.join();
    EXPECT_EQ(source.DiagCode(), TConnectivityDiagCode::cdcOpenOkNoNMEA);
    TComPortAliases::Clear();
}
