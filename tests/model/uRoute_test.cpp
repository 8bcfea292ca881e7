/*
 * Exercises TRoute against real files in temporary folders: reading fixtures of three format
 * versions, saving, renaming, trashing, importing and exporting. TServicesFixture supplies a
 * registry of planners, and ConnectToFolder answers the events through which a route asks for its
 * folder and file name. MakeSmallRoute gives many tests the same starting content. Two things
 * steer much of the behaviour: whether the body is loaded, and the changed flag, which decides
 * whether the distance is computed or taken from the stored value. Tests therefore often clear
 * that flag before the step they want to observe.
 */
#include "uRoute.h"

#include "TestSupport.h"
#include "uIniFile.h"
#include "uLogging.h"
#include "uRouteExchange.h"
#include "uRoutes_helpers.h"
#include "uRoutingService.h"
#include "uRoutingServices.h"
#include "uSharedUtils.h"
#include "uStorageUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// The first two values are the ones stored in the fixtures: the version 1 and 2 files carry
// cRouteGUID, and their planner is cServiceGUID. cDefaultGUID occurs in no fixture check; it only
// has to differ from the others.
const QUuid cRouteGUID = QUuid::fromString(QStringLiteral("{0A1B2C3D-0005-6071-8293-A4B5C6D7E8F9}"));
const QUuid cServiceGUID = QUuid::fromString(QStringLiteral("{5E7A11CE-0000-4000-8000-00000000B0A7}"));
const QUuid cDefaultGUID = QUuid::fromString(QStringLiteral("{DEFA0170-0000-4000-8000-000000000001}"));

// A registry with a default online planner and the planner the fixtures name.
class TServicesFixture {
public:
    // fServices gets a pointer to fIni, and fIni a path inside fDir, so the members are built in
    // that order. C++ follows the declaration order below, not the order in this list; moving a
    // field there would change it.
    TServicesFixture() : fIni(fDir.File("main.ini")), fServices(&fIni, true) {
        fDefault = Add(cDefaultGUID, TRouteServiceType::rsAPIService, true);
        fStored = Add(cServiceGUID, TRouteServiceType::rsAPIService, false);
        // Tests reach this planner through the pointer alone, so a random GUID will do.
        fManual = Add(QUuid::createUuid(), TRouteServiceType::rsManual, false);
    }
    // Ownership moves into the registry. The returned pointer is only borrowed and is what tests
    // compare RouteService() with, so the fixture has to outlive the routes that use it.
    TRouteService* Add(const QUuid& aGUID, TRouteServiceType aType, bool aDefault) {
        auto service = std::make_unique<TRouteService>(&fIni);
        service->SetGUID(aGUID);
        service->SetServiceType(aType);
        service->SetIsDefault(aDefault);
        service->SetRouteModalities({TRouteModality::rmBoat});
        return fServices.Add(std::move(service));
    }
    TTempDir fDir;
    TIniFile fIni;
    TRouteServices fServices;
    TRouteService* fDefault = nullptr;
    TRouteService* fStored = nullptr;
    TRouteService* fManual = nullptr;
};

QString LogText(const TTempDir& aDir) {
    // Call this after LogStop, as the tests here do, so that the log is complete when it is read.
    return QString::fromUtf8(ReadFile(aDir.File("Log.txt")));
}

// Loads a route file the way the collection does: stand-alone, by its full name.
void LoadFile(TRoute& aRoute, const QString& aFile, bool aWithBody = true) {
    // LoadFromFile takes no file name of its own, so the name has to be set first.
    aRoute.SetFilename(aFile);
    aRoute.LoadFromFile(aWithBody);
}

// A collection's answers: the folder, and "title.rte" made unique with " (n)".
void ConnectToFolder(TRoute& aRoute, const QString& aFolder) {
    // Both lambdas copy aFolder, because they are called long after this function has returned.
    aRoute.OnRequestRootDir = [aFolder](TObject*, QString& aRoot) { aRoot = aFolder; };
    aRoute.OnRequestFilename = [aFolder](TObject*, const QString& aTitle, QString& aName) {
        aName = aTitle + QStringLiteral(".rte");
        // Counts up until a free name turns up: with "Rhine.rte" present the answer is "Rhine
        // (1).rte", and with both present "Rhine (2).rte". The route's own current file counts as
        // taken too.
        for (int n = 1; QFile::exists(QDir(aFolder).filePath(aName)); ++n)
            aName = QStringLiteral("%1 (%2).rte").arg(aTitle).arg(n);
    };
}

// The two waypoints lie exactly on the first and last route point, with a named point halfway.
// Tests depend on the 2 and 3 counts, on the name "Brug" at index 1 and on the latitudes 52.1,
// 52.2 and 52.3. The changed flag is set afterwards.
TRoute* MakeSmallRoute(TRoute& aRoute) {
    aRoute.SetTitle(QStringLiteral("Vecht"));
    aRoute.AddWaypoint(52.1, 5.1);
    aRoute.AddWaypoint(52.3, 5.2);
    aRoute.AddRoutepoint(52.1, 5.1);
    aRoute.AddRoutepoint(52.2, 5.15)->SetName(QStringLiteral("Brug"));
    aRoute.AddRoutepoint(52.3, 5.2);
    return &aRoute;
}

} // namespace

TEST(Route, NewRouteStartsWithAnEmptyLoadedBody) {
    // The creation time comes from the clock, so it can only be checked as lying between two
    // readings taken around the constructor.
    const TDateTime before = NowLocal();
    TRoute route;
    const TDateTime after = NowLocal();
    EXPECT_EQ(route.Version(), 2);
    EXPECT_FALSE(route.GUID().isNull());
    EXPECT_TRUE(route.IsNew());
    // An empty body counts as loaded. That is why a new route can be filled and saved without a
    // load first.
    EXPECT_TRUE(route.BodyLoaded());
    EXPECT_FALSE(route.HasChanged());
    EXPECT_EQ(route.SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsNotSynced);
    EXPECT_EQ(route.Waypoints()->Parent(), &route);
    EXPECT_EQ(route.RoutePoints()->Parent(), &route);
    EXPECT_EQ(route.RouteService(), nullptr);
    EXPECT_GE(route.DateCreated(), before);
    EXPECT_LE(route.DateCreated(), after);
}

