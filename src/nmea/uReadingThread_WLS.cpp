#include "uReadingThread_WLS.h"

#include "uFormat.h"
#include "uNMEASource_WLS.h"
#include "uNMEAUtils.h"

#include <QFileInfo>

#include <cmath>

TReadingThread_WLS::TReadingThread_WLS(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                                       TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                                       TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                                       TSentenceReceivedEvent aOnSentenceReceived,
                                       TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                                       TReadingTimeOutEvent aOnNMEATimeOut, std::uint32_t aReportIntervalMs,
                                       bool aTestRun, const QString& aTestTrackFile)
    : TReadingThread_WLS(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                         std::move(aOnNotify), std::move(aOnLog),
                                         std::move(aOnSentenceReceived), std::move(aOnProgress),
                                         std::move(aOnError), std::move(aOnNMEATimeOut)),
                         aReportIntervalMs, aTestRun, aTestTrackFile) {}

TReadingThread_WLS::TReadingThread_WLS(const TReaderArgs& aArgs, std::uint32_t aReportIntervalMs,
                                       bool aTestRun, const QString& aTestTrackFile)
    : TReadingThread(aArgs), fReportIntervalMs(aReportIntervalMs), fTestRun(aTestRun),
      fTestTrackFile(aTestRun ? aTestTrackFile : QString()) {
    Log(QStringLiteral("TReadingThread_WLS"), TEngineLogLevel::llNormal);
    if (!fTestRun)
        return;
    Log(Format(QStringLiteral("TESTRUN using %s as input"), {fTestTrackFile}), TEngineLogLevel::llNormal);
    fTestUtc = NowUTC();
    fTestNextTickMS = TickMs();
    if (QFileInfo(fTestTrackFile).isFile()) {
        fTestReader = std::make_unique<TTestTrackReader>(fTestTrackFile);
        if (!fTestReader->IsOpen())
            Log(Format(QStringLiteral("TESTRUN failed: file \"%s\" cannot be read"), {fTestTrackFile}),
                TEngineLogLevel::llNormal);
    } else {
        // Without a file the playback ends at its first step.
        Log(Format(QStringLiteral("TESTRUN failed: file \"%s\" does not exist"), {fTestTrackFile}),
            TEngineLogLevel::llNormal);
    }
}

TReadingThread_WLS::~TReadingThread_WLS() {
    // The thread reads the test file and the motion fields: it ends before they go.
    fNewData.Signal();
    Cancel();
    WaitFor();
}

std::uint32_t TReadingThread_WLS::EffectiveReportIntervalMs() const {
    return fReportIntervalMs < 300 ? 300 : fReportIntervalMs;
}

double TReadingThread_WLS::MinDeltaSecs() const {
    const double secs = EffectiveReportIntervalMs() / 1000.0;
    return secs < 0.3 ? 0.3 : secs;
}

