#include "uLogging.h"

#include "uGuardedCall.h"
#include "uObject.h"

#include "uGlobalParams.h"
#include "uNetworkIdentityLogger.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

const QString kHeader = QStringLiteral("Date / Time;Process ID;Thread ID;Level;Value;");

struct TRecord {
    QString Level;
    QString Text;
};

// The physical lines of a log file (CR LF ends).
QStringList FileLines(const QString& aPath) {
    QStringList lines = QString::fromUtf8(ReadFile(aPath)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// The records of a log file whose texts are one line each; checks every record's frame.
std::vector<TRecord> Records(const QString& aPath) {
    static const QRegularExpression record(
        QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d;(\d+);\d+;(\w+);(.*);$)"));
    std::vector<TRecord> result;
    const QStringList lines = FileLines(aPath);
    EXPECT_FALSE(lines.isEmpty());
    if (lines.isEmpty())
        return result;
    EXPECT_EQ(lines.front(), kHeader);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto m = record.match(lines[i]);
        EXPECT_TRUE(m.hasMatch()) << lines[i].toStdString();
        if (!m.hasMatch())
            continue;
        EXPECT_EQ(m.captured(1).toLongLong(), QCoreApplication::applicationPid());
        result.push_back({m.captured(2), m.captured(3)});
    }
    return result;
}

QStringList Texts(const std::vector<TRecord>& aRecords) {
    QStringList texts;
    for (const TRecord& r : aRecords)
        texts << r.Text;
    return texts;
}

QString Numbered(std::int64_t aSeq, const QString& aText) {
    return QStringLiteral("#%1  %2").arg(aSeq, 6, 10, QChar(u'0')).arg(aText);
}

// A started log in a temporary folder, stopped at the end of the test.
class TLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        paramShowLogOnExit = false;
        paramLogToBrowser = false;
        fFirstSeq = PeekNextLogSeq();
        ASSERT_TRUE(TryLogStart(LogFile()));
    }
    void TearDown() override { LogStop(); }
    QString LogFile() const { return fDir.File("Log.txt"); }
    QString ExceptionsFile() const { return fDir.File("Log_exceptions.txt"); }

    TTempDir fDir;
    std::int64_t fFirstSeq = 0;
};

} // namespace

TEST_F(TLogTest, WritesBothFilesWithNumberingAndLevelRouting) {
    EXPECT_TRUE(LogStarted());
    EXPECT_EQ(GetLogFilename(), LogFile());
    EXPECT_EQ(ExceptionsLogFullFilename(), ExceptionsFile());
    EXPECT_EQ(ExceptionsLogFilename(), "Log_exceptions.txt");

    const std::int64_t n = PeekNextLogSeq();
    Log("first");
    Log("traced", TLogLevel::llTrace);
    Log("debugged", TLogLevel::llDebug);
    LogWarning("a warning");
    LogError("an error");
    LogException("a stack");
    Log("after");
    EXPECT_EQ(PeekNextLogSeq(), n + 7);
    LogStop();
    EXPECT_FALSE(LogStarted());
    Log("after stop"); // ignored, takes no number
    EXPECT_EQ(PeekNextLogSeq(), n + 7);

    const auto records = Records(LogFile());
    const QStringList texts = Texts(records);
    ASSERT_GE(texts.size(), 8);
    // The start banner comes first and carries no number.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral(R"(^\*\*\* STARTED at \d{4}-\d\d-\d\d \d\d:\d\d:\d\d for %1 \(64-bit\) \*\*\*$)")
                .arg(QRegularExpression::escape(QGuiApplication::applicationDisplayName())))
            .match(texts.front())
            .hasMatch())
        << texts.front().toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Current locale: ") + QLocale::system().name()));
    // The computer information is numbered from the first number of the start on.
    const qsizetype cpu = texts.indexOf(
        QRegularExpression("^#\\d{6}  CPU: .* \\| Logical processors: \\d+ \\| Clock speed: .*$"));
    ASSERT_GE(cpu, 0);
    EXPECT_EQ(texts[cpu].left(8), Numbered(fFirstSeq, "").left(8));
    EXPECT_TRUE(texts[cpu + 1].contains(QRegularExpression(R"(  RAM: \d+ MB total, \d+ MB available$)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ComputerName=") + QSysInfo::machineHostName()));
    if (fFirstSeq == 1) { // the first numbered line of a process
        EXPECT_TRUE(texts[cpu].startsWith("#000001  CPU: "));
    }

    // Our lines, with the gap where Trace and Debug took numbers, and Exception elsewhere.
    const qsizetype first = texts.indexOf(Numbered(n, "first"));
    ASSERT_GE(first, 0);
    const std::vector<TRecord> ours(records.begin() + first, records.end());
    ASSERT_EQ(ours.size(), 6u);
    EXPECT_EQ(ours[0].Level, "Info");
    EXPECT_EQ(ours[1].Text, Numbered(n + 3, "a warning"));
    EXPECT_EQ(ours[1].Level, "Warning");
    EXPECT_EQ(ours[2].Text, Numbered(n + 4, "an error"));
    EXPECT_EQ(ours[2].Level, "Error");
    EXPECT_EQ(ours[3].Text, Numbered(n + 6, "after"));
    EXPECT_EQ(ours[4].Text, "------------------------------------------------------------");
    EXPECT_EQ(ours[5].Text,
              QStringLiteral("*** STOPPED for %1 ***").arg(QGuiApplication::applicationDisplayName()));
    EXPECT_FALSE(texts.join('\n').contains("traced"));
    EXPECT_FALSE(texts.join('\n').contains("debugged"));
    EXPECT_FALSE(texts.join('\n').contains("a stack"));

    const auto exceptions = Records(ExceptionsFile());
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_EQ(exceptions[0].Level, "Exception");
    EXPECT_EQ(exceptions[0].Text, Numbered(n + 5, "a stack"));
}

