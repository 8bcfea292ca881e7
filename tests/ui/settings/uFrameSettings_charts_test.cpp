#include "TestSupport.h"
#include "uECTileLayer.h"
#include "uFrameSettings_charts.h"
#include "uIniFile.h"
#include "uOverlays.h"

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// The chart's overlay layers in the map component's own list.
class TMapLayerOrder : public TOverlayLayerOrder {
public:
    int LayerIndex(const TOverlay* aOverlay) const override {
        const auto found = Layers.find(aOverlay);
        return found == Layers.end() ? -1 : List.IndexOf(found->second);
    }
    void MoveLayer(const TOverlay* aOverlay, int aIndex) override {
        List.MoveTo(Layers.at(aOverlay), aIndex);
    }
    void Add(const TOverlay* aOverlay) {
        Layers[aOverlay] = List.Add(std::make_unique<TECOverlayTileLayer>(
            int(Layers.size()), aOverlay->Name(), TNativeMapServer(), nullptr));
    }
    TECOverlayTileLayers List;
    std::map<const TOverlay*, TECOverlayTileLayer*> Layers;
};

class ChartsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Ini = std::make_unique<TIniFile>(Dir.File(QStringLiteral("main.ini")));
        Overlays = std::make_unique<TOverlays>(Ini.get());
        Page.resize(420, 900);
        Page.SetLayerOrder(&Order);
    }
    TOverlay* Add(const QString& aName, TOverlayType aType) {
        TOverlay* o = Overlays->AddOverlay();
        o->SetName(aName);
        o->SetDisplayName(aName + QStringLiteral(" kaart"));
        o->SetDescription(QStringLiteral("Over ") + aName);
        o->SetOverlayType(aType);
        return o;
    }
    QListWidgetItem* Row(QListWidget* aList, const TOverlay* aOverlay) {
        for (int i = 0; i < aList->count(); ++i)
            if (TFrameSettings_Charts::OverlayOf(aList->item(i)) == aOverlay)
                return aList->item(i);
        return nullptr;
    }
    std::vector<TOverlay*> Order_() const {
        std::vector<TOverlay*> order;
        for (const auto& o : Overlays->Overlays())
            order.push_back(o.get());
        return order;
    }

    TTempDir Dir;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TOverlays> Overlays;
    TMapLayerOrder Order;
    TFrameSettings_Charts Page;
};

TEST_F(ChartsPageTest, WithoutOverlaysOnlyTheEmptyTabShows) {
    Page.SetOverlays(Overlays.get());
    EXPECT_EQ(Page.tcMain->currentWidget(), Page.tiMainNoContent);
    EXPECT_EQ(Page.Label1->text(), QStringLiteral("Geen informatie gevonden"));
    Page.SetOverlays(nullptr);
    EXPECT_EQ(Page.tcMain->currentWidget(), Page.tiMainNoContent);
}

TEST_F(ChartsPageTest, OneBackgroundIsTheDefault) {
    TOverlay* osm = Add(QStringLiteral("osm"), TOverlayType::otMap);
    TOverlay* sea = Add(QStringLiteral("sea"), TOverlayType::otMap);
    Add(QStringLiteral("depth"), TOverlayType::otOverlay);
    Overlays->SetDefaultTileServer(osm, false);
    Page.SetOverlays(Overlays.get());
    ASSERT_EQ(Page.lbTileServers->count(), 2);
    EXPECT_EQ(Page.tcBackgrounds->currentWidget(), Page.tiBackgrounds);
    EXPECT_TRUE(Row(Page.lbTileServers, osm)->data(cOverlayCheckRole).toBool());
    EXPECT_EQ(Row(Page.lbTileServers, osm)->text(), QStringLiteral("osm kaart"));

    std::vector<TPropID> changes;
    osm->OnHasChanged = sea->OnHasChanged = [&](TObject*, TPropID aId) { changes.push_back(aId); };
    Page.lbTileServersItemClick(Row(Page.lbTileServers, osm)); // already the default
    EXPECT_TRUE(changes.empty());
    Page.lbTileServersItemClick(Row(Page.lbTileServers, sea));
    EXPECT_EQ(Overlays->GetDefaultTileserver(), sea);
    EXPECT_FALSE(osm->IsDefaultTileServer());
    EXPECT_FALSE(Row(Page.lbTileServers, osm)->data(cOverlayCheckRole).toBool());
    EXPECT_TRUE(Row(Page.lbTileServers, sea)->data(cOverlayCheckRole).toBool());
    EXPECT_NE(std::find(changes.begin(), changes.end(), TPropID::pidOverlay_IsDefaultTileServer),
              changes.end());

    // With the built-in map active, the default's own row selects it again.
    Page.InternalOSMIsActive();
    EXPECT_EQ(Page.tcBackgrounds->currentWidget(), Page.tiBackgroundsOSM);
    EXPECT_FALSE(Row(Page.lbTileServers, sea)->data(cOverlayCheckRole).toBool());
    Page.btnAbortOSMClick();
    EXPECT_EQ(Page.tcBackgrounds->currentWidget(), Page.tiBackgrounds);
    changes.clear();
    Page.lbTileServersItemClick(Row(Page.lbTileServers, sea));
    EXPECT_TRUE(Row(Page.lbTileServers, sea)->data(cOverlayCheckRole).toBool());
}

