/*
 * Drives the area manager panel against a catalogue held by the test fixture and checks what its
 * rows, titles and buttons show. A typical test adds areas in a chosen state, displays the panel,
 * opens the country and then clicks or reads rows. The panel asks asynchronously whether the area
 * service answers, so expectations on download buttons hold only after those questions have been
 * waited for. Tests about waiting itself put a silent host behind the question, and the download
 * tests serve files from a local HTTP server.
 */
#include "AreaPageTestSupport.h"
#include "SilentServiceHost.h"
#include "uAreaDownloadManager.h"
#include "uAreaItemRow.h"
#include "uAreaManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

// The catalogue, map settings, checker and temporary folder are used here without being declared
// here; they are inherited. Panel is a member of this derived class, so C++ destroys it before the
// TAreaPageFixture base it works with.
class AreaManagerTest : public ::testing::Test, public TAreaPageFixture {
protected:
    void SetUp() override {
        Country = Catalog()->AddCountry(QStringLiteral("netherlands"));
        // A fixed size keeps tests that depend on geometry repeatable: the sampled colours and the
        // shortened description both follow from the row width this gives.
        Panel.resize(420, 600);
        Panel.SetShowAll(true);
    }
    // The host is set on the class, not on an object, so without this reset it would outlive the
    // test that called UseServiceHost.
    void TearDown() override { TInternetServiceHelper::ResetHosts(); }
    // Leaves the panel on the countries level with its questions answered. Tests that need to look
    // while a question is still out call SetMapSettings and Display themselves instead.
    void Show() {
        Panel.SetMapSettings(MapSettings.get());
        Panel.Display();
        WaitForAnswers();
    }
    // Calls the click handler directly with the country's list item, so the countries level must
    // be on display first, as it is after Show or btnBackClick.
    void OpenCountry() {
        Panel.lbLocalCatalogItemClick(Panel.ItemByArea(Country));
        WaitForAnswers();
    }
    // The answers to the panel's questions whether the area service answers.
    void WaitForAnswers() {
        // A fatal assertion inside a helper leaves only the helper: after a time-out the test
        // counts as failed, but its next statements still run. It watches the fixture's Panel
        // only; a test with a panel of its own has to wait on that one.
        ASSERT_TRUE(WaitFor([&] { return !Panel.AskingService(); }, std::chrono::seconds(20)));
    }
    // From now on the area service is asked for real, on aHost: a silent host is a slow no.
    void UseServiceHost(const char* aHost) {
        // Set the host before the checker's switches are cleared: once both are off, the next
        // question goes out to whatever host is set. Call this after the panel has had its earlier
        // answers if the buttons must start enabled.
        TInternetServiceHelper::SetHost(TServiceHostSetting::hsUpdateServer, QString::fromLatin1(aHost));
        Checker.SetOfflineByUser(false);
        Checker.SetSkipTest(false);
    }
    TAreaItemRow* Row(TLocalAreaCatalogItem* aArea) { return Panel.RowByArea(aArea); }
    // The row is used without a check, so the area needs a row on the level now shown. The default
    // name is the main button, whose text changes with the area's state; "buttondelete" is the
    // second one, shown only for an interrupted download.
    QPushButton* Button(TLocalAreaCatalogItem* aArea, const char* aName = "button") {
        return Row(aArea)->ButtonByName(QString::fromLatin1(aName));
    }

    // A plain pointer into the catalogue. Tests that clear or replace the catalogue do not use it
    // afterwards.
    TLocalAreaCatalogItem* Country = nullptr;
    TFrameAreaManager Panel;
};

// A value of exactly 1024 stays in its unit, so 1048576 bytes read as 1024 kB, while 1025 bytes
// become 1 kB. Results are rounded to whole numbers: 3000000 / 1048576 is 2.86 and gives 3. In
// ProgressText both parts use the unit of the total: 300000000 bytes are 286 MB, and 500000 bytes
// are 0.48 of one, hence 0/286.
TEST(AreaManagerConvertBytes, TheUnitStepsUpOnlyAbove1024OfTheLowerOne) {
    EXPECT_EQ(TFrameAreaManager::ConvertBytes(1048576), QStringLiteral("1024 kB"));
    EXPECT_EQ(TFrameAreaManager::ConvertBytes(3000000), QStringLiteral("3 MB"));
    EXPECT_EQ(TFrameAreaManager::ConvertBytes(1024), QStringLiteral("1024 Bytes"));
    EXPECT_EQ(TFrameAreaManager::ConvertBytes(1025), QStringLiteral("1 kB"));
    EXPECT_EQ(TFrameAreaManager::ConvertBytes(3000000, false), QStringLiteral("3"));
    EXPECT_EQ(TFrameAreaManager::ProgressText(500000, 300000000), QStringLiteral("0/286 MB"));
}

