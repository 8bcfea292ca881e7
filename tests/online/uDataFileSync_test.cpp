// The data-file catalogue sync against a loopback HTTPS update server: downloads, skips and
// removals; catalogues and files that are not what they must be (the user's files and entries
// then stay byte for byte, the run says it failed and why); one failed file among others; a cut
// download continued from its parts file; what a dead download left behind; a full disk.

#include "FetchFixture.h"
#include "QfmxTestPaths.h"

#include "uAtomicFile.h"
#include "uDataFileSync.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace fetchtest;

namespace {

// A local catalogue file in a folder of its own, with files on disk.
struct TLocalFiles {
    TLocalFiles() { Catalog.fFilename = Dir.File("catalog.json"); }
    void Add(const QString& aName, int aMajor, int aMinor, const QByteArray& aContent) {
        TFileCatalogItem* item = Catalog.Add();
        item->fFilename = aName;
        item->fVersionMajor = aMajor;
        item->fVersionMinor = aMinor;
        item->fLocalFile = Dir.File(aName);
        WriteFile(Dir.File(aName), aContent);
    }
    // Every file of the folder with its bytes.
    std::map<QString, QByteArray> Files() const {
        std::map<QString, QByteArray> files;
        for (const QString& name : QDir(Dir.Path()).entryList(QDir::Files | QDir::Hidden))
            files[name] = ReadFile(Dir.File(name));
        return files;
    }
    // "name major.minor" of every entry, in list order.
    QStringList Entries() const {
        QStringList entries;
        for (int i = 0; i < Catalog.Count(); ++i) {
            const TFileCatalogItem* item = Catalog.Item(i);
            entries << QStringLiteral("%1 %2.%3")
                           .arg(item->fFilename)
                           .arg(item->fVersionMajor)
                           .arg(item->fVersionMinor);
        }
        return entries;
    }
    TTempDir Dir;
    TLocalCatalog Catalog;
};

std::string Entry(const QString& aName, int aMajor, int aMinor) {
    return QStringLiteral(R"({"filename":"%1","title":"%1","versionMajor":%2,"versionMinor":%3})")
        .arg(aName)
        .arg(aMajor)
        .arg(aMinor)
        .toStdString();
}

std::string Catalogue(bool aAllowLocalFiles, const std::vector<std::string>& aEntries) {
    std::string list;
    for (const std::string& entry : aEntries)
        list += (list.empty() ? "" : ",") + entry;
    return std::string(R"({"allowLocalFiles":)") + (aAllowLocalFiles ? "true" : "false") + R"(,"items":[)" +
           list + "]}";
}

// A small layer file: the marker file's first line and a caption.
std::string Layer(const std::string& aCaption) {
    return "Markers\r\nCaption=" + aCaption + "\r\nGroupType=Sluizen\r\n[StartMarkers]\r\n";
}

// Marker lines as the map component writes them (every key, each entry ended by ";"), at least
// aBytes of them; aWord names the locks, so two files of one length differ.
std::string Markers(std::size_t aBytes, const std::string& aWord = "Gaarkeuken") {
    std::string lines;
    for (int i = 0; lines.size() < aBytes; ++i) {
        const std::string n = QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0')).toStdString();
        const std::string lat = "53.1" + n, lng = "6.2" + n;
        lines +=
            "name=Sluis " + aWord + " " + n + ";desc=;prop=Name:Sluis " + aWord + " " + n +
            "#13##10#Type:schutsluis;adress=;clickable=true;alt=-9999;w=16;h=16;tag=0;zindex=0;drag=false;"
            "visible=true;lat=" +
            lat + ";lng=" + lng +
            ";title=;opacity=100;rot=false;ang=0;foc=true;xa=-7777;ya=-7777;icon-id=-1;icon=;"
            "color=#CD5C5C;hcolor=#000000;fit=false;scale=1;cl=true;no=" +
            lat + ";so=" + lat + ";ea=" + lng + ";we=" + lng + ";si=0;hi=-1;\r\n";
    }
    return lines;
}

// A layer file of some thousands of bytes, as the server keeps them.
std::string RealLayer(const std::string& aWord = "Gaarkeuken") {
    return "Markers "
           "v1\r\n[GroupSettings]\r\nGroupType=LOCK\r\nGUID={6B29FC40-CA47-1067-B31D-00DD010662DA}\r\n"
           "Caption=NL=Sluizen|EN=Locks\r\nVisible=True\r\nInitialVisible=True\r\n[MarkerSettings]\r\n"
           "Color=$FF00C000\r\nScale=0.5\r\n[StartMarkers]\r\n" +
           Markers(7000, aWord);
}

// Where a line of aText ends nearest its middle: a cut there leaves whole lines.
std::size_t MiddleLineEnd(const std::string& aText) {
    return aText.find("\r\n", aText.size() / 2) + 2;
}

// One ProcessCatalog of the layers' type in an update run; what it said and did.
struct TProcessed {
    std::int32_t Count = -1;
    bool FileFailed = false;
    bool RunFailed = false;
};

TProcessed Process(TFetchFixture& aFx, TLocalFiles& aLocal, TUpdateType aType = TUpdateType::utDataset) {
    TProcessed result;
    TDM_UpdateService::SetTypeTask(aType, [&](TDM_UpdateService& aService, TUpdateRunCopies&) {
        result.Count = TDataFileSync::ProcessCatalog(aService, &aLocal.Catalog, aType, TLanguage::lngDutch,
                                                     &result.FileFailed);
        result.RunFailed = aService.UpdateFailed();
    });
    EXPECT_TRUE(aFx.Run(aType)) << aFx.Dump().toStdString();
    return result;
}

bool Logged(const TFetchFixture& aFx, const QString& aStart, const QString& aType = "utDataset") {
    return std::any_of(aFx.Events.begin(), aFx.Events.end(),
                       [&](const QString& e) { return e.startsWith("log " + aType + ": " + aStart); });
}

// A whole tile-server definition, as the server keeps them.
std::string Definition(const std::string& aName) {
    return "[Overlay]\r\ntileservertype=tsCustom\r\nsupportsofflinetiles=1\r\nname=" + aName +
           "\r\ndisplayname=" + aName +
           " Noord\r\ndescription=Kaart van het noorden\r\n"
           "urlmask=https://tiles.example.nl/chart/%d/%d/%d.png\r\nhost=tiles.example.nl\r\n"
           "overlaytype=1\r\nmaxzoom=18\r\nminzoom=5\r\nvisible=0\r\nopacity=457\r\n"
           "isdefaulttileserver=0\r\nboundsnelat=53500\r\nboundsnelng=7250\r\nboundsswlat=50750\r\n"
           "boundsswlng=3125\r\n";
}

} // namespace

