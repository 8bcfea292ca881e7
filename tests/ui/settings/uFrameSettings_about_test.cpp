// The about page: what the update service's answer decides for the check button (offline, a
// busy program, a loopback update server that answers or is slow), the progress rows and
// summaries of a manual check, the delayed webshop result, the long-wait texts, the heights, the
// downloaded version's block, and the links of the server's text.

#include "AccountTestServer.h"
#include "SettingsTestSupport.h"

#include "SilentServiceHost.h"
#include "uAppSettings.h"
#include "uCheckInternet.h"
#include "uDM_UpdateService.h"
#include "uDeployment.h"
#include "uFrameSettings_about.h"
#include "uUpdateObjects.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using S = TUpdateNotifyState;
using T = TUpdateType;

inline void SaveShot(QWidget* aWidget, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

// The update server: its master control file, answered after DelayMs.
class TAboutUpdateServer {
public:
    TAboutUpdateServer()
        : fServer(AccountPki().Cert.toStdString().c_str(), AccountPki().Key.toStdString().c_str()) {
        fServer.Get("/u/updates.json", [this](const httplib::Request&, httplib::Response& aRes) {
            ++Requests;
            if (DelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs.load()));
            aRes.status = Status.load();
            aRes.set_content(R"({"buildID":"b1","ownsObjects":true,"listHelper":[]})", "application/json");
            ++Answered;
        });
        fPort = fServer.bind_to_any_port("127.0.0.1");
        fThread = std::thread([this] { fServer.listen_after_bind(); });
        while (!fServer.is_running())
            std::this_thread::yield();
    }
    ~TAboutUpdateServer() {
        fServer.stop();
        fThread.join();
    }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1/u").arg(fPort); }

    std::atomic<int> DelayMs{0};
    std::atomic<int> Status{200};
    // Requests that came, and those answered after their delay.
    std::atomic<int> Requests{0};
    std::atomic<int> Answered{0};

private:
    httplib::SSLServer fServer;
    std::thread fThread;
    int fPort = 0;
};

// The colour at the middle of a control as the user sees it.
QRgb MiddleColour(QWidget* aWidget) {
    const QImage image = aWidget->grab().toImage();
    return image.pixel(image.width() / 2 - 6, image.height() / 2 - 6);
}

bool Near(QRgb aA, QRgb aB) {
    return std::abs(qRed(aA) - qRed(aB)) < 12 && std::abs(qGreen(aA) - qGreen(aB)) < 12 &&
           std::abs(qBlue(aA) - qBlue(aB)) < 12;
}

