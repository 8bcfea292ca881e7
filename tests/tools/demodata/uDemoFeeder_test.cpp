// The demo voyage played over TCP as a boat's network would send it: one fix per tick, in the
// recorded order, from the start again after the last, only on 127.0.0.1.

#include "TestSupport.h"
#include "uDemoFeeder.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

const QByteArray cVoyage = "$GPRMC,100000.00,A,5230.000,N,00520.000,E,5.0,90.0,281226,,,A*00\r\n"
                           "$GPGGA,100000.00,5230.000,N,00520.000,E,1,08,1.0,0.0,M,0.0,M,,*00\r\n"
                           "!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@0000,0*00\r\n"
                           "$GPRMC,100001.00,A,5230.000,N,00520.030,E,5.0,90.0,281226,,,A*00\r\n"
                           "$GPRMC,100002.00,A,5230.000,N,00520.060,E,5.0,90.0,281226,,,A*00\r\n"
                           "$GPHDT,90.0,T*00\r\n";

} // namespace

TEST(DemoFeeder, PlaysOneFixPerTickInOrderAndStartsAgain) {
    TTempDir dir;
    dir.Write("voyage.nmea", cVoyage);
    TDemoFeeder feeder;
    QString error;
    ASSERT_TRUE(feeder.Load(dir.File("voyage.nmea"), error)) << error.toStdString();
    EXPECT_EQ(feeder.Fixes(), 3);
    feeder.SetTickMs(20);
    ASSERT_TRUE(feeder.Listen(0, error)) << error.toStdString();

    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), feeder.Port());
    ASSERT_TRUE(WaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    QByteArray received;
    const QList<QByteArray> lines = cVoyage.split('\n');
    // Four fixes: the three of the voyage and the first one again.
    ASSERT_TRUE(WaitFor([&] {
        received += client.readAll();
        return received.count("RMC") >= 4;
    }));
    const QByteArray expected = cVoyage + lines.at(0) + "\n";
    EXPECT_TRUE(received.startsWith(expected)) << received.toStdString();
}

TEST(DemoFeeder, ClearErrorsForAMissingVoyageAndATakenPort) {
    TTempDir dir;
    TDemoFeeder feeder;
    QString error;
    EXPECT_FALSE(feeder.Load(dir.File("none.nmea"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.nmea")));
    dir.Write("empty.nmea", "\r\n\r\n");
    EXPECT_FALSE(feeder.Load(dir.File("empty.nmea"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("no sentences")));

    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(feeder.Listen(taken.serverPort(), error));
    EXPECT_TRUE(error.contains(QString::number(taken.serverPort())));
}
