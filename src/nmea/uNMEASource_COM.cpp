/*
 * Stores, describes and tests a serial source, and turns a port found by detection into a
 * configured one. A test runs on its own thread: CheckConnectivity takes the port lock, tries to
 * open the port, then lets a TPortScanner listen for NMEA and leaves the outcome in the source's
 * fields. A cancel from the main thread reaches that scanner through fScanner, which is guarded by
 * fScannerLock. Detect chains such a test to CompleteDetection, which derives the options and
 * device type from the traffic found. The reader kind is registered during static initialisation
 * at the end.
 */
#include "uNMEASource_COM.h"

#include "uDM_Language.h"
#include "uFormat.h"
#include "uNMEASource_COM_Utils.h"
#include "uPortScanner.h"
#include "uReaderKinds.h"
#include "uReadingThread_COM.h"

#include <atomic>

namespace {

// Atomic because a test thread loads it while another thread may be storing a new value. Each test
// reads it once, so a change counts from the next scan on.
std::atomic<std::uint32_t> ScanWindowMS{6000};

} // namespace

TNMEASource_COM::TNMEASource_COM() = default;
TNMEASource_COM::~TNMEASource_COM() = default;

void TNMEASource_COM::SetScanWindowMS(std::uint32_t aMS) {
    ScanWindowMS = aMS;
}

// Also replaces fMessage and notifies through HasChanged, even when the value stays the same.
void TNMEASource_COM::SetPortAvailable(bool aValue) {
    fPortAvailable = aValue;
    if (aValue)
        fMessage.clear();
    else
        fMessage = InlineText(QStringLiteral("Geen of onbekende poort"));
    HasChanged();
}

// The line settings are stored as the text tokens of the helpers, not as enum numbers. Port
// availability and the log file name are run-time matters and are not written.
TJSONValue TNMEASource_COM::ToJSON() const {
    TJSONValue o = TNMEASource::ToJSON();
    o["devicetype"] = TDeviceTypeHelper::ToString(fDeviceType).toStdString();
    o["port"] = fCOMPort.toStdString();
    o["baud"] = TBaudRateHelper::ToString(fBaudRate).toStdString();
    o["parity"] = TParityHelper::ToString(fParity).toStdString();
    o["databits"] = TDatabitsHelper::ToString(fDataBits).toStdString();
    o["stopbits"] = TStopbitsHelper::ToString(fStopBits).toStdString();
    return o;
}

// Text that matches no token gives the helper's fallback, not the value the field had: an empty
// "baud" turns the initial br4800 into brCustom, and an empty "parity" turns paNone into
// paDefault.
void TNMEASource_COM::FromJSON(const TJSONValue& o) {
    TNMEASource::FromJSON(o);
    fDeviceType = TDeviceTypeHelper::FromString(JSONStringKey(o, "devicetype"));
    fCOMPort = JSONStringKey(o, "port");
    fBaudRate = TBaudRateHelper::FromString(JSONStringKey(o, "baud"));
    fParity = TParityHelper::FromString(JSONStringKey(o, "parity"));
    fDataBits = TDatabitsHelper::FromString(JSONStringKey(o, "databits"));
    fStopBits = TStopbitsHelper::FromString(JSONStringKey(o, "stopbits"));
}

QString TNMEASource_COM::SettingsAsString() const {
    return Format(QStringLiteral("COM=%s; Baud=%s; Parity=%s; Databits=%s; Stopbits=%s"),
                  {fCOMPort, TBaudRateHelper::ToString(fBaudRate), TParityHelper::ToString(fParity),
                   TDatabitsHelper::ToString(fDataBits), TStopbitsHelper::ToString(fStopBits)});
}

// The lock keeps the scanner alive during Cancel: the test must take the same lock to clear
// fScanner before its local scanner is destroyed.
void TNMEASource_COM::CancelCheckConnectivity() {
    {
        std::lock_guard lock(fScannerLock);
        if (fScanner)
            fScanner->Cancel();
    }
    TNMEASource::CancelCheckConnectivity();
}

