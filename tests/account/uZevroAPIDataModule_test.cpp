#include "AccountTestServer.h"
#include "uRouteExchange.h"
#include "uZevroAPIDataModule.h"
#include "uZevroAPI_Utils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <nlohmann/json.hpp>

namespace {

const QUuid cRouteID = QUuid::fromString(QStringLiteral("{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}"));

// The events of one call, in the order they came.
struct TEventLog {
    QStringList Lines;
    void Attach(TZevroAPIDataModule& aModule) {
        aModule.OnOkStatusEvent.Set([this](TObject*, std::int32_t aStatus, const QString& aMessage) {
            Lines << QStringLiteral("ok %1 %2").arg(aStatus).arg(aMessage);
        });
        aModule.OnErrorStatusEvent.Set([this](TObject*, std::int32_t aStatus, const QString& aMessage) {
            Lines << QStringLiteral("error %1 %2").arg(aStatus).arg(aMessage);
        });
        const std::pair<TZevroNotifyEvent*, const char*> events[] = {
            {&aModule.OnCheckUsername, "checkusername"},
            {&aModule.OnLogin, "login"},
            {&aModule.OnLogout, "logout"},
            {&aModule.OnAccountCreate, "accountcreate"},
            {&aModule.OnRoutesListRetrieved, "routeslist"},
            {&aModule.OnRouteRetrieved, "routeretrieved"},
            {&aModule.OnRoutePosted, "routeposted"},
            {&aModule.OnRouteUpdated, "routeupdated"},
            {&aModule.OnRouteDeleted, "routedeleted"},
            {&aModule.OnShipDataRetrieved, "shipdata"},
            {&aModule.OnShipDataPosted, "shipdataposted"}};
        for (const auto& [event, name] : events)
            event->Set([this, name = QString::fromLatin1(name)](TObject*) { Lines << name; });
        aModule.SetOnLog(
            [this](const QString& aMessage, TLogLevel) { Lines << QStringLiteral("log ") + aMessage; });
    }
};

class ZevroModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(AccountPki().Ok) << "openssl could not make the test certificates"; }
    void Begin() {
        Server.Start();
        PrepareModule(Module, Server);
        Events.Attach(Module);
    }
    TAccountServer Server;
    TZevroAPIDataModule Module;
    TEventLog Events;
};

TEST(ZevroBodies, TemplatesAndModelBody) {
    TAccessRequestModel m;
    m.Language = "nl";
    m.XAID = "07.01";
    m.MacAddress = "00:1A:2B:3C:4D:5E";
    m.OSDetails = "PC_Debian";
    m.DeviceName = "NAVPC";
    m.Token = "TOK";
    m.UserName = "Jan@Example.NL";
    m.Password = "p\"a\\s\ts";
    m.RequestType = "AccountLogin";
    EXPECT_EQ(
        m.ToJSON(),
        QStringLiteral("{ \"Language\":\"nl\", \"XAID\":\"07.01\", \"MacAddress\":\"00:1A:2B:3C:4D:5E\", "
                       "\"OSDetails\":\"PC_Debian\", \"DeviceName\":\"NAVPC\", \"Token\":\"TOK\", "
                       "\"UserName\":\"jan@example.nl\", \"Password\":\"p\\\"a\\\\s\\u0009s\", "
                       "\"Type\":\"AccountLogin\" }"));
    EXPECT_TRUE(nlohmann::json::accept(m.ToJSON().toStdString()));
    EXPECT_FALSE(m.ToJSON(true).contains(QLatin1String("TOK")));
    EXPECT_TRUE(m.ToJSON(true).contains(QLatin1String("\"Password\":\"***\"")));
    EXPECT_TRUE(m.ToJSON(true).contains(QLatin1String("\"MacAddress\":\"00:1A:2B:xx:xx:xx\"")))
        << "the debug copy: the device token follows from the full address";
    m.RequestType = "AccountLogout";
    EXPECT_FALSE(m.ToJSON().contains(QLatin1String("Password")));

    EXPECT_EQ(CheckUsernameBody(m),
              QStringLiteral("{ \"language\": \"nl\", \"username\": \"jan@example.nl\", \"token\": "
                             "\"TOK\", \"XAID\": \"07.01\", \"Type\": \"CheckUserName\" }"));
    m.Password = "pw";
    EXPECT_EQ(AccountCreateBody(m),
              QStringLiteral("{ \"language\": \"nl\", \"XAID\": \"07.01\", \"username\": \"jan@example.nl\", "
                             "\"password\": \"pw\", \"token\": \"TOK\",\"Type\": \"AccountCreate\"}"));
    TZevroShipData ship;
    ship.BoatName = "Zwaan";
    ship.BoatLength = 12.5f;
    ship.BoatMMSI = 244123456;
    const QString body = ShipDataBody("TOK", "07.01", ship);
    EXPECT_TRUE(body.contains(QLatin1String("\"boatLength\": \"12.50\"")));
    EXPECT_TRUE(body.contains(QLatin1String("\"boatMMSI\": \"244123456\"")));
    EXPECT_TRUE(body.contains(QLatin1String("\"boatWidth\": \"0.00\"")));
}