// Builds one area for each state and compares all seven rows with a table, once with the service
// and once without. The two areas without a file and without a temporary file differ only in their
// version: the one with version 3 was here before and is reported as gone, the other just shows
// its description.
TEST_F(AreaManagerTest, EachAreaStateHasItsStyleDetailSizeAndButtons) {
    auto* downloading = AddArea(Country, 1, true);
    downloading->SetIsDownloading(true);
    auto* partial = AddArea(Country, 2, false);
    // The leftover temporary file is what marks a download as interrupted. SetFileStates has to
    // follow, because the file appears after the area was added.
    Touch(partial->FullFilename() + QStringLiteral(".dowlooad"));
    partial->SetFileStates();
    auto* update = AddArea(Country, 3, true);
    update->SetIsUpdateAvailable(true);
    auto* discontinued = AddArea(Country, 4, true);
    discontinued->SetIsDiscontinued(true);
    auto* local = AddArea(Country, 5, true);
    auto* lost = AddArea(Country, 6, false);
    lost->SetVersion(3);
    lost->SetFileStates();
    auto* fresh = AddArea(Country, 7, false);

    // NeedsService marks buttons that fetch something and are therefore off without the service;
    // cancelling and deleting work without it. A null Detail means that the text is not compared.
    struct TCase {
        TLocalAreaCatalogItem* Area;
        const char* Style;
        QString Detail;
        const char* Button;
        bool NeedsService;
        bool HasDelete;
    };
    const std::vector<TCase> cases = {
        {downloading, "pro_areaitem_downloading", QString(), "Afbreken", false, false},
        {partial, "pro_areaitem_resumedelete", QStringLiteral("De download was onderbroken."), "Ga verder",
         true, true},
        {update, "pro_areaitem_updateavailable", QStringLiteral("Description 3"), "Update", true, false},
        {discontinued, "pro_areaitem_discontinued", QStringLiteral("Dit gebied wordt niet meer ondersteund."),
         "Verwijder", false, false},
        {local, "pro_areaitem_localavailable", QStringLiteral("Description 5"), "Verwijder", false, false},
        {lost, "pro_areaitem_notlocalavailable",
         QStringLiteral("Dit gebied is niet meer op je computer aanwezig."), "Ophalen", true, false},
        {fresh, "pro_areaitem_notlocalavailable", QStringLiteral("Description 7"), "Ophalen", true, false},
    };
    // Both passes use the same panel, so the second also checks that displaying it again returns
    // to the countries and replaces the earlier button states.
    for (const bool service : {true, false}) {
        SetServiceAvailable(service);
        Show();
        OpenCountry();
        ASSERT_EQ(Panel.lbLocalCatalog->count(), 7);
        for (const auto& c : cases) {
            SCOPED_TRACE((c.Area->Title() + (service ? " with service" : " without service")).toStdString());
            TAreaItemRow* row = Row(c.Area);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->StyleLookup(), QLatin1String(c.Style));
            EXPECT_EQ(row->Text(), c.Area->Title());
            if (!c.Detail.isNull()) {
                EXPECT_EQ(row->Detail(), c.Detail);
            }
            // A downloading row is left out because its size text shows progress instead, in the
            // form done/total.
            if (c.Area != downloading) {
                EXPECT_EQ(row->Size(), QStringLiteral("1 MB"));
            }
            QPushButton* button = Button(c.Area);
            EXPECT_EQ(button->text(), QLatin1String(c.Button));
            // For the interrupted area without the service this is false || !true, so false, and
            // an opacity of 0.4 is expected. For the installed area it is false || !false, so
            // true, with 1.0.
            const bool enabled = service || !c.NeedsService;
            EXPECT_EQ(button->isEnabled(), enabled);
            EXPECT_DOUBLE_EQ(TAreaItemRow::ButtonOpacity(button), enabled ? 1.0 : 0.4);
            EXPECT_EQ(TAreaItemRow::ButtonArea(button), c.Area);
            // isHidden() tells whether the button itself was hidden. isVisible() would be of no
            // use here, as it is also false for every child of a panel that has not been shown.
            EXPECT_EQ(!Button(c.Area, "buttondelete")->isHidden(), c.HasDelete);
            if (c.HasDelete) {
                EXPECT_TRUE(Button(c.Area, "buttondelete")->isEnabled());
            }
        }
    }
    // The flag was set by hand with no download behind it, so nothing else would clear it.
    downloading->SetIsDownloading(false);
}

