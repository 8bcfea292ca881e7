// The main window's start of the sources marked to start with the program, on a real profile
// and the offscreen platform: a source whose device is not there is named in the failure
// dialog, and the user's answer is carried out.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uDlgAutoStartFailure.h"
#include "uFormMain.h"
#include "uGlobal.h"
#include "uNMEASource.h"
#include "uNMEASource_COM_Utils.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class FormMainAutoStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        TComPortAliases::Clear();
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        // A GPS on a port that no device of this machine has.
        const QJsonObject gps{{"classtype", "TNMEASource_COM"},
                              {"displayname", "GPS kajuit"},
                              {"id", 1},
                              {"port", "COM97"},
                              {"baud", "4800"},
                              {"options", QJsonObject{{"fornavigationdata", true}, {"startwithapp", true}}}};
        fProfile.WriteSources(QJsonDocument(QJsonObject{{"sources", QJsonArray{gps}}}).toJson());
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TDlgAutoStartFailure*>(w))
                delete w;
        EndMainWindow(fForm);
        TComPortAliases::Clear();
        EndMainWindowServices();
    }
    static int ShownDialogs() {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TDlgAutoStartFailure*>(w) && w->isVisible())
                ++count;
        return count;
    }
    static TDlgAutoStartFailure* ShownDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TDlgAutoStartFailure*>(w); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    QString StoredSources() const {
        return QString::fromUtf8(ReadFile(gNMEAEngineDir + "SourceProfiles.json"));
    }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(FormMainAutoStartTest, AFailedSourceIsNamedAndTheAnswerIsCarriedOut) {
    StartMainWindow(fForm);
    TDlgAutoStartFailure* dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = ShownDialog()) != nullptr; }));
    EXPECT_EQ(ShownDialogs(), 1);
    EXPECT_TRUE(dialog->lblOneSource->text().contains("GPS kajuit"))
        << dialog->lblOneSource->text().toStdString();

    // Trying again with the device still away asks again.
    dialog->btnRetry->click();
    ASSERT_TRUE(WaitFor([&] {
        TDlgAutoStartFailure* next = ShownDialog();
        return next != nullptr && next != dialog;
    }));
    dialog = ShownDialog();
    EXPECT_TRUE(StoredSources().contains("\"startwithapp\": true"));

    // No more start with the program: the option is off and the sources file says so.
    dialog->btnDisableAutoStart->click();
    ASSERT_TRUE(WaitFor([&] { return ShownDialogs() == 0; }));
    EXPECT_FALSE(fForm->Engine()->Sources()->ByID(1)->Options().StartWithApp());
    EXPECT_TRUE(WaitFor([&] { return StoredSources().contains("\"startwithapp\": false"); }))
        << StoredSources().toStdString();
}
