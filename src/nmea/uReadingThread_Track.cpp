#include "uReadingThread_Track.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uNMEAUtils.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

struct TTrackReadingThread::TPointBacklog {
    std::mutex Lock;
    std::condition_variable Taken;
    int Count = 0;
};

namespace {

// Counts one point event as outstanding for as long as its queued call exists: the last copy
// goes when the call has run on the main thread, or when it was dropped unrun.
class TPendingPoint {
public:
    explicit TPendingPoint(std::shared_ptr<TTrackReadingThread::TPointBacklog> aBacklog);
    ~TPendingPoint();
    TPendingPoint(const TPendingPoint&) = delete;
    TPendingPoint& operator=(const TPendingPoint&) = delete;

private:
    std::shared_ptr<TTrackReadingThread::TPointBacklog> fBacklog;
};

} // namespace

TTrackReadingThread::TTrackReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                                         TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                                         TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                                         TSentenceReceivedEvent aOnSentenceReceived,
                                         TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                                         TReadingTimeOutEvent aOnNMEATimeOut, TTrackpoints* aTrackPoints,
                                         double aPlaybackSpeed, TNotifyEvent aOnTrackingDone,
                                         TTrackpointChangeEvent aOnTrackpointChange)
    : TTrackReadingThread(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                          std::move(aOnNotify), std::move(aOnLog),
                                          std::move(aOnSentenceReceived), std::move(aOnProgress),
                                          std::move(aOnError), std::move(aOnNMEATimeOut)),
                          aTrackPoints, aPlaybackSpeed, aOnTrackingDone, aOnTrackpointChange) {}

TTrackReadingThread::TTrackReadingThread(const TReaderArgs& aArgs, TTrackpoints* aTrackPoints,
                                         double aPlaybackSpeed, TNotifyEvent aOnTrackingDone,
                                         TTrackpointChangeEvent aOnTrackpointChange)
    : TReadingThread(aArgs), fTrackPoints(aTrackPoints), fSpeedMultiplier(aPlaybackSpeed),
      fOnTrackingDone(std::move(aOnTrackingDone)), fOnTrackpointChange(std::move(aOnTrackpointChange)),
      fPointBacklog(std::make_shared<TPointBacklog>()) {
    try {
        const int count = fTrackPoints ? fTrackPoints->Count() : 0;
        Log(Format(QStringLiteral("TTrackReadingThread: %d points, playbackspeed  %.1f"),
                   {count, aPlaybackSpeed}),
            TEngineLogLevel::llNormal);
        fCountLines = count;
        ReportProgress(count, 0);
    } catch (const std::exception& e) {
        ReportException(
            Format(QStringLiteral("Error opening track: %s (Pcode: %d)"), {ExceptionMessage(e), 9061}), 9061);
    }
}

TTrackReadingThread::~TTrackReadingThread() {
    // The thread reads the points and the events of this object: it ends before they go.
    Cancel();
    WaitFor();
    // Point reports still queued are dropped: they name points of a track that may go
    // with this reader.
    DropQueuedCalls();
}

std::int64_t TTrackReadingThread::PlaybackWaitMs(TDateTime aLastUTC, TDateTime aNextUTC, double aSpeed) {
    if (!(aSpeed > 0) || !(aLastUTC > 0) || !(aNextUTC > 0))
        return 0;
    // The recorded gap to the microsecond first: time stamps are kept as fractions of a day,
    // and a gap of exactly half a millisecond after the division must stay a half.
    const double gapMs = std::round(std::fabs(aNextUTC - aLastUTC) * MSPerDay * 1000.0) / 1000.0;
    return static_cast<std::int64_t>(std::nearbyint(gapMs / aSpeed)); // halves to even
}

void TTrackReadingThread::SetPlaybackWait(TPlaybackWait aWait) {
    TReaderLock guard(*this);
    fPlaybackWait = std::move(aWait);
}

TNMEADataMessage TTrackReadingThread::EndOfTrack(TNMEADataMessage aMsg) {
    Log(QStringLiteral("End of trackpoints reached."), TEngineLogLevel::llDetailed);
    aMsg.Sentence = NMEADoneMarker;
    TrackingDone();
    return aMsg;
}

