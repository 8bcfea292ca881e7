#pragma once

// The loopback HTTPS update server of the fetch-task tests (a throw-away CA) and a service
// with the fetch tasks installed, recording its events as lines of text.

#include "../model/SettingsTestSupport.h"
#include "OnlineTestPki.h"

#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uDM_UpdateService.h"
#include "uDeployment.h"
#include "uLayers.h"
#include "uMainThread.h"
#include "uNewsItems.h"
#include "uOverlays.h"
#include "uUpdateFetchTasks.h"

#include <httplib.h>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fetchtest {

// Documents by path; a cut one announces its full length and breaks off half-way, a looping
// one sends every request back to itself, another one sends it to its Location. Every answer
// carries a validator (an ETag made from the body, unless told otherwise) and honours a range
// with If-Range as a web server does: a range of another validator gets the whole body.
class TFetchServer {
public:
    struct TDocument {
        // Brace lists give the leading members; the rest keep their defaults.
        TDocument(int aStatus = 200, std::string aBody = {}, bool aCut = false, bool aLoop = false,
                  std::string aLocation = {}, int aDribbleMs = 0)
            : Status(aStatus), Body(std::move(aBody)), Cut(aCut), Loop(aLoop), Location(std::move(aLocation)),
              DribbleMs(aDribbleMs) {}
        int Status;
        std::string Body;
        bool Cut;
        bool Loop;
        std::string Location;     // redirects there
        int DribbleMs;            // above 0: sent one byte per this many milliseconds
        std::size_t CutAfter = 0; // above 0: breaks off after this many bytes (instead of half-way)
        std::string ContentType = "application/octet-stream";
        // The validator: ETag (empty: one made from the body) unless there is none; a server
        // that does not know If-Range answers every range from the body it has.
        std::string ETag;
        bool NoValidator = false;
        bool IgnoresIfRange = false;
        // Above all of that, a server that answers every range with this 206: its
        // Content-Range and body, whatever was asked.
        std::string PartRange;
        std::string PartBody;

        std::string Validator() const {
            if (NoValidator)
                return {};
            if (!ETag.empty())
                return ETag;
            std::string made(1, '"');
            made.append(std::to_string(std::hash<std::string>{}(Body))).push_back('"');
            return made;
        }
    };

