#pragma once

// The serial source: its port and line settings, their file keys, its connectivity test
// (open test and port scan under the port lock) and the detection of a device on a port.

#include "uNMEASource.h"
#include "uNMEASource_COM_Types.h"

#include <memory>
#include <mutex>

class TPortScanner;

class TNMEASource_COM : public TNMEASource {
public:
    static const char* StaticClassName() { return "TNMEASource_COM"; }
    const char* ClassName() const override { return "TNMEASource_COM"; }

    TNMEASource_COM();
    ~TNMEASource_COM() override;

    bool GetAvailable() override { return fPortAvailable; }
    bool CheckConnectivity() override;
    void CancelCheckConnectivity() override;
    TJSONValue ToJSON() const override;
    void FromJSON(const TJSONValue& aJSONObject) override;
    QString SettingsAsString() const override;
    bool RunsInPortSession() const override { return true; }
    // A reader that started has opened the port.
    void ReaderStarted() override { SetPortAvailable(true); }

    TDeviceType DeviceType() const { return fDeviceType; }
    void SetDeviceType(TDeviceType aValue) { fDeviceType = aValue; }
    QString COMPort() const { return fCOMPort; }
    void SetCOMPort(const QString& aValue) { fCOMPort = aValue; }
    TBaudRate BaudRate() const { return fBaudRate; }
    void SetBaudRate(TBaudRate aValue) { fBaudRate = aValue; }
    TParity Parity() const { return fParity; }
    void SetParity(TParity aValue) { fParity = aValue; }
    TDataBits DataBits() const { return fDataBits; }
    void SetDataBits(TDataBits aValue) { fDataBits = aValue; }
    TStopBits StopBits() const { return fStopBits; }
    void SetStopBits(TStopBits aValue) { fStopBits = aValue; }
    bool PortAvailable() const { return fPortAvailable; }
    void SetPortAvailable(bool aValue);
    QString COMPort_LogFilename() const { return fCOMPort_LogFilename; }
    void SetCOMPort_LogFilename(const QString& aValue) { fCOMPort_LogFilename = aValue; }

    // A new serial source in no list, its port set to aPort and its test started; the caller
    // owns it. aOnComplete follows the detection's own completion step.
    static std::unique_ptr<TNMEASource_COM> Detect(const QString& aPort, TSourceProc aOnStart,
                                                   TSourceResultProc aOnComplete);
    // The completion step of a detection (main thread): options and device type from what
    // the test found.
    void CompleteDetection(bool aSuccess);

    // The length of one scan window of the test; only tests shorten it.
    static void SetScanWindowMS(std::uint32_t aMS);

private:
    TDeviceType fDeviceType = TDeviceType::dtUndetermined;
    QString fCOMPort;
    TBaudRate fBaudRate = TBaudRate::br4800;
    TParity fParity = TParity::paNone;
    TDataBits fDataBits = TDataBits::db8;
    TStopBits fStopBits = TStopBits::sb1;
    bool fPortAvailable = false;
    std::mutex fScannerLock; // a cancel from the main thread meets the test thread here
    TPortScanner* fScanner = nullptr;
    QString fCOMPort_LogFilename;
};

// Makes the engine create a TComReadingThread for every TNMEASource_COM it starts.
void RegisterCOMReaderClass();
