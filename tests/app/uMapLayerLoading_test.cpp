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

const QRgb cLockColour = qRgb(0x1F, 0x4E, 0x9A);
const QRgb cBridgeColour = qRgb(0xB0, 0x3A, 0x2E);

QByteArray LayerText(const char* aKeyword, const char* aCaption, QRgb aColour, double aLat, double aLng) {
    return QStringLiteral("Markers\r\n[GroupSettings]\r\nGroupType=%1\r\nCaption=NL=%2\r\nVisible=True\r\n"
                          "InitialVisible=True\r\nMinZoom=0\r\n[MarkerSettings]\r\nColor=$FF%3\r\nScale="
                          "1\r\n[StartMarkers]\r\n"
                          "name=%2 1;prop=Name:%2 1;lat=%4;lng=%5;\r\n")
        .arg(QLatin1String(aKeyword), QLatin1String(aCaption))
        .arg(aColour & 0xFFFFFF, 6, 16, QLatin1Char('0'))
        .arg(aLat, 0, 'f', 5)
        .arg(aLng, 0, 'f', 5)
        .toUtf8();
}

bool AnyNear(const QImage& aImage, QPoint aAt, int aRadius, QRgb aWanted) {
    for (int y = aAt.y() - aRadius; y <= aAt.y() + aRadius; ++y)
        for (int x = aAt.x() - aRadius; x <= aAt.x() + aRadius; ++x)
            if (aImage.valid(x, y)) {
                const QRgb p = aImage.pixel(x, y);
                if (std::abs(qRed(p) - qRed(aWanted)) < 40 && std::abs(qGreen(p) - qGreen(aWanted)) < 40 &&
                    std::abs(qBlue(p) - qBlue(aWanted)) < 40)
                    return true;
            }
    return false;
}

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
