// A marker's details page in the map frame's info pane: opened by a double click on a marker of
// a layer loaded from a real layers folder, once per marker, with the tab colours and picture a
// user sees; and the wind-turbine clusters drawn with their layer's picture. Rendered offscreen
// over a chart from a loopback tile server; the panels come from the content-frame factory, in
// which the test registers a small marker panel.

#include "SeaChartFixture.h"
#include "uContentFrameFactory.h"
#include "uCustomContentFrame.h"
#include "uECCluster.h"
#include "uFrameInfobox.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uGroupSettings.h"
#include "uInfoPanePageControl.h"
#include "uLayers.h"
#include "uLogging.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <map>

namespace {

const QRgb cSea = qRgb(170, 200, 230);
const QRgb cHarbourColour = qRgb(0, 0, 200);
// Has to match the rgb(0, 160, 0) in the style sheet of TTestMarkerPanel, since tests compare a
// pixel of the page with it exactly.
const QRgb cPanelColour = qRgb(0, 160, 0);
const QRgb cClusterColour = qRgb(60, 60, 200); // far from the red of the turbines' frame
const QRgb cTurbinePicture = qRgb(255, 230, 0);

// A marker panel painted in one colour that counts what the host asks of it.
class TTestMarkerPanel : public TCustomContentMarkerFrame {
public:
    TTestMarkerPanel(QWidget* aOwner, TECShapeMarker* aMarker) : TCustomContentMarkerFrame(aOwner, aMarker) {
        // Lets the widget paint the background given by its style sheet; Qt leaves that out for
        // some custom widgets without this attribute.
        setAttribute(Qt::WA_StyledBackground, true);
        setStyleSheet(QStringLiteral("QFrame { background-color: rgb(0, 160, 0); }"));
    }
    // The two counters replace real content, so a test can check that the host called the panel
    // exactly once.
    void Display() override { ++Displayed; }
    void MarkerImageChanged() override { ++ImageChanges; }
    int Displayed = 0;
    int ImageChanges = 0;
};

// A page of another kind (route, track, notices), told by the frame's page-type hook.
class TTestPagePanel : public TCustomContentFrame {
public:
    // Has no owner at first; AddPage puts it in a page. Its kind is read by the OnPageTypeOf hook
    // that MakeFrame installs.
    explicit TTestPagePanel(TPageType aType) : TCustomContentFrame(nullptr), Type(aType) {}
    TPageType Type;
};

struct TMarkerLine {
    QString Name; // empty: a marker without a name
    double Lat;
    double Lng;
};

// A marker layer file: header, optional clusters, then the markers.
QByteArray LayerText(const char* aKeyword, QRgb aColour, const std::vector<TMarkerLine>& aMarkers,
                     bool aClusters = false) {
    QByteArray text = "Markers\r\n[GroupSettings]\r\nGroupType=";
    text += aKeyword;
    text += "\r\nCaption=NL=";
    text += aKeyword;
    // The alpha byte is masked off and the hex number padded to six digits. qRgb(0, 0, 200) gives
    // c8, then 0000c8, and so $FF0000c8; without the padding the digits would land in the wrong
    // place.
    text += "\r\nVisible=True\r\nInitialVisible=True\r\nClickable=True\r\nShowHint=True"
            "\r\nUseOnMarkerClick=True\r\nUseOnMarkerDblClick=True"
            "\r\n[MarkerSettings]\r\nClickable=True\r\nColor=$FF" +
            QByteArray::number(aColour & 0xFFFFFF, 16).rightJustified(6, '0') + "\r\nScale=1\r\n";
    if (aClusters) {
        // Both the marker settings and the cluster settings get their switch, followed by the
        // block of values. The cluster test works at zoom 10, inside the range 0 to 12 given here.
        text += "Clusterable=True\r\n[ClusterSettings]\r\nClusterable=True\r\nHasClusters="
                "True\r\n\r\nClusterSettings\r\n";
        text += "ClusterColor=$FF" + QByteArray::number(cClusterColour & 0xFFFFFF, 16) + "\r\n";
        text += "ClusterOpacity=100\r\nClusterBorderSize=0\r\nClusterWidthHeight=30\r\n"
                "ClusterSmallWidthHeight=16\r\nClusterSwitchZoom=4\r\nClusterMaxZoom=12\r\n"
                "ClusterMinZoom=0\r\nClusterMaxPixelDistance=60\r\nClusterZoomWhenClicked=False\r\n"
                "ClusterUseOnColorSize=True\r\nClusterUseOnDraw=True\r\n";
    }
    text += "[StartMarkers]\r\n";
    for (const TMarkerLine& marker : aMarkers) {
        // A marker without a name gets just its position. arg() fills both %1 places with the name
        // in one call, and the six decimals are written with a point whatever the locale.
        QString line;
        if (!marker.Name.isEmpty())
            line = QStringLiteral("name=%1;prop=Name:%1;").arg(marker.Name);
        line += QStringLiteral("lat=%1;lng=%2;\r\n").arg(marker.Lat, 0, 'f', 6).arg(marker.Lng, 0, 'f', 6);
        text += line.toUtf8();
    }
    return text;
}

// The tolerance applies to each channel separately and is inclusive: with 40, a channel of 200
// accepts 160 to 240.
bool Near(QRgb aPixel, QRgb aWanted, int aTolerance = 40) {
    return std::abs(qRed(aPixel) - qRed(aWanted)) <= aTolerance &&
           std::abs(qGreen(aPixel) - qGreen(aWanted)) <= aTolerance &&
           std::abs(qBlue(aPixel) - qBlue(aWanted)) <= aTolerance;
}

// The colour covering most of a rectangle: a tab's fill under its caption.
QRgb DominantColour(const QImage& aImage, const QRect& aRect) {
    // The smoothed edges of caption letters spread over many colours with few pixels each, so the
    // fill has the highest count. Alpha is forced to opaque so that it cannot split one colour
    // into several entries.
    std::map<QRgb, int> counts;
    for (int y = aRect.top(); y <= aRect.bottom(); ++y)
        for (int x = aRect.left(); x <= aRect.right(); ++x)
            if (aImage.valid(x, y))
                ++counts[aImage.pixel(x, y) | 0xFF000000u];
    QRgb best = 0;
    // Starts below any real count. On a tie the lower colour value wins, because the map is sorted
    // and the comparison is strict; a rectangle wholly outside the image gives 0.
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            best = colour;
            most = count;
        }
    return best;
}

