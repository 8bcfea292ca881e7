/*
 * Checks how a product catalogue is narrowed down by tag, by map rectangle and by distance to a
 * route, and that the indexed route search answers like the plain loops. Small builders turn JSON
 * text into tags and items, a catalogue takes the items, and Filtered runs them through a list of
 * filters; the tests then compare the remaining ids and the counters left on the filters.
 * Coordinates come in two orders: routes and rectangles hold the longitude in X, while positions,
 * lines and rings hold the latitude in X.
 */
#include "uFastGeo_Kestrava.h"
#include "uNautiloftFilters.h"
#include "uRouteNearness.h"

#include "TestSupport.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

TJSONValue J(const std::string& aText) {
    return TJSONValue::parse(aText);
}

std::unique_ptr<TCatalogItem> Item(const std::string& aId, const std::string& aTags,
                                   const std::string& aGeometry) {
    auto item = std::make_unique<TCatalogItem>();
    // The id and tags go into the JSON unescaped, so they must hold no quotes or backslashes. The
    // result of FromJSON is left unchecked, which lets a test add an item with an unreadable
    // geometry, such as a point at longitude 500.
    item->FromJSON(J(R"({"properties":{"productid":")" + aId + R"(","productfiltertags":")" + aTags +
                     R"("},"geometry":)" + aGeometry + "}"));
    return item;
}

// Category A with values x and w, category B with y and z.
std::unique_ptr<TProductTags> Tags() {
    auto tags = std::make_unique<TProductTags>();
    // The language nl has to match the key NL, so the lookup of display names must ignore case for
    // this to succeed.
    EXPECT_TRUE(tags->FromJSON(J(R"({"tags":[
        {"properties":{"category":"A","value":"x","NL":"X"}},
        {"properties":{"category":"A","value":"w","NL":"W"}},
        {"properties":{"category":"B","value":"y","NL":"Y"}},
        {"properties":{"category":"B","value":"z","NL":"Z"}}],
      "filters":[{"properties":{"value":"A","NL":"Categorie A"}},{"properties":{"value":"B","NL":"Categorie B"}}]})"),
                               QStringLiteral("nl")));
    return tags;
}

// The category must exist, since the pointer from ByName is used unchecked. Values count from 0 in
// JSON order, so index 1 of A is w.
TProductTag& Value(TCategoryFilter& aFilter, const char* aCategory, int aIndex) {
    return aFilter.Categories()
        .ByName(QString::fromLatin1(aCategory))
        ->CategoryValues()[static_cast<std::size_t>(aIndex)];
}

// The state is changed first, because SetFilterOrder receives just the tag and has to find the new
// selection in it.
void Select(TCategoryFilter& aFilter, TProductTag& aTag, bool aSelected) {
    aTag.SetSelected(aSelected);
    aFilter.SetFilterOrder(&aTag);
}

// Keeps the order of the list, so a comparison also checks that filtering left the items in
// catalogue order.
QStringList Ids(const TCatalogItemList& aList) {
    QStringList ids;
    for (const TCatalogItem* item : aList)
        ids.append(item->ID());
    return ids;
}

const char* const cPoint = R"({"type":"Point","coordinates":[5,52]})";

} // namespace

TEST(ProductTags, ReadingAndTheirErrors) {
    auto tags = Tags();
    ASSERT_EQ(tags->Count(), 4u);
    ASSERT_EQ(tags->Categories().Count(), 2u);
    EXPECT_EQ(tags->Categories()[0].Displayname(), QStringLiteral("Categorie A"));
    EXPECT_EQ(tags->Categories()[1].CategoryValues().Count(), 2u);
    EXPECT_EQ(tags->DisplayNameOf(QStringLiteral("y")), QStringLiteral("Y"));
    EXPECT_EQ(tags->DisplayNameOf(QStringLiteral("q")), QStringLiteral("-"));
    EXPECT_EQ(tags->AsString(), QStringLiteral("x;w;y;z"));

    // Codes lists the errors in the order they are reported; Tags and Categories are the counts
    // left after the failed read. A failed element still counts: a tag without a display name
    // leaves one tag, a filter entry without one leaves one category.
    struct TCase {
        const char* Json;
        std::vector<int> Codes;
        std::size_t Tags, Categories;
    } cases[] = {
        // A tag without a display name in the language: 56, and no categories are read.
        {R"({"tags":[{"properties":{"category":"A","value":"x","EN":"X"}}],"filters":[{"properties":{"value":"A","NL":"A"}}]})",
         {56},
         1,
         0},
        {R"({"filters":[]})", {55}, 0, 0},
        {R"({"tags":[]})", {57}, 0, 0},
        {R"({"tags":[],"filters":[{"properties":{"value":"A"}}]})", {58}, 0, 1},
        // Elements without properties are failed tags, not a crash.
        {R"({"tags":[3],"filters":[]})", {56}, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Json);
        TProductTags t;
        std::vector<int> codes;
        t.SetOnError([&](TObject*, std::int32_t aCode, const QString&) { codes.push_back(aCode); });
        EXPECT_FALSE(t.FromJSON(J(c.Json), QStringLiteral("NL")));
        EXPECT_EQ(codes, c.Codes);
        EXPECT_EQ(t.Count(), c.Tags);
        EXPECT_EQ(t.Categories().Count(), c.Categories);
    }
}

