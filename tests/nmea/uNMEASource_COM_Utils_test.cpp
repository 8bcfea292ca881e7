/*
 * Tests the table that maps COM names to device nodes, the listing and opening of ports, the line
 * settings and the locks that keep two parties off one port. Pseudo-terminals stand in for serial
 * hardware. The alias table is shared by the whole process, so tests that fill it clear it first
 * and again at the end. Locks go by name alone, so the lock tests need no device.
 */
#include "uNMEASource_COM_Utils.h"

#include "TestSupport.h"

#include <QFile>
#include <QSerialPort>

#include <gtest/gtest.h>

#include <termios.h>

#include <atomic>
#include <thread>

TEST(ComPortAliases, ManualDevicesGetStableNamesAndAreListedWhilePresent) {
    TComPortAliases::Clear();
    QString name;
    // Declared outside the block because the save and load steps further down still need the name
    // and node after the pseudo-terminal is gone.
    QString node;
    {
        TPtyPair pty;
        node = pty.SlaveName();
        name = TComPortAliases::AddManualDevice(node);
        ASSERT_FALSE(name.isEmpty());
        // Adding the same node again must return the existing name and not use up another one.
        EXPECT_EQ(TComPortAliases::AddManualDevice(node), name);
        EXPECT_EQ(TComPortAliases::DevicePath(name), node);
        EXPECT_EQ(TComPortAliases::DevicePath(name.toLower()), node);
        // A device path is accepted in place of a name and comes back unchanged.
        EXPECT_EQ(TComPortAliases::DevicePath(node), node);
        EXPECT_TRUE(TComPortAliases::PresentPorts().contains(name));
        int code = 0;
        EXPECT_TRUE(EnumerateCOMPortsPresent().Contains(StrToCommPort(name, code)));
        EXPECT_TRUE(TComPortAliases::DisplayName(name).startsWith(name + " ("))
            << TComPortAliases::DisplayName(name).toStdString();
    }
    // A manual device is listed only while its node exists (a pseudo-terminal's number may
    // be taken again at once by someone else, so a plain file stands in for the node here).
    {
        TTempDir nodeDir;
        const QString fake = nodeDir.Write("ttyFake", "");
        const QString fakeName = TComPortAliases::AddManualDevice(fake);
        // The first name is still in the table, so a different node must not receive it.
        EXPECT_NE(fakeName, name);
        EXPECT_TRUE(TComPortAliases::PresentPorts().contains(fakeName));
        // The file is removed behind the table's back. The listing has to look at the disk to
        // notice, since no call told it.
        QFile::remove(fake);
        EXPECT_FALSE(TComPortAliases::PresentPorts().contains(fakeName));
    }
    // A COM name without an alias and a name of another kind both give an empty path, not an
    // error.
    EXPECT_TRUE(TComPortAliases::DevicePath("COM250").isEmpty());
    EXPECT_TRUE(TComPortAliases::DevicePath("LPT1").isEmpty());

    TTempDir dir;
    const QString file = dir.Path() + "/ComPorts.json";
    ASSERT_TRUE(TComPortAliases::SaveToFile(file));
    // Emptying the table first, and checking that the name no longer resolves, proves that the
    // mapping found after loading came from the file.
    TComPortAliases::Clear();
    EXPECT_TRUE(TComPortAliases::DevicePath(name).isEmpty());
    ASSERT_TRUE(TComPortAliases::LoadFromFile(file));
    EXPECT_EQ(TComPortAliases::DevicePath(name), node);
    // A damaged file leaves the table as it was and says so.
    QFile bad(dir.Path() + "/bad.json");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("{not json");
    // Closing writes out what QFile still buffers, so the load below sees the damaged text.
    bad.close();
    EXPECT_FALSE(TComPortAliases::LoadFromFile(bad.fileName()));
    EXPECT_EQ(TComPortAliases::DevicePath(name), node);
    TComPortAliases::Clear();
}

TEST(ComPortUtils, StrToCommPortCodes) {
    // Starts at a value that neither outcome uses: the call sets 1 for a valid name and 0 for any
    // it cannot read. COM300 looks right but lies above 254.
    int code = -1;
    EXPECT_EQ(StrToCommPort("COM3", code), CommPortOf(3));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(StrToCommPort("COM300", code), spNone);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(StrToCommPort("ttyUSB0", code), spNone);
    EXPECT_EQ(code, 0);
}

TEST(ComPortUtils, AvailabilityOfFreeBusyAndMissingPorts) {
    TComPortAliases::Clear();
    TPtyPair pty;
    const QString name = TComPortAliases::AddManualDevice(pty.SlaveName());
    // Filled beforehand to show that a successful check clears the message.
    QString msg = "x";
    int code = 0;
    EXPECT_TRUE(IsComPortAvailable(name, msg, code)) << msg.toStdString();
    EXPECT_TRUE(msg.isEmpty());
    int n = 0;
    EXPECT_TRUE(EnumerateCOMPortsAvailable().Contains(StrToCommPort(name, n)));

    // Held open by another party: refused as "in use".
    QSerialPort holder;
    QString error;
    // While this port is open the check fails with code 5 and the Dutch text for "access denied".
    // After the close it succeeds again, so the refusal is not remembered.
    ASSERT_TRUE(OpenSerialPort(holder, name, error, code)) << error.toStdString();
    EXPECT_FALSE(IsComPortAvailable(name, msg, code));
    EXPECT_EQ(code, 5);
    EXPECT_EQ(msg, "Toegang geweigerd");
    holder.close();
    EXPECT_TRUE(IsComPortAvailable(name, msg, code));

    // A blank name and a port that does not exist share code 2, so only the message tells them
    // apart.
    struct {
        QString Port;
        int Code;
        const char* Msg;
    } missing[] = {
        {"", 2, "Geen of onbekende poort"},
        {"  ", 2, "Geen of onbekende poort"},
        {"COM251", 2, "Poort niet gevonden"},
        {"/dev/no-such-serial-device", 2, "Poort niet gevonden"},
    };
    for (const auto& c : missing) {
        SCOPED_TRACE(c.Port.toStdString());
        EXPECT_FALSE(IsComPortAvailable(c.Port, msg, code));
        EXPECT_EQ(code, c.Code);
        EXPECT_EQ(msg, c.Msg);
    }
    TComPortAliases::Clear();
}