TEST(ZevroBodies, DeviceTokenOfAMacAddress) {
    const QString mac = QStringLiteral("00:1A:2B:3C:4D:5E");
    ASSERT_EQ(mac.size(), 17);
    const QString hex =
        QString::fromLatin1(QCryptographicHash::hash(mac.toUtf8(), QCryptographicHash::Md5).toHex())
            .toUpper();
    const QString token = DeviceTokenFor(mac);
    EXPECT_EQ(token.size(), 36);
    EXPECT_EQ(QString(token).remove(QLatin1Char('-')), hex);
    EXPECT_EQ(token[8], QLatin1Char('-'));
    EXPECT_EQ(token[23], QLatin1Char('-'));
    EXPECT_EQ(DeviceTokenFor(QString()), QString());
}

TEST_F(ZevroModule, LoginRepliesAndEvents) {
    std::mutex lock;
    std::vector<std::pair<int, std::string>> replies = {
        {200, R"({"Status":"200","LoggedIn":"TRUE"})"},
        {200, R"({"Status":200,"LoggedIn":false})"},
        {200, R"({"Status":"403","ErrorMessage":"x"})"},
        {200, R"({"LoggedIn":"true"})"},
        {200, ""},
        {500, R"({"Status":"500","ErrorMessage":"down"})"},
    };
    size_t next = 0;
    Server.On("POST", "v3/default.aspx", [&](const httplib::Request&, httplib::Response& aRes) {
        std::lock_guard guard(lock);
        aRes.status = replies[next].first;
        if (!replies[next].second.empty())
            aRes.set_content(replies[next].second, "application/json");
        ++next;
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    struct {
        const char* Expected;
        bool LoggedIn;
        int Status;
    } const cases[] = {
        {"ok 200 |login", true, 200},
        {"ok 200 |login", false, 200},
        {"error 403 x", false, 403}, // LoggedIn unchanged (false)
        {"", false, -1},
        {"", false, -1},
        {"error 500 Internal Server Error|error 500 down", false, 500},
    };
    for (const auto& c : cases) {
        Events.Lines.clear();
        ASSERT_TRUE(Module.Login(QStringLiteral("Jan@Example.NL"), QStringLiteral("se\"c\\ret\n")));
        EXPECT_EQ(Events.Lines.join(QLatin1Char('|')), QString::fromLatin1(c.Expected));
        EXPECT_EQ(Module.LoggedIn(), c.LoggedIn) << c.Expected;
        EXPECT_EQ(Module.Status(), c.Status) << c.Expected;
    }
    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].ContentType, "application/json");
    const auto body = nlohmann::json::parse(requests[0].Body);
    EXPECT_EQ(body["UserName"], "jan@example.nl");
    EXPECT_EQ(body["Password"], "se\"c\\ret\n");
    EXPECT_EQ(body["Token"], DeviceTokenFor(QStringLiteral("00:1A:2B:3C:4D:5E")).toStdString());
    EXPECT_EQ(body["Type"], "AccountLogin");
    // The debug copies show neither the password nor the token.
    EXPECT_FALSE(Module.LastRequestJSON().contains(QLatin1String("se\\\"c")));
    EXPECT_FALSE(Module.LastRequestJSON().contains(Module.Token()));
    EXPECT_TRUE(Module.LastRequestJSON().contains(QLatin1String("\"Password\":\"***\"")));
}