TEST(Route, ReadsTheVersion2FixtureFieldByFieldAndWritesItBackByteForByte) {
    TServicesFixture services;
    TRoute route;
    // Has to precede the load: the stored planner GUID is looked up while reading, and without a
    // registry the route ends up with no planner.
    route.SetRouteServices(&services.fServices);
    LoadFile(route, FixturePath("route_v2.rte"));
    EXPECT_EQ(route.VersionIdentifier(), QStringLiteral("#ver#"));
    EXPECT_EQ(route.Version(), 2);
    EXPECT_EQ(route.GUID(), cRouteGUID);
    EXPECT_EQ(route.DateCreated(), 45000.5);
    EXPECT_EQ(route.DateModified(), 45001.25);
    EXPECT_FALSE(route.HasChanged());
    EXPECT_EQ(route.GetRouteDistance(), 12.5); // stored, as nothing changed
    EXPECT_EQ(route.SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsSynced);
    EXPECT_EQ(route.SyncData().RemoteRoute().Name, QStringLiteral("Vecht"));
    EXPECT_EQ(route.SyncData().RemoteRoute().Filename, QStringLiteral("route_1714564830_042.kmz"));
    EXPECT_EQ(route.Title(), QStringLiteral("Vecht"));
    // The en dash lies outside Latin-1, so reading the text as single bytes would not give this
    // result.
    EXPECT_EQ(route.Description(), QStringLiteral("Over de Vecht \u2013 Loenen"));
    EXPECT_EQ(route.RouteService(), services.fStored);
    EXPECT_TRUE(route.AutoCalculated());
    EXPECT_FALSE(route.HasManualCorrections());
    ASSERT_EQ(route.Waypoints()->Count(), 2);
    const TWaypoint* w0 = route.Waypoints()->Items(0);
    EXPECT_EQ(w0->GUID(), QUuid::fromString(QStringLiteral("{AAAAAAAA-0000-0000-0000-000000000001}")));
    EXPECT_EQ(w0->Latitude(), 52.1);
    EXPECT_EQ(w0->Longitude(), 5.1);
    EXPECT_EQ(w0->Name(), QStringLiteral("Maarssen"));
    EXPECT_TRUE(w0->UserRenamed());
    EXPECT_EQ(w0->Source(), TWaypointSource::wsMap);
    EXPECT_EQ(route.Waypoints()->Items(1)->Source(), TWaypointSource::wsDatabase);
    ASSERT_EQ(route.RoutePoints()->Count(), 3);
    EXPECT_EQ(route.RoutePoints()->Items(1)->Name(), QStringLiteral("Brug \u00e9\u00e9n"));
    EXPECT_EQ(route.RoutePoints()->Items(1)->Altitude(), 1.5);
    EXPECT_EQ(route.RequestResult(), QStringLiteral("{\"status\":\"ok\"}"));
    EXPECT_EQ(route.RequestDate(), 45001.0);
    EXPECT_TRUE(route.BodyLoaded());
    EXPECT_FALSE(route.IsNew());

    // Written with the modification date as read (as an import does), the file comes out
    // exactly as it went in.
    TTempDir dir;
    // An ordinary save stamps a new modification date, and then the copy could not match the
    // fixture byte for byte.
    route.SetState({TRouteState::rsImporting});
    ASSERT_TRUE(route.SaveToFile(dir.File("copy.rte")));
    EXPECT_TRUE(BytesEqual(ReadFixture("route_v2.rte"), ReadFile(dir.File("copy.rte"))));
    EXPECT_FALSE(route.HasChanged());
}

TEST(Route, ReadsOlderVersionsAndWritesThemAsVersion2) {
    TServicesFixture services;
    // Version 0 supplies no GUID or creation date, so the route keeps the ones it was constructed
    // with. Versions 0 and 1 both come out as not synced; only the version 2 fixture brings a
    // synced record.
    struct TCase {
        const char* File;
        int32_t Version;
        bool KeepsIdentity; // GUID and dates stay those of the route object
        TLocalRouteStatus Status;
    };
    const TCase cases[] = {
        {"route_v0.rte", 0, true, TLocalRouteStatus::lrsNotSynced},
        {"route_v1.rte", 1, false, TLocalRouteStatus::lrsNotSynced},
        {"route_v2.rte", 2, false, TLocalRouteStatus::lrsSynced},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TRoute route;
        // Taken before the load, because reading a version 1 or 2 file replaces both values.
        const QUuid ownGUID = route.GUID();
        const TDateTime ownCreated = route.DateCreated();
        route.SetRouteServices(&services.fServices);
        LoadFile(route, FixturePath(c.File));
        EXPECT_EQ(route.Version(), c.Version);
        EXPECT_EQ(route.GUID(), c.KeepsIdentity ? ownGUID : cRouteGUID);
        EXPECT_EQ(route.DateCreated(), c.KeepsIdentity ? ownCreated : 45000.5);
        EXPECT_EQ(route.SyncData().LocalRouteStatus(), c.Status);
        EXPECT_EQ(route.Title(), QStringLiteral("Vecht"));
        EXPECT_EQ(route.Waypoints()->Count(), 2);
        EXPECT_EQ(route.RoutePoints()->Count(), 3);

        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // Saving upgrades the object as well as the bytes: a route read as version 0 reports
        // version 2 from here on.
        route.SaveToStream(&buffer);
        EXPECT_EQ(route.Version(), 2);
        buffer.seek(0);
        EXPECT_EQ(GetStreamVersion(buffer), 2);
        // Rewound again so that the load starts at the first byte, however far GetStreamVersion
        // has read.
        buffer.seek(0);
        TRoute back;
        back.SetRouteServices(&services.fServices);
        back.LoadFromStream(&buffer, true, 2);
        EXPECT_EQ(back.GUID(), route.GUID());
        EXPECT_EQ(back.Title(), route.Title());
        EXPECT_EQ(back.Description(), route.Description());
        // Comparing the JSON text covers the sync record in one go instead of field by field.
        EXPECT_EQ(back.SyncData().ToJSON(), route.SyncData().ToJSON());
        EXPECT_EQ(back.RouteService(), services.fStored);
        EXPECT_EQ(back.RoutePoints()->Count(), 3);
        EXPECT_EQ(back.RoutePoints()->Items(1)->GUID(), route.RoutePoints()->Items(1)->GUID());
    }
}

