#pragma once

// The route services as the program has them: a settings tree on an ini file in a fresh
// folder, its registry built from the built-in services (with the switch that adds the
// version 1 and VavuveZuzo services) and made the program's Settings, the planner hosts
// pointed at a loopback server, and a map line the engines draw into.

#include "TestSupport.h"
#include "uECObservers.h"
#include "uECRouting.h"
#include "uECShapes.h"
#include "uGlobalParams.h"
#include "uLogging.h"
#include "uRouteSettings.h"
#include "uRoutingServices_BuiltIn.h"
#include "uSettingsObject.h"

#include <httplib.h>

#include <memory>

// Starts the log on a file of its own for as long as the object lives.
class TRoutesLog {
public:
    TRoutesLog() {
        fFile = fDir.File("Log.txt");
        LogStop();
        TryLogStart(fFile);
    }
    ~TRoutesLog() { LogStop(); }
    QString Text() const { return QString::fromUtf8(ReadFile(fFile)); }
    // Waits until the log holds aText (the writer may lag behind).
    bool Holds(const QString& aText) const {
        return WaitFor([&] { return Text().contains(aText); }, std::chrono::seconds(10));
    }

private:
    TTempDir fDir;
    QString fFile;
};

class TRouteServicesFixture {
public:
    // aIni: the file's text before the tree loads it (none when null).
    explicit TRouteServicesFixture(const QByteArray& aIni = QByteArray(), bool aRoutingServicesSwitch = true,
                                   const QString& aPlannerBase = QString()) {
        fSavedDeployment = RouteServiceDeployment();
        fSavedSwitch = paramRoutingServices;
        paramRoutingServices = aRoutingServicesSwitch;
        if (!aPlannerBase.isEmpty()) {
            TRouteServiceDeployment& d = RouteServiceDeployment();
            d.ZevroEndpoint = aPlannerBase + QStringLiteral("/v1");
            d.Zevro2Endpoint = aPlannerBase + QStringLiteral("/v2");
            d.VavuveZuzoEndpoint = aPlannerBase + QStringLiteral("/vz");
            d.OSRMEndpoint = aPlannerBase + QStringLiteral("/osrm");
            d.Zevro2AccessToken = QStringLiteral("TokenAbc123TokenAbc123");
        }
        RegisterBuiltInRouteServices();
        IniPath = Dir.File("Quillmere.ini");
        if (!aIni.isNull())
            WriteFile(IniPath, aIni);
        Root = std::make_unique<TSettings>(IniPath, [](TObject*, TPropID) {});
        Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgRouteSettings});
        fSavedSettings = Settings;
        Settings = Root.get();
    }
    ~TRouteServicesFixture() {
        Settings = fSavedSettings;
        Root.reset();
        paramRoutingServices = fSavedSwitch;
        RouteServiceDeployment() = fSavedDeployment;
        TRouteServices::BuiltInServices().clear();
    }

    TRouteServices& Services() const { return *Root->RouteSettings()->RouteServices(); }
    TRouteService* Service(const QUuid& aGUID) const { return Services().ServiceByGUID(aGUID); }

    TTempDir Dir;
    QString IniPath;
    std::unique_ptr<TSettings> Root;

private:
    TRouteServiceDeployment fSavedDeployment;
    bool fSavedSwitch = false;
    TSettings* fSavedSettings = nullptr;
};

// What one finished request told, copied out of its routing data.
struct TRouteOutcome {
    bool Done = false;
    bool Valid = false;
    bool Failed = false;
    QString Url;
    QString Error;
    int ResponseCode = -1;
    std::vector<TLatLng> Points;
    std::vector<std::string> Events; // the engine's and the observer's reports, in order
};

// The map side of a request: a line in a group, the routing engine with the service's
// routines installed, and an observer.
class TRouteRun {
public:
    explicit TRouteRun(TRouteService* aService) {
        fObservers.Attach(&fObserver);
        fObserver.OnChangeRoute = [this](TECThreadDataRoute*) {
            fOutcome.Events.push_back("observer-change");
        };
        fObserver.OnErrorRoute = [this](TECThreadDataRoute*) { fOutcome.Events.push_back("observer-error"); };
        fRouting.OnChangeRoute = [this](TECShapeLine*, const QString&) {
            fOutcome.Events.push_back("change");
        };
        fRouting.OnErrorRoute = [this](TECRouting*, TECThreadDataRoute*) {
            fOutcome.Events.push_back("error");
        };
        fRouting.InstallEngine(aService->Name(), aService->EngineURL, aService->EngineExecute,
                               aService->EngineValidateURL);
        Line = fGroup.Lines().AddLine();
    }
    ~TRouteRun() { fObservers.Detach(&fObserver); }