// Two of the three areas are installed, which gives the "3 gebieden, 2 lokaal beschikbaar" in both
// the country's row and the title of its level. Refreshing is possible on the countries level
// only.
TEST_F(AreaManagerTest, LevelsTitlesAndTheCountryRow) {
    AddArea(Country, 1, true);
    auto* update = AddArea(Country, 2, true);
    update->SetIsUpdateAvailable(true);
    AddArea(Country, 3, false);
    Show();
    EXPECT_EQ(Panel.lblRootTitle->text(), QStringLiteral("Beschikbare gebieden"));
    EXPECT_TRUE(Panel.btnBack->isHidden());
    TAreaItemRow* row = Row(Country);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Text(), QStringLiteral("Nederland"));
    EXPECT_EQ(row->Detail(), QStringLiteral("3 gebieden, 2 lokaal beschikbaar"));
    EXPECT_TRUE(row->BadgeVisible());
    EXPECT_FALSE(row->ProgressVisible());

    std::vector<TLocalAreaCatalogItem*> details;
    // Set before the country is opened on purpose: the expected list begins with the clicked area,
    // so opening a country must not report details. Going back reports nullptr, which tells the
    // listener that no area is selected any more.
    Panel.OnDisplayDetails = [&](TObject*, TLocalAreaCatalogItem* aItem) { details.push_back(aItem); };
    OpenCountry();
    EXPECT_EQ(Panel.lblRootTitle->text(), QStringLiteral("Nederland - 3 gebieden, 2 lokaal beschikbaar"));
    EXPECT_FALSE(Panel.btnBack->isHidden());
    EXPECT_FALSE(Panel.CanRefresh());
    Panel.lbLocalCatalogItemClick(Panel.ItemByArea(update));
    Panel.btnBackClick();
    EXPECT_EQ(details, (std::vector<TLocalAreaCatalogItem*>{update, nullptr}));
    EXPECT_EQ(Panel.CurrRoot(), Catalog()->Root());
    EXPECT_TRUE(Panel.CanRefresh());
}

// Without the service the button is off and the notice is shown; with it, the reverse.
TEST_F(AreaManagerTest, AnEmptyCatalogueOffersTheFetchButtonOnlyWithTheService) {
    Catalog()->Clear();
    for (const bool service : {true, false}) {
        SetServiceAvailable(service);
        int requests = 0;
        // The handler holds this pass's counter by reference, so each pass must install a new one
        // before the panel is used again.
        Panel.OnRequestCatalogDownload = [&](TObject*) { ++requests; };
        Show();
        EXPECT_EQ(Panel.tcLocalCatalog->currentWidget(), Panel.tiLocalCatalog_NoContent);
        EXPECT_EQ(Panel.lblLocalCatalog_NoContent->text(), QStringLiteral("Geen gebieden gevonden"));
        EXPECT_EQ(Panel.btnGetCatalog->isEnabled(), service);
        EXPECT_EQ(Panel.lblUpdate->isHidden(), service);
        // Called directly because click() on a disabled button does nothing. In the pass without
        // the service this shows that the method itself also withholds the request.
        Panel.btnGetCatalogClick();
        WaitForAnswers();
        EXPECT_EQ(requests, service ? 1 : 0);
    }
}