// Both ends of the rectangle are included, as QRect::bottom() and right() are the last pixels
// inside. Pixels outside the image are skipped, so a misplaced rectangle counts 0.
int CountNear(const QImage& aImage, const QRect& aRect, QRgb aWanted, int aTolerance) {
    int n = 0;
    for (int y = aRect.top(); y <= aRect.bottom(); ++y)
        for (int x = aRect.left(); x <= aRect.right(); ++x)
            if (aImage.valid(x, y) && Near(aImage.pixel(x, y), aWanted, aTolerance))
                ++n;
    return n;
}

// A square with the point in its middle: radius 2 looks at 5 by 5 pixels. It absorbs the rounding
// from map coordinates to pixels.
bool AnyNear(const QImage& aImage, QPointF aAt, int aRadius, QRgb aWanted, int aTolerance = 40) {
    const QRect box(qRound(aAt.x()) - aRadius, qRound(aAt.y()) - aRadius, 2 * aRadius + 1, 2 * aRadius + 1);
    return CountNear(aImage, box, aWanted, aTolerance) > 0;
}

// A pixel of the red frame (also where its one-pixel line was shared with a neighbour).
bool AnyRed(const QImage& aImage, const QRect& aBox) {
    // The limits let blended red lines through but keep out the other colours of the cluster test:
    // the turbine picture (255, 230, 0) fails on green and the cluster disc (60, 60, 200) on red.
    for (int y = aBox.top(); y <= aBox.bottom(); ++y)
        for (int x = aBox.left(); x <= aBox.right(); ++x)
            if (aImage.valid(x, y)) {
                const QRgb p = aImage.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) < 150 && qBlue(p) < 100)
                    return true;
            }
    return false;
}

