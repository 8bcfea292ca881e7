/*
 * Turns two route lists into a plan of sync actions and supplies the texts and time conversions
 * that go with it. PlanSyncActions matches local records to stored routes by identifier, lets
 * CompareSyncTimes decide which side is newer, and collects the result in a TSyncActions. Nothing
 * is executed here: the actions leave with the status "not executed". The plan owns its actions
 * but only points at the records in the local list, so that list must outlive it, and the
 * TagObject marks are valid only while the plan exists.
 */
#include "uZevroAPI_SyncTypes.h"

#include "uLocalRoutes.h"
#include "uZevroAPI_RemoteRoutesTypes.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

QString ToString(TSyncStatus aValue) {
    switch (aValue) {
    case TSyncStatus::ssInProgress:
        return QStringLiteral("In progress");
    case TSyncStatus::ssFailed:
        return QStringLiteral("Failed");
    case TSyncStatus::ssFinished:
        return QStringLiteral("Finished");
    }
    return {};
}

QString ToString(TSynchronizationAction aValue) {
    switch (aValue) {
    case TSynchronizationAction::saNone:
        return {};
    case TSynchronizationAction::saRemoteDelete:
        return QStringLiteral("RemoteDelete");
    case TSynchronizationAction::saRemoteUpdate:
        return QStringLiteral("RemoteReplace");
    case TSynchronizationAction::saDownload:
        return QStringLiteral("Download");
    case TSynchronizationAction::saUpload:
        return QStringLiteral("Upload");
    case TSynchronizationAction::saLocalDelete:
        return QStringLiteral("LocalDelete");
    case TSynchronizationAction::saLocalUpdate:
        return QStringLiteral("LocalUpdate");
    case TSynchronizationAction::saNoUpdate:
        return QStringLiteral("NoUpdate");
    }
    return {};
}

namespace {

// ToString(TSyncOptions) walks this table, so its order decides the order of the names, and an
// option missing here would be missing from the text. Options soOnlyCheck and soKeepKMZ together
// give "soOnlyCheck, soKeepKMZ".
constexpr TSyncOption cAllOptions[] = {TSyncOption::soAcionsBeforeSync, TSyncOption::soOnlyCheck,
                                       TSyncOption::soLogDetailed,      TSyncOption::soInformUser,
                                       TSyncOption::soKeepKMZ,          TSyncOption::soDeleteAllRemote};

} // namespace

QString ToString(TSyncOption aValue) {
    switch (aValue) {
    case TSyncOption::soAcionsBeforeSync:
        return QStringLiteral("soAcionsBeforeSync");
    case TSyncOption::soOnlyCheck:
        return QStringLiteral("soOnlyCheck");
    case TSyncOption::soLogDetailed:
        return QStringLiteral("soLogDetailed");
    case TSyncOption::soInformUser:
        return QStringLiteral("soInformUser");
    case TSyncOption::soKeepKMZ:
        return QStringLiteral("soKeepKMZ");
    case TSyncOption::soDeleteAllRemote:
        return QStringLiteral("soDeleteAllRemote");
    }
    return {};
}

QString ToString(TSyncOptions aValue) {
    QStringList names;
    for (const TSyncOption option : cAllOptions)
        if (aValue.Contains(option))
            names << ToString(option);
    return names.isEmpty() ? QStringLiteral("-") : names.join(QLatin1String(", "));
}

// Each action is a separate heap object, so the returned pointer stays valid while the vector
// grows. PlanSyncActions relies on this when it stores the pointers in TagObject. The list keeps
// ownership; callers must not delete the action.
TSyncAction* TSyncActions::Add(TLocalRoute* aSyncData, TSynchronizationAction aAction) {
    fItems.push_back(std::make_unique<TSyncAction>(aSyncData));
    fItems.back()->SetAction(aAction);
    return fItems.back().get();
}

TSyncAction* TSyncActions::AddAction(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saNone);
}
TSyncAction* TSyncActions::AddRemoteDelete(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saRemoteDelete);
}
TSyncAction* TSyncActions::AddRemoteUpdate(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saRemoteUpdate);
}
TSyncAction* TSyncActions::AddDownload(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saDownload);
}
TSyncAction* TSyncActions::AddUpload(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saUpload);
}
TSyncAction* TSyncActions::AddLocalDelete(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saLocalDelete);
}
TSyncAction* TSyncActions::AddLocalUpdate(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saLocalUpdate);
}
TSyncAction* TSyncActions::AddNoUpdate(TLocalRoute* aSyncData) {
    return Add(aSyncData, TSynchronizationAction::saNoUpdate);
}

// Because an action starts at -1, a new plan of three actions counts 3 errors, and the count
// reaches 0 only when each one, "NoUpdate" included, has been set to 0.
int TSyncActions::ErrorCount() const {
    return static_cast<int>(std::count_if(fItems.begin(), fItems.end(),
                                          [](const auto& aAction) { return aAction->Status() != 0; }));
}

