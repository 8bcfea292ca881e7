#pragma once

// Plays the demo voyage as a boat would send it: a TCP server on 127.0.0.1 that hands every
// connected client the recorded sentences, one fix (the sentences up to the next RMC) per
// tick, from the start again after the last one. The demo profile's TCP source connects to it
// when the program starts, so the voyage runs through the program's own boat-data engine.
// Main thread; the event loop drives it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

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
};
