#include "uReadingThread_TCP.h"

#include "uFormat.h"
#include "uNMEASource_TCP.h"
#include "uNMEAUtils.h"

#include <QObject>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

constexpr int PcodeConnected = 9100;
constexpr int PcodeDisconnected = 9101;
constexpr int PcodeStatus = 9102;
constexpr int PcodeConnectFailed = 9114;

// A 32-bit millisecond tick; differences are taken unsigned, so they stay right when it
// wraps.
std::uint32_t Tick() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}
std::uint32_t Since(std::uint32_t aTick) {
    return Tick() - aTick;
}
bool Past(std::uint32_t aTick, int aMs) {
    return aMs >= 0 && Since(aTick) > static_cast<std::uint32_t>(aMs);
}

// The longest single wait for data: a stop is seen within this.
constexpr int DataWaitSlice = 20;
// What the system may hold for the reader before the sender has to wait. Left to itself it
// grows the buffer under a flood to tens of megabytes: hundreds of thousands of sentences,
// seconds old by the time they are read, ahead of every new one. This holds a few thousand,
// and a fast reader empties it in milliseconds.
constexpr int ReceiveBufferBytes = 128 * 1024;

std::mutex gDefaultTimingsLock;
TTcpReaderTimings gDefaultTimings;

} // namespace

void TTcpReadingThread::SetDefaultTimings(const TTcpReaderTimings& aTimings) {
    std::lock_guard guard(gDefaultTimingsLock);
    gDefaultTimings = aTimings;
}

TTcpReaderTimings TTcpReadingThread::DefaultTimings() {
    std::lock_guard guard(gDefaultTimingsLock);
    return gDefaultTimings;
}

TTcpReadingThread::TTcpReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                                     TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                                     TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                                     TSentenceReceivedEvent aOnSentenceReceived,
                                     TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                                     TReadingTimeOutEvent aOnNMEATimeOut, const QString& aHost, int aPort,
                                     bool aAutoReconnect)
    : TTcpReadingThread(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                        std::move(aOnNotify), std::move(aOnLog),
                                        std::move(aOnSentenceReceived), std::move(aOnProgress),
                                        std::move(aOnError), std::move(aOnNMEATimeOut)),
                        aHost, aPort, aAutoReconnect) {}

TTcpReadingThread::TTcpReadingThread(const TReaderArgs& aArgs, const QString& aHost, int aPort,
                                     bool aAutoReconnect)
    : TReadingThread(aArgs), fHost(aHost.trimmed()), fPort(aPort), fAutoReconnect(aAutoReconnect),
      fTimings(DefaultTimings()) {
    Log(Format(QStringLiteral("TTcpReadingThread: %s, port %d"), {aHost, aPort}), TEngineLogLevel::llNormal);
    // No socket and no connect here: both happen on the reader's own thread, so that
    // starting a source never waits for a server that does not answer.
}

TTcpReadingThread::~TTcpReadingThread() {
    // The loop uses the client and the extractor, which go with this part of the object:
    // the thread must have ended before they do.
    if (Started() && !Finished()) {
        SetOnNotify(nullptr);
        SetOnLog(nullptr);
        Cancel();
        Terminate();
    }
    WaitFor();
}

void TTcpReadingThread::InitializeTcpClient() {
    fTCPClient = std::make_unique<TNMEATcpClient>();
    fTCPClient->Host = fHost;
    fTCPClient->Port = fPort;
    fTCPClient->ConnectTimeout = fTimings.ConnectTimeout;
    fTCPClient->ReadTimeout = fTimings.ReadTimeout;
    fTCPClient->ShouldAbort = [this] { return StopRequested(); };
    QTcpSocket* socket = &fTCPClient->Socket();
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, [this] {
        Log(Format(QStringLiteral("TCP Disonnected (Pcode: %d)"), {PcodeDisconnected}),
            TEngineLogLevel::llNormal);
    });
    QObject::connect(socket, &QAbstractSocket::stateChanged, socket,
                     [this](QAbstractSocket::SocketState aState) {
                         QString status;
                         switch (aState) {
                         case QAbstractSocket::HostLookupState:
                             status = Format(QStringLiteral("Resolving hostname %s."), {fHost});
                             break;
                         case QAbstractSocket::ConnectedState:
                             status = QStringLiteral("Connected.");
                             break;
                         case QAbstractSocket::ClosingState:
                             status = QStringLiteral("Disconnecting.");
                             break;
                         case QAbstractSocket::UnconnectedState:
                             status = QStringLiteral("Disconnected.");
                             break;
                         default:
                             return;
                         }
                         Log(Format(QStringLiteral("TCP Status: %s (Pcode: %d)"), {status, PcodeStatus}),
                             TEngineLogLevel::llNormal);
                     });
}

void TTcpReadingThread::ThreadBodyEnded() {
    // On the reader's thread, where the socket was made.
    if (fTCPClient) {
        DropConnection();
        fTCPClient.reset();
    }
}

