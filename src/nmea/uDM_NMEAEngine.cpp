/*
 * Starts and stops a reader thread for a source, lets the sentences flow through a queue to the
 * subscribed consumers, and decides which running source supplies navigation and AIS data. The
 * callbacks made in CommonReaderArgs bring reader reports back as source state, logging and
 * timeouts, and parsed data return through DoParsed to the notifier. A source that runs in a port
 * session starts and stops through fCOM, other sources through StartSourceDirect, and a reader is
 * made in LaunchReader. Readers are owned by fReaders and listed by plain pointer in
 * fSourceThreads, so a reader must leave both before it is freed. Stopping a source only asks its
 * reader to end; a queued call frees the reader later, while StopSources waits.
 */
#include "uDM_NMEAEngine.h"

#include "uDM_NMEAEngine_COM.h"
#include "uFormat.h"
#include "uMainThread.h"
#include "uMessageDistributor.h"
#include "uNMEAConsumer_Logger.h"
#include "uNMEAConsumer_Parser.h"
#include "uNMEAFilter.h"
#include "uNMEASource.h"
#include "uNMEASource_COM_Utils.h"
#include "uRWONotifier.h"
#include "uRWOSubscriptionManager.h"
#include "uReadingThread_File.h"
#include "uReadingThread_WLS.h"
#include "uSentenceTypes.h"
#include "uWLSLocationHub.h"

#include <algorithm>

// The constructor does not set this; the destructor clears it only when it still points at the
// engine going away. While it is null, MayOverrideCurrentRWOLinks answers false.
TNMEAEngine* NMEAEngine = nullptr;

namespace {

// The few things the engine reads and sets on a source, in one place.
bool OffersNav(const TNMEASource* s) {
    return s->Options().ForNavigationData();
}
bool OffersAIS(const TNMEASource* s) {
    return s->Options().ForAISData();
}
// Offering is an option of the source, delivering is the role it holds at the moment: a running
// source can offer navigation data and still not be the supplier.
bool DeliversNav(const TNMEASource* s) {
    return s->Helpers().fDeliversNavigationData;
}

} // namespace

// LaunchReader looks the reader kind up by the source's ClassName, so the name given here must
// match it exactly; a source whose class has no kind fails to start.
void TNMEAEngine::RegisterReaderClass(const QString& aSourceClassName, std::uint32_t aNoDataTimeOut,
                                      TReaderFactory aFactory) {
    RegisterReaderKind(aSourceClassName, aNoDataTimeOut, std::move(aFactory));
}

// The source list is made before the parser and notifier that get a plain pointer to it, and the
// queue before the distributor that is handed it. The distributor is started last, when the parser
// is subscribed and running, so the first message it hands out already has a consumer.
TNMEAEngine::TNMEAEngine() {
    fSources = std::make_unique<TNMEASources>();
    fCOM = std::make_unique<TNMEAEngine_COM>(*this);

    fQueue = std::make_unique<TNMEADataMessageQueue>(1000, 100, 100);
    fQueue->SetOnStateChange([this](TObject* Sender) { DoMainQueueStateChange(Sender); });

    // One filter object is shared by the readers through CommonReaderArgs. In whitelist mode it
    // names the position sentences RMC, GGA and GLL and the AIS sentences VDM and VDO.
    fFilter = std::make_unique<TNMEAFilter>();
    fFilter->SetEnabled(true);
    fFilter->SetFilterMode(TFilterMode::fmWhitelist);
    fFilter->AddSentences(TSentenceTypes{TSentenceType::stRMC, TSentenceType::stGGA, TSentenceType::stGLL,
                                         TSentenceType::stVDM, TSentenceType::stVDO});

    fDistributor = std::make_unique<TMessageDistributor>(
        fQueue.get(), &fSubscribedConsumers, &fConsumersLock,
        [this](TObject* Sender, const QString& aMsg) { DoLog(Sender, aMsg); });

    fParser = std::make_unique<TNMEAConsumer_Parser>();
    fParser->SetSources(fSources.get());
    fParser->SetOnLog([this](TObject* Sender, const QString& aMsg) { DoLog(Sender, aMsg); });
    fParser->SetOnParsed([this](TObject* Sender, const TParsedData* aData) { DoParsed(Sender, aData); });

    fRWOSubscriptionManager = std::make_unique<TRWOSubscriptionManager>();
    fRWONotifier = std::make_unique<TRWONotifier>(fRWOSubscriptionManager.get());
    fRWONotifier->SetSources(fSources.get());

    SubscribeConsumer(fParser.get());
    fParser->Start();
    fDistributor->Start();
}

// The threads are ended before the objects they work with: Stop ends the distributor, the
// consumers and the readers, and only then are the queue, the parser and the notifier taken down.
// The notifier goes before the subscription manager, because it was given a plain pointer to it.
TNMEAEngine::~TNMEAEngine() {
    fCOM->StopWatching();
    Stop();
    FreeWLSHub();
    SaveSources();
    fCOM->SavePortAliases();
    fQueue->ShutDown();
    if (fParser)
        fParser->Stop();
    fParser.reset();
    fRWOSubscriptionManager->UnsubscribeAll();
    fRWONotifier.reset();
    fRWOSubscriptionManager.reset();
    // Queued finalizations, late confirmation answers and sensor states enter the engine through
    // this gate; once it is closed they no longer touch the members being destroyed.
    fGate->Close();
    if (NMEAEngine == this)
        NMEAEngine = nullptr;
}

// --- consumers and distributor ---

void TNMEAEngine::Stop() {
    // The distributor ends first, so no dispatch can be under way while the consumers are dropped.
    // It is made in the constructor alone, so sentences are not handed out again after a Stop.
    StopDistributor();
    UnsubscribeAllConsumers();
    StopSources();
}

void TNMEAEngine::StopDistributor() {
    if (!fDistributor)
        return;
    // Ask, wait, then free: the distributor was given pointers to the subscriber list and its lock
    // and must be done with them before it is destroyed. A second call finds the pointer empty and
    // does nothing.
    fDistributor->RequestStop();
    fDistributor->WaitFor();
    fDistributor.reset();
    Log(QStringLiteral("TNMEAEngine.StopDistributor - Message distributor stopped."),
        TEngineLogLevel::llNormal);
}

// The engine does not take ownership: the caller keeps the consumer alive until
// UnsubscribeConsumer has returned. Null and a consumer already listed are ignored, so a consumer
// does not get a message twice.
void TNMEAEngine::SubscribeConsumer(TNMEAConsumer* aConsumer) {
    if (aConsumer == nullptr)
        return;
    {
        std::lock_guard guard(fConsumersLock);
        if (std::find(fSubscribedConsumers.begin(), fSubscribedConsumers.end(), aConsumer) !=
            fSubscribedConsumers.end())
            return;
        fSubscribedConsumers.push_back(aConsumer);
    }
    // Logged after the lock is released, so that an OnLog handler runs without fConsumersLock
    // held.
    Log(Format(QStringLiteral("Consumer %s subscribed."), {aConsumer->DisplayName()}),
        TEngineLogLevel::llNormal);
}

// The wait for a running dispatch is done with fConsumersLock released, and also for a consumer
// that was not listed, since a dispatch may still work from an earlier snapshot. The consumer must
// be alive on entry, because its name is logged at the end.
void TNMEAEngine::UnsubscribeConsumer(TNMEAConsumer* aConsumer) {
    bool listed = false;
    {
        std::lock_guard guard(fConsumersLock);
        auto it = std::find(fSubscribedConsumers.begin(), fSubscribedConsumers.end(), aConsumer);
        if (it != fSubscribedConsumers.end()) {
            fSubscribedConsumers.erase(it);
            listed = true;
        }
    }
    // A dispatch that took its snapshot before the removal may still be pushing to the
    // consumer; once it is done no push can reach it, and its owner may free it.
    if (fDistributor)
        fDistributor->WaitForDispatch();
    if (listed)
        Log(Format(QStringLiteral("Consumer %s unsubscribed."), {aConsumer->DisplayName()}),
            TEngineLogLevel::llNormal);
}

void TNMEAEngine::UnsubscribeAllConsumers() {
    TNMEAConsumers copy;
    {
        std::lock_guard guard(fConsumersLock);
        // The swap empties the shared list in one step under the lock; the consumers are then
        // stopped from the copy without holding it, as stopping one may take a while.
        copy.swap(fSubscribedConsumers);
    }
    if (fDistributor)
        fDistributor->WaitForDispatch();
    for (TNMEAConsumer* consumer : copy) {
        consumer->Cancel();
        consumer->Stop();
    }
    Log(QStringLiteral("All consumers unsubscribed."), TEngineLogLevel::llNormal);
}

