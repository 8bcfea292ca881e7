#pragma once

#include "uNMEASourceKinds.h"

// A recorded NMEA file played back as if it were a live source. It never starts with the
// program: a recording is something the user plays on purpose.
class TNMEASource_File : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_File)
    TNMEASource_File();

    bool GetAvailable() override;
    // Whether the file exists and holds NMEA (checksums checked when the source asks).
    bool CheckConnectivity() override;
    TJSONValue ToJSON() const override;
    void FromJSON(const TJSONValue& aJSONObject) override;
    QString SettingsAsString() const override;

    const QString& Filename() const { return fFilename; }
    void SetFilename(const QString& aValue) { fFilename = aValue; }
    int StartLine() const { return fStartLine; }
    void SetStartLine(int aValue) { fStartLine = aValue; }
    // Whether the file existed at the last connectivity check (written by the test thread).
    bool FileAvailable() const { return fFileAvailable.load(); }

    QString fFilename;
    int fStartLine = 0;

private:
    std::atomic<bool> fFileAvailable{false};
};
