/*
 * Feeds small GeoJSON texts and hand-made byte records to the catalogue classes and checks the
 * error codes, the items kept and the bytes written. Most file and copy tests start from
 * SampleCatalog, which builds its JSON with Feature and Collection, and compare catalogues through
 * the bytes that Saved returns. TErrors gathers errors in the order they arrive, so the expected
 * code lists depend on order as well as content. Files go into a TTempDir local to the test, so
 * tests share no state on disk.
 */
#include "uNautiloftTypes.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include "uMainThread.h"

#include <thread>

#include <string>
#include <vector>

namespace {

// Keeps the call sites short, since nearly every test turns a literal text into a JSON value.
TJSONValue J(const std::string& aText) {
    return TJSONValue::parse(aText);
}

struct TErrors {
    std::vector<std::pair<int, QString>> List;
    // The returned function captures this, so the TErrors object must stay at its address for as
    // long as the catalogue can still report an error.
    TErrorEvent Handler() {
        return [this](TObject*, std::int32_t aCode, const QString& aMsg) { List.emplace_back(aCode, aMsg); };
    }
    // Drops the messages so that a whole run can be compared with one list of codes; duplicates
    // and order are kept.
    std::vector<int> Codes() const {
        std::vector<int> codes;
        for (const auto& e : List)
            codes.push_back(e.first);
        return codes;
    }
};

// A bare "properties" member without outer braces, because Feature places it between two other
// members. The filter tags are split at semicolons, and the escaped quotes keep the space inside
// one tag: the string gives kaart, twee woorden and boek.
const char* const cProperties =
    R"("properties":{"productid":"P1","productname":"Kaart","producturl":"https://shop/p1",
    "productpromotion":"Nieuw","productprice":12.5,"productlistprice":15,"productfiltertags":"kaart;\"twee woorden\";boek"})";

// The geometry text is inserted as it stands, which lets a test pass something that is no geometry
// at all: Feature("3") yields "geometry":3.
std::string Feature(const std::string& aGeometry, const char* aProperties = cProperties) {
    return std::string(R"({"type":"Feature",)") + aProperties + R"(,"geometry":)" + aGeometry + "}";
}

// A comma goes before each feature except the first, so an empty list still gives valid JSON with
// "features":[].
std::string Collection(const std::vector<std::string>& aFeatures) {
    std::string text = R"({"type":"FeatureCollection","properties":{"name":"Winkel"},"features":[)";
    for (std::size_t i = 0; i < aFeatures.size(); ++i)
        text += (i ? "," : "") + aFeatures[i];
    return text + "]}";
}

// A catalogue with one item of every kind, and tags and categories.
std::unique_ptr<TCatalogItems> SampleCatalog() {
    auto catalog = std::make_unique<TCatalogItems>();
    // The eight features share the product ID P1, so tests tell them apart by index; index 4 is
    // the polygon. The last one has an empty geometry type, which is accepted and read as gtNone.
    catalog->FromJSON(J(Collection({
        Feature(R"({"type":"Point","coordinates":[5.1,52.3]})"),
        Feature(R"({"type":"MultiPoint","coordinates":[[5.1,52.3],[5.2,52.4]]})"),
        Feature(R"({"type":"LineString","coordinates":[[5.1,52.3],[5.2,52.4]]})"),
        Feature(R"({"type":"MultiLineString","coordinates":[[[5.1,52.3],[5.2,52.4]],[[6,53],[6.1,53.1]]]})"),
        Feature(R"({"type":"Polygon","coordinates":[[[5,52],[6,52],[6,53],[5,52]]]})"),
        Feature(R"({"type":"MultiPolygon","coordinates":[[[[5,52],[6,52],[6,53],[5,52]]]]})"),
        Feature(R"({"type":"GeometryCollection","geometries":[]})"),
        Feature(R"({"type":""})"),
    })));
    // Both tags name the category "soort", so they end up as two values of one category. The items
    // carry "kaart" but not "gids", which gives one tag to enable and one to leave disabled.
    auto tags = std::make_unique<TProductTags>();
    tags->FromJSON(J(R"({"tags":[{"properties":{"category":"soort","value":"kaart","NL":"Kaarten"}},
                                 {"properties":{"category":"soort","value":"gids","NL":"Gidsen"}}],
                         "filters":[{"properties":{"value":"soort","NL":"Soort"}}]})"),
                   QStringLiteral("NL"));
    // The tags are handed over by move, and EnableTags comes last because it needs both the items
    // and the tags in place to match them.
    catalog->SetProductTags(std::move(tags));
    catalog->EnableTags();
    return catalog;
}

