/*
 * Scans a serial port by opening it at one baud rate after the other and listening in timed
 * windows until NMEA sentences turn up. Received bytes go through the sentence extractor, and
 * complete sentences are checked and, except in a fast scan, parsed to fill the sets of detected
 * traffic. The first rate that yields an accepted sentence ends the scan. One atomic flag stops
 * the listening both for a cancel and for a port error.
 */
#include "uPortScanner.h"

#include "uNMEAConsumer_Parser.h"
#include "uNMEASource_COM_Utils.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>

#include <array>
#include <thread>

namespace {

constexpr std::array<TBaudRate, 2> ScanBaudRates{TBaudRate::br4800, TBaudRate::br38400};
// How long one wait for received bytes lasts; also how soon a cancel is seen.
constexpr int PollMS = 10;
constexpr auto SettleAfterOpen = std::chrono::milliseconds(150);

// The AIS assembler keeps partial messages per source id; each scanner gets its
// own id, apart from every real source (0 and up) and "unknown" (-1).
std::atomic<int> NextScannerID{-2};

} // namespace

// fetch_sub returns the value before the subtraction, so the first scanner gets -2 and the next
// -3, even when two are made at the same moment on different threads.
TPortScanner::TPortScanner() : fScannerSourceID(NextScannerID.fetch_sub(1)) {}

TPortScanner::~TPortScanner() = default;

TScanDeviceType TPortScanner::ScanPort(TCommPort aPort, TBaudRate& aBaud) {
    fDoFastScan = false;
    return DoScanPort(aPort, aBaud);
}

TScanDeviceType TPortScanner::FastScanPort(TCommPort aPort, TBaudRate& aBaud) {
    fDoFastScan = true;
    return DoScanPort(aPort, aBaud);
}

// Only sets the atomic flag and returns at once; a listening scan sees it after its current wait,
// while the settling pause after an open runs to its end first.
void TPortScanner::Cancel() {
    fCancelScan = true;
}

QString TPortScanner::LastMessage() const {
    std::lock_guard lock(fMessageLock);
    return fLastMessage;
}

void TPortScanner::SetLastMessage(const QString& aMsg) {
    std::lock_guard lock(fMessageLock);
    fLastMessage = aMsg;
}

void TPortScanner::Log(const QString& aMsg, TEngineLogLevel /*aLevel*/) {
    SetLastMessage(aMsg);
    if (fOnLog)
        fOnLog(this, aMsg);
}

bool TPortScanner::ExpectedTrafficFound() const {
    return (fExpectedTrafficTypes - fDetectedTrafficTypes).IsEmpty();
}

// Three windows is the limit for a rate, so the default timeout of 6000 ms gives about 18 s of
// listening at most. A rate without a single accepted sentence gets one window only, which keeps a
// silent port quick to pass.
bool TPortScanner::NeedsAnotherWindow(TBaudRate aBaudRate, int aWindowCount) const {
    if (aWindowCount >= 3)
        return false;
    if (!fDetectedTrafficTypes.Contains(TTrafficType::ttNMEAData))
        return false;
    if (!fExpectedTrafficTypes.IsEmpty())
        return !ExpectedTrafficFound();
    // An AIS receiver may send positions long before its first AIS report.
    return aBaudRate == TBaudRate::br38400 &&
           fDetectedTrafficTypes.Contains(TTrafficType::ttNavigationData) &&
           !fDetectedTrafficTypes.Contains(TTrafficType::ttAISData);
}

void TPortScanner::DoTimer() {
    fDetectionTimeout = true;
}

// Goes through Cancel so that no further listening window starts and the scan ends as sdtAborted.
// fPortError later tells this case from a user's cancel.
void TPortScanner::DoError(const QString& aPortText, const QString& aError) {
    SetLastMessage(QStringLiteral("Error opening port %1: '%2'").arg(aPortText, aError));
    fPortError = true;
    Cancel();
}

void TPortScanner::DoRxFlag(const QByteArray& aData) {
    if (aData.isEmpty())
        return;
    fExtractor.Append(QString::fromLatin1(aData));
    QString sentence;
    while (fExtractor.TryExtract(sentence)) {
        if (fValidateChecksum && !HasValidNMEAChecksum(sentence))
            continue;
        // Counted before parsing: a sentence that the parser rejects still shows that NMEA is
        // spoken at this rate.
        fDetectedTrafficTypes.Include(TTrafficType::ttNMEAData);
        if (fDoFastScan) {
            // An empty object serves as the mark that FastScanReady looks for. One sentence is
            // enough for a fast scan, so the set of sentence types stays empty.
            fParsedData = std::make_unique<TParsedData>();
            return;
        }
        std::unique_ptr<TParsedData> parsed;
        try {
            parsed = TNMEAConsumer_Parser::ParseSentence(
                sentence, [this](const QString& aMsg, TEngineLogLevel aLevel) { Log(aMsg, aLevel); },
                fScannerSourceID);
        } catch (const std::exception& e) {
            const QString msg = dynamic_cast<const EQuillError*>(&e)
                                    ? static_cast<const EQuillError&>(e).Message()
                                    : QString::fromLocal8Bit(e.what());
            Log(QStringLiteral("Parsing failed: %1 --> %2").arg(msg, sentence), TEngineLogLevel::llNormal);
            continue;
        }
        if (!parsed)
            continue;
        const TSentenceType type = parsed->SentenceType();
        // VDO is the report of one's own ship, so it counts as navigation data and not as AIS
        // traffic. A type in none of the sets adds no traffic kind but is still recorded as a
        // sentence type.
        if (GPS_SentenceTypes.Contains(type) || VDO_SentenceTypes.Contains(type))
            fDetectedTrafficTypes.Include(TTrafficType::ttNavigationData);
        else if (AIS_SentenceTypes.Contains(type))
            fDetectedTrafficTypes.Include(TTrafficType::ttAISData);
        else if (METEO_SentenceTypes.Contains(type))
            fDetectedTrafficTypes.Include(TTrafficType::ttMeteoData);
        fDetectedSentenceTypes.Include(type);
        fParsedData = std::move(parsed);
    }
    // Text around the sentences is not needed here; keep the extractor's store
    // small.
    QString discarded;
    fExtractor.TryTakeDiscarded(discarded);
}

