// Documents saved by a process killed at random moments, and saves on a full disk. The work
// happens in a helper program (SaveCrashHelper.cpp): a kill -9 needs a process of its own.
#include "QfmxTestPaths.h"
#include "TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Output;
};

TRun RunHelper(const QStringList& aArguments) {
    QProcess helper;
    helper.setProcessChannelMode(QProcess::MergedChannels);
    helper.start(QStringLiteral(QFMX_SAVE_CRASH_HELPER), aArguments);
    TRun run;
    if (!helper.waitForStarted(30000) || !helper.waitForFinished(240000)) {
        helper.kill();
        helper.waitForFinished();
        run.Output = QStringLiteral("the helper did not finish: ") + helper.readAll();
        return run;
    }
    run.ExitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
    run.Output = QString::fromLocal8Bit(helper.readAll());
    return run;
}

} // namespace

// Each format is saved in a loop by a child that is killed at random moments (100 times; the
// batch of routes to the trash, whose rounds are longer, 30 times); after every kill the
// document is there, not empty, and reads back whole (the helper checks it with the program's
// own loaders).
struct TKillCase {
    const char* Format;
    const char* Kills;
};

class TKilledWhileSaving : public ::testing::TestWithParam<TKillCase> {};

TEST_P(TKilledWhileSaving, LeavesTheDocumentWhole) {
    TTempDir dir;
    const TRun run = RunHelper({"kill", GetParam().Format, dir.File("docs"), GetParam().Kills});
    EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, TKilledWhileSaving,
                         ::testing::Values(TKillCase{"settings", "100"}, TKillCase{"route", "100"},
                                           TKillCase{"route-rename", "100"}, TKillCase{"trash", "100"},
                                           TKillCase{"trash-batch", "30"}, TKillCase{"track", "100"},
                                           TKillCase{"notes", "100"}, TKillCase{"gpx", "50"}),
                         [](const auto& aInfo) {
                             QString name = QString::fromLatin1(aInfo.param.Format);
                             return name.remove(u'-').toStdString();
                         });

// A disk that fills up during a save: the save says why in the system's words, the file keeps
// what it had, a note collection reports the failure and stays changed, no temporary is left.
TEST(FullDisk, SavesReportTheReasonAndKeepTheFiles) {
    TTempDir dir;
    const QString folder = dir.File("small");
    const TRun run = RunHelper({"fullsave", folder});
    if (run.ExitCode == 77)
        GTEST_SKIP() << run.Output.toStdString();
    ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    const QString expected =
        QStringLiteral("settings: Cannot write ini file %1/settings.ini: No space left on device\n"
                       "settings kept: 1\n"
                       "notes: first 1, second 0, changed 1\n"
                       "left: havens.nte\n")
            .arg(folder);
    EXPECT_EQ(run.Output, expected);
}
