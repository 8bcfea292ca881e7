#pragma once

// Engine functions of the OSRM service. Its request builder and reply handler do nothing and
// it has neither URL nor key, so no route request through it can work: OSRM_Available tells
// the planning side so (unavailable, with the reason), while OSRM_Probe is the reachability
// check of the public server itself.

#include <QString>
#include <QStringList>

class TECThreadDataRoute;

QString OSRM_GetHint();
// GET of the demonstration route through OSRMEndpoint; true for status 200. ErrorCode is
// cleared; ErrorMsg is "OSRM API not available" on failure.
bool OSRM_Probe(QString& ErrorCode, QString& ErrorMsg);
// Always false: planning through this service is not possible.
bool OSRM_Available(QString& ErrorCode, QString& ErrorMsg);
bool OSRM_ValidData(QStringList& aParamList, QString& aResult);
void OSRM_URL(TECThreadDataRoute* sender);
void OSRM_ValidateURL(TECThreadDataRoute* sender);
void OSRM_Execute(TECThreadDataRoute* sender, bool& valid);
