// The data layers on the map frame: layer files from a real layers folder loaded onto a frame
// over a plain chart from a loopback tile server, checked on the pixels the user sees — markers
// at their positions, clusters that split when zooming in, hide and restore, the progress bar,
// refused second loads and marker clicks.

#include "SeaChartFixture.h"
#include "uFrameInfobox.h"
#include "uFrameMap.h"
#include "uFrameMapLayers.h"
#include "uFrameMapPointOnRoute.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerAccess.h"
#include "uMarkerFields.h"
#include "uMyShip.h"
#include "uOverlays.h"
#include "uSettingsObject.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QToolButton>

#include <cmath>
#include <map>

namespace {

// The test colours differ from each other by more than 40 in at least one channel, the tolerance
// Near allows, so a pixel that matches one of them cannot match another. Keep that distance when
// adding a colour.
const QRgb cSea = qRgb(170, 200, 230);
const QRgb cLockColour = qRgb(0, 160, 0);
const QRgb cBridgeColour = qRgb(200, 0, 200);
const QRgb cClusterColour = qRgb(230, 120, 0);

// A marker layer file: header, then one marker per position.
QByteArray LayerText(const char* aKeyword, const char* aCaption, QRgb aColour, bool aVisible,
                     const std::vector<std::pair<double, double>>& aPositions, bool aClusters = false) {
    // Several tests patch this text by replacing exact strings such as "UseOnMarkerClick=True" and
    // "InitialVisible=True". A changed spelling here would make those replacements match nothing,
    // without an error.
    QByteArray text = "Markers\r\n[GroupSettings]\r\nGroupType=";
    text += aKeyword;
    // The caption carries a language prefix: "NL=Sluizen" in the file comes back as the group name
    // "Sluizen".
    text += "\r\nCaption=NL=";
    text += aCaption;
    text +=
        aVisible ? "\r\nVisible=True\r\nInitialVisible=True" : "\r\nVisible=False\r\nInitialVisible=False";
    // qRgb puts 255 in the alpha byte, so the mask drops it before "$FF" is written in front. The
    // padding keeps leading zeros: the lock colour gives "a000", which becomes "00a000" and then
    // "$FF00a000".
    text += "\r\nClickable=True\r\nShowHint=True\r\nUseOnMarkerClick=True\r\nUseOnMarkerDblClick=True"
            "\r\n[MarkerSettings]\r\nClickable=True\r\nColor=$FF" +
            QByteArray::number(aColour & 0xFFFFFF, 16).rightJustified(6, '0') + "\r\nScale=1\r\n";
    if (aClusters) {
        text += "Clusterable=True\r\n[ClusterSettings]\r\nClusterable=True\r\nHasClusters="
                "True\r\n\r\nClusterSettings\r\n";
        // No padding is needed here, because the red value 230 already fills the first two digits:
        // the result is "$FFe67800". A cluster colour with red below 16 would need the padding
        // used for the marker colour.
        text += "ClusterColor=$FF" + QByteArray::number(cClusterColour & 0xFFFFFF, 16) + "\r\n";
        // The last cluster zoom of 12 is what the tests build on: at zoom 10 and 11 they expect
        // clusters, at 14 separate markers.
        text +=
            "ClusterOpacity=100\r\nClusterWidthHeight=30\r\nClusterSmallWidthHeight=16\r\n"
            "ClusterSwitchZoom=4\r\nClusterMaxZoom=12\r\nClusterMinZoom=0\r\n"
            "ClusterMaxPixelDistance=60\r\nClusterZoomWhenClicked=False\r\nClusterUseOnColorSize=True\r\n";
    }
    // This section has to stay last, because tests that need special marker properties pass no
    // positions and append their own marker lines to the returned text.
    text += "[StartMarkers]\r\n";
    int i = 0;
    for (const auto& [lat, lng] : aPositions) {
        // Both %1 places take the same counter, so the first position {20.0, 10.0} becomes
        // "name=m0;prop=Name:m0;lat=20.000000;lng=10.000000;". Tests rely on these names, for
        // example "m1" for the second marker. Six decimals keep the 0.0015 degree steps of the
        // cluster rows exact.
        text += QStringLiteral("name=m%1;prop=Name:m%1;lat=%2;lng=%3;\r\n")
                    .arg(i++)
                    .arg(lat, 0, 'f', 6)
                    .arg(lng, 0, 'f', 6)
                    .toUtf8();
    }
    return text;
}

// Compares channel by channel and ignores alpha. With the default tolerance the lock colour (0,
// 160, 0) accepts (40, 120, 40) but not (41, 160, 0), which leaves room for softened edges.
bool Near(QRgb aPixel, QRgb aWanted, int aTolerance = 40) {
    return std::abs(qRed(aPixel) - qRed(aWanted)) <= aTolerance &&
           std::abs(qGreen(aPixel) - qGreen(aWanted)) <= aTolerance &&
           std::abs(qBlue(aPixel) - qBlue(aWanted)) <= aTolerance;
}

// Searches a square around the rounded position: radius 6 looks at 13 by 13 pixels. Pixels outside
// the image are skipped, so a position off the screen gives false; a check that something is
// absent therefore says something only for a position inside the picture.
bool AnyNear(const QImage& aImage, QPointF aAt, int aRadius, QRgb aWanted) {
    const int cx = qRound(aAt.x()), cy = qRound(aAt.y());
    for (int y = cy - aRadius; y <= cy + aRadius; ++y)
        for (int x = cx - aRadius; x <= cx + aRadius; ++x)
            if (aImage.valid(x, y) && Near(aImage.pixel(x, y), aWanted))
                return true;
    return false;
}

// A test writes its layer files first and then calls MakeFrame, which creates the settings and
// reads their layers group. Only after that do Layers, Layer, Shot and AtControl work, as they go
// through the global Settings or the frame.
class FrameLayersTest : public ::testing::Test {
protected:
    void SetUp() override { WriteSeaChart(fDir, fServer, TSeaChartBounds{30, 20, 10, 0}, true); }

