/*
 * Reads NMEA sentences from a serial port on a thread of its own. The constructor opens the port;
 * after that ReadSentence does the work, waiting on the device in short slices, polling its error
 * counters, feeding fExtractor and returning one framed sentence per call. A line error passes
 * from PollLineErrors through DoLineError to a flag that makes ReadSentence drop its half-framed
 * text. A lost port sets fComPortClosed, on which ReadSentence answers with NMEADoneMarker. The
 * destructor sets the same flag and waits for the thread before it closes the device.
 */
#include "uReadingThread_COM.h"

#include "uFormat.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// A text's position is the numeric value of its TLineError, so the order must follow the
// enumeration. The size also bounds the loops below: a kind added to the enumeration but not here
// would be neither named nor counted.
constexpr std::array<const char*, 11> LineErrorTexts{
    "Break",   "DeviceNotSelected", "Frame",    "IO",     "Mode",  "OutOfPaper",
    "Overrun", "DeviceTimeOut",     "Overflow", "Parity", "TxFull"};
// The longest single wait on the port, and so roughly how long a cancel can go unnoticed while the
// line is quiet.
constexpr int WaitSliceMS = 100;
constexpr qint64 EmptyReturnMS = 5000;

QString ErrnoText(int aCode) {
    return QString::fromLocal8Bit(std::strerror(aCode));
}

} // namespace

QString TLineErrorHelper::ToString(TLineError aError) {
    // A value outside the table gives an empty string instead of reading past its end.
    const auto i = static_cast<std::size_t>(aError);
    return i < LineErrorTexts.size() ? QString::fromLatin1(LineErrorTexts[i]) : QString();
}

QString TLineErrorsHelper::ToString(TLineErrors aErrors) {
    QStringList parts;
    for (std::size_t i = 0; i < LineErrorTexts.size(); ++i)
        if (aErrors.Contains(static_cast<TLineError>(i)))
            parts << QString::fromLatin1(LineErrorTexts[i]);
    return parts.join(QStringLiteral("; "));
}

// The map creates a missing kind with the value 0, so the first error of a kind brings its count
// to 1.
void TLineErrorCounts::AddOrUpdate(TLineError aLineError) {
    ++fCounts[aLineError];
}

// Raises each kind in the set by one, however far the port's own counter moved: if Frame went from
// 3 to 7 between two polls, the count here grows by 1, not 4.
void TLineErrorCounts::AddOrUpdate(TLineErrors aLineErrors) {
    for (std::size_t i = 0; i < LineErrorTexts.size(); ++i)
        if (aLineErrors.Contains(static_cast<TLineError>(i)))
            AddOrUpdate(static_cast<TLineError>(i));
}

int TLineErrorCounts::GetCount(TLineError aLineError) const {
    // Looks up with find because operator[] would insert the missing kind, and HasErrors would
    // then report errors that never occurred.
    const auto it = fCounts.find(aLineError);
    return it == fCounts.end() ? -1 : it->second;
}

TComReadingThread::TComReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                                     TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                                     TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                                     TSentenceReceivedEvent aOnSentenceReceived,
                                     TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                                     TReadingTimeOutEvent aOnNMEATimeOut, const QString& aPortName,
                                     TBaudRate aBaudrate, TParity aParity, TDataBits aDatabits,
                                     TStopBits aStopbits, const QString& aCOMPort_LogFilename,
                                     std::uint64_t aGeneration)
    : TComReadingThread(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                        std::move(aOnNotify), std::move(aOnLog),
                                        std::move(aOnSentenceReceived), std::move(aOnProgress),
                                        std::move(aOnError), std::move(aOnNMEATimeOut), aGeneration),
                        aPortName, aBaudrate, aParity, aDatabits, aStopbits, aCOMPort_LogFilename) {}

