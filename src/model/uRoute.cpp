/*
 * Keeps a route's header, waypoints and computed route points, and moves them between memory,
 * file, trash and an in-memory backup. Saving, backing up and comparing all go through
 * WriteLayout, whose field order LoadFromStream must mirror. The header can be loaded alone;
 * fBodyLoaded tells whether the points are there as well, and nothing is serialized by
 * SaveToStream without them. Questions that need the points load the body and drop it again
 * afterwards. Edits set fHasChanged, which a successful file load or save clears and which decides
 * whether the stored distance is still good.
 */
#include "uRoute.h"

#include "uAtomicFile.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uRoutingService.h"
#include "uRoutingServices.h"
#include "uStorageUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

// Smallest stored waypoint: GUID (80), three doubles, an empty name, the flag and the source.
constexpr int32_t cMinWaypointBytes = 80 + 3 * 8 + 4 + 1 + 4;
// Where the modification date stands in a version-2 stream: behind the version header
// (18 bytes), the GUID (80) and the creation date (8).
constexpr qint64 cModifiedOffset = 18 + 80 + 8;

QString SystemErrorText(const QFile& aFile) {
    return aFile.errorString();
}

// "<stem> (<n>).rte" as the collection numbers a name that is taken: the stem and n (0 for the
// plain "<stem>.rte").
std::pair<QString, int> NumberedName(const QString& aName) {
    // "Trip (2).rte" gives {"Trip", 2} and "Trip.rte" gives {"Trip", 0}. The first group is
    // greedy, so only the last number is split off: "Trip (1) (2).rte" gives {"Trip (1)", 2}.
    QString stem = aName;
    if (stem.endsWith(QStringLiteral(".rte"), Qt::CaseInsensitive))
        stem.chop(4);
    static const QRegularExpression numbered(QStringLiteral("^(.*) \\((\\d+)\\)$"));
    const QRegularExpressionMatch match = numbered.match(stem);
    if (match.hasMatch())
        return {match.captured(1), match.captured(2).toInt()};
    return {stem, 0};
}

} // namespace

// A new route starts with equal creation and modification dates and a fresh GUID, which a later
// load of a version 1 or newer file replaces.
TRoute::TRoute()
    : fSyncData(std::make_unique<TRouteSyncData>()), fGUID(QUuid::createUuid()), fDateCreated(NowLocal()),
      fDateModified(fDateCreated), fWaypoints(std::make_unique<TWaypoints>(true)),
      fRoutePoints(std::make_unique<TWaypoints>(true)), fBkUpStream(std::make_unique<QBuffer>()) {
    fWaypoints->SetParent(this);
    fRoutePoints->SetParent(this);
    // The backup buffer stays open for both directions, since Backup writes to it and Restore
    // reads from it.
    fBkUpStream->open(QIODevice::ReadWrite);
}

TRoute::~TRoute() {
    // The lists go first, while the rest of the route still exists, because the handlers on their
    // points capture this route.
    fWaypoints.reset();
    fRoutePoints.reset();
    fBkUpStream.reset();
    fSyncData.reset();
}

// ---------------------------------------------------------------------------------------
// Persistence

