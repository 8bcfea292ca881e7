/*
 * Runs complete route synchronizations against a local HTTPS route store and checks both sides
 * afterwards: the actions and their statuses, the files in the routes folder, the stored routes,
 * the requests and the log. A typical test fills Store, writes route files into Dir, calls Begin()
 * and then Run(), which scans the folder, fetches the list and syncs on the calling thread. Store,
 * Module and Dir live through a whole test, so a second Run() meets the results of the first. The
 * later tests drive the sync object on its own thread, or in a child process that gets killed.
 */
#include "RouteStoreServer.h"
#include "uLocalRoutes.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uRoute.h"
#include "uRouteExchange.h"
#include "uRouteTypes.h"
#include "uZevroAPI_RouteActions.h"
#include "uZevroAPI_Routes.h"
#include "uZevroAPI_Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QThread>

#include <condition_variable>

#include <sys/stat.h>

namespace {

using SA = TSynchronizationAction;

// A route document with two waypoints, saved with the given local modification time.
QString WriteRoute(const QString& aPath, const QString& aTitle,
                   TLocalRouteStatus aStatus = TLocalRouteStatus::lrsNotSynced,
                   const TRemoteRoute* aRemote = nullptr, TDateTime aModified = 0) {
    TRoute route;
    route.DisableUpdate();
    route.SetTitle(aTitle);
    route.SetDescription(QStringLiteral("Mooi water"));
    route.AddWaypoint(52.0, 5.0);
    route.AddWaypoint(52.1, 5.1);
    route.AddRoutepoint(52.0, 5.0);
    route.AddRoutepoint(52.1, 5.1);
    // With the defaults the route is unsynced and has no remote record, the state a run answers
    // with an upload.
    route.SyncData().SetLocalRouteStatus(aStatus);
    if (aRemote)
        route.SyncData().RemoteRoute() = *aRemote;
    // Zero stands for "now", so a caller that passes a remote record but no time gets a route
    // modified later than that record.
    route.SetDateModified(aModified != 0 ? aModified : NowLocal());
    route.SetState({TRouteState::rsImporting});
    // EXPECT and not ASSERT, because a fatal assertion can only return from a function that
    // returns void.
    EXPECT_TRUE(route.SaveToFile(aPath));
    return aPath;
}

// The bytes of a KMZ route as the service hands it out.
std::string KmzOf(const QString& aTitle) {
    TTempDir dir;
    TRoute route;
    route.DisableUpdate();
    route.SetTitle(aTitle);
    route.AddWaypoint(53.0, 6.0);
    route.AddWaypoint(53.2, 6.2);
    route.AddRoutepoint(53.0, 6.0);
    route.AddRoutepoint(53.1, 6.1);
    route.AddRoutepoint(53.2, 6.2);
    route.SetFilename(dir.File("x.rte"));
    // The export goes into the temporary folder, and its bytes are read while that folder object
    // is still in scope.
    const QString kmz = route.ExportKMZ(TRouteConvention::rcNone, dir.Path());
    return ReadFile(kmz).toStdString();
}

// The name becomes both the listed name and the title inside the KMZ, while the file name is
// independent of it: "Kromme Rijn" stored as KR.kmz arrives in the routes folder as KR.rte.
// aModified counts Unix seconds.
TStoredRoute Stored(const std::string& aName, const std::string& aFilename, std::int64_t aModified) {
    TStoredRoute route;
    route.Name = aName;
    route.Filename = aFilename;
    route.Modified = aModified;
    route.Kmz = KmzOf(QString::fromStdString(aName));
    route.Description = "van de server";
    return route;
}

// Builds the record a local route keeps of its last sync. The ID pairs the file with a store
// entry, and an ID the store does not list means that the route was deleted there.
TRemoteRoute RemoteOf(const std::string& aID, std::int64_t aModified) {
    TRemoteRoute remote;
    remote.Clear();
    remote.ID = GUIDFromText(QString::fromStdString(aID));
    remote.Modified = UnixSecondsToDateTime(aModified);
    return remote;
}

// Plain copies of what the tests compare, so they remain usable after the TRoute they came from is
// gone.
struct TLoadedRoute {
    QString Title;
    TLocalRouteStatus Status;
    QUuid RemoteID;
    QString RemoteName;
    TDateTime Modified;
};

// Reads the file again from disk, so a test sees what the sync saved and not an object still in
// memory.
TLoadedRoute Load(const QString& aPath) {
    TRoute route;
    route.SetFilename(aPath);
    route.LoadFromFile(true);
    return {route.Title(), route.SyncData().LocalRouteStatus(), route.SyncData().RemoteRoute().ID,
            route.SyncData().RemoteRoute().Name, route.DateModified()};
}

// Hidden files are listed too, so leftovers show up in the comparisons. The order is by name, and
// expected lists must follow it: "Vecht(1).rte" comes before "Vecht.rte" because '(' sorts before
// '.'.
QStringList FilesIn(const QString& aFolder) {
    return QDir(aFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class RouteSyncRun : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // certificates.
    void SetUp() override { ASSERT_TRUE(AccountPki().Ok) << "openssl could not make the test certificates"; }
    // The server is started before the module is prepared against it.
    void Begin() {
        Server.Start();
        PrepareModule(Module, Server);
        // A fixed token gives the tests a known text to search for in the requests. The sign-in
        // test does without Begin() because it needs the token derived from the device.
        Module.OverrideToken(QStringLiteral("TOKEN-1"));
    }
    // Scans the folder, lists the store and runs one sync on this thread.
    TZevroAPI_SyncRoutes& Run(TSyncOptions aOptions = {}) {
        // Replaces the sync object of an earlier run, so action pointers taken from that run must
        // not be used after this line. Log is not cleared here and keeps growing over the runs.
        Sync = std::make_unique<TZevroAPI_SyncRoutes>(true, &Module);
        Sync->SetComputerName(QStringLiteral("NAVPC"));
        Sync->SetOptions(aOptions);
        Sync->SetOnLog([this](const QString& aMessage, TLogLevel) { Log << aMessage; });
        auto local = std::make_unique<TLocalRoutes>();
        local->SetRootDir(Dir.Path());
        local->Update();
        // The scanned list is handed over to the sync object, whereas the remote list below stays
        // in Module and is passed as a pointer, so Module has to outlive Sync.
        Sync->SetLocalRoutes(std::move(local));
        EXPECT_TRUE(Module.GetMyRoutesList());
        Sync->SetRemoteRoutes(&Module.RemoteRoutes());
        Sync->SyncRoutes();
        return *Sync;
    }
    // Pairs follow the order of the action list, which is the planned order and not necessarily
    // the order of execution. The tests below meet status 0 for success, -1 for planned but not
    // executed, 2 for a request the service failed and 10 for a local route that could not be
    // loaded.
    std::vector<std::pair<SA, int>> Outcomes() const {
        std::vector<std::pair<SA, int>> result;
        for (int i = 0; i < Sync->Actions()->Count(); ++i)
            result.emplace_back(Sync->Actions()->Items(i)->Action(), Sync->Actions()->Items(i)->Status());
        return result;
    }
    // Gives the first action of the kind, or null if the run planned none; the pointer is good
    // until the next Run() replaces Sync.
    TSyncAction* ActionOf(SA aKind) const {
        for (int i = 0; i < Sync->Actions()->Count(); ++i)
            if (Sync->Actions()->Items(i)->Action() == aKind)
                return Sync->Actions()->Items(i);
        return nullptr;
    }
    // Counts over all requests the server has recorded, not just those of the last run; each match
    // adds one because the comparison converts to 0 or 1.
    int RequestsOf(const std::string& aMethod) const {
        int count = 0;
        for (const auto& request : Server.Requests())
            count += request.Method == aMethod;
        return count;
    }

    // Members are destroyed in reverse order, so the declaration order matters: Sync goes before
    // the Module it points to, and Store before the Server it was built on.
    TAccountServer Server;
    TRouteStore Store{Server};
    TZevroAPIDataModule Module;
    TTempDir Dir;
    QStringList Log;
    std::unique_ptr<TZevroAPI_SyncRoutes> Sync;
};

TEST_F(RouteSyncRun, UploadAndDownloadThenEqualOnTheNextRun) {
    Store.Put("aaaaaaaa-0000-0000-0000-000000000001", Stored("IJssel", "IJssel.kmz", 1766000000));
    WriteRoute(Dir.File("Vecht.rte"), QStringLiteral("Vecht"));
    // As a local of the test body this object is destroyed before any fixture member, so it acts
    // while Store and Module still exist.
    TStopServerFirst stopFirst{Server};
    Begin();

    Run({TSyncOption::soLogDetailed});
    // Vecht has no remote record and is uploaded; IJssel has no local file and is downloaded.
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saUpload, 0}, {SA::saDownload, 0}}));
    EXPECT_EQ(Sync->SyncStatus(), TSyncStatus::ssFinished);

    // The store holds the upload under the export's name; the routes folder the download.
    const auto vecht = Store.ByName("Vecht");
    ASSERT_TRUE(vecht);
    EXPECT_EQ(vecht->Description, "Mooi water");
    // The stored file name comes from the export and not from the local file, which is called
    // Vecht.rte.
    EXPECT_TRUE(QString::fromStdString(vecht->Filename).startsWith(QLatin1String("route_")));
    const TLoadedRoute uploaded = Load(Dir.File("Vecht.rte"));
    EXPECT_EQ(uploaded.Status, TLocalRouteStatus::lrsSynced);
    EXPECT_FALSE(uploaded.RemoteID.isNull());
    // The local route carries the service's time (whole seconds) in local time.
    EXPECT_EQ(CompareSyncTimes(uploaded.Modified, UnixSecondsToDateTime(vecht->Modified)), 0);
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"IJssel.rte", "Vecht.rte"}));
    const TLoadedRoute downloaded = Load(Dir.File("IJssel.rte"));
    EXPECT_EQ(downloaded.Status, TLocalRouteStatus::lrsSynced);
    // The downloaded file carries the store's ID, which is what lets the second run below pair the
    // two and find nothing to do.
    EXPECT_EQ(downloaded.RemoteID, GUIDFromText("aaaaaaaa-0000-0000-0000-000000000001"));
    EXPECT_EQ(CompareSyncTimes(downloaded.Modified, UnixSecondsToDateTime(1766000000)), 0);

    // The action keeps the client's masked texts; the token never shows.
    const TSyncAction* upload = ActionOf(SA::saUpload);
    EXPECT_FALSE(upload->Request().isEmpty());
    EXPECT_FALSE(upload->Request().contains(QLatin1String("TOKEN-1")));
    EXPECT_TRUE(upload->Response().contains(QLatin1String("\"Data\"")));
    EXPECT_TRUE(
        Log.contains(QStringLiteral("SyncRoutes end: total=2; unchanged=0; uploaded=1; downloaded=1; "
                                    "remoteUpdated=0; remoteDeleted=0; localUpdated=0; localDeleted=0; "
                                    "failed=0; status=Finished")));
    EXPECT_TRUE(Log.contains(QStringLiteral("SyncRoutes options: soLogDetailed")));

    Log.clear();
    Run();
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saNoUpdate, 0}, {SA::saNoUpdate, 0}}));
    // The count covers both runs, so a total of one POST means that the second run uploaded
    // nothing.
    EXPECT_EQ(RequestsOf("POST"), 1);
}

