/*
 * Runs area downloads against HTTP servers inside the test program and checks what lands on disk,
 * in the catalogue and in the handlers. Typically a test registers its answers, starts the server,
 * adds an area that points to it and passes the area to TEvents::Start. The manager transfers into
 * a part file, installs the finished database and reports through calls on the main thread, which
 * TEvents collects and WaitEnded waits for. Installed databases hold tiles of generation 1 and
 * served ones of generation 2, so one tile read through the reader pool tells which file is in
 * place.
 */
#include "AreaTestSupport.h"
#include "RawHttpServer.h"
#include "uAreaCatalog.h"
#include "uAreaDownloadManager.h"
#include "uAreaFilenames.h"
#include "uAreaTileDbReaderCache.h"
#include "uMainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <httplib.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <limits>

namespace {

// What reached the main thread, in order.
struct TEvents {
    // Status and message of each error. The status is the HTTP code when the server refused, such
    // as 404, and otherwise one of the err constants.
    std::vector<std::pair<std::int32_t, QString>> Errors;
    // Pairs of maximum and value in order of arrival; ProgressOf holds the area at the same index.
    std::vector<std::pair<std::int64_t, std::int64_t>> Progress;
    std::vector<TLocalAreaCatalogItem*> ProgressOf;
    std::vector<TLocalAreaCatalogItem*> Ready;
    std::vector<TLocalAreaCatalogItem*> Ended;
    // Set by the handlers and not reset, so a single call on a wrong thread stays visible to the
    // end of the test.
    bool OffMainThread = false;