    // The frame goes before the settings, because its data layers listen to the settings tree and
    // hold on to layers that the settings own. Clearing the global keeps the next test from
    // reaching the deleted object.
    void TearDown() override {
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
    }

    // Only the bare file name is passed; the same name without the folder is what Layer later
    // compares with Filename.
    void WriteLayer(const QString& aName, const QByteArray& aText) { fDir.Write("layers/" + aName, aText); }

    // Call this once per test: a second call would overwrite Settings without deleting the first
    // object. The returned reference is valid until TearDown resets the frame.
    TFrameMap& MakeFrame(int aZoom) {
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        Settings->LoadProperties(TSettingsGroups{TSettingsGroup::sgLayers});
        fFrame = std::make_unique<TFrameMap>();
        fFrame->resize(640, 480);
        // Without the animation a test can compute positions and take pictures right after
        // SetZoom, with no zoom steps in between.
        fFrame->Map->SetZoomAnimation(false);
        fFrame->Initialize();
        fFrame->InitializeOverlays();
        fFrame->ShowMap(false);
        fFrame->show();
        // Latitude comes first, then longitude. The tests place their markers close to this point
        // so that they fall inside the 640 by 480 frame.
        fFrame->Map->setCenter(20, 10);
        fFrame->Map->SetZoom(aZoom);
        return *fFrame;
    }

    TLayers* Layers() { return Settings->Layers(); }
    // Finds a layer by its bare file name and gives null when there is none. The settings keep
    // ownership, so the pointer also stays usable after the chart's layers are cleared.
    TLayer* Layer(const QString& aFile) {
        for (TLayer* layer : Layers()->Layers())
            if (layer->Filename() == aFile)
                return layer;
        return nullptr;
    }

    // Waits up to 30 seconds until the map has its tiles, then takes the picture. A timeout marks
    // the test as failed but still returns a picture, so the pixel checks after it may fail as
    // well. Some tests drop the result and call this only to have the map drawn.
    QImage Shot() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        return fFrame->Map->ScreenShot();
    }
    // Goes from degrees to map coordinates and from there to pixels in the control. The result
    // holds for the current centre and zoom only, so it has to be computed again after each
    // SetZoom.
    QPointF AtControl(double aLat, double aLng) {
        return fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the server
    // and the frame that use it.
    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
};

} // namespace

