// The registry of route services: the built-in table, its ini sections, filtering, the
// availability probes with their cache, the parameter check and the ship's options.

#include "RoutesTestSupport.h"
#include "uEasyCrypt.h"
#include "uIniFile.h"
#include "uOSRM.h"
#include "uRouteModality_Helper.h"
#include "uRoutingService_Manual.h"
#include "uRoutingService_OSRM.h"
#include "uRoutingService_VavuveZuzo.h"
#include "uRoutingService_Zevro.h"
#include "uRoutingService_Zevro_2.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TRouteModalities Boat() {
    return TRouteModalities{TRouteModality::rmBoat};
}
TRouteServiceTypes Api() {
    return TRouteServiceTypes{TRouteServiceType::rsAPIService};
}
TRouteServiceTypes Both() {
    return TRouteServiceTypes{TRouteServiceType::rsManual, TRouteServiceType::rsAPIService};
}

TEST(RouteServices, BuiltInTableInItsOrder) {
    struct TCase {
        bool Switch;
        std::vector<QString> Names;
    };
    const TCase cases[] = {
        // The command-line switch adds the version 1 and the VavuveZuzo service.
        {false, {"Manual", "Zevro2", "OSRM"}},
        {true, {"Manual", "Zevro", "Zevro2", "VavuveZuzo", "OSRM"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Switch);
        TRouteServicesFixture fx(QByteArray(), c.Switch);
        std::vector<QString> names;
        for (int i = 0; i < fx.Services().Count(); ++i)
            names.push_back(fx.Services().Items(i)->Name());
        EXPECT_EQ(names, c.Names);
    }

    TRouteServicesFixture fx;
    TRouteService* manual = fx.Service(cManualGUID());
    TRouteService* v2 = fx.Service(cZevro2GUID());
    TRouteService* vz = fx.Service(cVavuveZuzoGUID());
    TRouteService* osrm = fx.Service(cOSRMGUID());
    ASSERT_TRUE(manual && v2 && vz && osrm && fx.Service(cZevroGUID()));
    EXPECT_TRUE(dynamic_cast<TRouteService_Manual*>(manual));
    EXPECT_TRUE(dynamic_cast<TRouteService_Zevro_2*>(v2));
    EXPECT_TRUE(dynamic_cast<TRouteService_VavuveZuzo*>(vz));
    EXPECT_TRUE(dynamic_cast<TRouteService_OSRM*>(osrm));
    EXPECT_EQ(manual->GetDisplayname(TLanguage::lngGerman), QStringLiteral("Manuell"));
    EXPECT_EQ(manual->GetDisplayname(TLanguage::lngDutch), QStringLiteral("Handmatig"));
    EXPECT_EQ(v2->GetDisplayname(TLanguage::lngGerman), QStringLiteral("Quillmeres App (v2)"));
    EXPECT_EQ(manual->Hint(), QStringLiteral("Bepaal zelf de route"));
    EXPECT_EQ(fx.Services().GetDefaultService(), v2);
    EXPECT_EQ(fx.Services().GetManualService(), manual);
    EXPECT_TRUE(v2->CanBeUsed());
    EXPECT_FALSE(vz->CanBeUsed());
    // OSRM cannot plan, so it is not offered as a button.
    EXPECT_FALSE(osrm->CanBeUsed());
    EXPECT_TRUE(vz->NeedsUserAPIKey());
    EXPECT_TRUE(vz->Features().Contains(TRouteServiceFeature::rsfViapoints));
    EXPECT_FALSE(v2->Features().Contains(TRouteServiceFeature::rsfViapoints));
    EXPECT_TRUE(osrm->RouteModalities().Contains(TRouteModality::rmCar));
    // The default endpoints are https.
    EXPECT_TRUE(v2->URL().startsWith(QStringLiteral("https://"))) << v2->URL().toStdString();
    EXPECT_TRUE(vz->URL().startsWith(QStringLiteral("https://"))) << vz->URL().toStdString();
    EXPECT_TRUE(v2->URL().endsWith(QStringLiteral("/route")));
    EXPECT_TRUE(vz->URL().endsWith(QStringLiteral("/api/routing/1/plan.json")));
    EXPECT_FALSE(fx.Services().fHasChanged);
    // Icons: OSRM has none.
    EXPECT_EQ(manual->Bitmap().size(), QSize(32, 32));
    EXPECT_EQ(v2->Bitmap().size(), QSize(48, 48));
    EXPECT_EQ(vz->Bitmap().size(), QSize(32, 32));
    EXPECT_TRUE(osrm->Bitmap().isNull());
}

TEST(RouteServices, IniRoundTripOfAnOlderFile) {
    const QByteArray fixture = ReadFixture("routeservices.ini");
    TRouteServicesFixture fx(fixture);
    auto* v2 = dynamic_cast<TRouteService_Zevro_2*>(fx.Service(cZevro2GUID()));
    auto* vz = dynamic_cast<TRouteService_VavuveZuzo*>(fx.Service(cVavuveZuzoGUID()));
    auto* manual = dynamic_cast<TRouteService_Manual*>(fx.Service(cManualGUID()));
    ASSERT_TRUE(v2 && vz && manual);
    EXPECT_EQ(v2->URL(), QStringLiteral("https://planner.example.net/v2/route"));
    EXPECT_EQ(v2->APIKey(), QStringLiteral("ABCDEFGH12345678"));
    EXPECT_EQ(v2->NrOfAlternativeRoutes(), 3);
    EXPECT_FALSE(vz->Enabled());
    EXPECT_EQ(vz->APIKey(), QStringLiteral("ABCDEFGH12345678"));
    EXPECT_TRUE(vz->AvoidAreaSTZ() && vz->AvoidAreaKGT() && vz->IgnoreOneWay() && vz->LoweringMastAllowed());
    EXPECT_FALSE(vz->AvoidAreaSea() || vz->AvoidObjectLocks() || vz->AccountForShipDimensions());
    EXPECT_TRUE(manual->AccountForShipDimensions());
    EXPECT_FALSE(manual->LoweringMastAllowed());

    fx.Services().SaveProperties();
    fx.Root->SaveProperties();
    TIniFile* ini = fx.Root->IniFile();
    ini->UpdateFile();
    const QString text = QString::fromUtf8(ReadFile(fx.IniPath));
    // The registry's own section goes at the first save.
    EXPECT_FALSE(text.contains(QStringLiteral("[routeservices]")));
    // The key stays scrambled, never in clear.
    EXPECT_FALSE(text.contains(QStringLiteral("ABCDEFGH12345678")));
    EXPECT_TRUE(text.contains(QStringLiteral("routeserviceapikey=HJLNPPPP88888:<>")));

    // A second tree on the saved file reads the same values back.
    TRouteServicesFixture again(ReadFile(fx.IniPath));
    auto* v2b = dynamic_cast<TRouteService_Zevro_2*>(again.Service(cZevro2GUID()));
    auto* vzb = dynamic_cast<TRouteService_VavuveZuzo*>(again.Service(cVavuveZuzoGUID()));
    ASSERT_TRUE(v2b && vzb);
    EXPECT_EQ(v2b->URL(), v2->URL());
    EXPECT_EQ(v2b->APIKey(), v2->APIKey());
    EXPECT_EQ(v2b->NrOfAlternativeRoutes(), 3);
    EXPECT_EQ(vzb->GetParameters(), vz->GetParameters());
    EXPECT_FALSE(vzb->Enabled());
}

// An address in the user's settings: a planner whose requests carry a secret (the second
// planner's token, VavuveZuzo's key) takes only https, and its built-in address stays for
// anything else, with a warning naming the key; the first planner carries none and may
// take plain http, said once.
TEST(RouteServices, AddressesInTheUsersSettingsThatThePlannerMayNotUseAreRefused) {
    const TRouteServiceDeployment builtIn;
    const QString v1 = builtIn.ZevroEndpoint + "/json/gson?";
    const QString v2 = builtIn.Zevro2Endpoint + "/route";
    const QString vz = builtIn.VavuveZuzoEndpoint + "/api/routing/1/plan.json";
    const QString prefix = "TRouteService.LoadProperties: ";
    struct TCase {
        const char* Why;
        const char* Section;
        const char* Address;
        const QUuid& (*GUID)();
        QString Used;
        QString Said; // exactly once in the log
    };
    const TCase cases[] = {
        {"the token's planner over http", "routeservice_Zevro2", "http://planner.example/v2/route",
         &cZevro2GUID, v2,
         prefix +
             "[routeservice_Zevro2] routeserviceurl=http://planner.example/v2/route is refused (plain "
             "http, and the planner's requests carry a secret); the built-in " +
             v2 + " stays"},
        {"the key's planner over http, on this machine", "routeservice_VavuveZuzo",
         "http://127.0.0.1:8080/vz", &cVavuveZuzoGUID, vz,
         prefix +
             "[routeservice_VavuveZuzo] routeserviceurl=http://127.0.0.1:8080/vz is refused (plain http, "
             "and the planner's requests carry a secret); the built-in " +
             vz + " stays"},
        {"a password in the address", "routeservice_Zevro2", "https://me:secret@planner.example/v2/route",
         &cZevro2GUID, v2,
         prefix +
             "[routeservice_Zevro2] routeserviceurl=https://planner.example/v2/route is refused (a user "
             "name or password in the address); the built-in " +
             v2 + " stays"},
        {"the token's planner over https", "routeservice_Zevro2", "https://planner.example/v2/route",
         &cZevro2GUID, "https://planner.example/v2/route", QString()},
        {"the first planner over http", "routeservice_Zevro", "http://planner.example/v1/json/gson?",
         &cZevroGUID, "http://planner.example/v1/json/gson?",
         prefix + "[routeservice_Zevro] routeserviceurl=http://planner.example/v1/json/gson? is plain http; "
                  "the planner's requests carry no secret"},
        {"the first planner on another scheme", "routeservice_Zevro", "ftp://planner.example/v1", &cZevroGUID,
         v1,
         prefix +
             "[routeservice_Zevro] routeserviceurl=ftp://planner.example/v1 is refused (neither http nor "
             "https); the built-in " +
             v1 + " stays"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRoutesLog log;
        TRouteServicesFixture fx(
            QStringLiteral("[%1]\nrouteserviceurl=%2\n").arg(c.Section, c.Address).toUtf8());
        TRouteService* service = fx.Service(c.GUID());
        ASSERT_NE(service, nullptr);
        EXPECT_EQ(service->URL(), c.Used);
        if (!c.Said.isEmpty()) {
            EXPECT_TRUE(log.Holds(c.Said)) << log.Text().toStdString();
            EXPECT_EQ(log.Text().count(c.Said), 1);
        }
        EXPECT_FALSE(log.Text().contains("secret@")) << "no password in the log";
    }
}

// VavuveZuzo's built-in key comes from the installation's setting, in the scrambled form;
// a key of the user's own in the ini file wins.
TEST(RouteServices, DefaultKeyIsAnInstallationSetting) {
    const QString saved = RouteServiceDeployment().VavuveZuzoDefaultKeyCoded;
    RouteServiceDeployment().VavuveZuzoDefaultKeyCoded = QStringLiteral("HJLNPPPP88888:<>");
    {
        TRouteServicesFixture fx;
        EXPECT_EQ(fx.Service(cVavuveZuzoGUID())->APIKey(), QStringLiteral("ABCDEFGH12345678"));
        TRouteServicesFixture own(QByteArray("[routeservice_VavuveZuzo]\nrouteserviceapikey=HJLNPPPP\n"));
        EXPECT_EQ(own.Service(cVavuveZuzoGUID())->APIKey(), QStringLiteral("ABCDEFGH"));
    }
    RouteServiceDeployment().VavuveZuzoDefaultKeyCoded = saved;
    TRouteServicesFixture none;
    EXPECT_TRUE(none.Service(cVavuveZuzoGUID())->APIKey().isEmpty());
}

TEST(RouteServices, ChangesSaveTheRegistryAndAreReported) {
    TRouteServicesFixture fx;
    std::vector<std::pair<TObject*, TPropID>> reports;
    fx.Services().fOnRouteServiceChange = [&](TObject* Sender, TPropID aProperty) {
        reports.emplace_back(Sender, aProperty);
    };
    auto* v2 = dynamic_cast<TRouteService_Zevro_2*>(fx.Service(cZevro2GUID()));
    ASSERT_TRUE(v2);
    v2->SetNrOfAlternativeRoutes(4);
    v2->SetNrOfAlternativeRoutes(4); // unchanged: no report
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, v2);
    EXPECT_EQ(reports[0].second, TPropID::pidRouteService_NrOfAlternativeRoutes);
    EXPECT_EQ(fx.Root->IniFile()->ReadInteger(QStringLiteral("routeservice_Zevro2"),
                                              QStringLiteral("NrOfAlternativeRoutes"), 0),
              4);
    EXPECT_EQ(v2->GetParameters(), QStringLiteral("NrOfAlternativeRoutes=4"));

    // The ship's options reach the manual and the VavuveZuzo service silently.
    reports.clear();
    fx.Services().SetLoweringMastAllowed(true);
    EXPECT_TRUE(reports.empty());
    auto* manual = dynamic_cast<TRouteService_Manual*>(fx.Service(cManualGUID()));
    auto* vz = dynamic_cast<TRouteService_VavuveZuzo*>(fx.Service(cVavuveZuzoGUID()));
    EXPECT_TRUE(manual->LoweringMastAllowed());
    EXPECT_TRUE(vz->LoweringMastAllowed());
    EXPECT_TRUE(fx.Root->IniFile()->ReadBool(QStringLiteral("routeservice_VavuveZuzo"),
                                             QStringLiteral("LoweringMastAllowed"), false));
    // Set by the user, the same option reports even when it stays the same.
    manual->SetLoweringMastAllowed(true);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].second, TPropID::pidRouteService_LoweringMastAllowed);
}