struct AboutPage : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(AccountPki().Ok);
        Fixture.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgAppSettings});
        App = Fixture.Root->AppSettings();
        Checker.SetSkipTest(true);
        Service.SetCheckInternet(&Checker);
        Service.SetMasterURL(Server.Url());
        Service.SetMasterControlfile("updates.json");
        Area.resize(420, 900);
        new QVBoxLayout(&Area);
    }
    void TearDown() override { delete Page; }

    // Opens the page the way the side bar does: made, then given what it asks the host.
    void Open() {
        Page = TFrameSettings_About::Edit(&Area, App);
        Page->UpdateService = &Service;
        Page->Checker = &Checker;
        Page->LayersLoading = [this] { return LayersLoading; };
        Page->DataLayersReloadPending = [this] { return ReloadPending; };
        Page->OnRequestUpdate = [this](TObject*) { ++Requests; };
        Page->OnLog = [this](const QString& aMsg, TLogLevel) { Logged << aMsg; };
        Page->Display();
        Area.show();
        QApplication::processEvents();
    }
    // Serves the main thread until the service's answer has arrived.
    void WaitForWorker() {
        QElapsedTimer clock;
        clock.start();
        while (Page->AvailabilityPending() && clock.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // A manual check, with the worker's answer in first and the check's own answer after.
    void StartCheck() {
        WaitForWorker();
        Page->btnCheckUpdatesClick();
        ASSERT_TRUE(WaitFor([&] { return !Page->CheckPending(); }));
    }
    QString RowText(T aType) const { return Page->GetUpdateTaskControls(aType)->Text->text(); }
    bool RowShown(T aType) const { return !Page->GetUpdateTaskControls(aType)->Row->isHidden(); }
    bool RowBusy(T aType) const { return Page->GetUpdateTaskControls(aType)->Ani->isEnabled(); }
    QString Title() const { return Page->lblUpdateStatusTitle->text(); }
    // A newer version than the running one, downloaded to a file when aDownloaded.
    void AnnounceVersion(int aMajorStep, int aMinor, bool aDownloaded, const QString& aURL) {
        TApp app;
        app.fTitle = QStringLiteral("Nieuwe app");
        app.fBody = QStringLiteral("<p>Beter <a href=\"/reset\">nu</a></p>");
        app.fVersionMajor = TLocalApp::RunningVersionMajor() + aMajorStep;
        app.fVersionMinor = aMinor;
        app.fDate = 46000;
        app.fURL = aURL;
        App->AppInfo()->UpdateFrom(&app);
        if (aDownloaded) {
            const QString file = Fixture.Dir.File("quillmere.deb");
            WriteFile(file, "deb");
            App->AppInfo()->SetDownloadedFilename(file);
        }
    }

    TSettingsFixture Fixture;
    TAppSettings* App = nullptr;
    TAboutUpdateServer Server;
    TCheckInternet Checker;
    TDM_UpdateService Service;
    QWidget Area;
    TFrameSettings_About* Page = nullptr;
    bool LayersLoading = false;
    bool ReloadPending = false;
    int Requests = 0;
    QStringList Logged;
};

TEST_F(AboutPage, OfflineByChoiceLeavesTheButtonOffWithTheRedUnavailableSummary) {
    Checker.SetOfflineByUser(true);
    Open();
    WaitForWorker();
    EXPECT_FALSE(Page->btnCheckUpdates->isEnabled());
    EXPECT_EQ(Page->btnCheckUpdates->text(), "Kijk of er updates zijn ...");
    EXPECT_EQ(Title(), "De update service is niet beschikbaar");
    ASSERT_FALSE(Page->circleUpdateStatus->isHidden());
    EXPECT_EQ(Page->circleUpdateStatus->text(), "!");
    EXPECT_TRUE(Near(MiddleColour(Page->circleUpdateStatus), TFrameSettings_About::cColourFailed));
    EXPECT_TRUE(Page->expUpdateDetails->isHidden());
    // Nothing was asked of the server, so there is no status line.
    EXPECT_TRUE(Logged.filter("TFrameSettings_About:").isEmpty());
    // The maker's logo sits right of the product name, in the title's blue.
    const QImage title = Page->layoutTitle->grab().toImage();
    const QRect logo = Page->imgLogo->geometry();
    EXPECT_GT(logo.left(), Page->lblTitle->geometry().left());
    int blue = 0;
    for (int y = logo.top(); y <= logo.bottom(); ++y)
        for (int x = logo.left(); x <= logo.right(); ++x)
            if (Near(title.pixel(x, y), qRgb(0x42, 0x4F, 0x78)))
                ++blue;
    EXPECT_GT(blue, 100);
    SaveShot(&Area, "about_offline.png");
}

TEST_F(AboutPage, WorkerDecidesTheButtonAndLogsWhatItSaw) {
    struct TCase {
        const char* Name;
        bool LayersLoading;
        int Status;
        bool Enabled;
        QString Title;
        QString Button;
        QString Log;
    };
    const TCase cases[] = {
        {"available", false, 200, true, QString(), "Kijk of er updates zijn ...",
         "TFrameSettings_About: IsUpdating = 0, LayersLoading = 0, AreasDownloading = 0, UpdateService "
         "Available = -1"},
        {"layers loading", true, 200, false, "Moment graag, er worden gegevens geladen",
         "... bezig met update ...",
         "TFrameSettings_About: IsUpdating = 0, LayersLoading = -1, AreasDownloading = 0, UpdateService "
         "Available = -1"},
        {"server error", false, 500, false, "De update service is niet beschikbaar",
         "Kijk of er updates zijn ...",
         "TFrameSettings_About: IsUpdating = 0, LayersLoading = 0, AreasDownloading = 0, UpdateService "
         "Available = 0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        LayersLoading = c.LayersLoading;
        Server.Status = c.Status;
        Logged.clear();
        delete Page;
        Open();
        WaitForWorker();
        EXPECT_EQ(Page->btnCheckUpdates->isEnabled(), c.Enabled);
        EXPECT_EQ(Page->btnCheckUpdates->text(), c.Button);
        if (c.Title.isEmpty())
            EXPECT_TRUE(Page->layoutMessage->isHidden());
        else
            EXPECT_EQ(Title(), c.Title);
        EXPECT_EQ(Logged.filter("TFrameSettings_About:").value(0), c.Log);
    }
}

TEST_F(AboutPage, ClosingThePageWhileTheServerIsSlowNeitherHangsNorTouchesThePage) {
    Server.DelayMs = 3000;
    Open();
    // The page is on show at once: the request runs on the update service's thread, and the
    // page tells it connects while it waits.
    EXPECT_TRUE(WaitFor([&] { return Title() == "Verbinding leggen met de update server ..."; },
                        std::chrono::milliseconds(2500)))
        << Title().toStdString();
    QElapsedTimer clock;
    clock.start();
    delete Page;
    Page = nullptr;
    EXPECT_LT(clock.elapsed(), 15000);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(Logged.filter("TFrameSettings_About:").isEmpty());
}

// Against a slow server the page is left alone while it waits: reopening or closing it returns
// before the server has answered, the answer of the earlier opening is dropped (one status line,
// from the page on show), and the button follows the answer the page on show gets.
TEST_F(AboutPage, ReopeningOrClosingDuringASlowQuestionReturnsAtOnceAndDropsItsAnswer) {
    enum class TAction { aStay, aReopen, aCloseAndOpen };
    struct TCase {
        const char* Name;
        TAction Action;
        int Status;
        bool Enabled;
        QString Title; // empty: no summary
    };
    const TCase cases[] = {
        {"kept open", TAction::aStay, 200, true, QString()},
        {"shown anew", TAction::aReopen, 500, false, "De update service is niet beschikbaar"},
        {"closed, then opened again", TAction::aCloseAndOpen, 200, true, QString()},
    };
    Server.DelayMs = 3000;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Server.Status = c.Status;
        delete Page;
        Page = nullptr;
        Logged.clear();
        const int answered = Server.Answered.load();
        const int requests = Server.Requests.load();
        Open();
        ASSERT_TRUE(WaitFor([&] { return Server.Requests.load() > requests; }, std::chrono::seconds(10)));
        EXPECT_FALSE(Page->btnCheckUpdates->isEnabled());
        EXPECT_EQ(Title(), "Verbinding leggen met de update server ...");

        QElapsedTimer clock;
        clock.start();
        if (c.Action == TAction::aReopen) {
            Page->Display();
        } else if (c.Action == TAction::aCloseAndOpen) {
            delete Page;
            Page = nullptr;
            Open();
        }
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(Server.Answered.load(), answered) << "the page waited for the server";

        WaitForWorker();
        ASSERT_FALSE(Page->AvailabilityPending());
        EXPECT_EQ(Page->btnCheckUpdates->isEnabled(), c.Enabled);
        if (c.Title.isEmpty())
            EXPECT_TRUE(Page->layoutMessage->isHidden());
        else
            EXPECT_EQ(Title(), c.Title);
        EXPECT_EQ(Logged.filter("TFrameSettings_About:").size(), 1) << Logged.join('\n').toStdString();
    }
}

// The check button asks the update server's host without waiting: while a silent host keeps
// the question out the page is left alone (a second click asks nothing more, no check
// starts), the "no" then turns the button off as before, and a page closed meanwhile is not
// touched. A quick "yes" starts one check however often the button was clicked before it.
TEST_F(AboutPage, TheCheckWaitsForASilentHostWithoutHoldingThePage) {
    // The answer never comes inside the click, and two clicks before it start one check.
    Open();
    WaitForWorker();
    Page->btnCheckUpdatesClick();
    Page->btnCheckUpdatesClick();
    EXPECT_EQ(Requests, 0);
    ASSERT_TRUE(WaitFor([&] { return !Page->CheckPending(); }));
    EXPECT_EQ(Requests, 1);
    EXPECT_TRUE(Page->ManualUpdate());

    TSilentServiceHost host("127.65.21.1");
    REQUIRE_SILENT_HOST(host);
    TInternetServiceHelper::SetHost(TServiceHostSetting::hsUpdateServer, QStringLiteral("127.65.21.1"));
    TCheckInternet slow;
    slow.SetSkipTest(false);
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "closed while asking" : "kept open");
        delete Page;
        Page = nullptr;
        Requests = 0;
        Open();
        WaitForWorker();
        ASSERT_TRUE(Page->btnCheckUpdates->isEnabled());
        Page->Checker = &slow;
        slow.InvalidateService(TInternetService::isKestravaUpdateService);

        Page->btnCheckUpdatesClick();
        EXPECT_TRUE(Page->CheckPending());
        Page->btnCheckUpdatesClick();
        QApplication::processEvents();
        EXPECT_EQ(Requests, 0);
        EXPECT_FALSE(Page->UpdateFeedbackActive());
        EXPECT_TRUE(Page->btnCheckUpdates->isEnabled());

        if (closeFirst) {
            QPointer<TFrameSettings_About> gone(Page);
            delete Page;
            Page = nullptr;
            // The probe gives up after its time-outs; its answer then finds nobody.
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 5000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(Requests, 0);
            EXPECT_TRUE(gone.isNull());
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return !Page->CheckPending(); }, std::chrono::seconds(15)));
        EXPECT_EQ(Requests, 0);
        EXPECT_FALSE(Page->btnCheckUpdates->isEnabled());
        EXPECT_EQ(Page->btnCheckUpdates->text(), "Kijk of er updates zijn ...");
        EXPECT_FALSE(Page->ManualUpdate());
    }
    TInternetServiceHelper::ResetHosts();
}

