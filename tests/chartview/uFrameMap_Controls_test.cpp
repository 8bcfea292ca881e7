// The controls over the chart (bottom strip, right column, dial, "more information" panel) and
// how unit and language changes reach them, on a real frame over a loopback sea chart.

#include "SeaChartFixture.h"
#include "uDirectories.h"
#include "uFrameFloat_Terminal.h"
#include "uFrameMap.h"
#include "uFrameSearchbar.h"
#include "uGeneralSettings.h"
#include "uGroupScaling.h"
#include "uSettingsObject.h"

#include <QAction>
#include <QApplication>
#include <QDial>
#include <QLabel>
#include <QToolButton>

namespace {

// Each channel may differ by up to 5; a difference of 6 in one of them is enough to call the pixel
// something else.
bool IsSea(QRgb aPixel) {
    return std::abs(qRed(aPixel) - qRed(cSeaChartColour)) < 6 &&
           std::abs(qGreen(aPixel) - qGreen(cSeaChartColour)) < 6 &&
           std::abs(qBlue(aPixel) - qBlue(cSeaChartColour)) < 6;
}

class FrameMapControlsTest : public ::testing::Test {
protected:
    // Builds no frame yet. The tests call MakeFrame themselves, because some first write a second
    // chart source that the settings have to find.
    void SetUp() override {
        WriteSeaChart(fDir, fServer, std::nullopt, false);
        fSavedIni = gIniFilename;
        gIniFilename = fDir.File("main.ini");
    }
    // The frame is destroyed before the settings, and the global ini name is put back so that
    // later tests do not point into this test's temporary folder.
    void TearDown() override {
        fFrame.reset();
        gIniFilename = fSavedIni;
        delete Settings;
        Settings = nullptr;
    }

    // A second chart source beside the sea chart.
    void AddOverlay(TOverlayType aType) {
        // Saved as a file in the overlays folder, so it has to be called before MakeFrame creates
        // the settings for the frame.
        TOverlay overlay;
        overlay.SetName(QStringLiteral("Second"));
        overlay.SetDisplayName(QStringLiteral("Second"));
        overlay.SetTileServerType(QStringLiteral("tsOwnerDraw"));
        overlay.SetURLMask(fServer.BaseUrl() + "/%d/%d/%d.png");
        overlay.SetOverlayType(aType);
        overlay.SetMinZoom(0);
        overlay.SetMaxZoom(18);
        overlay.SaveToFile(fDir.File("overlays/Second.txt"));
    }

    // Can be called repeatedly. The old frame goes before the old settings, and references
    // obtained from an earlier call are invalid afterwards.
    TFrameMap& MakeFrame(QSize aSize) {
        fFrame.reset();
        delete Settings;
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        fFrame = MakeShownFrame(aSize, 52, 4, 8);
        QApplication::processEvents();
        return *fFrame;
    }

    QImage SettledShot() {
        // Pixels are compared, so the picture is taken once the tiles are in. A timeout is
        // recorded as a failure, but the picture is still returned.
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->grab().toImage();
    }

    // Where a control is, in the frame's pixels.
    QRect InFrame(QWidget* aWidget) {
        return QRect(aWidget->mapTo(fFrame.get(), QPoint(0, 0)), aWidget->size());
    }

