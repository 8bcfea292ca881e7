#pragma once

#include "uCourseCalculation.h"
#include "uReadingThread.h"
#include "uWLSLocationHub.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class TTestTrackReader;

// The reader of a location source: turns fixes into RMC sentences, with speed and course
// from consecutive fixes, at most one per report interval. Live, the location hub pushes the
// platform's fixes in through TWLSFixSinkAdapter; in a test run the reader plays a test-track
// file, one point per interval on a simulated clock, and ends after the last point.
class TReadingThread_WLS : public TReadingThread {
public:
    TReadingThread_WLS(const TReaderArgs& aArgs, std::uint32_t aReportIntervalMs, bool aTestRun,
                       const QString& aTestTrackFile);
    // The positional form: the same as TReaderArgs::Of(...) and the kind's own values.
    TReadingThread_WLS(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                       TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify,
                       TReadingLogEvent aOnLog, TSentenceReceivedEvent aOnSentenceReceived,
                       TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                       TReadingTimeOutEvent aOnNMEATimeOut, std::uint32_t aReportIntervalMs, bool aTestRun,
                       const QString& aTestTrackFile);
    ~TReadingThread_WLS() override;

    const char* ClassName() const override { return "TReadingThread_WLS"; }

    // The report interval, at least 300 ms.
    std::uint32_t EffectiveReportIntervalMs() const;
    // The smallest time between two fixes that are used, in seconds.
    double MinDeltaSecs() const;
    bool TestRun() const { return fTestRun; }

    // Every fix, live (on the thread of the sensor's events) or from the test file (on the
    // reader's thread).
    void HandleNewLocation(double aLatitude, double aLongitude, TDateTime aUtcTime);

protected:
    void UpdateCoordinates(double aLatitude, double aLongitude, TDateTime aUtcTime);
    bool TryReadNextTestPoint(double& aLatitude, double& aLongitude);
    TNMEADataMessage ReadSentence() override;

private:
    // Fields up to fHasNewData are guarded by the reader's lock.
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
    // This reader's own course reference, so that another motion reader running at the same
    // time never bends this one's course.
    TCourseState fCourseState;

    TAutoResetEvent fNewData;

    std::uint32_t fReportIntervalMs;
    bool fFirstFixHandled = false;
    bool fTestRun;
    QString fTestTrackFile;
    std::unique_ptr<TTestTrackReader> fTestReader;
    int fTestLineNo = 0;
    bool fTestEOFReached = false;
    bool fTestDoneSent = false;
    std::uint64_t fTestNextTickMS = 0;
    TDateTime fTestUtc = 0;
};

// The hub's fix sink on one reader. It does not own the reader: the engine frees the hub
// (and detaches the adapter) before it lets the reader go.
class TWLSFixSinkAdapter : public IWLSFixSink {
public:
    explicit TWLSFixSinkAdapter(TReadingThread_WLS* aThread) : fThread(aThread) {}
    void PushFix(const TWLSFix& aFix) override;
    // Later fixes are dropped; returns once a fix being handed over has arrived.
    void Detach();

private:
    std::mutex fLock;
    TReadingThread_WLS* fThread;
};
