#pragma once

// The serial half of the engine: keeps the COM coordinator's registrations in step with the
// serial sources, feeds it the port inventory, carries out its commands (probe a port, open
// a reader, close a session), reports the outcomes back by token, keeps the stable port
// names and runs the user's device scans. The engine owns one and hands it everything that
// concerns sources running in a port session. Everything here runs on the main thread;
// readers and probes reach it only through queued calls.

#include "uCOMCoordinator.h"
#include "uDM_NMEAEngine.h"
#include "uNMEASource_COM_Types.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

class QTimer;
class TCOMDeviceWatcher;
class TNMEASource;
class TNMEASource_COM;
class TReadingThread;

class TNMEAEngine_COM {
public:
    explicit TNMEAEngine_COM(TNMEAEngine& aEngine);
    ~TNMEAEngine_COM();
    TNMEAEngine_COM(const TNMEAEngine_COM&) = delete;
    TNMEAEngine_COM& operator=(const TNMEAEngine_COM&) = delete;

    // Stops the timer and the device watcher (the engine is going).
    void StopWatching();

    // --- sessions ---
    bool CallbackCurrent(TObject* Sender, int aSourceID) const;
    bool TokenCurrent(const TCOMToken& aToken) const;
    bool DataCurrent(TNMEASource* aSource, std::uint64_t aGeneration) const;
    bool ConnectionsSettled() const;
    // A reader's start report: true when the coordinator takes its session as open; aWasNew
    // then says whether the source was found by a detection and not announced yet.
    bool ConfirmStarted(TReadingThread* aReader, int aSourceID, bool& aWasNew);
    // The session of a reader that ends, taken out of the list; Closed reports its end.
    std::optional<TCOMToken> TakeSession(TReadingThread* aReader);
    void Closed(const TCOMToken& aToken);
    void ForgetSession(TReadingThread* aReader);
    // The generation of the session being opened now (0: none).
    std::uint64_t CurrentGeneration() const { return fCOMCurrentToken.Generation; }
    // False (and logged) when a start inside a session that is no longer current is asked.
    bool StartStillCurrent(TNMEASource& aSource);
    // Just before a serial reader is made: its traffic log file.
    void PrepareReader(TNMEASource& aSource);

    // --- registrations, inventory and commands ---
    void EnsureSource(TNMEASource* aSource);
    void SyncSources();
    void RefreshInventory();
    void Process();
    void CancelSession(const TCOMToken& aToken);
    void TimerTick();
    void MarkReady();
    void Shutdown();

    // --- source start, stop and delete ---
    void StartSource(TNMEASource* aSource);
    void StopSource(TNMEASource* aSource);
    void DeleteSource(TNMEASource* aSource);
    bool AutoStartDeferred(TNMEASource* aSource, const TCommPorts& aPresent);
    bool SelectNavigationSource(TNMEASource* aSource);
    void ClearNavigationSource();

    // --- probes and scans ---
    void StartDetection(const TCOMToken& aToken);
    void CompleteDetection(const TCOMToken& aToken, TNMEASource* aSource, bool aOK);
    void NotifyStarted(TNMEASource* aSource, bool aWasNew);
    void NotifyDetectEvent(bool aOnArrival, TNMEASource* aSource, TDeviceArrivalState aState);
    void DetectDevices(std::function<void()> aOnStart, std::function<void(const TCommPorts&)> aOnStartTesting,
                       std::function<void()> aOnDone);
    void CancelDetectDevices(TDetectCancelReason aReason, bool aFireOnDone);
    void DetectDeviceOnPort(const QString& aPort, bool aStartWhenFound, bool aOnArrival);
    void DetectionPortSucceeded();
    void DetectionPortFinished(const QString& aPort);
    void AllDetectionsFinished();
    bool DetectInProgress() const;
    int DetectPendingCount() const { return fDetectPendingCount.load(); }
    int DetectSuccessCount() const { return fDetectSuccessCount.load(); }
    TDetectCancelReason DetectCancelReason() const;

    // --- device events ---
    void DeviceArrival(const QString& aDeviceName);
    void DeviceRemoved(const QString& aDeviceName);

    // --- settings ---
    TCOMCoordinator* Coordinator() const { return fCOMCoordinator.get(); }
    TCommPorts AvailablePorts() const { return fAvailablePorts; }
    QString LogfileMask() const { return fCOMPort_LogfileMask; }
    void SetLogfileMask(const QString& aValue) { fCOMPort_LogfileMask = aValue; }
    void SetDevicePollInterval(int aMS);
    void SetTimerInterval(int aMS);
    QString PortAliasesFileName() const;
    void SavePortAliases();

private:
    void LoadPortAliases();
    void Log(const QString& aMsg, TEngineLogLevel aLogLevel) const;

    TNMEAEngine& fEngine;
    TCommPorts fAvailablePorts;
    std::unique_ptr<TCOMCoordinator> fCOMCoordinator;
    std::unique_ptr<QTimer> fCOMTimer;
    std::unique_ptr<TCOMDeviceWatcher> fcpDeviceArrivalRemoval;
    std::map<TReadingThread*, TCOMToken> fCOMSessions;
    std::map<QString, std::unique_ptr<TNMEASource_COM>> fCOMDetections;
    std::map<QString, TCOMToken> fCOMDetectionTokens;
    std::map<QString, bool> fCOMDetectionManual;
    std::map<int, QString> fCOMRegisteredPorts;
    std::map<int, bool> fCOMNewSources;
    bool fCOMReady = false;
    bool fCOMManualScan = false;
    bool fCOMProcessing = false;
    bool fCOMShuttingDown = false;
    bool fCOMAliasesLoaded = false;
    TCOMToken fCOMCurrentToken;
    QString fCOMPort_LogfileMask;
    // Everything but the detection run state is used on the main thread only.
    mutable std::mutex fCritDetect;
    bool fDetectInProgress = false;
    std::atomic<int> fDetectPendingCount{0};
    // The ports of the running scan whose first probe has not ended yet (under fCritDetect).
    std::set<QString> fDetectPendingPorts;
    std::atomic<int> fDetectSuccessCount{0};
    TDetectCancelReason fDetectCancelReason = TDetectCancelReason::dcrNone;
    std::function<void()> fDetectOnDone;
    // The engine's gate: closed when the engine goes, which drops the calls queued here.
    std::shared_ptr<TCallGate> fGate;
};