TEST(DataFileSync, ProcessCatalogDownloadsSkipsAndRemoves) {
    ASSERT_TRUE(Pki().Ok);
    const QString longName = QString(260, 'n') + ".txt";
    struct TCase {
        const char* Name;
        std::string Remote;
        int Count;
        std::map<QString, QByteArray> Files; // the folder's files afterwards
        QStringList Entries;                 // "name major.minor"
        QStringList Logged;
    };
    const QByteArray newLocks = QByteArray::fromStdString(Layer("new locks"));
    const QByteArray fileC = QByteArray::fromStdString(Layer("c.txt"));
    const std::vector<TCase> cases = {
        {"a newer version in another letter case",
         Catalogue(true, {Entry("LOCKS.txt", 1, 2)}),
         1,
         {{"locks.txt", newLocks}, {"bridges.txt", "bridges"}},
         {"locks.txt 1.2", "bridges.txt 1.0"},
         {"Downloaded: LOCKS.txt"}},
        {"the same version",
         Catalogue(true, {Entry("locks.txt", 1, 1)}),
         0,
         {{"locks.txt", "old locks"}, {"bridges.txt", "bridges"}},
         {"locks.txt 1.1", "bridges.txt 1.0"},
         {"Download skipped: locks.txt"}},
        {"a file the server no longer lists",
         Catalogue(false, {Entry("locks.txt", 1, 1)}),
         0,
         {{"locks.txt", "old locks"}},
         {"locks.txt 1.1"},
         {"Deleted file: %1/bridges.txt"}},
        // Names that would climb out, hide, pass for an option or overflow the file system are
        // left alone; the files after them still come.
        {"unsafe names are never touched",
         Catalogue(false, {Entry("../evil.txt", 9, 9), Entry("catalog.json", 9, 9), Entry("-rf", 9, 9),
                           Entry(".hidden", 9, 9), Entry("locks.txt.parts", 9, 9),
                           Entry("locks.txt.parts.info", 9, 9), Entry("locks.txt.parts.info.Ab12Cd", 9, 9),
                           Entry(longName, 9, 9), Entry("locks.txt", 1, 1), Entry("bridges.txt", 1, 0),
                           Entry("c.txt", 1, 0)}),
         1,
         {{"locks.txt", "old locks"}, {"bridges.txt", "bridges"}, {"c.txt", fileC}},
         {"locks.txt 1.1", "bridges.txt 1.0", "c.txt 1.0"},
         {"Download refused: ../evil.txt", "Download refused: catalog.json", "Download refused: -rf",
          "Download refused: .hidden", "Download refused: locks.txt.parts",
          "Download refused: locks.txt.parts.info", "Download refused: locks.txt.parts.info.Ab12Cd",
          "Download refused: " + longName, "Downloaded: c.txt"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        TLocalFiles local;
        local.Add("locks.txt", 1, 1, "old locks");
        local.Add("bridges.txt", 1, 0, "bridges");
        fx.Server.Serve("/u/data/catalog.json", {200, c.Remote});
        fx.Server.Serve("/u/data/LOCKS.txt", {200, Layer("new locks")});
        fx.Server.Serve("/u/data/c.txt", {200, Layer("c.txt")});
        for (const char* name : {"-rf", ".hidden", "locks.txt.parts", "locks.txt.parts.info",
                                 "locks.txt.parts.info.Ab12Cd", "evil.txt"})
            fx.Server.Serve(std::string("/u/data/") + name, {200, Layer(name)});
        const TProcessed done = Process(fx, local);
        EXPECT_EQ(done.Count, c.Count) << fx.Dump().toStdString();
        EXPECT_FALSE(done.FileFailed);
        EXPECT_FALSE(done.RunFailed);
        EXPECT_EQ(local.Files(), c.Files);
        EXPECT_EQ(local.Entries(), c.Entries);
        for (int i = 0; i < local.Catalog.Count(); ++i)
            EXPECT_EQ(local.Catalog.Item(i)->fLocalFile,
                      i < 2 ? local.Dir.File(local.Catalog.Item(i)->fFilename) : QString());
        for (const QString& line : c.Logged)
            EXPECT_TRUE(fx.Has("log utDataset: " + QString(line).replace("%1", local.Dir.Path())))
                << line.toStdString() << "\n"
                << fx.Dump().toStdString();
    }
}

TEST(DataFileSync, ACatalogueThatIsNotReadWholeTouchesNoFileAndFailsTheRun) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        TFetchServer::TDocument Answer;
        QString Reason; // the start of the logged reason
    };
    const std::string full = Catalogue(false, {Entry("locks.txt", 2, 0)});
    const std::vector<TCase> cases = {
        {"an empty object", {200, "{}"}, "Data file catalogue refused: the catalogue has no list of files"},
        {"a null list",
         {200, R"({"allowLocalFiles":false,"items":null})"},
         "Data file catalogue refused: the catalogue has no list of files"},
        {"a list of the wrong kind",
         {200, R"({"allowLocalFiles":false,"listHelper":{}})"},
         "Data file catalogue refused: \"listHelper\" is no list"},
        {"no list at all",
         {200, R"({"allowLocalFiles":false,"ownsObjects":true})"},
         "Data file catalogue refused: the catalogue has no list"},
        {"a flag of the wrong kind",
         {200, R"({"allowLocalFiles":"no","items":[]})"},
         "Data file catalogue refused: \"allowLocalFiles\""},
        {"an entry without a file name",
         {200, R"({"allowLocalFiles":false,"items":[{"title":"x"}]})"},
         "Data file catalogue refused: entry 0"},
        {"an entry that is no object",
         {200, R"({"allowLocalFiles":false,"items":[7]})"},
         "Data file catalogue refused: entry 0"},
        {"a version of the wrong kind",
         {200, R"({"allowLocalFiles":false,"items":[{"filename":"locks.txt","versionMajor":"2"}]})"},
         "Data file catalogue refused: "},
        {"an HTML page with 200", {200, cHtmlPage}, "Data file catalogue refused: "},
        {"an empty answer", {200, ""}, "Data file catalogue refused: the document is empty"},
        {"a cut answer", {200, full, true}, "Update.GetFile: Error retrieving content from "},
        {"a redirect loop", {200, full, false, true}, "Update.GetFile: Error accessing "},
        {"an error status", {500, full}, "Update.GetFile: Error accessing "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        TLocalFiles local;
        local.Add("locks.txt", 1, 1, "old locks");
        local.Add("bridges.txt", 1, 0, "bridges");
        const auto files = local.Files();
        const QStringList entries = local.Entries();
        fx.Server.Serve("/u/data/catalog.json", c.Answer);
        fx.Server.Serve("/u/data/locks.txt", {200, Layer("new locks")});
        const TProcessed done = Process(fx, local);
        EXPECT_EQ(done.Count, 0);
        EXPECT_TRUE(done.RunFailed) << fx.Dump().toStdString();
        EXPECT_EQ(local.Files(), files);
        EXPECT_EQ(local.Entries(), entries);
        EXPECT_TRUE(Logged(fx, c.Reason)) << fx.Dump().toStdString();
        EXPECT_FALSE(fx.Dump().contains("Deleted file"));
        EXPECT_EQ(fx.Server.Count("/u/data/locks.txt"), 0);
        EXPECT_TRUE(fx.Has("log utAll!: Update aborted: check log")) << fx.Dump().toStdString();
    }
}

TEST(DataFileSync, AFileReplacesTheOldOneOnlyWhenWholeAndOfItsKind) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        TFetchServer::TDocument Answer; // for locks.txt
        QString Reason;                 // the start of the logged reason, after the address
        bool PartsKept;                 // what arrived waits for the next run
    };
    const std::string layer = Layer("new locks") + Markers(4000);
    // The server's layer file cut short, answered as if it were whole: it ends in a marker.
    const std::string real = RealLayer();
    const std::string firstHalf = real.substr(0, real.size() / 2);
    ASSERT_NE(firstHalf.back(), '\n');
    // A login page whose first line names markers, as a layer file's does.
    TFetchServer::TDocument login{200, "Markers? <b>Please log in</b>\n<p><a href=\"/login\">here</a></p>\n"};
    login.ContentType = "text/html";
    const std::vector<TCase> cases = {
        {"the first half of the layer file answered whole",
         {200, firstHalf},
         " refused: not a whole layer file: Marker ",
         false},
        {"an HTML page whose first line names markers", login,
         " refused: not a whole layer file: No marker section", false},
        {"an HTML page with 200", {200, cHtmlPage}, " refused: an HTML page, not a data file", false},
        {"a text that is no layer file", {200, "GroupType=Sluizen\r\n"}, " refused: not a layer file", false},
        {"an empty answer", {200, ""}, " refused: the file is empty", false},
        {"a missing file", {404, "gone"}, " refused: Server error 404", false},
        {"a redirect loop", {200, layer, false, true}, " refused: Server error 302", false},
        {"a cut transfer", {200, layer, true}, " failed: the transfer ended after 2", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        TLocalFiles local;
        local.Add("locks.txt", 1, 1, "old locks");
        fx.Server.Serve("/u/data/catalog.json",
                        {200, Catalogue(true, {Entry("locks.txt", 2, 0), Entry("bridges.txt", 1, 0)})});
        fx.Server.Serve("/u/data/locks.txt", c.Answer);
        fx.Server.Serve("/u/data/bridges.txt", {200, Layer("bridges")});
        const TProcessed done = Process(fx, local);
        // The old file and its version stay, and the next file still comes.
        EXPECT_EQ(done.Count, 1);
        EXPECT_TRUE(done.FileFailed);
        EXPECT_FALSE(done.RunFailed);
        EXPECT_EQ(ReadFile(local.Dir.File("locks.txt")), "old locks");
        EXPECT_EQ(local.Entries(), (QStringList{"locks.txt 1.1", "bridges.txt 1.0"}));
        EXPECT_EQ(QFileInfo::exists(local.Dir.File("locks.txt.parts")), c.PartsKept);
        EXPECT_TRUE(Logged(fx, "download of " + fx.Server.Url("/u/data/locks.txt") + c.Reason))
            << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has("log utDataset: ERROR downloading: locks.txt"));
    }
}

