#pragma once

#include "uLogTypes.h"
#include "uNMEAConsumer_Statistics.h"
#include "uObject.h"
#include "uReaderKinds.h"
#include "uReadingThread.h"
#include "uSet.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class INMEASourceObserver;
class TCOMCoordinator;
class TCommPorts;
class TMessageDistributor;
class TNMEAConsumer_Logger;
class TNMEAConsumer_Parser;
class TNMEAEngine_COM;
class TNMEAFilter;
class TNMEASource;
class TNMEASources;
class TParsedData;
class TReadingThread_WLS;
class TRWONotifier;
class TRWOSubscriptionManager;
class TSourceIDs;
class TWLSFixSinkAdapter;
class TWLSLocationHub;
enum class TCoGSoGCalculationMode : std::uint8_t;
enum class TSensorState;
struct TCOMToken;

enum class TEngineState : std::uint8_t {
    esStartingNAVSource = 0,
    esMainQueueNotReceiving = 1,
    esNoSourcesActive = 2,
    esNoNavigationSourceActive = 3
};
using TEngineStates = TSet<TEngineState, std::uint8_t>;

// What became of a serial device that appeared or was probed.
enum class TDeviceArrivalState {
    dasDetecting,
    dasExistingStarted,
    dasExistingNotStarted,
    dasNewStarted,
    dasNewNotStarted,
    dasInvalid
};
// Why a user scan was cancelled.
enum class TDetectCancelReason { dcrNone, dcrDeviceArrived, dcrDeviceRemoved };

class TNMEAEngine;

using TDeviceArrivalEvent =
    std::function<void(TObject* Sender, TNMEASource* aSource, TDeviceArrivalState aState)>;
using TDeviceRemovalEvent = std::function<void(TObject* Sender, const TSourceIDs& aSourceIDs)>;
using TEngineLogEvent = std::function<void(TObject* Sender, const QString& aMsg)>;
using TEngineNotifyEvent = std::function<void(TObject* Sender)>;
using TLogSentenceReceivedEvent = std::function<void(TObject* Sender, int aSourceID, const QString& aMsg)>;
using TEngineReadingErrorEvent =
    std::function<void(TObject* Sender, int aSourceID, const QString& aErrorMsg, int aErrorCode)>;
using TEngineTimeOutEvent = std::function<void(TObject* Sender, int aSourceID)>;
using TConfirmationEvent = std::function<void(TObject* Sender, TNMEASource* aSource, bool& aConfirmed)>;
using TSourceEvent = std::function<void(TObject* Sender, TNMEASource* aSource)>;
// The answer to an asynchronous start confirmation; may come at any later time on the main
// thread, or never.
using TConfirmationAnswer = std::function<void(bool aConfirmed)>;
using TAsyncConfirmationEvent =
    std::function<void(TObject* Sender, TNMEASource* aSource, TConfirmationAnswer aAnswer)>;
// A start that waited for the user's confirmation has begun.
using TLateStartEvent = std::function<void(TNMEASource* aSource, TReadingThread* aThread)>;

// The boat-data engine: owns the main queue, the filter, the distributor, the parser
// consumer, the running readers, the value notifier and the subscriptions. Everything but
// the threads it owns runs on the main thread; readers, the queue and the consumers reach
// it only through queued calls, and it never waits for a thread that waits for the main
// thread.
class TNMEAEngine : public TObject {
public:
    TNMEAEngine();
    ~TNMEAEngine() override;
    TNMEAEngine(const TNMEAEngine&) = delete;
    TNMEAEngine& operator=(const TNMEAEngine&) = delete;

    // The same as RegisterReaderKind (uReaderKinds.h), for the callers that know the engine.
    static void RegisterReaderClass(const QString& aSourceClassName, std::uint32_t aNoDataTimeOut,
                                    TReaderFactory aFactory);

    TEngineStates States() const { return fStates; }
    TNMEADataMessageQueue* Queue() const { return fQueue.get(); }
    TNMEAFilter* Filter() const { return fFilter.get(); }
    TSourceThreads& SourceThreads() { return fSourceThreads; }
    TNMEASources* Sources() const { return fSources.get(); }
    TNMEAConsumer_Parser* Parser() const { return fParser.get(); }
    TNMEAConsumer_Logger* Logger() const { return fLogger.get(); }
    TNMEAConsumer_Statistics* Statistics() const { return fStatistics.get(); }
    TRWOSubscriptionManager* RWOSubscriptionManager() const { return fRWOSubscriptionManager.get(); }
    TRWONotifier* RWONotifier() const { return fRWONotifier.get(); }

