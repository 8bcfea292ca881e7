/*
 * Drives the webshop client end to end against the loopback shop: the catalogue, the tags, the
 * article details with their cache, and the picture check. A test starts a shop, sets its reply,
 * creates a client that records its events, starts a fetch and waits until the expected events are
 * in. Fetches normally finish on a worker thread and report on the main thread, so counters are
 * awaited before results are read. The expected codes and messages are exact, which ties these
 * tests to the order in which the client examines a reply.
 */
#include "uDM_Nautiloft_API.h"

#include "TestSupport.h"

#include <httplib.h>

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WebshopServer.h"

using namespace webshoptest;

namespace {

// One client against the shop, recording what reaches its events.
struct TClient {
    TDM_Nautiloft_API Api;
    std::vector<std::pair<int, QString>> Errors;
    std::vector<QString> Before, After;
    std::unique_ptr<TCatalogItems> Catalog;
    std::unique_ptr<TProductTags> Tags;
    std::shared_ptr<TCatalogItemDetails> Details;
    int CatalogEvents = 0, TagEvents = 0, DetailEvents = 0, CheckEvents = 0;
    bool CheckResult = false;
    // Once false it stays false, so a single check at the end covers the events before it.
    // OnBeforeRequest is left out, since it runs on the thread that starts the fetch.
    bool EventsOnMain = true;

    explicit TClient(const TWebshop& aShop) {
        // The client starts with the key the shop asks for; a test for a refused key sets another
        // one afterwards.
        Api.SetBaseURL(aShop.Endpoint());
        Api.SetAPIKey(QString::fromStdString(cKey));
        Api.SetImageTimeouts(2000, 2000);
        Api.OnError = [this](TObject*, std::int32_t aCode, const QString& aMsg) {
            EventsOnMain = EventsOnMain && IsMain();
            Errors.emplace_back(aCode, aMsg);
        };
        Api.OnBeforeRequest = [this](TObject*, const TNautiloftRequest& aRequest) {
            Before.push_back(aRequest.Description());
        };
        Api.OnAfterRequest = [this](TObject*, const TNautiloftRequest& aRequest) {
            EventsOnMain = EventsOnMain && IsMain();
            After.push_back(aRequest.Resource);
        };
        Api.OnAfterGetArticles = [this](TObject*, std::unique_ptr<TCatalogItems> aCatalog) {
            EventsOnMain = EventsOnMain && IsMain();
            Catalog = std::move(aCatalog);
            ++CatalogEvents;
        };
        Api.OnAfterGetProductTags = [this](TObject*, std::unique_ptr<TProductTags> aTags) {
            EventsOnMain = EventsOnMain && IsMain();
            Tags = std::move(aTags);
            ++TagEvents;
        };
        Api.OnAfterGetArticleDetails = [this](TObject*, std::shared_ptr<TCatalogItemDetails> aDetails) {
            EventsOnMain = EventsOnMain && IsMain();
            Details = std::move(aDetails);
            ++DetailEvents;
        };
        Api.OnAfterCheckArticleDetails = [this](TObject*, bool aOk) {
            EventsOnMain = EventsOnMain && IsMain();
            CheckResult = aOk;
            ++CheckEvents;
        };
    }
    // Compares with the thread that the application object belongs to, so a QCoreApplication must
    // exist before an event comes in.
    static bool IsMain() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& e : Errors)
            codes.push_back(e.first);
        return codes;
    }
};

} // namespace

class WebshopAPI : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body. The call also adds the fixture
    // authority to the TLS defaults before a client connects.
    void SetUp() override { ASSERT_TRUE(Pki().Ok) << "the test certificates are missing"; }
};