    void Start(TLocalAreaCatalogItem* aArea) {
        // The handlers capture this, and this is also what identifies the caller to the manager.
        // The object must therefore live until its downloads have ended or it was detached. The
        // handlers are passed in the order progress, error, ended, ready.
        TAreaDownloadManager::Download(
            aArea, this,
            [this](TObject*, TLocalAreaCatalogItem* aArea, std::int64_t aMax, std::int64_t aValue) {
                OffMainThread |= !IsMainThread();
                Progress.emplace_back(aMax, aValue);
                ProgressOf.push_back(aArea);
            },
            [this](TObject*, TLocalAreaCatalogItem*, std::int32_t aStatus, const QString& aMessage) {
                OffMainThread |= !IsMainThread();
                Errors.emplace_back(aStatus, aMessage);
            },
            [this](TObject*, TLocalAreaCatalogItem* aArea) {
                OffMainThread |= !IsMainThread();
                Ended.push_back(aArea);
            },
            [this](TObject*, TLocalAreaCatalogItem* aArea) {
                OffMainThread |= !IsMainThread();
                Ready.push_back(aArea);
            });
    }
    bool WaitEnded(std::size_t aCount = 1) {
        // Ended is not cleared between downloads, so the count is cumulative: a second download on
        // the same object is awaited with WaitEnded(2). Ended comes after success, error and
        // cancel alike.
        return WaitFor([&] { return Ended.size() >= aCount && !TAreaDownloadManager::IsDownloading(); },
                       std::chrono::seconds(60));
    }
};

// The bytes of an area database of aTiles tiles and generation aGeneration.
QByteArray AreaDatabaseBytes(const TTempDir& aDir, int aTiles, int aGeneration) {
    // The name holds both numbers, so each combination is made once per folder and read again
    // later. A failure gives an empty array, which the size check in SetUp catches.
    const QString file = aDir.File(QStringLiteral("made-%1-%2.sqlite").arg(aTiles).arg(aGeneration));
    if (!QFile::exists(file) && !MakeAreaDatabase(file, aTiles, aGeneration, aGeneration))
        return QByteArray();
    return ReadFile(file);
}

void ServeWhole(httplib::Response& aRes, const QByteArray& aBody) {
    // The body is copied into the response, so aBody need not outlive the handler. When a request
    // has a Range header, httplib itself cuts the requested part out of this content.
    aRes.set_header("Accept-Ranges", "bytes");
    aRes.set_content(std::string(aBody.constData(), size_t(aBody.size())), "application/octet-stream");
}

class AreaDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitializeAreaTileDbReaderCache();
        Catalog = std::make_unique<TLocalAreaCatalog>(Dir.File(QStringLiteral("LocalAreaCatalog.area")));
        Country = Catalog->AddCountry(QStringLiteral("netherlands"));
        NewDb = AreaDatabaseBytes(Work, 2000, 2);
        // The size matters for the paced tests: at 8192 bytes per 20 ms, more than 500000 bytes
        // take at least 62 steps, over 1.2 seconds, which leaves time to cancel or shut down in
        // mid-transfer.
        ASSERT_GT(NewDb.size(), 500000);
    }
    void TearDown() override {
        // This wait comes first: no download may still run when the server stops, the pool closes
        // and members such as Catalog and Events are destroyed. It also covers a test body that
        // was left early by a failed ASSERT.
        EXPECT_TRUE(WaitFor([] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60)));
        Server.Stop();
        FinalizeAreaTileDbReaderCache();
    }
    // An area served at aPath, installed at generation 1 when aInstalled.
    TLocalAreaCatalogItem* AddArea(int aId, const QString& aPath, bool aInstalled) {
        auto* area = Country->AddChild(QStringLiteral("Area %1").arg(aId));
        area->SetID(aId);
        area->SetFilename(QStringLiteral("area%1.sqlite").arg(aId));
        // The address is taken at this moment, so the tests that serve from Server start it before
        // they add areas.
        area->SetURi(Server.Url(aPath));
        area->SetRemoteVersion(2);
        // Small enough to pass the disk space check, which the largest 32-bit number fails in a
        // test below.
        area->SetRemoteSize(1);
        if (aInstalled) {
            // The old database and version 1 go together, so that both the file and the catalogue
            // can tell old from new.
            EXPECT_TRUE(MakeAreaDatabase(area->FullFilename(), 2000, 1, 1));
            area->SetVersion(1);
            area->SetIsUpdateAvailable(true);
        }
        // This comes last, because the states depend on the file made above and on the version.
        area->SetFileStates();
        return area;
    }
    // The generation of the tile the pool reads from the area's database; 0 when none.
    int ReadGeneration(TLocalAreaCatalogItem* aArea, std::int64_t aKey = 5) {
        QByteArray tile;
        if (!TAreaTileDbReaderCache::TryLoadTile(aArea->FullFilename(), aKey, tile))
            return 0;
        // The tile is compared with the bytes expected for each generation; -1 stands for a tile
        // that belongs to neither, a result no test accepts.
        for (int generation = 1; generation <= 2; ++generation)
            if (tile == TileBytes(aKey, generation))
                return generation;
        return -1;
    }
    std::vector<std::string> RangesAsked(const std::string& aPath) {
        std::vector<std::string> ranges;
        // Gives one entry per GET in order of arrival, empty for a request without a Range header.
        // Other methods are left out, so asking for the length does not count as a transfer.
        for (const auto& r : Server.Requests())
            if (r.Path == aPath && r.Method == "GET") {
                const auto found = r.Headers.find("Range");
                ranges.push_back(found == r.Headers.end() ? std::string() : found->second);
            }
        return ranges;
    }

    TTempDir Dir;  // the areas folder
    TTempDir Work; // databases made for the server
    THttpTestServer Server;
    std::unique_ptr<TLocalAreaCatalog> Catalog;
    // Borrowed: the node belongs to the tree in Catalog.
    TLocalAreaCatalogItem* Country = nullptr;
    QByteArray NewDb;
    TEvents Events;
};

} // namespace

