#pragma once

#include "uReadingThread.h"
#include "uTrackingTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Plays the points of a recorded track as RMC sentences, one per call, paced by the
// recorded time between the points divided by the speed multiplier. The owner may pause,
// change the speed and move the position while it plays; it hears of every point released
// and of the end of the track.
class TTrackReadingThread : public TReadingThread {
public:
    // Waits aWaitMs before the next point is released, returning early as soon as
    // aStopWaiting answers true (stop, pause or a jump).
    using TPlaybackWait =
        std::function<void(std::int64_t aWaitMs, const std::function<bool()>& aStopWaiting)>;

    TTrackReadingThread(const TReaderArgs& aArgs, TTrackpoints* aTrackPoints, double aPlaybackSpeed,
                        TNotifyEvent aOnTrackingDone, TTrackpointChangeEvent aOnTrackpointChange);
    // The positional form: the same as TReaderArgs::Of(...) and the kind's own values.
    TTrackReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                        TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify,
                        TReadingLogEvent aOnLog, TSentenceReceivedEvent aOnSentenceReceived,
                        TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                        TReadingTimeOutEvent aOnNMEATimeOut, TTrackpoints* aTrackPoints,
                        double aPlaybackSpeed, TNotifyEvent aOnTrackingDone,
                        TTrackpointChangeEvent aOnTrackpointChange);
    ~TTrackReadingThread() override;

    const char* ClassName() const override { return "TTrackReadingThread"; }

    // Moves the position by time; each ends a wait in progress when the position moved.
    void FastForward(double aMinutes);
    void FastBackward(double aMinutes);
    void JumpToOffset(double aMinutesFromStart);
    void JumpToTime(TDateTime aTimeUTC);

    bool GetPause();
    void SetPause(bool aValue);
    double GetSpeedMultiplier();
    void SetSpeedMultiplier(double aValue);
    std::int64_t GetCountLines();
    TReadingProgressEvent GetOnUpdateControls();
    void SetOnUpdateControls(TReadingProgressEvent aValue);

    // Replaces the sliced sleep that paces the points (set before Start). The playback
    // tests measure the waits on the recorded times this way instead of on the clock.
    void SetPlaybackWait(TPlaybackWait aWait);

    // The wait in milliseconds between a point recorded at aLastUTC and the next one at
    // aNextUTC: the recorded gap divided by the speed, rounded half to even; 0 when the speed
    // is 0 or less or either time is unknown (0).
    static std::int64_t PlaybackWaitMs(TDateTime aLastUTC, TDateTime aNextUTC, double aSpeed);

protected:
    TNMEADataMessage ReadSentence() override;

    void DoTrackpointChange(TTrackpoint* aPoint);
    void TrackingDone();
    void UpdateControls(std::int64_t aMax, std::int64_t aValue);

private:
    TNMEADataMessage EndOfTrack(TNMEADataMessage aMsg);
    void Moved();

    TTrackpoints* fTrackPoints; // not owned
    std::int64_t iTrackpoint = -1;
    std::int64_t fCountLines = 0;
    std::int64_t fUpdateInterval = 10;
    double fSpeedMultiplier = 1;
    double fLastTimestampUTC = 0;
    bool fPause = false;
    std::atomic<std::int32_t> fSleepToken{0};
    TReadingProgressEvent fOnUpdateControls;
    TNotifyEvent fOnTrackingDone;
    TTrackpointChangeEvent fOnTrackpointChange;
    TPlaybackWait fPlaybackWait;

public:
    // At most this many point events wait for the main thread; the reader waits for the
    // main thread beyond it.
    static constexpr int cMaxPendingPoints = 32;
    // The point events handed to the main thread and not yet run (or dropped) there.
    struct TPointBacklog;

private:
    std::shared_ptr<TPointBacklog> fPointBacklog;
};