// Equal bytes here stand for equal saved content, including fields that no test names. The
// returned QByteArray shares its data by reference count, so it outlives the local buffer.
QByteArray Saved(const TCatalogItems& aCatalog) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    aCatalog.SaveToStream(buffer);
    return buffer.data();
}

} // namespace

TEST(CatalogItems, FeatureCollectionErrors) {
    // Result separates two kinds of failure. Errors 3, 4 and 5 concern the collection itself and
    // make FromJSON return false; with 6, 7 and 23 a single feature is refused and the call still
    // returns true.
    struct TCase {
        std::string Json;
        bool Result;
        // In the last row one bad geometry gives two codes: 23 for the unknown type, then 63,
        // which in these tables appears exactly where a feature with properties or geometry
        // trouble is dropped.
        std::vector<int> Codes;
        // Compared with the first error alone; later ones are checked by code.
        const char* Message;
    } cases[] = {
        {R"({"type":"FeatureCollection"})", false, {3}, "TCatalogItems.FromJSON - 'properties' not found"},
        {R"({"properties":{"name":1}})",
         false,
         {4},
         "TCatalogItems.FromJSON - 'geojson.properties.name' not found"},
        {R"({"properties":{"name":"x"},"features":{}})",
         false,
         {5},
         "TCatalogItems.FromJSON - 'features' not found"},
        {R"({"properties":{"name":"x"},"features":[{"type":3}]})",
         true,
         {6},
         "TCatalogItems.FromJSON - 'type' not found"},
        {R"({"properties":{"name":"x"},"features":[{"type":"Features"}]})",
         true,
         {7},
         "TCatalogItems.FromJSON - 'Feature' not found"},
        {Collection({Feature(R"({"type":"CircularString","coordinates":[]})")}),
         true,
         {23, 63},
         "TCatalogItem.FromJSON - unknown 'geometry.type' found: CircularString"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Json);
        TCatalogItems catalog;
        TErrors errors;
        // Set before FromJSON, since the errors are raised while it reads.
        catalog.SetOnError(errors.Handler());
        EXPECT_EQ(catalog.FromJSON(J(c.Json)), c.Result);
        EXPECT_EQ(errors.Codes(), c.Codes);
        // Must be an ASSERT: calling front() on an empty vector in the next check would be
        // undefined.
        ASSERT_FALSE(errors.List.empty());
        EXPECT_EQ(errors.List.front().second, QString::fromLatin1(c.Message));
        // Holds for the rows that return true as well, because their one feature was refused.
        EXPECT_TRUE(catalog.IsEmpty());
    }
}