void TRoute::LoadFromStream(TStream* aStream, bool aWithBody, int32_t aVersion) {
    if (aStream == nullptr)
        return;
    fIsLoading = true;
    // Cleared before the first read and set again only after the last one, so a load that throws
    // halfway leaves a route that SaveToStream and SaveToFile refuse to write over the good file.
    fBodyLoaded = false;
    try {
        // The caller finds the version beforehand because it decides the layout: at 0 or below the
        // stream has no header and starts with the title, version 1 has a header without sync
        // data, and later versions have both.
        if (aVersion <= 0) {
            fVersion = aVersion;
        } else {
            fVersionIdentifier = ReadString(*aStream);
            fVersion = ReadInteger(*aStream);
            fGUID = ReadGUID(*aStream);
            fDateCreated = ReadDateTime(*aStream);
            fDateModified = ReadDateTime(*aStream);
            fRouteDistance = ReadDouble(*aStream);
            if (aVersion > 1) {
                const QString sync = ReadString(*aStream);
                try {
                    // Sync text that is refused costs only the sync data. The string has already
                    // been read whole, so the stream stands at the title and the load goes on.
                    fSyncData->FromJSON(sync);
                } catch (const EQuillError&) {
                    fSyncData->Clear();
                }
            }
        }
        fTitle = ReadString(*aStream);
        fDescription = ReadString(*aStream);
        if (aWithBody) {
            const QUuid service = ReadGUID(*aStream);
            // While restoring from the trash the planner's GUID is kept as read and WriteLayout
            // writes it back, so a planner that cannot be looked up here survives the round trip.
            // Otherwise a null or unknown GUID falls back to the default service.
            if (fState.Contains(TRouteState::rsRestoringFromTrash)) {
                fStoredRouteServiceGUID = service;
            } else if (fRouteServices != nullptr) {
                TRouteService* found = service.isNull() ? nullptr : fRouteServices->ServiceByGUID(service);
                fRouteService = found != nullptr ? found : fRouteServices->GetDefaultService();
            } else {
                fRouteService = nullptr;
                LogError(QStringLiteral("TRoute.LoadFromStream - No routeservices available"));
            }
            fAutoCalculated = ReadBoolean(*aStream);
            fHasManualCorrections = ReadBoolean(*aStream);
            fWaypoints->Clear();
            // AddWaypoint links each point and sets fHasChanged as a side effect. LoadFromFile
            // clears the flag afterwards; Restore does not, so a route restored with points counts
            // as changed.
            for (int32_t i = 0, n = ReadCount(*aStream, cMinWaypointBytes); i < n; ++i)
                AddWaypoint()->LoadFromStream(aStream);
            fRoutePoints->Clear();
            for (int32_t i = 0, n = ReadCount(*aStream, cMinWaypointBytes); i < n; ++i)
                AddRoutepoint()->LoadFromStream(aStream);
            fRequestResult = ReadString(*aStream);
            fRequestDateTime = ReadDateTime(*aStream);
            fBodyLoaded = true;
        }
    } catch (...) {
        // Both flags are reset on the failure path too, as the exception goes on to the caller and
        // the route object may live on.
        fIsNew = false;
        fIsLoading = false;
        LogError(Format("TRoute.LoadFromStream: error loading stream for '%s'.", {fTitle}));
        throw;
    }
    fIsNew = false;
    fIsLoading = false;
}

// Writes the current version's layout. The modification date is a parameter so that a caller can
// write a stamp other than the route's own, which ChangedSinceBackup needs for its comparison. A
// field added, removed or moved here needs the same change in LoadFromStream, and one placed
// before the modification date also moves cModifiedOffset.
void TRoute::WriteLayout(TStream& aStream, TDateTime aModified, bool aClearFlags) {
    WriteString(aStream, cVersionIdentifier);
    WriteInteger(aStream, cRouteFileVersion);
    WriteGUID(aStream, fGUID);
    WriteDateTime(aStream, fDateCreated);
    WriteDateTime(aStream, aModified);
    WriteDouble(aStream, fRouteDistance);
    WriteString(aStream, fSyncData->ToJSON());
    WriteString(aStream, fTitle);
    WriteString(aStream, fDescription);
    // Stays null when the route has no planner; a normal load then picks the default service.
    QUuid service;
    if (fState.Contains(TRouteState::rsRestoringFromTrash))
        service = fStoredRouteServiceGUID;
    else if (fRouteService != nullptr)
        service = fRouteService->GUID();
    WriteGUID(aStream, service);
    WriteBoolean(aStream, fAutoCalculated);
    WriteBoolean(aStream, fHasManualCorrections);
    for (TWaypoints* list : {fWaypoints.get(), fRoutePoints.get()}) {
        // Both branches must produce the same bytes, a count followed by the points:
        // ChangedSinceBackup compares the output of the second with a backup made by the first.
        if (aClearFlags) {
            list->ToStream(&aStream);
        } else {
            WriteInteger(aStream, list->Count());
            for (TWaypoint* w : *list)
                w->ToStream(&aStream);
        }
    }
    WriteString(aStream, fRequestResult);
    WriteDateTime(aStream, fRequestDateTime);
}

