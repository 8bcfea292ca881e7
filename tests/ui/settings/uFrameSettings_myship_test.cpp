// The my-ship page: units and the numbers it writes, the vector label, the appearance
// choices as a user sees them, the home-harbour field's threshold, and the cloud download
// against the loopback account service with its picture rules.

#include "AccountTestServer.h"
#include "SettingsTestSupport.h"
#include "SilentServiceHost.h"

#include "uCheckInternet.h"
#include "uDM_Language.h"
#include "uECShapes.h"
#include "uFrameSettings_myship.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerFields.h"
#include "uMyShip.h"
#include "uWaypoint.h"
#include "uecNativeShapeHelpers.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Saves what the test sees when QFMX_SCREENSHOT_DIR names a folder (for looking at the pages).
inline void SaveShot(QWidget* aWidget, const QString& aName) {
    const QString dir = qEnvironmentVariable("QFMX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        aWidget->grab().toImage().save(QDir(dir).filePath(aName));
}

QString Decimal(const char* aText) {
    return QString::fromLatin1(aText).replace(QLatin1Char('.'), ProgramFormatSettings().DecimalSeparator);
}

// A plain-http server of one green PNG that answers after aDelayMs, counting the requests that
// came and those it has answered.
class TPictureServer {
public:
    explicit TPictureServer(int aDelayMs) {
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        QBuffer buffer(&fPng);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        fServer.Get("/zwaan.png", [this, aDelayMs](const httplib::Request&, httplib::Response& aRes) {
            ++fRequests;
            std::this_thread::sleep_for(std::chrono::milliseconds(aDelayMs));
            aRes.set_content(fPng.toStdString(), "image/png");
            ++fAnswered;
        });
        fServer.Start();
    }
    QString Url() const { return fServer.Url(QStringLiteral("/zwaan.png")); }
    int Requests() const { return fRequests.load(); }
    int Answered() const { return fAnswered.load(); }

private:
    QByteArray fPng;
    std::atomic<int> fRequests{0};
    std::atomic<int> fAnswered{0};
    THttpTestServer fServer; // last: stopped before what its handler uses goes
};

struct MyShipPage : ::testing::Test {
    void SetUp() override {
        fSaved = CheckInternet;
        CheckInternet = &Checker;
        Checker.SetSkipTest(true);
        Fixture.Root->LoadProperties(TSettingsGroups{TSettingsGroup::sgMyShip});
        Ship = Fixture.Root->MyShip();
        Area.resize(480, 900);
        new QVBoxLayout(&Area);
    }
    void TearDown() override {
        delete Page;
        Server.Stop();
        CheckInternet = fSaved;
        TInternetServiceHelper::ResetHosts();
    }
    void Open(TUnitSpeed aSpeed = TUnitSpeed::suKnots, TUnitDistance aDistance = TUnitDistance::duMile) {
        OpenAsking(aSpeed, aDistance);
        // The answer whether the ship-sync service answers.
        ASSERT_TRUE(WaitFor([&] { return !Page->CheckingAccount(); }, std::chrono::seconds(20)));
    }
    // Opens the page and leaves its question whether the ship-sync service answers out.
    void OpenAsking(TUnitSpeed aSpeed = TUnitSpeed::suKnots,
                    TUnitDistance aDistance = TUnitDistance::duMile) {
        Page = new TFrameSettings_MyShip(&Area);
        Area.layout()->addWidget(Page);
        Page->SetDataModule(&Module);
        Page->SetUnits(aSpeed, aDistance);
        Page->OnLog = [this](const QString& aMsg, TLogLevel) { PageLog << aMsg; };
        Page->SetShip(Ship);
        Area.show();
        QApplication::processEvents();
    }
    // Signed in, with a ship in the cloud whose picture comes from aPictures; the ship's own
    // picture is red until the cloud's (green) is taken.
    void OpenSignedInWithShipPictureFrom(const TPictureServer& aPictures) {
        Server.Reply("POST", "v3/default.aspx", R"({"Status":"200","LoggedIn":"True"})");
        Server.Reply(
            "GET", "V4/api/boat",
            R"({"Status":"200","boatName":"Zwaan","boatImageFilename":"zwaan.png","boatImagePath":")" +
                aPictures.Url().toStdString() + R"("})");
        Server.Start();
        PrepareModule(Module, Server);
        ASSERT_TRUE(Module.Login(QStringLiteral("jan@example.org"), QStringLiteral("pw")));
        QImage old(4, 4, QImage::Format_ARGB32);
        old.fill(Qt::red);
        Ship->SetShipImage(old);
        Open();
    }
    // Signed in to the loopback account service, the ship-sync service asked for real on a
    // host that never answers.
    void SignInWithSilentSyncService(const char* aHost) {
        Server.Reply("POST", "v3/default.aspx", R"({"Status":"200","LoggedIn":"True"})");
        Server.Start();
        PrepareModule(Module, Server);
        ASSERT_TRUE(Module.Login(QStringLiteral("jan@example.org"), QStringLiteral("pw")));
        TInternetServiceHelper::SetHost(TServiceHostSetting::hsCloudService, QString::fromLatin1(aHost));
        Checker.SetSkipTest(false);
    }
    static void Type(QLineEdit* aEdit, const QString& aText) {
        aEdit->clear();
        aEdit->insert(aText); // as typing: raises textEdited
        emit aEdit->textEdited(aEdit->text());
    }

    TNoSessionBus NoBus;
    TCheckInternet Checker;
    TAccountServer Server;
    TZevroAPIDataModule Module;
    TSettingsFixture Fixture;
    TMyShip* Ship = nullptr;
    QWidget Area;
    TFrameSettings_MyShip* Page = nullptr;
    QStringList PageLog;

