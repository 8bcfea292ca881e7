/*
 * Grades log lines by severity and declares a level's text form.
 */
#pragma once

#include <QString>

enum class TLogLevel { llTrace, llDebug, llInfo, llWarning, llError, llException };

QString ToString(TLogLevel aLevel);
