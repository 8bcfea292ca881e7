/*
 * Feeds JSON text to the catalogue reader and encoded outlines to the polyline decoder, then
 * follows the result into the local catalogue on disk. A document goes in through SetMapAreasURL
 * and FromJSON, and UpdateFrom carries the areas that were read over to the user's areas, matched
 * by id. Damage is answered at three levels: the document is refused, one area is left out, or one
 * outline is dropped. The merge tests share a fixture with a temporary folder and a local
 * catalogue. In them the database files must exist before SetFileStates is called, because the
 * download states come from those files.
 */
#include "AreaTestSupport.h"
#include "uAreaCatalog.h"
#include "uRemoteAreaCatalog.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The part up to the last slash is what URL() returns and what stands in front of each file name,
// so the expected addresses below depend on this text.
const QString cURL = QStringLiteral("https://areas.example/catalog/v2/areas.json");

// Two countries as the server writes them: a complete area, one with only the required keys,
// and members and elements the reader skips.
QString Document() {
    // In outlines x is the latitude and y the longitude, the reverse of the usual map order. The
    // corner checks further down read them that way.
    const QString outline = EncodePolyline(QPolygonF({{52.0, 4.5}, {52.0, 5.5}, {53.0, 5.5}, {53.0, 4.5}}));
    // A single arg() fills the lowest-numbered marker, here %1, so the percent codes %20 and %2F
    // stay as written. A second arg() on this text would take %2F for marker 2 and damage the file
    // name.
    return QStringLiteral(R"({
  "netherlands": [
    {"id": 11, "file_name": "noord-holland.sqlite", "size": 120, "version": 4,
     "version_date": "05-03-2024",
     "localized_name": {"en": "North Holland", "nl": "Noord-Holland"},
     "localized_desc": {"nl": "Het IJsselmeer", "en": "The IJsselmeer", "de": "Das IJsselmeer", "fr": "L'IJsselmeer"},
     "version_desc": {"nl": "Nieuwe bruggen", "en": "New bridges"},
     "encoded_polygon": "%1"},
    {"id": 12, "file_name": "zeeland%20zuid.sqlite"},
    42, "text"
  ],
  "belgium": [{"id": 31, "file_name": "sub%2Fvlaanderen.sqlite", "localized_name": {"nl": "Vlaanderen"}}],
  "version": 7
})")
        .arg(outline);
}

} // namespace

// The address is set before the document is read. Items are then looked up by id, so the order in
// which the countries come out does not matter to this test.
TEST(RemoteAreaCatalog, ReadsTheServersDocument) {
    TRemoteAreaCatalog remote;
    remote.SetMapAreasURL(cURL);
    EXPECT_EQ(remote.URL(), QStringLiteral("https://areas.example/catalog/v2/"));
    ASSERT_TRUE(remote.FromJSON(Document()));
    // Two areas under netherlands and one under belgium. The number 42 and the string in the array
    // add nothing, and the member "version" is no country because its value is not an array.
    ASSERT_EQ(remote.Count(), 3);
    const auto* full = remote.ItemByID(11);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->Country(), QStringLiteral("netherlands"));
    EXPECT_EQ(full->Name(), QStringLiteral("North Holland"));
    EXPECT_EQ(full->Filename(), QStringLiteral("https://areas.example/catalog/v2/noord-holland.sqlite"));
    EXPECT_EQ(full->Size(), 120);
    EXPECT_EQ(full->Version(), 4);
    // The date is text with the day first, turned into days since 30 December 1899. Read with the
    // month first it would be 3 May 2024, which is 45415.
    EXPECT_DOUBLE_EQ(full->VersionDate(), 45356.0); // 5 March 2024
    EXPECT_EQ(full->Descr_NL(), QStringLiteral("Het IJsselmeer"));
    EXPECT_EQ(full->Descr_FR(), QStringLiteral("L'IJsselmeer"));
    EXPECT_EQ(full->Version_EN(), QStringLiteral("New bridges"));
    // A language missing from a description stays empty; no other language is put in its place.
    EXPECT_TRUE(full->Version_DE().isEmpty());
    ASSERT_EQ(full->Polygon().size(), 4);
    // The third corner was written as {53.0, 5.5}. The comparison is in float because the
    // coordinates have been through the encoding, which rounds to five decimals.
    EXPECT_FLOAT_EQ(float(full->Polygon()[2].x()), 53.0f);
    EXPECT_FLOAT_EQ(float(full->Polygon()[2].y()), 5.5f);
    // Only the required keys: the defaults.
    const auto* bare = remote.ItemByID(12);
    ASSERT_NE(bare, nullptr);
    // No name object at all gives an empty name, whereas a name object without "en" gives
    // "Unknown", as area 31 shows.
    EXPECT_TRUE(bare->Name().isEmpty());
    EXPECT_EQ(bare->Size(), 0);
    // -1 stands for no version. It is also the lowest value the reader accepts, and the merge
    // tests use it for an area that was never downloaded.
    EXPECT_EQ(bare->Version(), -1);
    EXPECT_DOUBLE_EQ(bare->VersionDate(), 0.0);
    EXPECT_TRUE(bare->Polygon().isEmpty());
    // A name object without "en".
    EXPECT_EQ(remote.ItemByID(31)->Name(), QStringLiteral("Unknown"));
    EXPECT_EQ(remote.ItemByID(31)->Country(), QStringLiteral("belgium"));
}