TEST_F(AboutPage, ManualCheckShowsRowsAndAPartialFailure) {
    Open();
    StartCheck();
    EXPECT_EQ(Requests, 1);
    EXPECT_TRUE(Page->ManualUpdate());
    EXPECT_EQ(Title(), "Controleren op updates");
    EXPECT_EQ(Page->lblMessage->text(), "Meerdere controles worden tegelijk uitgevoerd");
    EXPECT_FALSE(Page->btnCheckUpdates->isEnabled());
    EXPECT_EQ(Page->btnCheckUpdates->text(), "... bezig met update ...");

    Page->UpdateProgress("start", T::utAll, false, S::unsInProgress);
    Page->UpdateProgress("Nieuws ophalen", T::utNews, false, S::unsInProgress);
    EXPECT_TRUE(RowShown(T::utNews));
    EXPECT_TRUE(RowBusy(T::utNews));
    Page->UpdateProgress("Nieuws bijgewerkt", T::utNews, true, S::unsSucceeded);
    EXPECT_FALSE(RowBusy(T::utNews));
    EXPECT_TRUE(Page->GetUpdateTaskControls(T::utNews)->Checked);
    Page->UpdateProgress("!Tips mislukt", T::utTips, true, S::unsFailed);
    EXPECT_EQ(RowText(T::utTips), "!Tips mislukt");
    Page->UpdateProgress("Berichten ophalen", T::utNtM, false, S::unsInProgress);
    // Types without a row and unwatched types leave the list alone.
    Page->UpdateProgress("taken", T::utTasks, true, S::unsFailed);
    EXPECT_EQ(Page->VisibleUpdateTaskCount(), 3);
    Page->UpdateProgress("klaar", T::utAll, true, S::unsSucceeded);

    EXPECT_EQ(Title(), "Controle niet volledig gelukt");
    EXPECT_EQ(Page->lblMessage->text(), "Niet alle onderdelen konden worden gecontroleerd.");
    // The row still running when the run ended is marked failed.
    EXPECT_EQ(RowText(T::utNtM), "! Berichten ophalen");
    EXPECT_FALSE(RowBusy(T::utNtM));
    EXPECT_TRUE(Near(MiddleColour(Page->circleUpdateStatus), TFrameSettings_About::cColourFailed));
    EXPECT_TRUE(Page->btnCheckUpdates->isEnabled());
    EXPECT_TRUE(Page->UpdateResultVisible());
    SaveShot(&Area, "about_failed.png");
}