void TRoute::SaveToStream(TStream* aStream) {
    // Without a body the stream stays empty, as writing would store a route without its points.
    // Callers see this as zero bytes.
    if (aStream == nullptr || !fBodyLoaded)
        return;
    fVersion = cRouteFileVersion;
    // An import keeps the date that came with the route; any other save, Backup included, stamps
    // the current time.
    if (!fState.Contains(TRouteState::rsImporting))
        fDateModified = NowLocal();
    WriteLayout(*aStream, fDateModified, true);
    fIsNew = false;
}

void TRoute::LoadFromFile(bool aWithBody) {
    const QString name = GetFullFilename();
    // A missing file is no error: the method returns silently and the body stays unloaded. A file
    // that is there but cannot be read is logged and the exception passed on.
    if (name.isEmpty() || !QFileInfo(name).isFile())
        return;
    try {
        const int32_t version = GetFileVersion(name);
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            throw EQuillError(file.errorString());
        if (!aWithBody) {
            LoadFromStream(&file, false, version); // the header is a few hundred bytes
        } else {
            // A body is parsed from memory: its many small reads cost more from the file.
            QByteArray bytes = file.readAll();
            file.close();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            LoadFromStream(&buffer, true, version);
        }
    } catch (const std::exception& e) {
        const QString message = dynamic_cast<const EQuillError*>(&e)
                                    ? static_cast<const EQuillError&>(e).Message()
                                    : QString::fromUtf8(e.what());
        LogError(Format("TRoute.LoadFromFile: error loading file '%s' (%s)", {name, message}));
        throw;
    }
    // Must come after the load, because adding the points has set the flag.
    fHasChanged = false;
}

bool TRoute::SaveToFile(const QString& aFilename) {
    if (!fBodyLoaded)
        return false;
    QString target = aFilename;
    bool rename = false;
    // An explicit name is written in place. Without one the title decides: for the title "Trip", a
    // file "Trip.rte" is overwritten, while "Old.rte" or "Trip (1).rte" takes the rename path
    // below.
    if (aFilename.isEmpty() && OnRequestFilename) {
        rename = fFilename != fTitle + QStringLiteral(".rte");
        target = GetFullFilename();
    }
    // In the rename path an empty target is acceptable, since the name is asked for later.
    if (target.isEmpty() && !rename) {
        LogError(Format("TRoute.SaveToFile: no file name for route '%s'", {fTitle}));
        return false;
    }
    // A rename checks the collection's root folder, or the folder of the current file when no root
    // is given; a plain save checks the folder of its target.
    const QString folder = rename ? [this] {
        QString root;
        if (OnRequestRootDir)
            OnRequestRootDir(this, root);
        return root.isEmpty() ? QFileInfo(GetFullFilename()).path() : root;
    }()
                                  : QFileInfo(target).path();
    if (!QFileInfo(folder).isDir()) {
        LogError(Format("TRoute.SaveToFile: folder not found for route '%s': '%s'", {fTitle, folder}));
        return false;
    }
    // Runs before the route is serialized, so what the handler changes in the route still reaches
    // the file.
    if (OnBeforeSave)
        OnBeforeSave(this);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The whole route is built in memory before the disk is touched, so an exception while
    // serializing leaves the existing file as it was.
    SaveToStream(&buffer);
    const QByteArray& bytes = buffer.data();

    if (!rename) {
        RemoveStaleTemporaries(target);
        QString error;
        if (!WriteFileAtomically(target, bytes, &error)) {
            LogError(Format("TRoute.SaveToFile: unable to write '%s' (%s)", {target, error}));
            return false;
        }
        fHasChanged = false;
        return true;
    }

    // The route gets the file name that the collection gives its title. The new file takes
    // its name before the old name goes, so that the route is on disk under one name or the
    // other at every moment.
    const QString oldFullName = GetFullFilename();
    const QString oldFilename = fFilename;
    const bool hadOld = !oldFilename.isEmpty() && QFileInfo(oldFullName).isFile();
    QString newName;
    OnRequestFilename(this, fTitle, newName);
    if (hadOld && !newName.isEmpty()) {
        // The name was asked for while the old file still holds its own: when the old name
        // is one the collection numbers for this title too and the answer is a later number,
        // the old name would have been the answer had it been free, so the file keeps it.
        const auto [newStem, newNumber] = NumberedName(newName);
        // Example: another route holds "Trip.rte" and this one "Trip (1).rte". Asked for the title
        // "Trip", the collection answers "Trip (2).rte"; the stems agree and 2 > 1, so "Trip
        // (1).rte" stays. Without this check the file would change its number on repeated saves.
        const auto [oldStem, oldNumber] = NumberedName(oldFilename);
        if (newStem == oldStem && newNumber > oldNumber)
            newName = oldFilename;
    }
    if (newName.isEmpty()) {
        LogError(Format("TRoute.SaveToFile: no file name for route '%s'", {fTitle}));
        return false;
    }
    // Set before the write because GetFullFilename builds the path from fFilename; a failed write
    // puts the old name back, so the route still points at its existing file.
    fFilename = newName;
    const QString newFullName = GetFullFilename();
    RemoveStaleTemporaries(newFullName);
    QString error;
    if (!WriteFileAtomically(newFullName, bytes, &error)) {
        LogError(Format("TRoute.SaveToFile: unable to write '%s' (%s)", {newFullName, error}));
        fFilename = oldFilename;
        return false;
    }
    // When the name was kept both paths are equal, and removing the old one would delete the file
    // just written. A failed removal is only logged: the route is saved, but the old file stays
    // beside it.
    if (hadOld && oldFullName != newFullName && !QFile::remove(oldFullName))
        LogError(Format("TRoute.SaveToFile: unable to remove the old file '%s'", {oldFullName}));
    fHasChanged = false;
    return true;
}

