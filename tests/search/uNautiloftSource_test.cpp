/*
 * Runs the search engine over a small product catalogue and checks what a hit shows and when the
 * source stays out of the results. The fixture hands the source to the engine and keeps a plain
 * pointer to it, so tests can change the facade behind it between searches. Results point into the
 * catalogue, so the tests also check that it is held during a search and that hits go stale once
 * it is replaced.
 */
#include "uNautiloftSource.h"

#include "uCustomNautiloft.h"
#include "uNautiloftTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The facade as the search sees it: a catalogue that can be swapped, an icon and the flag
// set while a product's details are fetched.
class TShop : public TCustomNautiloft {
public:
    // Owned here and handed out as a plain pointer, so assigning or resetting it frees the items
    // that earlier results refer to.
    std::unique_ptr<TCatalogItems> Items = std::make_unique<TCatalogItems>();
    QImage Icon{8, 8, QImage::Format_ARGB32};
    bool Updating = false;
    // The catalogue's viewers when a hit took the icon: the search holds a view meanwhile.
    mutable int ViewersDuringSearch = -1;

    TCatalogItems* Catalog() const override { return Items.get(); }
    const QImage& Bitmap() const override {
        // The icon is asked for in the middle of a search, which makes this the moment to see the
        // viewer count; hence the mutable field in a const method. Without a catalogue the count
        // stays at -1.
        ViewersDuringSearch = Items ? Items->ViewersCount() : -1;
        return Icon;
    }
    bool IsUpdating() const override { return Updating; }
};

// The name serves as both product id and product name. Texts are pasted into the JSON unescaped,
// so they must not contain quotes or backslashes.
void AddItem(TCatalogItems& aCatalog, const std::string& aName, const std::string& aPromotion = "") {
    auto item = std::make_unique<TCatalogItem>();
    item->FromJSON(TJSONValue::parse(R"({"properties":{"productid":")" + aName + R"(","productname":")" +
                                     aName + R"(","productpromotion":")" + aPromotion +
                                     R"("},"geometry":{"type":"Point","coordinates":[4.9,52.4]}})"));
    aCatalog.Add(std::move(item));
}

// The shop is declared before the engine and so destroyed after it: the engine owns the source,
// which points at the shop.
struct TShopFixture : ::testing::Test {
    TShop Shop;
    TSearchEngine Engine;
    TNautiloftSource* Source = nullptr;

    void SetUp() override {
        auto source = std::make_unique<TNautiloftSource>();
        source->Nautiloft = &Shop;
        // Taken before the move below, which leaves the local pointer empty.
        Source = source.get();
        Engine.RegisterSearchSource(std::move(source));
        AddItem(*Shop.Items, "Waterkaart Friesland", "De meren en vaarten");
        AddItem(*Shop.Items, "Almanak voor watertoerisme", "Deel 2");
        AddItem(*Shop.Items, "Kaart Vinkeveense Plassen", "Met de ankerplaatsen");
    }
};

TEST_F(TShopFixture, NamesAreMatchedAndAHitShowsItsPromotion) {
    // Expected titles are in alphabetical order, not the order of adding: "Waterkaart Friesland"
    // went in first but is listed last.
    const struct {
        const char* Search;
        QStringList Titles;
        const char* Why;
    } cases[] = {
        {"kaart", {"Kaart Vinkeveense Plassen", "Waterkaart Friesland"}, "a substring of two names"},
        {"ALMANAK", {"Almanak voor watertoerisme"}, "letter case"},
        {"ankerplaats", {}, "the promotion text is not searched"},
        {"*",
         {"Almanak voor watertoerisme", "Kaart Vinkeveense Plassen", "Waterkaart Friesland"},
         "every item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TSearchResults& results = Engine.Search(QString::fromUtf8(c.Search), cSearchResultLimit);
        // The group is present even when nothing matches, as with "ankerplaats"; compare the busy
        // facade, which gives no group at all.
        ASSERT_EQ(results.Count(), 1);
        const TSourceSearchResults& group = *results.Groups[0];
        EXPECT_EQ(group.TagObject.Object, &Shop);
        EXPECT_EQ(group.Title, Shop.Items->Name());
        QStringList titles;
        for (const auto& result : group.Data)
            titles << result->Title;
        EXPECT_EQ(titles, c.Titles);
    }
    const TSearchResult& hit = *Engine.Search("fries", cSearchResultLimit).Groups[0]->Data[0];
    EXPECT_EQ(hit.Detail, "De meren en vaarten");
    EXPECT_TRUE(hit.Detail2.isEmpty());
    EXPECT_EQ(hit.Bitmap.size(), QSize(8, 8));
    // The hit refers to the catalogue's own item, the first one added, and not to a copy.
    EXPECT_EQ(hit.TagObject.Object, &(*Shop.Items)[0]);
    EXPECT_TRUE(Engine.IsLive(&hit));
    // The catalogue is viewed while it is searched, so no update swaps it, and given back after.
    EXPECT_EQ(Shop.ViewersDuringSearch, 1);
    EXPECT_EQ(Shop.Items->ViewersCount(), 0);
}

TEST_F(TShopFixture, ABusyFacadeOrNoneIsLeftOut) {
    Shop.Updating = true;
    EXPECT_EQ(Engine.Search("kaart", cSearchResultLimit).Count(), 0);
    Shop.Updating = false;
    // The flag is read anew for each search, so the source returns as soon as the update ends.
    EXPECT_EQ(Engine.Search("kaart", cSearchResultLimit).Count(), 1);
    Shop.Items.reset();
    EXPECT_EQ(Engine.Search("almanak", cSearchResultLimit).Count(), 0);
    Source->Nautiloft = nullptr;
    EXPECT_EQ(Engine.Search("fries", cSearchResultLimit).Count(), 0);
}

TEST_F(TShopFixture, ASwappedCatalogueMakesTheResultsStaleAndTheSearchRunsAgain) {
    // Nine more names with "Kaart" join the two from the fixture, giving 11 matches. The limit of
    // 5 cuts the listed results but not the count.
    for (int i = 0; i < 9; ++i)
        AddItem(*Shop.Items, "Kaart " + std::to_string(i));
    const TSourceSearchResults& first = *Engine.Search("kaart", 5).Groups[0];
    EXPECT_EQ(first.Data.size(), 5u);
    EXPECT_EQ(first.NrOfResultItems, 11);
    const TSearchResult* kept = first.Data[0].get();

    auto fresh = std::make_unique<TCatalogItems>();
    AddItem(*fresh, "Kaart Biesbosch");
    Shop.Items = std::move(fresh); // frees the old catalogue and its items
    // Asked before the next search, so staleness is noticed from the swap alone.
    EXPECT_FALSE(Engine.IsLive(kept));

    // Same text and limit as before, so a repeated search must not hand out the stale results. The
    // earlier group and hit are not touched after this.
    const TSourceSearchResults& again = *Engine.Search("kaart", 5).Groups[0];
    ASSERT_EQ(again.Data.size(), 1u);
    EXPECT_EQ(again.Data[0]->Title, "Kaart Biesbosch");
}

} // namespace