bool TTcpReadingThread::Pause(int aMs) {
    if (StopRequested())
        return true;
    WaitForCancel(std::chrono::milliseconds(std::max(aMs, 1)));
    return StopRequested();
}

void TTcpReadingThread::WaitForData(int aMs) {
    const qintptr fd = fTCPClient ? fTCPClient->Socket().socketDescriptor() : -1;
    if (fd < 0) {
        Pause(aMs);
        return;
    }
    // A hang-up or an error also ends the wait: the next look at the socket reports it.
    pollfd p{static_cast<int>(fd), POLLIN | POLLRDHUP, 0};
    ::poll(&p, 1, std::max(aMs, 0));
}

bool TTcpReadingThread::Connect(bool aReportError) {
    if (IsConnected())
        return true;
    TNMEATcpConnectionInfo info;
    QString error;
    // The connect runs on a descriptor of its own (so that a stop can end it), which the
    // socket only takes over once connected: these two reports are made here.
    // Only the first attempt of a run is announced: a server that stays away would otherwise
    // add a line every retry.
    const int failedBefore = fFailedAttempts.load();
    if (failedBefore == 0)
        Log(Format(QStringLiteral("TCP Status: %s (Pcode: %d)"),
                   {Format(QStringLiteral("Connecting to %s."), {NormalizedHost(fHost)}), PcodeStatus}),
            TEngineLogLevel::llNormal);
    if (ConnectNMEATcp(*fTCPClient, fHost, fPort, fPreferredIPVersion, info, error)) {
        Log(Format(QStringLiteral("TCP Connected (Pcode: %d)"), {PcodeConnected}), TEngineLogLevel::llNormal);
        if (failedBefore > 0)
            Log(Format(QStringLiteral("TCP: server reached after %d failed attempts in %d s"),
                       {failedBefore, int(Since(fFailuresSinceTick) / 1000)}),
                TEngineLogLevel::llNormal);
        fFailedAttempts = 0;
        fLoggedConnectError.clear();
        fPreferredIPVersion = info.IPVersion;
        fConnected = true;
        ++fConnectionsMade;
        ReportConnected();
        Log(info.ToLogMessage(fTCPClient->Host, fPort), TEngineLogLevel::llNormal);
        EnableKeepAlive();
        LimitReceiveBuffer();
        fLastDataTick = Tick();
        return true;
    }
    if (StopRequested())
        return false; // given up because the reader is being stopped: nothing to report
    if (fFailedAttempts.load() == 0) {
        fFailuresSinceTick = Tick();
        fLastSummaryTick = fFailuresSinceTick;
    }
    ++fFailedAttempts;
    if (aReportError)
        ReportException(
            Format(QStringLiteral("TCP Connection error: %s (Pcode: %d)"), {error, PcodeConnectFailed}),
            PcodeConnectFailed);
    else
        LogConnectFailure(error);
    return false;
}

void TTcpReadingThread::LogConnectFailure(const QString& aError) {
    if (aError != fLoggedConnectError) {
        Log(QStringLiteral("Waiting for TCP server: ") + aError, TEngineLogLevel::llNormal);
        fLoggedConnectError = aError;
        return;
    }
    if (!Past(fLastSummaryTick, fTimings.RetrySummaryInterval))
        return;
    fLastSummaryTick = Tick();
    Log(Format(QStringLiteral("TCP: still waiting for %s port %d: %d failed attempts in %d s, the last: %s"),
               {NormalizedHost(fHost), fPort, fFailedAttempts.load(), int(Since(fFailuresSinceTick) / 1000),
                aError}),
        TEngineLogLevel::llNormal);
}

bool TTcpReadingThread::IsConnected() {
    if (!fTCPClient)
        return false;
    const bool connected = fTCPClient->Connected();
    // What arrived just before a close is still in the buffer: it is taken first, so that
    // the last sentences of a connection are not lost with it.
    TakeReceived();
    if (fConnected && !connected) {
        const QAbstractSocket::SocketError error = fTCPClient->Socket().error();
        const bool closedByPeer =
            error == QAbstractSocket::RemoteHostClosedError || error == QAbstractSocket::UnknownSocketError;
        const QString ending =
            fAutoReconnect ? QString() : QStringLiteral("; auto-reconnect is off, the reader ends");
        if (closedByPeer) {
            Log(fAutoReconnect
                    ? QStringLiteral(
                          "TCP: connection lost (closed by peer or network error), reconnecting...")
                    : QStringLiteral("TCP: connection lost (closed by peer or network error)") + ending,
                TEngineLogLevel::llNormal);
        } else {
            const QString reason = fTCPClient->Socket().errorString();
            Log(fAutoReconnect ? QStringLiteral("TCP: socket error, reconnecting: ") + reason
                               : QStringLiteral("TCP: socket error: ") + reason + ending,
                TEngineLogLevel::llNormal);
            DropConnection();
        }
        if (!fAutoReconnect)
            fGaveUp = true;
    }
    fConnected = connected;
    return connected;
}