TEST_F(AreaDownloadTest, ACompleteDownloadReplacesTheOldDatabaseWhileTheAreaIsRead) {
    // The handler reaches nothing but the member NewDb, so the stop in TearDown is early enough.
    // Handlers that use locals of a test need a stop inside the test, because the locals are gone
    // before TearDown runs.
    Server.Get("/area1.sqlite",
               [&](const httplib::Request&, httplib::Response& res) { ServeWhole(res, NewDb); });
    Server.Start();
    auto* area = AddArea(1, QStringLiteral("/area1.sqlite"), true);
    ASSERT_EQ(ReadGeneration(area), 1); // a pooled reader holds the old file open

    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded());
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Events.Errors.empty()) << Events.Errors.front().second.toStdString();
    ASSERT_EQ(Events.Ready, std::vector<TLocalAreaCatalogItem*>{area});
    EXPECT_EQ(Events.Ended, std::vector<TLocalAreaCatalogItem*>{area});
    EXPECT_FALSE(Events.OffMainThread);
    ASSERT_FALSE(Events.Progress.empty());
    EXPECT_EQ(Events.Progress.back(), std::make_pair(std::int64_t(NewDb.size()), std::int64_t(NewDb.size())));

    // Generation 2 through the same pool shows that the reader opened before the download was
    // given up; one still on the old file would give 1.
    EXPECT_EQ(ReadGeneration(area), 2);
    EXPECT_TRUE(BytesEqual(NewDb, ReadFile(area->FullFilename())));
    EXPECT_FALSE(QFile::exists(area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT));
    EXPECT_FALSE(QFile::exists(area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT + HTTPCLIENT_PART_EXT));
    EXPECT_EQ(area->Version(), 2);
    // Installing clears the update flag that AddArea had set and leaves no partial state behind.
    EXPECT_TRUE(area->AreaStates().IsEmpty());
    EXPECT_EQ(area->ProgressMax(), 0);

    // The catalogue file was saved with the new version.
    TLocalAreaCatalog saved{QString()};
    // A second catalogue reads the file, since the one in memory would show the new version even
    // if nothing had been saved.
    saved.LoadFromFile(Catalog->Filename());
    ASSERT_NE(saved.ItemByID(1), nullptr);
    EXPECT_EQ(saved.ItemByID(1)->Version(), 2);
    EXPECT_FALSE(saved.ItemByID(1)->IsUpdateAvailable());
}

// A server may publish a database that was made in WAL journal mode; the tile readers open the
// installed file read-only, which such a file does not allow.
TEST_F(AreaDownloadTest, ADatabaseInWriteAheadLogModeIsInstalledWithARollbackJournalAndServesTiles) {
    const QString made = Work.File(QStringLiteral("wal.sqlite"));
    ASSERT_TRUE(MakeAreaDatabase(made, 2000, 2, 2));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(made.toUtf8().constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // Closing the last connection writes the log back into the database, so the bytes read here
    // are complete without a -wal file. Byte 18 of an SQLite header is 2 for a write-ahead log and
    // 1 for a rollback journal.
    const QByteArray walDb = ReadFile(made);
    ASSERT_EQ(walDb.at(18), 2) << "the file says WAL";
    // The server keeps its own copy: it may still answer while the test's locals go.
    Server.Get("/wal.sqlite",
               [walDb](const httplib::Request&, httplib::Response& res) { ServeWhole(res, walDb); });
    Server.Start();
    auto* area = AddArea(1, QStringLiteral("/wal.sqlite"), false);
    // A log left beside the download by an earlier attempt is not the server's: it goes.
    ASSERT_TRUE(WriteFile(area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT + QStringLiteral("-wal"), "stale"));

    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded());
    EXPECT_TRUE(Events.Errors.empty()) << Events.Errors.front().second.toStdString();
    ASSERT_EQ(Events.Ready, std::vector<TLocalAreaCatalogItem*>{area});
    EXPECT_EQ(ReadGeneration(area), 2) << "the area serves its tiles";
    EXPECT_EQ(ReadGeneration(area, 1999), 2);
    EXPECT_EQ(ReadFile(area->FullFilename()).at(18), 1) << "a rollback journal";
    FinalizeAreaTileDbReaderCache(); // the pool lets go of the file
    // The pool was closed for the check below, so that side files of an open reader are not taken
    // for leftovers. Opening it again gives TearDown a pool to close.
    InitializeAreaTileDbReaderCache();
    EXPECT_EQ(QDir(Dir.Path()).entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}, QDir::Files),
              QStringList());
}