// For these faults FromJSON returns false, keeps no area and logs the reason. It does not throw,
// which is kept for areas without a usable id or file name.
TEST(RemoteAreaCatalog, ADocumentThatIsNotOneJSONObjectIsRefusedWhole) {
    struct TCase {
        QString Text;
        const char* Message;
        const char* Why;
    };
    // With duplicate members neither the first nor the last value wins; the document is refused.
    // The deeply nested row shows that the depth limit ends the parse with a message at 64 levels,
    // before the nesting can exhaust the stack.
    const TCase cases[] = {
        {QStringLiteral("[1, 2]"), "root is not a JSON object", "root is an array"},
        {QStringLiteral("<html>502</html>"), "TRemoteAreaCatalog.FromJSON - JSON parse error", "not JSON"},
        {QStringLiteral(R"({"nl": []} {"de": []})"), "TRemoteAreaCatalog.FromJSON - JSON parse error",
         "data after the document"},
        {QStringLiteral(R"({"nl": [{"id": 1, "file_name": "a", "id": 2}]})"), "duplicate member \"id\"",
         "duplicate member in an area"},
        {QStringLiteral(R"({"nl": [], "nl": []})"), "duplicate member \"nl\"", "duplicate country"},
        {QStringLiteral(R"({"nl": )") + QString(100000, u'[') + QString(100000, u']') + u'}',
         "nested deeper than 64 levels", "a hundred thousand nested arrays"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TRemoteAreaCatalog remote;
        // The log object exists before the read, so that the message FromJSON writes can be found
        // in it.
        TTestLog log;
        EXPECT_FALSE(remote.FromJSON(c.Text));
        EXPECT_EQ(remote.Count(), 0);
        EXPECT_TRUE(log.Text().contains(QString::fromLatin1(c.Message)));
    }
    // A byte-order mark in front is no fault.
    TRemoteAreaCatalog remote;
    EXPECT_TRUE(remote.FromJSON(QChar(0xFEFF) + QStringLiteral(R"({"nl": [{"id": 1, "file_name": "a"}]})")));
    EXPECT_EQ(remote.Count(), 1);
}

// Three outcomes are kept apart: an exception when a required key is missing or of the wrong type,
// an area left out and listed by id, and an area left out without being listed because its id is
// itself unusable.
TEST(RemoteAreaCatalog, BadAreasFailTheDocumentOrAreLeftOut) {
    // Without an id or a file name an area cannot be told apart: the whole fetch fails.
    TRemoteAreaCatalog remote;
    EXPECT_THROW(remote.FromJSON(QStringLiteral(R"({"nl": [{"file_name": "a"}]})")), ERemoteAreaCatalogError);
    // The id must be a JSON number; the text "7" is not converted.
    EXPECT_THROW(remote.FromJSON(QStringLiteral(R"({"nl": [{"id": "7", "file_name": "a"}]})")),
                 ERemoteAreaCatalogError);
    EXPECT_THROW(remote.FromJSON(QStringLiteral(R"({"nl": [{"id": 7}]})")), ERemoteAreaCatalogError);

    struct TCase {
        const char* Area;
        // The merge depends on this list: an area the server still offers, but with bad data, must
        // not be taken for one it has dropped.
        bool Listed; // its id is listed as refused
        const char* Why;
    };
    // Both large ids land on 11 when cut to 32 bits: 4294967307 - 4294967296 = 11, and -4294967285
    // + 4294967296 = 11. That is the id of the good area next to them, so a silent wrap would hit
    // a real area. The size 3000000000 lies above the signed limit of 2147483647.
    const TCase cases[] = {
        {R"({"id": -1, "file_name": "a"})", false, "the id of the root and the countries"},
        {R"({"id": 4294967307, "file_name": "a"})", false, "beyond 32 bits (would wrap onto 11)"},
        {R"({"id": -4294967285, "file_name": "a"})", false, "below 32 bits"},
        {R"({"id": 5, "file_name": "a", "size": -3})", true, "negative size"},
        {R"({"id": 5, "file_name": "a", "size": 3000000000})", true, "size beyond 32 bits"},
        {R"({"id": 5, "file_name": "a", "version": -2})", true, "version below -1"},
        {R"({"id": 5, "file_name": "a", "version": 1.5})", true, "version not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TTestLog log;
        // The same catalogue is read into for each case, so a count of 1 also requires that a read
        // does not add to the areas of the read before.
        ASSERT_TRUE(remote.FromJSON(QStringLiteral(R"({"nl": [%1, {"id": 11, "file_name": "b"}]})")
                                        .arg(QString::fromLatin1(c.Area))));
        ASSERT_EQ(remote.Count(), 1);
        EXPECT_EQ(remote.Items()[0]->ID(), 11);
        EXPECT_EQ(remote.RejectedIDs().contains(5), c.Listed);
        EXPECT_TRUE(log.Text().contains(QStringLiteral("left out")));
    }
}

// The format stores each coordinate times 100000 as the difference from the previous point, in
// groups of five bits per character. Errors are therefore found at the level of a character, of a
// value and of the running sum.
TEST(RemoteAreaCatalog, PolylinesDecodeAsPublishedAndBadOnesAreRefused) {
    // The published example of the format.
    const QPolygonF example = DecodePolyline(QStringLiteral("_p~iF~ps|U_ulLnnqC_mqNvxq`@"));
    ASSERT_EQ(example.size(), 3);
    EXPECT_NEAR(example[0].x(), 38.5, 1e-5);
    EXPECT_NEAR(example[0].y(), -120.2, 1e-5);
    EXPECT_NEAR(example[2].x(), 43.252, 1e-5);
    EXPECT_NEAR(example[2].y(), -126.453, 1e-5);
    // Round trip, negative and positive deltas, points on the edges of the globe.
    const QPolygonF outline({{52.1, 4.9}, {-33.86785, 151.20732}, {89.99999, -179.99999}, {0, 0}});
    // The tolerance is one unit of the fifth decimal, the finest step the format can hold.
    const QPolygonF back = DecodePolyline(EncodePolyline(outline));
    ASSERT_EQ(back.size(), outline.size());
    for (int i = 0; i < outline.size(); ++i) {
        EXPECT_NEAR(back[i].x(), outline[i].x(), 1e-5);
        EXPECT_NEAR(back[i].y(), outline[i].y(), 1e-5);
    }
    // Empty text is an outline without points, not an error.
    EXPECT_TRUE(DecodePolyline(QString()).isEmpty());

    struct TCase {
        QString Text;
        const char* Message;
        const char* Why;
    };
    // Five characters are exactly the latitude: 52.0 becomes 5200000, doubled for the sign bit
    // 10400000, which needs 24 bits and so five groups of five. The longitude that should follow
    // is cut off.
    const QString lat = EncodePolyline(QPolygonF({{52.0, 4.0}})).left(5);
    // The last row has two steps of 80 degrees, each in range by itself; it is their sum of 160
    // that leaves the globe. The range must therefore be checked on the sum and not on the step.
    // In the row of eleven chunks each ~ announces a further character, giving 55 bits where 32
    // are allowed.
    const TCase cases[] = {
        {lat, "Invalid encoded polygon longitude data", "ends after a latitude"},
        {QStringLiteral("_p~iF~ps|U_"), "Invalid encoded polygon latitude data", "ends inside a latitude"},
        {QStringLiteral("~~~~~~~~~~?"), "longer than 32 bits", "a value of eleven chunks"},
        {QStringLiteral("_p~iF ps|U"), "character", "a character below the alphabet"},
        {EncodePolyline(QPolygonF({{80, 0}, {160, 0}})), "outside the globe", "sums past 90 degrees"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // The exception is caught by hand because EXPECT_THROW checks the type but not the
        // message, and the message tells the cases apart.
        try {
            DecodePolyline(c.Text);
            ADD_FAILURE() << "decoded";
        } catch (const EPolylineError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.Message))) << e.Message().toStdString();
        }
    }
    const QString many = EncodePolyline(QPolygonF(QList<QPointF>(11, QPointF(1, 1))));
    EXPECT_EQ(DecodePolyline(many, 11).size(), 11);
    EXPECT_THROW(DecodePolyline(many + QStringLiteral("??"), 11), EPolylineError);
    // A 32-bit value takes at most seven characters and a point at most 14, so eleven points fit
    // in 154. This text has 168 characters, and as zero steps it would also be 84 points.
    EXPECT_THROW(DecodePolyline(QString(14 * 11 + 14, u'?'), 11), EPolylineError);

    // In a document a bad outline is refused for its area only; the area is kept.
    TRemoteAreaCatalog remote;
    ASSERT_TRUE(remote.FromJSON(
        QStringLiteral(
            R"({"nl": [{"id": 1, "file_name": "a", "encoded_polygon": "%1"}, {"id": 2, "file_name": "b"}]})")
            .arg(lat)));
    ASSERT_EQ(remote.Count(), 2);
    // OutlineValid tells an outline that was refused from one that was never sent: area 2 has none
    // and still counts as valid. The merge keeps the old outline in the first case.
    EXPECT_FALSE(remote.ItemByID(1)->OutlineValid());
    EXPECT_TRUE(remote.ItemByID(2)->OutlineValid());
}