namespace {

// Whole seconds since 1970 UTC, rounded down (milliseconds dropped).
qint64 EpochSeconds(const QDateTime& aValue) {
    // Plain division rounds towards zero and would put -1 ms into second 0 together with +1 ms.
    // Adding 999 first gives -1 for -1 ms, -1 for -1000 ms and -2 for -1001 ms.
    const qint64 ms = aValue.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace

int CompareSyncTimes(TDateTime aLocal, TDateTime aRemoteUTC) {
    // The route document keeps local time and the service UTC: only instants compare, or an
    // edit made within the zone's offset of a change on the other side would go the wrong way.
    const qint64 local = EpochSeconds(DateTimeToQt(aLocal, Qt::LocalTime));
    // Dropping milliseconds is not a tolerance. With a zone two hours ahead, local 14:00:00.900
    // equals 12:00:00.100 UTC, giving 0, but 13:59:59.999 against 12:00:00.000 gives -1 although
    // they are 1 ms apart.
    const qint64 remote = EpochSeconds(DateTimeToQt(aRemoteUTC, Qt::UTC));
    return local < remote ? -1 : (local > remote ? 1 : 0);
}

// The argument is read as UTC whatever it holds, so converting twice shifts twice. In a zone two
// hours ahead 12:00 becomes 14:00. In the hour repeated when summer time ends, two UTC instants
// share one local time, so the way back cannot tell them apart.
TDateTime SyncTimeToLocal(TDateTime aUTC) {
    return DateTimeFromQt(DateTimeToQt(aUTC, Qt::UTC).toLocalTime());
}

TDateTime SyncTimeToUTC(TDateTime aLocal) {
    return DateTimeFromQt(DateTimeToQt(aLocal, Qt::LocalTime).toUTC());
}

std::unique_ptr<TSyncActions> PlanSyncActions(TLocalRoutes& aLocal, TRemoteRoutes& aRemote, bool aDeleteAll) {
    auto actions = std::make_unique<TSyncActions>();
    // Marks from an earlier plan must go first: an old Tag of 1 would make a stored route look
    // handled and drop it from this plan, and an old TagObject may point to a destroyed action.
    for (int i = 0; i < aRemote.Count(); ++i) {
        aRemote.Items(i)->Tag = 0;
        aRemote.Items(i)->TagObject = nullptr;
    }
    for (int i = 0; i < aLocal.Count(); ++i) {
        aLocal.Items(i)->SetTag(0);
        aLocal.Items(i)->TagObject = nullptr;
    }

    if (aDeleteAll) {
        // Delete-all looks at the stored routes only. Local records already in the list get no
        // action, and each stored route gets a new record to carry its deletion.
        for (int i = 0; i < aRemote.Count(); ++i) {
            TRemoteRoute* remote = aRemote.Items(i);
            if (remote->Tag == 1)
                continue;
            TLocalRoute* record = aLocal.Add(std::make_unique<TLocalRoute>());
            // Copied before the stored route is marked, so the marks set below do not travel into
            // the record.
            record->RemoteRoute() = *remote;
            TSyncAction* action = actions->AddRemoteDelete(record);
            record->TagObject = action;
            remote->TagObject = action;
            remote->Tag = 1;
        }
        return actions;
    }

    // By identifier, the first stored route with it, as the list's own look-up finds it.
    QHash<QUuid, TRemoteRoute*> byID;
    byID.reserve(aRemote.Count());
    // Only the first route of a repeated identifier can match a local record. A later one keeps
    // Tag 0 and is planned as a download in the last loop.
    for (int i = 0; i < aRemote.Count(); ++i)
        if (!byID.contains(aRemote.Items(i)->ID))
            byID.insert(aRemote.Items(i)->ID, aRemote.Items(i));
    const int localCount = aLocal.Count(); // the downloads appended below are not planned again
    for (int i = 0; i < localCount; ++i) {
        TLocalRoute* record = aLocal.Items(i);
        TRemoteRoute* remote = byID.value(record->RemoteRoute().ID, nullptr);
        TSyncAction* action = nullptr;
        // Deletion is tested before the times, so a locally deleted route is removed from the
        // service even if the stored one is newer. With no stored route left there is nothing to
        // do, and the record's TagObject stays null.
        if (record->LocalRouteStatus() == TLocalRouteStatus::lrsDeleted) {
            if (remote)
                action = actions->AddRemoteDelete(record);
        } else if (remote) {
            // The newer side wins: a local edit one second later gives 1 and a remote update, one
            // second earlier gives -1 and a local update.
            const int order = CompareSyncTimes(record->LocalRouteModified, remote->Modified);
            action = order > 0   ? actions->AddRemoteUpdate(record)
                     : order < 0 ? actions->AddLocalUpdate(record)
                                 : actions->AddNoUpdate(record);
        } else if (record->LocalRouteStatus() == TLocalRouteStatus::lrsNotSynced) {
            // Not synced and not stored means the route is new on this side, so it is uploaded.
            action = actions->AddUpload(record);
            record->RemoteRoute().Clear();
        } else {
            // A record with any other status and no stored counterpart is taken as removed on the
            // service, so the local route goes too.
            action = actions->AddLocalDelete(record);
        }
        if (remote) {
            // The record takes over the current stored fields, whichever side won. Tag and
            // TagObject are reset in the copy because they belong to the stored list's entry.
            record->RemoteRoute() = *remote;
            record->RemoteRoute().Tag = 0;
            record->RemoteRoute().TagObject = nullptr;
            remote->Tag = 1;
            remote->TagObject = action;
        }
        record->TagObject = action;
    }

    for (int i = 0; i < aRemote.Count(); ++i) {
        TRemoteRoute* remote = aRemote.Items(i);
        if (remote->Tag == 1)
            continue;
        auto fresh = std::make_unique<TLocalRoute>();
        // The path is the root folder ending in one slash: "/data/routes" becomes "/data/routes/".
        // An empty root stays empty, since a lone slash would name the top of the file system.
        fresh->LocalRoutePath = aLocal.RootDir();
        if (!fresh->LocalRoutePath.isEmpty() && !fresh->LocalRoutePath.endsWith(QLatin1Char('/')))
            fresh->LocalRoutePath += QLatin1Char('/');
        TLocalRoute* record = aLocal.Add(std::move(fresh));
        record->RemoteRoute() = *remote;
        record->RemoteRoute().TagObject = nullptr;
        TSyncAction* action = actions->AddDownload(record);
        remote->TagObject = action;
        record->TagObject = action;
    }
    return actions;
}