private:
    TCheckInternet* fSaved = nullptr;
};

} // namespace

// In the side panel of a window at its smallest size the page needs no sideways scrolling, and
// the vector's length shows whole beside its slider.
TEST_F(MyShipPage, ThePageFitsTheSidePanelsWidth) {
    // The program's own font: Roboto of 12 pixels.
    const QFont saved = QApplication::font();
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    struct TRestore {
        QFont Font;
        ~TRestore() { QApplication::setFont(Font); }
    } restore{saved};
    Area.resize(400, 768);
    Area.layout()->setContentsMargins(0, 0, 0, 0); // the side panel's width is the page's
    Open();
    EXPECT_FALSE(Page->ScrollBox->horizontalScrollBar()->isVisible());
    EXPECT_GE(Page->lblVectorLength->width(), Page->lblVectorLength->sizeHint().width())
        << Page->lblVectorLength->text().toStdString();
    const QRect inView = Page->lblVectorLength->rect().translated(
        Page->lblVectorLength->mapTo(Page->ScrollBox->viewport(), QPoint(0, 0)));
    EXPECT_LE(inView.right(), Page->ScrollBox->viewport()->width()) << "not beyond the panel's edge";
}

TEST_F(MyShipPage, NumbersAreStoredInCentimetresAndKnots) {
    Open(TUnitSpeed::suKMH);
    Type(Page->editLength, Decimal("1.5"));
    EXPECT_FLOAT_EQ(Ship->Length(), 150.0f);
    const float width = Ship->Width();
    Type(Page->editWidth, QStringLiteral("geen getal"));
    EXPECT_FLOAT_EQ(Ship->Width(), width);
    Type(Page->editMaxSpeed, Decimal("18.52"));
    EXPECT_NEAR(Ship->MaxSpeed(), 10.0, 1e-4);
    EXPECT_EQ(Page->lblMaxSpeed->text(), QStringLiteral("Maximale snelheid (km/u)"));
    Type(Page->editWeight, QStringLiteral("4200"));
    EXPECT_FLOAT_EQ(Ship->Weight(), 4200.0f);

    // An MMSI that does not read as a number turns red and is not stored.
    Page->editMMSI->setText(QStringLiteral("244123456"));
    EXPECT_EQ(Ship->MMSI(), 244123456);
    Page->editMMSI->setText(QString());
    EXPECT_EQ(Ship->MMSI(), 244123456);
    EXPECT_TRUE(Page->editMMSI->styleSheet().contains(QStringLiteral("#ff0000")));
}

TEST_F(MyShipPage, TheVectorLabelFollowsTheDistanceUnit) {
    struct {
        TUnitDistance Unit;
        int Metres;
        QString Text;
    } const cases[] = {
        {TUnitDistance::duKM, 999, QStringLiteral("999 mtr")},
        {TUnitDistance::duKM, 1000, Decimal("1.0 KM")},
        {TUnitDistance::duMile, 1852, Decimal("1.0 NM")},
    };
    for (const auto& c : cases) {
        Ship->SetVectorLengthMeter(c.Metres);
        delete Page;
        Open(TUnitSpeed::suKnots, c.Unit);
        EXPECT_EQ(Page->GetLabelVectorLength(), c.Text);
        EXPECT_EQ(Page->lblVectorLength->text(), c.Text);
    }
    Page->SetShip(nullptr);
    EXPECT_EQ(Page->GetLabelVectorLength(), QStringLiteral("-"));
}