namespace {

// Holds the user's side of a merge: a local catalogue in a temporary folder, a helper that adds
// areas to it and a helper that runs a server document through it.
class AreaCatalogMergeTest : public ::testing::Test {
protected:
    // Adds an area, and its country if that is not there yet. No file is made and no state is set,
    // so a test that needs a downloaded area creates the database and then calls SetFileStates.
    // The tests go on using the returned pointer after a merge, which relies on the merge updating
    // areas in place.
    TLocalAreaCatalogItem* Area(const QString& aCountry, int aId, const QString& aFile, int aVersion) {
        auto* country = fCatalog.ItemByCountry(aCountry);
        if (country == nullptr)
            country = fCatalog.AddCountry(aCountry);
        auto* area = country->AddChild(QStringLiteral("area %1").arg(aId));
        area->SetID(aId);
        area->SetFilename(aFile);
        area->SetVersion(aVersion);
        // A known triangle, so that a test can see whether a merge replaced the outline or kept
        // it.
        area->SetPolygon(QPolygonF({{1, 1}, {1, 2}, {2, 2}}));
        return area;
    }
    // Returns false when the document is refused or the merge fails; an exception from FromJSON
    // passes through to the test. The server's catalogue is gone when this returns, so the local
    // areas may not keep pointers into it.
    bool Merge(const QString& aAreas) {
        TRemoteAreaCatalog remote;
        remote.SetMapAreasURL(cURL);
        if (!remote.FromJSON(aAreas))
            return false;
        return fCatalog.UpdateFrom(&remote);
    }
    // Must be declared before fCatalog: members are built in order of declaration and the
    // catalogue takes its path from this folder. It is also destroyed after the catalogue.
    TTempDir fDir;
    TLocalAreaCatalog fCatalog{fDir.File(QStringLiteral("LocalAreaCatalog.area"))};
};

} // namespace