// The area has a version and temporary files but no database, so deletion has to clean up around a
// file that is not there.
TEST_F(AreaManagerTest, DeletingAMissingDatabaseRemovesTheTempFilesAndLeavesANeverDownloadedArea) {
    TTestLog log;
    auto* area = AddArea(Country, 1, false);
    // With a version still set and no file, the row would say that the area is no longer on the
    // computer. Deleting must therefore also put the version back to -1, which is checked below.
    area->SetVersion(4);
    const QString temp = area->FullFilename() + QStringLiteral(".dowlooad");
    Touch(temp);
    Touch(temp + QStringLiteral(".parts"));
    area->SetFileStates();
    SetServiceAvailable(false); // deleting needs no server
    Show();
    OpenCountry();
    ASSERT_EQ(Row(area)->StyleLookup(), QStringLiteral("pro_areaitem_resumedelete"));
    // The expectations follow at once, without waiting: the deletion and the row's new state are
    // both complete when click() returns.
    Button(area, "buttondelete")->click();
    EXPECT_FALSE(QFile::exists(temp));
    EXPECT_FALSE(QFile::exists(temp + QStringLiteral(".parts")));
    EXPECT_EQ(Row(area)->StyleLookup(), QStringLiteral("pro_areaitem_notlocalavailable"));
    EXPECT_EQ(Row(area)->Detail(),
              QStringLiteral("Description 1")); // state 7, not "no longer on your computer"
    EXPECT_EQ(area->Version(), -1);
    EXPECT_TRUE(log.Text().contains(QStringLiteral("DeleteAreaFile: area file was already missing")));
}

TEST_F(AreaManagerTest, DeletingAnInstalledAreaRemovesItsDatabase) {
    auto* area = AddArea(Country, 1, true);
    QByteArray tile;
    // Loading a tile leaves a reader for this database in the cache, so the deletion below has to
    // succeed with the file already in use by the pool.
    ASSERT_TRUE(TAreaTileDbReaderCache::TryLoadTile(area->FullFilename(), 5, tile)); // a pooled reader
    Show();
    OpenCountry();
    Button(area)->click();
    EXPECT_FALSE(QFile::exists(area->FullFilename()));
    EXPECT_FALSE(area->IsLocalAvailable());
    EXPECT_EQ(Button(area)->text(), QStringLiteral("Ophalen"));
    // The title's count is brought up to date in place, without leaving the level and coming back.
    EXPECT_EQ(Panel.lblRootTitle->text(), QStringLiteral("Nederland - 1 gebied, 0 lokaal beschikbaar"));
}

TEST_F(AreaManagerTest, ADownloadShowsProgressOnTheAreaAndOnItsCountry) {
    const QString source = Dir.File(QStringLiteral("served.sqlite"));
    ASSERT_TRUE(MakeAreaDatabase(source, 2000, 2, 2));
    // Declared before the server, and so destroyed after it: the handler reads this array by
    // reference while it is serving.
    const QByteArray body = ReadFile(source);
    THttpTestServer server;
    // Slowly, so that the list can change level while the download runs.
    server.Get("/area1.sqlite", [&](const httplib::Request&, httplib::Response& res) {
        // The server calls the provider again with a new offset until the whole body is sent. Each
        // call waits 15 ms and sends at most 32768 bytes, so every full MiB takes 32 calls and at
        // least 480 ms. Returning true keeps the transfer going.
        res.set_content_provider(std::size_t(body.size()), "application/octet-stream",
                                 [&](std::size_t aOffset, std::size_t aLength, httplib::DataSink& aSink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(15));
                                     const std::size_t n = std::min<std::size_t>(aLength, 32768);
                                     aSink.write(body.constData() + aOffset, n);
                                     return true;
                                 });
    });
    server.Start();
    auto* area = AddArea(Country, 1, false, server.Url(QStringLiteral("/area1.sqlite")));
    Show();
    OpenCountry();
    Button(area)->click();
    WaitForAnswers();
    EXPECT_EQ(Row(area)->StyleLookup(), QStringLiteral("pro_areaitem_downloading"));
    EXPECT_EQ(Button(area)->text(), QStringLiteral("Afbreken"));
    QStringList sizes;
    // Waits for real progress before looking at the size text, since a row that has just switched
    // to the downloading style may still stand at zero.
    ASSERT_TRUE(WaitFor(
        [&] {
            sizes << Row(area)->Size();
            return Row(area)->ProgressValue() > 0;
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(Row(area)->Size().endsWith(QStringLiteral(" kB")) ||
                Row(area)->Size().endsWith(QStringLiteral(" MB")));
    EXPECT_TRUE(Row(area)->Size().contains(QLatin1Char('/')));

    Panel.btnBackClick(); // the root level: the country row sums its areas
    // The area's row is gone on this level, so progress has to reach the country's row by way of
    // the running download, not from the row that was clicked.
    EXPECT_TRUE(WaitFor([&] { return Row(Country)->ProgressVisible() && Row(Country)->ProgressValue() > 0; },
                        std::chrono::seconds(30)));
    ASSERT_TRUE(WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60)));
    // The row is waited for separately, because the download manager can be done before the panel
    // has handled the end of the download.
    EXPECT_TRUE(WaitFor([&] { return !Row(Country)->ProgressVisible(); }));
    EXPECT_EQ(Row(Country)->Detail(), QStringLiteral("1 gebied, 1 lokaal beschikbaar"));
    EXPECT_TRUE(area->IsLocalAvailable());
    OpenCountry();
    EXPECT_EQ(Row(area)->StyleLookup(), QStringLiteral("pro_areaitem_localavailable"));
}