// A tile-server definition the server cut short but answered as if whole never replaces the
// installed one: cut inside a key, before its tile address, or inside the address.
TEST(DataFileSync, ADefinitionReplacesTheOldOneOnlyWhenWhole) {
    ASSERT_TRUE(Pki().Ok);
    const std::string newer = Definition("Waterkaart");
    const std::size_t mask = newer.find("urlmask=");
    struct TCase {
        const char* Name;
        std::string Answer;
        QString Reason; // the start of the logged reason, after the address; empty: replaced
    };
    const std::vector<TCase> cases = {
        {"whole", newer, {}},
        {"cut inside a key", newer.substr(0, newer.find("displayname=") + 7),
         " refused: not a whole tile-server definition: line 5 is no whole key=value"},
        {"cut before the address", newer.substr(0, mask),
         " refused: not a whole tile-server definition: no urlmask"},
        {"cut inside the address", newer.substr(0, newer.find("%d/%d.png") + 4),
         " refused: not a whole tile-server definition: invalid urlmask"},
    };
    const QByteArray older = QByteArray::fromStdString(Definition("Oude kaart"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        TLocalFiles local;
        local.Add("chart.tsd", 1, 1, older);
        fx.Server.Serve("/u/tsd/catalog.json", {200, Catalogue(true, {Entry("chart.tsd", 2, 0)})});
        fx.Server.Serve("/u/tsd/chart.tsd", {200, c.Answer});
        const TProcessed done = Process(fx, local, TUpdateType::utTSD);
        if (c.Reason.isEmpty()) {
            EXPECT_EQ(done.Count, 1) << fx.Dump().toStdString();
            EXPECT_EQ(ReadFile(local.Dir.File("chart.tsd")), QByteArray::fromStdString(newer));
            EXPECT_EQ(local.Entries(), QStringList{"chart.tsd 2.0"});
            continue;
        }
        EXPECT_EQ(done.Count, 0);
        EXPECT_TRUE(done.FileFailed);
        EXPECT_EQ(ReadFile(local.Dir.File("chart.tsd")), older);
        EXPECT_EQ(local.Entries(), QStringList{"chart.tsd 1.1"});
        EXPECT_TRUE(Logged(fx, "download of " + fx.Server.Url("/u/tsd/chart.tsd") + c.Reason, "utTSD"))
            << fx.Dump().toStdString();
    }
}

TEST(DataFileSync, AResumeNeverJoinsTwoFiles) {
    ASSERT_TRUE(Pki().Ok);
    // Two versions of the layer file of one length, and where a cut leaves whole lines of
    // either: a joined file would read as a layer file.
    const std::string older = RealLayer("Oudeschip");
    const std::string newer = RealLayer("Nieuwland");
    ASSERT_EQ(older.size(), newer.size());
    const std::size_t cut = MiddleLineEnd(older);
    ASSERT_EQ(cut, MiddleLineEnd(newer));
    using TDocument = TFetchServer::TDocument;
    auto cutOff = [cut](const std::string& aBody) {
        TDocument doc{200, aBody};
        doc.CutAfter = cut;
        return doc;
    };
    struct TCase {
        const char* Name;
        int FirstMajor, FirstMinor; // the version the first, cut run asked for
        TDocument First;            // what it got
        TDocument Second;           // what the run for version 2.0 gets
        bool Resumed;               // the second run asked for the rest only
        QString StartedOver;        // the start of the logged reason, empty when none
    };
    auto withETag = [](TDocument aDoc, const std::string& aETag) {
        aDoc.ETag = aETag;
        return aDoc;
    };
    auto withoutValidator = [](TDocument aDoc) {
        aDoc.NoValidator = true;
        return aDoc;
    };
    auto ignoringIfRange = [](TDocument aDoc) {
        aDoc.IgnoresIfRange = true;
        return aDoc;
    };
    // Answers every range with the whole file, under a range that starts where asked.
    TDocument wholeAsPart{200, newer};
    wholeAsPart.PartRange = "bytes " + std::to_string(cut) + "-" + std::to_string(cut + newer.size() - 1) +
                            "/" + std::to_string(cut + newer.size());
    wholeAsPart.PartBody = newer;
    const std::vector<TCase> cases = {
        {"a parts file of the same file continues", 2, 0, cutOff(newer), {200, newer}, true, {}},
        {"a parts file of the previous version, then an honest 206 of the new one", 1, 9,
         ignoringIfRange(cutOff(older)), ignoringIfRange(TDocument{200, newer}), false,
         "the parts file was begun for version 1.9"},
        {"a 206 whose range agrees with the parts file but whose body is the whole file", 2, 0, cutOff(newer),
         wholeAsPart, true, "the server's part (bytes " + QString::number(cut)},
        {"a parts file without a validator", 2, 0, withoutValidator(cutOff(older)),
         withoutValidator(TDocument{200, newer}), false, "the server gave no validator for the parts file"},
        {"the file changed, and the server sends it whole for the old validator",
         2,
         0,
         withETag(cutOff(older), "\"a\""),
         withETag(TDocument{200, newer}, "\"b\""),
         true,
         {}},
        {"the file changed, and the server passes over If-Range", 2, 0, withETag(cutOff(older), "\"a\""),
         ignoringIfRange(withETag(TDocument{200, newer}, "\"b\"")), true, "the server's part (bytes "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        TLocalFiles local;
        local.Add("locks.txt", 1, 1, "old locks");
        const QString parts = local.Dir.File("locks.txt.parts");
        fx.Server.Serve("/u/data/catalog.json",
                        {200, Catalogue(true, {Entry("locks.txt", c.FirstMajor, c.FirstMinor)})});
        fx.Server.Serve("/u/data/locks.txt", c.First);
        const TProcessed first = Process(fx, local);
        ASSERT_EQ(first.Count, 0) << fx.Dump().toStdString();
        ASSERT_EQ(QFileInfo(parts).size(), static_cast<qint64>(cut));

        fx.Events.clear();
        fx.Server.Serve("/u/data/catalog.json", {200, Catalogue(true, {Entry("locks.txt", 2, 0)})});
        fx.Server.Serve("/u/data/locks.txt", c.Second);
        const TProcessed second = Process(fx, local);
        // The file is the old one or exactly the server's new one, and its entry says which.
        const QByteArray now = ReadFile(local.Dir.File("locks.txt"));
        EXPECT_TRUE(now == QByteArray::fromStdString(newer)) << now.size() << " bytes\n"
                                                             << fx.Dump().toStdString();
        EXPECT_EQ(second.Count, 1);
        EXPECT_EQ(local.Entries(), (QStringList{"locks.txt 2.0"}));
        EXPECT_EQ(local.Files(),
                  (std::map<QString, QByteArray>{{"locks.txt", QByteArray::fromStdString(newer)}}));
        const std::vector<std::string> ranges = fx.Server.Ranges();
        EXPECT_EQ(ranges.size(), c.Resumed ? 1u : 0u);
        if (c.Resumed) {
            EXPECT_EQ(ranges.front(), "/u/data/locks.txt bytes=" + std::to_string(cut) + "-");
            // The range is asked for only of the file the parts file began.
            EXPECT_EQ(fx.Server.IfRanges(),
                      (std::vector<std::string>{"/u/data/locks.txt " + c.First.Validator()}));
        }
        const QString startedOver = "download of " + fx.Server.Url("/u/data/locks.txt") + " started over: ";
        EXPECT_EQ(Logged(fx, startedOver + c.StartedOver), !c.StartedOver.isEmpty())
            << fx.Dump().toStdString();
    }
}

// A record beside the parts file that is spoilt (a length no file has, a length that is no
// whole number) is no record: the file is fetched whole again.
TEST(DataFileSync, ASpoiltPartsRecordStartsTheDownloadOver) {
    ASSERT_TRUE(Pki().Ok);
    const std::string layer = RealLayer("Nieuwland");
    const std::size_t cut = MiddleLineEnd(layer);
    for (const char* length : {"1e300", "-5", "12.5"}) {
        SCOPED_TRACE(length);
        TFetchFixture fx;
        TLocalFiles local;
        local.Add("locks.txt", 1, 1, "old locks");
        fx.Server.Serve("/u/data/catalog.json", {200, Catalogue(true, {Entry("locks.txt", 2, 0)})});
        TFetchServer::TDocument first{200, layer};
        first.CutAfter = cut;
        fx.Server.Serve("/u/data/locks.txt", first);
        ASSERT_EQ(Process(fx, local).Count, 0) << fx.Dump().toStdString();
        const QString info = local.Dir.File("locks.txt.parts.info");
        ASSERT_TRUE(QFileInfo::exists(info));
        WriteFile(info, QByteArray("{\"version\":\"2.0\",\"etag\":\"") +
                            QByteArray::fromStdString(first.Validator()).replace("\"", "\\\"") +
                            "\",\"lastModified\":\"\",\"length\":" + length + "}");

        fx.Events.clear();
        fx.Server.Serve("/u/data/locks.txt", {200, layer});
        EXPECT_EQ(Process(fx, local).Count, 1) << fx.Dump().toStdString();
        EXPECT_EQ(ReadFile(local.Dir.File("locks.txt")), QByteArray::fromStdString(layer));
        EXPECT_TRUE(fx.Server.Ranges().empty());
        EXPECT_TRUE(Logged(fx, "download of " + fx.Server.Url("/u/data/locks.txt") + " started over: "))
            << fx.Dump().toStdString();
    }
}

TEST(DataFileSync, ARunOfDribblingFilesEndsWithinItsBound) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    TLocalFiles local;
    std::vector<std::string> entries;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
        local.Add(name, 1, 0, name);
        entries.push_back(Entry(name, 2, 0));
        // A byte every 100 ms, never idle long enough for the idle time-out: ten minutes a file.
        fx.Server.Serve(std::string("/u/data/") + name, {200, RealLayer(), false, false, {}, 100});
    }
    fx.Server.Serve("/u/data/catalog.json", {200, Catalogue(true, entries)});
    // Each file alone would have all of the test's patience; the run as a whole has a second.
    fx.Service.SetDownloadDeadlineMs(60000);
    fx.Service.SetDataFilesDeadlineMs(1000);
    const TProcessed done = Process(fx, local);
    EXPECT_EQ(done.Count, 0) << fx.Dump().toStdString();
    EXPECT_TRUE(done.FileFailed);
    EXPECT_FALSE(done.RunFailed);
    // Nothing replaced; what arrived of the file under way waits for the next run.
    EXPECT_EQ(local.Entries(),
              (QStringList{"a.txt 1.0", "b.txt 1.0", "c.txt 1.0", "d.txt 1.0", "e.txt 1.0"}));
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        EXPECT_EQ(ReadFile(local.Dir.File(name)), QByteArray(name));
    EXPECT_GT(QFileInfo(local.Dir.File("a.txt.parts")).size(), 0);
    EXPECT_TRUE(Logged(fx, "Data files: the run's time is up; ")) << fx.Dump().toStdString();
}

