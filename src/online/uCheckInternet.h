#pragma once

// The connectivity checker: every online feature asks it whether its server can be reached
// before calling it. It knows the table of the program's online services, answers for one
// service, a set of services or any host and port, remembers each answer for 60 seconds,
// honours the offline-by-user mode and mirrors the desktop's network state. Reachability is
// one HTTP HEAD request with short time-outs (THTTPConnectivityProbe).
//
// The questions may be asked from any thread. Blocking probes of the set question, the double
// check and the network test run on threads of their own, one per probe: those questions wait
// for their probes and are themselves asked from pool tasks (an update run), so probes queued
// on the global pool could starve a machine with one or two cores.
//
// Asynchronous answers are delivered on the main thread, bound to a context object: when the
// context is gone by then (a closed page, a removed overlay row) the answer is dropped.

#include "uLoggingTypes.h"
#include "uObject.h"
#include "uSet.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

enum class TInternetService : std::uint8_t {
    isHost,
    isGoogle,
    isKestravaUpdateService,
    isKestravaNautiloftService,
    isKestravaFeedbackService,
    isKestravaNtMService,
    isKestravaShareNotesService,
    isKestravaReportStatsService,
    isZevroDownloadAreaService,
    isZevroRouteSyncService,
    isZevroAccountService,
    isZevroMyShipSyncService,
    isArcGISWorldImagery
};
using TInternetServices = TSet<TInternetService, std::uint16_t>;
constexpr TInternetService cLastInternetService = TInternetService::isArcGISWorldImagery;

// The host settings behind the service table and the double-check probes. Rows that share a
// server share one setting.
enum class TServiceHostSetting {
    hsUnknown,      // the host-and-port row
    hsSearchEngine, // isGoogle and the third double-check probe
    hsUpdateServer, // host A
    hsWebshop,
    hsWebsite, // host B
    hsUsageStatistics,
    hsCloudService, // host C
    hsSatelliteImagery,
    hsOSConnectivityProbe,
    hsCDNProbe
};

struct TInternetServiceHelper {
    static QString ToString(TInternetService aValue);
    static QString Host(TInternetService aValue);
    static std::uint16_t Port(TInternetService aValue);
    static TServiceHostSetting HostSetting(TInternetService aValue);
    // The settings hold these; the defaults are the program's own servers.
    static QString HostOf(TServiceHostSetting aSetting);
    static void SetHost(TServiceHostSetting aSetting, const QString& aHost);
    static QString DefaultHost(TServiceHostSetting aSetting);
    static void ResetHosts();
};

struct TInternetServicesHelper {
    static QString ToText(TInternetServices aValue, const QString& aSeparator);
};

struct THTTPConnectivityProbeDetails {
    QString URL;
    std::int32_t StatusCode = 0;
    std::int64_t ElapsedMs = 0;
    QString ErrorCategory; // "", "TIMEOUT", "TLS" or "TRANSPORT"
    QString ErrorText;
};

// Raised for a host or port no probe URL can be built from.
class EArgumentException : public EQuillError {
public:
    using EQuillError::EQuillError;
};

class THTTPConnectivityProbe {
public:
    THTTPConnectivityProbe() = delete;
    static QString BuildURL(const QString& aHost, std::uint16_t aPort);
    // Hosts come from settings and tile-server definitions: a text that would change the
    // URL's shape (user info, path, query, fragment, blanks) is refused, not pasted in.
    static QString HostForURL(const QString& aHost);
    static bool CheckDetailed(const QString& aHost, std::uint16_t aPort, int aTimeoutMs,
                              THTTPConnectivityProbeDetails& aDetails);
    static bool Check(const QString& aHost, std::uint16_t aPort, int aTimeoutMs, std::int64_t& aElapsedMs,
                      QString& aError);
    static QString CategorizeError(const QString& aError);
    static bool ResolveAddressFamilies(const QString& aHost, bool& aHasIPv4, bool& aHasIPv6, QString& aError);
};

enum class TInternetRuntimeState : std::uint8_t { irsUnknown, irsAvailable, irsUnavailable };
enum class TInternetUseMode : std::uint8_t { iumUseInternet, iumOfflineByUser };
QString ToString(TInternetRuntimeState aValue);
QString ToString(TInternetUseMode aValue);

enum class TInternetDoubleCheckResult { idcrUnknown, idcrAvailable, idcrNoNetwork, idcrNoInternet };
QString ToString(TInternetDoubleCheckResult aValue);

