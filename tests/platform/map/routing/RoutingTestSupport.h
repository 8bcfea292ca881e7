#pragma once

// A loopback route planner and the engine routines that ask it, as a route service installs
// them: the URL routine puts the waypoints into the request, the executor reads the
// planner's answer ("points=lat,lng;lat,lng…" and "distance=km" lines) into the routing
// data.

#include "TestSupport.h"
#include "uECRouting.h"

#include <QThread>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// Holds an engine routine on the routing thread until the test lets it go (or a generous
// time-out passes, so a failing test cannot hang).
inline void WaitUntil(const std::atomic<bool>& aRelease) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!aRelease.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

class TLoopbackPlanner {
public:
    TLoopbackPlanner() {
        fServer.Get("/plan", [this](const httplib::Request& aRequest, httplib::Response& aResponse) {
            ++fHits;
            // A held planner answers only when released (or after a generous time-out), so a
            // test can act while the request is in flight.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (fHold.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::string points = aRequest.get_param_value("points");
            aResponse.set_content("points=" + points + "\ndistance=12.5\nnote=a\\/b\\\\c\\\\/d\n",
                                  "text/plain");
        });
        fServer.Get("/status/(\\d+)", [](const httplib::Request& aRequest, httplib::Response& aResponse) {
            aResponse.status = std::stoi(aRequest.matches[1]);
            aResponse.set_content("failed", "text/plain");
        });
        fServer.Start();
    }

    QString PlanUrl(const TECThreadDataRoute& aData) const {
        QStringList pairs;
        for (qsizetype i = 0; i + 1 < aData.LatLngWayPoints.size(); i += 2)
            pairs.append(aData.LatLngWayPoints[i] + u',' + aData.LatLngWayPoints[i + 1]);
        return fServer.Url(QStringLiteral("/plan?points=") + pairs.join(u';'));
    }
    QString StatusUrl(int aStatus) const { return fServer.Url(QStringLiteral("/status/%1").arg(aStatus)); }
    int Hits() const { return fHits.load(); }
    void Hold(bool aValue) { fHold = aValue; }
    std::vector<THttpTestServer::TRecorded> Requests() const { return fServer.Requests(); }

private:
    THttpTestServer fServer;
    std::atomic<int> fHits{0};
    std::atomic<bool> fHold{false};
};

// Reads the loopback planner's answer the way a planner's executor does.
inline void ReadPlannerAnswer(TECThreadDataRoute* aData, bool& aValid) {
    aValid = false;
    if (aData->Http.ResponseCode != 200)
        return;
    for (const QString& line : aData->RequestResult.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("points="))) {
            for (const QString& pair : line.mid(7).split(u';', Qt::SkipEmptyParts)) {
                const QStringList parts = pair.split(u',');
                if (parts.size() == 2)
                    aData->Points.push_back({parts[0].toDouble(), parts[1].toDouble()});
            }
        } else if (line.startsWith(QStringLiteral("distance="))) {
            aData->Distance = line.mid(9).toDouble();
        }
    }
    aValid = !aData->Points.empty();
}

inline void InstallPlanner(TECRouting& aRouting, const TLoopbackPlanner& aPlanner,
                           TECThreadRoutingExecute aExecute = ReadPlannerAnswer) {
    aRouting.InstallEngine(
        QStringLiteral("Loopback"),
        [&aPlanner](TECThreadDataRoute* aData) { aData->Url = aPlanner.PlanUrl(*aData); },
        std::move(aExecute), [](TECThreadDataRoute*) {});
}
