#include "uNMEASource_TCP.h"

#include "uFormat.h"
#include "uMainThread.h"
#include "uNMEATcpConnector.h"
#include "uReaderKinds.h"
#include "uReadingThread_TCP.h"

#include <QCoreApplication>

#include <memory>

namespace {

// What the probes' callbacks hand back to the waiting check. The callbacks run on the main
// thread, possibly after the check has given up (the source being freed meanwhile), so they
// write here and never into the source.
struct TProbeResult {
    TManualResetEvent Done{false};
    std::mutex Lock;
    bool Result = false;
    QString Message;
    TTrafficTypes Traffic;
    TSentenceTypes Sentences;
};

} // namespace

bool TNMEASource_TCP::GetAvailable() {
    return TNMEASource::GetAvailable() && HostAvailable();
}

bool TNMEASource_TCP::CheckConnectivity() {
    TNMEASource::CheckConnectivity();
    SetDiagCode(TConnectivityDiagCode::cdcNotTested);
    SetMessage(QString());
    SetTechnicalMessage(QString());
    SetHostAvailable(false);
    SetNMEAAvailable(false);
    SetDetectedTraffic(TTrafficTypes());
    SetSentenceTypes(TSentenceTypes());

    if (fHost.trimmed().isEmpty()) {
        SetDiagCode(TConnectivityDiagCode::cdcTCPNoHost);
        SetMessage(QStringLiteral("No server address specified."));
        return false;
    }
    if (fPort <= 0) {
        SetDiagCode(TConnectivityDiagCode::cdcTCPNoPort);
        SetMessage(QStringLiteral("No server port specified."));
        return false;
    }
    if (!IsValidTcpPort(fPort)) {
        // Handed on, a port past 65535 would be cut to 16 bits and reach some other service.
        SetDiagCode(TConnectivityDiagCode::cdcTCPNoPort);
        SetMessage(
            Format(QStringLiteral("Invalid server port %d: a TCP port lies between 1 and 65535."), {fPort}));
        return false;
    }

    const QString host = fHost;
    const int port = fPort;
    // Waits in 100 ms slices; on the main thread the event loop runs meanwhile, since the
    // probe's answer arrives there. A cancelled test stops waiting.
    const auto wait = [this](TProbeResult& aProbe) {
        while (!aProbe.Done.WaitFor(100)) {
            if (IsMainThread())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (TestCancelled())
                return false;
        }
        return true;
    };

    auto reach = std::make_shared<TProbeResult>();
    HostExists_Async(host, port, [reach](bool aResult, const QString& aMessage) {
        {
            std::lock_guard guard(reach->Lock);
            reach->Result = aResult;
            reach->Message = aMessage;
        }
        reach->Done.SetEvent();
    });
    if (!wait(*reach))
        return false;
    {
        std::lock_guard guard(reach->Lock);
        SetHostAvailable(reach->Result);
        if (!reach->Result)
            SetTechnicalMessage(reach->Message);
    }

    if (HostAvailable()) {
        auto listen = std::make_shared<TProbeResult>();
        HostTransmitsNMEA_Async(
            host, port,
            [listen](bool aResult, const QString& aMessage, TTrafficTypes aTraffic,
                     TSentenceTypes aSentences) {
                {
                    std::lock_guard guard(listen->Lock);
                    listen->Result = aResult;
                    listen->Message = aMessage;
                    listen->Traffic = aTraffic;
                    listen->Sentences = aSentences;
                }
                listen->Done.SetEvent();
            },
            fNMEAListenMs);
        if (!wait(*listen))
            return false;
        std::lock_guard guard(listen->Lock);
        SetNMEAAvailable(listen->Result);
        SetDetectedTraffic(listen->Traffic);
        SetSentenceTypes(listen->Sentences);
        if (listen->Result) {
            SetDiagCode(TConnectivityDiagCode::cdcNMEAFound);
            SetMessage(QString());
            SetTechnicalMessage(QString());
        } else {
            SetDiagCode(TConnectivityDiagCode::cdcTCPNoNMEA);
            SetMessage(QStringLiteral("No NMEA received."));
            SetTechnicalMessage(listen->Message);
        }
    } else {
        SetNMEAAvailable(false);
        SetDiagCode(TConnectivityDiagCode::cdcTCPConnectionFailed);
        SetMessage(QStringLiteral("The server could not be reached."));
    }
    return HostAvailable() && NMEAAvailable();
}

TJSONValue TNMEASource_TCP::ToJSON() const {
    TJSONValue o = TNMEASource::ToJSON();
    o["host"] = fHost.toStdString();
    o["port"] = fPort;
    o["autoreconnect"] = fAutoReconnect;
    return o;
}

void TNMEASource_TCP::FromJSON(const TJSONValue& o) {
    TNMEASource::FromJSON(o);
    fHost.clear();
    if (auto it = o.find("host"); it != o.end() && it->is_string())
        fHost = QString::fromStdString(it->get<std::string>());
    // A port that does not fit is refused later with its own message, never cut into some
    // valid port.
    ReadJSONInt(o, "port", fPort);
    if (auto it = o.find("autoreconnect"); it != o.end() && it->is_boolean())
        fAutoReconnect = it->get<bool>();
}

QString TNMEASource_TCP::SettingsAsString() const {
    return Format(QStringLiteral("Host=%s; Port=%d; Autoreconnect=%s"),
                  {fHost, fPort, fAutoReconnect ? QStringLiteral("True") : QStringLiteral("False")});
}

bool TNMEASource_TCP::ReadyToAutoStart(QString& aWhyNot) {
    QString message;
    const bool reachable = HostExists(Host(), Port(), message);
    SetHostAvailable(reachable);
    if (!reachable)
        aWhyNot = Format(QStringLiteral("TCP source '%s' is not reachable at %s:%d: %s."),
                         {DisplayName(), Host(), Port(), message});
    return reachable;
}

void RegisterTCPReaderClass() {
    RegisterReaderKind<TNMEASource_TCP>(30000, [](TNMEASource_TCP& aSource, const TReaderArgs& aArgs) {
        return std::make_unique<TTcpReadingThread>(aArgs, aSource.Host(), aSource.Port(),
                                                   aSource.AutoReconnect());
    });
}

namespace {
// The source list creates TCP sources through this unit, so the engine knows their reader as
// soon as the program runs.
[[maybe_unused]] const bool gTCPReaderRegistered = (RegisterTCPReaderClass(), true);
} // namespace