TEST_F(AreaDownloadTest, AConnectionCutHalfwayIsResumedWithARangeRequest) {
    const std::size_t half = std::size_t(NewDb.size() / 2);
    // A range names its last byte, not a length, hence the size minus 1. A file of 600001 bytes
    // would give half = 300000 and the header bytes=300000-600000.
    const std::string wholeRange = "bytes=" + std::to_string(half) + "-" + std::to_string(NewDb.size() - 1);
    Server.Get("/area2.sqlite", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Accept-Ranges", "bytes");
        // This handler also answers HEAD requests, which must see the full length; that is why the
        // refusal and the cut both look at the method.
        const bool ranged = req.has_header("Range");
        if (req.method == "GET" && ranged && req.get_header_value("Range") != wholeRange) {
            res.status = 416; // resumed anywhere but where the cut was
            return;
        }
        // Every transfer from the start is cut, a repeat by the network layer included.
        const bool cut = req.method == "GET" && !ranged;
        // httplib calls the provider until the announced length is written, and false ends the
        // connection early. The flag cut is captured by value because the handler has returned by
        // the time the provider runs.
        res.set_content_provider(size_t(NewDb.size()), "application/octet-stream",
                                 [this, cut, half](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                     if (cut) {
                                         aSink.write(NewDb.constData(), half);
                                         return false; // the connection drops here
                                     }
                                     aSink.write(NewDb.constData() + aOffset, aLength);
                                     return true;
                                 });
    });
    Server.Start();
    auto* area = AddArea(2, QStringLiteral("/area2.sqlite"), true);
    const QString part = area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT + HTTPCLIENT_PART_EXT;

    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded());
    ASSERT_EQ(Events.Errors.size(), 1u);
    EXPECT_EQ(Events.Errors[0].first, errDownload);
    EXPECT_TRUE(Events.Ready.empty());
    // The received half stays as the part file, exact to the byte, because its size decides where
    // the next request begins.
    EXPECT_EQ(QFileInfo(part).size(), qint64(half));
    EXPECT_TRUE(area->IsPartialDownloaded());
    EXPECT_EQ(ReadGeneration(area), 1); // the old database is still in place

    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded(2));
    // Still the one error of the first attempt; the resumed download adds none.
    EXPECT_EQ(Events.Errors.size(), 1u);
    ASSERT_EQ(Events.Ready.size(), 1u);
    // The network layer may repeat the cut request on its own; every resumed request asks
    // from exactly where the cut was, and the last one is that resume.
    const auto ranges = RangesAsked("/area2.sqlite");
    ASSERT_GE(ranges.size(), 2u);
    EXPECT_EQ(ranges.front(), "");
    EXPECT_EQ(ranges.back(), wholeRange);
    for (const auto& range : ranges)
        EXPECT_TRUE(range.empty() || range == wholeRange) << range;
    EXPECT_TRUE(BytesEqual(NewDb, ReadFile(area->FullFilename())));
    EXPECT_EQ(ReadGeneration(area), 2);
    EXPECT_FALSE(area->IsPartialDownloaded());
    Server.Stop(); // its handlers use this test's locals
}

TEST_F(AreaDownloadTest, AServerThatIgnoresRangeStartsTheDownloadOver) {
    TRangeIgnoringServer plain(NewDb);
    // The path is left empty because the address is replaced on the next line by that of the other
    // server.
    auto* area = AddArea(3, QString(), false);
    area->SetURi(QStringLiteral("http://127.0.0.1:%1/area3.sqlite").arg(plain.Port()));
    // A part file from an earlier attempt: appending the whole file to it would corrupt it.
    const QString part = area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT + HTTPCLIENT_PART_EXT;
    ASSERT_TRUE(WriteFile(part, QByteArray(1000, 'x')));

    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded());
    EXPECT_TRUE(Events.Errors.empty()) << Events.Errors.front().second.toStdString();
    EXPECT_EQ(Events.Ready.size(), 1u);
    // Equal bytes rule out the 1000 bytes of x at the start: the part file was begun anew and not
    // appended to.
    EXPECT_TRUE(BytesEqual(NewDb, ReadFile(area->FullFilename())));
    const auto requests = plain.Requests();
    // One request goes ahead of the transfer. The transfer itself does ask to go on from byte
    // 1000, so the download first tries to resume and starts over when the answer is the whole
    // file.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("Range: bytes=1000-"), std::string::npos) << requests[1];
}

