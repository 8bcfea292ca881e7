// The main window's start-up with the layer loading installed, on a real profile: the lock and
// bridge layers of the profile's layers folder end up on the chart the user sees.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uECNativeMap.h"
#include "uECShapes.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapNotes.h"
#include "uGlobal.h"
#include "uGlobalParams.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"
#include "uMapLayerLoading.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uNotes.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QDir>
#include <QImage>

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

// A note saved in an earlier session is on the chart after the start, without being searched
// for first.
TEST_F(MapLayerLoadingTest, TheStartUpPutsTheSavedNotesOnTheChart) {
    QDir().mkpath(gNotesDir);
    {
        TUserNotes notes;
        notes.SetFilename(gNotesDir + QStringLiteral("_usernotes.nte"));
        notes.SetVisible(true); // as taking the first note on the chart leaves it
        TNote* note = notes.Add();
        note->SetLatitude(52.10);
        note->SetLongitude(5.10);
        note->SetTitle(QStringLiteral("Ankerplek"));
        ASSERT_TRUE(notes.SaveToFile());
    }
    InstallMapLayerLoading();
    StartMainWindow(fForm);
    ASSERT_NE(FrameMap, nullptr);
    TNoteCollections* collections = fForm->SettingsRoot()->Collections();
    ASSERT_TRUE(WaitFor([&] { return collections->UserNotes() != nullptr; }, std::chrono::seconds(60)));
    TUserNotes* notes = collections->UserNotes();
    ASSERT_EQ(notes->Count(), 1);
    ASSERT_TRUE(notes->Visible());
    ASSERT_TRUE(
        WaitFor([&] { return FrameMap->Notes().GroupOf(notes) != nullptr; }, std::chrono::seconds(60)))
        << "the notes' marker group is on the chart";
    const TECShapes* group = FrameMap->Notes().GroupOf(notes);
    EXPECT_TRUE(group->getVisible());
    EXPECT_EQ(group->Markers().Count(), 1);

    // As the user sees it, zoomed in on the note: its marker over the chart.
    TECNativeMap* map = FrameMap->Map;
    map->SetZoomAnimation(false);
    map->setCenter(52.10, 5.10);
    map->SetZoom(10); // notes show from zoom 9; the chart's tiles there do not matter
    QApplication::processEvents();
    map->Repaint();
    QApplication::processEvents();
    const QImage shot = map->grab().toImage();
    const QPoint at = map->MapToControl(map->LatLngToXY(52.10, 5.10)).toPoint();
    int drawn = 0;
    for (int dy = -12; dy <= 12; ++dy)
        for (int dx = -12; dx <= 12; ++dx)
            if (shot.rect().contains(at + QPoint(dx, dy)) &&
                QColor(shot.pixel(at + QPoint(dx, dy))).rgb() != QColor(shot.pixel(2, 2)).rgb())
                ++drawn;
    EXPECT_GT(drawn, 20) << "the note's marker shows where the note is";
}
