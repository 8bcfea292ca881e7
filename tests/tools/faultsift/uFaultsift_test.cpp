/*
 * Runs Faultsift on made-up crashes and checks the ZIP bundle it writes, byte for byte where the
 * text is fixed. Crashes come from two sources: TJournalDir turns TCoredump entries into a
 * journal, and crash files lie beside the log passed with --applog. Sift points the journal
 * variable at the wanted folder, runs the main function in this process and hands back exit code
 * and output; ZipEntries, Names and Entry then take the bundle apart. A journal folder that does
 * not exist stands for no journal at all.
 */
#include "QfmxTestPaths.h"
#include "uFaultsift.h"
#include "uWERAnalyzer.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <zip.h>

namespace {

const char* const JournalRemote = "/lib/systemd/systemd-journal-remote";

// The entries of a ZIP file in their order, with their texts.
std::vector<std::pair<QString, QByteArray>> ZipEntries(const QString& aPath) {
    // Pairs in a vector and not a map, since the order of the entries is part of what the tests
    // check. An archive that cannot be opened gives none.
    std::vector<std::pair<QString, QByteArray>> entries;
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(aPath).constData(), ZIP_RDONLY, &error);
    if (!z)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer gets the uncompressed size from the archive's index first, because zip_fread
        // writes straight into it.
        QByteArray data(static_cast<qsizetype>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        entries.emplace_back(QString::fromUtf8(st.name), data);
    }
    zip_close(z);
    return entries;
}

QStringList Names(const std::vector<std::pair<QString, QByteArray>>& aEntries) {
    QStringList names;
    for (const auto& e : aEntries)
        names << e.first;
    return names;
}

// Gives the first entry of that name. A missing entry and an empty one both come back empty, so
// the tests check the names as well.
QByteArray Entry(const std::vector<std::pair<QString, QByteArray>>& aEntries, const QString& aName) {
    for (const auto& e : aEntries)
        if (e.first == aName)
            return e.second;
    return {};
}

// One coredump entry of the journal's export format.
struct TCoredump {
    QString Exe;
    QDateTime Time; // invalid: no COREDUMP_TIMESTAMP
    // Defaults to the user who runs the test, whose crashes count; a test sets another one to see
    // it left out.
    unsigned Uid = ::getuid();
    QString Core = QString();
};

