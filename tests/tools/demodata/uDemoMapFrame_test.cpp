// The demo profile as the user sees it: the map frame on the profile's settings shows the demo
// chart, its tiles served from the demo's chart area, water and land where they are.

#include "TestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaTileCache.h"
#include "uAreaTileDbReaderCache.h"
#include "uDemoChartArea.h"
#include "uDemoProfile.h"
#include "uDirectories.h"
#include "uFrameInfobox.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uHTMLText.h"
#include "uIniFile.h"
#include "uLayers.h"
#include "uMapSettings.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"
#include "uShipFit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include <cstdlib>

namespace {

// Each channel may differ by up to 3: red 100 against 103 passes, against 104 fails. Alpha takes
// no part in it.
bool Near(QRgb aA, const QColor& aB) {
    return std::abs(qRed(aA) - aB.red()) <= 3 && std::abs(qGreen(aA) - aB.green()) <= 3 &&
           std::abs(qBlue(aA) - aB.blue()) <= 3;
}

// A map frame on a fresh demo profile's settings and folders.
class DemoMapFrame : public ::testing::Test {
protected:
    // The path globals, the factories and Settings belong to the whole process, so they are in
    // place before the frame is built on them. A skip leaves this method at once, but gtest still
    // runs TearDown, which therefore has to cope with a frame that was not made and a cache that
    // was not started.
    void SetUp() override {
        if (TDemoCoastline::GmtProgram().isEmpty())
            GTEST_SKIP()
                << "gmt is not installed (Debian packages gmt and gmt-gshhg-full): no demo chart to show";
        TDemoOptions options;
        options.Root = fDir.File(QStringLiteral("demo"));
        // The tests look at zooms 9 and 10, so the chart has to be built at least that far. A view
        // outside 8 to 10 would have no tiles of its own.
        options.MinZoom = 8;
        options.MaxZoom = 10;
        MakeDemoProfile(options);
        const TDemoPaths paths(options.Root);

        // The program's folders as they are on the demo profile.
        gAppDataProductPath = paths.ProductConfig;
        gDataProductPath = paths.ProductData;
        gCacheProductPath = paths.Cache + QStringLiteral("/Kestrava/QuillmereFMX");
        CreateDirectoryNames(paths.DirectoriesIni);
        gIniFilename = paths.MainIni;

        TLocalAreaCatalog::InstallFactory();
        InitializeAreaTileDbReaderCache();
        // Set only after the reader cache is up, so that TearDown after a skip does not finalize a
        // cache that this fixture did not initialize.
        fCacheInstalled = true;
        TChartSources::AreaTileCacheFactory = [](TECNativeMap* aMap) {
            return std::make_shared<TAreaTileCache>(aMap);
        };
        // An owning raw pointer in a global: TearDown deletes it and sets it back to null, so that
        // no later test finds a dangling one.
        Settings = new TSettings(paths.MainIni, nullptr);
        Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgMapSettings, TSettingsGroup::sgMyShip,
                                                 TSettingsGroup::sgLayers});

        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(QSize(400, 300));
        // Without the animation a screenshot cannot catch the map half way between two zooms.
        fFrame->Map->SetZoomAnimation(false);
        fFrame->Initialize();
        fFrame->InitializeOverlays();
        fFrame->ShowMap(false);
        fFrame->show();
    }
    void TearDown() override {
        // The frame goes first, while the settings, the cache factory and the reader cache that it
        // was built with still exist. Turning the order round would let its destructor run with
        // them gone.
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
        TChartSources::AreaTileCacheFactory = nullptr;
        if (fCacheInstalled)
            FinalizeAreaTileDbReaderCache();
    }

    TTempDir fDir;
    std::unique_ptr<TFrameMap> fFrame;
    bool fCacheInstalled = false;
};

} // namespace

// Water and land are told apart by one pixel for each place, so the places lie well inside their
// area and not near a shore.
TEST_F(DemoMapFrame, ShowsTheDemoChartFromItsArea) {
    TFrameMap& frame = *fFrame;
    ASSERT_NE(frame.GetCurrentTileServerOverlay(), nullptr);
    EXPECT_EQ(frame.GetCurrentTileServerOverlay()->Name(), cDemoChartName);
    ASSERT_NE(frame.Map->LocalTileCache(), nullptr) << "the demo chart is served from the chart areas";

    // Why only names the case in a failure. Colour is compared through Near, not exactly.
    struct TCase {
        const char* Why;
        double Lat, Lng;
        int Zoom;
        QColor Colour;
    };
    const TCase cases[] = {
        {"the IJsselmeer between Stavoren and Enkhuizen", 52.80, 5.30, 10, cDemoWaterColour},
        {"Sneek", 53.033, 5.659, 10, cDemoLandColour},
        {"Lelystad", 52.50, 5.50, 9, cDemoLandColour},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        frame.Map->setCenter(c.Lat, c.Lng);
        frame.Map->SetZoom(c.Zoom);
        // A screenshot taken before the tiles settle could still show an empty or older view. The
        // wait has its own limit of 30 seconds, and running out of it ends the test here.
        ASSERT_TRUE(WaitFor([&] { return frame.Map->TilesSettled(); }, std::chrono::seconds(30)));
        const QImage shot = frame.Map->ScreenShot();
        // The map was centred on the place, so the middle pixel of the shot is the place itself.
        const QRgb centre = shot.pixel(shot.width() / 2, shot.height() / 2);
        EXPECT_TRUE(Near(centre, c.Colour)) << std::hex << centre;
    }
}

