/*
 * Searches a list of notices through the engine and checks which fields match, what a hit shows,
 * and how the limit, an update in progress and a removed notice affect the results. The fixture
 * gives the engine a source that refers to its list, and the tests then fill the list and search.
 * Hits point at notices the list owns, so removing one makes its hit stale, and the next search
 * drops the old results, tells the listeners and builds new ones.
 */
#include "uNtMSource.h"

#include "uNotices.h"

#include <gtest/gtest.h>

namespace {

// The list owns the notice; the returned pointer is good until the notice is removed. They all
// share one position, since these tests tell notices apart by text alone.
TNotice* AddNotice(TNotices& aList, const QString& aName, const QString& aCategory = QString(),
                   const QString& aAddress = QString(), const QString& aNote = QString()) {
    TNotice* notice = aList.Add(std::make_unique<TNotice>(52.4, 4.9));
    notice->SetName(aName);
    notice->SetCategory(aCategory);
    notice->SetAddress(aAddress);
    notice->SetNote(aNote);
    return notice;
}

// The list outlives the engine because it is declared first, which matters as the engine's source
// keeps a pointer to it.
struct TNoticesFixture : ::testing::Test {
    TNotices List;
    TSearchEngine Engine;
    TNtMSource* Source = nullptr;

    void SetUp() override {
        List.SetTitle(QStringLiteral("Scheepvaartberichten"));
        auto source = std::make_unique<TNtMSource>();
        source->Notices = &List;
        Source = source.get();
        Engine.RegisterSearchSource(std::move(source));
    }
};

TEST_F(TNoticesFixture, EachSearchableFieldMatchesAndTheDetailIsTheFirstSentence) {
    // Each search word below is placed to hit a chosen field: "dam" occurs only in the addresses
    // Amsterdam and Zaandam, and "marifoon" only after the break in a note.
    AddNotice(List, "Stremming Oranjesluizen", "Stremming", "Amsterdam", "Gesloten.<br/>Tot vrijdag");
    AddNotice(List, "Baggerwerk", "Werkzaamheden", "Zaandam", "Hinder<br/>tussen 7 en 16 uur");
    AddNotice(List, "Brug defect", "Storing", "Haarlem", "De brug draait niet<br/>Marifoon 18");

    const struct {
        const char* Search;
        QStringList Titles;
        const char* Why;
    } cases[] = {
        {"oranje", {"Stremming Oranjesluizen"}, "the name"},
        {"werkz", {"Baggerwerk"}, "the category"},
        {"haarl", {"Brug defect"}, "the address"},
        {"marifoon", {"Brug defect"}, "the note, past its first sentence"},
        {"dam", {"Baggerwerk", "Stremming Oranjesluizen"}, "a substring of two addresses"},
        {"*", {"Baggerwerk", "Brug defect", "Stremming Oranjesluizen"}, "every notice"},
        {"sluisdeur", {}, "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TSearchResults& results = Engine.Search(QString::fromUtf8(c.Search), cSearchResultLimit);
        ASSERT_EQ(results.Count(), 1); // the group is there even without a hit
        const TSourceSearchResults& group = *results.Groups[0];
        EXPECT_EQ(group.Title, "Scheepvaartberichten");
        EXPECT_EQ(group.TagObject.Object, &List);
        QStringList titles;
        for (const auto& result : group.Data)
            titles << result->Title;
        EXPECT_EQ(titles, c.Titles);
    }

    // "brug" is in both the name and the note of one notice, and still gives a single result.
    const TSourceSearchResults& group = *Engine.Search("brug", cSearchResultLimit).Groups[0];
    ASSERT_EQ(group.Data.size(), 1u);
    const TSearchResult& hit = *group.Data[0];
    // The detail stops at the first <br/>, so the part about the marifoon is left out although it
    // can be searched.
    EXPECT_EQ(hit.Detail, "De brug draait niet");
    EXPECT_TRUE(hit.Detail2.isEmpty());
    // Index 2 is the third notice added: the list keeps the order of adding, while results are
    // sorted by title.
    EXPECT_EQ(hit.TagObject.Object, List.Item(2));
    EXPECT_EQ(hit.Bitmap.size(), List.Bitmap().size());
    EXPECT_TRUE(Engine.IsLive(&hit));
}

TEST_F(TNoticesFixture, ListsTheFirstMatchesUpToTheLimitAndCountsThemAll) {
    // Added from 12 down to 01, so list order and title order are opposites. The first five
    // matches are 12, 11, 10, 09 and 08, which sorting turns round; sorting before cutting would
    // give 01 to 05. The padding to two digits makes text order equal number order.
    for (int i = 12; i > 0; --i)
        AddNotice(List, QStringLiteral("Melding %1").arg(i, 2, 10, QLatin1Char('0')));
    const TSourceSearchResults& group = *Engine.Search("meld", 5).Groups[0];
    EXPECT_EQ(group.NrOfResultItems, 12);
    // The source keeps the full number of matches too, not the number listed.
    EXPECT_EQ(Source->Count, 12);
    QStringList titles;
    for (const auto& result : group.Data)
        titles << result->Title;
    // The first five in list order, then sorted.
    EXPECT_EQ(titles, (QStringList{"Melding 08", "Melding 09", "Melding 10", "Melding 11", "Melding 12"}));
}

TEST_F(TNoticesFixture, AListBeingUpdatedOrMissingIsLeftOut) {
    AddNotice(List, "Stremming");
    List.BeginUpdate();
    // No group at all, unlike a search without hits, which gives an empty group.
    EXPECT_EQ(Engine.Search("strem", cSearchResultLimit).Count(), 0);
    List.EndUpdate();
    EXPECT_EQ(Engine.Search("strem", cSearchResultLimit).Count(), 1);

    Source->Notices = nullptr;
    EXPECT_EQ(Engine.Search("stremming", cSearchResultLimit).Count(), 0);
}

TEST_F(TNoticesFixture, ADroppedNoticeMakesItsResultStaleAndTheSearchRunsAgain) {
    TNotice* first = AddNotice(List, "Stremming Noord");
    AddNotice(List, "Stremming Zuid");
    bool told = false;
    // Registered under the fixture's address, the key by which it is removed at the end. The
    // callback refers to a local variable.
    Engine.AddClearedListener(this, [&] { told = true; });

    TSearchResults& results = Engine.Search("strem", cSearchResultLimit);
    ASSERT_EQ(results.Groups[0]->Data.size(), 2u);
    // Index 0 is the northern notice because titles are sorted and "Noord" comes before "Zuid".
    const TSearchResult* north = results.Groups[0]->Data[0].get();
    ASSERT_EQ(north->TagObject.Object, first);

    List.Remove(first); // frees the notice, as a merge of fetched notices does
    EXPECT_FALSE(Engine.IsLive(north));
    // Asking whether a hit is live only reports; the listeners are told by the search that
    // follows.
    EXPECT_FALSE(told);

    const TSourceSearchResults& again = *Engine.Search("strem", cSearchResultLimit).Groups[0];
    EXPECT_TRUE(told);
    ASSERT_EQ(again.Data.size(), 1u);
    EXPECT_EQ(again.Data[0]->Title, "Stremming Zuid");
    // Taken off while the variable it refers to still exists.
    Engine.RemoveClearedListener(this);
}

} // namespace
