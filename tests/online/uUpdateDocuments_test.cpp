// The update server's documents: their JSON keys and order, the reading rules, the master
// control file read by hand, the stream forms and the version comparison of catalogue entries.

#include "../model/SettingsTestSupport.h"

#include "uObjectJSON.h"
#include "uUpdateDocuments.h"
#include "uUpdateObjects.h"

#include <QBuffer>

#include <nlohmann/json.hpp>

namespace {

// The keys of a JSON object in the order they stand.
std::vector<std::string> KeysOf(const QString& aJSON) {
    // ordered_json keeps the members as they stand in the text. The plain json type sorts them by
    // name, and a comparison with the field order would then prove nothing. Malformed text throws
    // here and fails the test.
    const auto doc = nlohmann::ordered_json::parse(aJSON.toStdString());
    std::vector<std::string> keys;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Writes the object into memory with its current stream form. The buffer writes straight into
// bytes, which is declared first and so outlives it.
template <typename T> QByteArray Saved(const T& aObject) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    aObject.SaveToStream(&buffer);
    return bytes;
}

// Reads the stream as the given version and demands that it is used up to its last byte, so a
// field written but not read shows even where the values look right. Reads as an older version
// leave bytes behind, which is why those tests open a buffer of their own.
template <typename T> void Loaded(T& aObject, const QByteArray& aBytes, int aVersion) {
    QBuffer buffer;
    buffer.setData(aBytes);
    buffer.open(QIODevice::ReadOnly);
    aObject.LoadFromStream(&buffer, aVersion);
    EXPECT_TRUE(buffer.atEnd());
}

// The entry stays in the catalogue and the caller never deletes it. The returned pointer serves to
// set further fields, as in the stream test, which adds fLocalFile and fAction that way.
TFileCatalogItem* AddItem(TFileCatalog& aCatalog, const QString& aFile, const QString& aTitle, int aMajor,
                          int aMinor) {
    TFileCatalogItem* item = aCatalog.Add();
    item->fFilename = aFile;
    item->fTitle = aTitle;
    item->fVersionMajor = aMajor;
    item->fVersionMinor = aMinor;
    return item;
}

using TKeys = std::vector<std::string>;

} // namespace

// Fixes the exact keys and their order for each document. Comparing whole lists catches a missing
// key, an extra one and two that changed places, so a new field needs its place in this table too.
TEST(UpdateDocuments, EveryDocumentWritesItsKeysInFieldOrderOnOneLine) {
    TApp app;
    TMicroMessage micro;
    TNtM ntm;
    TAreaCatalog area;
    TFileCatalog catalog;
    AddItem(catalog, "a.txt", "A", 1, 0);
    TLocalCatalog local;
    local.fFilename = "/data/layers/catalog.json";
    local.Add();
    struct TCase {
        const char* Name;
        QString JSON;
        TKeys Keys;
    } cases[] = {
        {"announcement",
         app.AsJSON(),
         {"title", "body", "date", "versionMajor", "versionMinor", "highPriority", "uRL", "imageBase64"}},
        {"micro message", micro.AsJSON(), {"title", "imageBase64", "fromDate", "toDate"}},
        {"notices pointer", ntm.AsJSON(), {"uRL"}},
        {"area catalogue pointer", area.AsJSON(), {"uRL", "root"}},
        {"file catalogue", catalog.AsJSON(), {"allowLocalFiles", "ownsObjects", "listHelper"}},
        {"local file catalogue",
         local.ToJSON(),
         {"filename", "allowLocalFiles", "ownsObjects", "listHelper"}},
        {"file catalogue entry",
         catalog.Item(0)->AsJSON(),
         {"filename", "title", "notes", "versionMajor", "versionMinor", "action", "pubDate", "imageBase64",
          "localFile", "tagObject"}},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(KeysOf(c.JSON), c.Keys) << c.Name;
        // One line without blanks between tokens: the compact form of the same document.
        EXPECT_EQ(c.JSON.toStdString(),
                  nlohmann::ordered_json::parse(c.JSON.toStdString()).dump(-1, ' ', true))
            << c.Name;
    }
    // An unset tag is written as null and not left out, so the number of keys does not depend on
    // the entry's contents.
    EXPECT_TRUE(catalog.Item(0)->AsJSON().contains("\"tagObject\":null"));
    EXPECT_TRUE(catalog.AsJSON().contains("\"ownsObjects\":true,\"listHelper\":[{\"filename\":\"a.txt\""));
}

