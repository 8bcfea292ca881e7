#pragma once

#include "uCourseCalculation.h"
#include "uReadingThread.h"

// Turns clicks on the chart into RMC sentences: the speed and course come from the previous
// click, so dragging the ship around by clicks looks like sailing. The chart hands each click
// over with UpdateCoordinates (main thread); the reader thread emits what is waiting. The
// course state belongs to this reader alone.
class TMouseClickReadingThread : public TReadingThread {
public:
    explicit TMouseClickReadingThread(const TReaderArgs& aArgs);
    // The positional form: the same as TReaderArgs::Of(...) and the kind's own values.
    TMouseClickReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                             TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                             TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                             TSentenceReceivedEvent aOnSentenceReceived, TReadingProgressEvent aOnProgress,
                             TReadingErrorEvent aOnError, TReadingTimeOutEvent aOnNMEATimeOut);
    ~TMouseClickReadingThread() override;

    const char* ClassName() const override { return "TMouseClickReadingThread"; }

    // One click in degrees, at the current time (UTC) or at aNowUTC.
    void UpdateCoordinates(double aLatitude, double aLongitude);
    void UpdateCoordinates(double aLatitude, double aLongitude, TDateTime aNowUTC);

protected:
    TNMEADataMessage ReadSentence() override;

private:
    TDateTime fDateTime = 0;
    double fLatitude = 0;
    double fLongitude = 0;
    double fSpeed = 0;
    double fCourse = 0;
    double fPrevLatitude = 0;
    double fPrevLongitude = 0;
    TDateTime fPrevTime = 0;
    bool fHasPrevFix = false;
    bool fFirstFixPending = false;
    bool fHasNewData = false;
    TCourseState fCourseState;
    TAutoResetEvent fNewData;
};

// Hands one chart click to every mouse-click reader among aThreads (main thread), made now
// or at aNowUTC.
void UpdateMouseClickReaders(const TSourceThreads& aThreads, double aLatitude, double aLongitude);
void UpdateMouseClickReaders(const TSourceThreads& aThreads, double aLatitude, double aLongitude,
                             TDateTime aNowUTC);