// Markers come either from layer files, written before MakeFrame and loaded with LoadLayers, or
// are added straight to a shapes group. Opening one runs through the factory to the creator in
// SetUp, which records the panel it makes.
class FrameDetailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteSeaChart(fDir, fServer, std::nullopt, true);
        // Opening a route page changes this global, so it is kept here and restored in TearDown.
        fSavedModus = gMapModus;
        InitializeContentFrameFactory();
        const auto creator = [this](QWidget* aOwner, TECShapeMarker* aMarker) -> TCustomContentMarkerFrame* {
            auto* panel = new TTestMarkerPanel(aOwner, aMarker);
            // C++ calls nothing by itself once the constructors have finished, so the creator
            // makes this call before the host gets the panel.
            panel->AfterConstruction();
            fPanels.push_back(panel);
            return panel;
        };
        // Harbours, locks and general places have a panel here; the other kinds do not.
        for (TMarkerPanelKind kind :
             {TMarkerPanelKind::mpkHarbour, TMarkerPanelKind::mpkLock, TMarkerPanelKind::mpkGeneral})
            ContentFrameFactory->RegisterMarkerPanel(kind, creator);
    }

    void TearDown() override {
        // The frame and its panels go first, while the factory and the settings still exist.
        // Closing the factory also drops the creator, which holds a pointer to this fixture.
        fFrame.reset();
        FinalizeContentFrameFactory();
        gMapModus = fSavedModus;
        delete Settings;
        Settings = nullptr;
    }

    void WriteLayer(const QString& aName, const QByteArray& aText) { fDir.Write("layers/" + aName, aText); }

    TFrameMap& MakeFrame(int aZoom, double aLat = 20, double aLng = 10) {
        // Does not free earlier settings. A test that calls this twice has to destroy the frame
        // and delete Settings in between. Layer files must be written before, because the layers
        // are read on the next line.
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});
        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(900, 600);
        // Without the animation SetZoom takes effect at once, so positions worked out right after
        // it are final.
        fFrame->Map->SetZoomAnimation(false);
        fFrame->Initialize();
        fFrame->InitializeOverlays();
        fFrame->ShowMap(false);
        fFrame->show();
        // The view is set after the start-up steps, so that it is the test's centre and zoom that
        // stand.
        fFrame->Map->setCenter(aLat, aLng);
        fFrame->Map->SetZoom(aZoom);
        // Answers ptNone for a panel that is no TTestPagePanel, marker panels included; the frame
        // has to recognise those in another way.
        fFrame->InfoPane().OnPageTypeOf = [](TCustomContentFrame* aFrame) {
            auto* panel = dynamic_cast<TTestPagePanel*>(aFrame);
            return panel ? panel->Type : TPageType::ptNone;
        };
        return *fFrame;
    }

    // Finds a layer by its file name and gives nullptr if it was not loaded, which MarkerOf passes
    // on so that tests can assert on it.
    TLayer* Layer(const QString& aFile) {
        for (TLayer* layer : Settings->Layers()->Layers())
            if (layer->Filename() == aFile)
                return layer;
        return nullptr;
    }
    TECShapeMarker* MarkerOf(const QString& aFile, int aIndex) {
        TLayer* layer = Layer(aFile);
        return layer && layer->Shapes() ? layer->Shapes()->Markers().getMarker(aIndex) : nullptr;
    }

    // Waits for the tiles first, since a picture taken earlier could miss parts of the chart or
    // still show old ones.
    QImage MapShot() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->Map->ScreenShot();
    }
    QImage FrameShot() {
        // The pane comes before the tiles: while it moves, the chart changes width and may need
        // other tiles, so settling them first would be too early.
        WaitForPane();
        MapShot();
        return fFrame->grab().toImage();
    }
    void WaitForPane() {
        EXPECT_TRUE(WaitFor([&] { return !fFrame->InfoPaneAnimating(); }, std::chrono::seconds(20)));
        // Runs what was queued when the animation ended, such as the removal of a page or a show
        // that was put off.
        QCoreApplication::processEvents();
    }
    QPointF AtControl(double aLat, double aLng) {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }
    // A double click as the user makes it: press, release, double click, release.
    void DoubleClick(double aLat, double aLng) {
        // The position is taken from a settled view, and anew for each double click, because
        // opening a page moves and narrows the chart.
        MapShot();
        const QPointF at = AtControl(aLat, aLng);
        Mouse(fFrame->Map, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(fFrame->Map, QEvent::MouseButtonRelease, at, Qt::NoButton);
        Mouse(fFrame->Map, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        Mouse(fFrame->Map, QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    // Where tab aIndex lies in the frame's picture, shrunk off its edge lines.
    QRect TabInFrame(int aIndex) {
        // The tab bar has its own coordinates, so the corner is mapped to the frame. Two pixels
        // are cut from each side to keep edge lines out of the colour count.
        QTabBar* bar = fFrame->InfoPane().PageControl->tabBar();
        const QRect tab = bar->tabRect(aIndex).adjusted(2, 2, -2, -2);
        return QRect(bar->mapTo(fFrame.get(), tab.topLeft()), tab.size());
    }
    QPoint PageCentreInFrame(QWidget* aPage) { return aPage->mapTo(fFrame.get(), aPage->rect().center()); }
    // Gives nullptr for a page whose content is of another kind, as well as for a page without
    // content.
    TTestMarkerPanel* PanelOf(QWidget* aPage) {
        return dynamic_cast<TTestMarkerPanel*>(fFrame->GetContentFrame(aPage));
    }

    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
    // One entry for each panel ever created, so the size shows whether a panel was made
    // needlessly. An entry turns null when its panel is destroyed.
    std::vector<QPointer<TTestMarkerPanel>> fPanels;
    TMapModus fSavedModus = TMapModus::mmNone;
};

} // namespace

TEST_F(FrameDetailsTest, DoubleClickOnAMarkerOpensItsPageBesideTheChartOnceHoweverOftenItIsDone) {
    WriteLayer("harbours.txt", LayerText("harbour", cHarbourColour, {{"Sixhaven", 20.0, 10.0}}));
    TFrameMap& frame = MakeFrame(12);
    frame.DataLayers().LoadLayers(Settings->Layers());
    TECShapeMarker* marker = MarkerOf("harbours.txt", 0);
    ASSERT_NE(marker, nullptr);
    const QString logFile = fDir.File("details-log.txt");
    // Logging starts just before the clicks, so the lines counted at the end belong to them and
    // not to the start-up.
    ASSERT_TRUE(TryLogStart(logFile));

    DoubleClick(20.0, 10.0);
    ASSERT_EQ(frame.PageCount(), 1);
    QWidget* page = frame.ActivePage();
    TTestMarkerPanel* panel = PanelOf(page);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Marker(), marker);
    EXPECT_EQ(panel->parentWidget(), page) << "the factory made the panel in the page";
    EXPECT_EQ(panel->Displayed, 1);
    EXPECT_EQ(frame.InfoPane().PageControl->tabText(0), QStringLiteral("Sixhaven"));
    EXPECT_EQ(frame.PageByMarker(marker), page);
    ASSERT_NE(frame.Infobox(), nullptr);
    EXPECT_FALSE(frame.Infobox()->isVisible()) << "the first click's info box goes for the page";

    QImage shot = FrameShot();
    EXPECT_TRUE(frame.InfoPaneVisible());
    EXPECT_EQ(shot.pixel(PageCentreInFrame(page)), cPanelColour) << "the panel shows beside the chart";
    // The active marker tab: its fill and its caption in the marker-page colours.
    EXPECT_EQ(DominantColour(shot, TabInFrame(0)), qRgb(0xD1, 0xD1, 0xD6));
    // Smoothed letters have few pixels in their full colour, so a handful close to the caption
    // colour is enough proof.
    EXPECT_GT(CountNear(shot, TabInFrame(0), qRgb(0x42, 0x4F, 0x78), 30), 5);

    // The same marker again: no second page, the one page stays active.
    DoubleClick(20.0, 10.0);
    WaitForPane();
    EXPECT_EQ(frame.PageCount(), 1);
    EXPECT_EQ(frame.ActivePage(), page);
    // Still one panel in total: the second double click did not even create one that was then
    // thrown away.
    EXPECT_EQ(fPanels.size(), 1u);

    // The log is stopped before the file is read, so that the lines are complete.
    LogStop();
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Two double clicks but one such line, because the second merely activates the open page.
    EXPECT_EQ(text.count(QStringLiteral("TFrameMap.DisplayDetails - Sixhaven")), 1) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("TFrameMap.ShowInfoPane - show - Active page 'Sixhaven' => marker "
                                     "'Sixhaven'")))
        << text.toStdString();
}

