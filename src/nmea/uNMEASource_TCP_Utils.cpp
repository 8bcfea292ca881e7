#include "uNMEASource_TCP_Utils.h"

#include "uDM_Language.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uNMEASentenceExtractor.h"
#include "uNMEATcpConnector.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <deque>
#include <exception>
#include <mutex>

bool HostExists(const QString& aHost, int aPort, QString& aMessage) {
    aMessage.clear();
    if (aHost.isEmpty()) {
        aMessage = EngineText(QStringLiteral("Geen server adres opgegeven"));
        return false;
    }
    if (aPort == 0) {
        aMessage = EngineText(QStringLiteral("Geen poort opgegeven"));
        return false;
    }
    try {
        TNMEATcpClient client;
        client.ConnectTimeout = 2000;
        TNMEATcpConnectionInfo info;
        QString error;
        if (!ConnectNMEATcp(client, aHost, aPort, TIdIPVersion::Id_IPv6, info, error)) {
            aMessage = error;
            return false;
        }
        const bool connected = client.Connected();
        aMessage = connected ? info.ToLogMessage(aHost, aPort)
                             : EngineText(QStringLiteral("Server niet is bereikbaar"));
        return connected;
    } catch (const std::exception& e) {
        aMessage = QStringLiteral("Error: ") + QString::fromUtf8(e.what());
        return false;
    }
}

bool HostTransmitsNMEA(const QString& aHost, int aPort, QString& aMessage, TTrafficTypes& aTraffic,
                       TSentenceTypes& aSentences, int aListenMs) {
    aMessage.clear();
    aTraffic = TTrafficTypes();
    aSentences = TSentenceTypes();
    try {
        TNMEATcpClient client;
        client.ConnectTimeout = 2000;
        client.ReadTimeout = 3000;
        TNMEASentenceExtractor extractor;
        TNMEATcpConnectionInfo info;
        QString error;
        if (!ConnectNMEATcp(client, aHost, aPort, TIdIPVersion::Id_IPv6, info, error)) {
            aMessage = error;
            return false;
        }
        QTcpSocket& socket = client.Socket();
        QElapsedTimer listening;
        listening.start();
        // Listen the whole time: a later sentence may show another kind of traffic.
        while (listening.elapsed() < aListenMs) {
            if (!socket.canReadLine()) {
                const int wait =
                    static_cast<int>(std::min<qint64>(client.ReadTimeout, aListenMs - listening.elapsed()));
                if (!socket.waitForReadyRead(std::max(wait, 0))) {
                    if (socket.state() != QAbstractSocket::ConnectedState)
                        break; // closed or failed: the read fails, listening ends
                    continue;  // a read time-out only
                }
                if (!socket.canReadLine() && socket.bytesAvailable() < 4096)
                    continue;
            }
            const QString line = QString::fromLatin1(socket.readLine(4096));
            extractor.Append(line);
            QString sentence;
            while (extractor.TryExtract(sentence))
                aSentences.Include(TSentenceTypeHelper::FromSentence(sentence));
            QString discarded;
            extractor.TryTakeDiscarded(discarded);
        }
        if (!aSentences.IsEmpty()) {
            for (int t = 0; t < SentenceTypeCount; ++t) {
                const auto type = static_cast<TSentenceType>(t);
                if (aSentences.Contains(type))
                    aTraffic.Include(TTrafficTypeHelper::FromSentenceType(type));
            }
            aMessage = info.ToLogMessage(aHost, aPort);
            return true;
        }
        aMessage = EngineText(QStringLiteral("Geen NMEA ontvangen"));
        return false;
    } catch (const std::exception& e) {
        aMessage = QString::fromUtf8(e.what());
        return false;
    }
}

namespace {

// Probe tasks reach the pool thread through a queue of our own under a standard mutex, so the
// hand-over of a task's data is ordered by a lock the thread checker sees (the pool hands its
// work over under Qt's own futex-based lock). Never freed: pool threads may still take from it
// while the program ends.
void StartProbe(std::function<void()> aTask) {
    struct TQueue {
        std::mutex Lock;
        std::deque<std::function<void()>> Tasks;
    };
    static auto* queue = new TQueue;
    {
        std::lock_guard guard(queue->Lock);
        queue->Tasks.push_back(std::move(aTask));
    }
    QThreadPool::globalInstance()->start([] {
        std::function<void()> task;
        {
            std::lock_guard guard(queue->Lock);
            task = std::move(queue->Tasks.front());
            queue->Tasks.pop_front();
        }
        task();
    });
}

} // namespace

void HostExists_Async(const QString& aHost, int aPort, THostExistsCallback aCallback) {
    StartProbe([aHost, aPort, aCallback = std::move(aCallback)] {
        QString message;
        const bool result = HostExists(aHost, aPort, message);
        SyncToMain([&] {
            // The callback's own failure must not reach the event loop.
            try {
                if (aCallback)
                    aCallback(result, message);
            } catch (const std::exception& e) {
                LogError(QStringLiteral("HostExists_Async: ") + QString::fromUtf8(e.what()));
            }
        });
    });
}

void HostTransmitsNMEA_Async(const QString& aHost, int aPort, TNMEACallback aCallback, int aListenMs) {
    StartProbe([aHost, aPort, aListenMs, aCallback = std::move(aCallback)] {
        QString message;
        TTrafficTypes traffic;
        TSentenceTypes sentences;
        const bool result = HostTransmitsNMEA(aHost, aPort, message, traffic, sentences, aListenMs);
        SyncToMain([&] {
            try {
                if (aCallback)
                    aCallback(result, message, traffic, sentences);
            } catch (const std::exception& e) {
                LogError(QStringLiteral("HostTransmitsNMEA_Async: ") + QString::fromUtf8(e.what()));
            }
        });
    });
}