TEST_F(AboutPage, WebshopStepStillRunningDelaysTheResultAndALaterCheckKeepsTheRows) {
    ReloadPending = true;
    Open();
    StartCheck();
    Page->UpdateProgress("Nieuws", T::utNews, true, S::unsSucceeded);
    Page->UpdateProgress("Webshop", T::utNautiloft, false, S::unsInProgress);
    Page->UpdateProgress("klaar", T::utAll, true, S::unsSucceeded);
    EXPECT_TRUE(Page->UpdateCompletionPending());
    EXPECT_EQ(Title(), "Controleren op updates");
    Page->UpdateProgress("Webshop klaar", T::utNautiloft, true, S::unsSucceeded);
    EXPECT_FALSE(Page->UpdateCompletionPending());
    EXPECT_EQ(Title(), "Alles is bijgewerkt");
    EXPECT_EQ(Page->lblMessage->text(),
              "Alle onderdelen zijn gecontroleerd. Herstart de applicatie om de nieuwe data te gebruiken.");
    EXPECT_TRUE(Near(MiddleColour(Page->circleUpdateStatus), TFrameSettings_About::cColourSucceeded));
    SaveShot(&Area, "about_done.png");

    // A later automatic webshop check reopens the busy summary over the same rows.
    Page->UpdateProgress("Webshop", T::utNautiloft, false, S::unsInProgress);
    EXPECT_EQ(Title(), "Controleren op updates");
    EXPECT_TRUE(RowShown(T::utNews));
    Page->UpdateProgress("Webshop klaar", T::utNautiloft, true, S::unsSucceeded);
    EXPECT_EQ(Title(), "Alles is bijgewerkt");
    EXPECT_TRUE(RowShown(T::utNews));
}

