// A chart feature made with only its context, with no map frame anywhere: the webshop products
// over a bare map, shape groups, info pane and floating windows on a plain window. What is
// checked is what the user sees: the product's shapes on the chart, the card at the top right
// of the map area below what covers it, and the chart centred through the context's hook.

#include "TestSupport.h"
#include "uECMapShapes.h"
#include "uECNativeMap.h"
#include "uFloatingFrames.h"
#include "uFrameFloat_NautiloftCatalogItem.h"
#include "uFrameMapNautiloft.h"
#include "uInfoPane.h"
#include "uJSONUtils.h"
#include "uMapContext.h"
#include "uNautiloft.h"
#include "uNautiloftTypes.h"
#include "uSettingsObject.h"

#include <QApplication>
#include <QFile>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const char* cCatalogue =
    R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)"
    R"({"type":"Feature","properties":{"productid":"PG","productname":"Product PG","producturl":"https://shop/p",)"
    R"("productprice":12.5},"geometry":{"type":"Polygon","coordinates":[[[10.0,19.8],[10.2,19.8],[10.2,19.9],)"
    R"([10.0,19.9],[10.0,19.8]]]}}]})";

// The parts a map frame would own, put together on a plain window.
struct TBareChart {
    TBareChart() : Map(new TECNativeMap()) {
        Host.resize(800, 600);
        auto* layout = new QVBoxLayout(&Host);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* main = new QWidget(&Host);
        layout->addWidget(main);
        auto* mainLayout = new QVBoxLayout(main);
        mainLayout->setContentsMargins(0, 0, 0, 0);
        Map->setParent(main);
        mainLayout->addWidget(Map);
        Shapes = std::make_unique<TECMapShapes>(Map);
        Pane = std::make_unique<TInfoPane>(&Host);
        Pane->Create(&Host, main);
        Windows = std::make_unique<TFloatingFrames>(main, main, Map);
        Host.show();
        QApplication::processEvents();
    }
    ~TBareChart() {
        Windows->Shutdown();
        Pane->Destroy();
    }
    TMapContext Context() {
        TMapContext context{*Map, *Shapes, *Pane, *Windows, {}, {}, {}, {}, {}, {}};
        context.CenterOnMap = [this](double aLat, double aLng) {
            Centred.emplace_back(aLat, aLng);
            Map->setCenter(aLat, aLng);
        };
        context.CoveredTop = [this] { return Covered; };
        return context;
    }

    QWidget Host;
    TECNativeMap* Map; // a child of the window
    std::unique_ptr<TECMapShapes> Shapes;
    std::unique_ptr<TInfoPane> Pane;
    std::unique_ptr<TFloatingFrames> Windows;
    std::vector<std::pair<double, double>> Centred;
    int Covered = 0;
};

} // namespace

TEST(MapContext, AFeatureMadeWithItsContextWorksWithoutTheFrame) {
    TTempDir dir;
    {
        QFile ini(dir.File("main.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    Settings = new TSettings(dir.File("main.ini"), nullptr);
    {
        TBareChart chart;
        TNautiloft shop;
        TJSONValue json;
        ASSERT_TRUE(TryParseJSONValue(QString::fromUtf8(cCatalogue), json));
        ASSERT_TRUE(shop.Catalog()->FromJSON(json));
        TFrameMapNautiloft products(chart.Context());
        products.SetNautiloft(&shop);
        TCatalogItem* item = shop.Catalog()->ItemByID(QStringLiteral("PG"));
        ASSERT_NE(item, nullptr);

        chart.Covered = 120;
        products.NLF_ShowCatalogItem(item);
        QApplication::processEvents();
        TECShapes* group = chart.Shapes->FindGroup(TFrameMapNautiloft::cCatalogItemsGroup);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->ListOf(TECShapeKind::skPolygone).Count(), 1);
        ASSERT_FALSE(chart.Centred.empty()) << "the chart was centred through the context";
        EXPECT_NEAR(chart.Centred.back().first, 19.85, 1e-6);
        EXPECT_NEAR(chart.Centred.back().second, 10.1, 1e-6);

        // The card is one of the context's floating windows, inside its area, below the cover.
        TFrameFloat_NautiloftCatalogItem* card = products.CatalogItemFrame();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(chart.Windows->InstanceOf<TFrameFloat_NautiloftCatalogItem>(), card);
        EXPECT_EQ(card->parentWidget(), chart.Windows->Area());
        EXPECT_TRUE(card->isVisible());
        EXPECT_EQ(card->y(), 128);
        EXPECT_EQ(card->geometry().right() + 1 + card->contentsMargins().left() +
                      card->contentsMargins().right(),
                  chart.Windows->Area()->width());

        // A click on the chart's empty sea takes the product and its card away.
        products.HideCatalogItemsAndMarks();
        EXPECT_EQ(chart.Shapes->FindGroup(TFrameMapNautiloft::cCatalogItemsGroup), nullptr);
        EXPECT_FALSE(card->isVisible());
        products.SetNautiloft(nullptr);
    }
    delete Settings;
    Settings = nullptr;
}