TEST_F(MyShipPage, TheGreenSquareChoosesTheShipInGreen) {
    Ship->SetBoatAppearance(TBoatAppearance::baCircle);
    Open();
    ASSERT_TRUE(Page->rbBoat2->isChecked());
    Page->rectGreen->click();
    EXPECT_TRUE(Page->rbBoat3->isChecked());
    EXPECT_EQ(Ship->BoatAppearance(), TBoatAppearance::baBoatGreen);
    EXPECT_EQ(Page->rectGreen->text(), QStringLiteral("✓"));
    EXPECT_TRUE(Page->rectOrange->text().isEmpty());
    // The ship picture beside "Als schip" is drawn green.
    const QImage glyph = Page->glyphBoat3->pixmap().toImage();
    EXPECT_EQ(glyph.pixelColor(20, 12).rgb(), QColor::fromRgba(0xFF5AA02C).rgb());
    SaveShot(&Area, QStringLiteral("myship-green.png"));
    Page->rbBoat1->setChecked(true);
    EXPECT_EQ(Ship->BoatAppearance(), TBoatAppearance::baArrow);
}

TEST_F(MyShipPage, TheHomeHarbourFieldSearchesFromThreeCharacters) {
    Ship->HomeHarbourPoint()->SetName(QStringLiteral("Lemmer"));
    Ship->HomeHarbourPoint()->SetPosition(52.84, 5.71);
    Open();
    EXPECT_EQ(Page->editHomeHarbour->text(), QStringLiteral("Lemmer"));
    Page->editHomeHarbour->setText(QStringLiteral("Am"));
    EXPECT_EQ(Ship->HomeHarbourPoint()->Name(), QStringLiteral("Lemmer"));
    Page->editHomeHarbour->setText(QStringLiteral("Ams"));
    EXPECT_TRUE(Ship->HomeHarbourPoint()->Name().isEmpty());
    // Leaving a field whose text has no position behind it empties it.
    Page->editHomeHarbourExit();
    EXPECT_TRUE(Page->editHomeHarbour->text().isEmpty());
}