TEST_F(FrameDetailsTest, ASecondMarkerGetsItsOwnPageAndAnOpenPageIsActivatedAgain) {
    WriteLayer("harbours.txt", LayerText("harbour", cHarbourColour,
                                         {{"Sixhaven", 20.0, 10.0}, {"Oranjesluis", 20.0, 10.01}}));
    TFrameMap& frame = MakeFrame(13);
    frame.DataLayers().LoadLayers(Settings->Layers());
    TECShapeMarker* first = MarkerOf("harbours.txt", 0);
    TECShapeMarker* second = MarkerOf("harbours.txt", 1);
    ASSERT_TRUE(first && second);

    // Calls the handler of a marker double click directly, so this test needs no pixel positions.
    frame.DataLayers().DoMarkerDblClick(first);
    QWidget* firstPage = frame.ActivePage();
    frame.DataLayers().DoMarkerDblClick(second);
    QWidget* secondPage = frame.ActivePage();
    ASSERT_EQ(frame.PageCount(), 2);
    ASSERT_NE(firstPage, secondPage);
    EXPECT_EQ(PanelOf(secondPage)->Marker(), second);

    QImage shot = FrameShot();
    EXPECT_EQ(shot.pixel(PageCentreInFrame(secondPage)), cPanelColour);
    EXPECT_EQ(DominantColour(shot, TabInFrame(0)), qRgb(0xEF, 0xEF, 0xF4)) << "inactive marker tab";
    EXPECT_EQ(DominantColour(shot, TabInFrame(1)), qRgb(0xD1, 0xD1, 0xD6)) << "active marker tab";

    // The info box's "more" opens the details as a double click does: the open page again.
    frame.InfoboxShow(first->WeakRef().lock());
    auto* box = dynamic_cast<TFrameInfobox*>(frame.Infobox());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->OnMoreClick);
    // Runs the handler as the box's "more" button would. The first marker already has a page, so
    // the count stays at two and that page becomes active.
    box->OnMoreClick(box, first);
    EXPECT_EQ(frame.PageCount(), 2);
    EXPECT_EQ(frame.ActivePage(), firstPage);
    EXPECT_FALSE(box->isVisible());
    shot = FrameShot();
    EXPECT_EQ(DominantColour(shot, TabInFrame(0)), qRgb(0xD1, 0xD1, 0xD6));
    EXPECT_EQ(DominantColour(shot, TabInFrame(1)), qRgb(0xEF, 0xEF, 0xF4));
}