TEST(CategoryFilter, FilterOrderFollowsTheUsersChoices) {
    auto tags = Tags();
    TCategoryFilter filter;
    filter.SetCategories(&tags->Categories());
    TCategory* a = filter.Categories().ByName(QStringLiteral("A"));
    TCategory* b = filter.Categories().ByName(QStringLiteral("B"));
    Select(filter, Value(filter, "A", 0), true);
    Select(filter, Value(filter, "B", 0), true);
    // A newly chosen category is numbered behind those in use: 1, then 2. Dropping A resets it to
    // 0 without renumbering B, so choosing A again gives 3 and puts it after B.
    EXPECT_EQ(a->FilterOrder(), 1);
    EXPECT_EQ(b->FilterOrder(), 2);
    Select(filter, Value(filter, "A", 0), false);
    EXPECT_EQ(a->FilterOrder(), 0);
    EXPECT_EQ(b->FilterOrder(), 2);
    Select(filter, Value(filter, "A", 0), true);
    EXPECT_EQ(a->FilterOrder(), 3);
    // A tag of no category of this filter changes nothing.
    TProductTag stranger;
    EXPECT_EQ(filter.SetFilterOrder(&stranger), nullptr);

    // The filter now runs B then A: an item failing B is never counted under A.
    TCatalogItems catalog;
    catalog.Add(Item("1", "x;y", cPoint));
    catalog.Add(Item("2", "x", cPoint));
    auto result = catalog.Filtered({&filter});
    EXPECT_EQ(Ids(*result), QStringList{"1"});
    EXPECT_EQ(catalog.TotalFiltered(), 1);
}

TEST(CategoryFilter, AndOverCategoriesOrWithinACategory) {
    auto tags = Tags();
    TCategoryFilter filter;
    filter.SetCategories(&tags->Categories());
    Select(filter, Value(filter, "A", 0), true); // x
    Select(filter, Value(filter, "B", 0), true); // y
    Select(filter, Value(filter, "B", 1), true); // z
    TCatalogItems catalog;
    // With x selected in A and both y and z in B, xz passes on x and z and Xy on X and y, while x
    // has nothing from B and yz nothing from A.
    catalog.Add(Item("xz", "x;z", cPoint));
    catalog.Add(Item("x", "x", cPoint));
    catalog.Add(Item("yz", "y;z", cPoint));
    catalog.Add(Item("Xy", "X;y;w", cPoint)); // tags are matched without regard to case
    auto result = catalog.Filtered({&filter});
    EXPECT_EQ(Ids(*result), (QStringList{"xz", "Xy"}));
    EXPECT_TRUE(filter.Active());
    EXPECT_EQ(filter.ProcessedFilterCount(), 4);
    EXPECT_EQ(filter.PassedFilterCount(), 2);
    // Counts describe the items that passed (exact value match).
    EXPECT_EQ(Value(filter, "A", 0).ProductCount(), 1); // x (the "X" of Xy is no exact match)
    EXPECT_EQ(Value(filter, "A", 1).ProductCount(), 1); // w
    // The rejected yz adds nothing; if it were counted, both values of B would show 2.
    EXPECT_EQ(Value(filter, "B", 0).ProductCount(), 1); // y
    EXPECT_EQ(Value(filter, "B", 1).ProductCount(), 1); // z

    // Nothing selected: inactive, everything passes.
    filter.Clear();
    auto all = catalog.Filtered({&filter});
    EXPECT_EQ(all->size(), 4u);
    EXPECT_FALSE(filter.Active());
}

