/*
 * Runs the chart frame against real settings and loopback tile servers, then tests the tile error
 * guard and the view arithmetic on a bare map. The fixture writes overlay files and an ini file,
 * MakeFrame loads them into the global Settings and builds the frame, and the tests drive it
 * through methods, widgets and synthetic Qt events. Chart sources paint known colours, so the
 * centre pixel of a settled map tells which source and opacity were used. Overlay files must be
 * written before the first MakeFrame, and pixels read after Settle. Globals such as Settings,
 * gTileCacheDir, gMapOnlyLocal and paramMap outlive a test and have to be put back.
 */
#include "MapTestSupport.h"
#include "SeaChartFixture.h"
#include "uDirectories.h"
#include "uECHostGate.h"
#include "uFrameMap.h"
#include "uGlobalParams.h"
#include "uMainThread.h"
#include "uMapSettings.h"
#include "uMapViewMath.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QDial>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>

#include <cmath>
#include <thread>

namespace {

// The three colours differ enough to survive a blend: under the half-opaque blue overlay the
// second base becomes (100, 20, 148) and the area colour (20, 100, 148).
const QRgb cSecondBase = qRgb(200, 40, 40);
const QRgb cOverlayColour = qRgb(0, 0, 255);
const QRgb cAreaColour = qRgb(40, 200, 40);

// Expected colour of a layer painted over a base: each channel is mixed linearly and rounded, so
// 40 under 255 at 0.5 is 147.5 and gives 148. The alpha of both inputs is ignored and the result
// is opaque.
QRgb Blend(QRgb aBase, QRgb aTop, double aOpacity) {
    auto mix = [aOpacity](int a, int b) {
        return static_cast<int>(std::lround(a * (1 - aOpacity) + b * aOpacity));
    };
    return qRgb(mix(qRed(aBase), qRed(aTop)), mix(qGreen(aBase), qGreen(aTop)),
                mix(qBlue(aBase), qBlue(aTop)));
}

// Serves the tiles of the demo-like downloaded area: one colour, so a pixel tells where a
// tile came from. Runs on the tile threads.
class TAreaTiles : public TCustomTileCache {
public:
    using TCustomTileCache::TCustomTileCache;
    // Answers any tile request with the same picture, whatever the server or coordinates. Setting
    // aHandled marks the tile as served, so the base chart needs no network request. It keeps no
    // state of its own, so calls from several threads share nothing here.
    void doLoadLocalStream(const TNativeMapServer*, int, int, int, QByteArray& aStream,
                           bool& aHandled) override {
        aStream = SolidTilePng(cAreaColour);
        aHandled = true;
    }
};

// Values for one overlay file. The tests fill it by position in braces, so the order of the fields
// is part of its use: a new field belongs at the end, with a default, or the existing lists shift.
struct TOverlayFile {
    QString Name;
    // URL with three %d places, which line up with the three number groups in the server routes.
    QString Mask;
    TOverlayType Type;
    bool Visible = false;
    double Opacity = 1;
    // Marks the base chart a new frame opens with; in the standard set that is Base1.
    bool Default = false;
    // Decides whether the downloaded areas are consulted for this chart, and which text the
    // chooser shows when its host does not answer.
    bool Offline = false;
    QString Copyright;
    // Last, so that most lists can leave it out; one test passes an unknown kind here.
    QString Kind = QStringLiteral("tsOwnerDraw");
};

// A frame on real settings: an ini file whose overlay folder holds the chart sources, served
// by loopback tile servers.
class FrameMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The picture is encoded once and copied into the handler, which keeps running after SetUp
        // has returned. The route needs a number right after the first slash, so it does not take
        // the /ov/ requests of the overlay.
        fSecond.Get(R"(/(\d+)/(\d+)/(\d+)\.png)", [png = SolidTilePng(cSecondBase).toStdString()](
                                                      const httplib::Request&, httplib::Response& aRes) {
            aRes.set_content(png, "image/png");
        });
        fSecond.Get(R"(/ov/(\d+)/(\d+)/(\d+)\.png)", [png = SolidTilePng(cOverlayColour).toStdString()](
                                                         const httplib::Request&, httplib::Response& aRes) {
            aRes.set_content(png, "image/png");
        });
        // Started before the masks below are built, because they contain its base URL.
        fSecond.Start();
        // Base2 and Area share one mask, so over the network both give the second base colour;
        // only tiles from the area cache make Area look different. Seamarks is the one source
        // visible as an overlay, at half opacity.
        Write({{"Base1", fBase.Server().BaseUrl() + "/tiles/%d/%d/%d.png", TOverlayType::otMap, false, 1,
                true, false, "(c) Base1"},
               {"Base2", fSecond.BaseUrl() + "/%d/%d/%d.png", TOverlayType::otMap, false, 1, false, false,
                "(c) Base2"},
               {"Area", fSecond.BaseUrl() + "/%d/%d/%d.png", TOverlayType::otMap, false, 1, false, true,
                "(c) Area"},
               {"Seamarks", fSecond.BaseUrl() + "/ov/%d/%d/%d.png", TOverlayType::otOverlay, true, 0.5, false,
                false, "(c) Seamarks"}});
    }

    // Saves one text file per entry and points main.ini at the folder. It adds to what is there:
    // files of an earlier call stay, so a test that wants a smaller set removes the others itself.
    // Call it before the first MakeFrame, which reads the ini file when it creates Settings.
    void Write(const std::vector<TOverlayFile>& aFiles) {
        QDir().mkpath(fDir.File("overlays"));
        for (const TOverlayFile& file : aFiles) {
            TOverlay overlay;
            overlay.SetName(file.Name);
            overlay.SetDisplayName(file.Name);
            // Holds a text per language; the chooser test expects the Dutch part, such as \"Kaart
            // Base2\".
            overlay.SetDescription(QStringLiteral("NL=Kaart %1|EN=Chart %1").arg(file.Name));
            overlay.SetTileServerType(file.Kind);
            overlay.SetURLMask(file.Mask);
            overlay.SetOverlayType(file.Type);
            overlay.SetVisible(file.Visible);
            overlay.SetOpacity(file.Opacity);
            overlay.SetIsDefaultTileServer(file.Default);
            overlay.SetSupportsOfflineTiles(file.Offline);
            overlay.SetCopyright(file.Copyright);
            overlay.SetMinZoom(0);
            // The zoom button test relies on this upper limit of 18.
            overlay.SetMaxZoom(18);
            overlay.SaveToFile(fDir.File("overlays/" + file.Name + ".txt"));
        }
        fDir.Write("main.ini", ("[Overlays]\nRootDir=" + fDir.File("overlays") + "\n").toUtf8());
    }

    // The frame goes first because it listens to the settings tree. Settings must end as null,
    // since MakeFrame creates a new one only then, and the factory is static and would otherwise
    // carry over into the next test.
    void TearDown() override {
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
        TChartSources::AreaTileCacheFactory = nullptr;
    }

    // Creates Settings only if there are none, so a second call in the same test gives a new frame
    // on the same settings. The new frame is built before the assignment destroys the old one, and
    // references from an earlier call are invalid afterwards.
    TFrameMap& MakeFrame(QSize aSize = {640, 480}) {
        if (!Settings)
            Settings = new TSettings(fDir.File("main.ini"), nullptr);
        fFrame = MakeShownFrame(aSize, 20, 10, 3);
        return *fFrame;
    }

    // Waits up to 30 seconds for the tiles to finish. Callers assert on it, because a pixel read
    // from a half-loaded map says nothing about the chart source.
    bool Settle() {
        return WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30));
    }

    // The colour the user sees at the centre of the map.
    QRgb CentrePixel() {
        const QImage shot = fFrame->Map->ScreenShot();
        return shot.pixel(shot.width() / 2, shot.height() / 2);
    }

    // Expected colour of the first server's tile under the map centre. World coordinates run from
    // 0 to 1 and are scaled by the number of tiles per axis: at zoom 3 there are 8, so a world x
    // of 0.53 gives 4.24 and thus column 4.
    QRgb CentreTile() {
        const QPointF world = fFrame->Map->View().CenterWorld();
        const int z = fFrame->Map->Zoom();
        const int n = 1 << z;
        return TileColour(z, static_cast<int>(world.x() * n), static_cast<int>(world.y() * n));
    }

    // Members are destroyed in reverse order, so the servers and the folder outlive the frame that
    // uses them.
    TTempDir fDir;
    TTileTestServer fBase;
    THttpTestServer fSecond;
    std::unique_ptr<TFrameMap> fFrame;
};