int TNMEAEngine::SubscribedConsumerCount() const {
    std::lock_guard guard(fConsumersLock);
    return static_cast<int>(fSubscribedConsumers.size());
}

namespace {

// The display names of a source list by identifier, without aGone (a source that is being
// deleted is still listed while its observers hear of it).
std::map<int, QString> SourceNames(const TNMEASources& aSources, const TNMEASource* aGone = nullptr) {
    std::map<int, QString> names;
    for (int i = 0; i < aSources.Count(); ++i) {
        const TNMEASource* s = aSources.Items(i);
        if (s != aGone)
            names[s->ID()] = s->DisplayName();
    }
    return names;
}

// Keeps the running logger's table of source names in step with the source list.
class TLoggerSourceNames : public INMEASourceObserver {
public:
    // The names are handed over before registering, so the logger has a full table before the
    // first change is reported. Both references must outlive this object, which is why StopLogger
    // frees it before the logger.
    TLoggerSourceNames(TNMEASources& aSources, TNMEAConsumer_Logger& aLogger)
        : fSources(aSources), fLogger(aLogger), fNames(SourceNames(aSources)) {
        fLogger.SetSourceNames(fNames);
        fSources.RegisterObserver(this);
    }
    ~TLoggerSourceNames() override { fSources.UnRegisterObserver(this); }
    TLoggerSourceNames(const TLoggerSourceNames&) = delete;
    TLoggerSourceNames& operator=(const TLoggerSourceNames&) = delete;

    void SourcesChanged(TNMEASource* aSource, TNMEASourceAction aAction) override {
        auto names = SourceNames(fSources, aAction == TNMEASourceAction::saDelete ? aSource : nullptr);
        // Most changes of a source (running, types seen) leave the names as they were.
        if (names == fNames)
            return;
        // A copy stays here for the next comparison, taken before the map is moved into the
        // logger.
        fNames = names;
        fLogger.SetSourceNames(std::move(names));
    }

private:
    TNMEASources& fSources;
    TNMEAConsumer_Logger& fLogger;
    std::map<int, QString> fNames;
};

} // namespace

// The logger gets its sources, names and handlers before it is subscribed, because the distributor
// may push sentences to it from that moment on. A second call while one exists changes nothing.
void TNMEAEngine::StartLogger() {
    if (fLogger)
        return;
    fLogger = std::make_unique<TNMEAConsumer_Logger>();
    fLogger->SetSources(fSources.get());
    fLoggerNames = std::make_unique<TLoggerSourceNames>(*fSources, *fLogger);
    fLogger->SetLogDetailed(fLogDetailed);
    fLogger->SetOnLog([this](TObject* Sender, const QString& aMsg) { DoLog(Sender, aMsg); });
    fLogger->SetOnLogQueue(fOnNMEALogged);
    SubscribeConsumer(fLogger.get());
    fLogger->Start();
    Log(QStringLiteral("TNMEAEngine.StartLogger - NMEA logger started."), TEngineLogLevel::llNormal);
}

void TNMEAEngine::StopLogger() {
    if (!fLogger)
        return;
    // The handlers are cleared first, so the stop itself reports nothing through them. The name
    // observer goes next because it refers to the logger, and UnsubscribeConsumer waits out a
    // running dispatch before the logger is freed.
    fLogger->SetOnLogQueue(nullptr);
    fLogger->SetOnLog(nullptr);
    fLoggerNames.reset();
    fLogger->Stop();
    UnsubscribeConsumer(fLogger.get());
    fLogger.reset();
    Log(QStringLiteral("TNMEAEngine.StopLogger - NMEA logger stopped."), TEngineLogLevel::llNormal);
}

// The handler is stored even when no logger runs; StartLogger passes it to the next one.
void TNMEAEngine::SetOnNMEALogged(TNMEALogEvent aValue) {
    fOnNMEALogged = std::move(aValue);
    if (fLogger)
        fLogger->SetOnLogQueue(fOnNMEALogged);
}

// Wired in the same order as the logger: settings and handlers first, then subscribed, then
// started. Does nothing when the consumer already exists.
void TNMEAEngine::StartStatistics() {
    if (fStatistics)
        return;
    fStatistics = std::make_unique<TNMEAConsumer_Statistics>();
    fStatistics->SetSources(fSources.get());
    fStatistics->SetLogDetailed(fLogDetailed);
    fStatistics->SetOnLog([this](TObject* Sender, const QString& aMsg) { DoLog(Sender, aMsg); });
    // Goes through the engine, so the handler stored at the time of the update is used and an
    // empty one is tolerated.
    fStatistics->SetOnUpdate(
        [this](TObject* Sender, const QString& aJSON) { DoUpdateNMEAStatistics(Sender, aJSON); });
    SubscribeConsumer(fStatistics.get());
    fStatistics->Start();
    Log(QStringLiteral("TNMEAEngine.StartStatistics - NMEA statistics started."), TEngineLogLevel::llNormal);
}

void TNMEAEngine::DoUpdateNMEAStatistics(TObject* Sender, const QString& aJSON) {
    if (fOnNMEAStats)
        fOnNMEAStats(Sender, aJSON);
}

// A running consumer gets the new handler directly; one started later reaches it through
// DoUpdateNMEAStatistics.
void TNMEAEngine::SetOnNMEAStatistics(TStatisticsUpdateEvent aValue) {
    fOnNMEAStats = std::move(aValue);
    if (fStatistics)
        fStatistics->SetOnUpdate(fOnNMEAStats);
}

void TNMEAEngine::StopStatistics() {
    // Nothing to stop when no statistics consumer runs.
    if (!fStatistics)
        return;
    fStatistics->SetOnLog(nullptr);
    fStatistics->Stop();
    // Must come before the reset: it waits until no dispatch can still be pushing to the consumer.
    UnsubscribeConsumer(fStatistics.get());
    fStatistics.reset();
    Log(QStringLiteral("TNMEAEngine.StopStatistics - NMEA statistics stopped."), TEngineLogLevel::llNormal);
}

// --- logging ---

void TNMEAEngine::Log(const QString& aMsg, TEngineLogLevel aLogLevel) {
    // The text has already been made when it is dropped here, so DoParsed, which runs for each
    // parsed result, tests fLogDetailed itself before formatting.
    if (aLogLevel == TEngineLogLevel::llDetailed && !fLogDetailed)
        return;
    if (OnLog)
        OnLog(this, aMsg);
}

void TNMEAEngine::LogSentenceReceived(int aSourceID, const QString& aMsg) {
    if (OnLogSentenceReceived)
        OnLogSentenceReceived(this, aSourceID, aMsg);
}

// Messages of the distributor, parser, logger and statistics enter at the normal level, so the
// detailed switch of the engine does not hold them back; those parts get their own switch in
// SetLogDetailed.
void TNMEAEngine::DoLog(TObject*, const QString& aMsg) {
    Log(aMsg, TEngineLogLevel::llNormal);
}

// --- state ---

void TNMEAEngine::StateInclude(TEngineState aState) {
    // OnStateChange fires only on a real change and after fStates is updated, so callers such as
    // UpdateStateFromSources can repeat themselves without flooding the listener. StateExclude
    // works the same way.
    if (fStates.Contains(aState))
        return;
    fStates.Include(aState);
    if (OnStateChange)
        OnStateChange(this);
}

void TNMEAEngine::StateExclude(TEngineState aState) {
    if (!fStates.Contains(aState))
        return;
    fStates.Exclude(aState);
    if (OnStateChange)
        OnStateChange(this);
}

// Counts afresh from the source list instead of keeping counters, so it can be called after any
// change. With two sources running, one offering navigation data but not delivering it, running is
// 2 and navSuppliers 0: the engine reports no navigation source, yet not that no source is active.
void TNMEAEngine::UpdateStateFromSources() {
    int running = 0, navSuppliers = 0;
    for (int i = 0; i < fSources->Count(); ++i) {
        TNMEASource* s = fSources->Items(i);
        if (!s->GetIsRunning())
            continue;
        ++running;
        if (OffersNav(s) && DeliversNav(s))
            ++navSuppliers;
    }
    if (navSuppliers == 0)
        StateInclude(TEngineState::esNoNavigationSourceActive);
    else
        StateExclude(TEngineState::esNoNavigationSourceActive);
    if (running == 0)
        StateInclude(TEngineState::esNoSourcesActive);
    else
        StateExclude(TEngineState::esNoSourcesActive);
}

// --- handlers ---