    // Runs one request to its end on the routing thread, waiting on the main thread.
    TRouteOutcome Run(const std::vector<double>& aWayPoints, const QString& aParams,
                      std::chrono::milliseconds aTimeout = std::chrono::seconds(60)) {
        fOutcome = TRouteOutcome();
        fRouting.Request(aWayPoints, aParams, Line, [this](TECThreadDataRoute* aData) {
            fOutcome.Done = true;
            fOutcome.Valid = aData->Valid;
            fOutcome.Failed = aData->Failed();
            fOutcome.Url = aData->Url;
            fOutcome.Error = aData->Error;
            fOutcome.ResponseCode = aData->Http.ResponseCode;
            fOutcome.Points = aData->Points;
        });
        EXPECT_TRUE(WaitFor([&] { return fOutcome.Done; }, aTimeout));
        EXPECT_TRUE(WaitFor([&] { return !fRouting.Busy(); }, aTimeout));
        return fOutcome;
    }
    std::vector<TLatLng> LinePoints() const {
        std::vector<TLatLng> points;
        for (int i = 0; i < Line->Count(); ++i)
            points.push_back({Line->Point(i).Latitude, Line->Point(i).Longitude});
        return points;
    }

    TECShapeLine* Line = nullptr;
    TECRouting& Routing() { return fRouting; }

private:
    TECShapes fGroup{QStringLiteral("routes")};
    TNativeMapObservers fObservers;
    TNativeMapObserver fObserver;
    TECRouting fRouting{&fObservers};
    TRouteOutcome fOutcome;
};

// The parameter lines the chart view sends for a ship, as one text.
inline QString ShipParams(bool aAccountForDimensions, const QString& aServiceLines = QString()) {
    QString text = aServiceLines;
    text += QStringLiteral("Waypoints=52.1,4.25,52.375,4.9\r\n");
    text += QStringLiteral("AccountForShipDimensions=") + (aAccountForDimensions ? "-1" : "0") + "\r\n";
    text += QStringLiteral("LoweringMastAllowed=0\r\nVesselType=2\r\n");
    text += QStringLiteral("VesselLength=9.5\r\nVesselWidth=3,2\r\nVesselDepth=1.1\r\nVesselHeight=2.8\r\n");
    text += QStringLiteral("VesselMinHeight=2.1\r\nVesselWeight=5.5\r\n");
    text += QStringLiteral("VesselNominalSpeed=11.112\r\nVesselMaxSpeed=14.816");
    return text;
}

// A loopback planner that answers every GET under its paths with the reply and status the
// test sets, after an optional delay, and records the requests.
class TPlannerServer {
public:
    TPlannerServer() {
        auto answer = [this](const httplib::Request&, httplib::Response& aResponse) {
            int delay = 0;
            {
                std::lock_guard lock(fLock);
                aResponse.status = fStatus;
                aResponse.set_content(fReply, "application/json");
                delay = fDelayMs;
            }
            if (delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        };
        fServer.Get("/.*", answer);
        fServer.Start();
    }
    // The server's threads end before the reply they read goes.
    ~TPlannerServer() { fServer.Stop(); }
    void Answer(const std::string& aReply, int aStatus = 200, int aDelayMs = 0) {
        std::lock_guard lock(fLock);
        fReply = aReply;
        fStatus = aStatus;
        fDelayMs = aDelayMs;
    }
    QString Base() const { return fServer.BaseUrl(); }
    std::vector<THttpTestServer::TRecorded> Requests() const { return fServer.Requests(); }
    THttpTestServer::TRecorded Last() const {
        const auto all = Requests();
        return all.empty() ? THttpTestServer::TRecorded() : all.back();
    }

private:
    THttpTestServer fServer;
    std::mutex fLock;
    std::string fReply = "{}";
    int fStatus = 200;
    int fDelayMs = 0;
};

inline std::string HeaderOf(const THttpTestServer::TRecorded& aRequest, const std::string& aName) {
    const auto it = aRequest.Headers.find(aName);
    return it == aRequest.Headers.end() ? std::string() : it->second;
}

inline const std::vector<double> cTwoWaypoints{52.1, 4.25, 52.375, 4.9};