TEST(DataFileSync, OneMissingFileAmongThreeCostsThatFileAloneAndACutOneResumesFromItsParts) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    TLocalFiles local;
    local.Add("c.txt", 1, 0, "old c");
    const std::string c = Layer("c") + Markers(6000);
    fx.Server.Serve("/u/data/catalog.json", {200, Catalogue(true, {Entry("a.txt", 1, 0), Entry("b.txt", 1, 0),
                                                                   Entry("c.txt", 2, 0)})});
    fx.Server.Serve("/u/data/a.txt", {200, Layer("a")});
    fx.Server.Serve("/u/data/b.txt", {404, "gone"});
    fx.Server.Serve("/u/data/c.txt", {200, c, true});
    const TProcessed first = Process(fx, local);
    EXPECT_EQ(first.Count, 1) << fx.Dump().toStdString();
    EXPECT_TRUE(first.FileFailed);
    EXPECT_FALSE(first.RunFailed);
    EXPECT_EQ(fx.Server.Count("/u/data/c.txt"), 1);
    EXPECT_EQ(ReadFile(local.Dir.File("a.txt")), QByteArray::fromStdString(Layer("a")));
    EXPECT_EQ(ReadFile(local.Dir.File("c.txt")), "old c");
    EXPECT_EQ(ReadFile(local.Dir.File("c.txt.parts")), QByteArray::fromStdString(c.substr(0, c.size() / 2)));
    EXPECT_EQ(local.Entries(), (QStringList{"c.txt 1.0", "a.txt 1.0"}));

    // The next run asks only for the rest of c.txt.
    fx.Server.Serve("/u/data/c.txt", {200, c});
    const TProcessed second = Process(fx, local);
    EXPECT_EQ(second.Count, 1) << fx.Dump().toStdString();
    EXPECT_EQ(ReadFile(local.Dir.File("c.txt")), QByteArray::fromStdString(c));
    EXPECT_FALSE(QFileInfo::exists(local.Dir.File("c.txt.parts")));
    EXPECT_EQ(fx.Server.Ranges(),
              (std::vector<std::string>{"/u/data/c.txt bytes=" + std::to_string(c.size() / 2) + "-"}));
    EXPECT_EQ(local.Entries(), (QStringList{"c.txt 2.0", "a.txt 1.0"}));
}

