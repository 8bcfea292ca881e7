#pragma once

#include "uNMEASourceKinds.h"

#include <atomic>

// Sentences the user typed, replayed once, one line at a time with a fixed delay. Never
// starts with the program.
class TNMEASource_Manual : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_Manual)
    TNMEASource_Manual();
    bool CheckConnectivity() override;
    bool GetAvailable() override;
    TJSONValue ToJSON() const override;
    void FromJSON(const TJSONValue& aJSONObject) override;
    QString SettingsAsString() const override;

    const QString& NMEA() const { return fNMEA; }
    void SetNMEA(const QString& aValue) { fNMEA = aValue; }
    bool DataAvailable() const { return fDataAvailable.load(); }
    std::int32_t Delay() const { return fDelay; }
    void SetDelay(std::int32_t aValue) { fDelay = aValue; }

    QString fNMEA; // lines end with CR, LF or CR LF
    // Set by the connectivity check on its own thread, read by the source manager.
    std::atomic<bool> fDataAvailable{false};
    std::int32_t fDelay = 500; // ms before each line
};

// Makes the engine create a TManualReadingThread for every started TNMEASource_Manual (done
// once at program start).
void RegisterManualReaderClass();