void TRoute::ClearBody() {
    // Title, description, dates, distance and sync data stay, so the route can still be listed.
    // Clearing fBodyLoaded keeps the emptied lists from being saved over the file.
    fAutoCalculated = false;
    fHasManualCorrections = false;
    fWaypoints->Clear();
    fRoutePoints->Clear();
    fIsNew = false;
    fRequestResult.clear();
    fBodyLoaded = false;
}

bool TRoute::EnsureBody() {
    // The result tells whether this call did the loading, so that the caller knows to call
    // ClearBody afterwards; it does not promise that a body is there. It is also true when the
    // file was missing, and a failed load throws.
    if (fBodyLoaded)
        return false;
    LoadFromFile(true);
    return true;
}

void TRoute::SaveToTrash() {
    const QString name = GetFullFilename();
    // The body is needed because SaveToStream writes nothing without it. The deleted status is set
    // after loading, as the load would replace it with the status from the file.
    const bool loaded = EnsureBody();
    fSyncData->SetLocalRouteStatus(TLocalRouteStatus::lrsDeleted);
    if (OnBeforeSave)
        OnBeforeSave(this);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(&buffer);
    fHasChanged = false;
    // The body may go now, as the buffer already holds the bytes for the trash.
    if (loaded)
        ClearBody();
    MoveFileToTrash(name, buffer.data());
}

bool TRoute::MoveFileToTrash(const QString& aFilename, const QByteArray& aTrashedBytes) {
    const QString trash = aFilename + QLatin1Char('~');
    QString error;
    // The rename comes first, "Trip.rte" to "Trip.rte~", and the new bytes follow under the trash
    // name. If the rename fails, the file keeps its name and content; if only the second write
    // fails, the trash holds the earlier content and the move still counts as done.
    if (!RenameFileAtomically(aFilename, trash, &error)) {
        LogError(Format("Unable to rename file %s to %s (%s)", {aFilename, trash, error}));
        return false;
    }
    // No bytes means that the file goes to the trash with the content it has.
    if (aTrashedBytes.isEmpty())
        return true;
    RemoveStaleTemporaries(trash);
    if (!WriteFileAtomically(trash, aTrashedBytes, &error))
        LogError(Format("Unable to write file %s (%s)", {trash, error}));
    return true;
}