TEST_F(AreaCatalogMergeTest, MergesNewUpdatedUnchangedDiscontinuedAndDownloadedAreas) {
    // 1 downloaded at version 2, 2 downloaded at the server's version, 3 never downloaded,
    // 4 downloaded and dropped by the server, 5 partly downloaded.
    auto* updated = Area(QStringLiteral("netherlands"), 1, QStringLiteral("one.sqlite"), 2);
    auto* same = Area(QStringLiteral("netherlands"), 2, QStringLiteral("two.sqlite"), 5);
    auto* fresh = Area(QStringLiteral("netherlands"), 3, QStringLiteral("three.sqlite"), -1);
    auto* dropped = Area(QStringLiteral("germany"), 4, QStringLiteral("four.sqlite"), 1);
    auto* partial = Area(QStringLiteral("germany"), 5, QStringLiteral("five.sqlite"), -1);
    // The databases of areas 1, 2 and 4 must be on disk before SetFileStates below. The names must
    // match those given to Area, or these areas would not count as downloaded.
    for (const char* file : {"one.sqlite", "two.sqlite", "four.sqlite"})
        ASSERT_TRUE(MakeAreaDatabase(fDir.File(QString::fromLatin1(file)), 1));
    // The suffix has to be spelled exactly like this: it is this file next to the missing database
    // that makes area 5 partly downloaded.
    ASSERT_TRUE(WriteFile(fDir.File(QStringLiteral("five.sqlite.dowlooad.parts")), "x"));
    for (auto* area : fCatalog.AllAreas())
        area->SetFileStates();
    dropped->SetDownloadedDateTime(45000.5);

    const QString outline = EncodePolyline(QPolygonF({{10, 10}, {10, 11}, {11, 11}}));
    // As in Document, the single arg() fills %1 and leaves %2F and %20 for the merge to decode.
    ASSERT_TRUE(Merge(QStringLiteral(R"({
      "netherlands": [
        {"id": 1, "file_name": "one-v3.sqlite", "version": 3, "size": 10,
         "localized_name": {"en": "One"}, "localized_desc": {"nl": "Een"}, "encoded_polygon": "%1"},
        {"id": 2, "file_name": "two.sqlite", "version": 5, "localized_name": {"en": "Two"}},
        {"id": 3, "file_name": "sub%2F..%2Fthree%20new.sqlite", "version": 1, "localized_name": {"en": "Three"}}
      ],
      "germany": [{"id": 5, "file_name": "five.sqlite", "version": 2}],
      "denmark": [{"id": 6, "file_name": "six.sqlite", "version": 1, "localized_name": {"en": "Six"}}]
    })")
                          .arg(outline)));

    // Updated: the server's data, an update offered; the user's file, version and states stay.
    EXPECT_EQ(updated->Title(), QStringLiteral("One"));
    EXPECT_EQ(updated->Description(), QStringLiteral("Een"));
    EXPECT_EQ(updated->RemoteVersion(), 3);
    EXPECT_EQ(updated->RemoteSize(), 10);
    EXPECT_EQ(updated->URi(), QStringLiteral("https://areas.example/catalog/v2/one-v3.sqlite"));
    // The server's new name one-v3.sqlite goes into the address only. Taking it over here would
    // cut the area loose from the file already on disk.
    EXPECT_EQ(updated->Filename(), QStringLiteral("one.sqlite"));
    EXPECT_EQ(updated->Version(), 2);
    EXPECT_TRUE(updated->IsLocalAvailable());
    // Server version 3 is above local version 2 and the file is present. Both are needed: area 3
    // also has a higher server version but no file, and gets no offer.
    EXPECT_TRUE(updated->IsUpdateAvailable());
    // The new outline has 11 at this corner, the fixture's triangle has 2.
    EXPECT_FLOAT_EQ(float(updated->Polygon()[1].y()), 11.0f);
    // Unchanged: no update.
    EXPECT_FALSE(same->IsUpdateAvailable());
    EXPECT_FALSE(same->IsDiscontinued());
    // Never downloaded: takes the decoded name without its folder part; no update offered.
    EXPECT_EQ(fresh->Filename(), QStringLiteral("three new.sqlite"));
    EXPECT_FALSE(fresh->IsUpdateAvailable());
    // Dropped by the server: kept, marked, its download intact.
    ASSERT_EQ(fCatalog.ItemByID(4), dropped);
    EXPECT_TRUE(dropped->IsDiscontinued());
    EXPECT_TRUE(dropped->IsLocalAvailable());
    EXPECT_EQ(dropped->Version(), 1);
    EXPECT_DOUBLE_EQ(dropped->DownloadedDateTime(), 45000.5);
    // Partly downloaded: still partial; the update is not counted.
    EXPECT_TRUE(partial->IsPartialDownloaded());
    // Area 1 is the one counted. Area 5 went from -1 to server version 2, but its download is
    // unfinished.
    EXPECT_EQ(fCatalog.Root()->UpdateCount(), 1);
    // New country and area.
    auto* denmark = fCatalog.ItemByCountry(QStringLiteral("denmark"));
    ASSERT_NE(denmark, nullptr);
    ASSERT_EQ(denmark->Count(), 1);
    EXPECT_EQ(denmark->Children()[0]->Title(), QStringLiteral("Six"));
    EXPECT_EQ(denmark->Children()[0]->ID(), 6);
    EXPECT_FALSE(denmark->Children()[0]->IsLocalAvailable());
    EXPECT_FALSE(denmark->IsDiscontinued());

    // The merge again with the dropped area back: no longer discontinued.
    ASSERT_TRUE(
        Merge(QStringLiteral(R"({"germany": [{"id": 4, "file_name": "four.sqlite", "version": 1}]})")));
    EXPECT_FALSE(dropped->IsDiscontinued());
    // The mark is worked out anew in each merge. This document lists area 4 alone, so area 1 now
    // becomes the dropped one.
    EXPECT_TRUE(updated->IsDiscontinued());
    EXPECT_FALSE(fCatalog.UpdateFrom(nullptr));
}

