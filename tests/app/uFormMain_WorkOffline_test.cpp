// The offer to work offline when the chart's tile server goes away, in the real main window on a
// real profile: the chart from a loopback tile server, the connectivity checker of the
// application services with its double check knocking on loopback addresses where nothing
// listens (the installation's deployment file points it there), and the question as the user
// sees it over the chart.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uCheckInternet.h"
#include "uDeployment.h"
#include "uDlgWorkOfflineConfirmation.h"
#include "uECNativeMap.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uInstrumentStrip.h"
#include "uLogging.h"
#include "uOverlays.h"
#include "uTileErrorGuard.h"

#include <httplib.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// No area tile, error tile or background has it.
const QRgb cServerTileColour = qRgb(214, 110, 36);

// How many dark pixels aWidget shows in aShot, the picture of aTop.
int InkOf(const QImage& aShot, const QWidget* aTop, const QWidget* aWidget) {
    const QRect rect = QRect(aWidget->mapTo(aTop, QPoint(0, 0)), aWidget->size()).intersected(aShot.rect());
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ink += qGray(aShot.pixel(x, y)) < 110 ? 1 : 0;
    return ink;
}

class WorkOfflineTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        ServeTiles(fTiles);
        fTiles.Start();
        WriteChartSource(fTiles.Port());
        // The double check's probes find nothing on these loopback addresses: no internet.
        const QString deployment = fProfile.Home() + QStringLiteral("/deployment.ini");
        WriteFile(deployment,
                  "[online]\nhost_osconnectivityprobe=127.66.103.71\nhost_cdnprobe=127.66.103.72\n"
                  "host_searchengine=127.66.103.73\n");
        TDeployment::Load(deployment);
        fLogFile = fProfile.Home() + "/test-log.txt";
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        InitializeCheckInternet(); // as the application services do before the window starts
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        gMapOnlyLocal = false;
        gAreaTilesOnlyLocal = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        FinalizeCheckInternet();
        TDeployment::Load(QString());
        TInternetServiceHelper::ResetHosts();
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gMapOnlyLocal = false;
        gAreaTilesOnlyLocal = false;
        EndMainWindowServices();
    }

    void ServeTiles(THttpTestServer& aServer) {
        aServer.Get(R"(/\d+/\d+/\d+\.png)", [this](const httplib::Request&, httplib::Response& aRes) {
            ++fTileRequests;
            aRes.set_content(fPng.toStdString(), "image/png");
        });
    }
    // The profile's chart, from the tile server on aPort; downloaded tiles around the default view.
    void WriteChartSource(int aPort) const {
        TOverlay overlay;
        overlay.SetName("Vaarkaart");
        overlay.SetDisplayName("Vaarkaart");
        overlay.SetTileServerType("tsOwnerDraw");
        overlay.SetURLMask(QStringLiteral("http://127.0.0.1:%1/%d/%d/%d.png").arg(aPort));
        overlay.SetOverlayType(TOverlayType::otMap);
        overlay.SetVisible(true);
        overlay.SetOpacity(1);
        overlay.SetIsDefaultTileServer(true);
        overlay.SetSupportsOfflineTiles(true);
        overlay.SetMinZoom(0);
        overlay.SetMaxZoom(18);
        overlay.SaveToFile(gOverlaysDir + "Vaarkaart.txt");
    }

    TECNativeMap* Map() const { return fForm->FrameMap()->Map; }
    // Shows the chart at a place the downloaded area does not cover: its tiles come from the server.
    void ShowOpenSea(double aLat, double aLng) {
        Map()->setCenter(aLat, aLng);
        QApplication::processEvents();
    }
    bool ServerTilesShown() {
        if (!Map()->TilesSettled())
            return false;
        const QImage shot = Map()->ScreenShot();
        return AnyNear(shot, QPoint(shot.width() / 2, shot.height() / 2), 2, cServerTileColour);
    }
    static int OpenQuestions() {
        int count = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            count += dynamic_cast<TDlgWorkOfflineConfirmation*>(w) && w->isVisible() ? 1 : 0;
        return count;
    }
    QString LogText() const { return QString::fromUtf8(ReadFile(fLogFile)); }

    // The window on the open sea, its tiles from the server; then the server goes away while the
    // chart is open and the user moves on: the question comes up once over the chart.
    TDlgWorkOfflineConfirmation* PullTheServerAway() {
        StartMainWindow(fForm);
        Map()->SetZoomAnimation(false);
        // Every tile failure as the chart hears it, counted on its way to the frame.
        const TECNativeMap::TTileErrorEvent frame = Map()->OnErrorConnexion;
        Map()->OnErrorConnexion = [this, frame](const TTileErrorInfo* aSender) {
            ++fTileErrors;
            if (frame)
                frame(aSender);
        };
        Map()->SetZoom(6);
        ShowOpenSea(40.0, -30.0);
        EXPECT_TRUE(WaitFor([this] { return ServerTilesShown(); }, std::chrono::seconds(60)))
            << "the chart comes from the tile server";
        fTiles.Stop();
        ShowOpenSea(30.0, -50.0); // tiles never asked for
        EXPECT_TRUE(WaitFor([] { return TDlgWorkOfflineConfirmation::Current() != nullptr; },
                            std::chrono::seconds(120)));
        TDlgWorkOfflineConfirmation* dialog = TDlgWorkOfflineConfirmation::Current();
        if (!dialog)
            return nullptr;
        EXPECT_TRUE(WaitFor([dialog] { return dialog->isVisible(); }));

        // More failures while the question is open ask nothing more.
        const int errors = fTileErrors;
        ShowOpenSea(20.0, -70.0);
        EXPECT_TRUE(WaitFor([&] { return fTileErrors > errors; }, std::chrono::seconds(120)));
        EXPECT_EQ(OpenQuestions(), 1);
        EXPECT_EQ(TDlgWorkOfflineConfirmation::Current(), dialog);
        return dialog;
    }

    TMainWindowProfile fProfile;
    THttpTestServer fTiles;
    QByteArray fPng = SolidPng(cServerTileColour);
    std::atomic<int> fTileRequests{0};
    int fTileErrors = 0;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