TEST_F(AboutPage, AnnouncedVersionDecidesTheSummaryAndTheInstallBlock) {
    struct TCase {
        const char* Name;
        int MajorStep;
        bool Downloaded;
        QString Title;
        bool Block;
    };
    // The running version first: the settings start with its numbers.
    const TCase cases[] = {
        {"the running version", 0, true, "Alles is bijgewerkt", false},
        {"newer, downloaded", 1, true, "Nieuwe versie beschikbaar", true},
        {"newer, not downloaded", 1, false, "Nieuwe versie beschikbaar", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        App->AppInfo()->SetDownloadedFilename(QString());
        if (c.MajorStep == 0) {
            // Announced as new, yet it is the version that runs.
            ASSERT_TRUE(App->AppInfo()->IsInstalled());
            App->AppInfo()->SetIsNewVersion(true);
            const QString file = Fixture.Dir.File("quillmere.deb");
            WriteFile(file, "deb");
            App->AppInfo()->SetDownloadedFilename(file);
        } else {
            AnnounceVersion(c.MajorStep, 0, c.Downloaded, "https://example.invalid/q.deb");
        }
        delete Page;
        Open();
        StartCheck();
        Page->UpdateProgress("klaar", T::utAll, true, S::unsSucceeded);
        EXPECT_EQ(Title(), c.Title);
        EXPECT_EQ(!Page->layoutUpdateInfo->isHidden(), c.Block);
        if (c.Block) {
            EXPECT_EQ(Page->lblAppTitle->text(), "Nieuwe app");
            EXPECT_TRUE(Page->lblAppVersion->text().startsWith(
                QStringLiteral("Versie %1.0 (").arg(TLocalApp::RunningVersionMajor() + 1)));
            EXPECT_TRUE(Page->btnInstallApp->isEnabled());
            SaveShot(&Area, "about_newversion.png");
        }
    }
}

// A newer version that this installation cannot check (no maker's key of its own) is never
// downloaded, and one whose download its check refused is not kept: the page says which, once,
// with what to do, where the install would be offered.
TEST_F(AboutPage, ANewVersionThatIsNotOfferedIsExplainedInstead) {
    TTempDir installation;
    const QString deployment = installation.Write(
        "deployment.ini",
        "[online]\nupdatesigningkey=MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=\n");
    const QString announced =
        QStringLiteral("Versie %1.0 is uitgekomen, maar ").arg(TLocalApp::RunningVersionMajor() + 1);
    struct TCase {
        const char* Name;
        bool InstallationKey;
        bool Downloaded;
        TDownloadRefusal Refusal;
        QString Notice; // the start of the text after the announcement; empty: none
        const char* Shot;
    };
    const TCase cases[] = {
        {"no key, nothing downloaded", false, false, TDownloadRefusal::drNone,
         "deze installatie heeft geen sleutel van de maker", "about_nosigningkey.png"},
        {"the installation's key, not downloaded yet", true, false, TDownloadRefusal::drNone, {}, nullptr},
        {"no key now, downloaded before", false, true, TDownloadRefusal::drNone, {}, nullptr},
        {"the download signed by another key", true, false, TDownloadRefusal::drSignature,
         "het gedownloade updatebestand is geweigerd: het is niet ondertekend met de sleutel van de maker",
         "about_refusedsignature.png"},
        {"the download not the announced package", true, false, TDownloadRefusal::drPackage,
         "het gedownloade updatebestand is geweigerd: het is niet het pakket van die versie", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDeployment::Load(c.InstallationKey ? deployment : QString());
        App->AppInfo()->SetDownloadedFilename(QString());
        AnnounceVersion(1, 0, c.Downloaded, "https://example.invalid/q.deb");
        App->AppInfo()->SetDownloadRefusal(c.Refusal);
        delete Page;
        Open();
        StartCheck();
        Page->UpdateProgress("klaar", T::utAll, true,
                             c.Refusal == TDownloadRefusal::drNone ? S::unsSucceeded : S::unsFailed);
        EXPECT_EQ(Page->lblUpdateNotice->isVisible(), !c.Notice.isEmpty());
        EXPECT_EQ(!Page->layoutUpdateInfo->isHidden(), c.Downloaded);
        if (!c.Notice.isEmpty()) {
            EXPECT_TRUE(Page->lblUpdateNotice->text().startsWith(announced + c.Notice))
                << Page->lblUpdateNotice->text().toStdString();
            EXPECT_TRUE(Page->lblUpdateNotice->text().contains("zelf vanaf de website van Quillmere"))
                << "what to do";
            // One notice, drawn in the failure colour beside the check.
            const QImage area = Area.grab().toImage();
            const QRect notice(Page->lblUpdateNotice->mapTo(&Area, QPoint(0, 0)),
                               Page->lblUpdateNotice->size());
            int red = 0;
            for (int y = notice.top(); y <= notice.bottom(); ++y)
                for (int x = notice.left(); x <= notice.right(); ++x) {
                    const QColor p = area.pixelColor(x, y);
                    if (p.red() > 150 && p.green() < 140 && p.blue() < 140)
                        ++red;
                }
            EXPECT_GT(red, 100) << "the notice is drawn";
        }
        if (c.Shot)
            SaveShot(&Area, c.Shot);
    }
    App->AppInfo()->SetDownloadRefusal(TDownloadRefusal::drNone);
    TDeployment::Load(QString());
}

TEST_F(AboutPage, LongWaitTextsAndHeights) {
    Open();
    WaitForWorker();
    // Nothing to say: the block is the button row and 2.
    EXPECT_EQ(Page->VisibleUpdateTaskCount(), 0);
    EXPECT_EQ(Page->layoutUpdates->height(), Page->layoutButton->height() + 2);
    StartCheck();
    const struct {
        int Elapsed;
        QString Text;
    } waits[] = {{4000, "Meerdere controles worden tegelijk uitgevoerd"},
                 {6000, "... het duurt eventjes ..."},
                 {11000, "... het duurt langer dan normaal ..."},
                 {16000, "... waarschijnlijk erg druk ..."}};
    for (const auto& w : waits) {
        Page->ElapsedOffsetMs = w.Elapsed;
        Page->timerLongWaitTimer();
        EXPECT_EQ(Page->lblMessage->text(), w.Text) << w.Elapsed;
        EXPECT_TRUE(Page->timerLongWait->isActive());
    }
    // A progress notification restarts the count; two rows make the list 2 × 28 high.
    Page->UpdateProgress("Nieuws", T::utNews, false, S::unsInProgress);
    Page->UpdateProgress("Tips", T::utTips, false, S::unsInProgress);
    EXPECT_EQ(Page->lbUpdateProgress->height(), 2 * TFrameSettings_About::cItemHeight);
    EXPECT_EQ(Page->layoutUpdates->height(), Page->layoutButton->height() + Page->layoutMessage->height() +
                                                 TFrameSettings_About::cExpanderHeaderHeight +
                                                 2 * TFrameSettings_About::cItemHeight + 2);
    Page->UpdateProgressDone(S::unsSucceeded);
    EXPECT_FALSE(Page->timerLongWait->isActive());
}

// A failure with its advice is longer than the side panel is wide: its row wraps the text and
// grows, the page gets no horizontal scroll bar and the whole text is drawn.
TEST_F(AboutPage, ALongFailureWrapsInItsRowWithoutAHorizontalScrollBar) {
    Open();
    StartCheck();
    const QString failure =
        QStringLiteral("Fout tijdens ophalen van applicatie update info. Probeer het later nog eens.");
    Page->UpdateProgress("Nieuws bijgewerkt", T::utNews, true, S::unsSucceeded);
    Page->UpdateProgress(failure, T::utApplication, true, S::unsFailed);
    Page->UpdateProgress("klaar", T::utAll, true, S::unsFailed);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    SaveShot(&Area, "about_longfailure.png");

    EXPECT_FALSE(Page->ScrollBox->horizontalScrollBar()->isVisible());
    QLabel* text = Page->GetUpdateTaskControls(T::utApplication)->Text;
    EXPECT_EQ(text->text(), "! " + failure);
    // Inside the page's view, and tall enough for every line of the wrapped text.
    const QRect inView(text->mapTo(Page->ScrollBox->viewport(), QPoint(0, 0)), text->size());
    EXPECT_LE(inView.right(), Page->ScrollBox->viewport()->width());
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    // On two lines at least, and its row no lower than the text.
    EXPECT_GT(text->heightForWidth(text->width()), text->fontMetrics().lineSpacing());
    EXPECT_GE(Page->GetUpdateTaskControls(T::utApplication)->Row->height(),
              text->heightForWidth(text->width()));
    // The short row keeps the item height; the list is as tall as its rows.
    EXPECT_EQ(Page->GetUpdateTaskControls(T::utNews)->Row->height(), TFrameSettings_About::cItemHeight);
    EXPECT_EQ(Page->lbUpdateProgress->height(),
              TFrameSettings_About::cItemHeight +
                  Page->GetUpdateTaskControls(T::utApplication)->Row->height());
    // What the user sees: the failure's red on the first line and on the last.
    const QImage shot = Page->grab().toImage();
    const QRect r(text->mapTo(Page, QPoint(0, 0)), text->size());
    const int lineHeight = text->fontMetrics().lineSpacing();
    auto inked = [&](int aTop, int aBottom) {
        for (int y = aTop; y < aBottom; ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (const QRgb c = shot.pixel(x, y); qRed(c) - qGreen(c) > 50 && qRed(c) - qBlue(c) > 50)
                    return true; // the failure's red, antialiased
        return false;
    };
    EXPECT_TRUE(inked(r.top(), r.top() + lineHeight));
    EXPECT_TRUE(inked(r.bottom() - lineHeight, r.bottom()));
}

TEST(ServerTextBrowser, LinksOtherThanWebAndMailAreRefused) {
    for (const char* link : {"/reset", "javascript:alert(1)", "file:///etc/passwd", "ftp://x.invalid/a"})
        EXPECT_FALSE(TServerTextBrowser::OpenLink(QUrl(QString::fromLatin1(link)))) << link;
    TServerTextBrowser browser;
    EXPECT_FALSE(
        browser.loadResource(QTextDocument::ImageResource, QUrl("https://example.invalid/a.png")).isValid());
}

} // namespace