// Bad input is contained at the smallest level: a bad outline costs the outline, a bad size the
// update of that area and a bad name the name. Merge returns true each time, so the checks are on
// the area itself.
TEST_F(AreaCatalogMergeTest, RefusedDataChangesNothingOfTheArea) {
    auto* area = Area(QStringLiteral("netherlands"), 1, QStringLiteral("one.sqlite"), -1);
    area->SetFileStates();
    // An outline that does not decode: the area takes the rest and keeps its outline.
    ASSERT_TRUE(Merge(QStringLiteral(
        R"({"netherlands": [{"id": 1, "file_name": "one.sqlite", "version": 2, "encoded_polygon": "_p~iF"}]})")));
    // The text sent holds one value, a latitude without its longitude. The three points of the
    // fixture's triangle remain.
    EXPECT_EQ(area->Polygon().size(), 3);
    EXPECT_EQ(area->RemoteVersion(), 2);
    // A size out of range: the area is neither updated nor called discontinued.
    ASSERT_TRUE(
        Merge(QStringLiteral(R"({"netherlands": [{"id": 1, "file_name": "x.sqlite", "size": -1}]})")));
    EXPECT_EQ(area->RemoteVersion(), 2);
    // Area 1 was left out of what was read, yet its id is among the rejected ones. Without that
    // list the merge would take it for dropped by the server.
    EXPECT_FALSE(area->IsDiscontinued());
    // A name that is no database name is not taken; one naming the catalogue neither.
    for (const char* name : {"..", "LocalAreaCatalog.area", "%2E%2E", "a.sqlite.dowlooad"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Merge(QStringLiteral(R"({"netherlands": [{"id": 1, "file_name": "%1"}]})")
                              .arg(QString::fromLatin1(name))));
        EXPECT_EQ(area->Filename(), QStringLiteral("one.sqlite"));
    }
    // An id of -1 never reaches the root or a country.
    ASSERT_TRUE(Merge(QStringLiteral(
        R"({"netherlands": [{"id": -1, "file_name": "root.sqlite", "localized_name": {"en": "Root"}}]})")));
    EXPECT_TRUE(fCatalog.Root()->Title().isEmpty());
    EXPECT_TRUE(fCatalog.Root()->URi().isEmpty());
    EXPECT_EQ(fCatalog.ItemByCountry(QStringLiteral("netherlands"))->Count(), 1);
}

