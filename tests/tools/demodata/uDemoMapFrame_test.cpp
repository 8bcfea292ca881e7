// The demo profile as the user sees it: the map frame on the profile's settings shows the demo
// chart, its tiles served from the demo's chart area, water and land where they are.

#include "TestSupport.h"
#include "uAreaCatalog.h"
#include "uAreaTileCache.h"
#include "uAreaTileDbReaderCache.h"
#include "uDemoChartArea.h"
#include "uDemoProfile.h"
#include "uDirectories.h"
#include "uFrameMap.h"
#include "uMapSettings.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace {

bool Near(QRgb aA, const QColor& aB) {
    return std::abs(qRed(aA) - aB.red()) <= 3 && std::abs(qGreen(aA) - aB.green()) <= 3 &&
           std::abs(qBlue(aA) - aB.blue()) <= 3;
}

} // namespace

TEST(DemoMapFrame, ShowsTheDemoChartFromItsArea) {
    if (TDemoCoastline::GmtProgram().isEmpty())
        GTEST_SKIP()
            << "gmt is not installed (Debian packages gmt and gmt-gshhg-full): no demo chart to show";
    TTempDir dir;
    TDemoOptions options;
    options.Root = dir.File(QStringLiteral("demo"));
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
    TChartSources::AreaTileCacheFactory = [](TECNativeMap* aMap) {
        return std::make_shared<TAreaTileCache>(aMap);
    };
    Settings = new TSettings(paths.MainIni, nullptr);
    Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgMapSettings});
    struct TCleanUp {
        std::unique_ptr<TFrameMap> Frame;
        ~TCleanUp() {
            Frame.reset();
            delete Settings;
            Settings = nullptr;
            TChartSources::AreaTileCacheFactory = nullptr;
            FinalizeAreaTileDbReaderCache();
        }
    } cleanUp;

    cleanUp.Frame = std::make_unique<TFrameMap>();
    TFrameMap& frame = *cleanUp.Frame;
    frame.resize(QSize(400, 300));
    frame.Map->SetZoomAnimation(false);
    frame.Initialize();
    frame.InitializeOverlays();
    frame.ShowMap(false);
    frame.show();
    ASSERT_NE(frame.GetCurrentTileServerOverlay(), nullptr);
    EXPECT_EQ(frame.GetCurrentTileServerOverlay()->Name(), cDemoChartName);
    ASSERT_NE(frame.Map->LocalTileCache(), nullptr) << "the demo chart is served from the chart areas";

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
        ASSERT_TRUE(WaitFor([&] { return frame.Map->TilesSettled(); }, std::chrono::seconds(30)));
        const QImage shot = frame.Map->ScreenShot();
        const QRgb centre = shot.pixel(shot.width() / 2, shot.height() / 2);
        EXPECT_TRUE(Near(centre, c.Colour)) << std::hex << centre;
    }
}
