/*
 * Runs an in-process HTTP server on its own thread and builds the JSON bodies it serves. A test
 * stores a reply per query name, points its client at the endpoint, and afterwards reads back the
 * recorded requests. One mutex guards the replies, the request log and the stop flag, because
 * handlers run on server threads while the test changes or reads them. The destructor raises the
 * stop flag first, so that waiting and endless replies let go before the thread is joined.
 */
#pragma once

// The loopback webshop of the catalogue tests: the shop's three queries over https on a free
// loopback port with the fixtures' certificate, answering what a test sets for each.

#include "TestSupport.h"

#include <httplib.h>

#include <QBuffer>
#include <QImage>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace webshoptest {

// The loopback shop's certificate and its throw-away authority (fixtures; see their README);
// the authority joins the TLS defaults of the program's HTTP calls.
struct TTestPki {
    bool Ok = false;
    QString Cert = FixturePath(QStringLiteral("webshop-server.crt"));
    QString Key = FixturePath(QStringLiteral("webshop-server.key"));

    // The fixture authority is added to the system ones, not put in their place. Qt uses the
    // default configuration for connections set up later, so this has to run before a client makes
    // its first request. Ok stays false when no certificate could be read, and the TLS defaults
    // are then left as they were.
    TTestPki() {
        const QList<QSslCertificate> ca =
            QSslCertificate::fromPath(FixturePath(QStringLiteral("webshop-ca.crt")));
        Ok = !ca.isEmpty();
        if (Ok) {
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            config.setCaCertificates(QSslConfiguration::systemCaCertificates() + ca);
            QSslConfiguration::setDefaultConfiguration(config);
        }
    }
};

inline TTestPki& Pki() {
    // Built once, on the first call; later calls return the same object and do not add the
    // authority again.
    static TTestPki pki;
    return pki;
}

inline const std::string cKey = "0123456789ABCDEF01234567";

// PNG is lossless, so tests can compare pixels with Qt::blue exactly. The picture is 3 wide and 2
// high, which makes (2, 1) the last valid pixel.
inline QByteArray Png() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The webshop over https on a free loopback port: the three queries under "/_api/v2", each
// answering with what the test set for it (a status and a body), after checking the "key"
// header; pictures under "/img".
class TWebshop {
public:
    // Hostile shops, until the client or the test ends the connection: a body without end, an
    // announced length of 2 GB, a body of one byte every tenth of a second.
    enum class THostile { None, Endless, Huge, Dribble };
    struct TReply {
        int Status = 200;
        std::string Body;
        bool Cut = false;  // announces the whole body and breaks off half-way
        bool Loop = false; // redirects every request back to itself
        THostile Hostile = THostile::None;
    };
    struct TRequest {
        std::string Path;
        std::map<std::string, std::string> Params;
        std::string Key;
        bool HasKey = false;
        std::string Accept;
    };

    // With aTls false the same routes are served over plain http, and the certificate files are
    // not touched.
    explicit TWebshop(bool aTls = true) {
        if (aTls)
            fServer = std::make_unique<httplib::SSLServer>(Pki().Cert.toStdString().c_str(),
                                                           Pki().Key.toStdString().c_str());
        else
            fServer = std::make_unique<httplib::Server>();
        fServer->Get("/_api/v2/(.*)", [this](const httplib::Request& aReq, httplib::Response& aRes) {
            TReply reply;
            {
                // The request is logged and the reply copied under one short lock. Logging comes
                // before the key check, so refused requests show up in Requests() too. The lock
                // must be released before the wait below, which takes the same non-recursive
                // mutex.
                std::lock_guard guard(fLock);
                TRequest r;
                r.Path = aReq.path;
                for (const auto& [name, value] : aReq.params)
                    r.Params[name] = value;
                r.HasKey = aReq.has_header("key");
                r.Key = aReq.get_header_value("key");
                r.Accept = aReq.get_header_value("Accept");
                fRequests.push_back(r);
                // The capture is the path after the prefix, for example "QueryProductTags.asp",
                // which is the name a test passes to Reply(). A name without a stored reply gives
                // 404 with an empty body.
                const auto it = fReplies.find(aReq.matches[1]);
                if (it != fReplies.end())
                    reply = it->second;
                else
                    reply.Status = 404;
            }
            if (Delay.load() > 0) {
                // A shop that keeps silent, until the test ends it.
                std::unique_lock lock(fLock);
                // Waiting on the condition instead of sleeping lets the destructor cut the delay
                // short.
                fStopped.wait_for(lock, std::chrono::milliseconds(Delay.load()),
                                  [this] { return fStopping; });
            }
            if (RequireKey && aReq.get_header_value("key") != cKey) {
                aRes.status = 401;
                aRes.set_content(R"({"status":401,"errors":["bad key"]})", "application/json");
                return;
            }
            if (reply.Loop) {
                // Redirects to the request's own target, query included, so a client that follows
                // it lands here again.
                aRes.set_redirect(aReq.target, 302);
                return;
            }
            aRes.status = reply.Status;
            if (reply.Hostile != THostile::None) {
                Hostile(reply.Hostile, aRes);
                return;
            }
            if (!reply.Cut) {
                aRes.set_content(reply.Body, "application/json");
                return;
            }
            // The full size is announced but half is sent. For a body of 10 bytes the first call,
            // at offset 0, writes 5 and returns true; the next, at offset 5, returns false, which
            // ends the transfer 5 bytes short.
            const std::string half = reply.Body.substr(0, reply.Body.size() / 2);
            aRes.set_content_provider(reply.Body.size(), "application/json",
                                      [half](std::size_t aOffset, std::size_t, httplib::DataSink& aSink) {
                                          if (aOffset < half.size())
                                              aSink.write(half.data() + aOffset, half.size() - aOffset);
                                          return aOffset < half.size();
                                      });
        });
        fServer->Get("/img/blue.png", [](const httplib::Request&, httplib::Response& aRes) {
            aRes.set_content(Png().toStdString(), "image/png");
        });
        fServer->Get("/img/big.png", [](const httplib::Request&, httplib::Response& aRes) {
            aRes.set_content(std::string(9 * 1024 * 1024, 'x'), "image/png");
        });
        // Binding happens before the thread starts, so the port is known by the time the
        // constructor returns and Base() can use it.
        fPort = fServer->bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer->listen_after_bind(); });
        // Gives the listener at most about 5 seconds to come up, in steps of 1 ms, and then goes
        // on either way.
        for (int i = 0; i < 5000 && !fServer->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fScheme = aTls ? "https" : "http";
    }
    ~TWebshop() {
        {
            // The flag is set under the lock, so a waiter cannot miss it between testing its
            // predicate and going to sleep. Only then are the waiters woken and the server
            // stopped; in another order the join could sit out a whole Delay.
            std::lock_guard guard(fLock);
            fStopping = true;
        }
        fStopped.notify_all();
        fServer->stop();
        if (fThread.joinable())
            fThread.join();
    }

    // Replaces an earlier reply for the same name. It may be called between requests, as a request
    // already past its lookup keeps its own copy.
    void Reply(const std::string& aResource, int aStatus, const std::string& aBody) {
        std::lock_guard guard(fLock);
        fReplies[aResource] = {aStatus, aBody};
    }
    void Reply(const std::string& aResource, const TReply& aReply) {
        std::lock_guard guard(fLock);
        fReplies[aResource] = aReply;
    }
    std::vector<TRequest> Requests() const {
        std::lock_guard guard(fLock);
        return fRequests;
    }
    QString Base() const { return QString::fromStdString(fScheme + "://127.0.0.1:" + std::to_string(fPort)); }
    QString Endpoint() const { return Base() + QStringLiteral("/_api/v2"); }

    // A plain bool that server threads read, so set it before the client's first request. Delay is
    // atomic.
    bool RequireKey = true;
    std::atomic<int> Delay{0};