TEST_F(TLogTest, TrimmingAndTheFlaggedCalls) {
    const QString s255(255, u'a');
    const QString s256 = QString(255, u'b') + u'c';
    struct TCase {
        QString In;
        bool Trimmed;
        QString Out;
    };
    const TCase cases[] = {
        {s255, true, s255},
        {s256, true, QString(255, u'b') + " ..."},
        {s256, false, s256},
        {"", true, ""},
    };
    const std::int64_t n = PeekNextLogSeq();
    for (const TCase& c : cases)
        Log(c.In, TLogLevel::llInfo, c.Trimmed);

    gLogDetailed = false;
    gLogUsage = false;
    gLogJSON = false;
    LogDetailed("detail off");
    LogUsage("usage off");
    LogJSON("json off");
    gLogDetailed = true;
    gLogUsage = true;
    gLogJSON = true;
    LogDetailed("detail on", TLogLevel::llWarning);
    LogUsage("clicked");
    LogJSON(QString(300, u'j'));
    gLogDetailed = false;
    gLogUsage = false;
    gLogJSON = false;
    LogStop();

    const auto records = Records(LogFile());
    const QStringList texts = Texts(records);
    const qsizetype first = texts.indexOf(Numbered(n, s255));
    ASSERT_GE(first, 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[first + i], Numbered(n + i, cases[i].Out));
    }
    EXPECT_EQ(texts[first + 1].size() - 9, 259); // after the prefix "#nnnnnn  "
    // The switched-off calls take no number.
    EXPECT_EQ(texts[first + 4], Numbered(n + 4, "detail on"));
    EXPECT_EQ(records[first + 4].Level, "Warning");
    EXPECT_EQ(texts[first + 5], Numbered(n + 5, "USAGE - clicked"));
    EXPECT_EQ(texts[first + 6], Numbered(n + 6, "JSON - " + QString(248, u'j') + " ..."));
}

TEST_F(TLogTest, LinesFromManyThreadsStayWholeAndNumbersUnique) {
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    const std::int64_t n = PeekNextLogSeq();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                Log(QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(60 + (i % 40), u'x'),
                    i % 5 == 0 ? TLogLevel::llDebug : TLogLevel::llInfo);
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(PeekNextLogSeq(), n + kThreads * kLines);
    LogStop();

    static const QRegularExpression line(QStringLiteral(R"(^#(\d{6,})  thread (\d+) line (\d+) (x+)$)"));
    std::set<std::int64_t> numbers;
    std::vector<std::set<int>> seen(kThreads);
    for (const TRecord& r : Records(LogFile())) {
        if (!r.Text.contains(" thread "))
            continue;
        const auto m = line.match(r.Text);
        ASSERT_TRUE(m.hasMatch()) << r.Text.toStdString();
        const int i = m.captured(3).toInt();
        EXPECT_EQ(m.captured(4).size(), 60 + (i % 40));
        EXPECT_TRUE(numbers.insert(m.captured(1).toLongLong()).second)
            << "number twice: " << m.captured(1).toStdString();
        EXPECT_TRUE(seen[m.captured(2).toInt()].insert(i).second);
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t].size(), std::size_t(kLines - kLines / 5)) << "thread " << t;
    ASSERT_FALSE(numbers.empty());
    EXPECT_GE(*numbers.begin(), n);
    EXPECT_LT(*numbers.rbegin(), n + kThreads * kLines);
}

