/*
 * Runs the serial device against a pseudo-terminal: the test holds the master end and plays the
 * instrument, while TSerialDevice opens the slave end by name. The first test follows one
 * connection from open through reading and a refused second opener to the hang-up. The second
 * covers opens that have to fail and leave the device closed.
 */
#include "uSerialDevice.h"

#include "uNMEASource_COM_Utils.h"

#include "TestSupport.h"

#include <QSerialPort>

#include <gtest/gtest.h>

#include <termios.h>

TEST(SerialDevice, ReadsWhatTheDeviceSendsAndSeesItGo) {
    TPtyPair pty;
    TSerialDevice dev;
    QString error;
    int err = 0;
    ASSERT_TRUE(dev.Open(pty.SlaveName(), TBaudRate::br38400, TParity::paNone, TDataBits::db8, TStopBits::sb1,
                         error, err))
        << error.toStdString();
    // Both ends of a pseudo-terminal share one set of terminal settings, so the speed that Open
    // set on the slave can be read through the master.
    termios tio{};
    ASSERT_EQ(tcgetattr(pty.MasterFd(), &tio), 0);
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B38400));

    EXPECT_EQ(dev.Wait(20), TSerialDevice::TWaitResult::wrTimeout);
    ASSERT_TRUE(pty.WriteMaster("$GPRMC,1*00\r\n$GPGGA"));
    QByteArray got;
    // The bytes may arrive in several parts, so they are gathered until all 19 are in: 13 for the
    // first line with its CR LF and 6 for the unfinished second. The device passes on raw bytes
    // and does not wait for a line end.
    ASSERT_TRUE(WaitFor([&] {
        QByteArray part;
        if (dev.Wait(50) == TSerialDevice::TWaitResult::wrData && dev.ReadAll(part, err))
            got += part;
        return got.size() >= 19;
    }));
    EXPECT_EQ(got, "$GPRMC,1*00\r\n$GPGGA");

    // A second opener, also through Qt and also as a privileged user, finds the port in use.
    TSerialDevice second;
    EXPECT_FALSE(second.Open(pty.SlaveName(), TBaudRate::br4800, TParity::paNone, TDataBits::db8,
                             TStopBits::sb1, error, err));
    QString msg;
    int code = 0;
    EXPECT_FALSE(IsComPortAvailable(pty.SlaveName(), msg, code));
    EXPECT_EQ(code, 5);

    // A pseudo-terminal keeps no line-error counters.
    TLineErrorCounters counters;
    EXPECT_FALSE(dev.LineErrorCounters(counters));
    EXPECT_TRUE(dev.PurgeInput(err));

    pty.CloseMaster();
    TSerialDevice::TWaitResult r = TSerialDevice::TWaitResult::wrData;
    // The loss can show in two ways, as a hang-up from Wait or as data ready followed by a read
    // that fails. Either one ends the loop.
    ASSERT_TRUE(WaitFor([&] {
        r = dev.Wait(50);
        QByteArray rest;
        return r == TSerialDevice::TWaitResult::wrHangUp ||
               (r == TSerialDevice::TWaitResult::wrData && !dev.ReadAll(rest, err));
    }));
    dev.Close();
    EXPECT_FALSE(dev.IsOpen());
}

TEST(SerialDevice, SettingsItCannotMakeFailTheOpen) {
    TPtyPair pty;
    struct {
        TBaudRate Baud;
        TDataBits Data;
        TStopBits Stop;
    } cases[] = {
        {TBaudRate::br14400, TDataBits::db8, TStopBits::sb1},
        {TBaudRate::br4800, TDataBits::db9, TStopBits::sb1},
        {TBaudRate::br4800, TDataBits::db8, TStopBits::sb1_5},
    };
    // The port exists and each row changes one setting from a usable combination, so a failure
    // comes from that setting: 14400 baud, nine data bits and one and a half stop bits have no
    // standard termios value.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        TSerialDevice dev;
        QString error;
        int err = 0;
        EXPECT_FALSE(dev.Open(pty.SlaveName(), c.Baud, TParity::paNone, c.Data, c.Stop, error, err));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(dev.IsOpen());
    }
    TSerialDevice dev;
    QString error;
    int err = 0;
    EXPECT_FALSE(dev.Open("/dev/no-such-serial-device", TBaudRate::br4800, TParity::paNone, TDataBits::db8,
                          TStopBits::sb1, error, err));
    // With a missing device the system's own error number comes through unchanged.
    EXPECT_EQ(err, ENOENT);
}
