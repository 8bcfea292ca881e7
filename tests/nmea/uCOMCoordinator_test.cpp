/*
 * Plays whole port sessions against a TCOMCoordinator without hardware. A test sets the port list,
 * ticks the coordinator through its scans, takes the commands it queued and then acts as the
 * reader by reporting Opened, Detected, Failed or Closed with the token of the command. That
 * token, made of port, source id and generation, decides whether a report still counts. Make must
 * come first, and taking commands empties the queue, so each check sees what was queued since the
 * last one.
 */
#include "uCOMCoordinator.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Hands out the list as it is at the moment of the call. Assigning fPorts plugs or unplugs a port,
// but the coordinator learns of it at its next due scan.
class TFakeInventory : public ICOMInventory {
public:
    QStringList Ports() override { return fPorts; }
    QStringList fPorts;
};

class TManualClock : public ICOMClock {
public:
    std::uint64_t NowMS() override { return fNow; }
    // Time stands still until a test adds to it, so two ticks in a row happen at the same
    // millisecond.
    std::uint64_t fNow = 1000;
};

// The coordinator is pure logic over its two adapters, so its tests give it a port list
// and a clock they set themselves.
struct TCoordinatorFixture : ::testing::Test {
    // The fixture keeps its own pointers to both adapters, so a test can still change ports and
    // time after Make has handed them over.
    std::shared_ptr<TFakeInventory> Inventory = std::make_shared<TFakeInventory>();
    std::shared_ptr<TManualClock> Clock = std::make_shared<TManualClock>();
    std::unique_ptr<TCOMCoordinator> C;

    // A second call replaces the coordinator and with it its ports and sessions, while the
    // inventory and clock carry on as they were.
    void Make(bool aAutoDetect) { C = std::make_unique<TCOMCoordinator>(Inventory, Clock, aAutoDetect); }
    // All three scans of one inventory change.
    void Scan() {
        // With the clock at 1000 the ticks fall at 1000, 1100 and 1200, and it is left at 1300.
        // Without the step of 100 the second and third tick would not be due.
        for (int i = 0; i < 3; ++i) {
            C->Tick();
            Clock->fNow += 100;
        }
    }
    std::vector<TCOMCommand> Take() {
        std::vector<TCOMCommand> out;
        TCOMCommand cmd;
        while (C->TakeCommand(cmd))
            out.push_back(cmd);
        return out;
    }
    TCOMCommand TakeOne(TCOMAction aAction) {
        auto cmds = Take();
        // A fatal ASSERT cannot be used in a function that returns a value, so the size is only
        // expected and the empty case needs its own return before cmds[0]. Surplus commands fail
        // the test and are gone from the queue.
        EXPECT_EQ(cmds.size(), 1u);
        if (cmds.empty())
            return {};
        EXPECT_EQ(cmds[0].Action, aAction);
        return cmds[0];
    }
    TCOMPhase Phase(const char* aPort) { return C->Snapshot(QString::fromLatin1(aPort)).Phase; }
};

} // namespace

// Outer blanks, lower case, leading zeros and the Windows device prefix are evened out, so
// "COM007" becomes "COM7". A zero number, a sign, an inner blank, a trailing letter or another
// device name is refused.
TEST(COMCoordinatorNames, NormalizeTable) {
    struct {
        const char* In;
        const char* Out; // nullptr: raises
    } cases[] = {
        {"COM3", "COM3"},  {" com3 ", "COM3"}, {"COM007", "COM7"}, {"\\\\.\\COM12", "COM12"},
        {"COM0", nullptr}, {"COM", nullptr},   {"COM-1", nullptr}, {"COM 3", nullptr},
        {"LPT1", nullptr}, {"", nullptr},      {"COM+3", nullptr}, {"COM3a", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In);
        if (c.Out) {
            EXPECT_EQ(TCOMCoordinator::Normalize(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out));
        } else {
            try {
                TCOMCoordinator::Normalize(QString::fromLatin1(c.In));
                ADD_FAILURE() << "no exception";
            } catch (const EArgumentException& e) {
                // The message ends with the refused text, for instance "Invalid COM port: LPT1".
                EXPECT_EQ(e.Message(), QStringLiteral("Invalid COM port: ") + QString::fromLatin1(c.In));
            }
        }
    }
}

