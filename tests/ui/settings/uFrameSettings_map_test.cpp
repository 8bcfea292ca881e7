/*
 * Drives the map settings page through its public widgets and checks what the user sees as well as
 * what reaches the disk and the settings object. The fixture builds a page on temporary library
 * and cache folders; a test first prepares files, settings or catalogue areas, then calls Show(),
 * which reloads the library, hands over the settings and waits for the cache measurement. Clearing
 * and the catalogue request run on after the click returns, so those tests wait with WaitFor or
 * drain the thread pool before judging the result. Some tests destroy the page while such work is
 * under way, to prove that its end does not need the page.
 */
#include "AccountTestServer.h"
#include "AreaPageTestSupport.h"
#include "SettingsTestSupport.h"
#include "SlowHttpsServer.h"
#include "uAreaItemRow.h"
#include "uAreaManager.h"
#include "uCachePie.h"
#include "uDM_Language.h"
#include "uDM_UpdateService.h"
#include "uFileUtils.h"
#include "uFrameSettings_map.h"
#include "uLocalLibrary.h"
#include "uTileCacheCleaner.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// MB is 64-bit, so the products built on it are too: 10 * GB is 10737418240, more than 32 bits
// hold.
constexpr std::int64_t MB = 1024 * 1024;
constexpr std::int64_t GB = 1024 * MB;

// Page is the last member and is destroyed first, while the library it points to and both
// temporary folders still exist. Keep that order when adding members.
class MapPageTest : public ::testing::Test, public TAreaPageFixture {
protected:
    // Settings are not handed over here but in Show(), so that a test can still change them, or
    // fill the folders, before the page reads them.
    void SetUp() override {
        Library.SetRootDir(LibraryDir.Path());
        Page = std::make_unique<TFrameSettings_Map>();
        Page->SetLibrary(&Library);
        Page->SetTileCacheDir(CacheDir.Path());
        Page->resize(480, 900);
    }
    // May be called again within a test to make the page pick up new library files. The ASSERT
    // ends only this method when the wait fails; the calling test goes on.
    void Show() {
        Library.RefreshLibrary();
        Page->SetMapSettings(MapSettings.get());
        ASSERT_TRUE(WaitFor([&] { return !Page->CacheMetricsPending(); }));
    }
    // The pie's colour at aDegrees clockwise from the top, 80 % out from the centre.
    QColor PieAt(double aDegrees) {
        const QImage image = Page->pieCacheSize->grab().toImage();
        // The shorter side sets the radius, so the point stays on the pie in a widget that is not
        // square. In a 100 x 100 image r is 40.
        const double r = std::min(image.width(), image.height()) / 2.0 * 0.8;
        const double a = aDegrees * M_PI / 180.0;
        // Sine goes to x and cosine is subtracted from y, because 0 degrees is at the top and y
        // grows downwards. With r = 40 in 100 x 100, 10 degrees gives (56, 10) and 180 degrees
        // gives (50, 90).
        const QPoint p(int(image.width() / 2.0 + r * std::sin(a)),
                       int(image.height() / 2.0 - r * std::cos(a)));
        return DominantColor(image, QRect(p - QPoint(1, 1), QSize(3, 3)));
    }

    TTempDir LibraryDir;
    TTempDir CacheDir;
    TLocalLibrary Library;
    std::unique_ptr<TFrameSettings_Map> Page;
};

