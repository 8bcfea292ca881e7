#include "uNMEASource_Manual.h"

#include "uNMEAUtils.h"
#include "uReaderKinds.h"
#include "uReadingThread_Manual.h"
#include "uSentenceTypes.h"
#include "uTrafficTypes.h"

#include <QRegularExpression>

TNMEASource_Manual::TNMEASource_Manual() = default;

bool TNMEASource_Manual::CheckConnectivity() {
    TNMEASource::CheckConnectivity();
    // Written directly: the check runs on its own thread, and the owner hears the outcome
    // through the completion call on the main thread.
    fDataAvailable = !fNMEA.isEmpty();
    fNMEAAvailable = false;
    fMessage.clear();
    fSentenceTypes = TSentenceTypes{};
    fDetectedTraffic = TTrafficTypes{};
    if (fNMEA.isEmpty()) {
        fMessage = QStringLiteral("No data available");
        return false;
    }
    TSentenceTypes types;
    bool found = false;
    for (const QString& line : fNMEA.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString sentence = line.trimmed();
        if (IsValidNMEAStart(sentence)) {
            types.Include(TSentenceTypeHelper::FromSentence(sentence));
            found = true;
        }
    }
    fSentenceTypes = types;
    if (found) {
        fNMEAAvailable = true;
        TTrafficTypes traffic;
        for (int t = static_cast<int>(TSentenceType::stUnknown); t <= static_cast<int>(TSentenceType::stXDR);
             ++t)
            if (types.Contains(static_cast<TSentenceType>(t)))
                traffic.Include(TTrafficTypeHelper::FromSentenceType(static_cast<TSentenceType>(t)));
        fDetectedTraffic = traffic;
    } else {
        fMessage = QStringLiteral("No NMEA sentences found");
    }
    return fDataAvailable && fNMEAAvailable;
}

bool TNMEASource_Manual::GetAvailable() {
    return TNMEASource::GetAvailable() && fDataAvailable;
}

TJSONValue TNMEASource_Manual::ToJSON() const {
    TJSONValue o = TNMEASource::ToJSON();
    o["nmea"] = fNMEA.toStdString();
    o["delay"] = fDelay;
    return o;
}

void TNMEASource_Manual::FromJSON(const TJSONValue& o) {
    TNMEASource::FromJSON(o);
    fNMEA = JSONStringKey(o, "nmea");
    ReadJSONInt(o, "delay", fDelay);
    fOptions->SetStartWithApp(false); // typed sentences are only replayed on request
}

QString TNMEASource_Manual::SettingsAsString() const {
    return QStringLiteral("Delay=%1 (msec)").arg(fDelay);
}

void RegisterManualReaderClass() {
    RegisterReaderKind<TNMEASource_Manual>(30000, [](TNMEASource_Manual& aSource, const TReaderArgs& aArgs) {
        return std::make_unique<TManualReadingThread>(aArgs, aSource.fNMEA, aSource.fDelay);
    });
}

namespace {
// The source list creates manual sources through this unit, so the engine knows their reader
// as soon as the program runs.
[[maybe_unused]] const bool gManualReaderRegistered = (RegisterManualReaderClass(), true);
} // namespace