TEST(COMCoordinatorNames, AdaptersAreRequired) {
    try {
        // The clock is valid here, so a missing inventory alone is enough to be refused.
        TCOMCoordinator c(nullptr, std::make_shared<TManualClock>(), false);
        ADD_FAILURE();
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), "Inventory and clock required");
    }
}

TEST_F(TCoordinatorFixture, RegisteredWantedPortOpensAndReopensWithNewGenerations) {
    Make(false);
    Inventory->fPorts = {"COM3"};
    C->RegisterSource(7, "com3", true);
    // The inventory already lists the port, but presence comes from a scan and none has run yet.
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpAbsent);
    Scan();
    const TCOMCommand open1 = TakeOne(TCOMAction::caOpen);
    EXPECT_EQ(open1.Token.Port, "COM3");
    EXPECT_EQ(open1.Token.SourceID, 7);
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpStarting);
    // Settled is false while a session is starting and true once it is connected. Quiescent asks
    // for more: an open session still counts against it.
    EXPECT_FALSE(C->Settled());
    EXPECT_TRUE(C->Opened(open1.Token));
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpConnected);
    EXPECT_TRUE(C->Settled());
    EXPECT_FALSE(C->Quiescent());
    EXPECT_TRUE(C->DataState(open1.Token, true));
    EXPECT_TRUE(C->Snapshot("COM3").HasData);

    // The reader ends on its own: error, and it stays so while the device is present.
    EXPECT_TRUE(C->Closed(open1.Token));
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpError);
    EXPECT_EQ(C->Snapshot("COM3").ErrorText, "Session ended unexpectedly");
    // No reopening by itself: the port is still wanted and present, but the error holds it back
    // until RequestStart.
    EXPECT_TRUE(Take().empty());

    C->RequestStart("COM3");
    const TCOMCommand open2 = TakeOne(TCOMAction::caOpen);
    // Each new session on the port gets a higher generation, which is how late reports of an
    // earlier one are told apart.
    EXPECT_GT(open2.Token.Generation, open1.Token.Generation);
    EXPECT_TRUE(C->Snapshot("COM3").ErrorText.isEmpty());
    // Reports of the first session change nothing any more.
    EXPECT_FALSE(C->Closed(open1.Token));
    EXPECT_FALSE(C->Opened(open1.Token));
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpStarting);
    // Nor does a report with the right generation but another source.
    TCOMToken other = open2.Token;
    other.SourceID = 8;
    EXPECT_FALSE(C->Opened(other));
    TCOMToken zero = open2.Token;
    zero.Generation = 0;
    EXPECT_FALSE(C->Opened(zero));
    // The refused reports left the session intact, so its own token is still accepted.
    EXPECT_TRUE(C->Opened(open2.Token));
}

TEST_F(TCoordinatorFixture, StopCancelsAndClosedSettles) {
    Make(false);
    Inventory->fPorts = {"COM3"};
    C->RegisterSource(1, "COM3", true);
    Scan();
    const TCOMCommand open = TakeOne(TCOMAction::caOpen);
    C->Opened(open.Token);
    C->RequestStop("COM3");
    const TCOMCommand cancel = TakeOne(TCOMAction::caCancel);
    EXPECT_EQ(cancel.Token.Generation, open.Token.Generation);
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpStopping);
    EXPECT_FALSE(C->Quiescent());
    // The same report gave cpError in the reopening test; after a requested stop it ends in
    // cpStopped without an error text.
    EXPECT_TRUE(C->Closed(open.Token));
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpStopped);
    EXPECT_TRUE(C->Snapshot("COM3").ErrorText.isEmpty());
    EXPECT_TRUE(C->Quiescent());
    EXPECT_TRUE(Take().empty());
}