TEST(DataFileSync, AServerThatStopsAnsweringEndsTheDownloads) {
    ASSERT_TRUE(Pki().Ok);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    TFetchFixture fx;
    TLocalFiles local;
    fx.Server.Serve("/u/data/catalog.json", {200, Catalogue(true, {Entry("a.txt", 1, 0), Entry("b.txt", 1, 0),
                                                                   Entry("c.txt", 1, 0)})});
    fx.Server.Serve("/u/data/a.txt", {200, Layer("a")});
    TFetchServer::TDocument gone{200, "", false, false};
    gone.Location = "https://127.0.0.1:" + std::to_string(port) + "/u/data/b.txt";
    fx.Server.Serve("/u/data/b.txt", gone);
    fx.Server.Serve("/u/data/c.txt", {200, Layer("c")});
    const TProcessed done = Process(fx, local);
    // Every further request would fail the same way: the run stops asking.
    EXPECT_EQ(done.Count, 1) << fx.Dump().toStdString();
    EXPECT_TRUE(done.RunFailed);
    EXPECT_EQ(fx.Server.Count("/u/data/c.txt"), 0);
    EXPECT_EQ(local.Entries(), (QStringList{"a.txt 1.0"}));
    EXPECT_TRUE(Logged(fx, "download of " + fx.Server.Url("/u/data/b.txt") + " failed: "))
        << fx.Dump().toStdString();
}

