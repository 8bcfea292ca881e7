#pragma once

// The application log: two text files, the log ("Log.txt" or the name the shell chose) and
// the exceptions log beside it ("Log_exceptions.txt"), written through the log writer layer.
// Every numbered line starts with "#%.6d  ", a process-wide number taken atomically; Trace
// and Debug lines use up numbers but are never written; Exception lines go only to the
// exceptions file. Secrets (passwords, keys, tokens) are masked as "***" before a line is
// written, whoever logs it.

#include "uLoggingTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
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
// Copies a text file (a serial port's traffic log) into the log between a start and an end
// line; nothing when the file does not exist.
void LogAppend(const QString& aFilename);

// Starts the log on aFilename (and the "_exceptions" file beside it); false when the
// files cannot be opened. The files of the previous run on the same name are kept as
// "<name>.previous.<ext>" so that the log of a run that crashed survives the next start.
// True without any change when the log already runs.
bool TryLogStart(const QString& aFilename);
void LogStop();
bool LogStarted();
QString GetLogFilename();
QString GetExceptionsFilename();
// The name of the kept previous-run file for a log file name ("Log.txt" → "Log.previous.txt").
QString PreviousLogFilename(const QString& aFilename);

// No live view of the log is served on the network: switching it on only opens the log
// in the desktop's viewer for it.
void EnableLogToBrowser(bool aValue);
void OpenLogAsTextFile();
void ShowLogInExplorer();
QString ExceptionsLogFilename();     // file name only
QString ExceptionsLogFullFilename(); // with its folder
// The number the next numbered line will carry; nothing is changed.
std::int64_t PeekNextLogSeq();
// The first IPv4 address of an interface that is up and no loopback; "127.0.0.1" without one.
QString GetIP();

// Support attachments.
QString TruncateLogTextKeepingHeader(const QString& aFullText, const QString& aMarkerText,
                                     std::int32_t aMaxBytes);
QByteArray TruncateLogFileKeepingHeader(const QString& aFilename, const QString& aMarkerText,
                                        std::int32_t aMaxBytes);
QByteArray TruncateFileToTail(const QString& aFilename, std::int32_t aMaxBytes);

// One stopwatch for the whole process.
void StopWatchStart();
void StopWatchLog(const QString& aMsg);
void StopWatchStop(const QString& aMsg);

// Replaces the values of passwords, keys, tokens and signatures (URL parameters, JSON
// members, "name=value" and "name: value" texts, authorization headers, user:password@ in
// URLs) with "***", and keeps only the first three octets of a MAC address.
QString MaskSecrets(const QString& aText);

// The blocks of the start banner.
void LogComputerInfo();
void LogTouchDevices();
void LogNetworkIdentity();

// The computer-information lines from the texts of /proc/cpuinfo and /proc/meminfo;
// "onbekend" for a processor name or clock that is not there.
QStringList ComputerInfoLines(const QString& aCpuInfo, const QString& aMemInfo, int aLogicalProcessors);

// Touch input in the shape of the classic system metrics: a tablet flag, digitizer bits
// (1 integrated touch, 2 external touch, 4 integrated pen, 8 external pen, 64 several
// input devices, 128 ready) and the maximum number of touch points.
struct TTouchMetrics {
    int TabletPC = 0;
    int Digitizer = 0;
    int MaxTouches = 0;
};
TTouchMetrics GetTouchMetrics();
QStringList TouchDeviceLines(const TTouchMetrics& aMetrics);