TEST_F(TCoordinatorFixture, FailedEndsInErrorUntilStartRequested) {
    Make(false);
    Inventory->fPorts = {"COM4"};
    C->RegisterSource(2, "COM4", true);
    Scan();
    const TCOMCommand open = TakeOne(TCOMAction::caOpen);
    // A failure does not end the session. It queues a cancel, and the port stays in cpStopping
    // until Closed arrives; the text given here then survives as the error.
    EXPECT_TRUE(C->Failed(open.Token, "COM reader could not be opened"));
    TakeOne(TCOMAction::caCancel);
    EXPECT_EQ(Phase("COM4"), TCOMPhase::cpStopping);
    EXPECT_TRUE(C->Closed(open.Token));
    EXPECT_EQ(Phase("COM4"), TCOMPhase::cpError);
    EXPECT_EQ(C->Snapshot("COM4").ErrorText, "COM reader could not be opened");
    // Further scans leave the error alone.
    C->InventoryChanged();
    // Scan() alone would prove nothing here: the earlier three scans are used up, and
    // InventoryChanged is what makes these ticks look again.
    Scan();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Phase("COM4"), TCOMPhase::cpError);
    C->RequestStart("COM4");
    TakeOne(TCOMAction::caOpen);
    EXPECT_EQ(Phase("COM4"), TCOMPhase::cpStarting);
}

TEST_F(TCoordinatorFixture, UnplugAndReplugEndsAbsentThenReopens) {
    // Whichever comes first, the reader's own end or the scan that sees the port gone.
    for (bool readerFirst : {true, false}) {
        SCOPED_TRACE(readerFirst);
        Make(false);
        Inventory->fPorts = {"COM5"};
        C->RegisterSource(3, "COM5", true);
        Scan();
        const TCOMCommand open = TakeOne(TCOMAction::caOpen);
        C->Opened(open.Token);
        Inventory->fPorts = {};
        if (readerFirst) {
            // No scan has seen the port go yet, so it still counts as present. The scans below
            // turn the ended session into an absent port, with nothing left to cancel.
            EXPECT_TRUE(C->Closed(open.Token));
            C->InventoryChanged();
            Scan();
            EXPECT_TRUE(Take().empty());
        } else {
            C->InventoryChanged();
            Scan();
            TakeOne(TCOMAction::caCancel);
            EXPECT_EQ(Phase("COM5"), TCOMPhase::cpStopping);
            EXPECT_TRUE(C->Closed(open.Token));
        }
        EXPECT_EQ(Phase("COM5"), TCOMPhase::cpAbsent);
        EXPECT_FALSE(C->Snapshot("COM5").Present);

        Inventory->fPorts = {"COM5"};
        C->InventoryChanged();
        Scan();
        // Being absent in between is what allows this reopening without RequestStart, unlike a
        // session that ends while its device stays.
        const TCOMCommand reopen = TakeOne(TCOMAction::caOpen);
        EXPECT_GT(reopen.Token.Generation, open.Token.Generation);
        EXPECT_EQ(Phase("COM5"), TCOMPhase::cpStarting);
    }
}

TEST_F(TCoordinatorFixture, AutoDetectProbesNewPortsOnlyWhenAllowed) {
    Make(false);
    Inventory->fPorts = {"COM9"};
    Scan();
    EXPECT_TRUE(Take().empty());
    TCOMSnapshot s;
    // An unknown port that may not be probed gets no entry at all, so TrySnapshot is used to ask
    // for it.
    EXPECT_FALSE(C->TrySnapshot("COM9", s));

    C->SetAutoDetect(true);
    C->InventoryChanged();
    Scan();
    const TCOMCommand detect = TakeOne(TCOMAction::caDetect);
    // A probe runs under source id -1, since no source is known yet.
    EXPECT_EQ(detect.Token.SourceID, -1);
    EXPECT_EQ(Phase("COM9"), TCOMPhase::cpDetecting);
    EXPECT_TRUE(C->Snapshot("COM9").Wanted);

    // The probe finds a device: the session is closed first, then the found source opens.
    EXPECT_TRUE(C->Detected(detect.Token, 12));
    TakeOne(TCOMAction::caCancel);
    // The found id waits here while the probe still holds the port, and moves into the token once
    // Closed is reported.
    EXPECT_EQ(C->Snapshot("COM9").PendingSourceID, 12);
    EXPECT_TRUE(C->Closed(detect.Token));
    const TCOMCommand open = TakeOne(TCOMAction::caOpen);
    EXPECT_EQ(open.Token.SourceID, 12);
    EXPECT_GT(open.Token.Generation, detect.Token.Generation);
    // The found id is now taken.
    EXPECT_THROW(C->RegisterSource(12, "COM10", false), EArgumentException);
}

