#pragma once

// A loopback HTTPS server that answers every GET with one status and a small JSON body after a
// delay, counting the requests that came and those it has answered: a slow server for showing
// that a page stays live while it waits. The certificate comes from the program's one
// throw-away authority (LoopbackPki.h), which must name 127.0.0.1.

#include "LoopbackPki.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class TSlowHttpsServer {
public:
    TSlowHttpsServer(const TLoopbackPki& aPki, int aStatus, int aDelayMs,
                     std::string aBody = R"({"buildID":"b1","listHelper":[]})")
        : fServer(aPki.Cert.toStdString().c_str(), aPki.Key.toStdString().c_str()) {
        fServer.Get(".*", [this, aStatus, aDelayMs, aBody](const httplib::Request&, httplib::Response& aRes) {
            ++fRequests;
            std::this_thread::sleep_for(std::chrono::milliseconds(aDelayMs));
            aRes.status = aStatus;
            aRes.set_content(aBody, "application/json");
            ++fAnswered;
        });
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::yield();
    }
    ~TSlowHttpsServer() {
        fServer.stop();
        fThread.join();
    }
    TSlowHttpsServer(const TSlowHttpsServer&) = delete;
    TSlowHttpsServer& operator=(const TSlowHttpsServer&) = delete;

    QString Url(const QString& aPath) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(fPort).arg(aPath);
    }
    int Requests() const { return fRequests.load(); }
    int Answered() const { return fAnswered.load(); }

private:
    httplib::SSLServer fServer;
    std::thread fThread;
    int fPort = 0;
    std::atomic<int> fRequests{0};
    std::atomic<int> fAnswered{0};
};
