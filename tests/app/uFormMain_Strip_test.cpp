// Where the instrument strip stands in the main window, offscreen on a real profile: over the
// map area only, right of an open info pane and left of the zoom column, so that the pane's
// top bar with its buttons stays in view; following the pane as it opens, closes and is
// dragged wider; and wrapping onto right-justified lines, panels in their order and sizes,
// when the map area is narrower than the panels.

#include "MainWindowProfile.h"
#include "TestSupport.h"
#include "uAISListener_Map.h"
#include "uAISRectangle.h"
#include "uAreaTileDbReaderCache.h"
#include "uChartSources.h"
#include "uCustomContentFrame.h"
#include "uECShapes.h"
#include "uFormMain.h"
#include "uFrameMap.h"
#include "uFrameMapTracks.h"
#include "uFrameNotification.h"
#include "uFrameSearchbar.h"
#include "uGlobal.h"
#include "uInstrumentStrip.h"
#include "uLogging.h"
#include "uMainWindowHooks.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QToolButton>

#include <vector>

#include <gtest/gtest.h>

namespace {

class FormMainStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        fProfile.Prepare();
        fProfile.Write(gIniFilename, QStringLiteral("[general]\nautosaveintervalsec=600\n"));
        ASSERT_TRUE(BeginMainWindowTest(fProfile.Home() + "/test-log.txt"));
        gMapOnlyLocal = false;
        gUpdateResetTrigger = TUpdateResetTrigger::urtNone;
    }
    void TearDown() override {
        EndMainWindow(fForm);
        EndMainWindowServices();
    }

    // The window at a known size with all nine panels shown: 777 px on one line.
    TFormMain& StartForm(int aWidth) {
        StartMainWindow(fForm);
        fForm->setMinimumSize(0, 0);
        fForm->resize(aWidth, 800);
        TInstrumentStrip& strip = *fForm->Strip();
        fForm->ShowInstruments(TInstruments(AllInstruments).Include(TInstrument::instrUpdate));
        strip.rectInternet->show();
        strip.rectShipCenter->show();
        strip.rectAIS->show();
        EXPECT_TRUE(WaitFor([&] { return fForm->layoutMain->width() == aWidth; }));
        QCoreApplication::processEvents();
        return *fForm;
    }
    // Opens a page in the info pane, at once or animated, and waits until it stands.
    QWidget* OpenPage(TFormMain& aForm, bool aAnimate) {
        TFrameMap& frame = *aForm.FrameMap();
        fPanel = new TCustomContentFrame(nullptr);
        QWidget* page = frame.AddPage(fPanel, QStringLiteral("Haven"));
        bool done = false;
        frame.ShowInfoPane(true, false, aAnimate, [&] { done = true; });
        EXPECT_TRUE(WaitFor([&] { return done && !frame.InfoPaneAnimating(); }));
        Settle();
        return page;
    }
    void ClosePane(TFormMain& aForm, bool aAnimate) {
        TFrameMap& frame = *aForm.FrameMap();
        bool done = false;
        frame.ShowInfoPane(false, false, aAnimate, [&] { done = true; });
        EXPECT_TRUE(WaitFor([&] { return done && !frame.InfoPaneAnimating(); }));
        Settle();
    }
    // Posted layouts run, and what depends on them.
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QRect InMain(const QWidget* aWidget) const {
        return QRect(aWidget->mapTo(fForm->layoutMain, QPoint(0, 0)), aWidget->size());
    }
    // The map area right of the pane, up to the zoom column.
    QRect MapArea() const {
        const TFrameMap& frame = *fForm->FrameMap();
        QRect area = InMain(frame.layoutMapControls);
        area.setRight(InMain(frame.sbZoomIn).left() - 1);
        return area;
    }
    std::vector<QWidget*> ShownPanels() const {
        const TInstrumentStrip& s = *fForm->Strip();
        std::vector<QWidget*> shown;
        for (QWidget* w :
             std::initializer_list<QWidget*>{s.rectUpdate, s.rectAIS, s.rectShipCenter, s.rectMouseCoords,
                                             s.rectGPS, s.rectSoG, s.rectCtS, s.rectCoG, s.rectInternet})
            if (w->isVisible())
                shown.push_back(w);
        return shown;
    }
    // Every shown panel stands inside the map area, and the panels read in their order: on one
    // line from left to right, a panel on the line above the previous one when they wrap.
    void ExpectPanelsInMapArea(int aLines) {
        const TInstrumentStrip& strip = *fForm->Strip();
        const QRect area = MapArea();
        const std::vector<QWidget*> shown = ShownPanels();
        ASSERT_EQ(shown.size(), 9u);
        EXPECT_EQ(strip.height(), aLines * TInstrumentStrip::cHeight);
        EXPECT_EQ(strip.LineCount(strip.width()), aLines);
        std::vector<int> lineRights;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QRect r = InMain(shown[i]);
            SCOPED_TRACE(shown[i]->objectName().toStdString());
            EXPECT_TRUE(area.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                          << " outside " << area.x() << ".." << area.right();
            EXPECT_EQ(r.height(), 44);
            if (i == 0)
                continue;
            const QRect previous = InMain(shown[i - 1]);
            if (r.y() == previous.y())
                EXPECT_GT(r.x(), previous.right());
            else
                EXPECT_LT(r.y(), previous.y()) << "wraps upwards: the last panels stand on the top line";
        }
        // Each line ends at the same place: the right end of the strip, 2 px in.
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const bool lastOfLine = i + 1 == shown.size() || shown[i + 1]->y() != shown[i]->y();
            if (lastOfLine)
                lineRights.push_back(shown[i]->geometry().right());
        }
        EXPECT_EQ(int(lineRights.size()), aLines);
        for (int right : lineRights)
            EXPECT_EQ(right, strip.width() - 3);
    }
    // How many pixels of aRect (in the main layout) change when the strip is hidden.
    int CoveredByStrip(const QRect& aRect) {
        const QImage with = fForm->layoutMain->grab(aRect).toImage();
        fForm->Strip()->hide();
        const QImage without = fForm->layoutMain->grab(aRect).toImage();
        fForm->Strip()->show();
        Settle();
        int differing = 0;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ++differing;
        return differing;
    }

    TMainWindowProfile fProfile;
    std::unique_ptr<TFormMain> fForm;
    TCustomContentFrame* fPanel = nullptr;
};

} // namespace