TEST(DataFileSync, WhatADeadDownloadLeftIsSweptAtTheNextRun) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    TLocalFiles local;
    local.Add("locks.txt", 1, 1, "old locks");
    local.Add("bridges.txt", 1, 0, "bridges");
    const std::string locks = Layer("locks") + Markers(3000);
    fx.Server.Serve("/u/data/catalog.json",
                    {200, Catalogue(true, {Entry("locks.txt", 2, 0), Entry("bridges.txt", 1, 0)})});
    // A download of the file the run downloads that broke off after 1000 bytes.
    TFetchServer::TDocument cut{200, locks};
    cut.CutAfter = 1000;
    fx.Server.Serve("/u/data/locks.txt", cut);
    Process(fx, local);
    ASSERT_EQ(QFileInfo(local.Dir.File("locks.txt.parts")).size(), 1000);
    // A save killed before its rename, a parts file of a file that is current now with the
    // record of what it holds, a save of that record killed before its rename, and the user's
    // own file that merely looks like one.
    local.Dir.Write("locks.txt.Ab12Cd", "half a save");
    local.Dir.Write("bridges.txt.parts", "stale");
    local.Dir.Write("bridges.txt.parts.info", "{}");
    local.Dir.Write("bridges.txt.parts.info.Xy34Zw", "half a record");
    local.Dir.Write("notes.parts", "the user's");
    fx.Server.Serve("/u/data/locks.txt", {200, locks});
    const TProcessed done = Process(fx, local);
    EXPECT_EQ(done.Count, 1) << fx.Dump().toStdString();
    EXPECT_EQ(local.Files(), (std::map<QString, QByteArray>{{"locks.txt", QByteArray::fromStdString(locks)},
                                                            {"bridges.txt", "bridges"},
                                                            {"notes.parts", "the user's"}}));
    EXPECT_EQ(fx.Server.Ranges(), (std::vector<std::string>{"/u/data/locks.txt bytes=1000-"}));
    EXPECT_TRUE(Logged(fx, "Removed left-over partial download: bridges.txt.parts"))
        << fx.Dump().toStdString();
}