// The served body is a single byte, so the message must come from the size the area announces, not
// from what is transferred. Afterwards the button offers the download again.
TEST_F(AreaManagerTest, AnAreaLargerThanTheFreeSpaceSaysSo) {
    THttpTestServer server;
    server.Get("/big.sqlite",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.Start();
    auto* area = AddArea(Country, 1, false, server.Url(QStringLiteral("/big.sqlite")));
    area->SetRemoteSize(1 << 30); // a petabyte
    Show();
    OpenCountry();
    Button(area)->click();
    WaitForAnswers();
    ASSERT_TRUE(WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(WaitFor(
        [&] { return Row(area)->Detail() == QStringLiteral("Onvoldoende schijfruimte beschikbaar."); }));
    EXPECT_EQ(Button(area)->text(), QStringLiteral("Ophalen"));
}

// The rows stay in the list after the catalogue is replaced until Refresh is called. In between
// they may no longer lead to their old areas, which is why both the current root and the button's
// area have to be null.
TEST_F(AreaManagerTest, AfterTheCatalogueIsReplacedNoButtonReachesAnOldNode) {
    auto* area = AddArea(Country, 1, true);
    Show();
    OpenCountry();
    QPushButton* button = Button(area);
    TLocalAreaCatalog replacement(Dir.File(QStringLiteral("LocalAreaCatalog.area")));
    // Germany has one area, yet one row is expected after the refresh: the panel starts again at
    // the countries level.
    replacement.AddCountry(QStringLiteral("germany"))->AddChild(QStringLiteral("Elbe"))->SetID(9);
    Catalog()->Assign(&replacement);
    EXPECT_EQ(Panel.CurrRoot(), nullptr);
    EXPECT_EQ(TAreaItemRow::ButtonArea(button), nullptr);
    button->click(); // reaches nothing
    EXPECT_TRUE(Panel.CanRefresh());
    Panel.Refresh();
    ASSERT_EQ(Panel.lbLocalCatalog->count(), 1);
    EXPECT_EQ(Panel.RowOf(Panel.lbLocalCatalog->item(0))->Text(), QStringLiteral("Duitsland"));
}

// Compares rendered pixels. The service is off so that the download button is drawn faded.
TEST_F(AreaManagerTest, TheRowsShowTheirStateInColour) {
    auto* local = AddArea(Country, 1, true);
    auto* fresh = AddArea(Country, 2, false);
    SetServiceAvailable(false);
    Show();
    OpenCountry();
    // The panel is shown and its events handled before the picture is taken, so that the rows have
    // their final places when their rectangles are worked out.
    Panel.show();
    QApplication::processEvents();
    const QImage image = Panel.grab().toImage();
    auto rowRect = [&](TLocalAreaCatalogItem* aArea) {
        // visualItemRect gives coordinates of the list's viewport, while the picture is of the
        // whole panel, so the corner has to be mapped before it can be used for sampling.
        const QRect r = Panel.lbLocalCatalog->visualItemRect(Panel.ItemByArea(aArea));
        const QPoint origin = Panel.lbLocalCatalog->viewport()->mapTo(&Panel, r.topLeft());
        return QRect(origin + QPoint(r.width() / 2, 4), QSize(30, 6)); // between texts and button
    };
    EXPECT_EQ(DominantColor(image, rowRect(local)), QColor(QStringLiteral("#E3F4EE")));
    EXPECT_EQ(DominantColor(image, rowRect(fresh)), QColor(QStringLiteral("#FFFFFF")));
    // The download button without the service is faded: its blue is mixed with the white row.
    QPushButton* button = Button(fresh);
    // A small patch near the button's left edge and just above its middle, so that the fill is
    // sampled and not the rounded corners or the text.
    const QRect b(button->mapTo(&Panel, QPoint(4, button->height() / 2 - 2)), QSize(6, 4));
    const QColor faded = DominantColor(image, b);
    // White has a red part of 255 and blue a low one, so mixing raises it. Red must lie above 110
    // (0x46 is 70, plus 40) and below 255: neither the full blue nor the bare row.
    EXPECT_GT(faded.red(), 0x46 + 40);
    EXPECT_LT(faded.red(), 0xFF);
}

} // namespace

namespace {

// The order matters: the old panel connects first, the new one takes over, and only then is the
// old one destroyed. If its destructor cleared the catalogue's handler without checking whose it
// was, the new panel would miss the replacement below and keep its old root.
TEST_F(AreaManagerTest, APanelThatGoesLateLeavesItsSuccessorsReplaceHandler) {
    AddArea(Country, 1, true);
    auto old = std::make_unique<TFrameAreaManager>();
    old->SetMapSettings(MapSettings.get());
    Show(); // the page's new panel takes the catalogue
    old.reset();
    OpenCountry();
    ASSERT_EQ(Panel.lbLocalCatalog->count(), 1);
    TLocalAreaCatalog replacement(Dir.File(QStringLiteral("LocalAreaCatalog.area")));
    replacement.AddCountry(QStringLiteral("belgium"));
    Catalog()->Assign(&replacement);
    EXPECT_EQ(Panel.CurrRoot(), nullptr);
    EXPECT_EQ(TAreaItemRow::ButtonArea(Panel.RowOf(Panel.lbLocalCatalog->item(0))->ButtonByName("button")),
              nullptr);
}

} // namespace

namespace {

// A level shown while the service is slow: the rows are there at once and the list can be used,
// the download buttons wait, off, for the answer and then show it.
TEST_F(AreaManagerTest, WhileTheServiceIsSlowTheListStaysLiveAndItsDownloadsWait) {
    TSilentServiceHost silent("127.65.40.1");
    REQUIRE_SILENT_HOST(silent);
    auto* fresh = AddArea(Country, 1, false);
    auto* local = AddArea(Country, 2, true);
    UseServiceHost("127.65.40.1");
    // Counts timer events, which arrive only while the event loop runs. A panel that blocked on
    // the question would hold the count still.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);
    // Show and OpenCountry are avoided here, as both wait for the answer and this part looks at
    // the time before it.
    Panel.SetMapSettings(MapSettings.get());
    Panel.Display();
    Panel.lbLocalCatalogItemClick(Panel.ItemByArea(Country));
    ASSERT_EQ(Panel.lbLocalCatalog->count(), 2);
    EXPECT_TRUE(Panel.AskingService());
    EXPECT_FALSE(Button(fresh)->isEnabled()); // not yet
    EXPECT_DOUBLE_EQ(TAreaItemRow::ButtonOpacity(Button(fresh)), 0.4);
    EXPECT_TRUE(Button(local)->isEnabled()); // deleting needs no server
    // Back to the countries and in again while the question is out.
    Panel.btnBackClick();
    EXPECT_EQ(Panel.lblRootTitle->text(), QStringLiteral("Beschikbare gebieden"));
    Panel.lbLocalCatalogItemClick(Panel.ItemByArea(Country));
    ASSERT_EQ(Panel.lbLocalCatalog->count(), 2);
    const int ticksBefore = ticks;
    WaitForAnswers();
    // Ten ticks of 50 ms mean that events were handled for about half a second while the answer
    // was awaited.
    EXPECT_GE(ticks - ticksBefore, 10) << "the event loop ran on through the probe's time-out";
    EXPECT_FALSE(Panel.DownloadAreaServiceAvailable());
    EXPECT_FALSE(Button(fresh)->isEnabled());
    EXPECT_TRUE(Button(local)->isEnabled());

    Checker.SetSkipTest(true); // the next level's answer: yes
    // Entering a level asks again, so the earlier no must not stick: the same area's button comes
    // on with the new yes.
    Panel.btnBackClick();
    OpenCountry();
    EXPECT_TRUE(Panel.DownloadAreaServiceAvailable());
    EXPECT_TRUE(Button(fresh)->isEnabled());
    EXPECT_DOUBLE_EQ(TAreaItemRow::ButtonOpacity(Button(fresh)), 1.0);
}

// A download click asks the service itself: its button is off until the answer, a second click
// meanwhile does nothing, a yes starts the one download and a no marks the area unavailable.
TEST_F(AreaManagerTest, ADownloadClickWaitsForItsAnswerAndStartsOnce) {
    TSilentServiceHost silent("127.65.40.2");
    REQUIRE_SILENT_HOST(silent);
    const QString source = Dir.File(QStringLiteral("served.sqlite"));
    ASSERT_TRUE(MakeAreaDatabase(source, 200, 1, 1));
    const QByteArray body = ReadFile(source);
    THttpTestServer server;
    server.Get("/area.*", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body.toStdString(), "application/octet-stream");
    });
    server.Start();
    // Counts only GET requests for the exact path, so a request with another method would not be
    // taken for a second download.
    auto downloads = [&](const std::string& aPath) {
        const auto requests = server.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](const auto& aRequest) {
            return aRequest.Method == "GET" && aRequest.Path == aPath;
        });
    };
    int id = 0;
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "the service answers" : "the service is silent");
        // A new area and path for each pass keeps the counts apart: the silent pass must find 0
        // requests for its own path although the first pass has made one.
        ++id;
        const QString path = QStringLiteral("/area%1.sqlite").arg(id);
        auto* area = AddArea(Country, id, false, server.Url(path));
        // The page is first opened with a yes so that the button is enabled. Only then does the
        // silent pass switch hosts, which leaves the click's own question as the one that fails.
        SetServiceAvailable(true);
        Show();
        OpenCountry();
        if (!available)
            UseServiceHost("127.65.40.2");
        QPushButton* button = Button(area);
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_FALSE(button->isEnabled());
        // click() would be ignored by the disabled button, so the method is called directly to
        // show that it too turns away a second request for the same area.
        Panel.DoDownload(button); // clicked again while the question is out
        EXPECT_TRUE(Panel.AskingService());
        WaitForAnswers();
        if (available) {
            EXPECT_EQ(Row(area)->StyleLookup(), QStringLiteral("pro_areaitem_downloading"));
            ASSERT_TRUE(
                WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(30)));
            EXPECT_EQ(downloads(path.toStdString()), 1);
            EXPECT_TRUE(area->IsLocalAvailable());
        } else {
            EXPECT_FALSE(TAreaDownloadManager::IsDownloading());
            EXPECT_EQ(downloads(path.toStdString()), 0);
            EXPECT_FALSE(Panel.DownloadAreaServiceAvailable());
            EXPECT_EQ(Row(area)->StyleLookup(), QStringLiteral("pro_areaitem_notlocalavailable"));
            EXPECT_FALSE(Button(area)->isEnabled());
        }
    }
}