// The question as it stands over the chart: its title for what the check found, its text and
// both answers written on it, centred on the window.
void ExpectTheQuestionDrawn(TDlgWorkOfflineConfirmation* aDialog, const TFormMain& aForm) {
    EXPECT_EQ(aDialog->window()->parentWidget(), &aForm);
    EXPECT_EQ(aDialog->lblTitle->text(), TNetworkState::AnyNetworkConnected()
                                             ? QStringLiteral("Geen internet gevonden")
                                             : QStringLiteral("Geen netwerk gevonden"));
    EXPECT_EQ(
        aDialog->lblMessage->text(),
        QStringLiteral("Er lijkt geen bruikbare internet verbinding te zijn. Wil je verder lokaal werken? "
                       "Je kunt later eenvoudig weer online werken door op deze knop te drukken."));
    EXPECT_EQ(aDialog->btnOK->text(), QStringLiteral("Ja, werk lokaal"));
    EXPECT_EQ(aDialog->btnNo->text(), QStringLiteral("Nee, blijf proberen"));
    EXPECT_FALSE(aDialog->btnClose->isVisible());
    const QImage shot = aDialog->grab().toImage();
    for (const QWidget* w :
         {static_cast<const QWidget*>(aDialog->lblTitle), static_cast<const QWidget*>(aDialog->lblMessage),
          static_cast<const QWidget*>(aDialog->btnOK), static_cast<const QWidget*>(aDialog->btnNo)})
        EXPECT_GT(InkOf(shot, aDialog, w), 20) << w->metaObject()->className() << " shows its text";
    const QPoint centre = aForm.mapToGlobal(aForm.rect().center());
    const QPoint dialogCentre = aDialog->mapToGlobal(aDialog->rect().center());
    EXPECT_LE((centre - dialogCentre).manhattanLength(), 4) << "over the middle of the window";
}

