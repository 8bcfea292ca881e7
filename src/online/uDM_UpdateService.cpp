#include "uDM_UpdateService.h"

#include "uAppSettings.h"
#include "uAreaCatalog.h"
#include "uBlockingHttp.h"
#include "uCheckInternet.h"
#include "uFormat.h"
#include "uGlobalParams.h"
#include "uGuardedCall.h"
#include "uHTTPFileDownloader.h"
#include "uHTTPUtils.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uMapSettings.h"
#include "uOverlays.h"
#include "uUpdateTaskPool.h"
#include "uVersionInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <chrono>
#include <map>

TDM_UpdateService* DM_UpdateService = nullptr;

TUpdateRunCopies::~TUpdateRunCopies() = default;

namespace {

constexpr int cMaxLogLength = 500;
constexpr std::uint64_t cNtMMinimumIntervalMs = 60000;
// Left free on the disk after a download.
constexpr qint64 cDownloadSpareBytes = 16 * 1024 * 1024;

// The type tasks in the order a run starts them.
constexpr std::array cTaskOrder = {
    TUpdateType::utTasks,   TUpdateType::utTips,        TUpdateType::utNews,
    TUpdateType::utDataset, TUpdateType::utApplication, TUpdateType::utMicroMessage,
    TUpdateType::utNtM,     TUpdateType::utTSD,         TUpdateType::utAreaCatalog};

std::mutex gTaskTableLock;
std::map<TUpdateType, TUpdateTypeTask>& TaskTable() {
    static std::map<TUpdateType, TUpdateTypeTask> table;
    return table;
}

bool HasType(TUpdateTypes aTypes, TUpdateType aType) {
    return aTypes.Contains(aType) || aTypes.Contains(TUpdateType::utAll);
}

std::uint64_t SteadyMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

QString Decoded(const QByteArray& aBody, const QByteArray& aContentType) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = charset.match(QString::fromLatin1(aContentType));
    if (match.hasMatch()) {
        QStringDecoder decoder(match.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(aBody);
    }
    return QString::fromUtf8(aBody);
}

} // namespace

struct TDM_UpdateService::TRun {
    TUpdateTypes Types;
    TUpdateRunCopies Copies;
};

TDM_UpdateService::TDM_UpdateService()
    // The run body and every type task of a run at once, and one availability question.
    : fPool(std::make_unique<TUpdateTaskPool>(cTaskOrder.size() + 2)),
      fCancel(std::make_shared<std::atomic<bool>>(false)), fAlive(std::make_shared<int>(0)),
      fTickClock(SteadyMs) {}

TDM_UpdateService::~TDM_UpdateService() {
    // A question still under way ends unanswered: its askers may be going with the service.
    fDestroying = true;
    fAvailableWaiters.clear();
    // A run under way stops at its next step; its calls on this thread, waiting or to come,
    // give up instead of waiting for a queue nobody handles now.
    fCancel->store(true);
    fMainGate.Close();
    fPool->WaitForDone();
    fAlive.reset();
}

void TDM_UpdateService::SetTypeTask(TUpdateType aType, TUpdateTypeTask aTask) {
    std::lock_guard lock(gTaskTableLock);
    if (aTask)
        TaskTable()[aType] = std::move(aTask);
    else
        TaskTable().erase(aType);
}

TUpdateTypeTask TDM_UpdateService::TypeTask(TUpdateType aType) {
    std::lock_guard lock(gTaskTableLock);
    const auto it = TaskTable().find(aType);
    return it == TaskTable().end() ? TUpdateTypeTask() : it->second;
}

// --- properties ---------------------------------------------------------------------------------

bool TDM_UpdateService::IsUpdating() const {
    std::lock_guard lock(fLock);
    return fIsUpdating;
}

void TDM_UpdateService::SetIsUpdating(bool aValue) {
    std::lock_guard lock(fLock);
    fIsUpdating = aValue;
}

QString TDM_UpdateService::MasterURL() const {
    std::lock_guard lock(fLock);
    return fMasterURL;
}

void TDM_UpdateService::SetMasterURL(const QString& aValue) {
    QString value = aValue.trimmed();
    // Nothing signs the update documents and the admin tasks can keep the program from
    // starting: they come from an authenticated server only.
    if (!value.isEmpty() && !value.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        Log(Format("Error: master URL %s refused: the update server is reached over https only",
                   {MaskedURL(value)}),
            TLogLevel::llError);
        value.clear();
    }
    {
        std::lock_guard lock(fLock);
        fMasterURL = value.isEmpty() ? QString() : TrailingSlash(value);
    }
    if (value.isEmpty())
        SyncLog(QStringLiteral("Error: missing master URL"), TUpdateType::utNone, false);
}

