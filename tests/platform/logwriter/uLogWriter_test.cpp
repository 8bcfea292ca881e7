#include "uLogWriter.h"

#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QStringList Records(const QByteArray& aFile) {
    QStringList lines = QString::fromUtf8(aFile).split(QStringLiteral("\r\n"));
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
    TLogFileOutput* main = writer.RegisterFileOutput(dir.File("main.txt"), all & ~exceptionBit);
    TLogFileOutput* exceptions = writer.RegisterFileOutput(dir.File("exc.txt"), exceptionBit);
    writer.SetLevels(124); // Info, Warning, Error, Exception, All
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
    ASSERT_EQ(main1.size(), 5) << main1.join('|').toStdString();
    EXPECT_EQ(main1[0], "Date / Time;Process ID;Thread ID;Level;Value;");
    const QString prefix = QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d\d\d;%1;\d+;)").arg(getpid());
    const QRegularExpression info(prefix + QStringLiteral("Info;info \u00E9;$"));
    EXPECT_TRUE(info.match(main1[1]).hasMatch()) << main1[1].toStdString();
    EXPECT_TRUE(QRegularExpression(prefix + "Warning;warning;$").match(main1[2]).hasMatch());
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