TEST(Route, HeaderOnlyLoadLeavesTheBodyOut) {
    TRoute route;
    LoadFile(route, FixturePath("route_v2.rte"), false);
    EXPECT_FALSE(route.BodyLoaded());
    EXPECT_EQ(route.Title(), QStringLiteral("Vecht"));
    // Zero here means not loaded, not that the route has no waypoints: a full load of the same
    // file gives 2. Check BodyLoaded before trusting the counts.
    EXPECT_EQ(route.Waypoints()->Count(), 0);
    EXPECT_FALSE(route.SaveToFile(QString())); // nothing to write without a body
    // Operations that need the body load it for the question and drop it again.
    EXPECT_TRUE(route.HasRoute());
    EXPECT_FALSE(route.BodyLoaded());
}

TEST(Route, ServiceIsResolvedThroughTheRegistry) {
    TServicesFixture services;
    TTempDir dir;
    // Builds a route file that names any given planner, even one that is not registered. It saves
    // a route without a planner and then overwrites the empty GUID in the bytes. Each call writes
    // under a fresh random name, so the cases do not share a file.
    auto fileWithService = [&](const QUuid& aService) {
        TRoute route;
        route.SetRouteService(services.fStored);
        MakeSmallRoute(route);
        route.SetRouteService(nullptr);
        QByteArray bytes;
        {
            // The inner scope destroys the buffer before bytes is searched and changed below.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            route.SaveToStream(&buffer);
        }
        // The service GUID stands right behind the header; patch it in place.
        const QByteArray empty = QByteArray(QUuid().toString(QUuid::WithBraces).toUpper().toUtf8());
        // The file keeps text as UTF-16 with the low byte first. GUID text is plain ASCII, so
        // adding a zero byte after each character is enough: '{' becomes 7B 00.
        QByteArray utf16;
        for (char ch : empty) {
            utf16.append(ch);
            utf16.append('\0');
        }
        QByteArray replacement;
        for (char ch : aService.toString(QUuid::WithBraces).toUpper().toUtf8()) {
            replacement.append(ch);
            replacement.append('\0');
        }
        // The last empty GUID of the file is the service's (the sync record holds one too).
        const qsizetype at = bytes.lastIndexOf(utf16);
        // lastIndexOf gives -1 when nothing matches. An ASSERT macro cannot be used here, as it
        // returns no value and this lambda has to return a file name.
        EXPECT_GT(at, 0);
        // Both texts are 38 characters, so 76 bytes make way for 76 bytes and nothing behind them
        // shifts.
        bytes.replace(at, utf16.size(), replacement);
        return dir.Write(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".rte", bytes);
    };
    struct TCase {
        const char* Name;
        QUuid Stored;
        TRouteService* Expected;
    };
    const TCase cases[] = {
        {"registered", cServiceGUID, services.fStored},
        {"empty means the default", QUuid(), services.fDefault},
        {"unknown falls back to the default", QUuid::createUuid(), services.fDefault},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRoute route;
        route.SetRouteServices(&services.fServices);
        LoadFile(route, fileWithService(c.Stored));
        EXPECT_EQ(route.RouteService(), c.Expected);
    }

    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    // Has no registry. The load still succeeds, leaves the planner null and writes a log line
    // about it.
    TRoute orphan;
    LoadFile(orphan, FixturePath("route_v2.rte"));
    LogStop();
    EXPECT_EQ(orphan.RouteService(), nullptr);
    EXPECT_TRUE(LogText(dir).contains(QStringLiteral("TRoute.LoadFromStream - No routeservices available")));
}

TEST(Route, DamagedFilesRaiseAndAreLogged) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    for (const char* name : {"route_truncated.rte", "route_hugecount.rte"}) {
        SCOPED_TRACE(name);
        TRoute route;
        // The exception has to reach the caller. The three checks after it show the state left
        // behind: the loading state is ended, the route no longer counts as new, and the body
        // counts as not loaded although a fresh route starts with it loaded.
        EXPECT_THROW(LoadFile(route, FixturePath(name)), EQuillError);
        EXPECT_FALSE(route.IsLoading());
        EXPECT_FALSE(route.IsNew());
        EXPECT_FALSE(route.BodyLoaded());
    }
    LogStop();
    const QString log = LogText(dir);
    // The quoted title shows that the header had already been read when the error came. A new
    // route has an empty title.
    EXPECT_TRUE(log.contains(QStringLiteral("TRoute.LoadFromStream: error loading stream for 'Vecht'.")));
    EXPECT_TRUE(log.contains(QStringLiteral("TRoute.LoadFromFile: error loading file '")));

    // A bad sync text inside an otherwise sound file only clears the sync record.
    QByteArray bytes = ReadFixture("route_v2.rte");
    // Adds up to byte 122, where the sync text begins. A change to the fields in front of it in
    // the file format means changing this sum.
    const qsizetype syncAt = 18 + 80 + 8 + 8 + 8;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    in.seek(syncAt);
    // Called only to move the position past the text; the result is dropped. The position
    // afterwards marks where the rest of the file starts.
    ReadString(in);
    const qsizetype syncEnd = in.pos();
    QByteArray patched;
    {
        QBuffer out(&patched);
        out.open(QIODevice::WriteOnly);
        // Joins the first 122 bytes, the bad text and everything from syncEnd on. The new text may
        // differ in length, because WriteString writes it in the form that ReadString expects.
        out.write(bytes.left(syncAt));
        WriteString(out, QStringLiteral("{bad json"));
        out.write(bytes.mid(syncEnd));
    }
    TRoute route;
    LoadFile(route, dir.Write("badsync.rte", patched));
    // The untouched fixture is lrsSynced with the remote name "Vecht", so these values come from
    // the clearing. The 3 route points show that reading went on at the right place after the bad
    // text.
    EXPECT_EQ(route.SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsNotSynced);
    EXPECT_TRUE(route.SyncData().RemoteRoute().Name.isEmpty());
    EXPECT_EQ(route.RoutePoints()->Count(), 3);
}

