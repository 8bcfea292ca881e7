/*
 * Runs the catalogue list page, the product card and the rating stars against a real shop object,
 * with no outside network. A catalogue is built as GeoJSON, sent through the shop's own file and
 * shown by a page on a visible host widget. Where a test involves the webshop, the question
 * whether it can be reached is held back, so the test can act between question and answer. The
 * answer then either stops there or lets the shop fetch from a local test server, which also
 * records the requests it gets. Server replies, base address and held handler must be in place
 * before the click or product choice that asks the question.
 */
#include "uFrameFloat_NautiloftCatalogItem.h"
#include "uFrameNautiloftFilter.h"
#include "uFrameSettings_nautiloft.h"

#include "../../catalogue/WebshopServer.h"
#include "TestSupport.h"
#include "uJSONUtils.h"
#include "uNautiloftTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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
        // GeoJSON puts longitude first. Latitude is 52.0 for all products, so longitude alone
        // decides whether an area filter keeps one.
        feature["geometry"] = {{"type", "Point"}, {"coordinates", {lon, 52.0}}};
        features.push_back(feature);
    }
    TJSONValue root;
    root["type"] = "FeatureCollection";
    root["properties"] = {{"name", "Winkel"}};
    root["features"] = features;
    auto catalogue = std::make_unique<TCatalogItems>();
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a function
    // with a result can't do.
    EXPECT_TRUE(catalogue->FromJSON(root));
    return catalogue;
}

// A shop in a temporary directory with its list page open. Members are destroyed in reverse order
// and the destructor body deletes Page before any of them, so the page never outlives the shop it
// was opened on.
struct TPage {
    TTempDir Dir;
    TNautiloft Shop;
    TFrameSettings_Nautiloft* Page = nullptr;
    QWidget Host;

    explicit TPage(const TCatalogItems& aCatalogue) {
        Shop.SetCatalogDir(Dir.Path());
        // The items are written out and read back, so the page works on a catalogue that came from
        // disk, and tests can later reread the same file to see what was saved.
        Shop.Catalog()->CopyFrom(&aCatalogue);
        Shop.Catalog()->SaveToFile(Shop.GetFullFilename());
        Shop.Catalog()->LoadFromFile(Shop.GetFullFilename());
        Host.resize(380, 640);
        Page = TFrameSettings_Nautiloft::Edit(&Host, &Shop);
        Page->resize(380, 640);
        // The host is shown and the events handled before a test starts, because isVisible is true
        // only when the parents are shown too, and grabbed pictures need a finished layout.
        Host.show();
        QApplication::processEvents();
    }
    // A test may delete the page itself, but must then set Page to null, so that this delete does
    // nothing.
    ~TPage() { delete Page; }
    // The product ids in row order, top to bottom. Each row must carry a catalogue item as its tag
    // object, since the cast is used without a check.
    std::vector<QString> Ids() const {
        std::vector<QString> ids;
        for (int i = 0; i < Page->lbSettings->count(); ++i)
            ids.push_back(
                dynamic_cast<TCatalogItem*>(TFrameSettings_Customlist::TagObjectOf(Page->lbSettings->item(i)))
                    ->ID());
        return ids;
    }
};

// The host's availability question, held until the test answers it: a host whose probe of
// the webshop takes its time.
struct THeldQuestions {
    // The callbacks not answered yet, oldest first. Its size tells a test how often the shop was
    // asked since the last Answer.
    std::vector<TNautiloft::TOnAvailable> Waiting;
    explicit THeldQuestions(TNautiloft& aShop) {
        // The callback is stored, not called, so whoever asked stays in its waiting state until
        // Answer runs.
        aShop.OnRequestAvailable = [this](QObject*, TNautiloft::TOnAvailable aOnResult) {
            Waiting.push_back(std::move(aOnResult));
        };
    }
    // Answers the questions asked so far, on the main thread as the program's checker does.
    void Answer(bool aAvailable) {
        std::vector<TNautiloft::TOnAvailable> waiting;
        // The list is emptied before any callback runs: a callback that asks again adds to Waiting
        // without disturbing this loop, and its question is left for the next Answer.
        waiting.swap(Waiting);
        for (const TNautiloft::TOnAvailable& onResult : waiting)
            onResult(aAvailable);
        QApplication::processEvents();
    }
};

} // namespace