TEST_F(TLogTest, SecretsAreMaskedInTheFile) {
    Log("GET https://api.example.com/v1/tiles?x=1&apikey=abc123&y=2");
    LogJSON("{}"); // off: nothing
    gLogJSON = true;
    LogJSON(R"({"user":"jan","password":"geheim","token":"t0k"})");
    gLogJSON = false;
    LogError("Login failed for ftp://jan:hunter2@example.com/ with Authorization: Bearer eyJhbGci.x.y");
    LogStop();
    const QString all = FileLines(LogFile()).join('\n');
    for (const char* secret : {"abc123", "geheim", "t0k", "hunter2", "eyJhbGci"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(secret))) << secret;
    EXPECT_TRUE(all.contains("tiles?x=1&apikey=***&y=2"));
    EXPECT_TRUE(all.contains(R"({"user":"jan","password":"***","token":"***"})"));
    EXPECT_TRUE(all.contains("ftp://jan:***@example.com/"));
}

TEST(TLogSecrets, MaskSecrets) {
    struct TCase {
        const char* In;
        const char* Out;
    };
    const TCase cases[] = {
        {"TRoute.Save: done", "TRoute.Save: done"},
        {"https://h/p?key=K1&sig=S2&z=3", "https://h/p?key=***&sig=***&z=3"},
        {"https://h/p?access_token=abc#frag", "https://h/p?access_token=***#frag"},
        {"login: password=secret1 ok", "login: password=*** ok"},
        {"Password: secret1", "Password: ***"},
        {R"({"Password" : "a\"b", "name":"x"})", R"({"Password" : "***", "name":"x"})"},
        {R"({"client_secret":"s","refresh_token":"r"})", R"({"client_secret":"***","refresh_token":"***"})"},
        {"Authorization: Basic dXNlcjpwdw==", "Authorization: Basic ***"},
        {"header Bearer abc.def-ghi", "header Bearer ***"},
        {"https://user:pw@host/x", "https://user:***@host/x"},
        {"mail jan@example.com", "mail jan@example.com"},
        {"Keyboard layout us", "Keyboard layout us"},
        {"monkey business", "monkey business"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(MaskSecrets(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out));
    }
}

TEST(TLogStart, KeepsThePreviousRunAndStartsAfresh) {
    TTempDir dir;
    dir.Write("Log.txt", "crashed run\r\n");
    dir.Write("Log_exceptions.txt", "crash stack\r\n");
    dir.Write("Log.previous.txt", "older run\r\n");
    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    // A second start while running changes nothing.
    ASSERT_TRUE(TryLogStart(dir.File("Other.txt")));
    EXPECT_EQ(GetLogFilename(), dir.File("Log.txt"));
    Log("new run");
    LogStop();
    EXPECT_FALSE(QFile::exists(dir.File("Other.txt")));
    EXPECT_EQ(dir.Read("Log.previous.txt"), QByteArray("crashed run\r\n"));
    EXPECT_EQ(dir.Read("Log_exceptions.previous.txt"), QByteArray("crash stack\r\n"));
    const QStringList lines = FileLines(dir.File("Log.txt"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), kHeader);
    EXPECT_FALSE(lines.join('\n').contains("crashed run"));
    EXPECT_EQ(dir.Read("Log_exceptions.txt"), QByteArray()); // no exception this run

    // The next start keeps this run; the empty exceptions file replaces the old pair's one.
    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    LogStop();
    EXPECT_TRUE(QString::fromUtf8(dir.Read("Log.previous.txt")).contains("new run"));
    EXPECT_EQ(dir.Read("Log_exceptions.previous.txt"), QByteArray());

    struct TName {
        const char* In;
        const char* Out;
    };
    for (const TName& c : {TName{"/a/Log.txt", "/a/Log.previous.txt"},
                           TName{"/a/Log.2512210447.txt", "/a/Log.2512210447.previous.txt"},
                           TName{"/a.b/Log", "/a.b/Log.previous"}})
        EXPECT_EQ(PreviousLogFilename(c.In), c.Out);
}