// A name with a character that is not allowed is replaced by "area-" and the id, keeping the
// extension. Folder references and overlong names are refused instead, which leaves the file name
// empty.
TEST_F(AreaCatalogMergeTest, AServerNameWithCharactersItMayNotHoldGivesTheNameOfTheId) {
    struct TCase {
        QString ServerName; // as the document writes it, percent-encoded
        QString Filename;   // what the area is stored as; empty: refused
        const char* Why;
    };
    // The first case runs with id 11 and so expects "area-11.sqlite". The last rows show that
    // refusal comes before renaming: 300 letters and an extension exceed 255 bytes, and a check
    // mark in such a name does not rescue it through the short replacement.
    const TCase cases[] = {
        {QStringLiteral("Zeel%C3%A4nd%20%E2%9C%93.sqlite"), QStringLiteral("area-%1.sqlite"), "a check mark"},
        {QStringLiteral("Zeel%C3%A4nd.sqlite"), QStringLiteral("Zeel\u00E4nd.sqlite"),
         "letters of any script"},
        {QStringLiteral("kaart%3Bv2"), QStringLiteral("area-%1"), "no extension to keep"},
        {QStringLiteral("..%E2%9C%93"), QString(), "a folder reference is refused, not renamed"},
        {QString(300, u'a') + QStringLiteral(".sqlite"), QString(), "longer than 255 bytes"},
        {QString(300, u'a') + QStringLiteral("%E2%9C%93.sqlite"), QString(), "too long and a check mark"},
    };
    int id = 10;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        // A new id for each case makes the area new each time, so no file name from an earlier
        // case can be left in it.
        ++id;
        // The id goes in first and the server's name last. The name holds percent codes such as
        // %20 that arg() would read as markers, and text inserted by the last call is not scanned
        // again.
        ASSERT_TRUE(Merge(
            QStringLiteral(R"({"netherlands": [{"id": %1, "file_name": "%2"}]})").arg(id).arg(c.ServerName)));
        const auto* area = fCatalog.ItemByID(id);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->Filename(), c.Filename.contains(u'%') ? c.Filename.arg(id) : c.Filename);
        // An area without a file name must not give a path either, or a download could be aimed at
        // the folder itself.
        EXPECT_EQ(area->FullFilename().isEmpty(), c.Filename.isEmpty()) << "a name it can download to";
    }
}