TEST(CatalogueList, CountsAndTheActiveSearchBox) {
    std::vector<std::tuple<QString, QString, double>> items;
    // Ids are padded to three digits, P000 to P119. The first 35 products lie at longitude 5 and
    // the other 85 at longitude 20.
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
    // Left 4, top 53, right 6, bottom 51: north is the top, so the rectangle's height is negative
    // (51 - 53 = -2). The point 5, 52 lies inside and 20, 52 outside, which leaves 35 of the 120
    // products.
    bounds.setCoords(4, 53, 6, 51);
    area.SetBoundsArray({bounds});
    p.Page->SetFilters({&area});
    QApplication::processEvents();
    EXPECT_EQ(p.Page->lbSettings->count(), 35);
    EXPECT_EQ(p.Page->lblItemCount->text(), QStringLiteral("Aantal artikelen: 35 van 120"));
    EXPECT_EQ(p.Page->SearchBox->property("styleLookup").toString(), QStringLiteral("pro_searchbox_active"));
    // What the user sees: the search box framed in the shop's blue.
    const QImage image = p.Page->SearchBox->grab().toImage();
    // The middle of the topmost pixel row, where the frame is drawn.
    EXPECT_EQ(image.pixelColor(image.width() / 2, 0), QColor(0x00, 0x9A, 0xDA));
    // The area check box of the filter panel is shown and checked.
    EXPECT_TRUE(p.Page->FrameNautiloftFilter()->cbAreaFilter->isChecked());

    // "Wis de filters" clears every filter: the whole catalogue again.
    p.Page->FrameNautiloftFilter()->ClearFilters();
    EXPECT_EQ(p.Page->lbSettings->count(), 120);
    // The page works on the caller's filter object and not on a copy, so clearing the filters
    // switches off area itself.
    EXPECT_FALSE(area.Active());
}

TEST(CatalogueList, TiesAreOrderedByIdBothWays) {
    // Two products share the name "Kaart" and are given with B before A, so keeping the order of
    // input would not pass.
    auto catalogue = Catalogue({{"B", "Kaart", 5}, {"A", "Kaart", 5}, {"C", "Anker", 5}});
    TPage p(*catalogue);
    p.Page->Sort(TSortOrder::soAZ);
    EXPECT_EQ(p.Ids(), (std::vector<QString>{"C", "A", "B"}));
    p.Page->Sort(TSortOrder::soZA);
    // Descending is not the ascending list turned round, which would give B, A, C. Only the names
    // are reversed: "Kaart" comes before "Anker", while the tie is still A before B.
    EXPECT_EQ(p.Ids(), (std::vector<QString>{"A", "B", "C"}));
    // The order is kept in the catalogue's file.
    TCatalogItems reread;
    // A second catalogue object reads the file, so the order can only come from what Sort saved,
    // not from the page's memory.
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
    // The handler is called directly with the row. It toggles: the first call sets the check mark
    // and reports the product as shown, the second removes it and reports it as hidden, one
    // callback each.
    p.Page->lbSettingsItemClick(row);
    EXPECT_TRUE(p.Page->HasCheckMark(item));
    p.Page->lbSettingsItemClick(row);
    EXPECT_FALSE(p.Page->HasCheckMark(item));
    EXPECT_EQ(shown, std::vector<QString>{"A"});
    EXPECT_EQ(hidden, std::vector<QString>{"A"});

    EXPECT_TRUE(p.Page->btnUpdateCatalog->isEnabled());
    p.Shop.Catalog()->BeginView(); // a product search also views the catalogue
    // The button is judged again during Refresh, so the extra viewer shows only after this call.
    // EndView below balances BeginView.
    p.Page->Refresh();
    EXPECT_FALSE(p.Page->btnUpdateCatalog->isEnabled());
    p.Shop.Catalog()->EndView();
}

