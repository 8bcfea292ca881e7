// Starting a source that would take the navigation data from the one delivering it: the main
// window shows the delivery dialog over itself and the start goes on when the user closes it.
// Two TCP sources on loopback servers, the real engine and the offscreen platform.

#include "../nmea/NMEATcpTestServer.h"
#include "MainWindowProfile.h"
#include "RecordedTrack.h"
#include "TestSupport.h"
#include "uContentFrameTrackPlayback.h"
#include "uDM_NMEAEngine.h"
#include "uDlgSetSourceDelivery.h"
#include "uFormMain.h"
#include "uFrameFloat_TripPlaybackControls.h"
#include "uFrameMap.h"
#include "uFrameMapTrackPlayback.h"
#include "uFrameMapTracks.h"
#include "uFrameNotification.h"
#include "uInfoPane.h"
#include "uInstrumentStrip.h"
#include "uNMEASource.h"
#include "uNMEAUtils.h"
#include "uSettingsObject.h"
#include "uShipMarker.h"
#include "uTrack.h"
#include "uTracks.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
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

// The replay of a track asks for the navigation data; the user keeps the live source (OK with
// the recording left unticked). The replay does not start, and the live course and speed are
// back on the strip with the next live sentence, though the live source sends them unchanged.
TEST_F(FormMainStartConfirmationTest, ARefusedReplayLeavesTheLiveCourseAndSpeedOnTheStrip) {
    const auto rmc = [](int aSecond) {
        const QString body = QStringLiteral("$GPRMC,1200%1.00,A,5208.%2,N,00514.0000,E,6.3,328.7,281226,,")
                                 .arg(aSecond % 60, 2, 10, QChar(u'0'))
                                 .arg(1000 + aSecond % 1000, 4, 10, QChar(u'0'));
        return (body + QStringLiteral("*%1\r\n").arg(CalculateChecksum(body), 2, 16, QChar(u'0')).toUpper())
            .toLatin1();
    };
    int second = 0;
    QTimer live;
    QObject::connect(&live, &QTimer::timeout, [&] { fMastServer.Send(rmc(second++)); });
    live.start(100);
    TInstrumentStrip& strip = *fForm->Strip();
    ASSERT_TRUE(WaitFor([&] { return strip.lblCoG->text().startsWith(QStringLiteral("328")); }))
        << strip.lblCoG->text().toStdString();
    const QString liveCoG = strip.lblCoG->text(), liveSoG = strip.lblSoG->text();

    // A recorded track of a few points elsewhere, replayed from the tracks.
    TTrack* track = AddRecordedTrack(QStringLiteral("Vorige week"));
    fForm->FrameMap()->Tracks().Playback().DisplayTrackPlayback(track);
    TContentFrameTrackPlayback* page = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        page = fForm->FrameMap()->Tracks().Playback().PlaybackPage();
        return page && page->Controls() && page->Controls()->isVisible();
    }));
    page->Controls()->btnPlay->click();
    ASSERT_TRUE(WaitFor([&] { return Dialog() != nullptr; }));
    Dialog()->btnOK->click(); // the live source stays ticked, the recording unticked
    ASSERT_TRUE(WaitFor([&] { return page->Controls()->PlaybackState() == TPlaybackState::psStopped; }));
    EXPECT_TRUE(Source(cMastID)->Helpers().fDeliversNavigationData);

    // The live values take over again at once: within a few live sentences, not when they
    // change.
    const int from = second;
    EXPECT_TRUE(WaitFor([&] { return second >= from + 5 && strip.lblCoG->text() == liveCoG; }))
        << strip.lblCoG->text().toStdString();
    EXPECT_EQ(strip.lblSoG->text().toStdString(), liveSoG.toStdString());
    // The ship on the chart turns back to the live course, its course vector with it.
    EXPECT_NEAR(fForm->FrameMap()->ShipMarker().Marker()->Angle(), 328.7, 1);
    live.stop();
}

// The source falls silent: after three silent half-minutes of its reader the bar says so. The
// first sentence after that takes the notice off the bar; another message on the bar stays.
TEST_F(FormMainStartConfirmationTest, TheSilenceNoticeLeavesTheBarWhenTheSourceSendsAgain) {
    const auto rmc = [](const QString& aCourse) {
        const QString body =
            QStringLiteral("$GPRMC,120000.00,A,5208.0000,N,00514.0000,E,6.3,%1,281226,,").arg(aCourse);
        return (body + QStringLiteral("*%1\r\n").arg(CalculateChecksum(body), 2, 16, QChar(u'0')).toUpper())
            .toLatin1();
    };
    const QString notice = QStringLiteral("Mast heeft de afgelopen 90 seconden niets ontvangen.");
    const auto silent = [&] {
        for (int i = 0; i < 3; ++i) // what the reader reports, every half-minute without data
            fForm->Engine()->DoNMEATimeOut(nullptr, cMastID);
    };
    const auto shows = [](const QString& aText) {
        return NotifyDlg && NotifyDlg->isVisible() && NotifyDlg->Text() == aText;
    };
    silent();
    ASSERT_TRUE(WaitFor([&] { return shows(notice); }));
    ASSERT_TRUE(fMastServer.Send(rmc("328.7")));
    EXPECT_TRUE(WaitFor([&] { return !NotifyDlg->isVisible(); }, std::chrono::seconds(30)))
        << NotifyDlg->Text().toStdString();

    silent();
    ASSERT_TRUE(WaitFor([&] { return shows(notice); }));
    const QString other = QStringLiteral("Iets anders");
    fForm->Notify(TMsgDlgType::mtInformation, other);
    ASSERT_TRUE(shows(other));
    ASSERT_TRUE(fMastServer.Send(rmc("120.5")));
    ASSERT_TRUE(WaitFor([&] { return fForm->Strip()->lblCoG->text().startsWith(QStringLiteral("120")); }));
    EXPECT_TRUE(shows(other)) << "the bar's own message stays";
}
