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
    void SetDeviceType(TDeviceType v) { fDeviceType = v; }
    QString COMPort() const { return FCOMPort; }
    void SetCOMPort(const QString& v) { FCOMPort = v; }
    TBaudRate BaudRate() const { return FBaudRate; }
    void SetBaudRate(TBaudRate v) { FBaudRate = v; }
    TParity Parity() const { return FParity; }
    void SetParity(TParity v) { FParity = v; }
    TDataBits DataBits() const { return FDataBits; }
    void SetDataBits(TDataBits v) { FDataBits = v; }
    TStopBits StopBits() const { return FStopBits; }
    void SetStopBits(TStopBits v) { FStopBits = v; }
    bool PortAvailable() const { return fPortAvailable; }
    void SetPortAvailable(bool v);
    QString COMPort_LogFilename() const { return fCOMPort_LogFilename; }
    void SetCOMPort_LogFilename(const QString& v) { fCOMPort_LogFilename = v; }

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
    QString FCOMPort;
    TBaudRate FBaudRate = TBaudRate::br4800;
    TParity FParity = TParity::paNone;
    TDataBits FDataBits = TDataBits::db8;
    TStopBits FStopBits = TStopBits::sb1;
    bool fPortAvailable = false;
    std::mutex fScannerLock; // a cancel from the main thread meets the test thread here
    TPortScanner* fScanner = nullptr;
    QString fCOMPort_LogFilename;
};

// Makes the engine create a TComReadingThread for every TNMEASource_COM it starts.
void RegisterCOMReaderClass();
