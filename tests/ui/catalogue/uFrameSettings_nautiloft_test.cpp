#include "uFrameFloat_NautiloftCatalogItem.h"
#include "uFrameNautiloftFilter.h"
#include "uFrameSettings_nautiloft.h"

#include "TestSupport.h"
#include "uJSONUtils.h"
#include "uNautiloftTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// A catalogue of point products: (id, name, longitude).
std::unique_ptr<TCatalogItems> Catalogue(const std::vector<std::tuple<QString, QString, double>>& aItems) {
    TJSONValue features = TJSONValue::array();
    for (const auto& [id, name, lon] : aItems) {
        TJSONValue feature;
        feature["type"] = "Feature";
        feature["properties"] = {{"productid", id.toStdString()},
                                 {"productname", name.toStdString()},
                                 {"producturl", "https://shop.example/p"},
                                 {"productpromotion", "Actie"},
                                 {"productprice", 1},
                                 {"productlistprice", 2},
                                 {"productfiltertags", "kaart"}};
        feature["geometry"] = {{"type", "Point"}, {"coordinates", {lon, 52.0}}};
        features.push_back(feature);
    }
    TJSONValue root;
    root["type"] = "FeatureCollection";
    root["properties"] = {{"name", "Winkel"}};
    root["features"] = features;
    auto catalogue = std::make_unique<TCatalogItems>();
    EXPECT_TRUE(catalogue->FromJSON(root));
    return catalogue;
}

struct TPage {
    TTempDir Dir;
    TNautiloft Shop;
    TFrameSettings_Nautiloft* Page = nullptr;
    QWidget Host;

    explicit TPage(const TCatalogItems& aCatalogue) {
        Shop.SetCatalogDir(Dir.Path());
        Shop.Catalog()->CopyFrom(&aCatalogue);
        Shop.Catalog()->SaveToFile(Shop.GetFullFilename());
        Shop.Catalog()->LoadFromFile(Shop.GetFullFilename());
        Host.resize(380, 640);
        Page = TFrameSettings_Nautiloft::Edit(&Host, &Shop);
        Page->resize(380, 640);
        Host.show();
        QApplication::processEvents();
    }
    ~TPage() { delete Page; }
    std::vector<QString> Ids() const {
        std::vector<QString> ids;
        for (int i = 0; i < Page->lbSettings->count(); ++i)
            ids.push_back(
                dynamic_cast<TCatalogItem*>(TFrameSettings_Customlist::TagObjectOf(Page->lbSettings->item(i)))
                    ->ID());
        return ids;
    }
};

} // namespace

TEST(CatalogueList, CountsAndTheActiveSearchBox) {
    std::vector<std::tuple<QString, QString, double>> items;
    for (int i = 0; i < 120; ++i)
        items.emplace_back(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')),
                           QStringLiteral("Product %1").arg(i), i < 35 ? 5.0 : 20.0);
    auto catalogue = Catalogue(items);
    TPage p(*catalogue);
    EXPECT_EQ(p.Page->lblItemCount->text(), QStringLiteral("Aantal artikelen: 120"));
    EXPECT_EQ(p.Page->SearchBox->property("styleLookup").toString(), QStringLiteral("pro_searchbox"));
    EXPECT_TRUE(p.Page->SearchBox->isVisible());

    TAreaFilter area;
    area.SetActive(true);
    QRectF bounds;
    bounds.setCoords(4, 53, 6, 51);
    area.SetBoundsArray({bounds});
    p.Page->SetFilters({&area});
    QApplication::processEvents();
    EXPECT_EQ(p.Page->lbSettings->count(), 35);
    EXPECT_EQ(p.Page->lblItemCount->text(), QStringLiteral("Aantal artikelen: 35 van 120"));
    EXPECT_EQ(p.Page->SearchBox->property("styleLookup").toString(), QStringLiteral("pro_searchbox_active"));
    // What the user sees: the search box framed in the shop's blue.
    const QImage image = p.Page->SearchBox->grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, 0), QColor(0x00, 0x9A, 0xDA));
    // The area check box of the filter panel is shown and checked.
    EXPECT_TRUE(p.Page->FrameNautiloftFilter()->cbAreaFilter->isChecked());

    // "Wis de filters" clears every filter: the whole catalogue again.
    p.Page->FrameNautiloftFilter()->ClearFilters();
    EXPECT_EQ(p.Page->lbSettings->count(), 120);
    EXPECT_FALSE(area.Active());
}

TEST(CatalogueList, TiesAreOrderedByIdBothWays) {
    auto catalogue = Catalogue({{"B", "Kaart", 5}, {"A", "Kaart", 5}, {"C", "Anker", 5}});
    TPage p(*catalogue);
    p.Page->Sort(TSortOrder::soAZ);
    EXPECT_EQ(p.Ids(), (std::vector<QString>{"C", "A", "B"}));
    p.Page->Sort(TSortOrder::soZA);
    EXPECT_EQ(p.Ids(), (std::vector<QString>{"A", "B", "C"}));
    // The order is kept in the catalogue's file.
    TCatalogItems reread;
    reread.LoadFromFile(p.Shop.GetFullFilename());
    EXPECT_EQ(reread.SortOrder(), TSortOrder::soZA);
}