TEST(RouteServices, Filter) {
    TRouteServicesFixture fx(QByteArray(), false);
    TRouteService* v2 = fx.Service(cZevro2GUID());
    TRouteService* manual = fx.Service(cManualGUID());
    TRouteService* osrm = fx.Service(cOSRMGUID());
    osrm->SetEnabled(false);
    struct TCase {
        const char* Why;
        TRouteModalities Modalities;
        TRouteServiceTypes Types;
        TRouteServiceEnabled Enabled;
        std::vector<TRouteService*> Expected;
        TRouteService* Default;
    };
    const TCase cases[] = {
        {"boat planners that are on", Boat(), Api(), TRouteServiceEnabled::enTRUE, {v2}, v2},
        {"boat services of both kinds", Boat(), Both(), TRouteServiceEnabled::enBOTH, {manual, v2}, v2},
        {"only the disabled ones",
         TRouteModalities{TRouteModality::rmBoat, TRouteModality::rmCar},
         Api(),
         TRouteServiceEnabled::enFALSE,
         {osrm},
         nullptr},
        {"no modality lists nothing", TRouteModalities{}, Both(), TRouteServiceEnabled::enBOTH, {}, nullptr},
        {"walking has no service",
         TRouteModalities{TRouteModality::rmWalk},
         Both(),
         TRouteServiceEnabled::enBOTH,
         {},
         nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        const TRouteServicesFiltered& list = fx.Services().Filter(c.Modalities, c.Types, c.Enabled);
        EXPECT_EQ(list.Items, c.Expected);
        EXPECT_EQ(list.DefaultService, c.Default);
        // The manual service is always named, whether it passed or not.
        EXPECT_EQ(list.ManualService, manual);
    }
    EXPECT_TRUE(fx.Services().HasServiceFor(TRouteModality::rmCar));
    EXPECT_FALSE(fx.Services().HasServiceFor(TRouteModality::rmBike));
    EXPECT_EQ(fx.Services().Next(manual), v2);
    EXPECT_EQ(fx.Services().Next(osrm), nullptr);
    EXPECT_EQ(fx.Services().Next(nullptr), nullptr);
    EXPECT_EQ(fx.Services().ServiceByClass<TRouteService_Zevro_2>(), v2);
    EXPECT_EQ(fx.Services().ServiceByClass<TRouteService_Zevro>(), nullptr);

    fx.Services().ExchangeService(v2, osrm);
    EXPECT_EQ(fx.Services().Items(1), osrm);
}

TEST(RouteServices, ModalityTexts) {
    EXPECT_EQ(
        TRouteModalitiesHelper::ToString(TRouteModalities{TRouteModality::rmWalk, TRouteModality::rmBoat}),
        QStringLiteral("[boot, lopen]"));
    EXPECT_EQ(TRouteModalitiesHelper::ToString(TRouteModalities{}), QStringLiteral("[]"));
    EXPECT_EQ(TRouteModalityHelper::ToString(TRouteModality::rmNone), QStringLiteral("-"));
    EXPECT_EQ(TRouteModalityHelper::ToString(static_cast<TRouteModality>(9)), QString());
}

TEST(RouteServices, ParameterCheck) {
    TRouteServicesFixture fx;
    TRouteService* manual = fx.Service(cManualGUID());
    QStringList lines{QStringLiteral("Waypoints=52.1,4.25,52.375,4.9")};
    EXPECT_TRUE(manual->ValidParameters(&lines));
    EXPECT_EQ(manual->ValidationResult(), QStringLiteral("Engine validator missing"));

    TRouteService* v2 = fx.Service(cZevro2GUID());
    EXPECT_FALSE(v2->ValidParameters(nullptr));
    EXPECT_EQ(v2->ValidationResult(), QStringLiteral("Parameters missing"));

    struct TCase {
        const char* Why;
        QUuid Service;
        QString URL;
        QString Key;
        QStringList Lines;
        QString Expected;
    };
    const QString ok = QStringLiteral("Waypoints=52.1,4.25,52.375,4.9");
    const TCase cases[] = {
        {"a complete request", cZevro2GUID(), "https://p/route", "", {ok}, ""},
        {"no address and odd waypoints: the validator's own comma",
         cZevro2GUID(),
         "",
         "",
         {"Waypoints=52.1,4.25,52.375"},
         "URL missing,Waypoints invalid"},
        {"no waypoint line", cZevro2GUID(), "https://p/route", "", {}, "Waypoints not found"},
        {"a waypoint outside the range",
         cZevro2GUID(),
         "https://p/route",
         "",
         {"Waypoints=95,4.25,52.375,4.9"},
         "Waypoints invalid"},
        {"VavuveZuzo needs its key and a vessel type",
         cVavuveZuzoGUID(),
         "https://vz/plan",
         "",
         {ok},
         "API key missing,Geen scheepstype opgegeven"},
        {"a vessel type the planner cannot take",
         cVavuveZuzoGUID(),
         "https://vz/plan",
         "k",
         {ok, "VesselType=0"},
         "Onbekend scheepstype"},
        {"OSRM never has an address or a key", cOSRMGUID(), "", "", {ok}, "URL missing,API key missing"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TRouteService* s = fx.Service(c.Service);
        s->SetURL(c.URL);
        s->SetAPIKey(c.Key);
        QStringList params = c.Lines;
        EXPECT_EQ(s->ValidParameters(&params), c.Expected.isEmpty());
        EXPECT_EQ(s->ValidationResult(), c.Expected);
        // The service's address and key were appended for the validator.
        EXPECT_EQ(params.value(params.size() - 2), QStringLiteral("EngineURL=") + c.URL);
    }
}

TEST(RouteServices, KeysAreMaskedForShowing) {
    EXPECT_EQ(MaskKey(QStringLiteral("ABCDEFGH12345678")), QStringLiteral("************5678"));
    EXPECT_EQ(MaskKey(QStringLiteral("short")), QStringLiteral("*****"));
    EXPECT_EQ(MaskKey(QString()), QString());
}

// One loopback server standing in for every planner's probe address; each answers with the
// status the test sets for it.
class TProbeServer {
public:
    TProbeServer() {
        fServer.Get("/v1/json/gson", Answer(fV1));
        fServer.Get("/v2/route/.*", [this](const httplib::Request&, httplib::Response& aResponse) {
            ++fHits;
            aResponse.status = fV2.load();
            if (aResponse.status == 200)
                aResponse.set_content("{}", "application/json");
            else if (fV2ErrorBody.load())
                aResponse.set_content(R"({"error":{"code":"MAINT","message":"down for upgrade"}})",
                                      "application/json");
            else
                aResponse.set_content("<html>Service Unavailable</html>", "text/html");
        });
        fServer.Get("/vz/api/routing/1/plan.json", Answer(fVZ));
        fServer.Get("/osrm/route/v1/driving/.*", Answer(fOSRM));
        fServer.Get("/slow/route/.*", [this](const httplib::Request&, httplib::Response& aResponse) {
            // Past the probe's 5000 ms time-out, but ends well before the test does.
            std::this_thread::sleep_for(std::chrono::milliseconds(7000));
            ++fHits;
            aResponse.set_content("{}", "application/json");
        });
        fServer.Start();
    }
    ~TProbeServer() { fServer.Stop(); }
    QString Base() const { return fServer.BaseUrl(); }
    int Hits() const { return fHits.load(); }
    std::vector<THttpTestServer::TRecorded> Requests() const { return fServer.Requests(); }
    std::atomic<int> fV1{200}, fV2{200}, fVZ{403}, fOSRM{200};
    std::atomic<bool> fV2ErrorBody{true};

private:
    THttpTestServer::THandler Answer(std::atomic<int>& aStatus, std::string aErrorBody = "{}") {
        return [this, &aStatus, aErrorBody](const httplib::Request&, httplib::Response& aResponse) {
            ++fHits;
            aResponse.status = aStatus.load();
            aResponse.set_content(aResponse.status == 200 ? "{}" : aErrorBody, "application/json");
        };
    }
    THttpTestServer fServer;
    std::atomic<int> fHits{0};
};

TEST(RouteServices, AvailabilityFollowsTheProbesAnswer) {
    TProbeServer server;
    TRouteServicesFixture fx(QByteArray(), true, server.Base());
    struct TCase {
        const char* Why;
        QUuid Service;
        int V1, V2, VZ;
        bool Available;
        QString ErrorCode;
    };
    const TCase cases[] = {
        {"the manual service needs nobody", cManualGUID(), 500, 500, 500, true, ""},
        {"version 2 answers 200", cZevro2GUID(), 200, 200, 403, true, ""},
        {"version 2 in maintenance: the error body's code", cZevro2GUID(), 200, 503, 403, false, "MAINT"},
        {"version 2 refuses the token", cZevro2GUID(), 200, 401, 403, false, "MAINT"},
        {"version 1 answers 200", cZevroGUID(), 200, 200, 403, true, ""},
        {"version 1 is gone", cZevroGUID(), 404, 200, 403, false, ""},
        // VavuveZuzo refuses a keyless request with 403: that is its sign of life.
        {"VavuveZuzo answers its 403", cVavuveZuzoGUID(), 200, 200, 403, true, ""},
        {"VavuveZuzo answering 200 is something else", cVavuveZuzoGUID(), 200, 200, 200, false, "200"},
        {"VavuveZuzo fails", cVavuveZuzoGUID(), 200, 200, 500, false, "500"},
        // OSRM can be reached but cannot plan.
        {"OSRM is never available for planning", cOSRMGUID(), 200, 200, 403, false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        server.fV1 = c.V1;
        server.fV2 = c.V2;
        server.fVZ = c.VZ;
        TRouteServicesFixture fresh(QByteArray(), true, server.Base()); // no cached answer
        TRouteService* s = fresh.Service(c.Service);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->IsAvailable(), c.Available);
        EXPECT_EQ(s->ErrorCode(), c.ErrorCode);
        EXPECT_EQ(s->UnAvailabilityLog().Count(), c.Available ? 0 : 1);
    }
    // Without the planner's error body the status is the code: maintenance stays recognisable.
    server.fV2 = 503;
    server.fV2ErrorBody = false;
    {
        TRouteServicesFixture fresh(QByteArray(), true, server.Base());
        TRouteService* v2 = fresh.Service(cZevro2GUID());
        EXPECT_FALSE(v2->IsAvailable());
        EXPECT_EQ(v2->ErrorCode(), QStringLiteral("503"));
    }
    server.fV2ErrorBody = true;

    QString code, msg;
    EXPECT_TRUE(OSRM_Probe(code, msg));
    server.fOSRM = 502;
    EXPECT_FALSE(OSRM_Probe(code, msg));
    EXPECT_EQ(msg, QStringLiteral("OSRM API not available"));

    // The probe carried the bearer token.
    bool sawToken = false;
    for (const auto& r : server.Requests())
        if (r.Path.rfind("/v2/route/52.704196,5.304551;52.703027,5.338368", 0) == 0) {
            const auto auth = r.Headers.find("Authorization");
            sawToken = auth != r.Headers.end() && auth->second == "Bearer TokenAbc123TokenAbc123";
            EXPECT_NE(r.Query.find("numberOfAlternative=0"), std::string::npos);
        }
    EXPECT_TRUE(sawToken);
}

TEST(RouteServices, ProbeAnswerIsKeptTwoSeconds) {
    TProbeServer server;
    TRoutesLog log;
    TRouteServicesFixture fx(QByteArray(), true, server.Base());
    TRouteService* v1 = fx.Service(cZevroGUID());
    server.fV1 = 500;
    EXPECT_FALSE(v1->IsAvailable());
    EXPECT_FALSE(v1->IsAvailable()); // cached: no probe, no second log item
    EXPECT_EQ(server.Hits(), 1);
    EXPECT_EQ(v1->UnAvailabilityLog().Count(), 1);
    EXPECT_TRUE(log.Holds(QStringLiteral("Routeservice Error (Zevro)")));
    server.fV1 = 200;
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    EXPECT_TRUE(v1->IsAvailable());
    EXPECT_EQ(server.Hits(), 2);
    v1->UnAvailabilityLog().Reset();
    EXPECT_EQ(v1->UnAvailabilityLog().Count(), 0);

    // The registry's getters probe too.
    TRouteServicesFixture down(QByteArray(), false, QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(down.Services().GetFirstAvailable(), down.Service(cManualGUID()));
    EXPECT_EQ(down.Services()
                  .Filter(TRouteModalities{TRouteModality::rmBoat},
                          TRouteServiceTypes{TRouteServiceType::rsAPIService}, TRouteServiceEnabled::enTRUE)
                  .GetFirstAvailable(),
              nullptr);
    EXPECT_EQ(down.Services().AvailableCount(), 1); // the manual service
}

TEST(RouteServices, ProbeFailuresOfTheirOwn) {
    TProbeServer server;
    TRouteServicesFixture fx(QByteArray(), true, server.Base());
    TRouteService* v2 = fx.Service(cZevro2GUID());

    // An answer that comes too late.
    v2->SetURL(server.Base() + QStringLiteral("/slow/route"));
    EXPECT_FALSE(v2->IsAvailable());
    EXPECT_EQ(v2->ErrorCode(), QStringLiteral("ENetHTTPClientException"));
    EXPECT_TRUE(v2->ErrorMsg().startsWith(QStringLiteral("HTTP Error:  "))) << v2->ErrorMsg().toStdString();

    // The token never goes to a plain http address elsewhere; nothing is sent.
    TRouteServicesFixture plain(QByteArray(), true, server.Base());
    TRouteService* p2 = plain.Service(cZevro2GUID());
    p2->SetURL(QStringLiteral("http://planner.example.invalid/route"));
    EXPECT_FALSE(p2->IsAvailable());
    EXPECT_EQ(p2->ErrorCode(), QStringLiteral("Exception"));

    // A probe that raises.
    TRouteService* manual = plain.Service(cManualGUID());
    manual->EngineAvailable = [](QString&, QString&) -> bool {
        throw EQuillError(QStringLiteral("probe broke"));
    };
    EXPECT_FALSE(manual->IsAvailable());
    EXPECT_EQ(manual->ErrorCode(), QStringLiteral("-1"));
    EXPECT_EQ(manual->ErrorMsg(), QStringLiteral("probe broke"));
    // No probe at all.
    TRouteService bare(nullptr);
    EXPECT_FALSE(bare.IsAvailable());
    EXPECT_TRUE(bare.ErrorCode().isEmpty());
}

// Probes of one service from several threads at once: one probe, one answer for all.
TEST(RouteServices, ConcurrentProbesShareOneAnswer) {
    TProbeServer server;
    TRouteServicesFixture fx(QByteArray(), true, server.Base());
    TRouteService* v1 = fx.Service(cZevroGUID());
    std::vector<std::thread> threads;
    std::atomic<int> available{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            if (v1->IsAvailable())
                ++available;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(available.load(), 4);
    EXPECT_EQ(server.Hits(), 1);
}

} // namespace