TEST(CatalogItems, FeatureReading) {
    struct TCase {
        std::string Feature;
        // Tells whether the item stays in the catalogue, which is separate from whether errors
        // were reported. An empty "properties" object gives the seven codes 14 to 20, as many as
        // cProperties has members, and the item stays; a missing "properties" gives 13 and then
        // 63, and the item goes.
        bool Kept;
        std::vector<int> Codes;
        // Checked for kept items alone; in the rows that drop the feature gtNone is a filler.
        TGeometryType Type;
    } cases[] = {
        // "feature" in any letter case is a feature; a lower-case geometry word is its kind.
        {R"({"type":"feature",)" + std::string(cProperties) +
             R"(,"geometry":{"type":"polygon","coordinates":[[[5,52],[6,52],[6,53],[5,52]]]}})",
         true,
         {},
         TGeometryType::gtPolygon},
        {R"({"type":"Feature","geometry":{"type":"Point","coordinates":[5,52]}})",
         false,
         {13, 63},
         TGeometryType::gtNone},
        {R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[5,52]}})",
         true,
         {14, 15, 16, 17, 18, 19, 20},
         TGeometryType::gtPoint},
        {Feature("3"), false, {21, 63}, TGeometryType::gtNone},
        {Feature(R"({"coordinates":[5,52]})"), false, {22, 63}, TGeometryType::gtNone},
        {Feature(R"({"type":"NONE"})"), false, {23, 63}, TGeometryType::gtNone},
        {Feature(R"({"type":"CompoundCurve"})"), false, {23, 63}, TGeometryType::gtNone},
        // Point kinds that fail to read keep the item with the empty geometry.
        {Feature(R"({"type":"Point","coordinates":[500,52]})"), true, {64}, TGeometryType::gtNone},
        {Feature(R"({"type":"MultiLineString","coordinates":[[[5,52],[6,52]],[[5,53]]]})"),
         true,
         {68},
         TGeometryType::gtNone},
        // Polygons keep what was read.
        {Feature(R"({"type":"Polygon","coordinates":[]})"), true, {28}, TGeometryType::gtPolygon},
        {Feature(R"({"type":""})"), true, {}, TGeometryType::gtNone},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Feature);
        TCatalogItems catalog;
        TErrors errors;
        catalog.SetOnError(errors.Handler());
        // True even in rows whose feature is refused, because the collection around it is well
        // formed.
        ASSERT_TRUE(catalog.FromJSON(J(Collection({c.Feature}))));
        EXPECT_EQ(errors.Codes(), c.Codes);
        // Stops the test here on a wrong count, so that catalog[0] below is not read from an empty
        // catalogue.
        ASSERT_EQ(catalog.Count(), c.Kept ? 1u : 0u);
        if (c.Kept) {
            // An item whose coordinates could not be read still owns a geometry object of type
            // gtNone, so callers need no null check on a kept item. Longitude 500 is such a case:
            // code 64, item kept, type gtNone.
            ASSERT_NE(catalog[0].Geometry(), nullptr);
            EXPECT_EQ(catalog[0].Geometry()->_type(), c.Type);
        }
    }
}

TEST(CatalogItems, ItemFieldsAndTags) {
    auto catalog = SampleCatalog();
    EXPECT_EQ(catalog->Name(), QStringLiteral("Winkel"));
    EXPECT_EQ(catalog->SortOrder(), TSortOrder::soAZ);
    const TCatalogItem& item = (*catalog)[0];
    EXPECT_EQ(item.ID(), QStringLiteral("P1"));
    EXPECT_EQ(item.Price(), 12.5);
    EXPECT_EQ(item.ListPrice(), 15);
    EXPECT_EQ(item.Tags(), (QStringList{"kaart", "twee woorden", "boek"}));
    // The comparison ignores letter case but needs the whole tag: KAART finds kaart, while "twee"
    // does not find "twee woorden".
    EXPECT_TRUE(item.IsTagged(QStringLiteral("KAART")));
    EXPECT_FALSE(item.IsTagged(QStringLiteral("twee")));
    // Only values that an item carries (exactly) are offered.
    EXPECT_TRUE(catalog->ProductTags()[0].Enabled());
    EXPECT_FALSE(catalog->ProductTags()[1].Enabled());
    // With several items of the same ID the first one is returned, as a pointer to the catalogue's
    // own element. Unlike tags, IDs are case-sensitive, so "p1" finds nothing and gives null.
    EXPECT_EQ(catalog->ItemByID(QStringLiteral("P1")), &(*catalog)[0]);
    EXPECT_EQ(catalog->ItemByID(QStringLiteral("p1")), nullptr);

    // An item can be read on its own, outside a catalogue and without an error handler. A missing
    // price becomes -1, which keeps it distinct from a real price of 0.
    TCatalogItem noPrices;
    noPrices.FromJSON(J(R"({"properties":{},"geometry":{"type":"Point","coordinates":[5,52]}})"));
    EXPECT_EQ(noPrices.Price(), -1);
    EXPECT_EQ(noPrices.ListPrice(), -1);
}

