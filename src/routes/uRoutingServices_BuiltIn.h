#pragma once

// The built-in route services and the values an installation supplies for them.
//
// The planner hosts, the version 2 planner's access token and VavuveZuzo's default key are
// deployment settings, not part of the program: they start as set here (the token and the
// key empty) and the shell sets them before the settings tree is built. The token and the
// default key are only ever logged or shown through MaskKey.

#include "uRoutingServices.h"

#include <QString>
#include <QUuid>

struct TRouteServiceDeployment {
    QString ZevroEndpoint = QStringLiteral("https://routing.zevro.app/v1");
    QString Zevro2Endpoint = QStringLiteral("https://routing.zevro.app/v2");
    QString Zevro2AccessToken;
    QString VavuveZuzoEndpoint = QStringLiteral("https://www.vavuvezuzo.com");
    // The default key as the ini file would hold it (scrambled by Code).
    QString VavuveZuzoDefaultKeyCoded;
    QString OSRMEndpoint = QStringLiteral("https://router.project-osrm.org");
};

// Main thread only, before the settings tree exists; the engines read it on the routing
// thread afterwards.
TRouteServiceDeployment& RouteServiceDeployment();

const QUuid& cManualGUID();
const QUuid& cZevroGUID();
const QUuid& cZevro2GUID();
const QUuid& cVavuveZuzoGUID();
const QUuid& cOSRMGUID();

// Fills TRouteServices::BuiltInServices with the five services in their fixed order; the
// version 1 and VavuveZuzo services are created only while paramRoutingServices is set
// when a registry is built. Safe to call more than once.
void RegisterBuiltInRouteServices();

// The registry of the running program's settings (Settings->RouteSettings()), or null; the
// engines find their own service in it.
TRouteServices* SettingsRouteServices();