TEST_F(FormMainStripTest, WithThePaneClosedTheStripEndsAtTheZoomColumnOnOneLine) {
    TFormMain& form = StartForm(1400);
    TInstrumentStrip& strip = *form.Strip();
    EXPECT_EQ(strip.x(), 0);
    EXPECT_EQ(strip.y(), 0);
    EXPECT_EQ(strip.geometry().right(), MapArea().right() - 2);
    ExpectPanelsInMapArea(1);
    // The panels are drawn where they stand.
    EXPECT_GT(CoveredByStrip(InMain(strip.rectGPS)), 500);
}

TEST_F(FormMainStripTest, TheAISButtonIsSeaGreenWhileItsTargetsShowAndWhiteWhileHidden) {
    TFormMain& form = StartForm(1400);
    TInstrumentStrip& strip = *form.Strip();
    TECShapes* targets = form.FrameMap()->AISMarkers()->AISGroup();
    ASSERT_NE(targets, nullptr);
    // A spot of the button's fill, clear of its lamp, its label and its warning bar.
    const auto fill = [&] {
        Settle();
        const QRect button = InMain(strip.rectAIS);
        return form.layoutMain->grab(QRect(button.topLeft() + QPoint(10, 10), QSize(1, 1)))
            .toImage()
            .pixel(0, 0);
    };
    const auto seaGreen = [](QRgb aPixel) {
        return qGreen(aPixel) > qRed(aPixel) + 30 && qBlue(aPixel) > qRed(aPixel) + 20 && qRed(aPixel) < 130;
    };
    const auto white = [](QRgb aPixel) {
        return qRed(aPixel) > 185 && qGreen(aPixel) > 185 && qBlue(aPixel) > 185;
    };
    for (const bool shown : {true, false, true, false}) {
        SCOPED_TRACE(shown ? "targets shown" : "targets hidden");
        targets->setVisible(shown);
        form.SetButtons();
        const QRgb pixel = fill();
        EXPECT_TRUE(shown ? seaGreen(pixel) : white(pixel)) << std::hex << pixel;
    }
}