// Follows two layers of different kinds through loading, drawing, clearing and loading again. The
// two files have their own colours, so the picture shows which layer drew which marker.
TEST_F(FrameLayersTest, LayersLoadOntoTheChartAtTheirPositionsWithProgress) {
    WriteLayer("locks.txt", LayerText("LOCK", "Sluizen", cLockColour, true, {{20.0, 10.0}, {20.05, 10.1}}));
    WriteLayer("bridges.txt", LayerText("bridgefixed", "Bruggen", cBridgeColour, true, {{19.95, 9.9}}));
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    EXPECT_FALSE(layers.HasDataLayers());
    ASSERT_EQ(Layers()->Count(), 2);

    int befores = 0, afters = 0, refusedAfters = 0;
    std::vector<int> barValues;
    bool barShownWhileLoading = false;
    layers.OnBeforeLoadLayers = [&](QObject* aSender) {
        EXPECT_EQ(aSender, &frame);
        ++befores;
    };
    layers.OnAfterLoadLayers = [&](QObject*) { ++afters; };
    layers.OnAfterLoadLayer = [&](QObject*, TLayer* aLayer) {
        EXPECT_TRUE(aLayer->Loaded());
        EXPECT_TRUE(layers.LayersLoading());
        // The bar is hidden again before LoadLayers returns, so it can only be seen from inside
        // this callback. The result is collected here and checked after the load.
        barShownWhileLoading = barShownWhileLoading || !layers.ProgressBar->isHidden();
        barValues.push_back(layers.ProgressBar->value());
        EXPECT_EQ(layers.ProgressBar->maximum(), 2);
        // A second load while this one runs is refused and fires no after-load event.
        const int before = afters;
        layers.LoadLayers_Async(Layers());
        refusedAfters += afters - before;
    };
    // The load is finished when this call returns, so the counters can be checked straight away
    // without waiting for events.
    layers.LoadLayers(Layers());

    EXPECT_EQ(befores, 1);
    EXPECT_EQ(afters, 1);
    EXPECT_EQ(refusedAfters, 0);
    EXPECT_FALSE(layers.LayersLoading());
    EXPECT_TRUE(barShownWhileLoading);
    EXPECT_EQ(barValues, (std::vector<int>{1, 0})) << "the bar runs down from full, one step per layer";
    EXPECT_TRUE(layers.ProgressBar->isHidden());
    EXPECT_TRUE(layers.HasDataLayers());
    TLayer* locks = Layer("locks.txt");
    ASSERT_NE(locks, nullptr);
    ASSERT_NE(locks->Shapes(), nullptr);
    EXPECT_EQ(locks->GroupName(), QStringLiteral("Sluizen"));
    const auto* settings = dynamic_cast<TGroupSettings*>(locks->Shapes()->Data());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->TagString, QStringLiteral("canclear"));

    const QImage shot = Shot();
    EXPECT_TRUE(AnyNear(shot, AtControl(20.0, 10.0), 6, cLockColour));
    EXPECT_TRUE(AnyNear(shot, AtControl(20.05, 10.1), 6, cLockColour));
    EXPECT_TRUE(AnyNear(shot, AtControl(19.95, 9.9), 6, cBridgeColour));
    EXPECT_TRUE(Near(shot.pixel(AtControl(20.1, 9.8).toPoint()), cSea)) << "nothing where no marker is";

    // Clearing takes the data layers and nothing else; the layers are not loaded any more.
    layers.ClearLayers();
    EXPECT_FALSE(layers.HasDataLayers());
    // Clearing detaches the shapes but keeps the layer object in the settings, which is why the
    // pointer taken before can still be asked here.
    EXPECT_EQ(locks->Shapes(), nullptr);
    EXPECT_FALSE(locks->Loaded());
    EXPECT_NE(frame.Shapes().FindGroup(QStringLiteral("_MapPointers")), nullptr);
    EXPECT_FALSE(AnyNear(Shot(), AtControl(20.0, 10.0), 6, cLockColour));

    // Loading again brings them back.
    layers.OnAfterLoadLayer = nullptr;
    layers.LoadDataLayers(Layers());
    EXPECT_TRUE(layers.HasDataLayers());
    EXPECT_TRUE(AnyNear(Shot(), AtControl(20.0, 10.0), 6, cLockColour));
}

// Both files use the keyword LOCK but different colours, so the picture can show whose style the
// shared group ended up with.
TEST_F(FrameLayersTest, TwoLayersOfOneKindShareTheirGroupAndBothGoWhenCleared) {
    WriteLayer("locks_a.txt", LayerText("LOCK", "Sluizen", cLockColour, true, {{20.0, 10.0}}));
    WriteLayer("locks_b.txt", LayerText("LOCK", "Sluizen", cBridgeColour, true, {{20.05, 10.1}}));
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    TLayer* a = Layer("locks_a.txt");
    TLayer* b = Layer("locks_b.txt");
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->Shapes(), nullptr);
    // The group is found by its kind and not by its file, so the second file adds its marker to
    // the group the first one made. Code that changes or frees the shapes of one layer therefore
    // touches the other layer too.
    EXPECT_EQ(a->Shapes(), b->Shapes());
    EXPECT_EQ(a->Shapes()->Name(), QStringLiteral("LOCK"));
    // The file loaded last styles the whole group: both locks in its colour.
    const QImage shot = Shot();
    EXPECT_TRUE(AnyNear(shot, AtControl(20.0, 10.0), 6, cBridgeColour));
    EXPECT_TRUE(AnyNear(shot, AtControl(20.05, 10.1), 6, cBridgeColour));

    layers.ClearLayers();
    // Both layers pointed at one group, so clearing has to reset each of them. Resetting only one
    // would leave the other with a pointer to a freed group.
    for (const TLayer* layer : {a, b}) {
        SCOPED_TRACE(layer->Filename().toStdString());
        EXPECT_EQ(layer->Shapes(), nullptr) << "no layer keeps the group that went";
        EXPECT_FALSE(layer->Loaded());
    }
    EXPECT_EQ(frame.Shapes().FindGroup(QStringLiteral("LOCK")), nullptr);
    EXPECT_FALSE(AnyNear(Shot(), AtControl(20.05, 10.1), 6, cBridgeColour));
}

