// The AIS windows on a real frame over a plain-sea chart, with a real registry: a click on an
// AIS marker opens one card beside it, a cluster opens one card that steps through its targets
// (recognised again by its targets after the map rebuilt its clusters), and the list opens once.

#include "SeaChartFixture.h"
#include "uAISListener_Map.h"
#include "uAISManager.h"
#include "uECCluster.h"
#include "uFrameFloat_AISDetails.h"
#include "uFrameFloat_AISTargets.h"
#include "uFrameMap.h"
#include "uFrameMapAIS.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

constexpr double cLat = 20;
constexpr double cLng = 10;

class FrameMapAISTest : public ::testing::Test {
protected:
    void SetUp() override {
        fPrevious = AISManager;
        AISManager = &fRegistry;
        WriteSeaChart(fDir, fServer, TSeaChartBounds{30, 20, 10, 0}, false);
        Settings = new TSettings(fDir.File("main.ini"), nullptr);
        fFrame = MakeShownFrame(QSize(900, 700), cLat, cLng, 16);
        // Three vessels close together and one apart.
        Add(244000001, "ALPHA", cLat, cLng);
        Add(244000002, "BRAVO", cLat, cLng + 0.005);
        Add(244000003, "CHARLIE", cLat + 0.003, cLng + 0.0025);
        Add(244000004, "DELTA", cLat + 0.05, cLng + 0.05);
    }
    void TearDown() override {
        fFrame.reset();
        delete Settings;
        Settings = nullptr;
        AISManager = fPrevious;
    }
    void Add(std::int32_t aMMSI, const char* aName, double aLat, double aLng) {
        TTarget report;
        report.mmsi = aMMSI;
        report.MessageType = 1;
        report.lat = aLat;
        report.long_ = aLng;
        report.latavail = report.longavail = true;
        report.speed = 4;
        report.speedavail = true;
        fRegistry.Add(report)->SetVesselName(QString::fromLatin1(aName));
    }
    void Settle() {
        EXPECT_TRUE(WaitFor([&] { return fFrame->Map->TilesSettled(); }, std::chrono::seconds(30)));
        fFrame->Map->ScreenShot(); // a paint builds the clusters
    }
    void Click(double aLat, double aLng) {
        const QPointF at = fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(aLat, aLng));
        Mouse(fFrame->Map, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(fFrame->Map, QEvent::MouseButtonRelease, at, Qt::NoButton);
        QApplication::processEvents();
    }
    const TECCluster* ClusterOf(int aCount) {
        TECShapes* group = fFrame->AISMarkers()->AISGroup();
        for (const TClusterRef& cluster : group->ClusterManager().Clusters())
            if (cluster->Count() == aCount)
                return cluster.get();
        return nullptr;
    }
    TFrameMapAIS& AIS() { return fFrame->AIS(); }

    TAISManager fRegistry;
    TAISManager* fPrevious = nullptr;
    TTempDir fDir;
    THttpTestServer fServer;
    std::unique_ptr<TFrameMap> fFrame;
};

} // namespace

TEST_F(FrameMapAISTest, AMarkerClickOpensOneCardBesideItsMarker) {
    Settle();
    Click(cLat, cLng);
    auto cards = AIS().Cards();
    ASSERT_EQ(cards.size(), 1u);
    TFrameFloat_AISDetails* card = cards[0];
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->lblTitle->text(), "ALPHA");
    EXPECT_EQ(card->lblMMSIValue->text(), "244000001");
    EXPECT_TRUE(card->objectName().startsWith("FrameFloat_AISDetails_")) << card->objectName().toStdString();
    EXPECT_TRUE(card->Attached());
    EXPECT_FALSE(card->btnShowOnMap->isVisible());
    EXPECT_TRUE(card->Options().AutoClose());
    EXPECT_TRUE(card->btnFrameInfo->isVisible());
    EXPECT_EQ(card->AttachedMarker(), fFrame->AISMarkers()->MarkerOf(fRegistry.Targets().ByMMSI(244000001)));
    // At the marker: its top-left corner on or right of and below the target.
    const QPoint target = fFrame->Map->mapTo(
        card->parentWidget(), fFrame->Map->MapToControl(fFrame->Map->LatLngToXY(cLat, cLng)).toPoint());
    EXPECT_GE(card->x(), target.x());
    EXPECT_GE(card->y(), target.y());
    EXPECT_LT(card->y() - target.y(), 60);
    EXPECT_LT(card->x() - target.x(), 60);

    Click(cLat, cLng); // the same marker again: no second card
    EXPECT_EQ(AIS().Cards().size(), 1u);

    // The info button opens the list on the card's target.
    card->btnFrameInfo->click();
    TFrameFloat_AISTargets* list = AIS().TargetsList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CurrTarget(), fRegistry.Targets().ByMMSI(244000001));
    EXPECT_EQ(list->lbTargets->currentItem()->text(), "ALPHA");
    EXPECT_EQ(AIS().AIS_ShowTargetsList(), list) << "one list";

    // Closed by the user: unsubscribed at once, before the window is freed.
    const int listeners = fRegistry.ListenerCount();
    card->btnClose->click();
    EXPECT_EQ(fRegistry.ListenerCount(), listeners - 1);
    EXPECT_TRUE(AIS().Cards().empty());
}

TEST_F(FrameMapAISTest, AClusterOpensOneCardThatStepsThroughItsTargets) {
    fFrame->Map->SetZoom(11);
    Settle();
    const TECCluster* cluster = ClusterOf(3);
    ASSERT_NE(cluster, nullptr);
    AIS().DoAISClusterClick(const_cast<TECCluster*>(cluster));
    auto cards = AIS().Cards();
    ASSERT_EQ(cards.size(), 1u);
    TFrameFloat_AISDetails* card = cards[0];
    EXPECT_TRUE(card->IsClusterCard());
    EXPECT_FALSE(card->Options().AutoClose());
    EXPECT_EQ(card->lblNavigation->text(), "1/3");
    card->btnNextItem->click();
    card->btnNextItem->click();
    EXPECT_EQ(card->lblNavigation->text(), "3/3");
    EXPECT_FALSE(card->btnNextItem->isEnabled());

    // The same cluster again, and after a zoom that built new cluster objects: no new card.
    AIS().DoAISClusterClick(const_cast<TECCluster*>(cluster));
    fFrame->Map->SetZoom(12);
    Settle();
    const TECCluster* rebuilt = ClusterOf(3);
    ASSERT_NE(rebuilt, nullptr);
    AIS().DoAISClusterClick(const_cast<TECCluster*>(rebuilt));
    EXPECT_EQ(AIS().Cards().size(), 1u);

    // Hiding the AIS markers hides the card at the next zoom.
    fFrame->AISMarkers()->AISGroup()->setVisible(false);
    fFrame->Map->SetZoom(13);
    QApplication::processEvents();
    EXPECT_FALSE(card->isVisible());

    // "/AIS CLEAR": every card closes.
    AIS().AIS_ClearTargets();
    EXPECT_TRUE(AIS().Cards().empty());
}
