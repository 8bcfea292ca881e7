// The "Koppelingen" page: it hosts the source manager, passes its settings through, and ends
// a device search when it goes, without a done callback.

#include "SourceManagerTestSupport.h"
#include "uFrameSettings_sourcemanager.h"
#include "uSettingsFactory.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Runs the page against a real engine: once made through the settings factory, once during a
// device search, and once in a narrow panel. The page is mostly a shell, so the first test sets
// values on it and reads them back or looks at the hosted frame. Engine, sources, back button and
// title are handed over before the frame is used, since editing a source takes over the last two.
// The last two tests create the page directly and need no registration.
TEST(TFrameSettings_sourcemanager, PassesItsSettingsThrough) {
    TEngineRig rig;
    rig.Add<TNMEASource_COM>("GPS");
    QWidget area;
    new QVBoxLayout(&area);
    QPushButton back("<", &area);
    QLabel title("Instellingen", &area);
    TFrameSettings_sourcemanager::Register();
    // The factory finds the page by its settings type, so Register has to run first.
    auto* page = dynamic_cast<TFrameSettings_sourcemanager*>(
        SettingsFactory(&area, TSettingsType::stNMEASourceManager, rig.Engine.get()));
    ASSERT_NE(page, nullptr);
    QStringList log;
    page->OnLog = [&](const QString& aMsg, TLogLevel) { log << aMsg; };
    page->SetEngine(rig.Engine.get());
    page->SetExpertModus(false);
    EXPECT_FALSE(page->SourceManager()->ExpertModus());
    page->SetBackButton(&back);
    page->SetTitleLabel(&title);
    page->SetAllowRestoreBackButton(true);
    page->SetSources(rig.Engine->Sources());
    EXPECT_EQ(page->Sources(), rig.Engine->Sources());
    int started = 0;
    page->SetOnStartSource([&](TObject*, TNMEASource*) { ++started; });
    page->SetShowLabel(true);
    page->SetShowCourse(true);
    page->SetShowSpeed(false);
    page->SetShowTrail(true);
    page->SetHideNonMovingTargets(true);
    EXPECT_TRUE(page->ShowLabel());
    EXPECT_TRUE(page->ShowCourse());
    EXPECT_FALSE(page->ShowSpeed());
    EXPECT_TRUE(page->ShowTrail());
    EXPECT_TRUE(page->HideNonMovingTargets());
    area.resize(480, 800);
    area.show();

    // The card borrows the back button and the title, and gives them back.
    TFrameNMEASourceManager* frame = page->SourceManager();
    // Opening the card puts the source's name in the title, hides the host's back button and moves
    // the frame's own button into the area. Clicking that button undoes all three.
    frame->EditSource(rig.Engine->Sources()->Items(0));
    EXPECT_EQ(title.text(), "GPS");
    EXPECT_FALSE(back.isVisible());
    EXPECT_TRUE(frame->btnBack->isVisible());
    EXPECT_EQ(frame->btnBack->parentWidget(), &area);
    frame->btnBack->click();
    EXPECT_EQ(title.text(), "Instellingen");
    EXPECT_TRUE(back.isVisible());
    EXPECT_EQ(frame->btnBack->parentWidget(), frame);
    frame->StartSource(rig.Engine->Sources()->Items(0));
    EXPECT_EQ(started, 1);

    // Without its frame every getter answers false or none.
    delete frame;
    EXPECT_EQ(page->SourceManager(), nullptr);
    EXPECT_EQ(page->Sources(), nullptr);
    EXPECT_FALSE(page->ShowLabel());
    EXPECT_FALSE(page->HideNonMovingTargets());
    EXPECT_FALSE(page->GetOnStartSource());
    page->ScanDetect(nullptr, TDeviceArrivalState::dasInvalid); // nothing to pass on
    delete page;
    // The registration is global to the process, so it is taken back for the tests that follow.
    UnregisterSettingsPage(TSettingsType::stNMEASourceManager);
}

TEST(TFrameSettings_sourcemanager, ClosingThePageEndsTheSearchWithoutItsCallback) {
    TEngineRig rig;
    // Taken before the silent device exists. Ports already present get a source, for example
    // "Bezet 3" on COM3, while the new device's port gets none.
    const TCommPorts present = EnumerateCOMPortsPresent();
    for (int n = 1; n <= 254; ++n)
        if (present.Contains(CommPortOf(n)))
            rig.Add<TNMEASource_COM>(QStringLiteral("Bezet %1").arg(n))
                ->SetCOMPort(QStringLiteral("COM%1").arg(n));
    TPtyDevice silent;
    rig.Engine->AutoStartSources();
    // Waits for both: the new port has been noticed and the connections of the other sources have
    // settled. The search starts after that.
    ASSERT_TRUE(WaitFor(
        [&] {
            return rig.EngineLog.join('\n').contains("COM device '" + silent.Port + "' arrived") &&
                   rig.Engine->COMConnectionsSettled();
        },
        std::chrono::seconds(20)));
    auto* page = new TFrameSettings_sourcemanager();
    page->SetEngine(rig.Engine.get());
    page->SetSources(rig.Engine->Sources());
    page->resize(480, 800);
    page->show();
    // A QPointer turns null when its object is destroyed, which shows below that the frame went
    // with the page.
    QPointer<TFrameNMEASourceManager> frame = page->SourceManager();
    frame->btnGoDetectDevices->click();
    ASSERT_TRUE(rig.Engine->DetectInProgress());
    delete page;
    EXPECT_TRUE(frame.isNull());
    EXPECT_FALSE(rig.Engine->DetectInProgress());
    EXPECT_EQ(rig.Engine->DetectCancelReason(), TDetectCancelReason::dcrNone);
    // Whatever the cancelled probe still reports reaches no frame.
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// In the side panel of a window at its smallest size, in the program's own font, the page needs
// no sideways scrolling.
TEST(TFrameSettings_sourcemanager, ThePageFitsTheSidePanelsWidth) {
    const QFont saved = QApplication::font();
    QFont font(QStringLiteral("Roboto"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // Puts the font back on every way out of the test. It is declared before the widgets, so it
    // runs after they are destroyed.
    struct TRestore {
        QFont Font;
        ~TRestore() { QApplication::setFont(Font); }
    } restore{saved};
    TEngineRig rig;
    rig.Add<TNMEASource_COM>("GPS");
    QWidget area;
    auto* layout = new QVBoxLayout(&area);
    // Without margins the page gets the full 400 pixels of the area.
    layout->setContentsMargins(0, 0, 0, 0);
    // The page lives on the stack although it has a parent. Declared after the area, it is
    // destroyed first and leaves the area's children, so the area does not delete it.
    TFrameSettings_sourcemanager page(&area);
    layout->addWidget(&page);
    page.SetEngine(rig.Engine.get());
    page.SetSources(rig.Engine->Sources());
    area.resize(400, 768);
    area.show();
    QApplication::processEvents();
    EXPECT_FALSE(page.ScrollBox->horizontalScrollBar()->isVisible());
    EXPECT_LE(page.ScrollContent->width(), page.ScrollBox->viewport()->width());
}