QString TDM_UpdateService::MasterControlfile() const {
    std::lock_guard lock(fLock);
    return fMasterURL + fMasterControlfile;
}

void TDM_UpdateService::SetMasterControlfile(const QString& aValue) {
    {
        std::lock_guard lock(fLock);
        fMasterControlfile = aValue;
    }
    if (aValue.isEmpty())
        SyncLog(QStringLiteral("Error: missing master controlfile"), TUpdateType::utNone, false);
}

std::unique_ptr<TNotices> TDM_UpdateService::TakeNotices() {
    std::lock_guard lock(fLock);
    return std::move(fNotices);
}

void TDM_UpdateService::SetNotices(std::unique_ptr<TNotices> aValue) {
    std::lock_guard lock(fLock);
    fNotices = std::move(aValue);
}

bool TDM_UpdateService::LastStatusOK() const {
    std::lock_guard lock(fLock);
    return fLastStatusOK;
}

std::int32_t TDM_UpdateService::LastStatusCode() const {
    std::lock_guard lock(fLock);
    return fLastStatusCode;
}

QString TDM_UpdateService::LastStatusText() const {
    std::lock_guard lock(fLock);
    return fLastStatusText;
}

void TDM_UpdateService::SetLastStatus(bool aOK, std::int32_t aCode, const QString& aText) {
    std::lock_guard lock(fLock);
    fLastStatusOK = aOK;
    fLastStatusCode = aCode;
    fLastStatusText = aText;
}

bool TDM_UpdateService::UpdateFailed() const {
    std::lock_guard lock(fLock);
    return fUpdateFailed;
}

void TDM_UpdateService::SetUpdateFailed(bool aValue) {
    std::lock_guard lock(fLock);
    fUpdateFailed = aValue;
}

TEndpoints* TDM_UpdateService::Endpoints() const {
    std::lock_guard lock(fLock);
    return fEndpoints.get();
}

std::int32_t TDM_UpdateService::DownloadedDatasetsCount() const {
    std::lock_guard lock(fLock);
    return fDownloadedDatasetsCount;
}

void TDM_UpdateService::SetDownloadedDatasetsCount(std::int32_t aValue) {
    std::lock_guard lock(fLock);
    fDownloadedDatasetsCount = aValue;
}

std::int32_t TDM_UpdateService::NewTSDCount() const {
    std::lock_guard lock(fLock);
    return fNewTSDCount;
}

void TDM_UpdateService::SetNewTSDCount(std::int32_t aValue) {
    std::lock_guard lock(fLock);
    fNewTSDCount = aValue;
}

TCheckInternet* TDM_UpdateService::Checker() const {
    return fCheckInternet ? fCheckInternet : CheckInternet;
}