void TNMEAEngine::DoParsed(TObject*, const TParsedData* aParsedData) {
    if (aParsedData == nullptr)
        return;
    // Parsed data arrive after a trip through the queue and the parser, so their source may have
    // been deleted in the meantime.
    TNMEASource* source = fSources->ByID(aParsedData->SourceID());
    if (source == nullptr)
        return;
    // Data of a serial session are current only while that session is the port's.
    const bool current = !source->RunsInPortSession() || fCOM->DataCurrent(source, aParsedData->Generation());
    if (!current) {
        Log(Format(QStringLiteral("Discarded stale COM data source=%d generation=%d"),
                   {aParsedData->SourceID(), static_cast<qulonglong>(aParsedData->Generation())}),
            TEngineLogLevel::llDetailed);
        return;
    }
    // The types seen add up over one run; LaunchReader empties the set when a new reader starts.
    TSentenceTypes types = source->SentenceTypes();
    types.Include(aParsedData->SentenceType());
    source->SetSentenceTypes(types);
    fRWONotifier->ProcessParsedData(aParsedData);
    if (fLogDetailed)
        Log(Format(QStringLiteral("Parsed %s for source '%s'"),
                   {TSentenceTypeHelper::ToString(aParsedData->SentenceType()), source->DisplayName()}),
            TEngineLogLevel::llDetailed);
}

// A report is handled in a fixed order: the serial session is confirmed, the source gets its
// running mark, the suppliers are chosen, the engine state is recounted and the outside listener
// is told. EnsureDataSuppliers accepts running sources only, so it must come after SetIsRunning.
void TNMEAEngine::DoReceiveThreadState(TObject* Sender, int aSourceID, TReadingThreadState aState) {
    // The reader handlers below begin with this same check and drop the report when it fails.
    if (!COMCallbackCurrent(Sender, aSourceID))
        return;
    // A serial start counts once the coordinator takes the session as open.
    bool comStarted = false, comWasNew = false;
    if (aState == TReadingThreadState::rtsStarted)
        comStarted = fCOM->ConfirmStarted(ReaderOf(Sender), aSourceID, comWasNew);
    TNMEASource* source = fSources->ByID(aSourceID);
    // A reader the engine has stopped already counts as stopped: its late reports must not
    // mark the source running again, nor stop the reader that replaced it.
    TReadingThread* reader = ReaderOf(Sender);
    const bool stoppedByEngine = reader != nullptr && reader->Cancelled();
    if (source != nullptr && !stoppedByEngine) {
        source->SetIsRunning(aState == TReadingThreadState::rtsStarted);
        if (aState == TReadingThreadState::rtsStarted)
            source->ReaderStarted();
        // Delivery was left open when a session source was started, so its roles are settled here.
        // Sources of other kinds got theirs in StartSourceDirect or take part in the restart flags
        // set by LaunchReader.
        if (source->RunsInPortSession()) {
            EnsureDataSuppliers();
            if (comStarted)
                NotifyCOMStarted(source, comWasNew);
        }
    }
    UpdateStateFromSources();
    // Whatever state was reported, the wait for the navigation source to start is over.
    if (source != nullptr && OffersNav(source))
        StateExclude(TEngineState::esStartingNAVSource);
    if (OnReceiveThreadState)
        OnReceiveThreadState(Sender, aSourceID, aState);
}

// Sender is the reader, or the engine itself when DoWLSSensorStateChanged reports a sensor
// problem.
void TNMEAEngine::DoReadingError(TObject* Sender, int aSourceID, const QString& aErrorMsg, int aErrorCode) {
    if (!COMCallbackCurrent(Sender, aSourceID))
        return;
    TNMEASource* source = fSources->ByID(aSourceID);
    Log(Format(
            QStringLiteral("Error on source %d (%s): %s (code: %d)"),
            {aSourceID, source ? source->DisplayName() : QStringLiteral("not found"), aErrorMsg, aErrorCode}),
        TEngineLogLevel::llNormal);
    // Codes 9011 and 9012 go to the log alone; other codes reach OnReadingError as well.
    if (aErrorCode != 9011 && aErrorCode != 9012 && OnReadingError)
        OnReadingError(this, aSourceID, aErrorMsg, aErrorCode);
}

void TNMEAEngine::DoReadingLog(TObject* Sender, int aSourceID, const QString& aMsg) {
    if (!COMCallbackCurrent(Sender, aSourceID))
        return;
    if (TNMEASource* source = fSources->ByID(aSourceID))
        Log(Format(QStringLiteral("%s;%s"), {source->DisplayName(), aMsg}), TEngineLogLevel::llNormal);
}

void TNMEAEngine::DoReadingProgress(TObject* Sender, int aSourceID, std::int64_t aMax, std::int64_t aValue) {
    if (!COMCallbackCurrent(Sender, aSourceID))
        return;
    if (OnReadingProgress)
        OnReadingProgress(Sender, aSourceID, aMax, aValue);
}

void TNMEAEngine::DoSentenceReceived(TObject* Sender, int aSourceID, const QString& aSentence,
                                     TSentenceStates aStates) {
    if (!COMCallbackCurrent(Sender, aSourceID))
        return;
    TNMEASource* source = fSources->ByID(aSourceID);
    if (source == nullptr)
        return;
    // A discarded sentence does not count among the types the source is seen to send.
    if (!aStates.Contains(TSentenceState::ssDiscarded))
        source->TrackSentenceType(aSentence);
    // Only a sentence that went into the queue counts as a sign of life. A source whose sentences
    // are filtered out or discarded does not reset its timeout here.
    if (aStates.Contains(TSentenceState::ssPushedToQueue)) {
        source->TimeOutReset();
        // The erase succeeds once after a reported silence, so the listener hears of the return
        // one time and not with each sentence that follows.
        if (fReportedSilent.erase(aSourceID) > 0) {
            Log(Format(QStringLiteral("NMEA timeout: %s (%d) receives again"),
                       {source->DisplayName(), aSourceID}),
                TEngineLogLevel::llNormal);
            if (OnNMEAReceivingAgain)
                OnNMEAReceivingAgain(this, aSourceID);
        }
    }
    if (!OnLogSentenceReceived)
        return; // the text is made only for a listener: this runs for every sentence
    LogSentenceReceived(
        aSourceID, Format(QStringLiteral("%s (%s);%s"),
                          {source->DisplayName(), TSentenceStatesHelper::ToShortString(aStates), aSentence}));
}

// Called by the reader when no data came in time. The source counts these calls, and the user is
// told only when its TimedOut says so; with no OnNMEATimeOut handler the count is neither reset
// nor the source marked as silent.
void TNMEAEngine::DoNMEATimeOut(TObject* Sender, int aSourceID) {
    if (!COMCallbackCurrent(Sender, aSourceID))
        return;
    TNMEASource* source = fSources->ByID(aSourceID);
    if (source == nullptr)
        return;
    const int count = source->TimeOut();
    Log(Format(QStringLiteral("NMEA timeout: nr %d on %s (%d)"), {count, source->DisplayName(), aSourceID}),
        TEngineLogLevel::llNormal);
    if (source->TimedOut() && OnNMEATimeOut) {
        Log(QStringLiteral("NMEA timeout: reported to user, timeout reset"), TEngineLogLevel::llNormal);
        // Marked before the handler runs, so the mark is in place if sentences are processed while
        // the handler is still busy. The handler must leave the source alive, because its timeout
        // is reset afterwards.
        fReportedSilent.insert(aSourceID);
        OnNMEATimeOut(this, aSourceID);
        source->TimeOutReset();
    }
}

void TNMEAEngine::DoReaderConnected(TObject* Sender, int aSourceID) {
    if (!COMCallbackCurrent(Sender, aSourceID))
        return;
    TReadingThread* reader = ReaderOf(Sender);
    TNMEASource* source = fSources->ByID(aSourceID);
    // A reader the engine has stopped already speaks for nobody.
    if (source == nullptr || (reader != nullptr && reader->Cancelled()))
        return;
    source->ReaderConnected();
    // Passed on as a change of the source, so that the observers of the list can show the
    // connection.
    fSources->SourcesChanged(source, TNMEASourceAction::saChange);
}

void TNMEAEngine::DoMainQueueStateChange(TObject*) {
    // Any queue state other than receiving counts as not receiving.
    if (fQueue->GetState() == TNMEADataMessageQueueState::qsReceiving)
        StateExclude(TEngineState::esMainQueueNotReceiving);
    else
        StateInclude(TEngineState::esMainQueueNotReceiving);
}

void TNMEAEngine::DoMainQueueMetadataChange(TObject* Sender, std::uint32_t aQueueSize,
                                            std::uint32_t aEnqueuedCount, std::uint32_t aDequeuedCount) {
    if (fOnQueueMetadataChange)
        fOnQueueMetadataChange(Sender, aQueueSize, aEnqueuedCount, aDequeuedCount);
}

