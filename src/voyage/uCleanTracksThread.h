#pragma once

// The repair of hour glitches in every stored track, on a thread of its own.
//
// The listed tracks belong to the main thread: pages, the map and the recorder hold their
// points. So the worker never touches them. When it is created (on the main thread) it takes
// down, in collection order, the file names of the tracks and whether each is in use; the
// walk then reads each file that is not in use into a private copy, repairs the copy's points
// (TTrackpoints.CleanData), writes it back atomically with the old file kept as backup and
// frees the copy. What it repaired goes back to the main thread with the finished event;
// ApplyCleanedTracks then brings the listed tracks up to date with their files there.
//
// In use is: receiving fixes or paused (any tracking state), marked active or in playback by
// the collection, shown on a track page (its tag object), or holding changes not yet saved
// (the file would not be what the user has).
//
// Progress and the end are queued to the main thread, and dropped when the thread object
// was freed before they ran.

#include "uDateTime.h"
#include "uObject.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TTrack;
class TTracks;

using TCleanTracksProgressEvent =
    std::function<void(TObject* Sender, int aValue, int aMax, const QString& aFilename)>;
using TCleanTracksNotifyEvent = std::function<void(TObject* Sender)>;

// One track of the collection as the walk sees it.
struct TCleanTrackEntry {
    QString Filename;     // bare, as logged and shown
    QString FullFilename; // the file the copy is read from
    bool InUse = false;
};

// What the walk changed in one file: the points whose time it set, as (index, time before,
// time after), so that a body loaded on the main thread can follow without being reloaded.
struct TCleanedTrack {
    QString Filename;
    QString FullFilename;
    int PointCount = 0;
    struct TTimeChange {
        int Index = 0;
        TDateTime Before = 0;
        TDateTime After = 0;
    };
    std::vector<TTimeChange> Changes;
};

class TCleanTracksThread : public TObject {
public:
    // Takes down the collection's tracks now, on the calling (main) thread; the walk starts
    // with Start. Without a collection the walk only logs that none was given.
    explicit TCleanTracksThread(const TTracks* aTracks);
    // The same walk over a list taken elsewhere.
    explicit TCleanTracksThread(std::vector<TCleanTrackEntry> aEntries);
    // Asks the walk to stop after the track it is on and waits for it.
    ~TCleanTracksThread() override;
    TCleanTracksThread(const TCleanTracksThread&) = delete;
    TCleanTracksThread& operator=(const TCleanTracksThread&) = delete;

    // Whether aTrack of aTracks may not be repaired now (see above). Main thread.
    static bool IsTrackInUse(const TTracks& aTracks, const TTrack& aTrack);
    static std::vector<TCleanTrackEntry> TakeEntries(const TTracks& aTracks);

    // Once; later calls do nothing. Set the events first.
    void Start();
    void Terminate() { fTerminated = true; }
    bool Terminated() const { return fTerminated; }
    // Waits for the walk to end (not from the walk itself).
    void WaitFor();
    bool Finished() const { return fFinished; }

    void SetOnThreadProgress(TCleanTracksProgressEvent aValue) { fOnThreadProgress = std::move(aValue); }
    void SetOnThreadFinished(TCleanTracksNotifyEvent aValue) { fOnThreadFinished = std::move(aValue); }

    const std::vector<TCleanTrackEntry>& Entries() const { return fEntries; }
    // The file names of the tracks that received corrections, in walk order.
    QStringList CleanedFiles() const;
    std::vector<TCleanedTrack> CleanedTracks() const;

private:
    void Execute();
    // Repairs one file; false when nothing needed it.
    bool CleanFile(const TCleanTrackEntry& aEntry);
    void FireProgressEvent(int aValue, int aMax, const QString& aFilename);
    void FireFinishedEvent();

    bool fHasTracks = false;
    std::vector<TCleanTrackEntry> fEntries; // read-only while the walk runs
    mutable std::mutex fLock;
    QStringList fCleanedFiles;                 // under fLock
    std::vector<TCleanedTrack> fCleanedTracks; // under fLock
    TCleanTracksProgressEvent fOnThreadProgress;
    TCleanTracksNotifyEvent fOnThreadFinished;
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fFinished{false};
    bool fStarted = false;
    std::thread fThread;
    // Queued events check it on the main thread, so none runs after the object is gone.
    std::shared_ptr<int> fAlive = std::make_shared<int>(0);
};

// Brings the listed tracks of aTracks up to date with the files the walk repaired: a track
// with only its header reads the header again; a track whose body is loaded (a preview on
// the map) gets the new times in its own points, so whoever holds them keeps valid points.
// A track gone from the list, in use by now, or whose points are no longer those the walk
// read is left alone with a warning. Main thread.
void ApplyCleanedTracks(TTracks& aTracks, const std::vector<TCleanedTrack>& aCleaned);
