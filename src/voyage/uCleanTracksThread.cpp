/*
 * Repairs track files on a worker thread and then carries the same corrections over to the loaded
 * tracks. The list is read once, before the thread starts, into plain entries, so the worker does
 * not touch the tracks themselves. Execute goes through the entries, CleanFile repairs a private
 * copy of each file and records the changes under fLock, and progress and completion are queued to
 * the main thread. ApplyCleanedTracks takes those records and patches or reloads each track that
 * still matches.
 */
#include "uCleanTracksThread.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uMainThread.h"
#include "uStreamUtils.h"
#include "uTrack.h"
#include "uTracks.h"

#include <pthread.h>

// A null list is remembered in fHasTracks; Execute then logs an error but still reports that it
// has finished.
TCleanTracksThread::TCleanTracksThread(const TTracks* aTracks) : fHasTracks(aTracks != nullptr) {
    if (aTracks)
        fEntries = TakeEntries(*aTracks);
}

TCleanTracksThread::TCleanTracksThread(std::vector<TCleanTrackEntry> aEntries)
    : fHasTracks(true), fEntries(std::move(aEntries)) {}

// The worker uses this object's members, so it must have ended before they are destroyed. The loop
// looks at fTerminated between files, so this can wait for the file in progress.
TCleanTracksThread::~TCleanTracksThread() {
    Terminate();
    WaitFor();
}

// One of the four conditions is enough. It is checked when the entries are taken and again in
// ApplyCleanedTracks, as a track may come into use in between.
bool TCleanTracksThread::IsTrackInUse(const TTracks& aTracks, const TTrack& aTrack) {
    return !aTrack.TrackingStates().IsEmpty() || aTracks.IsTrackActive(&aTrack) || aTrack.TagObject() ||
           aTrack.HasChanged();
}

std::vector<TCleanTrackEntry> TCleanTracksThread::TakeEntries(const TTracks& aTracks) {
    std::vector<TCleanTrackEntry> entries;
    entries.reserve(static_cast<std::size_t>(aTracks.Tracks().Count()));
    for (const auto& track : aTracks.Tracks())
        entries.push_back({track->Filename(), track->FullFilename(), IsTrackInUse(aTracks, *track)});
    return entries;
}

// Works once per object: a second call does nothing, even after the run has ended.
void TCleanTracksThread::Start() {
    if (fStarted)
        return;
    fStarted = true;
    fThread = std::thread([this] { Execute(); });
}

