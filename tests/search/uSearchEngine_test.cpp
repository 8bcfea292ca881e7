/*
 * Builds marker layers and note collections in memory and checks what searches over them return:
 * titles, order, counts, and whether an entry still refers to live data. TMarkerLayer, SourceOver
 * and Titles are the shared scaffolding: a layer is filled, a source is pointed at its group, and
 * the titles found are compared as lists. Tests of the engine register a source first and then
 * search through the engine, which keeps results between calls. Tests of the kept texts call the
 * sources directly, so that no result kept by the engine can stand in for a fresh look. The
 * sources are handed plain pointers to the data, so a test has to keep that data alive, or swap
 * the pointer, before the next search.
 */
#include "uSearchEngine.h"
#include "uSearchSources.h"

#include "TestSupport.h"
#include "uECShapes.h"
#include "uGroupSettings.h"
#include "uLayers.h"
#include "uMarkerFields.h"
#include "uNoteCollection.h"
#include "uNoteCollections.h"
#include "uecNativeShapeHelpers.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

namespace {

// One marker layer as the chart holds it: a shape group whose settings know the layer kind,
// may be searched and point at a loaded layer.
struct TMarkerLayer {
    TLayer Layer;
    TGroupSettings Settings;
    // Declared last and so destroyed first, while the Settings and the Layer it points to still
    // exist.
    TECShapes Group;

