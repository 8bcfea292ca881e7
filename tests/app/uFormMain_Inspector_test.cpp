// The main window's object inspector on a real profile (offscreen platform): "/INSPECT" opens
// one window, the info box's inspect request opens it with a marker, marker clicks on the
// chart reach it only while it is open, and a full data update closes it.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uCommandEngine.h"
#include "uECMapShapes.h"
#include "uFormInspector.h"
#include "uFormMain.h"
#include "uFormMain_Inspector.h"
#include "uFormMain_Updates.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uGlobal.h"
#include "uGlobalParams.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

class FormMainInspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        InitializeCommandEngine();
        paramDisableAutosave = true;
        paramDisableAutoUpdate = true;
        paramDisableLoadLayers = true;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        StartMainWindow(fForm);
    }
    void TearDown() override {
        delete MainInspector();
        EndMainWindow(fForm);
        FinalizeCommandEngine();
        paramDisableAutosave = false;
        paramDisableAutoUpdate = false;
        paramDisableLoadLayers = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
        EndMainWindowServices();
    }
    static void ProcessDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
};

} // namespace

TEST_F(FormMainInspectorTest, InspectOpensOneWindowThatAnUpdateCloses) {
    ASSERT_EQ(MainInspector(), nullptr);
    DoCommands(QStringLiteral("/INSPECT"));
    TFormInspector* inspector = MainInspector();
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->isVisible());
    EXPECT_TRUE(inspector->isWindow());
    EXPECT_EQ(inspector->windowTitle(), QStringLiteral("Object inspector"));
    EXPECT_EQ(inspector->Pages->currentWidget(), inspector->tiMenu);
    EXPECT_EQ(inspector->lbMenu->count(), 5);
    DoCommands(QStringLiteral("/inspect"));
    EXPECT_EQ(MainInspector(), inspector);
    // The menu is on the screen: its first item's text, dark on the light list.
    inspector->resize(600, 600);
    QCoreApplication::processEvents();
    const QImage shot = inspector->lbMenu->viewport()->grab().toImage();
    int dark = 0;
    for (int y = 0; y < 20 && y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10);

    ASSERT_TRUE(fForm->Updates()->OnHideInspector);
    fForm->Updates()->OnHideInspector();
    ProcessDeletes();
    EXPECT_EQ(MainInspector(), nullptr);
}

TEST_F(FormMainInspectorTest, MarkerClicksReachOnlyAnOpenInspector) {
    TFrameMap* frame = fForm->FrameMap();
    TECShapeMarker* marker = frame->Shapes().Group(QStringLiteral("inspector-test"))->Markers().Add(52, 5);
    ASSERT_TRUE(frame->DataLayers().OnMarkerClick);
    frame->DataLayers().OnMarkerClick(nullptr, marker);
    EXPECT_EQ(MainInspector(), nullptr); // closed: a click does not open it

    ASSERT_TRUE(frame->OnMarkerInspect);
    frame->OnMarkerInspect(nullptr, marker);
    TFormInspector* inspector = MainInspector();
    ASSERT_NE(inspector, nullptr);
    // A marker of no layer: the layer list is shown, no layer chosen.
    EXPECT_EQ(inspector->Pages->currentWidget(), inspector->tiSubmenu);
    inspector->Pages->setCurrentWidget(inspector->tiMenu);
    frame->DataLayers().OnMarkerClick(nullptr, marker);
    EXPECT_EQ(MainInspector(), inspector);
    EXPECT_EQ(inspector->Pages->currentWidget(), inspector->tiSubmenu);

    HideMainInspector();
    ProcessDeletes();
    EXPECT_EQ(MainInspector(), nullptr);
    HideMainInspector(); // nothing left to close
}