// The order is Assign to the copy, UpdateFrom on the copy, Assign back. The first step must come
// before the merge, because the copy needs the user's areas and their download states to match the
// server's areas against.
TEST_F(AreaCatalogMergeTest, TheMergeRunsOnAPrivateCopyThatTheProgramTakesOver) {
    auto* area = Area(QStringLiteral("netherlands"), 1, QStringLiteral("one.sqlite"), 1);
    ASSERT_TRUE(MakeAreaDatabase(fDir.File(QStringLiteral("one.sqlite")), 1));
    area->SetFileStates();
    TLocalAreaCatalog copy{QString()};
    copy.Assign(&fCatalog);
    TRemoteAreaCatalog remote;
    remote.SetMapAreasURL(cURL);
    ASSERT_TRUE(remote.FromJSON(
        QStringLiteral(R"({"netherlands": [{"id": 1, "file_name": "one.sqlite", "version": 2}],
                                                 "france": [{"id": 7, "file_name": "seven.sqlite"}]})")));
    ASSERT_TRUE(copy.UpdateFrom(&remote));
    // The program's catalogue is untouched until it takes the copy over.
    EXPECT_FALSE(area->IsUpdateAvailable());
    EXPECT_EQ(fCatalog.ItemByID(7), nullptr);
    fCatalog.Assign(&copy);
    ASSERT_NE(fCatalog.ItemByID(7), nullptr);
    // The areas are looked up again instead of through the pointer from before, since Assign need
    // not keep the old objects. The offer comes from server version 2 against the local version 1
    // checked below.
    EXPECT_TRUE(fCatalog.ItemByID(1)->IsUpdateAvailable());
    EXPECT_TRUE(fCatalog.ItemByID(1)->IsLocalAvailable());
    EXPECT_EQ(fCatalog.ItemByID(1)->Version(), 1);
}