TEST(CatalogueList, WithoutProductsTheFetchButtonShows) {
    TCatalogItems empty;
    TPage p(empty);
    EXPECT_EQ(p.Page->TabControl->currentWidget(), p.Page->tiNoContent);
    EXPECT_EQ(p.Page->lblNoContent->text(), QStringLiteral("Geen informatie gevonden"));
    // isHidden looks at the widget's own state, whereas isVisible would also depend on the
    // parents.
    EXPECT_FALSE(p.Page->layoutButton->isHidden());
}

// The refresh asks whether the webshop can be reached and leaves the page alone while the
// answer is out: a second click asks nothing more, nothing is fetched yet. A "no" shows the
// warning, a "yes" fetches the catalogue, and an answer after the page closed does nothing.
TEST(CatalogueList, TheRefreshWaitsForTheWebshopsAnswerWithoutHoldingThePage) {
    struct TCase {
        const char* Name;
        bool Available;
        // Deletes the page between the question and its answer.
        bool CloseFirst;
    };
    const TCase cases[] = {
        {"no internet", false, false},
        {"the webshop is there", true, false},
        {"the page closed while asking", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        webshoptest::TWebshop shop(false);
        shop.RequireKey = false;
        // Both replies are registered up front, because a "yes" starts the fetch at once.
        shop.Reply("QueryProductBorders.asp", 200,
                   webshoptest::Envelope(0, "[]", webshoptest::cGeojson)); // one product, "P1"
        shop.Reply("QueryProductTags.asp", 200, webshoptest::Envelope(0, "[]", webshoptest::cRootjson));
        auto catalogue = Catalogue({{"A", "Anker", 5}});
        TPage p(*catalogue);
        p.Shop.API().SetBaseURL(shop.Endpoint());
        THeldQuestions host(p.Shop);

        p.Page->btnUpdateCatalog->click();
        ASSERT_EQ(host.Waiting.size(), 1u);
        EXPECT_TRUE(p.Page->AvailabilityPending());
        p.Page->btnUpdateCatalog->click();
        QApplication::processEvents();
        EXPECT_EQ(host.Waiting.size(), 1u) << "a second click asked again";
        EXPECT_FALSE(p.Shop.IsUpdating());
        EXPECT_TRUE(p.Page->rectWarning->isHidden());
        EXPECT_TRUE(p.Page->TabControl->isEnabled());
        EXPECT_EQ(p.Ids(), std::vector<QString>{"A"});

        if (c.CloseFirst) {
            delete p.Page;
            // The destructor of TPage deletes Page again at the end of this round; null makes that
            // harmless.
            p.Page = nullptr;
        }
        // The closed case answers "yes", the answer that would start a fetch, so an empty request
        // list shows that the callback did nothing.
        host.Answer(c.Available);
        if (c.CloseFirst) {
            EXPECT_FALSE(p.Shop.IsUpdating());
            EXPECT_TRUE(shop.Requests().empty());
            continue;
        }
        EXPECT_FALSE(p.Page->AvailabilityPending());
        if (!c.Available) {
            EXPECT_FALSE(p.Page->rectWarning->isHidden());
            EXPECT_EQ(p.Page->lblWarning->text(), QStringLiteral("Geen internet beschikbaar"));
            // The list stays as it was, not greyed: the products and the refresh button can
            // still be used.
            EXPECT_TRUE(p.Page->TabControl->isEnabled());
            EXPECT_TRUE(p.Page->btnUpdateCatalog->isEnabled());
            EXPECT_FALSE(p.Shop.IsUpdating());
            // The "no" stopped the refresh before it reached the server.
            EXPECT_TRUE(shop.Requests().empty());
            continue;
        }
        EXPECT_TRUE(p.Page->rectWarning->isHidden());
        // The fetch runs on after Answer returns, so its end has to be waited for. The list may be
        // refilled a moment later, hence the second wait, for the ids.
        ASSERT_TRUE(WaitFor([&] { return !p.Shop.TaskRunning() && !p.Shop.IsUpdating(); }));
        EXPECT_TRUE(WaitFor([&] { return p.Ids() == std::vector<QString>{"P1"}; }));
        // The next refresh asks again.
        p.Page->btnUpdateCatalog->click();
        EXPECT_EQ(host.Waiting.size(), 1u);
        // Answers the last question, so that none is left open when the page goes.
        host.Answer(false);
    }
}

// A refresh without internet says so in the warning strip and leaves the list as the user
// sees it: the rows are drawn as before (not greyed), and the refresh button asks again.
TEST(CatalogueList, AnOfflineRefreshWarnsAndLeavesTheListAsItWas) {
    auto catalogue = Catalogue({{"A", "Anker", 5}, {"B", "Boei", 5}});
    TPage p(*catalogue);
    THeldQuestions host(p.Shop);
    // The first row as drawn on screen. The rectangle is looked up at each call, so the picture
    // follows the row if the warning strip changes the layout.
    auto rowPicture = [&] {
        const QRect row = p.Page->lbSettings->visualItemRect(p.Page->lbSettings->item(0));
        return p.Page->lbSettings->viewport()->grab(row).toImage();
    };
    const QImage before = rowPicture();

    p.Page->btnUpdateCatalog->click();
    ASSERT_EQ(host.Waiting.size(), 1u);
    host.Answer(false);
    EXPECT_FALSE(p.Page->rectWarning->isHidden());
    EXPECT_EQ(p.Page->lblWarning->text(), QStringLiteral("Geen internet beschikbaar"));
    // QImage compares contents, so even a slight tint over the row makes this fail.
    EXPECT_TRUE(rowPicture() == before) << "the list is greyed";

    p.Page->btnUpdateCatalog->click();
    EXPECT_EQ(host.Waiting.size(), 1u) << "the refresh does not ask again";
    host.Answer(false);
}

// The card shows that the details are on their way while the webshop is asked whether it can
// be reached, then the details or that there is no internet; the answer about a product the
// card no longer shows, or for a card that closed, does nothing.
TEST(ProductCard, TheDetailsWaitForTheWebshopsAnswer) {
    // What happens between the card's question and its answer: nothing, a change to another
    // product, or the card being deleted.
    enum class TStep { sAnswer, sOtherProduct, sClose };
    struct TCase {
        const char* Name;
        TStep Step;
        bool Available;
    };
    const TCase cases[] = {
        {"no internet", TStep::sAnswer, false},
        {"the webshop is there", TStep::sAnswer, true},
        {"another product meanwhile", TStep::sOtherProduct, true},
        {"the card closed", TStep::sClose, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        webshoptest::TWebshop shop(false);
        shop.RequireKey = false;
        // The image address in the product lies under the test server's own base, so pictures are
        // asked from there as well.
        shop.Reply(
            "QueryProductDetails.asp", 200,
            webshoptest::Envelope(0, "[]", webshoptest::ProductJson(shop.Base().toStdString() + "/img")));
        auto catalogue = Catalogue({{"P1", "Kaart", 5}, {"P2", "Boei", 6}});
        TPage p(*catalogue);
        p.Shop.API().SetBaseURL(shop.Endpoint());
        p.Shop.API().SetImageTimeouts(2000, 2000);
        THeldQuestions host(p.Shop);
        // Finds a product by id through the rows of the list. An unknown id gives null, and the
        // cast on that return gives both returns the same type, which a lambda without a declared
        // result needs.
        const auto item = [&](const QString& aID) {
            for (int i = 0; i < p.Page->lbSettings->count(); ++i)
                if (auto* it = dynamic_cast<TCatalogItem*>(
                        TFrameSettings_Customlist::TagObjectOf(p.Page->lbSettings->item(i)));
                    it && it->ID() == aID)
                    return it;
            return static_cast<TCatalogItem*>(nullptr);
        };
        TTempDir dir;
        QWidget window;
        window.resize(800, 900);
        // QPointer turns null when the card is deleted, whoever deletes it. The window is declared
        // after p and so is destroyed before the shop.
        QPointer<TFrameFloat_NautiloftCatalogItem> card =
            TFrameFloatCustom::Create<TFrameFloat_NautiloftCatalogItem>(&window, QStringLiteral("card"),
                                                                        dir.File(QStringLiteral("f.ini")));
        // The shop comes first: choosing a product asks the question at once, through the shop.
        card->SetNautiloft(&p.Shop);
        card->SetCatalogItem(item("P1"));
        ASSERT_EQ(host.Waiting.size(), 1u);
        EXPECT_EQ(card->tcCatalogItem->currentWidget(), card->tiCatalogItem_IsUpdating);
        EXPECT_EQ(card->lblCatalogItem_IsUpdating->text(), QStringLiteral("Gegevens worden opgehaald"));

        if (c.Step == TStep::sOtherProduct) {
            card->SetCatalogItem(item("P2"));
            ASSERT_EQ(host.Waiting.size(), 2u);
            // The first product's answer comes first and is not wanted any more.
            TNautiloft::TOnAvailable first = host.Waiting.front();
            // Taken out of the list before it is called, so that only the question about P2
            // remains for Answer below.
            host.Waiting.erase(host.Waiting.begin());
            // A "yes" on purpose: if the card still listened to the answer about P1, a request
            // would reach the server. Instead it keeps waiting for the answer about P2.
            first(true);
            QApplication::processEvents();
            EXPECT_EQ(card->tcCatalogItem->currentWidget(), card->tiCatalogItem_IsUpdating);
            EXPECT_TRUE(shop.Requests().empty());
            host.Answer(false);
            EXPECT_EQ(card->tcCatalogItem->currentWidget(), card->tiCatalogItem_NoInternet);
            continue;
        }
        if (c.Step == TStep::sClose) {
            delete card;
            host.Answer(c.Available);
            EXPECT_TRUE(shop.Requests().empty());
            continue;
        }
        host.Answer(c.Available);
        if (!c.Available) {
            EXPECT_EQ(card->tcCatalogItem->currentWidget(), card->tiCatalogItem_NoInternet);
            EXPECT_EQ(card->lblCatalogItem_NoInternet->text(), QStringLiteral("Geen internet beschikbaar"));
            EXPECT_TRUE(shop.Requests().empty());
            continue;
        }
        ASSERT_TRUE(
            WaitFor([&] { return card->tcCatalogItem->currentWidget() == card->tiCatalogItem_Ready; }));
        EXPECT_EQ(card->lblItemTitle->text(), QStringLiteral("Kaart"));
        // Waits until the shop is idle, so that no update is still running when p is torn down.
        EXPECT_TRUE(WaitFor([&] { return !p.Shop.IsUpdating(); }));
    }
}

TEST(ProductCard, PriceAndRating) {
    // The arguments are the price and the list price. Both are shown only when the list price is
    // the higher one; an equal list price, or -1, leaves the price alone.
    EXPECT_EQ(TFrameFloat_NautiloftCatalogItem::PriceText(19.95, 24.95),
              QStringLiteral("Van \u20AC 24,95 voor \u20AC 19,95"));
    EXPECT_EQ(TFrameFloat_NautiloftCatalogItem::PriceText(19.95, 19.95), QStringLiteral("\u20AC 19,95"));
    EXPECT_EQ(TFrameFloat_NautiloftCatalogItem::PriceText(19.95, -1), QStringLiteral("\u20AC 19,95"));
    // The first argument is the sum of the ratings and the second their number; the average is
    // halved: 9 / 3 = 3, and 3 / 2 = 1.5. Three ratings are enough to show the stars, one is not.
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
    // The callback gets the proposed maximum by reference and may lower it; std::min keeps a
    // smaller proposal as it is.
    card->OnRequestMaxHeight = [](TObject*, double& aMax) { aMax = std::min(aMax, 300.0); };
    // Every eighth x becomes a space, giving 500 words of seven letters that can wrap over many
    // lines. The text is set before SetCatalogItem, so it is there when the card takes its height.
    card->lblItemDescription->setText(
        QString(4000, QLatin1Char('x')).replace(QStringLiteral("xxxxxxxx"), QStringLiteral("xxxxxxx ")));
    // Null is a valid choice and leads to the page without content.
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
    // Stars are 22 pixels apart, so star n, counted from 0, has its middle at x = n * 22 + 11.
    // With the value 1.5 the first star, at x 11, is full, and the fourth, at x 77, is not active.
    EXPECT_EQ(image.pixelColor(11, 12), TRatingStars::ActiveColor());
    EXPECT_NE(image.pixelColor(3 * 22 + 11, 12), TRatingStars::ActiveColor());
}
