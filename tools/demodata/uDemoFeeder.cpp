#include "uDemoFeeder.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// "$GPRMC", "$GNRMC" …: the sentence that opens a fix of the demo voyage.
bool IsRMC(const QByteArray& aLine) {
    return aLine.size() > 6 && aLine.at(0) == '$' && aLine.mid(3, 3) == "RMC";
}

} // namespace

TDemoFeeder::TDemoFeeder(QObject* aParent) : QObject(aParent), fServer(new QTcpServer(this)) {
    fTimer.setInterval(cTickMs);
    connect(&fTimer, &QTimer::timeout, this, [this] { Tick(); });
    connect(fServer, &QTcpServer::newConnection, this, [this] { Accept(); });
}

TDemoFeeder::~TDemoFeeder() = default;

bool TDemoFeeder::Load(const QString& aVoyageFile, QString& aError) {
    QFile file(aVoyageFile);
    if (!file.open(QIODevice::ReadOnly)) {
        aError = QStringLiteral("cannot read the voyage %1: %2").arg(aVoyageFile, file.errorString());
        return false;
    }
    fFixes.clear();
    QByteArray current;
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        if (IsRMC(line) && !current.isEmpty()) {
            fFixes << current;
            current.clear();
        }
        current += line + "\r\n";
    }
    if (!current.isEmpty())
        fFixes << current;
    fNext = 0;
    if (fFixes.isEmpty()) {
        aError = QStringLiteral("the voyage %1 holds no sentences").arg(aVoyageFile);
        return false;
    }
    return true;
}

bool TDemoFeeder::Listen(quint16 aPort, QString& aError) {
    if (!fServer->listen(QHostAddress::LocalHost, aPort)) {
        aError = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(aPort).arg(fServer->errorString());
        return false;
    }
    fTimer.start();
    return true;
}

quint16 TDemoFeeder::Port() const {
    return fServer->serverPort();
}

void TDemoFeeder::Accept() {
    while (QTcpSocket* socket = fServer->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The program only listens; whatever it sends is dropped.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        fClients << socket;
    }
}

void TDemoFeeder::Tick() {
    fClients.removeAll(nullptr);
    if (fFixes.isEmpty() || fClients.isEmpty())
        return; // the voyage waits for its listener
    const QByteArray& fix = fFixes.at(fNext);
    for (const QPointer<QTcpSocket>& client : fClients)
        if (client && client->state() == QAbstractSocket::ConnectedState)
            client->write(fix);
    fNext = (fNext + 1) % int(fFixes.size());
}
