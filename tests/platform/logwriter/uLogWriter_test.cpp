/*
 * Checks the log writer by reading back the files it produces. Text passes the writer's level
 * filter, then each output's own level mask, and ends up as semicolon-separated records below a
 * header line. Outputs are registered first, Clear starts their files afresh, and only between
 * Activate and Deactivate are records written. Further tests cover markup removal, the lock on an
 * open file, a file that cannot be created, and many threads writing at once.
 */
#include "uLogWriter.h"

#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace {
// Splits a file into lines, not records: a record whose text holds a line break takes up several
// entries.
QStringList Records(const QByteArray& aFile) {
    QStringList lines = QString::fromUtf8(aFile).split(QStringLiteral("\r\n"));
    // Each line ends in CR LF, so "a\r\nb\r\n" splits into "a", "b" and an empty piece, which is
    // dropped here. A missing final line break leaves the last line in place.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

TEST(TLogWriter, StripsMarkup) {
    struct TCase {
        const char* In;
        const char* Out;
    };
    // Break and rule tags become CR LF whatever their case, while other tags vanish without a
    // space in their place. A "<" in a comparison has to survive, even when a ">" follows later,
    // as in "if a<b and c > d".
    const TCase cases[] = {
        {"plain text", "plain text"},
        {"one<BR>two<br/>three<Hr>four", "one\r\ntwo\r\nthree\r\nfour"},
        {"<b>bold</b> and <a href=\"x\">link</a>", "bold and link"},
        {"a < b and c > d", "a < b and c > d"},
        {"x<y", "x<y"}, // no closing ">": nothing is lost
        {"if a<b and c > d", "if a<b and c > d"},
        {"a <tag>b", "a b"},
        {"<>", ""},
        {"->arrow", "->arrow"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(StripLogMarkup(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out));
    }
}

TEST(TLogWriter, WritesHeaderAndRecordsThroughLevelFilters) {
    TTempDir dir;
    TLogWriter writer;
    const unsigned all = 0xFF;
    const unsigned exceptionBit = LogWriterLevelBit(TLogWriterLevel::lwException);
    // The two masks do not overlap, so an exception goes to exc.txt alone and everything else to
    // main.txt.
    TLogFileOutput* main = writer.RegisterFileOutput(dir.File("main.txt"), all & ~exceptionBit);
    TLogFileOutput* exceptions = writer.RegisterFileOutput(dir.File("exc.txt"), exceptionBit);
    // 124 is 4+8+16+32+64, five level bits. Trace and Debug are stopped here, although the mask of
    // main.txt would let them through.
    writer.SetLevels(124); // Info, Warning, Error, Exception, All
    // Written after registration and before Clear, so the empty file below shows that Clear
    // removed the old content.
    dir.Write("main.txt", "old content\r\n");
    ASSERT_TRUE(writer.Clear());
    EXPECT_EQ(dir.Read("main.txt"), QByteArray()); // a start begins afresh
    EXPECT_TRUE(QFile::exists(dir.File("exc.txt")));

    writer.Write(TLogWriterLevel::lwInfo, "before activation");
    writer.Activate();
    writer.Write(TLogWriterLevel::lwTrace, "trace");
    writer.Write(TLogWriterLevel::lwDebug, "debug");
    writer.Write(TLogWriterLevel::lwInfo, QStringLiteral("info \u00E9"));
    writer.Write(TLogWriterLevel::lwWarning, "warning");
    writer.Write(TLogWriterLevel::lwError, "error<br>second line");
    writer.Write(TLogWriterLevel::lwException, "stack\r\nframe");

    const QStringList main1 = Records(dir.Read("main.txt"));
    // The header, info and warning take one line each and the error two, because its <br> became a
    // line break. The text logged before activation is missing.
    ASSERT_EQ(main1.size(), 5) << main1.join('|').toStdString();
    EXPECT_EQ(main1[0], "Date / Time;Process ID;Thread ID;Level;Value;");
    const QString prefix = QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d;%1;\d+;)").arg(getpid());
    const QRegularExpression info(prefix + QStringLiteral("Info;info \u00E9;$"));
    EXPECT_TRUE(info.match(main1[1]).hasMatch()) << main1[1].toStdString();
    EXPECT_TRUE(QRegularExpression(prefix + "Warning;warning;$").match(main1[2]).hasMatch());
    // No semicolon after "error": the closing one follows the whole value, so it stands at the end
    // of the next line.
    EXPECT_TRUE(QRegularExpression(prefix + "Error;error$").match(main1[3]).hasMatch());
    EXPECT_EQ(main1[4], "second line;");

    const QStringList exc = Records(dir.Read("exc.txt"));
    ASSERT_EQ(exc.size(), 3);
    EXPECT_EQ(exc[0], "Date / Time;Process ID;Thread ID;Level;Value;");
    EXPECT_TRUE(QRegularExpression(prefix + "Exception;stack$").match(exc[1]).hasMatch());
    EXPECT_EQ(exc[2], "frame;");

    // Deactivated: files closed, records dropped, outputs kept.
    writer.Deactivate();
    EXPECT_FALSE(main->IsOpen());
    EXPECT_FALSE(exceptions->IsOpen());
    writer.Write(TLogWriterLevel::lwError, "dropped");
    EXPECT_EQ(Records(dir.Read("main.txt")).size(), 5);
    EXPECT_EQ(writer.OutputCount(), 2u);
    writer.UnregisterAll();
    EXPECT_EQ(writer.OutputCount(), 0u);
}

TEST(TLogWriter, OpenFileIsLockedAndUncreatableFileIsReported) {
    TTempDir dir;
    TLogFileOutput output(dir.File("Log.txt"), 0xFF);
    ASSERT_TRUE(output.Restart());
    // flock locks belong to the open file description, so a second open conflicts even within the
    // same process. LOCK_NB makes the attempt fail at once instead of waiting.
    const int fd = ::open(QFile::encodeName(dir.File("Log.txt")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0); // held by the output
    output.Close();
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ::close(fd);

    TLogFileOutput missing(dir.File("nosuch/Log.txt"), 0xFF);
    QString error;
    EXPECT_FALSE(missing.Restart(&error));
    EXPECT_TRUE(error.contains("nosuch/Log.txt")) << error.toStdString();
    missing.Write(TLogWriterLevel::lwInfo, "nowhere"); // no crash, nothing written
}

TEST(TLogWriter, RecordsFromManyThreadsStayWhole) {
    TTempDir dir;
    TLogWriter writer;
    writer.RegisterFileOutput(dir.File("Log.txt"), 0xFF);
    ASSERT_TRUE(writer.Clear());
    writer.Activate();
    constexpr int kThreads = 8;
    constexpr int kRecords = 3000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&writer, t] {
            // Length and letter follow from i and t, so a reader can work out the exact text
            // again. For i = 43, 301 % 300 + 1 gives 2 letters; lengths run from 1 to 300.
            for (int i = 0; i < kRecords; ++i)
                writer.Write(TLogWriterLevel::lwInfo, QStringLiteral("t%1 r%2 ").arg(t).arg(i) +
                                                          QString(1 + (i * 7) % 300, QChar(u'a' + t)));
        });
    // All threads are joined before Deactivate, since records written after it are dropped.
    for (auto& th : threads)
        th.join();
    writer.Deactivate();

    static const QRegularExpression record(R"(^\d\d:\d\d:\d\d\.\d\d\d;\d+;\d+;Info;t(\d) r(\d+) ([a-h]+);$)");
    const QStringList lines = Records(dir.Read("Log.txt"));
    // One header plus 8 * 3000 records makes 24001 lines.
    ASSERT_EQ(lines.size(), 1 + kThreads * kRecords);
    EXPECT_EQ(lines.front(), "Date / Time;Process ID;Thread ID;Level;Value;");
    std::vector<std::vector<bool>> seen(kThreads, std::vector<bool>(kRecords, false));
    for (qsizetype n = 1; n < lines.size(); ++n) {
        const auto m = record.match(lines[n]);
        ASSERT_TRUE(m.hasMatch()) << lines[n].toStdString();
        const int t = m.captured(1).toInt();
        const int i = m.captured(2).toInt();
        EXPECT_EQ(m.captured(3), QString(1 + (i * 7) % 300, QChar(u'a' + t)));
        // No record may appear twice. Together with the exact line count, this proves that none
        // was lost.
        EXPECT_FALSE(seen[t][i]);
        seen[t][i] = true;
    }
}