TComReadingThread::TComReadingThread(const TReaderArgs& aArgs, const QString& aPortName, TBaudRate aBaudrate,
                                     TParity aParity, TDataBits aDatabits, TStopBits aStopbits,
                                     const QString& aCOMPort_LogFilename)
    : TReadingThread(aArgs), fCOMPort_Logfile(aCOMPort_LogFilename), fPortName(aPortName) {
    // A failed open does not throw. It is kept in fInitSucceeded, which the owner reads through
    // InitSucceeded or OpenFailed.
    fInitSucceeded = InitializeComPort(aPortName, aBaudrate, aParity, aDatabits, aStopbits);
}

TComReadingThread::~TComReadingThread() {
    {
        // Set before the thread is waited for, so that a pass of ReadSentence that looks at the
        // flag ends with the done marker. The block releases the mutex before WaitFor; holding it
        // there would deadlock with a reader that is about to take it.
        std::lock_guard lock(fComPortClosedCS);
        fComPortClosed = true;
    }
    // The thread reads the members below: it ends before any of them goes.
    Cancel();
    WaitFor();
    // Closing has to come after WaitFor: ReadSentence waits on the port and purges it without
    // holding fComPortClosedCS.
    fComPort.Close();
    Trace(QStringLiteral("Port closed"));
    if (fLineErrorCounts.HasErrors()) {
        Log(Format(QStringLiteral("TComReadingThread.Destroy - Source %d, Line errors encountered:"),
                   {GetSourceID()}),
            TEngineLogLevel::llNormal);
        for (const auto& [kind, count] : fLineErrorCounts.Items())
            Log(Format(QStringLiteral("  %s: %d times"), {TLineErrorHelper::ToString(kind), count}),
                TEngineLogLevel::llNormal);
    }
}

QString TComReadingThread::COMPort_Logfile() const {
    std::lock_guard lock(fLogfileLock);
    return fCOMPort_Logfile;
}

void TComReadingThread::SetCOMPort_Logfile(const QString& aValue) {
    {
        // The lock ends before Log is called, since a log handler that asks for COMPort_Logfile
        // would block on this same mutex.
        std::lock_guard lock(fLogfileLock);
        fCOMPort_Logfile = aValue;
    }
    Log(Format(QStringLiteral("TComReadingThread.SetCOMPort_Logfile - Source: %d - COMPort log @ %s"),
               {GetSourceID(), aValue}),
        TEngineLogLevel::llNormal);
}

// Our own trace of the port (the serial layer keeps none): open, close, reads with their
// byte counts and port events, one line each with a time stamp.
void TComReadingThread::Trace(const QString& aLine) {
    // The name is fetched before the lock below is taken, because the getter locks the same
    // non-recursive mutex.
    const QString name = COMPort_Logfile();
    if (name.isEmpty())
        return;
    // Held over the whole write so that lines from two threads do not mix. The file is opened and
    // closed again for each line, and a line is dropped silently when the file can't be opened.
    std::lock_guard lock(fLogfileLock);
    QFile file(name);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) + QStringLiteral(" ") +
                    fPortName + QStringLiteral(" ") + aLine + QStringLiteral("\n"))
                       .toUtf8());
}

bool TComReadingThread::InitializeComPort(const QString& aPortName, TBaudRate aBaudrate, TParity aParity,
                                          TDataBits aDatabits, TStopBits aStopbits) {
    try {
        // The guard lives until the method returns, so the lock on the port name covers the alias
        // lookup, the open and the first reading of the counters.
        const auto guard = TComPortLocks::Acquire(aPortName);
        const QString node = TComPortAliases::DevicePath(aPortName);
        if (node.isEmpty())
            return false;
        QString error;
        int code = 0;
        if (!fComPort.Open(node, aBaudrate, aParity, aDatabits, aStopbits, error, code)) {
            Trace(QStringLiteral("Open failed: %1 (%2)").arg(error).arg(code));
            return false;
        }
        // Takes the present counter values as the baseline, so errors from before the open are not
        // reported as new. If the port can't supply counters, fHasCounters stays false and
        // PollLineErrors does nothing.
        fHasCounters = fComPort.LineErrorCounters(fLastCounters);
        Trace(QStringLiteral("Port opened (%1)").arg(node));
        return true;
    } catch (const std::exception&) {
        // A port that stays locked counts as not opened; the engine reports the start.
        return false;
    }
}