// A journal directory made by systemd-journal-remote from export-format text; Faultsift reads
// it through its environment override, never the system's journal.
class TJournalDir {
public:
    explicit TJournalDir(const std::vector<TCoredump>& aEntries) {
        QByteArray text;
        // Gives the entries monotonic times of 1000, 2000 and so on, which keep their order even
        // if their wall-clock times do not rise.
        qint64 seq = 1;
        for (const auto& e : aEntries) {
            // The journal counts in microseconds and Qt in milliseconds: 1767000000000 becomes
            // 1767000000000000. An entry without a time of its own still needs a time of arrival,
            // so it takes the present one.
            const qint64 usec =
                (e.Time.isValid() ? e.Time : QDateTime::currentDateTime()).toMSecsSinceEpoch() * 1000;
            text += "__REALTIME_TIMESTAMP=" + QByteArray::number(usec) + "\n";
            text += "__MONOTONIC_TIMESTAMP=" + QByteArray::number(seq++ * 1000) + "\n";
            text += "_BOOT_ID=0123456789abcdef0123456789abcdef\n";
            text += "MESSAGE_ID=fc2e22bc6ee647b6b90729ab34a250b1\n";
            text += "COREDUMP_UID=" + QByteArray::number(e.Uid) + "\n";
            text += "COREDUMP_EXE=" + e.Exe.toUtf8() + "\n";
            text += "COREDUMP_SIGNAL=11\nCOREDUMP_SIGNAL_NAME=SIGSEGV\n";
            if (e.Time.isValid())
                text += "COREDUMP_TIMESTAMP=" + QByteArray::number(usec) + "\n";
            if (!e.Core.isEmpty())
                text += "COREDUMP_FILENAME=" + e.Core.toUtf8() + "\n";
            // A multi-line field is written as its name, a newline, a 64-bit length and the data.
            const QByteArray msg =
                "Process 4711 (QuillmereFMX) of user 1000 dumped core.\n\n#0  0x0000 Fault";
            // The name stands without an equals sign, which marks the form with a length. The
            // message needs it because it has line breaks in it, and in the plain form the first
            // of them would end the field.
            text += "MESSAGE\n";
            // Copied as eight raw bytes, little-endian as the format wants on a little-endian
            // machine: the 71 bytes of this message give 47 in hexadecimal and seven zero bytes.
            const quint64 len = static_cast<quint64>(msg.size());
            text += QByteArray(reinterpret_cast<const char*>(&len), 8) + msg + "\n";
            // An empty line ends the entry; without it the next entry's fields would run into this
            // one.
            text += "\n";
        }
        const QString exported = fDir.Write("entries.export", text);
        // The folder must exist before the tool is asked to write a journal file in it.
        QDir().mkpath(Path());
        QProcess p;
        p.start(QString::fromLatin1(JournalRemote),
                {QStringLiteral("--output=") + Path() + QStringLiteral("/remote.journal"), exported});
        p.waitForFinished(30000);
        // An exit code has a meaning only after a normal exit, so both are checked.
        fOk = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        fError = p.readAllStandardError();
    }
    // Lies in the temporary folder of this object, so the object has to live until Faultsift has
    // read the journal.
    QString Path() const { return fDir.File("journal"); }
    bool Ok() const { return fOk; }
    const QByteArray& Error() const { return fError; }

private:
    TTempDir fDir;
    bool fOk = false;
    QByteArray fError;
};

// Runs Faultsift in this process with the journal override set for the run.
struct TRun {
    // Not one of Faultsift's codes 0, 1 and 2, so a run that did not set it cannot pass for a
    // result.
    int ExitCode = -1;
    QString Out;
};

TRun Sift(const QStringList& aArgs, const QString& aJournalDir) {
    // The variable holds for the whole process, so its old value is put back after the run and
    // does not lead later tests to this journal.
    const QByteArray saved = qgetenv(TWERReportReader::JournalDirVariable);
    qputenv(TWERReportReader::JournalDirVariable, QFile::encodeName(aJournalDir));
    TRun r;
    QTextStream out(&r.Out);
    r.ExitCode = FaultsiftMain(aArgs, out);
    qputenv(TWERReportReader::JournalDirVariable, saved);
    return r;
}

} // namespace

