/*
 * Checks how a TRouteSyncData record starts out, how it is written to JSON and how it is read
 * back. The tests share no state: each builds its own records, and the parsing cases use a fresh
 * one per case. Input that parses but is no usable sync record must leave the record as it was,
 * while text that does not parse must raise EQuillError.
 */
#include "uZevroAPI_LocalRoutesTypes.h"

#include "TestSupport.h"
#include "uLogging.h"
#include "uObject.h"

#include <gtest/gtest.h>

TEST(RouteSyncData, NewRecordIsEmptyAndNotSynced) {
    // The two clock readings bracket the construction, so Modified can be checked without knowing
    // the exact time. The bounds are inclusive because the clock may not advance between the
    // calls.
    const TDateTime before = NowUTC();
    TRouteSyncData sync;
    const TDateTime after = NowUTC();
    EXPECT_EQ(sync.LocalRouteStatus(), TLocalRouteStatus::lrsNotSynced);
    EXPECT_TRUE(sync.RemoteRoute().ID.isNull());
    EXPECT_TRUE(sync.RemoteRoute().Name.isEmpty());
    EXPECT_EQ(sync.RemoteRoute().Distance, 0);
    EXPECT_GE(sync.RemoteRoute().Modified, before);
    EXPECT_LE(sync.RemoteRoute().Modified, after);
    EXPECT_TRUE(sync.LocalFilename().isEmpty());
}

TEST(RouteSyncData, ToJSONKeepsKeyOrderAndEscapesNonASCII) {
    TRouteSyncData sync;
    sync.SetLocalRouteStatus(TLocalRouteStatus::lrsDeleted);
    // This is a reference into sync, so the assignments below change the record that ToJSON
    // writes.
    auto& remote = sync.RemoteRoute();
    remote.ID = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
    remote.Name = QStringLiteral("Vecht \u00e9\"x\\");
    remote.Description = QStringLiteral("a\nb");
    remote.Filename = QStringLiteral("route.kmz");
    remote.Modified = DateTimeFromQt(QDateTime(QDate(2024, 5, 1), QTime(12, 0, 30), Qt::UTC));
    remote.Distance = 12.5;
    EXPECT_EQ(sync.ToJSON(),
              QStringLiteral(
                  "{\"type\":\"zevrosync\",\"localroutestatus\":\"deleted\",\"remoteroute\":{"
                  "\"id\":\"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}\",\"name\":\"Vecht \\u00e9\\\"x\\\\\","
                  "\"description\":\"a\\u000ab\",\"filename\":\"route.kmz\",\"modified\":1714564830,"
                  "\"distance\":12.5}}"));

    TRouteSyncData back;
    back.FromJSON(sync.ToJSON());
    EXPECT_EQ(back.LocalRouteStatus(), TLocalRouteStatus::lrsDeleted);
    EXPECT_EQ(back.RemoteRoute().ID, remote.ID);
    EXPECT_EQ(back.RemoteRoute().Name, remote.Name);
    EXPECT_EQ(back.RemoteRoute().Description, remote.Description);
    EXPECT_EQ(back.RemoteRoute().Filename, remote.Filename);
    // The time goes through whole seconds and back to floating point, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(back.RemoteRoute().Modified, remote.Modified, 1e-9);
    EXPECT_EQ(back.RemoteRoute().Distance, 12.5);
}

TEST(RouteSyncData, FromJSONReadsOnlySyncRecords) {
    const QString id = QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    struct TCase {
        const char* Name;
        QString Text;
        bool Changed; // the record takes the name "R"
        TLocalRouteStatus Status;
        bool NullID;
    };
    // A status is taken over only together with a remote route: "synced" without one leaves
    // lrsNotSynced. An unreadable id such as "nonsense" gives a null ID, yet the name is still
    // read.
    const TCase cases[] = {
        {"type in other case, id without braces",
         "{\"type\":\"ZevroSync\",\"localroutestatus\":\"notsynced\",\"remoteroute\":{\"id\":\"" + id +
             "\",\"name\":\"R\",\"modified\":0,\"distance\":1}}",
         true, TLocalRouteStatus::lrsNotSynced, false},
        {"unknown status text counts as synced",
         "{\"type\":\"zevrosync\",\"localroutestatus\":\"weird\",\"remoteroute\":{\"id\":\"{" + id +
             "}\",\"name\":\"R\"}}",
         true, TLocalRouteStatus::lrsSynced, false},
        {"status absent keeps it",
         "{\"type\":\"zevrosync\",\"remoteroute\":{\"id\":\"nonsense\",\"name\":\"R\"}}", true,
         TLocalRouteStatus::lrsNotSynced, true},
        {"other type", "{\"type\":\"other\",\"remoteroute\":{\"name\":\"R\"}}", false,
         TLocalRouteStatus::lrsNotSynced, true},
        {"no remote route", "{\"type\":\"zevrosync\",\"localroutestatus\":\"synced\"}", false,
         TLocalRouteStatus::lrsNotSynced, true},
        {"not an object", "[1,2]", false, TLocalRouteStatus::lrsNotSynced, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TRouteSyncData sync;
        sync.FromJSON(c.Text);
        EXPECT_EQ(sync.RemoteRoute().Name, c.Changed ? QStringLiteral("R") : QString());
        EXPECT_EQ(sync.LocalRouteStatus(), c.Status);
        EXPECT_EQ(sync.RemoteRoute().ID.isNull(), c.NullID);
    }
}

TEST(RouteSyncData, TextThatIsNoJSONIsLoggedAndRaises) {
    TTempDir dir;
    ASSERT_TRUE(TryLogStart(dir.File("Log.txt")));
    TRouteSyncData sync;
    // A value set beforehand shows that the failed parse does not clear the record.
    sync.RemoteRoute().Name = QStringLiteral("kept");
    EXPECT_THROW(sync.FromJSON(QStringLiteral("{not json")), EQuillError);
    EXPECT_EQ(sync.RemoteRoute().Name, QStringLiteral("kept"));
    // Logging ends before the file is read. The entry must hold both the method's name and the
    // rejected text.
    LogStop();
    const QString log = QString::fromUtf8(ReadFile(dir.File("Log.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("TRouteSyncData.FromJSON - "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("{not json")));
}