TEST_F(FormMainStripTest, AnOpenPaneKeepsItsTopBarInViewAndTheStripFollowsIt) {
    TFormMain& form = StartForm(2200); // the panels fit on one line right of the search bar
    TFrameMap& frame = *form.FrameMap();
    TInstrumentStrip& strip = *form.Strip();
    OpenPage(form, false);
    ASSERT_TRUE(frame.InfoPaneVisible());
    const QRect pane = InMain(frame.InfoPane().layoutInfoPane);
    const QRect splitter = InMain(frame.InfoPane().Splitter);
    EXPECT_EQ(strip.x(), splitter.right() + 1);
    EXPECT_FALSE(strip.geometry().intersects(pane));
    ExpectPanelsInMapArea(1);

    // The top bar looks the same with and without the strip, and a click on the close button
    // reaches it.
    const QRect topBar = InMain(fPanel->layoutTop);
    ASSERT_GT(topBar.width(), 100);
    EXPECT_EQ(CoveredByStrip(topBar), 0);
    const QPoint closeAt = InMain(fPanel->btnHide).center();
    QWidget* hit = form.layoutMain->childAt(closeAt);
    EXPECT_TRUE(hit == fPanel->btnHide || fPanel->btnHide->isAncestorOf(hit))
        << (hit ? hit->objectName().toStdString() : "nothing");
    // The panels are drawn over the map.
    EXPECT_GT(CoveredByStrip(InMain(strip.rectGPS)), 500);

    // Closed with its page kept, the pane folds to its tab strip: the strip starts right of
    // the tabs. Animated both ways too.
    const int openLeft = strip.x();
    ClosePane(form, false);
    ASSERT_TRUE(frame.InfoPaneCollapsed());
    EXPECT_EQ(strip.x(), InMain(frame.layoutMapControls).left());
    EXPECT_LT(strip.x(), openLeft);
    EXPECT_FALSE(strip.geometry().intersects(InMain(frame.InfoPane().layoutInfoPane)));
    ExpectPanelsInMapArea(1);
    OpenPage(form, true);
    EXPECT_EQ(strip.x(), openLeft);
    EXPECT_EQ(CoveredByStrip(InMain(fPanel->layoutTop)), 0);
    ExpectPanelsInMapArea(1);
    ClosePane(form, true);
    EXPECT_EQ(strip.x(), InMain(frame.layoutMapControls).left());
    EXPECT_LT(strip.x(), openLeft);
    ExpectPanelsInMapArea(1);
}