// A value that is missing, negative or not a number is a usage error, as is an unknown option. The
// last case shows the other side: option names in capitals are accepted, and their values reach
// the run as days=3 and exe=Q.
TEST(Faultsift, UsageErrorsEndWithTheUsageTextAndExitCodeOne) {
    TTempDir dir;
    const QString zip = dir.File("b.zip");
    const struct {
        const char* Name;
        QStringList Args;
        int Code;
    } cases[] = {
        {"none", {}, 1},
        {"negative days", {"--zip", zip, "--exe", "Q", "--days", "-1"}, 1},
        {"days in letters", {"--zip", zip, "--exe", "Q", "--days", "ten"}, 1},
        {"zip last", {"--exe", "Q", "--zip"}, 1},
        {"unknown option", {"--zip", zip, "--exe", "Q", "--verbose", "1"}, 1},
        {"no exe", {"--zip", zip}, 1},
        {"capitals", {"--ZIP", zip, "--Exe", "Q", "--DAYS", "3"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TRun r = Sift(c.Args, dir.File("nojournal"));
        EXPECT_EQ(r.ExitCode, c.Code);
        if (c.Code == 1) {
            EXPECT_TRUE(
                r.Out.startsWith(QStringLiteral("Faultsift \u2014 Collects crash reports (systemd-coredump) "
                                                "+ app log into a ZIP bundle.\n\nUsage:\n")));
            EXPECT_TRUE(r.Out.endsWith("Exit codes:  0=ok, 1=usage error, 2=runtime error.\n"));
        } else {
            EXPECT_TRUE(r.Out.contains("Faultsift starting (exe=Q, days=3)."));
        }
    }
}

TEST(Faultsift, WithoutReportsTheBundleHoldsTheSummaryLogsAndManifestInOrder) {
    TTempDir dir;
    // The Windows line end must come through unchanged, as logs are copied and not rewritten.
    const QString log = dir.Write("Log.txt", "line one\r\n");
    // Named but not written: a log that is missing is noted in the output and the manifest, and
    // the run still ends with 0.
    const QString missing = dir.File("Log_exceptions.txt");
    // Neither out nor sub exists yet, so Faultsift has to make the folders itself.
    const QString zip = dir.File("out/sub/bundle.zip");
    const TRun r = Sift({"--zip", zip, "--exe", "QuillmereFMX", "--applog", log, "--applog", missing},
                        dir.File("nojournal"));
    ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains("  Found 0 report(s) (scanned 0 folder(s), 0 inaccessible path(s)).\n"));
    EXPECT_TRUE(r.Out.contains("  App log not added: " + missing + "\n"));
    // Depends on who runs the tests, so the expected text is worked out here and not fixed.
    const QString root = ::geteuid() == 0 ? "True" : "False";
    EXPECT_TRUE(r.Out.contains("  Run as root: " + root + "\n"));
    EXPECT_TRUE(r.Out.endsWith("Bundle written: " + zip + "\n"));
    const auto entries = ZipEntries(zip);
    // The missing log leaves no empty entry behind. With no reports there is no wer-full entry
    // either, but the summary is still written.
    EXPECT_EQ(Names(entries), (QStringList{"wer-summary.txt", "Log.txt", "manifest.txt"}));
    EXPECT_EQ(Entry(entries, "wer-summary.txt"), "Total reports: 0\r\n\r\n");
    EXPECT_EQ(Entry(entries, "Log.txt"), "line one\r\n");
    const QByteArray manifest = Entry(entries, "manifest.txt");
    EXPECT_TRUE(manifest.startsWith("Faultsift bundle\r\nGenerated UTC : "));
    EXPECT_TRUE(
        manifest.contains("Target exe    : QuillmereFMX\r\nDays filter   : 30\r\nTotal reports : 0\r\n"
                          "Recent reports: 0\r\nApp log added  : " +
                          log.toUtf8() + "\r\nApp log MISSING: " + missing.toUtf8() + "\r\n"));
    EXPECT_TRUE(
        manifest.contains("\r\nRun as root   : " + root.toUtf8() + "\r\n\r\n--- Scan statistics ---\r\n"));
    EXPECT_TRUE(manifest.contains("\r\nReportsRead         : 0\r\n"));
    EXPECT_TRUE(manifest.endsWith("MetadataFilesMatched: 0\r\n"));
}

TEST(Faultsift, ABundleThatCannotBeWrittenEndsWithExitCodeTwo) {
    TTempDir dir;
    // A plain file stands where the path needs a folder, so creating the bundle fails for root as
    // well, whom permissions would not stop.
    dir.Write("file", "x");
    const TRun r = Sift({"--zip", dir.File("file/b.zip"), "--exe", "Q"}, dir.File("nojournal"));
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(r.Out.contains("\nError: EFaultsiftError - ")) << r.Out.toStdString();
}

TEST(Faultsift, CoredumpsOfTheJournalBecomeReportsInTheirOrder) {
    const QDateTime now = QDateTime::currentDateTime();
    // Cut to a whole second, so that adding 300 ms cannot pass into the next one. With a time of
    // 10.900 left as it is, the two reports would fall into seconds 10 and 11 and get different
    // names.
    const QDateTime second = QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() - 3600);
    TJournalDir journal({
        {"/opt/q/QuillmereFMX", second, ::getuid(), "/var/lib/systemd/coredump/core.QuillmereFMX.1.zst"},
        {"/opt/q/quillmerefmx", second.addMSecs(300)}, // the same second, other case
        {"/usr/bin/other", now},                       // another program
        {"/opt/q/QuillmereFMX", now.addDays(-40)},     // too old for a full report
        {"/opt/q/QuillmereFMX", now, ::getuid() + 1},  // another user's process
    });
    ASSERT_TRUE(journal.Ok()) << journal.Error().toStdString();
    TTempDir out;
    const QString zip = out.File("b.zip");
    const TRun r = Sift({"--zip", zip, "--exe", "QuillmereFMX"}, journal.Path());
    ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
    // Of the five entries, three are reports: the first two and the one of 40 days ago. The other
    // program and the other user's process drop out, while the program's name is matched without
    // regard to case.
    EXPECT_TRUE(r.Out.contains("  Found 3 report(s) (scanned 4 folder(s), 0 inaccessible path(s)).\n"))
        << r.Out.toStdString();
    // The old report counts in the total and in the summary but gets no full text, because 40 days
    // is over the 30 used when no --days is given.
    EXPECT_TRUE(r.Out.contains("  2 report(s) within last 30 days (included as full report).\n"));
    const auto entries = ZipEntries(zip);
    const QString stamp = second.toString("yyyyMMdd-HHmmss");
    // Both reports have the same time stamp, so the second gets -2 and does not take the place of
    // the first.
    EXPECT_EQ(Names(entries), (QStringList{"wer-summary.txt", "wer-full/" + stamp + ".txt",
                                           "wer-full/" + stamp + "-2.txt", "manifest.txt"}));
    // The first journal entry opens the summary, though the one after it is 300 ms younger.
    const QByteArray summary = Entry(entries, "wer-summary.txt");
    EXPECT_TRUE(summary.startsWith("Total reports: 3\r\n\r\n" +
                                   second.toString("yyyy-MM-dd HH:mm:ss").toUtf8() +
                                   "  SIGSEGV  QuillmereFMX\r\n  Exception : 11\r\n"
                                   "  Core file : /var/lib/systemd/coredump/core.QuillmereFMX.1.zst\r\n\r\n"))
        << summary.toStdString();
    const QByteArray full = Entry(entries, "wer-full/" + stamp + ".txt");
    EXPECT_TRUE(full.startsWith("=== Crash report ===\r\nFolder        : " + journal.Path().toUtf8() +
                                "\r\nSource        : journal:"));
    EXPECT_TRUE(full.contains("\r\nExeVersion    : \r\nOSVersion     : \r\nExceptionCode : 11\r\n"));
    EXPECT_TRUE(full.contains("HasCoreFile   : True\r\nCoreFilePath  : /var/lib/systemd/coredump/"));
    EXPECT_TRUE(full.contains(
        "\r\nMESSAGE=Process 4711 (QuillmereFMX) of user 1000 dumped core.\r\n\r\n#0  0x0000 Fault\r\n"))
        << full.toStdString();
    // The manifest has to give the same number of matches as the output.
    EXPECT_TRUE(Entry(entries, "manifest.txt").contains("FoldersMatched      : 3\r\n"));
}

