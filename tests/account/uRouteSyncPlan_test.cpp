/*
 * Checks which actions PlanSyncActions makes from a list of local routes and a list of stored
 * ones, with no files or service involved. Local edits are kept in wall-clock time and stored
 * routes in UTC, so the decision table runs in two time zones, and each case builds its times
 * after the zone is set. Planning writes to its input: it links records to their actions through
 * TagObject, copies stored data into local records and adds local records for actions that have
 * none. Both lists must therefore be fresh for each plan.
 */
#include "TestSupport.h"
#include "uLocalRoutes.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroAPI_SyncTypes.h"

#include <QTimeZone>

#include <cstdlib>
#include <ctime>

namespace {

using SA = TSynchronizationAction;

// The process's time zone for one block of cases.
class TScopedTZ {
public:
    // The zone belongs to the whole process, so two of these may be nested but must not overlap in
    // any other way. tzset makes the C library read the changed variable.
    explicit TScopedTZ(const char* aZone) {
        // Copied into a string at once, because the setenv below may make the pointer from getenv
        // invalid.
        if (const char* old = std::getenv("TZ"))
            fOld = old;
        setenv("TZ", aZone, 1);
        tzset();
    }
    ~TScopedTZ() {
        // With no earlier value the variable is removed, which brings back the system's own zone.
        // Setting it to an empty string would not do the same.
        if (fOld.empty())
            unsetenv("TZ");
        else
            setenv("TZ", fOld.c_str(), 1);
        tzset();
    }

private:
    std::string fOld;
};

// A UTC instant as TDateTime, with milliseconds.
TDateTime UTC(const char* aIso, int aMs = 0) {
    // The text has no offset, so it is first read as local time. setTimeZone then keeps the digits
    // and changes only the zone: 10:00 stays 10:00, now in UTC. A conversion would shift it.
    QDateTime value = QDateTime::fromString(QString::fromLatin1(aIso), Qt::ISODate);
    value.setTimeZone(QTimeZone::utc());
    return DateTimeFromQt(value.addMSecs(aMs));
}

// The local wall-clock time the route document shows for a UTC instant.
TDateTime LocalAt(const char* aIso, int aMs = 0) {
    // Depends on the zone at the time of the call, so call it only inside a TScopedTZ.
    // "2026-07-01T12:00:00" gives 14:00 for Amsterdam and 08:00 for New York.
    QDateTime value = QDateTime::fromString(QString::fromLatin1(aIso), Qt::ISODate);
    value.setTimeZone(QTimeZone::utc());
    return DateTimeFromQt(value.addMSecs(aMs).toLocalTime());
}

const QUuid cStoredID = QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}"));

// Both times are written as UTC so that a row reads the same in each zone; the test turns the
// local one into wall-clock time.
struct TPlanCase {
    const char* Name;
    TLocalRouteStatus Status;
    bool Stored;       // the service still has the record's stored route
    const char* Local; // UTC instant of the local edit
    int LocalMs;
    const char* Remote; // UTC instant of the stored route
    int RemoteMs;
    SA Expected; // saNone: no action
};