TEST_F(FrameDetailsTest, TheOpeningPaneKeepsTheMarkerOnTheChartAndAFollowedShipInItsCentre) {
    // Near the chart's left edge (about 70 px in at zoom 12), where the opening pane cuts the
    // chart away.
    WriteLayer("harbours.txt", LayerText("harbour", cHarbourColour, {{"Westhaven", 20.0, 9.87}}));
    for (const bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "ship followed" : "no ship");
        TFrameMap& frame = MakeFrame(12);
        frame.DataLayers().LoadLayers(Settings->Layers());
        if (followed) {
            // Has to be set before the position arrives, so that the boat update already works
            // with a followed ship.
            Settings->MyShip()->SetKeepCentered(true);
            frame.ShipShow();
            frame.UpdateBoatPosition(20.0, 10.0, 5, 90, 0);
            ASSERT_TRUE(frame.OwnShipFix().Present);
        }
        // At zoom 12 a degree of longitude is 256 * 4096 / 360, about 2913 pixels. The marker lies
        // 0.13 degrees west of the centre, about 379 pixels, which in a chart 900 wide leaves it
        // near x = 71.
        ASSERT_LT(AtControl(20.0, 9.87).x(), 120);
        DoubleClick(20.0, 9.87); // the double click also zooms in around the marker
        ASSERT_EQ(frame.PageCount(), 1);
        WaitForPane();
        ASSERT_TRUE(frame.InfoPaneVisible());
        const QImage shot = MapShot();
        ASSERT_LT(shot.width(), 600) << "the pane narrowed the chart";
        if (followed) {
            // The ship's position must be the middle of the narrowed chart, not of the earlier
            // one; the 3 pixels allow for rounding.
            const QPointF ship = AtControl(20.0, 10.0);
            EXPECT_NEAR(ship.x(), shot.width() / 2.0, 3);
            EXPECT_NEAR(ship.y(), shot.height() / 2.0, 3);
        } else {
            // Without a ship the marker itself has to be in view, at least 20 pixels from each
            // edge, and its colour has to be found there.
            const QPointF at = AtControl(20.0, 9.87);
            EXPECT_TRUE(QRectF(20, 20, shot.width() - 40, shot.height() - 40).contains(at))
                << at.x() << "," << at.y() << " on " << shot.width();
            EXPECT_TRUE(AnyNear(shot, at, 6, cHarbourColour)) << "the marker's picture is seen there";
        }
        // MakeFrame allocates new settings on the next round, so this round's are freed here,
        // after the frame that uses them.
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }
}

TEST_F(FrameDetailsTest, WhichMarkersGetAPageAndWhatItIsCalled) {
    TFrameMap& frame = MakeFrame(10);
    struct TCase {
        const char* Why;
        TGroupType Kind;
        QString Name;
        bool Page;
        QString Title;
    };
    const TCase cases[] = {
        {"a named harbour is titled with its name", TGroupType::gtHarbours, "Jachthaven", true, "Jachthaven"},
        {"a marker without a name gets the unknown title", TGroupType::gtLocks, "", true, "[onbekend]"},
        {"a facility opens the general panel", TGroupType::gtFacilities, "Kraan", true, "Kraan"},
        {"companies have no panel at all", TGroupType::gtCompanies, "Werf", false, ""},
        {"a kind with a panel that was not registered leaves no empty page", TGroupType::gtVDJS, "VDJS",
         false, ""},
        {"an AIS target has no panel", TGroupType::gtTargets, "Schip", false, ""},
    };
    double lng = 10.0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // Markers are added straight to the group of their kind, so no layer files are needed. The
        // kind alone decides which panel the factory is asked for.
        TECShapes* group = frame.ShapesGroup(TGroupTypeHelper::ToString(c.Kind));
        // Each marker lies 0.01 degree further east, so no two share a position.
        TECShapeMarker* marker = group->Markers().Add(20.0, lng += 0.01);
        marker->SetName(c.Name);
        const int before = frame.PageCount();
        frame.DisplayDetails(marker);
        EXPECT_EQ(frame.PageCount(), before + (c.Page ? 1 : 0));
        if (c.Page) {
            EXPECT_EQ(frame.InfoPane().PageControl->tabText(frame.InfoPane().PageControl->currentIndex()),
                      c.Title);
            EXPECT_EQ(frame.PageByMarker(marker), frame.ActivePage());
        }
    }
    // A null marker must be ignored: the count stays at the three pages of the cases above that
    // expect one.
    frame.DisplayDetails(nullptr);
    EXPECT_EQ(frame.PageCount(), 3);
}