TEST(TLogStart, FailedStartLeavesLoggingOff) {
    TTempDir dir;
    EXPECT_FALSE(TryLogStart(dir.File("nosuch/Log.txt")));
    EXPECT_FALSE(LogStarted());
    const std::int64_t n = PeekNextLogSeq();
    Log("nowhere");
    EXPECT_EQ(PeekNextLogSeq(), n);
    // A later start on a good name works.
    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    LogStop();
    EXPECT_TRUE(QFile::exists(dir.File("Log.txt")));
}

TEST_F(TLogTest, AppendCopiesATextFile) {
    const QString port = fDir.Write("COM3.log", "\xEF\xBB\xBF$GPGGA,1\r\n$GPRMC,2\r\n");
    LogAppend(port);
    LogAppend(fDir.File("missing.log"));
    LogStop();
    const QStringList texts = Texts(Records(LogFile()));
    const qsizetype start = texts.indexOf("COM Port Log - start - COM3.log");
    ASSERT_GE(start, 0);
    EXPECT_EQ(texts.mid(start, 4),
              QStringList({"COM Port Log - start - COM3.log", "$GPGGA,1", "$GPRMC,2", "COM Port Log - end"}));
    EXPECT_FALSE(texts.join('\n').contains("missing.log"));
}

TEST_F(TLogTest, StopWatch) {
    StopWatchStart();
    StopWatchLog("step");
    StopWatchStop("");
    LogStop();
    const QStringList texts = Texts(Records(LogFile()));
    EXPECT_EQ(texts.filter(QRegularExpression(R"(^#\d{6}  step, ElapsedTime: [\d.,]+(e-?\d+)? sec$)")).size(),
              1)
        << texts.join('\n').toStdString();
    EXPECT_EQ(texts.filter(QRegularExpression(R"(^#\d{6}  ElapsedTime: [\d.,]+(e-?\d+)? sec$)")).size(), 1);
}

