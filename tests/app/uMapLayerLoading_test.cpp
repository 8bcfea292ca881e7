// The main window's start-up with the layer loading installed, on a real profile: the lock and
// bridge layers of the profile's layers folder end up on the chart the user sees.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uECNativeMap.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMapLayerLoading.h"
#include "uSettingsObject.h"

#include <gtest/gtest.h>

namespace {

class MapLayerLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        fLogFile = fProfile.Home() + "/test-log.txt";
        ASSERT_TRUE(BeginMainWindowTest(fLogFile));
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        gLayerLoadStatus = TLayerLoadStatus::llsNone;
        EndMainWindowServices();
    }

    TMainWindowProfile fProfile;
    QString fLogFile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(MapLayerLoadingTest, TheStartUpLoadsTheProfilesLocksAndBridgesOntoTheChart) {
    QDir().mkpath(gLayerDir);
    // Around the map's default view (zoom 8 at 52.14 N, 5.23 E).
    WriteFile(gLayerDir + "sluizen.txt", LayerText("LOCK", "Sluizen", cLockColour, 52.10, 5.10));
    WriteFile(gLayerDir + "bruggen.txt", LayerText("bridgefixed", "Bruggen", cBridgeColour, 52.20, 5.40));
    InstallMapLayerLoading();
    ASSERT_TRUE(TMainWindowHooks::LoadLayers);

    StartMainWindow(fForm);
    ASSERT_NE(FrameMap, nullptr);
    TFrameMapLayers& layers = FrameMap->DataLayers();
    ASSERT_TRUE(
        WaitFor([&] { return layers.HasDataLayers() && !layers.LayersLoading(); }, std::chrono::seconds(60)));
    EXPECT_EQ(gLayerLoadStatus, TLayerLoadStatus::llsNone);
    const TLayers* list = fForm->SettingsRoot()->Layers();
    ASSERT_EQ(list->Count(), 2);
    for (const TLayer* layer : list->Layers()) {
        EXPECT_TRUE(layer->Loaded()) << layer->Filename().toStdString();
        EXPECT_NE(layer->Shapes(), nullptr);
    }

    TECNativeMap* map = FrameMap->Map;
    ASSERT_TRUE(WaitFor([&] { return map->TilesSettled(); }, std::chrono::seconds(60)));
    const QImage shot = map->ScreenShot();
    const QPoint lock = map->MapToControl(map->LatLngToXY(52.10, 5.10)).toPoint();
    const QPoint bridge = map->MapToControl(map->LatLngToXY(52.20, 5.40)).toPoint();
    EXPECT_TRUE(AnyNear(shot, lock, 6, cLockColour));
    EXPECT_TRUE(AnyNear(shot, bridge, 6, cBridgeColour));
    EXPECT_FALSE(AnyNear(shot, lock, 6, cBridgeColour));
}