// The catalogue button likewise: off while its question is out, one request with a yes, the
// "no internet" notice with a no.
TEST_F(AreaManagerTest, TheCatalogueButtonWaitsForItsAnswerAndAsksOnce) {
    TSilentServiceHost silent("127.65.40.3");
    REQUIRE_SILENT_HOST(silent);
    Catalog()->Clear();
    for (const bool available : {true, false}) {
        SCOPED_TRACE(available ? "the service answers" : "the service is silent");
        SetServiceAvailable(true);
        int requests = 0;
        // Replaced in each pass because it refers to that pass's counter.
        Panel.OnRequestCatalogDownload = [&](TObject*) { ++requests; };
        Show();
        ASSERT_TRUE(Panel.btnGetCatalog->isEnabled());
        if (!available)
            UseServiceHost("127.65.40.3");
        Panel.btnGetCatalog->click();
        EXPECT_FALSE(Panel.btnGetCatalog->isEnabled());
        // While the question is out the button is off but the notice stays hidden; it appears only
        // once the answer is no.
        EXPECT_TRUE(Panel.lblUpdate->isHidden());
        Panel.btnGetCatalogClick(); // clicked again while the question is out
        WaitForAnswers();
        EXPECT_EQ(requests, available ? 1 : 0);
        EXPECT_EQ(Panel.btnGetCatalog->isEnabled(), available);
        EXPECT_EQ(Panel.lblUpdate->isHidden(), available);
    }
}