private:
    // Takes the lock itself, so it must not be called with fLock held.
    bool Stopping() {
        std::lock_guard guard(fLock);
        return fStopping;
    }
    // Only installs a provider; the server calls it after the handler has returned. The lambdas
    // therefore hold the chunk by shared pointer and not by reference.
    void Hostile(THostile aHostile, httplib::Response& aRes) {
        if (aHostile == THostile::Dribble) {
            aRes.set_chunked_content_provider(
                "application/json", [this](std::size_t, httplib::DataSink& aSink) {
                    std::unique_lock lock(fLock);
                    if (fStopped.wait_for(lock, std::chrono::milliseconds(100), [this] { return fStopping; }))
                        return false;
                    // Unlocked before writing, so a client that reads slowly cannot block other
                    // handlers or the destructor.
                    lock.unlock();
                    return aSink.write("{", 1);
                });
            return;
        }
        const auto chunk = std::make_shared<std::string>(64 * 1024, ' ');
        const auto provide = [this, chunk](std::size_t, httplib::DataSink& aSink) {
            return !Stopping() && aSink.write(chunk->data(), chunk->size());
        };
        if (aHostile == THostile::Endless)
            aRes.set_chunked_content_provider("application/json", provide);
        else
            aRes.set_content_provider(std::size_t(2) * 1024 * 1024 * 1024, "application/json",
                                      [provide](std::size_t aOffset, std::size_t, httplib::DataSink& aSink) {
                                          return provide(aOffset, aSink);
                                      });
    }

    std::unique_ptr<httplib::Server> fServer;
    std::thread fThread;
    int fPort = 0;
    std::string fScheme;
    mutable std::mutex fLock;
    std::condition_variable fStopped;
    bool fStopping = false;
    std::map<std::string, TReply> fReplies;
    std::vector<TRequest> fRequests;
};

// Both text arguments go in as raw JSON, and aPayload must be a bare member without braces.
// Envelope(0, "[]", "\"x\":1") gives {"status":0,"errors":[],"x":1}.
inline std::string Envelope(int aStatus, const std::string& aErrors, const std::string& aPayload) {
    return R"({"status":)" + std::to_string(aStatus) + R"(,"errors":)" + aErrors + "," + aPayload + "}";
}

inline const std::string cGeojson =
    R"("geojson":{"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[
        {"type":"Feature","properties":{"productid":"P1","productname":"Kaart","producturl":"u","productpromotion":"p",
         "productprice":1,"productlistprice":2,"productfiltertags":"kaart"},
         "geometry":{"type":"Point","coordinates":[5,52]}}]})";
// The tag's category "soort" equals the value of the one filter, which gives one tag in one
// category.
inline const std::string cRootjson =
    R"("rootjson":{"tags":[{"properties":{"category":"soort","value":"kaart","NL":"Kaarten"}}],
                   "filters":[{"properties":{"value":"soort","NL":"Soort"}}]})";

// The address is pasted in unescaped, so it must not contain a quote or a backslash.
inline std::string ProductJson(const std::string& aImageUrl) {
    return R"("productjson":{"product":{"properties":{"productid":"P1","productname":"Kaart","productpromotion":"p",
        "productdescription":"d","productprice":1,"productlistprice":2,"producttotalrating":8,"productnumberofratings":1,
        "producturl":"u","productfiltertags":"kaart","productimageurl":")" +
           aImageUrl + R"("}}})";
}

} // namespace webshoptest
