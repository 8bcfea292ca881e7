/*
 * Numbers, masks and writes log lines, and shortens log files to a byte limit. Log is the path for
 * ordinary lines: it stops unless UseLog is set, masks secrets, adds the sequence number, and
 * hands the line to gWriter and then to the listeners. WriteDirect goes to gWriter alone, for the
 * start and stop banners and appended files. TryLogStart must succeed before Log writes anything,
 * and LogStop ends that. gStateLock guards the two file names and gStopWatchLock the shared
 * stopwatch; neither is held while a line is written.
 */
#include "uLogging.h"

#include "uFMX.ShellUtils.h"
#include "uGlobalParams.h"
#include "uLogListeners.h"
#include "uLogWriter.h"
#include "uNetworkIdentityLogger.h"
#include "uObject.h"
#include "uStringUtils.h"
#include "uTextDecoding.h"
#include "uVersionInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QInputDevice>
#include <QLocale>
#include <QNetworkInterface>
#include <QPointingDevice>
#include <QRegularExpression>
#include <QSysInfo>

#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

// Atomic, so that a setting may change while other threads log. LogDetailed, LogUsage and LogJSON
// test theirs before anything else, so a switched-off kind of line takes no sequence number.
std::atomic<bool> gLogDetailed{false};
std::atomic<bool> gLogUsage{false};
std::atomic<bool> gLogJSON{false};
std::atomic<bool> gLogGPS{false};

namespace {

// Counts the lines that passed Log, over all threads, and is not reset by a new start.
std::atomic<std::int64_t> gLogSeq{0};
std::atomic<bool> UseLog{false};
// Start and stop run on the main thread, but the file names are read from anywhere.
std::mutex gStateLock;
QString LogFilename;
QString ExceptionsFilename;
bool BrowserOutputHandler = false;
TLogWriter gWriter;

// There is one stopwatch for the whole program: a start on one thread also restarts what another
// thread is timing.
std::mutex gStopWatchLock;
QElapsedTimer gStopWatch;

// Level sets of the writer: the log file takes everything but Exception, the exceptions
// file only Exception, and the writer itself drops Trace and Debug.
constexpr unsigned cLogFileLevels = 223;
// The two file sets share no bit: 223 is 255 less 32, so an exception goes to its own file and not
// to the log file.
constexpr unsigned cExceptionFileLevels = 32;
// 4 + 8 + 16 + 32 + 64: the two lowest bits, Trace and Debug, are left out, so their lines reach
// neither file although 223 includes those bits.
constexpr unsigned cLoggerLevels = 124;

const QString kSeparator = QStringLiteral("------------------------------------------------------------");

// A plain cast, so both enumerations must keep the same numbers; a level added to one has to be
// added to the other at the same place.
TLogWriterLevel WriterLevel(TLogLevel aLevel) {
    return TLogWriterLevel(int(aLevel));
}

// Adds no sequence number, does not look at UseLog and reaches no listener, but still masks.
void WriteDirect(const QString& aText) {
    gWriter.Write(TLogWriterLevel::lwInfo, MaskSecrets(aText));
}

QString ApplicationTitle() {
    return QGuiApplication::applicationDisplayName();
}

// An unreadable file counts as an empty one; ComputerInfoLines then reports "onbekend" and 0 MB.
QString ReadTextFile(const QString& aPath) {
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// An exception that nobody caught ends the program; it goes into the exceptions file first,
// as that is where support looks for it.
std::terminate_handler gPreviousTerminate = nullptr;
[[noreturn]] void LogTerminate() {
    // Terminate can also be called without an exception in flight; then nothing is logged and the
    // previous handler follows at once.
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const EQuillError& ex) {
            LogException(QStringLiteral("Unhandled exception: ") + ex.Message());
        } catch (const std::exception& ex) {
            LogException(QStringLiteral("Unhandled exception: ") + QString::fromUtf8(ex.what()));
        } catch (...) {
            LogException(QStringLiteral("Unhandled exception of unknown type"));
        }
    }
    if (gPreviousTerminate)
        gPreviousTerminate();
    std::abort();
}

void KeepPreviousRun(const QString& aFilename) {
    // Only one earlier run is kept. The old copy must go first, because QFile::rename refuses to
    // replace an existing file.
    const QString previous = PreviousLogFilename(aFilename);
    QFile::remove(previous);
    if (QFile::exists(aFilename))
        QFile::rename(aFilename, previous);
}

