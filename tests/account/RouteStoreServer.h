/*
 * Answers the route requests from a map held in memory, through handlers that the constructor
 * registers with a TAccountServer. Those handlers run on the server's threads while the test calls
 * the other methods from its own, so both sides go through one mutex. The handlers capture this:
 * construct the store before the server starts, and keep it alive until the server has stopped. A
 * test seeds or reads the map directly, and can set the clock, replace the list reply, lose a
 * file, refuse uploads or run a call in the middle of a request.
 */
#pragma once

// The account service's route store on the loopback account server: it lists, serves,
// stores, replaces and deletes KMZ routes the way the service does, and lets a test look at
// (and change) what it holds after each run.

#include "AccountTestServer.h"

#include <nlohmann/json.hpp>

#include <QUuid>

#include <map>
#include <set>

struct TStoredRoute {
    std::string Name, Description, Filename, Kmz;
    std::int64_t Modified = 0; // Unix seconds, UTC
    double Distance = 0;
};

class TRouteStore {
public:
    explicit TRouteStore(TAccountServer& aServer) {
        aServer.On("GET", "routes/api/myroutes",
                   [this](const httplib::Request& aReq, httplib::Response& aRes) {
                       // A unique_lock, because the handler has to let go of the mutex while it
                       // runs a test's call.
                       std::unique_lock guard(fLock);
                       if (aReq.has_param("id")) {
                           const auto it = fRoutes.find(Key(aReq.get_param_value("id")));
                           if (it == fRoutes.end() || fMissingFiles.count(it->first)) {
                               aRes.status = 404;
                               aRes.set_content("<html>gone</html>", "text/html");
                           } else {
                               // Copied before the lock is released: the call below may replace or
                               // erase this route, which could leave the iterator dangling. The
                               // reply therefore carries the file as it was when the request came
                               // in.
                               const std::string kmz = it->second.Kmz;
                               // The callable is copied under the lock too, so it may set another
                               // one through OnFileServed while it runs.
                               if (const std::function<void()> onServed = fOnFileServed) {
                                   guard.unlock();
                                   onServed();
                                   guard.lock();
                               }
                               aRes.set_content(kmz, "application/vnd.google-earth.kmz");
                           }
                           return;
                       }
                       // This call runs before the routes are read, so a change it makes to the
                       // store already shows in the list that goes out.
                       if (const std::function<void()> onListed = fOnListServed) {
                           guard.unlock();
                           onListed();
                           guard.lock();
                       }
                       // The text is sent as it stands, even if it is not valid JSON. Setting it
                       // back to an empty string brings the real list back.
                       if (!fListReply.empty()) {
                           aRes.set_content(fListReply, "application/json");
                           return;
                       }
                       // An explicit array, so that an empty store answers "routes": [] and not
                       // null.
                       nlohmann::json routes = nlohmann::json::array();
                       // Entries come in the order of their keys, not of their upload. The
                       // modified time is sent as a string of whole seconds.
                       for (const auto& [id, route] : fRoutes)
                           routes.push_back({{"id", id},
                                             {"name", route.Name},
                                             {"description", route.Description},
                                             {"fileName", route.Filename},
                                             {"modified", std::to_string(route.Modified)},
                                             {"distance", route.Distance}});
                       aRes.set_content(nlohmann::json{{"Status", "200"}, {"routes", routes}}.dump(),
                                        "application/json");
                   });
        auto store = [this](const httplib::Request& aReq, httplib::Response& aRes,
                            const std::vector<TAccountServer::TFormPart>& aParts) {
            std::lock_guard guard(fLock);
            // A refusal is told only by the Code in the body; the handler does not set an error
            // status on the HTTP reply.
            if (fRefuseStores) {
                aRes.set_content(R"({"Code":500,"Message":"store full"})", "application/json");
                return;
            }
            // Starts out blank, so a PUT replaces the whole record: a part that is left out of the
            // form ends up empty or 0, not at its former value.
            TStoredRoute route;
            std::string id;
            for (const auto& part : aParts) {
                if (part.Name == "id")
                    id = Key(part.Content);
                else if (part.Name == "name")
                    route.Name = part.Content;
                else if (part.Name == "description")
                    route.Description = part.Content;
                else if (part.Name == "fileName")
                    route.Filename = part.Content;
                else if (part.Name == "distance")
                    route.Distance = std::stod(part.Content);
                else if (part.Name == "routeFile")
                    route.Kmz = part.Content;
            }
            // A new route gets an identifier from the store, whatever id the form held. A
            // replacement must name a route that exists.
            if (aReq.method == "POST")
                id = Key(QUuid::createUuid().toString().toStdString());
            else if (!fRoutes.count(id)) {
                aRes.set_content(R"({"Code":404,"Message":"no such route"})", "application/json");
                return;
            }
            // Each upload gets a time one second after the last: with the default clock the first
            // is 1767000001.
            route.Modified = ++fClock;
            fRoutes[id] = route;
            // The reply's time has a fraction that the list does not: 1767000001.75 here,
            // "1767000001" there. A client that rounds the first gets 1767000002 and sees two
            // different times for one upload.
            aRes.set_content(nlohmann::json{{"Code", 200},
                                            {"Message", "ok"},
                                            {"Data", {{"Id", id}, {"ModifiedDate", route.Modified + 0.75}}}}
                                 .dump(),
                             "application/json");
        };
        aServer.OnForm("POST", "routes/api/myroutes", store);
        aServer.OnForm("PUT", "routes/api/myroutes", store);
        aServer.On(
            "DELETE", "routes/api/myroutes", [this](const httplib::Request& aReq, httplib::Response& aRes) {
                std::lock_guard guard(fLock);
                if (fRoutes.erase(Key(aReq.get_param_value("id"))) == 0) {
                    aRes.status = 404;
                    aRes.set_content(R"({"Status":"404","ErrorMessage":"unknown"})", "application/json");
                }
            });
    }