// A panel closed while its questions are out goes at once; the answers find nothing of it.
TEST_F(AreaManagerTest, APanelClosedWhileItsQuestionsAreOutGoesAtOnce) {
    TSilentServiceHost silent("127.65.40.4");
    REQUIRE_SILENT_HOST(silent);
    auto* area = AddArea(Country, 1, false);
    // A panel of its own, since the fixture's member cannot be destroyed in the middle of a test.
    // Its questions are waited for here on the panel itself.
    auto panel = std::make_unique<TFrameAreaManager>();
    panel->SetMapSettings(MapSettings.get());
    panel->Display();
    ASSERT_TRUE(WaitFor([&] { return !panel->AskingService(); }));
    panel->lbLocalCatalogItemClick(panel->ItemByArea(Country));
    ASSERT_TRUE(WaitFor([&] { return !panel->AskingService(); }));
    UseServiceHost("127.65.40.4");
    // Two questions are now out, one from the download click and one from the level that going
    // back displays.
    panel->RowByArea(area)->ButtonByName(QStringLiteral("button"))->click();
    panel->btnBackClick(); // and the level's own question
    ASSERT_TRUE(panel->AskingService());
    QElapsedTimer clock;
    clock.start();
    panel.reset();
    // Well below the time the silent host takes to count as a no, so the destructor cannot have
    // waited for the answers.
    EXPECT_LT(clock.elapsed(), 1000);
    // Answers come in order: once a later question's is in, the panel's have come and gone.
    QObject later;
    bool answered = false;
    Checker.RequestServiceAvailableAsync(TInternetService::isZevroDownloadAreaService, &later,
                                         [&](const QString&, std::uint16_t, bool) { answered = true; });
    ASSERT_TRUE(WaitFor([&] { return answered; }, std::chrono::seconds(20)));
    // The click's question was never answered to a living panel, so it must not have started a
    // download or left the area marked as downloading.
    EXPECT_FALSE(area->IsDownloading());
    EXPECT_FALSE(TAreaDownloadManager::IsDownloading());
}

} // namespace

