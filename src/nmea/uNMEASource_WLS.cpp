#include "uNMEASource_WLS.h"

#include "uFormat.h"
#include "uLocationSensor.h"
#include "uReaderKinds.h"
#include "uReadingThread_WLS.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringConverter>
#include <QTextStream>

#include <chrono>
#include <cmath>

QStringList SplitTestTrackLine(const QString& aLine) {
    static const QRegularExpression separators(QStringLiteral("[ \\t;,]+"));
    return aLine.split(separators, Qt::SkipEmptyParts);
}

bool TryParseTestTrackNumber(const QString& aField, double& aValue) {
    bool ok = false;
    const double value = QLocale::c().toDouble(aField, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    aValue = value;
    return true;
}

TTestTrackReader::TTestTrackReader(const QString& aFilename) : fFile(std::make_unique<QFile>(aFilename)) {
    if (!fFile->open(QIODevice::ReadOnly))
        return;
    fStream = std::make_unique<QTextStream>(fFile.get());
    fStream->setEncoding(QStringConverter::Utf8);
    fStream->setAutoDetectUnicode(true);
}

TTestTrackReader::~TTestTrackReader() {
    fStream.reset();
    if (fFile)
        fFile->close();
}

bool TTestTrackReader::IsOpen() const {
    return fStream != nullptr;
}

bool TTestTrackReader::ReadLine(QString& aLine) {
    if (!fStream || fStream->atEnd())
        return false;
    return fStream->readLineInto(&aLine);
}

// ---- source ----

TNMEASource_WLS::TNMEASource_WLS() = default;

QString TNMEASource_WLS::SettingsAsString() const {
    return Format(QStringLiteral("ReportInterval=%dms"), {static_cast<qint64>(fReportIntervalMs)});
}

bool TNMEASource_WLS::IsValidTestTrackFile(const QString& aFilename, QString& aError) {
    aError.clear();
    if (aFilename.trimmed().isEmpty()) {
        aError = QStringLiteral("No test track file specified.");
        return false;
    }
    if (!QFileInfo(aFilename).isFile()) {
        aError = Format(QStringLiteral("Test track file \"%s\" does not exist."), {aFilename});
        return false;
    }
    TTestTrackReader reader(aFilename);
    if (!reader.IsOpen()) {
        aError = Format(QStringLiteral("Test track file \"%s\" cannot be read."), {aFilename});
        return false;
    }
    int lineNo = 0;
    int points = 0;
    QString line;
    while (reader.ReadLine(line)) {
        ++lineNo;
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        const QStringList fields = SplitTestTrackLine(trimmed);
        if (fields.size() < 2) {
            aError = Format(QStringLiteral("Invalid test track line %d: expected latitude/longitude pair."),
                            {lineNo});
            return false;
        }
        double lat = 0;
        double lon = 0;
        if (!TryParseTestTrackNumber(fields[0], lat)) {
            aError = Format(QStringLiteral("Invalid latitude on line %d: \"%s\"."), {lineNo, fields[0]});
            return false;
        }
        if (!TryParseTestTrackNumber(fields[1], lon)) {
            aError = Format(QStringLiteral("Invalid longitude on line %d: \"%s\"."), {lineNo, fields[1]});
            return false;
        }
        if (lat < -90 || lat > 90) {
            aError = Format(QStringLiteral("Latitude out of range on line %d: %.6f."), {lineNo, lat});
            return false;
        }
        if (lon < -180 || lon > 180) {
            aError = Format(QStringLiteral("Longitude out of range on line %d: %.6f."), {lineNo, lon});
            return false;
        }
        ++points;
    }
    if (points > 1)
        return true;
    aError = QStringLiteral("Test track file must contain at least two valid latitude/longitude pairs.");
    return false;
}

bool TNMEASource_WLS::CheckConnectivity() {
    TNMEASource::CheckConnectivity();
    // Written directly: the check runs on its own thread, and the source manager reads the
    // outcome once the check reports completion on the main thread.
    fDiagCode = TConnectivityDiagCode::cdcNotTested;
    fMessage.clear();
    fTechnicalMessage.clear();
    fNMEAAvailable = false;
    fSentenceTypes = TSentenceTypes{};
    fDetectedTraffic = TTrafficTypes{};

    if (!fTestFile.isEmpty()) {
        QString error;
        if (IsValidTestTrackFile(fTestFile, error)) {
            fDiagCode = TConnectivityDiagCode::cdcWLSFixUsable;
            fMessage =
                Format(QStringLiteral("WLS test mode active. Valid test track file found: %s"), {fTestFile});
            fNMEAAvailable = true;
            fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
            fDetectedTraffic = TTrafficTypes{TTrafficType::ttNavigationData};
            return true;
        }
        fDiagCode = TConnectivityDiagCode::cdcWLSTestStartFailed;
        fMessage = QStringLiteral("WLS test could not be started.");
        fTechnicalMessage = QStringLiteral("WLS test mode active, but test track file is invalid: ") + error;
        return false;
    }

    // A sensor that exists but never delivers a position is of no use at the chart table:
    // only a fresh fix counts as success.
    const TLocationFixProbe probe = ProbeLocationFix(std::chrono::milliseconds(fFixProbeTimeoutMs), [this] {
        return InConnectivityTest() && TestCancelled();
    });
    const QString kind =
        probe.Satellite ? QStringLiteral("GPS location sensor") : QStringLiteral("Location sensor");
    switch (probe.Outcome) {
    case TLocationFixProbe::TOutcome::NoSource:
        fDiagCode = TConnectivityDiagCode::cdcWLSNoGPSSensorFound;
        fMessage = QStringLiteral("No location sensor found.");
        fTechnicalMessage = QStringLiteral("The platform offers no position source.");
        return false;
    case TLocationFixProbe::TOutcome::Fix:
        fDiagCode = probe.Satellite ? TConnectivityDiagCode::cdcWLSFixGoodGPS
                                    : TConnectivityDiagCode::cdcWLSFixGoodLocation;
        fMessage = Format(QStringLiteral("%s found. Fix received: lat=%.6f lon=%.6f"),
                          {kind, probe.Latitude, probe.Longitude});
        fTechnicalMessage = Format(QStringLiteral("Position source: %s"), {probe.SourceName});
        fNMEAAvailable = true;
        fSentenceTypes = TSentenceTypes{TSentenceType::stRMC};
        fDetectedTraffic = TTrafficTypes{TTrafficType::ttNavigationData};
        return true;
    case TLocationFixProbe::TOutcome::TimedOut:
        fDiagCode = TConnectivityDiagCode::cdcWLSGPSSensorFoundNoFix;
        fMessage = Format(QStringLiteral("%s found, but no fix received within %d ms."),
                          {kind, static_cast<qint64>(fFixProbeTimeoutMs)});
        fTechnicalMessage = Format(QStringLiteral("Position source: %s"), {probe.SourceName});
        return false;
    case TLocationFixProbe::TOutcome::Failed:
        if (probe.Error == QGeoPositionInfoSource::AccessError) {
            fDiagCode = TConnectivityDiagCode::cdcAccessDenied;
            fMessage = QStringLiteral("Location access denied.");
        } else {
            fDiagCode = TConnectivityDiagCode::cdcWLSGPSSensorFoundNoFix;
            fMessage = Format(QStringLiteral("%s found, but it reported an error."), {kind});
        }
        fTechnicalMessage = Format(QStringLiteral("Position source %s: %s"),
                                   {probe.SourceName, PositionErrorName(probe.Error)});
        return false;
    case TLocationFixProbe::TOutcome::Cancelled:
        fMessage = QStringLiteral("Location check cancelled.");
        return false;
    }
    return false;
}

bool TNMEASource_WLS::LocationSensorAvailable() {
    TLocationSensorInventory inventory;
    return TryGetLocationSensors(inventory) && inventory.Count > 0;
}

bool TNMEASource_WLS::GPSSensorAvailable() {
    TLocationSensorInventory inventory;
    return TryGetLocationSensors(inventory) && inventory.Count > 0 && inventory.HasSatellite;
}

bool TNMEASource_WLS::ReadyToAutoStart(QString& aWhyNot) {
    if (QFileInfo(TestFilename()).isFile() || LocationSensorAvailable())
        return true;
    aWhyNot = Format(QStringLiteral("No location sensor available for '%s'."), {DisplayName()});
    return false;
}

void RegisterWLSReaderClass() {
    RegisterReaderKind<TNMEASource_WLS>(0, [](TNMEASource_WLS& aSource, const TReaderArgs& aArgs) {
        // A test run only when the file is there now; otherwise the live sensor is used.
        const bool testRun = !aSource.TestFilename().isEmpty() && QFileInfo(aSource.TestFilename()).isFile();
        return std::make_unique<TReadingThread_WLS>(aArgs, aSource.ReportIntervalMs(), testRun,
                                                    aSource.TestFilename());
    });
}

namespace {
// The source list creates location sources through this unit, so the engine knows their reader
// as soon as the program runs.
[[maybe_unused]] const bool gWLSReaderRegistered = (RegisterWLSReaderClass(), true);
} // namespace