void TNMEAEngine::SetOnQueueMetadataChange(TQueueMetadataEvent aHandler) {
    fOnQueueMetadataChange = std::move(aHandler);
    // The queue gets a callback only while somebody listens. Clearing the handler takes the
    // callback out of the queue too, so it does not make the call for nothing.
    if (fOnQueueMetadataChange)
        fQueue->SetOnMetadataChange(
            [this](TObject* Sender, std::uint32_t size, std::uint32_t in, std::uint32_t out) {
                DoMainQueueMetadataChange(Sender, size, in, out);
            });
    else
        fQueue->SetOnMetadataChange(nullptr);
}

// --- settings ---

void TNMEAEngine::SetLogDetailed(bool aValue) {
    // The value is kept as well as passed on: StartLogger and StartStatistics read it for
    // consumers that do not exist yet.
    fLogDetailed = aValue;
    fSourceThreads.SetLogDetailed(aValue);
    if (fParser)
        fParser->SetLogDetailed(aValue);
    if (fLogger)
        fLogger->SetLogDetailed(aValue);
    if (fStatistics)
        fStatistics->SetLogDetailed(aValue);
}

TCoGSoGCalculationMode TNMEAEngine::GetCoGSoGCalculationMode() const {
    return fRWONotifier->GetCoGSoGCalculationMode();
}

void TNMEAEngine::SetCoGSoGCalculationMode(TCoGSoGCalculationMode aValue) {
    // An unchanged value is neither set nor logged again.
    if (aValue == fRWONotifier->GetCoGSoGCalculationMode())
        return;
    fRWONotifier->SetCoGSoGCalculationMode(aValue);
    Log(QStringLiteral("CoG/SoG calculation mode set to ") + CoGSoGCalculationModeToString(aValue),
        TEngineLogLevel::llNormal);
}

std::uint32_t TNMEAEngine::GetNativeMotionTimeoutMS() const {
    return fRWONotifier->GetNativeMotionTimeoutMS();
}

void TNMEAEngine::SetNativeMotionTimeoutMS(std::uint32_t aValue) {
    if (aValue == fRWONotifier->GetNativeMotionTimeoutMS())
        return;
    fRWONotifier->SetNativeMotionTimeoutMS(aValue);
    Log(Format(QStringLiteral("Native CoG/SoG timeout set to %d ms"), {aValue}), TEngineLogLevel::llNormal);
}

void TNMEAEngine::SaveSources() {
    // Sources that were never loaded from a file nor given one are not written anywhere.
    if (fSourcesFileName.isEmpty() && fSources->Filename().isEmpty())
        return;
    // A failed write is logged and goes no further: the destructor calls this, and an exception
    // leaving a destructor would end the program.
    try {
        fSources->SaveToFile(fSourcesFileName);
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral("TNMEAEngine.SaveSources - %s"), {ExceptionMessage(e)}),
            TEngineLogLevel::llNormal);
    }
}

// --- source start and stop ---

TReaderArgs TNMEAEngine::CommonReaderArgs(TNMEASource& aSource) {
    // The callbacks hold the engine by plain pointer, so a reader must have ended and its queued
    // calls must be dropped before the engine goes; StopSources sees to both. NMEATimeOut is left
    // at its default here and filled in by LaunchReader from the reader kind.
    TReaderArgs args;
    args.SourceID = aSource.ID();
    args.ValidateChecksum = aSource.Options().UseChecksumValidation();
    args.Queue = fQueue.get();
    args.Filter = fFilter.get();
    args.OnNotify = [this](TObject* Sender, int id, TReadingThreadState state) {
        DoReceiveThreadState(Sender, id, state);
    };
    args.OnLog = [this](TObject* Sender, int id, const QString& msg) { DoReadingLog(Sender, id, msg); };
    args.OnSentenceReceived = [this](TObject* Sender, int id, const QString& sentence,
                                     TSentenceStates states) {
        DoSentenceReceived(Sender, id, sentence, states);
    };
    args.OnProgress = [this](TObject* Sender, int id, std::int64_t max, std::int64_t value) {
        DoReadingProgress(Sender, id, max, value);
    };
    args.OnError = [this](TObject* Sender, int id, const QString& msg, int code) {
        DoReadingError(Sender, id, msg, code);
    };
    args.OnNMEATimeOut = [this](TObject* Sender, int id) { DoNMEATimeOut(Sender, id); };
    args.OnConnected = [this](TObject* Sender, int id) { DoReaderConnected(Sender, id); };
    args.FilePlaybackSpeed = fFilePlaybackSpeed;
    // DoParsed compares this generation, when it comes back with the data, with the session of the
    // port. LaunchReader calls PrepareReader before it asks for these arguments; keep that order.
    args.Generation = fCOM->CurrentGeneration();
    return args;
}

void TNMEAEngine::SetFilePlaybackSpeed(double aValue) {
    // Kept for file readers started later, which get it through their arguments; those already
    // listed are changed at once.
    fFilePlaybackSpeed = aValue;
    for (TReadingThread* reader : fSourceThreads.Items())
        if (auto* file = dynamic_cast<TFileReadingThread*>(reader))
            file->SetSpeedMultiplier(aValue);
}

// Answers null for a sender that is not a reader, such as the engine, and for a reader that
// TakeReader has already taken out. Sender must still be a live object, since the cast looks into
// it before the list is searched.
TReadingThread* TNMEAEngine::ReaderOf(TObject* Sender) const {
    auto* reader = dynamic_cast<TReadingThread*>(Sender);
    if (reader == nullptr)
        return nullptr;
    for (const auto& owned : fReaders)
        if (owned.get() == reader)
            return reader;
    return nullptr;
}

// Moves the ownership to the caller, or returns null when the engine does not own the reader. The
// entry in fSourceThreads is not touched; the caller has to remove it.
std::unique_ptr<TReadingThread> TNMEAEngine::TakeReader(TReadingThread* aThread) {
    auto it =
        std::find_if(fReaders.begin(), fReaders.end(), [&](const auto& r) { return r.get() == aThread; });
    if (it == fReaders.end())
        return nullptr;
    std::unique_ptr<TReadingThread> reader = std::move(*it);
    fReaders.erase(it);
    return reader;
}

// For a reader that was built but could not open its input and is in neither list yet. It is
// cancelled before it is started, so the thread merely runs out. The queued calls are dropped
// after the wait, as the thread could add more until then, and before the object they refer to is
// freed.
void TNMEAEngine::DiscardUnopenedReader(std::unique_ptr<TReadingThread>& aReader) {
    aReader->Cancel();
    aReader->Start();
    aReader->WaitFor();
    aReader->DropQueuedCalls();
    aReader.reset();
}

// The reader of a source that has not been told to end yet (a stopped reader may still be
// listed until it has finished, next to the one that replaced it).
static TReadingThread* LiveReaderOf(const TSourceThreads& aThreads, int aSourceID) {
    for (auto it = aThreads.Items().rbegin(); it != aThreads.Items().rend(); ++it)
        if ((*it)->GetSourceID() == aSourceID && !(*it)->Terminated())
            return *it;
    return nullptr;
}

// A null result does not have to mean failure: a serial port may be opened later, and a start may
// be waiting for the user, which StartAwaitsConfirmation tells. aOnLateStart is used only for
// sources outside a port session.
TReadingThread* TNMEAEngine::StartSource(TNMEASource* aSource, TLateStartEvent aOnLateStart) {
    if (aSource == nullptr)
        return nullptr;
    if (aSource->RunsInPortSession()) {
        // The coordinator opens the port; the reader exists now only when it did so at once.
        fCOM->StartSource(aSource);
        return LiveReaderOf(fSourceThreads, aSource->ID());
    }
    return StartSourceDirect(aSource, std::move(aOnLateStart));
}