TEST(CatalogueList, ClickingShowsAndHidesAndRefreshWaitsForOtherViewers) {
    auto catalogue = Catalogue({{"A", "Anker", 5}, {"B", "Boei", 5}});
    TPage p(*catalogue);
    std::vector<QString> shown, hidden;
    p.Page->OnShowProductOnMap = [&](TObject*, TCatalogItem* aItem) { shown.push_back(aItem->ID()); };
    p.Page->OnHideProductOnMap = [&](TObject*, TCatalogItem* aItem) { hidden.push_back(aItem->ID()); };
    QListWidgetItem* row = p.Page->lbSettings->item(0);
    TCatalogItem* item = dynamic_cast<TCatalogItem*>(TFrameSettings_Customlist::TagObjectOf(row));
    p.Page->lbSettingsItemClick(row);
    EXPECT_TRUE(p.Page->HasCheckMark(item));
    p.Page->lbSettingsItemClick(row);
    EXPECT_FALSE(p.Page->HasCheckMark(item));
    EXPECT_EQ(shown, std::vector<QString>{"A"});
    EXPECT_EQ(hidden, std::vector<QString>{"A"});

    EXPECT_TRUE(p.Page->btnUpdateCatalog->isEnabled());
    p.Shop.Catalog()->BeginView(); // a product search also views the catalogue
    p.Page->Refresh();
    EXPECT_FALSE(p.Page->btnUpdateCatalog->isEnabled());
    p.Shop.Catalog()->EndView();
}

TEST(CatalogueList, WithoutProductsTheFetchButtonShows) {
    TCatalogItems empty;
    TPage p(empty);
    EXPECT_EQ(p.Page->TabControl->currentWidget(), p.Page->tiNoContent);
    EXPECT_EQ(p.Page->lblNoContent->text(), QStringLiteral("Geen informatie gevonden"));
    EXPECT_FALSE(p.Page->layoutButton->isHidden());
}

TEST(ProductCard, PriceAndRating) {
    EXPECT_EQ(TFrameFloat_NautiloftCatalogItem::PriceText(19.95, 24.95),
              QStringLiteral("Van \u20AC 24,95 voor \u20AC 19,95"));
    EXPECT_EQ(TFrameFloat_NautiloftCatalogItem::PriceText(19.95, 19.95), QStringLiteral("\u20AC 19,95"));
    EXPECT_EQ(TFrameFloat_NautiloftCatalogItem::PriceText(19.95, -1), QStringLiteral("\u20AC 19,95"));
    EXPECT_DOUBLE_EQ(TFrameFloat_NautiloftCatalogItem::RatingValue(9, 3), 1.5);
    EXPECT_TRUE(TFrameFloat_NautiloftCatalogItem::RatingVisible(9, 3));
    EXPECT_DOUBLE_EQ(TFrameFloat_NautiloftCatalogItem::RatingValue(2, 1), 1.0);
    EXPECT_FALSE(TFrameFloat_NautiloftCatalogItem::RatingVisible(2, 1));
    EXPECT_FALSE(TFrameFloat_NautiloftCatalogItem::RatingVisible(0, 0));
}

TEST(ProductCard, HeightIsCappedByTheOwnerAndNothingShowsWithoutDetails) {
    TTempDir dir;
    QWidget host;
    host.resize(800, 900);
    auto* card = TFrameFloatCustom::Create<TFrameFloat_NautiloftCatalogItem>(
        &host, QStringLiteral("card"), dir.File(QStringLiteral("f.ini")));
    card->OnRequestMaxHeight = [](TObject*, double& aMax) { aMax = std::min(aMax, 300.0); };
    card->lblItemDescription->setText(
        QString(4000, QLatin1Char('x')).replace(QStringLiteral("xxxxxxxx"), QStringLiteral("xxxxxxx ")));
    card->SetCatalogItem(nullptr);
    EXPECT_LE(card->height(), 300);
    EXPECT_EQ(card->tcCatalogItem->currentWidget(), card->tiCatalogItem_NoContent);
    EXPECT_EQ(card->lblCatalogItem_NoContent->text(), QStringLiteral("Geen gegevens gevonden"));
    // Only web addresses reach the browser.
    EXPECT_FALSE(card->GotoNautiloft());
}

TEST(RatingStars, ActiveStarsAreBlue) {
    TRatingStars stars;
    stars.SetValue(1.5);
    const QImage image = stars.grab().toImage();
    EXPECT_EQ(image.pixelColor(11, 12), TRatingStars::ActiveColor());
    EXPECT_NE(image.pixelColor(3 * 22 + 11, 12), TRatingStars::ActiveColor());
}