TEST_F(AreaDownloadTest, AFailedDownloadRaisesTheErrorAndKeepsTheOldDatabase) {
    Server.Get("/missing.sqlite", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    Server.Get("/broken.sqlite", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    // Served with a success status, so the transfer itself goes well and the content alone gives
    // the file away.
    const QByteArray text = QByteArray("This is an error page, not an area database.\n").repeated(100);
    Server.Get("/text.sqlite",
               [&](const httplib::Request&, httplib::Response& res) { ServeWhole(res, text); });
    Server.Start();
    struct TCase {
        const char* Path;
        std::int32_t Status;
        const char* Message;
        const char* Why;
    };
    const TCase cases[] = {
        {"/missing.sqlite", 404, "Server error 404", "the area is not on the server"},
        {"/broken.sqlite", 500, "Server error 500", "the server fails"},
        {"/text.sqlite", errDownload, "not a valid area database", "the file is no SQLite database"},
    };
    // Raised before each use, so the areas get the ids 11 to 13 and with them files and old
    // databases of their own.
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        // New for each case, so that the counts start at zero. The wait below must finish before
        // the block ends, as the handlers point into this object.
        TEvents events;
        auto* area = AddArea(++id, QString::fromLatin1(c.Path), true);
        events.Start(area);
        ASSERT_TRUE(events.WaitEnded());
        ASSERT_EQ(events.Errors.size(), 1u);
        // An HTTP error passes its code on as the status; a file with wrong content has no such
        // code and gives errDownload.
        EXPECT_EQ(events.Errors[0].first, c.Status);
        EXPECT_TRUE(events.Errors[0].second.contains(QLatin1String(c.Message)))
            << events.Errors[0].second.toStdString();
        EXPECT_TRUE(events.Ready.empty());
        EXPECT_EQ(events.Ended.size(), 1u);
        EXPECT_EQ(ReadGeneration(area), 1);
        EXPECT_EQ(area->Version(), 1);
        EXPECT_FALSE(area->IsDownloading());
        // A bad file is not kept as if it were a complete download.
        EXPECT_FALSE(QFile::exists(area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT));
    }
    Server.Stop(); // its handlers use this test's locals
}

TEST_F(AreaDownloadTest, AFileThatCannotBeInstalledIsKeptAndInstalledByTheNextAttempt) {
    Server.Get("/area4.sqlite",
               [&](const httplib::Request&, httplib::Response& res) { ServeWhole(res, NewDb); });
    Server.Start();
    auto* area = AddArea(4, QStringLiteral("/area4.sqlite"), false);
    // A folder with content where the database goes: it cannot be replaced by a file.
    ASSERT_TRUE(QDir().mkpath(area->FullFilename() + QStringLiteral("/inside")));

    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded());
    ASSERT_EQ(Events.Errors.size(), 1u);
    EXPECT_TRUE(Events.Errors[0].second.contains(QStringLiteral("cannot install")));
    const QString temp = area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT;
    // The download was complete and valid, so the temporary file is kept whole, unlike the error
    // page in the test above, which is deleted.
    EXPECT_TRUE(BytesEqual(NewDb, ReadFile(temp)));
    EXPECT_TRUE(area->IsPartialDownloaded());
    EXPECT_EQ(area->StatusText(),
              QStringLiteral("DOWNLOADED (0 MB)")); // the folder stands where the file goes
    ASSERT_TRUE(QDir(area->FullFilename()).removeRecursively());
    // Removing the folder does not change the states by itself; they have to be taken from the
    // disk again. The figure in the text below follows from the size of NewDb.
    area->SetFileStates();
    EXPECT_EQ(area->StatusText(), QStringLiteral("DOWNLOAD COMPLETE, NOT INSTALLED (1 MB)"));

    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded(2));
    EXPECT_EQ(Events.Ready.size(), 1u);
    EXPECT_TRUE(BytesEqual(NewDb, ReadFile(area->FullFilename())));
    // The second attempt asked the server only for the length, not for the file again.
    EXPECT_EQ(RangesAsked("/area4.sqlite").size(), 1u);
}