// Every file under aFolder, its bytes.
std::vector<std::pair<QString, QByteArray>> FilesUnder(const QString& aFolder) {
    std::vector<std::pair<QString, QByteArray>> files;
    // Unlike FilesIn this descends into subfolders, so a file written below the log folder is
    // searched as well.
    QDirIterator it(aFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.emplace_back(path, ReadFile(path));
    }
    return files;
}

// Signs in and syncs with detailed logging, puts the log lines and the request and response texts
// into a real log file, and then searches every file of the log and routes folders for the
// password, the token and the MAC addresses.
TEST_F(RouteSyncRun, NoFileOfADetailedSignInAndSyncHoldsTheMacTheTokenOrThePassword) {
    const QString password = QStringLiteral("Zeil-Geheim-7731");
    Server.Reply("POST", "v3/default.aspx", R"({"Status":"200","LoggedIn":"true","ErrorMessage":""})");
    Store.Put("aaaaaaaa-0000-0000-0000-000000000001", Stored("IJssel", "IJssel.kmz", 1766000000));
    WriteRoute(Dir.File("Vecht.rte"), QStringLiteral("Vecht"));
    TStopServerFirst stopFirst{Server};
    Server.Start();
    PrepareModule(Module, Server); // no token of its own: the device token from the MAC address

    // The log as the program keeps it: detailed, with the start banner's adapter lines, the
    // client's lines and the debug copy of each request.
    TTempDir logDir;
    // The flag is global to the program, so its old value is kept here and put back after the log
    // is stopped.
    const bool detailed = gLogDetailed;
    gLogDetailed = true;
    ASSERT_TRUE(TryLogStart(logDir.File(QStringLiteral("Log.txt"))));
    LogNetworkIdentity();
    // The leading :: is needed: inside the fixture the plain name Log finds the string list
    // member, not the logging function.
    Module.SetOnLog([](const QString& aMessage, TLogLevel aLevel) { ::Log(aMessage, aLevel); });
    ASSERT_TRUE(Module.Login(QStringLiteral("kees@example.nl"), password));
    EXPECT_TRUE(Module.LoggedIn());
    LogDetailed(
        QStringLiteral("Login request: %1 %2").arg(Module.FullRequestURL(), Module.LastRequestJSON()));
    LogDetailed(QStringLiteral("Login response: %1").arg(Module.LastResponseJSON()));
    Run({TSyncOption::soLogDetailed});
    // Run() only collects its lines in memory. Writing them out here puts them under the same file
    // search as the others.
    for (const QString& line : Log)
        LogDetailed(line);
    for (int i = 0; i < Sync->Actions()->Count(); ++i)
        LogDetailed(Sync->Actions()->Items(i)->Request() + QLatin1Char(' ') +
                    Sync->Actions()->Items(i)->Response());
    // The log is stopped before its file is read back below.
    LogStop();
    gLogDetailed = detailed;
    EXPECT_EQ(Sync->SyncStatus(), TSyncStatus::ssFinished);

    const QString token = Module.GetDeviceToken();
    // An empty text is contained in every byte array, so an empty token would make the search
    // below report each file.
    ASSERT_FALSE(token.isEmpty());
    // The token and the MAC address are looked for with and without their separators. The copies
    // matter because remove() changes the string it is called on, and the originals are still
    // needed.
    QStringList secrets = {password, token, QString(token).remove(u'-'), Module.MacAddress(),
                           QString(Module.MacAddress()).remove(u':')};
    // The machine's own adapters, as the start banner lists them.
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces())
        if (const QString mac = nic.hardwareAddress(); mac.size() >= 17 && mac != "00:00:00:00:00:00")
            secrets << mac;
    auto files = FilesUnder(logDir.Path());
    for (auto& file : FilesUnder(Dir.Path()))
        files.push_back(std::move(file));
    // Without any file the loops below would check nothing and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(files.empty());
    const QByteArray logText = ReadFile(logDir.File(QStringLiteral("Log.txt")));
    // Shows that the address did reach the log in masked form, with the first three bytes kept.
    // Otherwise a log that never mentioned it would satisfy the search too.
    EXPECT_TRUE(logText.contains("00:1A:2B:xx:xx:xx")) << "the debug copy names the maker's part";
    for (const auto& [path, bytes] : files)
        for (const QString& secret : secrets) {
            // Compares the exact bytes and also both sides in lower case, so an address logged as
            // 00:1a:2b is found just like 00:1A:2B.
            EXPECT_FALSE(bytes.contains(secret.toUtf8()) ||
                         bytes.toLower().contains(secret.toLower().toUtf8()))
                << path.toStdString() << " holds " << secret.toStdString();
        }
}