TEST(CatalogItems, FileRoundTripKeepsEverything) {
    TTempDir dir;
    auto catalog = SampleCatalog();
    const QString name = dir.File(QStringLiteral("catalog.nlfc"));
    TErrors errors;
    // Installed before saving so that the empty list afterwards proves the save reported nothing.
    catalog->SetOnError(errors.Handler());
    catalog->SaveToFile(name);
    EXPECT_TRUE(errors.List.empty());
    EXPECT_EQ(catalog->Version(), 0);
    EXPECT_EQ(catalog->Filename(), QString()); // saving does not change the file name

    TCatalogItems loaded;
    EXPECT_TRUE(loaded.IsValidFile(name));
    // Answers from the file on disk; the catalogue has not loaded it yet.
    EXPECT_EQ(loaded.GetFileVersion(name), 0);
    loaded.LoadFromFile(name);
    EXPECT_EQ(loaded.Filename(), name);
    // An ASSERT, since the loop below indexes both catalogues with the same i.
    ASSERT_EQ(loaded.Count(), catalog->Count());
    EXPECT_EQ(loaded.Name(), catalog->Name());
    EXPECT_EQ(loaded.LastUpdate(), catalog->LastUpdate());
    EXPECT_EQ(loaded.ProductTags().Count(), 2u);
    ASSERT_EQ(loaded.ProductTags().Categories().Count(), 1u);
    // The category structure is there again after loading, with the enabled state of its values,
    // so EnableTags need not be called on a loaded catalogue.
    EXPECT_EQ(loaded.ProductTags().Categories()[0].CategoryValues().Count(), 2u);
    EXPECT_TRUE(loaded.ProductTags().Categories()[0].CategoryValues()[0].Enabled());
    for (std::size_t i = 0; i < loaded.Count(); ++i) {
        EXPECT_EQ(loaded[i].Geometry()->_type(), (*catalog)[i].Geometry()->_type());
        EXPECT_EQ(loaded[i].Tags(), (*catalog)[i].Tags());
        // Items carry their own record version, 1 here, independent of the catalogue's version 0
        // checked above.
        EXPECT_EQ(loaded[i].Version(), 1);
    }
    // Saving the loaded catalogue must reproduce the bytes exactly, which also covers fields not
    // compared one by one. The next check shows that the file and stream routes write the same
    // content.
    EXPECT_TRUE(BytesEqual(Saved(*catalog), Saved(loaded)));
    EXPECT_TRUE(BytesEqual(ReadFile(name), Saved(*catalog)));

    // A copy reads the same, without a file name.
    TCatalogItems copy;
    copy.CopyFrom(&loaded);
    EXPECT_EQ(copy.Filename(), QString());
    EXPECT_EQ(copy.Version(), 0);
    EXPECT_TRUE(BytesEqual(Saved(loaded), Saved(copy)));
    // Index 4 is the polygon, whose bounds are worth comparing; the clone must carry the geometry
    // along with the plain fields.
    auto clone = loaded[4].Clone();
    EXPECT_EQ(clone->Geometry()->Bounds(), loaded[4].Geometry()->Bounds());
}

TEST(CatalogItems, FileStartsWithItsMarkersAndTheSortOrderWord) {
    TTempDir dir;
    auto catalog = SampleCatalog();
    const QString name = dir.File(QStringLiteral("catalog.nlfc"));
    catalog->SaveToFile(name);
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The fields carry no names, so these reads have to follow the order in which the header is
    // written: marker, type word, version marker, version number, sort order.
    EXPECT_EQ(ReadString(file), QStringLiteral("#type#"));
    EXPECT_EQ(ReadString(file), QStringLiteral("nlfcat"));
    EXPECT_EQ(ReadString(file), QStringLiteral("#ver#"));
    EXPECT_EQ(ReadInteger(file), 0);
    // The order is stored as a word rather than a number, so files depend on this exact spelling.
    EXPECT_EQ(ReadString(file), QStringLiteral("soAZ"));
}