// Settles who delivers before the reader is launched, in one of three ways: a port session leaves
// it until the reader has started, a source that would displace a supplier needs a confirmation,
// and any other source takes the roles it offers at once.
TReadingThread* TNMEAEngine::StartSourceDirect(TNMEASource* aSource, TLateStartEvent aOnLateStart) {
    if (aSource == nullptr)
        return nullptr;
    const QString name = aSource->DisplayName();
    const int id = aSource->ID();
    Log(Format(QStringLiteral("TNMEAEngine.StartSource - Starting source '%s' (%d)"), {name, id}),
        TEngineLogLevel::llNormal);
    // A second start while the question is open is dropped together with its aOnLateStart; the
    // first request keeps its own.
    if (fPendingStarts.contains(id)) {
        // One question per source: the open one decides.
        Log(Format(QStringLiteral("Start of source '%s' (%d) already awaits confirmation"), {name, id}),
            TEngineLogLevel::llDetailed);
        return nullptr;
    }

    // Stays true when no confirmation handler is set, so the start then goes ahead without a
    // question.
    bool confirmed = true;
    bool setsDelivery = false;
    TNMEASource* navSupplier = nullptr;
    TNMEASource* aisSupplier = nullptr;
    const bool inSession = aSource->RunsInPortSession();
    if (inSession) {
        Log(QStringLiteral("COM delivery selection deferred until reader start"),
            TEngineLogLevel::llDetailed);
    } else if (MayOverrideCurrentRWOLinks(aSource, navSupplier, aisSupplier)) {
        if (navSupplier && aisSupplier)
            Log(Format(QStringLiteral("Source '%s' can override delivery for NavData and AISData"), {name}),
                TEngineLogLevel::llDetailed);
        else if (navSupplier)
            Log(Format(QStringLiteral("Source '%s' can override delivery for NavData"), {name}),
                TEngineLogLevel::llDetailed);
        else if (aisSupplier)
            Log(Format(QStringLiteral("Source '%s' can override delivery for AISData"), {name}),
                TEngineLogLevel::llDetailed);
        // The asynchronous handler takes precedence; the plain one is asked only when the other is
        // not set.
        if (OnRequestStartConfirmationAsync) {
            Log(QStringLiteral("Request user confirmation"), TEngineLogLevel::llDetailed);
            if (!RequestStartConfirmationAsync(aSource, navSupplier, aisSupplier, std::move(aOnLateStart),
                                               confirmed))
                return nullptr; // the start goes on when the answer comes
        } else if (OnRequestStartConfirmation) {
            Log(QStringLiteral("Request user confirmation"), TEngineLogLevel::llDetailed);
            OnRequestStartConfirmation(this, aSource, confirmed);
        }
    } else {
        // No other source is in the way, so the roles follow the options directly. The flag tells
        // LaunchReader to give them again if it first has to stop an earlier run of this source.
        setsDelivery = true;
        aSource->Helpers().fDeliversNavigationData = aSource->Options().ForNavigationData();
        aSource->Helpers().fDeliversAISData = aSource->Options().ForAISData();
        Log(Format(QStringLiteral("Delivery set to %s"), {aSource->Helpers().AsString()}),
            TEngineLogLevel::llDetailed);
    }
    if (!confirmed) {
        Log(Format(QStringLiteral("User aborted start of source '%s' (%d)"), {name, id}),
            TEngineLogLevel::llDetailed);
        return nullptr;
    }
    // After a confirmed override the roles have not been set here; the displaced suppliers go
    // along so that LaunchReader can mark them for a return.
    return LaunchReader(aSource, setsDelivery, navSupplier, aisSupplier);
}

// Returns true only when the answer came while the handler was still running; aConfirmed then
// holds it. On false the caller must not start anything: the answer is still to come, or the
// request was withdrawn.
bool TNMEAEngine::RequestStartConfirmationAsync(TNMEASource* aSource, TNMEASource* aNavSupplier,
                                                TNMEASource* aAISSupplier, TLateStartEvent aOnLateStart,
                                                bool& aConfirmed) {
    const int id = aSource->ID();
    // The ticket tells questions about the same source apart. If question 7 is withdrawn by a stop
    // and a new start asks question 8, a late answer to 7 finds ticket 8 and is ignored.
    const std::uint64_t ticket = fNextStartTicket++;
    TPendingStart& pending = fPendingStarts[id];
    pending.Ticket = ticket;
    pending.NavSupplierID = aNavSupplier ? aNavSupplier->ID() : -1;
    pending.AISSupplierID = aAISSupplier ? aAISSupplier->ID() : -1;
    pending.OnLateStart = std::move(aOnLateStart);
    // While this is set, StartConfirmationAnswered only stores the answer, so that an immediate
    // reply does not launch the reader from inside the handler.
    pending.Asking = true;
    // The answer may come after the engine or the source went: it finds the engine through
    // its gate and the source by its id, and only the question still open counts.
    std::weak_ptr<TCallGate> weakGate = fGate;
    TConfirmationAnswer answer = [this, weakGate, id, ticket](bool aAnswer) {
        if (const std::shared_ptr<TCallGate> gate = weakGate.lock())
            gate->Run([&] { StartConfirmationAnswered(id, ticket, aAnswer); });
    };
    OnRequestStartConfirmationAsync(this, aSource, std::move(answer));

    // Looked up again, since the handler may have stopped or restarted the source; the reference
    // taken above may then point to an erased entry.
    const auto it = fPendingStarts.find(id);
    if (it == fPendingStarts.end() || it->second.Ticket != ticket)
        return false; // withdrawn while asking
    if (!it->second.Answered) {
        // From here on an answer finds nobody waiting in this call and carries out the start
        // itself.
        it->second.Asking = false;
        return false;
    }
    // Answered at once: the start goes on as if asked the plain way.
    aConfirmed = it->second.Confirmed;
    fPendingStarts.erase(it);
    return true;
}

// Reached through the gate by the answer callback, at once or much later. A second answer to the
// same question finds its entry gone or its ticket replaced after the first has been acted on, and
// changes nothing.
void TNMEAEngine::StartConfirmationAnswered(int aSourceID, std::uint64_t aTicket, bool aConfirmed) {
    const auto it = fPendingStarts.find(aSourceID);
    if (it == fPendingStarts.end() || it->second.Ticket != aTicket) {
        Log(Format(QStringLiteral("Stale start confirmation for source %d ignored"), {aSourceID}),
            TEngineLogLevel::llDetailed);
        return;
    }
    if (it->second.Asking) {
        it->second.Answered = true;
        it->second.Confirmed = aConfirmed;
        return;
    }
    const TPendingStart pending = std::move(it->second);
    // Removed before the launch, so that StartAwaitsConfirmation no longer reports an open
    // question and a StopSource inside LaunchReader has nothing to withdraw.
    fPendingStarts.erase(it);
    TNMEASource* source = fSources->ByID(aSourceID);
    if (source == nullptr) {
        Log(Format(QStringLiteral("Source %d is gone; its confirmed start is dropped"), {aSourceID}),
            TEngineLogLevel::llNormal);
        return;
    }
    if (!aConfirmed) {
        Log(Format(QStringLiteral("User aborted start of source '%s' (%d)"),
                   {source->DisplayName(), aSourceID}),
            TEngineLogLevel::llDetailed);
        return;
    }
    // The question kept identifiers and not pointers, because a supplier may have been deleted
    // while the user was thinking. One that is gone becomes null and is simply not marked for a
    // return.
    TNMEASource* nav = pending.NavSupplierID >= 0 ? fSources->ByID(pending.NavSupplierID) : nullptr;
    TNMEASource* ais = pending.AISSupplierID >= 0 ? fSources->ByID(pending.AISSupplierID) : nullptr;
    TReadingThread* thread = LaunchReader(source, false, nav, ais);
    // The caller of StartSource got null long ago; this is how it learns of the thread.
    if (thread && pending.OnLateStart)
        pending.OnLateStart(source, thread);
}

bool TNMEAEngine::StartAwaitsConfirmation(int aSourceID) const {
    return fPendingStarts.contains(aSourceID);
}

// With the entry gone, the ticket held by the answer callback no longer matches, so a later answer
// has no effect.
void TNMEAEngine::WithdrawPendingStart(TNMEASource* aSource) {
    if (fPendingStarts.erase(aSource->ID()) > 0)
        Log(Format(QStringLiteral("Pending start of source '%s' (%d) withdrawn"),
                   {aSource->DisplayName(), aSource->ID()}),
            TEngineLogLevel::llDetailed);
}