TEST_F(ChartsPageTest, TheBackgroundSectionGrowsForFourOrFiveRows) {
    const std::vector<std::pair<int, bool>> cases = {{3, false}, {4, true}, {5, true}, {6, false}};
    for (const auto& [rows, grows] : cases) {
        SCOPED_TRACE(rows);
        Overlays = std::make_unique<TOverlays>(Ini.get());
        for (int i = 0; i < rows; ++i)
            Add(QStringLiteral("map%1").arg(i), TOverlayType::otMap);
        Page.SetOverlays(Overlays.get());
        if (grows) {
            EXPECT_GE(Page.layoutBackgrounds->height(), rows * TFrameSettings_Charts::cRowHeight);
        } else {
            EXPECT_EQ(Page.layoutBackgrounds->height(), TFrameSettings_Charts::cDesignedBackgroundsHeight);
        }
    }
}

TEST_F(ChartsPageTest, OverlaysAreSwitchedButNotInDragMode) {
    TOverlay* depth = Add(QStringLiteral("depth"), TOverlayType::otOverlay);
    Page.SetOverlays(Overlays.get());
    QListWidgetItem* row = Row(Page.lbOverlays, depth);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->data(cOverlayCheckRole).toBool());
    Page.lbOverlaysItemClick(row);
    EXPECT_TRUE(depth->Visible());
    EXPECT_TRUE(row->data(cOverlayCheckRole).toBool());
    Page.btnAllowDragItems->click();
    EXPECT_EQ(Page.btnAllowDragItems->text(), QStringLiteral("Klaar"));
    Page.lbOverlaysItemClick(row);
    EXPECT_TRUE(depth->Visible());
    Page.btnAllowDragItems->click();
    EXPECT_EQ(Page.btnAllowDragItems->text(), QStringLiteral("Verander volgorde"));
}

TEST_F(ChartsPageTest, DroppingARowReordersTheListAndTheMapLayers) {
    TOverlay* a = Add(QStringLiteral("a"), TOverlayType::otOverlay);
    TOverlay* base = Add(QStringLiteral("base"), TOverlayType::otMap);
    TOverlay* b = Add(QStringLiteral("b"), TOverlayType::otOverlay);
    TOverlay* c = Add(QStringLiteral("c"), TOverlayType::otOverlay);
    TOverlay* d = Add(QStringLiteral("d"), TOverlayType::otOverlay); // no map layer
    for (TOverlay* o : {a, b, c})
        Order.Add(o);
    Page.SetOverlays(Overlays.get());
    Page.btnAllowDragItems->click();

    Page.lbOverlays->DropRow(Row(Page.lbOverlays, c), Row(Page.lbOverlays, a)); // row 3 on row 1
    EXPECT_EQ(Order_(), (std::vector<TOverlay*>{c, a, base, b, d}));
    EXPECT_EQ(Order.LayerIndex(c), 0);
    EXPECT_EQ(Order.LayerIndex(a), 1);
    EXPECT_EQ(TFrameSettings_Charts::OverlayOf(Page.lbOverlays->item(0)), c);
    EXPECT_TRUE(Overlays->GetHasChanged());

    Page.lbOverlays->DropRow(Row(Page.lbOverlays, d), Row(Page.lbOverlays, a));
    EXPECT_EQ(Order_(), (std::vector<TOverlay*>{c, d, a, base, b}));
    EXPECT_EQ(Order.LayerIndex(c), 0); // the layers stay
    EXPECT_EQ(Order.LayerIndex(a), 1);
    EXPECT_EQ(TFrameSettings_Charts::OverlayOf(Page.lbOverlays->item(1)), d);
}

