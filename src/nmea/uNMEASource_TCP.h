#pragma once

#include "uNMEASourceKinds.h"
#include "uNMEASource_TCP_Utils.h"

// A server on the network that sends NMEA 0183 as a text stream: its host, port and whether
// its reader connects again by itself after the connection is lost.
class TNMEASource_TCP : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_TCP)

    bool GetAvailable() override;
    // Runs on the test thread: settings, then reachability, then ten seconds of listening.
    bool CheckConnectivity() override;
    TJSONValue ToJSON() const override;
    void FromJSON(const TJSONValue& aJSONObject) override;
    QString SettingsAsString() const override;
    // Looks for the server now and keeps the answer in HostAvailable.
    bool ReadyToAutoStart(QString& aWhyNot) override;
    // Connected: the server is there.
    void ReaderConnected() override { SetHostAvailable(true); }

    const QString& Host() const { return fHost; }
    void SetHost(const QString& aValue) { fHost = aValue; }
    int Port() const { return fPort; }
    void SetPort(int aValue) { fPort = aValue; }
    bool AutoReconnect() const { return fAutoReconnect; }
    void SetAutoReconnect(bool aValue) { fAutoReconnect = aValue; }
    bool HostAvailable() const { return fHostAvailable.load(); }
    void SetHostAvailable(bool aValue) { fHostAvailable = aValue; }

    // As typed: may carry blanks and, for an IPv6 address, square brackets.
    QString fHost;
    int fPort = 0;
    bool fAutoReconnect = false;
    // How long the check listens for NMEA; not saved (tests shorten it).
    int fNMEAListenMs = HostTransmitsNMEAListenMs;

private:
    // Written by the check on its thread and by the engine's start-up check on the main
    // thread.
    std::atomic<bool> fHostAvailable{false};
};

// Makes the engine create a TTcpReadingThread for every TNMEASource_TCP it starts.
void RegisterTCPReaderClass();