// An area's description longer than its row, in the panel's width: the row shows as much as
// fits and ends it in "…" (never a word cut off without a mark), the whole text in its hint,
// and the row stays as wide as the list.
TEST_F(AreaManagerTest, ALongDescriptionEndsInAnEllipsisWithTheWholeTextInItsHint) {
    // This test stands outside the unnamed namespace but can still use the fixture, whose name is
    // visible in the rest of the file.
    auto* area = AddArea(Country, 1, false);
    const QString description =
        QStringLiteral("Demokaart: land en water uit de GSHHG-kustlijnen, zoom 6 tot 14");
    area->SetDescription(description);
    // Shown before the rows are made, so that the text is shortened to the width the row really
    // has on screen.
    Panel.show();
    Show();
    OpenCountry();
    TAreaItemRow* row = Row(area);
    ASSERT_NE(row, nullptr);
    QApplication::processEvents();
    // Detail keeps the full description; only the label's text is shortened.
    EXPECT_EQ(row->Detail(), description);
    const QList<QLabel*> shown = row->findChildren<QLabel*>();
    // The label is found by its hint, because its own text is no longer the description.
    const auto label = std::find_if(shown.begin(), shown.end(),
                                    [&](QLabel* aLabel) { return aLabel->toolTip() == description; });
    ASSERT_NE(label, shown.end()) << "the whole description is the hint of the shortened one";
    const QString text = (*label)->text();
    EXPECT_TRUE(text.endsWith(QChar(0x2026))) << text.toStdString();
    // Without its last character, the ellipsis, the text must be an unchanged beginning of the
    // description. The width check that follows makes sure the ellipsis itself fits too.
    EXPECT_TRUE(description.startsWith(text.chopped(1))) << text.toStdString();
    EXPECT_LE((*label)->fontMetrics().horizontalAdvance(text), (*label)->contentsRect().width());
    EXPECT_LE(row->width(), Panel.width());
}