// The times decide only where the stored route exists and the local one is not trashed; in the
// other rows they are just filled in. Whole seconds count: 10:15:30.200 against 10:15:30.900 is no
// update. The midnight row would go wrong if the time of day were compared without the date. A
// route marked as not synced that still has a stored counterpart is treated by time, like a synced
// one.
const TPlanCase cPlanCases[] = {
    {"trashed, stored route still there", TLocalRouteStatus::lrsDeleted, true, "2026-03-01T10:00:00", 0,
     "2026-03-01T10:00:00", 0, SA::saRemoteDelete},
    {"trashed, stored route gone", TLocalRouteStatus::lrsDeleted, false, "2026-03-01T10:00:00", 0,
     "2026-03-01T10:00:00", 0, SA::saNone},
    {"local newer", TLocalRouteStatus::lrsSynced, true, "2026-03-01T10:00:01", 0, "2026-03-01T10:00:00", 0,
     SA::saRemoteUpdate},
    {"stored newer", TLocalRouteStatus::lrsSynced, true, "2026-03-01T09:59:59", 0, "2026-03-01T10:00:00", 0,
     SA::saLocalUpdate},
    {"never synced but stored newer", TLocalRouteStatus::lrsNotSynced, true, "2026-03-01T09:00:00", 0,
     "2026-03-01T10:00:00", 0, SA::saLocalUpdate},
    {"equal to the second", TLocalRouteStatus::lrsSynced, true, "2026-03-01T10:15:30", 200,
     "2026-03-01T10:15:30", 900, SA::saNoUpdate},
    {"23:59:59 against 00:00:00 the next day", TLocalRouteStatus::lrsSynced, true, "2026-03-01T23:59:59", 0,
     "2026-03-02T00:00:00", 0, SA::saLocalUpdate},
    {"summer time, stored newer by a minute", TLocalRouteStatus::lrsSynced, true, "2026-07-01T11:59:00", 0,
     "2026-07-01T12:00:00", 0, SA::saLocalUpdate},
    {"summer time, local newer by a minute", TLocalRouteStatus::lrsSynced, true, "2026-07-01T12:01:00", 0,
     "2026-07-01T12:00:00", 0, SA::saRemoteUpdate},
    {"never synced", TLocalRouteStatus::lrsNotSynced, false, "2026-03-01T10:00:00", 0, "2026-03-01T10:00:00",
     0, SA::saUpload},
    {"synced but gone", TLocalRouteStatus::lrsSynced, false, "2026-03-01T10:00:00", 0, "2026-03-01T10:00:00",
     0, SA::saLocalDelete},
};

TEST(RouteSyncPlan, DecisionTableInTwoZones) {
    // One zone is ahead of UTC and the other behind, so mixing up wall-clock time and UTC errs in
    // opposite directions. In New York the "local newer" edit reads 05:00:01 against a stored
    // 10:00:00 and would seem five hours old.
    for (const char* zone : {"Europe/Amsterdam", "America/New_York"}) {
        TScopedTZ tz(zone);
        for (const TPlanCase& c : cPlanCases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.Name);
            TLocalRoutes local;
            local.SetRootDir(QStringLiteral("/routes"));
            auto record = std::make_unique<TLocalRoute>();
            record->SetLocalRouteStatus(c.Status);
            record->LocalRouteModified = LocalAt(c.Local, c.LocalMs);
            record->LocalRouteName = QStringLiteral("Vecht");
            // "Synced but gone" keeps an identifier that matches nothing in the remote list, which
            // leads to a local delete. "Never synced" has a null one and leads to an upload.
            record->RemoteRoute().ID =
                c.Status == TLocalRouteStatus::lrsNotSynced && !c.Stored ? QUuid() : cStoredID;
            // A marker: the checks below tell from it whether the plan replaced, cleared or kept
            // the record's stored data.
            record->RemoteRoute().Name = QStringLiteral("old name");
            // The list takes over the record; the pointer is good for as long as the list holds
            // it.
            TLocalRoute* mine = local.Add(std::move(record));

            TRemoteRoutes remote;
            if (c.Stored) {
                TRemoteRoute* stored = remote.Add();
                stored->ID = cStoredID;
                stored->Name = QStringLiteral("Vecht (stored)");
                stored->Modified = UTC(c.Remote, c.RemoteMs);
            }
            // An unrelated mark from an earlier run is reset.
            mine->SetTag(7);

            const auto actions = PlanSyncActions(local, remote, false);
            // Only the trashed route whose stored copy is gone as well ends here: there is nothing
            // left to do, and the link stays null.
            if (c.Expected == SA::saNone) {
                EXPECT_EQ(actions->Count(), 0);
                EXPECT_EQ(mine->TagObject, nullptr);
                continue;
            }
            ASSERT_EQ(actions->Count(), 1);
            TSyncAction* action = actions->Items(0);
            EXPECT_EQ(action->Action(), c.Expected);
            EXPECT_EQ(action->SyncData(), mine);
            // A fresh plan has run nothing yet: the status is -1 and the action is not processed.
            EXPECT_EQ(action->Status(), -1);
            EXPECT_FALSE(action->IsProcessed());
            EXPECT_EQ(mine->TagObject, action);
            // A match is linked from both sides and the local record takes over the stored data,
            // even when the action is saNoUpdate.
            if (c.Stored) {
                EXPECT_EQ(mine->RemoteRoute().Name, QStringLiteral("Vecht (stored)"));
                EXPECT_EQ(remote.Items(0)->Tag, 1);
                EXPECT_EQ(remote.Items(0)->TagObject, action);
            } else if (c.Expected == SA::saUpload) {
                // An upload starts from an empty stored record, so the old name is gone too.
                EXPECT_TRUE(mine->RemoteRoute().ID.isNull());
                EXPECT_TRUE(mine->RemoteRoute().Name.isEmpty());
            } else {
                // Only the local delete gets here, and it leaves the record's stored data as it
                // was.
                EXPECT_EQ(mine->RemoteRoute().Name, QStringLiteral("old name"));
            }
        }
    }
}