TEST(UpdateDocuments, ValuesAreWrittenInTheirJSONForms) {
    TApp app;
    app.fTitle = "Versie \"2\"\tnieuw é";
    // The date is a count of days with the time as a fraction: 13:05:06.789 is 47106.789 seconds,
    // divided by 86400 about 0.5452 day. The text expected below shows that the milliseconds
    // survive this and that the time is written unshifted, with a Z.
    app.fDate = DateOf(2025, 3, 4) + (13 * 3600 + 5 * 60 + 6.789) / 86400.0;
    app.fVersionMajor = 2;
    app.fHighPriority = true;
    // An empty picture does not stay empty: the setter puts the default picture in its place,
    // which the size and the comparison below confirm.
    app.SetImageBase64(QString());
    const QString json = app.AsJSON();
    EXPECT_TRUE(json.contains(R"("title":"Versie \"2\"\u0009nieuw \u00e9")")) << json.toStdString();
    EXPECT_TRUE(json.contains(R"("date":"2025-03-04T13:05:06.789Z")")) << json.toStdString();
    EXPECT_TRUE(json.contains(R"("versionMajor":2,"versionMinor":0,"highPriority":true)"));
    EXPECT_EQ(app.fImageBase64.size(), 96);
    EXPECT_EQ(app.fImageBase64, cDefaultImageBase64);

    TFileCatalogItem item;
    item.fAction = TFileAction::faNone;
    // Inside a document the action is written under its enum name, also for faNone.
    EXPECT_TRUE(item.AsJSON().contains(R"("action":"faNone")"));
    EXPECT_EQ(TFileActionHelper::ToString(TFileAction::faNone), "");
    EXPECT_EQ(TFileActionHelper::FromString("faBackup"), TFileAction::faBackup);
    // The helper compares names exactly and answers faNone for one it does not know. Reading a
    // document is stricter: an unknown action there is an error, as the faSometimes case in the
    // next test shows.
    EXPECT_EQ(TFileActionHelper::FromString("FABACKUP"), TFileAction::faNone);
}

TEST(UpdateDocuments, ReadingMatchesKeysRegardlessOfCaseAndPrefixAndKeepsDefaults) {
    TFileCatalog catalog;
    // The keys vary on purpose: other capitals, and a leading f as in FFILENAME and fversionminor.
    // The unknown key holds an array, so skipping it means skipping a whole nested value. The
    // second entry has a null title.
    catalog.FromJSON(R"({"AllowLocalFiles":true,"listHelper":[)"
                     R"({"FFILENAME":"Bridges.txt","VersionMajor":3,"fversionminor":2,"action":"faBackup",)"
                     R"("pubDate":"2024-05-06T07:08:09.010Z","unknown":[1,2]},)"
                     R"({"filename":"b.txt","title":null}]})");
    ASSERT_EQ(catalog.Count(), 2);
    EXPECT_TRUE(catalog.fAllowLocalFiles);
    const TFileCatalogItem& a = *catalog.Item(0);
    EXPECT_EQ(a.fFilename, "Bridges.txt");
    EXPECT_EQ(a.fVersionMajor, 3);
    EXPECT_EQ(a.fVersionMinor, 2);
    EXPECT_EQ(a.fAction, TFileAction::faBackup);
    EXPECT_EQ(a.fTitle, "New dataset"); // missing: the constructor's value
    EXPECT_EQ(a.fImageBase64, cDefaultImageBase64);
    EXPECT_EQ(DateTimeToQt(a.fPubDate, Qt::UTC).toString(Qt::ISODateWithMs), "2024-05-06T07:08:09.010Z");
    // An explicit null counts as a missing key: the title keeps the constructor's value and is not
    // emptied.
    EXPECT_EQ(catalog.Item(1)->fTitle, "New dataset");

    // A date with an offset is kept in UTC.
    TMicroMessage micro;
    micro.FromJSON(R"({"fromDate":"2024-05-06T09:00:00+02:00","title":"Sluis dicht"})");
    // 09:00 at +02:00 is 07:00 in UTC. Formatting with Qt::UTC keeps the time zone of the test
    // machine out of the result.
    EXPECT_EQ(DateTimeToQt(micro.fFromDate, Qt::UTC).toString(Qt::ISODate), "2024-05-06T07:00:00Z");
    EXPECT_EQ(micro.fTitle, "Sluis dicht");

    // Not an object, or a value of the wrong kind: an error, and the list is unchanged.
    for (const char* bad : {"[1]", "{\"listHelper\":[{\"versionMajor\":\"three\"}]}", "{\"listHelper\":{}}",
                            "{\"listHelper\":[{\"action\":\"faSometimes\"}]}", "nonsense"}) {
        // Each text has one fault: an array at the top, a word for a number, an object for the
        // list, an unknown action, no JSON at all. The count must still be 2 afterwards, so the
        // new entries have to be read completely before they replace the old ones; clearing the
        // list first would show here.
        EXPECT_THROW(catalog.FromJSON(bad), EQuillError) << bad;
        EXPECT_EQ(catalog.Count(), 2) << bad;
    }
    TApp app;
    // A fraction in a whole-number field is refused and not cut down to 1.
    EXPECT_THROW(app.FromJSON(R"({"versionMajor":1.5})"), EQuillError);
    TNtM ntm;
    ntm.FromJSON(R"({"URL":"https://x.test/ntm.xml"})");
    EXPECT_EQ(ntm.fURL, "https://x.test/ntm.xml");
}

// The older form has its entries under "items". Reading accepts it, saving writes "listHelper",
// and a second load proves that the entry came through the change of form.
TEST(UpdateDocuments, TheLocalCatalogueReadsItsOlderFormAndWritesTheListedOne) {
    TTempDir dir;
    const QString file = dir.Write("catalog.json", R"({"items":[{"filename":"locks.txt","title":"Sluizen",)"
                                                   R"("versionMajor":2,"action":"faOverwrite"}],)"
                                                   R"("allowLocalFiles":true,"filename":"old.json"})");
    TLocalCatalog catalog;
    catalog.LoadFromJSONFile(file);
    ASSERT_EQ(catalog.Count(), 1);
    EXPECT_EQ(catalog.Item(0)->fTitle, "Sluizen");
    EXPECT_TRUE(catalog.fAllowLocalFiles);
    // SaveAsJSON takes no path, and the text just loaded names another file, old.json. The field
    // is set to the real path so that the file read back below is the one written.
    catalog.fFilename = file;
    catalog.SaveAsJSON();
    const QByteArray written = dir.Read("catalog.json");
    EXPECT_TRUE(written.endsWith("}\r\n"));
    // A single line feed together with the CRLF at the end means that the whole document stands on
    // one line.
    EXPECT_EQ(written.count('\n'), 1);
    EXPECT_FALSE(written.contains("\"items\""));
    EXPECT_EQ(KeysOf(QString::fromUtf8(written)),
              (TKeys{"filename", "allowLocalFiles", "ownsObjects", "listHelper"}));
    TLocalCatalog again;
    again.LoadFromJSONFile(file);
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Item(0)->fVersionMajor, 2);
    // Path gives the folder of the catalogue file with its closing delimiter, ready to have a file
    // name put behind it.
    EXPECT_EQ(again.Path(), dir.PathWithDelim());
}

// The entries are added against their title order, so the two forms must differ. ToJSON is called
// first, which keeps its result independent of anything the sorting in AsJSON might do to the list
// itself.
TEST(UpdateDocuments, AsJSONSortsByTitleAndTheLocalFormKeepsTheListOrder) {
    TLocalCatalog catalog;
    AddItem(catalog, "z.txt", "zeilroutes", 1, 0);
    AddItem(catalog, "a.txt", "Ankerplaatsen", 1, 0);
    const QString local = catalog.ToJSON();
    EXPECT_LT(local.indexOf("zeilroutes"), local.indexOf("Ankerplaatsen"));
    const QString sorted = catalog.AsJSON();
    EXPECT_LT(sorted.indexOf("Ankerplaatsen"), sorted.indexOf("zeilroutes"));
}

TEST(UpdateDocuments, CatalogueLookupsCopiesAndVersionComparison) {
    TFileCatalog catalog;
    TFileCatalogItem* item = AddItem(catalog, "Harbours.txt", "Havens", 2, 0);
    item->fLocalFile = "/data/Harbours.txt";
    item->fTagObject = &catalog;
    // The lookup by file name ignores case, the lookups by local path do not: /DATA is another
    // folder than /data.
    EXPECT_EQ(catalog.ItemByFilename("HARBOURS.TXT"), item);
    EXPECT_EQ(catalog.ItemByLocalFilename("/data/Harbours.txt"), item);
    EXPECT_FALSE(catalog.HasLocalFile("/DATA/Harbours.txt"));

    // CopyFrom takes what describes the dataset, but not what belongs to this one entry: the local
    // path and the tag stay behind. The tag was set to an arbitrary object above, so that a copied
    // pointer would be noticed.
    TFileCatalogItem copy;
    copy.CopyFrom(item);
    EXPECT_EQ(copy.fTitle, "Havens");
    EXPECT_TRUE(copy.fLocalFile.isEmpty());
    EXPECT_EQ(copy.fTagObject, nullptr);

    TFileCatalog other;
    // The flag starts as true, so the false found afterwards must be the work of Assign.
    other.fAllowLocalFiles = true;
    other.Assign(catalog);
    ASSERT_EQ(other.Count(), 1);
    EXPECT_FALSE(other.fAllowLocalFiles);
    EXPECT_TRUE(other.Item(0)->fLocalFile.isEmpty());

    struct TCase {
        const char* OtherName;
        int Major, Minor;
        bool Newer;
    } cases[] = {
        {"harbours.TXT", 1, 9, true},  {"Harbours.txt", 2, 0, false}, {"Harbours.txt", 1, 99, true},
        {"Harbours.txt", 2, 1, false}, {"locks.txt", 1, 0, false},
    };
    // The entry is version 2.0. It is newer than 1.99 because the major number decides first, not
    // newer than an equal 2.0 or a higher 2.1, and never newer than an entry with another file
    // name, whatever its version. Capitals in the name make no difference.
    for (const TCase& c : cases) {
        TFileCatalogItem o;
        o.fFilename = c.OtherName;
        o.fVersionMajor = c.Major;
        o.fVersionMinor = c.Minor;
        EXPECT_EQ(item->IsNewer(&o), c.Newer) << c.OtherName << " " << c.Major << "." << c.Minor;
    }
    // With nothing to compare with, the entry counts as newer.
    EXPECT_TRUE(item->IsNewer(nullptr));
}

TEST(UpdateDocuments, StreamFormsRoundTripAndHonourTheirVersions) {
    TApp app;
    app.fTitle = "Nieuw";
    app.fBody = "<b>ja</b>";
    app.fVersionMajor = 4;
    app.fVersionMinor = 2;
    app.fHighPriority = true;
    app.fURL = "https://x.test/setup";
    TApp appBack;
    Loaded(appBack, Saved(app), 1);
    // Comparing the JSON of both objects covers all the fields the document lists at once, so a
    // field forgotten in the stream form shows as soon as the test gives it a value.
    EXPECT_EQ(appBack.AsJSON(), app.AsJSON());

    TMicroMessage micro;
    micro.fTitle = "Storm";
    micro.fToDate = DateOf(2025, 1, 1);
    TMicroMessage microBack;
    Loaded(microBack, Saved(micro), 1);
    EXPECT_EQ(microBack.AsJSON(), micro.AsJSON());

    TAreaCatalog area;
    area.fURL = "https://x.test/areas.json";
    area.fRoot = "https://x.test/areas/";
    TAreaCatalog areaBack;
    Loaded(areaBack, Saved(area), 2);
    EXPECT_EQ(areaBack.fRoot, area.fRoot);
    // Version 1 streams had no root: only the URL is read.
    QBuffer v1;
    // The bytes come from the current writer and so hold the root as well. Read as version 1 they
    // are left partly unread, which the end-of-stream check in Loaded would report as a failure.
    v1.setData(Saved(area));
    v1.open(QIODevice::ReadOnly);
    TAreaCatalog old;
    old.LoadFromStream(&v1, 1);
    EXPECT_EQ(old.fURL, area.fURL);
    EXPECT_TRUE(old.fRoot.isEmpty());

    TFileCatalog catalog;
    catalog.fAllowLocalFiles = true;
    // The local path is kept in the stream, unlike in CopyFrom and Assign, which drop it.
    AddItem(catalog, "a.txt", "A", 1, 2)->fLocalFile = "/x/a.txt";
    AddItem(catalog, "b.txt", "B", 3, 4)->fAction = TFileAction::faBackup;
    TFileCatalog back;
    Loaded(back, Saved(catalog), 3);
    EXPECT_EQ(back.AsJSON(), catalog.AsJSON());
    // Before version 3 the flag was not read (the two stored items are appended again).
    QBuffer v2;
    v2.setData(Saved(catalog));
    v2.open(QIODevice::ReadOnly);
    TFileCatalog older;
    older.LoadFromStream(&v2, 2);
    EXPECT_EQ(older.Count(), 2);
    EXPECT_FALSE(older.fAllowLocalFiles);

    TEndpoints endpoints;
    endpoints.SetBaseURL("https://x.test/");
    endpoints.SetFilename("updates.json");
    endpoints.SetBuildID("b17");
    endpoints.AddEndpoint(TUpdateType::utNews, "news.json");
    endpoints.AddEndpoint(TUpdateType::utNtM, "ntm.json");
    TEndpoints endBack;
    // An entry that is there before loading must go: the count below is 2, not 3.
    endBack.AddEndpoint(TUpdateType::utTips, "left over");
    Loaded(endBack, Saved(endpoints), 1);
    ASSERT_EQ(endBack.Count(), 2);
    EXPECT_EQ(endBack.FullPath(TUpdateType::utNtM), "https://x.test/ntm.json");
    // Neither the enabled state nor the build ID comes back from the stream. An entry just loaded
    // is switched off until Update asks for its type.
    EXPECT_FALSE(endBack.Item(0)->Enabled());
    EXPECT_TRUE(endBack.BuildID().isEmpty());

    // Nothing happens without a stream; a count the stream cannot hold is refused.
    app.SaveToStream(nullptr);
    catalog.LoadFromStream(nullptr, 3);
    QBuffer huge;
    huge.setData(Hex("FF FF FF 7F 00"));
    huge.open(QIODevice::ReadOnly);
    TFileCatalog refused;
    // The stream is five bytes long in all. The count has to be held against what is left before
    // entries are made for it, and the error must come from there.
    EXPECT_THROW(refused.LoadFromStream(&huge, 3), EReadError);
}

// Unlike the other documents, this one matches its keys and type names exactly and forgives bad
// entries one by one, while a document wrong as a whole gives a null pointer and a log line, not
// an exception.
TEST(UpdateDocuments, MasterControlFileIsReadByHandWithExactKeys) {
    TLogCapture log;
    const auto endpoints = TEndpoints::FromJSON(
        R"({"buildID":"B-9","baseURL":"https://other.test/u/","listHelper":[7,)"
        R"({"updateType":"utNews","uRL":"news.json"},{"updateType":"utnews","uRL":"n2.json"},)"
        R"({"updateType":"utNtM"},{"uRL":"x.json"},{"updateType":"utNews","uRL":"second.json"}]})");
    ASSERT_NE(endpoints, nullptr);
    EXPECT_EQ(endpoints->BuildID(), "B-9");
    // The list has six elements. The bare 7 is skipped because it is no object, and the five
    // objects are all kept, even those without a type or an address.
    ASSERT_EQ(endpoints->Count(), 5);
    // "utnews" differs from "utNews" in one capital, so it is stored as utNone and is not found as
    // news.
    EXPECT_EQ(endpoints->Item(1)->UpdateType(), TUpdateType::utNone);
    EXPECT_EQ(endpoints->FullPath(TUpdateType::utNews), "https://other.test/u/news.json"); // the first
    // An entry without an address gives the base address alone, so having a path does not mean
    // that a document is named.
    EXPECT_EQ(endpoints->FullPath(TUpdateType::utNtM), "https://other.test/u/");
    EXPECT_EQ(endpoints->FullPath(TUpdateType::utTips), "");
    EXPECT_FALSE(endpoints->HasEndpoint(TUpdateType::utTips));

    const auto one = TEndpoints::FromJSON(R"({"listHelper":[1,{"updateType":"utTips","uRL":"tips.json"}]})");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Count(), 1);
    EXPECT_TRUE(one->BaseURL().isEmpty());

    EXPECT_EQ(TEndpoints::FromJSON("[]"), nullptr);
    EXPECT_EQ(TEndpoints::FromJSON("<html>"), nullptr);
    EXPECT_EQ(TEndpoints::FromJSON(R"({"baseURL":12})"), nullptr);
    EXPECT_TRUE(log.Text().contains("TEndpoints.FromJSON: ")) << log.Text().toStdString();

    // Update enables the asked types; AsJSON lists the enabled entries only.
    endpoints->Update(TUpdateTypes{TUpdateType::utNtM});
    const QString json = endpoints->AsJSON();
    // This form is indented by two spaces, where the documents tested above stand on one line.
    EXPECT_TRUE(json.contains("\n  \"buildID\": \"B-9\""));
    EXPECT_TRUE(json.contains("\"utNtM\""));
    EXPECT_FALSE(json.contains("news.json"));
    const auto reread = TEndpoints::FromJSON(json);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Count(), 1);
    // utAll switches on every entry, the ones of type utNone included, so all five are written and
    // read again.
    endpoints->Update(TUpdateTypes{TUpdateType::utAll});
    EXPECT_EQ(TEndpoints::FromJSON(endpoints->AsJSON())->Count(), 5);
}
