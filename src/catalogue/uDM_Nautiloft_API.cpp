/*
 * Fetches the webshop's catalogue, product tags and product details over HTTP, and checks whether
 * a product's picture can be had. A public call fills a TFetchJob, Launch starts a thread for it,
 * and RunFetch makes the request, passes the reply to the matching parser and hands the result to
 * the client's event on the main thread. Client and threads share one TState: StateLock guards its
 * settings and last messages, Lock the building of catalogue and tags and the writes to the
 * details cache. The destructor clears Alive before it joins the threads, and each delivery tests
 * Alive before it touches Owner.
 */
#include "uDM_Nautiloft_API.h"

#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uStringUtils.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

const QString cResourceCatalog = QStringLiteral("QueryProductBorders.asp");
const QString cResourceTags = QStringLiteral("QueryProductTags.asp");
const QString cResourceDetails = QStringLiteral("QueryProductDetails.asp");
const QByteArray cAccept = "application/json, text/plain; q=0.9, text/html;q=0.8,";
const QByteArray cAcceptCharset = "utf-8, *;q=0.8";
constexpr int cRequestTimeoutMs = 30000;
// The whole request, from its start to the reply's last byte: a shop that sends its reply a
// byte at a time never trips the waits above.
constexpr int cRequestDeadlineMs = 60000;
// The largest replies taken: a catalogue of many thousands of shapes, and the small rest.
constexpr qint64 cMaxCatalogReplyBytes = 64LL * 1024 * 1024;
// The cap for tags, details and check replies, 4194304 bytes. RunFetch tests it against the
// announced length and again against the bytes that really arrive.
constexpr qint64 cMaxReplyBytes = 4LL * 1024 * 1024;

// Searched for as plain text, so it matches only when the reply has this spelling and no space
// around the colon.
const char* const cImageKey = "\"productimageurl\":\"";

// Selects the size cap, the parser and the event that receives the result.
enum class TFetch { Catalog, Tags, Details, Check };

// The pointer refers into aObject and is good only as long as that JSON value lives. A key that is
// present with a JSON null gives a non-null pointer, so callers still test the type.
const TJSONValue* Member(const TJSONValue& aObject, const char* aKey) {
    if (!aObject.is_object())
        return nullptr;
    const auto it = aObject.find(aKey);
    return it == aObject.end() ? nullptr : &*it;
}

// Treats a member of another type like a missing one, which lets the parsers report both with the
// same "not found" error.
const TJSONValue* ObjectMember(const TJSONValue& aObject, const char* aKey) {
    const TJSONValue* value = Member(aObject, aKey);
    return value != nullptr && value->is_object() ? value : nullptr;
}

} // namespace

// A readable form of the request, not a URL to send: the key is masked and values are not
// percent-encoded. For the tags in Dutch it ends in "QueryProductTags.asp?[pkHTTPHEADER]
// key=***&[pkQUERY] language=NL".
QString TNautiloftRequest::Description() const {
    QString text = BaseURL + u'/' + Resource;
    QStringList parts{QStringLiteral("[pkHTTPHEADER] key=***")};
    for (const auto& [name, value] : Parameters)
        parts.append(QStringLiteral("[pkQUERY] %1=%2").arg(name, value));
    return text + u'?' + parts.join(u'&');
}

// Everything the request threads share with the client. The threads hold it by a shared
// pointer; the main thread clears Alive when the client goes, after which no thread delivers
// anything more and the client's events are never called again.
class TDM_Nautiloft_API::TState : public std::enable_shared_from_this<TDM_Nautiloft_API::TState> {
public:
    explicit TState(TDM_Nautiloft_API* aOwner) : Owner(aOwner) {}

    TDM_Nautiloft_API* const Owner; // valid while Alive, on the main thread
    // Atomic, so it can be read without a lock, but the destructor still clears it under StateLock
    // because DeliverOnMain waits on it.
    std::atomic<bool> Alive{true};
    // Set by Launch before the thread exists and cleared when RunFetch ends, by whichever return.
    std::atomic<bool> ThreadRunning{false};
    std::mutex Lock; // building model objects and writing the details cache
    TCatalogItemDetailsCache Cache;

    mutable std::mutex StateLock; // the fields below and the delivery hand-over
    // Signalled when a queued delivery has run and when the client goes. Waiters hold StateLock.
    std::condition_variable Delivered;
    QString BaseURL;
    QString APIKey;
    int RequestDeadlineMs = cRequestDeadlineMs;
    int ImageConnectionTimeoutMs = 5000;
    int ImageResponseTimeoutMs = 15000;
    // Holds only the latest message. The details and check fetches empty it at their start; the
    // catalogue and tags fetches leave it as it is.
    QString LastErrorMsg;
    QString LastReply;

    // The flags are shared pointers because both sides need them: the main thread sets Cancel and
    // the HTTP call reads it, while the thread sets Done as its last act and StartFetch reads it.
    struct TWorker {
        std::thread Thread;
        std::shared_ptr<std::atomic<bool>> Cancel;
        std::shared_ptr<std::atomic<bool>> Done;
    };
    std::list<TWorker> Workers; // main thread only