TEST(TLogTruncate, TextKeepingHeader) {
    const QString notice =
        QStringLiteral("--- [LOG INGEKORT: %1 regels (ca. %2 KB) overgeslagen -- alleen de eerste "
                       "regels (tot en met \"%3\") en het laatste stuk van dit logbestand worden "
                       "hieronder getoond] ---\r\n\r\n");
    const QString body = QStringLiteral("h1\r\nApplication.Run\r\nl1\r\nl2\r\nl3"); // 31 bytes
    const QString bigHeader = QString(30, u'A') + QStringLiteral("\r\nApplication.Run\r\nt");
    struct TCase {
        const char* Name;
        QString Text;
        QString Marker;
        int Max;
        QString Expected;
    };
    const TCase cases[] = {
        {"within the limit, CR LF kept", body, "Application.Run", 31, body},
        {"header kept, budget half the limit", body, "Application.Run", 20,
         "h1\r\nApplication.Run\r\n\r\n" + notice.arg(1).arg(0).arg("Application.Run") + "l2\r\nl3\r\n"},
        {"no marker: no header", body, "Nope", 20, notice.arg(3).arg(0).arg("Nope") + "l2\r\nl3\r\n"},
        {"nothing skipped, notice all the same", bigHeader, "Application.Run", 40,
         QString(30, u'A') + "\r\nApplication.Run\r\n\r\n" + notice.arg(0).arg(0).arg("Application.Run") +
             "t\r\n"},
        {"LF line ends", "a\nmark\nb\nc", "mark", 8,
         "a\r\nmark\r\n\r\n" + notice.arg(1).arg(0).arg("mark") + "c\r\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TruncateLogTextKeepingHeader(c.Text, c.Marker, c.Max), c.Expected);
    }

    // Sizes are UTF-8 bytes and the skipped size is reported in KiB.
    QString big = QStringLiteral("start\r\nApplication.Run\r\n");
    for (int i = 0; i < 5000; ++i)
        big += QStringLiteral("regel %1 \u00E9\u00E9\r\n").arg(i, 5, 10, QChar(u'0'));
    const QString cut = TruncateLogTextKeepingHeader(big, "Application.Run", 2000);
    EXPECT_TRUE(cut.startsWith("start\r\nApplication.Run\r\n\r\n--- [LOG INGEKORT: "));
    EXPECT_TRUE(cut.endsWith("regel 04999 \u00E9\u00E9\r\n\r\n")); // the empty last line stays
    EXPECT_LE(cut.toUtf8().size(), 2000);
    const auto m = QRegularExpression(R"(INGEKORT: (\d+) regels \(ca\. (\d+) KB\))").match(cut);
    ASSERT_TRUE(m.hasMatch());
    const int kept = cut.count("regel ");
    // 5000 lines and the empty one after the last line break: skipped, or kept in the tail.
    EXPECT_EQ(m.captured(1).toInt() + kept + 1, 5001);
    EXPECT_NEAR(m.captured(2).toInt(), (big.toUtf8().size() - cut.toUtf8().size()) / 1024, 1);
}

TEST(TLogTruncate, Files) {
    TTempDir dir;
    const QString small = dir.Write("small.txt", "0123456789");
    const QString utf8 = dir.Write("utf8.txt", "\xC3\xA9\xC3\xA9");
    struct TCase {
        QString File;
        int Max;
        QByteArray Expected;
    };
    const TCase tails[] = {{small, 4, "6789"},
                           {small, 10, "0123456789"},
                           {small, 100, "0123456789"},
                           {utf8, 3, "\xA9\xC3\xA9"}, // may begin inside a character
                           {dir.File("missing.txt"), 10, ""}};
    for (const TCase& c : tails) {
        SCOPED_TRACE(c.File.toStdString() + " " + std::to_string(c.Max));
        EXPECT_TRUE(BytesEqual(c.Expected, TruncateFileToTail(c.File, c.Max)));
    }

    // Within the limit the bytes come back untouched, whatever their encoding.
    const QString raw = dir.Write("raw.txt", "caf\xE9\r\nApplication.Run\r\n");
    EXPECT_TRUE(BytesEqual("caf\xE9\r\nApplication.Run\r\n",
                           TruncateLogFileKeepingHeader(raw, "Application.Run", 100)));
    const QString log = dir.Write("log.txt", "h\r\nApplication.Run\r\nl1\r\nl2\r\nl3");
    EXPECT_EQ(QString::fromUtf8(TruncateLogFileKeepingHeader(log, "Application.Run", 20)),
              TruncateLogTextKeepingHeader("h\r\nApplication.Run\r\nl1\r\nl2\r\nl3", "Application.Run", 20));
}

TEST(TLogBanner, ComputerInfo) {
    const QString cpu = "processor\t: 0\nmodel name\t: Test CPU @ 2.40GHz \ncpu MHz\t\t: 2394.457\n"
                        "processor\t: 1\nmodel name\t: Test CPU @ 2.40GHz\ncpu MHz\t\t: 800.000\n";
    const QString mem =
        "MemTotal:       16303412 kB\nMemFree:         1000000 kB\nMemAvailable:   8151706 kB\n";
    EXPECT_EQ(ComputerInfoLines(cpu, mem, 8),
              QStringList({"CPU: Test CPU @ 2.40GHz | Logical processors: 8 | Clock speed: 2394 MHz",
                           "RAM: 15921 MB total, 7961 MB available"}));
    // A board without those fields (many ARM kernels) and no readable memory figures.
    EXPECT_EQ(ComputerInfoLines("processor\t: 0\nBogoMIPS\t: 108.00\n", "", 4),
              QStringList({"CPU: onbekend | Logical processors: 4 | Clock speed: onbekend",
                           "RAM: 0 MB total, 0 MB available"}));
}

TEST(TLogBanner, TouchDevices) {
    struct TCase {
        const char* Name;
        TTouchMetrics Metrics;
        QStringList Expected;
    };
    const TCase cases[] = {
        {"none", {0, 0, 0}, {"Touchscreen detected: False"}},
        {"ready but no touch points", {0, 128 | 1, 0}, {"Touchscreen detected: False"}},
        {"touch screen",
         {0, 128 | 1, 10},
         {"Touchscreen detected: True", "  Tablet/convertible PC: False", "  Integrated touch screen: True",
          "  External touch device: False", "  Maximum touch points: 10", "  Multiple input devices: False",
          "  Raw metrics: SM_TABLETPC=0, SM_DIGITIZER=129, SM_MAXIMUMTOUCHES=10"}},
        {"touch and pen",
         {1, 128 | 64 | 4 | 2, 2},
         {"Touchscreen detected: True", "  Tablet/convertible PC: True", "  Integrated touch screen: False",
          "  External touch device: True", "  Maximum touch points: 2", "  Integrated pen: True",
          "  External pen: False", "  Multiple input devices: True",
          "  Raw metrics: SM_TABLETPC=1, SM_DIGITIZER=198, SM_MAXIMUMTOUCHES=2"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TouchDeviceLines(c.Metrics), c.Expected);
    }
    // The offscreen platform has no touch screen.
    EXPECT_EQ(TouchDeviceLines(GetTouchMetrics()), QStringList({"Touchscreen detected: False"}));
}

TEST(TLogBanner, NetworkIdentity) {
    const QStringList lines = GetLocalNetworkIdentityLog();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.front(), QStringLiteral("ComputerName=") + QSysInfo::machineHostName());
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(QRegularExpression(R"(^Adapter: \S+ \| MAC: \S+ \| IP: .+$)").match(lines[i]).hasMatch())
            << lines[i].toStdString();

    struct TCase {
        const char* Name;
        QVariant Value;
        QString Csv;
    };
    const TCase cases[] = {
        {"null", QVariant(), ""},
        {"scalar", QVariant(42), "42"},
        {"text", QVariant(QStringLiteral("10.0.0.1")), "10.0.0.1"},
        {"array", QVariantList{"10.0.0.1", "", "fe80::1"}, "10.0.0.1, fe80::1"},
        {"all empty", QVariantList{"", QVariant()}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(VariantArrayToCsv(c.Value), c.Csv);
    }
    EXPECT_EQ(VarToStrSafe(QVariant()), "");
    EXPECT_EQ(VarToStrSafe(QVariant(1.5)), "1.5");
    EXPECT_FALSE(GetIP().isEmpty());
}

TEST(TLogSession, DateTimeInFileName) {
    const QDateTime before = QDateTime::currentDateTime();
    const QString name = AddDateTimeToFileName("/logs/Log.txt");
    const QDateTime after = QDateTime::currentDateTime();
    const auto m = QRegularExpression(R"(^/logs/Log\.(\d{10})\.txt$)").match(name);
    ASSERT_TRUE(m.hasMatch()) << name.toStdString();
    const QString stamp = m.captured(1);
    EXPECT_TRUE(stamp == before.toString("yyMMddHHmm") || stamp == after.toString("yyMMddHHmm"));
    EXPECT_TRUE(
        QRegularExpression(R"(^/lo.gs/Log\.\d{10}$)").match(AddDateTimeToFileName("/lo.gs/Log")).hasMatch());
}

// Handlers run through RunLogged keep their failures in and leave a line that names the place.
TEST_F(TLogTest, RunLoggedKeepsFailuresInAndNamesThePlace) {
    struct TCase {
        const char* Why;
        std::function<void()> Call;
        bool Finished;
        QString Text;
    };
    const TCase cases[] = {
        {"a call that finishes logs nothing", [] {}, true, QString()},
        {"a project error keeps its own text", [] { throw EQuillError(QStringLiteral("Geen route")); }, false,
         QStringLiteral("TTest.Call: Geen route")},
        {"a standard exception gives what()", [] { throw std::runtime_error("disk full"); }, false,
         QStringLiteral("TTest.Call: disk full")},
        {"anything else is still named", [] { throw 42; }, false,
         QStringLiteral("TTest.Call: unknown error")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        EXPECT_EQ(RunLogged("TTest.Call", c.Call), c.Finished);
    }
    LogStop();
    QStringList errors;
    for (const TRecord& r : Records(LogFile()))
        if (r.Level == QStringLiteral("Error"))
            errors << r.Text.mid(Numbered(0, QString()).size());
    EXPECT_EQ(errors,
              (QStringList{QStringLiteral("TTest.Call: Geen route"), QStringLiteral("TTest.Call: disk full"),
                           QStringLiteral("TTest.Call: unknown error")}));
}