TEST(CatalogItems, VersionZeroRecordsHoldNoCoordinatesForPointKinds) {
    // A version-0 record: the base part of a line, and nothing after it.
    auto record = [](std::int32_t aVersion, const QString& aWord, bool aWithLine) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        WriteInteger(buffer, aVersion);
        for (int i = 0; i < 4; ++i)
            WriteString(buffer, QStringLiteral("x"));
        WriteDouble(buffer, 1);
        WriteDouble(buffer, 2);
        WriteString(buffer, QStringLiteral("a;b"));
        WriteString(buffer, aWord);
        WriteString(buffer, aWord);
        WriteRectF(buffer, TRectFHelper::Make(5, 53, 6, 52));
        WritePointF(buffer, QPointF(5.5, 52.5));
        // The part that version 1 adds for a line: the number of points, then the points.
        if (aWithLine) {
            WriteInteger(buffer, 2);
            WritePointF(buffer, QPointF(52, 5));
            WritePointF(buffer, QPointF(53, 6));
        }
        buffer.seek(0);
        return buffer.data();
    };
    QByteArray v0 = record(0, QStringLiteral("LINESTRING"), false);
    // QBuffer works on the array by pointer, so v0 must outlive b0; being declared first, it is
    // destroyed last.
    QBuffer b0(&v0);
    b0.open(QIODevice::ReadOnly);
    TCatalogItem old;
    old.LoadFromStream(b0);
    // The reader must stop exactly where the old record ends, otherwise the next record in a file
    // would be read from the wrong offset.
    EXPECT_TRUE(b0.atEnd());
    // The word says LINESTRING, but without coordinates there is no line to build, so the item
    // gets the empty geometry.
    EXPECT_EQ(old.Geometry()->_type(), TGeometryType::gtNone);

    QByteArray v1 = record(1, QStringLiteral("LINESTRING"), true);
    QBuffer b1(&v1);
    b1.open(QIODevice::ReadOnly);
    TCatalogItem current;
    current.LoadFromStream(b1);
    // The static_cast below is unchecked, so the test must stop here if the type is different.
    ASSERT_EQ(current.Geometry()->_type(), TGeometryType::gtLineString);
    EXPECT_EQ(static_cast<TGeometry_LineString*>(current.Geometry())->Line().size(), 2u);
}

