#pragma once

// The reader of one serial port: opens it, cuts sentences out of what arrives, records the
// raw stream when asked, counts and reports line errors, and ends with "::DONE::" when the
// port fails or the device goes away, so that the base loop stops in order.

#include "uNMEASentenceExtractor.h"
#include "uNMEASource_COM_Types.h"
#include "uNMEASource_COM_Utils.h"
#include "uReadingThread.h"
#include "uSerialDevice.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>

using TLineErrors = TSet<TLineError, std::uint16_t>;

struct TLineErrorHelper {
    static QString ToString(TLineError aError);
};
struct TLineErrorsHelper {
    // The kinds' texts in enumeration order joined by "; ".
    static QString ToString(TLineErrors aErrors);
};

class TLineErrorCounts {
public:
    void AddOrUpdate(TLineError aLineError);
    void AddOrUpdate(TLineErrors aLineErrors);
    // -1 for a kind never counted.
    int GetCount(TLineError aLineError) const;
    bool HasErrors() const { return !fCounts.empty(); }
    const std::map<TLineError, int>& Items() const { return fCounts; }

private:
    std::map<TLineError, int> fCounts;
};

class TComReadingThread : public TReadingThread {
public:
    // Error codes of the error event.
    static constexpr int PcodeLineError = 9011;
    static constexpr int PcodePurgeError = 9012;
    static constexpr int PcodePortError = 9014;

    TComReadingThread(const TReaderArgs& aArgs, const QString& aPortName, TBaudRate aBaudrate,
                      TParity aParity, TDataBits aDatabits, TStopBits aStopbits,
                      const QString& aCOMPort_LogFilename);
    // The positional form: the same as TReaderArgs::Of(...) and the kind's own values.
    TComReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                      TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify,
                      TReadingLogEvent aOnLog, TSentenceReceivedEvent aOnSentenceReceived,
                      TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                      TReadingTimeOutEvent aOnNMEATimeOut, const QString& aPortName, TBaudRate aBaudrate,
                      TParity aParity, TDataBits aDatabits, TStopBits aStopbits,
                      const QString& aCOMPort_LogFilename, std::uint64_t aGeneration);
    ~TComReadingThread() override;

    const char* ClassName() const override { return "TComReadingThread"; }
    bool InitSucceeded() const { return fInitSucceeded; }
    bool OpenFailed() const override { return !fInitSucceeded; }
    QString COMPort_Logfile() const;
    void SetCOMPort_Logfile(const QString& aValue);
    const TLineErrorCounts& LineErrorCounts() const { return fLineErrorCounts; }

    // Whether an error code (errno) ends the session; 22 also ends it but is not reported.
    static bool IsFatalPortError(int aCode);

protected:
    TNMEADataMessage ReadSentence() override;
    // ReadSentence waits on the port (in slices, so that a stop is seen) whenever nothing
    // is framed yet.
    bool WaitsForItsMedium() const override { return true; }
    // Text read from the port and not yet framed.
    bool MoreDataWaiting() override { return fExtractor.BufferLength() > 0; }

private:
    bool InitializeComPort(const QString& aPortName, TBaudRate aBaudrate, TParity aParity,
                           TDataBits aDatabits, TStopBits aStopbits);
    bool TryTakeSentence(TNMEADataMessage& aMsg);
    void PollLineErrors();
    void DoLineError(TLineErrors aLineErrors);
    void DoErrorEx(int aCode, const QString& aMessage);
    // The device the reader reads, for its error texts.
    QString DeviceName() const;
    void Trace(const QString& aLine);

    TSerialDevice fComPort;
    TNMEASentenceExtractor fExtractor;
    bool fInitSucceeded = false;
    TLineErrorCounts fLineErrorCounts;
    bool fLineErrorOccurred = false;
    std::mutex fLineErrorCS;
    bool fComPortClosed = false;
    std::mutex fComPortClosedCS;
    mutable std::mutex fLogfileLock;
    QString fCOMPort_Logfile;
    QString fPortName;
    TLineErrorCounters fLastCounters;
    bool fHasCounters = false;
};
