// Starting a source that would take the navigation data from the one delivering it: the main
// window shows the delivery dialog over itself and the start goes on when the user closes it.
// Two TCP sources on loopback servers, the real engine and the offscreen platform.

#include "../nmea/NMEATcpTestServer.h"
#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uDlgSetSourceDelivery.h"
#include "uFormMain.h"
#include "uNMEASource.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

class FormMainStartConfirmationTest : public ::testing::Test {
protected:
    static constexpr int cMastID = 1;
    static constexpr int cBowID = 2;

    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        const auto tcp = [](int aID, const QString& aName, int aPort) {
            return QJsonObject{
                {"classtype", "TNMEASource_TCP"},
                {"displayname", aName},
                {"id", aID},
                {"host", "127.0.0.1"},
                {"port", aPort},
                {"options", QJsonObject{{"fornavigationdata", true}, {"startwithapp", false}}}};
        };
        const QJsonArray sources{tcp(cMastID, "Mast", fMastServer.Port()),
                                 tcp(cBowID, "Boeg", fBowServer.Port())};
        fProfile.WriteSources(QJsonDocument(QJsonObject{{"sources", sources}}).toJson());
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        StartMainWindow(fForm);
        fForm->DoStartSource(nullptr, Source(cMastID));
        ASSERT_TRUE(WaitFor([&] { return Source(cMastID)->GetIsRunning(); }));
        ASSERT_TRUE(Source(cMastID)->Helpers().fDeliversNavigationData);
    }
    void TearDown() override {
        EndMainWindow(fForm);
        EndMainWindowServices();
    }

    TNMEASource* Source(int aID) const { return fForm->Engine()->Sources()->ByID(aID); }
    // The delivery dialog the window shows, or null.
    TDlgSetSourceDelivery* Dialog() const {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = dynamic_cast<TDlgSetSourceDelivery*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    static QStringList Listed(QListWidget* aList) {
        QStringList names;
        for (int i = 0; i < aList->count(); ++i)
            names << aList->item(i)->text();
        return names;
    }
    // The bow source asks; the dialog is open over the window.
    TDlgSetSourceDelivery* StartBow() {
        fForm->DoStartSource(nullptr, Source(cBowID));
        EXPECT_TRUE(fForm->Engine()->StartAwaitsConfirmation(cBowID));
        EXPECT_TRUE(WaitFor([&] { return Dialog() != nullptr; }));
        return Dialog();
    }

    TNMEATcpTestServer fMastServer{"127.0.0.1"};
    TNMEATcpTestServer fBowServer{"127.0.0.1"};
    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

// The dialog lists both sources over the window, the delivering one marked; OK starts the
// asking source and it connects to its server.
TEST_F(FormMainStartConfirmationTest, OKInTheDeliveryDialogStartsTheSource) {
    TDlgSetSourceDelivery* dialog = StartBow();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->parentWidget(), nullptr);
    EXPECT_EQ(dialog->parentWidget()->window(), fForm.get());
    EXPECT_TRUE(dialog->lbNavData->isVisible());
    EXPECT_EQ(Listed(dialog->lbNavData), QStringList({"Mast", "Boeg"}));
    EXPECT_EQ(dialog->lbNavData->item(0)->data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_FALSE(Source(cBowID)->GetIsRunning());

    dialog->btnOK->click();
    EXPECT_FALSE(fForm->Engine()->StartAwaitsConfirmation(cBowID));
    ASSERT_TRUE(WaitFor([&] { return Source(cBowID)->GetIsRunning(); }));
    EXPECT_TRUE(fBowServer.WaitForClient(1));
    EXPECT_TRUE(Source(cMastID)->Helpers().fRestartForNavigationData);
}

// Closing the dialog otherwise, or an answer after the source or the window went: nothing
// starts and nothing breaks.
TEST_F(FormMainStartConfirmationTest, ADialogClosedWithoutOKOrTooLateStartsNothing) {
    struct TCase {
        const char* Name;
        std::function<void(TDlgSetSourceDelivery*)> Act;
    };
    const std::vector<TCase> cases = {
        {"closed with the cross", [](TDlgSetSourceDelivery* d) { d->btnClose->click(); }},
        {"source deleted while open, then OK",
         [this](TDlgSetSourceDelivery* d) {
             ASSERT_TRUE(fForm->Engine()->DeleteSource(Source(cBowID)));
             d->btnOK->click();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDlgSetSourceDelivery* dialog = StartBow();
        ASSERT_NE(dialog, nullptr);
        c.Act(dialog);
        ASSERT_TRUE(WaitFor([&] { return Dialog() == nullptr; }));
        EXPECT_FALSE(fForm->Engine()->StartAwaitsConfirmation(cBowID));
        if (TNMEASource* bow = Source(cBowID)) {
            EXPECT_FALSE(bow->GetIsRunning());
        }
        EXPECT_EQ(fForm->Engine()->SourceThreads().Count(), 1);
        EXPECT_EQ(fBowServer.Accepted(), 0);
    }
}

// The window goes while the dialog is still open: the dialog goes with it and its answer
// reaches no one.
TEST_F(FormMainStartConfirmationTest, TheWindowClosingWhileTheDialogIsOpenTakesItAlong) {
    ASSERT_NE(StartBow(), nullptr);
    EndMainWindow(fForm);
    QApplication::processEvents();
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(fBowServer.Accepted(), 0);
}
