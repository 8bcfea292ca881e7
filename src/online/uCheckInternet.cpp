/*
 * Finds out whether a host, a listed service or the internet can be reached by sending an HTTP
 * HEAD request and taking a returned status code as a yes. Single questions go through a cache
 * behind one lock; set questions bypass it, probe in parallel and retry the failures with a longer
 * time-out. Asynchronous questions are answered at once if the offline mode, the network flags or
 * the cache settle them. Otherwise they queue for one worker thread, started on first use, and the
 * answers are delivered on the main thread. The destructor stops and joins that worker.
 */
#include "uCheckInternet.h"

#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uMainThread.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkInformation>
#include <QUrl>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>

// ---------------------------------------------------------------------------------------------
// The service table and its host settings

namespace {

// A row names a host setting instead of a host, so services that share a setting follow one
// SetHost call together; hsUpdateServer, for instance, stands in three rows.
struct TServiceRow {
    const char* Name;
    TServiceHostSetting Host;
    std::uint16_t Port;
};

// The enum value is the row index, so the rows must stand in TInternetService order. The size
// comes from cLastInternetService: a surplus row does not compile, but a forgotten last row does,
// as a zeroed entry without a name and with port 0, which BuildURL refuses.
constexpr std::array<TServiceRow, std::size_t(cLastInternetService) + 1> cServiceRows{{
    {"Host", TServiceHostSetting::hsUnknown, 0},
    {"Google", TServiceHostSetting::hsSearchEngine, 443},
    {"Update Service", TServiceHostSetting::hsUpdateServer, 443},
    {"Nautiloft Service", TServiceHostSetting::hsWebshop, 443},
    {"Feedback Service", TServiceHostSetting::hsWebsite, 443},
    {"NTM Service", TServiceHostSetting::hsUpdateServer, 443},
    {"Share Notes Service", TServiceHostSetting::hsWebsite, 443},
    {"Report statistics", TServiceHostSetting::hsUsageStatistics, 443},
    {"Area Service", TServiceHostSetting::hsUpdateServer, 443},
    {"Route Sync Service", TServiceHostSetting::hsCloudService, 443},
    {"Account Service", TServiceHostSetting::hsCloudService, 443},
    {"Ship Sync Service", TServiceHostSetting::hsCloudService, 443},
    {"ArcGIS World Imagery", TServiceHostSetting::hsSatelliteImagery, 80},
}};

// Sizes both host arrays, so hsCDNProbe has to stay the highest enumerator; a setting added behind
// it would index past their ends.
constexpr int cHostSettingCount = int(TServiceHostSetting::hsCDNProbe) + 1;

// Guards the two arrays below, because probe threads look hosts up while another thread may be
// setting one.
std::mutex gHostLock;
std::array<QString, cHostSettingCount> gHosts;
// Marks an override separately from its text, so a host set to an empty string is returned as set
// and does not fall back to the default.
std::array<bool, cHostSettingCount> gHostSet{};

// Both flags start as true: while nothing reports the network state, questions must not be refused
// for it, and the probes decide.
std::atomic<bool> gAnyNetwork{true};
std::atomic<bool> gInternet{true};
// What the two flags mirror, for the log; empty without a backend.
std::mutex gNetworkSourceLock;
QString gNetworkSource;

QString BoolText(bool aValue) {
    return aValue ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

// The cast to an unsigned type turns a negative value into a huge index, so the one comparison
// catches values beyond either end of the table and yields a null string.
QString TInternetServiceHelper::ToString(TInternetService aValue) {
    const auto index = std::size_t(aValue);
    return index < cServiceRows.size() ? QString::fromLatin1(cServiceRows[index].Name) : QString();
}

TServiceHostSetting TInternetServiceHelper::HostSetting(TInternetService aValue) {
    const auto index = std::size_t(aValue);
    return index < cServiceRows.size() ? cServiceRows[index].Host : TServiceHostSetting::hsUnknown;
}

QString TInternetServiceHelper::Host(TInternetService aValue) {
    return HostOf(HostSetting(aValue));
}

std::uint16_t TInternetServiceHelper::Port(TInternetService aValue) {
    const auto index = std::size_t(aValue);
    return index < cServiceRows.size() ? cServiceRows[index].Port : 0;
}

// HostOf calls this while it holds gHostLock, so it must not take that lock itself: std::mutex is
// not recursive. The switch has no default label, which lets the compiler warn about an enumerator
// that has no host.
QString TInternetServiceHelper::DefaultHost(TServiceHostSetting aSetting) {
    switch (aSetting) {
    case TServiceHostSetting::hsUnknown:
        return QStringLiteral("unknown");
    case TServiceHostSetting::hsSearchEngine:
        return QStringLiteral("www.google.com");
    case TServiceHostSetting::hsUpdateServer:
        return QStringLiteral("update.kestrava.nl");
    case TServiceHostSetting::hsWebshop:
        return QStringLiteral("www.nautiloft.nl");
    case TServiceHostSetting::hsWebsite:
        return QStringLiteral("www.kestrava.nl");
    case TServiceHostSetting::hsUsageStatistics:
        return QStringLiteral("stats.kestrava.nl");
    case TServiceHostSetting::hsCloudService:
        return QStringLiteral("api.zevro.com");
    case TServiceHostSetting::hsSatelliteImagery:
        return QStringLiteral("server.arcgisonline.com");
    case TServiceHostSetting::hsOSConnectivityProbe:
        return QStringLiteral("www.msftconnecttest.com");
    case TServiceHostSetting::hsCDNProbe:
        return QStringLiteral("www.cloudflare.com");
    }
    return QString();
}

// The text is copied under the lock and returned by value, so a later SetHost does not change what
// the caller holds. The setting indexes the arrays directly and must be a declared enumerator.
QString TInternetServiceHelper::HostOf(TServiceHostSetting aSetting) {
    std::lock_guard guard(gHostLock);
    const int index = int(aSetting);
    return gHostSet[index] ? gHosts[index] : DefaultHost(aSetting);
}

// Touches no cache entry. CachedCheck finds a service's entry by the service alone, so
// InvalidateService is the way to discard an answer obtained from the earlier host.
void TInternetServiceHelper::SetHost(TServiceHostSetting aSetting, const QString& aHost) {
    std::lock_guard guard(gHostLock);
    gHosts[int(aSetting)] = aHost;
    gHostSet[int(aSetting)] = true;
}

// Clearing the flags is what brings the defaults back; emptying the texts alone would leave empty
// overrides in force.
void TInternetServiceHelper::ResetHosts() {
    std::lock_guard guard(gHostLock);
    gHosts = {};
    gHostSet = {};
}

// The names come out in table order, not in the order of inclusion. Google and Account Service
// with the separator ", " give "Google, Account Service"; an empty set gives an empty text.
QString TInternetServicesHelper::ToText(TInternetServices aValue, const QString& aSeparator) {
    QStringList names;
    for (std::size_t i = 0; i < cServiceRows.size(); ++i)
        if (aValue.Contains(TInternetService(i)))
            names << TInternetServiceHelper::ToString(TInternetService(i));
    return names.join(aSeparator);
}

// A value outside the enumeration drops out of the switch to "invalid", so a log line that reports
// a state change still gets a text. The two overloads below work the same way.
QString ToString(TInternetRuntimeState aValue) {
    switch (aValue) {
    case TInternetRuntimeState::irsUnknown:
        return QStringLiteral("unknown");
    case TInternetRuntimeState::irsAvailable:
        return QStringLiteral("available");
    case TInternetRuntimeState::irsUnavailable:
        return QStringLiteral("unavailable");
    }
    return QStringLiteral("invalid");
}

QString ToString(TInternetUseMode aValue) {
    switch (aValue) {
    case TInternetUseMode::iumUseInternet:
        return QStringLiteral("use-internet");
    case TInternetUseMode::iumOfflineByUser:
        return QStringLiteral("offline-by-user");
    }
    return QStringLiteral("invalid");
}

QString ToString(TInternetDoubleCheckResult aValue) {
    switch (aValue) {
    case TInternetDoubleCheckResult::idcrUnknown:
        return QStringLiteral("unknown");
    case TInternetDoubleCheckResult::idcrAvailable:
        return QStringLiteral("available");
    case TInternetDoubleCheckResult::idcrNoNetwork:
        return QStringLiteral("no-network");
    case TInternetDoubleCheckResult::idcrNoInternet:
        return QStringLiteral("no-internet");
    }
    return QStringLiteral("invalid");
}

// ---------------------------------------------------------------------------------------------
// The desktop's network state

bool TNetworkState::AnyNetworkConnected() {
    return gAnyNetwork.load();
}

bool TNetworkState::InternetConnected() {
    return gInternet.load();
}

void TNetworkState::Set(bool aAnyNetwork, bool aInternet) {
    gAnyNetwork.store(aAnyNetwork);
    gInternet.store(aInternet);
}

QString TNetworkState::Source() {
    std::lock_guard guard(gNetworkSourceLock);
    return gNetworkSource;
}

// Takes the desktop's state in three steps: note the backend's name for the log, copy the present
// reachability into the two flags, then follow its changes.
void TNetworkState::Install() {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return; // no backend: both stay "connected"
    QNetworkInformation* info = QNetworkInformation::instance();
    {
        // Qt's backend of this desktop's NetworkManager, by the name users know.
        const QString backend = info->backendName();
        std::lock_guard guard(gNetworkSourceLock);
        gNetworkSource = backend.compare(QStringLiteral("networkmanager"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("NetworkManager")
                             : backend;
    }
    // Folds Qt's levels into two flags. Local and Site mean a network without a known way out, so
    // the first flag is true and the second false. Unknown counts as online: a wrong "no network"
    // would end questions before a probe, while a wrong "yes" costs one probe that fails.
    auto mirror = [](QNetworkInformation::Reachability aValue) {
        switch (aValue) {
        case QNetworkInformation::Reachability::Disconnected:
            Set(false, false);
            break;
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
            Set(true, false);
            break;
        case QNetworkInformation::Reachability::Online:
        case QNetworkInformation::Reachability::Unknown:
            Set(true, true);
            break;
        }
    };
    // The signal tells of later changes only, so the state at start is copied once by hand.
    mirror(info->reachability());
    // With info as the context object too, the connection ends together with the object that sends
    // the signal.
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info, mirror);
}

// ---------------------------------------------------------------------------------------------
// The probe

QString THTTPConnectivityProbe::HostForURL(const QString& aHost) {
    // Returns the host in the form a URL's authority part needs, or throws EArgumentException.
    // CheckDetailed turns that exception into an ordinary failed probe.
    const QString host = aHost.trimmed();
    if (host.isEmpty())
        throw EArgumentException(QStringLiteral("A host is required for an HTTP connectivity probe"));
    // These characters would end the host part or move it: in "name/path" or "user@name" the URL
    // parser would see a path or a user name and could ask another host than the text suggests.
    for (const QChar c : host)
        if (c == u'/' || c == u'@' || c == u'?' || c == u'#' || c == u'\\' || c.isSpace() ||
            c.unicode() < 0x20)
            throw EArgumentException(Format(
                QStringLiteral("A host may not hold \"%s\" in an HTTP connectivity probe"), {QString(c)}));
    // Tested before the colon rule, since an address already in brackets holds colons too and
    // would otherwise get a second pair.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        return host;
    if (!host.contains(u':'))
        return host;
    // A colon is taken as the sign of an IPv6 address. A name with a port, such as "name:8080",
    // therefore becomes "[name:8080]", which BuildURL then refuses because it is no such address;
    // the port has to come in its own parameter.
    return u'[' + host + u']';
}

// Builds the root URL of the host. Port 443 gives https, and other ports give http: with the host
// "box", port 8080 yields an http URL with ":8080" behind the name, and port 443 an https URL
// without a port. Port 0 throws, which covers the table's "Host" row.
QString THTTPConnectivityProbe::BuildURL(const QString& aHost, std::uint16_t aPort) {
    if (aPort == 0)
        throw EArgumentException(QStringLiteral("A port is required for an HTTP connectivity probe"));
    QString authority = HostForURL(aHost);
    // The brackets come off again so that setHost gets the plain address; Qt writes them back
    // itself when it forms the URL.
    QString bare = authority;
    if (bare.startsWith(u'['))
        bare = bare.mid(1, bare.size() - 2);
    QUrl url;
    url.setScheme(aPort == 443 ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(bare, QUrl::StrictMode);
    // 80 and 443 are the defaults of the scheme chosen above, so leaving them out changes nothing
    // and keeps the URL short.
    if (aPort != 80 && aPort != 443)
        url.setPort(aPort);
    url.setPath(QStringLiteral("/"));
    // In strict mode setHost does not throw on a bad name but leaves the URL invalid, so the
    // result has to be tested here.
    if (!url.isValid() || url.host().isEmpty())
        throw EArgumentException(Format(
            QStringLiteral("The host \"%s\" is not valid for an HTTP connectivity probe"), {authority}));
    return url.toString(QUrl::FullyEncoded);
}

// Sorts an error by words in its text, and the order of the tests decides: "SSL handshake timed
// out" is a TIMEOUT, because the time-out words are looked for first. A text without a known word
// is TRANSPORT.
QString THTTPConnectivityProbe::CategorizeError(const QString& aError) {
    const QString text = aError.toLower();
    if (text.contains(QLatin1String("timed out")) || text.contains(QLatin1String("timeout")))
        return QStringLiteral("TIMEOUT");
    if (text.contains(QLatin1String("certificate")))
        return QStringLiteral("TLS");
    if (text.contains(QLatin1String("secure channel")) || text.contains(QLatin1String("ssl")) ||
        text.contains(QLatin1String("tls")))
        return QStringLiteral("TLS");
    return QStringLiteral("TRANSPORT");
}

bool THTTPConnectivityProbe::CheckDetailed(const QString& aHost, std::uint16_t aPort, int aTimeoutMs,
                                           THTTPConnectivityProbeDetails& aDetails) {
    // Emptied first, so a caller that reuses one details object does not see the status or error
    // of an earlier probe.
    aDetails = {};
    // Zero or a negative time-out becomes 1 ms, so the call below gets a positive limit.
    const int timeout = std::max(aTimeoutMs, 1);
    QElapsedTimer stopwatch;
    stopwatch.start();
    bool result = false;
    try {
        // Built inside the try block, so an unusable host or port is reported through ErrorText
        // like a network failure and does not throw at the caller. The URL field stays empty in
        // that case.
        aDetails.URL = BuildURL(aHost, aPort);
        THttpCall call;
        call.Method = "HEAD";
        call.Url = QUrl(aDetails.URL);
        call.ConnectionTimeoutMs = timeout;
        call.ResponseTimeoutMs = timeout;
        const THttpOutcome outcome = RunHttpCall(call);
        // A status code is proof enough that the server was reached, so 404 or 503 count as
        // success just as 200 does.
        if (outcome.Responded && outcome.Head.Status > 0) {
            aDetails.StatusCode = outcome.Head.Status;
            result = true;
        } else if (outcome.TimedOut) {
            // Written in the "class: message" form that the catch branch also produces. The words
            // "timed out" matter, since CategorizeError looks for them to return TIMEOUT.
            aDetails.ErrorText = QStringLiteral("ENetHTTPClientException: The request has timed out");
            aDetails.ErrorCategory = CategorizeError(aDetails.ErrorText);
        } else if (!outcome.ErrorText.isEmpty()) {
            aDetails.ErrorText = QStringLiteral("ENetHTTPClientException: ") + outcome.ErrorText;
            aDetails.ErrorCategory = CategorizeError(aDetails.ErrorText);
        } else {
            // There is no error text to search here, so the category is set by hand.
            aDetails.ErrorCategory = QStringLiteral("TRANSPORT");
            aDetails.ErrorText = QStringLiteral("No HTTP response received");
        }
    } catch (const std::exception& e) {
        aDetails.ErrorText = ExceptionClassName(e) + QStringLiteral(": ") + ExceptionMessage(e);
        aDetails.ErrorCategory = CategorizeError(aDetails.ErrorText);
        result = false;
    }
    // Taken after the try block, so failed probes report their duration as well.
    aDetails.ElapsedMs = stopwatch.elapsed();
    return result;
}

// The short form of CheckDetailed for callers that need no URL, status or category; an empty
// aError goes with success.
bool THTTPConnectivityProbe::Check(const QString& aHost, std::uint16_t aPort, int aTimeoutMs,
                                   std::int64_t& aElapsedMs, QString& aError) {
    THTTPConnectivityProbeDetails details;
    const bool result = CheckDetailed(aHost, aPort, aTimeoutMs, details);
    aElapsedMs = details.ElapsedMs;
    aError = details.ErrorText;
    return result;
}

// Asks the system resolver which address families the host has. It returns true as soon as the
// lookup yields an entry, and it opens no connection, so true says nothing about whether the host
// answers.
bool THTTPConnectivityProbe::ResolveAddressFamilies(const QString& aHost, bool& aHasIPv4, bool& aHasIPv6,
                                                    QString& aError) {
    aHasIPv4 = false;
    aHasIPv6 = false;
    aError.clear();
    QString host = aHost.trimmed();
    if (host.isEmpty()) {
        aError = QStringLiteral("Host is empty");
        return false;
    }
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    addrinfo hints{};
    // AF_UNSPEC asks for IPv4 and IPv6 in one lookup, and naming one socket type keeps the
    // resolver from listing each address once per type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // International names must reach the resolver in their ASCII form. QUrl::toAce gives an empty
    // result for text that is no valid domain name, such as an IPv6 address, and the text then
    // goes in as it is.
    const QByteArray name = QUrl::toAce(host).isEmpty() ? host.toUtf8() : QUrl::toAce(host);
    const int code = getaddrinfo(name.constData(), nullptr, &hints, &list);
    if (code != 0) {
        aError = Format(QStringLiteral("DNS lookup failed (%d)"), {code});
        return false;
    }
    bool any = false;
    // A host may have several addresses, so the flags gather over the whole list and both can end
    // up true.
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        any = true;
        if (entry->ai_family == AF_INET)
            aHasIPv4 = true;
        else if (entry->ai_family == AF_INET6)
            aHasIPv6 = true;
    }
    freeaddrinfo(list);
    if (!any)
        aError = QStringLiteral("DNS lookup returned no addresses");
    return any;
}

// ---------------------------------------------------------------------------------------------
// The cache

TCacheItem* TCache::ItemByService(TInternetService aService) {
    // Entries for free hosts carry isHost as their service and are told apart by host and port, so
    // asking here for isHost finds nothing. The callers hold fCacheLock for this and the next two
    // methods.
    for (auto& item : fItems)
        if (item->fService != TInternetService::isHost && item->fService == aService)
            return item.get();
    return nullptr;
}

// The host is compared exactly as text, so another spelling or letter case gets an entry of its
// own, and so does the same host with another port.
TCacheItem* TCache::ItemByHost(const QString& aHost, std::uint16_t aPort) {
    for (auto& item : fItems)
        if (item->fService == TInternetService::isHost && item->fHost == aHost && item->fPort == aPort)
            return item.get();
    return nullptr;
}

// The cache owns the item through a unique_ptr, so the returned pointer stays good when the
// container grows.
TCacheItem* TCache::Add(std::unique_ptr<TCacheItem> aItem) {
    fItems.push_back(std::move(aItem));
    return fItems.back().get();
}

// ---------------------------------------------------------------------------------------------
// The bounded job queue of the asynchronous worker: pushes never wait, pops wait at most
// their time-out, and a shut-down queue drops its jobs and refuses new ones.

class TCheckInternet::TAsyncQueue {
public:
    enum class TPop { Job, Timeout, Shutdown };
    explicit TAsyncQueue(std::size_t aDepth) : fDepth(aDepth) {}
    // Returns false without waiting when the queue is full or shut down. The job is then gone with
    // the parameter, so a caller that still owes an answer must have kept a copy.
    bool Push(TAsyncJob aJob) {
        {
            std::lock_guard guard(fLock);
            if (fShutdown || fJobs.size() >= fDepth)
                return false;
            fJobs.push_back(std::move(aJob));
        }
        // Woken after the lock is released, so the worker does not wake only to wait for it.
        fWake.notify_one();
        return true;
    }
    TPop Pop(TAsyncJob& aJob, std::chrono::milliseconds aTimeout) {
        std::unique_lock guard(fLock);
        // Against the system clock: a steady-clock wait goes through pthread_cond_clockwait,
        // which the thread sanitiser of this tool chain does not follow.
        if (!fWake.wait_until(guard, std::chrono::system_clock::now() + aTimeout,
                              [this] { return fShutdown || !fJobs.empty(); }))
            return TPop::Timeout;
        // Looked at before the jobs, so once Shutdown has run no further job is handed out.
        if (fShutdown)
            return TPop::Shutdown;
        aJob = std::move(fJobs.front());
        fJobs.pop_front();
        return TPop::Job;
    }
    void Shutdown() {
        // The jobs are swapped out under the lock but destroyed when this method ends, after the
        // lock is free. Their callbacks may own objects whose destructors would otherwise run
        // while fLock is held.
        std::deque<TAsyncJob> dropped;
        {
            std::lock_guard guard(fLock);
            fShutdown = true;
            dropped.swap(fJobs);
        }
        fWake.notify_all();
    }

private:
    const std::size_t fDepth;
    std::mutex fLock;
    std::condition_variable fWake;
    std::deque<TAsyncJob> fJobs;
    bool fShutdown = false;
};

// ---------------------------------------------------------------------------------------------
// The checker

TCheckInternet* CheckInternet = nullptr;

// A second call keeps the existing checker. The pointer is not guarded by a lock, so start-up and
// shut-down must not run these two functions at the same time.
void InitializeCheckInternet() {
    if (!CheckInternet)
        CheckInternet = new TCheckInternet;
}

// The global is cleared before the delete, because the destructor may wait for a running job; code
// that looks the checker up meanwhile finds null and not an object being destroyed.
void FinalizeCheckInternet() {
    TCheckInternet* checker = CheckInternet;
    CheckInternet = nullptr;
    delete checker;
}

// Starts no thread; the worker comes with the first job that PushJob gets.
TCheckInternet::TCheckInternet()
    : fCache(std::make_unique<TCache>()), fFlags(std::make_shared<TAsyncFlags>()) {}

TCheckInternet::~TCheckInternet() {
    StopAsync();
}

void TCheckInternet::SetOnLog(TOnCheckInternetLog aValue) {
    std::lock_guard guard(fLogLock);
    fOnLog = std::move(aValue);
}

// Set under fCacheLock because the callers of NowMs hold that lock while they read the clock.
void TCheckInternet::SetClock(TClock aClock) {
    std::lock_guard guard(fCacheLock);
    fClock = std::move(aClock);
}

// The default clock is the steady one, so setting the system time does not age or revive cache
// entries. The added 1 keeps its readings away from 0, the stamp that InvalidateService writes.
std::int64_t TCheckInternet::NowMs() const {
    if (fClock)
        return fClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           1;
}

// The handler is copied under the lock and called outside it, so it may itself log or call
// SetOnLog without a deadlock. It can run on the worker, on several probe threads at once, and
// once more just after it was replaced.
void TCheckInternet::Log(const QString& aValue, TLogLevel aLevel) {
    TOnCheckInternetLog handler;
    {
        std::lock_guard guard(fLogLock);
        handler = fOnLog;
    }
    if (handler)
        handler(aValue, aLevel);
}

bool TCheckInternet::_CanUseInternetForServiceCalls() const {
    return fInternetUseMode.load() != TInternetUseMode::iumOfflineByUser;
}

// Keeps the mode and the runtime state in step; the lock stops two callers from leaving the mode
// of one with the state of the other. Going offline sets the state to unavailable. Coming back
// sets it to unknown, not available, since nothing has been probed yet.
void TCheckInternet::SetOfflineByUser(bool aValue) {
    std::lock_guard guard(fModeLock);
    const TInternetUseMode mode =
        aValue ? TInternetUseMode::iumOfflineByUser : TInternetUseMode::iumUseInternet;
    // Exchange returns the former mode in the same step, so a repeated call with an unchanged
    // value logs no mode change.
    const TInternetUseMode old = fInternetUseMode.exchange(mode);
    if (old != mode)
        Log(Format(QStringLiteral("CheckInternet: internet use mode changed from \"%s\" to \"%s\""),
                   {::ToString(old), ::ToString(mode)}),
            TLogLevel::llInfo);
    _SetInternetRuntimeState(aValue ? TInternetRuntimeState::irsUnavailable
                                    : TInternetRuntimeState::irsUnknown);
}

void TCheckInternet::_SetInternetRuntimeState(TInternetRuntimeState aState) {
    const TInternetRuntimeState old = fInternetRuntimeState.exchange(aState);
    if (old != aState)
        Log(Format(QStringLiteral("CheckInternet: internet runtime state changed from \"%s\" to \"%s\""),
                   {::ToString(old), ::ToString(aState)}),
            TLogLevel::llInfo);
}

bool TCheckInternet::HasAnyNetworkConnection() {
    return _WindowsHasAnyNetworkConnection();
}

bool TCheckInternet::_CheckHostWithDiagnostics(const QString& aHost, std::uint16_t aPort, int aTimeoutMs,
                                               bool aHonorSkipTest, std::int64_t& aElapsedMs,
                                               QString& aError) {
    // Reset before the shortcut below, which reports success with 0 ms and no error because no
    // request is sent.
    aElapsedMs = 0;
    aError.clear();
    if (aHost.isEmpty() || (aHonorSkipTest && SkipTest()))
        return true;
    return THTTPConnectivityProbe::Check(aHost, aPort, aTimeoutMs, aElapsedMs, aError);
}

bool TCheckInternet::_CheckHostAsync(const QString& aHost, std::uint16_t aPort, int aTimeoutMs,
                                     bool aHonorSkipTest) {
    std::int64_t elapsed = 0;
    QString error;
    return _CheckHostWithDiagnostics(aHost, aPort, aTimeoutMs, aHonorSkipTest, elapsed, error);
}

// Goes straight to the probe with 2000 ms and does not ask SkipTest; on the way through
// ServiceAvailable that was settled before the cache was consulted.
bool TCheckInternet::_CheckHost(const QString& aHost, std::uint16_t aPort) {
    std::int64_t elapsed = 0;
    QString error;
    return THTTPConnectivityProbe::Check(aHost, aPort, 2000, elapsed, error);
}

// Passes false for the skip test, as the set question has already asked it before its first stage.
bool TCheckInternet::ProbeService(TInternetService aService, int aTimeoutMs) {
    return _CheckHostAsync(TInternetServiceHelper::Host(aService), TInternetServiceHelper::Port(aService),
                           aTimeoutMs, false);
}

// Answers from a cache entry within its lifetime, else probes and stores the result. The work
// falls into two locked parts with the probe between them, so a slow host does not hold up
// questions about others.
bool TCheckInternet::CachedCheck(TInternetService aService, const QString& aHost, std::uint16_t aPort,
                                 bool aByService) {
    // A lambda because the search runs twice: the entry may be added by another thread while this
    // one is probing.
    auto lookup = [&]() {
        return aByService ? fCache->ItemByService(aService) : fCache->ItemByHost(aHost, aPort);
    };
    {
        std::lock_guard guard(fCacheLock);
        TCacheItem* item = lookup();
        if (!_WindowsHasAnyNetworkConnection()) {
            // Without a network an existing entry is stamped as unavailable, but no new one is
            // created, and no time is spent on a probe.
            if (item) {
                item->fLastCheck = NowMs();
                item->fLastAvailability = false;
            }
            return false;
        }
        if (item && item->InTTL(NowMs()))
            return item->fLastAvailability;
    }
    // The lock is never held across a probe: two questions about one stale entry may both probe.
    const bool answer = _CheckHost(aHost, aPort);
    std::lock_guard guard(fCacheLock);
    // Searched again instead of relying on the first result: if two threads asked about the same
    // unknown host, the second to finish finds the entry of the first and updates it, so no
    // duplicate arises.
    TCacheItem* item = lookup();
    if (!item) {
        auto created = std::make_unique<TCacheItem>();
        created->fService = aByService ? aService : TInternetService::isHost;
        created->fHost = aHost;
        created->fPort = aPort;
        item = fCache->Add(std::move(created));
    }
    // Stamped after the probe, so the entry's lifetime counts from the answer and not from the
    // question.
    item->fLastCheck = NowMs();
    item->fLastAvailability = answer;
    return answer;
}

bool TCheckInternet::CheckService(TInternetService aService) {
    return CachedCheck(aService, TInternetServiceHelper::Host(aService),
                       TInternetServiceHelper::Port(aService), true);
}

bool TCheckInternet::CheckHost(const QString& aHost, std::uint16_t aPort) {
    return CachedCheck(TInternetService::isHost, aHost, aPort, false);
}

// The user's offline choice comes before the skip test, so it holds even while tests are skipped.
// A refusal for that reason is not logged; the warning is kept for a check that failed.
bool TCheckInternet::ServiceAvailable(TInternetService aService) {
    if (!_CanUseInternetForServiceCalls())
        return false;
    if (SkipTest())
        return true;
    const bool answer = CheckService(aService);
    if (!answer)
        Log(Format(QStringLiteral("CheckInternet: Service \"%s\" not available"),
                   {TInternetServiceHelper::ToString(aService)}),
            TLogLevel::llWarning);
    return answer;
}

bool TCheckInternet::ServiceAvailable(const QString& aHost, std::uint16_t aPort) {
    if (!_CanUseInternetForServiceCalls())
        return false;
    if (SkipTest())
        return true;
    const bool answer = CheckHost(aHost, aPort);
    if (!answer)
        Log(Format(QStringLiteral("CheckInternet: Service \"%s (%d)\" not available"), {aHost, int(aPort)}),
            TLogLevel::llWarning);
    return answer;
}

bool TCheckInternet::ServiceAvailable(TInternetServices aServices) {
    TInternetServices failed;
    return ServiceAvailable(aServices, failed);
}

void TCheckInternet::RunParallel(int aCount, const std::function<void(int)>& aTask) {
    // One thread per probe, joined before the stage ends: the probes never wait for a shared
    // pool that the asking task may itself be occupying.
    std::vector<std::thread> threads;
    // A negative count would turn into a huge size in the cast, hence the max; the loop then
    // starts nothing and the call returns at once.
    threads.reserve(std::size_t(std::max(aCount, 0)));
    for (int i = 0; i < aCount; ++i)
        threads.emplace_back([this, &aTask, i] {
            // An exception that leaves a thread function ends the program, so it is caught and
            // logged here. The task's slot keeps its starting value, which the probe stages read
            // as a failure.
            try {
                aTask(i);
            } catch (const std::exception& e) {
                Log(Format(QStringLiteral("CheckInternet probe task failed: %s: %s"),
                           {ExceptionClassName(e), ExceptionMessage(e)}),
                    TLogLevel::llError);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
}

void TCheckInternet::RunProbeStage(TInternetServices aServices, int aTimeoutMs, TInternetServices& aFailed) {
    std::vector<TInternetService> members;
    for (std::size_t i = 0; i < cServiceRows.size(); ++i)
        if (aServices.Contains(TInternetService(i)))
            members.push_back(TInternetService(i));
    // One slot per member: each task writes only its own.
    std::vector<char> answers(members.size(), 0);
    // The answers are char because vector<bool> packs several elements into one byte, and threads
    // writing neighbouring bits would race.
    RunParallel(int(members.size()), [&](int aIndex) {
        answers[std::size_t(aIndex)] = ProbeService(members[std::size_t(aIndex)], aTimeoutMs) ? 1 : 0;
    });
    aFailed = {};
    for (std::size_t i = 0; i < members.size(); ++i)
        if (!answers[i])
            aFailed.Include(members[i]);
}

// Asks about several services and names those that failed. With three asked and one silent in the
// 2000 ms stage, only that one is probed again with 5000 ms; if it answers, the result is true and
// the set empty. The cache is neither read nor written, and an empty set is true once a network is
// present.
bool TCheckInternet::ServiceAvailable(TInternetServices aServices, TInternetServices& aUnavailableServices) {
    aUnavailableServices = {};
    if (!_CanUseInternetForServiceCalls()) {
        aUnavailableServices = aServices;
        return false;
    }
    if (SkipTest())
        return true;
    if (!HasAnyNetworkConnection()) {
        aUnavailableServices = aServices;
        return false;
    }
    TInternetServices failed;
    RunProbeStage(aServices, 2000, failed);
    if (!failed.IsEmpty()) {
        // Receives the services that failed in both stages. It replaces the first result, so a
        // service that answered late drops out.
        TInternetServices again;
        RunProbeStage(failed, 5000, again);
        failed = again;
    }
    aUnavailableServices = failed;
    for (std::size_t i = 0; i < cServiceRows.size(); ++i)
        if (failed.Contains(TInternetService(i)))
            Log(Format(QStringLiteral("CheckInternet: Service \"%s\" not available after retry"),
                       {TInternetServiceHelper::ToString(TInternetService(i))}),
                TLogLevel::llWarning);
    return failed.IsEmpty();
}

// Leaves the entry in place with the stamp 0, so its host and port remain for the next check to
// refresh. An unknown service or isHost changes nothing.
void TCheckInternet::InvalidateService(TInternetService aService) {
    std::lock_guard guard(fCacheLock);
    if (TCacheItem* item = fCache->ItemByService(aService))
        item->fLastCheck = 0;
}

// ---------------------------------------------------------------------------------------------
// Asynchronous questions

namespace {

// Runs aCall on the main thread unless the job's context has gone by then. The QPointer is
// only read there, on the thread that destroys contexts.
void DeliverToMain(const QPointer<QObject>& aContext, bool aHasContext, std::function<void()> aCall) {
    QueueToMain([aContext, aHasContext, call = std::move(aCall)] {
        // A null QPointer alone cannot tell "no context was given" from "the context was
        // destroyed". The flag, taken at the request, does: without a context the call goes ahead,
        // with a destroyed one it is dropped.
        if (aHasContext && !aContext)
            return;
        call();
    });
}

} // namespace

// Three unrelated operators, so one of them being down does not pass for a lost connection. Port
// 80 makes the first probe plain http, the other two use https. HostOf is read on each call, so
// overrides apply.
std::vector<TCheckInternet::TProbeRow> TCheckInternet::DoubleCheckProbes() {
    return {
        {QStringLiteral("Microsoft connectivity"),
         TInternetServiceHelper::HostOf(TServiceHostSetting::hsOSConnectivityProbe), 80},
        {QStringLiteral("Cloudflare"), TInternetServiceHelper::HostOf(TServiceHostSetting::hsCDNProbe), 443},
        {QStringLiteral("Google"), TInternetServiceHelper::HostOf(TServiceHostSetting::hsSearchEngine), 443},
    };
}

void TCheckInternet::AnswerService(const TAsyncJob& aJob, bool aValue) {
    DeliverToMain(aJob.Context, aJob.HasContext,
                  [callback = aJob.OnResult, host = aJob.Host, port = aJob.Port, aValue] {
                      callback(host, port, aValue);
                  });
}

void TCheckInternet::AnswerServices(const TAsyncJob& aJob, bool aValue, TInternetServices aUnavailable) {
    DeliverToMain(aJob.Context, aJob.HasContext, [callback = aJob.OnServicesResult, aValue, aUnavailable] {
        callback(aValue, aUnavailable);
    });
}

// Starts the worker if needed. The queue is taken as a shared_ptr under the lock, so a StopAsync
// at this moment cannot destroy it during the push; a push that comes too late is refused by the
// shut-down queue and returns false.
bool TCheckInternet::PushJob(TAsyncJob aJob) {
    _EnsureAsyncStarted();
    std::shared_ptr<TAsyncQueue> queue;
    {
        std::lock_guard guard(fAsyncLock);
        queue = fAsyncQueue;
    }
    return queue && queue->Push(std::move(aJob));
}

// Settles what it can on the calling thread: offline mode, skip test, missing network, fresh cache
// entry. Only what is left is queued, so the caller does not wait for a probe. These early answers
// take the same DeliverToMain path as the worker's.
void TCheckInternet::RequestServiceAvailableAsync(const QString& aHost, std::uint16_t aPort,
                                                  QObject* aContext, TOnServiceAvailableAsync aOnResult) {
    if (!aOnResult)
        return;
    TAsyncJob job;
    job.Kind = TAsyncJobKind::ajkServiceAvailable;
    job.Host = aHost;
    job.Port = aPort;
    job.TimeoutMs = 2000;
    job.Context = aContext;
    job.HasContext = aContext != nullptr;
    job.OnResult = std::move(aOnResult);
    if (!_CanUseInternetForServiceCalls())
        return AnswerService(job, false);
    if (SkipTest())
        return AnswerService(job, true);
    if (!_WindowsHasAnyNetworkConnection())
        return AnswerService(job, false);
    {
        std::lock_guard guard(fCacheLock);
        if (TCacheItem* item = fCache->ItemByHost(aHost, aPort); item && item->InTTL(NowMs()))
            return AnswerService(job, item->fLastAvailability);
    }
    // Kept because PushJob consumes the job even when it refuses it; the copy still has the
    // callback that must then be told false.
    const TAsyncJob copy = job;
    if (!PushJob(std::move(job)))
        AnswerService(copy, false);
}

// Turns the service into host and port, so it looks for a cache entry of that host and not for the
// one CheckService keeps under the service. The callback likewise receives host and port.
void TCheckInternet::RequestServiceAvailableAsync(TInternetService aService, QObject* aContext,
                                                  TOnServiceAvailableAsync aOnResult) {
    RequestServiceAvailableAsync(TInternetServiceHelper::Host(aService),
                                 TInternetServiceHelper::Port(aService), aContext, std::move(aOnResult));
}

void TCheckInternet::RequestServicesAvailableAsync(TInternetServices aServices, QObject* aContext,
                                                   TOnServicesAvailableAsync aOnResult) {
    if (!aOnResult)
        return;
    TAsyncJob job;
    job.Kind = TAsyncJobKind::ajkServicesAvailable;
    job.Services = aServices;
    job.Context = aContext;
    job.HasContext = aContext != nullptr;
    job.OnServicesResult = std::move(aOnResult);
    // What the set question answers without a probe is known here already.
    if (!_CanUseInternetForServiceCalls())
        return AnswerServices(job, false, aServices);
    if (SkipTest())
        return AnswerServices(job, true, {});
    if (!HasAnyNetworkConnection())
        return AnswerServices(job, false, aServices);
    // As with single hosts, the copy lets a refused job be answered, here with false and the whole
    // set as unavailable.
    const TAsyncJob copy = job;
    if (!PushJob(std::move(job)))
        AnswerServices(copy, false, aServices);
}

// Returns true if the job was accepted, and the callback is owed only then. Neither the offline
// mode nor the network flag is asked here; the network flag is read by the worker when it runs the
// job.
bool TCheckInternet::RequestInternetDoubleCheckAsync(QObject* aContext,
                                                     TOnInternetDoubleCheckAsync aOnResult) {
    if (!aOnResult)
        return false;
    std::int32_t expected = 0;
    // Moves the flag from 0 to 1 in one step, so of several simultaneous requests one gets through
    // and the others return false.
    if (!fFlags->fInternetDoubleCheckQueued.compare_exchange_strong(expected, 1)) {
        Log(QStringLiteral("CheckInternet doublecheck request ignored: already queued or running"),
            TLogLevel::llInfo);
        return false;
    }
    TAsyncJob job;
    job.Kind = TAsyncJobKind::ajkInternetDoubleCheck;
    job.TimeoutMs = 2000;
    job.Context = aContext;
    job.HasContext = aContext != nullptr;
    job.OnInternetResult = std::move(aOnResult);
    if (!PushJob(std::move(job))) {
        // No job will run to clear the flag, so it is cleared here; left at 1 it would block later
        // requests.
        fFlags->fInternetDoubleCheckQueued.exchange(0);
        Log(QStringLiteral("CheckInternet doublecheck request failed: async queue did not accept job"),
            TLogLevel::llWarning);
        return false;
    }
    return true;
}

// Works like the double check with a flag of its own, so one of each kind can be pending together.
bool TCheckInternet::RequestNetworkTestAsync(QObject* aContext, TOnNetworkTestAsync aOnResult) {
    if (!aOnResult)
        return false;
    std::int32_t expected = 0;
    if (!fFlags->fNetworkTestQueued.compare_exchange_strong(expected, 1))
        return false;
    TAsyncJob job;
    job.Kind = TAsyncJobKind::ajkNetworkTest;
    job.Context = aContext;
    job.HasContext = aContext != nullptr;
    job.OnNetworkTestResult = std::move(aOnResult);
    if (!PushJob(std::move(job))) {
        fFlags->fNetworkTestQueued.exchange(0);
        return false;
    }
    return true;
}

// The lock is released before StartAsync, which takes it itself. Two callers may both see the
// worker missing; StartAsync looks again under the lock, so one thread results.
void TCheckInternet::_EnsureAsyncStarted() {
    bool missing;
    {
        std::lock_guard guard(fAsyncLock);
        missing = !fAsyncWorker;
    }
    if (missing)
        StartAsync();
}

void TCheckInternet::StartAsync() {
    std::lock_guard guard(fAsyncLock);
    if (fAsyncWorker)
        return;
    fAsyncStopRequested.store(false);
    // A new queue for each start, since a queue that was shut down stays closed. At 1024 waiting
    // jobs further pushes are refused, and the requests report that as a failure.
    fAsyncQueue = std::make_shared<TAsyncQueue>(1024);
    fAsyncWorker = std::make_unique<std::thread>([this, queue = fAsyncQueue] {
        (void)queue;
        AsyncExecute();
    });
}

// Ends the worker and drops the jobs still waiting, whose callbacks are then not called. A second
// call finds no worker and returns; a later request starts a new one.
void TCheckInternet::StopAsync() {
    std::unique_ptr<std::thread> worker;
    std::shared_ptr<TAsyncQueue> queue;
    {
        std::lock_guard guard(fAsyncLock);
        if (!fAsyncWorker)
            return;
        // Moving the thread out of the member lets the lock go before the join. Holding it there
        // could deadlock, because the worker takes fAsyncLock at its start to fetch the queue.
        worker = std::move(fAsyncWorker);
        queue = fAsyncQueue;
    }
    fAsyncStopRequested.store(true);
    // Dropped jobs do not reach the code that clears these flags, so without this a request after
    // a restart would be ignored as already queued.
    fFlags->fInternetDoubleCheckQueued.exchange(0);
    fFlags->fNetworkTestQueued.exchange(0);
    queue->Shutdown();
    // A job that is running finishes first.
    worker->join();
    std::lock_guard guard(fAsyncLock);
    // The lock was free during the join, so a new start may have put another queue in place; that
    // one must be kept.
    if (fAsyncQueue == queue)
        fAsyncQueue.reset();
}

// The worker's loop: it takes one job at a time, so a long network test delays the questions
// behind it. Failures are logged and still answered for set questions and double checks, so those
// callers do not wait in vain.
void TCheckInternet::AsyncExecute() {
    std::shared_ptr<TAsyncQueue> queue;
    {
        // StartAsync holds this lock until the thread is stored, so the worker waits here until
        // the start is complete.
        std::lock_guard guard(fAsyncLock);
        queue = fAsyncQueue;
    }
    while (!fAsyncStopRequested.load()) {
        TAsyncJob job;
        // The 250 ms limit brings the loop back to the stop flag even when no job arrives.
        const auto popped = queue->Pop(job, std::chrono::milliseconds(250));
        if (popped == TAsyncQueue::TPop::Timeout)
            continue;
        if (popped == TAsyncQueue::TPop::Shutdown)
            break;
        switch (job.Kind) {
        case TAsyncJobKind::ajkServiceAvailable:
            // Sends the job's host and port without storing the answer in the cache; the entries
            // that the request looks for are written by CheckHost. The skip test is asked once
            // more, as it may have changed since the job was queued.
            AnswerService(job, _CheckHostAsync(job.Host, job.Port, int(job.TimeoutMs), true));
            break;
        case TAsyncJobKind::ajkServicesAvailable: {
            TInternetServices unavailable = job.Services;
            bool available = false;
            try {
                available = ServiceAvailable(job.Services, unavailable);
            } catch (const std::exception& e) {
                Log(Format(QStringLiteral("CheckInternet service set question failed: %s: %s"),
                           {ExceptionClassName(e), ExceptionMessage(e)}),
                    TLogLevel::llError);
                available = false;
                // Filled again because ServiceAvailable empties the set before it starts, so after
                // an exception it may be empty or incomplete; the answer then names the whole set.
                unavailable = job.Services;
            }
            AnswerServices(job, available, unavailable);
            break;
        }
        case TAsyncJobKind::ajkInternetDoubleCheck: {
            TInternetDoubleCheckResult result = TInternetDoubleCheckResult::idcrUnknown;
            try {
                result = _DoubleCheckInternetNow();
            } catch (const std::exception& e) {
                Log(Format(QStringLiteral("CheckInternet doublecheck failed: %s: %s"),
                           {ExceptionClassName(e), ExceptionMessage(e)}),
                    TLogLevel::llError);
                result = TInternetDoubleCheckResult::idcrUnknown;
            }
            // Cleared before the result is queued, so the callback itself can already ask for
            // another double check.
            fFlags->fInternetDoubleCheckQueued.exchange(0);
            DeliverToMain(job.Context, job.HasContext,
                          [callback = job.OnInternetResult, result] { callback(result); });
            break;
        }
        case TAsyncJobKind::ajkNetworkTest: {
            std::vector<TNetworkTestResult> results;
            try {
                results = _NetworkTestNow();
            } catch (const std::exception& e) {
                Log(Format(QStringLiteral("CheckInternet network test failed: %s: %s"),
                           {ExceptionClassName(e), ExceptionMessage(e)}),
                    TLogLevel::llError);
            }
            // The flag outlives the checker, so a call queued before it was freed stays safe.
            QueueToMain([flags = fFlags, context = job.Context, hasContext = job.HasContext,
                         callback = job.OnNetworkTestResult, results = std::move(results)] {
                // Cleared on the main thread before the context is tested, so a destroyed context
                // does not leave the test blocked. Until this call has run, further test requests
                // are refused.
                flags->fNetworkTestQueued.exchange(0);
                if (hasContext && !context)
                    return;
                callback(results);
            });
            break;
        }
        }
    }
}

// Decides whether the internet works now and records it as the runtime state. One answer out of
// the three probes is enough: if the first fails and the second responds, the result is available
// without a retry. All three failing at 2000 ms leads to a second round at 5000 ms.
TInternetDoubleCheckResult TCheckInternet::_DoubleCheckInternetNow() {
    // The log names where the desktop's state comes from: the system's network service (Qt's
    // network information), or none, when both flags stay "connected".
    const QString source = TNetworkState::Source();
    // The network flag ends the check here, while the internet flag below goes into the log only:
    // a desktop that reports no internet is still tested by the probes.
    if (!_WindowsHasAnyNetworkConnection()) {
        Log(Format(QStringLiteral("CheckInternet doublecheck: %s reports no active network connection"),
                   {source.isEmpty() ? QStringLiteral("the network state") : source}),
            TLogLevel::llInfo);
        _SetInternetRuntimeState(TInternetRuntimeState::irsUnavailable);
        return TInternetDoubleCheckResult::idcrNoNetwork;
    }
    if (source.isEmpty())
        Log(Format(QStringLiteral("CheckInternet doublecheck: no network state service, internet assumed=%s; "
                                  "starting quick active probes"),
                   {BoolText(_WindowsHasInternetConnection())}),
            TLogLevel::llInfo);
    else
        Log(Format(QStringLiteral("CheckInternet doublecheck: %s reports internet=%s; starting quick active "
                                  "probes"),
                   {source, BoolText(_WindowsHasInternetConnection())}),
            TLogLevel::llInfo);
    const std::vector<TProbeRow> rows = DoubleCheckProbes();
    auto stage = [&](const QString& aPhase, int aTimeoutMs) {
        struct TSlot {
            bool Answer = false;
            std::int64_t Elapsed = 0;
            QString Error;
        };
        std::vector<TSlot> probeSlots(rows.size());
        RunParallel(int(rows.size()), [&](int aIndex) {
            TSlot& slot = probeSlots[std::size_t(aIndex)];
            const TProbeRow& row = rows[std::size_t(aIndex)];
            slot.Answer =
                _CheckHostWithDiagnostics(row.Host, row.Port, aTimeoutMs, false, slot.Elapsed, slot.Error);
        });
        bool any = false;
        // Logged after the threads have been joined, so the lines of one phase stand together in
        // row order instead of mixing as the probes finish.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            Log(Format(
                    QStringLiteral("CheckInternet doublecheck probe: phase=\"%s\", name=\"%s\", host=\"%s\", "
                                   "port=%d, timeout=%d ms, elapsed=%d ms, result=%s, error=\"%s\""),
                    {aPhase, rows[i].Name, rows[i].Host, int(rows[i].Port), aTimeoutMs,
                     qlonglong(probeSlots[i].Elapsed), BoolText(probeSlots[i].Answer), probeSlots[i].Error}),
                TLogLevel::llInfo);
            any = any || probeSlots[i].Answer;
        }
        return any;
    };
    if (stage(QStringLiteral("quick"), 2000)) {
        Log(QStringLiteral("CheckInternet doublecheck result: internet available after quick probes"),
            TLogLevel::llInfo);
        _SetInternetRuntimeState(TInternetRuntimeState::irsAvailable);
        return TInternetDoubleCheckResult::idcrAvailable;
    }
    Log(QStringLiteral("CheckInternet doublecheck: quick probes failed; starting retry probes"),
        TLogLevel::llInfo);
    if (stage(QStringLiteral("retry"), 5000)) {
        Log(QStringLiteral("CheckInternet doublecheck result: internet available after retry probes"),
            TLogLevel::llInfo);
        _SetInternetRuntimeState(TInternetRuntimeState::irsAvailable);
        return TInternetDoubleCheckResult::idcrAvailable;
    }
    Log(QStringLiteral("CheckInternet doublecheck result: no usable internet detected"),
        TLogLevel::llWarning);
    _SetInternetRuntimeState(TInternetRuntimeState::irsUnavailable);
    return TInternetDoubleCheckResult::idcrNoInternet;
}

// Probes the services from isGoogle on and returns one result per service in table order,
// reachable or not. It asks neither the offline mode nor the network flags, so the report shows
// what the network does whatever those say.
std::vector<TNetworkTestResult> TCheckInternet::_NetworkTestNow() {
    std::vector<TNetworkTestResult> results;
    for (std::size_t i = std::size_t(TInternetService::isGoogle); i < cServiceRows.size(); ++i) {
        TNetworkTestResult result;
        result.Service = TInternetService(i);
        results.push_back(result);
    }
    // Shared by both rounds. It overwrites URL, status and error, so after a retry they describe
    // the second attempt, but it returns the duration for the caller to set or add.
    auto probe = [](TNetworkTestResult& aResult, int aTimeoutMs) {
        THTTPConnectivityProbeDetails details;
        aResult.Available = THTTPConnectivityProbe::CheckDetailed(
            TInternetServiceHelper::Host(aResult.Service), TInternetServiceHelper::Port(aResult.Service),
            aTimeoutMs, details);
        aResult.ProbeURL = details.URL;
        aResult.HTTPStatusCode = details.StatusCode;
        aResult.ErrorCategory = details.ErrorCategory;
        aResult.ErrorText = details.ErrorText;
        return details.ElapsedMs;
    };
    RunParallel(int(results.size()), [&](int aIndex) {
        TNetworkTestResult& result = results[std::size_t(aIndex)];
        // The lookup and the probe are independent: the probe runs even if the lookup failed, so
        // the result can show which of the two did not work. The lookup's time is not part of
        // ElapsedMs.
        result.DNSLookupSucceeded = THTTPConnectivityProbe::ResolveAddressFamilies(
            TInternetServiceHelper::Host(result.Service), result.HasIPv4, result.HasIPv6,
            result.DNSErrorText);
        result.Attempts = 1;
        result.ElapsedMs = probe(result, 2000);
    });
    // Holds indexes into results, not copies, so the second round updates the same entries. No
    // result is added or removed from here on, which keeps the references used by the threads
    // good.
    std::vector<int> retry;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (!results[i].Available)
            retry.push_back(int(i));
    RunParallel(int(retry.size()), [&](int aIndex) {
        TNetworkTestResult& result = results[std::size_t(retry[std::size_t(aIndex)])];
        result.Attempts = 2;
        // Added to the first time: a probe that gave up after 2000 ms and then succeeded in 300 ms
        // reports 2300 ms and 2 attempts. The lookup is not repeated.
        result.ElapsedMs += probe(result, 5000);
    });
    return results;
}