TNMEADataMessage TTrackReadingThread::ReadSentence() {
    TNMEADataMessage msg = TReadingThread::ReadSentence();
    try {
        const std::int64_t count = fTrackPoints ? fTrackPoints->Count() : 0;
        TDateTime lastTime = 0;
        TDateTime nextTime = 0;
        TPlaybackWait customWait;
        // The end is decided under the lock but reported outside it: the owner's handler runs
        // on the main thread, which may want the lock meanwhile.
        bool atEnd;
        {
            TReaderLock guard(*this);
            atEnd = iTrackpoint >= count - 1;
        }
        if (atEnd)
            return EndOfTrack(msg);

        WaitWhile([this] { return GetPause() && !GetDone() && !Terminated(); });

        {
            TReaderLock guard(*this);
            const std::int64_t next = iTrackpoint + 1;
            if (next >= 0 && next < count)
                nextTime = fTrackPoints->Items(static_cast<int>(next))->DateTimeUTC();
            lastTime = fLastTimestampUTC;
            customWait = fPlaybackWait;
        }

        const std::int64_t wait = PlaybackWaitMs(lastTime, nextTime, GetSpeedMultiplier());
        if (wait > 0) {
            const std::int32_t token = fSleepToken.load();
            const std::function<bool()> stopWaiting = [this, token] {
                return GetDone() || Terminated() || GetPause() || fSleepToken.load() != token;
            };
            if (customWait)
                customWait(wait, stopWaiting);
            else
                SlicedWait(wait, stopWaiting);
        }
        // A stopped playback releases nothing more: the ship must not move after the stop.
        if (GetDone() || Terminated())
            return msg;

        TTrackpoint* point = nullptr;
        std::int64_t index;
        {
            TReaderLock guard(*this);
            ++iTrackpoint;
            index = iTrackpoint;
            if (index >= 0 && index < count)
                point = fTrackPoints->Items(static_cast<int>(index));
        }
        if (!point)
            return EndOfTrack(msg);

        const std::uint32_t counter = ++fMessagesRead;
        if (fUpdateInterval > 0 && counter % fUpdateInterval == 0) {
            ReportProgress(fCountLines, counter);
            UpdateControls(fCountLines, counter);
        }
        Log(Format(QStringLiteral("Read trackpoint: %d"), {static_cast<qlonglong>(index)}),
            TEngineLogLevel::llDetailed);
        DoTrackpointChange(point);

        const TDateTime time = point->DateTimeUTC();
        msg.Sentence =
            ConstructRMCSentence(point->Lat(), point->Lng(), point->Course(), point->Speed(), time);
        msg.UTCTimestamp = time; // the recorded clock, not the clock of the replay
        {
            TReaderLock guard(*this);
            fLastTimestampUTC = time;
        }
    } catch (const std::exception& e) {
        ReportException(
            Format(QStringLiteral("Unexpected error in ReadSentence at class '%s': %s (Pcode: %d)"),
                   {ExceptionClassName(e), ExceptionMessage(e), 9062}),
            9062);
    }
    return msg;
}

void TTrackReadingThread::DoTrackpointChange(TTrackpoint* aPoint) {
    TTrackpointChangeEvent handler;
    {
        TReaderLock guard(*this);
        handler = fOnTrackpointChange;
    }
    if (!handler)
        return;
    if (!IsMainThread()) {
        // At the fastest speed points come far quicker than the main thread can show them.
        // Unbounded, the queued calls pile up with the track and the event loop gets no turn
        // until they are worked off (seconds on a long track); so the reader waits here for
        // the main thread while too many are outstanding. Every point is still delivered.
        std::unique_lock lock(fPointBacklog->Lock);
        while (fPointBacklog->Count >= cMaxPendingPoints && !GetDone() && !Terminated())
            fPointBacklog->Taken.wait_for(lock, WaitSlice);
    }
    auto pending = std::make_shared<TPendingPoint>(fPointBacklog);
    QueueCall([handler, self = this, aPoint, pending] {
        // The owner's failure must not leave the event loop.
        RunLogged("TTrackReadingThread.DoTrackpointChange", [&] { handler(self, aPoint); });
    });
}

namespace {

TPendingPoint::TPendingPoint(std::shared_ptr<TTrackReadingThread::TPointBacklog> aBacklog)
    : fBacklog(std::move(aBacklog)) {
    std::lock_guard lock(fBacklog->Lock);
    ++fBacklog->Count;
}

TPendingPoint::~TPendingPoint() {
    {
        std::lock_guard lock(fBacklog->Lock);
        --fBacklog->Count;
    }
    fBacklog->Taken.notify_all();
}

} // namespace