TEST(Route, SavingRenamesAfterTheTitleWithoutLosingTheOldFileFirst) {
    TTempDir dir;
    TRoute route;
    // SaveToFile without an argument asks these events for the folder and a name, so they have to
    // be connected before the first save.
    ConnectToFolder(route, dir.Path());
    MakeSmallRoute(route);
    ASSERT_TRUE(route.SaveToFile());
    EXPECT_EQ(route.Filename(), QStringLiteral("Vecht.rte"));
    EXPECT_FALSE(route.HasChanged());
    EXPECT_TRUE(QFile::exists(dir.File("Vecht.rte")));

    // Saved in place while the name still fits the title.
    route.SetDescription(QStringLiteral("new"));
    ASSERT_TRUE(route.SaveToFile());
    EXPECT_EQ(route.Filename(), QStringLiteral("Vecht.rte"));

    // A new title moves the route to the matching name; the old file is gone afterwards.
    route.SetTitle(QStringLiteral("Amstel"));
    ASSERT_TRUE(route.SaveToFile());
    EXPECT_EQ(route.Filename(), QStringLiteral("Amstel.rte"));
    EXPECT_FALSE(QFile::exists(dir.File("Vecht.rte")));
    // Reads the renamed file from disk with a second object, so what the first route holds in
    // memory cannot hide a failed write.
    TRoute back;
    LoadFile(back, dir.File("Amstel.rte"));
    EXPECT_EQ(back.Title(), QStringLiteral("Amstel"));
    EXPECT_EQ(back.Description(), QStringLiteral("new"));

    // A name made unique (its title's name is taken) keeps its number on the next save.
    dir.Write("Rhine.rte", "someone else's");
    route.SetTitle(QStringLiteral("Rhine"));
    ASSERT_TRUE(route.SaveToFile());
    EXPECT_EQ(route.Filename(), QStringLiteral("Rhine (1).rte"));
    // Asking for a name again would give "Rhine (2).rte", since both "Rhine.rte" and the route's
    // own "Rhine (1).rte" exist by now. The save has to see that the current name still fits the
    // title and reuse it.
    route.SetDescription(QStringLiteral("again"));
    ASSERT_TRUE(route.SaveToFile());
    EXPECT_EQ(route.Filename(), QStringLiteral("Rhine (1).rte"));
    EXPECT_EQ(ReadFile(dir.File("Rhine.rte")), QByteArray("someone else's"));
    // What remains is "Rhine.rte" and "Rhine (1).rte"; "Amstel.rte" went with the rename. Hidden
    // files are listed too, so a hidden leftover would raise the count.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}

TEST(Route, FailedSavesAreReportedAndKeepTheChangedFlag) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    {
        SCOPED_TRACE("missing folder");
        TRoute route;
        // The folder "gone" is never created, so no file can be made in it.
        ConnectToFolder(route, dir.File("gone"));
        MakeSmallRoute(route);
        EXPECT_FALSE(route.SaveToFile());
        EXPECT_TRUE(route.HasChanged());
    }
    {
        SCOPED_TRACE("target cannot be written");
        // A directory that already has the target's name prevents a file from being written there.
        QDir(dir.Path()).mkdir(QStringLiteral("taken.rte"));
        TRoute route;
        MakeSmallRoute(route);
        EXPECT_FALSE(route.SaveToFile(dir.File("taken.rte")));
        EXPECT_TRUE(route.HasChanged());
    }
    {
        SCOPED_TRACE("an existing file stays whole when the new one cannot be written");
        TRoute route;
        MakeSmallRoute(route);
        ASSERT_TRUE(route.SaveToFile(dir.File("kept.rte")));
        const QByteArray before = ReadFile(dir.File("kept.rte"));
        // The title no longer fits "kept.rte", so the save needs a new name, and the folder for it
        // does not exist. The bytes read above prove that the earlier file was left alone.
        route.SetTitle(QStringLiteral("changed"));
        ConnectToFolder(route, dir.File("gone"));
        route.SetFilename(QStringLiteral("kept.rte"));
        EXPECT_FALSE(route.SaveToFile());
        EXPECT_EQ(ReadFile(dir.File("kept.rte")), before);
    }
    LogStop();
    EXPECT_TRUE(LogText(dir).contains(QStringLiteral("TRoute.SaveToFile: ")));
}