bool TRoute::RepairInterruptedTrash(const QString& aFilename) {
    TRoute route;
    route.SetState({TRouteState::rsRestoringFromTrash}); // keeps the stored planner as it is
    route.DisableUpdate();
    // The temporary route has no root handler, so GetFullFilename returns this path unchanged.
    route.SetFilename(aFilename);
    route.LoadFromFile(true);
    // False means that the file carried no interrupted deletion and is left untouched. Once there
    // was one the result is true, even if the repaired file could not be written.
    if (!route.fSyncData->RestoreInterruptedDeletion())
        return false;
    LogWarning(
        Format("TRoute.RepairInterruptedTrash: '%s' did not reach the trash; it is kept", {aFilename}));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // WriteLayout is called directly because SaveToStream would stamp the current time; the repair
    // is not an edit and keeps the stored modification date.
    route.WriteLayout(buffer, route.fDateModified, true);
    RemoveStaleTemporaries(aFilename);
    QString error;
    if (!WriteFileAtomically(aFilename, buffer.data(), &error))
        LogError(Format("TRoute.RepairInterruptedTrash: unable to write '%s' (%s)", {aFilename, error}));
    return true;
}

QString TRoute::RestoreFromTrash(const QString& aTrashedFilename) {
    if (!QFileInfo(aTrashedFilename).isFile() || !aTrashedFilename.endsWith(QLatin1String(".rte~")))
        return {};
    TRoute route;
    route.SetState({TRouteState::rsRestoringFromTrash});
    route.DisableUpdate();
    route.SetFilename(aTrashedFilename);
    route.LoadFromFile(true);
    // The cleared sync data is saved under the trash name before the rename, so the file never
    // appears among the routes with its old deleted status. An explicit name makes SaveToFile
    // write in place.
    route.SyncData().Clear();
    if (!route.SaveToFile(aTrashedFilename))
        return {};

    // Dropping the last character turns "Trip.rte~" into "Trip.rte". QFile::rename does not
    // overwrite an existing file, so if the name is taken after all, the route stays in the trash
    // and the result is empty.
    const QString restored = GetUniqueFilename(aTrashedFilename.chopped(1));
    QFile file(aTrashedFilename);
    if (!file.rename(restored)) {
        LogError(Format("Unable to rename file %s to %s (%s)",
                        {aTrashedFilename, restored, SystemErrorText(file)}));
        return {};
    }
    return restored;
}

void TRoute::Backup() {
    // The old backup must go first, or a shorter route would leave the tail of the longer one
    // behind it. A route without a body leaves the backup empty, and Restore then does nothing.
    ClearBackup();
    SaveToStream(fBkUpStream.get());
}

void TRoute::ClearBackup() {
    // QBuffer ignores setData while it is open, hence the close and reopen around it.
    fBkUpStream->close();
    fBkUpStream->setData(QByteArray());
    fBkUpStream->open(QIODevice::ReadWrite);
}

void TRoute::Restore() {
    if (fBkUpStream->size() == 0)
        return;
    fBkUpStream->seek(0);
    const int32_t version = GetStreamVersion(*fBkUpStream);
    // Finding the version moves the read position, and LoadFromStream expects to start at the
    // first byte.
    fBkUpStream->seek(0);
    LoadFromStream(fBkUpStream.get(), true, version);
}

bool TRoute::ChangedSinceBackup() {
    if (!fBodyLoaded)
        return false;
    const QByteArray& backup = fBkUpStream->data();
    QBuffer current;
    current.open(QIODevice::WriteOnly);
    // Written with the backup's own modification stamp, so that only real changes count.
    TDateTime stamp = fDateModified;
    // The stamp takes bytes 106 to 113, so a backup of at least 114 bytes holds it. An empty
    // backup fails this test and then differs from any written route, so a loaded route without a
    // backup counts as changed.
    if (backup.size() >= cModifiedOffset + 8)
        std::memcpy(&stamp, backup.constData() + cModifiedOffset, sizeof stamp);
    WriteLayout(current, stamp, false);
    return current.data() != backup;
}