// The store already has a Vecht under another ID, so the upload is named "Vecht - NAVPC", from the
// computer name that Run() sets. The store's own Vecht is a different route and is downloaded in
// the same run.
TEST_F(RouteSyncRun, UploadTakesTheComputerNameWhenTheNameIsTaken) {
    Store.Put("aaaaaaaa-0000-0000-0000-000000000002", Stored("Vecht", "Vecht.kmz", 1766000000));
    WriteRoute(Dir.File("Mijn Vecht.rte"), QStringLiteral("Vecht"));
    TStopServerFirst stopFirst{Server};
    Begin();
    Run();
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saUpload, 0}, {SA::saDownload, 0}}));
    const auto renamed = Store.ByName("Vecht - NAVPC");
    ASSERT_TRUE(renamed);
    EXPECT_TRUE(QString::fromStdString(renamed->Filename).startsWith(QLatin1String("route_")));
    // The new name is written back as the title of the local route, while its file keeps the name
    // Mijn Vecht.rte.
    EXPECT_EQ(Load(Dir.File("Mijn Vecht.rte")).Title, QStringLiteral("Vecht - NAVPC"));
}

// Covers a route in the trash that has the same title as a new local route: the store must lose
// the old one before it receives the new one.
TEST_F(RouteSyncRun, RemoteDeleteRunsFirstAndFreesTheName) {
    const TRemoteRoute x = RemoteOf("aaaaaaaa-0000-0000-0000-000000000003", 1766000000);
    Store.Put("aaaaaaaa-0000-0000-0000-000000000003", Stored("Hollandse IJssel", "HIJ.kmz", 1766000000));
    WriteRoute(Dir.File("Oud.rte"), QStringLiteral("Hollandse IJssel"), TLocalRouteStatus::lrsSynced, &x);
    // A file ending in .rte~ is a route in the trash. With its synced record intact it makes the
    // run plan a delete in the store.
    ASSERT_TRUE(QFile::rename(Dir.File("Oud.rte"), Dir.File("Oud.rte~")));
    WriteRoute(Dir.File("Nieuw.rte"), QStringLiteral("Hollandse IJssel"));
    TStopServerFirst stopFirst{Server};
    Begin();
    Run();
    // Planned in folder order (upload of Nieuw first), the delete still runs first.
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saUpload, 0}, {SA::saRemoteDelete, 0}}));
    const auto routes = Store.Routes();
    ASSERT_EQ(routes.size(), 1u);
    // The plain name, without a computer name added, shows that the old entry no longer stood in
    // the way when the upload came.
    EXPECT_EQ(routes.begin()->second.Name, "Hollandse IJssel");
    const std::vector<TAccountRequest> requests = Server.Requests();
    std::vector<std::string> methods;
    for (const auto& request : requests)
        methods.push_back(request.Method);
    // The GET fetches the list before anything is planned, and the DELETE comes before the POST
    // although it stands second in the action list.
    EXPECT_EQ(methods, (std::vector<std::string>{"GET", "DELETE", "POST"}));
}