TEST_F(FormMainStripTest, ANarrowMapAreaWrapsTheStripOntoRightJustifiedLines) {
    TFormMain& form = StartForm(2200);
    TFrameMap& frame = *form.FrameMap();
    TInstrumentStrip& strip = *form.Strip();
    OpenPage(form, false);
    ExpectPanelsInMapArea(1);
    std::vector<int> widths;
    for (QWidget* w : ShownPanels())
        widths.push_back(w->width());

    // The user drags the splitter to the right until the map area is 700 px wide, narrower
    // than the panels.
    const int paneBefore = frame.InfoPane().layoutInfoPane->width();
    const int drag = MapArea().width() - 700;
    ASSERT_GT(drag, 0);
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        const QPointF at(type == QEvent::MouseMove ? drag : 0, 10);
        QMouseEvent event(type, at, frame.InfoPane().Splitter->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frame.InfoPane().Splitter, &event);
    }
    ASSERT_TRUE(WaitFor([&] { return frame.InfoPane().layoutInfoPane->width() == paneBefore + drag; }));
    Settle();
    ASSERT_LT(MapArea().width(), 777);
    EXPECT_EQ(strip.x(), InMain(frame.InfoPane().Splitter).right() + 1);
    // Beside the search bar only the last panels fit: three lines.
    ExpectPanelsInMapArea(3);
    // What the map frame floats over the chart (the route alternatives' chooser) keeps below
    // the strip's lines: the frame knows how far down they reach.
    auto stripBottomInMap = [&] {
        return InMain(&strip).bottom() + 1 - InMain(frame.layoutMapControls).top();
    };
    EXPECT_EQ(frame.CoveredTop(), stripBottomInMap());
    std::vector<int> widthsAfter;
    for (QWidget* w : ShownPanels())
        widthsAfter.push_back(w->width());
    EXPECT_EQ(widthsAfter, widths);
    // The second line is drawn, and the pane's top bar and the search bar are still clear.
    EXPECT_GT(CoveredByStrip(InMain(strip.rectUpdate)), 300);
    EXPECT_EQ(CoveredByStrip(InMain(fPanel->layoutTop)), 0);
    EXPECT_EQ(CoveredByStrip(InMain(frame.SearchBar())), 0);

    // Fewer panels take fewer lines again.
    form.ShowInstruments(DefaultInstruments);
    strip.rectAIS->hide();
    strip.rectShipCenter->hide();
    Settle();
    EXPECT_EQ(strip.height(), 2 * TInstrumentStrip::cHeight);
    EXPECT_EQ(frame.CoveredTop(), stripBottomInMap()) << "it follows the strip";
    EXPECT_EQ(CoveredByStrip(InMain(frame.SearchBar())), 0);

    // The notification bar stays above the re-placed strip.
    ASSERT_NE(NotifyDlg, nullptr);
    NotifyDlg->Notify(TMsgDlgType::mtInformation, QStringLiteral("Brug gaat open"));
    ClosePane(form, false);
    const QObjectList& children = form.layoutMain->children();
    EXPECT_GT(children.indexOf(NotifyDlg), children.indexOf(&strip));
}

// The chart's pages ask for their instrument set: the panels of that set show, and the update
// mark keeps the state it had, shown while an update runs and hidden otherwise.
TEST_F(FormMainStripTest, TheChartsInstrumentSetsShowTheirPanelsAndKeepTheUpdateMark) {
    TFormMain& form = StartForm(1400);
    TInstrumentStrip& strip = *form.Strip();
    TFrameMap& frame = *form.FrameMap();
    ASSERT_TRUE(frame.OnShowInstruments);
    struct TCase {
        const char* Name;
        int Set;
        bool UpdateBefore;
    };
    const TCase cases[] = {
        {"default set during an update", 0, true},
        {"tracking set during an update", TFrameMapTracks::cTrackingInstruments, true},
        {"default set, no update", 0, false},
        {"tracking set, no update", TFrameMapTracks::cTrackingInstruments, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        form.ShowInstruments(c.UpdateBefore ? TInstruments(AllInstruments)
                                            : TInstruments(AllInstruments).Exclude(TInstrument::instrUpdate));
        frame.OnShowInstruments(&frame, c.Set);
        Settle();
        EXPECT_EQ(form.Instruments().Contains(TInstrument::instrUpdate), c.UpdateBefore);
        EXPECT_EQ(strip.rectUpdate->isVisible(), c.UpdateBefore);
        EXPECT_TRUE(strip.rectGPS->isVisible());
        EXPECT_TRUE(strip.rectSoG->isVisible());
        EXPECT_FALSE(strip.rectCtS->isVisible()) << "course to steer is no part of either set";
    }
}