TEST_F(FrameMapTest, NewFrameStaysOnTheNoMapPageUntilShown) {
    // Settings and frame are made by hand here, because MakeFrame returns a frame that is already
    // shown. The local frame is gone before TearDown deletes Settings.
    Settings = new TSettings(fDir.File("main.ini"), nullptr);
    TFrameMap frame;
    frame.Initialize();
    EXPECT_EQ(frame.tcMain->currentWidget(), frame.tiNoMap);
    EXPECT_FALSE(frame.Map->Active());
    EXPECT_EQ(gMap, frame.Map);
    frame.ShowMap(true); // the delayed show waits for its timer
    EXPECT_TRUE(frame.timerShowMap.isActive());
    EXPECT_EQ(frame.tcMain->currentWidget(), frame.tiNoMap);
    // Showing without delay also stops the timer started above, so no second show follows later.
    frame.ShowMap(false);
    EXPECT_FALSE(frame.timerShowMap.isActive());
    EXPECT_TRUE(frame.MapShown());
    frame.HideMap();
    EXPECT_FALSE(frame.MapShown());
}

TEST_F(FrameMapTest, ShowsTheDefaultBaseChartWithTheOverlayAtItsOpacity) {
    TFrameMap& frame = MakeFrame();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(frame.GetCurrentTileServerOverlay()->Name(), QStringLiteral("Base1"));
    // The overlay lies over a tile whose colour depends on its coordinates, so this checks the
    // tile position as well as the opacity.
    EXPECT_TRUE(SameColour(CentrePixel(), Blend(CentreTile(), cOverlayColour, 0.5), 3));
    // The overlay's copyright follows the base chart's.
    EXPECT_EQ(frame.lblCopyrightMap->text(), QStringLiteral("(c) Base1 | (c) Seamarks"));
    // An assertion that ends the test, since the next statement dereferences the layer.
    ASSERT_NE(frame.ChartSources().LayerOf(Settings->Overlays()->OverlayByName("Seamarks")), nullptr);
    // The layer's tile server carries the overlay's name as the value of its first header.
    EXPECT_EQ(frame.ChartSources()
                  .LayerOf(Settings->Overlays()->OverlayByName("Seamarks"))
                  ->TileServer()
                  .TileServerInfo.Headers.value(0)
                  .second,
              QByteArray("Seamarks"));
}

TEST_F(FrameMapTest, HidingTheOverlayShowsTheBareBaseChart) {
    TFrameMap& frame = MakeFrame();
    TOverlay* seamarks = Settings->Overlays()->OverlayByName("Seamarks");
    // ShowOverlay receives the overlay and no flag, so the new visibility has to be set on the
    // overlay before the call.
    seamarks->SetVisible(false);
    frame.ShowOverlay(seamarks);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(SameColour(CentrePixel(), CentreTile()));
    EXPECT_EQ(frame.lblCopyrightMap->text(), QStringLiteral("(c) Base1"));
}

