#include "uLogging.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

std::atomic<bool> gLogDetailed{false};
std::atomic<bool> gLogUsage{false};
std::atomic<bool> gLogJSON{false};
std::atomic<bool> gLogGPS{false};

namespace {
std::atomic<std::int64_t> gLogSeq{0};
std::atomic<bool> UseLog{false};
std::mutex gLogLock;
QString LogFilename;
QString ExceptionsFilename;

void WriteLine(const QString& aFile, const QString& aLine) {
    QFile f(aFile);
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((aLine + u'\n').toUtf8());
}
} // namespace

QString ToString(TLogLevel aLevel) {
    switch (aLevel) {
    case TLogLevel::llTrace:
        return QStringLiteral("Trace");
    case TLogLevel::llDebug:
        return QStringLiteral("Debug");
    case TLogLevel::llInfo:
        return QStringLiteral("Info");
    case TLogLevel::llWarning:
        return QStringLiteral("Warning");
    case TLogLevel::llError:
        return QStringLiteral("Error");
    case TLogLevel::llException:
        return QStringLiteral("Exception");
    }
    return QString();
}

void Log(const QString& aValue, TLogLevel aLevel, bool aTrimmed) {
    if (!UseLog)
        return;
    const std::int64_t seq = ++gLogSeq;
    if (aLevel == TLogLevel::llTrace || aLevel == TLogLevel::llDebug)
        return;
    QString text = aValue;
    if (aTrimmed && text.size() > 255)
        text = text.left(255) + QStringLiteral(" ...");
    const QString line = QStringLiteral("#%1  %2").arg(seq, 6, 10, QChar(u'0')).arg(text);
    std::lock_guard lock(gLogLock);
    WriteLine(aLevel == TLogLevel::llException ? ExceptionsFilename : LogFilename, line);
}

void LogError(const QString& aValue) { Log(aValue, TLogLevel::llError); }
void LogWarning(const QString& aValue) { Log(aValue, TLogLevel::llWarning); }
void LogException(const QString& aValue) { Log(aValue, TLogLevel::llException); }
void LogDetailed(const QString& aValue, TLogLevel aLevel) {
    if (gLogDetailed)
        Log(aValue, aLevel);
}
void LogUsage(const QString& aValue) {
    if (gLogUsage)
        Log(QStringLiteral("USAGE - ") + aValue);
}
void LogJSON(const QString& aValue) {
    if (gLogJSON)
        Log(QStringLiteral("JSON - ") + aValue, TLogLevel::llInfo, true);
}

bool TryLogStart(const QString& aFilename) {
    std::lock_guard lock(gLogLock);
    QFileInfo fi(aFilename);
    LogFilename = aFilename;
    ExceptionsFilename = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral("_exceptions") +
                         (fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix());
    QFile f(LogFilename);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    UseLog = true;
    return true;
}

void LogStop() { UseLog = false; }
bool LogStarted() { return UseLog; }
QString GetLogFilename() { return LogFilename; }
QString GetExceptionsFilename() { return ExceptionsFilename; }