void TReadingThread_WLS::HandleNewLocation(double aLatitude, double aLongitude, TDateTime aUtcTime) {
    Log(QStringLiteral("TReadingThread_WLS.HandleNewLocation - start"), TEngineLogLevel::llDetailed);
    if (!std::isfinite(aLatitude) || !std::isfinite(aLongitude))
        return;
    bool first = false;
    {
        TReaderLock guard(*this);
        first = !fFirstFixHandled;
        fFirstFixHandled = true;
    }
    if (first) {
        Log(QStringLiteral("TReadingThread_WLS.HandleNewLocation - first fix"), TEngineLogLevel::llDetailed);
        Log(Format(QStringLiteral("First fix: utc=%0:s lat=%1:.6f lon=%2:.6f"),
                   {DateTimeToQt(aUtcTime, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    aLatitude, aLongitude}),
            TEngineLogLevel::llNormal);
    }
    UpdateCoordinates(aLatitude, aLongitude, aUtcTime);
    Log(QStringLiteral("TReadingThread_WLS.HandleNewLocation - end"), TEngineLogLevel::llDetailed);
}

void TReadingThread_WLS::UpdateCoordinates(double aLatitude, double aLongitude, TDateTime aUtcTime) {
    Log(QStringLiteral("TReadingThread_WLS.UpdateCoordinates - start"), TEngineLogLevel::llDetailed);
    TReaderLock guard(*this);
    if (!fHasPrevFix) {
        fPrevLatitude = aLatitude;
        fPrevLongitude = aLongitude;
        fPrevTime = aUtcTime;
        fHasPrevFix = true;
        fFirstFixPending = false;
        fLatitude = aLatitude;
        fLongitude = aLongitude;
        fDateTime = aUtcTime;
        fSpeed = 0;
        fCourse = 0;
        fHasNewData = true;
        Log(QStringLiteral("TReadingThread_WLS.UpdateCoordinates - fire first NewDataEvent"),
            TEngineLogLevel::llDetailed);
        fNewData.Signal();
        return;
    }
    const double dt = (aUtcTime - fPrevTime) * 86400.0;
    // Too early (or from the past): dropped, and the reference stays, so the next fix is
    // measured against the last one used.
    if (dt < MinDeltaSecs() - 0.005)
        return;
    if (dt > 10) {
        // After a gap the motion starts again from this fix.
        fPrevLatitude = aLatitude;
        fPrevLongitude = aLongitude;
        fPrevTime = aUtcTime;
        fFirstFixPending = true;
        return;
    }
    const double distance = CalcDistance(aLatitude, aLongitude, fPrevLatitude, fPrevLongitude);
    if (distance > 0) {
        fSpeed = distance / dt * 3600.0;
        fCourse = CalcCourse(fCourseState, aLatitude, aLongitude, fPrevLatitude, fPrevLongitude);
    } else {
        fSpeed = 0;
    }
    if (fFirstFixPending) {
        fFirstFixPending = false;
        fLatitude = fPrevLatitude;
        fLongitude = fPrevLongitude;
        fDateTime = fPrevTime;
    } else {
        fLatitude = aLatitude;
        fLongitude = aLongitude;
        fDateTime = aUtcTime;
    }
    fPrevLatitude = aLatitude;
    fPrevLongitude = aLongitude;
    fPrevTime = aUtcTime;
    fHasNewData = true;
    Log(QStringLiteral("TReadingThread_WLS.UpdateCoordinates - fire NewDataEvent"),
        TEngineLogLevel::llDetailed);
    fNewData.Signal();
    guard.Unlock();
    Log(QStringLiteral("TReadingThread_WLS.UpdateCoordinates - end"), TEngineLogLevel::llDetailed);
}

bool TReadingThread_WLS::TryReadNextTestPoint(double& aLatitude, double& aLongitude) {
    if (!fTestReader)
        return false;
    QString line;
    while (fTestReader->ReadLine(line)) {
        ++fTestLineNo;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QStringList fields = SplitTestTrackLine(trimmed);
        double lat = 0;
        double lon = 0;
        // Playback checks no ranges and passes over lines it cannot read, naming each in
        // the log so that a damaged file does not lose points unnoticed.
        if (fields.size() < 2 || !TryParseTestTrackNumber(fields[0], lat) ||
            !TryParseTestTrackNumber(fields[1], lon)) {
            Log(Format(QStringLiteral("TESTRUN: line %d passed over, no latitude/longitude pair: \"%s\""),
                       {fTestLineNo, trimmed}),
                TEngineLogLevel::llNormal);
            continue;
        }
        aLatitude = lat;
        aLongitude = lon;
        return true;
    }
    return false;
}

TNMEADataMessage TReadingThread_WLS::ReadSentence() {
    TNMEADataMessage msg = TReadingThread::ReadSentence();
    const std::uint32_t interval = EffectiveReportIntervalMs();
    const double intervalDays = interval / MSPerDay;
    auto stopping = [this] { return GetDone() || Terminated() || CancelRequested(); };
    while (!stopping()) {
        if (fNewData.Wait(std::chrono::milliseconds(250))) {
            TReaderLock guard(*this);
            if (fHasNewData) {
                msg.Sentence = ConstructRMCSentence(fLatitude, fLongitude, fCourse, fSpeed, fDateTime);
                fHasNewData = false;
                msg.UTCTimestamp = fDateTime;
                ++fMessagesRead;
                return msg;
            }
            continue;
        }
        if (stopping())
            break;
        if (!fTestRun)
            continue;
        if (!fTestEOFReached && TickMs() >= fTestNextTickMS) {
            double lat = 0;
            double lon = 0;
            if (TryReadNextTestPoint(lat, lon)) {
                HandleNewLocation(lat, lon, fTestUtc);
                fTestNextTickMS = TickMs() + interval;
                fTestUtc += intervalDays;
            } else {
                fTestEOFReached = true;
                fNewData.Signal();
            }
        }
        bool waiting = false;
        {
            TReaderLock guard(*this);
            waiting = fHasNewData;
        }
        if (fTestEOFReached && !waiting && !fTestDoneSent) {
            msg.Sentence = NMEADoneMarker;
            msg.UTCTimestamp = fTestUtc;
            fTestDoneSent = true;
            return msg;
        }
    }
    return msg;
}

// ---- sink adapter ----

void TWLSFixSinkAdapter::PushFix(const TWLSFix& aFix) {
    std::lock_guard guard(fLock);
    if (fThread)
        fThread->HandleNewLocation(aFix.Latitude, aFix.Longitude, aFix.UtcTime);
}

void TWLSFixSinkAdapter::Detach() {
    std::lock_guard guard(fLock);
    fThread = nullptr;
}