// An edit made within the zone's offset of a change on the other side: read as wall-clock
// times the older side would overwrite the newer.
TEST(RouteSyncPlan, TimesCompareAsInstants) {
    {
        TScopedTZ tz("Europe/Amsterdam");
        // Local edit at 10:30 Amsterdam (09:30 UTC), stored at 09:45 UTC: the stored one is newer.
        const TDateTime local = DateTimeFromQt(QDateTime(QDate(2026, 1, 15), QTime(10, 30)));
        EXPECT_LT(CompareSyncTimes(local, UTC("2026-01-15T09:45:00")), 0);
        // The stored time has 999 ms more and still counts as equal, as anything below a second is
        // dropped.
        EXPECT_EQ(CompareSyncTimes(local, UTC("2026-01-15T09:30:00", 999)), 0);
        EXPECT_EQ(SyncTimeToUTC(SyncTimeToLocal(UTC("2026-01-15T09:45:00"))), UTC("2026-01-15T09:45:00"));
    }
    {
        TScopedTZ tz("America/New_York");
        // Local edit at 08:00 New York (13:00 UTC), stored at 12:00 UTC: the local one is newer.
        const TDateTime local = DateTimeFromQt(QDateTime(QDate(2026, 1, 15), QTime(8, 0)));
        // Read as bare clock times, 08:00 would lose to 12:00 and the newer edit would be
        // overwritten.
        EXPECT_GT(CompareSyncTimes(local, UTC("2026-01-15T12:00:00")), 0);
    }
}