// A description longer than the row is wide wraps under the title: the user reads it on two
// lines instead of one cut off at the right.
TEST_F(ChartsPageTest, ALongDescriptionWrapsUnderTheTitle) {
    TOverlay* chart = Add(QStringLiteral("meren"), TOverlayType::otMap);
    chart->SetDescription(QStringLiteral("IJsselmeer, Markermeer en Friese meren, met de havens en sluizen"));
    Page.resize(380, 900);
    Page.SetOverlays(Overlays.get());
    Page.show();
    QApplication::processEvents();
    const QRect r = Page.lbTileServers->visualItemRect(Row(Page.lbTileServers, chart));
    const QImage image = Page.lbTileServers->viewport()->grab(r).toImage();
    // Bands of rows with ink, left of the check mark: the title and the description's lines.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height() - 2; ++y) { // the row's bottom line is no text
        bool ink = false;
        for (int x = 0; x < image.width() - 90 && !ink; ++x)
            ink = QColor(image.pixel(x, y)).lightness() < 180;
        bands += ink && !inBand;
        inBand = ink;
    }
    EXPECT_EQ(bands, 3) << "the title and two lines of description";
    EXPECT_EQ(Row(Page.lbTileServers, chart)->toolTip(), chart->Description());
}

TEST_F(ChartsPageTest, TheInformationPopupOnlyInExpertModeAndWithoutSecrets) {
    TOverlay* depth = Add(QStringLiteral("depth"), TOverlayType::otOverlay);
    depth->SetURLMask(
        QStringLiteral("https://tiles.example/{z}/{x}/{y}.png?style=night&apikey=s3cr3t&access_token=abc"));
    Page.SetOverlays(Overlays.get());
    Page.show();
    QApplication::processEvents();
    QListWidgetItem* row = Row(Page.lbOverlays, depth);
    EXPECT_FALSE(row->data(cOverlayInfoVisibleRole).toBool());
    const QRect r = Page.lbOverlays->visualItemRect(row);
    const QPoint info(r.right() - 55, r.center().y());
    auto grey = [&] {
        const QImage image = Page.lbOverlays->viewport()->grab().toImage();
        return image.pixelColor(info + QPoint(-4, -6)) == QColor(0x9A, 0xA3, 0xBF);
    };
    EXPECT_FALSE(grey());
    Page.SetExpertModus(true);
    EXPECT_TRUE(grey());
    QTest::mouseClick(Page.lbOverlays->viewport(), Qt::LeftButton, {}, info);
    EXPECT_TRUE(Page.popupOverlayInfo->isVisible());
    EXPECT_FALSE(depth->Visible()); // the button does not switch the overlay
    EXPECT_EQ(Page.lblOverlayName->text(), QStringLiteral("depth"));
    EXPECT_EQ(Page.lblOverlayDesc->text(), QStringLiteral("Over depth"));
    EXPECT_EQ(
        Page.lblOverlayURL->text(),
        QStringLiteral("https://tiles.example/{z}/{x}/{y}.png?style=night&apikey=****&access_token=****"));
    EXPECT_EQ(TFrameSettings_Charts::MaskedURL(QStringLiteral("https://u:pw@h.example/{z}?key=1")),
              QStringLiteral("https://u:****@h.example/{z}?key=****"));
    EXPECT_EQ(TFrameSettings_Charts::MaskedURL(QStringLiteral("https://h.example/{z}/{x}/{y}")),
              QStringLiteral("https://h.example/{z}/{x}/{y}"));
    Page.popupOverlayInfo->hide();
}

} // namespace