void SystemInformation() {
    WriteDirect(QStringLiteral("Operating system: %1").arg(QSysInfo::prettyProductName()));
    WriteDirect(QStringLiteral("Kernel: %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion()));
    WriteDirect(QStringLiteral("Architecture: %1").arg(QSysInfo::currentCpuArchitecture()));
    WriteDirect(QStringLiteral("Qt version: %1").arg(QString::fromLatin1(qVersion())));
    WriteDirect(QStringLiteral("Executable: %1").arg(QCoreApplication::applicationFilePath()));
}

} // namespace

namespace {
// A quick look for the words the masks react to, so that ordinary lines skip the regular
// expressions altogether.
bool MayHoldSecret(QStringView aText) {
    // The regular expressions in MaskSecrets need one of these words or an "@" to match: "apikey"
    // holds "key", "signature" holds "sig". A new name there without a word here would pass
    // unmasked whenever the line holds none of them.
    static const QLatin1StringView words[] = {
        QLatin1StringView("pass"),  QLatin1StringView("pwd"),    QLatin1StringView("secret"),
        QLatin1StringView("token"), QLatin1StringView("key"),    QLatin1StringView("sig"),
        QLatin1StringView("auth"),  QLatin1StringView("bearer"),
    };
    const qsizetype n = aText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = aText[i].unicode() | 0x20; // ASCII letters to lower case
        if (aText[i] == u'@')
            return true;
        for (const QLatin1StringView& w : words)
            if (c == char16_t(w.front().unicode()) &&
                aText.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}
} // namespace

QString ToString(TLogLevel aLevel) {
    return LogWriterLevelName(WriterLevel(aLevel));
}

// The masks keep the text around a value and put *** in its place: "token=abc&x=1" becomes
// "token=***&x=1", as the value ends at "&". The name list is a non-capturing group, so that \1
// and \2 stay the parts before and after the value.
QString MaskSecrets(const QString& aText) {
    // Regular expressions are built once per thread, so that no thread waits for another.
    static const QString names = QStringLiteral(
        R"((?:[\w.-]*(?:password|passwd|pwd|secret|token|apikey|api_key|api-key|accesskey|access_key|signature)[\w.-]*|key|sig|auth|pass))");
    constexpr auto ci = QRegularExpression::CaseInsensitiveOption;
    thread_local const QRegularExpression userInfo(
        QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://[^\s/:@]+:)[^\s@/]+(@))"), ci);
    thread_local const QRegularExpression authorization(
        QStringLiteral(R"((\bauthorization\s*[:=]\s*(?:(?:bearer|basic|token|digest)\s+)?)[^\s"',;&]+)"), ci);
    thread_local const QRegularExpression bearer(QStringLiteral(R"((\bbearer\s+)[A-Za-z0-9\-._~+/]+=*)"), ci);
    // The value may hold escaped quotes: a backslash is consumed together with the character
    // behind it, so "a\"b" is masked up to its real closing quote.
    thread_local const QRegularExpression json(
        QStringLiteral(R"(("%1"\s*:\s*")(?:[^"\\]|\\.)*("))").arg(names), ci);
    thread_local const QRegularExpression pair(QStringLiteral(R"((\b%1\s*[=:]\s*)[^\s&#"',;]+)").arg(names),
                                               ci);
    // A MAC address is no secret in itself, but the account's device token is derived from it.
    QString text = MaskMacAddresses(aText);
    if (!MayHoldSecret(text))
        return text;
    text.replace(userInfo, QStringLiteral("\\1***\\2"));
    text.replace(authorization, QStringLiteral("\\1***"));
    text.replace(bearer, QStringLiteral("\\1***"));
    text.replace(json, QStringLiteral("\\1***\\2"));
    text.replace(pair, QStringLiteral("\\1***"));
    return text;
}

void Log(const QString& aValue, TLogLevel aLevel, bool aTrimmed) {
    if (!UseLog)
        return;
    // Masked before trimming, so that a cut can never leave part of a secret behind.
    const QString masked = MaskSecrets(aValue);
    const QString text = aTrimmed ? TrimLimit(masked, 255) : masked;
    // Counted before the level is looked at, so Trace and Debug lines leave gaps in the numbers
    // that are written.
    const std::int64_t seq = ++gLogSeq;
    char prefix[32];
    const int n = std::snprintf(prefix, sizeof prefix, "#%.6lld  ", static_cast<long long>(seq));
    const QString line = QLatin1StringView(prefix, n) + text;
    gWriter.Write(WriterLevel(aLevel), line);
    if (aLevel >= TLogLevel::llInfo) // as the writer: no trace or debug lines
        NotifyLogListeners(aLevel, line);
}

void LogError(const QString& aValue) {
    Log(aValue, TLogLevel::llError);
}
void LogWarning(const QString& aValue) {
    Log(aValue, TLogLevel::llWarning);
}
void LogException(const QString& aValue) {
    Log(aValue, TLogLevel::llException);
}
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

void LogAppend(const QString& aFilename) {
    QFile f(aFilename);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return;
    QStringList lines = DecodeTextBytes(f.readAll()).split(u'\n');
    // A final line break leaves one empty piece after the split: "a\n" gives "a" and "", and only
    // "a" is a line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    WriteDirect(QStringLiteral("COM Port Log - start - %1").arg(QFileInfo(aFilename).fileName()));
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        WriteDirect(line);
    }
    WriteDirect(QStringLiteral("COM Port Log - end"));
}

// "trip.csv" becomes "trip.previous.csv", so that the suffix stays at the end; "trip" without a
// suffix becomes "trip.previous".
QString PreviousLogFilename(const QString& aFilename) {
    const QFileInfo fi(aFilename);
    const QString suffix = fi.suffix();
    if (suffix.isEmpty())
        return aFilename + QStringLiteral(".previous");
    return aFilename.left(aFilename.size() - suffix.size() - 1) + QStringLiteral(".previous.") + suffix;
}

bool TryLogStart(const QString& aFilename) {
    // A second start while the log runs changes nothing, not even the file name, and reports
    // success.
    if (gWriter.Active())
        return true;
    try {
        UseLog = false;
        {
            // The lock ends with this block because GetLogFilename, used further on, takes it too,
            // and a std::mutex must not be locked twice by one thread.
            std::lock_guard lock(gStateLock);
            const QFileInfo fi(aFilename);
            LogFilename = aFilename;
            const QString suffix = fi.suffix();
            // "trip.csv" has the stem "trip" (8 characters less 3 less the dot), which gives
            // "trip_exceptions.csv".
            const QString stem =
                suffix.isEmpty() ? aFilename : aFilename.left(aFilename.size() - suffix.size() - 1);
            ExceptionsFilename =
                stem + QStringLiteral("_exceptions") + (suffix.isEmpty() ? QString() : u'.' + suffix);
        }
        // A start after a stop registers afresh instead of doubling every output.
        gWriter.UnregisterAll();
        // The previous run's files are kept (it may have crashed, and its log is what
        // support needs); each start still begins its own files empty.
        KeepPreviousRun(GetLogFilename());
        KeepPreviousRun(GetExceptionsFilename());
        QString reason;
        TLogFileOutput* csv = gWriter.RegisterFileOutput(GetLogFilename(), cLogFileLevels);
        if (!csv->Restart(&reason))
            throw EQuillError(QStringLiteral("CSV output handler could not be registered"));
        TLogFileOutput* exceptions =
            gWriter.RegisterFileOutput(GetExceptionsFilename(), cExceptionFileLevels);
        if (!exceptions->Restart(&reason))
            throw EQuillError(QStringLiteral("Exceptions CSV output handler could not be registered"));
        gWriter.SetLevels(cLoggerLevels);
        // Installed once per process: a second set_terminate would return LogTerminate itself as
        // the previous handler, and it would then call itself without end.
        static std::once_flag hookOnce;
        std::call_once(hookOnce, [] { gPreviousTerminate = std::set_terminate(LogTerminate); });
        // Must be set before LogComputerInfo and LogTouchDevices, whose lines go through Log and
        // would otherwise be dropped.
        UseLog = true;
        gWriter.Activate();

        WriteDirect(
            QStringLiteral("*** STARTED at %1 for %2 (%3) ***")
                .arg(QLocale(QLocale::English, QLocale::UnitedStates)
                         .toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     ApplicationTitle(),
                     QSysInfo::WordSize == 64 ? QStringLiteral("64-bit") : QStringLiteral("32-bit")));
        WriteDirect(kSeparator);
        SystemInformation();
        WriteDirect(QStringLiteral("Current locale: ") + QLocale::system().name());
        WriteDirect(kSeparator);
        LogComputerInfo();
        LogNetworkIdentity();
        LogTouchDevices();
        WriteDirect(kSeparator);
        // Only now is there a file to show.
        if (paramLogToBrowser)
            EnableLogToBrowser(true);
        return true;
    } catch (...) {
        // No log line: the log is what failed to start, so writing one would go nowhere or
        // through the half-started writer; the caller learns it from false.
        UseLog = false;
        gWriter.Deactivate();
        gWriter.UnregisterAll();
        BrowserOutputHandler = false;
        return false;
    }
}

void LogStop() {
    if (!UseLog)
        return;
    // The closing lines go out before the writer is deactivated. UseLog is off by the time the
    // file is opened, so OpenLogAsTextFile's own line is not written on exit.
    WriteDirect(kSeparator);
    WriteDirect(QStringLiteral("*** STOPPED for %1 ***").arg(ApplicationTitle()));
    gWriter.Deactivate();
    UseLog = false;
    if (paramShowLogOnExit && QFile::exists(GetLogFilename()))
        OpenLogAsTextFile();
}

bool LogStarted() {
    return UseLog;
}

QString GetLogFilename() {
    std::lock_guard lock(gStateLock);
    return LogFilename;
}

QString GetExceptionsFilename() {
    std::lock_guard lock(gStateLock);
    return ExceptionsFilename;
}

void EnableLogToBrowser(bool aValue) {
    // Serving the log to the network would expose e-mail addresses, positions and device
    // names to anyone on the boat's network, so there is no live view: the switch only
    // shows the log file in the desktop's viewer.
    if (aValue) {
        BrowserOutputHandler = true;
        const QString file = GetLogFilename();
        if (!file.isEmpty())
            ShowURL(file);
    } else {
        BrowserOutputHandler = false;
    }
}

void OpenLogAsTextFile() {
    Log(QStringLiteral("Logfile shown to user"), TLogLevel::llInfo);
    OpenAsTextFile(GetLogFilename());
}

void ShowLogInExplorer() {
    ShowInExplorer(GetLogFilename());
}

QString ExceptionsLogFilename() {
    return QFileInfo(GetExceptionsFilename()).fileName();
}
QString ExceptionsLogFullFilename() {
    return GetExceptionsFilename();
}

// Only a forecast: another thread may take this number before the caller logs.
std::int64_t PeekNextLogSeq() {
    return gLogSeq.load(std::memory_order_relaxed) + 1;
}

// Takes the first IPv4 address in the order the system lists its interfaces; the loopback address
// means that none was found.
QString GetIP() {
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        if (!nic.flags().testFlag(QNetworkInterface::IsUp) ||
            nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : nic.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return e.ip().toString();
    }
    return QStringLiteral("127.0.0.1");
}

// Keeps the lines up to and including the first one with aMarkerText, then a notice, then as many
// whole lines from the end as the tail budget allows. Without the marker there is no header and
// the whole text counts as tail. Sizes are UTF-8 bytes, not characters.
QString TruncateLogTextKeepingHeader(const QString& aFullText, const QString& aMarkerText,
                                     std::int32_t aMaxBytes) {
    const qsizetype fullBytes = aFullText.toUtf8().size();
    if (fullBytes <= aMaxBytes)
        return aFullText;
    QString text = aFullText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = text.split(u'\n');
    qsizetype headerEnd = -1;
    for (qsizetype i = 0; i < lines.size() && headerEnd < 0; ++i)
        if (lines[i].contains(aMarkerText, Qt::CaseSensitive))
            headerEnd = i;
    QString headerPart;
    if (headerEnd >= 0)
        headerPart = lines.mid(0, headerEnd + 1).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n");
    const qsizetype headerBytes = headerPart.toUtf8().size();
    // 400 bytes are set aside for the notice and the blank lines: with a limit of 10000 and a
    // header of 600, the tail gets 9000. When this goes below zero, the tail gets half the limit
    // instead.
    qsizetype tailBudget = qsizetype(aMaxBytes) - headerBytes - 400;
    if (tailBudget < 0)
        tailBudget = aMaxBytes / 2;
    // The tail grows from the last line backwards; sizes are added up instead of measuring
    // the growing text again, which would make a 10 MiB log take minutes.
    qsizetype tailBytes = 0;
    qsizetype first = lines.size(); // first line of the tail
    qsizetype skippedLines = 0;
    for (qsizetype i = lines.size() - 1; i > headerEnd; --i) {
        // The 2 is for the line break that tailPart adds to each line.
        const qsizetype candidate = lines[i].toUtf8().size() + 2 + tailBytes;
        if (candidate > tailBudget) {
            skippedLines = i - headerEnd;
            break;
        }
        tailBytes = candidate;
        first = i;
    }
    QString tailPart;
    for (qsizetype i = first; i < lines.size(); ++i)
        tailPart += lines[i] + QStringLiteral("\r\n");
    const qsizetype skippedBytes = fullBytes - headerBytes - tailBytes;
    const QString notice =
        QStringLiteral(
            "--- [LOG INGEKORT: %1 regels (ca. %2 KB) overgeslagen -- alleen de eerste regels (tot en met "
            "\"%3\") en het laatste stuk van dit logbestand worden hieronder getoond] ---")
            .arg(skippedLines)
            .arg(skippedBytes / 1024)
            .arg(aMarkerText);
    return headerPart + notice + QStringLiteral("\r\n\r\n") + tailPart;
}

QByteArray TruncateLogFileKeepingHeader(const QString& aFilename, const QString& aMarkerText,
                                        std::int32_t aMaxBytes) {
    QFile f(aFilename);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = f.readAll();
    // A file within the limit comes back byte for byte; a longer one is decoded and returned as
    // UTF-8 whatever its encoding was.
    if (bytes.size() <= aMaxBytes)
        return bytes;
    return TruncateLogTextKeepingHeader(DecodeTextBytes(bytes), aMarkerText, aMaxBytes).toUtf8();
}

QByteArray TruncateFileToTail(const QString& aFilename, std::int32_t aMaxBytes) {
    QFile f(aFilename);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const qint64 size = f.size();
    // Cuts by bytes, so the result may begin inside a line or a character. A negative limit
    // returns the whole file.
    if (aMaxBytes >= 0 && size > aMaxBytes)
        f.seek(size - aMaxBytes);
    return f.readAll();
}

void StopWatchStart() {
    std::lock_guard lock(gStopWatchLock);
    gStopWatch.restart();
}

namespace {
void LogElapsed(const QString& aMsg, qint64 aMs) {
    QLocale locale;
    // 1500 ms reads as 1.5 and 2000 ms as 2, with the decimal mark of the default locale; leaving
    // out group separators keeps 1234.567 in one piece.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString secs = locale.toString(double(aMs) / 1000.0, 'g', QLocale::FloatingPointShortest);
    if (aMsg.isEmpty())
        Log(QStringLiteral("ElapsedTime: %1 sec").arg(secs));
    else
        Log(QStringLiteral("%1, ElapsedTime: %2 sec").arg(aMsg, secs));
}
} // namespace

void StopWatchLog(const QString& aMsg) {
    qint64 ms = 0;
    {
        // A stopwatch that was never started or has been stopped counts as 0. The lock is released
        // before LogElapsed, so that writing the line holds up no other thread's stopwatch.
        std::lock_guard lock(gStopWatchLock);
        ms = gStopWatch.isValid() ? gStopWatch.elapsed() : 0;
    }
    LogElapsed(aMsg, ms);
}

void StopWatchStop(const QString& aMsg) {
    qint64 ms = 0;
    {
        std::lock_guard lock(gStopWatchLock);
        ms = gStopWatch.isValid() ? gStopWatch.elapsed() : 0;
        // From here on StopWatchLog reports 0 until the next StopWatchStart.
        gStopWatch.invalidate();
    }
    LogElapsed(aMsg, ms);
}

QStringList ComputerInfoLines(const QString& aCpuInfo, const QString& aMemInfo, int aLogicalProcessors) {
    QString name = QStringLiteral("onbekend");
    QString clock = QStringLiteral("onbekend");
    bool haveName = false, haveClock = false;
    for (const QString& line : aCpuInfo.split(u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        // The text repeats its fields for each processor; the first usable value wins. A clock
        // that is no number leaves the search open for the next, and "2399.998" is shown as "2400
        // MHz".
        if (!haveName && key == QLatin1StringView("model name") && !value.isEmpty()) {
            name = value;
            haveName = true;
        } else if (!haveClock && key == QLatin1StringView("cpu MHz")) {
            bool ok = false;
            const double mhz = value.toDouble(&ok);
            if (ok) {
                clock = QString::number(qRound64(mhz)) + QStringLiteral(" MHz");
                haveClock = true;
            }
        }
    }
    double totalKb = 0, availableKb = 0;
    for (const QString& line : aMemInfo.split(u'\n')) {
        // simplified() reduces the padding to single spaces, so the number is the second part:
        // "MemTotal: 16384000 kB" gives 16384000, shown as 16000 MB.
        const QStringList parts = line.simplified().split(u' ');
        if (parts.size() < 2)
            continue;
        if (parts[0] == QLatin1StringView("MemTotal:"))
            totalKb = parts[1].toDouble();
        else if (parts[0] == QLatin1StringView("MemAvailable:"))
            availableKb = parts[1].toDouble();
    }
    return {QStringLiteral("CPU: %1 | Logical processors: %2 | Clock speed: %3")
                .arg(name)
                .arg(aLogicalProcessors)
                .arg(clock),
            QString::asprintf("RAM: %.0f MB total, %.0f MB available", totalKb * 1024.0 / 1048576.0,
                              availableKb * 1024.0 / 1048576.0)};
}

void LogComputerInfo() {
    for (const QString& line : ComputerInfoLines(ReadTextFile(QStringLiteral("/proc/cpuinfo")),
                                                 ReadTextFile(QStringLiteral("/proc/meminfo")),
                                                 int(std::thread::hardware_concurrency())))
        Log(line, TLogLevel::llInfo);
}

void LogNetworkIdentity() {
    for (const QString& line : GetLocalNetworkIdentityLog())
        WriteDirect(line);
}

TTouchMetrics GetTouchMetrics() {
    TTouchMetrics m;
    // The device list needs a QGuiApplication; a console program gets the default metrics.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return m;
    int devices = 0;
    for (const QInputDevice* device : QInputDevice::devices()) {
        const auto type = device->type();
        if (type == QInputDevice::DeviceType::TouchScreen) {
            m.Digitizer |= 1;
            ++devices;
            if (const auto* pointing = qobject_cast<const QPointingDevice*>(device))
                m.MaxTouches = std::max(m.MaxTouches, pointing->maximumPoints());
        } else if (type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush) {
            m.Digitizer |= 4;
            ++devices;
        }
    }
    if (devices > 1)
        m.Digitizer |= 64;
    if (devices > 0)
        m.Digitizer |= 128;
    return m;
}

QStringList TouchDeviceLines(const TTouchMetrics& aMetrics) {
    const auto yesNo = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    const int d = aMetrics.Digitizer;
    // A pen alone is no touch screen: 132 (128 + 4) has neither bit 1 nor bit 2. With 197 (128 +
    // 64 + 4 + 1) and 10 touches, the lines report an integrated touch screen, an integrated pen
    // and multiple input devices.
    const bool touch = (d & 128) != 0 && (d & 3) != 0 && aMetrics.MaxTouches > 0;
    QStringList lines{QStringLiteral("Touchscreen detected: ") + yesNo(touch)};
    if (!touch)
        return lines;
    lines << QStringLiteral("  Tablet/convertible PC: ") + yesNo(aMetrics.TabletPC != 0)
          << QStringLiteral("  Integrated touch screen: ") + yesNo(d & 1)
          << QStringLiteral("  External touch device: ") + yesNo(d & 2)
          << QStringLiteral("  Maximum touch points: ") + QString::number(aMetrics.MaxTouches);
    if (d & 12)
        lines << QStringLiteral("  Integrated pen: ") + yesNo(d & 4)
              << QStringLiteral("  External pen: ") + yesNo(d & 8);
    lines << QStringLiteral("  Multiple input devices: ") + yesNo(d & 64)
          << QStringLiteral("  Raw metrics: SM_TABLETPC=%1, SM_DIGITIZER=%2, SM_MAXIMUMTOUCHES=%3")
                 .arg(aMetrics.TabletPC)
                 .arg(d)
                 .arg(aMetrics.MaxTouches);
    return lines;
}

void LogTouchDevices() {
    for (const QString& line : TouchDeviceLines(GetTouchMetrics()))
        Log(line, TLogLevel::llInfo);
}
