#pragma once

// Listens on one serial port for NMEA 0183 traffic at 4800 and then 38400 baud,
// and tells which kinds of traffic and which sentence types it heard, and at
// which rate. One scanner serves one connectivity test, on that test's thread;
// Cancel may come from any thread.

#include "uLogTypes.h"
#include "uNMEASentenceExtractor.h"
#include "uNMEASource_COM_Types.h"
#include "uObject.h"
#include "uParsedData.h"
#include "uSentenceTypes.h"
#include "uSerialDevice.h"
#include "uTrafficTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

enum class TScanDeviceType {
    sdtNMEADevice,
    sdtGPS,
    sdtAIS,
    sdtGPSAIS,
    sdtOccupied,
    sdtTimeOut,
    sdtUnknown,
    sdtAborted,
    sdtNotFound
};

using TPortScannerLogEvent = std::function<void(TObject* Sender, const QString& aMsg)>;

class TPortScanner : public TObject {
public:
    TPortScanner();
    ~TPortScanner() override;
    TPortScanner(const TPortScanner&) = delete;
    TPortScanner& operator=(const TPortScanner&) = delete;

    TScanDeviceType ScanPort(TCommPort aPort, TBaudRate& aBaud);
    TScanDeviceType FastScanPort(TCommPort aPort, TBaudRate& aBaud);
    void Cancel();
    // Length of one listening window.
    void SetTimeout(std::uint32_t aMS) { fTimeout = aMS; }
    std::uint32_t Timeout() const { return fTimeout; }
    void Log(const QString& aMsg, TEngineLogLevel aLevel);

    bool ValidateChecksum() const { return fValidateChecksum; }
    void SetValidateChecksum(bool aValue) { fValidateChecksum = aValue; }
    TTrafficTypes ExpectedTraffic() const { return fExpectedTrafficTypes; }
    void SetExpectedTraffic(TTrafficTypes aValue) { fExpectedTrafficTypes = aValue; }
    TTrafficTypes DetectedTraffic() const { return fDetectedTrafficTypes; }
    TSentenceTypes DetectedSentences() const { return fDetectedSentenceTypes; }
    QString LastMessage() const;
    void SetOnLog(TPortScannerLogEvent aHandler) { fOnLog = std::move(aHandler); }
    // Windows opened at the last rate tried (for diagnostics and tests).
    int WindowsOpened() const { return fWindowsOpened; }

private:
    TScanDeviceType DoScanPort(TCommPort aPort, TBaudRate& aBaud);
    bool NeedsAnotherWindow(TBaudRate aBaudRate, int aWindowCount) const;
    bool ExpectedTrafficFound() const;
    bool FastScanReady() const { return fDoFastScan && fParsedData != nullptr; }
    void DoRxFlag(const QByteArray& aData);
    void DoTimer();
    void DoError(const QString& aPortText, const QString& aError);
    void SetLastMessage(const QString& aMsg);

    // Read straight from its descriptor: a scan runs on a plain thread, where a serial port
    // object of Qt has no working notifier.
    TSerialDevice fDevice;
    TNMEASentenceExtractor fExtractor;
    bool fValidateChecksum = false;
    bool fDetectionTimeout = false;
    std::atomic<bool> fCancelScan{false};
    bool fDoFastScan = false;
    std::uint32_t fTimeout = 6000;
    std::unique_ptr<TParsedData> fParsedData;
    TTrafficTypes fDetectedTrafficTypes;
    TTrafficTypes fExpectedTrafficTypes;
    TSentenceTypes fDetectedSentenceTypes;
    TCommPort fScannedPort = spNone;
    mutable std::mutex fMessageLock;
    QString fLastMessage;
    bool fPortError = false;
    TPortScannerLogEvent fOnLog;
    int fScannerSourceID;
    int fWindowsOpened = 0;
};