TEST_F(FrameDetailsTest, ThePanelsButtonsHideThePaneLocateTheMarkerAndAskForARoute) {
    TFrameMap& frame = MakeFrame(12);
    TECShapes* harbours = frame.ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TECShapeMarker* marker = harbours->Markers().Add(20.3, 10.4);
    marker->SetName(QStringLiteral("Sixhaven"));
    std::vector<TECShapeMarker*> routeTo;
    // Collects the markers for which a route is asked, so both the marker and the number of
    // requests can be checked.
    frame.OnRouteFromInfobox = [&](TObject*, TECShapeMarker* aMarker) { routeTo.push_back(aMarker); };

    frame.DisplayDetails(marker);
    TTestMarkerPanel* panel = PanelOf(frame.ActivePage());
    ASSERT_NE(panel, nullptr);
    WaitForPane();
    // isHidden() reports whether the button itself was hidden, whereas isVisible() would also
    // depend on the pane around it.
    EXPECT_FALSE(panel->btnRoute->isHidden()) << "outside route editing the route button shows";

    panel->btnRoute->click();
    EXPECT_EQ(routeTo, std::vector<TECShapeMarker*>{marker});

    // Puts the view away from the marker, so the two checks below can hold only if LocateOnMap
    // moved it.
    frame.Map->setCenter(20, 10);
    panel->LocateOnMap();
    EXPECT_NEAR(frame.Map->Latitude(), 20.3, 1e-6);
    EXPECT_NEAR(frame.Map->Longitude(), 10.4, 1e-6);

    panel->btnHide->click();
    WaitForPane();
    EXPECT_TRUE(frame.InfoPaneCollapsed()) << "the hide button folds the pane to its tabs";
    EXPECT_EQ(frame.PageCount(), 1);

    // A new page while a route is being edited (its page active): its route button stays hidden.
    frame.AddPage(new TTestPagePanel(TPageType::ptRoute), QStringLiteral("Route"));
    // Adding the route page made it active and switched the global mode. The check on the route
    // button below means something only in this mode, hence the assert.
    ASSERT_EQ(gMapModus, TMapModus::mmEditRoute);
    // Another marker is needed, as the first would just bring back its open page with the panel
    // made before route editing.
    TECShapeMarker* other = harbours->Markers().Add(20.31, 10.41);
    frame.DisplayDetails(other);
    TTestMarkerPanel* second = PanelOf(frame.ActivePage());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, panel);
    EXPECT_TRUE(second->btnRoute->isHidden());
    WaitForPane();
    EXPECT_TRUE(frame.InfoPaneVisible()) << "opening a page unfolds the pane";
}

// Route, track and notices pages come through AddPage, which gives them their tab colours.
TEST_F(FrameDetailsTest, TabColoursAndPictureFollowThePageType) {
    TFrameMap& frame = MakeFrame(10);
    TECShapes* places = frame.ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtFacilities));
    TECShapeMarker* marker = places->Markers().Add(20.0, 10.0);
    marker->SetName(QStringLiteral("Kraan"));
    QImage red(24, 24, QImage::Format_ARGB32);
    red.fill(qRgb(220, 0, 0));
    marker->SetGraphic(red);

    // The order of adding fixes the tab indices used below: route 0, track 1, notices 2 and the
    // marker 3.
    QWidget* route = frame.AddPage(new TTestPagePanel(TPageType::ptRoute), QStringLiteral("Route"));
    frame.AddPage(new TTestPagePanel(TPageType::ptTrack), QStringLiteral("Track"));
    frame.AddPage(new TTestPagePanel(TPageType::ptNotices), QStringLiteral("BaZ"));
    frame.DisplayDetails(marker);
    QWidget* markerPage = frame.ActivePage();
    const int markerIndex = frame.InfoPane().PageControl->indexOf(markerPage);
    ASSERT_EQ(markerIndex, 3);
    EXPECT_FALSE(frame.InfoPane().PageControl->tabIcon(markerIndex).isNull())
        << "the marker's picture on its tab";
    EXPECT_TRUE(frame.InfoPane().PageControl->tabIcon(0).isNull());

    QImage shot = FrameShot();
    const QRgb blue = qRgb(0x45, 0x63, 0xC9);
    EXPECT_EQ(DominantColour(shot, TabInFrame(0)), blue) << "route tab";
    EXPECT_EQ(DominantColour(shot, TabInFrame(1)), blue) << "track tab";
    // The style's own colour is not fixed, so the test checks that the tab has neither the blue
    // nor the colour of an inactive marker tab.
    EXPECT_NE(DominantColour(shot, TabInFrame(2)), blue) << "the notices tab keeps the style's look";
    EXPECT_NE(DominantColour(shot, TabInFrame(2)), qRgb(0xEF, 0xEF, 0xF4));
    EXPECT_GT(CountNear(shot, TabInFrame(markerIndex), qRgb(220, 0, 0), 30), 20) << "the picture shows";

    // The route page active: white caption on the blue tab.
    frame.InfoPane().PageControl->setCurrentWidget(route);
    shot = FrameShot();
    EXPECT_EQ(DominantColour(shot, TabInFrame(0)), blue);
    EXPECT_GT(CountNear(shot, TabInFrame(0), qRgb(255, 255, 255), 30), 5);
    EXPECT_EQ(DominantColour(shot, TabInFrame(markerIndex)), qRgb(0xEF, 0xEF, 0xF4));

    // New marker pictures (a ship change, a reload): the panel redraws its picture and the tab
    // takes the marker's new one.
    QImage yellow(24, 24, QImage::Format_ARGB32);
    yellow.fill(qRgb(240, 220, 0));
    marker->SetGraphic(yellow);
    // Setting the graphic changes the marker; this call is what tells the frame to pass the new
    // picture on to panel and tab.
    frame.DataLayers().AssignMarkerImages();
    EXPECT_EQ(PanelOf(markerPage)->ImageChanges, 1);
    shot = FrameShot();
    EXPECT_GT(CountNear(shot, TabInFrame(markerIndex), qRgb(240, 220, 0), 30), 20);
    // Not one pixel of the old red may be left, which shows that the icon was replaced and not
    // drawn over.
    EXPECT_EQ(CountNear(shot, TabInFrame(markerIndex), qRgb(220, 0, 0), 30), 0);
}