TEST_F(FrameMapTest, ChooserSwitchesTheBaseChartAndRemembersIt) {
    TFrameMap& frame = MakeFrame();
    frame.CheckHostAsync = nullptr; // no availability probes in this test
    frame.imgMapTypesClick();
    ASSERT_TRUE(frame.popupMapTypes->isVisible());
    // "Type kaart" with three charts, "Details" with one overlay.
    ASSERT_EQ(frame.lbMapTypes->count(), 6);
    // Headings take rows too: row 0 is the chart heading, 1 to 3 are the charts, 4 is the overlay
    // heading and 5 the overlay. The row numbers below count on this.
    EXPECT_EQ(frame.lbMapTypes->item(0)->text(), QStringLiteral("Type kaart"));
    // The overlay files are read in name order: Area, Base1, Base2.
    EXPECT_EQ(frame.lbMapTypes->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(frame.lbMapTypes->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(frame.lbMapTypes->item(5)->checkState(), Qt::Checked); // the visible overlay
    EXPECT_EQ(frame.lbMapTypes->item(4)->text(), QStringLiteral("Details"));
    // Eight entries would still give a popup for six; here there are six.
    EXPECT_EQ(frame.popupMapTypes->height() > 6 * 50, true);
    frame.lbMapTypesItemClick(frame.lbMapTypes->item(3)); // Base2
    EXPECT_FALSE(frame.popupMapTypes->isVisible());
    EXPECT_EQ(frame.GetCurrentTileServerOverlay()->Name(), QStringLiteral("Base2"));
    // The choice is kept in the settings by name, apart from the frame's own current overlay
    // checked above.
    EXPECT_EQ(Settings->Overlays()->LastTileServerName(), QStringLiteral("Base2"));
    ASSERT_TRUE(Settle());
    // Half of (200, 40, 40) and half of pure blue is (100, 20, 148); Base1 tiles left on the
    // screen would fail here.
    EXPECT_TRUE(SameColour(CentrePixel(), Blend(cSecondBase, cOverlayColour, 0.5), 3));
    EXPECT_EQ(frame.lblCopyrightMap->text(), QStringLiteral("(c) Base2 | (c) Seamarks"));
}

TEST_F(FrameMapTest, ChooserShowsAvailabilityAndDropsAnswersOfAnEarlierOpening) {
    TFrameMap& frame = MakeFrame();
    // Keeps the callbacks instead of answering, so the test decides when and in which order the
    // answers arrive.
    std::vector<std::pair<QString, std::function<void(bool)>>> asked;
    frame.CheckHostAsync = [&](const QString& aHost, std::function<void(bool)> aDone) {
        asked.emplace_back(aHost, aDone);
    };
    frame.imgMapTypesClick();
    ASSERT_EQ(asked.size(), 4u); // one per chart source
    EXPECT_TRUE(frame.lbMapTypes->item(1)->text().endsWith(QStringLiteral("Controleren...")));
    // Copies the callbacks of the first opening before the list is cleared, so they can still be
    // called after the second opening.
    auto earlier = asked;
    frame.popupMapTypes->hide();
    asked.clear();
    frame.imgMapTypesClick();
    for (auto& [host, done] : earlier)
        done(false); // late answers of the first opening
    // Had the late answers counted, this row would have changed from its checking text, because
    // they all said unavailable.
    EXPECT_TRUE(frame.lbMapTypes->item(1)->text().endsWith(QStringLiteral("Controleren...")));
    // The questions come in row order without the headings, so index 0 to 2 are rows 1 to 3, and
    // index 3 is the overlay in row 5. The three answers cover the three outcomes: no host but
    // offline tiles, no host at all, and a host that responds.
    asked[0].second(false); // Area: offline-capable
    asked[1].second(false); // Base1
    asked[2].second(true);  // Base2
    EXPECT_TRUE(frame.lbMapTypes->item(1)->text().endsWith(
        QStringLiteral("Offline werken mogelijk, zie 'Kaart instellingen'")));
    EXPECT_TRUE(frame.lbMapTypes->item(2)->text().endsWith(QStringLiteral("Service niet beschikbaar")));
    EXPECT_TRUE(frame.lbMapTypes->item(3)->text().endsWith(QStringLiteral("Kaart Base2"))); // its description
    frame.popupMapTypes->hide();
    asked[3].second(true); // after closing: nothing changes, nothing breaks
    EXPECT_TRUE(frame.lbMapTypes->item(5)->text().endsWith(QStringLiteral("Controleren...")));
}

TEST_F(FrameMapTest, ChartSourceButtonShowsItsPictureAndItsOneChartInsideTheScreen) {
    // One chart without a thumbnail of its own, as the demo has, and no overlays.
    QDir(fDir.File("overlays")).removeRecursively();
    // The folder was removed because Write only adds files; Write creates it again, and Settings
    // has not been read yet at this point.
    Write({{"Solo", fBase.Server().BaseUrl() + "/tiles/%d/%d/%d.png", TOverlayType::otMap, false, 1, true,
            false, "(c) Solo"}});
    TFrameMap& frame = MakeFrame();
    frame.CheckHostAsync = nullptr;
    // At the work area's left edge, as a maximised main window is: the button is near it.
    const QRect work = frame.screen()->availableGeometry();
    frame.move(work.topLeft());
    // Lets the move take effect before the popup is placed relative to the button.
    QCoreApplication::processEvents();
    // The sea blue of the resources' chart picture, which the missing-picture cross lacks.
    const QRgb sea = qRgb(0xb5, 0xd0, 0xe8);
    // Counts the pixels close to the sea colour. The margin of 6 allows for small shifts when the
    // picture is scaled and drawn.
    const auto seaPixels = [sea](const QImage& aImage) {
        int n = 0;
        for (int y = 0; y < aImage.height(); ++y)
            for (int x = 0; x < aImage.width(); ++x)
                n += SameColour(aImage.pixel(x, y), sea, 6) ? 1 : 0;
        return n;
    };
    // Asks for a good number of matching pixels, so that a few chance hits at an edge do not pass
    // for the picture.
    EXPECT_GT(seaPixels(frame.imgMapTypes->grab().toImage()), 200);

    frame.imgMapTypesClick();
    ASSERT_TRUE(frame.popupMapTypes->isVisible());
    // Not an empty box: the one chart there is, chosen.
    ASSERT_EQ(frame.lbMapTypes->count(), 2);
    // One heading and one chart: without overlays there is no \"Details\" heading either.
    EXPECT_EQ(frame.lbMapTypes->item(0)->text(), QStringLiteral("Type kaart"));
    // The name is the first line of an entry; its status or description comes after the line
    // break, so only the start is compared.
    EXPECT_TRUE(frame.lbMapTypes->item(1)->text().startsWith(QStringLiteral("Solo\n")));
    EXPECT_EQ(frame.lbMapTypes->item(1)->checkState(), Qt::Checked);
    // Uses the frame geometry, so a window border must fit on the screen as well. On failure the
    // top left corner is printed.
    EXPECT_TRUE(work.contains(frame.popupMapTypes->frameGeometry()))
        << frame.popupMapTypes->frameGeometry().x() << "," << frame.popupMapTypes->frameGeometry().y();
    EXPECT_GT(seaPixels(frame.popupMapTypes->grab().toImage()), 200); // the entry's picture
    // Picking the chart that is shown changes nothing and closes the box.
    frame.lbMapTypesItemClick(frame.lbMapTypes->item(1));
    EXPECT_FALSE(frame.popupMapTypes->isVisible());
    EXPECT_EQ(frame.GetCurrentTileServerOverlay()->Name(), QStringLiteral("Solo"));
}

TEST_F(FrameMapTest, FileTileCacheFollowsTheSettingAndTheFolder) {
    TFrameMap& frame = MakeFrame();
    // The folder name is a global, put back at the end. The checks in between are all EXPECTs,
    // which carry on after a failure, so the restoring line is still reached.
    const QString saved = gTileCacheDir;
    gTileCacheDir = fDir.File("tilecache");
    frame.PrepareLocalCache();
    EXPECT_TRUE(frame.Map->LocalCache().isEmpty()); // the folder does not exist: no file cache, no error
    // Now the folder exists and the same call picks it up: the cache is used only if the folder is
    // there and the setting is on.
    QDir().mkpath(gTileCacheDir);
    fDir.Write("tilecache/old.png", "x");
    frame.PrepareLocalCache();
    EXPECT_EQ(frame.Map->LocalCache(), gTileCacheDir);
    Settings->MapSettings()->SetUseLocalCache(false);
    frame.PrepareLocalCache();
    EXPECT_TRUE(frame.Map->LocalCache().isEmpty());
    // The file cache is switched off at this point, yet its folder is still emptied. The folder
    // itself stays, since without it PrepareLocalCache would find nothing to use.
    frame.ClearCache();
    EXPECT_TRUE(QDir(gTileCacheDir).exists());
    EXPECT_FALSE(QFileInfo::exists(fDir.File("tilecache/old.png")));
    gTileCacheDir = saved;
}

TEST_F(FrameMapTest, RefreshAppliesTheOfflineSwitch) {
    TFrameMap& frame = MakeFrame();
    // The switch is a global that the map takes over on a refresh. The two actions each carry one
    // direction of the change, and the global ends as false for the tests that follow.
    gMapOnlyLocal = true;
    frame.actRefreshMap->trigger();
    EXPECT_TRUE(frame.Map->OnlyLocal());
    gMapOnlyLocal = false;
    frame.actRefreshMapForced->trigger();
    EXPECT_FALSE(frame.Map->OnlyLocal());
    EXPECT_EQ(frame.actRefreshMap->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(frame.actRefreshMap->text(), QStringLiteral("Ververs kaart"));
}

TEST_F(FrameMapTest, OfflineCapableChartIsServedFromTheDownloadedAreasFirst) {
    // Installed before the frame exists, so it is in place when a chart with offline tiles is
    // chosen.
    TChartSources::AreaTileCacheFactory = [](TECNativeMap* aMap) {
        return std::make_shared<TAreaTiles>(aMap);
    };
    TFrameMap& frame = MakeFrame();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(frame.Map->LocalTileCache(), nullptr); // Base1 has no offline tiles
    // Index of the first request made after this point; the loop at the end looks only at those.
    const int before = static_cast<int>(fSecond.Requests().size());
    ASSERT_TRUE(frame.SetTileServer(Settings->Overlays()->OverlayByName("Area")));
    ASSERT_NE(frame.Map->LocalTileCache(), nullptr);
    // Drops the tiles already held in memory and asks for them again, so what is on the screen was
    // loaded through the area cache.
    frame.Map->ClearCache();
    frame.Map->ReloadTiles();
    ASSERT_TRUE(Settle());
    // (40, 200, 40) under half-opaque blue gives (20, 100, 148). Had the network served the chart,
    // red would be 100 and green 20.
    EXPECT_TRUE(SameColour(CentrePixel(), Blend(cAreaColour, cOverlayColour, 0.5), 3));
    // Only overlay tiles went to the network; the base chart came from the area.
    for (std::size_t i = before; i < fSecond.Requests().size(); ++i)
        EXPECT_TRUE(QString::fromStdString(fSecond.Requests()[i].Path).startsWith("/ov/"));
}

TEST_F(FrameMapTest, UnknownTileServerKindKeepsThePreviousChart) {
    Write({{"Broken", fSecond.BaseUrl() + "/%d/%d/%d.png", TOverlayType::otMap, false, 1, false, false, "",
            QStringLiteral("tsNoSuchKind")}});
    TFrameMap& frame = MakeFrame();
    // A refusal is reported by the return value, and the chart chosen before stays current.
    EXPECT_FALSE(frame.SetTileServer(Settings->Overlays()->OverlayByName("Broken")));
    EXPECT_EQ(frame.GetCurrentTileServerOverlay()->Name(), QStringLiteral("Base1"));
}

TEST_F(FrameMapTest, ChartBoundsComeFromTheOverlayOrTheWorld) {
    TFrameMap& frame = MakeFrame();
    double n = 0, e = 0, s = 0, w = 0;
    frame.Map->BoundingBox(n, e, s, w);
    // With all four bounds of the overlay at zero, the limits of the world are used.
    EXPECT_NEAR(n, TChartSources::cWorldNorth, 1e-6);
    EXPECT_EQ(e, 180);
    TOverlay* base2 = Settings->Overlays()->OverlayByName("Base2");
    base2->SetBounds_NELat(54); // one non-zero bound is enough to use the overlay's bounds
    frame.SetTileServer(base2);
    frame.Map->BoundingBox(n, e, s, w);
    EXPECT_EQ(n, 54);
    // The overlay's bounds are taken as a set: the east bound was never filled in and so comes
    // through as 0, not as the world's 180.
    EXPECT_EQ(e, 0);
}

TEST_F(FrameMapTest, ViewRoundTripsThroughTheSettings) {
    TFrameMap& frame = MakeFrame();
    frame.Map->setCenter(52.5, 5.25);
    frame.Zoom(9);
    bool answer = false;
    int answers = 0;
    // With no warning to show, the answer arrives before the call returns, which is why the count
    // can be checked right after it. A yes also hides the map.
    frame.CloseQueryAsync([&](bool aResult) {
        answer = aResult;
        ++answers;
    });
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(answer);
    EXPECT_FALSE(frame.MapShown());
    // The view has to travel through the file: it is saved, then frame and settings are destroyed,
    // in that order, and the next MakeFrame reads the ini file afresh.
    Settings->SaveProperties();
    fFrame.reset();
    delete Settings;
    Settings = nullptr;

    TFrameMap& again = MakeFrame();
    // MakeFrame sets a view of its own, so the stored one is restored explicitly.
    again.RestoreView(Settings->MapSettings());
    EXPECT_NEAR(again.Map->Latitude(), 52.5, 1e-4);
    EXPECT_NEAR(again.Map->Longitude(), 5.25, 1e-4);
    EXPECT_EQ(again.Map->Zoom(), 9);
}

TEST_F(FrameMapTest, StoredViewOutOfRangeGivesTheDefaultView) {
    // Freshly made settings supply the expected values, so the test keeps up when the defaults
    // change.
    const TMapSettings defaults(nullptr);
    const struct {
        const char* Why;
        double Lat;
        int Zoom;
    } cases[] = {
        {"zoom beyond the chart", 52, 99},
        {"latitude beyond the pole", 95, 8},
        {"not a number", std::nan(""), 8},
    };
    TFrameMap& frame = MakeFrame();
    // One bad value rejects the whole stored view, including the valid longitude 5. The last case
    // needs care in any range check: NaN makes every ordered comparison false, so testing only for
    // \"too large\" or \"too small\" would let it through.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TMapSettings stored(nullptr);
        stored.SetCenterLat(c.Lat);
        stored.SetCenterLng(5);
        stored.SetZoomlevel(static_cast<std::uint8_t>(c.Zoom));
        // Moves the map well away first, so that arriving at the default centre is the work of
        // RestoreView.
        frame.Map->setCenter(-30, -30);
        frame.RestoreView(&stored);
        EXPECT_NEAR(frame.Map->Latitude(), defaults.CenterLat(), 1e-4);
        EXPECT_NEAR(frame.Map->Longitude(), defaults.CenterLng(), 1e-4);
        EXPECT_EQ(frame.Map->Zoom(), defaults.Zoomlevel());
    }
}

TEST_F(FrameMapTest, CloseWithAnchorWatchAsksAndNoKeepsTheFrame) {
    TFrameMap& frame = MakeFrame();
    Settings->MyShip()->SetAnchorWatchOn(true);
    QString asked;
    std::function<void(int)> reply;
    // Stands in for the message box: it keeps the text and the reply function, so closing remains
    // undecided until the test replies.
    frame.OnNotifyAsk = [&](QObject*, TMsgDlgType, const QString& aText, std::function<void(int)> aOnResult,
                            TAudioType, const QString&) {
        asked = aText;
        reply = aOnResult;
    };
    int answers = 0;
    // Starts as true, so the false checked below can only come from the callback.
    bool answer = true;
    frame.CloseQueryAsync([&](bool aResult) {
        answer = aResult;
        ++answers;
    });
    EXPECT_EQ(asked, QStringLiteral("Ankerwacht actief. Toch afsluiten?"));
    ASSERT_TRUE(reply);
    reply(7); // No
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer);
    EXPECT_TRUE(frame.MapShown());
}

TEST(FrameMapCloseTest, SeveralWarningsMakeOneQuestionWithAList) {
    // A single warning stays plain text with the question after it; two or more become a list,
    // with the question after the list. The function is static, so no frame or settings are
    // needed.
    EXPECT_EQ(TFrameMap::CloseQuestion({QStringLiteral("Ankerwacht actief.")}),
              QStringLiteral("Ankerwacht actief. Toch afsluiten?"));
    EXPECT_EQ(TFrameMap::CloseQuestion(
                  {QStringLiteral("Ankerwacht actief."), QStringLiteral("Reis wordt opgenomen.")}),
              QStringLiteral("<FONT face=\"Arial\" size=\"12\" color=\"clblack\"><UL>"
                             "<LI type=\"circle\" color=\"clblack\">Ankerwacht actief.</LI>"
                             "<LI type=\"circle\" color=\"clblack\">Reis wordt opgenomen.</LI>"
                             "</UL></FONT>Toch afsluiten?"));
}

TEST_F(FrameMapTest, AnimatedTurnEndsAtTheNextBoundsChange) {
    TFrameMap& frame = MakeFrame();
    frame.MapRotate(40, true);
    EXPECT_TRUE(frame.IsAnimating());
    // The label shows the target angle at once, while the chart is still turning.
    EXPECT_EQ(frame.lblDialValue->text(), QStringLiteral("40"));
    ASSERT_TRUE(WaitFor([&] { return !frame.IsAnimating(); }, std::chrono::seconds(30)));
    // Flag and angle are waited for one after the other, so it does not matter which of them
    // settles first.
    ASSERT_TRUE(WaitFor([&] { return frame.Map->RotationAngle() == 40; }, std::chrono::seconds(30)));
}

TEST_F(FrameMapTest, LookAheadPutsAShipHeadingEastLeftOfCentre) {
    TFrameMap& frame = MakeFrame({1000, 800});
    frame.Map->SetZoom(10);
    Settings->MyShip()->SetKeepCentered(true);
    Settings->MyShip()->SetLookAhead(1);
    // In this fix the second value tells whether the ship is shown and the last whether its course
    // is known; the course-up test below clears each in turn.
    frame.SetOwnShipFix({true, true, 52.0, 5.0, 90, true});
    // Position, zoom and look-ahead must be set by now, as the new centre is worked out from them.
    frame.MapReCenter();
    const QPointF ship = frame.Map->LatLngToXY(52.0, 5.0);
    // The centre lies 440 px ahead of the ship, which leaves the ship at x = 60 of 1000 with most
    // of the map in front of it. Heading due east does not shift it vertically.
    EXPECT_NEAR(ship.x(), 500 - 440, 1.5);
    EXPECT_NEAR(ship.y(), 400, 1.5);
}

TEST_F(FrameMapTest, CourseUpTurnsTheChartAndIsRefusedWithoutACourse) {
    TFrameMap& frame = MakeFrame();
    Settings->MyShip()->SetLastCoG(90);
    // Starts as a mode the frame refuses, so the later check proves that the event was sent.
    TMapUpMode reported = TMapUpMode::mumHeadingUp;
    frame.OnMapUpDisplayChanged = [&](QObject*, TMapUpMode aMode, float, bool) { reported = aMode; };
    // Three refusals follow, each leaving the chart north-up: no known course, a hidden ship, and
    // heading-up, which is refused whatever the fix says.
    frame.SetOwnShipFix({true, true, 20, 10, 90, false});
    frame.SetMapUpMode(TMapUpMode::mumCourseUp);
    EXPECT_EQ(frame.MapUpMode(), TMapUpMode::mumNorthUp); // no course known
    frame.SetOwnShipFix({true, false, 20, 10, 90, true});
    frame.SetMapUpMode(TMapUpMode::mumCourseUp);
    EXPECT_EQ(frame.MapUpMode(), TMapUpMode::mumNorthUp); // ship hidden
    frame.SetMapUpMode(TMapUpMode::mumHeadingUp);
    EXPECT_EQ(frame.MapUpMode(), TMapUpMode::mumNorthUp); // never

    frame.SetOwnShipFix({true, true, 20, 10, 90, true});
    ASSERT_TRUE(Settle());
    // Taken after the tiles have settled; otherwise the comparison with the turned chart could
    // fail on a tile that came in later.
    const QImage before = frame.Map->ScreenShot();
    frame.CycleMapUpMode();
    EXPECT_EQ(frame.MapUpMode(), TMapUpMode::mumCourseUp);
    EXPECT_EQ(reported, TMapUpMode::mumCourseUp);
    // To bring a course of 90 to the top, the chart turns by the opposite angle.
    EXPECT_EQ(frame.Map->RotationAngle(), -90);
    ASSERT_TRUE(Settle());
    // Turned a quarter to the left: what was east of the centre is now above it.
    const QImage after = frame.Map->ScreenShot();
    const int cx = before.width() / 2, cy = before.height() / 2;
    // In a 640 by 480 picture the centre is (320, 240), so the pixel now at (320, 140) must be the
    // one that was at (420, 240).
    EXPECT_EQ(after.pixel(cx, cy - 100), before.pixel(cx + 100, cy));
    // The cycle goes from course-up back to north-up, as heading-up is not offered.
    frame.CycleMapUpMode();
    EXPECT_EQ(frame.Map->RotationAngle(), 0);
}

TEST_F(FrameMapTest, DialTurnsTheChartByHand) {
    TFrameMap& frame = MakeFrame();
    frame.ShowRotateMapDial();
    EXPECT_TRUE(frame.layoutDial->isVisible());
    EXPECT_EQ(frame.lblDialSource->text(), QStringLiteral("Map"));
    frame.arcDial->setValue(20);
    // Turning by hand leaves north-up, although no ship course was given.
    EXPECT_EQ(frame.MapUpMode(), TMapUpMode::mumCourseUp);
    EXPECT_EQ(frame.Map->RotationAngle(), 20);
    // The label shows the course that is up, not the dial's value: a chart turned by 20 has 360 -
    // 20 = 340 at the top.
    EXPECT_EQ(frame.lblDialValue->text(), QStringLiteral("340"));
    frame.arcDial->setValue(0); // within a degree of north
    EXPECT_EQ(frame.MapUpMode(), TMapUpMode::mumNorthUp);
    EXPECT_EQ(frame.Map->RotationAngle(), 0);
}

TEST_F(FrameMapTest, ReCentringMovesOnlyBeyondATenthOfAKilometre) {
    TFrameMap& frame = MakeFrame();
    frame.Map->setCenter(52, 5);
    // One degree of latitude is about 111.32 km, so the two steps below are 80 m and 150 m, either
    // side of the 100 m limit.
    const double degreesPerKm = 1 / 111.32;
    EXPECT_FALSE(frame.MapCenter(52 + 0.08 * degreesPerKm, 5));
    // The refused step leaves the centre exactly where it was; small steps are not applied in
    // part.
    EXPECT_DOUBLE_EQ(frame.Map->Latitude(), 52);
    EXPECT_TRUE(frame.MapCenter(52 + 0.15 * degreesPerKm, 5));
    EXPECT_NEAR(frame.Map->Latitude(), 52 + 0.15 * degreesPerKm, 1e-6);
}

TEST_F(FrameMapTest, DraggingOrArrowKeysAwayFromTheShipEndKeepCentred) {
    TFrameMap& frame = MakeFrame({800, 800});
    frame.Map->SetZoom(12); // close in, where a pixel is as many metres everywhere on the map
    ASSERT_TRUE(WaitFor(
        [&] {
            // The diagonal distance can lag behind the zoom level, and the drag rule depends on
            // it. At zoom 12 the 1131 px diagonal is roughly 43 km at the equator, while at the
            // opening zoom it is thousands, so a value below 100 belongs to the new zoom.
            return frame.Map->Zoom() == 12 && frame.DiagonalDistanceMapKM() > 0 &&
                   frame.DiagonalDistanceMapKM() < 100;
        },
        std::chrono::seconds(30)));
    const struct {
        const char* Why;
        double Fraction;
        bool StillCentred;
    } cases[] = {{"a small drag keeps it", 0.04, true}, {"a longer drag ends it", 0.06, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        Settings->MyShip()->SetKeepCentered(true);
        // The map's diagonal of 800√2 px covers the diagonal distance; drag along x.
        const double pixels = c.Fraction * 800 * std::sqrt(2.0) * 1.02;
        // The two drags are about 46 px and 69 px, or 4.1 % and 6.1 % of the diagonal, so they
        // fall on either side of the 5 % limit.
        const QPointF from(400, 400), to(400 + pixels, 400);
        QMouseEvent press(QEvent::MouseButtonPress, from, frame.Map->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.Map, &press);
        // Moves in ten steps with the left button held, as a real drag does. sendEvent delivers
        // directly, so each step has been handled when it returns.
        for (int i = 1; i <= 10; ++i) {
            const QPointF at = from + (to - from) * (i / 10.0);
            QMouseEvent move(QEvent::MouseMove, at, frame.Map->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(frame.Map, &move);
        }
        // While the button is down the frame neither centres nor turns the map.
        EXPECT_FALSE(frame.MapCenter(0, 0));
        // The decision falls on release, by the distance between start and end; only after this
        // event is KeepCentered worth reading.
        QMouseEvent release(QEvent::MouseButtonRelease, to, frame.Map->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.Map, &release);
        EXPECT_EQ(Settings->MyShip()->KeepCentered(), c.StillCentred);
    }

    // The arrow keys move the chart under the same rule: one press moves it 100 px, more than
    // 5 % of this map's diagonal; held down (repeats), it keeps the ship from re-centring it.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        // Set again for each key, because the release of the previous one cleared it. One press of
        // 100 px is 8.8 % of the 1131 px diagonal.
        Settings->MyShip()->SetKeepCentered(true);
        const double lat = frame.Map->Latitude(), lng = frame.Map->Longitude();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.Map, &press);
        // The last argument marks this as an auto-repeat: the key is still down, so the move is
        // not over yet.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(frame.Map, &repeat);
        EXPECT_TRUE(Settings->MyShip()->KeepCentered()) << "decided when the key is let go, as a drag";
        // The point (0, 0) is far beyond the 100 m limit, so the refusal comes from the key being
        // held.
        EXPECT_FALSE(frame.MapCenter(0, 0));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.Map, &release);
        EXPECT_FALSE(Settings->MyShip()->KeepCentered());
        EXPECT_GT(DistanceKM(lat, lng, frame.Map->Latitude(), frame.Map->Longitude()), 0.0)
            << "the chart moved";
    }
    // Other keys leave it as it is.
    Settings->MyShip()->SetKeepCentered(true);
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(frame.Map, &plus);
    QKeyEvent plusUp(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(frame.Map, &plusUp);
    EXPECT_TRUE(Settings->MyShip()->KeepCentered());
}

TEST_F(FrameMapTest, MapCursorEventCarriesTheMousePosition) {
    TFrameMap& frame = MakeFrame();
    int calls = 0;
    QObject* sender = nullptr;
    frame.OnMapCursorChange = [&](QObject* aSender, double, double) {
        ++calls;
        sender = aSender;
    };
    const QPointF at(100, 100);
    // No button is down, so this is plain hovering and not a drag.
    QMouseEvent move(QEvent::MouseMove, at, frame.Map->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(frame.Map, &move);
    EXPECT_EQ(calls, 1);
    // The event names the map as its sender, not the frame that passes it on.
    EXPECT_EQ(sender, frame.Map);
}

TEST_F(FrameMapTest, ZoomButtonsFollowTheChartsLimits) {
    TFrameMap& frame = MakeFrame();
    // 18 is the highest zoom in the overlay files, so zooming in is disabled there; one step back
    // enables it again.
    frame.ZoomTo(18);
    EXPECT_EQ(frame.txtZoomLevel->text(), QStringLiteral("18"));
    EXPECT_FALSE(frame.sbZoomIn->isEnabled());
    EXPECT_TRUE(frame.sbZoomOut->isEnabled());
    EXPECT_EQ(frame.sbZoomIn->toolTip(), QStringLiteral("Zoom: 18"));
    frame.ZoomOut();
    EXPECT_EQ(frame.Map->Zoom(), 17);
    EXPECT_TRUE(frame.sbZoomIn->isEnabled());
}

TEST_F(FrameMapTest, InMapBoundsAcrossTheAntimeridian) {
    TFrameMap& frame = MakeFrame();
    // The order is north, east, south, west. East (-170) is smaller than west (170), so the box
    // runs across the 180 degree line and covers only 20 degrees. The last check below fails on
    // latitude alone.
    frame.Map->SetBoundingBox(60, -170, -60, 170);
    EXPECT_TRUE(frame.InMapBounds(10, 175));
    EXPECT_TRUE(frame.InMapBounds(10, -175));
    EXPECT_FALSE(frame.InMapBounds(10, 0));
    EXPECT_FALSE(frame.InMapBounds(70, 175));
}

TEST_F(FrameMapTest, MapSwitchCentresAndZoomsWhenShown) {
    // The parts are latitude, longitude and zoom, with the degrees as whole hundred-thousandths:
    // 5237000 stands for 52.37. Decimal degrees or an absent zoom make the value unusable as a
    // whole.
    const struct {
        const char* Value;
        bool Used;
    } cases[] = {{"5237000/489000/12", true}, {"52.37/4.89/12", false}, {"5237000/489000", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        // Set before the frame is made. The view is reset while the map is hidden, so a changed
        // centre or zoom afterwards is due to ShowMap.
        paramMap = QString::fromLatin1(c.Value);
        TFrameMap& frame = MakeFrame();
        frame.HideMap();
        frame.Map->setCenter(0, 0);
        frame.Map->SetZoom(3);
        frame.ShowMap(false);
        EXPECT_EQ(std::abs(frame.Map->Latitude() - 52.37) < 1e-6, c.Used);
        // An unusable value leaves the zoom at 3, as set above, so nothing of it is applied.
        EXPECT_EQ(frame.Map->Zoom(), c.Used ? 12 : 3);
    }
    paramMap.clear();
}

// ---- tile errors --------------------------------------------------------------------------

TEST_F(FrameMapTest, TileErrorsOfAServerThatFailsThenGoesAwayOfferOfflineOnce) {
    THttpTestServer failing;
    failing.Get(R"(/(\d+)/(\d+)/(\d+)\.png)",
                [](const httplib::Request&, httplib::Response& aRes) { aRes.status = 500; });
    failing.Start();
    // Takes the place of Base1 as the default; that file is removed next so that two defaults do
    // not compete.
    Write({{"Failing", failing.BaseUrl() + "/%d/%d/%d.png", TOverlayType::otMap, false, 1, true, false, ""}});
    QDir(fDir.File("overlays")).remove("Base1.txt");
    // A small view asks for few tiles, and with room for all of them in flight at once a
    // burst of failures counts as one failure of the host: its pause stays short. With the
    // usual four at a time the host's pause doubles with each batch, which on a busy machine
    // outlasts any reasonable wait.
    struct TLimitGuard {
        // Saved before SetLimit below changes it. The gate is one shared instance, so the
        // destructor restores the limit even when an assertion ends the test early.
        int Saved = THostGate::Instance().Limit();
        ~TLimitGuard() { THostGate::Instance().SetLimit(Saved); }
    } limitGuard;
    THostGate::Instance().SetLimit(64);
    TFrameMap& frame = MakeFrame({256, 256});
    frame.Map->setCenter(0, 0);
    frame.Map->SetZoom(0);
    // Half a second each, so that tiles of the stopped server are soon reported as failed.
    frame.Map->TileServerInfo().ConnexionTimeout = 500;
    frame.Map->TileServerInfo().ResponseTimeout = 500;

    // Counts how often the guard asks for a connection check, which is what shows whether a burst
    // is joined into one.
    std::atomic<int> checks{0};
    std::vector<std::jthread> workers; // joined even when an assertion ends the test early
    TTileErrorGuard& guard = frame.TileErrors();
    // Returning true means that a check is under way and the answer will follow. The answer is
    // queued to the main thread, so the guard and the counters below are touched from there only.
    guard.RequestCheck = [&](TInternetDoubleCheckDone aDone) {
        ++checks;
        // The answer comes from another thread, as the real check's does.
        workers.emplace_back(
            [aDone] { QueueToMain([aDone] { aDone(TInternetDoubleCheckResult::idcrNoInternet); }); });
        return true;
    };
    int offers = 0;
    std::function<void(bool)> answerOffer;
    guard.OnAskWorkOffline = [&](TInternetDoubleCheckResult, std::function<void(bool)> aAnswer) {
        ++offers;
        // The answer is held back, so the guard can be examined while the user has not yet chosen.
        answerOffer = aAnswer;
    };
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Gives the guard a clock the test can move, so the quiet period passes without waiting.
    guard.Now = [&] { return now; };
    std::vector<int> codes;
    // Records each code and then passes the error on, so the guard still sees what the map
    // reports.
    frame.Map->OnErrorConnexion = [&](const TTileErrorInfo* aSender) {
        codes.push_back(aSender->ErrorCode);
        guard.MapErrorConnexion(aSender);
    };

    ASSERT_TRUE(WaitFor([&] { return !codes.empty(); }, std::chrono::seconds(30)));
    EXPECT_EQ(codes.front(), 500);
    EXPECT_EQ(checks.load(), 0); // an HTTP error is no connection error

    // From here on there is no server to reply, so failures become connection errors instead of
    // status 500.
    failing.Stop();
    // Cleared so that the count below covers only failures after the stop.
    codes.clear();
    frame.Map->SetZoom(2); // tiles that were never asked for
    // The host waits out its back-off after the failures (up to a minute) before it is tried.
    ASSERT_TRUE(WaitFor([&] { return offers == 1; }, std::chrono::seconds(120)));
    // Several failures of the burst are in; the rest may still wait out the host's back-off,
    // which on a busy machine grows with each one that comes alone.
    ASSERT_TRUE(WaitFor([&] { return codes.size() > 2; }, std::chrono::seconds(120)));
    EXPECT_EQ(offers, 1);        // a burst of failed tiles …
    EXPECT_EQ(checks.load(), 1); // … asks once
    // The check has been answered, but it counts as pending until the user answers the offer; that
    // keeps the rest of the burst from asking again.
    EXPECT_TRUE(guard.CheckPending());
    answerOffer(false);
    EXPECT_FALSE(guard.CheckPending());

    // A hand-made connection error, so the remaining steps do not depend on network timing.
    TTileErrorInfo lost{1, 1, 3, TTileErrorGuard::cConnectionErrorCode, QStringLiteral("Failing")};
    guard.MapErrorConnexion(&lost);
    EXPECT_EQ(checks.load(), 1); // declined: quiet for 30 s
    // One millisecond beyond the quiet period, after which the next error leads to a new check and
    // a new offer.
    now = now.addMSecs(TTileErrorGuard::cSuppressMs + 1);
    guard.MapErrorConnexion(&lost);
    ASSERT_TRUE(WaitFor([&] { return offers == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(checks.load(), 2);
    QString reason;
    guard.OnSetOfflineWorking = [&](const QString& aReason) { reason = aReason; };
    // Accepting the offer hands over a reason that ends with the result of the check.
    answerOffer(true);
    EXPECT_TRUE(reason.endsWith(QStringLiteral("due to no-internet")));
}

TEST(TileErrorGuardTest, OfflineOrRefusedChecksLeaveNothingPending) {
    TECNativeMap map;
    TTileErrorGuard guard(&map);
    int checks = 0;
    guard.RequestCheck = [&](TInternetDoubleCheckDone) {
        ++checks;
        // A refused request must not leave the guard pending, or later errors would never be
        // checked.
        return false; // the checker is busy
    };
    TTileErrorInfo lost{0, 0, 1, TTileErrorGuard::cConnectionErrorCode, {}};
    guard.MapErrorConnexion(&lost);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(guard.CheckPending());
    // While working offline a lost connection is expected, so no check is requested and the count
    // stays at 1.
    gMapOnlyLocal = true;
    guard.MapErrorConnexion(&lost);
    gMapOnlyLocal = false;
    EXPECT_EQ(checks, 1);
    guard.RequestCheck = [&](TInternetDoubleCheckDone aDone) {
        ++checks;
        // Answers from inside the request, before it has returned true. The guard must not mark
        // itself pending after that, since no further answer will come.
        aDone(TInternetDoubleCheckResult::idcrAvailable);
        return true;
    };
    guard.MapErrorConnexion(&lost);
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(guard.CheckPending());
}

TEST(TileErrorGuardTest, AnAnswerAfterTheFrameIsGoneIsDropped) {
    TECNativeMap map;
    TInternetDoubleCheckDone late;
    int offers = 0;
    {
        // Lives in its own block, so it is destroyed while the callback it handed out is still
        // held.
        TTileErrorGuard guard(&map);
        guard.RequestCheck = [&](TInternetDoubleCheckDone aDone) {
            late = aDone;
            return true;
        };
        guard.OnAskWorkOffline = [&](TInternetDoubleCheckResult, std::function<void(bool)>) { ++offers; };
        TTileErrorInfo lost{0, 0, 1, TTileErrorGuard::cConnectionErrorCode, {}};
        guard.MapErrorConnexion(&lost);
    }
    // Makes sure a callback was really handed out; calling an empty std::function would throw.
    ASSERT_TRUE(late);
    late(TInternetDoubleCheckResult::idcrNoNetwork); // must not touch the freed guard
    EXPECT_EQ(offers, 0);
}

// ---- view arithmetic ------------------------------------------------------------------------

TEST(MapViewMathTest, LookAheadWithFactorOneOnAThousandByEightHundredMap) {
    // A bare map is enough, as LookAheadCenter works from the map's projection and the values
    // passed in.
    TECNativeMap map;
    map.resize(1000, 800);
    map.setCenter(52, 5);
    map.SetZoom(10);
    const struct {
        double Course;
        double Dx, Dy;
    } cases[] = {{90, 440, 0}, {0, 0, -310}, {270, -440, 0}, {180, 0, 310}};
    // The centre moves ahead of the ship by 440 px of the half width of 500, or 310 px of the half
    // height of 400. Screen y grows downwards, so a northerly course gives a negative dy.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Course);
        const TLatLng centre = LookAheadCenter(map, 1000, 800, true, 52, 5, c.Course, 1);
        const QPointF ship = map.LatLngToXY(52, 5), at = map.LatLngToXY(centre.Latitude, centre.Longitude);
        EXPECT_NEAR(at.x() - ship.x(), c.Dx, 1.0);
        EXPECT_NEAR(at.y() - ship.y(), c.Dy, 1.0);
    }
    // With look-ahead off, the ship's own position comes back unchanged, hence the exact
    // comparison.
    const TLatLng same = LookAheadCenter(map, 1000, 800, false, 52, 5, 90, 1);
    EXPECT_EQ(same.Latitude, 52);
    EXPECT_EQ(same.Longitude, 5);
}

TEST(MapViewMathTest, AnglesAndRanges) {
    // 190 lies past 180 and wraps to 190 - 360 = -170; the other two wrap the opposite way by
    // adding 360.
    EXPECT_DOUBLE_EQ(Normalise180(190), -170);
    EXPECT_DOUBLE_EQ(Normalise180(-190), 170);
    EXPECT_DOUBLE_EQ(Normalise360(-20), 340);
    // The range runs from 170 eastwards to -170, across the 180 degree line, so 175 is inside and
    // 0 is not.
    EXPECT_TRUE(LongitudeInRange(175, 170, -170));
    EXPECT_FALSE(LongitudeInRange(0, 170, -170));
    // One degree along the equator: a radius of 6378.137 km times pi / 180 is about 111.32 km.
    EXPECT_NEAR(DistanceKM(0, 0, 0, 1), 12756.274 / 2 * M_PI / 180, 1e-6);
}

} // namespace

// The frame hears the settings it shows from the settings tree itself, with no main window
// in between, and a frame that is gone hears nothing more.
TEST_F(FrameMapTest, FollowsTheSettingsItShowsWithoutTheMainWindow) {
    TFrameMap& frame = MakeFrame();
    const QString saved = gTileCacheDir;
    gTileCacheDir = fDir.File("tilecache");
    QDir().mkpath(gTileCacheDir);
    frame.PrepareLocalCache();
    ASSERT_EQ(frame.Map->LocalCache(), gTileCacheDir);
    // No call to PrepareLocalCache follows: the frame has to react to the setting by itself.
    Settings->MapSettings()->SetUseLocalCache(false);
    EXPECT_TRUE(frame.Map->LocalCache().isEmpty()) << "the file cache follows its switch";

    // The present value is read and inverted, so the setting really changes whatever its default
    // is.
    const bool wheel = frame.Map->MouseWheelZoom();
    Settings->MapSettings()->SetUseMouseWheelZoom(!wheel);
    EXPECT_EQ(frame.Map->MouseWheelZoom(), !wheel) << "the wheel zooms as the setting says";

    // Both settings below get a new value after the frame is gone, so their changes are announced,
    // and a connection left behind would reach a destroyed frame.
    fFrame.reset();
    Settings->MapSettings()->SetUseLocalCache(true); // reaches no frame
    Settings->MapSettings()->SetUseMouseWheelZoom(wheel);
    gTileCacheDir = saved;
}