TEST_F(MapPageTest, ThePieShowsTheBufferAgainstTheFreeSpace) {
    Show();
    struct TCase {
        std::int64_t Used, Free;
        const char* Label;
        QColor Slice; // at 10 degrees
        QColor Bottom;
    };
    const QColor circle = TCachePie::cCircleColor;
    // The percentage is used space over free space, not over their sum: 2 GB against 10 GB is 20
    // %, a slice of 72 degrees that covers the sample at 10 degrees but not the one at 180. 50 MB
    // is about 0.5 %, under 2 degrees, so both samples keep the circle's colour. Above 100 % the
    // pie is simply full, and with no free space there is no ratio, hence the dash.
    const std::vector<TCase> cases = {
        {50 * MB, 10 * GB, "< 1 %", circle, circle},
        {2 * GB, 10 * GB, "20 %", TFrameSettings_Map::cPieGreen, circle},
        {std::int64_t(8.5 * GB), 10 * GB, "85 %", TFrameSettings_Map::cPieOrange,
         TFrameSettings_Map::cPieOrange},
        {std::int64_t(9.5 * GB), 10 * GB, "95 %", TFrameSettings_Map::cPieRed, TFrameSettings_Map::cPieRed},
        {12 * GB, 10 * GB, "120 %", TFrameSettings_Map::cPieRed, TFrameSettings_Map::cPieRed},
        {3 * GB, 0, "-", circle, circle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        Page->ShowCacheMetrics(c.Used, c.Free);
        EXPECT_EQ(Page->lblCachePercentage->text(), QLatin1String(c.Label));
        EXPECT_EQ(PieAt(10), c.Slice);
        EXPECT_EQ(PieAt(180), c.Bottom);
    }
    // Whole sizes carry no decimals: "2 GB", not "2,0 GB".
    Page->ShowCacheMetrics(2 * GB, 10 * GB);
    EXPECT_EQ(Page->lblCacheSize->text(), QStringLiteral("Gebruikte ruimte: 2 GB"));
    EXPECT_EQ(Page->lblFreeSize->text(), QStringLiteral("Beschikbare ruimte: 10 GB"));
    // The sizes are written in the program's language (Dutch here), whatever the system's
    // locale: a decimal comma.
    Page->ShowCacheMetrics(GB + GB / 2, 52 * GB + GB / 2);
    EXPECT_EQ(Page->lblCacheSize->text(), QStringLiteral("Gebruikte ruimte: 1,5 GB"));
    EXPECT_EQ(Page->lblFreeSize->text(), QStringLiteral("Beschikbare ruimte: 52,5 GB"));
}

TEST_F(MapPageTest, TheBufferIsMeasuredFromItsFolder) {
    // The tile lies three folders deep, so the size is right only if the measurement goes down
    // into subfolders.
    QDir().mkpath(CacheDir.File(QStringLiteral("osm/3/2")));
    QFile tile(CacheDir.File(QStringLiteral("osm/3/2/1.png")));
    ASSERT_TRUE(tile.open(QIODevice::WriteOnly));
    tile.write(QByteArray(3000, 'x'));
    // Closing flushes the 3000 bytes to disk; measured earlier, the file could still look smaller.
    tile.close();
    Show();
    EXPECT_EQ(Page->lblCacheSize->text(),
              QStringLiteral("Gebruikte ruimte: ") + ConvertBytes(3000, ProgramFormatSettings()));
    // The free space depends on the machine running the test, so no value can be expected.
    EXPECT_FALSE(Page->lblFreeSize->text().isEmpty());
}

TEST_F(MapPageTest, ClearingRemovesOnlyTheTilesAndFollowsNoLink) {
    TTempDir outside;
    // Opening a file for writing does not create its folders, so they are made first.
    auto write = [](const QString& aFile) {
        QDir().mkpath(QFileInfo(aFile).absolutePath());
        QFile file(aFile);
        file.open(QIODevice::WriteOnly);
        file.write("tile");
    };
    write(CacheDir.File(QStringLiteral("osm/5/3/7.png")));
    write(CacheDir.File(QStringLiteral("osm/5/4/1")));
    write(CacheDir.File(QStringLiteral("notes.txt")));
    write(outside.File(QStringLiteral("5/3/7.png")));
    // Seen through either link, the outside folder has the same number/number/file layout as a
    // real tile folder. A cleaner that followed links would therefore delete the files there.
    ASSERT_TRUE(QFile::link(outside.Path(), CacheDir.File(QStringLiteral("linked"))));
    write(outside.File(QStringLiteral("x/5/3/8.png")));
    ASSERT_TRUE(QFile::link(outside.File(QStringLiteral("x")), CacheDir.File(QStringLiteral("srv"))));
    Show();
    bool clearedOnMainThread = false;
    // The handler has to be set for anything to be cleared at all; here it also records the thread
    // it is called on.
    Page->OnClearCache = [&](TObject*) { clearedOnMainThread = QThread::currentThread() == qApp->thread(); };
    bool done = false;
    Page->OnCacheCleared = [&](TObject*) { done = true; };
    Page->btnClearCache->click();
    // No events have been processed since the click, so the click itself must switch the button
    // off and show the indicator. isHidden() is used because the page is never shown on screen
    // here, which makes isVisible() false for its children in any case.
    EXPECT_FALSE(Page->btnClearCache->isEnabled());
    EXPECT_FALSE(Page->AniIndicator->isHidden());
    ASSERT_TRUE(WaitFor([&] { return done && !Page->CacheMetricsPending(); }));
    EXPECT_TRUE(clearedOnMainThread);
    EXPECT_TRUE(Page->btnClearCache->isEnabled());
    EXPECT_TRUE(Page->AniIndicator->isHidden());
    EXPECT_FALSE(QFile::exists(CacheDir.File(QStringLiteral("osm/5/3/7.png"))));
    // The emptied folders go along with their tiles, but the cache folder itself has to stay.
    EXPECT_FALSE(QFile::exists(CacheDir.File(QStringLiteral("osm"))));
    EXPECT_TRUE(QDir(CacheDir.Path()).exists());
    EXPECT_TRUE(QFile::exists(CacheDir.File(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(QFile::exists(outside.File(QStringLiteral("5/3/7.png"))));
    EXPECT_TRUE(QFile::exists(outside.File(QStringLiteral("x/5/3/8.png"))));
    // exists() would look at the link's target; isSymLink() proves that the link itself was left
    // in place.
    EXPECT_TRUE(QFileInfo(CacheDir.File(QStringLiteral("srv"))).isSymLink());
}

TEST_F(MapPageTest, APageClosedWhileClearingIsLeftAlone) {
    QDir().mkpath(CacheDir.File(QStringLiteral("osm/1/1")));
    Show();
    // An empty handler is enough to let the clearing start.
    Page->OnClearCache = [](TObject*) {};
    Page->btnClearCache->click();
    // The page goes first, then the pool finishes the clearing, and processEvents() delivers
    // whatever was queued for the main thread. A late call into the destroyed page would surface
    // there.
    Page.reset();
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_FALSE(QFile::exists(CacheDir.File(QStringLiteral("osm"))));
}

TEST_F(MapPageTest, WithoutAHandlerClearingDoesNothing) {
    QDir().mkpath(CacheDir.File(QStringLiteral("osm/1/1")));
    Show();
    Page->btnClearCache->click();
    EXPECT_TRUE(Page->btnClearCache->isEnabled());
    // Draining the pool gives a wrongly started clearing the time to do its damage before the
    // folder is checked.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(QFile::exists(CacheDir.File(QStringLiteral("osm/1/1"))));
}

TEST_F(MapPageTest, TheTipsButtonNeedsItsDocument) {
    Show();
    EXPECT_TRUE(Page->btnWorkingOffLine_Tips->isHidden());
    QFile doc(LibraryDir.File(QStringLiteral("HT20260302-Offline varen.pdf")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.write("%PDF-1.4");
    doc.close();
    // The second Show() refreshes the library, which is how the page learns of the new document.
    Show();
    EXPECT_FALSE(Page->btnWorkingOffLine_Tips->isHidden());
}

TEST_F(MapPageTest, TheMarkerSizeSliderAndTheSettings) {
    MapSettings->SetUseMouseWheelZoom(false);
    MapSettings->SetScaleFactor(1.2f);
    std::vector<float> scales;
    Page->OnScaleChange = [&](TObject*, float aValue) { scales.push_back(aValue); };
    Show();
    EXPECT_TRUE(scales.empty()); // showing the settings writes nothing back
    // The slider counts in hundredths of the scale factor: 1.2 is shown as 120, and its ends 50
    // and 150 stand for 0.5 and 1.5.
    EXPECT_EQ(Page->tbScaling->value(), 120);
    EXPECT_FALSE(Page->cbUseMouseWheelZoom->isChecked());
    EXPECT_FALSE(MapSettings->UseMouseWheelZoom());

    Page->lblScaleSmaller->click();
    EXPECT_EQ(Page->tbScaling->value(), 50);
    Page->lblScaleLarger->click();
    EXPECT_EQ(Page->tbScaling->value(), 150);
    // Comparing the whole list also proves that each click reported exactly one value. Exact
    // comparison works because 0.5 and 1.5 have exact float forms.
    EXPECT_EQ(scales, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_FLOAT_EQ(MapSettings->ScaleFactor(), 1.5f);
    Page->cbUseMouseWheelZoom->setChecked(true);
    EXPECT_TRUE(MapSettings->UseMouseWheelZoom());

    Page->OnScaleChange = nullptr; // nobody listens: the setting stays too
    Page->lblScaleSmaller->click();
    EXPECT_FLOAT_EQ(MapSettings->ScaleFactor(), 1.5f);
}

// In the side panel of a window at its smallest size, in the program's own font: "Kleiner" and
// "Groter" show whole beside the slider, off the panel's edges where its border would cut them.
TEST_F(MapPageTest, TheSliderTextsShowWholeInTheSidePanel) {
    const QFont saved = QApplication::font();
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The application font is shared by all tests in the process, so a destructor puts it back,
    // also when an ASSERT leaves the test early.
    struct TRestore {
        QFont Font;
        ~TRestore() { QApplication::setFont(Font); }
    } restore{saved};
    Page->resize(400, 768);
    Show();
    // The page must really be shown: otherwise the scroll bar check at the end would pass whatever
    // the layout, as a child of a hidden page is never visible.
    Page->show();
    QApplication::processEvents();
    QWidget* viewport = Page->ScrollBox->viewport();
    for (QPushButton* button : {Page->lblScaleSmaller, Page->lblScaleLarger}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->contentsRect().width(), button->fontMetrics().horizontalAdvance(button->text()));
        const QRect inView = button->rect().translated(button->mapTo(viewport, QPoint(0, 0)));
        EXPECT_GE(inView.left(), 8) << "off the panel's edge";
        // QRect::right() is the last column inside the rectangle. In a viewport 400 wide the limit
        // is 391, which leaves columns 392 to 399 free, the same eight pixels as on the left.
        EXPECT_LE(inView.right(), viewport->width() - 9) << "off the panel's edge";
    }
    EXPECT_FALSE(Page->ScrollBox->horizontalScrollBar()->isVisible());
}

TEST_F(MapPageTest, ThePageHoldsTheAreaPanel) {
    auto* country = Catalog()->AddCountry(QStringLiteral("belgium"));
    AddArea(country, 1, true);
    Show();
    ASSERT_EQ(Page->AreaManager()->lbLocalCatalog->count(), 1);
    EXPECT_EQ(Page->AreaManager()->RowOf(Page->AreaManager()->lbLocalCatalog->item(0))->Text(),
              QStringLiteral("Belgie"));
    EXPECT_TRUE(Page->AreaManager()->lblRootTitle->toolTip().isEmpty());
    // The title's tooltip belongs to expert mode, so it is empty before this call and filled after
    // it.
    Page->SetExpertModus(true);
    EXPECT_FALSE(Page->AreaManager()->lblRootTitle->toolTip().isEmpty());
    EXPECT_GE(Page->layoutAreaManager->height(), TFrameAreaManager::cItemHeight);
}

// The area manager's catalogue button asks the update service whether its server answers
// without holding the page: the click returns before a slow server has answered, the page's
// timers go on, and the catalogue run starts with the answer, also when the page has closed
// meanwhile (the download was asked for; nothing of the page is touched).
TEST_F(MapPageTest, TheCatalogueRequestLeavesThePageLiveWhileTheServerIsSlow) {
    ASSERT_TRUE(AccountPki().Ok) << "openssl could not make the test certificates";
    for (const bool closeMeanwhile : {false, true}) {
        SCOPED_TRACE(closeMeanwhile);
        TSlowHttpsServer server(AccountPki(), 200, 2000);
        TSettingsFixture settings;
        Settings = settings.Root.get(); // a run starts only with the program's settings
        // Declared after the settings and before the service, so on leaving the pass the service
        // goes first, then the global pointer is cleared, and only then are the settings
        // destroyed.
        const auto noSettings = qScopeGuard([] { Settings = nullptr; });
        TDM_UpdateService service;
        service.SetCheckInternet(&Checker);
        service.SetRequestTimeoutMs(10000); // well beyond the server's delay
        service.SetMasterURL(server.Url(QStringLiteral("/u")));
        service.SetMasterControlfile(QStringLiteral("updates.json"));
        if (!Page)
            Page = std::make_unique<TFrameSettings_Map>();
        Page->SetUpdateService(&service);
        Show();
        QPushButton* button = Page->AreaManager()->btnGetCatalog;
        ASSERT_TRUE(button->isEnabled());
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        button->click();
        EXPECT_EQ(server.Answered(), 0);
        if (closeMeanwhile) {
            // Waiting for the request to arrive makes sure that the page closes with the question
            // truly under way; the unanswered count after the reset shows that closing did not
            // wait for the server.
            ASSERT_TRUE(WaitFor([&] { return server.Requests() == 1; }));
            Page.reset();
            EXPECT_EQ(server.Answered(), 0);
        }
        // The second request is the run's master control file.
        ASSERT_TRUE(WaitFor([&] { return server.Requests() >= 2; }, std::chrono::seconds(15)));
        // Ten ticks of 50 ms mean that the event loop kept running for at least about half a
        // second.
        EXPECT_GE(ticks, 10);
        EXPECT_TRUE(WaitFor([&] { return !service.IsUpdating(); }, std::chrono::seconds(15)));
        // The service is local to this pass while the page lives on in the fixture, so the page
        // has to let go of it first.
        if (Page)
            Page->SetUpdateService(nullptr);
    }
}

} // namespace