// With 0 days the limit is the present moment: a crash a minute ago is too old, one an hour ahead
// is kept. A report without a time cannot be judged by age and is kept too.
TEST(Faultsift, DaysZeroKeepsOnlyReportsWithoutTimeOrFromNowOn) {
    TTempDir logs;
    const QString log = logs.Write("Log.txt", "log");
    // A crash file that carries no time at all.
    const QString undated =
        logs.Write("QuillmereFMX_crash_x_1.dump", "EventType=SIGABRT\nAppName=QuillmereFMX\n");
    // The file's own time is set to 0 as well, so that it cannot serve in place of the missing
    // event time.
    const utimbuf epoch{0, 0};
    ASSERT_EQ(::utime(QFile::encodeName(undated).constData(), &epoch), 0);
    const QDateTime now = QDateTime::currentDateTime();
    TJournalDir journal({{"/q/QuillmereFMX", now.addSecs(-60)}, {"/q/QuillmereFMX", now.addSecs(3600)}});
    ASSERT_TRUE(journal.Ok()) << journal.Error().toStdString();
    const QString zip = logs.File("b.zip");
    const TRun r =
        Sift({"--zip", zip, "--exe", "QuillmereFMX", "--days", "0", "--applog", log}, journal.Path());
    ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
    // The crash file is found because it lies in the folder of the log given with --applog; no
    // option names it.
    EXPECT_TRUE(r.Out.contains("  Metadata XML: 1 file(s) scanned, 1 matched.\n"));
    const QStringList names = Names(ZipEntries(zip));
    // The number in unknown-2 is the report's place among the full reports, not among those
    // without a time: the dated one came first.
    EXPECT_EQ(names, (QStringList{"wer-summary.txt",
                                  "wer-full/" + now.addSecs(3600).toString("yyyyMMdd-HHmmss") + ".txt",
                                  "wer-full/unknown-2.txt", "Log.txt", "manifest.txt"}));
    // Alone, the report without time is the first full report.
    const TRun alone = Sift({"--zip", zip, "--exe", "QuillmereFMX", "--applog", log}, logs.File("nojournal"));
    ASSERT_EQ(alone.ExitCode, 0) << alone.Out.toStdString();
    // The second run wrote to the same path, and its bundle has replaced the first one; no entry
    // of the dated report is left.
    const auto entries = ZipEntries(zip);
    EXPECT_EQ(Names(entries),
              (QStringList{"wer-summary.txt", "wer-full/unknown-1.txt", "Log.txt", "manifest.txt"}));
    EXPECT_TRUE(Entry(entries, "wer-full/unknown-1.txt").contains("\r\nTimestamp     : (unknown)\r\n"));
    EXPECT_TRUE(Entry(entries, "wer-summary.txt").contains("(unknown time)  SIGABRT  QuillmereFMX\r\n"));
}