struct TNetworkTestResult {
    TInternetService Service = TInternetService::isHost;
    bool Available = false;
    bool DNSLookupSucceeded = false;
    bool HasIPv4 = false;
    bool HasIPv6 = false;
    QString DNSErrorText;
    QString ProbeURL;
    std::int32_t HTTPStatusCode = 0;
    std::int32_t Attempts = 0;
    std::int64_t ElapsedMs = 0;
    QString ErrorCategory;
    QString ErrorText;
};

using TOnServiceAvailableAsync =
    std::function<void(const QString& aHost, std::uint16_t aPort, bool aAvailable)>;
using TOnServicesAvailableAsync = std::function<void(bool aAvailable, TInternetServices aUnavailable)>;
using TOnInternetDoubleCheckAsync = std::function<void(TInternetDoubleCheckResult aResult)>;
using TOnNetworkTestAsync = std::function<void(const std::vector<TNetworkTestResult>& aResults)>;
using TOnCheckInternetLog = std::function<void(const QString& aValue, TLogLevel aLevel)>;

// The desktop's network state as the main thread last read it. Without a network-information
// backend (or before one reports) both count as connected, so the probes alone decide.
struct TNetworkState {
    static bool AnyNetworkConnected();
    static bool InternetConnected();
    static void Set(bool aAnyNetwork, bool aInternet);
    // Loads the reachability backend and follows its changes; main thread only.
    static void Install();
    // Where the state comes from, for the log: "NetworkManager" (or the name of another
    // backend of Qt's network information); empty before Install or without a backend.
    static QString Source();
};

class TCacheItem {
public:
    TInternetService fService = TInternetService::isHost;
    QString fHost;
    std::uint16_t fPort = 0;
    bool fLastAvailability = false;
    std::int64_t fLastCheck = 0; // milliseconds of the checker's clock; 0 means never
    bool InTTL(std::int64_t aNowMs) const { return fLastCheck != 0 && aNowMs - fLastCheck < 60000; }
};

class TCache {
public:
    TCacheItem* ItemByService(TInternetService aService);
    TCacheItem* ItemByHost(const QString& aHost, std::uint16_t aPort);
    TCacheItem* Add(std::unique_ptr<TCacheItem> aItem);
    std::size_t Count() const { return fItems.size(); }

private:
    std::vector<std::unique_ptr<TCacheItem>> fItems;
};

class TCheckInternet {
public:
    using TClock = std::function<std::int64_t()>; // milliseconds, never 0

    TCheckInternet();
    virtual ~TCheckInternet();
    TCheckInternet(const TCheckInternet&) = delete;
    TCheckInternet& operator=(const TCheckInternet&) = delete;

    bool ServiceAvailable(TInternetService aService);
    bool ServiceAvailable(const QString& aHost, std::uint16_t aPort);
    bool ServiceAvailable(TInternetServices aServices);
    bool ServiceAvailable(TInternetServices aServices, TInternetServices& aUnavailableServices);
    bool CheckService(TInternetService aService);
    bool CheckHost(const QString& aHost, std::uint16_t aPort);
    bool _CheckHost(const QString& aHost, std::uint16_t aPort);
    bool _CheckHostAsync(const QString& aHost, std::uint16_t aPort, int aTimeoutMs, bool aHonorSkipTest);
    bool _CheckHostWithDiagnostics(const QString& aHost, std::uint16_t aPort, int aTimeoutMs,
                                   bool aHonorSkipTest, std::int64_t& aElapsedMs, QString& aError);
    virtual bool ProbeService(TInternetService aService, int aTimeoutMs);
    virtual bool HasAnyNetworkConnection();
    void InvalidateService(TInternetService aService);

    void SetOfflineByUser(bool aValue);
    void _SetInternetRuntimeState(TInternetRuntimeState aState);
    bool _CanUseInternetForServiceCalls() const;
    static bool _WindowsHasAnyNetworkConnection() { return TNetworkState::AnyNetworkConnected(); }
    static bool _WindowsHasInternetConnection() { return TNetworkState::InternetConnected(); }