void TCleanTracksThread::WaitFor() {
    // A thread cannot join itself, hence the id check. joinable() is false before Start and after
    // an earlier join, so repeated calls return at once.
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

// Returns a copy made under the lock, so it can be called while the worker is still adding files.
QStringList TCleanTracksThread::CleanedFiles() const {
    std::lock_guard lock(fLock);
    return fCleanedFiles;
}

std::vector<TCleanedTrack> TCleanTracksThread::CleanedTracks() const {
    std::lock_guard lock(fLock);
    return fCleanedTracks;
}

void TCleanTracksThread::Execute() {
    pthread_setname_np(pthread_self(), "CleanTracks");
    if (!fHasTracks) {
        LogError(QStringLiteral("TDlgCleanTracks - No tracks assigned"));
    } else {
        Log(QStringLiteral("TDlgCleanTracks - Start"), TLogLevel::llInfo);
        const int count = static_cast<int>(fEntries.size());
        for (int i = 0; i < count && !fTerminated; ++i) {
            const TCleanTrackEntry& entry = fEntries[static_cast<std::size_t>(i)];
            // Sent before the file is handled, and for skipped files too, so the value runs from 1
            // up to count unless the run is stopped.
            FireProgressEvent(i + 1, count, entry.Filename);
            if (entry.InUse) {
                LogWarning(Format(QStringLiteral("%s: File in use, unable to clean"), {entry.Filename}));
                continue;
            }
            // A failure costs only this file and the loop goes on. An exception leaving the thread
            // function would end the whole program.
            try {
                CleanFile(entry);
            } catch (const std::exception& e) {
                LogError(Format(QStringLiteral("%s: Error cleaning track"), {entry.Filename}) +
                         QStringLiteral(" (%1)").arg(QString::fromUtf8(e.what())));
            } catch (...) {
                LogError(Format(QStringLiteral("%s: Error cleaning track"), {entry.Filename}) +
                         QStringLiteral(" (unknown error)"));
            }
        }
    }
    Log(QStringLiteral("TDlgCleanTracks - End"), TLogLevel::llInfo);
    // Set before the event is queued, so its handler already finds the run finished. A stopped run
    // ends here too.
    fFinished = true;
    FireFinishedEvent();
}

// True only when a corrected file was saved. Read and save failures are thrown, and Execute logs
// them against the file's name.
bool TCleanTracksThread::CleanFile(const TCleanTrackEntry& aEntry) {
    // A copy of its own, read from the file: nothing the main thread holds is touched.
    TTrack copy;
    copy.SetFilename(aEntry.FullFilename);
    copy.LoadFromFile(true);
    if (!copy.BodyLoaded())
        throw EReadError(QStringLiteral("the track file '%1' could not be read").arg(aEntry.FullFilename));
    TTrackpoints& points = *copy.TrackPoints();
    // The times are compared by index after the repair, so this depends on CleanData leaving the
    // points in their places.
    std::vector<TDateTime> before;
    before.reserve(static_cast<std::size_t>(points.Count()));
    for (const TTrackpoint* point : points)
        before.push_back(point->DateTimeUTC());
    const int corrections = points.CleanData();
    // Without corrections the file is not rewritten and gets no record.
    if (corrections == 0) {
        Log(Format(QStringLiteral("%s: Clean"), {aEntry.Filename}), TLogLevel::llInfo);
        return false;
    }
    // The old file stays as it was when the new one cannot be written completely.
    if (!copy.SaveToOwnFile(true))
        throw EStreamError(QStringLiteral("the repaired track could not be saved"));
    // Built only after a successful save, so a record means that the file on disk holds the
    // repair. Changes lists just the points whose time moved; PointCount later tells whether a
    // loaded track has the same number of points.
    TCleanedTrack cleaned{aEntry.Filename, aEntry.FullFilename, points.Count(), {}};
    for (int i = 0; i < points.Count(); ++i) {
        const TDateTime after = points[i]->DateTimeUTC();
        if (after != before[static_cast<std::size_t>(i)])
            cleaned.Changes.push_back({i, before[static_cast<std::size_t>(i)], after});
    }
    {
        // Both lists grow under one lock, so their entries stay in step.
        std::lock_guard lock(fLock);
        fCleanedFiles << aEntry.Filename;
        fCleanedTracks.push_back(std::move(cleaned));
    }
    Log(Format(QStringLiteral("%s: Applied %d corrections"), {aEntry.Filename, corrections}),
        TLogLevel::llInfo);
    return true;
}

void TCleanTracksThread::FireProgressEvent(int aValue, int aMax, const QString& aFilename) {
    if (!fOnThreadProgress)
        return;
    // The call may run after this object is gone, so the handler and the values are copied and
    // sender is used only while fAlive exists. This holds only if the object is destroyed on the
    // thread that runs the queue.
    QueueToMain([alive = std::weak_ptr<int>(fAlive), handler = fOnThreadProgress, sender = this, aValue, aMax,
                 aFilename] {
        if (alive.expired())
            return;
        RunLogged("TCleanTracksThread.FireProgressEvent", [&] { handler(sender, aValue, aMax, aFilename); });
    });
}

void TCleanTracksThread::FireFinishedEvent() {
    if (!fOnThreadFinished)
        return;
    QueueToMain([alive = std::weak_ptr<int>(fAlive), handler = fOnThreadFinished, sender = this] {
        if (alive.expired())
            return;
        RunLogged("TCleanTracksThread.FireFinishedEvent", [&] { handler(sender); });
    });
}

void ApplyCleanedTracks(TTracks& aTracks, const std::vector<TCleanedTrack>& aCleaned) {
    for (const TCleanedTrack& cleaned : aCleaned) {
        TTrack* track = aTracks.Tracks().TrackByFilename(cleaned.Filename);
        // The file name alone is not enough: a track of the same name in another folder must not
        // receive these changes.
        if (!track || track->FullFilename() != cleaned.FullFilename) {
            LogWarning(Format(QStringLiteral("%s: cleaned, but no longer listed"), {cleaned.Filename}));
            continue;
        }
        if (TCleanTracksThread::IsTrackInUse(aTracks, *track)) {
            LogWarning(Format(QStringLiteral("%s: cleaned, but in use now; its file holds the repair"),
                              {cleaned.Filename}));
            continue;
        }
        RunLogged("ApplyCleanedTracks", [&] {
            // Without a loaded body there are no points to patch; reading the file brings in the
            // repaired ones.
            if (!track->BodyLoaded()) {
                track->LoadFromFile(false);
                return;
            }
            TTrackpoints& points = *track->TrackPoints();
            // All checks come before the first write, so a track gets either every change or none.
            // The equal count also keeps the recorded indexes in range: 498 loaded points against
            // 500 in the file are refused before an index is used.
            bool same = points.Count() == cleaned.PointCount;
            for (std::size_t i = 0; same && i < cleaned.Changes.size(); ++i)
                same = points[cleaned.Changes[i].Index]->DateTimeUTC() == cleaned.Changes[i].Before;
            if (!same) {
                LogWarning(Format(QStringLiteral("%s: cleaned, but the loaded points differ from the file"),
                                  {cleaned.Filename}));
                return;
            }
            // The same values as the file now holds: nothing is left to save.
            for (const TCleanedTrack::TTimeChange& change : cleaned.Changes) {
                TTrackpoint* point = points[change.Index];
                point->BeginUpdate();
                point->SetDateTimeUTC(change.After);
                point->EndUpdate();
            }
        });
    }
}