    // The members are tied together by address, so a copied or moved TMarkerLayer would still
    // point into the old one. The tests leave it in place or hold it in a unique_ptr.
    TMarkerLayer(const QString& aName, TGroupType aType) : Group(aName) {
        Settings.StoreGroupType(aType);
        Settings.CanSearch = true;
        Settings.Layer = &Layer;
        Group.SetData(&Settings);
    }
    // The marker stays in the group; the returned pointer is for changing it later and is of no
    // use once the group is cleared. All markers share one position, since these searches look at
    // texts only.
    TECShapeMarker* Add(const QString& aName, const QString& aPlace = QString()) {
        TECShapeMarker* marker = Group.Markers().Add(52, 5);
        TECShapeHelper::SetPropertyValue(*marker, TPOIField::fldName, aName);
        // Without a place the property is left unset, so such a marker is found by its name alone.
        if (!aPlace.isEmpty())
            TECShapeHelper::SetPropertyValue(*marker, TPOIField::fldWoonplaats, aPlace);
        return marker;
    }
};

// The list of groups is copied into the lambda and fixed from then on, while the groups themselves
// are reached by pointer: markers added later are seen, and the groups must outlive the last
// search.
std::unique_ptr<TMapSource> SourceOver(std::vector<TECShapes*> aGroups) {
    auto source = std::make_unique<TMapSource>();
    source->Map = [aGroups] { return aGroups; };
    return source;
}

// Keeps the order of Data, so comparing with a list of titles also checks the sorting and the cut
// at the limit.
QStringList Titles(const TSourceSearchResults& aGroup) {
    QStringList titles;
    for (const auto& result : aGroup.Data)
        titles << result->Title;
    return titles;
}

TEST(SearchEngine, MatchingFoldsCaseAndAccents) {
    const struct {
        const char* Search;
        const char* Field;
        bool Found;
    } cases[] = {
        {"amst", "Amsterdam", true},     {"amst", "AMSTEL", true},
        {"cafe", "Café de Sluis", true}, {"CAFÉ", "cafe", true},
        {"sluis", "Sluis Ëlburg", true}, {"dam", "Amsterdam", true}, // a substring, no word boundaries
        {"rotter", "Amsterdam", false},  {"α", "ωmega", true},       // no ASCII counterpart: both fold to "?"
        {"", "anything", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Search);
        // The searched text comes first and the field second; swapped, "amst" in "Amsterdam" would
        // fail.
        EXPECT_EQ(TCustomSource::Found(QString::fromUtf8(c.Search), QString::fromUtf8(c.Field)), c.Found);
    }
    // With a list, one matching field is enough, here the second; a list without fields matches
    // nothing.
    EXPECT_FALSE(TCustomSource::Found("x", std::vector<QString>{}));
    EXPECT_TRUE(TCustomSource::Found("elb", std::vector<QString>{"Hoorn", "Elburg"}));
    // Folding goes letter by letter: "é" becomes "E", while "ß" becomes a single "?" and not "SS".
    EXPECT_EQ(FoldForSearch(QString::fromUtf8("Café ß")), "CAFE ?");
}

TEST(SearchEngine, MarkerLayersListUpToTheLimitAndCountEveryMatch) {
    TMarkerLayer harbours("Havens", TGroupType::gtHarbours);
    // The channel property comes back as Detail2 of the result, checked below.
    harbours.Add("Amsterdam")->setProperty("Marifoonkanaal", "12");
    harbours.Add("AMSTEL")->setProperty("Marifoonkanaal", "0");
    harbours.Add("Hoorn", "Amstelveen"); // found by its place
    harbours.Add("Enkhuizen");
    TMarkerLayer locks("Sluizen", TGroupType::gtLocks);
    // Added from 12 down to 1, so that the group's order differs from the order by title. Cutting
    // at five before sorting gives 08 to 12; sorting first would give 01 to 05.
    for (int i = 12; i >= 1; --i)
        locks.Add(QStringLiteral("Sluis %1").arg(i, 2, 10, QChar(u'0')));
    // Its marker would match "amst", so only the name of the group can keep it out.
    TMarkerLayer own("_route", TGroupType::gtHarbours);
    own.Add("Amsterdam");
    TMarkerLayer notSearchable("Bruggen", TGroupType::gtBridgesFixed);
    notSearchable.Add("Amstelbrug");
    notSearchable.Settings.CanSearch = false;

    TSearchEngine engine;
    engine.RegisterSearchSource(
        SourceOver({&harbours.Group, &locks.Group, &own.Group, &notSearchable.Group}));
    engine.RegisterSearchSource(nullptr); // ignored

    TSearchResults& results = engine.Search("amst", cSearchResultLimit);
    ASSERT_EQ(results.Count(), 2) << "the \"_\" group and the unsearchable one are left out";
    EXPECT_EQ(results.Groups[0]->Title, "Havens");
    EXPECT_EQ(Titles(*results.Groups[0]), (QStringList{"AMSTEL", "Amsterdam", "Hoorn"}));
    // The index follows the sorted list: Amsterdam was added first but comes second, after AMSTEL.
    EXPECT_EQ(results.Groups[0]->Data[1]->Detail2, "12");
    EXPECT_EQ(results.Groups[0]->Data[0]->Detail2, "") << "channel 0 is no channel";
    EXPECT_TRUE(results.Groups[1]->Data.empty()) << "a group without a match stays listed";

    engine.Search("sluis", cSearchResultLimit);
    const TSourceSearchResults& sluizen = *engine.SearchResults().Groups[1];
    // NrOfResultItems counts the matches beyond the limit too: 12 here, with five entries in Data.
    EXPECT_EQ(sluizen.NrOfResultItems, 12);
    // The first five in the group's order, then sorted by title.
    EXPECT_EQ(Titles(sluizen), (QStringList{"Sluis 08", "Sluis 09", "Sluis 10", "Sluis 11", "Sluis 12"}));
    // The total adds up the entries listed, not the matches: none from Havens and five of the 12
    // locks.
    EXPECT_EQ(engine.SearchResults().TotalItemsFound(), 5);

    engine.Search("*", cSearchResultLimit);
    // For this source the star stands for every marker: all four harbours, and the 12 locks cut to
    // five.
    EXPECT_EQ(engine.SearchResults().TotalItemsFound(), 4 + 5);

    // The empty text clears everything and asks no source.
    engine.Search("", cSearchResultLimit);
    EXPECT_EQ(engine.SearchResults().Count(), 0);
    EXPECT_EQ(engine.PrevArgument(), "");

    // A layer that is still loading is not searched.
    harbours.Layer.SetIsLoading(true);
    engine.Search("amst", cSearchResultLimit);
    // Only the locks remain, listed without a match as before. The same text was searched earlier
    // in this test, so results from that time must not come back either.
    EXPECT_EQ(engine.SearchResults().Count(), 1);
}

TEST(SearchEngine, MapGroupSourceSearchesItsGroupsAndTakesTheStarLiterally) {
    TMarkerLayer cities("_steden", TGroupType::gtCitiesXL);
    cities.Add("Amsterdam");
    cities.Add("Ster*dam");
    TSearchEngine engine;
    auto source = std::make_unique<TMapGroupSource>("HomeHarbours");
    source->Groups = {&cities.Group};
    engine.RegisterSearchSource(std::move(source));
    EXPECT_EQ(engine.Search("amst", 5).TotalItemsFound(), 1) << "names with \"_\" are searched here";
    // Here the star is an ordinary character. Were it read as "everything", Amsterdam would be
    // listed as well.
    EXPECT_EQ(Titles(*engine.Search("*", 5).Groups[0]), QStringList{"Ster*dam"});
    // The only source registered is a TMapGroupSource, so asking for TMapSource has to accept it
    // too.
    EXPECT_NE(engine.SourceByClass<TMapSource>(), nullptr);
    EXPECT_FALSE(engine.HasSourceClass<TNoteCollectionsSource>());
}

TEST(SearchEngine, KeptResultsAreRenewedWhenTheDataChangeAndHoldersAreTold) {
    auto layer = std::make_unique<TMarkerLayer>("Havens", TGroupType::gtHarbours);
    layer->Add("Amsterdam");
    TECShapes* group = &layer->Group;
    TSearchEngine engine;
    engine.RegisterSearchSource(SourceOver({group}));
    int cleared = 0;
    // The address of the counter is the key under which the listener is removed again further
    // down.
    engine.AddClearedListener(&cleared, [&] { ++cleared; });

    const TSearchResult* first = engine.Search("amst", 5).Groups[0]->Data[0].get();
    EXPECT_TRUE(engine.IsLive(first));
    // The same address shows that no new entry was made, which equal titles alone would not prove.
    EXPECT_EQ(engine.Search("amst", 5).Groups[0]->Data[0].get(), first)
        << "the same text reuses the kept results";
    EXPECT_EQ(cleared, 0);

    // The layer reloads: its marker is freed; the kept entry is stale and the same text searches again.
    group->Markers().Clear();
    // Noticed without a call to DataChanged. The entry itself is still held by the engine, as no
    // search has replaced it yet, so the pointer may still be passed in.
    EXPECT_FALSE(engine.IsLive(first));
    layer->Add("Amstel");
    const TSearchResults& again = engine.Search("amst", 5);
    // One notice in all: the stale results were dropped on the way to the new search.
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(again.Groups[0]->Data.size(), 1u);
    EXPECT_EQ(again.Groups[0]->Data[0]->Title, "Amstel");
    // (The freed entry's address may well be the new entry's now, so it is not asked again:
    // holders let go of their entries when they are told, above.)
    EXPECT_TRUE(engine.IsLive(again.Groups[0]->Data[0].get()));

    engine.DataChanged();
    // DataChanged tells the listeners at once, without waiting for a search.
    EXPECT_EQ(cleared, 2);
    engine.RemoveClearedListener(&cleared);
    // Two different texts, so neither can be answered from the other's results; the removed
    // listener must hear of neither.
    engine.Search("x", 5);
    engine.Search("y", 5);
    EXPECT_EQ(cleared, 2);
}

TEST(SearchEngine, NoteCollectionsAreSearchedAndADeletedNoteIsStale) {
    // Declared before the collections, so the folder is still there when they are destroyed. The
    // engine comes after them for the same reason: its source points at them.
    TTempDir dir;
    TNoteCollections collections(nullptr);
    collections.SetRootDir(dir.Path());
    TNoteCollection* mine = collections.Add(TNoteCollectionKind::ncUserLayer);
    mine->SetName("Mijn plekken");
    TNote* cafe = mine->Add();
    cafe->SetTitle(QString::fromUtf8("Café Amstel"));
    TNote* quay = mine->Add();
    quay->SetTitle("Kade");
    // Only the text holds the word, so this note is found by its text and listed under its title.
    quay->SetText("vlakbij de cafe");

    TSearchEngine engine;
    auto source = std::make_unique<TNoteCollectionsSource>();
    source->NoteCollections = &collections;
    engine.RegisterSearchSource(std::move(source));

    const TSearchResults& results = engine.Search("cafe", 5);
    ASSERT_EQ(results.Count(), 1);
    EXPECT_EQ(results.Groups[0]->Title, "Mijn plekken");
    ASSERT_EQ(Titles(*results.Groups[0]), (QStringList{QString::fromUtf8("Café Amstel"), "Kade"}));
    const TSearchResult* cafeHit = results.Groups[0]->Data[0].get();
    // The entry points at the note itself, not at a copy, which is why removing the note makes the
    // entry stale.
    EXPECT_EQ(cafeHit->TagObject.Object, cafe);
    EXPECT_TRUE(engine.IsLive(cafeHit));

    mine->Remove(cafe);
    EXPECT_FALSE(engine.IsLive(cafeHit)) << "the entry of a deleted note does nothing";
    // The same text as before, yet not answered from the kept results, because one of their
    // entries is stale.
    EXPECT_EQ(Titles(*engine.Search("cafe", 5).Groups[0]), QStringList{"Kade"});
}

// Search-as-you-type keeps the folded texts of markers and notes between keystrokes: every
// change to what is searched shows at the next keystroke, as if nothing were kept.
TEST(SearchEngine, KeptTextsFollowEveryChange) {
    TTempDir dir;
    auto layer = std::make_unique<TMarkerLayer>("Havens", TGroupType::gtHarbours);
    TECShapeMarker* amsterdam = layer->Add("Amsterdam");
    layer->Add("Hoorn", "Westfriesland");
    TNoteCollections collections(nullptr);
    collections.SetRootDir(dir.Path());
    TNoteCollection* mine = collections.Add(TNoteCollectionKind::ncUserLayer);
    mine->SetName("Mijn plekken");
    TNote* note = mine->Add();
    note->SetTitle("Kade");

    std::vector<TECShapes*> groups{&layer->Group};
    auto mapSource = std::make_unique<TMapSource>();
    // Captured by reference, unlike in SourceOver, so that the test can put another layer in the
    // list without making a new source, which would start with nothing kept.
    mapSource->Map = [&groups] { return groups; };
    TMapSource* map = mapSource.get();
    auto noteSource = std::make_unique<TNoteCollectionsSource>();
    noteSource->NoteCollections = &collections;
    TNoteCollectionsSource* notes = noteSource.get();
    // Starts with empty results at each call and strings the titles of all groups together, so
    // anything out of date in the answer comes from the texts the source keeps.
    const auto found = [](TCustomSource& aSource, const char* aText) {
        TSearchResults results;
        aSource.Search(QString::fromUtf8(aText), results, 5);
        QStringList titles;
        for (const auto& group : results.Groups)
            titles += Titles(*group);
        return titles;
    };

    EXPECT_EQ(found(*map, "amst"), QStringList{"Amsterdam"});
    EXPECT_EQ(found(*map, "west"), QStringList{"Hoorn"});
    TECShapeHelper::SetPropertyValue(*amsterdam, TPOIField::fldName, "Amstelveen");
    EXPECT_EQ(found(*map, "amst"), QStringList{"Amstelveen"}) << "a renamed marker";
    // The old name has to be gone as well: "Amstelveen" does not contain "dam", and "Amsterdam"
    // did.
    EXPECT_EQ(found(*map, "dam"), QStringList{});
    TECShapeHelper::SetPropertyValue(*amsterdam, TPOIField::fldWoonplaats, "Noord-Holland");
    EXPECT_EQ(found(*map, "noord"), QStringList{"Amstelveen"}) << "a place given";
    layer->Add("Edam");
    EXPECT_EQ(found(*map, "dam"), QStringList{"Edam"}) << "a marker added";
    layer->Group.Markers().Clear();
    EXPECT_EQ(found(*map, "dam"), QStringList{}) << "the markers gone";
    // The layer made anew (where the old one was, perhaps): its own markers are searched.
    layer.reset();
    layer = std::make_unique<TMarkerLayer>("Havens", TGroupType::gtHarbours);
    layer->Add("Volendam");
    // From the reset until this line the list holds a pointer to a group that is gone, so no
    // search may run in between.
    groups = {&layer->Group};
    EXPECT_EQ(found(*map, "dam"), QStringList{"Volendam"});

    EXPECT_EQ(found(*notes, "kade"), QStringList{"Kade"});
    note->SetTitle("Steiger");
    EXPECT_EQ(found(*notes, "kade"), QStringList{}) << "a retitled note";
    note->SetText("aan de kade");
    EXPECT_EQ(found(*notes, "kade"), QStringList{"Steiger"}) << "a note's text changed";
    TNote* second = mine->Add();
    second->SetTitle("Kademuur");
    EXPECT_EQ(found(*notes, "kade"), (QStringList{"Kademuur", "Steiger"})) << "a note added";
    mine->Remove(note);
    EXPECT_EQ(found(*notes, "kade"), QStringList{"Kademuur"}) << "a note removed";
    // The new collection is searched at once, without SetName having been called on it.
    collections.Add(TNoteCollectionKind::ncUserLayer)->Add()->SetTitle("Kaderand");
    EXPECT_EQ(found(*notes, "kade"), (QStringList{"Kademuur", "Kaderand"})) << "a collection added";
}

// The texts made ahead in short steps, with the data changing between the steps (before and
// after the place the steps reached), give what a source that never kept anything finds.
TEST(SearchEngine, TextsMadeInStepsFollowChangesBetweenTheSteps) {
    TTempDir dir;
    TMarkerLayer layer("Bruggen", TGroupType::gtBridgesMovable);
    std::vector<TECShapeMarker*> markers;
    // Enough markers that one short step cannot finish them. Every seventh one also has a place,
    // so markers with one text and with two are mixed.
    for (int i = 0; i < 2000; ++i)
        markers.push_back(layer.Add(QStringLiteral("Brug %1").arg(i), i % 7 == 0 ? "Sneek" : ""));
    TNoteCollections collections(nullptr);
    collections.SetRootDir(dir.Path());
    TNoteCollection* mine = collections.Add(TNoteCollectionKind::ncUserNotes);
    mine->SetName("Mijn plekken");
    mine->DisableUpdate();
    std::vector<TNote*> notes;
    for (int i = 0; i < 2000; ++i) {
        notes.push_back(mine->Add());
        notes.back()->SetTitle(QStringLiteral("Kade %1").arg(i));
    }
    mine->EnableUpdate();
    const std::vector<TECShapes*> groups{&layer.Group};
    // Each call gives a source that has kept nothing yet; its answers are the yardstick for the
    // source prepared in steps.
    const auto makeMap = [&] {
        auto source = std::make_unique<TMapSource>();
        source->Map = [&groups] { return groups; };
        return source;
    };
    const auto makeNotes = [&] {
        auto source = std::make_unique<TNoteCollectionsSource>();
        source->NoteCollections = &collections;
        return source;
    };
    const auto found = [](TCustomSource& aSource, const QString& aText) {
        TSearchResults results;
        const int count = aSource.Search(aText, results, 5);
        // The number Search returns goes in front of the titles, so a wrong count shows even where
        // the listed titles agree.
        QStringList titles{QString::number(count)};
        for (const auto& group : results.Groups)
            titles += Titles(*group);
        return titles;
    };
    // The data are not rebuilt between the cases: each change stays for the cases after it. Those
    // that reach into the markers vector come before the one that deletes a marker, since
    // afterwards its pointers no longer all belong to markers of the layer.
    const struct {
        const char* What;
        std::function<void()> Change;
        const char* Search;
    } cases[] = {
        {"nothing changed", [] {}, "brug 1"},
        {"a marker made already renamed",
         [&] { TECShapeHelper::SetPropertyValue(*markers[3], TPOIField::fldName, "Sluis 3"); }, "sluis"},
        {"a marker not made yet renamed",
         [&] { TECShapeHelper::SetPropertyValue(*markers[1990], TPOIField::fldName, "Sluis 1990"); },
         "sluis"},
        {"a place given",
         [&] { TECShapeHelper::SetPropertyValue(*markers[500], TPOIField::fldWoonplaats, "Heeg"); }, "heeg"},
        {"markers added",
         [&] {
             layer.Add("Sluis Nieuw");
             layer.Add("Brug Nieuw", "Heeg");
         },
         "nieuw"},
        {"a marker taken away", [&] { layer.Group.Markers().Delete(2); }, "brug 2"},
        {"a note retitled", [&] { notes[4]->SetTitle("Steiger 4"); }, "steiger"},
        {"a late note retitled", [&] { notes[1995]->SetTitle("Steiger 1995"); }, "steiger"},
        {"a note added", [&] { mine->Add()->SetTitle("Steiger Nieuw"); }, "steiger"},
        {"a note removed", [&] { mine->Remove(notes[6]); }, "kade 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto map = makeMap();
        const auto noteSource = makeNotes();
        // A deadline gone already: each step makes a few hundred texts and stops.
        const QDeadlineTimer gone(0);
        // False means there is more to make. This also guards the test itself: with everything
        // made in one step, no change could fall between two steps.
        EXPECT_FALSE(map->PrepareSome(gone));
        EXPECT_FALSE(noteSource->PrepareSome(gone));
        c.Change();
        // Goes on after the change from wherever the first step stopped. Marker 3 lies near the
        // start of the list and marker 1990 near its end, to have changes on both sides of that
        // place.
        map->PrepareSome(gone);
        noteSource->PrepareSome(gone);
        EXPECT_EQ(found(*map, c.Search), found(*makeMap(), c.Search));
        EXPECT_EQ(found(*noteSource, c.Search), found(*makeNotes(), c.Search));
        // Made to the end, and the data changed again after.
        EXPECT_TRUE(map->PrepareSome(QDeadlineTimer(QDeadlineTimer::Forever)));
        EXPECT_TRUE(noteSource->PrepareSome(QDeadlineTimer(QDeadlineTimer::Forever)));
        // The second run now meets texts that are all made. A rename sets the value already there,
        // while an addition really adds again.
        c.Change();
        EXPECT_EQ(found(*map, c.Search), found(*makeMap(), c.Search));
        EXPECT_EQ(found(*noteSource, c.Search), found(*makeNotes(), c.Search));
    }
}

// The engine makes its sources' texts in steps of the event loop once asked, to the end.
TEST(SearchEngine, PrepareTextsRunsInTheEventLoopToTheEnd) {
    TMarkerLayer layer("Havens", TGroupType::gtHarbours);
    for (int i = 0; i < 20000; ++i)
        layer.Add(QStringLiteral("Haven %1").arg(i));
    TSearchEngine engine;
    engine.RegisterSearchSource(SourceOver({&layer.Group}));
    // Nothing has been asked for yet, so nothing is outstanding.
    EXPECT_TRUE(engine.TextsPrepared());
    engine.PrepareTexts();
    // PrepareTexts returns before the work is done; the rest needs the event loop to turn.
    EXPECT_FALSE(engine.TextsPrepared());
    // The limit on the turns makes a preparation that never ends fail at the check below instead
    // of hanging the test.
    for (int turns = 0; !engine.TextsPrepared() && turns < 10000; ++turns)
        QCoreApplication::processEvents();
    EXPECT_TRUE(engine.TextsPrepared());
    const TSearchResults& results = engine.Search("haven 1999", 5);
    ASSERT_EQ(results.Count(), 1);
    // The last of these is the last marker added, and all are counted although at most five are
    // listed.
    EXPECT_EQ(results.Groups[0]->NrOfResultItems, 11); // 1999 and 19990 to 19999
}

TEST(SearchEngine, CloneOwnsItsPicture) {
    TSearchResult result;
    result.Title = "Amsterdam";
    result.Bitmap = QImage(4, 3, QImage::Format_ARGB32);
    result.Bitmap.fill(Qt::red);
    const auto clone = result.Clone();
    // Painting the original over after cloning must leave the clone red.
    result.Bitmap.fill(Qt::blue);
    EXPECT_EQ(clone->Title, "Amsterdam");
    EXPECT_EQ(clone->Bitmap.size(), QSize(4, 3));
    EXPECT_EQ(clone->Bitmap.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_TRUE(TSearchResult().Clone()->Bitmap.isNull());
}

TEST(SearchEngine, GlobalEngineLifetime) {
    InitializeSearchEngine();
    TSearchEngine* engine = SearchEngine;
    ASSERT_NE(engine, nullptr);
    InitializeSearchEngine();
    // A second call keeps the engine that is there, so a holder's pointer stays good.
    EXPECT_EQ(SearchEngine, engine);
    EXPECT_EQ(engine->Search("amst", 5).Count(), 0) << "no sources yet: nothing found";
    // From here on only the global pointer is looked at, not the local copy.
    FinalizeSearchEngine();
    EXPECT_EQ(SearchEngine, nullptr);
}

} // namespace