// Two store entries share both name and file name. One pairs with the local file by ID, and the
// other has to find a free file name next to it.
TEST_F(RouteSyncRun, DownloadNextToATakenFileNameGetsANumber) {
    const TRemoteRoute mine = RemoteOf("aaaaaaaa-0000-0000-0000-000000000004", 1766000000);
    Store.Put("aaaaaaaa-0000-0000-0000-000000000004", Stored("Vecht", "Vecht.kmz", 1766000000));
    Store.Put("aaaaaaaa-0000-0000-0000-000000000005", Stored("Vecht", "Vecht.kmz", 1766000100));
    // The local time equals the stored time of entry 4, converted to local time, so this route
    // needs no update and its file must stay as it is.
    WriteRoute(Dir.File("Vecht.rte"), QStringLiteral("Vecht"), TLocalRouteStatus::lrsSynced, &mine,
               SyncTimeToLocal(UnixSecondsToDateTime(1766000000)));
    TStopServerFirst stopFirst{Server};
    Begin();
    Run();
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saNoUpdate, 0}, {SA::saDownload, 0}}));
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"Vecht(1).rte", "Vecht.rte"}));
    // The title gets the number as well, with a space before it, although the file name has none.
    EXPECT_EQ(Load(Dir.File("Vecht(1).rte")).Title, QStringLiteral("Vecht (1)"));
    EXPECT_EQ(Load(Dir.File("Vecht.rte")).Title, QStringLiteral("Vecht"));
}

// Both local routes were last synced at 1766000000 and the store has newer versions, at 1766000500
// and 1766000600, so both are planned as local updates; only the first can be fetched.
TEST_F(RouteSyncRun, LocalUpdateReplacesTheFileOrRestoresTheOldRoute) {
    const TRemoteRoute a = RemoteOf("aaaaaaaa-0000-0000-0000-000000000006", 1766000000);
    const TRemoteRoute b = RemoteOf("aaaaaaaa-0000-0000-0000-000000000007", 1766000000);
    Store.Put("aaaaaaaa-0000-0000-0000-000000000006",
              Stored("Amstel", "route_1766000500_001.kmz", 1766000500));
    Store.Put("aaaaaaaa-0000-0000-0000-000000000007", Stored("Gein", "route_1766000600_002.kmz", 1766000600));
    // The entry stays in the list but its file can no longer be fetched, so the action is planned
    // as usual and fails only when it downloads.
    Store.LoseFile("aaaaaaaa-0000-0000-0000-000000000007");
    WriteRoute(Dir.File("Amstel.rte"), QStringLiteral("Amstel"), TLocalRouteStatus::lrsSynced, &a,
               SyncTimeToLocal(UnixSecondsToDateTime(1766000000)));
    WriteRoute(Dir.File("Gein.rte"), QStringLiteral("Gein oud"), TLocalRouteStatus::lrsSynced, &b,
               SyncTimeToLocal(UnixSecondsToDateTime(1766000000)));
    TStopServerFirst stopFirst{Server};
    Begin();
    Run();
    // Fatal, because the next line reads the second action.
    ASSERT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saLocalUpdate, 0}, {SA::saLocalUpdate, 2}}));
    EXPECT_EQ(Sync->Actions()->Items(1)->ErrorMessage(), QStringLiteral("Not Found (404)"));

    // The newer route is in place under the stored KMZ's name, the old file and its trash gone;
    // the route whose file could not be fetched is back with a cleared record.
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"Gein.rte", "route_1766000500_001.rte"}));
    const TLoadedRoute updated = Load(Dir.File("route_1766000500_001.rte"));
    EXPECT_EQ(updated.Title, QStringLiteral("Amstel"));
    EXPECT_EQ(updated.Status, TLocalRouteStatus::lrsSynced);
    EXPECT_EQ(CompareSyncTimes(updated.Modified, UnixSecondsToDateTime(1766000500)), 0);
    const TLoadedRoute restored = Load(Dir.File("Gein.rte"));
    EXPECT_EQ(restored.Title, QStringLiteral("Gein oud"));
    // Unsynced with a null ID is the state of a route that has never been in the store, so nothing
    // ties it to entry 7 any more.
    EXPECT_EQ(restored.Status, TLocalRouteStatus::lrsNotSynced);
    EXPECT_TRUE(restored.RemoteID.isNull());
    // Only the start of the line is compared; the rest is left open.
    EXPECT_TRUE(std::any_of(Log.begin(), Log.end(), [](const QString& aLine) {
        return aLine.startsWith(
            QLatin1String("Sync action failed: action=LocalUpdate; status=2; local route=Gein oud"));
    }));
}

// Weg was synced before but its ID is missing from the store, so it goes to the trash. Linge is
// known on both sides and is newer locally, so it goes up.
TEST_F(RouteSyncRun, LocalRoutesFollowRemoteDeletesAndRemoteUpdates) {
    const TRemoteRoute gone = RemoteOf("aaaaaaaa-0000-0000-0000-000000000008", 1766000000);
    const TRemoteRoute kept = RemoteOf("aaaaaaaa-0000-0000-0000-000000000009", 1766000000);
    Store.Put("aaaaaaaa-0000-0000-0000-000000000009", Stored("Linge", "Linge.kmz", 1766000000));
    WriteRoute(Dir.File("Weg.rte"), QStringLiteral("Weg"), TLocalRouteStatus::lrsSynced, &gone);
    // Edited after the store's copy: it replaces the stored route.
    WriteRoute(Dir.File("Linge.rte"), QStringLiteral("Linge"), TLocalRouteStatus::lrsSynced, &kept,
               SyncTimeToLocal(UnixSecondsToDateTime(1766000900)));
    TStopServerFirst stopFirst{Server};
    Begin();
    // The store stamps the update with a time of its own, one past this clock: 1767000001.
    Store.SetClock(1767000000);
    Run();
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saRemoteUpdate, 0}, {SA::saLocalDelete, 0}}));
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"Linge.rte", "Weg.rte~"}));
    // The trashed file is still a loadable route, now marked as deleted.
    EXPECT_EQ(Load(Dir.File("Weg.rte~")).Status, TLocalRouteStatus::lrsDeleted);
    EXPECT_EQ(Store.Routes().at("aaaaaaaa-0000-0000-0000-000000000009").Modified, 1767000001);
    // After the update the local file takes over the service's time and drops its own edit time of
    // 1766000900. If the two times differed, the next run would see a change where there is none.
    EXPECT_EQ(CompareSyncTimes(Load(Dir.File("Linge.rte")).Modified, UnixSecondsToDateTime(1767000001)), 0);
}