    TFetchServer()
        : fServer(std::make_unique<httplib::SSLServer>(Pki().Cert.toStdString().c_str(),
                                                       Pki().Key.toStdString().c_str())) {
        fServer->Get(".*", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            TDocument doc{404, "not here", false};
            {
                std::lock_guard lock(fLock);
                fRequests.push_back(aReq.target);
                if (aReq.has_header("Range"))
                    fRanges.push_back(aReq.path + " " + aReq.get_header_value("Range"));
                if (aReq.has_header("If-Range"))
                    fIfRanges.push_back(aReq.path + " " + aReq.get_header_value("If-Range"));
                if (const auto it = fDocuments.find(aReq.path); it != fDocuments.end())
                    doc = it->second;
            }
            if (doc.Loop || !doc.Location.empty()) {
                aRes.set_redirect(doc.Loop ? aReq.path : doc.Location, 302);
                return;
            }
            const std::string validator = doc.Validator();
            if (!validator.empty())
                aRes.set_header("ETag", validator);
            // The server library answers a range by itself; these are what it does not know.
            auto& ranges = const_cast<httplib::Request&>(aReq).ranges;
            if (!ranges.empty() && !doc.PartRange.empty()) {
                ranges.clear();
                aRes.status = 206;
                aRes.set_header("Content-Range", doc.PartRange);
                aRes.set_content(doc.PartBody, doc.ContentType.c_str());
                return;
            }
            if (!ranges.empty() && aReq.has_header("If-Range") && !doc.IgnoresIfRange &&
                aReq.get_header_value("If-Range") != validator)
                ranges.clear();
            // A 200 is left to the server library, which makes it a 206 for a range.
            if (doc.Status != 200)
                aRes.status = doc.Status;
            if (doc.DribbleMs > 0) {
                SetDribblingContent(aRes, doc.Body, std::chrono::milliseconds(doc.DribbleMs),
                                    doc.ContentType.c_str());
                return;
            }
            if (!doc.Cut && doc.CutAfter == 0) {
                aRes.set_content(doc.Body, doc.ContentType.c_str());
                return;
            }
            const std::string sent = doc.Body.substr(0, doc.Cut ? doc.Body.size() / 2 : doc.CutAfter);
            aRes.set_content_provider(doc.Body.size(), doc.ContentType.c_str(),
                                      [sent](std::size_t aOffset, std::size_t, httplib::DataSink& aSink) {
                                          if (aOffset < sent.size())
                                              aSink.write(sent.data() + aOffset, sent.size() - aOffset);
                                          return aOffset < sent.size();
                                      });
        });
        fPort = fServer->bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer->listen_after_bind(); });
        while (!fServer->is_running())
            std::this_thread::yield();
    }
    ~TFetchServer() {
        fServer->stop();
        fThread.join();
    }
    void Serve(const std::string& aPath, TDocument aDocument) {
        std::lock_guard lock(fLock);
        fDocuments[aPath] = std::move(aDocument);
    }
    QString Url(const QString& aPath = QString()) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(fPort).arg(aPath);
    }
    std::vector<std::string> Requests() const {
        std::lock_guard lock(fLock);
        return fRequests;
    }
    int Count(const std::string& aTarget) const {
        const auto r = Requests();
        return static_cast<int>(std::count(r.begin(), r.end(), aTarget));
    }
    // "path range" of every request that asked for a range.
    std::vector<std::string> Ranges() const {
        std::lock_guard lock(fLock);
        return fRanges;
    }
    // "path validator" of every request that asked for a range only of that file.
    std::vector<std::string> IfRanges() const {
        std::lock_guard lock(fLock);
        return fIfRanges;
    }

private:
    std::unique_ptr<httplib::SSLServer> fServer;
    std::thread fThread;
    int fPort = 0;
    mutable std::mutex fLock;
    std::map<std::string, TDocument> fDocuments;
    std::vector<std::string> fRequests;
    std::vector<std::string> fRanges;
    std::vector<std::string> fIfRanges;
};

// What a misbehaving server answers in place of a document.
inline const std::string cHtmlPage =
    "<!DOCTYPE html>\n<html><head><title>Markers</title></head><body>Not found</body></html>";

inline const char* const cMaster =
    R"({"buildID":"b1","baseURL":"","ownsObjects":true,"listHelper":[)"
    R"({"updateType":"utNews","uRL":"news.json"},{"updateType":"utTips","uRL":"tips.json"},)"
    R"({"updateType":"utNtM","uRL":"ntm.json"},{"updateType":"utApplication","uRL":"app.json"},)"
    R"({"updateType":"utDataset","uRL":"data/catalog.json"},{"updateType":"utTSD","uRL":"tsd/catalog.json"},)"
    R"({"updateType":"utMicroMessage","uRL":"micro.json"},{"updateType":"utTasks","uRL":"tasks.json"},)"
    R"({"updateType":"utAreaCatalog","uRL":"area.json"}]})";

inline const std::array cAllTypes = {
    TUpdateType::utTasks,   TUpdateType::utTips,        TUpdateType::utNews,
    TUpdateType::utDataset, TUpdateType::utApplication, TUpdateType::utMicroMessage,
    TUpdateType::utNtM,     TUpdateType::utTSD,         TUpdateType::utAreaCatalog};

