#pragma once

// Engine functions of the manual service: it joins the waypoints itself, so it is always
// available and has no planner to ask.

#include <QString>

QString Manual_GetHint();
bool Manual_Available(QString& ErrorCode, QString& ErrorMsg);