TEST_F(AreaDownloadTest, CancellingKeepsThePartFileForTheNextDownload) {
    // Both flags are atomic because the server's thread reads them while the test changes them.
    std::atomic<bool> slow{true};
    std::atomic<bool> stop{false};
    Server.Get("/area5.sqlite", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Accept-Ranges", "bytes");
        // Read once per request and captured by value: a request keeps its pace to the end, and
        // one that arrives after slow is cleared is served at full speed.
        const bool paced = slow.load();
        res.set_content_provider(size_t(NewDb.size()), "application/octet-stream",
                                 [&, paced](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                     // A slow server: a little at a time, so the cancel comes mid-transfer.
                                     const size_t chunk = paced ? std::min<size_t>(aLength, 8192) : aLength;
                                     if (paced && !stop)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     return !stop && aSink.write(NewDb.constData() + aOffset, chunk);
                                 });
    });
    Server.Start();
    auto* area = AddArea(5, QStringLiteral("/area5.sqlite"), false);
    TTestLog log;

    Events.Start(area);
    Events.Start(area); // already downloading: nothing more starts
    // Two calls of Start give one download, and its end is reported once; the later WaitEnded(2)
    // counts on that.
    EXPECT_EQ(TAreaDownloadManager::Instance().NrOfDownloadsInProgress(), 1);
    // Without this wait the cancel could come before any bytes had arrived, and there would be no
    // part file to keep.
    ASSERT_TRUE(WaitFor([&] { return !Events.Progress.empty(); }, std::chrono::seconds(30)));
    TAreaDownloadManager::CancelDownload(area);
    ASSERT_TRUE(Events.WaitEnded());
    // A cancel is not an error: the caller hears of it through the ended handler alone.
    EXPECT_TRUE(Events.Errors.empty()) << Events.Errors.front().second.toStdString();
    EXPECT_TRUE(Events.Ready.empty());
    const QString part = area->FullFilename() + AREA_DOWNLOAD_TEMP_EXT + HTTPCLIENT_PART_EXT;
    const qint64 kept = QFileInfo(part).size();
    EXPECT_GT(kept, 0);
    // At the full size the cancel would have come too late, and nothing would be left to resume.
    EXPECT_LT(kept, NewDb.size());
    EXPECT_TRUE(area->IsPartialDownloaded());
    EXPECT_FALSE(QFile::exists(area->FullFilename()));

    slow = false;
    Events.Start(area);
    ASSERT_TRUE(Events.WaitEnded(2));
    EXPECT_EQ(Events.Ready.size(), 1u);
    EXPECT_TRUE(BytesEqual(NewDb, ReadFile(area->FullFilename())));
    const auto ranges = RangesAsked("/area5.sqlite");
    ASSERT_EQ(ranges.size(), 2u);
    // With position 0, rfind tells whether the text starts with bytes=. The offset is not compared
    // here; the equal files above show that the pieces fit together.
    EXPECT_EQ(ranges[1].rfind("bytes=", 0), 0u) << ranges[1];
    stop = true;
    const QString text = log.Text();
    EXPECT_EQ(text.count(QStringLiteral("download cancelled by user")), 1) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Download cancel requested: ")), 1);
    Server.Stop(); // its handlers use this test's locals
}

TEST_F(AreaDownloadTest, TwoAreasDownloadAtTheSameTime) {
    // Neither transfer is answered until both have been asked for.
    std::mutex lock;
    std::condition_variable bothAsked;
    // Guarded by lock, since the handlers run on threads of two servers.
    int asked = 0;
    auto handler = [&](const httplib::Request& req, httplib::Response& res) {
        // Only a GET counts, or a request for the length could stand in for the second transfer.
        // The wait ends after 30 seconds at the latest, so a missing partner does not block the
        // server for good.
        if (req.method == "GET") {
            std::unique_lock guard(lock);
            ++asked;
            bothAsked.notify_all();
            bothAsked.wait_for(guard, std::chrono::seconds(30), [&] { return asked >= 2; });
        }
        ServeWhole(res, NewDb);
    };
    // One server per area, so that neither waits for the other inside the server.
    THttpTestServer other;
    Server.Get("/area6.sqlite", handler);
    other.Get("/area7.sqlite", handler);
    Server.Start();
    other.Start();
    auto* first = AddArea(6, QStringLiteral("/area6.sqlite"), false);
    auto* second = AddArea(7, QString(), true);
    second->SetURi(other.Url(QStringLiteral("/area7.sqlite")));

    Events.Start(first);
    Events.Start(second);
    EXPECT_EQ(TAreaDownloadManager::Instance().NrOfDownloadsInProgress(), 2);
    // Refused while downloads run, since they report on areas of a tree that a replacement would
    // delete. It is allowed again once both have ended, as checked below.
    EXPECT_FALSE(TLocalAreaCatalog::CanReplaceCatalog());
    ASSERT_TRUE(Events.WaitEnded(2));
    EXPECT_TRUE(Events.Errors.empty()) << Events.Errors.front().second.toStdString();
    EXPECT_EQ(Events.Ready.size(), 2u);
    {
        // The handlers write asked under the same lock, so it is taken for this read as well.
        std::lock_guard guard(lock);
        EXPECT_EQ(asked, 2);
    }
    EXPECT_EQ(ReadGeneration(first), 2);
    EXPECT_EQ(ReadGeneration(second), 2);
    EXPECT_TRUE(TLocalAreaCatalog::CanReplaceCatalog());
    other.Stop();
    Server.Stop(); // its handlers use this test's locals
}

