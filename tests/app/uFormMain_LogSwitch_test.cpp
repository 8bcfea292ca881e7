// The "log" start-up switch on a real profile: once the main window is shown, the live log
// window is open over it and shows the start-up's own lines; without the switch it stays shut.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uFormLogInfo.h"
#include "uFormMain.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uMainWindowHooks.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

class FormMainLogSwitchTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        paramDisableLoadLayers = true;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        delete TFormLogInfo::Instance();
        EndMainWindow(fForm);
        paramLog = false;
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        paramDisableLoadLayers = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        EndMainWindowServices();
    }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_P(FormMainLogSwitchTest, TheLogWindowOpensAtStartUpOnlyWithTheSwitch) {
    const bool withSwitch = GetParam();
    paramLog = withSwitch;
    StartMainWindow(fForm);
    TFormLogInfo* log = TFormLogInfo::Instance();
    if (!withSwitch) {
        EXPECT_EQ(log, nullptr);
        return;
    }
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_TRUE(log->isWindow());
    // It was open before the start-up logged its first line, so the user sees that line.
    EXPECT_TRUE(
        WaitFor([&] { return log->memoLog->toPlainText().contains("TFormMain.DelayedStartup - start"); },
                std::chrono::seconds(10)))
        << log->memoLog->toPlainText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Switch, FormMainLogSwitchTest, ::testing::Bool(),
                         [](const auto& aInfo) { return aInfo.param ? "Given" : "NotGiven"; });