// Builds and starts the one reader of a source; both a direct start and a late confirmation end
// here. On failure it returns null with nothing added to the reader lists.
TReadingThread* TNMEAEngine::LaunchReader(TNMEASource* aSource, bool aSetsDelivery, TNMEASource* aNavSupplier,
                                          TNMEASource* aAISSupplier) {
    const QString name = aSource->DisplayName();
    const int id = aSource->ID();
    const bool inSession = aSource->RunsInPortSession();
    if (inSession && !fCOM->StartStillCurrent(*aSource))
        return nullptr;

    if (aSource->GetIsRunning() || LiveReaderOf(fSourceThreads, id) != nullptr) {
        // An earlier reader is told to end but not waited for, so for a while the old and the new
        // one can both be listed. LiveReaderOf tells them apart by the terminate mark.
        StopSource(aSource, true);
        // Stopping reset the delivery state; the restarted source keeps the roles it was
        // just given, or it would deliver nothing after a restart.
        if (aSetsDelivery) {
            aSource->Helpers().fDeliversNavigationData = aSource->Options().ForNavigationData();
            aSource->Helpers().fDeliversAISData = aSource->Options().ForAISData();
        }
    }

    const bool offersNav = OffersNav(aSource);
    // Set before the reader is built; the failure path below, a state report, a stop or the end of
    // the reader clears it again.
    if (offersNav)
        StateInclude(TEngineState::esStartingNAVSource);

    // Old marks are wiped first, so that only the suppliers displaced by this start can return. If
    // B takes navigation data over from A, A gets the mark here; when B is later stopped with a
    // reset, ResetDeliveryState gives the role back to A and starts it if it is not running.
    fSources->ClearRestartFlags();
    if (offersNav && aNavSupplier && aNavSupplier != aSource)
        aNavSupplier->Helpers().fRestartForNavigationData = true;
    if (OffersAIS(aSource) && aAISSupplier && aAISSupplier != aSource)
        aAISSupplier->Helpers().fRestartForAISData = true;

    if (inSession)
        fCOM->PrepareReader(*aSource);

    const std::optional<TReaderKind> kind = FindReaderKind(QString::fromLatin1(aSource->ClassName()));
    std::unique_ptr<TReadingThread> reader;
    if (kind) {
        TReaderArgs args = CommonReaderArgs(*aSource);
        args.NMEATimeOut = kind->NoDataTimeOut;
        // A factory that raises leaves reader empty, so it ends in the same failure path as an
        // unknown kind or an input that would not open.
        try {
            reader = kind->Factory(*aSource, args);
        } catch (const std::exception& e) {
            Log(Format(QStringLiteral("TNMEAEngine.StartSource - %s"), {ExceptionMessage(e)}),
                TEngineLogLevel::llNormal);
        }
    }
    if (reader && reader->OpenFailed())
        DiscardUnopenedReader(reader);
    if (!reader) {
        Log(Format(QStringLiteral("TNMEAEngine.StartSource - Starting '%s' failed."), {name}),
            TEngineLogLevel::llNormal);
        if (offersNav)
            StateExclude(TEngineState::esStartingNAVSource);
        return nullptr;
    }

    // Done while the thread does not run yet, so the hub is in place when the reader begins its
    // work.
    AttachWLSHub(*reader, id);

    TReadingThread* thread = reader.get();
    // The terminate handler, the ownership and the listing come before Start: ReaderOf must find
    // the reader when its first report arrives, and a reader that ends quickly must still pass
    // through DoReadingThreadTerminate to be freed.
    thread->SetOnTerminate([this](TObject* Sender) { DoReadingThreadTerminate(Sender); });
    fReaders.push_back(std::move(reader));
    fSourceThreads.AddSourceThread(thread);
    // Values and sentence types of an earlier run are forgotten before the first new sentence can
    // come in.
    fRWONotifier->ResetSource(id);
    aSource->SetSentenceTypes(TSentenceTypes{});
    thread->Start();
    fSources->SourcesChanged(aSource, TNMEASourceAction::saChange);
    Log(Format(QStringLiteral("TNMEAEngine.StartSource - Thread for '%s' started. Settings: %s. Options: %s. "
                              "Delivery: %s."),
               {name, aSource->SettingsAsString(), aSource->Options().AsString(),
                aSource->Helpers().AsString()}),
        TEngineLogLevel::llNormal);
    return thread;
}

// Ends the run of a source without waiting for its thread. The source counts as stopped on return,
// while the reader stays listed until FinalizeReadingThread has freed it. Calling this for a
// source that is not running is allowed and clears its state again.
void TNMEAEngine::StopSource(TNMEASource* aSource, bool aResetDeliveryState) {
    if (aSource == nullptr)
        return;
    const int id = aSource->ID();
    Log(Format(QStringLiteral("TNMEAEngine.StopSource - %s (%d)"), {aSource->DisplayName(), id}),
        TEngineLogLevel::llNormal);
    // A stop while the user is still asked about the start: the answer no longer starts it.
    WithdrawPendingStart(aSource);
    // A serial session ends through the coordinator; a serial reader started without one
    // (or of any other kind) is stopped directly.
    if (aSource->RunsInPortSession())
        fCOM->StopSource(aSource);
    if (TReadingThread* reader = LiveReaderOf(fSourceThreads, id)) {
        // The hub goes first, so that no fix is pushed into a reader that is ending.
        if (reader == fWLSHubReader)
            FreeWLSHub();
        StopSourceThread(reader, aSource->DisplayName());
    }
    fRWONotifier->ResetSource(id);
    aSource->SetIsRunning(false);
    // Without the reset the source keeps its delivery roles, and a supplier it displaced is not
    // brought back.
    if (aResetDeliveryState)
        ResetDeliveryState(aSource);
    fSources->SourcesChanged(aSource, TNMEASourceAction::saChange);
    UpdateStateFromSources();
    if (OffersNav(aSource))
        StateExclude(TEngineState::esStartingNAVSource);
}

// Sets two marks and returns at once. Cancelled makes DoReceiveThreadState and DoReaderConnected
// disregard late reports; Terminated makes LiveReaderOf pass over the reader, so that a new one
// can take its place.
void TNMEAEngine::StopSourceThread(TReadingThread* aThread, const QString& aName) {
    if (aThread == nullptr)
        return;
    aThread->Cancel();
    aThread->Terminate();
    Log(aName.isEmpty() ? QStringLiteral("Thread stopped")
                        : Format(QStringLiteral("Thread for '%s' stopped"), {aName}),
        TEngineLogLevel::llNormal);
}

// First half of the clean-up, done when a thread ends by itself or after a stop: the source is
// marked as stopped here, the reader is freed in FinalizeReadingThread.
void TNMEAEngine::DoReadingThreadTerminate(TObject* Sender) {
    TReadingThread* reader = ReaderOf(Sender);
    if (reader == nullptr)
        return;
    const int id = reader->GetSourceID();
    TNMEASource* source = fSources->ByID(id);
    if (source)
        Log(Format(QStringLiteral("TNMEAEngine.DoReadingThreadTerminate - %s (%d)"),
                   {source->DisplayName(), id}),
            TEngineLogLevel::llNormal);
    else
        Log(Format(QStringLiteral("TNMEAEngine.DoReadingThreadTerminate - unknown source (%d)"), {id}),
            TEngineLogLevel::llNormal);
    // A reader that ends while a newer one of the same source already runs leaves the
    // newer one's values and running mark alone.
    const bool replaced = LiveReaderOf(fSourceThreads, id) != nullptr;
    if (source && !replaced) {
        fRWONotifier->ResetSource(id);
        source->SetIsRunning(false);
    }
    UpdateStateFromSources();
    if (source && OffersNav(source) && !replaced)
        StateExclude(TEngineState::esStartingNAVSource);
    // The reader is still inside its own terminate event and cannot be destroyed now, so that is
    // left to a queued call. The lambda holds its own share of the gate, which stays valid even
    // when the engine has gone in the meantime.
    auto gate = fGate;
    QueueToMain([gate, this, reader] { gate->Run([&] { FinalizeReadingThread(reader); }); });
}

void TNMEAEngine::FinalizeReadingThread(TReadingThread* aThread) {
    // Only for a reader still listed that has ended: StopSources may have taken it already.
    if (!fSourceThreads.Contains(aThread) || ReaderOf(aThread) == nullptr || !aThread->Finished())
        return;
    const int id = aThread->GetSourceID();
    if (aThread == fWLSHubReader)
        FreeWLSHub();
    // Taken while the reader still exists, because the session is found by its pointer; it is
    // reported as closed only at the very end.
    const std::optional<TCOMToken> token = fCOM->TakeSession(aThread);
    fSourceThreads.RemoveSourceThread(aThread);
    // The listener gets the thread as sender, so it is told before the reader is freed; by then
    // the reader is no longer in fSourceThreads.
    if (OnReceiveThreadState)
        OnReceiveThreadState(aThread, id, TReadingThreadState::rtsStopped);
    aThread->DropQueuedCalls();
    aThread->SetOnTerminate(nullptr);
    std::unique_ptr<TReadingThread> reader = TakeReader(aThread);
    reader->WaitFor();
    reader.reset();
    // Reported after the reader is destroyed. Told any earlier, the serial side could open the
    // same port again while the old reader still holds it.
    if (token)
        fCOM->Closed(*token);
}