// Runs the same upload and download twice on one server, first with soKeepKMZ and then without,
// and follows what becomes of the exported and the downloaded KMZ.
TEST_F(RouteSyncRun, KeepKMZKeepsTheFilesWithoutItNoneStays) {
    TStopServerFirst stopFirst{Server};
    Begin();
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keep" : "delete");
        Store.Put(keep ? "aaaaaaaa-0000-0000-0000-00000000000a" : "aaaaaaaa-0000-0000-0000-00000000000b",
                  Stored(keep ? "Eem" : "Vlist", keep ? "Eem.kmz" : "Vlist.kmz", 1766000000));
        // Removes the files of the previous pass outright, without the trash. The Eem.kmz kept by
        // the first pass has to go, or the check for .kmz files in the second pass would find it.
        for (const QString& file : FilesIn(Dir.Path()))
            QFile::remove(Dir.File(file));
        WriteRoute(Dir.File(keep ? "Kept.rte" : "Gone.rte"),
                   keep ? QStringLiteral("Kept") : QStringLiteral("Gone"));
        TSyncOptions options{TSyncOption::soLogDetailed};
        if (keep)
            options.Include(TSyncOption::soKeepKMZ);
        Log.clear();
        Run(options);
        EXPECT_EQ(Sync->Actions()->ErrorCount(), 0);
        // The path of the exported KMZ is taken from the log line of the upload, which has the
        // form "saUpload: RTE = ...; KMZ = ...".
        const auto line = std::find_if(Log.begin(), Log.end(), [](const QString& aLine) {
            return aLine.startsWith(QLatin1String("saUpload: RTE = "));
        });
        // Must be fatal, since the iterator is dereferenced right after it.
        ASSERT_NE(line, Log.end());
        const QString exported = line->section(QStringLiteral("; KMZ = "), 1);
        // Checked while the sync object still exists: without soKeepKMZ the exported file is
        // already gone by the end of the run.
        EXPECT_EQ(QFileInfo::exists(exported), keep);
        if (keep) {
            // The export folder is the user's own.
            struct stat info {};
            ASSERT_EQ(stat(QFileInfo(exported).path().toLocal8Bit().constData(), &info), 0);
            // The mask leaves the permission bits; 0700 lets the owner read, write and enter the
            // folder and gives group and others nothing.
            EXPECT_EQ(info.st_mode & 0777, 0700u);
            EXPECT_TRUE(FilesIn(Dir.Path()).contains(QStringLiteral("Eem.kmz")));
            EXPECT_TRUE(Log.contains(QStringLiteral("SyncRoutes options: soLogDetailed, soKeepKMZ")));
            // Destroying the sync object must not take the kept export with it. The test then
            // removes the folder itself, as nothing else will.
            Sync.reset();
            EXPECT_TRUE(QFileInfo::exists(exported));
            QDir(QFileInfo(exported).path()).removeRecursively();
        } else {
            EXPECT_FALSE(FilesIn(Dir.Path()).join(' ').contains(QLatin1String(".kmz")));
            const QString folder = QFileInfo(exported).path();
            // The folder's path is taken before this line, and the folder has to be gone once the
            // sync object is destroyed.
            Sync.reset();
            EXPECT_FALSE(QFileInfo::exists(folder));
        }
    }
}

// Goes through the steps of Run() by hand because it has to change the file between planning and
// execution.
TEST_F(RouteSyncRun, UnreadableRouteFileMakesNoRequest) {
    WriteRoute(Dir.File("Kapot.rte"), QStringLiteral("Kapot"));
    TStopServerFirst stopFirst{Server};
    Begin();
    Sync = std::make_unique<TZevroAPI_SyncRoutes>(true, &Module);
    auto local = std::make_unique<TLocalRoutes>();
    local->SetRootDir(Dir.Path());
    local->Update();
    Sync->SetLocalRoutes(std::move(local));
    ASSERT_TRUE(Module.GetMyRoutesList());
    Sync->SetRemoteRoutes(&Module.RemoteRoutes());
    // Plans the upload while the file is still a valid route.
    Sync->BuildActions();
    // The plan exists already, so the broken content is met only when the upload loads the file.
    WriteFile(Dir.File("Kapot.rte"), "not a route at all");
    Sync->SyncRoutes();
    ASSERT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saUpload, 10}}));
    EXPECT_EQ(Sync->Actions()->Items(0)->ErrorMessage(), QStringLiteral("loading local route failed"));
    // Only POSTs are counted, because fetching the list has made a GET before this point.
    EXPECT_EQ(RequestsOf("POST"), 0);
    // The user's file keeps its bytes even though it cannot be read as a route.
    EXPECT_EQ(ReadFile(Dir.File("Kapot.rte")), QByteArray("not a route at all"));
}

TEST_F(RouteSyncRun, RefusedUploadKeepsTheRouteUnsynced) {
    WriteRoute(Dir.File("Eem.rte"), QStringLiteral("Eem"));
    Store.RefuseStores();
    TStopServerFirst stopFirst{Server};
    Begin();
    Run();
    ASSERT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saUpload, 2}}));
    // The message joins the service's own text with the HTTP status in brackets.
    EXPECT_EQ(Sync->Actions()->Items(0)->ErrorMessage(), QStringLiteral("store full (500)"));
    EXPECT_EQ(Load(Dir.File("Eem.rte")).Status, TLocalRouteStatus::lrsNotSynced);
}

