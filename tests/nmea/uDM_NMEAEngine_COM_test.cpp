#include "TestSupport.h"
#include "uCOMCoordinator.h"
#include "uDM_NMEAEngine.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_COM_Utils.h"
#include "uNMEAUtils.h"
#include "uParsedData.h"
#include "uRWOSubscriptionManager.h"

#include <QFile>
#include <QSerialPort>
#include <QStringList>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

QByteArray Sealed(const QString& aBody) {
    return (aBody + QStringLiteral("*%1\r\n").arg(CalculateChecksum(aBody), 2, 16, QChar(u'0')).toUpper())
        .toLatin1();
}

const QByteArray RMC = Sealed("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");

// Descriptors of the slave sides of the talkers of one test, closed only after its engine
// is gone. The system gives a pseudo-terminal's number to the next one as soon as both sides
// are closed, also to another test program running at the same time; a probe of this
// engine that still runs when the talker goes (a cancelled scan still opens the port at its
// other rate) would then open and lock that program's terminal by its old path.
std::vector<int>& HeldSlaves() {
    static std::vector<int> held;
    return held;
}

void CloseHeldSlaves() {
    for (const int fd : HeldSlaves())
        ::close(fd);
    HeldSlaves().clear();
}

// A GPS on the master side of a pseudo-terminal: it sends an RMC sentence every 20 ms,
// whatever the rate the other side set, until it is pulled out.
class TTalker {
public:
    TTalker() {
        ::fcntl(Pty.MasterFd(), F_SETFL, ::fcntl(Pty.MasterFd(), F_GETFL) | O_NONBLOCK);
        Port = TComPortAliases::AddManualDevice(Pty.SlaveName());
        const int slave = ::open(QFile::encodeName(Pty.SlaveName()).constData(),
                                 O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave >= 0)
            HeldSlaves().push_back(slave);
    }
    ~TTalker() { Pull(); }
    void Talk() {
        fThread = std::thread([this] {
            while (!fStop.load()) {
                // A full buffer (nobody reads yet) just drops the sentence.
                [[maybe_unused]] const ssize_t n = ::write(Pty.MasterFd(), RMC.constData(), RMC.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // Pulling the device: the talking stops and the master side closes.
    void Pull() {
        fStop = true;
        if (fThread.joinable())
            fThread.join();
        Pty.CloseMaster();
    }

    TPtyPair Pty;
    QString Port;

private:
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

class TPositionLog : public IRWODataSubscriber {
public:
    void UpdateData(const QString& FieldName, std::int32_t, const TValue& Value, TDateTime) override {
        if (Value.IsType<TPointF>())
            Entries << QStringLiteral("%1=%2,%3")
                           .arg(FieldName)
                           .arg(Value.AsType<TPointF>().X, 0, 'f', 4)
                           .arg(Value.AsType<TPointF>().Y, 0, 'f', 4);
    }
    QStringList Entries;
};

struct TArrival {
    TNMEASource* Source;
    QString Port;
    TDeviceArrivalState State;
};

// The real engine with short poll intervals, recording its log and its device events.
struct TCOMRig {
    explicit TCOMRig(bool aAutoDetect) {
        TComPortAliases::Clear();
        TNMEASource_COM::SetScanWindowMS(300);
        Engine = std::make_unique<TNMEAEngine>();
        Engine->Sources()->SetAutoDetect(aAutoDetect);
        Engine->SetCOMDevicePollInterval(20);
        Engine->OnLog = [this](TObject*, const QString& aMsg) { Logs << aMsg; };
        const auto arrival = [this](TObject*, TNMEASource* aSource, TDeviceArrivalState aState) {
            auto* com = dynamic_cast<TNMEASource_COM*>(aSource);
            Arrivals.push_back({aSource, com ? com->COMPort() : QString(), aState});
        };
        Engine->OnDeviceArrival = arrival;
        Engine->OnScanDetect = [this](TObject*, TNMEASource* aSource, TDeviceArrivalState aState) {
            auto* com = dynamic_cast<TNMEASource_COM*>(aSource);
            ScanDetects.push_back({aSource, com ? com->COMPort() : QString(), aState});
        };
        Engine->OnDeviceRemoval = [this](TObject*, const TSourceIDs& aIDs) { Removals.push_back(aIDs); };
        Engine->OnReadingError = [this](TObject*, int, const QString&, int aCode) {
            ErrorCodes.push_back(aCode);
        };
    }
    ~TCOMRig() {
        // What the engine said is the only trace of a failure that comes by chance.
        if (::testing::Test::HasFailure())
            for (const QString& line : Logs)
                std::cerr << "engine: " << line.toStdString() << '\n';
        Engine.reset();
        CloseHeldSlaves();
        TComPortAliases::Clear();
    }
    bool Logged(const QString& aText) const {
        return std::any_of(Logs.begin(), Logs.end(), [&](const QString& l) { return l.contains(aText); });
    }
    std::vector<TDeviceArrivalState> StatesOf(const std::vector<TArrival>& aEvents,
                                              const QString& aPort) const {
        std::vector<TDeviceArrivalState> states;
        for (const TArrival& a : aEvents)
            if (a.Port == aPort)
                states.push_back(a.State);
        return states;
    }
    TNMEASource_COM* SourceOn(const QString& aPort) const {
        for (int i = 0; i < Engine->Sources()->Count(); ++i)
            if (auto* com = dynamic_cast<TNMEASource_COM*>(Engine->Sources()->Items(i)))
                if (com->COMPort() == aPort)
                    return com;
        return nullptr;
    }

    std::unique_ptr<TNMEAEngine> Engine;
    QStringList Logs;
    std::vector<TArrival> Arrivals;
    std::vector<TArrival> ScanDetects;
    std::vector<TSourceIDs> Removals;
    std::vector<int> ErrorCodes;
};

} // namespace

// A configured serial source: its session opens, its position reaches a subscriber, and
// pulling the device ends the reader, closes the session and raises one removal event.
TEST(NMEAEngineCOM, SerialSourceDeliversAndPullingTheDeviceRaisesRemoval) {
    TCOMRig rig(false);
    TTalker gps;
    auto* source = rig.Engine->Sources()->AddSource<TNMEASource_COM>();
    source->SetDisplayName("GPS");
    source->SetCOMPort(gps.Port);
    source->Options().SetForNavigationData(true);
    rig.Engine->Sources()->SetPreferredNavigationSourceID(source->ID());
    auto positions = std::make_shared<TPositionLog>();
    rig.Engine->RWOSubscriptionManager()->Subscribe("position", positions);

    rig.Engine->StartSource(source);
    ASSERT_TRUE(WaitFor([&] { return source->GetIsRunning(); }));
    ASSERT_TRUE(WaitFor([&] { return !rig.StatesOf(rig.Arrivals, gps.Port).empty(); }));
    EXPECT_EQ(rig.StatesOf(rig.Arrivals, gps.Port),
              std::vector<TDeviceArrivalState>{TDeviceArrivalState::dasExistingStarted});
    const TCOMSnapshot open = rig.Engine->COMCoordinator()->Snapshot(gps.Port);
    EXPECT_EQ(open.Phase, TCOMPhase::cpConnected);
    EXPECT_EQ(open.Token.SourceID, source->ID());
    EXPECT_TRUE(rig.Logged(QStringLiteral("Navigation supplier selected: source=%1 port=%2 generation=%3")
                               .arg(source->ID())
                               .arg(gps.Port)
                               .arg(open.Token.Generation)));

    gps.Talk();
    ASSERT_TRUE(WaitFor([&] { return !positions->Entries.isEmpty(); }));
    EXPECT_EQ(positions->Entries.first(), "position=48.1173,11.5167");
    EXPECT_TRUE(WaitFor([&] { return rig.Engine->COMConnectionsSettled(); }));

    gps.Pull();
    ASSERT_TRUE(WaitFor([&] { return !rig.Removals.empty() && rig.Engine->SourceThreads().Count() == 0; }));
    ASSERT_EQ(rig.Removals.size(), 1u);
    EXPECT_TRUE(rig.Removals[0].Contains(source->ID()));
    EXPECT_EQ(rig.Removals[0].Count(), 1);
    EXPECT_FALSE(source->GetIsRunning());
    EXPECT_FALSE(source->PortAvailable());
    EXPECT_TRUE(rig.Logged(
        QStringLiteral("COM coordinator absent source=%1 port=%2").arg(source->ID()).arg(gps.Port)));
    EXPECT_TRUE(rig.Logged(
        QStringLiteral("COM coordinator closed source=%1 port=%2").arg(source->ID()).arg(gps.Port)));
    // The reader's own report of the lost port (9014) reaches the user only when it comes
    // before the inventory noticed the removal; after that its session is over.
    EXPECT_EQ(rig.Engine->COMCoordinator()->Snapshot(gps.Port).Phase, TCOMPhase::cpAbsent);
    EXPECT_TRUE(rig.Engine->States().Contains(TEngineState::esNoSourcesActive));
}

// Data and reader events of a session that is no longer the port's are dropped: stopping
// the source ends the session at once, whatever the old reader still delivers.
TEST(NMEAEngineCOM, StoppedSessionIsClosedAndItsDataAreStale) {
    TCOMRig rig(false);
    TTalker gps;
    gps.Talk();
    auto* source = rig.Engine->Sources()->AddSource<TNMEASource_COM>();
    source->SetCOMPort(gps.Port);
    source->Options().SetForNavigationData(true);
    rig.Engine->StartSource(source);
    ASSERT_TRUE(WaitFor([&] { return source->GetIsRunning(); }));
    const TCOMToken token = rig.Engine->COMCoordinator()->Snapshot(gps.Port).Token;

    rig.Engine->StopSource(source, true);
    EXPECT_FALSE(source->GetIsRunning());
    ASSERT_TRUE(WaitFor([&] { return rig.Engine->SourceThreads().Count() == 0; }));
    EXPECT_EQ(rig.Engine->COMCoordinator()->Snapshot(gps.Port).Phase, TCOMPhase::cpStopped);
    EXPECT_FALSE(rig.Engine->COMTokenCurrent(token));
    TParsedRMCData late;
    late.SetSourceID(source->ID());
    late.SetGeneration(token.Generation);
    rig.Engine->SetLogDetailed(true);
    rig.Engine->DoParsed(nullptr, &late);
    EXPECT_TRUE(rig.Logged(QStringLiteral("Discarded stale COM data source=%1 generation=%2")
                               .arg(source->ID())
                               .arg(token.Generation)));
    EXPECT_FALSE(source->GetIsRunning());

    // Started again: a new session with a new generation.
    rig.Engine->StartSource(source);
    ASSERT_TRUE(WaitFor([&] { return source->GetIsRunning(); }));
    EXPECT_GT(rig.Engine->COMCoordinator()->Snapshot(gps.Port).Token.Generation, token.Generation);
}

// A device that appears and speaks NMEA is probed and started only while automatic
// detection is allowed, and the engine says which it did.
TEST(NMEAEngineCOM, NewDeviceIsStartedOnlyWhereAutoDetectionIsAllowed) {
    struct {
        const char* Name;
        bool AutoDetect;
        bool SwitchOffWhileProbing;
        bool Probed;
        bool Started;
    } cases[] = {
        {"auto-detection on", true, false, true, true},
        {"switched off while the probe runs", true, true, true, false},
        {"auto-detection off", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        TCOMRig rig(c.AutoDetect);
        rig.Engine->SetSourcesFileName(dir.File("SourceProfiles.json"));
        EXPECT_TRUE(rig.Engine->AutoStartSources().empty()); // wakes the serial half
        QString watched;
        if (c.SwitchOffWhileProbing)
            rig.Engine->OnDeviceArrival = [&](TObject*, TNMEASource* aSource, TDeviceArrivalState aState) {
                if (aState == TDeviceArrivalState::dasDetecting &&
                    static_cast<TNMEASource_COM*>(aSource)->COMPort() == watched)
                    rig.Engine->Sources()->SetAutoDetect(false);
            };

        TTalker device; // plugged in now
        watched = device.Port;
        device.Talk();
        ASSERT_TRUE(WaitFor([&] { return rig.Logged("COM device '" + device.Port + "' arrived"); }));
        if (c.Probed) {
            ASSERT_TRUE(WaitFor([&] { return rig.SourceOn(device.Port) != nullptr; }));
            TNMEASource_COM* found = rig.SourceOn(device.Port);
            EXPECT_EQ(found->DeviceType(), TDeviceType::dtGPS);
            EXPECT_EQ(found->DisplayName(), rig.Engine->Sources()->GetDefaultCOMName(TDeviceType::dtGPS));
            EXPECT_TRUE(found->Options().ForNavigationData());
            EXPECT_TRUE(rig.Logged(QStringLiteral("COM coordinator detect source=-1 port=") + device.Port));
            // Saved to the file, with the port names beside it.
            QFile file(dir.File("SourceProfiles.json"));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll().contains(device.Port.toLatin1()));
            EXPECT_TRUE(QFile::exists(dir.File("COMPortAliases.json")));
        }
        if (c.Started) {
            TNMEASource_COM* found = rig.SourceOn(device.Port);
            ASSERT_TRUE(WaitFor([&] { return found->GetIsRunning(); }));
            ASSERT_TRUE(WaitFor([&] { return rig.StatesOf(rig.Arrivals, device.Port).size() >= 2; }));
            EXPECT_EQ(rig.StatesOf(rig.Arrivals, device.Port),
                      (std::vector<TDeviceArrivalState>{TDeviceArrivalState::dasDetecting,
                                                        TDeviceArrivalState::dasNewStarted}));
            EXPECT_TRUE(rig.Logged("started automatically (automatic detection is on)"));
        } else {
            // Let the inventory settle: nothing more is going to happen on the port.
            ASSERT_TRUE(WaitFor([&] { return rig.Engine->COMConnectionsSettled(); }));
            TCOMSnapshot s;
            if (rig.Engine->COMCoordinator()->TrySnapshot(device.Port, s)) {
                EXPECT_FALSE(s.Phase == TCOMPhase::cpStarting || s.Phase == TCOMPhase::cpConnected);
            }
            EXPECT_EQ(rig.Engine->SourceThreads().Count(), 0);
            if (c.Probed) {
                EXPECT_TRUE(rig.Logged("not started (automatic detection is off)"));
            } else {
                EXPECT_EQ(rig.SourceOn(device.Port), nullptr);
                EXPECT_FALSE(
                    rig.Logged(QStringLiteral("COM coordinator detect source=-1 port=") + device.Port));
            }
        }
    }
}

// The user's scan probes the ports no source uses, adds what it finds without starting it,
// and ends with its done callback.
TEST(NMEAEngineCOM, UserScanAddsWhatItFindsWithoutStartingIt) {
    TTempDir dir;
    TCOMRig rig(false);
    TTalker device;
    device.Talk();
    // Its arrival would cancel the scan: let it be seen first.
    ASSERT_TRUE(WaitFor([&] { return rig.Logged("COM device '" + device.Port + "' arrived"); }));
    int started = 0, done = 0;
    TCommPorts tested;
    rig.Engine->DetectCOMDevices([&] { ++started; }, [&](const TCommPorts& aPorts) { tested = aPorts; },
                                 [&] { ++done; });
    int code = 0;
    const TCommPort port = StrToCommPort(device.Port, code);
    ASSERT_EQ(code, 1);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(tested.Contains(port));
    EXPECT_TRUE(rig.Engine->DetectInProgress());

    // A second scan while the first runs is only logged.
    rig.Engine->DetectCOMDevices([&] { ++started; }, nullptr, nullptr);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(rig.Logged("TNMEAEngine.DetectCOMDevices: detection already in progress, call ignored."));

    ASSERT_TRUE(WaitFor([&] { return done == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(rig.Engine->DetectInProgress());
    TNMEASource_COM* found = rig.SourceOn(device.Port);
    ASSERT_NE(found, nullptr);
    EXPECT_FALSE(found->GetIsRunning());
    EXPECT_GE(rig.Engine->DetectSuccessCount(), 1);
    const auto states = rig.StatesOf(rig.ScanDetects, device.Port);
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), TDeviceArrivalState::dasDetecting);
    EXPECT_NE(std::find(states.begin(), states.end(), TDeviceArrivalState::dasNewNotStarted), states.end());
    EXPECT_TRUE(rig.Logged("not started (scan without start)"));
    EXPECT_TRUE(rig.Arrivals.empty());
}

// A port another program holds fails its probe at once and is probed again while the scan
// lasts (here a pseudo-terminal held open; on a real machine a port such as /dev/ttyS0 that
// another program uses); the scan still ends only when every port of it was tested.
TEST(NMEAEngineCOM, UserScanEndsOnlyWhenEveryPortWasTestedWhileOneIsInUse) {
    TCOMRig rig(false);
    TTalker busy;
    QSerialPort holder;
    QString error;
    int code = 0;
    ASSERT_TRUE(OpenSerialPort(holder, busy.Port, error, code)) << error.toStdString();
    TTalker device;
    device.Talk();
    ASSERT_TRUE(WaitFor([&] {
        return rig.Logged("COM device '" + busy.Port + "' arrived") &&
               rig.Logged("COM device '" + device.Port + "' arrived");
    }));
    int done = 0;
    QStringList stillTested;
    rig.Engine->DetectCOMDevices(nullptr, nullptr, [&] {
        ++done;
        for (int n = 1; n <= 254; ++n) {
            TCOMSnapshot s;
            const QString port = QStringLiteral("COM%1").arg(n);
            if (rig.Engine->COMCoordinator()->TrySnapshot(port, s) && s.Phase == TCOMPhase::cpDetecting)
                stillTested << port;
        }
    });
    ASSERT_TRUE(WaitFor([&] { return done == 1; }, std::chrono::seconds(30)));
    EXPECT_TRUE(stillTested.isEmpty()) << stillTested.join(u',').toStdString();
    EXPECT_FALSE(rig.Engine->DetectInProgress());
    EXPECT_NE(rig.SourceOn(device.Port), nullptr);
    EXPECT_EQ(rig.SourceOn(busy.Port), nullptr);
}

// A device arriving during a user scan cancels it; the done callback runs later, not
// within the device event.
TEST(NMEAEngineCOM, DeviceArrivalCancelsAUserScan) {
    TCOMRig rig(false);
    TTalker device; // a port for the scan to test
    ASSERT_TRUE(WaitFor([&] { return rig.Logged("COM device '" + device.Port + "' arrived"); }));
    int done = 0;
    rig.Engine->DetectCOMDevices(nullptr, nullptr, [&] { ++done; });
    ASSERT_TRUE(rig.Engine->DetectInProgress());
    rig.Engine->fcpDeviceArrival(nullptr, "COM99");
    EXPECT_FALSE(rig.Engine->DetectInProgress());
    EXPECT_EQ(rig.Engine->DetectCancelReason(), TDetectCancelReason::dcrDeviceArrived);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(
        rig.Logged("TNMEAEngine.CancelDetectCOMDevices: manual scan cancelled by caller (reason=1)."));
    ASSERT_TRUE(WaitFor([&] { return done == 1; }));
}

// A start-with-program source whose device is not plugged in is reported, stays requested,
// and starts once the device appears.
TEST(NMEAEngineCOM, AutoStartOfAnAbsentPortStartsWhenTheDeviceArrives) {
    TCOMRig rig(false);
    TTempDir dir;
    const QString node = dir.File("ttyLater");
    const QString port = TComPortAliases::AddManualDevice(node); // known, not present
    auto* source = rig.Engine->Sources()->AddSource<TNMEASource_COM>();
    source->SetDisplayName("Later");
    source->SetCOMPort(port);
    source->Options().SetStartWithApp(true);
    const auto failed = rig.Engine->AutoStartSources();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0], source);
    EXPECT_TRUE(rig.Logged(
        QStringLiteral("TNMEAEngine.AutoStartSources - COM port for 'Later' is not present: %1.").arg(port)));

    // The device appears at that node: a pseudo-terminal linked there.
    TTalker device;
    ASSERT_TRUE(QFile::link(device.Pty.SlaveName(), node));
    ASSERT_TRUE(WaitFor([&] { return source->GetIsRunning(); }));
    EXPECT_EQ(rig.StatesOf(rig.Arrivals, port),
              std::vector<TDeviceArrivalState>{TDeviceArrivalState::dasExistingStarted});
}

// A source whose port changes while its reader runs: the old session closes first, and only
// then is the source registered on its new port.
TEST(NMEAEngineCOM, PortChangedWhileRunningMovesAfterTheOldSessionClosed) {
    TCOMRig rig(false);
    TTalker first;
    TTalker second;
    auto* source = rig.Engine->Sources()->AddSource<TNMEASource_COM>();
    source->SetCOMPort(first.Port);
    rig.Engine->StartSource(source);
    ASSERT_TRUE(WaitFor([&] { return source->GetIsRunning(); }));

    source->SetCOMPort(second.Port);
    rig.Engine->SyncCOMSources();
    // Still closing on the old port: not yet on the new one.
    TCOMSnapshot s;
    EXPECT_FALSE(rig.Engine->COMCoordinator()->TrySnapshot(second.Port, s) &&
                 s.Token.SourceID == source->ID());
    ASSERT_TRUE(WaitFor([&] {
        return rig.Engine->SourceThreads().Count() == 0 &&
               rig.Engine->COMCoordinator()->TrySnapshot(second.Port, s) &&
               s.Token.SourceID == source->ID() && s.Phase == TCOMPhase::cpStopped; // seen there, not wanted
    }));
    EXPECT_TRUE(rig.Logged(
        QStringLiteral("COM coordinator closed source=%1 port=%2").arg(source->ID()).arg(first.Port)));
}

// A port that is there but cannot be opened as a serial port (here a plain file): the start
// fails, the session ends in the error phase with its reason, and nothing is left running.
TEST(NMEAEngineCOM, PortThatCannotBeOpenedEndsInError) {
    TCOMRig rig(false);
    TTempDir dir;
    const QString port = TComPortAliases::AddManualDevice(dir.Write("ttyPlainFile", ""));
    auto* source = rig.Engine->Sources()->AddSource<TNMEASource_COM>();
    source->SetDisplayName("Broken");
    source->SetCOMPort(port);
    source->Options().SetForNavigationData(true);
    EXPECT_EQ(rig.Engine->StartSource(source), nullptr);
    TCOMSnapshot s;
    ASSERT_TRUE(WaitFor(
        [&] { return rig.Engine->COMCoordinator()->TrySnapshot(port, s) && s.Phase == TCOMPhase::cpError; }));
    EXPECT_EQ(s.ErrorText, "COM reader could not be opened");
    EXPECT_TRUE(rig.Logged("TNMEAEngine.StartSource - Starting 'Broken' failed."));
    EXPECT_EQ(rig.Engine->SourceThreads().Count(), 0);
    EXPECT_FALSE(source->GetIsRunning());
    EXPECT_FALSE(rig.Engine->States().Contains(TEngineState::esStartingNAVSource));
    EXPECT_TRUE(WaitFor([&] { return rig.Engine->COMConnectionsSettled(); }));
}

// A probe request that starts what it finds, with automatic detection off.
TEST(NMEAEngineCOM, ProbeRequestWithStartStartsTheFoundDevice) {
    TCOMRig rig(false);
    TTalker device;
    device.Talk();
    ASSERT_TRUE(WaitFor([&] { return rig.Logged("COM device '" + device.Port + "' arrived"); }));
    rig.Engine->DetectNMEADeviceOnPort(QString(), true, false);
    ASSERT_TRUE(
        WaitFor([&] { return rig.SourceOn(device.Port) && rig.SourceOn(device.Port)->GetIsRunning(); }));
    EXPECT_TRUE(rig.Logged("started (scan asked to start what it finds)"));
    const auto scan = rig.StatesOf(rig.ScanDetects, device.Port);
    ASSERT_FALSE(scan.empty());
    EXPECT_EQ(scan.front(), TDeviceArrivalState::dasDetecting);
    ASSERT_TRUE(WaitFor([&] { return !rig.StatesOf(rig.Arrivals, device.Port).empty(); }));
    EXPECT_EQ(rig.StatesOf(rig.Arrivals, device.Port),
              std::vector<TDeviceArrivalState>{TDeviceArrivalState::dasNewStarted});
}