    void Error(std::int32_t aCode, const QString& aMsg);
    void KeepReply(const char* aParser, const QString& aReply);
    // Runs aCall on the main thread and waits for it, unless the client goes first.
    void DeliverOnMain(const std::function<void()>& aCall);
    // Parses the envelope; null when the reply is done with (errors already reported).
    // aParser names the parser in the messages ("TDM_Nautiloft_API.ProcessCatalog"); the codes
    // are those of: not JSON, no status, no errors array, errors listed.
    bool ParseEnvelope(const QString& aReply, const QString& aParser, const std::int32_t (&aCodes)[4],
                       TJSONValue& aRoot, bool& aHasErrors);

    std::unique_ptr<TCatalogItems> ProcessCatalog(const QString& aReply);
    std::unique_ptr<TProductTags> ProcessProductTags(const QString& aReply, const QString& aLanguage);
    std::shared_ptr<TCatalogItemDetails> ProcessProductDetails(const QString& aReply);
    bool ProcessProductDetailsCheck(const QString& aReply, const QString& aProductID);

    // The error callback handed to the model objects while they are built. The catalogue may
    // queue its own errors to the main thread, so the callback may run after the client went.
    TErrorEvent ErrorHandler() {
        // The weak pointer keeps a model object that still holds the handler from prolonging the
        // life of the state. The sender is dropped, since Error names Owner as the sender.
        return [weak = weak_from_this()](TObject*, std::int32_t aCode, const QString& aMsg) {
            if (auto state = weak.lock())
                state->Error(aCode, aMsg);
        };
    }
};

// Stores the message first and raises OnError second, so a handler that asks for LastErrorMsg
// finds this error or a later one. May be called from any thread.
void TDM_Nautiloft_API::TState::Error(std::int32_t aCode, const QString& aMsg) {
    {
        // The lock ends with this block, before OnError can run: a handler calling LastErrorMsg on
        // the same thread would otherwise lock a mutex it already holds.
        std::lock_guard guard(StateLock);
        // Code 0 carries the raw reply text from ParseEnvelope. Only a marker is stored for it,
        // while OnError still receives the whole text.
        LastErrorMsg = aCode == 0 ? QStringLiteral("[JSON string]") : aMsg;
    }
    // Without an application object there is no event loop to deliver through, so the stored
    // message is all that remains of the error.
    if (QCoreApplication::instance() == nullptr)
        return;
    // The captured shared pointer keeps the state in being until a queued call has run. Alive is
    // tested when the call runs, not when it is queued, because the client may go in between.
    auto deliver = [self = shared_from_this(), aCode, aMsg] {
        if (self->Alive && self->Owner->OnError)
            RunLogged("TDM_Nautiloft_API.Error", [&] { self->Owner->OnError(self->Owner, aCode, aMsg); });
    };
    // On the main thread at once: the catalogue queues its own errors there before they come
    // here, and they keep their place before the errors reported after them.
    if (IsMainThread())
        deliver();
    else
        QueueToMain(deliver);
}

// The full text stays available through LastReplyText; the log gets at most a trimmed piece of it.
void TDM_Nautiloft_API::TState::KeepReply(const char* aParser, const QString& aReply) {
    {
        std::lock_guard guard(StateLock);
        LastReply = aReply;
    }
    LogDetailed(QStringLiteral("TDM_Nautiloft_API.%1 - reply: %2")
                    .arg(QString::fromLatin1(aParser), TrimLimit(aReply, 200)));
}

void TDM_Nautiloft_API::TState::DeliverOnMain(const std::function<void()>& aCall) {
    // On the main thread the call is made directly, as waiting there for a queued call would block
    // the very loop that has to run it.
    if (QCoreApplication::instance() == nullptr || IsMainThread()) {
        if (Alive)
            aCall();
        return;
    }
    // Shared rather than a local, because this method may return when the client goes while the
    // queued call is still pending and will write to it later.
    auto done = std::make_shared<bool>(false);
    QueueToMain([self = shared_from_this(), aCall, done] {
        if (self->Alive)
            RunLogged("TDM_Nautiloft_API.DeliverOnMain", aCall);
        {
            // Set under the lock so that the change cannot fall between the waiter's test and its
            // going to sleep, which would lose the notification.
            std::lock_guard guard(self->StateLock);
            *done = true;
        }
        self->Delivered.notify_all();
    });
    std::unique_lock lock(StateLock);
    // The test of Alive prevents a deadlock: the destructor joins this thread from the main
    // thread, which then cannot run the queued call this thread is waiting for.
    Delivered.wait(lock, [&] { return *done || !Alive; });
}