TEST_F(AreaDownloadTest, RefusesWhatCannotBeDownloadedSafely) {
    Server.Get("/area.sqlite",
               [&](const httplib::Request&, httplib::Response& res) { ServeWhole(res, NewDb); });
    Server.Start();
    TLocalAreaCatalog nowhere(QStringLiteral("/nonexistent-qfmx-folder/LocalAreaCatalog.area"));
    auto* unknownDisk = nowhere.AddCountry(QStringLiteral("x"))->AddChild(QStringLiteral("y"));
    unknownDisk->SetID(30);
    unknownDisk->SetFilename(QStringLiteral("y.sqlite"));
    unknownDisk->SetURi(Server.Url(QStringLiteral("/area.sqlite")));
    struct TCase {
        // A function and not an area, so that each area is set up when its turn comes, within the
        // trace of its case.
        std::function<TLocalAreaCatalogItem*()> Make;
        std::int32_t Status;
        const char* Message;
        const char* Why;
    };
    const TCase cases[] = {
        {[&] {
             auto* area = AddArea(31, QStringLiteral("/area.sqlite"), false);
             area->SetRemoteSize(std::numeric_limits<std::int32_t>::max());
             return area;
         },
         errDiskFull, "not enough diskspace", "an area larger than any disk"},
        {[&] {
             auto* area = AddArea(32, QStringLiteral("/area.sqlite"), false);
             area->SetFilename(QStringLiteral("../outside.sqlite"));
             return area;
         },
         errDownload, "no usable database file name", "a file name that leaves the areas folder"},
        {[&] { return unknownDisk; }, errDiskSpaceUnknown, "free disk space unknown",
         "a drive whose free space cannot be found out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Why);
        TEvents events;
        auto* area = c.Make();
        events.Start(area);
        ASSERT_TRUE(events.WaitEnded());
        // A refusal takes the normal way through the handlers, with an error and an end, so a
        // caller needs no separate path for it.
        ASSERT_EQ(events.Errors.size(), 1u);
        EXPECT_EQ(events.Errors[0].first, c.Status);
        EXPECT_TRUE(events.Errors[0].second.contains(QLatin1String(c.Message)))
            << events.Errors[0].second.toStdString();
        EXPECT_TRUE(events.Ready.empty());
        EXPECT_FALSE(area->IsDownloading());
    }
    EXPECT_FALSE(QFile::exists(Dir.File(QStringLiteral("../outside.sqlite"))));
    EXPECT_FALSE(QFile::exists(Dir.File(QStringLiteral("../outside.sqlite.dowlooad.parts"))));
    // The refusals come before any transfer. A request for the length alone would not show up in
    // this list.
    EXPECT_TRUE(RangesAsked("/area.sqlite").empty());
}

TEST_F(AreaDownloadTest, ShutdownStopsRunningDownloadsAndCallsNoHandlerAfterwards) {
    std::atomic<bool> stop{false};
    Server.Get("/area40.sqlite", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Accept-Ranges", "bytes");
        // Every step is slowed down until stop is set, so that the download is still under way
        // when Shutdown is called.
        res.set_content_provider(size_t(NewDb.size()), "application/octet-stream",
                                 [&](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                     if (!stop)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     return !stop && aSink.write(NewDb.constData() + aOffset,
                                                                 std::min<size_t>(aLength, 8192));
                                 });
    });
    Server.Start();
    auto* area = AddArea(40, QStringLiteral("/area40.sqlite"), true);
    Events.Start(area);
    ASSERT_TRUE(WaitFor([&] { return !Events.Progress.empty(); }, std::chrono::seconds(30)));

    // On return no download counts as running, although the file has not fully arrived; the old
    // database stays in place, as the check of generation 1 below shows.
    TAreaDownloadManager::Instance().Shutdown();
    EXPECT_FALSE(TAreaDownloadManager::IsDownloading());
    // Counted after Shutdown, so that a progress call delivered later would raise the number and
    // fail the comparison.
    const auto progressSeen = Events.Progress.size();
    // What the thread had queued still runs, in order, before a call queued now, but finds
    // no handler.
    bool drained = false;
    QueueToMain([&] { drained = true; });
    ASSERT_TRUE(WaitFor([&] { return drained; }));
    EXPECT_EQ(Events.Progress.size(), progressSeen);
    // Ended is not called either, so a caller must not wait for it after Shutdown; WaitEnded would
    // time out here.
    EXPECT_TRUE(Events.Ended.empty());
    EXPECT_TRUE(Events.Ready.empty());
    EXPECT_EQ(ReadGeneration(area), 1);
    stop = true;
    Server.Stop(); // its handlers use this test's locals
}

