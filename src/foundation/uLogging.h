#pragma once

#include "uLoggingTypes.h"

#include <QString>
#include <atomic>
#include <cstdint>

// Process-wide switches, set by the shell at start-up.
extern std::atomic<bool> gLogDetailed;
extern std::atomic<bool> gLogUsage;
extern std::atomic<bool> gLogJSON;
extern std::atomic<bool> gLogGPS;

// Writing calls: safe from any thread, and no-ops while the log is not started.
void Log(const QString& aValue, TLogLevel aLevel = TLogLevel::llInfo, bool aTrimmed = false);
void LogError(const QString& aValue);
void LogWarning(const QString& aValue);
void LogException(const QString& aValue);
void LogDetailed(const QString& aValue, TLogLevel aLevel = TLogLevel::llInfo);
void LogUsage(const QString& aValue);
void LogJSON(const QString& aValue);

// Starts the log on aFilename (and the "_exceptions" file beside it); false when the
// files cannot be opened.
bool TryLogStart(const QString& aFilename);
void LogStop();
bool LogStarted();
QString GetLogFilename();
QString GetExceptionsFilename();