QString TComReadingThread::DeviceName() const {
    // The device node the port name stands for ("/dev/ttyUSB0"), as the system and the user's
    // tools know it; the port name only while no node is known.
    return fComPort.Node().isEmpty() ? fPortName : fComPort.Node();
}

bool TComReadingThread::IsFatalPortError(int aCode) {
    // 0 means no error, and the other three are passing conditions after which the port can still
    // be used. Everything else ends the session: EIO is fatal, EAGAIN is not.
    return aCode != 0 && aCode != EAGAIN && aCode != EINTR && aCode != ETIMEDOUT;
}

void TComReadingThread::DoErrorEx(int aCode, const QString& aMessage) {
    if (IsFatalPortError(aCode)) {
        // The flag is tested under the lock so that the port is closed once. The lock is released
        // before the trace and the report, which run handlers and file access.
        std::lock_guard lock(fComPortClosedCS);
        if (!fComPortClosed) {
            fComPort.Close();
            fComPortClosed = true;
        }
    }
    Trace(QStringLiteral("Port error %1: %2").arg(aCode).arg(aMessage));
    // The port is already closed by now; only the report to the user is left out for this code.
    if (aCode == EINVAL)
        return;
    ReportException(Format(QStringLiteral("COM error port '%s': %s (%d) - (Pcode: %d)"),
                           {DeviceName(), aMessage, aCode, PcodePortError}),
                    PcodePortError);
}

void TComReadingThread::PollLineErrors() {
    if (!fHasCounters)
        return;
    TLineErrorCounters now;
    if (!fComPort.LineErrorCounters(now))
        return;
    TLineErrors errors;
    // Compares for difference and not for growth, so a counter that wraps round to a smaller value
    // still counts as a change.
    if (now.Break != fLastCounters.Break)
        errors.Include(TLineError::leBreak);
    if (now.Frame != fLastCounters.Frame)
        errors.Include(TLineError::leFrame);
    if (now.Overrun != fLastCounters.Overrun)
        errors.Include(TLineError::leOverrun);
    if (now.BufOverrun != fLastCounters.BufOverrun)
        errors.Include(TLineError::leOverflow);
    if (now.Parity != fLastCounters.Parity)
        errors.Include(TLineError::leParity);
    // The baseline moves on before the errors are handled, so the next poll does not report the
    // same step again.
    fLastCounters = now;
    if (!errors.IsEmpty())
        DoLineError(errors);
}

void TComReadingThread::DoLineError(TLineErrors aLineErrors) {
    {
        std::lock_guard lock(fLineErrorCS);
        // ReadSentence picks the flag up at the head of a later pass and clears the extractor
        // there. The purge below only removes bytes that have not been read yet.
        fLineErrorOccurred = true;
    }
    fLineErrorCounts.AddOrUpdate(aLineErrors);
    int code = 0;
    // A failed purge is reported under its own code and does not replace the report of the line
    // error that follows.
    if (!fComPort.PurgeInput(code))
        ReportException(
            Format(QStringLiteral("COM line error - Source: %d, while purging input buffer: %s (Pcode: %d)"),
                   {GetSourceID(), ErrnoText(code), PcodePurgeError}),
            PcodePurgeError);
    ReportException(Format(QStringLiteral("COM line error - Source: %d, Line errors: '%s' (Pcode: %d)"),
                           {GetSourceID(), TLineErrorsHelper::ToString(aLineErrors), PcodeLineError}),
                    PcodeLineError);
}

bool TComReadingThread::TryTakeSentence(TNMEADataMessage& aMsg) {
    QString sentence;
    const bool got = fExtractor.TryExtract(sentence);
    // Rejected text is drained whether or not a sentence was found, so noise on the line reaches
    // the log even when nothing valid arrives.
    QString discarded;
    while (fExtractor.TryTakeDiscarded(discarded))
        LogSentence(discarded, TSentenceStates{TSentenceState::ssRaw, TSentenceState::ssDiscarded});
    if (!got)
        return false;
    ++fMessagesRead;
    aMsg.Sentence = sentence;
    return true;
}