    TTempDir fDir;
    QString fSavedIni;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
};

TEST_F(FrameMapControlsTest, StripColumnAndDialFollowTheMapAreaAtTwoSizes) {
    for (QSize size : {QSize(640, 480), QSize(1100, 760)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        TFrameMap& frame = MakeFrame(size);
        // The dial is shown explicitly, and the events that follow let the layout place it before
        // anything is measured.
        frame.layoutDial->show();
        QApplication::processEvents();
        const QImage shot = SettledShot();
        const QSize area = frame.layoutMapControls->size();
        const QRect strip = frame.layoutControls->geometry();
        EXPECT_EQ(strip.left(), 0);
        // QRect::right() and bottom() name the last pixel inside, hence the many "- 1". In an area
        // 640 wide the strip ends at 639, and the column, with its margin of 8, at 631.
        EXPECT_EQ(strip.right(), area.width() - 1);
        EXPECT_EQ(strip.bottom(), area.height() - 1);
        const QRect right = frame.layoutRight->geometry();
        EXPECT_EQ(right.right(), area.width() - 1 - 8);
        EXPECT_EQ(right.bottom(), strip.top() - 1) << "the column ends on the strip";
        const QRect dial = frame.layoutDial->geometry();
        // A gap of 12 pixels: with the column starting at 500 the dial ends at 487, leaving 488 to
        // 499 free.
        EXPECT_EQ(dial.right(), right.left() - 12 - 1);
        EXPECT_EQ(dial.bottom(), right.bottom());

        // What a user sees: the button strip in the bottom-right corner, the zoom buttons at the
        // top right, the scale bar bottom-left, and the chart between them.
        const QRect buttons = InFrame(frame.rectButtons);
        // One pixel looser than the margin of 8 asks for: in an area 640 wide the buttons must
        // reach at least 630.
        EXPECT_GE(buttons.right(), area.width() - 8 - 1 - 1);
        EXPECT_FALSE(IsSea(shot.pixel(buttons.left() + 2, buttons.center().y())));
        EXPECT_FALSE(IsSea(shot.pixel(InFrame(frame.sbZoomIn).center())));
        EXPECT_FALSE(
            IsSea(shot.pixel(InFrame(frame.rectScale).left() + 20, InFrame(frame.rectScale).top() + 3)));
        // A point in the column halfway between the bottom of its buttons and the top of the dial,
        // where no control is drawn. It is used both for the pixel and for the mouse check.
        const QPoint columnMiddle(
            InFrame(frame.layoutRight).center().x(),
            (InFrame(frame.rectButtonsRight).bottom() + InFrame(frame.layoutDial).top()) / 2);
        EXPECT_TRUE(IsSea(shot.pixel(columnMiddle))) << "the empty column lets the chart through";
        EXPECT_TRUE(IsSea(shot.pixel(area.width() / 3, area.height() / 3)));
        // The chart under the empty part of the column takes the mouse.
        EXPECT_EQ(
            frame.layoutMapControls->childAt(frame.layoutMapControls->mapFrom(fFrame.get(), columnMiddle)),
            frame.Map);
    }
}

TEST_F(FrameMapControlsTest, MapTypeImageOnlyWithAChoiceAndTheStripShrinksByIt) {
    struct TCase {
        const char* Name;
        std::optional<TOverlayType> Extra;
        bool Shown;
    };
    const TCase cases[] = {{"one base chart", std::nullopt, false},
                           {"two base charts", TOverlayType::otMap, true},
                           {"base chart and an overlay", TOverlayType::otOverlay, true}};
    // Set by the first case and compared against by the others, so the case without a second
    // source has to stay at the front.
    int withoutWidth = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Removes the file of the previous case, which would otherwise still offer a choice.
        QFile::remove(fDir.File("overlays/Second.txt"));
        if (c.Extra)
            AddOverlay(*c.Extra);
        TFrameMap& frame = MakeFrame({800, 600});
        EXPECT_EQ(frame.imgMapTypes->isVisible(), c.Shown);
        // With the image shown, the strip grows by the image and 4 pixels on each side of it: an
        // image 40 wide adds 48.
        if (!c.Extra)
            withoutWidth = frame.rectButtons->width();
        else
            EXPECT_EQ(frame.rectButtons->width(), withoutWidth + frame.imgMapTypes->width() + 2 * 4);
    }
}

TEST_F(FrameMapControlsTest, WatchButtonsFollowTheShipAndTheBarTakesItsButtonsHeight) {
    TFrameMap& frame = MakeFrame({800, 600});
    EXPECT_FALSE(frame.btnAnchorWatch->isEnabled());
    EXPECT_FALSE(frame.btnMoB->isEnabled());
    EXPECT_FALSE(frame.actStartMoB->isEnabled()) << "Ctrl+M starts nothing without a ship";
    EXPECT_FALSE(frame.rectButtonsRight->isVisible()) << "no trip-record button without a ship";
    // The fix brings the ship in, and the buttons are expected to follow at once, without events
    // being processed in between.
    frame.SetOwnShipFix({true, true, 52, 4, 90, true});
    EXPECT_TRUE(frame.btnAnchorWatch->isEnabled());
    EXPECT_TRUE(frame.btnMoB->isEnabled());
    EXPECT_TRUE(frame.btnTripRecord->isVisible());
    // The bar is as high as its one visible button plus 4 above and 4 below: a button of 40 gives
    // 48.
    EXPECT_EQ(frame.rectButtonsRight->height(), frame.btnTripRecord->height() + 2 * 4);
    // Differs from the fix above in the second value alone, and that is enough to switch the MoB
    // button off again.
    frame.SetOwnShipFix({true, false, 52, 4, 90, true});
    EXPECT_FALSE(frame.btnMoB->isEnabled());
}

TEST_F(FrameMapControlsTest, MoreInformationPanelStartsClosedAndOpensBelowTheChart) {
    TFrameMap& frame = MakeFrame({800, 600});
    EXPECT_FALSE(frame.btnMore->isVisible());
    EXPECT_EQ(frame.rectMoreInfo->height(), 0);
    // Measured while the panel is closed, as the base for the loss of exactly 100 pixels checked
    // below.
    const int areaHeight = frame.layoutMapControls->height();
    frame.actMore->trigger();
    // The panel opens gradually, so the test waits for its full height before it looks at the
    // layout.
    ASSERT_TRUE(WaitFor([&] { return frame.rectMoreInfo->height() == 100; }, std::chrono::seconds(10)));
    QApplication::processEvents();
    EXPECT_EQ(frame.layoutMapControls->height(), areaHeight - 100);
    EXPECT_EQ(frame.layoutControls->geometry().bottom(), frame.layoutMapControls->height() - 1)
        << "the strip follows the smaller map area";
    frame.actMore->trigger();
    EXPECT_TRUE(WaitFor([&] { return frame.rectMoreInfo->height() == 0; }, std::chrono::seconds(10)));
}

TEST_F(FrameMapControlsTest, ActionsCarryTheirTextsAndShortcuts) {
    TFrameMap& frame = MakeFrame({640, 480});
    struct TCase {
        QAction* Action;
        const char* Text;
        QKeySequence Key;
    };
    // A default QKeySequence is empty, so the last two rows check that these actions have no
    // shortcut. The forced refresh is expected to have a shortcut but no text.
    const TCase cases[] = {{frame.actRefreshMap, "Ververs kaart", QKeySequence(Qt::Key_F5)},
                           {frame.actRefreshMapForced, "", QKeySequence(Qt::CTRL | Qt::Key_F5)},
                           {frame.actShowSearchbar, "Zoekbalk", QKeySequence(Qt::CTRL | Qt::Key_F)},
                           {frame.actStartMoB, "Start MoB", QKeySequence(Qt::CTRL | Qt::Key_M)},
                           {frame.actMore, "Meer informatie", QKeySequence()},
                           {frame.actRouteEditEnd, "Route is klaar!", QKeySequence()}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(c.Action->text(), QString::fromUtf8(c.Text));
        EXPECT_EQ(c.Action->shortcut(), c.Key);
    }
}

TEST_F(FrameMapControlsTest, DistanceUnitSwitchesScaleAndMeasureOnce) {
    TFrameMap& frame = MakeFrame({640, 480});
    TGeneralSettings* general = Settings->GeneralSettings();
    // The unit is changed in the settings first; the frame picks it up when UpdateUnitsAndFormats
    // names the distance unit.
    general->SetUnitDistance(TUnitDistance::duKM);
    frame.UpdateUnitsAndFormats({TUnitAndFormat::uafDistanceUnit});
    EXPECT_EQ(frame.ScaleSystem(), TMeasureSystem::msMetric);
    EXPECT_EQ(frame.MapMeasure().MesureSystem(), TMeasureSystem::msMetric);
    // Once metric, kilometres again leave the measuring tool as the user has it now.
    frame.MapMeasure().setMesureSystem(TMeasureSystem::msNautical);
    frame.UpdateUnitsAndFormats({TUnitAndFormat::uafDistanceUnit});
    EXPECT_EQ(frame.MapMeasure().MesureSystem(), TMeasureSystem::msNautical);
    // The measuring tool is already nautical here, so it is the scale that shows the change.
    general->SetUnitDistance(TUnitDistance::duMile);
    // Passes the distance unit together with another one, so the frame has to react to it as a
    // member of a larger set.
    frame.UpdateUnitsAndFormats({TUnitAndFormat::uafSpeedUnit, TUnitAndFormat::uafDistanceUnit});
    EXPECT_EQ(frame.ScaleSystem(), TMeasureSystem::msNautical);
    EXPECT_EQ(frame.MapMeasure().MesureSystem(), TMeasureSystem::msNautical);
}

TEST_F(FrameMapControlsTest, ScaleAndMouseWheelSettings) {
    TFrameMap& frame = MakeFrame({640, 480});
    // UpdateScale writes a global that other tests share, so the value is kept and put back right
    // after the check.
    const float saved = gUserScale;
    frame.UpdateScale(1.5f);
    EXPECT_FLOAT_EQ(gUserScale, 1.5f);
    gUserScale = saved;
    frame.SetMouseWheelZoom(false);
    EXPECT_FALSE(frame.Map->MouseWheelZoom());
}

TEST_F(FrameMapControlsTest, TerminalOpensOnceUnderTheSearchBar) {
    TFrameMap& frame = MakeFrame({1000, 700});
    ASSERT_NE(frame.SearchBar(), nullptr);
    const QRect bar = frame.SearchBar()->geometry();
    TFrameFloat_Terminal* terminal = frame.GetTerminal();
    ASSERT_NE(terminal, nullptr);
    // bottom() is the bar's last row, so one more is the first row below it, followed by a gap of
    // 8. A bar whose bottom is 49 puts the terminal at 58.
    EXPECT_EQ(terminal->geometry().topLeft(), QPoint(bar.left(), bar.bottom() + 1 + 8));
    EXPECT_EQ(terminal->width(), bar.width());
    EXPECT_EQ(frame.GetTerminal(), terminal) << "the open one is used again";
}

} // namespace