TEST(CatalogItems, DamagedFilesLoseNothingAndKeepNoItemWithoutGeometry) {
    TTempDir dir;
    auto catalog = SampleCatalog();
    const QByteArray good = Saved(*catalog);

    // An unknown geometry word in the second record: the first stays, the load ends there.
    TCatalogItems two;
    // Add takes ownership and returns a reference to the stored item, which is why FromJSON can be
    // chained to it.
    two.Add(std::make_unique<TCatalogItem>())
        .FromJSON(J(Feature(R"({"type":"Point","coordinates":[5,52]})")));
    two.Add(std::make_unique<TCatalogItem>())
        .FromJSON(J(Feature(R"({"type":"Point","coordinates":[6,53]})")));
    QByteArray bytes = Saved(two);
    // Strings are stored as UTF-16, so five letters take 10 bytes. fromRawData does not copy,
    // which is fine for a literal because it lives as long as the program.
    const QByteArray pointWord = QByteArray::fromRawData(reinterpret_cast<const char*>(u"POINT"), 10);
    // Both records hold the ID P1, so the last P1 lies in the second record and the search from
    // there finds that record's first geometry word.
    const qsizetype second = bytes.indexOf(
        pointWord, bytes.lastIndexOf(QByteArray::fromRawData(reinterpret_cast<const char*>(u"P1"), 4)));
    ASSERT_GT(second, 0);
    // CURVE has as many letters as POINT, so the stored string length and all later offsets stay
    // right and the word is the sole damage.
    bytes.replace(second, 10, QByteArray::fromRawData(reinterpret_cast<const char*>(u"CURVE"), 10));
    const QString name = dir.Write(QStringLiteral("bad.nlfc"), bytes);
    TCatalogItems loaded;
    TErrors errors;
    loaded.SetOnError(errors.Handler());
    loaded.LoadFromFile(name);
    // Code 24 comes from the unknown word, then 10 from the load that ends because of it.
    EXPECT_EQ(errors.Codes(), (std::vector<int>{24, 10}));
    ASSERT_EQ(loaded.Count(), 1u);
    for (std::size_t i = 0; i < loaded.Count(); ++i)
        EXPECT_NE(loaded[i].Geometry(), nullptr);

    // A file cut off inside a record's strings or inside its header: error 10, and the
    // records read before the cut stay. (A scalar cut off at the very end reads as zeros.)
    const std::pair<QByteArray, std::size_t> cuts[] = {{good.left(good.size() - 30), catalog->Count() - 1},
                                                       {good.left(40), 0}};
    // Taking 30 bytes off the end damages just the last record, so all items but one remain; the
    // first 40 bytes do not even reach the items.
    for (const auto& [damaged, kept] : cuts) {
        TCatalogItems broken;
        TErrors e;
        broken.SetOnError(e.Handler());
        broken.LoadFromFile(dir.Write(QStringLiteral("cut.nlfc"), damaged));
        EXPECT_EQ(e.Codes(), std::vector<int>{10}) << damaged.size() << " of " << good.size();
        EXPECT_EQ(broken.Count(), kept);
    }
    QBuffer header;
    header.open(QIODevice::ReadWrite);
    TCatalogItems empty;
    empty.SaveToStream(header);
    // Replaces the last four bytes of an empty catalogue, its item count, with FF FF FF 7F, which
    // is 2147483647 in little-endian order. The load must end with error 10 when the records are
    // not there.
    QByteArray countBomb = header.data();
    countBomb.chop(4);
    countBomb.append(Hex("FF FF FF 7F"));
    TCatalogItems bomb;
    TErrors e;
    bomb.SetOnError(e.Handler());
    bomb.LoadFromFile(dir.Write(QStringLiteral("bomb.nlfc"), countBomb));
    EXPECT_EQ(e.Codes(), std::vector<int>{10});
    EXPECT_TRUE(bomb.IsEmpty());

    // Not a catalogue file: nothing happens.
    TCatalogItems other;
    other.LoadFromFile(dir.Write(QStringLiteral("other.nlfc"), QByteArray("hello")));
    EXPECT_FALSE(other.IsValidFile(dir.File(QStringLiteral("other.nlfc"))));
    // -1 means that no version could be read; 0 is a real version and cannot serve for that.
    EXPECT_EQ(other.GetFileVersion(dir.File(QStringLiteral("missing.nlfc"))), -1);
}

TEST(CatalogItems, SavingReportsMissingTargetsAndKeepsTheOldFileOnFailure) {
    TTempDir dir;
    TCatalogItems catalog;
    TErrors errors;
    catalog.SetOnError(errors.Handler());
    // This catalogue has no file name yet, so there is no target: code 60. The next call names a
    // folder that does not exist: code 59, with the folder and not the file in its message.
    catalog.SaveToFile();
    catalog.SaveToFile(dir.File(QStringLiteral("nofolder/catalog.nlfc")));
    EXPECT_EQ(errors.Codes(), (std::vector<int>{60, 59}));
    EXPECT_EQ(errors.List[1].second,
              QStringLiteral("TCatalogItems.SaveToFile - directory does not exist (%1)")
                  .arg(dir.File(QStringLiteral("nofolder"))));

    // The sort order is saved at once to the catalogue's own file, through a replacement.
    auto sample = SampleCatalog();
    const QString name = dir.File(QStringLiteral("catalog.nlfc"));
    sample->SaveToFile(name);
    TCatalogItems loaded;
    loaded.LoadFromFile(name);
    // No SaveToFile follows: the setter itself writes to the file the catalogue was loaded from,
    // which the second catalogue then confirms.
    loaded.SetSortOrder(TSortOrder::soZA);
    TCatalogItems again;
    again.LoadFromFile(name);
    EXPECT_EQ(again.SortOrder(), TSortOrder::soZA);
    EXPECT_EQ(again.Count(), sample->Count());
    {
        // Makes writes beyond 100 bytes fail until the end of this block; the file is read back
        // afterwards, outside the limit.
        TFileSizeLimit limit(100);
        loaded.SetOnError(errors.Handler());
        // The list still holds 60 and 59 from the first half of the test.
        errors.List.clear();
        loaded.SetSortOrder(TSortOrder::soAZ);
    }
    EXPECT_EQ(errors.Codes(), std::vector<int>{12});
    TCatalogItems kept;
    kept.LoadFromFile(name);
    // The failed save must leave the earlier file complete, with its old sort order and all its
    // items.
    EXPECT_EQ(kept.SortOrder(), TSortOrder::soZA);
    EXPECT_EQ(kept.Count(), sample->Count());
}