void TTrackReadingThread::TrackingDone() {
    TNotifyEvent handler;
    {
        TReaderLock guard(*this);
        handler = fOnTrackingDone;
    }
    if (!handler)
        return;
    SyncToMain([&] { RunLogged("TTrackReadingThread.TrackingDone", [&] { handler(this); }); });
}

void TTrackReadingThread::UpdateControls(std::int64_t aMax, std::int64_t aValue) {
    TReadingProgressEvent handler = GetOnUpdateControls();
    if (!handler)
        return;
    const int id = GetSourceID();
    SyncToMain(
        [&] { RunLogged("TTrackReadingThread.UpdateControls", [&] { handler(this, id, aMax, aValue); }); });
}

// --- position ---

void TTrackReadingThread::Moved() {
    ++fSleepToken;
    fLastTimestampUTC = fTrackPoints->Items(static_cast<int>(iTrackpoint))->DateTimeUTC();
}

void TTrackReadingThread::FastForward(double aMinutes) {
    TReaderLock guard(*this);
    const std::int64_t count = fTrackPoints ? fTrackPoints->Count() : 0;
    if (iTrackpoint < 0 || iTrackpoint >= count)
        return;
    const std::int64_t from = iTrackpoint;
    const TDateTime limit =
        fTrackPoints->Items(static_cast<int>(iTrackpoint))->DateTimeUTC() + aMinutes / 1440.0;
    while (iTrackpoint < count - 1 &&
           fTrackPoints->Items(static_cast<int>(iTrackpoint + 1))->DateTimeUTC() <= limit)
        ++iTrackpoint;
    if (iTrackpoint != from)
        Moved();
}

void TTrackReadingThread::FastBackward(double aMinutes) {
    TReaderLock guard(*this);
    const std::int64_t count = fTrackPoints ? fTrackPoints->Count() : 0;
    // Past the end (the last point released) there is no point to measure from.
    if (iTrackpoint <= 0 || iTrackpoint >= count)
        return;
    const std::int64_t from = iTrackpoint;
    const TDateTime limit =
        fTrackPoints->Items(static_cast<int>(iTrackpoint))->DateTimeUTC() - aMinutes / 1440.0;
    while (iTrackpoint > 0 && fTrackPoints->Items(static_cast<int>(iTrackpoint - 1))->DateTimeUTC() >= limit)
        --iTrackpoint;
    if (iTrackpoint != from)
        Moved();
}

void TTrackReadingThread::JumpToOffset(double aMinutesFromStart) {
    TReaderLock guard(*this);
    if (!fTrackPoints || fTrackPoints->Count() == 0)
        return;
    JumpToTime(fTrackPoints->Items(0)->DateTimeUTC() + aMinutesFromStart / 1440.0);
}

void TTrackReadingThread::JumpToTime(TDateTime aTimeUTC) {
    TReaderLock guard(*this);
    const int count = fTrackPoints ? fTrackPoints->Count() : 0;
    for (int i = 0; i < count; ++i) {
        if (fTrackPoints->Items(i)->DateTimeUTC() >= aTimeUTC) {
            iTrackpoint = i;
            Moved();
            return;
        }
    }
}

// --- properties ---

bool TTrackReadingThread::GetPause() {
    TReaderLock guard(*this);
    return fPause;
}

void TTrackReadingThread::SetPause(bool aValue) {
    TReaderLock guard(*this);
    fPause = aValue;
}

double TTrackReadingThread::GetSpeedMultiplier() {
    TReaderLock guard(*this);
    return fSpeedMultiplier;
}

void TTrackReadingThread::SetSpeedMultiplier(double aValue) {
    TReaderLock guard(*this);
    fSpeedMultiplier = aValue;
}

std::int64_t TTrackReadingThread::GetCountLines() {
    TReaderLock guard(*this);
    return fCountLines;
}

TReadingProgressEvent TTrackReadingThread::GetOnUpdateControls() {
    TReaderLock guard(*this);
    return fOnUpdateControls;
}

void TTrackReadingThread::SetOnUpdateControls(TReadingProgressEvent aValue) {
    TReaderLock guard(*this);
    fOnUpdateControls = std::move(aValue);
}