// ---------------------------------------------------------------------------------------
// Points

void TRoute::LinkWaypoint(TWaypoint* aWaypoint) {
    // A waypoint reports any change and only marks the route; the route points report their
    // position, which can also bring the distance up to date.
    aWaypoint->OnHasChanged = [this](TObject* Sender) { DoHasChanged(Sender); };
}

void TRoute::LinkRoutepoint(TWaypoint* aPoint) {
    // One handler for all the route's points, shared, not one copy per point.
    if (!fRoutepointMoved)
        fRoutepointMoved = [this](TObject* Sender) { DoRoutePointPositionChanged(Sender); };
    aPoint->OnPositionChanged = fRoutepointMoved;
}

TWaypoint* TRoute::AddWaypoint() {
    TWaypoint* w = fWaypoints->AppendWpt(0, 0);
    LinkWaypoint(w);
    fHasChanged = true;
    return w;
}

TWaypoint* TRoute::AddWaypoint(double aLat, double aLng) {
    TWaypoint* w = AddWaypoint();
    w->SetPosition(aLat, aLng);
    return w;
}

TWaypoint* TRoute::AddRoutepoint() {
    TWaypoint* p = fRoutePoints->AppendWpt(0, 0);
    LinkRoutepoint(p);
    fHasChanged = true;
    return p;
}

TWaypoint* TRoute::AddRoutepoint(double aLat, double aLng) {
    TWaypoint* p = AddRoutepoint();
    p->SetLatitude(aLat);
    p->SetLongitude(aLng);
    return p;
}

// Inserted waypoints are linked like appended ones: a later edit of them must mark the
// route changed, or it would be lost at the next save.
TWaypoint* TRoute::InsertFirst() {
    TWaypoint* w = fWaypoints->InsertWpt(0, 0, 0);
    LinkWaypoint(w);
    fHasChanged = true;
    return w;
}

TWaypoint* TRoute::InsertFirst(double aLat, double aLng) {
    TWaypoint* w = fWaypoints->InsertWpt(0, aLat, aLng);
    LinkWaypoint(w);
    fHasChanged = true;
    return w;
}

TWaypoint* TRoute::InsertBefore(TWaypoint* aWaypoint) {
    // Returns null, with nothing inserted, for a null waypoint or one that is not in this route's
    // list.
    if (aWaypoint == nullptr)
        return nullptr;
    const int index = fWaypoints->IndexOf(aWaypoint);
    if (index < 0)
        return nullptr;
    TWaypoint* w = fWaypoints->InsertWpt(index, 0, 0);
    LinkWaypoint(w);
    fHasChanged = true;
    return w;
}

void TRoute::DeleteWaypoint(int aIndex) {
    if (aIndex < 0 || aIndex >= fWaypoints->Count())
        return;
    fWaypoints->Delete(aIndex);
    fHasChanged = true;
}

void TRoute::DeleteWaypoint(TWaypoint* aWaypoint) {
    // A waypoint that is not in the list gets a negative index, which the overload above ignores.
    if (aWaypoint != nullptr)
        DeleteWaypoint(fWaypoints->IndexOf(aWaypoint));
}

void TRoute::DeleteRoutePoint(int aIndex) {
    if (aIndex < 0 || aIndex >= fRoutePoints->Count())
        return;
    fRoutePoints->Delete(aIndex);
    fHasChanged = true;
}

void TRoute::DeleteRoutePoint(TWaypoint* aPoint) {
    if (aPoint != nullptr)
        DeleteRoutePoint(fRoutePoints->IndexOf(aPoint));
}

void TRoute::MoveUp(TWaypoint* aWaypoint) {
    const int index = fWaypoints->IndexOf(aWaypoint);
    // Covers both a waypoint that is not in the list and the first one, which cannot go higher.
    if (index <= 0)
        return;
    fWaypoints->Insert(index - 1, fWaypoints->Extract(aWaypoint));
    fHasChanged = true;
}