    void Stop();
    void StopDistributor();
    void SubscribeConsumer(TNMEAConsumer* aConsumer);
    void UnsubscribeConsumer(TNMEAConsumer* aConsumer);
    void UnsubscribeAllConsumers();
    void StartLogger();
    void StopLogger();
    void StartStatistics();
    void StopStatistics();
    int SubscribedConsumerCount() const;

    void Log(const QString& aMsg, TEngineLogLevel aLogLevel);
    void LogSentenceReceived(int aSourceID, const QString& aMsg);
    void DoLog(TObject* Sender, const QString& aMsg);

    // Handlers of the readers, the queue and the parser (main thread).
    void DoParsed(TObject* Sender, const TParsedData* aParsedData);
    void DoReceiveThreadState(TObject* Sender, int aSourceID, TReadingThreadState aState);
    void DoReadingError(TObject* Sender, int aSourceID, const QString& aErrorMsg, int aErrorCode);
    void DoReadingLog(TObject* Sender, int aSourceID, const QString& aMsg);
    void DoReadingProgress(TObject* Sender, int aSourceID, std::int64_t aMax, std::int64_t aValue);
    void DoSentenceReceived(TObject* Sender, int aSourceID, const QString& aSentence,
                            TSentenceStates aStates);
    void DoNMEATimeOut(TObject* Sender, int aSourceID);
    // A reader reached its peer: the source's kind marks what that proves (a TCP source's
    // host is there).
    void DoReaderConnected(TObject* Sender, int aSourceID);
    void DoMainQueueStateChange(TObject* Sender);
    void DoMainQueueMetadataChange(TObject* Sender, std::uint32_t aQueueSize, std::uint32_t aEnqueuedCount,
                                   std::uint32_t aDequeuedCount);
    // A state report of the location hub of source aSourceID; ignored while no hub exists.
    void DoWLSSensorStateChanged(int aSourceID, TSensorState aState);
    // The hub of the running live location source, or none.
    TWLSLocationHub* WLSHub() const { return fWLSHub.get(); }
    void DoUpdateNMEAStatistics(TObject* Sender, const QString& aJSON);

    void StateInclude(TEngineState aState);
    void StateExclude(TEngineState aState);
    void UpdateStateFromSources();

    bool GetLogDetailed() const { return fLogDetailed; }
    void SetLogDetailed(bool aValue);
    TCoGSoGCalculationMode GetCoGSoGCalculationMode() const;
    void SetCoGSoGCalculationMode(TCoGSoGCalculationMode aValue);
    std::uint32_t GetNativeMotionTimeoutMS() const;
    void SetNativeMotionTimeoutMS(std::uint32_t aValue);
    double GetFilePlaybackSpeed() const { return fFilePlaybackSpeed; }
    // Also changes the speed of every running file reader.
    void SetFilePlaybackSpeed(double aValue);

    // Source start and stop.
    // The reader when it started now. A start that needs the user's confirmation through
    // OnRequestStartConfirmationAsync gives null and goes on when the answer comes; aOnLateStart
    // then gets the reader (it is not called when the start was refused or withdrawn).
    TReadingThread* StartSource(TNMEASource* aSource, TLateStartEvent aOnLateStart = {});
    TReadingThread* StartSourceDirect(TNMEASource* aSource, TLateStartEvent aOnLateStart = {});
    // Whether a start of the source waits for the user's answer. A stop or delete of the
    // source withdraws it.
    bool StartAwaitsConfirmation(int aSourceID) const;
    void StopSource(TNMEASource* aSource, bool aResetDeliveryState);
    void StopSourceThread(TReadingThread* aThread, const QString& aName = QString());
    void StopSources();
    bool DeleteSource(TNMEASource* aSource);
    void PauseSource(TNMEASource* aSource);
    void PauseSources();
    void ResumeSource(TNMEASource* aSource);
    void ResumeSources();
    void DoReadingThreadTerminate(TObject* Sender);
    void FinalizeReadingThread(TReadingThread* aThread);
    std::vector<TNMEASource*> AutoStartSources();

    // Navigation and AIS suppliers.
    bool SelectNavigationSource(int aSourceID);
    bool SelectAISSource(int aSourceID);
    void EnsureDataSuppliers();
    bool ResolveDataSupplierPreferences(bool& aNeedsUserChoice);
    void ResetDeliveryState(TNMEASource* aSource);