TEST_F(FrameDetailsTest, TheActivePageForTheLog) {
    TFrameMap& frame = MakeFrame(10);
    EXPECT_EQ(frame.LogActivePage(), QStringLiteral("TFrameMap.ShowInfoPane: no active page"));

    TECShapes* harbours = frame.ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TECShapeMarker* marker = harbours->Markers().Add(20.0, 10.0);
    marker->SetName(QStringLiteral("Sixhaven"));
    // The group type and GUID are read from the marker's properties and appear in brackets in the
    // log text.
    marker->setProperty(QStringLiteral("GroupType"), QStringLiteral("harbour"));
    marker->setProperty(QStringLiteral("GUID"), QStringLiteral("{A1}"));
    frame.DisplayDetails(marker);
    EXPECT_EQ(frame.LogActivePage(),
              QStringLiteral("Active page 'Sixhaven' => marker 'Sixhaven' (harbour, {A1})"));

    // A panel whose marker went (notices are rebuilt) names no marker.
    PanelOf(frame.ActivePage())->DetachMarker();
    EXPECT_EQ(frame.LogActivePage(), QStringLiteral("Active page 'Sixhaven' => no marker found"));

    frame.AddPage(new TTestPagePanel(TPageType::ptRoute), QStringLiteral("Route"));
    EXPECT_EQ(frame.LogActivePage(), QStringLiteral("Active page 'Route'"));
}

TEST_F(FrameDetailsTest, AMarkerOpenedAgainWhileItsLastPageSlidesOutGetsAFreshPageThatStays) {
    TFrameMap& frame = MakeFrame(12);
    TECShapes* harbours = frame.ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TECShapeMarker* marker = harbours->Markers().Add(20.0, 10.0);
    marker->SetName(QStringLiteral("Sixhaven"));
    frame.DisplayDetails(marker);
    WaitForPane();
    // Held by QPointer since this page is deleted during the test; the pointer turning null is the
    // sign that it happened.
    QPointer<QWidget> old = frame.ActivePage();

    // The tab's close button: the only page slides out and is removed when the pane is shut.
    frame.PageControlBeforeClosePage(0);
    // The rest of the test depends on the slide-out still running; had it ended already, the
    // marker would simply get a new page.
    ASSERT_TRUE(frame.InfoPaneAnimating());
    frame.DisplayDetails(marker);
    EXPECT_EQ(frame.PageCount(), 2) << "the closing page does not count as the marker's page";
    QPointer<QWidget> fresh = frame.ActivePage();
    ASSERT_NE(fresh, old);

    // The steps are waited for in turn: the slide-out ends, the old page is deleted, and then the
    // show that was put off slides the pane in again.
    WaitForPane();
    EXPECT_TRUE(WaitFor([&] { return old.isNull(); }, std::chrono::seconds(20)));
    WaitForPane();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(frame.PageCount(), 1);
    EXPECT_EQ(frame.ActivePage(), fresh);
    const QImage shot = FrameShot();
    EXPECT_TRUE(frame.InfoPaneVisible()) << "the show asked during the slide-out ran after it";
    EXPECT_EQ(shot.pixel(PageCentreInFrame(fresh)), cPanelColour);
}