TEST(AreaFilter, BoundsAndInactivity) {
    TCatalogItems catalog;
    // The rectangle used below spans longitudes 4 to 6 and latitudes 51 to 53. The line of edge
    // runs from 5.9 to 7, so it passes because its bounds overlap, not because they fit inside.
    catalog.Add(Item("in", "", R"({"type":"Point","coordinates":[5,52]})"));
    catalog.Add(Item("out", "", R"({"type":"Point","coordinates":[8,52]})"));
    catalog.Add(Item("edge", "", R"({"type":"LineString","coordinates":[[5.9,52],[7,52]]})"));
    TAreaFilter area;
    auto all = catalog.Filtered({&area});
    EXPECT_EQ(all->size(), 3u);
    EXPECT_EQ(area.ProcessedFilterCount(), 3);
    EXPECT_EQ(area.PassedFilterCount(), 3);

    area.SetActive(true);
    EXPECT_TRUE(catalog.Filtered({&area})->empty()); // active without rectangles: nothing
    int requests = 0;
    // An active filter asks for its rectangles through this event, once for the whole run and not
    // once for each of the three items. Make takes west, north, east and south, in that order.
    area.OnRequestBoundsArray = [&](TObject*, std::vector<QRectF>& aBounds) {
        ++requests;
        aBounds = {TRectFHelper::Make(4, 53, 6, 51)};
    };
    EXPECT_EQ(Ids(*catalog.Filtered({&area})), (QStringList{"in", "edge"}));
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(area.Filter(nullptr), nullptr);
    EXPECT_FALSE(area.Allow(nullptr));

    // Backup and restore keep the rectangles.
    area.Backup();
    // The rectangle came from the event and not from SetBoundsArray, so the filter must have
    // stored the answer for Restore to bring it back.
    area.Clear();
    EXPECT_TRUE(area.BoundsArray().empty());
    area.Restore();
    EXPECT_TRUE(area.Active());
    ASSERT_EQ(area.BoundsArray().size(), 1u);
}

TEST(LineFilter, ByGeometryKind) {
    // A route eastwards along 52°N from 4°E to 6°E (X = longitude).
    const TPolygon route{QPointF(4, 52), QPointF(6, 52)};
    TCatalogItems catalog;
    // At 60 nautical miles to a degree of latitude, 52.005 is 0.3 miles from the route and 52.5 is
    // 30. One near point is enough for the multipoint: its first is 60 miles off, its second 0.06.
    catalog.Add(Item("point near", "", R"({"type":"Point","coordinates":[5,52.005]})"));
    catalog.Add(Item("point far", "", R"({"type":"Point","coordinates":[5,52.5]})"));
    catalog.Add(Item("multipoint", "", R"({"type":"MultiPoint","coordinates":[[5,53],[5,52.001]]})"));
    catalog.Add(Item("crossing line", "", R"({"type":"LineString","coordinates":[[5,51],[5,53]]})"));
    catalog.Add(Item("multiline", "",
                     R"({"type":"MultiLineString","coordinates":[[[9,9],[9,10]],[[4.5,51],[4.5,53]]]})"));
    // A big polygon around a route point, no vertex anywhere near the route.
    catalog.Add(Item("polygon", "",
                     R"({"type":"Polygon","coordinates":[[[5.5,51],[7,51],[7,53],[5.5,53],[5.5,51]]]})"));
    // Spans longitudes 3 to 4.5 and so holds the start of the route at 4, as the polygon above
    // holds its end at 6.
    catalog.Add(
        Item("multipolygon", "",
             R"({"type":"MultiPolygon","coordinates":[[[[3,51],[4.5,51],[4.5,53],[3,53],[3,51]]]]})"));
    catalog.Add(
        Item("polygon far", "", R"({"type":"Polygon","coordinates":[[[8,51],[9,51],[9,53],[8,51]]]})"));
    catalog.Add(Item("collection", "", R"({"type":"GeometryCollection"})"));
    catalog.Add(Item("none", "", R"({"type":"Point","coordinates":[500,0]})"));

    TLineFilter line;
    line.SetActive(true);
    line.OnRequestLine = [&](TObject*, TPolygon& aLine) { aLine = route; };
    EXPECT_EQ(Ids(*catalog.Filtered({&line})), (QStringList{"point near", "multipoint", "crossing line",
                                                            "multiline", "polygon", "multipolygon"}));
    // A route page with an empty route passes nothing.
    line.OnRequestLine = [](TObject*, TPolygon& aLine) { aLine.clear(); };
    EXPECT_TRUE(catalog.Filtered({&line})->empty());
}