void TRoute::MoveDown(TWaypoint* aWaypoint) {
    const int index = fWaypoints->IndexOf(aWaypoint);
    if (index < 0 || index + 1 >= fWaypoints->Count())
        return;
    // Extract takes the point out without destroying it, and the later points move up by one. For
    // A, B, C, moving A down leaves B, C, and inserting at 1 gives B, A, C.
    fWaypoints->Insert(index + 1, fWaypoints->Extract(aWaypoint));
    fHasChanged = true;
}

void TRoute::Reverse() {
    for (TWaypoints* list : {fWaypoints.get(), fRoutePoints.get()}) {
        // The pointers are copied first, because extracting while iterating over the list itself
        // would invalidate the iteration. The same point objects go back in, so pointers held
        // elsewhere and the handlers on the points stay good.
        std::vector<TWaypoint*> items(list->begin(), list->end());
        for (TWaypoint* w : items)
            list->Extract(w);
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            list->Add(*it);
    }
    fHasChanged = true;
}

TWaypoint* TRoute::WptByLatLng(double aLat, double aLng) const {
    return fWaypoints->ByLocation(aLat, aLng);
}

void TRoute::UpdateRoutepointsFromWaypoints() {
    // The route points are replaced by the waypoints' positions, so the new points have to be
    // linked before a later move of them can reach the route.
    fRoutePoints->CopyFrom(fWaypoints.get());
    for (TWaypoint* p : *fRoutePoints)
        LinkRoutepoint(p);
    fHasChanged = true;
    CalcRouteDistance();
}

bool TRoute::MatchesWaypoints(int aOffset) const {
    // The caller must make sure that there are at least aOffset more route points than waypoints,
    // as the index is not checked here. Coordinates are compared exactly.
    for (int i = 0; i < fWaypoints->Count(); ++i) {
        const TWaypoint* w = fWaypoints->Items(i);
        const TWaypoint* p = fRoutePoints->Items(i + aOffset);
        if (w->Latitude() != p->Latitude() || w->Longitude() != p->Longitude())
            return false;
    }
    return true;
}

void TRoute::RepairDuplicateManualRouteEndpoint() {
    // HasStartAndEnd guarantees two waypoints, so with the count check below there are at least
    // three route points and the indexes used here exist.
    if (!fBodyLoaded || !GetIsManual() || !HasStartAndEnd())
        return;
    const int n = fRoutePoints->Count();
    if (n != fWaypoints->Count() + 1)
        return;
    const TWaypoint* first = fRoutePoints->Items(0);
    const TWaypoint* second = fRoutePoints->Items(1);
    // Waypoints A, B, C with route points A, A, B, C: skipping one point makes the lists match, so
    // the first point goes. For A, B, C, C they match without an offset and the last point goes.
    // Any other extra point is left alone.
    if (first->EqualPosition(*second) && MatchesWaypoints(1)) {
        DeleteRoutePoint(0);
        CalcRouteDistance();
        return;
    }
    const TWaypoint* last = fRoutePoints->Items(n - 1);
    const TWaypoint* beforeLast = fRoutePoints->Items(n - 2);
    if (last->EqualPosition(*beforeLast) && MatchesWaypoints(0)) {
        DeleteRoutePoint(n - 1);
        CalcRouteDistance();
    }
}

// ---------------------------------------------------------------------------------------
// Distances and questions

double TRoute::CalcRouteDistance() {
    const bool loaded = EnsureBody();
    double result = 0;
    // With fewer than two points, or an end without a position, the result is 0 but the stored
    // distance is kept.
    if (fRoutePoints->Count() >= 2 && !fRoutePoints->First()->NoPositionAvailable() &&
        !fRoutePoints->Last()->NoPositionAvailable()) {
        result = fRoutePoints->Distance();
        // Only a different value marks the route, so a mere recalculation does not cause a save.
        if (result != fRouteDistance) {
            fRouteDistance = result;
            fHasChanged = true;
        }
    }
    if (loaded)
        ClearBody();
    return result;
}

