// The demo voyage played over TCP as a boat's network would send it: one fix per tick, in the
// recorded order, from the start again after the last, only on 127.0.0.1.

#include "QfmxTestPaths.h"
#include "TestSupport.h"
#include "uDemoFeeder.h"
#include "uDemoProfile.h"

#include <QFileInfo>
#include <QProcess>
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

// The longitude field of each RMC in the text, in order.
QStringList RMCLongitudes(const QByteArray& aText) {
    QStringList result;
    for (const QByteArray& line : aText.split('\n'))
        if (line.startsWith("$GPRMC"))
            result << QString::fromLatin1(line.split(',').value(5));
    return result;
}

bool ChecksumHolds(const QByteArray& aSentence) {
    const int star = aSentence.lastIndexOf('*');
    std::uint8_t sum = 0;
    for (char c : aSentence.mid(1, star - 1))
        sum ^= std::uint8_t(c);
    return aSentence.mid(star + 1, 2).toUInt(nullptr, 16) == sum;
}

} // namespace

TEST(DemoFeeder, PlaysOneFixPerTickInOrderAndStartsAgainOnTheClock) {
    TTempDir dir;
    dir.Write("voyage.nmea", cVoyage);
    TDemoFeeder feeder;
    QString error;
    ASSERT_TRUE(feeder.Load(dir.File("voyage.nmea"), error)) << error.toStdString();
    EXPECT_EQ(feeder.Fixes(), 3);
    // A clock of its own: a second further at every tick.
    QDateTime clock(QDate(2025, 12, 30), QTime(14, 15, 16), Qt::UTC);
    feeder.SetClock([&] {
        clock = clock.addSecs(1);
        return clock;
    });
    feeder.SetTickMs(20);
    ASSERT_TRUE(feeder.Listen(0, error)) << error.toStdString();

    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), feeder.Port());
    ASSERT_TRUE(WaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    QByteArray received;
    // Four fixes: the three of the voyage and the first one again.
    ASSERT_TRUE(WaitFor([&] {
        received += client.readAll();
        return received.count("RMC") >= 4;
    }));
    EXPECT_EQ(RMCLongitudes(received).mid(0, 4),
              (QStringList{"00520.000", "00520.030", "00520.060", "00520.000"}));
    const QList<QByteArray> lines = received.split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines.at(0).startsWith("$GPRMC,141517.00,A,5230.000,N,00520.000,E,5.0,90.0,301225,"))
        << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith("$GPGGA,141517.00,5230.000,N"))
        << "the fix's sentences share its time";
    EXPECT_EQ(lines.at(2), cVoyage.split('\n').at(2)) << "AIS passes as it is";
    EXPECT_TRUE(lines.at(3).startsWith("$GPRMC,141518.00,")) << "the next fix, a second later";
}

TEST(DemoFeeder, StampingSetsTimeAndDateAndTheChecksum) {
    const QDateTime at(QDate(2025, 12, 30), QTime(9, 5, 7, 250), Qt::UTC);
    const struct {
        const char* In;
        const char* Out; // without the checksum; empty: unchanged
    } cases[] = {
        {"$GPRMC,100000.00,A,5230.000,N,00520.000,E,5.0,90.0,200626,,,A*00",
         "$GPRMC,090507.25,A,5230.000,N,00520.000,E,5.0,90.0,301225,,,A"},
        {"$GPGGA,100000.00,5230.000,N,00520.000,E,1,08,1.0,0.0,M,0.0,M,,*00",
         "$GPGGA,090507.25,5230.000,N,00520.000,E,1,08,1.0,0.0,M,0.0,M,,"},
        {"$GPGLL,5230.000,N,00520.000,E,100000.00,A,A*00", "$GPGLL,5230.000,N,00520.000,E,090507.25,A,A"},
        {"$GPZDA,100000.00,20,06,2026,00,00*00", "$GPZDA,090507.25,30,12,2025,00,00"},
        {"$HEHDT,90.0,T*00", ""},
        {"!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@0000,0*00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In);
        const QByteArray out = StampFix(QByteArray(c.In) + "\r\n", at);
        ASSERT_TRUE(out.endsWith("\r\n"));
        const QByteArray sentence = out.chopped(2);
        if (*c.Out == 0) {
            EXPECT_EQ(sentence, QByteArray(c.In));
            continue;
        }
        EXPECT_EQ(sentence.left(sentence.lastIndexOf('*')), QByteArray(c.Out));
        EXPECT_TRUE(ChecksumHolds(sentence)) << sentence.toStdString();
    }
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

// How scripts/run.sh starts the feeder: with the port free the voyage plays and the feeder's
// process is handed back; with the port taken by another program the start stops with a
// message that names the port, and no feeder is left behind (a connect test alone would have
// taken the other program for the feeder).
TEST(DemoFeeder, TheRunScriptStopsWhenTheFeederCannotListen) {
    TTempDir profile;
    profile.Write(QStringLiteral("documents/Kestrava/QuillmereFMX/NMEARecordings/IJsselmeer-demo.nmea"),
                  cVoyage);
    ASSERT_TRUE(QFileInfo::exists(TDemoPaths(profile.Path()).Voyage));
    for (bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "port taken" : "port free");
        QTcpServer other;
        ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
        const quint16 port = other.serverPort();
        if (!taken)
            other.close();
        QProcess script;
        script.setProgram(QStringLiteral("bash"));
        // The feeder is stopped by the script itself once it has shown that it plays.
        script.setArguments(
            {QStringLiteral("-c"),
             QStringLiteral("set -euo pipefail; source \"$1\"; start_demo_feeder \"$2\" \"$3\" \"$4\"; "
                            "kill \"$demo_feeder_pid\"; wait \"$demo_feeder_pid\" || true"),
             QStringLiteral("test"), QStringLiteral(QFMX_SOURCE_DIR "/scripts/demo-feeder.sh"),
             QStringLiteral(QFMX_DEMODATA_EXE), profile.Path(), QString::number(port)});
        script.start();
        ASSERT_TRUE(script.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(script.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(script.readAllStandardError());
        if (taken) {
            EXPECT_EQ(script.exitCode(), 1) << out.toStdString() << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port)))
                << err.toStdString();
            EXPECT_TRUE(err.contains(
                QStringLiteral("QuillmereFMX: the demo voyage cannot be played on 127.0.0.1:%1").arg(port)));
            EXPECT_FALSE(out.contains(QStringLiteral("Demo voyage: ")));
        } else {
            EXPECT_EQ(script.exitCode(), 0) << out.toStdString() << err.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("Demo voyage: 3 fixes on 127.0.0.1:%1").arg(port)));
        }
        // Nothing plays on the port any more either way.
        QTcpServer after;
        EXPECT_EQ(after.listen(QHostAddress::LocalHost, port), !taken);
    }
}