// A service with the fetch tasks installed, recording its events as lines of text; the
// global settings are a tree in a temporary folder, its layers and overlays in folders of
// their own.
struct TFetchFixture {
    TFetchFixture() {
        InstallNewsItemsFactory();
        Settings_ = std::make_unique<TSettingsFixture>();
        Settings = Settings_->Root.get();
        Settings->Layers()->SetRootDir(LayersDir.PathWithDelim());
        Settings->Overlays()->SetRootDir(OverlaysDir.PathWithDelim());
        TUpdateFetchTasks::Install();
        TUpdateFetchTasks::SetDownloadsFolder(Downloads.Path());
        Checker.SetSkipTest(true);
        Service.SetCheckInternet(&Checker);
        Service.SetTickClock([this] { return Tick += 61000; });
        Service.SetMasterURL(Server.Url("/u"));
        Service.SetMasterControlfile("updates.json");
        Service.OnLog = [this](TObject*, const QString& aMsg, TUpdateType aType, bool aLast) {
            Events.push_back(QStringLiteral("log %1%2: %3")
                                 .arg(TUpdateTypeHelper::ToString(aType), aLast ? "!" : "", aMsg));
        };
        Service.OnGetMessage = [](TObject*, std::int32_t aCode, QString& aMessage) {
            aMessage = QStringLiteral("code %1 %d").arg(aCode);
        };
        Service.OnNotify = [this](TObject*, const QString& aMsg, TUpdateType aType, bool aLast,
                                  TUpdateNotifyState) {
            Events.push_back(QStringLiteral("notify %1 %2%3")
                                 .arg(aMsg, TUpdateTypeHelper::ToString(aType), aLast ? "!" : ""));
        };
        Service.OnEndUpdate = [this](TObject*, TUpdateType aType, std::int32_t aTag) {
            Events.push_back(QStringLiteral("end %1 %2").arg(TUpdateTypeHelper::ToString(aType)).arg(aTag));
            if (aType == TUpdateType::utNtM)
                if (auto list = Service.TakeNotices())
                    NoticesHanded.push_back(list->Count());
        };
        Service.OnEndFetchUpdates = [this](TObject*) { ++Finished; };
        Service.OnAbortUpdate = [this](TObject*, TUpdateType, std::int32_t) { ++Finished; };
        Server.Serve("/u/updates.json", {200, cMaster});
    }
    ~TFetchFixture() {
        for (TUpdateType type : cAllTypes)
            TDM_UpdateService::SetTypeTask(type, {});
        TUpdateFetchTasks::SetDownloadsFolder(QString());
        TDeployment::Load(QString());
        Settings = nullptr;
    }
    // The installation's deployment file names aKey as the maker's signing key.
    void InstallationKey(const QString& aKey) {
        TDeployment::Load(
            Installation.Write("deployment.ini", ("[online]\nupdatesigningkey=" + aKey + "\n").toUtf8()));
    }
    // One run of aType; false when it did not end.
    bool Run(TUpdateType aType) {
        const int before = Finished;
        Service.FetchUpdates(TUpdateTypes{aType});
        return WaitFor([&] { return Finished == before + 1 && !Service.IsUpdating(); });
    }
    bool Has(const QString& aEvent) const { return IndexOf(aEvent) >= 0; }
    int IndexOf(const QString& aEvent) const {
        const auto it = std::find(Events.begin(), Events.end(), aEvent);
        return it == Events.end() ? -1 : static_cast<int>(it - Events.begin());
    }
    QString Dump() const { return QStringList(Events.begin(), Events.end()).join('\n'); }
    TAppSettings* App() const { return Settings->AppSettings(); }
    TNewsItems* Stored(bool aTips) const {
        return dynamic_cast<TNewsItems*>(aTips ? App()->Tips() : App()->News());
    }

    TTempDir LayersDir;
    TTempDir OverlaysDir;
    std::unique_ptr<TSettingsFixture> Settings_;
    TTempDir Downloads;
    TTempDir Installation;
    TFetchServer Server;
    TCheckInternet Checker;
    std::atomic<std::uint64_t> Tick{1000};
    std::vector<QString> Events;
    std::vector<int> NoticesHanded;
    int Finished = 0;
    TDM_UpdateService Service;
};

} // namespace fetchtest
