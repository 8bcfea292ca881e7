#pragma once

// Engine functions of the route firm's version 1 planner, run on the map's routing thread
// (the availability probe on the caller's thread).

#include <QString>
#include <QStringList>

class TECThreadDataRoute;

QString Zevro_GetHint();
bool Zevro_Available(QString& ErrorCode, QString& ErrorMsg);
bool Zevro_ValidData(QStringList& aParamList, QString& aResult);
void Zevro_URL(TECThreadDataRoute* sender);
void Zevro_ValidateURL(TECThreadDataRoute* sender);
// True for a reply with at least one route point; aResult gets the reason otherwise.
bool Zevro_ValidResponse(TECThreadDataRoute* sender, QString& aResult);
// Draws the reply into the request's line under the line's lock; an unusable reply draws
// the straight line through the waypoints and gives valid false.
void Zevro_Execute(TECThreadDataRoute* sender, bool& valid);