TEST_F(FrameDetailsTest, APageWhoseRemovalIsQueuedIsNotTouchedWhenTheFrameGoesFirst) {
    TFrameMap& frame = MakeFrame(12);
    TECShapes* harbours = frame.ShapesGroup(TGroupTypeHelper::ToString(TGroupType::gtHarbours));
    TECShapeMarker* marker = harbours->Markers().Add(20.0, 10.0);
    marker->SetName(QStringLiteral("Sixhaven"));
    frame.DisplayDetails(marker);
    frame.itemCloseTabClick(); // a deferred close: the removal waits in the main thread's queue
    ASSERT_EQ(fPanels.size(), 1u);
    ASSERT_FALSE(fPanels[0].isNull()) << "not freed inside the menu's own event";
    // Destroys the frame while the removal is still queued. The panel must go with the frame, and
    // the event run afterwards must not touch either of them.
    fFrame.reset();
    EXPECT_TRUE(fPanels[0].isNull());
    QCoreApplication::processEvents(); // the queued removal finds no frame and does nothing
    // A second run, in case the first one queued something new.
    QCoreApplication::processEvents();
}

TEST_F(FrameDetailsTest, WindTurbineClustersShowTheirLayersPictureFramedInRedOtherClustersDoNot) {
    std::vector<TMarkerLine> turbines, locks;
    // At zoom 10 a degree is about 728 pixels, so neighbours lie about 1 pixel apart and each
    // group of four spans just over 3, well within the cluster distance of 60. The two groups are
    // 0.3 degree or some 218 pixels apart and stay separate.
    for (int i = 0; i < 4; ++i) {
        turbines.push_back({QStringLiteral("t%1").arg(i), 20.0, 10.0 + i * 0.0015});
        locks.push_back({QStringLiteral("l%1").arg(i), 20.0, 10.3 + i * 0.0015});
    }
    WriteLayer("turbines.txt", LayerText("windturbine", cHarbourColour, turbines, true));
    WriteLayer("locks.txt", LayerText("LOCK", cHarbourColour, locks, true));
    TFrameMap& frame = MakeFrame(10, 20.0, 10.15);
    frame.DataLayers().LoadLayers(Settings->Layers());
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(cTurbinePicture);
    for (const char* file : {"turbines.txt", "locks.txt"}) {
        auto* settings = dynamic_cast<TGroupSettings*>(Layer(file)->Shapes()->Data());
        ASSERT_NE(settings, nullptr) << file;
        // Both layers get the same plain picture in place of their own, so a difference between
        // the clusters comes from the kind of layer and not from its picture.
        settings->FreeBitmaps();
        settings->AddBitmap(std::make_unique<QImage>(picture));
    }
    frame.Map->update();
    const QImage shot = MapShot();
    ASSERT_EQ(frame.Shapes().DrawnClusters(), 2);

    struct TCase {
        const char* Why;
        const char* File;
        bool Framed;
    };
    for (const TCase& c :
         {TCase{"the turbines' picture over the cluster, framed in red", "turbines.txt", true},
          TCase{"a lock cluster keeps its own disc", "locks.txt", false}}) {
        SCOPED_TRACE(c.Why);
        TECClusterManager& manager = Layer(c.File)->Shapes()->ClusterManager();
        ASSERT_EQ(manager.Clusters().size(), 1u);
        const TECCluster& cluster = *manager.Clusters().front();
        EXPECT_EQ(cluster.Count(), 4);
        const QPointF centre = AtControl(cluster.Latitude(), cluster.Longitude());
        const double half = cluster.Width / 2.0;
        ASSERT_GT(half, 5);
        // The centre shows either the picture or the cluster's own colour. Checking both also
        // catches a cluster that was not drawn at all.
        EXPECT_EQ(AnyNear(shot, centre, 2, cTurbinePicture, 20), c.Framed);
        EXPECT_EQ(AnyNear(shot, centre, 2, cClusterColour, 20), !c.Framed);
        // The frame lies on the box's four sides; the picture is not filled over by it.
        const QPoint mid = centre.toPoint();
        const int h = qRound(half);
        // Four small boxes lie across the expected edges, 5 pixels deep to allow for rounding and
        // 7 long. With a half size of 15 the left one covers x from 17 to 13 pixels left of the
        // middle.
        const QRect sides[] = {
            QRect(mid.x() - h - 2, mid.y() - 3, 5, 7), QRect(mid.x() + h - 2, mid.y() - 3, 5, 7),
            QRect(mid.x() - 3, mid.y() - h - 2, 7, 5), QRect(mid.x() - 3, mid.y() + h - 2, 7, 5)};
        for (const QRect& side : sides)
            EXPECT_EQ(AnyRed(shot, side), c.Framed) << side.x() << "," << side.y();
        // Looks at the inner half of the box, clear of the frame: with h = 15 it reaches 7 pixels
        // to each side, while the lines lie at 15.
        EXPECT_FALSE(AnyRed(shot, QRect(mid.x() - h / 2, mid.y() - h / 2, h, h))) << "no fill";
    }
}
