#pragma once

// Command-line switches that the shell reads before the log starts: "showlog" (or the
// shell's debug mode) sets paramShowLogOnExit, "logdetailed" (or debug mode) sets
// paramLogDetailed, "logtobrowser" sets paramLogToBrowser. They live this low because the
// log reads them.

#include <QString>
#include <atomic>

extern std::atomic<bool> paramShowLogOnExit;
extern std::atomic<bool> paramLogDetailed;
extern std::atomic<bool> paramLogToBrowser;

// aFileName with the current local time "yymmddhhnn" put before its extension
// (Log.txt becomes Log.2512210447.txt): the log name of a run that keeps one log per session.
QString AddDateTimeToFileName(const QString& aFileName);

// The boolean key "savelogpersession" of section "general" of the main ini file
// (gIniFilename); false when the file or the key is missing or cannot be read.
bool SaveLogPerSession();
