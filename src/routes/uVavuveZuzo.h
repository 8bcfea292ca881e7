#pragma once

// Engine functions of the VavuveZuzo planner, run on the map's routing thread (the
// availability probe on the caller's thread).

#include <QString>
#include <QStringList>

class TECThreadDataRoute;

QString VavuveZuzo_GetHint();
// The planner answers a keyless probe with 403: that is the sign it is there. Any other
// answer, or none, means unavailable.
bool VavuveZuzo_Available(QString& ErrorCode, QString& ErrorMsg);
bool VavuveZuzo_ValidData(QStringList& aParamList, QString& aResult);
// The request with the key; an address that is neither https nor this machine gets no key
// and no request (Url stays empty, so the request fails).
void VavuveZuzo_URL(TECThreadDataRoute* sender);
void VavuveZuzo_ValidateURL(TECThreadDataRoute* sender);
bool VavuveZuzo_ValidResponse(TECThreadDataRoute* sender, QString& aResult);
void VavuveZuzo_Execute(TECThreadDataRoute* sender, bool& valid);