    // Serial half: sessions of the COM coordinator, device arrival and removal, detection
    // runs. Each hands over to the engine's TNMEAEngine_COM (uDM_NMEAEngine_COM.h).
    bool COMCallbackCurrent(TObject* Sender, int aSourceID) const;
    bool COMTokenCurrent(const TCOMToken& aToken) const;
    void EnsureCOMSource(TNMEASource* aSource);
    void SyncCOMSources();
    void RefreshCOMInventory();
    void ProcessCOMCoordinator();
    void CancelCOMSession(const TCOMToken& aToken);
    void StartCOMDetection(const TCOMToken& aToken);
    void CompleteCOMDetection(const TCOMToken& aToken, TNMEASource* aSource, bool aOK);
    void NotifyCOMStarted(TNMEASource* aSource, bool aWasNew);
    void DetectCOMDevices(std::function<void()> aOnStart,
                          std::function<void(const TCommPorts&)> aOnStartTesting,
                          std::function<void()> aOnDone);
    void CancelDetectCOMDevices(TDetectCancelReason aReason, bool aFireOnDone);
    void DetectNMEADeviceOnPort(const QString& aPort, bool aStartWhenFound, bool aOnArrival);
    void DetectionPortSucceeded();
    void DetectionPortFinished(const QString& aPort);
    void AllDetectionsFinished();
    void NotifyDetectEvent(bool aOnArrival, TNMEASource* aSource, TDeviceArrivalState aState);
    void COMTimerTick(TObject* Sender);
    void fcpDeviceArrival(TObject* Sender, const QString& aDeviceName);
    void fcpDeviceRemoved(TObject* Sender, const QString& aDeviceName);
    bool COMConnectionsSettled() const;
    TCOMCoordinator* COMCoordinator() const;
    TCommPorts AvailablePorts() const;
    bool DetectInProgress() const;
    int DetectPendingCount() const;
    int DetectSuccessCount() const;
    TDetectCancelReason DetectCancelReason() const;
    QString GetCOMPort_LogfileMask() const;
    void SetCOMPort_LogfileMask(const QString& aValue);
    // How often the port inventory is looked at for devices that came or went (1000 ms);
    // the COM timer's own interval (50 ms). Tests shorten both.
    void SetCOMDevicePollInterval(int aMS);
    void SetCOMTimerInterval(int aMS);
    // The file of stable COM names, kept beside the source profiles.
    QString COMPortAliasesFileName() const;

    // Where the source profiles are saved ("SourceProfiles.json" in the program's folder
    // unless the owner loaded them from elsewhere).
    QString GetSourcesFileName() const { return fSourcesFileName; }
    void SetSourcesFileName(const QString& aValue) { fSourcesFileName = aValue; }

    // Raised for every metadata change of the main queue. The queue reports its changes
    // (two per sentence) to the main thread only while someone listens here.
    TQueueMetadataEvent GetOnQueueMetadataChange() const { return fOnQueueMetadataChange; }
    void SetOnQueueMetadataChange(TQueueMetadataEvent aHandler);

    // The logger's lines and the statistics snapshots (main thread). Setting one while its
    // consumer runs hands the new handler to that consumer.
    TNMEALogEvent GetOnNMEALogged() const { return fOnNMEALogged; }
    void SetOnNMEALogged(TNMEALogEvent aValue);
    TStatisticsUpdateEvent GetOnNMEAStatistics() const { return fOnNMEAStats; }
    void SetOnNMEAStatistics(TStatisticsUpdateEvent aValue);

    // Events, raised on the main thread.
    TEngineLogEvent OnLog;
    TEngineNotifyEvent OnStateChange;
    TReadingThreadStateEvent OnReceiveThreadState;
    TLogSentenceReceivedEvent OnLogSentenceReceived;
    TReadingProgressEvent OnReadingProgress;
    TEngineReadingErrorEvent OnReadingError;
    TEngineTimeOutEvent OnNMEATimeOut;
    // A source reported silent through OnNMEATimeOut delivers again: its first sentence that
    // went into the queue since.
    TEngineTimeOutEvent OnNMEAReceivingAgain;
    TConfirmationEvent OnRequestStartConfirmation;
    // Asked instead of OnRequestStartConfirmation when set: the handler answers through
    // aAnswer, at once or later.
    TAsyncConfirmationEvent OnRequestStartConfirmationAsync;
    TSourceEvent OnAutoStart;
    TDeviceArrivalEvent OnDeviceArrival;
    TDeviceArrivalEvent OnScanDetect;
    TDeviceRemovalEvent OnDeviceRemoval;

private:
    // The serial half reaches the engine's sources, its saving and its call gate.
    friend class TNMEAEngine_COM;