TEST(DataFileSync, AFullDiskSaysSoAndKeepsTheOldFile) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    TLocalFiles local;
    local.Add("locks.txt", 1, 1, "old locks");
    fx.Server.Serve("/u/data/catalog.json", {200, Catalogue(true, {Entry("locks.txt", 2, 0)})});
    fx.Server.Serve("/u/data/locks.txt", {200, Layer("locks") + Markers(256 * 1024)});
    TProcessed done;
    {
        TFileSizeLimit disk(64 * 1024);
        done = Process(fx, local);
    }
    EXPECT_EQ(done.Count, 0);
    EXPECT_TRUE(done.FileFailed);
    EXPECT_EQ(local.Files(), (std::map<QString, QByteArray>{{"locks.txt", "old locks"}}));
    EXPECT_TRUE(Logged(fx, "download of " + fx.Server.Url("/u/data/locks.txt") + " failed: cannot write " +
                               local.Dir.File("locks.txt.parts") + ": File too large"))
        << fx.Dump().toStdString();
    EXPECT_FALSE(fx.Dump().contains("Operation canceled"));
}

TEST(DataFileSync, ACatalogueThatLivesNowhereDownloadsNothing) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    TLocalCatalog local; // no file name: its folder is unknown
    fx.Server.Serve("/u/data/catalog.json", {200, R"({"items":[)" + Entry("nowhere.txt", 1, 0) + "]}"});
    fx.Server.Serve("/u/data/nowhere.txt", {200, Layer("nowhere")});
    std::int32_t count = -1;
    TDM_UpdateService::SetTypeTask(TUpdateType::utDataset, [&](TDM_UpdateService& aService,
                                                               TUpdateRunCopies&) {
        count = TDataFileSync::ProcessCatalog(aService, &local, TUpdateType::utDataset, TLanguage::lngDutch);
    });
    ASSERT_TRUE(fx.Run(TUpdateType::utDataset)) << fx.Dump().toStdString();
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(fx.Has("log utDataset: Data files refused: the local catalogue has no folder"))
        << fx.Dump().toStdString();
    EXPECT_EQ(fx.Server.Count("/u/data/nowhere.txt"), 0);
    EXPECT_FALSE(QFileInfo::exists("nowhere.txt"));
    EXPECT_EQ(local.Count(), 0);
}

