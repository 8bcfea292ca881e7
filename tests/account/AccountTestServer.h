#pragma once

// A loopback HTTPS stand-in of the cloud account service for the account tests: a throw-away
// CA (trusted through the TLS defaults) and a server certificate for 127.0.0.1, made with the
// openssl tool once per test program, and a server on a free port that records each request.

#include "LoopbackPki.h"
#include "TestSupport.h"
#include "uZevroAPIDataModule.h"

#include <httplib.h>

#include <QSslCertificate>
#include <QSslConfiguration>

#include <unistd.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Loopback addresses of the service's own, for the tests that reach it the way the program does:
// on the https port, where the connectivity checker's probe of the account service knocks too.
// One per test, as the tests run side by side.
inline const char* const cAccountServiceHosts[] = {"127.66.103.1", "127.66.103.2"};

inline TLoopbackPki& AccountPki() {
    static TLoopbackPki pki(QStringLiteral("Account Test CA"),
                            {"127.0.0.1", cAccountServiceHosts[0], cAccountServiceHosts[1]});
    return pki;
}

struct TAccountRequest {
    std::string Method, Path, Body, ContentType;
    httplib::Params Query;
    std::multimap<std::string, std::string> Headers;
    std::string Param(const std::string& aName) const {
        const auto it = Query.find(aName);
        return it == Query.end() ? std::string() : it->second;
    }
};

class TAccountServer {
public:
    using THandler = std::function<void(const httplib::Request&, httplib::Response&)>;
    TAccountServer()
        : fServer(AccountPki().Cert.toStdString().c_str(), AccountPki().Key.toStdString().c_str()) {}
    ~TAccountServer() { Stop(); }
    // Stops listening and waits for the server's threads, so whatever the handlers used may go.
    void Stop() {
        fServer.stop();
        if (fThread.joinable())
            fThread.join();
    }
    // Routes on the service's path; add them before Start.
    void On(const std::string& aMethod, const std::string& aResource, THandler aHandler) {
        const std::string pattern = "/app_webservices/quillmeres/" + aResource;
        auto recording = [this, aHandler](const httplib::Request& aReq, httplib::Response& aRes) {
            {
                std::lock_guard guard(fLock);
                fRequests.push_back({aReq.method,
                                     aReq.path,
                                     aReq.body,
                                     aReq.get_header_value("Content-Type"),
                                     aReq.params,
                                     {aReq.headers.begin(), aReq.headers.end()}});
            }
            aHandler(aReq, aRes);
        };
        if (aMethod == "GET")
            fServer.Get(pattern, recording);
        else if (aMethod == "POST")
            fServer.Post(pattern, recording);
        else if (aMethod == "PUT")
            fServer.Put(pattern, recording);
        else
            fServer.Delete(pattern, recording);
    }
    // A form upload, its parts in the order they came over the wire.
    struct TFormPart {
        std::string Name, Filename, ContentType, Content;
    };
    using TFormHandler =
        std::function<void(const httplib::Request&, httplib::Response&, const std::vector<TFormPart>&)>;
    void OnForm(const std::string& aMethod, const std::string& aResource, TFormHandler aHandler) {
        const std::string pattern = "/app_webservices/quillmeres/" + aResource;
        auto reading = [this, aHandler](const httplib::Request& aReq, httplib::Response& aRes,
                                        const httplib::ContentReader& aReader) {
            std::vector<TFormPart> parts;
            aReader(
                [&parts](const httplib::MultipartFormData& aFile) {
                    parts.push_back({aFile.name, aFile.filename, aFile.content_type, {}});
                    return true;
                },
                [&parts](const char* aData, size_t aLength) {
                    parts.back().Content.append(aData, aLength);
                    return true;
                });
            {
                std::lock_guard guard(fLock);
                fRequests.push_back({aReq.method,
                                     aReq.path,
                                     {},
                                     aReq.get_header_value("Content-Type"),
                                     aReq.params,
                                     {aReq.headers.begin(), aReq.headers.end()}});
            }
            aHandler(aReq, aRes, parts);
        };
        if (aMethod == "PUT")
            fServer.Put(pattern, reading);
        else
            fServer.Post(pattern, reading);
    }
    // A JSON reply for every request of aMethod on aResource.
    void Reply(const std::string& aMethod, const std::string& aResource, const std::string& aJSON,
               int aStatus = 200) {
        On(aMethod, aResource, [aJSON, aStatus](const httplib::Request&, httplib::Response& aRes) {
            aRes.status = aStatus;
            if (!aJSON.empty())
                aRes.set_content(aJSON, "application/json");
        });
    }
    void Start() {
        fPort = fServer.bind_to_any_port("127.0.0.1");
        Listen();
    }
    // On aHost at aPort (443 needs the right to bind it); false when it cannot listen there.
    bool StartAt(const char* aHost, int aPort) {
        if (!fServer.bind_to_port(aHost, aPort))
            return false;
        fHost = aHost;
        fPort = aPort;
        Listen();
        return true;
    }
    QString BaseURL() const {
        return fPort == 443
                   ? QStringLiteral("https://%1/app_webservices/quillmeres").arg(QLatin1String(fHost))
                   : QStringLiteral("https://%1:%2/app_webservices/quillmeres")
                         .arg(QLatin1String(fHost))
                         .arg(fPort);
    }
    std::vector<TAccountRequest> Requests() const {
        std::lock_guard guard(fLock);
        return fRequests;
    }

private:
    void Listen() {
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        for (int i = 0; i < 5000 && !fServer.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    httplib::SSLServer fServer;
    std::thread fThread;
    const char* fHost = "127.0.0.1";
    int fPort = 0;
    mutable std::mutex fLock;
    std::vector<TAccountRequest> fRequests;
};

// Declared after what a test's handlers use (and before Begin), it stops the server before
// those go out of scope.
struct TStopServerFirst {
    TAccountServer& Server;
    ~TStopServerFirst() { Server.Stop(); }
};

// A module with the identity the shell gives it, pointed at aServer.
inline void PrepareModule(TZevroAPIDataModule& aModule, const TAccountServer& aServer) {
    aModule.Initialize();
    aModule.SetBaseURL(aServer.BaseURL());
    aModule.SetLanguage(QStringLiteral("nl"));
    aModule.SetXAID(QStringLiteral("07.01.02.26.01"));
    aModule.SetMacAddress(QStringLiteral("00:1A:2B:3C:4D:5E"));
    aModule.SetOSDetails(QStringLiteral("PC_Debian 12"));
    aModule.SetDeviceName(QStringLiteral("NAVPC"));
}
