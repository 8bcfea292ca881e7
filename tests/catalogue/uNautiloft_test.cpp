/*
 * Drives the shop facade against a loopback web server and checks catalogue updates, product
 * details, error mapping and the network availability question. In the update tests ServeCatalogue
 * prepares the replies, TFacade points a facade at the server and counts its events, UpdateCatalog
 * or LoadCatalog starts the work, and WaitForUpdate lets it finish. The replies must be in place
 * before the update starts. The two availability tests at the end do without the shop: one answers
 * through a host handler, the other through a real probe.
 */
#include "uNautiloft.h"

#include "WebshopServer.h"
#include "uConnectivityUtils.h"
#include "uMainThread.h"
#include "uNautiloftTypes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace webshoptest;

namespace {

// A GeoJSON catalogue of point products (id, longitude, latitude).
std::string Geojson(const std::vector<std::tuple<std::string, double, double>>& aPoints) {
    std::string features;
    for (const auto& [id, lon, lat] : aPoints) {
        if (!features.empty())
            features += ",";
        // std::to_string writes six decimals, so 7.5 is sent as 7.500000.
        features += R"({"type":"Feature","properties":{"productid":")" + id + R"(","productname":"Product )" +
                    id +
                    R"(","producturl":"u","productpromotion":"p","productprice":1,"productlistprice":2,)"
                    R"("productfiltertags":"kaart"},"geometry":{"type":"Point","coordinates":[)" +
                    std::to_string(lon) + "," + std::to_string(lat) + "]}}";
    }
    return R"("geojson":{"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)" + features +
           "]}";
}

// A facade on the loopback shop, recording what reaches its events.
struct TFacade {
    // Declared before Shop so that it is destroyed after it; the folder still exists while the
    // facade shuts down.
    TTempDir Dir;
    TNautiloft Shop;
    std::vector<std::int32_t> UserErrors;
    std::vector<QString> LogLines;
    int BeforeUpdate = 0, AfterUpdate = 0, BeforeNew = 0, AfterNew = 0, Replacing = 0, Replaced = 0;

    // The shop is used here for its endpoint and not kept, so a test may destroy it while the
    // facade lives on. The handlers capture this, so a TFacade must not be copied or moved.
    explicit TFacade(const TWebshop& aShop) {
        Shop.API().SetBaseURL(aShop.Endpoint());
        Shop.API().SetAPIKey(QString::fromStdString(cKey));
        Shop.API().SetImageTimeouts(2000, 2000);
        // The details cache and the catalogue file share one folder, which is why tests find
        // catalog.nlfc and P1.cid side by side.
        Shop.API().Cache().SetPath(Dir.Path());
        Shop.API().Cache().SetUseCache(true);
        Shop.SetCatalogDir(Dir.Path());
        Shop.OnUserError = [this](TObject*, std::int32_t aError) { UserErrors.push_back(aError); };
        Shop.OnLog = [this](const QString& aMsg, TLogLevel) { LogLines.push_back(aMsg); };
        Shop.OnBeforeUpdate = [this](TObject*) { ++BeforeUpdate; };
        Shop.OnAfterUpdate = [this](TObject*) { ++AfterUpdate; };
        Shop.OnBeforeNewCatalog = [this](TObject*) { ++BeforeNew; };
        Shop.OnAfterNewCatalog = [this](TObject*) { ++AfterNew; };
        Shop.OnCatalogReplacing = [this](TObject*) { ++Replacing; };
        Shop.OnCatalogReplaced = [this](TObject*) { ++Replaced; };
    }
    // The count is the total since construction, so the second update in a test waits for 2.
    // Equality makes a surplus update fail the wait, and TaskRunning is checked too because the
    // event alone does not show that the task has ended.
    bool WaitForUpdate(int aCount = 1) {
        return WaitFor([&] { return AfterUpdate == aCount && !Shop.TaskRunning(); });
    }
    // Compares complete lines; a test that knows just a part of the line searches LogLines itself.
    bool Logged(const QString& aLine) const {
        return std::find(LogLines.begin(), LogLines.end(), aLine) != LogLines.end();
    }
};

// Calling this again replaces the earlier replies, which is how a test changes the shop's stock
// between two updates. The error list goes into the catalogue reply alone; the tags reply always
// has an empty one.
void ServeCatalogue(TWebshop& aShop, const std::string& aCatalogue, const std::string& aErrors = "[]") {
    aShop.Reply("QueryProductBorders.asp", 200, Envelope(0, aErrors, aCatalogue));
    aShop.Reply("QueryProductTags.asp", 200, Envelope(0, "[]", cRootjson));
}

} // namespace