QString TDM_UpdateService::MaskedURL(const QString& aURL) {
    // Only a parameter named exactly "key" (not "monkey", not a path holding "key").
    static const QRegularExpression key(QStringLiteral("([?&]key=)[^&#\\s]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString text = aURL;
    return text.replace(key, QStringLiteral("\\1***"));
}

// --- the run --------------------------------------------------------------------------------------

void TDM_UpdateService::FetchUpdates() {
    FetchUpdates(TUpdateTypes{TUpdateType::utAll});
}

void TDM_UpdateService::FetchUpdates(TUpdateTypes aTypes) {
    if (!Settings) {
        Log(QStringLiteral("TTDM_UpdateServiceT.FetchUpdates: Settings not assigned"), TLogLevel::llError);
        return;
    }
    if (IsUpdating())
        return;
    TCheckInternet* checker = Checker();
    if (!checker || !checker->ServiceAvailable(TInternetService::isKestravaUpdateService)) {
        SetLastStatus(false, 0, QStringLiteral("Update service not available"));
        return;
    }
    if (MasterURL().isEmpty()) {
        SetLastStatus(false, 0, QStringLiteral("No master URL"));
        SyncLog(QStringLiteral("Error: missing master URL"), TUpdateType::utAll, true);
        return;
    }
    SetUpdateFailed(false);
    SetIsUpdating(true);
    fCancel->store(false);

    auto run = std::make_shared<TRun>();
    run->Types = aTypes;
    RunLogged("TDM_UpdateService.FetchUpdates", [&] {
        if (HasType(aTypes, TUpdateType::utDataset) && Settings->Layers()) {
            auto copy = std::make_unique<TLocalCatalog>();
            Settings->Layers()->SnapshotCatalog(*copy);
            run->Copies.DatasetCatalog = std::move(copy);
        }
    });
    RunLogged("TDM_UpdateService.FetchUpdates", [&] {
        if (HasType(aTypes, TUpdateType::utTSD) && Settings->Overlays()) {
            auto copy = std::make_unique<TLocalCatalog>();
            Settings->Overlays()->SnapshotCatalog(*copy);
            run->Copies.TSDCatalog = std::move(copy);
        }
    });
    RunLogged("TDM_UpdateService.FetchUpdates", [&] {
        if (!HasType(aTypes, TUpdateType::utAreaCatalog) || !Settings->MapSettings())
            return;
        if (auto* areas = dynamic_cast<TLocalAreaCatalog*>(Settings->MapSettings()->LocalAreaCatalog())) {
            auto copy = std::make_unique<TLocalAreaCatalog>(QString());
            copy->SetClearsTileReaderCache(false);
            copy->Assign(areas);
            run->Copies.AreaCatalog = std::move(copy);
        }
    });

    fPool->Start([this, run] { RunLogged("TDM_UpdateService.RunBody", [&] { RunBody(*run); }); });
}

void TDM_UpdateService::RunBody(TRun& aRun) {
    SetIsUpdating(true);
    SyncLog(Format("Update begin: %s", {MasterURL()}), TUpdateType::utAll, false);
    DoNotify(1, TUpdateType::utAll, false);
    SyncBeginUpdate(TUpdateType::utAll, 0);
    if (OnBeginFetchUpdates)
        SyncToMain([this] { OnBeginFetchUpdates(this); });

    const QString master = MasterURL();
    QString filename;
    {
        std::lock_guard lock(fLock);
        filename = fMasterControlfile;
    }
    const QString text = GetJSON(master + filename, TUpdateType::utAll);
    std::unique_ptr<TEndpoints> endpoints;
    if (!text.isEmpty())
        endpoints = TEndpoints::FromJSON(text);
    // A master control file that came but cannot be read is a failed run, never one with
    // nothing to do.
    if (!endpoints && !UpdateFailed()) {
        SyncLog(Format("Update.GetFile: Error, the master control file %s is unreadable",
                       {MaskedURL(master + filename)}),
                TUpdateType::utAll, false);
        SetUpdateFailed(true);
    }
    if (endpoints && endpoints->BaseURL() != master) {
        SyncLog_Detailed(Format("Base URL %s replaced by the master URL", {MaskedURL(endpoints->BaseURL())}),
                         TUpdateType::utAll);
        endpoints->SetBaseURL(master);
    }
    {
        std::lock_guard lock(fLock);
        fEndpoints = std::move(endpoints);
    }
    try {
        RunTypeTasks(aRun);
    } catch (...) {
        LogCurrentException("TDM_UpdateService.RunBody");
        SyncLog(QStringLiteral("Error while performing update"), TUpdateType::utAll, true);
    }
    {
        std::lock_guard lock(fLock);
        fEndpoints.reset();
    }
    if (UpdateFailed())
        FetchUpdates_Aborted();
    else
        FetchUpdates_Finished();
}

void TDM_UpdateService::RunTypeTasks(TRun& aRun) {
    if (!Endpoints())
        return;
    TTaskLatch running;
    for (TUpdateType type : cTaskOrder) {
        if (!HasType(aRun.Types, type))
            continue;
        if (type == TUpdateType::utNtM && _FetchedWithinLastMinute())
            continue;
        TUpdateTypeTask task = TypeTask(type);
        if (!task)
            continue;
        running.Add();
        fPool->Start([this, type, task = std::move(task), &running, &aRun] {
            try {
                task(*this, aRun.Copies);
            } catch (...) {
                LogCurrentException("TDM_UpdateService.TypeTask");
                SyncLog(Format("Update task %s ended by an exception (%d): %s",
                               {TUpdateTypeHelper::ToString(type), 101, CurrentExceptionMessage()}),
                        type, false);
            }
            running.Done();
        });
    }
    running.Wait();
}

void TDM_UpdateService::FetchUpdates_Finished() {
    SetIsUpdating(false);
    SyncLog(QStringLiteral("Update end"), TUpdateType::utAll, true);
    DoNotify(3, TUpdateType::utAll, true);
    SyncEndUpdate(TUpdateType::utAll, 0);
    if (OnEndFetchUpdates)
        SyncToMain([this] { OnEndFetchUpdates(this); });
}

void TDM_UpdateService::FetchUpdates_Aborted() {
    SetIsUpdating(false);
    SyncLog(QStringLiteral("Update aborted: check log"), TUpdateType::utAll, true);
    DoNotify(2, TUpdateType::utAll, true);
    SyncAbortUpdate(TUpdateType::utAll, UpdateFailed() ? -1 : 0);
}

bool TDM_UpdateService::_FetchedWithinLastMinute() {
    const std::uint64_t now = fTickClock();
    std::lock_guard lock(fLock);
    if (fLastNtMFetchTick != 0 && now - fLastNtMFetchTick < cNtMMinimumIntervalMs)
        return true;
    fLastNtMFetchTick = now;
    return false;
}

bool TDM_UpdateService::IsAvailable() {
    TCheckInternet* checker = Checker();
    if (checker && checker->ServiceAvailable(TInternetService::isKestravaUpdateService)) {
        (void)GetContentAsString(MasterControlfile(), TUpdateType::utNone);
        return LastStatusOK();
    }
    SetLastStatus(false, 0, QStringLiteral("Update service not available"));
    return false;
}

void TDM_UpdateService::RequestAvailable(QObject* aContext, TOnAvailable aOnResult) {
    if (fDestroying || !aOnResult)
        return;
    const bool underWay = !fAvailableWaiters.empty();
    fAvailableWaiters.push_back({QPointer<QObject>(aContext), aContext != nullptr, std::move(aOnResult)});
    if (underWay)
        return;
    fPool->Start([this] {
        bool available = false;
        RunLogged("TDM_UpdateService.IsAvailable", [&] { available = IsAvailable(); });
        SyncToMain([this, available] { AnswerAvailable(available); });
    });
}

void TDM_UpdateService::AnswerAvailable(bool aAvailable) {
    // Taken first: an answer may ask again, which starts a fresh question.
    std::vector<TAvailableWaiter> waiters;
    waiters.swap(fAvailableWaiters);
    if (fDestroying)
        return;
    for (TAvailableWaiter& waiter : waiters)
        if (!waiter.HasContext || waiter.Context)
            RunLogged("TDM_UpdateService.RequestAvailable", [&] { waiter.OnResult(aAvailable); });
}

// --- requests -------------------------------------------------------------------------------------

QString TDM_UpdateService::GetContentAsString(const QString& aURL, TUpdateType aType) {
    SetLastStatus(false, 0, QString());
    if (aURL.isEmpty() || aURL == QLatin1String("/")) {
        SyncLog(QStringLiteral("Update.GetFile: Error, empty url"), aType, false);
        SetUpdateFailed(true);
        return QString();
    }
    const QString shown = MaskedURL(aURL);
    SyncLog_Detailed(QStringLiteral("TDM_UpdateService.GetContentAsString - Begin"), aType);
    SyncLog_Detailed(QStringLiteral("TDM_UpdateService.GetContentAsString - Creating HTTP objects"), aType);
    const qint64 limit = aType == TUpdateType::utNtM ? cMaxNoticesBytes : cMaxDocumentBytes;
    QByteArray body;
    QByteArray contentType;
    bool tooLarge = false;
    THttpCall call;
    call.Url = QUrl(aURL);
    call.ConnectionTimeoutMs = fRequestTimeoutMs;
    call.ResponseTimeoutMs = fRequestTimeoutMs;
    call.DeadlineMs = fRequestDeadlineMs;
    call.Cancel = fCancel;
    call.Headers.append({QByteArrayLiteral("User-Agent"), GetUserAgent().toUtf8()});
    call.OnHead = [&](const THttpResponseHead& aHead) {
        if (aHead.Status != 200)
            return false; // the body of an error page is not needed
        contentType = aHead.Header("Content-Type");
        if (aHead.ContentLength > limit) {
            tooLarge = true;
            return false;
        }
        // Grown chunk by chunk, a notices document of tens of megabytes is copied over and
        // over and held twice at its largest.
        if (aHead.ContentLength > 0)
            body.reserve(aHead.ContentLength);
        return true;
    };
    call.OnData = [&](const QByteArray& aChunk) {
        if (body.size() + aChunk.size() > limit) {
            tooLarge = true;
            return false;
        }
        body += aChunk;
        return true;
    };
    SyncLog_Detailed(QStringLiteral("TDM_UpdateService.GetContentAsString - Fetching data"), aType);
    const THttpOutcome outcome = RunHttpCall(call);
    QString result;
    if (tooLarge) {
        SetUpdateFailed(true);
        SetLastStatus(false, outcome.Head.Status, QStringLiteral("Document too large"));
        SyncLog(Format("Update.GetFile: Error, the answer of %s is larger than %d bytes",
                       {shown, static_cast<qlonglong>(limit)}),
                aType, false);
    } else if (!outcome.Responded || (outcome.Head.Status == 200 && !outcome.Completed)) {
        // The reason is what the user and the support desk need: a certificate nobody trusts,
        // a refused connection, a body that broke off.
        SetUpdateFailed(true);
        SetLastStatus(false, outcome.Head.Status,
                      outcome.ErrorText.isEmpty() ? QStringLiteral("No answer") : outcome.ErrorText);
        SyncLog(
            Format("Update.GetFile: Error retrieving content from %s: %s",
                   {shown, outcome.ErrorText.isEmpty() ? QStringLiteral("no answer") : outcome.ErrorText}),
            aType, false);
    } else if (outcome.Head.Status == 200) {
        result = Decoded(body, contentType);
        SetLastStatus(true, 200, outcome.Head.Reason);
        SyncLog_Detailed(Format("Received file from: URL:%s", {shown}), aType);
    } else {
        SetUpdateFailed(true);
        SetLastStatus(false, outcome.Head.Status, outcome.Head.Reason);
        SyncLog(Format("Update.GetFile: Error accessing %s (%d - %s)",
                       {shown, outcome.Head.Status, outcome.Head.Reason}),
                aType, false);
    }
    SyncLog_Detailed(QStringLiteral("TDM_UpdateService.GetContentAsString - End"), aType);
    return result;
}

QString TDM_UpdateService::GetJSON(const QString& aURL, TUpdateType aType) {
    const QString text = GetContentAsString(aURL, aType).trimmed();
    if (UpdateFailed() || text.isEmpty() || !text.startsWith(QLatin1Char('{')))
        SyncLog(Format("JSON failed: URL:%s JSON:%s", {MaskedURL(aURL), text}), aType, false);
    else
        SyncLog_Detailed(Format("JSON: URL:%s JSON:%s", {MaskedURL(aURL), text}), aType);
    return text;
}

QString TDM_UpdateService::GetJSON(TUpdateType aType) {
    QString url;
    {
        std::lock_guard lock(fLock);
        if (!fEndpoints || !fEndpoints->HasEndpoint(aType))
            return QString();
        url = fEndpoints->FullPath(aType);
    }
    return GetJSON(url, aType);
}

bool TDM_UpdateService::DownloadFile(const QString& aUrl, const QString& aDestFileName, TUpdateType aType,
                                     qint64 aMaxBytes, const TDownloadCheck& aCheck) {
    TDownloadOptions options;
    options.MaxBytes = aMaxBytes;
    options.Check = aCheck;
    return DownloadFile(aUrl, aDestFileName, aType, options);
}

bool TDM_UpdateService::DownloadFile(const QString& aUrl, const QString& aDestFileName, TUpdateType aType,
                                     const TDownloadOptions& aOptions, bool* aTimeUp) {
    if (aTimeUp)
        *aTimeUp = false;
    TPartsDownloadRequest request;
    request.Url = QUrl(aUrl);
    request.Headers.append({QByteArrayLiteral("User-Agent"), GetUserAgent().toUtf8()});
    request.ConnectionTimeoutMs = fRequestTimeoutMs;
    request.ResponseTimeoutMs = fRequestTimeoutMs;
    request.DeadlineMs = fDownloadDeadlineMs;
    const bool callersTime = aOptions.DeadlineMs > 0 && aOptions.DeadlineMs < request.DeadlineMs;
    if (callersTime)
        request.DeadlineMs = static_cast<int>(aOptions.DeadlineMs);
    request.Cancel = fCancel;
    request.MaxBytes = aOptions.MaxBytes;
    request.SpareBytes = cDownloadSpareBytes;
    request.Check = aOptions.Check;
    request.Version = aOptions.Version;
    TPartsDownloadOutcome outcome;
    try {
        outcome = DownloadWithParts(request, aDestFileName);
    } catch (const std::exception& e) {
        SyncLog(Format("download of %s failed: %s", {MaskedURL(aUrl), ExceptionMessage(e)}), aType, false);
        SetUpdateFailed(true);
        return false;
    }
    if (!outcome.Restarted.isEmpty())
        SyncLog(Format("download of %s started over: %s", {MaskedURL(aUrl), outcome.Restarted}), aType,
                false);
    if (outcome.Result == TPartsDownloadResult::pdComplete)
        return true;
    const bool timeUp = callersTime && outcome.DeadlineReached;
    if (aTimeUp)
        *aTimeUp = timeUp;
    SyncLog(Format(outcome.Result == TPartsDownloadResult::pdRefused ? "download of %s refused: %s"
                                                                     : "download of %s failed: %s",
                   {MaskedURL(aUrl), outcome.ErrorText}),
            aType, false);
    // A server that does not answer at all fails every further request of the run the same
    // way; one file that is missing, cut or refused says nothing about the next.
    if (outcome.Result == TPartsDownloadResult::pdUnreachable && !timeUp)
        SetUpdateFailed(true);
    return false;
}

// --- events ---------------------------------------------------------------------------------------

void TDM_UpdateService::DoNotify(std::int32_t aCode, TUpdateType aUpdateType, bool aLastMsg) {
    if (aCode > 100)
        return;
    int newTips = 0;
    int newNews = 0;
    if (Settings && Settings->AppSettings()) {
        std::lock_guard lock(TAppSettings::Monitor());
        newTips = Settings->AppSettings()->fNewTipsCount;
        newNews = Settings->AppSettings()->fNewMessageCount;
    }
    QString message;
    if (OnGetMessage)
        SyncToMain([&] { OnGetMessage(this, aCode, message); });
    if (!message.isEmpty()) {
        switch (aCode) {
        case 13:
            message = Format(message, {newTips});
            break;
        case 23:
            message = Format(message, {newNews});
            break;
        case 43:
            message = Format(message, {DownloadedDatasetsCount()});
            break;
        case 63:
            message = Format(message, {NewTSDCount()});
            break;
        default:
            break;
        }
    }
    if (message.isEmpty()) {
        Log(Format("Update notification suppressed: code=%d; updateType=%d; no user message available",
                   {aCode, static_cast<int>(aUpdateType)}),
            TLogLevel::llWarning);
        return;
    }
    TUpdateNotifyState state = TUpdateNotifyState::unsInProgress;
    if (aLastMsg) {
        static constexpr std::array cFailed = {2, 14, 24, 33, 44, 52, 53, 54, 55, 64};
        state = std::find(cFailed.begin(), cFailed.end(), aCode) != cFailed.end()
                    ? TUpdateNotifyState::unsFailed
                    : TUpdateNotifyState::unsSucceeded;
    }
    {
        std::lock_guard lock(fLock);
        fLastMessage = message;
        fLastUpdateType = aUpdateType;
    }
    QueueNotify(message, aUpdateType, aLastMsg, state);
}

void TDM_UpdateService::QueueNotify(const QString& aMessage, TUpdateType aUpdateType, bool aLastMsg,
                                    TUpdateNotifyState aNotifyState) {
    std::weak_ptr<int> alive = fAlive;
    QueueToMain([this, alive, aMessage, aUpdateType, aLastMsg, aNotifyState] {
        if (alive.expired() || !OnNotify)
            return;
        OnNotify(this, aMessage, aUpdateType, aLastMsg, aNotifyState);
    });
}

void TDM_UpdateService::SyncLog(const QString& aValue, TUpdateType aType, bool aLastMsg) {
    if (!OnLog)
        return;
    const QString text =
        aValue.size() > cMaxLogLength ? aValue.left(cMaxLogLength) + QStringLiteral(" ...") : aValue;
    SyncToMain([&] { OnLog(this, text, aType, aLastMsg); });
}

void TDM_UpdateService::SyncLog_Detailed(const QString& aValue, TUpdateType aType) {
    if (paramLogDetailed.load())
        SyncLog(aValue, aType, false);
}

void TDM_UpdateService::SyncBeginUpdate(TUpdateType aUpdateType, std::int32_t aTag) {
    if (OnBeginUpdate)
        SyncToMain([&] { OnBeginUpdate(this, aUpdateType, aTag); });
}

void TDM_UpdateService::SyncEndUpdate(TUpdateType aUpdateType, std::int32_t aTag) {
    if (OnEndUpdate)
        SyncToMain([&] { OnEndUpdate(this, aUpdateType, aTag); });
}

void TDM_UpdateService::SyncAbortUpdate(TUpdateType aUpdateType, std::int32_t aTag) {
    if (OnAbortUpdate)
        SyncToMain([&] { OnAbortUpdate(this, aUpdateType, aTag); });
}