TEST_F(DemoMapFrame, ItsLocksAndBridgesLoadOntoTheChartAndAClickOpensTheInfoBox) {
    TFrameMap& frame = *fFrame;
    TFrameMapLayers& layers = frame.DataLayers();
    // One layer holds the locks and the other the movable bridges; the loops below rely on both
    // being there and having markers.
    ASSERT_EQ(Settings->Layers()->Count(), 2);
    layers.LoadLayers(Settings->Layers());
    ASSERT_TRUE(layers.HasDataLayers());
    for (const TLayer* layer : Settings->Layers()->Layers()) {
        SCOPED_TRACE(layer->Filename().toStdString());
        ASSERT_TRUE(layer->Loaded());
        ASSERT_GT(layer->Shapes()->Markers().Count(), 0);
    }

    // The first lock, centred at zoom 10: its icon covers the middle of the chart, and a click
    // there opens the info box with its name. The lock's road bridge must open for the demo
    // boat's fixed mast: the icon shows that verdict in orange instead of the layer's blue.
    TECShapeMarker* lock = nullptr;
    // The loop does not stop at a match, so it would keep the last locks layer if there were more
    // than one.
    for (const TLayer* layer : Settings->Layers()->Layers())
        if (layer->GT() == TGroupType::gtLocks)
            lock = layer->Shapes()->Markers().getMarker(0);
    ASSERT_NE(lock, nullptr);
    frame.Map->setCenter(lock->Latitude(), lock->Longitude());
    frame.Map->SetZoom(10);
    ASSERT_TRUE(WaitFor([&] { return frame.Map->TilesSettled(); }, std::chrono::seconds(30)));
    const QImage shot = frame.Map->ScreenShot();
    // The click point is worked out from the lock's coordinates and not taken as the middle of the
    // widget, so it stays right if centring rounds by a pixel.
    const QPointF at = frame.Map->MapToControl(frame.Map->LatLngToXY(lock->Latitude(), lock->Longitude()));
    EXPECT_GE(frame.Shapes().DrawnMarkers(), 1);
    int orange = 0, blue = 0;
    // Twelve pixels to each side of the lock give a square of 25 by 25, or 625 pixels, in which
    // the icon's colours are counted.
    for (int y = qRound(at.y()) - 12; y <= qRound(at.y()) + 12; ++y)
        for (int x = qRound(at.x()) - 12; x <= qRound(at.x()) + 12; ++x) {
            // QImage::pixel must not be asked for a point outside the image.
            if (!shot.valid(x, y))
                continue;
            const QRgb p = shot.pixel(x, y);
            // The conditional binds more loosely than the ands, so a pixel adds 1 only when all of
            // its limits hold: 255,140,0 counts as orange, and 30,80,200 as blue in the next line.
            orange += qRed(p) > 200 && qGreen(p) > 100 && qGreen(p) < 170 && qBlue(p) < 60 ? 1 : 0;
            blue += qBlue(p) > 120 && qRed(p) < 80 ? 1 : 0;
        }
    EXPECT_EQ(lock->Name(), QStringLiteral("Lorentzsluizen"));
    // More than 10 of the 625 pixels are enough, as outline, sign and chart take up the rest. Blue
    // has to be absent altogether.
    EXPECT_GT(orange, 10);
    EXPECT_EQ(blue, 0);

    QPointF target = at;
    // Asked before the click, so that a failure tells a lock that cannot be hit from an info box
    // that does not open.
    const TECShapeHit hit = frame.Shapes().HitTest(at);
    ASSERT_NE(hit.Shape, nullptr) << "the lock takes clicks";
    // A click is a press and a release at the same point. The release carries no button in its
    // state, because by then none is held down.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, target, frame.Map->mapToGlobal(target), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame.Map, &event);
    }
    auto* box = dynamic_cast<TFrameInfobox*>(frame.Infobox());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->lblTitle->text(), lock->Name());
    // The box shows the lock's facts, as with real data, and offers its details page.
    const QString body = box->lblBody->text();
    // The Dutch text is the one for a place without further information, which a lock with facts
    // must not show.
    EXPECT_FALSE(body.contains(QStringLiteral("Geen verdere informatie beschikbaar"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("18"))) << "the VHF channel: " << body.toStdString();
    EXPECT_TRUE(box->btnMore->isVisible());

    // Every work is judged against the demo's boat, whose fixed 16 m mast needs every bridge
    // to open.
    TIniFile ini(TDemoPaths(fDir.File(QStringLiteral("demo"))).MainIni);
    // A ship of its own, read afresh from the profile's ini file, so the verdicts rest on what was
    // written there and not on the global Settings.
    TMyShip ship(&ini);
    ship.LoadProperties();
    ASSERT_TRUE(ship.AccountForShipDimensions());
    for (const TLayer* layer : Settings->Layers()->Layers())
        for (int i = 0; i < layer->Shapes()->Markers().Count(); ++i) {
            const TECShapeMarker* marker = layer->Shapes()->Markers().getMarker(i);
            SCOPED_TRACE(marker->Name().toStdString());
            const TShipFitAssessment fit = AssessShipFit(marker, &ship);
            // First that a verdict was reached at all, then that no data was missing for it and
            // that the boat can pass.
            EXPECT_TRUE(fit.Evaluated);
            EXPECT_NE(fit.Fit, TShipFits::sfDataMissing);
            EXPECT_NE(fit.Fit, TShipFits::sfNo);
            // Only movable bridges must give exactly this verdict; for a lock the checks above are
            // enough.
            if (layer->GT() == TGroupType::gtBridgesMovable) {
                EXPECT_EQ(fit.Fit, TShipFits::sfYesWithOpenBridge);
            }
        }
}