TEST_F(TCoordinatorFixture, ManualScanWithoutStartLeavesFoundSourceStopped) {
    Make(false);
    Inventory->fPorts = {"COM2"};
    // The argument says whether a found source should be started. The scan probes unknown ports
    // even though auto-detect is off.
    C->RequestScan(false);
    Scan();
    EXPECT_FALSE(C->ManualScan());
    const TCOMCommand detect = TakeOne(TCOMAction::caDetect);
    EXPECT_FALSE(C->Snapshot("COM2").Wanted);
    EXPECT_TRUE(C->Detected(detect.Token, 4));
    TakeOne(TCOMAction::caCancel);
    EXPECT_TRUE(C->Closed(detect.Token));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(Phase("COM2"), TCOMPhase::cpStopped);
    EXPECT_EQ(C->Snapshot("COM2").Token.SourceID, 4);
    EXPECT_TRUE(C->Settled());
}

TEST_F(TCoordinatorFixture, LateDetectionAfterCancelIsRefused) {
    Make(true);
    Inventory->fPorts = {"COM6"};
    Scan();
    const TCOMCommand detect = TakeOne(TCOMAction::caDetect);
    C->CancelScan(); // cancels unknown sessions
    TakeOne(TCOMAction::caCancel);
    EXPECT_EQ(Phase("COM6"), TCOMPhase::cpStopping);
    // The cancel came first, so the result is refused and the port stays unknown.
    EXPECT_FALSE(C->Detected(detect.Token, 5));
    EXPECT_FALSE(C->Snapshot("COM6").Known);
    EXPECT_TRUE(C->Closed(detect.Token));
    // Wanted (auto-detect), present, unknown, not in error: probed again at once.
    const auto cmds = Take();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].Action, TCOMAction::caDetect);
}

TEST_F(TCoordinatorFixture, ProbeThatEndsWithoutResultIsAnError) {
    Make(true);
    Inventory->fPorts = {"COM6"};
    Scan();
    const TCOMCommand detect = TakeOne(TCOMAction::caDetect);
    EXPECT_TRUE(C->Failed(detect.Token, "No NMEA device detected"));
    TakeOne(TCOMAction::caCancel);
    EXPECT_TRUE(C->Closed(detect.Token));
    EXPECT_EQ(Phase("COM6"), TCOMPhase::cpError);
    // Auto-detect is on, yet the error keeps the port from being probed again, which would
    // otherwise repeat endlessly on a port without a device.
    EXPECT_TRUE(Take().empty());
    // A manual scan probes the unknown port again.
    C->RequestScan(false);
    Scan();
    TakeOne(TCOMAction::caDetect);
    EXPECT_EQ(Phase("COM6"), TCOMPhase::cpDetecting);
}

TEST_F(TCoordinatorFixture, RegistrationRules) {
    Make(false);
    Inventory->fPorts = {"COM3"};
    EXPECT_THROW(C->RegisterSource(-1, "COM3", false), EArgumentException);
    EXPECT_THROW(C->RegisterSource(1, "LPT1", false), EArgumentException);
    C->RegisterSource(1, "COM3", true);
    try {
        // The names are compared after normalizing, so "com3" clashes with "COM3" and the message
        // shows the normalized form.
        C->RegisterSource(2, "com3", false);
        ADD_FAILURE();
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), "Port already registered or still closing: COM3");
    }
    try {
        // COM4 is free; it is the id that must be unique across ports.
        C->RegisterSource(1, "COM4", false);
        ADD_FAILURE();
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), "SourceID already registered");
    }
    EXPECT_THROW(C->RequestStart("COM8"), EKeyNotFoundException);

    // Removing a source whose reader still closes keeps the port taken until it closed.
    Scan();
    const TCOMCommand open = TakeOne(TCOMAction::caOpen);
    C->Opened(open.Token);
    C->RemoveSource("COM3");
    TakeOne(TCOMAction::caCancel);
    EXPECT_TRUE(C->Snapshot("COM3").Removed);
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpStopping);
    // The reader may still hold the port, so a new source has to wait for Closed, after which the
    // same registration succeeds.
    EXPECT_THROW(C->RegisterSource(2, "COM3", false), EArgumentException);
    EXPECT_TRUE(C->Closed(open.Token));
    C->RegisterSource(2, "COM3", false);
    EXPECT_EQ(C->Snapshot("COM3").Token.SourceID, 2);
}