TEST_F(ZevroModule, AccountCallsAndMissingValues) {
    std::vector<std::string> replies = {R"({"Status":"200","AccountExists":"True"})",
                                        R"({"Status":"200","AccountExists":0})",
                                        R"({"Status":"400","ErrorMessage":"exists","LoggedIn":"false"})",
                                        R"({"Status":"200"})", R"({"Status":"200"})"};
    std::mutex lock;
    size_t next = 0;
    Server.On("POST", "v3/default.aspx", [&](const httplib::Request&, httplib::Response& aRes) {
        std::lock_guard guard(lock);
        aRes.set_content(replies[next++], "application/json");
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    ASSERT_TRUE(Module.CheckUsername(QStringLiteral("Jan@X.nl")));
    EXPECT_TRUE(Module.AccountExists());
    ASSERT_TRUE(Module.CheckUsername());
    EXPECT_FALSE(Module.AccountExists());
    Events.Lines.clear();
    ASSERT_TRUE(Module.AccountCreate(QStringLiteral("jan@x.nl"), QStringLiteral("pw")));
    EXPECT_TRUE(Module.AccountExists());
    EXPECT_EQ(Events.Lines.join(QLatin1Char('|')), QStringLiteral("error 400 exists"));
    EXPECT_EQ(Module.LastRequestJSON().count(QLatin1String("***")), 2);
    ASSERT_TRUE(Module.AccountPasswordRecovery());
    EXPECT_TRUE(Module.Password().isEmpty());
    ASSERT_TRUE(Module.Logout());
    const auto requests = Server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(nlohmann::json::parse(requests[0].Body)["Type"], "CheckUserName");
    EXPECT_EQ(nlohmann::json::parse(requests[0].Body)["username"], "jan@x.nl");
    EXPECT_EQ(nlohmann::json::parse(requests[3].Body)["Type"], "AccountPasswordRecovery");
    EXPECT_FALSE(nlohmann::json::parse(requests[4].Body).contains("Password"));

    // No MAC address, so no token: nothing is sent.
    TZevroAPIDataModule bare;
    QStringList warnings;
    bare.SetOnLog([&warnings](const QString& aMessage, TLogLevel) { warnings << aMessage; });
    bare.SetBaseURL(Server.BaseURL());
    bare.SetLanguage("nl");
    bare.SetXAID("07");
    EXPECT_FALSE(bare.Login("a@b.nl", "pw"));
    EXPECT_EQ(warnings, QStringList{"TZevroAPIDataModule.Login - Missing parameter"});
    EXPECT_EQ(Server.Requests().size(), 5u);
}

TEST_F(ZevroModule, RequestFrameAndUnreadableReplies) {
    std::mutex lock;
    std::string reply;
    Server.On("POST", "v3/default.aspx", [&](const httplib::Request&, httplib::Response& aRes) {
        std::lock_guard guard(lock);
        aRes.set_content(reply, "text/html");
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    struct {
        const char* Reply;
        QStringList Lines;
    } const cases[] = {
        {"<html>busy</html>", {"log TZevroAPIDataModule.TryReadJSON - ", "log <html>busy</html>"}},
        {"[1,2]", {}},
        {R"({"ErrorMessage":"no status"})", {}},
        {R"({"Status":"2x"})", {}},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard guard(lock);
            reply = c.Reply;
        }
        Events.Lines.clear();
        ASSERT_TRUE(Module.Logout());
        EXPECT_EQ(Module.Status(), -1) << c.Reply;
        EXPECT_EQ(Module.LastResponseJSON(), QString::fromUtf8(c.Reply));
        ASSERT_EQ(Events.Lines.size(), c.Lines.size()) << Events.Lines.join("|").toStdString();
        for (qsizetype i = 0; i < c.Lines.size(); ++i)
            EXPECT_TRUE(Events.Lines[i].startsWith(c.Lines[i])) << Events.Lines[i].toStdString();
    }
    const auto request = Server.Requests().back();
    EXPECT_EQ(request.Path, "/app_webservices/quillmeres/v3/default.aspx");
    const auto header = [&request](const char* aName) {
        const auto it = request.Headers.find(aName);
        return it == request.Headers.end() ? std::string() : it->second;
    };
    EXPECT_EQ(header("Accept"), "application/json, text/plain; q=0.9, text/html;q=0.8,");
    EXPECT_EQ(header("Accept-Charset"), "utf-8, *;q=0.8");

    // An "AccountExists" that is no Boolean is an error for the caller.
    {
        std::lock_guard guard(lock);
        reply = R"({"Status":"200","AccountExists":"maybe"})";
    }
    EXPECT_THROW(Module.CheckUsername(QStringLiteral("a@b.nl")), EQuillError);
}

TEST_F(ZevroModule, RouteListsAndAFailedList) {
    std::mutex lock;
    std::vector<std::string> replies = {
        R"({"Status":"200","routes":[{"id":"943bf3ea-26a4-4c7b-a9bf-6c18545564d6","name":"Vecht",)"
        R"("fileName":"Vecht.kmz","modified":"1700000000.6","distance":1852},{"id":"bad","name":"B"}]})",
        R"({"Status":"200"})",
        R"({"Status":"200","routes":[]})",
    };
    size_t next = 0;
    Server.On("GET", "routes/api/myroutes", [&](const httplib::Request&, httplib::Response& aRes) {
        std::lock_guard guard(lock);
        aRes.set_content(replies[next++], "application/json");
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    Module.SetToken(QStringLiteral("to&ken=+1"));
    const TDateTime before = NowLocal();
    ASSERT_TRUE(Module.GetMyRoutesList());
    const TDateTime after = NowLocal();
    ASSERT_EQ(Module.RemoteRoutes().Count(), 2);
    const TRemoteRoute* vecht = Module.RemoteRoutes().Items(0);
    EXPECT_EQ(vecht->ID, cRouteID);
    EXPECT_EQ(vecht->Filename, QStringLiteral("Vecht.kmz"));
    EXPECT_EQ(DateTimeToUnixSeconds(vecht->Modified), 1700000001);
    EXPECT_EQ(vecht->Distance, 1852);
    EXPECT_TRUE(Module.RemoteRoutes().Items(1)->ID.isNull());
    // A route without its time is dated when the list was read.
    EXPECT_GE(Module.RemoteRoutes().Items(1)->Modified, before);
    EXPECT_LE(Module.RemoteRoutes().Items(1)->Modified, after);

    // Status 200 without "routes" is no list: the stored routes stay, no list event.
    Events.Lines.clear();
    ASSERT_TRUE(Module.GetMyRoutesList());
    EXPECT_EQ(Module.RemoteRoutes().Count(), 2);
    EXPECT_FALSE(Events.Lines.contains(QStringLiteral("routeslist")));
    EXPECT_EQ(Module.Status(), -1);

    Events.Lines.clear();
    ASSERT_TRUE(Module.GetMyRoutesList());
    EXPECT_EQ(Module.RemoteRoutes().Count(), 0);
    EXPECT_TRUE(Events.Lines.contains(QStringLiteral("routeslist")));

    const auto requests = Server.Requests();
    EXPECT_EQ(requests[0].Param("token"), "to&ken=+1");
    EXPECT_EQ(requests[0].Param("xaid"), "07.01.02.26.01");
    EXPECT_TRUE(Module.FullRequestURL().contains(QLatin1String("token=***")));
    EXPECT_FALSE(Module.FullRequestURL().contains(QLatin1String("to%26ken")));
}

TEST_F(ZevroModule, RouteDownloadIsStoredOnlyWhenComplete) {
    Server.On("GET", "routes/api/myroutes", [](const httplib::Request& aReq, httplib::Response& aRes) {
        if (aReq.get_param_value("id") == "943BF3EA-26A4-4C7B-A9BF-6C18545564D6")
            aRes.set_content("KMZDATA", "application/vnd.google-earth.kmz");
        else {
            aRes.status = 404;
            aRes.set_content("<html>not found</html>", "text/html");
        }
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    Module.OverrideToken(QStringLiteral("TOKEN-1"));
    TTempDir dir;
    TRemoteRoute route;
    route.Clear();
    route.ID = cRouteID;
    route.Filename = QStringLiteral("Vecht.kmz");
    dir.Write("Vecht.kmz", "MINE");
    ASSERT_TRUE(Module.GetRoute(&route, dir.Path()));
    EXPECT_EQ(Module.Status(), 200);
    EXPECT_EQ(dir.Read("Vecht.kmz"), QByteArray("MINE")); // never overwritten
    EXPECT_NE(Module.DownloadedRouteFilename(), dir.File("Vecht.kmz"));
    EXPECT_EQ(ReadFile(Module.DownloadedRouteFilename()), QByteArray("KMZDATA"));
    EXPECT_TRUE(Events.Lines.contains(QStringLiteral("routeretrieved")));
    EXPECT_FALSE(Module.LastRequestJSON().contains(Module.Token()));

    route.ID = QUuid::createUuid();
    route.Filename = QStringLiteral("Other.kmz");
    Events.Lines.clear();
    ASSERT_TRUE(Module.GetRoute(&route, dir.Path()));
    EXPECT_EQ(Module.Status(), 404);
    EXPECT_FALSE(QFile::exists(dir.File("Other.kmz")));
    EXPECT_EQ(Events.Lines.first(), QStringLiteral("error 404 Not Found"));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    const char* const refused[] = {"../evil.kmz", "a/b.kmz", ".hidden", "-x.kmz", "", ".."};
    for (const char* name : refused) {
        route.Filename = QString::fromUtf8(name);
        EXPECT_FALSE(Module.GetRoute(&route, dir.Path())) << name;
    }
    EXPECT_FALSE(Module.GetRoute(&route, dir.File("missing")));
    EXPECT_EQ(Server.Requests().size(), 2u);
}

TEST_F(ZevroModule, RouteUploadReplacementAndDeletion) {
    std::mutex lock;
    std::vector<TAccountServer::TFormPart> posted, put;
    Server.OnForm("POST", "routes/api/myroutes",
                  [&](const httplib::Request&, httplib::Response& aRes, const auto& aParts) {
                      std::lock_guard guard(lock);
                      posted = aParts;
                      aRes.set_content(R"({"Code":200,"Message":"stored","id":"x"})", "application/json");
                  });
    Server.OnForm("PUT", "routes/api/myroutes",
                  [&](const httplib::Request&, httplib::Response& aRes, const auto& aParts) {
                      std::lock_guard guard(lock);
                      put = aParts;
                      aRes.set_content(R"({"Status":"409","Message":"conflict"})", "application/json");
                  });
    std::vector<std::pair<int, std::string>> deletions = {{200, ""}, {204, ""}, {200, R"({"Status":"500"})"}};
    size_t next = 0;
    Server.On("DELETE", "routes/api/myroutes", [&](const httplib::Request&, httplib::Response& aRes) {
        std::lock_guard guard(lock);
        aRes.status = deletions[next].first;
        if (!deletions[next].second.empty())
            aRes.set_content(deletions[next].second, "application/json");
        ++next;
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    TTempDir dir;
    const QString kmz = dir.File("Vecht.kmz");
    WriteKMZArchive(kmz, "doc.kml", QStringLiteral("<kml/>"));

    ASSERT_TRUE(Module.PostRoute(kmz, QStringLiteral("Vecht"), QStringLiteral("Mooi"), 1.0));
    EXPECT_TRUE(Events.Lines.contains(QStringLiteral("routeposted")));
    {
        std::lock_guard guard(lock);
        std::vector<std::string> names, values;
        for (const auto& part : posted) {
            names.push_back(part.Name);
            values.push_back(part.Name == "routeFile" ? part.Content.substr(0, 2) : part.Content);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"token", "xaid", "name", "description", "distance",
                                                   "fileName", "routeFile"}));
        EXPECT_EQ(values, (std::vector<std::string>{Module.Token().toStdString(), "07.01.02.26.01", "Vecht",
                                                    "Mooi", "1852", "Vecht.kmz", "PK"}));
        ASSERT_EQ(posted.size(), 7u);
        EXPECT_EQ(posted[6].ContentType, "application/vnd.google-earth.kmz");
        EXPECT_EQ(posted[6].Filename, "Vecht.kmz");
    }
    EXPECT_FALSE(Module.LastRequestJSON().contains(Module.Token()));

    Events.Lines.clear();
    ASSERT_TRUE(Module.UpdateRoute(kmz, QStringLiteral("Vecht"), QString(), 2.5, cRouteID));
    EXPECT_EQ(Events.Lines, QStringList{"error 409 conflict"});
    {
        std::lock_guard guard(lock);
        ASSERT_EQ(put.size(), 8u);
        EXPECT_EQ(put[2].Name, "id");
        EXPECT_EQ(put[2].Content, "{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}");
        EXPECT_EQ(put[5].Content, "4630");
    }
    EXPECT_FALSE(Module.PostRoute(dir.File("missing.kmz"), QStringLiteral("Vecht"), QString(), 1));
    EXPECT_FALSE(Module.PostRoute(kmz, QString(), QString(), 1));

    Events.Lines.clear();
    ASSERT_TRUE(Module.DeleteRoute(cRouteID));
    EXPECT_TRUE(Events.Lines.contains(QStringLiteral("routedeleted")));
    Events.Lines.clear();
    ASSERT_TRUE(Module.DeleteRoute(cRouteID));
    EXPECT_EQ(Events.Lines, QStringList{"error 204 No Content"});
    Events.Lines.clear();
    ASSERT_TRUE(Module.DeleteRoute(cRouteID));
    EXPECT_EQ(Events.Lines, QStringList{"error 500 "});
    EXPECT_EQ(Server.Requests().back().Param("id"), "943BF3EA-26A4-4C7B-A9BF-6C18545564D6");
    Events.Lines.clear();
    EXPECT_FALSE(Module.DeleteRoute(QUuid()));
    EXPECT_TRUE(Events.Lines.isEmpty());
}

TEST_F(ZevroModule, ShipDataBothWays) {
    std::vector<std::string> replies = {
        R"({"Status":"200","boatName":"Zwaan","boatLength":"12.5","boatMMSI":"244123456.5","AISUserId":"u1"})",
        R"({"Status":"200","Message":"no boat","boatName":"Other"})"};
    std::mutex lock;
    size_t next = 0;
    Server.On("GET", "V4/api/boat", [&](const httplib::Request&, httplib::Response& aRes) {
        std::lock_guard guard(lock);
        aRes.set_content(replies[next++], "application/json");
    });
    Server.Reply("POST", "V4/api/boat", R"({"code":"200","message":"ok"})");
    TStopServerFirst stopFirst{Server};
    Begin();
    ASSERT_TRUE(Module.GetShipData());
    TZevroShipData ship = Module.ShipData();
    EXPECT_EQ(ship.BoatName, QStringLiteral("Zwaan"));
    EXPECT_FLOAT_EQ(ship.BoatLength, 12.5f);
    EXPECT_EQ(ship.BoatMMSI, 244123456); // halves to even
    EXPECT_EQ(ship.BoatAISUserId, QStringLiteral("u1"));
    Events.Lines.clear();
    ASSERT_TRUE(Module.GetShipData());
    EXPECT_EQ(Module.ShipData().BoatName, QStringLiteral("Zwaan"));
    EXPECT_EQ(Module.ErrorMessage(), QStringLiteral("no boat"));
    EXPECT_TRUE(Events.Lines.contains(QStringLiteral("shipdata")));

    ship.BoatLength = 12.5f;
    Module.SetShipData(ship);
    ASSERT_TRUE(Module.PostShipData());
    EXPECT_TRUE(Events.Lines.contains(QStringLiteral("shipdataposted")));
    const auto body = nlohmann::json::parse(Server.Requests().back().Body);
    EXPECT_EQ(body["boatLength"], "12.50");
    EXPECT_EQ(body["boatMMSI"], "244123456");
    EXPECT_EQ(Server.Requests().back().ContentType, "application/json");
    EXPECT_EQ(Server.Requests().back().Param("token"), "");
    EXPECT_EQ(Server.Requests()[0].Param("token"), Module.Token().toStdString());
}

TEST_F(ZevroModule, AReplyThatDribblesEndsAtTheDeadline) {
    // A byte every 200 ms: the idle time-out never trips, the whole reply would take eight seconds.
    Server.On("POST", "v3/default.aspx", [](const httplib::Request&, httplib::Response& aRes) {
        SetDribblingContent(aRes, R"({"Status":"200","ErrorMessage":""}            )",
                            std::chrono::milliseconds(200));
    });
    TStopServerFirst stopFirst{Server};
    Begin();
    Module.SetRequestDeadlineMs(700);
    QElapsedTimer clock;
    clock.start();
    try {
        Module.Logout();
        ADD_FAILURE() << "a reply that does not end in time is no reply";
    } catch (const ERESTRequestError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("did not end within 0.7 s")))
            << e.Message().toStdString();
    }
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(Events.Lines.contains(QStringLiteral("logout"))) << Events.Lines.join("|").toStdString();
}

TEST_F(ZevroModule, NoPlainHttpAndNoUntrustedCertificate) {
    Server.Reply("POST", "v3/default.aspx", R"({"Status":"200"})");
    TStopServerFirst stopFirst{Server};
    Begin();
    Module.SetBaseURL(QString(Server.BaseURL()).replace(QLatin1String("https:"), QLatin1String("http:")));
    EXPECT_THROW(Module.Logout(), ERESTRequestError);
    // The server's certificate is for 127.0.0.1, not for localhost.
    Module.SetBaseURL(
        QString(Server.BaseURL()).replace(QLatin1String("127.0.0.1"), QLatin1String("localhost")));
    EXPECT_THROW(Module.Logout(), ERESTRequestError);
    EXPECT_TRUE(Server.Requests().empty());
}

} // namespace