bool TDM_Nautiloft_API::TState::ParseEnvelope(const QString& aReply, const QString& aParser,
                                              const std::int32_t (&aCodes)[4], TJSONValue& aRoot,
                                              bool& aHasErrors) {
    aHasErrors = false;
    // An empty reply ends here without an error of its own, so the caller returns null and nothing
    // is reported.
    if (aReply.isEmpty())
        return false;
    // The parser's name is joined on here and the "%s" stays in place, to be filled with the
    // missing field by Format.
    const QString notFound = aParser + QStringLiteral(" - '%s' not found");
    if (!TryParseJSONValue(aReply, aRoot)) {
        Error(aCodes[0], aParser + QStringLiteral(" - unable to parse JSON response"));
        // Follows the parse error, so LastErrorMsg ends up as the code 0 marker and LastReplyText
        // holds the text that would not parse.
        Error(0, aReply);
        return false;
    }
    const TJSONValue* status = Member(aRoot, "status");
    // The number must be a JSON integer: 200 passes, while "200" in quotes and 200.0 are reported
    // as not found.
    if (status == nullptr || !status->is_number_integer()) {
        Error(aCodes[1], Format(notFound, {QStringLiteral("status")}));
        return false;
    }
    const TJSONValue* errors = Member(aRoot, "errors");
    if (errors == nullptr || !errors->is_array()) {
        Error(aCodes[2], Format(notFound, {QStringLiteral("errors")}));
        return false;
    }
    // Listed errors are reported but do not end the parse. The caller decides through aHasErrors:
    // catalogue and tags go on with what the reply holds, details give up.
    if (!errors->empty()) {
        QString joined;
        // An entry may be any JSON value, so it is written out as JSON text. With status 1 and the
        // errors "a" and "b" the message ends in: Result: 1, "a" and "b", each in its quotes and
        // followed by a line end.
        for (const TJSONValue& e : *errors)
            joined += QString::fromStdString(e.dump()) + QStringLiteral("\r\n");
        Error(aCodes[3], Format(aParser + QStringLiteral(" - Result: %d, %s"),
                                {static_cast<int>(status->get<std::int64_t>()), joined}));
        aHasErrors = true;
    }
    return true;
}