TScanDeviceType TPortScanner::DoScanPort(TCommPort aPort, TBaudRate& aBaud) {
    // A cancel that came before the scan began counts: the flag is cleared when a scan
    // ends, not when it starts (a probe cancelled while its port was being tested would
    // otherwise scan for all its windows).
    fPortError = false;
    bool found = false;
    const QString portText = TCommPortHelper::ToString(aPort);
    for (TBaudRate rate : ScanBaudRates) {
        // Results start afresh for each rate, so after the scan the getters describe the last rate
        // tried. Clearing the extractor keeps half a sentence read at 4800 baud from joining text
        // read at 38400.
        fDetectionTimeout = false;
        fParsedData.reset();
        fDetectedTrafficTypes = TTrafficTypes();
        fDetectedSentenceTypes = TSentenceTypes();
        fExtractor.Clear();
        fScannedPort = aPort;
        fWindowsOpened = 0;

        fDevice.Close();
        QString error;
        int code = 0;
        bool open = OpenSerialDevice(fDevice, portText, rate, error, code);
        if (!open)
            DoError(portText, error);
        std::this_thread::sleep_for(SettleAfterOpen);
        if (open)
            fDevice.PurgeInput(code); // what came while the line settled was read at any rate

        int window = 0;
        while (open && !fCancelScan) {
            ++window;
            fWindowsOpened = window;
            fDetectionTimeout = false;
            QElapsedTimer timer;
            timer.start();
            while (!FastScanReady() && !fDetectionTimeout && !fCancelScan) {
                const TSerialDevice::TWaitResult waited = fDevice.Wait(PollMS);
                if (waited == TSerialDevice::TWaitResult::wrData) {
                    QByteArray data;
                    int err = 0;
                    if (!fDevice.ReadAll(data, err)) {
                        DoError(portText, QString::fromLocal8Bit(std::strerror(err)));
                        break;
                    }
                    DoRxFlag(data);
                } else if (waited != TSerialDevice::TWaitResult::wrTimeout) {
                    DoError(portText, QString::fromLocal8Bit(std::strerror(EIO)));
                    break;
                }
                // The clock is checked after data as well as after a timeout, so steady traffic
                // cannot keep a window open.
                if (timer.elapsed() >= static_cast<qint64>(fTimeout))
                    DoTimer();
            }
            if (fCancelScan || FastScanReady() || !NeedsAnotherWindow(rate, window))
                break;
        }
        fDevice.Close();
        // Traffic heard before a cancel still sets aBaud, although the result is then sdtAborted.
        // With nothing heard, aBaud keeps the caller's value.
        if (fParsedData || !fDetectedTrafficTypes.IsEmpty()) {
            aBaud = rate;
            found = true;
            break;
        }
    }

    TScanDeviceType result;
    if (fCancelScan) {
        result = TScanDeviceType::sdtAborted;
        // The reason of a failed open stays the scan's last message, so the user
        // learns why.
        const QString reason = LastMessage();
        Log(QStringLiteral("Detection aborted"), TEngineLogLevel::llNormal);
        if (fPortError)
            SetLastMessage(reason);
    } else if (found) {
        result = TScanDeviceType::sdtNMEADevice;
    } else {
        result = TScanDeviceType::sdtNotFound;
        Log(QStringLiteral("No NMEA traffic found"), TEngineLogLevel::llNormal);
    }
    fParsedData.reset();
    fCancelScan = false;
    return result;
}

// Lives with the scanner so that the port functions need no parser.
int IsNMEAAvailable(const QString& aPortName, TPortScanner* aScanner, TBaudRate& aBaud,
                    TTrafficTypes& aDetectedTraffic, TSentenceTypes& aDetectedSentences) {
    // Returns 1 for traffic found, 0 for none or an unusable port name, and -1 for an aborted
    // scan. The abort is tested before the sentences, because some may have been heard by then.
    if (aScanner == nullptr)
        return 0;
    int code = 0;
    const TCommPort port = StrToCommPort(aPortName, code);
    if (code != 1)
        return 0;
    const TScanDeviceType r = aScanner->ScanPort(port, aBaud);
    aDetectedTraffic = aScanner->DetectedTraffic();
    aDetectedSentences = aScanner->DetectedSentences();
    if (r == TScanDeviceType::sdtAborted)
        return -1;
    if (r == TScanDeviceType::sdtNMEADevice || r == TScanDeviceType::sdtGPS || r == TScanDeviceType::sdtAIS ||
        r == TScanDeviceType::sdtGPSAIS || !aDetectedSentences.IsEmpty())
        return 1;
    return 0;
}