TEST_F(WorkOfflineTest, NoKeepsTryingAndAsksNothingForHalfAMinute) {
    TDlgWorkOfflineConfirmation* dialog = PullTheServerAway();
    ASSERT_NE(dialog, nullptr);
    ExpectTheQuestionDrawn(dialog, *fForm);

    const QDateTime answered = QDateTime::currentDateTimeUtc();
    dialog->btnNo->click();
    ASSERT_TRUE(WaitFor([] { return TDlgWorkOfflineConfirmation::Current() == nullptr; }));
    EXPECT_FALSE(gMapOnlyLocal);
    EXPECT_FALSE(Map()->OnlyLocal());
    EXPECT_FALSE(fForm->Strip()->rectInternet->isVisible()) << "no offline mark";
    const QDateTime quietUntil = fForm->FrameMap()->TileErrors().SuppressedUntil();
    EXPECT_GE(answered.msecsTo(quietUntil), TTileErrorGuard::cSuppressMs - 1000);
    EXPECT_LE(answered.msecsTo(quietUntil), TTileErrorGuard::cSuppressMs + 1000);

    // The chart goes on trying: new tiles fail, and no question comes for them.
    const int errors = fTileErrors;
    ShowOpenSea(10.0, -40.0);
    ASSERT_TRUE(WaitFor([&] { return fTileErrors > errors; }, std::chrono::seconds(120)));
    QApplication::processEvents();
    EXPECT_EQ(OpenQuestions(), 0);
    EXPECT_FALSE(fForm->FrameMap()->TileErrors().CheckPending());
}

TEST_F(WorkOfflineTest, YesWorksOfflineAndStaysSoWhenTheServerComesBack) {
    TDlgWorkOfflineConfirmation* dialog = PullTheServerAway();
    ASSERT_NE(dialog, nullptr);
    ExpectTheQuestionDrawn(dialog, *fForm);

    dialog->btnOK->click();
    ASSERT_TRUE(WaitFor([] { return TDlgWorkOfflineConfirmation::Current() == nullptr; }));
    EXPECT_TRUE(gMapOnlyLocal);
    EXPECT_TRUE(Map()->OnlyLocal());
    EXPECT_TRUE(WaitFor([this] { return fForm->Strip()->rectInternet->isVisible(); })) << "the offline mark";
    const QString why =
        TNetworkState::AnyNetworkConnected() ? QStringLiteral("no-internet") : QStringLiteral("no-network");
    EXPECT_TRUE(WaitFor([&] {
        return LogText().contains(
            QStringLiteral(
                "TFrameMap.MapErrorConnexion - Offline working activated on user request due to ") +
            why);
    })) << LogText().toStdString();
    EXPECT_EQ(CheckInternet->InternetUseMode(), TInternetUseMode::iumOfflineByUser);

    // The fetches that were on their way before the answer end first (they wait out the host's
    // pause and fail). Then the server comes back where it was, and the chart, moved to where it
    // never was, asks it nothing while offline.
    ASSERT_TRUE(WaitFor([this] { return Map()->TilesPending() == 0; }, std::chrono::seconds(180)));
    THttpTestServer back;
    ServeTiles(back);
    ASSERT_TRUE(back.StartAt(fTiles.Port()));
    fTileRequests = 0;
    ShowOpenSea(-40.0, 150.0);
    ASSERT_TRUE(WaitFor([this] { return Map()->TilesSettled(); }, std::chrono::seconds(60)));
    EXPECT_EQ(fTileRequests.load(), 0);
    EXPECT_FALSE(ServerTilesShown());
    EXPECT_EQ(OpenQuestions(), 0);

    // Until the user clicks the offline mark: then the chart comes from the server again.
    ClickAsUser(fForm->Strip()->rectInternet);
    EXPECT_FALSE(gMapOnlyLocal);
    EXPECT_TRUE(WaitFor([this] { return ServerTilesShown(); }, std::chrono::seconds(60)));
    EXPECT_GT(fTileRequests.load(), 0);
}

} // namespace
