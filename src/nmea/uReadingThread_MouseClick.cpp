/*
 * Derives speed and course from pairs of successive clicks and passes the result to the reader
 * thread as one pending fix. UpdateCoordinates fills that fix under the reader lock and signals an
 * event; ReadSentence waits on the event, takes the same lock and builds the RMC sentence. There
 * is a single slot, not a queue, so a click that comes before the last fix was read replaces it.
 */
#include "uReadingThread_MouseClick.h"

#include "uNMEAUtils.h"

TMouseClickReadingThread::TMouseClickReadingThread(
    int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue, TNMEAFilter* aFilter,
    std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
    TSentenceReceivedEvent aOnSentenceReceived, TReadingProgressEvent aOnProgress,
    TReadingErrorEvent aOnError, TReadingTimeOutEvent aOnNMEATimeOut)
    : TMouseClickReadingThread(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                               std::move(aOnNotify), std::move(aOnLog),
                                               std::move(aOnSentenceReceived), std::move(aOnProgress),
                                               std::move(aOnError), std::move(aOnNMEATimeOut))) {}

TMouseClickReadingThread::TMouseClickReadingThread(const TReaderArgs& aArgs) : TReadingThread(aArgs) {
    Log(QStringLiteral("TMouseClickReadingThread"), TEngineLogLevel::llNormal);
}

TMouseClickReadingThread::~TMouseClickReadingThread() {
    // Wake a waiting read, then let the thread end before its fields go.
    fNewData.Signal();
    Cancel();
    WaitFor();
}

void TMouseClickReadingThread::UpdateCoordinates(double aLatitude, double aLongitude) {
    UpdateCoordinates(aLatitude, aLongitude, NowUTC());
}

void TMouseClickReadingThread::UpdateCoordinates(double aLatitude, double aLongitude, TDateTime aNowUTC) {
    bool announce = false;
    {
        // Held over the whole update, so that the reader cannot combine the position of one click
        // with the speed or course of another.
        TReaderLock guard(*this);
        if (!fHasPrevFix) {
            // The first click only sets the start: speed and course need a second one.
            fPrevLatitude = aLatitude;
            fPrevLongitude = aLongitude;
            fPrevTime = aNowUTC;
            fHasPrevFix = true;
            fFirstFixPending = true;
            return;
        }
        // TDateTime counts days, hence 86400 seconds: clicks 2 s apart give a dt of 2.
        const double dt = (aNowUTC - fPrevTime) * 86400.0;
        // The lower bound also keeps dt well away from zero for the division below, and catches a
        // negative dt when the clock was set back.
        if (dt < 0.3 || dt > 10) {
            // Too quick to be a move, or too late to be the same one.
            fPrevTime = aNowUTC;
            return;
        }
        const double distance = CalcDistance(aLatitude, aLongitude, fPrevLatitude, fPrevLongitude);
        // Practically the same spot: there is no move to take a course from, so no sentence
        // results.
        if (distance < 0.001) {
            fPrevTime = aNowUTC;
            return;
        }
        // Distance per second scaled to an hour: 0.01 in 2 s gives 18 per hour, in the distance
        // unit of CalcDistance.
        fSpeed = distance / dt * 3600.0;
        fCourse = CalcCourse(fCourseState, aLatitude, aLongitude, fPrevLatitude, fPrevLongitude);
        // With clicks A, B and C, the fix made at B carries the position and time of A with the
        // speed and course of the leg from A to B; the one made at C carries C itself.
        if (fFirstFixPending) {
            // The ship starts at the first click, heading for the second.
            fLatitude = fPrevLatitude;
            fLongitude = fPrevLongitude;
            fDateTime = fPrevTime;
            fFirstFixPending = false;
        } else {
            fLatitude = aLatitude;
            fLongitude = aLongitude;
            fDateTime = aNowUTC;
        }
        fPrevLatitude = aLatitude;
        fPrevLongitude = aLongitude;
        fPrevTime = aNowUTC;
        fHasNewData = true;
        announce = true;
    }
    // Signalled after the lock is released, so that the woken reader does not run straight into
    // it.
    if (announce)
        fNewData.Signal();
}

TNMEADataMessage TMouseClickReadingThread::ReadSentence() {
    TNMEADataMessage msg = TReadingThread::ReadSentence();
    while (!GetDone() && !Terminated()) {
        // The short time-out brings the loop back to its stop checks even when nobody clicks.
        if (!fNewData.Wait(std::chrono::milliseconds(50)))
            continue;
        TReaderLock guard(*this);
        // A wake-up can come without a fix: from the destructor, or when the previous wake-up
        // already took the newer data.
        if (!fHasNewData)
            continue;
        msg.Sentence = ConstructRMCSentence(fLatitude, fLongitude, fCourse, fSpeed, fDateTime);
        // The message bears the time of the fix, not the moment it was read.
        msg.UTCTimestamp = fDateTime;
        fHasNewData = false;
        ++fMessagesRead;
        return msg;
    }
    return msg; // stopped: the empty sentence, which the loop skips
}

void UpdateMouseClickReaders(const TSourceThreads& aThreads, double aLatitude, double aLongitude) {
    // The clock is read once here, so every reader gets the same time for this click.
    UpdateMouseClickReaders(aThreads, aLatitude, aLongitude, NowUTC());
}

void UpdateMouseClickReaders(const TSourceThreads& aThreads, double aLatitude, double aLongitude,
                             TDateTime aNowUTC) {
    // The cast gives null for readers of other kinds, which are passed over.
    for (TReadingThread* thread : aThreads.Items())
        if (auto* reader = dynamic_cast<TMouseClickReadingThread*>(thread))
            reader->UpdateCoordinates(aLatitude, aLongitude, aNowUTC);
}