TEST_F(WebshopAPI, CatalogueFetchSendsItsLimitAndKeyAndDelivers) {
    TWebshop shop;
    shop.Reply("QueryProductBorders.asp", 200, Envelope(0, "[]", cGeojson));
    TClient client(shop);
    // A limit of 0 means no limit, and the parameter is then left out of the query instead of
    // being sent as 0. The request counts below check both forms.
    for (int limit : {0, 7}) {
        SCOPED_TRACE(limit);
        std::atomic<bool> called{false};
        // The client is used for both rounds, so the counter goes back to zero for the wait to
        // mean this round's event.
        client.CatalogEvents = 0;
        client.Api.GetArticlesT(limit, [&] { called = true; });
        // The callback and the event are separate signals, and both must have come before the
        // catalogue is read.
        ASSERT_TRUE(WaitFor([&] { return called.load() && client.CatalogEvents == 1; }));
        ASSERT_TRUE(client.Catalog);
        EXPECT_EQ(client.Catalog->Count(), 1u);
        EXPECT_EQ(client.Catalog->Name(), QStringLiteral("Winkel"));
    }
    const auto requests = shop.Requests();
    // Fatal, because the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Path, "/_api/v2/QueryProductBorders.asp");
    EXPECT_EQ(requests[0].Params.count("limit"), 0u);
    EXPECT_EQ(requests[1].Params.at("limit"), "7");
    EXPECT_EQ(requests[1].Key, cKey);
    EXPECT_EQ(requests[1].Accept, "application/json, text/plain; q=0.9, text/html;q=0.8,");
    // The request events: before on the caller's thread, after on the main thread; the key
    // never shows in a description.
    ASSERT_EQ(client.Before.size(), 2u);
    EXPECT_EQ(client.Before[1],
              shop.Endpoint() +
                  QStringLiteral("/QueryProductBorders.asp?[pkHTTPHEADER] key=***&[pkQUERY] limit=7"));
    for (const QString& text : client.Before)
        EXPECT_FALSE(text.contains(QString::fromStdString(cKey)));
    // These events are delivered separately from the callback and the catalogue event, so they get
    // their own wait.
    ASSERT_TRUE(WaitFor([&] { return client.After.size() == 2; }));
    EXPECT_TRUE(client.Errors.empty());
    EXPECT_TRUE(client.EventsOnMain);
    EXPECT_TRUE(WaitFor([&] { return !client.Api.ThreadRunning(); }));
}

// An empty language is not sent as such: the query carries "NL".
TEST_F(WebshopAPI, TagsFetchAsksForDutchWithoutALanguage) {
    TWebshop shop;
    shop.Reply("QueryProductTags.asp", 200, Envelope(0, "[]", cRootjson));
    TClient client(shop);
    std::atomic<bool> called{false};
    client.Api.GetProductTagsT(QString(), [&] { called = true; });
    ASSERT_TRUE(WaitFor([&] { return called.load() && client.TagEvents == 1; }));
    ASSERT_TRUE(client.Tags);
    EXPECT_EQ(client.Tags->Count(), 1u);
    EXPECT_EQ(client.Tags->Categories().Count(), 1u);
    ASSERT_EQ(shop.Requests().size(), 1u);
    EXPECT_EQ(shop.Requests()[0].Params.at("language"), "NL");
}