TEST(CatalogItems, ViewersNeverGoBelowZero) {
    TCatalogItems catalog;
    // Without a floor at zero the count would become -1, and the next viewer would bring it to 0
    // and go unnoticed.
    catalog.EndView();
    EXPECT_EQ(catalog.ViewersCount(), 0);
    catalog.BeginView();
    catalog.BeginView();
    catalog.EndView();
    EXPECT_TRUE(catalog.HasViewers());
    catalog.EndView();
    EXPECT_FALSE(catalog.HasViewers());
}

TEST(CatalogItems, ErrorsFromAnotherThreadReachTheMainThreadQueued) {
    TCatalogItems catalog;
    std::vector<int> codes;
    bool onMain = false;
    // The handler writes to plain locals without a lock. That works because it runs on the main
    // thread, the same one that reads them.
    catalog.SetOnError([&](TObject*, std::int32_t aCode, const QString&) {
        codes.push_back(aCode);
        onMain = IsMainThread();
    });
    std::thread worker([&] { catalog.FromJSON(J(R"({"type":"FeatureCollection"})")); });
    worker.join();
    // The worker has finished, yet nothing has arrived: the error waits in the main thread's queue
    // until WaitFor lets events through.
    EXPECT_TRUE(codes.empty());
    ASSERT_TRUE(WaitFor([&] { return !codes.empty(); }));
    EXPECT_EQ(codes, std::vector<int>{3});
    EXPECT_TRUE(onMain);
}

TEST(CatalogItems, UnreadableFilesAndCopies) {
    TTempDir dir;
    // A folder under the catalogue's name exists but cannot be read as a file.
    const QString folder = dir.File(QStringLiteral("catalog.nlfc"));
    // The path now exists, so the check gets past a missing file and fails on reading instead,
    // which is reported as code 9.
    QDir().mkpath(folder);
    TCatalogItems catalog;
    TErrors errors;
    catalog.SetOnError(errors.Handler());
    EXPECT_FALSE(catalog.IsValidFile(folder));
    EXPECT_EQ(errors.Codes(), std::vector<int>{9});
    EXPECT_EQ(errors.List[0].second,
              QStringLiteral("TCatalogItems.IsValidFile - Invalid filetype %1").arg(folder));

    // Copying nothing changes nothing; a copy replaces what was there.
    auto sample = SampleCatalog();
    catalog.CopyFrom(nullptr);
    EXPECT_TRUE(catalog.IsEmpty());
    catalog.CopyFrom(sample.get());
    EXPECT_EQ(catalog.Count(), sample->Count());
    // Copying the same source twice must not double the items.
    catalog.CopyFrom(sample.get());
    EXPECT_EQ(catalog.Count(), sample->Count());
    catalog.Clear();
    // Clear returns the version to -1, the same value that stands for no version in
    // GetFileVersion.
    EXPECT_EQ(catalog.Version(), -1);
    EXPECT_TRUE(catalog.IsEmpty());
    EXPECT_EQ(catalog.ProductTags().Count(), 0u);
}
