/*
 * Checks the parts that a route sync builds on: the text helpers for identifiers and JSON, the
 * stored route record and its list, and the list of local routes read from a folder. The folder
 * tests save real route files through WriteRoute in a temporary directory and rename some of them,
 * so that status and name come from what the scan finds on disk. One of them goes on to
 * PlanSyncActions, to show that the status the scan gives a file decides whether its stored route
 * is deleted.
 */
#include "TestSupport.h"
#include "uLocalRoutes.h"
#include "uRoute.h"
#include "uRouteExchange.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroAPI_SyncTypes.h"
#include "uZevroAPI_Utils.h"

#include <QFile>
#include <QMap>

namespace {

const QUuid cGuid = QUuid::fromString(QStringLiteral("{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}"));

TEST(ZevroUtils, GUIDBracesAndTagValues) {
    // Only the braces are added; the case of the letters stays. Text that is not a GUID, such as
    // "abc", comes back unchanged.
    EXPECT_EQ(EnsureBracesForGUID("943bf3ea-26a4-4c7b-a9bf-6c18545564d6"),
              QStringLiteral("{943bf3ea-26a4-4c7b-a9bf-6c18545564d6}"));
    EXPECT_EQ(EnsureBracesForGUID("{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}"),
              QStringLiteral("{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}"));
    EXPECT_EQ(EnsureBracesForGUID("abc"), QStringLiteral("abc"));

    // The two tags fail differently. A start tag that is not found gives an empty result, while an
    // end tag that is empty or not found takes everything up to the end of the text: "x<a>value"
    // gives "value". An empty start tag reads from the first character.
    struct {
        const char *Text, *Start, *End, *Expected;
    } const cases[] = {
        {"x<a>value</a>y", "<a>", "</a>", "value"},
        {"x<a>value", "<a>", "</a>", "value"},
        {"x<a>value</a>", "<b>", "</a>", ""},
        {"value</a>", "", "</a>", "value"},
        {"<a></a>", "<a>", "</a>", ""},
        {"<a>v</a>", "<a>", "", "v</a>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTagValue(c.Text, c.Start, c.End), QString::fromUtf8(c.Expected)) << c.Text;
}

TEST(ZevroUtils, JSONEscapingKeepsEveryTextValid) {
    EXPECT_EQ(EscapeJSONString("pa\"ss\\word"), QStringLiteral("pa\\\"ss\\\\word"));
    EXPECT_EQ(EscapeJSONString(QStringLiteral("a\tb\nc")), QStringLiteral("a\\u0009b\\u000ac"));
    EXPECT_EQ(EscapeJSONString(QStringLiteral("Vecht \u0132")), QStringLiteral("Vecht \u0132"));
    // The ASCII form also escapes letters outside ASCII, which the plain form leaves alone. The
    // route JSON in the next test has its name in this form.
    EXPECT_EQ(EscapeJSONStringASCII(QStringLiteral("\u0132")), QStringLiteral("\\u0132"));
}

TEST(RemoteRoute, JSONRoundTripAndReading) {
    TRemoteRoute route;
    route.Clear();
    route.ID = cGuid;
    route.Name = QStringLiteral("\u0132ssel");
    route.Filename = QStringLiteral("IJssel.kmz");
    route.Modified = UnixSecondsToDateTime(1700000000);
    route.Distance = 1852;
    // The whole text is compared, so the order of the fields, the braces and capitals of the id
    // and the bare number for modified are all fixed here. An empty description is still written.
    EXPECT_EQ(RemoteRouteToJSON(route),
              QStringLiteral("{\"id\":\"{943BF3EA-26A4-4C7B-A9BF-6C18545564D6}\",\"name\":\"\\u0132ssel\","
                             "\"description\":\"\",\"filename\":\"IJssel.kmz\",\"modified\":1700000000,"
                             "\"distance\":1852}"));

    TRemoteRoute read;
    read.Clear();
    RemoteRouteFromJSON(read, RemoteRouteToJSON(route));
    EXPECT_EQ(read.ID, cGuid);
    EXPECT_EQ(read.Name, route.Name);
    EXPECT_EQ(DateTimeToUnixSeconds(read.Modified), 1700000000);

    // The service may send modified as a number or as a string, and fractions are rounded: "100.6"
    // gives 101 and 100.4 gives 100. Text that is no number leaves the old time in place, but an
    // id that is no GUID clears the old identifier.
    struct {
        const char* JSON;
        QUuid ID;
        qint64 Modified;
    } const cases[] = {
        {R"({"id":"943bf3ea-26a4-4c7b-a9bf-6c18545564d6","modified":"100.6"})", cGuid, 101},
        {R"({"id":"abc","modified":100.4})", QUuid(), 100},
        {R"({"id":"abc","modified":"soon"})", QUuid(), 5},
    };
    for (const auto& c : cases) {
        TRemoteRoute r;
        r.Clear();
        // Values from before the read, to tell a field that was overwritten from one that was left
        // alone: the null ID must come from the read, the 5 seconds must have survived it.
        r.ID = cGuid;
        r.Modified = UnixSecondsToDateTime(5);
        RemoteRouteFromJSON(r, QString::fromUtf8(c.JSON));
        EXPECT_EQ(r.ID, c.ID) << c.JSON;
        EXPECT_EQ(DateTimeToUnixSeconds(r.Modified), c.Modified) << c.JSON;
    }

    // Broken JSON does not throw. It logs two lines, the error and then the text itself, and the
    // record keeps what it held.
    QStringList lines;
    RemoteRouteFromJSON(read, QStringLiteral("{broken"),
                        [&lines](const QString& aMessage, TLogLevel) { lines << aMessage; });
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("TRemoteRoute.FromJSON - ")));
    EXPECT_EQ(lines[1], QStringLiteral("{broken"));
    EXPECT_EQ(read.ID, cGuid);
}

TEST(RemoteRoutes, NamesAndFilesAreMadeUnique) {
    // One entry holds the plain name and the other the name numbered (1). The second has no file
    // name, so names and file names run out at different numbers below.
    TRemoteRoutes routes;
    TRemoteRoute* other = routes.Add();
    other->ID = QUuid::createUuid();
    other->Name = QStringLiteral("Vecht - NAVPC");
    other->Filename = QStringLiteral("Vecht - NAVPC.kmz");
    TRemoteRoute* self = routes.Add();
    self->ID = cGuid;
    self->Name = QStringLiteral("Vecht - NAVPC (1)");

    EXPECT_EQ(routes.AdjustName(QUuid(), "Amstel", "NAVPC"), QStringLiteral("Amstel - NAVPC"));
    // The route's own entry never counts as taken.
    EXPECT_EQ(routes.AdjustName(cGuid, "Vecht", "NAVPC"), QStringLiteral("Vecht - NAVPC (1)"));
    // A null identifier stands for a route that is not in the list, so both entries count: the
    // plain name and (1) are taken, and (2) is the first one free.
    EXPECT_EQ(routes.AdjustName(QUuid(), "Vecht", "NAVPC"), QStringLiteral("Vecht - NAVPC (2)"));

    EXPECT_EQ(routes.AdjustKMZFilename(QUuid(), "/tmp/Amstel.kmz", "NAVPC"),
              QStringLiteral("/tmp/Amstel - NAVPC.kmz"));
    // The device name and number go before the extension and the folder stays. Only the bare file
    // name is compared with the entries, which hold no folder. Here (1) is free, as the second
    // entry has no file name.
    EXPECT_EQ(routes.AdjustKMZFilename(QUuid(), "/tmp/Vecht.kmz", "NAVPC"),
              QStringLiteral("/tmp/Vecht - NAVPC (1).kmz"));
    EXPECT_TRUE(routes.FileExists(QUuid(), "Vecht - NAVPC.kmz"));
    // The entry with the given identifier is left out of the search, so a route does not clash
    // with its own file.
    EXPECT_FALSE(routes.FileExists(other->ID, "Vecht - NAVPC.kmz"));
    // An entry without a file name still takes its place in the list, as an empty string.
    EXPECT_EQ(routes.FilesList(), QStringList({"Vecht - NAVPC.kmz", ""}));
    EXPECT_EQ(routes.ByID(cGuid), self);

    routes.RemoveExcept(cGuid);
    ASSERT_EQ(routes.Count(), 1);
    // Compares pointers: the entry that stays is the same object, not a copy.
    EXPECT_EQ(routes.Items(0), self);
}

TEST(RemoteRoute, NameFromKMZ) {
    TTempDir dir;
    // The name in the extended data wins over the placemark's own, which is used when the first is
    // absent. Blanks around either are trimmed.
    struct {
        const char* KML;
        const char* Name;
    } const cases[] = {
        {"<kml><Placemark><ExtendedData><orvendqm:name> Vecht </orvendqm:name></ExtendedData>"
         "<name>Other</name></Placemark></kml>",
         "Vecht"},
        {"<kml><Placemark><name> Amstel </name></Placemark></kml>", "Amstel"},
    };
    for (const auto& c : cases) {
        const QString file = dir.File("route.kmz");
        // Both rows use one path; removing the file keeps the second from reading the archive of
        // the first.
        QFile::remove(file);
        WriteKMZArchive(file, "doc.kml", QString::fromUtf8(c.KML));
        EXPECT_EQ(RemoteRouteNameFromKMZ(file), QString::fromUtf8(c.Name));
    }
    // A missing file gives an empty name, while a file that is there but cannot be read throws.
    // Callers have to handle both.
    EXPECT_EQ(RemoteRouteNameFromKMZ(dir.File("missing.kmz")), QString());
    dir.Write("damaged.kmz", "PK\x03\x04 not really");
    EXPECT_THROW(RemoteRouteNameFromKMZ(dir.File("damaged.kmz")), EQuillError);
}

// Saves a route file with its sync data inside. The default identifier makes it a route that the
// account has stored; a null one makes it a route that was never uploaded. ASSERT_TRUE needs a
// void function and leaves only this one, so a test carries on after a failed save.
void WriteRoute(const QString& aPath, const QString& aTitle, TLocalRouteStatus aStatus,
                const QUuid& aStoredID = cGuid) {
    TRoute route;
    route.SetTitle(aTitle);
    route.SetDescription(aTitle + QStringLiteral(" description"));
    route.SyncData().SetLocalRouteStatus(aStatus);
    route.SyncData().RemoteRoute().ID = aStoredID;
    ASSERT_TRUE(route.SaveToFile(aPath));
}

// A listed route file marked deleted is a move to the trash that was cut off (older versions
// marked the file before they moved it): the route is the user's still, and the account is
// never told to delete it. Only trashed files count as deleted.
TEST(LocalRoutes, AListedRouteMarkedDeletedIsKeptAndNeverPlannedAsADeletion) {
    TTempDir dir;
    const QUuid other = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"));
    WriteRoute(dir.File("Stored.rte"), "Stored", TLocalRouteStatus::lrsDeleted);
    WriteRoute(dir.File("Never.rte"), "Never", TLocalRouteStatus::lrsDeleted, QUuid());
    WriteRoute(dir.File("Trashed.rte"), "Trashed", TLocalRouteStatus::lrsSynced, other);
    // The file itself still says lrsSynced, so the deleted status expected below can only come
    // from the ~ in its name.
    ASSERT_TRUE(QFile::rename(dir.File("Trashed.rte"), dir.File("Trashed.rte~")));

    TLocalRoutes local;
    local.SetRootDir(dir.Path());
    local.Update();
    ASSERT_EQ(local.Count(), 3);
    // Looked up by file name, so the checks do not depend on the order of the scan.
    QMap<QString, TLocalRouteStatus> status;
    for (int i = 0; i < local.Count(); ++i)
        status[local.Items(i)->LocalRouteFilename()] = local.Items(i)->LocalRouteStatus();
    // What a wrong deleted mark turns into depends on the stored identifier: with one the route
    // counts as synced, without one as not synced.
    EXPECT_EQ(status.value("Stored.rte"), TLocalRouteStatus::lrsSynced);
    EXPECT_EQ(status.value("Never.rte"), TLocalRouteStatus::lrsNotSynced);
    EXPECT_EQ(status.value("Trashed.rte~"), TLocalRouteStatus::lrsDeleted);

    TRemoteRoutes remote;
    // The account holds both routes, so if the mark in Stored.rte were believed, a second remote
    // delete would turn up in the count.
    for (const QUuid& id : {cGuid, other}) {
        TRemoteRoute* stored = remote.Add();
        stored->ID = id;
        stored->Name = QStringLiteral("stored");
    }
    const auto actions = PlanSyncActions(local, remote, false);
    int remoteDeletes = 0;
    for (int i = 0; i < actions->Count(); ++i)
        if (actions->Items(i)->Action() == TSynchronizationAction::saRemoteDelete) {
            ++remoteDeletes;
            EXPECT_EQ(actions->Items(i)->SyncData()->LocalRouteFilename(), QStringLiteral("Trashed.rte~"));
        }
    EXPECT_EQ(remoteDeletes, 1);
}

TEST(LocalRoutes, FolderScanTakesRouteFilesOnly) {
    TTempDir dir;
    WriteRoute(dir.File("A.rte"), "Route A", TLocalRouteStatus::lrsSynced);
    WriteRoute(dir.File("B.rte"), "Route B", TLocalRouteStatus::lrsSynced);
    ASSERT_TRUE(QFile::rename(dir.File("B.rte"), dir.File("B.rte~")));
    WriteRoute(dir.File("C.rte"), "Route C", TLocalRouteStatus::lrsSynced);
    // The extension has to match in case as well: C.RTE is a good route file and is still passed
    // over.
    ASSERT_TRUE(QFile::rename(dir.File("C.rte"), dir.File("C.RTE")));
    dir.Write("D.txt", "text");
    // The right extension is not enough; a file that does not load as a route stays out of the
    // list.
    dir.Write("E.rte", "not a route file");

    TLocalRoutes routes;
    routes.SetRootDir(dir.Path());
    routes.Update();
    ASSERT_EQ(routes.Count(), 2);
    const TLocalRoute* a = routes.Items(0);
    EXPECT_EQ(a->LocalRouteFilename(), QStringLiteral("A.rte"));
    EXPECT_EQ(a->LocalRouteName, QStringLiteral("Route A"));
    EXPECT_EQ(a->LocalRouteDescription, QStringLiteral("Route A description"));
    EXPECT_EQ(a->LocalRouteStatus(), TLocalRouteStatus::lrsSynced);
    EXPECT_EQ(a->RemoteRoute().ID, cGuid);
    EXPECT_EQ(a->FullQualifiedFilename(), dir.File("A.rte"));
    // This ByID looks for the local identifier. The stored one would not do, as both files here
    // carry cGuid.
    EXPECT_EQ(routes.ByID(a->LocalRouteID), a);
    EXPECT_EQ(routes.Items(1)->LocalRouteFilename(), QStringLiteral("B.rte~"));
    EXPECT_EQ(routes.Items(1)->LocalRouteStatus(), TLocalRouteStatus::lrsDeleted);

    // A trashed route's name is taken; the suffix has no blank.
    EXPECT_TRUE(routes.RTEFileExists(QUuid(), "/x/B.kmz"));
    // B.rte~ carries cGuid itself, so for that route the name is its own. Folder and extension
    // play no part: "/x/B.kmz" is matched by its base name, B.
    EXPECT_FALSE(routes.RTEFileExists(cGuid, "/x/B.kmz"));
    QString suffix;
    // The list holds no Vecht, and the name is numbered all the same. RTEFileExists is what tells
    // whether the plain name is free.
    EXPECT_EQ(routes.AdjustRTEFilename(QUuid(), "/x/Vecht.kmz", suffix), QStringLiteral("/x/Vecht(1).kmz"));
    EXPECT_EQ(suffix, QStringLiteral("(1)"));

    routes.RemoveRoute(dir.File("A.rte"));
    EXPECT_EQ(routes.Count(), 1);

    // A folder that went away keeps the list.
    routes.SetRootDir(dir.File("gone"));
    routes.Update();
    EXPECT_EQ(routes.Count(), 1);
}

} // namespace