// Each row stops the client at a different step. For the catalogue the order is: parse (107),
// status (108), errors (109), listed errors (110), geojson (111), its type (112) and the type's
// value (113), then the model, whose own code 3 is followed by 114. Only 110, and 121 for the
// tags, let processing go on to a delivery.
TEST_F(WebshopAPI, ReplyEnvelopes) {
    struct TCase {
        const char* Name;
        std::string Resource;
        std::string Body;
        std::vector<int> Codes;
        bool Delivered;
        QString FirstMessage;
    } cases[] = {
        {"catalogue with errors still delivers",
         "QueryProductBorders.asp",
         Envelope(1, R"(["boom"])", cGeojson),
         {110},
         true,
         QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - Result: 1, \"boom\"\r\n")},
        {"type differs in case",
         "QueryProductBorders.asp",
         Envelope(0, "[]", R"("geojson":{"type":"featureCollection"})"),
         {113},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - 'FeatureCollection' not found")},
        {"no status",
         "QueryProductBorders.asp",
         R"({"errors":[]})",
         {108},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - 'status' not found")},
        {"no errors array",
         "QueryProductBorders.asp",
         R"({"status":0,"errors":{}})",
         {109},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - 'errors' not found")},
        {"no geojson",
         "QueryProductBorders.asp",
         Envelope(0, "[]", R"("x":1)"),
         {111},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - 'geojson' not found")},
        {"no geojson type",
         "QueryProductBorders.asp",
         Envelope(0, "[]", R"("geojson":{})"),
         {112},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - 'geojson.type' not found")},
        {"catalogue model fails",
         "QueryProductBorders.asp",
         Envelope(0, "[]", R"("geojson":{"type":"FeatureCollection"})"),
         {3, 114},
         false,
         QStringLiteral("TCatalogItems.FromJSON - 'properties' not found")},
        {"not JSON",
         "QueryProductBorders.asp",
         "<html>oops</html>",
         {107, 0},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessCatalog - unable to parse JSON response")},
        {"tags not JSON",
         "QueryProductTags.asp",
         "nope",
         {118, 0},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessProductTags - unable to parse JSON response")},
        {"tags with errors still deliver",
         "QueryProductTags.asp",
         Envelope(2, R"([{"e":1}])", cRootjson),
         {121},
         true,
         QStringLiteral("TDM_Nautiloft_API.ProcessProductTags - Result: 2, {\"e\":1}\r\n")},
        {"no rootjson",
         "QueryProductTags.asp",
         Envelope(0, "[]", R"("x":1)"),
         {122},
         false,
         QStringLiteral("TDM_Nautiloft_API.ProcessProductTags - 'rootjson' not found")},
    };
    // Every row gets a new shop and client, so no error, counter or last reply carries over from
    // the row before.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWebshop shop;
        shop.Reply(c.Resource, 200, c.Body);
        TClient client(shop);
        const bool catalogue = c.Resource == "QueryProductBorders.asp";
        if (catalogue)
            client.Api.GetArticlesT(0);
        else
            client.Api.GetProductTagsT(QStringLiteral("NL"));
        // Only one fetch is started, so the sum reaches 1 whichever kind it was, and it does so
        // for failed replies too.
        ASSERT_TRUE(WaitFor([&] { return client.CatalogEvents + client.TagEvents == 1; }));
        // Errors and the result arrive as separate events, so seeing one does not prove that the
        // other is complete.
        ASSERT_TRUE(WaitFor([&] { return client.Errors.size() >= c.Codes.size(); }));
        EXPECT_EQ(client.Codes(), c.Codes);
        EXPECT_EQ(client.Errors.front().second, c.FirstMessage);
        EXPECT_EQ(catalogue ? client.Catalog != nullptr : client.Tags != nullptr, c.Delivered);
        // Only the parse failures end in code 0. That entry carries the complete reply as its
        // message, while LastErrorMsg() holds a short placeholder instead of the body.
        if (c.Codes.back() == 0) {
            // The raw reply follows its parse error, and the last error reads "[JSON string]".
            EXPECT_EQ(client.Errors.back().second, QString::fromStdString(c.Body));
            EXPECT_EQ(client.Api.LastErrorMsg(), QStringLiteral("[JSON string]"));
        }
        // The reply text is kept as received, also when it could not be parsed.
        EXPECT_EQ(client.Api.LastReplyText(), QString::fromStdString(c.Body));
    }
}

TEST_F(WebshopAPI, DetailsFetchDeliversAndCaches) {
    TTempDir dir;
    TWebshop shop;
    const std::string image = shop.Base().toStdString() + "/img/blue.png";
    shop.Reply("QueryProductDetails.asp", 200, Envelope(0, "[]", ProductJson(image)));
    TClient client(shop);
    client.Api.Cache().SetPath(dir.Path());
    // Needed because a cache is off when it is created. The path is a temporary folder, so nothing
    // is left from another run.
    client.Api.Cache().SetUseCache(true);
    std::shared_ptr<TCatalogItemDetails> fromCallback;
    std::atomic<bool> called{false};
    client.Api.GetArticleDetailsT(QStringLiteral("P1"), [&](std::shared_ptr<TCatalogItemDetails> aDetails) {
        // The pointer is stored before the atomic flag is set, so a test that sees the flag also
        // sees the pointer.
        fromCallback = std::move(aDetails);
        called = true;
    });
    ASSERT_TRUE(WaitFor([&] { return called.load() && client.DetailEvents == 1; }));
    ASSERT_TRUE(client.Details);
    // Pointer equality: callback and event share one object, not two copies.
    EXPECT_EQ(client.Details, fromCallback);
    EXPECT_EQ(client.Details->Image().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(shop.Requests().at(0).Params.at("productid"), "P1");
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("P1.cid"))));

    // Asked again, the cache answers before the call returns, and the shop hears nothing.
    client.Details.reset();
    client.Api.GetArticleDetailsT(QStringLiteral("P1"));
    // Checked without a wait on purpose. On a cache hit the event is raised inside the call; going
    // through the worker thread would leave the counter at 1.
    EXPECT_EQ(client.DetailEvents, 2);
    ASSERT_TRUE(client.Details);
    EXPECT_EQ(client.Details->Name(), QStringLiteral("Kaart"));
    EXPECT_EQ(client.Details->Image().pixelColor(0, 0), QColor(Qt::blue));
    // The shop logs its queries but not its picture requests, so 1 means the single details query
    // from before.
    EXPECT_EQ(shop.Requests().size(), 1u);

    // A damaged cache file is a miss: the shop is asked again.
    WriteFile(dir.File(QStringLiteral("P1.cid")), ReadFile(dir.File(QStringLiteral("P1.cid"))).left(60));
    client.Api.GetArticleDetailsT(QStringLiteral("P1"));
    EXPECT_EQ(client.DetailEvents, 2);
    ASSERT_TRUE(WaitFor([&] { return client.DetailEvents == 3; }));
    EXPECT_EQ(shop.Requests().size(), 2u);
}

TEST_F(WebshopAPI, DetailsWhosePictureFailsAreShownWithThePlaceholderButNotCached) {
    TTempDir dir;
    TWebshop shop;
    // The shop has no route for this picture, so the details arrive and the download fails.
    shop.Reply("QueryProductDetails.asp", 200,
               Envelope(0, "[]", ProductJson(shop.Base().toStdString() + "/img/none.png")));
    TClient client(shop);
    client.Api.Cache().SetPath(dir.Path());
    client.Api.Cache().SetUseCache(true);
    client.Api.GetArticleDetailsT(QStringLiteral("P1"));
    ASSERT_TRUE(WaitFor([&] { return client.DetailEvents == 1; }));
    ASSERT_TRUE(client.Details);
    EXPECT_TRUE(client.Details->ImageIsPlaceholder());
    EXPECT_EQ(client.Details->Image(), TCatalogItemDetails::PlaceholderImage());
    const std::vector<int> codes = client.Codes();
    // Looks for 47 among the codes and does not compare the whole list, so other errors would not
    // fail this check.
    EXPECT_NE(std::find(codes.begin(), codes.end(), 47), codes.end());
    // Caching the placeholder would keep showing it for as long as the entry lives, even after the
    // shop has its picture back.
    EXPECT_FALSE(QFileInfo::exists(dir.File(QStringLiteral("P1.cid"))));

    // The next opening asks the shop again, and a picture that is there now is kept.
    shop.Reply("QueryProductDetails.asp", 200,
               Envelope(0, "[]", ProductJson(shop.Base().toStdString() + "/img/blue.png")));
    // The same client asks again. Because nothing was cached, this goes to the shop, and the
    // request count of 2 below confirms it.
    client.Api.GetArticleDetailsT(QStringLiteral("P1"));
    ASSERT_TRUE(WaitFor([&] { return client.DetailEvents == 2; }));
    ASSERT_TRUE(client.Details);
    EXPECT_FALSE(client.Details->ImageIsPlaceholder());
    EXPECT_EQ(client.Details->Image().pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(shop.Requests().size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(dir.File(QStringLiteral("P1.cid"))));
}

// Details are stricter than the catalogue and the tags: a listed error ends the fetch without a
// delivery, even with status 0. The first row has a complete product and still gives only 129,
// with no 47 for its empty picture address, so the properties are not read after a listed error.
TEST_F(WebshopAPI, DetailsEnvelopes) {
    struct TCase {
        const char* Name;
        std::string Body;
        std::vector<int> Codes;
    } cases[] = {
        {"errors listed", Envelope(0, R"(["x"])", ProductJson("")), {129}},
        {"no productjson", Envelope(0, "[]", R"("a":1)"), {130}},
        {"no product", Envelope(0, "[]", R"("productjson":{})"), {131}},
        {"no properties", Envelope(0, "[]", R"("productjson":{"product":{}})"), {132}},
        {"not JSON", "{", {126, 0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWebshop shop;
        shop.Reply("QueryProductDetails.asp", 200, c.Body);
        TClient client(shop);
        client.Api.GetArticleDetailsT(QStringLiteral("P1"));
        // The event is raised for a failed reply as well, with a null pointer, so waiting for it
        // does not hang.
        ASSERT_TRUE(
            WaitFor([&] { return client.DetailEvents == 1 && client.Errors.size() >= c.Codes.size(); }));
        EXPECT_EQ(client.Details, nullptr);
        EXPECT_EQ(client.Codes(), c.Codes);
    }
    // The loop compares codes only; this extra round checks the wording for a product without
    // properties.
    TWebshop shop;
    shop.Reply("QueryProductDetails.asp", 200, Envelope(0, "[]", R"("productjson":{"product":{}})"));
    TClient client(shop);
    client.Api.GetArticleDetailsT(QStringLiteral("P1"));
    ASSERT_TRUE(WaitFor([&] { return !client.Errors.empty(); }));
    EXPECT_EQ(client.Errors[0].second,
              QStringLiteral("TDM_Nautiloft_API.ProcessProductDetails - 'properties' not found"));
}

// The messages read "status; product id; reason; address". The status is the HTTP code when a
// reply came, 0 when the address was rejected without a request, and "-" when the request itself
// failed. OperationOK tells whether the check could be carried out, not whether the picture
// exists: a 404 is a clear answer, so it stays true there.
TEST_F(WebshopAPI, ImageCheck) {
    TWebshop shop;
    const std::string base = shop.Base().toStdString();
    struct TCase {
        const char* Name;
        std::string Body;
        bool Ok;
        std::vector<int> Codes;
        QString Message;
        bool OperationOK;
    } cases[] = {
        {"picture there", Envelope(0, "[]", ProductJson(base + "/img/blue.png")), true, {}, QString(), true},
        {"picture missing",
         Envelope(0, "[]", ProductJson(base + "/img/none.png")),
         false,
         {116},
         QStringLiteral("404; P1; image not found; %1/img/none.png").arg(shop.Base()),
         true},
        {"no picture address",
         Envelope(0, "[]", R"("productjson":{})"),
         false,
         {125},
         QStringLiteral("0; P1; invalid URL; "),
         false},
        {"not a web address",
         Envelope(0, "[]", ProductJson("file:///etc/passwd")),
         false,
         {125},
         QStringLiteral("0; P1; invalid URL; file:///etc/passwd"),
         false},
        {"nobody answers",
         Envelope(0, "[]", ProductJson("https://127.0.0.1:1/x.png")),
         false,
         {115},
         QStringLiteral("-; P1; HttpClient.Get() error; https://127.0.0.1:1/x.png"),
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One shop serves all rows because the addresses contain its port. The reply is replaced
        // before each new client asks.
        shop.Reply("QueryProductDetails.asp", 200, c.Body);
        TClient client(shop);
        client.Api.CheckArticleDetailsT(QStringLiteral("P1"));
        ASSERT_TRUE(
            WaitFor([&] { return client.CheckEvents == 1 && client.Errors.size() >= c.Codes.size(); }));
        EXPECT_EQ(client.CheckResult, c.Ok);
        EXPECT_EQ(client.Codes(), c.Codes);
        if (!c.Codes.empty()) {
            EXPECT_EQ(client.Errors[0].second, c.Message);
        }
        EXPECT_EQ(client.Api.OperationOK(), c.OperationOK);
    }
}

TEST_F(WebshopAPI, ProtocolErrors) {
    {
        // A refused key: both protocol errors, then the error reply is parsed.
        TWebshop shop;
        shop.Reply("QueryProductBorders.asp", 200, Envelope(0, "[]", cGeojson));
        TClient client(shop);
        client.Api.SetAPIKey(QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFF"));
        client.Api.GetArticlesT(0);
        ASSERT_TRUE(WaitFor([&] { return client.CatalogEvents == 1 && client.Errors.size() >= 4; }));
        // 101 and 102 come from the 401 status. The body is then handled like any other reply: its
        // "bad key" entry gives 110 and the absent geojson gives 111. The event is raised as well,
        // so a caller waiting for it is not left hanging.
        EXPECT_EQ(client.Codes(), (std::vector<int>{101, 102, 110, 111}));
    }
    {
        // 500 and above: no completion step at all.
        TWebshop shop;
        shop.Reply("QueryProductBorders.asp", 503, Envelope(0, "[]", cGeojson));
        TClient client(shop);
        std::atomic<bool> called{false};
        client.Api.GetArticlesT(0, [&] { called = true; });
        // There is no completion event to wait for, so the end of the worker thread is the signal.
        ASSERT_TRUE(WaitFor([&] { return client.Errors.size() >= 2 && !client.Api.ThreadRunning(); }));
        // Runs whatever is still queued for the main thread. Without it the checks below could
        // pass merely because an event had not been handled yet.
        QCoreApplication::processEvents();
        EXPECT_EQ(client.Codes(), (std::vector<int>{101, 102}));
        EXPECT_EQ(client.CatalogEvents, 0);
        EXPECT_FALSE(called.load());
        EXPECT_TRUE(client.After.empty());
    }
}

// A shop whose reply never ends, announces more than the client takes, or comes a byte at a
// time: the fetch ends with its own error, and nothing is delivered.
TEST_F(WebshopAPI, AHostileReplyEndsInTheFetchsOwnErrorWithinItsDeadline) {
    using THostile = TWebshop::THostile;
    // The limit is 64 * 1024 * 1024 = 67108864 bytes. The endless body comes in pieces of 65536,
    // so 1024 of them reach it exactly and one more goes over.
    const QString tooLarge = QStringLiteral(
        "TDM_Nautiloft_API.RunFetch - reply of QueryProductBorders.asp larger than 67108864 bytes, dropped");
    struct TCase {
        const char* Why;
        THostile Hostile;
        int DeadlineMs;  // 0: the shipped value
        QString Message; // how the error's text begins
    } const cases[] = {
        {"a body without end", THostile::Endless, 0, tooLarge},
        {"2 GB announced", THostile::Huge, 0, tooLarge},
        {"a byte at a time", THostile::Dribble, 1500,
         QStringLiteral("TDM_Nautiloft_API.RunFetch - reply for QueryProductBorders.asp broke off: ")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TWebshop shop;
        TWebshop::TReply reply;
        reply.Hostile = c.Hostile;
        shop.Reply("QueryProductBorders.asp", reply);
        TClient client(shop);
        // Must be set before the fetch starts. 0 selects the built-in deadline.
        client.Api.SetRequestDeadlineMs(c.DeadlineMs);
        std::atomic<bool> called{false};
        client.Api.GetArticlesT(0, [&] { called = true; });
        // The long wait leaves time to move up to 64 MB over TLS on a slow machine.
        ASSERT_TRUE(WaitFor([&] { return !client.Errors.empty(); }, std::chrono::seconds(60)));
        ASSERT_TRUE(WaitFor([&] { return !client.Api.ThreadRunning(); }));
        QCoreApplication::processEvents();
        // Exactly one error: the protocol errors 101 and 102 and the parse error 107 must not
        // follow it.
        EXPECT_EQ(client.Codes(), (std::vector<int>{TDM_Nautiloft_API::cNoUsableReplyError}));
        // Only the beginning is compared, because the text after "broke off: " is the reason and
        // can vary.
        EXPECT_TRUE(client.Errors[0].second.startsWith(c.Message)) << client.Errors[0].second.toStdString();
        EXPECT_EQ(client.Api.LastErrorMsg(), client.Errors[0].second);
        EXPECT_EQ(client.CatalogEvents, 0);
        EXPECT_FALSE(called.load());
        EXPECT_TRUE(client.EventsOnMain);
    }
}

// The client has its key set as usual but the endpoint is plain http. It must then leave the
// header out, and the fetch itself still succeeds.
TEST_F(WebshopAPI, TheKeyNeverTravelsInTheClear) {
    TWebshop shop(false);
    // Without this the shop would answer 401 to a request that has no key.
    shop.RequireKey = false;
    shop.Reply("QueryProductBorders.asp", 200, Envelope(0, "[]", cGeojson));
    TClient client(shop);
    client.Api.GetArticlesT(0);
    ASSERT_TRUE(WaitFor([&] { return client.CatalogEvents == 1; }));
    // Fatal, because the next line reads the first request. That request was logged with its
    // headers before the shop looked at them.
    ASSERT_EQ(shop.Requests().size(), 1u);
    EXPECT_FALSE(shop.Requests()[0].HasKey);
}

TEST_F(WebshopAPI, TheUsersClipboardIsLeftAlone) {
    // Needs a QGuiApplication; a QCoreApplication alone has no clipboard.
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    clipboard->setText(QStringLiteral("copied by the user"));
    TWebshop shop;
    shop.Reply("QueryProductBorders.asp", 200, Envelope(0, "[]", cGeojson));
    // This reply cannot be parsed, so the path that hands on the raw text runs too, next to a
    // normal delivery.
    shop.Reply("QueryProductTags.asp", 200, "not json");
    TClient client(shop);
    client.Api.GetArticlesT(0);
    // Started without waiting for the first fetch, so both can be under way on one client.
    client.Api.GetProductTagsT(QStringLiteral("NL"));
    ASSERT_TRUE(WaitFor([&] { return client.CatalogEvents == 1 && client.TagEvents == 1; }));
    EXPECT_EQ(clipboard->text(), QStringLiteral("copied by the user"));
}

TEST_F(WebshopAPI, DestroyingTheClientWithARequestInFlight) {
    TWebshop shop;
    // Makes it very likely that the request is still waiting for its reply when the client is
    // destroyed.
    shop.Delay = 300;
    shop.Reply("QueryProductBorders.asp", 200, Envelope(0, "[]", cGeojson));
    // Declared outside the block, so a callback that did come late would write to a live variable
    // and be caught by the check below.
    std::atomic<bool> called{false};
    {
        TClient client(shop);
        client.Api.GetArticlesT(0, [&] { called = true; });
    }
    // Whatever was still queued for the client finds it gone and does nothing.
    WaitFor([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_FALSE(called.load());
}