TEST(RouteSyncPlan, LocalActionsFirstThenDownloadsAndSharedIdentifiers) {
    TLocalRoutes local;
    local.SetRootDir(QStringLiteral("/routes"));
    TRemoteRoutes remote;
    const QUuid oldStored = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // The order matters to the checks at the end: other is remote item 0, oldStored is item 1.
    for (const QUuid& id : {other, oldStored}) {
        TRemoteRoute* stored = remote.Add();
        stored->ID = id;
        stored->Modified = UTC("2026-03-01T10:00:00");
    }
    // A route restored from the trash has a cleared record: it is uploaded as new, and its
    // old stored route comes down as a second local route.
    auto restored = std::make_unique<TLocalRoute>();
    // The stored identifier is left null, so this record cannot match oldStored.
    restored->SetLocalRouteStatus(TLocalRouteStatus::lrsNotSynced);
    local.Add(std::move(restored));
    // Two records with the same stored identifier each get an action against it.
    for (int i = 0; i < 2; ++i) {
        auto copy = std::make_unique<TLocalRoute>();
        copy->SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
        copy->RemoteRoute().ID = other;
        // The same instant as the stored route, so both copies come out as saNoUpdate.
        copy->LocalRouteModified = SyncTimeToLocal(UTC("2026-03-01T10:00:00"));
        local.Add(std::move(copy));
    }

    const auto actions = PlanSyncActions(local, remote, false);
    // One upload, two records without a change and one download, which comes last because it is
    // for a stored route that no local record matched.
    ASSERT_EQ(actions->Count(), 4);
    EXPECT_EQ(actions->Items(0)->Action(), SA::saUpload);
    EXPECT_EQ(actions->Items(1)->Action(), SA::saNoUpdate);
    EXPECT_EQ(actions->Items(2)->Action(), SA::saNoUpdate);
    EXPECT_EQ(actions->Items(3)->Action(), SA::saDownload);
    // Planning a download adds a local record for the route to come, so the list grows from three
    // to four.
    ASSERT_EQ(local.Count(), 4);
    TLocalRoute* download = local.Items(3);
    EXPECT_EQ(actions->Items(3)->SyncData(), download);
    EXPECT_EQ(download->RemoteRoute().ID, oldStored);
    // The new record gets the root folder, with a slash added at the end.
    EXPECT_EQ(download->LocalRoutePath, QStringLiteral("/routes/"));
    EXPECT_EQ(download->TagObject, actions->Items(3));
    EXPECT_EQ(remote.Items(1)->TagObject, actions->Items(3));
    EXPECT_EQ(remote.Items(0)->TagObject, actions->Items(2)); // the last record that matched it
    EXPECT_EQ(actions->ErrorCount(), 4);                      // not executed counts as failed
}

TEST(RouteSyncPlan, DeleteAllPlansOnlyRemoteDeletes) {
    TLocalRoutes local;
    // A synced route with no stored counterpart would normally be planned as a local delete. With
    // everything on the account to be deleted, it must be left alone.
    auto synced = std::make_unique<TLocalRoute>();
    synced->SetLocalRouteStatus(TLocalRouteStatus::lrsSynced);
    local.Add(std::move(synced));
    TRemoteRoutes remote;
    for (int i = 0; i < 3; ++i)
        remote.Add()->ID = QUuid::createUuid();
    const auto actions = PlanSyncActions(local, remote, true);
    ASSERT_EQ(actions->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(actions->Items(i)->Action(), SA::saRemoteDelete);
        // The deletes follow the order of the remote list, each with the identifier of its own
        // stored route.
        EXPECT_EQ(actions->Items(i)->SyncData()->RemoteRoute().ID, remote.Items(i)->ID);
    }
    // Each remote delete needs a local record to carry its identifier, so three are added to the
    // one already there.
    EXPECT_EQ(local.Count(), 4);
    EXPECT_EQ(local.Items(0)->TagObject, nullptr);
    EXPECT_EQ(local.Items(0)->LocalRouteStatus(), TLocalRouteStatus::lrsSynced);
}

TEST(RouteSyncPlan, Texts) {
    EXPECT_EQ(ToString(TSyncOptions{}), QStringLiteral("-"));
    // The names come in a fixed order, not in the order given: soKeepKMZ is passed first and
    // printed last.
    EXPECT_EQ(ToString(TSyncOptions{TSyncOption::soKeepKMZ, TSyncOption::soLogDetailed}),
              QStringLiteral("soLogDetailed, soKeepKMZ"));
    // 32 is 1 << 5, a single bit for the one option in the set.
    EXPECT_EQ(TSyncOptions{TSyncOption::soDeleteAllRemote}.ToMask(), 32);
    // The text is not always the enumerator's name: saRemoteUpdate reads "RemoteReplace".
    EXPECT_EQ(ToString(SA::saRemoteUpdate), QStringLiteral("RemoteReplace"));
    EXPECT_EQ(ToString(SA::saNone), QString());
    EXPECT_EQ(ToString(TSyncStatus::ssInProgress), QStringLiteral("In progress"));
}

} // namespace