// Three runs in a row: download a route, delete everything in the store, then let the local copy
// follow.
TEST_F(RouteSyncRun, DeleteAllThenTheNextRunTrashesTheLocalCopies) {
    Store.Put("aaaaaaaa-0000-0000-0000-00000000000c", Stored("Kromme Rijn", "KR.kmz", 1766000000));
    TStopServerFirst stopFirst{Server};
    Begin();
    Run();
    ASSERT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saDownload, 0}}));
    Run({TSyncOption::soDeleteAllRemote});
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saRemoteDelete, 0}}));
    // The sync object drops the option from its own set during the run, so the delete-all request
    // holds for one run only.
    EXPECT_FALSE(Sync->Options().Contains(TSyncOption::soDeleteAllRemote));
    EXPECT_TRUE(Store.Routes().empty());
    // The delete-all run leaves the local file alone, still marked as synced. That record, whose
    // ID the store no longer lists, makes the third run move the file to the trash.
    EXPECT_EQ(Load(Dir.File("KR.rte")).Status, TLocalRouteStatus::lrsSynced);
    Run();
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saLocalDelete, 0}}));
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"KR.rte~"}));
}

TEST_F(RouteSyncRun, CheckOnlyPlansCountsAndExecutesNothing) {
    const TRemoteRoute same = RemoteOf("aaaaaaaa-0000-0000-0000-00000000000d", 1766000000);
    Store.Put("aaaaaaaa-0000-0000-0000-00000000000d", Stored("Dommel", "Dommel.kmz", 1766000000));
    WriteRoute(Dir.File("Dommel.rte"), QStringLiteral("Dommel"), TLocalRouteStatus::lrsSynced, &same,
               SyncTimeToLocal(UnixSecondsToDateTime(1766000000)));
    WriteRoute(Dir.File("Nieuw.rte"), QStringLiteral("Nieuw"));
    TStopServerFirst stopFirst{Server};
    Begin();
    Run({TSyncOption::soOnlyCheck});
    // Status -1 shows that both actions were planned but never executed.
    EXPECT_EQ(Outcomes(), (std::vector<std::pair<SA, int>>{{SA::saNoUpdate, -1}, {SA::saUpload, -1}}));
    EXPECT_TRUE(Log.contains(QStringLiteral("SyncRoutes end: sync recommended")));
    // The closing line of a check has its own wording: it counts planned work (upload=1), where a
    // real run counts finished work (uploaded=1).
    EXPECT_TRUE(
        Log.contains(QStringLiteral("SyncRoutes check end: total=2; unchanged=1; upload=1; download=0; "
                                    "remoteUpdate=0; remoteDelete=0; localUpdate=0; localDelete=0; "
                                    "status=Finished")));
    EXPECT_EQ(RequestsOf("POST"), 0);
    EXPECT_EQ(Load(Dir.File("Nieuw.rte")).Status, TLocalRouteStatus::lrsNotSynced);
}

// Neither list is set. The run reports both missing lists, still raises its after-sync event, and
// leaves an empty action list instead of a null one.
TEST_F(RouteSyncRun, MissingListsAbortTheRun) {
    TStopServerFirst stopFirst{Server};
    Begin();
    Sync = std::make_unique<TZevroAPI_SyncRoutes>(true, &Module);
    Sync->SetOnLog([this](const QString& aMessage, TLogLevel) { Log << aMessage; });
    bool after = false;
    Sync->SetOnAfterSync([&after](TObject*) { after = true; });
    Sync->SyncRoutes();
    EXPECT_EQ(Log,
              QStringList({"SyncRoutes start", "SyncRoutes aborted: no remote routes found",
                           "SyncRoutes aborted: no local routes found",
                           "SyncRoutes end: total=0; unchanged=0; uploaded=0; downloaded=0; remoteUpdated=0; "
                           "remoteDeleted=0; localUpdated=0; localDeleted=0; failed=0; status=Failed"}));
    EXPECT_EQ(Sync->SyncStatus(), TSyncStatus::ssFailed);
    EXPECT_TRUE(after);
    ASSERT_NE(Sync->Actions(), nullptr);
    EXPECT_EQ(Sync->Actions()->Count(), 0);
}

// The thread loads both lists itself; its events come to the main thread in order, the
// sync-needed call on the thread.
TEST_F(RouteSyncRun, ThreadRunReportsOnTheMainThread) {
    Store.Put("aaaaaaaa-0000-0000-0000-00000000000e", Stored("Maas", "Maas.kmz", 1766000000));
    WriteRoute(Dir.File("Waal.rte"), QStringLiteral("Waal"));
    TStopServerFirst stopFirst{Server};
    Begin();
    bool listEvent = false;
    // Stands for a page's own handler. The checks after the run show that it was not called and is
    // still set.
    Module.OnRoutesListRetrieved.Set([&listEvent](TObject*) { listEvent = true; });

    QStringList events;
    // Starts as true and is cleared by any handler that finds itself off the main thread, so true
    // at the end means that none did. It is atomic because such a handler would write it from the
    // other thread.
    std::atomic<bool> offMain{true};
    std::atomic<bool> done{false};
    TZevroAPI_SyncRoutes sync(true, &Module);
    sync.SetOptions({TSyncOption::soLogDetailed});
    sync.PrepareInBackground(Dir.Path());
    // Keeps a single log line, so the expected list of events does not depend on the other
    // messages.
    sync.SetOnLog([&events](const QString& aMessage, TLogLevel) {
        if (aMessage == QLatin1String("SyncRoutes Threaded"))
            events << aMessage;
    });
    auto onMain = [&offMain] {
        if (!IsMainThread())
            offMain = false;
    };
    sync.SetOnBeforeSync([&](TObject*) {
        onMain();
        events << "before";
    });
    sync.SetOnProgress([&](TObject*, int aPosition, int aMax) {
        onMain();
        events << QStringLiteral("progress %1/%2").arg(aPosition).arg(aMax);
    });
    sync.SetOnBeforeSyncAction([&](TObject*, TSyncAction* aAction) {
        onMain();
        events << "start " + ToString(aAction->Action());
    });
    sync.SetOnAfterSyncAction([&](TObject*, TSyncAction* aAction) {
        onMain();
        events << QStringLiteral("end %1 %2").arg(ToString(aAction->Action())).arg(aAction->Status());
    });
    sync.SetOnAfterSync([&](TObject*) {
        onMain();
        events << "after";
        done = true;
    });
    sync.Start();
    // Waits for both conditions, because the after-sync event sets done while the thread may still
    // have to end.
    ASSERT_TRUE(WaitFor([&] { return done.load() && sync.Finished(); }));
    sync.WaitFor();
    EXPECT_TRUE(offMain);
    // Progress counts from zero, so two actions report 0/1 and 1/1. Each report comes before its
    // action starts.
    EXPECT_EQ(events,
              QStringList({"SyncRoutes Threaded", "before", "progress 0/1", "start Upload", "end Upload 0",
                           "progress 1/1", "start Download", "end Download 0", "after"}));
    EXPECT_FALSE(listEvent); // the list requested for the run does not run the page's handler
    EXPECT_TRUE(static_cast<bool>(Module.OnRoutesListRetrieved));
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"Maas.rte", "Waal.rte"}));

    // A check-only thread run calls its sync-needed handler on the thread itself.
    std::atomic<int> neededOnThread{0};
    TZevroAPI_SyncRoutes check(true, &Module);
    check.SetOptions({TSyncOption::soOnlyCheck});
    check.PrepareInBackground(Dir.Path());
    // The value tells three cases apart: 0 for never called, -1 for called on the main thread, 1
    // for called on the thread itself.
    check.SetOnSyncNeeded([&neededOnThread](TObject*) { neededOnThread = IsMainThread() ? -1 : 1; });
    check.Start();
    ASSERT_TRUE(WaitFor([&] { return check.Finished(); }));
    check.WaitFor();
    EXPECT_EQ(neededOnThread.load(), 1);
    EXPECT_EQ(check.Actions()->Count(), 2);
}