// The areas page and the terminal's queue both download: each hears only of its own areas,
// however the handlers were set after each other. A page that is reopened follows the
// downloads the closed page left behind; another caller starting a download does not.
TEST_F(AreaDownloadTest, EachCallerHearsOnlyOfItsOwnDownloads) {
    std::atomic<bool> hold{true};
    auto slowHandler = [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("Accept-Ranges", "bytes");
        res.set_content_provider(size_t(NewDb.size()), "application/octet-stream",
                                 [&](size_t aOffset, size_t aLength, httplib::DataSink& aSink) {
                                     // The flag is read at every step and not once per request, so
                                     // clearing it speeds up transfers that are already under way.
                                     if (hold)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     return aSink.write(NewDb.constData() + aOffset,
                                                        std::min<size_t>(aLength, hold ? 8192 : aLength));
                                 });
    };
    THttpTestServer other;
    Server.Get("/area60.sqlite", slowHandler);
    other.Get("/area61.sqlite", slowHandler);
    Server.Start();
    other.Start();
    auto* pageArea = AddArea(60, QStringLiteral("/area60.sqlite"), false);
    auto* terminalArea = AddArea(61, QString(), false);
    terminalArea->SetURi(other.Url(QStringLiteral("/area61.sqlite")));

    // Two objects stand for two callers, which the manager tells apart by their addresses.
    TEvents page;
    TEvents terminal;
    page.Start(pageArea);
    terminal.Start(terminalArea); // the later request: it used to take over every download
    // The page's bar goes on after the terminal's request.
    const auto pageSeen = page.Progress.size();
    ASSERT_TRUE(WaitFor([&] { return page.Progress.size() > pageSeen + 2 && !terminal.Progress.empty(); },
                        std::chrono::seconds(30)));

    // The page closes; its successor attaches and follows the page's download, not the
    // terminal's.
    TAreaDownloadManager::Detach(&page);
    TEvents reopened;
    // Attach takes up the download that was left without a caller, that of pageArea; terminalArea
    // still has one. A null handler stands for an event the caller does not want.
    TAreaDownloadManager::Attach(
        &reopened,
        [&](TObject*, TLocalAreaCatalogItem* aArea, std::int64_t, std::int64_t) {
            reopened.Ready.push_back(aArea); // any progress of an area
        },
        nullptr, [&](TObject*, TLocalAreaCatalogItem* aArea) { reopened.Ended.push_back(aArea); }, nullptr);
    hold = false;
    // WaitEnded on page would not do here, because its Ended list gets no entries after the
    // detach.
    ASSERT_TRUE(WaitFor([&] { return !TAreaDownloadManager::IsDownloading(); }, std::chrono::seconds(60)));

    for (TLocalAreaCatalogItem* area : page.ProgressOf)
        EXPECT_EQ(area, pageArea);
    for (TLocalAreaCatalogItem* area : terminal.ProgressOf)
        EXPECT_EQ(area, terminalArea);
    EXPECT_EQ(terminal.Ready, std::vector<TLocalAreaCatalogItem*>{terminalArea});
    EXPECT_EQ(terminal.Ended, std::vector<TLocalAreaCatalogItem*>{terminalArea});
    EXPECT_TRUE(page.Ready.empty()) << "the page's ready event came after it had closed";
    EXPECT_TRUE(page.Ended.empty());
    for (TLocalAreaCatalogItem* area : reopened.Ready)
        EXPECT_EQ(area, pageArea) << "the reopened page heard of the terminal's download";
    EXPECT_EQ(reopened.Ended, std::vector<TLocalAreaCatalogItem*>{pageArea});
    EXPECT_EQ(ReadGeneration(pageArea), 2);
    EXPECT_EQ(ReadGeneration(terminalArea), 2);
    // Both objects are locals, so they are detached before they go out of scope.
    TAreaDownloadManager::Detach(&reopened);
    TAreaDownloadManager::Detach(&terminal);
    other.Stop();
    Server.Stop(); // its handlers use this test's locals
}