void TTcpReadingThread::TakeReceived() {
    QTcpSocket& socket = fTCPClient->Socket();
    const qint64 count = socket.bytesAvailable();
    if (count <= 0)
        return;
    const QByteArray data = socket.read(count);
    if (data.isEmpty())
        return;
    // NMEA 0183 is ASCII; anything else is left for the extractor to discard.
    const QString text = QString::fromLatin1(data);
    RecordRawData(text);
    fExtractor.Append(text);
    fLastDataTick = Tick();
}

void TTcpReadingThread::DropConnection() {
    fConnected = false;
    if (fTCPClient)
        fTCPClient->Disconnect();
}

void TTcpReadingThread::EnableKeepAlive() {
    QString error;
    if (!EnableTcpKeepAlive(fTCPClient->Socket(), fTimings.KeepAliveIdle, fTimings.KeepAliveInterval, error))
        Log(QStringLiteral("TCP: keepalive could not be enabled: ") + error, TEngineLogLevel::llNormal);
}

bool TTcpReadingThread::MoreDataWaiting() {
    if (fExtractor.BufferLength() > 0)
        return true;
    if (!fTCPClient)
        return false;
    const qintptr fd = fTCPClient->Socket().socketDescriptor();
    int waiting = 0;
    return fTCPClient->Socket().bytesAvailable() > 0 ||
           (fd >= 0 && ::ioctl(static_cast<int>(fd), FIONREAD, &waiting) == 0 && waiting > 0);
}

void TTcpReadingThread::LimitReceiveBuffer() {
    const qintptr fd = fTCPClient->Socket().socketDescriptor();
    const int size = ReceiveBufferBytes;
    if (fd < 0 || ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
        Log(QStringLiteral("TCP: receive buffer could not be limited: ") +
                QString::fromLocal8Bit(std::strerror(errno)),
            TEngineLogLevel::llNormal);
}

void TTcpReadingThread::LogDiscarded() {
    QString discarded;
    while (fExtractor.TryTakeDiscarded(discarded))
        LogSentence(discarded, TSentenceStates{TSentenceState::ssRaw, TSentenceState::ssDiscarded});
}

bool TTcpReadingThread::TakeSentence(QString& aSentence) {
    const bool found = fExtractor.TryExtract(aSentence);
    LogDiscarded();
    if (found)
        ++fMessagesRead;
    return found;
}

TNMEADataMessage TTcpReadingThread::ReadSentence() {
    TNMEADataMessage msg = TReadingThread::ReadSentence();
    // What was read already holds sentences most of the time a source is busy: they are
    // handed out without the bookkeeping of a wait.
    if (fTCPClient && !StopRequested() && !EndsHere() && TakeSentence(msg.Sentence))
        return msg;
    const std::uint32_t start = Tick();

    if (!fTCPClient && !fGaveUp && !StopRequested()) {
        InitializeTcpClient();
        if (!IsValidTcpPort(fPort)) {
            // No retry can mend a port that cannot exist.
            ReportException(
                Format(
                    QStringLiteral("TCP Connection error: %s (Pcode: %d)"),
                    {Format(QStringLiteral("Invalid port %d: a TCP port lies between 1 and 65535"), {fPort}),
                     PcodeConnectFailed}),
                PcodeConnectFailed);
            fGaveUp = true;
        } else if (!Connect(true) && !fAutoReconnect && !StopRequested()) {
            Log(QStringLiteral("TCP: no connection and auto-reconnect is off, the reader ends"),
                TEngineLogLevel::llNormal);
            fGaveUp = true;
        }
    }

    while (!StopRequested() && !EndsHere()) {
        // Sentences already framed go first, also when the connection is gone meanwhile.
        if (TakeSentence(msg.Sentence))
            return msg;
        while (!StopRequested() && !IsConnected()) {
            if (TakeSentence(msg.Sentence))
                return msg;
            if (!fAutoReconnect) {
                fGaveUp = true;
                break;
            }
            if (Connect(false))
                break;
            if (Pause(fTimings.RetryInterval))
                break;
            if (Past(start, fTimings.CallLimit))
                return msg;
        }
        if (StopRequested() || EndsHere())
            break;
        if (TakeSentence(msg.Sentence))
            return msg;
        if (fAutoReconnect && Past(fLastDataTick, fTimings.NoDataReconnect)) {
            Log(Format(QStringLiteral("TCP: no data received for %d s, forcing reconnect..."),
                       {fTimings.NoDataReconnect / 1000}),
                TEngineLogLevel::llNormal);
            DropConnection();
            return msg;
        }
        if (Past(start, fTimings.CallLimit))
            return msg;
        WaitForData(DataWaitSlice);
    }
    // A reader that ends on a lost connection first hands over what it had framed.
    if (!StopRequested() && TakeSentence(msg.Sentence))
        return msg;
    msg.Sentence = NMEADoneMarker;
    return msg;
}
