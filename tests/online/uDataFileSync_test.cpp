// The data-file catalogue sync against a loopback HTTPS update server: downloads, skips and
// removals; catalogues and files that are not what they must be (the user's files and entries
// then stay byte for byte, the run says it failed and why); one failed file among others; a cut
// download continued from its parts file; what a dead download left behind; a full disk.

#include "FetchFixture.h"

#include "uDataFileSync.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpServer>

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

// One ProcessCatalog of the layers' type in an update run; what it said and did.
struct TProcessed {
    std::int32_t Count = -1;
    bool FileFailed = false;
    bool RunFailed = false;
};

TProcessed Process(TFetchFixture& aFx, TLocalFiles& aLocal) {
    TProcessed result;
    TDM_UpdateService::SetTypeTask(
        TUpdateType::utDataset, [&](TDM_UpdateService& aService, TUpdateRunCopies&) {
            result.Count = TDataFileSync::ProcessCatalog(aService, &aLocal.Catalog, TUpdateType::utDataset,
                                                         TLanguage::lngDutch, &result.FileFailed);
            result.RunFailed = aService.UpdateFailed();
        });
    EXPECT_TRUE(aFx.Run(TUpdateType::utDataset)) << aFx.Dump().toStdString();
    return result;
}

bool Logged(const TFetchFixture& aFx, const QString& aStart) {
    return std::any_of(aFx.Events.begin(), aFx.Events.end(),
                       [&](const QString& e) { return e.startsWith("log utDataset: " + aStart); });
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
                           Entry(".hidden", 9, 9), Entry("locks.txt.parts", 9, 9), Entry(longName, 9, 9),
                           Entry("locks.txt", 1, 1), Entry("bridges.txt", 1, 0), Entry("c.txt", 1, 0)}),
         1,
         {{"locks.txt", "old locks"}, {"bridges.txt", "bridges"}, {"c.txt", fileC}},
         {"locks.txt 1.1", "bridges.txt 1.0", "c.txt 1.0"},
         {"Download refused: ../evil.txt", "Download refused: catalog.json", "Download refused: -rf",
          "Download refused: .hidden", "Download refused: locks.txt.parts", "Download refused: " + longName,
          "Downloaded: c.txt"}},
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
        for (const char* name : {"-rf", ".hidden", "locks.txt.parts", "evil.txt"})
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
    const std::string layer = Layer("new locks") + std::string(4000, 'x');
    const std::vector<TCase> cases = {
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

TEST(DataFileSync, OneMissingFileAmongThreeCostsThatFileAloneAndACutOneResumesFromItsParts) {
    ASSERT_TRUE(Pki().Ok);
    TFetchFixture fx;
    TLocalFiles local;
    local.Add("c.txt", 1, 0, "old c");
    const std::string c = Layer("c") + std::string(6000, 'c');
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
    const std::string locks = Layer("locks") + std::string(3000, 'l');
    // A save killed before its rename, a parts file of a file that is current now, one of the
    // file the run downloads, and the user's own file that merely looks like one.
    local.Dir.Write("locks.txt.Ab12Cd", "half a save");
    local.Dir.Write("bridges.txt.parts", "stale");
    local.Dir.Write("locks.txt.parts", QByteArray::fromStdString(locks.substr(0, 1000)));
    local.Dir.Write("notes.parts", "the user's");
    fx.Server.Serve("/u/data/catalog.json",
                    {200, Catalogue(true, {Entry("locks.txt", 2, 0), Entry("bridges.txt", 1, 0)})});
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
    fx.Server.Serve("/u/data/locks.txt", {200, Layer("locks") + std::string(256 * 1024, 'l')});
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
        fx.Server.Serve(folder + "a.tsd", {200, "[Overlay]\r\nName=a\r\n"});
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