bool TNMEASource_COM::CheckConnectivity() {
    // Held for the whole test: a reader opening the port waits, and so does a second test.
    // The wait is bounded; a port that stays taken fails the test as not openable.
    const auto guard = TComPortLocks::TryAcquire(fCOMPort);
    // The base wait runs with the port lock already held, so the port stays reserved during it
    // too.
    TNMEASource::CheckConnectivity();
    fDiagCode = TConnectivityDiagCode::cdcNotTested;
    fMessage.clear();
    fTechnicalMessage.clear();
    // Clears the three results together, so that a failed test does not leave traffic or sentence
    // types of an earlier one beside a false flag.
    const auto noNMEA = [this] {
        fNMEAAvailable = false;
        fDetectedTraffic = TTrafficTypes();
        fSentenceTypes = TSentenceTypes();
    };
    if (fCOMPort.trimmed().isEmpty()) {
        fPortAvailable = false;
        noNMEA();
        fDiagCode = TConnectivityDiagCode::cdcNoPortName;
        return false;
    }
    QString msg;
    int code = 0;
    // Without the lock the port is not touched, as the && stops first. The field is written
    // directly because SetPortAvailable would call HasChanged on the test thread.
    fPortAvailable = guard != nullptr && IsComPortAvailable(fCOMPort, msg, code);
    if (!fPortAvailable) {
        // No open was tried here, so code and msg are filled in by hand; the technical message
        // then starts with "System error 5:".
        if (guard == nullptr) {
            code = 5;
            msg = InlineText(QStringLiteral("Toegang geweigerd"));
        }
        noNMEA();
        fDiagCode = TConnectivityDiagCode::cdcOpenFail;
        fTechnicalMessage = Format(QStringLiteral("System error %d: %s"), {code, msg});
        fMessage = QStringLiteral("The COM port could not be opened.");
        return false;
    }
    TPortScanner scanner;
    scanner.SetTimeout(ScanWindowMS.load());
    scanner.SetValidateChecksum(fOptions->UseChecksumValidation());
    // Tells the scanner which traffic the user wants from this source. With both options off, as
    // in a fresh detection, the set stays empty.
    TTrafficTypes expected;
    if (fOptions->ForNavigationData())
        expected.Include(TTrafficType::ttNavigationData);
    if (fOptions->ForAISData())
        expected.Include(TTrafficType::ttAISData);
    scanner.SetExpectedTraffic(expected);
    {
        std::lock_guard lock(fScannerLock);
        fScanner = &scanner;
    }
    // A cancel that finished before the pointer was set found no scanner to stop, so it is passed
    // on here.
    if (TestCancelled())
        scanner.Cancel();
    // The scan works on a copy; the configured rate is replaced only when NMEA was found.
    TBaudRate baud = fBaudRate;
    TTrafficTypes traffic;
    TSentenceTypes types;
    const int r = IsNMEAAvailable(fCOMPort, &scanner, baud, traffic, types);
    switch (r) {
    case -1:
        fDiagCode = TConnectivityDiagCode::cdcScanAborted;
        break;
    case 0:
        noNMEA();
        fDiagCode = TConnectivityDiagCode::cdcOpenOkNoNMEA;
        break;
    // Every result other than -1 and 0 counts as NMEA found.
    default:
        fNMEAAvailable = true;
        fDetectedTraffic = traffic;
        fSentenceTypes = types;
        fBaudRate = baud;
        fDiagCode = TConnectivityDiagCode::cdcNMEAFound;
        break;
    }
    fMessage = scanner.LastMessage();
    {
        std::lock_guard lock(fScannerLock);
        fScanner = nullptr;
    }
    return fPortAvailable && fNMEAAvailable;
}

// Relies on fDetectedTraffic as the test left it. A failure only marks the type invalid and keeps
// the options.
void TNMEASource_COM::CompleteDetection(bool aSuccess) {
    if (!aSuccess) {
        fDeviceType = TDeviceType::dtInvalid;
        return;
    }
    const bool nav = fDetectedTraffic.Contains(TTrafficType::ttNavigationData);
    const bool ais = fDetectedTraffic.Contains(TTrafficType::ttAISData);
    fOptions->SetForNavigationData(nav);
    fOptions->SetForAISData(ais);
    fOptions->SetStartWithApp(true);
    SetPortAvailable(true);
    // Navigation and AIS take precedence: navigation with meteo data gives dtGPS, and meteo counts
    // only when both others are absent.
    if (nav && ais)
        fDeviceType = TDeviceType::dtGPSAIS;
    else if (nav)
        fDeviceType = TDeviceType::dtGPS;
    else if (ais)
        fDeviceType = TDeviceType::dtAIS;
    else if (fDetectedTraffic.Contains(TTrafficType::ttMeteoData))
        fDeviceType = TDeviceType::dtMeteo;
    else
        fDeviceType = TDeviceType::dtUndetermined;
}

// The caller must keep the returned source until the test reports; once it is destroyed, its
// queued calls no longer arrive.
std::unique_ptr<TNMEASource_COM> TNMEASource_COM::Detect(const QString& aPort, TSourceProc aOnStart,
                                                         TSourceResultProc aOnComplete) {
    auto source = std::make_unique<TNMEASource_COM>();
    source->SetCOMPort(aPort);
    source->StartCheckConnectivity(
        std::move(aOnStart), [onComplete = std::move(aOnComplete)](TNMEASource* aSource, bool aSuccess) {
            // Runs before the caller's callback, which therefore sees the final options and device
            // type. The cast relies on the callback receiving the source made above.
            static_cast<TNMEASource_COM*>(aSource)->CompleteDetection(aSuccess);
            if (onComplete)
                onComplete(aSource, aSuccess);
        });
    return source;
}

void RegisterCOMReaderClass() {
    // The settings are copied out of the source when a reader is made, so a later setter call does
    // not by itself change them.
    RegisterReaderKind<TNMEASource_COM>(30000, [](TNMEASource_COM& aSource, const TReaderArgs& aArgs) {
        return std::make_unique<TComReadingThread>(aArgs, aSource.COMPort(), aSource.BaudRate(),
                                                   aSource.Parity(), aSource.DataBits(), aSource.StopBits(),
                                                   aSource.COMPort_LogFilename());
    });
}

namespace {
// The source list creates serial sources through this unit, so the engine knows their reader
// as soon as the program runs.
[[maybe_unused]] const bool gCOMReaderRegistered = (RegisterCOMReaderClass(), true);
} // namespace