TEST_F(MyShipPage, TheHomeHarbourSearchFindsHarboursLoadedWhileThePageIsOpen) {
    TLayer layer;
    TGroupSettings settings;
    settings.StoreGroupType(TGroupType::gtHarbours);
    settings.CanSearch = true;
    settings.Layer = &layer;
    TECShapes harbours(QStringLiteral("Havens"));
    harbours.SetData(&settings);
    std::vector<TECShapes*> loaded;
    Open();
    Page->SetHomeHarbourGroupsSource([&] { return loaded; });
    Page->editHomeHarbour->setText(QStringLiteral("Ams"));
    EXPECT_FALSE(Page->lbHomeHarbours->isVisible());

    // The harbours' layer comes in; the next search finds them.
    TECShapeMarker* marker = harbours.Markers().Add(52.37, 4.90);
    TECShapeHelper::SetPropertyValue(*marker, TPOIField::fldName, QStringLiteral("Amsterdam"));
    loaded = {&harbours};
    Page->editHomeHarbour->setText(QStringLiteral("Amst"));
    QApplication::processEvents();
    ASSERT_TRUE(Page->lbHomeHarbours->isVisible());
    ASSERT_EQ(Page->lbHomeHarbours->count(), 1);
    EXPECT_EQ(Page->lbHomeHarbours->item(0)->text(), QStringLiteral("Amsterdam"));
    // The hit is drawn in the drop-down: dark text on the list's light ground.
    const QImage list = Page->lbHomeHarbours->viewport()->grab().toImage();
    const QRect row = Page->lbHomeHarbours->visualItemRect(Page->lbHomeHarbours->item(0));
    int ink = 0;
    for (int x = row.left(); x <= row.right(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            ink += qGray(list.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 10);

    QTest::mouseClick(Page->lbHomeHarbours->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    EXPECT_EQ(Ship->HomeHarbourPoint()->Name(), QStringLiteral("Amsterdam"));
    EXPECT_NEAR(Ship->HomeHarbourPoint()->Latitude(), 52.37, 1e-6);
    EXPECT_NEAR(Ship->HomeHarbourPoint()->Longitude(), 4.90, 1e-6);
    EXPECT_FALSE(Page->lbHomeHarbours->isVisible());
    // The page's search results point into the group: it goes first.
    delete Page;
    Page = nullptr;
}

TEST_F(MyShipPage, TheShipCenterToggleColoursAndGatesTheLookAhead) {
    Ship->SetKeepCentered(false);
    Open();
    EXPECT_FALSE(Page->layoutLookAheadControl->isEnabled());
    Page->btnShipCenter->click();
    EXPECT_TRUE(Ship->KeepCentered());
    EXPECT_TRUE(Page->layoutLookAheadControl->isEnabled());
    QApplication::processEvents();
    const QImage shot = Page->rectShipCenter->grab().toImage();
    const QColor corner = shot.pixelColor(2, 2);
    EXPECT_GT(corner.green(), corner.blue()); // the green-teal of "centred", not the blue
    Page->tbLookAhead->setValue(Page->tbLookAhead->maximum());
    EXPECT_DOUBLE_EQ(Ship->LookAhead(), 0.8);
}

TEST_F(MyShipPage, WithoutALoggedInAccountTheCloudButtonsAreOff) {
    Open();
    EXPECT_FALSE(Page->btnCloudDownload->isEnabled());
    EXPECT_FALSE(Page->btnCloudUpload->isEnabled());
    EXPECT_TRUE(Page->layoutNoAccount->isVisible());
}

TEST_F(MyShipPage, ADownloadRoundsToCentimetresAndRefusesAFilePicture) {
    Server.Reply("POST", "v3/default.aspx", R"({"Status":"200","LoggedIn":"True"})");
    Server.Reply(
        "GET", "V4/api/boat",
        R"({"Status":"200","boatName":"Zwaan","boatLength":"9.996","boatDraft":"1.2",)"
        R"("boatMMSI":"244123456","boatImageFilename":"zwaan.png","boatImagePath":"file:///etc/passwd"})");
    Server.Start();
    PrepareModule(Module, Server);
    ASSERT_TRUE(Module.Login(QStringLiteral("jan@example.org"), QStringLiteral("pw")));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    Ship->SetShipImage(picture);
    Open();
    ASSERT_TRUE(Page->btnCloudDownload->isEnabled());
    Page->btnCloudDownload->click();
    ASSERT_TRUE(WaitFor([&] { return Ship->Shipname() == QStringLiteral("Zwaan"); }));
    EXPECT_FLOAT_EQ(Ship->Length(), 1000.0f);
    EXPECT_FLOAT_EQ(Ship->Depth(), 120.0f);
    EXPECT_EQ(Ship->MMSI(), 244123456);
    EXPECT_EQ(Page->editShipname->text(), QStringLiteral("Zwaan"));
    // The picture address is no web address: the old picture stays.
    EXPECT_EQ(Ship->ShipImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(PageLog.join('\n').contains(QStringLiteral("Ship picture not taken")));
    ASSERT_TRUE(WaitFor([&] { return Page->btnCloudDownload->isEnabled(); }));
}

TEST_F(MyShipPage, APageThatGoesStopsItsWorkersWithoutCallingBack) {
    Server.Reply("POST", "v3/default.aspx", R"({"Status":"200","LoggedIn":"True"})");
    Server.On("GET", "V4/api/boat", [](const httplib::Request&, httplib::Response& aRes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        aRes.set_content(R"({"Status":"200","boatName":"Laat"})", "application/json");
    });
    Server.Start();
    PrepareModule(Module, Server);
    ASSERT_TRUE(Module.Login(QStringLiteral("jan@example.org"), QStringLiteral("pw")));
    Open();
    Page->btnCloudDownload->click();
    Page->btnCloudDownload->setEnabled(true);
    Page->btnCloudDownload->click();
    delete Page;
    Page = nullptr;
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(Ship->Shipname(), QStringLiteral("Laat"));
}

// The cloud's picture from a server that takes two seconds: the page shows the downloaded data
// and stays live while the picture is on its way (its timers fire), and the
// picture is shown once it has come.
TEST_F(MyShipPage, TheCloudPictureArrivesWhileThePageStaysLive) {
    TPictureServer pictures(2000);
    OpenSignedInWithShipPictureFrom(pictures);
    if (HasFatalFailure())
        return;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    Page->btnCloudDownload->click();
    ASSERT_TRUE(WaitFor([&] { return Page->editShipname->text() == QStringLiteral("Zwaan"); }));
    ASSERT_TRUE(WaitFor([&] { return pictures.Requests() == 1; }));
    EXPECT_EQ(pictures.Answered(), 0);
    EXPECT_EQ(Page->ShipPicture().pixelColor(1, 1), QColor(Qt::red));
    const int ticksBefore = ticks;
    ASSERT_TRUE(WaitFor([&] { return Page->ShipPicture().pixelColor(1, 1) == QColor(Qt::green); },
                        std::chrono::seconds(15)));
    EXPECT_GE(ticks - ticksBefore, 10); // the loop ran on through the server's delay
    EXPECT_EQ(Ship->ShipImage().size(), QSize(8, 8));
    EXPECT_FALSE(PageLog.join('\n').contains(QStringLiteral("Ship picture not taken")));
    // The ended request goes with its connection (a program's event loop would delete it), so
    // the server's stop does not wait for the idle connection to time out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A page closed while the picture is on its way goes at once and the picture that comes later
// is dropped with it.
TEST_F(MyShipPage, APageClosedWhileThePictureComesGoesAtOnce) {
    TPictureServer pictures(2000);
    OpenSignedInWithShipPictureFrom(pictures);
    if (HasFatalFailure())
        return;
    Page->btnCloudDownload->click();
    ASSERT_TRUE(WaitFor([&] { return pictures.Requests() == 1; }));
    delete Page;
    Page = nullptr;
    EXPECT_EQ(pictures.Answered(), 0);
    // The request was ended: the server's answer finds nobody listening, and nothing is taken.
    ASSERT_TRUE(WaitFor([&] { return pictures.Answered() == 1; }, std::chrono::seconds(15)));
    WaitFor([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(Ship->ShipImage().pixelColor(1, 1), QColor(Qt::red));
}

// While the ship-sync service is slow the page is live and the cloud buttons are off, without
// the no-account notice; its answer (no) shows the notice, a later yes turns the buttons on.
TEST_F(MyShipPage, TheCloudButtonsWaitForTheServicesAnswerWhileThePageStaysLive) {
    TSilentServiceHost silent("127.65.41.1");
    REQUIRE_SILENT_HOST(silent);
    SignInWithSilentSyncService("127.65.41.1");
    if (HasFatalFailure())
        return;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    OpenAsking();
    ASSERT_TRUE(Page->CheckingAccount());
    EXPECT_FALSE(Page->btnCloudDownload->isEnabled());
    EXPECT_FALSE(Page->btnCloudUpload->isEnabled());
    EXPECT_FALSE(Page->layoutNoAccount->isVisible());
    Type(Page->editShipname, QStringLiteral("Zwaan")); // the page takes input meanwhile
    EXPECT_EQ(Ship->Shipname(), QStringLiteral("Zwaan"));
    ASSERT_TRUE(WaitFor([&] { return !Page->CheckingAccount(); }, std::chrono::seconds(20)));
    EXPECT_GE(ticks, 10) << "the event loop ran on through the probe's time-out";
    EXPECT_FALSE(Page->btnCloudDownload->isEnabled());
    EXPECT_FALSE(Page->btnCloudUpload->isEnabled());
    EXPECT_TRUE(Page->layoutNoAccount->isVisible());

    Checker.SetSkipTest(true);
    Page->CheckForValidAccount();
    ASSERT_TRUE(WaitFor([&] { return !Page->CheckingAccount(); }));
    EXPECT_TRUE(Page->btnCloudDownload->isEnabled());
    EXPECT_TRUE(Page->btnCloudUpload->isEnabled());
    EXPECT_FALSE(Page->layoutNoAccount->isVisible());
}

// A page closed while its question is out goes at once; the answer finds nothing of it.
TEST_F(MyShipPage, APageClosedWhileItAsksTheServiceGoesAtOnce) {
    TSilentServiceHost silent("127.65.41.2");
    REQUIRE_SILENT_HOST(silent);
    SignInWithSilentSyncService("127.65.41.2");
    if (HasFatalFailure())
        return;
    OpenAsking();
    ASSERT_TRUE(Page->CheckingAccount());
    QElapsedTimer clock;
    clock.start();
    delete Page;
    Page = nullptr;
    EXPECT_LT(clock.elapsed(), 1000);
    // Answers come in order: once a later question's is in, the page's has come and gone.
    QObject later;
    bool answered = false;
    Checker.RequestServiceAvailableAsync(TInternetService::isZevroMyShipSyncService, &later,
                                         [&](const QString&, std::uint16_t, bool) { answered = true; });
    ASSERT_TRUE(WaitFor([&] { return answered; }, std::chrono::seconds(20)));
}
