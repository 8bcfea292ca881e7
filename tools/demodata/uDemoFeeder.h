#pragma once

// Plays the demo voyage as a boat would send it: a TCP server on 127.0.0.1 that hands every
// connected client the recorded sentences, one fix (the sentences up to the next RMC) per
// tick, from the start again after the last one. Each fix goes out with the clock's UTC date
// and time in its sentences, as a receiver on board sends them: what the program records,
// replays and plans from the feed then lies today, whenever the voyage was made. The demo profile's TCP
// source connects to it when the program starts, so the voyage runs through the program's own boat-data
// engine. Main thread; the event loop drives it.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QTcpServer;
class QTcpSocket;

// The sentences of one fix (each with its line end) with aUTC as their time, and as their date
// where they carry one (RMC, GGA, GLL, ZDA); the checksums made again. Other sentences pass as
// they are.
QByteArray StampFix(const QByteArray& aFix, const QDateTime& aUTC);

class TDemoFeeder : public QObject {
public:
    static constexpr quint16 cDefaultPort = 10110; // the usual port of NMEA 0183 over TCP
    static constexpr int cTickMs = 1000;

    explicit TDemoFeeder(QObject* aParent = nullptr);
    ~TDemoFeeder() override;

    // Reads the voyage; false with aError when it cannot be read or holds no fix.
    bool Load(const QString& aVoyageFile, QString& aError);
    // Listens on 127.0.0.1 only; false with aError when the port is taken.
    bool Listen(quint16 aPort, QString& aError);
    quint16 Port() const;
    void SetTickMs(int aMs) { fTimer.setInterval(aMs); }
    // The clock the fixes are stamped with; the system's UTC clock unless set.
    void SetClock(std::function<QDateTime()> aClock) { fClock = std::move(aClock); }
    int Clients() const { return int(fClients.size()); }
    int Fixes() const { return int(fFixes.size()); }

private:
    void Tick();
    void Accept();

    QTcpServer* fServer = nullptr;
    QList<QPointer<QTcpSocket>> fClients;
    QList<QByteArray> fFixes; // the sentences of each fix, with their line ends
    int fNext = 0;
    QTimer fTimer;
    std::function<QDateTime()> fClock = [] { return QDateTime::currentDateTimeUtc(); };
};