TEST(Filters, ChainedFiltersSeeOnlyWhatTheirPredecessorsPassed) {
    auto tags = Tags();
    TCatalogItems catalog;
    catalog.Add(Item("a", "x", R"({"type":"Point","coordinates":[5,52]})"));
    catalog.Add(Item("b", "x", R"({"type":"Point","coordinates":[9,52]})"));
    catalog.Add(Item("c", "y", R"({"type":"Point","coordinates":[5,52]})"));
    TAreaFilter area;
    area.SetActive(true);
    area.SetBoundsArray({TRectFHelper::Make(4, 53, 6, 51)});
    TCategoryFilter category;
    category.SetCategories(&tags->Categories());
    Select(category, Value(category, "A", 0), true);
    // The area filter drops b at longitude 9, so the category filter processes a and c and passes
    // a. With the filters swapped the result would be the same, but the category filter would
    // process 3 items and count x twice.
    EXPECT_EQ(Ids(*catalog.Filtered({&area, &category})), QStringList{"a"});
    EXPECT_EQ(category.ProcessedFilterCount(), 2);
    EXPECT_EQ(Value(category, "A", 0).ProductCount(), 1); // "b" never reached the category filter
    EXPECT_EQ(catalog.Filtered({})->size(), 3u);
}

// The indexed nearness answers exactly as the loops over every segment, on random products
// around a long random route, also for positions right at the edge of the near distance.
TEST(RouteNearness, AnswersAsTheFullLoops) {
    std::mt19937 rng(74);
    std::uniform_real_distribution<double> step(-0.01, 0.01);
    TPolygon route;
    QPointF p(5.0, 52.0);
    for (int i = 0; i < 400; ++i) {
        route.push_back(SinglePoint(p.x(), p.y()));
        // The longitude changes by -0.005 to 0.015 degrees a step, 0.005 on average, so 400 steps
        // drift about 2 degrees east with some turning back. The sampled longitudes, 4.9 to 7.2,
        // thus reach a little past both ends.
        p += QPointF(0.005 + step(rng), step(rng));
    }
    const TRouteNearness index(route);
    std::uniform_real_distribution<double> lng(4.9, 7.2), lat(51.9, 52.2), jitter(-0.03, 0.03);
    int near = 0;
    for (int i = 0; i < 3000; ++i) {
        const QPointF position = SinglePoint(lat(rng), lng(rng));
        const bool expected = PositionNearRoute(position, route);
        near += expected;
        ASSERT_EQ(index.PositionNear(position), expected) << i;
        TPolygon line{position, SinglePoint(position.x() + jitter(rng), position.y() + jitter(rng)),
                      SinglePoint(position.x() + jitter(rng), position.y() + jitter(rng))};
        ASSERT_EQ(index.LineNear(line), LineNearRoute(line, route)) << i;
        TPolygon ring{position, SinglePoint(position.x() + 0.02, position.y()),
                      SinglePoint(position.x() + 0.02, position.y() + 0.03), position};
        bool inside = false;
        // PointInPolygon takes the point with longitude first but the ring with latitude first, so
        // neither needs swapping here.
        for (const QPointF& r : route)
            inside = inside || PointInPolygon(r, ring);
        ASSERT_EQ(index.AnyPointInside(ring), inside) << i;
    }
    EXPECT_GT(near, 100); // the sample really tests both answers
    EXPECT_LT(near, 2900);
    // Positions at 0.5 nautical miles north of a route point, give or take a hair.
    for (std::size_t i = 0; i < route.size(); i += 7)
        for (double nm : {0.4999, 0.5, 0.5001}) {
            // Half a mile is 0.5 / 60, about 0.00833 degrees of latitude. The expected answer
            // comes from the full loop and not from nm, as another segment may run closer than the
            // chosen route point.
            const QPointF position = SinglePoint(route[i].y() + nm / 60.0, route[i].x());
            ASSERT_EQ(index.PositionNear(position), PositionNearRoute(position, route));
        }
}