#ifdef CRASHER_EXE
TEST(Faultsift, EveryCrashOfTheProgramLeavesItsOwnFileThatFaultsiftResolves) {
    TTempDir logs;
    const QString log = logs.Write("Log.txt", "log");
    // Two runs close together show that the second crash does not overwrite the file of the first.
    for (int i = 0; i < 2; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The sanitizers would take the signal first.
        env.insert("ASAN_OPTIONS",
                   "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=0");
        p.setProcessEnvironment(env);
        p.start(CRASHER_EXE, {logs.PathWithDelim()});
        ASSERT_TRUE(p.waitForFinished(30000));
        // The handler writes its file and the process still dies by the signal, so whoever started
        // it sees a crash and not an ordinary end.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    }
    const QStringList files = QDir(logs.Path()).entryList({"QuillmereFMX_crash_*.dump"}, QDir::Files);
    ASSERT_EQ(files.size(), 2) << "each crash has its own file";
    for (const QString& f : files) {
        const QString path = logs.File(f);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // Readable and writable for the user alone, whatever the umask was at the time of the
        // crash.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const QByteArray text = ReadFile(path);
        EXPECT_TRUE(text.startsWith("[Crash]\nEventType=SIGSEGV\nSignal=11\nAppName=QuillmereFMX\nAppPath="));
        EXPECT_TRUE(text.contains("\nAppVersion=1.2.3.4\n"));
        EXPECT_TRUE(text.contains("\nFrame=0x"));
        EXPECT_TRUE(text.contains("faultsift_crasher\n")) << "the module map names the program";
    }
    const QString zip = logs.File("b.zip");
    // A folder with nothing in it, used only to name a journal that does not exist. Both reports
    // must then come from the crash files beside the log.
    TTempDir none;
    const TRun r = Sift({"--zip", zip, "--exe", "QuillmereFMX", "--applog", log}, none.File("nojournal"));
    ASSERT_EQ(r.ExitCode, 0) << r.Out.toStdString();
    const auto entries = ZipEntries(zip);
    // The five are the summary, two full reports, the log and the manifest.
    ASSERT_EQ(entries.size(), 5u) << Names(entries).join(", ").toStdString();
    // The full reports follow the summary, so index 1 is the first of them. Its name holds the
    // time of the crash, which the test does not know beforehand.
    const QByteArray full = entries[1].second;
    EXPECT_TRUE(full.contains(
        "EventName     : SIGSEGV\r\nExeName       : QuillmereFMX\r\nExeVersion    : 1.2.3.4\r\n"));
    EXPECT_TRUE(full.contains("FaultModule   : faultsift_crasher+0x")) << full.left(1500).toStdString();
}

// Starts the built program, as Sift only sees the value that the main function returns. The
// variable is set for the child process alone, so nothing has to be put back.
TEST(Faultsift, TheProgramReportsItsExitCodes) {
    TTempDir dir;
    const struct {
        QStringList Args;
        int Code;
    } cases[] = {{{}, 1},
                 {{"--zip", dir.File("b.zip"), "--exe", "Q"}, 0},
                 {{"--zip", "/proc/x/b.zip", "--exe", "Q"}, 2}};
    for (const auto& c : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(TWERReportReader::JournalDirVariable, dir.File("nojournal"));
        p.setProcessEnvironment(env);
        p.start(FAULTSIFT_EXE, c.Args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), c.Code) << c.Args.join(' ').toStdString();
    }
}
#endif