TEST(ComPortUtils, LineSettingsThisSystemCannotMakeAreRefused) {
    TPtyPair pty;
    QSerialPort port;
    QString error;
    int code = 0;
    ASSERT_TRUE(OpenSerialPort(port, pty.SlaveName(), error, code)) << error.toStdString();
    // Termios has 5 to 8 data bits, so 4, 9 and 16x are refused, as are one and a half stop bits.
    // The default members are accepted.
    struct {
        TBaudRate Baud;
        TParity Parity;
        TDataBits Data;
        TStopBits Stop;
        bool Ok;
    } cases[] = {
        {TBaudRate::br4800, TParity::paNone, TDataBits::db8, TStopBits::sb1, true},
        {TBaudRate::br38400, TParity::paEven, TDataBits::db7, TStopBits::sb2, true},
        {TBaudRate::brDefault, TParity::paDefault, TDataBits::dbDefault, TStopBits::sbDefault, true},
        {TBaudRate::br4800, TParity::paNone, TDataBits::db9, TStopBits::sb1, false},
        {TBaudRate::br4800, TParity::paNone, TDataBits::db4, TStopBits::sb1, false},
        {TBaudRate::br4800, TParity::paNone, TDataBits::db16x, TStopBits::sb1, false},
        {TBaudRate::br4800, TParity::paNone, TDataBits::db8, TStopBits::sb1_5, false},
    };
    for (const auto& c : cases) {
        // The rows have no names, so the distance from the start of the array gives the index to
        // show on failure.
        SCOPED_TRACE(static_cast<int>(&c - cases));
        // Without this, the message of a refused row could remain and spoil the check that success
        // leaves it empty.
        error.clear();
        EXPECT_EQ(ApplyLineSettings(port, c.Baud, c.Parity, c.Data, c.Stop, error), c.Ok)
            << error.toStdString();
        EXPECT_EQ(error.isEmpty(), c.Ok);
    }
    // The rate reaches the terminal itself, where the other side can see it.
    ASSERT_TRUE(
        ApplyLineSettings(port, TBaudRate::br38400, TParity::paNone, TDataBits::db8, TStopBits::sb1, error));
    termios tio{};
    // The master end of a pseudo-terminal reports the settings made on the slave end, so this
    // reads what really reached the terminal and not what the port object remembers.
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
}

TEST(ComPortLocks, NamesShareALockAndWaitsAreBounded) {
    EXPECT_EQ(TComPortLocks::Normalise("  com3 "), "COM3");
    auto guard = TComPortLocks::Acquire("COM77");
    // Re-entrant for the holder.
    auto again = TComPortLocks::TryAcquire(" com77", std::chrono::milliseconds(0));
    EXPECT_NE(again, nullptr);
    // Releases the inner hold only. The outer guard keeps COM77 taken, which the other thread is
    // about to find out.
    again.reset();

    // Adds up one digit per expected result: 1 for the attempt that returns null, 10 for the
    // exception that names the port, 100 for the free port. All three together make 111. A single
    // thread writes it, and it is read after the join, so separate loads and stores are enough.
    std::atomic<int> outcome{0};
    // A second thread is needed because the lock lets its own holder in again.
    std::thread other([&] {
        if (TComPortLocks::TryAcquire("com77 ", std::chrono::milliseconds(50)) == nullptr)
            outcome = 1;
        try {
            TComPortLocks::Acquire("COM77", std::chrono::milliseconds(50));
        } catch (const EComPortLockTimeout& e) {
            if (e.Message().contains("COM77"))
                outcome = outcome + 10;
        }
        // Another port is free.
        if (TComPortLocks::TryAcquire("COM78", std::chrono::milliseconds(0)) != nullptr)
            outcome = outcome + 100;
    });
    other.join();
    EXPECT_EQ(outcome, 111);

    // Dropping the guard frees the port for the waiting party.
    std::atomic<bool> got{false};
    // The result is the same whether the waiter starts waiting before or after the guard is
    // dropped, as long as the lock comes free within ten seconds.
    std::thread waiter(
        [&] { got = TComPortLocks::TryAcquire("COM77", std::chrono::seconds(10)) != nullptr; });
    guard.reset();
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(ComPortLocks, TwoHoldersOfOnePortRunOneAfterTheOther) {
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    std::atomic<int> done{0};
    auto work = [&] {
        for (int i = 0; i < 50; ++i) {
            auto guard = TComPortLocks::Acquire("COM79");
            const int now = ++inside;
            int seen = maxInside.load();
            // Raises the maximum without losing a higher value from the other thread. A failed
            // exchange reloads seen, and the loop ends once the stored value is at least now.
            while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
            }
            // Gives the other thread a chance to run while this one holds the port, so a lock that
            // does not exclude would be noticed.
            std::this_thread::yield();
            // Must come before the guard ends with the loop body. Otherwise the next holder could
            // count itself in first and see 2 although the lock works.
            --inside;
        }
        ++done;
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(maxInside, 1);
}