TEST(Route, EveryAddedOrInsertedWaypointMarksTheRouteChangedWhenEdited) {
    struct TCase {
        const char* Name;
        std::function<TWaypoint*(TRoute&)> Add;
    };
    const TCase cases[] = {
        {"AddWaypoint", [](TRoute& r) { return r.AddWaypoint(); }},
        {"AddWaypoint at a position", [](TRoute& r) { return r.AddWaypoint(52, 5); }},
        {"InsertFirst", [](TRoute& r) { return r.InsertFirst(); }},
        {"InsertFirst at a position", [](TRoute& r) { return r.InsertFirst(52, 5); }},
        {"InsertBefore", [](TRoute& r) { return r.InsertBefore(r.Waypoints()->Items(1)); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRoute route;
        // InsertBefore needs an existing waypoint at index 1, so each case starts with two.
        route.AddWaypoint(1, 1);
        route.AddWaypoint(2, 2);
        // Adding the two points has set the flag already. Without clearing it here, and again
        // before each edit below, the checks would pass even if nothing had been reported.
        route.SetHasChanged(false);
        TWaypoint* w = c.Add(route);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(route.HasChanged());
        EXPECT_EQ(w->ParentList(), route.Waypoints());
        route.SetHasChanged(false);
        // Edits the waypoint directly, not through the route. The flag can only come back if the
        // new point was connected to the route when it was added, whichever method added it.
        w->SetName(QStringLiteral("renamed"));
        EXPECT_TRUE(route.HasChanged());
        route.SetHasChanged(false);
        w->SetLatitude(53.5);
        EXPECT_TRUE(route.HasChanged());
    }
    TRoute route;
    EXPECT_EQ(route.InsertBefore(nullptr), nullptr);
    // Belongs to no route. InsertBefore refuses it just as it refuses null, and adds nothing.
    TWaypoint stranger;
    EXPECT_EQ(route.InsertBefore(&stranger), nullptr);
    // Each call puts its point in front, so the last one inserted, at latitude 2, ends up at index
    // 0.
    route.InsertFirst(1, 1);
    route.InsertFirst(2, 2);
    EXPECT_EQ(route.Waypoints()->Items(0)->Latitude(), 2);
}

TEST(Route, ChangedSinceBackupReportsOnlyRealChanges) {
    TRoute route;
    MakeSmallRoute(route);
    EXPECT_TRUE(route.ChangedSinceBackup()); // no backup yet
    route.Backup();
    EXPECT_FALSE(route.ChangedSinceBackup());
    // Saving stamps a new modification date; the content did not change.
    TTempDir dir;
    ASSERT_TRUE(route.SaveToFile(dir.File("r.rte")));
    EXPECT_FALSE(route.ChangedSinceBackup());
    route.RoutePoints()->Items(1)->SetName(QStringLiteral("Sluis"));
    EXPECT_TRUE(route.ChangedSinceBackup());
    route.Restore();
    EXPECT_EQ(route.RoutePoints()->Items(1)->Name(), QStringLiteral("Brug"));
    // Without a backup the answer would be true, so this also shows that Restore keeps the backup
    // for later use.
    EXPECT_FALSE(route.ChangedSinceBackup());
    route.ClearBackup();
    route.Restore(); // nothing to restore from
    EXPECT_EQ(route.RoutePoints()->Count(), 3);
}

TEST(Route, DistanceIsTheRouteLineOnceChanged) {
    TRoute route;
    MakeSmallRoute(route);
    const double expected = route.RoutePoints()->Distance();
    EXPECT_GT(expected, 0);
    // The route counts as changed, so the distance is computed from the points here and also
    // stored. The last check of this test reads that stored value back.
    EXPECT_DOUBLE_EQ(route.GetRouteDistance(), expected);
    EXPECT_DOUBLE_EQ(route.GetWaypointDistance(), route.Waypoints()->Distance());

    // Fewer than 2 route points: 0, and the stored distance keeps its value.
    route.DeleteRoutePoint(2);
    route.DeleteRoutePoint(1);
    EXPECT_EQ(route.GetRouteDistance(), 0);
    // With the flag cleared the stored distance is returned without looking at the points, so one
    // remaining point still gives the full length. Code that clears the flag by hand has to reckon
    // with that.
    route.SetHasChanged(false);
    EXPECT_DOUBLE_EQ(route.GetRouteDistance(), expected);
}

TEST(Route, PointListOperations) {
    TRoute route;
    MakeSmallRoute(route);
    // The moves and reversals below reorder the list but keep the objects, so these pointers stay
    // usable and positions can be checked by identity.
    TWaypoint* first = route.Waypoints()->Items(0);
    TWaypoint* last = route.Waypoints()->Items(1);
    EXPECT_TRUE(route.HasStartAndEnd());
    EXPECT_EQ(route.WptByLatLng(52.3, 5.2), last);
    EXPECT_EQ(route.WptByLatLng(52.3, 5.3), nullptr);
    route.MoveDown(first);
    EXPECT_EQ(route.Waypoints()->Items(1), first);
    route.MoveDown(first); // already last
    EXPECT_EQ(route.Waypoints()->Items(1), first);
    route.MoveUp(first);
    EXPECT_EQ(route.Waypoints()->Items(0), first);
    route.Reverse();
    EXPECT_EQ(route.Waypoints()->Items(0), last);
    EXPECT_EQ(route.RoutePoints()->Items(0)->Latitude(), 52.3);
    // Turns the lists back, so that first is at index 0 again for the checks that follow.
    route.Reverse();

    // The three old route points give way to one per waypoint, with the waypoint's GUID copied
    // along.
    route.UpdateRoutepointsFromWaypoints();
    ASSERT_EQ(route.RoutePoints()->Count(), 2);
    EXPECT_EQ(route.RoutePoints()->Items(0)->GUID(), first->GUID());
    const TGeoPointF a{first->Latitude(), first->Longitude()};
    const TGeoPointF b{last->Latitude(), last->Longitude()};
    EXPECT_TRUE(route.IdenticalLists({a, b}));
    // A difference of 1e-6 degrees, one step in the sixth decimal, already makes the lists differ.
    // A list of another length differs too.
    EXPECT_FALSE(route.IdenticalLists({a, {b.Lat, b.Lng + 1e-6}}));
    EXPECT_FALSE(route.IdenticalLists({a}));
    // The copied route points report their moves like any others.
    route.SetHasChanged(false);
    // With the flag cleared only the stored distance would be returned. Moving the point has to
    // set the flag again for the new line to be measured.
    route.RoutePoints()->Items(1)->SetLongitude(5.3);
    EXPECT_GT(route.GetRouteDistance(), 0);
}

TEST(Route, RepairsADuplicatedEndPointOfAManualRoute) {
    TServicesFixture services;
    struct TCase {
        const char* Name;
        std::vector<TGeoPointF> RoutePoints;
        int Expected;
    };
    // In the first case points 0 and 1 are both (52.1, 5.1) and one is dropped, leaving 2. In the
    // last case points 0 and 1 share longitude 5.1 but not latitude, so they count as different
    // and all 3 stay.
    const TCase cases[] = {
        {"duplicate first point", {{52.1, 5.1}, {52.1, 5.1}, {52.3, 5.2}}, 2},
        {"duplicate last point", {{52.1, 5.1}, {52.3, 5.2}, {52.3, 5.2}}, 2},
        {"no duplicate", {{52.1, 5.1}, {52.2, 5.1}, {52.3, 5.2}}, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRoute route;
        route.SetRouteService(services.fManual);
        route.AddWaypoint(52.1, 5.1);
        route.AddWaypoint(52.3, 5.2);
        for (const TGeoPointF& p : c.RoutePoints)
            route.AddRoutepoint(p.Lat, p.Lng);
        route.RepairDuplicateManualRouteEndpoint();
        EXPECT_EQ(route.RoutePoints()->Count(), c.Expected);
    }
    // The same points as in the first case, but with an online planner: the repair applies to
    // manual routes only and leaves all 3 in place.
    TRoute automatic;
    automatic.SetRouteService(services.fDefault);
    automatic.AddWaypoint(52.1, 5.1);
    automatic.AddWaypoint(52.3, 5.2);
    for (int i = 0; i < 2; ++i)
        automatic.AddRoutepoint(52.1, 5.1);
    automatic.AddRoutepoint(52.3, 5.2);
    automatic.RepairDuplicateManualRouteEndpoint();
    EXPECT_EQ(automatic.RoutePoints()->Count(), 3);
    EXPECT_TRUE(automatic.IsAutomatic());
    EXPECT_FALSE(automatic.IsManual());
}

TEST(Route, TrashAndRestore) {
    TServicesFixture services;
    TTempDir dir;
    // Trashing removes the file from its place, so the test works on a copy of the fixture.
    QFile::copy(FixturePath("route_v2.rte"), dir.File("Vecht.rte"));
    TRoute route;
    route.SetRouteServices(&services.fServices);
    ConnectToFolder(route, dir.Path());
    route.SetFilename(QStringLiteral("Vecht.rte"));
    // Loads the header only. Trashing must still keep the whole route: after the restore below the
    // 3 route points are back.
    route.LoadFromFile(false);
    // Writes the deleted status into the file and leaves it under the same name with "~" behind
    // it. That suffix is how RestoreFromTrash recognises a trashed file; other names give an empty
    // string.
    route.SaveToTrash();
    EXPECT_FALSE(QFile::exists(dir.File("Vecht.rte")));
    ASSERT_TRUE(QFile::exists(dir.File("Vecht.rte~")));
    {
        TRoute trashed;
        LoadFile(trashed, dir.File("Vecht.rte~"), false);
        EXPECT_EQ(trashed.SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsDeleted);
    }

    // Restoring keeps the stored planner as it was, even without a registry to resolve it.
    EXPECT_EQ(TRoute::RestoreFromTrash(dir.File("Vecht.rte")), QString()); // not a trashed name
    const QString restored = TRoute::RestoreFromTrash(dir.File("Vecht.rte~"));
    EXPECT_EQ(restored, dir.File("Vecht.rte"));
    TRoute back;
    back.SetRouteServices(&services.fServices);
    LoadFile(back, restored);
    // The fixture was synced before it was trashed. A restored route starts over as not synced
    // instead of taking up its old status.
    EXPECT_EQ(back.SyncData().LocalRouteStatus(), TLocalRouteStatus::lrsNotSynced);
    EXPECT_EQ(back.RouteService(), services.fStored);
    EXPECT_EQ(back.RoutePoints()->Count(), 3);

    // A taken name gets "_1" before the extension.
    QFile::copy(restored, dir.File("Vecht.rte~"));
    EXPECT_EQ(TRoute::RestoreFromTrash(dir.File("Vecht.rte~")), dir.File("Vecht_1.rte"));
}

TEST(Route, PointTypeTexts) {
    const std::pair<TPointType, const char*> cases[] = {{TPointType::bveNone, "-"},
                                                        {TPointType::bveBegin, "bveBegin"},
                                                        {TPointType::bveVia, "bveVia"},
                                                        {TPointType::bveEnd, "bveEnd"},
                                                        {TPointType::bveRoute, "bveRoute"}};
    // Checks each pair in both directions, so text that was written can be read back. Note that
    // bveNone is written as "-" and not by its own name.
    for (const auto& [type, text] : cases) {
        EXPECT_EQ(ToString(type), QString::fromLatin1(text));
        EXPECT_EQ(TPointTypeFromString(QString::fromLatin1(text)), type);
    }
    // The comparison is case-sensitive, and text that is not recognised gives bveNone instead of
    // an error.
    EXPECT_EQ(TPointTypeFromString(QStringLiteral("BVEBEGIN")), TPointType::bveNone);
    EXPECT_EQ(TPointTypeFromString(QStringLiteral("other")), TPointType::bveNone);
    EXPECT_EQ(ToString(TRouteFormat::rfKMZ), QStringLiteral("KMZ"));
    EXPECT_EQ(ToString(TRouteFormat::rfNone), QStringLiteral("-"));
    EXPECT_EQ(ToString(TRouteConvention::rcNone), QStringLiteral("generic"));
    EXPECT_EQ(ToString(TRouteConvention::rcZevro), QStringLiteral("Zevro"));
}

TEST(Route, ImportsFilesAndReportsThroughItsEvents) {
    using K = TRouteImportErrorKind;
    TTempDir dir;
    const QString kml = QStringLiteral(
        "<kml><Document><Placemark><ExtendedData><orvendqm:name>Vecht</orvendqm:name></ExtendedData>"
        "<LineString><coordinates>5.1,52.3,0 5.15,52.35,0 5.2,52.4,0</coordinates></LineString></Placemark>"
        "</Document></kml>");
    const QString gpx =
        QStringLiteral("<gpx><rte><name>Amstel</name><rtept lat=\"52.3\" lon=\"5.1\"><name>A</name></rtept>"
                       "<rtept lat=\"52.4\" lon=\"5.2\"/></rte></gpx>");
    dir.Write("good.kml", kml.toUtf8());
    // Combines two things a reader may trip over: an upper-case extension and a UTF-8 byte order
    // mark in front of the XML.
    dir.Write("good.GPX", "\xEF\xBB\xBF" + gpx.toUtf8());
    // The first point is valid and the second has latitude 95, beyond the pole. The expected error
    // therefore carries the number 2, counted from 1, and the valid first point must not be kept
    // either.
    dir.Write("bad.gpx",
              "<gpx><rte><rtept lat=\"52.3\" lon=\"5.1\"/><rtept lat=\"95\" lon=\"5.2\"/></rte></gpx>");
    dir.Write("broken.kml", "<kml><Placemark>");
    dir.Write("notes.txt", "x");
    WriteKMZArchive(dir.File("good.kmz"), QStringLiteral("doc.kml"), kml);
    dir.Write("bad.kmz", "no zip");

    struct TCase {
        const char* File;
        TRouteImportError Error;
        int RoutePoints;
        QString Title;
        // The begin and end events come once each as soon as the KML or GPX text is being
        // processed, even if that fails. A missing file, an unsupported format or a KMZ that
        // cannot be opened fails before that point.
        bool BeginEnd; // both events raised
        // Set for KML and GPX files, also when their import fails, but not for KMZ files.
        bool ManualCorrections;
    };
    const TCase cases[] = {
        {"good.kml", {}, 3, "Vecht", true, true},
        {"good.GPX", {}, 2, "Amstel", true, true},
        {"good.kmz", {}, 3, "Vecht", true, false},
        {"bad.gpx", {K::rieInvalidPoint, 2}, 0, "", true, true},
        {"broken.kml", {K::rieInvalidXML, 0}, 0, "", true, true},
        {"bad.kmz", {K::rieInvalidKMZ, 0}, 0, "", false, false},
        {"missing.gpx", {K::rieFileNotFound, 0}, 0, "", false, false},
        {"notes.txt", {K::rieUnsupportedFormat, 0}, 0, "", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.File);
        TRoute route;
        route.SetHasChanged(false);
        // Declared inside the loop, so each file starts counting from zero. The lambdas below hold
        // references to these variables.
        int begins = 0, ends = 0, errors = 0, lastPosition = 0, lastCount = 0;
        QString errorFormat;
        route.OnImportRoute_Begin = [&](TObject*, TRoute*) { ++begins; };
        route.OnImportRoute_End = [&](TObject*, TRoute*) { ++ends; };
        route.OnImportRoute_Progress = [&](TObject*, TRoute*, int32_t aCount, int32_t aPos) {
            lastCount = aCount;
            lastPosition = aPos;
        };
        route.OnImportRoute_Error = [&](TObject*, TRoute*, int32_t aCode, const QString& aFormat) {
            ++errors;
            EXPECT_EQ(aCode, 104);
            errorFormat = aFormat;
        };
        const bool ok = route.Import(dir.File(c.File));
        EXPECT_EQ(ok, c.Error.Kind == K::rieNone);
        EXPECT_EQ(route.ImportError(), c.Error);
        EXPECT_EQ(route.RoutePoints()->Count(), c.RoutePoints);
        EXPECT_EQ(begins == 1 && ends == 1, c.BeginEnd);
        EXPECT_EQ(route.HasManualCorrections(), c.ManualCorrections);
        if (ok) {
            EXPECT_EQ(route.Title(), c.Title);
            EXPECT_EQ(errors, 0);
            // The last progress call reports the position equal to the count: 3 of 3 for
            // "good.kml".
            EXPECT_EQ(lastCount, c.RoutePoints);
            EXPECT_EQ(lastPosition, c.RoutePoints);
            // The files hold only a line or route points. The import makes the two waypoints
            // itself, from the first and the last route point.
            ASSERT_EQ(route.Waypoints()->Count(), 2);
            EXPECT_EQ(route.Waypoints()->Items(0)->Source(), TWaypointSource::wsMap);
            EXPECT_EQ(route.Waypoints()->Items(0)->Latitude(), route.RoutePoints()->Items(0)->Latitude());
            EXPECT_EQ(route.Waypoints()->Items(1)->Longitude(), route.RoutePoints()->Last()->Longitude());
            EXPECT_GT(route.GetRouteDistance(), 0);
        } else {
            // Nothing of a failed file reaches the route.
            EXPECT_EQ(route.Waypoints()->Count(), 0);
            EXPECT_TRUE(route.Title().isEmpty());
            if (c.Error.Kind != K::rieUnsupportedFormat) {
                EXPECT_EQ(errors, 1);
                // The event names the format by the upper-cased extension, so "bad.gpx" gives
                // "GPX".
                EXPECT_EQ(errorFormat, QFileInfo(c.File).suffix().toUpper());
            }
        }
    }
    TRoute route;
    // A format passed in goes before the file's extension: the same file that imported well above
    // is refused with rfNone.
    EXPECT_FALSE(route.Import(dir.File("good.kml"), TRouteFormat::rfNone));
    EXPECT_EQ(route.ImportError().Kind, K::rieUnsupportedFormat);
}

TEST(Route, ExportsUnderBothConventionsAndReimports) {
    TTempDir dir;
    TRoute route;
    MakeSmallRoute(route);
    route.SetTitle(QStringLiteral("Vecht langs Maarssen en Breukelen")); // 33 characters
    ASSERT_TRUE(route.SaveToFile(dir.File("Vecht.rte")));
    // Exports without a folder land next to this file and take its base name, with the format as
    // an upper-case extension: "Vecht.rte" gives "Vecht.GPX".
    route.SetFilename(dir.File("Vecht.rte"));

    EXPECT_EQ(route.Export(TRouteFormat::rfNone, TRouteConvention::rcNone), QString());
    const QString gpx = route.Export(TRouteFormat::rfGPX, TRouteConvention::rcNone);
    EXPECT_EQ(gpx, dir.File("Vecht.GPX"));
    EXPECT_EQ(route.Export(TRouteFormat::rfKML, TRouteConvention::rcNone), dir.File("Vecht.KML"));
    const QString kmz = route.Export(TRouteFormat::rfKMZ, TRouteConvention::rcNone);
    EXPECT_EQ(kmz, dir.File("Vecht.KMZ"));
    TTempDir other;
    // Under rcZevro the file names do not come from the route: GPX and KML have fixed ones, and a
    // KMZ gets a number and three more digits, as in "route_1714564830_042.kmz". A second GPX or
    // KML export to the same folder thus asks for the same name.
    EXPECT_EQ(route.Export(TRouteFormat::rfGPX, TRouteConvention::rcZevro, other.Path()),
              other.File("route.gpx"));
    EXPECT_EQ(route.Export(TRouteFormat::rfKML, TRouteConvention::rcZevro, other.Path()),
              other.File("routes.kml"));
    const QString zevroKmz = route.Export(TRouteFormat::rfKMZ, TRouteConvention::rcZevro, other.Path());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/route_\\d+_\\d{3}\\.kmz$")).match(zevroKmz).hasMatch())
        << zevroKmz.toStdString();
    for (const QString& f : {gpx, kmz, zevroKmz})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // No loose KML next to the archives.
    EXPECT_EQ(QDir(other.Path()).entryList(QDir::Files).size(), 3);

    for (const QString& f : {gpx, kmz}) {
        SCOPED_TRACE(f.toStdString());
        TRoute back;
        ASSERT_TRUE(back.Import(f));
        ASSERT_EQ(back.RoutePoints()->Count(), 3);
        for (int i = 0; i < 3; ++i) {
            // Compared exactly, without a tolerance: coordinates have to survive the trip through
            // text in both formats.
            EXPECT_EQ(back.RoutePoints()->Items(i)->Latitude(), route.RoutePoints()->Items(i)->Latitude());
            EXPECT_EQ(back.RoutePoints()->Items(i)->Longitude(), route.RoutePoints()->Items(i)->Longitude());
        }
        EXPECT_EQ(back.Waypoints()->Count(), 2);
    }
    TRoute back;
    ASSERT_TRUE(back.Import(gpx));
    // The first 12 characters, "Vecht langs " with its space, are kept and three dots added, 15 in
    // all. The full title does not survive an export and import.
    EXPECT_EQ(back.Title(), QStringLiteral("Vecht langs ..."));
    EXPECT_EQ(back.RoutePoints()->Items(1)->Name(), QStringLiteral("Brug"));
}

TEST(Route, ExportOfAStandAloneFile) {
    TTempDir dir;
    TTempDir out;
    QFile::copy(FixturePath("route_v2.rte"), dir.File("Vecht.rte"));
    // The static calls work from a file name alone. ExportX is given a target folder here, while
    // ConvertTo writes beside the source file.
    const QString gpx =
        TRoute::ExportX(dir.File("Vecht.rte"), TRouteFormat::rfGPX, TRouteConvention::rcNone, out.Path());
    EXPECT_EQ(gpx, out.File("Vecht.GPX"));
    EXPECT_EQ(TRoute::ConvertTo(dir.File("Vecht.rte"), TRouteFormat::rfKML, TRouteConvention::rcNone),
              dir.File("Vecht.KML"));
    EXPECT_EQ(TRoute::ConvertTo(dir.File("none.rte"), TRouteFormat::rfKML, TRouteConvention::rcNone),
              QString());

    QFile::copy(FixturePath("route_truncated.rte"), dir.File("Broken.rte"));
    // A route file that cannot be read is renamed with "-error" behind its extension, besides
    // returning an empty string. Because the source file itself is touched, the fixture is copied
    // first.
    EXPECT_EQ(TRoute::ExportX(dir.File("Broken.rte"), TRouteFormat::rfGPX, TRouteConvention::rcNone),
              QString());
    EXPECT_FALSE(QFile::exists(dir.File("Broken.rte")));
    EXPECT_TRUE(QFile::exists(dir.File("Broken.rte-error")));
}

TEST(Route, DetailTextGivesTheTotalDistance) {
    EXPECT_EQ(TRouteHelper::DetailText(nullptr), QString());
    TRoute route;
    MakeSmallRoute(route);
    const QString text = TRouteHelper::DetailText(&route);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Totale afstand: "))) << text.toStdString();
    // The expected text is built with the same DistanceToString, so this pins the unit, miles, and
    // the language, Dutch, but not how the number itself is formatted.
    EXPECT_EQ(text,
              QStringLiteral("Totale afstand: ") +
                  DistanceToString(route.GetRouteDistance(), TUnitDistance::duMile, TLanguage::lngDutch));
}