// No layer file is written here, so the settings hold an empty list. The after-load event still
// comes, so code that waits for the end of a load is not left hanging, while the before-load event
// stays out because nothing starts.
TEST_F(FrameLayersTest, AnEmptyLayerListWarnsAndRaisesOnlyTheAfterLoadEvent) {
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    int befores = 0, afters = 0;
    QStringList warnings;
    layers.OnBeforeLoadLayers = [&](QObject*) { ++befores; };
    layers.OnAfterLoadLayers = [&](QObject*) { ++afters; };
    layers.OnNotify = [&](TMsgDlgType aType, const QString& aText, bool aAutoHide) {
        EXPECT_EQ(aType, TMsgDlgType::mtWarning);
        EXPECT_TRUE(aAutoHide);
        warnings << aText;
    };
    layers.LoadLayers(Layers());
    EXPECT_EQ(befores, 0);
    EXPECT_EQ(afters, 1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("/GOTO ABOUT")));
    EXPECT_FALSE(layers.HasDataLayers());
}

TEST_F(FrameLayersTest, ClustersAtLowZoomSplitIntoMarkersWhenZoomingIn) {
    // Five markers 0.0015 degrees apart span 0.006 degrees, with the third at longitude 10.003.
    // That middle is where the cluster is looked for below.
    std::vector<std::pair<double, double>> row;
    for (int i = 0; i < 5; ++i)
        row.emplace_back(20.0, 10.0 + i * 0.0015);
    WriteLayer("locks.txt", LayerText("LOCK", "Sluizen", cLockColour, true, row, true));
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    ASSERT_TRUE(layers.HasDataLayers());

    // Zoom 10: one cluster in the layer's cluster colour where the row lies.
    QImage shot = Shot();
    EXPECT_EQ(frame.Shapes().DrawnClusters(), 1);
    EXPECT_EQ(frame.Shapes().DrawnMarkers(), 0);
    EXPECT_TRUE(AnyNear(shot, AtControl(20.0, 10.003), 8, cClusterColour));
    EXPECT_FALSE(AnyNear(shot, AtControl(20.0, 10.003), 8, cLockColour));

    // The ship-fit verdict colours a lock cluster; without one the layer's colour stays.
    layers.OnClusterShipFitColor = [](TECCluster* aCluster) -> std::optional<std::uint32_t> {
        // The colour is given only for a cluster of five, so the red seen later also proves that
        // the handler received the whole row as one cluster.
        if (aCluster->Count() == 5)
            return TFrameMapLayers::cClusterColorNoFit;
        return std::nullopt;
    };
    frame.Map->update();
    frame.Map->SetZoom(11); // the clusters are coloured as they are made
    shot = Shot();
    EXPECT_EQ(frame.Shapes().DrawnClusters(), 1);
    // The expected colour is written out, which pins what cClusterColorNoFit must look like on
    // screen. Its blue of 88 lies too far from the 0 of the layer's own cluster colour for Near to
    // confuse the two.
    EXPECT_TRUE(AnyNear(shot, AtControl(20.0, 10.003), 8, qRgb(0xCA, 0x58, 0x58)));

    // Zoom 14, past the clusters' last zoom: five markers where the file puts them.
    frame.Map->SetZoom(14);
    shot = Shot();
    // Distance alone would not split the row. On 256-pixel tiles zoom 14 has about 11650 pixels
    // per degree, so neighbours stand some 17 pixels apart, still below the cluster distance of
    // 60. The last cluster zoom of 12 is what separates them.
    EXPECT_EQ(frame.Shapes().DrawnClusters(), 0);
    EXPECT_EQ(frame.Shapes().DrawnMarkers(), 5);
    for (const auto& [lat, lng] : row)
        EXPECT_TRUE(AnyNear(shot, AtControl(lat, lng), 6, cLockColour)) << lng;
}

TEST_F(FrameLayersTest, HoldingTheHideButtonHidesTheLayersAndReleaseRestoresOnlyTheVisibleOnes) {
    WriteLayer("locks.txt", LayerText("LOCK", "Sluizen", cLockColour, true, {{20.0, 10.0}}));
    WriteLayer("bridges.txt", LayerText("bridgefixed", "Bruggen", cBridgeColour, false, {{20.0, 10.1}}));
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    // A plain hide takes only groups whose layer is listable, as the last part of this test shows,
    // so without this line holding the button would hide nothing.
    Layers()->SetAllListable(true);
    layers.LoadLayers(Layers());
    TECShapes* locks = Layer("locks.txt")->Shapes();
    TECShapes* bridges = Layer("bridges.txt")->Shapes();
    ASSERT_TRUE(locks && bridges);
    ASSERT_TRUE(locks->getVisible());
    ASSERT_FALSE(bridges->getVisible());

    // A release without a press does nothing.
    layers.btnShowLayers->released();
    EXPECT_TRUE(locks->getVisible());
    EXPECT_FALSE(bridges->getVisible());

    // Qt signals are public functions, so calling pressed or released raises the signal directly
    // and runs the connected code without real mouse input.
    layers.btnShowLayers->pressed();
    EXPECT_TRUE(layers.LayersHidden());
    EXPECT_FALSE(locks->getVisible());
    EXPECT_FALSE(AnyNear(Shot(), AtControl(20.0, 10.0), 6, cLockColour));
    layers.btnShowLayers->released();
    EXPECT_FALSE(layers.LayersHidden());
    EXPECT_TRUE(locks->getVisible());
    EXPECT_FALSE(bridges->getVisible()) << "the group hidden before the press stays hidden";
    const QImage shot = Shot();
    EXPECT_TRUE(AnyNear(shot, AtControl(20.0, 10.0), 6, cLockColour));
    EXPECT_FALSE(AnyNear(shot, AtControl(20.0, 10.1), 6, cBridgeColour));

    // A second hide before the restore starts a new list: what the first hid stays hidden.
    layers.HideLayers(false);
    layers.HideLayers(false);
    // The second hide found the locks already hidden and so had nothing to record. The restore
    // works from that newer list and brings nothing back.
    layers.RestoreLayers();
    EXPECT_FALSE(locks->getVisible());

    // Not listable and not all layers: a plain hold leaves the group alone, the rotation's
    // hide of all layers takes it.
    locks->setVisible(true);
    Layers()->SetAllListable(false);
    layers.HideLayers(false);
    EXPECT_TRUE(locks->getVisible());
    layers.RestoreLayers();
    layers.HideLayers(true);
    EXPECT_FALSE(locks->getVisible());
    layers.RestoreLayers();
    EXPECT_TRUE(locks->getVisible());
}