// A reply of 200 without a route list is no list: nothing local goes to the trash.
TEST_F(RouteSyncRun, ListWithoutRoutesAbortsTheThreadRun) {
    // The route is marked as synced under an ID the store does not have. Were the reply taken for
    // an empty list, this file would be trashed like Weg.rte in the remote delete test.
    const TRemoteRoute mine = RemoteOf("aaaaaaaa-0000-0000-0000-00000000000f", 1766000000);
    WriteRoute(Dir.File("Berkel.rte"), QStringLiteral("Berkel"), TLocalRouteStatus::lrsSynced, &mine);
    Store.SetListReply(R"({"Status":"200"})");
    TStopServerFirst stopFirst{Server};
    Begin();
    QStringList log;
    TZevroAPI_SyncRoutes sync(true, &Module);
    sync.PrepareInBackground(Dir.Path());
    sync.SetOnLog([&log](const QString& aMessage, TLogLevel) { log << aMessage; });
    sync.Start();
    // Asks for at least three log lines as well as a finished thread, so the check below does not
    // look at a log that is still incomplete.
    ASSERT_TRUE(WaitFor([&] { return sync.Finished() && log.size() >= 3; }));
    sync.WaitFor();
    EXPECT_TRUE(log.contains(QStringLiteral("SyncRoutes aborted: no remote routes found")));
    EXPECT_EQ(sync.SyncStatus(), TSyncStatus::ssFailed);
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"Berkel.rte"}));
}

// Checks the reply classes alone, without a server: anything missing, malformed or of the wrong
// type gives a null ID and a zero date.
TEST(RouteSyncReplies, UploadAndUpdateReplies) {
    const TUploadResponse upload(
        R"({"Data":{"Id":"943bf3ea-26a4-4c7b-a9bf-6c18545564d6","ModifiedDate":1767000000.9}})");
    // IDs are compared by value, so braces and letter case make no difference.
    EXPECT_EQ(upload.Id(), GUIDFromText("{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}"));
    // The fraction is cut off and not rounded: 1767000000.9 gives 1767000000, not 1767000001.
    EXPECT_EQ(DateTimeToUnixSeconds(upload.ModifiedDate()), 1767000000);
    const TRemoteUpdateResponse noData(R"({"Code":200})");
    EXPECT_TRUE(noData.Id().isNull());
    EXPECT_EQ(noData.ModifiedDate(), 0);
    const TRemoteUpdateResponse broken("{nope");
    EXPECT_TRUE(broken.Id().isNull());
    const TUploadResponse badID(R"({"Data":{"Id":"not a guid","ModifiedDate":"x"}})");
    EXPECT_TRUE(badID.Id().isNull());
    EXPECT_EQ(badID.ModifiedDate(), 0);
}

} // namespace

// A kill -9 at any moment of a local update leaves the user's route on disk: untouched, in
// the trash, or replaced by the newer one. The update runs in a child process (this program
// again, running only the child test below) that the test kills at several moments.
const char* const cChildDir = "QFMX_SYNC_CHILD_DIR";

// In an ordinary run of the program the variable is not set and the test skips itself; the kill
// test sets it for the child it starts.
TEST(RouteSyncKillChild, RunsOneLocalUpdate) {
    const QString dir = qEnvironmentVariable(cChildDir);
    if (dir.isEmpty())
        GTEST_SKIP() << "only as the child of RouteSyncKill";
    // The child is a new process and shares none of the parent's setup, so it adds the test CA to
    // its default TLS configuration before it connects to anything.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("QFMX_SYNC_CHILD_CA")));
    QSslConfiguration::setDefaultConfiguration(config);
    TZevroAPIDataModule module;
    module.Initialize();
    module.SetBaseURL(qEnvironmentVariable("QFMX_SYNC_CHILD_URL"));
    module.SetXAID(QStringLiteral("07.01.02.26.01"));
    module.OverrideToken(QStringLiteral("TOKEN-1"));
    TZevroAPI_SyncRoutes sync(true, &module);
    auto local = std::make_unique<TLocalRoutes>();
    local->SetRootDir(dir);
    local->Update();
    sync.SetLocalRoutes(std::move(local));
    ASSERT_TRUE(module.GetMyRoutesList());
    sync.SetRemoteRoutes(&module.RemoteRoutes());
    // The child checks nothing afterwards; the parent judges its exit code and the files it
    // leaves.
    sync.SyncRoutes();
}