    // Lower case, without braces: the store's own form of an identifier.
    static std::string Key(const std::string& aID) {
        // "{943BF3EA-...}" and "943bf3ea-..." give the same key, so a client may send either form.
        QString id = QString::fromStdString(aID).toLower();
        id.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        return id.toStdString();
    }
    // Adds or overwrites a route without an upload. Modified stays as the caller set it and the
    // clock does not move. Returns the key under which Routes lists it.
    std::string Put(const std::string& aID, TStoredRoute aRoute) {
        std::lock_guard guard(fLock);
        fRoutes[Key(aID)] = std::move(aRoute);
        return Key(aID);
    }
    std::map<std::string, TStoredRoute> Routes() const {
        std::lock_guard guard(fLock);
        return fRoutes;
    }
    // If several routes share the name, the one with the lowest key is returned.
    std::optional<TStoredRoute> ByName(const std::string& aName) const {
        std::lock_guard guard(fLock);
        for (const auto& [id, route] : fRoutes)
            if (route.Name == aName)
                return route;
        return std::nullopt;
    }
    void SetClock(std::int64_t aUnixSeconds) {
        std::lock_guard guard(fLock);
        // The next upload is stamped one second later: after SetClock(100) it gets 101.
        fClock = aUnixSeconds;
    }
    void SetListReply(std::string aJSON) {
        std::lock_guard guard(fLock);
        fListReply = std::move(aJSON);
    }
    // The file of this route answers 404 while the route stays listed.
    void LoseFile(const std::string& aID) {
        std::lock_guard guard(fLock);
        // Nothing takes an identifier out of this set, so a route put back under the same one
        // still has no file.
        fMissingFiles.insert(Key(aID));
    }
    // Runs before a route file is sent (without the store's lock held).
    void OnFileServed(std::function<void()> aCall) {
        std::lock_guard guard(fLock);
        fOnFileServed = std::move(aCall);
    }
    // Runs before the route list is sent (without the store's lock held).
    void OnListServed(std::function<void()> aCall) {
        std::lock_guard guard(fLock);
        fOnListServed = std::move(aCall);
    }
    void RefuseStores() {
        std::lock_guard guard(fLock);
        fRefuseStores = true;
    }

private:
    // Not recursive: a method that holds it must not call another that locks it.
    mutable std::mutex fLock;
    std::map<std::string, TStoredRoute> fRoutes;
    std::set<std::string> fMissingFiles;
    std::string fListReply;
    std::int64_t fClock = 1767000000;
    bool fRefuseStores = false;
    std::function<void()> fOnFileServed;
    std::function<void()> fOnListServed;
};
