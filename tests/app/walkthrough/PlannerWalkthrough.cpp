// The program as a user starts it, with the version 2 route planner on a loopback server of
// its own, to walk through planning, comparing and choosing a route by hand (under Xvfb, on
// the demo profile). Not shipped and not a test: it only moves the planner's address, which
// the program has built in, to 127.0.0.1 before the program starts as it always does.
// It is built as walkthrough/QuillmereFMX: the program finds its settings file by its own name.
//
// On a demo profile (tools/demodata --profile DIR) it starts with the profile's XDG folders set,
// as scripts/run.sh starts the program: XDG_CONFIG_HOME=DIR/config XDG_DATA_HOME=DIR/data
// XDG_CACHE_HOME=DIR/cache build/.../tests/app/walkthrough/QuillmereFMX
//
// The planner wants the bearer token set below and answers every route request with three
// alternatives from the request's start to its end over the demo region's works: over the
// Houtribdijk to the Prinses Margrietsluis, through the Krabbersgat and along Stavoren, and
// round by the Ketelbrug and the Ramspolbrug. A wrong or missing token gets a 401 with the
// planner's own error body.

#include "TestSupport.h"
#include "uProgram.h"
#include "uRoutingServices_BuiltIn.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace {

const char* const cToken = "WalkthroughToken0123456789";

struct TPoint {
    double Lat = 0;
    double Lng = 0;
};

// The works each alternative passes, in the order from the south-west.
const std::vector<std::vector<TPoint>>& Ways() {
    static const std::vector<std::vector<TPoint>> ways = {
        // The Oranjesluizen and the Schellingwouderbrug, the Houtribsluizen, Lemmer.
        {{52.3795, 4.9538},
         {52.3812, 4.9625},
         {52.42, 5.08},
         {52.5307, 5.4363},
         {52.70, 5.55},
         {52.8423, 5.7169}},
        // The Krabbersgatsluizen at Enkhuizen, the Johan Frisosluis at Stavoren.
        {{52.3795, 4.9538},
         {52.3812, 4.9625},
         {52.50, 5.10},
         {52.6981, 5.2894},
         {52.80, 5.33},
         {52.8828, 5.3640}},
        // The Houtribsluizen, the Ketelbrug and the Ramspolbrug.
        {{52.3795, 4.9538}, {52.3812, 4.9625}, {52.5307, 5.4363}, {52.5953, 5.7453}, {52.6232, 5.8581}},
    };
    return ways;
}

double Metres(const TPoint& a, const TPoint& b) {
    constexpr double cRadius = 6371000.0;
    constexpr double cRad = 3.14159265358979323846 / 180.0;
    const double dLat = (b.Lat - a.Lat) * cRad;
    const double dLng = (b.Lng - a.Lng) * cRad;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(a.Lat * cRad) *
                                                                   std::cos(b.Lat * cRad) *
                                                                   std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * cRadius * std::asin(std::sqrt(h));
}

std::string Alternatives(const TPoint& aStart, const TPoint& aEnd) {
    QJsonArray results;
    for (const std::vector<TPoint>& way : Ways()) {
        std::vector<TPoint> points{aStart};
        // A request from the north-east passes the works the other way round.
        if (Metres(aStart, way.front()) <= Metres(aStart, way.back()))
            points.insert(points.end(), way.begin(), way.end());
        else
            points.insert(points.end(), way.rbegin(), way.rend());
        points.push_back(aEnd);
        QJsonArray list;
        double length = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            list.append(QJsonObject{{QStringLiteral("latitude"), points[i].Lat},
                                    {QStringLiteral("longitude"), points[i].Lng}});
            if (i > 0)
                length += Metres(points[i - 1], points[i]);
        }
        results.append(QJsonObject{{QStringLiteral("distanceMeter"), std::round(length)},
                                   {QStringLiteral("isFallback"), false},
                                   {QStringLiteral("isAlternative"), true},
                                   {QStringLiteral("routeList"), list}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("routeResultList"), results}})
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

void Answer(const httplib::Request& aRequest, httplib::Response& aResponse) {
    if (aRequest.get_header_value("Authorization") != std::string("Bearer ") + cToken) {
        aResponse.status = 401;
        aResponse.set_content(R"({"error":{"code":401,"message":"Unauthorized"}})", "application/json");
        std::fprintf(stderr, "planner: 401 for %s\n", aRequest.path.c_str());
        return;
    }
    static const std::regex cWay(R"(/route/(-?[0-9.]+),(-?[0-9.]+);(-?[0-9.]+),(-?[0-9.]+)$)");
    std::smatch m;
    if (!std::regex_search(aRequest.path, m, cWay)) {
        aResponse.status = 404;
        aResponse.set_content(R"({"error":{"code":404,"message":"Not found"}})", "application/json");
        return;
    }
    const TPoint start{std::stod(m[1].str()), std::stod(m[2].str())};
    const TPoint end{std::stod(m[3].str()), std::stod(m[4].str())};
    std::fprintf(stderr, "planner: route %s\n", aRequest.path.c_str());
    aResponse.status = 200;
    aResponse.set_content(Alternatives(start, end), "application/json");
}

} // namespace

int main(int argc, char** argv) {
    THttpTestServer planner;
    planner.Get("/.*", &Answer);
    planner.Start();
    // Every planner the program knows goes to the loopback server: nothing leaves the machine.
    TRouteServiceDeployment& d = RouteServiceDeployment();
    d.ZevroEndpoint = planner.BaseUrl() + QStringLiteral("/v1");
    d.Zevro2Endpoint = planner.BaseUrl() + QStringLiteral("/v2");
    d.Zevro2AccessToken = QString::fromLatin1(cToken);
    d.VavuveZuzoEndpoint = planner.BaseUrl() + QStringLiteral("/vz");
    d.OSRMEndpoint = planner.BaseUrl() + QStringLiteral("/osrm");
    std::fprintf(stderr, "planner: listening on %s\n", qPrintable(planner.BaseUrl()));

    const int exitCode = RunQuillmereFMX(argc, argv);
    planner.Stop();
    return exitCode;
}