TEST_F(TCoordinatorFixture, RemovedAbsentEntryIsDropped) {
    Make(false);
    Inventory->fPorts = {};
    C->RegisterSource(1, "COM3", false);
    Scan();
    // No session was running, so there is no reader to wait for and a later scan can drop the
    // entry.
    C->RemoveSource("COM3");
    C->InventoryChanged();
    Scan();
    TCOMSnapshot s;
    EXPECT_FALSE(C->TrySnapshot("COM3", s));
}

TEST_F(TCoordinatorFixture, ScansAreThreeAHundredMillisecondsApart) {
    Make(true);
    Inventory->fPorts = {};
    C->Tick(); // first scan at once
    Inventory->fPorts = {"COM1"};
    C->Tick(); // not due yet
    EXPECT_TRUE(Take().empty());
    // The first tick at 1000 saw an empty list and the second, also at 1000, did not look. This
    // one at 1100 is the second scan and finds COM1.
    Clock->fNow += 100;
    C->Tick();
    TakeOne(TCOMAction::caDetect);
    Clock->fNow += 100;
    C->Tick();
    EXPECT_TRUE(C->Settled() == false); // still detecting
    // The three scans are done: further ticks do nothing until the next change.
    Inventory->fPorts = {"COM1", "COM2"};
    Clock->fNow += 1000;
    C->Tick();
    EXPECT_TRUE(Take().empty());
    C->InventoryChanged();
    C->Tick();
    // Exactly one command: COM2 is probed, while COM1 is still detecting and gets no second probe.
    // The scan was due at once, without moving the clock.
    TakeOne(TCOMAction::caDetect);
}

TEST_F(TCoordinatorFixture, NavigationPortFollowsItsSession) {
    Make(false);
    Inventory->fPorts = {"COM3"};
    C->RegisterSource(1, "COM3", true);
    Scan();
    const TCOMCommand open = TakeOne(TCOMAction::caOpen);
    EXPECT_FALSE(C->SelectNAV(open.Token)); // not connected yet
    C->Opened(open.Token);
    EXPECT_TRUE(C->SelectNAV(open.Token));
    EXPECT_EQ(C->NAVSourceID(), 1);
    C->RequestStop("COM3");
    // The selection is gone as soon as the stop is requested, before the reader reports Closed.
    EXPECT_EQ(C->NAVSourceID(), -1);
    C->ClearNAV();
    EXPECT_EQ(C->NAVSourceID(), -1);
}

TEST_F(TCoordinatorFixture, ShutdownStopsEverythingAndIgnoresNewWork) {
    Make(true);
    Inventory->fPorts = {"COM3", "COM4"};
    C->RegisterSource(1, "COM3", true);
    Scan();
    auto cmds = Take();
    ASSERT_EQ(cmds.size(), 2u);
    // A set, because the order in which the open for COM3 and the probe for COM4 are queued does
    // not matter here.
    std::set<QString> ports;
    for (const auto& c : cmds)
        ports.insert(c.Token.Port);
    EXPECT_EQ(ports, (std::set<QString>{"COM3", "COM4"}));
    C->Shutdown();
    EXPECT_EQ(Take().size(), 2u); // two cancels
    for (const auto& c : cmds)
        EXPECT_TRUE(C->Closed(c.Token)); // closing sessions still settle
    EXPECT_EQ(Phase("COM3"), TCOMPhase::cpStopped);
    EXPECT_TRUE(Take().empty());
    // After Shutdown new work is dropped silently: these calls do not throw, and COM9 gets no
    // entry.
    C->RegisterSource(9, "COM9", true);
    C->RequestScan(true);
    C->RequestStart("COM3");
    Scan();
    EXPECT_TRUE(Take().empty());
    TCOMSnapshot s;
    EXPECT_FALSE(C->TrySnapshot("COM9", s));
    EXPECT_TRUE(C->Quiescent());
}