TEST(DataFileSync, WhatAKilledSaveOfTheCatalogueLeftIsSweptAtTheNextRun) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    ASSERT_NE(Settings->Layers()->GetCatalog(), nullptr);
    const QString catalog = fx.LayersDir.File("catalog.json");
    auto temporaries = [&] {
        QStringList found;
        for (const QString& name : QDir(fx.LayersDir.Path()).entryList(QDir::Files | QDir::Hidden))
            if (IsAtomicTemporaryOf(name, catalog))
                found << name;
        return found;
    };
    // A program of its own (spawned, not forked from this threaded one), killed in the middle
    // of its save of the catalogue.
    const std::string helper = QFMX_CATALOG_SAVE_HELPER;
    const std::string target = catalog.toStdString();
    char* const args[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(target.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, helper.c_str(), nullptr, nullptr, args, environ), 0);
    const bool begun = WaitFor([&] { return !temporaries().isEmpty(); }, std::chrono::seconds(30));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(begun);
    ASSERT_EQ(temporaries().size(), 1);

    fx.Server.Serve("/u/data/catalog.json", {200, Catalogue(true, {Entry("a.txt", 1, 0)})});
    fx.Server.Serve("/u/data/a.txt", {200, Layer("a")});
    ASSERT_TRUE(fx.Run(TUpdateType::utDataset)) << fx.Dump().toStdString();
    EXPECT_TRUE(fx.Has("notify code 42 %d utDataset!")) << fx.Dump().toStdString();
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(", ").toStdString();
    EXPECT_TRUE(ReadFile(catalog).contains("a.txt"));
}

TEST(DataFileSync, TheTaskReportsItsCountAndFailures) {
    ASSERT_TRUE(Pki().Ok);
    struct TCase {
        const char* Name;
        TUpdateType Type;
        std::string Remote;
        QString Code;
        QString End;
        QString Log;
    };
    const std::vector<TCase> cases = {
        {"two layer files", TUpdateType::utDataset,
         R"({"items":[)" + Entry("a.txt", 1, 0) + "," + Entry("b.txt", 1, 0) + "]}",
         "notify code 43 2 utDataset!", "end utDataset 2", "log utDataset!: 2 new datasets"},
        {"no new layer file", TUpdateType::utDataset, R"({"items":[]})", "notify code 41 %d utDataset!",
         "end utDataset 0", "log utDataset!: No new datasets"},
        // The file that came is used; the run's end says that one did not.
        {"one layer file of two missing", TUpdateType::utDataset,
         R"({"items":[)" + Entry("a.txt", 1, 0) + "," + Entry("gone.txt", 1, 0) + "]}",
         "notify code 44 %d utDataset!", "end utDataset 1", "log utDataset!: Error fetching datasets"},
        {"one definition", TUpdateType::utTSD, R"({"items":[)" + Entry("a.tsd", 1, 0) + "]}",
         "notify code 62 %d utTSD!", "end utTSD 1", "log utTSD!: One new TSD"},
        // Cut before its third placeholder: the overlay's own reader refuses the address.
        {"a definition cut short", TUpdateType::utTSD, R"({"items":[)" + Entry("cut.tsd", 1, 0) + "]}",
         "notify code 64 %d utTSD!", "end utTSD 0", "log utTSD!: Error fetching TSD"},
        {"a layer file where a definition belongs", TUpdateType::utTSD,
         R"({"items":[)" + Entry("a.txt", 1, 0) + "]}", "notify code 64 %d utTSD!", "end utTSD 0",
         "log utTSD!: Error fetching TSD"},
        {"a broken catalogue", TUpdateType::utTSD, "{not json", "notify code 64 %d utTSD!", "end utTSD 0",
         "log utTSD!: Error fetching TSD"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFetchFixture fx;
        const bool datasets = c.Type == TUpdateType::utDataset;
        const std::string folder = datasets ? "/u/data/" : "/u/tsd/";
        fx.Server.Serve(folder + "catalog.json", {200, c.Remote});
        for (const char* name : {"a.txt", "b.txt"})
            fx.Server.Serve(folder + name, {200, Layer(name)});
        fx.Server.Serve(folder + "a.tsd", {200, Definition("a")});
        fx.Server.Serve(folder + "cut.tsd",
                        {200, "[Overlay]\r\nName=cut\r\nurlmask=https://tiles.example/%d/%d"});
        TTempDir dir;
        TDM_UpdateService::SetTypeTask(c.Type, [&](TDM_UpdateService& aService, TUpdateRunCopies&) {
            auto copy = std::make_unique<TLocalCatalog>();
            copy->fFilename = dir.File("catalog.json");
            if (datasets)
                TDataFileSync::FetchDatasetsTask(aService, std::move(copy));
            else
                TDataFileSync::FetchTSDTask(aService, std::move(copy));
        });
        ASSERT_TRUE(fx.Run(c.Type)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.Code)) << fx.Dump().toStdString();
        EXPECT_TRUE(fx.Has(c.End));
        EXPECT_TRUE(fx.Has(c.Log));
        // The settings' catalogue took the working copy over before the end event.
        const QByteArray saved = ReadFile((datasets ? fx.LayersDir : fx.OverlaysDir).File("catalog.json"));
        EXPECT_EQ(saved.contains("a.txt"), datasets && !c.End.endsWith(" 0"));
        EXPECT_EQ(saved.contains("a.tsd"), c.Code.contains("62"));
        if (c.Name == std::string("two layer files")) {
            // One in-progress message per file, with the layer group's name, before the end.
            EXPECT_TRUE(fx.Has("notify a.txt utDataset")) << fx.Dump().toStdString();
            EXPECT_TRUE(fx.Has("notify b.txt utDataset"));
        }
    }
}