double TRoute::GetRouteDistance() {
    // An unchanged route answers from the header without loading its body. A changed one is
    // recalculated at every call until a save or load clears the flag.
    return fHasChanged ? CalcRouteDistance() : fRouteDistance;
}

double TRoute::GetWaypointDistance() const {
    return fWaypoints->Distance();
}

bool TRoute::IdenticalLists(const TGeoArray& aPositions) const {
    const int n = fWaypoints->Count();
    // Equal counts make the indexing below valid; three empty lists count as identical.
    if (fRoutePoints->Count() != n || static_cast<int>(aPositions.size()) != n)
        return false;
    for (int i = 0; i < n; ++i) {
        const TWaypoint* w = fWaypoints->Items(i);
        const TWaypoint* p = fRoutePoints->Items(i);
        if (!w->EqualPosition(*p))
            return false;
        if (w->Latitude() != aPositions[static_cast<size_t>(i)].Lat ||
            w->Longitude() != aPositions[static_cast<size_t>(i)].Lng)
            return false;
    }
    return true;
}

bool TRoute::HasRoute() {
    const bool loaded = EnsureBody();
    const bool result = fRoutePoints->Count() > 0;
    if (loaded)
        ClearBody();
    return result;
}

bool TRoute::HasStartAndEnd() const {
    // Only the two ends are checked; points in between may still lack a position.
    return fWaypoints->Count() >= 2 && !fWaypoints->First()->NoPositionAvailable() &&
           !fWaypoints->Last()->NoPositionAvailable();
}

bool TRoute::GetIsManual() const {
    // Without a planner this and GetIsAutomatic are both false, so neither is the opposite of the
    // other.
    return fRouteService != nullptr && fRouteService->ServiceType() == TRouteServiceType::rsManual;
}

bool TRoute::GetIsAutomatic() const {
    return fRouteService != nullptr && fRouteService->ServiceType() == TRouteServiceType::rsAPIService;
}

QString TRoute::GetFullFilename() const {
    // With no root folder the file name is returned as it is, which lets a route without a
    // collection work on a full path.
    if (!OnRequestRootDir)
        return fFilename;
    QString root;
    OnRequestRootDir(const_cast<TRoute*>(this), root);
    if (root.isEmpty())
        return fFilename;
    return QDir(root).filePath(fFilename);
}

// ---------------------------------------------------------------------------------------
// Change handling and setters

void TRoute::DoHasChanged(TObject*) {
    fHasChanged = true;
}

void TRoute::DoRoutePointPositionChanged(TObject*) {
    // While updates are disabled a move does not recalculate the distance here. When enabled, the
    // recalculation still depends on fHasChanged being set.
    if (fDoUpdate)
        GetRouteDistance();
}

void TRoute::SetDateCreated(TDateTime aValue) {
    // An equal value leaves fHasChanged alone, so assigning the same value does not cause a save;
    // the setters below work the same way, except SetRequestResult.
    if (aValue == fDateCreated)
        return;
    fDateCreated = aValue;
    fHasChanged = true;
}

void TRoute::SetTitle(const QString& aValue) {
    if (aValue == fTitle)
        return;
    fTitle = aValue;
    fHasChanged = true;
}

void TRoute::SetDescription(const QString& aValue) {
    if (aValue == fDescription)
        return;
    fDescription = aValue;
    fHasChanged = true;
}

void TRoute::SetFilename(const QString& aValue) {
    if (aValue == fFilename)
        return;
    fFilename = aValue;
    fHasChanged = true;
}

void TRoute::SetAutoCalculated(bool aValue) {
    if (aValue == fAutoCalculated)
        return;
    fAutoCalculated = aValue;
    fHasChanged = true;
}

void TRoute::SetHasManualCorrections(bool aValue) {
    if (aValue == fHasManualCorrections)
        return;
    fHasManualCorrections = aValue;
    fHasChanged = true;
}

void TRoute::SetRequestResult(const QString& aValue) {
    // There is no test for an equal value: the same answer received again still gets a new request
    // time, which has to be saved.
    fRequestResult = aValue;
    fRequestDateTime = NowLocal();
    fHasChanged = true;
}