TNMEADataMessage TComReadingThread::ReadSentence() {
    TNMEADataMessage msg = TReadingThread::ReadSentence();
    // Measures from the start of this call, not from the last byte received.
    QElapsedTimer start;
    start.start();
    for (;;) {
        if (CancelRequested() || Terminated()) {
            msg.Sentence = NMEADoneMarker;
            return msg;
        }
        {
            std::lock_guard lock(fComPortClosedCS);
            if (fComPortClosed) {
                msg.Sentence = NMEADoneMarker;
                return msg;
            }
        }
        bool lineError = false;
        {
            // Reading and clearing under one lock keeps an error that is flagged in between from
            // being lost.
            std::lock_guard lock(fLineErrorCS);
            lineError = fLineErrorOccurred;
            fLineErrorOccurred = false;
        }
        if (lineError) {
            // Text from before the error may lack bytes, and joining it to what comes next would
            // frame a damaged sentence.
            fExtractor.Clear();
            WaitForCancel(std::chrono::milliseconds(100));
            continue;
        }
        // One read can bring several sentences. If three arrive together, the first is returned
        // after the read and the next two calls normally take theirs here, without waiting on the
        // port.
        if (TryTakeSentence(msg))
            return msg;

        // Waits without the lock, so that the destructor can set fComPortClosed in the meantime.
        // That is why the flag is tested again before the read.
        const TSerialDevice::TWaitResult waited = fComPort.Wait(WaitSliceMS);
        if (waited == TSerialDevice::TWaitResult::wrHangUp || waited == TSerialDevice::TWaitResult::wrError) {
            // The device went away (an adapter pulled out, the other end of a terminal closed).
            DoErrorEx(EIO, QStringLiteral("Device removed or not responding"));
            continue;
        }
        PollLineErrors();
        QByteArray data;
        {
            std::lock_guard lock(fComPortClosedCS);
            if (fComPortClosed) {
                msg.Sentence = NMEADoneMarker;
                return msg;
            }
            int code = 0;
            // After a wait without data the read is skipped and data stays empty; the pass still
            // goes on to the time check.
            if (waited == TSerialDevice::TWaitResult::wrData && !fComPort.ReadAll(data, code)) {
                Log(Format(QStringLiteral("ReadSentence - read failed, reader stops: %s: %s"),
                           {QStringLiteral("ESerialReadError"), ErrnoText(code)}),
                    TEngineLogLevel::llNormal);
                // Closes directly and not through DoErrorEx, which would lock fComPortClosedCS a
                // second time while it is held here.
                fComPort.Close();
                fComPortClosed = true;
                // Also on the user's path: a failing read is a lost port.
                ReportException(Format(QStringLiteral("COM error port '%s': %s (%d) - (Pcode: %d)"),
                                       {DeviceName(), ErrnoText(code), code, PcodePortError}),
                                PcodePortError);
                msg.Sentence = NMEADoneMarker;
                return msg;
            }
        }
        if (!data.isEmpty()) {
            // Latin-1 turns each byte into exactly one character, so no byte value is lost or
            // merged before framing.
            const QString text = QString::fromLatin1(data);
            Trace(QStringLiteral("Read %1 bytes").arg(data.size()));
            fExtractor.Append(text);
            RecordRawData(text);
        }
        if (TryTakeSentence(msg))
            return msg;
        // Hands control back to the caller with an empty sentence, which is not the done marker
        // and so does not mean the end. On a quiet port, with slices of 100 ms, this happens
        // shortly after 5 seconds. Text not yet framed stays in the extractor for the next call.
        if (start.elapsed() > EmptyReturnMS) {
            msg.Sentence.clear();
            return msg;
        }
    }
}
