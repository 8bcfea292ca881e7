#pragma once

#include "uNMEASentenceExtractor.h"
#include "uNMEATcpConnector.h"
#include "uReadingThread.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// The waits of the TCP reader, in milliseconds. The defaults are the reader's normal pace;
// tests shorten them so that a reconnect takes a moment instead of seconds.
struct TTcpReaderTimings {
    int ConnectTimeout = 5000;    // one connect attempt
    int ReadTimeout = 5000;       // the client's read time-out
    int RetryInterval = 500;      // between connect attempts while the server is away
    int ReconnectPause = 100;     // after a failed read, before connecting again
    int NoDataReconnect = 30000;  // a connection silent this long is made again
    int CallLimit = 5000;         // one read call gives control back to the loop after this
    int KeepAliveIdle = 10000;    // the socket's keep-alive idle time
    int KeepAliveInterval = 1000; // and its probe interval
    // While the server stays away, how often the log hears that it is still being tried.
    int RetrySummaryInterval = 60000;
};

// The reader of a running TCP source. It connects on its own thread (the creating thread is
// never held up by a connect), cuts the received stream into sentences and hands them one by
// one to the reader base, without a pause between them; it waits on the socket only when
// nothing is left to frame. With auto-reconnect it connects again after a refused, closed or
// failed connection or a silent one; without it, the first connection that cannot be made or
// is lost ends the reader with "::DONE::".
class TTcpReadingThread : public TReadingThread {
public:
    TTcpReadingThread(const TReaderArgs& aArgs, const QString& aHost, int aPort, bool aAutoReconnect = true);
    // The positional form: the same as TReaderArgs::Of(...) and the kind's own values.
    TTcpReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                      TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify,
                      TReadingLogEvent aOnLog, TSentenceReceivedEvent aOnSentenceReceived,
                      TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                      TReadingTimeOutEvent aOnNMEATimeOut, const QString& aHost, int aPort,
                      bool aAutoReconnect = true);
    ~TTcpReadingThread() override;

    const char* ClassName() const override { return "TTcpReadingThread"; }

    // Before Start only.
    void SetTimings(const TTcpReaderTimings& aTimings) { fTimings = aTimings; }
    const TTcpReaderTimings& Timings() const { return fTimings; }
    // What every new reader starts with.
    static void SetDefaultTimings(const TTcpReaderTimings& aTimings);
    static TTcpReaderTimings DefaultTimings();

    const QString& Host() const { return fHost; }
    int Port() const { return fPort; }
    bool AutoReconnect() const { return fAutoReconnect; }
    // Connections made so far (any thread).
    int ConnectionsMade() const { return fConnectionsMade.load(); }
    // Failed connect attempts since the last connection (any thread).
    int FailedAttempts() const { return fFailedAttempts.load(); }

protected:
    TNMEADataMessage ReadSentence() override;
    bool WaitsForItsMedium() const override { return true; }
    bool MoreDataWaiting() override;
    void ThreadBodyEnded() override;

private:
    void InitializeTcpClient();
    bool Connect(bool aReportError);
    bool IsConnected();
    void DropConnection();
    void EnableKeepAlive();
    // Bounds what the system buffers for this connection (see ReceiveBufferBytes).
    void LimitReceiveBuffer();
    // Takes every byte received so far, without waiting.
    void TakeReceived();
    bool TakeSentence(QString& aSentence);
    void LogDiscarded();
    // The log of a server that is away: its first failure and each change of the error are
    // written, the retries in between only as a summary now and then.
    void LogConnectFailure(const QString& aError);
    // Waits aMs unless the reader is stopped; true when it is.
    bool Pause(int aMs);
    // Waits at most aMs for the connection to have something to read (data or its end),
    // without taking it.
    void WaitForData(int aMs);
    bool StopRequested() const { return Terminated() || CancelRequested(); }
    // The reader ends: its port cannot exist, or auto-reconnect is off and the connection
    // was lost or never made.
    bool EndsHere() const { return fGaveUp; }

    QString fHost;
    int fPort;
    bool fAutoReconnect;
    TTcpReaderTimings fTimings;
    // Made on the reader's thread at its first read and freed there when the loop ends.
    std::unique_ptr<TNMEATcpClient> fTCPClient;
    TNMEASentenceExtractor fExtractor;
    TIdIPVersion fPreferredIPVersion = TIdIPVersion::Id_IPv6;
    std::uint32_t fLastDataTick = 0;
    bool fConnected = false;
    bool fGaveUp = false; // reader thread only
    std::atomic<int> fConnectionsMade{0};
    std::atomic<int> fFailedAttempts{0};
    // The run of failed attempts: when it began, its last summary and its last error logged
    // (reader thread only).
    std::uint32_t fFailuresSinceTick = 0;
    std::uint32_t fLastSummaryTick = 0;
    QString fLoggedConnectError;
};