TEST(WERReportReader, ACrashFileReadsTheSameInUtf8AndUtf16) {
    TTempDir dir;
    const QString text =
        QStringLiteral("[Crash]\r\nEventType=SIGFPE\r\nSignal=8\r\nAppName=QuillmereFMX\r\n"
                       "AppVersion=2.0 \u00e9\r\nEventTime=1767000000\r\nno pair here\r\n"
                       "FaultPC=0x1010\r\nMap=1000-2000 r-xp 00004000 08:01 12 /opt/q/QuillmereFMX\r\n");
    // The byte order mark for little-endian UTF-16, with its length given so that the two bytes
    // are taken as they are.
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Low byte first, as the mark announces: the e with an acute accent, 00E9, becomes E9 00.
        utf16.append(static_cast<char>(u & 0xFF)).append(static_cast<char>(u >> 8));
    }
    const TWERReport a =
        TWERReportReader::ReadCrashFile(dir.Write("a_crash_1.dump", "\xEF\xBB\xBF" + text.toUtf8()));
    const TWERReport b = TWERReportReader::ReadCrashFile(dir.Write("b_crash_1.dump", utf16));
    for (const TWERReport* r : {&a, &b}) {
        // The line without a pair is passed over and does not count as damage.
        EXPECT_TRUE(r->ParseError.isEmpty());
        EXPECT_EQ(r->EventName, "SIGFPE");
        EXPECT_EQ(r->ExceptionCode, "8");
        EXPECT_EQ(r->ExeVersion, QStringLiteral("2.0 \u00e9"));
        EXPECT_EQ(r->Timestamp, QDateTime::fromSecsSinceEpoch(1767000000));
        // The address is turned into an offset in the module's file by way of the map line: 0x1010
        // - 0x1000 + 0x4000 = 0x4010. The module is named without its folder.
        EXPECT_EQ(r->FaultModule, "QuillmereFMX+0x4010");
        // Nine lines give seven pairs: the section heading and the line without an equals sign are
        // not kept.
        EXPECT_EQ(r->RawKeyValues.size(), 7u);
    }
    const TWERReport damaged = TWERReportReader::ReadCrashFile(dir.Write("c_crash_1.dump", "AppName=Q\n"));
    EXPECT_TRUE(damaged.RawReportPath.isEmpty()) << "a file without an event is not kept";
    // With no event and no time to print, the summary falls back on the folder and the reason.
    EXPECT_EQ(TWERReportReader::FormatSummary(damaged), "[" + dir.Path() + "] No EventType in crash file");
}