TEST_F(FrameLayersTest, AClickOnAMarkerOpensTheInfoBoxWithItAndRaisesTheMarkerClick) {
    WriteLayer("locks.txt", LayerText("LOCK", "Sluizen", cLockColour, true, {{20.0, 10.0}, {20.0, 10.2}}));
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    ASSERT_TRUE(layers.HasDataLayers());
    std::vector<TECShape*> clicked;
    layers.OnMarkerClick = [&](QObject* aSender, TECShape* aItem) {
        EXPECT_EQ(aSender, &frame);
        clicked.push_back(aItem);
    };
    // The picture is not used; the call makes sure the markers are drawn and the map is settled
    // before the click, so that the click can hit one.
    Shot();
    // The second marker is clicked, not the first, so the longitude 10.2 and the title "m1" prove
    // that the position decided which marker was found.
    const QPointF at = AtControl(20.0, 10.2);
    Mouse(frame.Map, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(frame.Map, QEvent::MouseButtonRelease, at, Qt::NoButton);
    ASSERT_EQ(clicked.size(), 1u);
    auto* marker = dynamic_cast<TECShapeMarker*>(clicked[0]);
    ASSERT_NE(marker, nullptr);
    EXPECT_NEAR(marker->Longitude(), 10.2, 1e-6);
    EXPECT_EQ(marker->getGroup(), Layer("locks.txt")->Shapes());

    // The info box opens beside the marker with the marker's name in its title.
    auto* box = dynamic_cast<TFrameInfobox*>(frame.Infobox());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("m1"));
    EXPECT_EQ(box->Item(), marker);
    const QImage image = box->grab().toImage();
    // The title's letters: pixels of the title that differ from its bar's colour.
    const QRect title(box->lblTitle->mapTo(box, QPoint(0, 0)), box->lblTitle->size());
    std::map<QRgb, int> colours;
    for (int x = title.left(); x <= title.right(); ++x)
        for (int y = title.top(); y <= title.bottom(); ++y)
            ++colours[image.pixel(x, y)];
    // The most frequent colour in the title is taken as its background, and what remains are
    // letters. In a title of 2000 pixels with 1900 of one colour, 100 pixels would count as text.
    // An empty title would leave none and fail the check below.
    int bar = 0;
    for (const auto& [colour, count] : colours)
        bar = std::max(bar, count);
    EXPECT_GT(title.width() * title.height() - bar, 10);

    // A double click hides the box and asks for the marker's details, then raises the click.
    TECShape* details = nullptr;
    layers.OnMarkerDblClick = [&](QObject*, TECShape* aItem) { details = aItem; };
    layers.DoMarkerDblClick(marker);
    EXPECT_EQ(details, marker);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(FrameLayersTest, AClusterClickListsItsMarkersAndAGroupWithoutHintsShowsNoBox) {
    std::vector<std::pair<double, double>> row;
    for (int i = 0; i < 3; ++i)
        row.emplace_back(20.0, 10.0 + i * 0.0015);
    WriteLayer("locks.txt", LayerText("LOCK", "Sluizen", cLockColour, true, row, true));
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    ASSERT_TRUE(layers.HasDataLayers());
    Shot();
    ASSERT_EQ(frame.Shapes().DrawnClusters(), 1);
    // Longitude 10.0015 is the middle one of the three markers and so the centre of their cluster.
    const QPointF at = AtControl(20.0, 10.0015);
    Mouse(frame.Map, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(frame.Map, QEvent::MouseButtonRelease, at, Qt::NoButton);
    auto* box = dynamic_cast<TFrameInfobox*>(frame.Infobox());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->ItemCount(), 3);
    EXPECT_EQ(box->lblNavigation->text(), QStringLiteral("1 / 3"));
    // The box is closed first, so that finding it hidden at the end means the next click did not
    // open it.
    box->HideBox();

    // A group whose settings forbid hints: no box, the click event still comes.
    auto* settings = dynamic_cast<TGroupSettings*>(Layer("locks.txt")->Shapes()->Data());
    ASSERT_NE(settings, nullptr);
    // This changes the settings object that the loaded group carries, so it counts for the next
    // click without loading the layer again.
    settings->ShowHint = false;
    int clicks = 0;
    layers.OnMarkerClick = [&](QObject*, TECShape*) { ++clicks; };
    // The handler is called directly with a marker because at this zoom the markers are drawn as
    // one cluster and cannot be clicked one by one.
    layers.DoMarkerClick(Layer("locks.txt")->Shapes()->Markers().getMarker(0));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(FrameLayersTest, AMarkerWithALeadingLineBearingGetsExactlyOneLineHowEverOftenItIsDrawn) {
    // The empty position list yields only the header sections; the one marker with its bearing is
    // appended below.
    QByteArray text = LayerText("LOCK", "Sluizen", cLockColour, true, {});
    text.replace("UseOnMarkerClick=True", "UseOnMarkerClick=True\r\nUseOnMarkerAfterDraw=True");
    // Bearing 90: the line runs 1389 m the other way, to the west.
    text += "name=Havenlicht;prop=Name:Havenlicht#13##10#" + MarkerKey(TPOIField::fldLeadingLine).toUtf8() +
            ":90;lat=20.000000;lng=10.000000;\r\n";
    WriteLayer("locks.txt", text);
    TFrameMap& frame = MakeFrame(14);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    ASSERT_TRUE(layers.HasDataLayers());
    for (int i = 0; i < 4; ++i) { // drawn again and again
        Shot();
        frame.Map->update();
        QCoreApplication::processEvents();
    }
    // The line need not be there as soon as a paint ends, so the test waits for it. The group
    // itself may still be missing at first, hence the null check.
    ASSERT_TRUE(WaitFor([&] {
        const TECShapes* group = frame.Shapes().FindGroup(TFrameMapLayers::cLeadingLineGroup);
        return group && group->Lines().Count() > 0;
    }));
    // Draws a few more times now that the line exists, so that a second line added by a later
    // paint would show up in the count.
    for (int i = 0; i < 3; ++i) {
        Shot();
        QCoreApplication::processEvents();
    }
    const TECShapes* group = frame.Shapes().FindGroup(TFrameMapLayers::cLeadingLineGroup);
    ASSERT_EQ(group->Lines().Count(), 1);
    const TECShapeLine* line = group->Lines().getLine(0);
    EXPECT_FALSE(line->Clickable());
    EXPECT_EQ(line->Weight(), 1);
    EXPECT_EQ(line->PenStyle(), TPenStyle::psDashDot);

    // On screen: dark dashes from the marker westwards, nothing to the east.
    const QImage shot = Shot();
    const QPointF at = AtControl(20.0, 10.0);
    int west = 0, east = 0;
    // Looks at three pixel rows, since a line one pixel thick can land a row beside the rounded
    // position. The sea colour has a grey value of 194, so anything below 169 counts as dark.
    const auto dark = [&](int aX) {
        for (int dy = -1; dy <= 1; ++dy)
            if (qGray(shot.pixel(aX, qRound(at.y()) + dy)) < qGray(cSea) - 25)
                return true;
        return false;
    };
    // Starting 20 pixels out skips the marker's own picture. On 256-pixel tiles a pixel at zoom 14
    // and latitude 20 is about 9 metres, so the line of 1389 metres is some 154 pixels long and
    // the scan up to 140 stays within it.
    for (int dx = 20; dx < 140; ++dx) {
        west += dark(qRound(at.x()) - dx) ? 1 : 0;
        east += dark(qRound(at.x()) + dx) ? 1 : 0;
    }
    // The dash-dot pen leaves gaps, so only more than 30 of the 120 columns have to be dark. To
    // the east a single dark column is already a failure.
    EXPECT_GT(west, 30);
    EXPECT_EQ(east, 0);
    // Clearing the data layers leaves the line's own group alone.
    layers.ClearLayers();
    EXPECT_NE(frame.Shapes().FindGroup(TFrameMapLayers::cLeadingLineGroup), nullptr);
}

TEST_F(FrameLayersTest, CityLabelsFollowTheLanguageAtTheNextPaintOncePerChange) {
    const QByteArray keyword = TGroupTypeHelper::ToString(TGroupType::gtCitiesM).toUtf8();
    QByteArray text = LayerText(keyword.constData(), "Steden", cLockColour, true, {});
    text.replace("UseOnMarkerClick=True", "UseOnMarkerClick=True\r\nUseOnMarkerBeforeDraw=True");
    // This replacement needs a layer made with aVisible true; a hidden one contains
    // "InitialVisible=False" and would stay as it is.
    text.replace("InitialVisible=True", "InitialVisible=True\r\nMinZoom=0");
    text += "name=Zwolle;prop=Name:Zwolle#13##10#" + MarkerKey(TPOIField::fldDisplayText).toUtf8() +
            ":Zwolle (stad);lat=20.000000;lng=10.000000;\r\n";
    text += "name=Kampen;prop=Name:Kampen;lat=20.010000;lng=10.010000;\r\n";
    WriteLayer("cities.txt", text);
    TFrameMap& frame = MakeFrame(12);
    TFrameMapLayers& layers = frame.DataLayers();
    TLanguage language = TLanguage::lngDutch;
    // The language is captured by reference, so assigning the local variable later changes what
    // the layers are told at their next question.
    layers.CurrentLanguage = [&] { return language; };
    layers.LoadLayers(Layers());
    ASSERT_TRUE(layers.HasDataLayers());
    Shot();
    ASSERT_EQ(frame.Shapes().DrawnMarkers(), 2);
    const TECShapes* group = Layer("cities.txt")->Shapes();
    ASSERT_NE(group, nullptr);
    TECShapeMarker* zwolle = group->Markers().getMarker(0);
    TECShapeMarker* kampen = group->Markers().getMarker(1);
    const QString stamp = MarkerKey(TPOIField::fldLanguageUsedOnMap);
    EXPECT_EQ(zwolle->Description(), QStringLiteral("Zwolle (stad)"));
    EXPECT_EQ(kampen->Description(), QStringLiteral("Kampen")) << "without a display text the name";
    EXPECT_EQ(zwolle->getProperty(stamp), QStringLiteral("nl"));

    // Once made, a label is left alone until the language changes.
    zwolle->SetDescription(QStringLiteral("kept"));
    // The marker still carries the stamp "nl" and the language is still Dutch, so this paint must
    // not rebuild the label. The text "kept" would be lost if it did.
    frame.Map->update();
    Shot();
    EXPECT_EQ(zwolle->Description(), QStringLiteral("kept"));
    language = TLanguage::lngEnglish;
    // Changing the variable tells the layers nothing by itself; the update forces the paint in
    // which the stamp is compared with the language.
    frame.Map->update();
    Shot();
    EXPECT_EQ(zwolle->getProperty(stamp), QStringLiteral("en"));
    // The display text is the same in both languages, so the proof that the label was made again
    // is that "kept" has gone.
    EXPECT_EQ(zwolle->Description(), QStringLiteral("Zwolle (stad)"));
}

TEST_F(FrameLayersTest, ALightWithSectorsIsDrawnWithItsArcsInTheirColours) {
    const QByteArray keyword = TGroupTypeHelper::ToString(TGroupType::gtLight).toUtf8();
    QByteArray text = LayerText(keyword.constData(), "Lichten", cLockColour, true, {});
    text.replace("UseOnMarkerClick=True", "UseOnMarkerClick=True\r\nUseOnMarkerBeforeDraw=True");
    // Red from 90 to 180 degrees, green from 300 to 60: the arcs lie on the light's side, so
    // red shows to the north-west of the light and green to the south. The marker text form
    // carries the sectors' ";" as "#59#".
    text += "name=Licht;prop=Name:Licht#13##10#" + MarkerKey(TPOIField::fldSectors).toUtf8() +
            ":[{'90'#59#'180'#59#'$FFFF0000'}#44#{'300'#59#'60'#59#'$FF00FF00'}];lat=20.000000;lng=10.000000;"
            "\r\n";
    WriteLayer("lights.txt", text);
    TFrameMap& frame = MakeFrame(14);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    ASSERT_TRUE(layers.HasDataLayers());
    Shot(); // the first paint draws the light's picture
    const QImage shot = Shot();
    const QPointF at = AtControl(20.0, 10.0);
    // Along a ray from the light: is any pixel of that colour?
    const auto colourOnRay = [&](double aCanvasDeg, QRgb aColour) {
        // The angle is measured on the canvas, where y grows downwards: 0 points east, 90 south
        // and 225 north-west. Compass bearings lie 90 degrees further, so north-west is 315 on the
        // compass and 225 here.
        const double a = aCanvasDeg * M_PI / 180;
        for (int r = 4; r < 200; ++r) {
            const QPoint p(qRound(at.x() + r * std::cos(a)), qRound(at.y() + r * std::sin(a)));
            if (!shot.rect().contains(p))
                break;
            const QColor c = shot.pixelColor(p);
            const QColor want = QColor::fromRgb(aColour);
            if (std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
                std::abs(c.blue() - want.blue()) < 40)
                return true;
        }
        return false;
    };
    // Sector bearings are seen towards the light, so the arc lies opposite. Red from 90 to 180 has
    // its middle at 135, which gives compass 315, or 225 on the canvas. Green from 300 to 60 has
    // its middle at 0, which gives south, or 90 on the canvas.
    EXPECT_TRUE(colourOnRay(225, qRgb(255, 0, 0))) << "the red sector";
    EXPECT_TRUE(colourOnRay(90, qRgb(0, 255, 0))) << "the green sector";
    // Canvas angle 0 is east of the light, where the bearing towards it is 270. That lies in
    // neither sector, so neither colour may appear there.
    EXPECT_FALSE(colourOnRay(0, qRgb(255, 0, 0)));
    EXPECT_FALSE(colourOnRay(0, qRgb(0, 255, 0)));
}

TEST_F(FrameLayersTest, AClusterOfBridgesTooNarrowForTheOwnShipTakesTheNoFitColour) {
    // Five fixed bridges 2 m wide, clustered at zoom 10; the own ship is 3 m wide.
    QByteArray text = LayerText("bridgefixed", "Bruggen", cBridgeColour, true, {}, true);
    // The bridge width is written with a decimal comma, "2,00", in metres, while SetWidth below
    // takes centimetres: 300 for a ship of 3 metres.
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral("name=b%1;prop=Name:b%1#13##10#Max_breedte:2,00;lat=20.000000;lng=%2;\r\n")
                    .arg(i)
                    .arg(10.0 + i * 0.0015, 0, 'f', 6)
                    .toUtf8();
    WriteLayer("bridges.txt", text);
    TFrameMap& frame = MakeFrame(10);
    TMyShip* ship = Settings->MyShip();
    ship->SetWidth(300);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    ASSERT_TRUE(layers.HasDataLayers());

    // Not accounting for the ship's dimensions: the layer's own cluster colour.
    ship->SetAccountForShipDimensions(false);
    QImage shot = Shot();
    ASSERT_EQ(frame.Shapes().DrawnClusters(), 1);
    EXPECT_TRUE(AnyNear(shot, AtControl(20.0, 10.003), 8, cClusterColour));

    ship->SetAccountForShipDimensions(true);
    frame.Map->SetZoom(11); // the clusters are coloured as they are made
    shot = Shot();
    ASSERT_EQ(frame.Shapes().DrawnClusters(), 1);
    EXPECT_TRUE(AnyNear(shot, AtControl(20.0, 10.003), 8, qRgb(0xCA, 0x58, 0x58)));
}

// A bridge of a hidden layer picked in a page's list of points on the route: its layer becomes
// visible, the chart centres on it and its info box opens.
TEST_F(FrameLayersTest, APointOnTheRouteOfAHiddenLayerShowsItsLayerAndOpensItsInfo) {
    WriteLayer("bridges.txt",
               LayerText("bridgefixed", "Bruggen", cBridgeColour, false, {{20.0, 10.0}, {20.1, 10.3}}));
    TFrameMap& frame = MakeFrame(10);
    TFrameMapLayers& layers = frame.DataLayers();
    layers.LoadLayers(Layers());
    TLayer* layer = Layer("bridges.txt");
    ASSERT_TRUE(layer && layer->Shapes());
    ASSERT_FALSE(layer->Visible());
    std::vector<TECShape*> clicked;
    layers.OnMarkerClick = [&](QObject*, TECShape* aItem) { clicked.push_back(aItem); };
    TECShape* bridge = layer->Shapes()->Markers().getMarker(1);
    ASSERT_TRUE(bridge);

    // The bridge passed in is the second one, at latitude 20.1 and longitude 10.3, away from the
    // starting centre, so the checks on the map's position can only pass if the chart really
    // moved.
    ShowPointOnRouteOnMap(frame.MapContext(), frame.MapNotices(), frame.DataLayers(), bridge);
    EXPECT_TRUE(layer->Visible());
    EXPECT_NEAR(frame.Map->Latitude(), 20.1, 1e-6);
    EXPECT_NEAR(frame.Map->Longitude(), 10.3, 1e-6);
    // Exactly one marker click is raised, so code listening to OnMarkerClick also hears a bridge
    // that was picked from a list.
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], bridge);
    auto* box = dynamic_cast<TFrameInfobox*>(frame.Infobox());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->lblTitle->text(), QStringLiteral("m1"));
    ShowPointOnRouteOnMap(frame.MapContext(), frame.MapNotices(), frame.DataLayers(),
                          nullptr); // nothing to show
    EXPECT_EQ(clicked.size(), 1u);
}

// The data layers hear the settings tree themselves, with no main window: a layer switched off
// in the settings leaves the chart, switched on it comes back.
TEST_F(FrameLayersTest, ALayerSwitchedInTheSettingsLeavesAndReturnsWithoutAMainWindow) {
    WriteLayer("locks.txt", LayerText("LOCK", "Sluizen", cLockColour, true, {{20.0, 10.0}}));
    TFrameMap& frame = MakeFrame(10);
    frame.DataLayers().LoadLayers(Layers());
    TLayer* locks = Layer("locks.txt");
    ASSERT_TRUE(locks && locks->Shapes());
    ASSERT_TRUE(AnyNear(Shot(), AtControl(20.0, 10.0), 6, cLockColour));

    locks->SetVisible(false);
    // Switching off only hides the group: Shapes still points to it, which is why switching on
    // brings the marker back without another load.
    EXPECT_FALSE(locks->Shapes()->getVisible());
    EXPECT_FALSE(AnyNear(Shot(), AtControl(20.0, 10.0), 6, cLockColour));
    locks->SetVisible(true);
    EXPECT_TRUE(AnyNear(Shot(), AtControl(20.0, 10.0), 6, cLockColour));
}
