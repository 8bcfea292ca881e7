#pragma once

#include "uNMEASourceKinds.h"

#include <QStringList>

#include <cstdint>
#include <memory>

class QFile;
class QTextStream;

// The platform's location sensor as a navigation source, or a test-track file played in its
// place. The interval, the test file and the fix wait are kept in memory only: the source
// writes no keys of its own to the profile file.
class TNMEASource_WLS : public TNMEASource {
    QFMX_SOURCE_CLASS(TNMEASource_WLS)
    TNMEASource_WLS();

    // Without a test file the check asks the platform's position source for a fresh fix and
    // succeeds only when one arrives within FixProbeTimeoutMs.
    bool CheckConnectivity() override;
    QString SettingsAsString() const override;
    // A test file that is there, or else a location sensor.
    bool ReadyToAutoStart(QString& aWhyNot) override;

    const QString& TestFilename() const { return fTestFile; }
    void SetTestFilename(const QString& aValue) { fTestFile = aValue; }
    std::uint32_t ReportIntervalMs() const { return fReportIntervalMs; }
    void SetReportIntervalMs(std::uint32_t aValue) { fReportIntervalMs = aValue; }
    std::uint32_t FixProbeTimeoutMs() const { return fFixProbeTimeoutMs; }
    void SetFixProbeTimeoutMs(std::uint32_t aValue) { fFixProbeTimeoutMs = aValue; }

    static bool IsValidTestTrackFile(const QString& aFilename, QString& aError);
    // Any thread; false on any platform error.
    static bool LocationSensorAvailable();
    static bool GPSSensorAvailable();

private:
    QString fTestFile;
    std::uint32_t fReportIntervalMs = 1000;
    std::uint32_t fFixProbeTimeoutMs = 20000;
};

// One line of a test-track file: blank, tab, ";" and "," separate the fields, empty fields
// are dropped.
QStringList SplitTestTrackLine(const QString& aLine);
// A number in the file's culture-independent form ("." as decimal separator); a text that
// is no finite number gives false.
bool TryParseTestTrackNumber(const QString& aField, double& aValue);

// Reads a test-track file line by line: UTF-8 unless a byte-order mark says otherwise.
class TTestTrackReader {
public:
    explicit TTestTrackReader(const QString& aFilename);
    ~TTestTrackReader();
    TTestTrackReader(const TTestTrackReader&) = delete;
    TTestTrackReader& operator=(const TTestTrackReader&) = delete;
    bool IsOpen() const;
    // False at the end of the file.
    bool ReadLine(QString& aLine);

private:
    std::unique_ptr<QFile> fFile;
    std::unique_ptr<QTextStream> fStream;
};

// Makes the engine create a TReadingThread_WLS for each started TNMEASource_WLS.
void RegisterWLSReaderClass();