// Returns null on failure, and the caller still delivers that null. An envelope that lists errors
// is accepted as long as a usable geojson object comes with it.
std::unique_ptr<TCatalogItems> TDM_Nautiloft_API::TState::ProcessCatalog(const QString& aReply) {
    KeepReply("ProcessCatalog", aReply);
    const QString notFound = QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - '%s' not found");
    TJSONValue root;
    bool hasErrors = false;
    if (!ParseEnvelope(aReply, QStringLiteral("TDM_Nautiloft_API.ProcessCatalog"), {107, 108, 109, 110}, root,
                       hasErrors))
        return nullptr;
    // Taken only after the text has been parsed, and held while the catalogue is built. It is
    // released on each return below, including those that report an error.
    std::lock_guard guard(Lock);
    const TJSONValue* geojson = ObjectMember(root, "geojson");
    if (geojson == nullptr) {
        Error(111, Format(notFound, {QStringLiteral("geojson")}));
        return nullptr;
    }
    const TJSONValue* type = Member(*geojson, "type");
    if (type == nullptr || !type->is_string()) {
        Error(112, Format(notFound, {QStringLiteral("geojson.type")}));
        return nullptr;
    }
    if (type->get<std::string>() != "FeatureCollection") {
        Error(113, Format(notFound, {QStringLiteral("FeatureCollection")}));
        return nullptr;
    }
    auto catalog = std::make_unique<TCatalogItems>();
    catalog->SetOnError(ErrorHandler());
    bool ok = false;
    // FromJSON can fail in two ways, by returning false or by raising. Both leave ok false and end
    // in error 114; an exception is logged as well.
    try {
        ok = catalog->FromJSON(*geojson);
    } catch (const std::exception&) {
        LogCurrentException("TDM_Nautiloft_API.ProcessCatalog");
    }
    if (!ok) {
        Error(114, QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - Error processing fCatalogItems"));
        return nullptr;
    }
    // The handler serves the building only; the receiver gets the catalogue without it.
    catalog->SetOnError({});
    return catalog;
}

std::unique_ptr<TProductTags> TDM_Nautiloft_API::TState::ProcessProductTags(const QString& aReply,
                                                                            const QString& aLanguage) {
    KeepReply("ProcessProductTags", aReply);
    const QString notFound = QStringLiteral("TDM_Nautiloft_API.ProcessProductTags - '%s' not found");
    TJSONValue root;
    bool hasErrors = false;
    if (!ParseEnvelope(aReply, QStringLiteral("TDM_Nautiloft_API.ProcessProductTags"), {118, 119, 120, 121},
                       root, hasErrors))
        return nullptr;
    std::lock_guard guard(Lock);
    const TJSONValue* rootjson = ObjectMember(root, "rootjson");
    if (rootjson == nullptr) {
        Error(122, Format(notFound, {QStringLiteral("rootjson")}));
        return nullptr;
    }
    auto tags = std::make_unique<TProductTags>();
    tags->SetOnError(ErrorHandler());
    // No result is tested here: only an exception counts as failure, and the half-filled tags are
    // then dropped with the unique pointer.
    try {
        tags->FromJSON(*rootjson, aLanguage);
    } catch (const std::exception&) {
        LogCurrentException("TDM_Nautiloft_API.ProcessProductTags");
        Error(123,
              QStringLiteral("TDM_Nautiloft_API.ProcessProductTags - Error processing fFilterCategories"));
        return nullptr;
    }
    tags->SetOnError({});
    return tags;
}

// Walks productjson, product and properties one step at a time, with an error code for each
// missing step. Unlike the catalogue and tags, a reply with listed errors gives no details at all.
std::shared_ptr<TCatalogItemDetails> TDM_Nautiloft_API::TState::ProcessProductDetails(const QString& aReply) {
    KeepReply("ProcessProductDetails", aReply);
    const QString notFound = QStringLiteral("TDM_Nautiloft_API.ProcessProductDetails - '%s' not found");
    TJSONValue root;
    bool hasErrors = false;
    if (!ParseEnvelope(aReply, QStringLiteral("TDM_Nautiloft_API.ProcessProductDetails"),
                       {126, 127, 128, 129}, root, hasErrors) ||
        hasErrors)
        return nullptr;
    const TJSONValue* productjson = ObjectMember(root, "productjson");
    if (productjson == nullptr) {
        Error(130, Format(notFound, {QStringLiteral("productjson")}));
        return nullptr;
    }
    const TJSONValue* product = ObjectMember(*productjson, "product");
    if (product == nullptr) {
        Error(131, Format(notFound, {QStringLiteral("product")}));
        return nullptr;
    }
    const TJSONValue* properties = ObjectMember(*product, "properties");
    if (properties == nullptr) {
        Error(132, Format(notFound, {QStringLiteral("properties")}));
        return nullptr;
    }
    auto details = std::make_shared<TCatalogItemDetails>();
    {
        // Copied under the lock because SetImageTimeouts may change them meanwhile. The lock is
        // released before FromJSON, which may spend a long time on the picture.
        std::lock_guard state(StateLock);
        details->ImageConnectionTimeoutMs = ImageConnectionTimeoutMs;
        details->ImageResponseTimeoutMs = ImageResponseTimeoutMs;
    }
    details->SetOnError(ErrorHandler());
    try {
        details->FromJSON(*properties);
    } catch (const std::exception&) {
        LogCurrentException("TDM_Nautiloft_API.ProcessProductDetails");
        Error(133, QStringLiteral(
                       "TDM_Nautiloft_API.ProcessProductDetails - Error processing CatalogItemDetails"));
        return nullptr;
    }
    details->SetOnError({});
    // The details are this thread's own while they are read (their picture download can take
    // its full time-out, which must hold up neither the catalogue nor other details); only the
    // write into the shared cache is serialised. Details whose picture could not be had are
    // shown with the placeholder but not cached: the next opening tries the picture again.
    if (details->ImageIsPlaceholder())
        return details;
    // Keeps two request threads from writing the cache at once, and ClearCache from deleting files
    // during a write.
    std::lock_guard guard(Lock);
    Cache.SaveToCache(details.get());
    return details;
}

// Looks for the picture's address without parsing the envelope, then requests the picture itself.
// Only status 200 gives true; each other outcome is reported through fail with its own code.
bool TDM_Nautiloft_API::TState::ProcessProductDetailsCheck(const QString& aReply, const QString& aProductID) {
    KeepReply("ProcessProductDetailsCheck", aReply);
    // The picture's address is taken from the reply text as it stands.
    QString url;
    const qsizetype at = aReply.indexOf(QLatin1String(cImageKey));
    if (at >= 0) {
        const qsizetype start = at + static_cast<qsizetype>(qstrlen(cImageKey));
        const qsizetype end = aReply.indexOf(u'"', start);
        // A length of -1 takes the rest of the text when the closing quote is missing; the URL
        // test below then judges whatever came out.
        url = aReply.mid(start, end < 0 ? -1 : end - start);
    }
    // Builds one message from field, product id, text and address, so a missing picture for
    // product 12 starts with "404; 12; image not found; ". It returns false so that a check can
    // report and leave in one statement.
    auto fail = [&](std::int32_t aCode, const QString& aField, const QString& aMessage) {
        Error(aCode, Format(QStringLiteral("%s; %s; %s; %s"), {aField, aProductID, aMessage, url}));
        return false;
    };
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    // No key in the reply leaves url empty, so a product without a picture address ends here too,
    // with code 125 and no request made.
    if (url.isEmpty() || !parsed.isValid() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return fail(125, QStringLiteral("0"), QStringLiteral("invalid URL"));
    THttpCall call;
    call.Url = parsed;
    {
        std::lock_guard state(StateLock);
        call.ConnectionTimeoutMs = ImageConnectionTimeoutMs;
        call.ResponseTimeoutMs = ImageResponseTimeoutMs;
    }
    // Only the status counts: the body is never read.
    call.OnHead = [](const THttpResponseHead&) { return false; };
    const THttpOutcome outcome = RunHttpCall(call);
    // Only Responded is tested, because OnHead stops the call on purpose and the body is not
    // expected to be complete.
    if (!outcome.Responded)
        return fail(115, QStringLiteral("-"), QStringLiteral("HttpClient.Get() error"));
    const int status = outcome.Head.Status;
    // OperationOK searches the last message for this same text, so the wording must be changed in
    // both places or in neither.
    if (status == 404)
        return fail(116, QStringLiteral("404"), QStringLiteral("image not found"));
    // Other success codes count as failures as well: a 204, for example, is reported with code
    // 124.
    if (status != 200)
        return fail(124, QString::number(status), QStringLiteral("unknown error"));
    return true;
}

// ---- TDM_Nautiloft_API ----

TDM_Nautiloft_API::TDM_Nautiloft_API() : fState(std::make_shared<TState>(this)) {}

// The order matters: first end the waits for the main thread, then cancel the requests, then join.
// Calls still queued afterwards hold the state themselves and do nothing, as Alive is false.
TDM_Nautiloft_API::~TDM_Nautiloft_API() {
    {
        // Without the lock a thread could test Alive, find it true and go to sleep just after the
        // notification, and the join below would not return.
        std::lock_guard guard(fState->StateLock);
        fState->Alive = false;
    }
    fState->Delivered.notify_all();
    // Every thread is told to stop before the first join, so they wind down side by side and their
    // waits do not add up.
    for (auto& worker : fState->Workers)
        worker.Cancel->store(true);
    for (auto& worker : fState->Workers)
        if (worker.Thread.joinable())
            worker.Thread.join();
}

QString TDM_Nautiloft_API::BaseURL() const {
    std::lock_guard guard(fState->StateLock);
    return fState->BaseURL;
}

void TDM_Nautiloft_API::SetBaseURL(const QString& aValue) {
    std::lock_guard guard(fState->StateLock);
    fState->BaseURL = aValue;
}

QString TDM_Nautiloft_API::APIKey() const {
    std::lock_guard guard(fState->StateLock);
    return fState->APIKey;
}

void TDM_Nautiloft_API::SetAPIKey(const QString& aValue) {
    std::lock_guard guard(fState->StateLock);
    fState->APIKey = aValue;
}

void TDM_Nautiloft_API::SetRequestDeadlineMs(int aValue) {
    std::lock_guard guard(fState->StateLock);
    // Zero or a negative value restores the default of 60000 ms. Launch copies the deadline into
    // each job, so a request already running keeps its old one.
    fState->RequestDeadlineMs = aValue > 0 ? aValue : cRequestDeadlineMs;
}

// Read when a details or check reply is processed, so a change also reaches a fetch whose picture
// request has not started yet.
void TDM_Nautiloft_API::SetImageTimeouts(int aConnectionMs, int aResponseMs) {
    std::lock_guard guard(fState->StateLock);
    fState->ImageConnectionTimeoutMs = aConnectionMs;
    fState->ImageResponseTimeoutMs = aResponseMs;
}

bool TDM_Nautiloft_API::ThreadRunning() const {
    return fState->ThreadRunning;
}

QString TDM_Nautiloft_API::LastErrorMsg() const {
    std::lock_guard guard(fState->StateLock);
    return fState->LastErrorMsg;
}

QString TDM_Nautiloft_API::LastReplyText() const {
    std::lock_guard guard(fState->StateLock);
    return fState->LastReply;
}

// A picture that is not found does not count against the operation; any other stored message does.
bool TDM_Nautiloft_API::OperationOK() const {
    // One copy is taken so that both tests look at the same text, even if a request thread reports
    // an error in between.
    const QString msg = LastErrorMsg();
    return msg.isEmpty() || msg.contains(QLatin1String("image not found"));
}

TCatalogItemDetailsCache& TDM_Nautiloft_API::Cache() {
    return fState->Cache;
}

void TDM_Nautiloft_API::Error(std::int32_t aCode, const QString& aMsg) {
    fState->Error(aCode, aMsg);
}

void TDM_Nautiloft_API::DoOnError(TObject*, std::int32_t aCode, const QString& aMsg) {
    Error(aCode, aMsg);
}

// Parses a reply text the caller already has, on the caller's own thread and without a request or
// an event for the result. The two methods after it work the same way for their replies.
std::unique_ptr<TCatalogItems> TDM_Nautiloft_API::ProcessCatalog(const QString& aReply) {
    return fState->ProcessCatalog(aReply);
}

std::unique_ptr<TProductTags> TDM_Nautiloft_API::ProcessProductTags(const QString& aReply,
                                                                    const QString& aLanguage) {
    return fState->ProcessProductTags(aReply, aLanguage);
}

std::shared_ptr<TCatalogItemDetails> TDM_Nautiloft_API::ProcessProductDetails(const QString& aReply) {
    return fState->ProcessProductDetails(aReply);
}

// Blocks its caller while the picture is requested, for as long as the image time-outs allow.
bool TDM_Nautiloft_API::ProcessProductDetailsCheck(const QString& aReply, const QString& aProductID) {
    return fState->ProcessProductDetailsCheck(aReply, aProductID);
}

namespace {

// One fetch: the request, its reply and what is made of it, on the request's own thread.
struct TFetchJob {
    TFetch Kind = TFetch::Catalog;
    TNautiloftRequest Request;
    QString APIKey;
    QString Language;  // tags
    QString ProductID; // details and check
    // Used by catalogue and tags fetches, while ItemCallback serves details. A check has no
    // callback and answers by its event alone.
    TDM_Nautiloft_API::TCallbackProc Callback;
    TDM_Nautiloft_API::TCallbackProcItem ItemCallback;
    // The same flag as in the job's TWorker, through which the destructor stops the HTTP call.
    std::shared_ptr<std::atomic<bool>> Cancel;
    // Launch replaces this with the client's current deadline.
    int DeadlineMs = cRequestDeadlineMs;
};

QUrl RequestUrl(const TNautiloftRequest& aRequest) {
    QUrl url(aRequest.BaseURL + u'/' + aRequest.Resource);
    QUrlQuery query;
    // Encoded before it enters the query, as QUrlQuery leaves some characters alone: "A+B" goes
    // out as "A%2BB", where a bare plus sign could be read as a space.
    for (const auto& [name, value] : aRequest.Parameters)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    // Without parameters, as for a catalogue without a limit, the URL gets no trailing question
    // mark.
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

} // namespace

static void RunFetch(const std::shared_ptr<TDM_Nautiloft_API::TState>& aState, TFetchJob aJob);

namespace {

// Main thread only, since it changes the worker list without a lock. If the thread cannot be
// created, the exception passes to Launch and nothing is added to the list.
void StartFetch(const std::shared_ptr<TDM_Nautiloft_API::TState>& aState,
                std::list<TDM_Nautiloft_API::TState::TWorker>& aWorkers, TFetchJob aJob) {
    // Threads that have finished are joined here, so the list stays short.
    for (auto it = aWorkers.begin(); it != aWorkers.end();) {
        // Done is the thread's last act, so the join below waits for no more than the thread's
        // exit.
        if (it->Done->load()) {
            if (it->Thread.joinable())
                it->Thread.join();
            it = aWorkers.erase(it);
        } else {
            ++it;
        }
    }
    TDM_Nautiloft_API::TState::TWorker worker;
    worker.Cancel = std::make_shared<std::atomic<bool>>(false);
    worker.Done = std::make_shared<std::atomic<bool>>(false);
    // Has to come before the job is moved into the thread, or the HTTP call would have no flag to
    // watch.
    aJob.Cancel = worker.Cancel;
    auto done = worker.Done;
    // The lambda holds its own shared pointer to the state. It is mutable because the job is moved
    // out of it into RunFetch.
    worker.Thread = std::thread([aState, job = std::move(aJob), done]() mutable {
        RunLogged("TDM_Nautiloft_API.RunFetch", [&] { RunFetch(aState, std::move(job)); });
        done->store(true);
    });
    aWorkers.push_back(std::move(worker));
}

} // namespace

// Runs one fetch from request to delivery on its own thread. Events are raised on the main thread,
// while the job's callbacks run here on the request thread, after the event.
static void RunFetch(const std::shared_ptr<TDM_Nautiloft_API::TState>& aState, TFetchJob aJob) {
    TDM_Nautiloft_API::TState& state = *aState;
    // A destructor does this so that each early return clears the flag. Declared before
    // answerDetails, it is destroyed after it, so ThreadRunning drops only once the closing answer
    // has been given.
    struct TClearRunning {
        std::atomic<bool>& Flag;
        ~TClearRunning() { Flag = false; }
    } clearRunning{state.ThreadRunning};

    // A details fetch always answers: one that ends without details (no reply, a broken or
    // refused one) delivers none, so that whoever waits for the product's details stops.
    struct TAnswerDetails {
        // References are enough, as both refer to parameters of RunFetch, which outlive this
        // local.
        const std::shared_ptr<TDM_Nautiloft_API::TState>& State;
        TFetchJob& Job;
        bool Answered = false;
        ~TAnswerDetails() {
            if (Job.Kind != TFetch::Details || Answered || !State->Alive)
                return;
            TDM_Nautiloft_API::TState* self = State.get();
            State->DeliverOnMain([self] {
                if (self->Owner->OnAfterGetArticleDetails)
                    self->Owner->OnAfterGetArticleDetails(self->Owner, nullptr);
            });
            // Alive is tested again because the client may have gone during the delivery above.
            if (Job.ItemCallback && State->Alive)
                Job.ItemCallback(nullptr);
        }
    } answerDetails{aState, aJob};

    THttpCall call;
    call.Url = RequestUrl(aJob.Request);
    call.Headers = {{"Accept", cAccept}, {"Accept-Charset", cAcceptCharset}};
    // The key identifies the program to the shop: it never travels in the clear.
    if (call.Url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        call.Headers.append({"key", aJob.APIKey.toUtf8()});
    else
        LogWarning(QStringLiteral("TDM_Nautiloft_API.RunFetch - not https, request sent without its key"));
    call.ConnectionTimeoutMs = cRequestTimeoutMs;
    call.ResponseTimeoutMs = cRequestTimeoutMs;
    call.DeadlineMs = aJob.DeadlineMs;
    call.Cancel = aJob.Cancel;
    const qint64 cap = aJob.Kind == TFetch::Catalog ? cMaxCatalogReplyBytes : cMaxReplyBytes;
    QByteArray body;
    bool tooLarge = false;
    call.OnHead = [&](const THttpResponseHead& aHead) {
        // Refuses a reply by its announced length before the body is read. One that announces no
        // length is held to the cap by OnData.
        tooLarge = aHead.ContentLength > cap;
        return !tooLarge;
    };
    call.OnData = [&](const QByteArray& aData) {
        // Tested before the data is added, so body never exceeds the cap: with 4194000 bytes held
        // and a cap of 4194304, a block of 500 is refused.
        if (body.size() + aData.size() > cap) {
            tooLarge = true;
            return false;
        }
        body += aData;
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    // With the client gone there is nobody to report to, so neither the errors nor the parsing
    // below are worth doing.
    if (!state.Alive)
        return;
    // The fetch's end is reported, whatever ended it; the user hears of the failed update from
    // the facade.
    const auto failed = [&](const QString& aWhy) {
        state.Error(TDM_Nautiloft_API::cNoUsableReplyError, aWhy);
    };
    // Tested before the outcome, so that a reply stopped by the cap is reported as too large and
    // not as broken off.
    if (tooLarge) {
        failed(QStringLiteral("TDM_Nautiloft_API.RunFetch - reply of %1 larger than %2 bytes, dropped")
                   .arg(aJob.Request.Resource)
                   .arg(cap));
        return;
    }
    if (!outcome.Responded) {
        failed(QStringLiteral("TDM_Nautiloft_API.RunFetch - no reply for %1: %2")
                   .arg(aJob.Request.Resource, outcome.ErrorText));
        return;
    }
    const int status = outcome.Head.Status;
    // A 404 reports 101 and 102 and goes on to the parser, since its body may list the shop's own
    // errors; a 503 reports the same two and ends here.
    if (status >= 400) {
        state.Error(101, QStringLiteral("TDM_Nautiloft_API.RESTRequestHTTPProtocolError"));
        state.Error(102, QStringLiteral("TDM_Nautiloft_API.RESTClientHTTPProtocolError"));
        if (status >= 500)
            return;
    }
    // Limited to statuses below 400, so an incomplete 4xx body still reaches the parser.
    if (!outcome.Completed && status < 400) {
        failed(QStringLiteral("TDM_Nautiloft_API.RunFetch - reply for %1 broke off: %2")
                   .arg(aJob.Request.Resource, outcome.ErrorText));
        return;
    }
    // A redirect that was not followed (one too many, or to plain http) leaves its own body,
    // which the parser then finds empty or no JSON.
    if (status >= 300 && status < 400)
        LogWarning(QStringLiteral("TDM_Nautiloft_API.RunFetch - %1 answered %2 and was not followed")
                       .arg(aJob.Request.Resource)
                       .arg(status));

    // The completion step.
    {
        auto self = aState.get();
        // Copied, because the queued call is not waited for and may run after this thread's job is
        // gone.
        const TNautiloftRequest request = aJob.Request;
        QueueToMain([self, request, keep = aState] {
            if (self->Alive && self->Owner->OnAfterRequest)
                RunLogged("TDM_Nautiloft_API.RequestAfterExecute",
                          [&] { self->Owner->OnAfterRequest(self->Owner, request); });
        });
    }
    const QString reply = QString::fromUtf8(body);
    TDM_Nautiloft_API::TState* self = aState.get();
    switch (aJob.Kind) {
    case TFetch::Catalog: {
        // The unique pointer sits inside a shared one because std::function needs a copyable
        // callable, and a lambda that held the unique pointer itself could not be copied.
        auto catalog = std::make_shared<std::unique_ptr<TCatalogItems>>(state.ProcessCatalog(reply));
        state.DeliverOnMain([self, catalog] {
            if (self->Owner->OnAfterGetArticles)
                self->Owner->OnAfterGetArticles(self->Owner, std::move(*catalog));
        });
        // Gives up this thread's hold on the catalogue before the callback runs.
        catalog.reset();
        if (aJob.Callback && state.Alive)
            aJob.Callback();
        break;
    }
    case TFetch::Tags: {
        auto tags =
            std::make_shared<std::unique_ptr<TProductTags>>(state.ProcessProductTags(reply, aJob.Language));
        state.DeliverOnMain([self, tags] {
            if (self->Owner->OnAfterGetProductTags)
                self->Owner->OnAfterGetProductTags(self->Owner, std::move(*tags));
        });
        tags.reset();
        if (aJob.Callback && state.Alive)
            aJob.Callback();
        break;
    }
    case TFetch::Details: {
        std::shared_ptr<TCatalogItemDetails> details = state.ProcessProductDetails(reply);
        // Set once parsing has returned, even with null, since the delivery below is then the
        // answer. An exception in the parser leaves it false, and answerDetails delivers null
        // instead.
        answerDetails.Answered = true;
        state.DeliverOnMain([self, details] {
            if (self->Owner->OnAfterGetArticleDetails)
                self->Owner->OnAfterGetArticleDetails(self->Owner, details);
        });
        if (aJob.ItemCallback && state.Alive)
            aJob.ItemCallback(details);
        break;
    }
    case TFetch::Check: {
        const bool ok = state.ProcessProductDetailsCheck(reply, aJob.ProductID);
        state.DeliverOnMain([self, ok] {
            if (self->Owner->OnAfterCheckArticleDetails)
                self->Owner->OnAfterCheckArticleDetails(self->Owner, ok);
        });
        break;
    }
    }
}

namespace {

TNautiloftRequest MakeRequest(const QString& aBaseURL, const QString& aResource) {
    TNautiloftRequest request;
    request.BaseURL = aBaseURL;
    request.Resource = aResource;
    return request;
}

} // namespace

namespace {

// Starts a fetch on a request thread of its own; one that cannot start is reported with its
// caller's error code and text.
void Launch(TDM_Nautiloft_API& aOwner, const std::shared_ptr<TDM_Nautiloft_API::TState>& aState,
            TFetchJob aJob, const char* aCaller, std::int32_t aErrorCode, const QString& aErrorText) {
    // Set before the thread starts: set afterwards, it could overwrite the clearing done by a
    // fetch that ended quickly and stay true.
    aState->ThreadRunning = true;
    {
        std::lock_guard guard(aState->StateLock);
        aJob.DeadlineMs = aState->RequestDeadlineMs;
    }
    // Raised on the calling thread while the job is still whole, as the job is moved away below.
    if (aOwner.OnBeforeRequest)
        aOwner.OnBeforeRequest(&aOwner, aJob.Request);
    try {
        StartFetch(aState, aState->Workers, std::move(aJob));
    } catch (const std::exception&) {
        LogCurrentException(aCaller);
        // No RunFetch will run to clear the flag, so it is cleared here.
        aState->ThreadRunning = false;
        aOwner.Error(aErrorCode, aErrorText);
    }
}

} // namespace

void TDM_Nautiloft_API::GetArticlesT(int aLimit, TCallbackProc aCallback) {
    TFetchJob job;
    job.Kind = TFetch::Catalog;
    job.Request = MakeRequest(BaseURL(), cResourceCatalog);
    // Zero means no limit and is sent as no parameter at all.
    if (aLimit != 0)
        job.Request.Parameters.append({QStringLiteral("limit"), QString::number(aLimit)});
    job.APIKey = APIKey();
    job.Callback = std::move(aCallback);
    Launch(*this, fState, std::move(job), "TDM_Nautiloft_API.GetArticlesT", 106,
           QStringLiteral("TDM_Nautiloft_API.GetArticlesT - Error while retrieving catalog"));
}

void TDM_Nautiloft_API::GetProductTagsT(const QString& aLanguage, TCallbackProc aCallback) {
    TFetchJob job;
    job.Kind = TFetch::Tags;
    // The same value goes into the request and to the tag parser, so the default applies to both.
    job.Language = aLanguage.isEmpty() ? QStringLiteral("NL") : aLanguage;
    job.Request = MakeRequest(BaseURL(), cResourceTags);
    job.Request.Parameters.append({QStringLiteral("language"), job.Language});
    job.APIKey = APIKey();
    job.Callback = std::move(aCallback);
    Launch(*this, fState, std::move(job), "TDM_Nautiloft_API.GetProductTagsT", 105,
           QStringLiteral("TDM_Nautiloft_API.GetProductTagsT - Error while retrieving product tags"));
}

// Null stands for absent, invalid or unreadable alike, and GetArticleDetailsT then asks the shop.
// The check for age happens in InCache, which deletes an entry that is too old.
std::unique_ptr<TCatalogItemDetails>
TDM_Nautiloft_API::GetArticleDetailsFromCache(const QString& aProductID) {
    if (!fState->Cache.InCache(aProductID))
        return nullptr;
    auto details = std::make_unique<TCatalogItemDetails>();
    bool failed = false;
    // LoadFromFile returns no result, so its errors are caught here; they are logged and not
    // passed to OnError.
    details->SetOnError([&failed](TObject*, std::int32_t, const QString& aMsg) {
        failed = true;
        LogWarning(QStringLiteral("TDM_Nautiloft_API.GetArticleDetailsFromCache - %1").arg(aMsg));
    });
    // No lock: cache files are replaced whole (a new file renamed over the old one), so a
    // reader sees either entry, and the main thread never waits for a request thread here.
    const QString name = fState->Cache.GetCacheFilename(aProductID);
    if (!details->IsValidFile(name))
        return nullptr;
    details->LoadFromFile(name);
    // The handler refers to the local variable failed, so it must be removed before the details
    // leave this method.
    details->SetOnError({});
    // Details that were read only in part are dropped, not shown.
    if (failed)
        return nullptr;
    return details;
}

void TDM_Nautiloft_API::GetArticleDetailsT(const QString& aProductID, TCallbackProcItem aCallback) {
    {
        // Emptied so that OperationOK speaks of this product and not of an earlier request.
        std::lock_guard guard(fState->StateLock);
        fState->LastErrorMsg.clear();
    }
    // A cached product is answered on the spot: the event runs before this method returns, with no
    // thread, no OnBeforeRequest and no call of aCallback.
    if (std::shared_ptr<TCatalogItemDetails> cached = GetArticleDetailsFromCache(aProductID)) {
        if (OnAfterGetArticleDetails)
            OnAfterGetArticleDetails(this, cached);
        return;
    }
    TFetchJob job;
    job.Kind = TFetch::Details;
    job.ProductID = aProductID;
    job.Request = MakeRequest(BaseURL(), cResourceDetails);
    job.Request.Parameters.append({QStringLiteral("productid"), aProductID});
    job.APIKey = APIKey();
    job.ItemCallback = std::move(aCallback);
    Launch(*this, fState, std::move(job), "TDM_Nautiloft_API.GetArticleDetailsT", 103,
           QStringLiteral("TDM_Nautiloft_API.GetArticleDetailsT - Error while retrieving catalog"));
}

// Does not look in the cache, so the shop is asked each time. The answer comes through
// OnAfterCheckArticleDetails.
void TDM_Nautiloft_API::CheckArticleDetailsT(const QString& aProductID) {
    {
        std::lock_guard guard(fState->StateLock);
        fState->LastErrorMsg.clear();
    }
    TFetchJob job;
    job.Kind = TFetch::Check;
    job.ProductID = aProductID;
    job.Request = MakeRequest(BaseURL(), cResourceDetails);
    job.Request.Parameters.append({QStringLiteral("productid"), aProductID});
    job.APIKey = APIKey();
    Launch(*this, fState, std::move(job), "TDM_Nautiloft_API.CheckArticleDetailsT", 104,
           QStringLiteral("TDM_Nautiloft_API.CheckArticleDetailsT - Error while retrieving catalogitem"));
}

void TDM_Nautiloft_API::ClearCache() {
    // Waits for a cache write in progress, and also for a catalogue or tags being built, since
    // they share this lock.
    std::lock_guard guard(fState->Lock);
    fState->Cache.Clear();
}