// Unlike StopSource this waits until the threads have ended. It works in two rounds, first asking
// the readers to stop and then waiting for them, so they wind down side by side: three readers
// that need a second each take about one second and not three.
void TNMEAEngine::StopSources() {
    Log(Format(QStringLiteral("TNMEAEngine.StopSources - stopping %d sources"), {fSourceThreads.Count()}),
        TEngineLogLevel::llNormal);
    fCOM->Shutdown();
    // A copy, because the second round removes the readers from the list it was taken from.
    const std::vector<TReadingThread*> copy = fSourceThreads.Items();
    for (TReadingThread* reader : copy) {
        if (TNMEASource* source = fSources->ByID(reader->GetSourceID()))
            source->SetIsRunning(false);
        if (reader == fWLSHubReader)
            FreeWLSHub();
        // Without its handler an ending reader queues no finalization; the second round does the
        // freeing instead.
        reader->SetOnTerminate(nullptr);
        StopSourceThread(reader);
    }
    for (TReadingThread* reader : copy) {
        // Taken out of the lists first: nothing may reach this reader through the lists
        // once its end is under way.
        fSourceThreads.RemoveSourceThread(reader);
        fCOM->ForgetSession(reader);
        std::unique_ptr<TReadingThread> owned = TakeReader(reader);
        if (!owned)
            continue;
        owned->WaitFor();
        // The calls are dropped after the wait, when the thread can add no more, and before the
        // reader they refer to is freed.
        owned->DropQueuedCalls();
        owned.reset();
    }
    StateExclude(TEngineState::esStartingNAVSource);
    UpdateStateFromSources();
    Log(QStringLiteral("All source threads stopped"), TEngineLogLevel::llNormal);
}

// Returns false without changing anything while a reader of the source is still listed or a
// connectivity check runs. A reader stays listed for a while after StopSource, so the caller has
// to try again later. After true the pointer must not be used any more.
bool TNMEAEngine::DeleteSource(TNMEASource* aSource) {
    if (aSource == nullptr)
        return false;
    if (fSourceThreads.ThreadExists(aSource->ID()) || aSource->GetIsCheckingConnectivity()) {
        Log(Format(QStringLiteral("Delete deferred: source %d is still closing"), {aSource->ID()}),
            TEngineLogLevel::llNormal);
        return false;
    }
    WithdrawPendingStart(aSource);
    // The serial side lets go of the source while the object still exists.
    if (aSource->RunsInPortSession())
        fCOM->DeleteSource(aSource);
    fSources->DeleteSource(aSource);
    SaveSources();
    return true;
}

void TNMEAEngine::PauseSource(TNMEASource* aSource) {
    if (aSource == nullptr)
        return;
    Log(Format(QStringLiteral("TNMEAEngine.PauseSource - %s (%d)"), {aSource->DisplayName(), aSource->ID()}),
        TEngineLogLevel::llNormal);
    // Set before the stop, so that the observers told by StopSource already see a paused source.
    aSource->SetIsPausing(true);
    StopSource(aSource, true);
}

void TNMEAEngine::PauseSources() {
    Log(Format(QStringLiteral("TNMEAEngine.PauseSources - pausing %d sources"), {fSourceThreads.Count()}),
        TEngineLogLevel::llNormal);
    // A copy, because stopping one source can start another through ResetDeliveryState, which adds
    // a reader to the list.
    const std::vector<TReadingThread*> copy = fSourceThreads.Items();
    for (TReadingThread* reader : copy) {
        // A reader already told to end belongs to a source that was stopped, not paused.
        if (reader->Terminated())
            continue;
        if (TNMEASource* source = fSources->ByID(reader->GetSourceID()))
            PauseSource(source);
    }
}

void TNMEAEngine::ResumeSource(TNMEASource* aSource) {
    // A source that was not paused is left alone, so ResumeSources can offer the whole list.
    if (aSource == nullptr || !aSource->GetIsPausing())
        return;
    Log(Format(QStringLiteral("TNMEAEngine.ResumeSource - %s (%d)"), {aSource->DisplayName(), aSource->ID()}),
        TEngineLogLevel::llNormal);
    // Cleared whether or not the start succeeds: a failed resume is not tried again by the next
    // ResumeSources.
    aSource->SetIsPausing(false);
    StartSource(aSource);
}

void TNMEAEngine::ResumeSources() {
    Log(Format(QStringLiteral("TNMEAEngine.ResumeSources - resuming %d sources"),
               {fSources->CountPausedSources()}),
        TEngineLogLevel::llNormal);
    for (int i = 0; i < fSources->Count(); ++i)
        ResumeSource(fSources->Items(i));
}

// Returns the sources meant to start with the application for which no reader was obtained. One
// that runs already is skipped, and one that waits for the user's answer is not reported as
// failed.
std::vector<TNMEASource*> TNMEAEngine::AutoStartSources() {
    std::vector<TNMEASource*> failed;
    // The serial side is made ready, told of the sources and given the present ports before the
    // loop asks it for anything.
    fCOM->MarkReady();
    fCOM->SyncSources();
    fCOM->RefreshInventory();
    Log(Format(QStringLiteral("TNMEAEngine.AutoStartSources - Starting %d sources"),
               {fSources->CountAutostartSources()}),
        TEngineLogLevel::llNormal);
    // Gathered once for the whole loop, so the serial sources are judged by the same list of
    // ports.
    const TCommPorts presentPorts = EnumerateCOMPortsPresent();
    // The loop runs over a copy, as an OnAutoStart handler or a start may touch the source list.
    // The sources themselves must stay alive until the end.
    std::vector<TNMEASource*> candidates;
    for (int i = 0; i < fSources->Count(); ++i)
        candidates.push_back(fSources->Items(i));
    for (TNMEASource* source : candidates) {
        if (!source->Options().StartWithApp() || source->GetIsRunning())
            continue;
        if (OnAutoStart)
            OnAutoStart(this, source);
        // The serial side can put a start off, judging by the ports present; the source is then
        // handed back as not started.
        if (source->RunsInPortSession() && fCOM->AutoStartDeferred(source, presentPorts)) {
            failed.push_back(source);
            continue;
        }
        if (QString whyNot; !source->ReadyToAutoStart(whyNot)) {
            Log(QStringLiteral("TNMEAEngine.AutoStartSources - ") + whyNot, TEngineLogLevel::llNormal);
            failed.push_back(source);
            continue;
        }
        if (StartSource(source) != nullptr) {
            Log(QStringLiteral("Start requested: ") + source->DisplayName(), TEngineLogLevel::llNormal);
        } else if (StartAwaitsConfirmation(source->ID())) {
            Log(QStringLiteral("Start awaits confirmation: ") + source->DisplayName(),
                TEngineLogLevel::llNormal);
        } else {
            Log(Format(QStringLiteral("TNMEAEngine.AutoStartSources - Could not start '%s'."),
                       {source->DisplayName()}),
                TEngineLogLevel::llNormal);
            failed.push_back(source);
        }
    }
    return failed;
}

// --- location hub ---

void TNMEAEngine::AttachWLSHub(TReadingThread& aReader, int aSourceID) {
    // A live location reader gets the one hub, which feeds it; a test run plays its file.
    if (auto* wlsReader = dynamic_cast<TReadingThread_WLS*>(&aReader); wlsReader && !wlsReader->TestRun())
        CreateWLSHub(wlsReader, aSourceID);
}

// There is one hub for the engine, so a new location reader takes it away from the previous one.
void TNMEAEngine::CreateWLSHub(TReadingThread_WLS* aReader, int aSourceID) {
    FreeWLSHub();
    fWLSSink = std::make_shared<TWLSFixSinkAdapter>(aReader);
    // Remembered so that a stop or the end of a reader frees the hub only when it feeds that
    // reader, not when a later one has taken it over.
    fWLSHubReader = aReader;
    // Held weakly by the hub's callback: a state that arrives after the engine has closed its
    // gate, or after the gate is gone, is dropped.
    std::weak_ptr<TCallGate> gate = fGate;
    fWLSHub = std::make_unique<TWLSLocationHub>(fWLSSink, [this, gate, aSourceID](TSensorState aState) {
        if (auto g = gate.lock())
            g->Run([&] { DoWLSSensorStateChanged(aSourceID, aState); });
    });
}

void TNMEAEngine::FreeWLSHub() {
    // Detached first: once this returns no fix is on its way into the reader.
    if (fWLSSink)
        fWLSSink->Detach();
    fWLSHub.reset();
    fWLSSink.reset();
    fWLSHubReader = nullptr;
}

void TNMEAEngine::DoWLSSensorStateChanged(int aSourceID, TSensorState aState) {
    // A state report may still come in when the hub has just been freed; it then concerns no
    // running reader.
    if (!fWLSHub)
        return;
    switch (aState) {
    case TSensorState::Removed:
        // A removed sensor and a sensor error share code 9201, a refused access has 9202. Both
        // pass the filter in DoReadingError and so reach the listener; other sensor states raise
        // no error.
        DoReadingError(this, aSourceID, QStringLiteral("Location sensor removed"), 9201);
        break;
    case TSensorState::AccessDenied:
        DoReadingError(this, aSourceID, QStringLiteral("Location access denied"), 9202);
        break;
    case TSensorState::Error:
        DoReadingError(this, aSourceID, QStringLiteral("Location sensor error"), 9201);
        break;
    default:
        break;
    }
}