    // A start waiting for the user's answer: the question's ticket, the suppliers it would
    // take over from (as ids) and whom to tell once it began.
    struct TPendingStart {
        std::uint64_t Ticket = 0;
        int NavSupplierID = -1;
        int AISSupplierID = -1;
        TLateStartEvent OnLateStart;
        bool Asking = false; // the handler has not returned yet
        bool Answered = false;
        bool Confirmed = false;
    };
    // Asks through OnRequestStartConfirmationAsync; true (with aConfirmed) when the answer came
    // before the handler returned, false when the start waits or was withdrawn meanwhile.
    bool RequestStartConfirmationAsync(TNMEASource* aSource, TNMEASource* aNavSupplier,
                                       TNMEASource* aAISSupplier, TLateStartEvent aOnLateStart,
                                       bool& aConfirmed);
    void StartConfirmationAnswered(int aSourceID, std::uint64_t aTicket, bool aConfirmed);
    void WithdrawPendingStart(TNMEASource* aSource);
    // The start once it is decided: the reader made, registered and started.
    TReadingThread* LaunchReader(TNMEASource* aSource, bool aSetsDelivery, TNMEASource* aNavSupplier,
                                 TNMEASource* aAISSupplier);
    TReaderArgs CommonReaderArgs(TNMEASource& aSource);
    TReadingThread* ReaderOf(TObject* Sender) const;
    std::unique_ptr<TReadingThread> TakeReader(TReadingThread* aThread);
    // A reader made but not opened (its port could not be): started only so that it can end
    // in order, then freed.
    static void DiscardUnopenedReader(std::unique_ptr<TReadingThread>& aReader);
    // The one location hub, for a live location reader.
    void AttachWLSHub(TReadingThread& aReader, int aSourceID);
    void CreateWLSHub(TReadingThread_WLS* aReader, int aSourceID);
    void FreeWLSHub();
    void SaveSources();

    TEngineStates fStates{TEngineState::esMainQueueNotReceiving, TEngineState::esNoSourcesActive,
                          TEngineState::esNoNavigationSourceActive};
    std::unique_ptr<TNMEADataMessageQueue> fQueue;
    std::unique_ptr<TNMEAFilter> fFilter;
    TSourceThreads fSourceThreads;
    // The readers the engine owns; fSourceThreads lists those that still run.
    std::vector<std::unique_ptr<TReadingThread>> fReaders;
    std::unique_ptr<TNMEASources> fSources;
    std::unique_ptr<TMessageDistributor> fDistributor;
    TNMEAConsumers fSubscribedConsumers;
    std::unique_ptr<TNMEAConsumer_Parser> fParser;
    std::unique_ptr<TNMEAConsumer_Logger> fLogger;
    std::unique_ptr<TNMEAConsumer_Statistics> fStatistics;
    TNMEALogEvent fOnNMEALogged;
    TStatisticsUpdateEvent fOnNMEAStats;
    // Hands the running logger a new table of source names whenever the list changes (the
    // logger's thread never reads the source list itself). Goes before the list does.
    std::unique_ptr<INMEASourceObserver> fLoggerNames;
    std::unique_ptr<TRWOSubscriptionManager> fRWOSubscriptionManager;
    std::unique_ptr<TRWONotifier> fRWONotifier;
    mutable std::mutex fConsumersLock;
    double fFilePlaybackSpeed = 1.0;
    bool fLogDetailed = false;
    QString fSourcesFileName;
    std::map<int, TPendingStart> fPendingStarts; // by source id
    std::set<int> fReportedSilent;               // sources reported silent, until they send again
    std::uint64_t fNextStartTicket = 1;
    TQueueMetadataEvent fOnQueueMetadataChange;
    // The one location hub, the sink it pushes into and the reader behind that sink.
    std::unique_ptr<TWLSLocationHub> fWLSHub;
    std::shared_ptr<TWLSFixSinkAdapter> fWLSSink;
    TReadingThread* fWLSHubReader = nullptr;
    // Closed on destruction: calls this engine queued to itself are then dropped.
    std::shared_ptr<TCallGate> fGate = std::make_shared<TCallGate>();
    // The serial half (made after the source list and the gate, which it uses).
    std::unique_ptr<TNMEAEngine_COM> fCOM;
};

// The program's one engine (set by its owner); MayOverrideCurrentRWOLinks reaches it here.
extern TNMEAEngine* NMEAEngine;

// Would starting aSource take the navigation or AIS role from another source? The current
// suppliers come back in the two outputs.
bool MayOverrideCurrentRWOLinks(TNMEASource* aSource, TNMEASource*& aSource_NavData,
                                TNMEASource*& aSource_AISData);
