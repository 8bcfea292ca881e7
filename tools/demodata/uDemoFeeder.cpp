/*
 * Replays a recorded voyage to TCP clients on the local host. Load cuts the file into fixes and
 * rewinds, Listen opens the port and starts the timer, and each tick stamps the fix at fNext with
 * the clock's time and writes it to the connected sockets. Without a client the tick returns
 * before fNext moves, so the voyage stands still until one connects. The clients share that one
 * position, so a late one joins in mid-voyage.
 */
#include "uDemoFeeder.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// "$GPRMC", "$GNRMC" …: the sentence that opens a fix of the demo voyage.
bool IsRMC(const QByteArray& aLine) {
    // The size test comes first because at(0) on an empty array is out of range.
    return aLine.size() > 6 && aLine.at(0) == '$' && aLine.mid(3, 3) == "RMC";
}

// Where a sentence keeps its UTC time and date (field numbers after the address; -1: none).
struct TTimeFields {
    const char* Type;
    int Time;
    int Date; // "ddMMyy" in one field
    int Day;  // ZDA: day, month and four-digit year in three fields
};
// Index 0 of the split sentence is its address, so RMC's 9 is parts[9].
constexpr TTimeFields cTimeFields[] = {
    {"RMC", 1, 9, -1},
    {"GGA", 1, -1, -1},
    {"GLL", 5, -1, -1},
    {"ZDA", 1, -1, 2},
};

// XOR of the bytes between '$' and '*' as two upper-case hex digits: "AB" gives 0x41 ^ 0x42 = 3,
// padded to "03".
QByteArray Checksum(const QByteArray& aBody) {
    std::uint8_t sum = 0;
    for (char c : aBody)
        sum ^= std::uint8_t(c);
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray StampSentence(const QByteArray& aLine, const QDateTime& aUTC) {
    if (aLine.size() < 7 || aLine.at(0) != '$')
        return aLine;
    const TTimeFields* fields = nullptr;
    for (const TTimeFields& f : cTimeFields)
        if (aLine.mid(3, 3) == f.Type)
            fields = &f;
    if (!fields)
        return aLine;
    const int star = aLine.lastIndexOf('*');
    // Drops the '$' and the old checksum. Without a '*' the rest is taken whole, since mid() with
    // -1 runs to the end.
    QList<QByteArray> parts = aLine.mid(1, star < 0 ? -1 : star - 1).split(',');
    // Skips -1 and fields beyond a short sentence's end, so stamping never adds fields. The time
    // is cut to hundredths: 12:34:56.789 becomes 123456.78.
    const auto set = [&parts](int aField, const QString& aValue) {
        if (aField > 0 && aField < parts.size())
            parts[aField] = aValue.toLatin1();
    };
    set(fields->Time, aUTC.toString(QStringLiteral("HHmmss.zzz")).left(9));
    set(fields->Date, aUTC.toString(QStringLiteral("ddMMyy")));
    if (fields->Day > 0) {
        set(fields->Day, aUTC.toString(QStringLiteral("dd")));
        set(fields->Day + 1, aUTC.toString(QStringLiteral("MM")));
        set(fields->Day + 2, aUTC.toString(QStringLiteral("yyyy")));
    }
    const QByteArray body = parts.join(',');
    return '$' + body + '*' + Checksum(body);
}

} // namespace

QByteArray StampFix(const QByteArray& aFix, const QDateTime& aUTC) {
    const QDateTime utc = aUTC.toUTC();
    QByteArray result;
    for (const QByteArray& line : aFix.split('\n')) {
        const QByteArray sentence = line.trimmed();
        if (!sentence.isEmpty())
            result += StampSentence(sentence, utc) + "\r\n";
    }
    return result;
}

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
    // Cleared only once the file is open: an unreadable file leaves the previous voyage in place.
    fFixes.clear();
    QByteArray current;
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        // An RMC closes the fix before it, so sentences ahead of the first RMC form a fix of their
        // own.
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
        // After the deletion the QPointer in fClients turns null, and the next Tick removes it.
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
    const QByteArray fix = StampFix(fFixes.at(fNext), fClock());
    // A socket can be disconnected but not yet deleted, hence the state test beside the null test.
    for (const QPointer<QTcpSocket>& client : fClients)
        if (client && client->state() == QAbstractSocket::ConnectedState)
            client->write(fix);
    fNext = (fNext + 1) % int(fFixes.size());
}