TEST_F(RouteSyncRun, KillDuringALocalUpdateNeverLosesTheRoute) {
    // The other arguments of run() are -1, which kills the child once its download is being held,
    // and positive values, which kill it after that many milliseconds.
    constexpr int cNoKill = -2;
    const std::string id = "aaaaaaaa-0000-0000-0000-000000000010";
    const TRemoteRoute a = RemoteOf(id, 1766000000);
    Store.Put(id, Stored("Amstel nieuw", "route_1766000500_001.kmz", 1766000500));
    // The first download waits until the test has killed its child.
    std::mutex lock;
    std::condition_variable released;
    // hold tells the store to keep a download waiting, and held reports that one has arrived. The
    // store's callback and the test both use them, so they are read and written under lock.
    bool hold = true, held = false;
    // Declared after lock, released and the two flags, so it is destroyed before them; the
    // callback set on Store refers to all four.
    TStopServerFirst stopFirst{Server};
    Begin();
    // Plays one round: sets up the folder with the old route, starts the child, ends it as asked
    // and returns the routes left on disk as "file=title".
    auto run = [&](int aKillAfterMs) {
        // Every round starts from the same single old route, whatever the previous child left
        // behind.
        for (const QString& file : FilesIn(Dir.Path()))
            QFile::remove(Dir.File(file));
        WriteRoute(Dir.File("Amstel.rte"), QStringLiteral("Amstel"), TLocalRouteStatus::lrsSynced, &a,
                   SyncTimeToLocal(UnixSecondsToDateTime(1766000000)));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(cChildDir, Dir.Path());
        env.insert("QFMX_SYNC_CHILD_CA", AccountPki().CaCert);
        env.insert("QFMX_SYNC_CHILD_URL", Server.BaseURL());
        child.setProcessEnvironment(env);
        // Starts this same test program with a filter that selects only the child test.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RouteSyncKillChild.*"});
        EXPECT_TRUE(child.waitForStarted());
        if (aKillAfterMs == -1) {
            EXPECT_TRUE(WaitFor(
                [&] {
                    std::lock_guard guard(lock);
                    return held;
                },
                std::chrono::seconds(60)));
            child.kill();
        } else if (aKillAfterMs == cNoKill) {
            EXPECT_TRUE(child.waitForFinished(60000));
            EXPECT_EQ(child.exitCode(), 0);
        } else {
            QThread::msleep(static_cast<unsigned long>(aKillAfterMs));
            child.kill();
        }
        // Waits for the child to be gone, so nothing writes to the folder while its files are
        // listed below.
        child.waitForFinished();
        {
            std::lock_guard guard(lock);
            // Lets the held download go only now that the child is dead; any earlier, the child
            // could still complete its update. The flag stays false, so later rounds are not held.
            hold = false;
        }
        released.notify_all();

        const QStringList files = FilesIn(Dir.Path());
        QStringList titles;
        // Counts only routes and trashed routes and ignores other leftovers. Loading each one
        // takes the title from the file's content, so a good file name alone is not enough.
        for (const QString& file : files)
            if (file.endsWith(QLatin1String(".rte")) || file.endsWith(QLatin1String(".rte~")))
                titles << file + "=" + Load(Dir.File(file)).Title;
        return titles;
    };
    // Called by the store when it serves a route file. It blocks the first download until run()
    // has killed the child.
    Store.OnFileServed([&] {
        std::unique_lock guard(lock);
        if (!hold)
            return;
        held = true;
        // The wait gives up the lock while it sleeps, which is what allows run() to read held and
        // clear hold.
        released.wait(guard, [&] { return !hold; });
    });

    // Killed while the file comes down: the old route waits in the trash.
    EXPECT_EQ(run(-1), QStringList({"Amstel.rte~=Amstel"}));
    // Left alone, the child replaces the route.
    {
        std::lock_guard guard(lock);
        hold = false;
    }
    EXPECT_EQ(run(cNoKill), QStringList({"route_1766000500_001.rte=Amstel nieuw"}));
    // Killed at other moments: the old route in place or in the trash, or the new one.
    for (const int ms : {50, 150, 300, 500, 800, 1200, 2500}) {
        // The delays are spread out because how far the child gets in a given time depends on the
        // machine; any stage must satisfy the check below.
        SCOPED_TRACE(ms);
        const QStringList titles = run(ms);
        // One of the three forms is enough, and other files may lie beside it, for instance when
        // the kill falls between two steps of the replacement.
        const bool kept = titles.contains("Amstel.rte=Amstel") || titles.contains("Amstel.rte~=Amstel") ||
                          titles.contains("route_1766000500_001.rte=Amstel nieuw");
        EXPECT_TRUE(kept) << titles.join(", ").toStdString();
    }
}

// The main thread destroying a running sync object (closing the program) does not wait for
// itself: the run's pending main-thread events are dropped and it stops at its next action.
TEST_F(RouteSyncRun, DestroyedWhileTheThreadWaitsForTheMainThread) {
    Store.Put("aaaaaaaa-0000-0000-0000-000000000011", Stored("Eem", "Eem.kmz", 1766000000));
    WriteRoute(Dir.File("Waal.rte"), QStringLiteral("Waal"));
    TStopServerFirst stopFirst{Server};
    Begin();
    // Counts the before-sync and after-sync events together; neither may run.
    std::atomic<int> ran{0};
    {
        TZevroAPI_SyncRoutes sync(true, &Module);
        sync.PrepareInBackground(Dir.Path());
        sync.SetOnBeforeSync([&ran](TObject*) { ++ran; });
        sync.SetOnAfterSync([&ran](TObject*) { ++ran; });
        sync.Start();
        // No event loop turns here: the run is waiting to raise its before-sync event.
        for (int i = 0; i < 500 && !sync.Finished() && Server.Requests().empty(); ++i)
            QThread::msleep(10);
        // After the loop, which waits at most 500 times 10 ms for a first request, this gives the
        // run time to reach the event it wants to raise. The block then ends and destroys the sync
        // object in that state.
        QThread::msleep(200);
    }
    // Gives any call still queued for the main thread its chance to run, so a zero count proves
    // that the events were dropped and not merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(RequestsOf("POST"), 0);
    // Neither planned action took place: Eem was not downloaded, and Waal.rte is still where it
    // was.
    EXPECT_EQ(FilesIn(Dir.Path()), QStringList({"Waal.rte"}));
}