// --- navigation and AIS suppliers ---

bool MayOverrideCurrentRWOLinks(TNMEASource* aSource, TNMEASource*& aSource_NavData,
                                TNMEASource*& aSource_AISData) {
    // Cleared first, so the caller sees null suppliers on the early return.
    aSource_NavData = nullptr;
    aSource_AISData = nullptr;
    if (aSource == nullptr || !aSource->Options().GetCanLinkToRWO() || NMEAEngine == nullptr)
        return false;
    // These name the current suppliers whatever aSource itself offers, so a caller must still
    // check the kind of data, as LaunchReader does before it marks one for a return.
    aSource_NavData = NMEAEngine->Sources()->DeliversNavigationData();
    aSource_AISData = NMEAEngine->Sources()->DeliversAISData();
    // True when the source offers a kind of data that a different source delivers now. A source
    // that is itself the supplier displaces nobody, so restarting it raises no question.
    return (OffersNav(aSource) && aSource_NavData != nullptr && aSource_NavData != aSource) ||
           (OffersAIS(aSource) && aSource_AISData != nullptr && aSource_AISData != aSource);
}

// A negative identifier clears the role and counts as success. On false nothing has changed: the
// source is unknown, not running, does not offer navigation data, or its port session was not
// accepted.
bool TNMEAEngine::SelectNavigationSource(int aSourceID) {
    if (aSourceID < 0) {
        fCOM->ClearNavigationSource();
        fSources->SetSourceDeliveringNavigationData(nullptr);
        UpdateStateFromSources();
        return true;
    }
    TNMEASource* source = fSources->ByID(aSourceID);
    if (source == nullptr || !source->GetIsRunning() || !OffersNav(source))
        return false;
    // A serial source can be chosen only once its port's session is confirmed.
    if (source->RunsInPortSession()) {
        if (!fCOM->SelectNavigationSource(source))
            return false;
    } else {
        Log(Format(QStringLiteral("Navigation supplier selected: source=%d"), {aSourceID}),
            TEngineLogLevel::llNormal);
    }
    fSources->SetSourceDeliveringNavigationData(source);
    UpdateStateFromSources();
    return true;
}

// Follows the same rules as SelectNavigationSource, but a serial source needs no consent of the
// port session for AIS data.
bool TNMEAEngine::SelectAISSource(int aSourceID) {
    if (aSourceID < 0) {
        fSources->SetSourceDeliveringAISData(nullptr);
        UpdateStateFromSources();
        return true;
    }
    TNMEASource* source = fSources->ByID(aSourceID);
    if (source == nullptr || !source->GetIsRunning() || !OffersAIS(source))
        return false;
    fSources->SetSourceDeliveringAISData(source);
    Log(Format(QStringLiteral("AIS supplier selected: source=%d"), {aSourceID}), TEngineLogLevel::llNormal);
    UpdateStateFromSources();
    return true;
}

// Gives each role to its preferred source or to nobody. If source 4 is preferred for navigation
// data but stopped while source 7 runs, the role is cleared and not handed to 7; choosing a
// replacement is left to ResolveDataSupplierPreferences and the user.
void TNMEAEngine::EnsureDataSuppliers() {
    TNMEASource* nav = fSources->ByID(fSources->PreferredNavigationSourceID());
    SelectNavigationSource(nav && nav->GetIsRunning() && OffersNav(nav) ? nav->ID() : -1);
    TNMEASource* ais = fSources->ByID(fSources->PreferredAISSourceID());
    SelectAISSource(ais && ais->GetIsRunning() && OffersAIS(ais) ? ais->ID() : -1);
}

// Settles both roles by one scheme. A preferred source that runs is selected; a preferred one that
// does not leaves the role empty and asks the user if others could fill it. Without a preference,
// no candidate clears the role, a single one is selected and stored as preference, and several
// leave the role empty and ask. The result tells whether the selections succeeded, not whether a
// supplier was found.
bool TNMEAEngine::ResolveDataSupplierPreferences(bool& aNeedsUserChoice) {
    aNeedsUserChoice = false;
    bool result = true;
    bool stored = false;
    int navCount = 0, aisCount = 0;
    TNMEASource* lastNav = nullptr;
    TNMEASource* lastAIS = nullptr;
    for (int i = 0; i < fSources->Count(); ++i) {
        TNMEASource* s = fSources->Items(i);
        if (!s->GetIsRunning())
            continue;
        if (OffersNav(s)) {
            ++navCount;
            lastNav = s;
        }
        if (OffersAIS(s)) {
            ++aisCount;
            lastAIS = s;
        }
    }

    const int prefNav = fSources->PreferredNavigationSourceID();
    TNMEASource* nav = prefNav >= 0 ? fSources->ByID(prefNav) : nullptr;
    if (nav && nav->GetIsRunning() && OffersNav(nav)) {
        result = SelectNavigationSource(nav->ID());
    } else if (prefNav >= 0) {
        result = SelectNavigationSource(-1);
        // The stored preference is kept, so the source gets its role back when it runs again. With
        // no running candidate there is nothing to choose from and no question is asked.
        aNeedsUserChoice = navCount > 0;
    } else if (navCount == 0) {
        result = SelectNavigationSource(-1);
    } else if (navCount == 1) {
        if (SelectNavigationSource(lastNav->ID())) {
            // Stored only after the selection succeeded, so a source that was refused does not
            // become the preference.
            fSources->SetPreferredNavigationSourceID(lastNav->ID());
            stored = true;
        } else {
            result = false;
        }
    } else {
        result = SelectNavigationSource(-1);
        aNeedsUserChoice = true;
    }

    const int prefAIS = fSources->PreferredAISSourceID();
    TNMEASource* ais = prefAIS >= 0 ? fSources->ByID(prefAIS) : nullptr;
    if (ais && ais->GetIsRunning() && OffersAIS(ais)) {
        // The selection stands before the && so that it is carried out even when the navigation
        // part has failed.
        result = SelectAISSource(ais->ID()) && result;
    } else if (prefAIS >= 0) {
        result = SelectAISSource(-1) && result;
        if (aisCount > 0)
            aNeedsUserChoice = true;
    } else if (aisCount == 0) {
        result = SelectAISSource(-1) && result;
    } else if (aisCount == 1) {
        if (SelectAISSource(lastAIS->ID())) {
            fSources->SetPreferredAISSourceID(lastAIS->ID());
            stored = true;
        } else {
            result = false;
        }
    } else {
        result = SelectAISSource(-1) && result;
        aNeedsUserChoice = true;
    }

    // Saved once for both roles, and only when a preference was newly stored.
    if (stored) {
        SaveSources();
        Log(Format(QStringLiteral("Data supplier preference saved: navigation=%d ais=%d"),
                   {fSources->PreferredNavigationSourceID(), fSources->PreferredAISSourceID()}),
            TEngineLogLevel::llNormal);
    }
    return result;
}

// Takes the roles from a source and returns them to the suppliers it displaced, recognised by the
// marks LaunchReader left. A marked source that is not running is started again, so stopping one
// source can start another.
void TNMEAEngine::ResetDeliveryState(TNMEASource* aSource) {
    if (aSource == nullptr)
        return;
    auto& helpers = aSource->Helpers();
    helpers.fDeliversNavigationData = false;
    helpers.fDeliversAISData = false;
    helpers.fRestartForNavigationData = false;
    helpers.fRestartForAISData = false;
    // Collected beforehand, because the StartSource calls below can lead to changes around the
    // source list.
    std::vector<TNMEASource*> others;
    for (int i = 0; i < fSources->Count(); ++i)
        if (fSources->Items(i) != aSource)
            others.push_back(fSources->Items(i));
    for (TNMEASource* other : others) {
        if (other->Helpers().fRestartForNavigationData) {
            // Cleared before the start, which can come back here through LaunchReader and
            // StopSource; the mark would otherwise be acted on twice.
            other->Helpers().fRestartForNavigationData = false;
            fSources->SetSourceDeliveringNavigationData(other);
            if (!other->GetIsRunning())
                StartSource(other);
        }
        if (other->Helpers().fRestartForAISData) {
            other->Helpers().fRestartForAISData = false;
            fSources->SetSourceDeliveringAISData(other);
            if (!other->GetIsRunning())
                StartSource(other);
        }
    }
}