class Nautiloft : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing certificate gives
    // one clear message instead of many failed connections.
    void SetUp() override { ASSERT_TRUE(Pki().Ok) << "the test certificates are missing"; }
};

TEST_F(Nautiloft, WithoutAFileTheWholeCatalogueIsFetchedSavedAndSwapped) {
    TWebshop shop;
    ServeCatalogue(shop, Geojson({{"P1", 5, 52}, {"P2", 6, 53}}));
    TFacade f(shop);
    // The temporary folder holds no catalogue yet, so loading turns into an update, and IsUpdating
    // is already true when the call returns.
    f.Shop.LoadCatalog();
    EXPECT_TRUE(f.Shop.IsUpdating());
    ASSERT_TRUE(f.WaitForUpdate());
    EXPECT_FALSE(f.Shop.IsUpdating());
    EXPECT_TRUE(f.Shop.CatalogReplaced());
    EXPECT_EQ(f.Shop.CatalogCount(), 2u);
    EXPECT_EQ(f.Shop.Catalog()->ProductTags().Count(), 1u);
    EXPECT_TRUE(QFileInfo::exists(f.Dir.File(QStringLiteral("catalog.nlfc"))));
    // Compares five counters at once, so a failure prints all of them. The order of the events is
    // not checked.
    EXPECT_EQ((std::vector<int>{f.BeforeUpdate, f.BeforeNew, f.Replacing, f.Replaced, f.AfterNew}),
              (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(f.UserErrors.empty());
    // No limit asked for; the tags in Dutch.
    bool sawCatalogue = false;
    for (const auto& r : shop.Requests()) {
        if (r.Path == "/_api/v2/QueryProductBorders.asp") {
            sawCatalogue = true;
            EXPECT_EQ(r.Params.count("limit"), 0u);
        } else if (r.Path == "/_api/v2/QueryProductTags.asp") {
            EXPECT_EQ(r.Params.at("language"), "NL");
        }
    }
    // Without this check the loop would pass even if the catalogue had never been requested.
    EXPECT_TRUE(sawCatalogue);
    EXPECT_TRUE(f.Logged(QStringLiteral("TNautiloft.UpdateCatalog - Task end")));

    // The file is read at the next start, without asking the shop.
    TFacade again(shop);
    // The second facade has its own empty folder, so it must be pointed at the first one's to find
    // the saved file.
    again.Shop.SetCatalogDir(f.Dir.Path());
    // Counted just before loading, so that a single extra request shows. No wait is needed,
    // because a catalogue read from file is complete when LoadCatalog returns.
    const auto requests = shop.Requests().size();
    again.Shop.LoadCatalog();
    EXPECT_EQ(again.Shop.CatalogCount(), 2u);
    EXPECT_FALSE(again.Shop.IsUpdating());
    EXPECT_EQ(shop.Requests().size(), requests);
}

TEST_F(Nautiloft, AViewerOrAPendingUpdateOnlyRestartsTheTimeOut) {
    TWebshop shop;
    ServeCatalogue(shop, Geojson({{"P1", 5, 52}}));
    TFacade f(shop);
    // A viewer blocks the update: replacing the catalogue would pull it from under whoever is
    // looking at it.
    f.Shop.Catalog()->BeginView();
    f.Shop.UpdateCatalog(0);
    EXPECT_FALSE(f.Shop.IsUpdating());
    EXPECT_FALSE(f.Shop.TaskRunning());
    f.Shop.Catalog()->EndView();

    // A second call while one runs starts nothing more.
    shop.Delay = 300;
    f.Shop.UpdateCatalog(0);
    f.Shop.UpdateCatalog(0);
    ASSERT_TRUE(f.WaitForUpdate());
    EXPECT_EQ(f.BeforeUpdate, 1);
    int catalogueRequests = 0;
    for (const auto& r : shop.Requests())
        catalogueRequests += r.Path == "/_api/v2/QueryProductBorders.asp" ? 1 : 0;
    // The event counter shows what the facade announced; the server's own list shows that nothing
    // more was really sent.
    EXPECT_EQ(catalogueRequests, 1);
}

TEST_F(Nautiloft, ASilentShopTimesOutAndLeavesTheCatalogueAlone) {
    TWebshop shop;
    ServeCatalogue(shop, Geojson({{"P1", 5, 52}}));
    TFacade f(shop);
    // A normal update first, to have a catalogue and a file that the failing one could damage.
    f.Shop.UpdateCatalog(0);
    ASSERT_TRUE(f.WaitForUpdate());
    const QByteArray file = f.Dir.Read(QStringLiteral("catalog.nlfc"));
    ASSERT_FALSE(file.isEmpty());

    // Other products than before, so an unwanted replacement would show in both the count and the
    // ID.
    ServeCatalogue(shop, Geojson({{"P7", 5, 52}, {"P8", 5, 52}}));
    shop.Delay = 60000;
    // Far shorter than the reply delay of 60000, so the time-out is certain to come first.
    f.Shop.SetUpdateInterval(200);
    f.UserErrors.clear();
    f.Shop.UpdateCatalog(0);
    ASSERT_TRUE(f.WaitForUpdate(2));
    // A separate wait, because the user error may arrive after the update has already ended.
    ASSERT_TRUE(WaitFor([&] { return !f.UserErrors.empty(); }));
    EXPECT_EQ(f.UserErrors, (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(f.Logged(QStringLiteral("TNautiloft.UpdateCatalog - Timeout encountered")));
    EXPECT_FALSE(f.Shop.CatalogReplaced());
    EXPECT_FALSE(f.Shop.IsUpdating());
    ASSERT_EQ(f.Shop.CatalogCount(), 1u);
    EXPECT_EQ((*f.Shop.Catalog())[0].ID(), QStringLiteral("P1"));
    // Byte equality shows that the timed-out update did not rewrite the file, not even with the
    // same products.
    EXPECT_EQ(f.Dir.Read(QStringLiteral("catalog.nlfc")), file);
}

TEST_F(Nautiloft, AReplyListingErrorsStillReplacesAndSaves) {
    TWebshop shop;
    // The reply has both a catalogue and a list with one error. The catalogue is still used, while
    // the user gets message 2.
    ServeCatalogue(shop, Geojson({{"P1", 5, 52}}), R"(["x"])");
    TFacade f(shop);
    f.Shop.UpdateCatalog(0);
    ASSERT_TRUE(f.WaitForUpdate());
    ASSERT_TRUE(WaitFor([&] { return !f.UserErrors.empty(); }));
    EXPECT_EQ(f.UserErrors, (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(f.Shop.CatalogReplaced());
    EXPECT_EQ(f.Shop.CatalogCount(), 1u);
    EXPECT_TRUE(QFileInfo::exists(f.Dir.File(QStringLiteral("catalog.nlfc"))));
    // The internal code is logged at the end of the line: 110, which UserErrorOf turns into the 2
    // seen above.
    EXPECT_TRUE(std::any_of(f.LogLines.begin(), f.LogLines.end(),
                            [](const QString& aLine) { return aLine.endsWith(QStringLiteral(" (110)")); }));
}

TEST_F(Nautiloft, AFailedUpdateKeepsTheCatalogueItsFileAndTheDetailsCache) {
    struct TCase {
        const char* Name;
        // The two flags after the body select a cut answer and a redirect loop; rows that leave
        // them out get a normal complete reply.
        TWebshop::TReply Reply; // of the catalogue query
        QString Reason;         // a log line that says what went wrong
    };
    // A usable catalogue with another product. In the redirect and cut rows this is what the shop
    // would have delivered, so a wrong replacement shows as P7 instead of P1.
    const std::string good = Envelope(0, "[]", Geojson({{"P7", 5, 52}}));
    const QString none =
        QStringLiteral("TNautiloft.UpdateCatalog - No catalog received, the current one stays");
    const std::vector<TCase> cases = {
        {"an empty answer", {200, ""}, none},
        {"an empty object", {200, "{}"}, none},
        {"no catalogue in the envelope", {200, R"({"status":0,"errors":[]})"}, none},
        {"an HTML page with 200", {200, "<!DOCTYPE html><html><body>Onderhoud</body></html>"}, none},
        {"a redirect loop", {200, good, false, true}, none},
        {"a cut answer", {200, good, true}, QStringLiteral("TNautiloft.UpdateCatalog - Timeout encountered")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new shop and facade for each row, so that counters, files and logs start from nothing.
        TWebshop shop;
        ServeCatalogue(shop, Geojson({{"P1", 5, 52}}));
        TFacade f(shop);
        f.Shop.UpdateCatalog(0);
        ASSERT_TRUE(f.WaitForUpdate());
        const QByteArray file = f.Dir.Read(QStringLiteral("catalog.nlfc"));
        ASSERT_FALSE(file.isEmpty());
        // Written after the first update on purpose: a successful update empties the details cache
        // and would delete it.
        const QString cached = f.Dir.Write(QStringLiteral("P1.cid"), "cached details");

        // Just the catalogue query changes; the tags query keeps answering normally, so the
        // failure has one cause.
        shop.Reply("QueryProductBorders.asp", c.Reply);
        // The cut answer never completes: its update ends by the time-out, which the others
        // must not reach on a loaded machine.
        f.Shop.SetUpdateInterval(c.Reply.Cut ? 1500 : 30000);
        f.UserErrors.clear();
        f.Shop.UpdateCatalog(0);
        ASSERT_TRUE(f.WaitForUpdate(2));
        // Waits for the user message and the log line together, since either may come first. On
        // failure the complete log is printed.
        ASSERT_TRUE(WaitFor([&] {
            return std::find(f.UserErrors.begin(), f.UserErrors.end(), 1) != f.UserErrors.end() &&
                   f.Logged(c.Reason);
        })) << QStringList(f.LogLines.begin(), f.LogLines.end()).join('\n').toStdString();
        EXPECT_FALSE(f.Shop.CatalogReplaced());
        ASSERT_EQ(f.Shop.CatalogCount(), 1u);
        EXPECT_EQ((*f.Shop.Catalog())[0].ID(), QStringLiteral("P1"));
        EXPECT_TRUE(BytesEqual(file, f.Dir.Read(QStringLiteral("catalog.nlfc"))));
        // The failed update must leave cached details alone, unlike a successful one.
        EXPECT_EQ(ReadFile(cached), "cached details");
        // The 1 comes from the first update; the failed one announced no new catalogue.
        EXPECT_EQ(f.AfterNew, 1);
    }
}

TEST_F(Nautiloft, ProductsWhollyOutsideTheSupportedAreaAreDropped) {
    struct TCase {
        const char* Name;
        // Four bounds in the order west, north, east, south: 4, 54, 6, 51 keeps P1 at longitude 5
        // and drops P2 at 7.5. An empty area switches the filter off.
        TNautiloftArea Area;
        std::vector<QString> Kept;
        QString Line; // empty: no line expected
    } cases[] = {
        {"no area", {}, {"P1", "P2", "P3"}, {}},
        {"east one out",
         {4, 54, 6, 51},
         {"P1", "P3"},
         QStringLiteral("TNautiloft.UpdateCatalog - 1 products outside supported area removed")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWebshop shop;
        // P3 has no bounds of its own (0, 0) and always stays.
        ServeCatalogue(shop, Geojson({{"P1", 5, 52}, {"P2", 7.5, 52}, {"P3", 0, 0}}));
        TFacade f(shop);
        // Must be set before the update, as the filter works on the catalogue being received.
        f.Shop.SetSupportedArea(c.Area);
        f.Shop.UpdateCatalog(0);
        ASSERT_TRUE(f.WaitForUpdate());
        // Collected in catalogue order, so the comparison also shows that removal keeps the order
        // of the rest.
        std::vector<QString> kept;
        for (std::size_t i = 0; i < f.Shop.CatalogCount(); ++i)
            kept.push_back((*f.Shop.Catalog())[i].ID());
        EXPECT_EQ(kept, c.Kept);
        // Searches for part of the line, so that a message with any number in it would be noticed
        // in the row that expects none.
        const bool anyAreaLine = std::any_of(f.LogLines.begin(), f.LogLines.end(), [](const QString& aLine) {
            return aLine.contains(QStringLiteral("outside supported area"));
        });
        EXPECT_EQ(anyAreaLine, !c.Line.isEmpty());
        if (!c.Line.isEmpty()) {
            EXPECT_TRUE(f.Logged(c.Line));
        }
    }
}

TEST_F(Nautiloft, ACatalogueThatGainsAViewerBeforeTheCopyIsKept) {
    TWebshop shop;
    ServeCatalogue(shop, Geojson({{"P1", 5, 52}}));
    TFacade f(shop);
    // Takes the place of the counting handler, so BeforeNew stays 0 here. It adds a viewer after
    // the download has finished but before the copy, a moment that the check at the start of the
    // update cannot cover.
    f.Shop.OnBeforeNewCatalog = [&](TObject*) { f.Shop.Catalog()->BeginView(); };
    f.Shop.UpdateCatalog(0);
    ASSERT_TRUE(f.WaitForUpdate());
    EXPECT_FALSE(f.Shop.CatalogReplaced());
    // The facade started without a catalogue, so keeping the current one means keeping an empty
    // one; OnCatalogReplacing is not raised either.
    EXPECT_EQ(f.Shop.CatalogCount(), 0u);
    EXPECT_EQ(f.Replacing, 0);
}

TEST_F(Nautiloft, ProductDetails) {
    TWebshop shop;
    // The image address points to the same loopback server, so the test needs no outside network.
    const std::string image = shop.Base().toStdString() + "/img/blue.png";
    shop.Reply("QueryProductDetails.asp", 200, Envelope(0, "[]", ProductJson(image)));
    TFacade f(shop);
    std::vector<std::shared_ptr<TCatalogItemDetails>> answers;
    // Collects the answers instead of checking them inside, so the test can tell how many came and
    // when.
    auto callback = [&](std::shared_ptr<TCatalogItemDetails> aDetails) {
        answers.push_back(std::move(aDetails));
    };

    f.Shop.GetItemDetails(QStringLiteral("P1"), callback);
    // A details request counts as updating too, so the flag must be cleared again once the answer
    // is in.
    EXPECT_TRUE(f.Shop.IsUpdating());
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 1; }));
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->Name(), QStringLiteral("Kaart"));
    EXPECT_FALSE(f.Shop.IsUpdating());

    // From the cache: answered before the call returns.
    f.Shop.GetItemDetails(QStringLiteral("P1"), callback);
    // Checked without waiting: the cached answer must already be there when the call returns. An
    // ASSERT, because answers[1] is read next.
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[1]);
    EXPECT_FALSE(f.Shop.IsUpdating());

    // A successful update empties the cache.
    ServeCatalogue(shop, Geojson({{"P1", 5, 52}}));
    f.Shop.UpdateCatalog(0);
    ASSERT_TRUE(f.WaitForUpdate());
    // Cached details may no longer match the new catalogue, so P1 must be fetched again next time.
    EXPECT_FALSE(f.Shop.API().Cache().InCache(QStringLiteral("P1")));
}

TEST_F(Nautiloft, AFailedDetailsRequestAnswersWithNothingAndFreesTheUpdate) {
    // 503 is a real reply with an error status. 0 is a marker of this test for no server at all,
    // since HTTP has no such status.
    for (int status : {503, 0}) {
        SCOPED_TRACE(status);
        // Held by pointer so that the second case can destroy the server while the facade still
        // exists.
        auto shop = std::make_unique<TWebshop>();
        shop->Reply("QueryProductDetails.asp", status == 0 ? 200 : status, "{}");
        TFacade f(*shop);
        if (status == 0) {
            // Nobody listens any more: the connection is refused.
            const QString endpoint = shop->Endpoint();
            shop.reset();
            f.Shop.API().SetBaseURL(endpoint);
        }
        int answers = 0;
        // Starts as true, so that false can come from nothing but a callback with a null pointer.
        bool gotDetails = true;
        f.Shop.GetItemDetails(QStringLiteral("P1"), [&](std::shared_ptr<TCatalogItemDetails> aDetails) {
            ++answers;
            gotDetails = aDetails != nullptr;
        });
        ASSERT_TRUE(WaitFor([&] { return answers == 1; }));
        EXPECT_FALSE(gotDetails);
        // If the flag stayed set after a failure, later updates would be held off.
        EXPECT_FALSE(f.Shop.IsUpdating());
    }
}

TEST_F(Nautiloft, ErrorCodesMapToUserMessages) {
    // Pairs of internal code and user message, many of them at the edge of a range: 54 gives 7 but
    // 55 gives 6, and 58 gives 6 but 59 gives 0. A result of 0 means there is no message for the
    // user.
    const std::vector<std::pair<int, int>> cases = {
        {0, 0},   {1, 6},   {49, 6},  {50, 7},  {54, 7},  {55, 6},  {58, 6},  {59, 0}, {100, 0},
        {101, 4}, {102, 4}, {103, 5}, {110, 2}, {121, 2}, {129, 3}, {133, 5}, {134, 0}};
    for (const auto& [code, user] : cases)
        EXPECT_EQ(TNautiloft::UserErrorOf(code), user) << code;
    // Messages 1 to 7 all have a text and 8 has none, so a new message number needs both a text
    // and a change here.
    for (int user = 1; user <= 7; ++user)
        EXPECT_FALSE(TNautiloft::UserErrorText(user).isEmpty());
    EXPECT_TRUE(TNautiloft::UserErrorText(8).isEmpty());
}

// The host's answer reaches the asker only while both the asker and the facade still exist.
TEST(NautiloftAvailability, TheHostsAnswerReachesOnlyAnAskerThatIsStillThere) {
    enum class TGone { gNothing, gAsker, gFacade };
    struct TCase {
        const char* Name;
        TGone Gone;
        bool Answer;
        // No value means that the callback must not run at all, which is different from being
        // called with false.
        std::optional<bool> Expected;
    };
    const TCase cases[] = {
        {"yes", TGone::gNothing, true, true},
        {"no", TGone::gNothing, false, false},
        {"the asker went first", TGone::gAsker, true, std::nullopt},
        {"the facade went first", TGone::gFacade, true, std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto shop = std::make_unique<TNautiloft>();
        auto asker = std::make_unique<QObject>();
        QObject* askedFor = nullptr;
        TNautiloft::TOnAvailable held;
        // Stores the callback instead of answering, which gives the test time to remove the asker
        // or the facade before the answer is given.
        shop->OnRequestAvailable = [&](QObject* aContext, TNautiloft::TOnAvailable aOnResult) {
            askedFor = aContext;
            held = std::move(aOnResult);
        };
        std::optional<bool> got;
        shop->RequestAvailable(asker.get(), [&](bool aAvailable) { got = aAvailable; });
        EXPECT_EQ(askedFor, asker.get());
        ASSERT_TRUE(held);
        // Until the host answers, the facade must not answer on its own.
        EXPECT_FALSE(got.has_value());
        if (c.Gone == TGone::gAsker)
            asker.reset();
        else if (c.Gone == TGone::gFacade)
            shop.reset();
        // Called after the reset, so the stored function has to find out for itself whether the
        // asker and the facade are still alive. In the last two rows it must return without
        // touching either.
        held(c.Answer);
        EXPECT_EQ(got, c.Expected);
    }
}

// Without the host's question the facade probes the network itself, on a worker: the call
// returns before the probe is answered and the answer comes on the main thread.
TEST(NautiloftAvailability, WithoutTheHostsQuestionTheProbeRunsOffTheMainThread) {
    // Atomic because the server's thread increments it while the test reads it on the main thread.
    std::atomic<int> answered{0};
    THttpTestServer slow;
    const auto later = [&](const httplib::Request&, httplib::Response& aRes) {
        // Long enough for the checks straight after RequestAvailable to run while the probe is
        // still open.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        aRes.status = 200;
        aRes.set_content("ok", "text/plain");
        ++answered;
    };
    // Registered for both GET and HEAD, so the test does not depend on which of the two the probe
    // uses.
    slow.Get("/probe", later);
    slow.Head("/probe", later);
    slow.Start();
    // Started and stopped to obtain a well-formed address with a port on which nothing listens any
    // more.
    THttpTestServer closed;
    closed.Start();
    const QString nobody = closed.Url(QStringLiteral("/probe"));
    closed.Stop();

    // The probe address is shared by the whole process, so it is put back at the end for the tests
    // that follow.
    const QString saved = TConnectivityUtils::ConnectivityProbeURL();
    const struct {
        const char* Name;
        QString Url;
        bool Expected;
    } cases[] = {{"a slow answer", slow.Url(QStringLiteral("/probe")), true},
                 {"nobody listens", nobody, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TConnectivityUtils::SetConnectivityProbeURL(c.Url);
        // Reset for each row, since the counter outlives the loop body.
        answered = 0;
        TNautiloft shop;
        QObject asker;
        std::optional<bool> got;
        bool onMain = false;
        shop.RequestAvailable(&asker, [&](bool aAvailable) {
            got = aAvailable;
            onMain = IsMainThread();
        });
        EXPECT_FALSE(got.has_value());
        // A call that blocked until the reply came would find 1 here, because the server counts
        // just before it answers.
        EXPECT_EQ(answered.load(), 0) << "the call waited for the probe";
        // The answer is delivered through the main thread's event loop, which WaitFor keeps
        // running; after this check got can be dereferenced.
        ASSERT_TRUE(WaitFor([&] { return got.has_value(); }));
        EXPECT_EQ(*got, c.Expected);
        EXPECT_TRUE(onMain);
    }
    TConnectivityUtils::SetConnectivityProbeURL(saved);
}