    // The answer reaches aOnResult on the main thread, never inside the call; it is dropped
    // when aContext (if given) is destroyed first.
    void RequestServiceAvailableAsync(const QString& aHost, std::uint16_t aPort, QObject* aContext,
                                      TOnServiceAvailableAsync aOnResult);
    void RequestServiceAvailableAsync(TInternetService aService, QObject* aContext,
                                      TOnServiceAvailableAsync aOnResult);
    // The set question on the worker: the same stages, answers and log lines as
    // ServiceAvailable(aServices, aUnavailableServices), delivered like the answers above.
    void RequestServicesAvailableAsync(TInternetServices aServices, QObject* aContext,
                                       TOnServicesAvailableAsync aOnResult);
    bool RequestInternetDoubleCheckAsync(QObject* aContext, TOnInternetDoubleCheckAsync aOnResult);
    bool RequestNetworkTestAsync(QObject* aContext, TOnNetworkTestAsync aOnResult);
    void StartAsync();
    void StopAsync();
    void _EnsureAsyncStarted();
    TInternetDoubleCheckResult _DoubleCheckInternetNow();
    std::vector<TNetworkTestResult> _NetworkTestNow();

    TInternetRuntimeState InternetRuntimeState() const { return fInternetRuntimeState.load(); }
    TInternetUseMode InternetUseMode() const { return fInternetUseMode.load(); }
    bool WindowsNetworkConnected() const { return _WindowsHasAnyNetworkConnection(); }
    bool WindowsInternetConnected() const { return _WindowsHasInternetConnection(); }
    bool SkipTest() const { return fSkipTest.load(); }
    void SetSkipTest(bool aValue) { fSkipTest.store(aValue); }
    void SetOnLog(TOnCheckInternetLog aValue);
    void SetClock(TClock aClock);
    void Log(const QString& aValue, TLogLevel aLevel);

    // The double-check probe table: name, host, port.
    struct TProbeRow {
        QString Name;
        QString Host;
        std::uint16_t Port;
    };
    static std::vector<TProbeRow> DoubleCheckProbes();

    enum class TAsyncJobKind {
        ajkServiceAvailable,
        ajkServicesAvailable,
        ajkInternetDoubleCheck,
        ajkNetworkTest
    };
    struct TAsyncJob {
        TAsyncJobKind Kind = TAsyncJobKind::ajkServiceAvailable;
        QString Host;
        std::uint16_t Port = 0;
        std::uint32_t TimeoutMs = 0;
        TInternetServices Services;
        QPointer<QObject> Context;
        bool HasContext = false;
        TOnServiceAvailableAsync OnResult;
        TOnServicesAvailableAsync OnServicesResult;
        TOnInternetDoubleCheckAsync OnInternetResult;
        TOnNetworkTestAsync OnNetworkTestResult;
    };
    class TAsyncQueue;

private:
    struct TAsyncFlags {
        std::atomic<std::int32_t> fInternetDoubleCheckQueued{0};
        std::atomic<std::int32_t> fNetworkTestQueued{0};
    };
    std::int64_t NowMs() const;
    bool CachedCheck(TInternetService aService, const QString& aHost, std::uint16_t aPort, bool aByService);
    void RunProbeStage(TInternetServices aServices, int aTimeoutMs, TInternetServices& aFailed);
    void RunParallel(int aCount, const std::function<void(int)>& aTask);
    void AsyncExecute();
    void AnswerService(const TAsyncJob& aJob, bool aValue);
    void AnswerServices(const TAsyncJob& aJob, bool aValue, TInternetServices aUnavailable);
    bool PushJob(TAsyncJob aJob);

    mutable std::mutex fLogLock;
    TOnCheckInternetLog fOnLog;
    std::atomic<bool> fSkipTest{true};
    std::mutex fCacheLock;
    std::unique_ptr<TCache> fCache;
    TClock fClock;
    std::mutex fAsyncLock; // guards the worker's start and stop
    std::shared_ptr<TAsyncQueue> fAsyncQueue;
    std::unique_ptr<std::thread> fAsyncWorker;
    std::atomic<bool> fAsyncStopRequested{false};
    std::atomic<TInternetRuntimeState> fInternetRuntimeState{TInternetRuntimeState::irsUnknown};
    std::atomic<TInternetUseMode> fInternetUseMode{TInternetUseMode::iumUseInternet};
    std::mutex fModeLock;
    std::shared_ptr<TAsyncFlags> fFlags;
};

// The one global checker.
extern TCheckInternet* CheckInternet;
void InitializeCheckInternet();
void FinalizeCheckInternet();
