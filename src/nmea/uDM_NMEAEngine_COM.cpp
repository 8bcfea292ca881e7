/*
 * Runs the serial side of the engine: it registers COM sources with a coordinator, probes unknown
 * ports for devices and opens readers on the known ones. Requests such as start, stop and scan
 * only tell the coordinator what is wanted; it answers with commands, which Process takes and
 * carries out. Each command carries a token of port, source id and generation, and results go back
 * with that token, so a late report of an ended session can be told from a current one. A timer
 * tick repeats the whole pass of syncing sources, looking at the inventory and taking commands.
 * Nothing is registered or refreshed until MarkReady has run, nor after Shutdown.
 */
#include "uDM_NMEAEngine_COM.h"

#include "uCOMDeviceWatcher.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uMainThread.h"
#include "uNMEASource.h"
#include "uNMEASource_COM.h"
#include "uNMEASource_COM_Utils.h"
#include "uRWONotifier.h"
#include "uReadingThread_COM.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <mutex>

namespace {

// The tick drives the full RefreshInventory pass and the slower poll belongs to the device
// watcher, so a registration that was refused is tried again about 20 times a second, not once a
// second.
constexpr int COMTimerIntervalMS = 50;
constexpr int DevicePollIntervalMS = 1000;

// The serial source behind aSource, or nullptr for any other kind.
TNMEASource_COM* AsCOM(TNMEASource* aSource) {
    // A null aSource gives nullptr too, so the result of Sources()->ByID can be passed in
    // unchecked.
    return dynamic_cast<TNMEASource_COM*>(aSource);
}

// The port is occupied in these phases, by a probe, by a reader or by one of them ending. A source
// cannot leave such a port yet, and a user scan leaves it alone.
bool InSessionOrStopping(TCOMPhase aPhase) {
    return aPhase == TCOMPhase::cpDetecting || aPhase == TCOMPhase::cpStarting ||
           aPhase == TCOMPhase::cpConnected || aPhase == TCOMPhase::cpStopping;
}

// Narrower than InSessionOrStopping: a reader's callbacks and data count in these two phases,
// while those of a probing or stopping session are turned away.
bool Live(TCOMPhase aPhase) {
    return aPhase == TCOMPhase::cpStarting || aPhase == TCOMPhase::cpConnected;
}

// "COM<n>" for a valid port text, else empty.
QString CanonicalPort(const QString& aPort) {
    int code = 0;
    const TCommPort port = StrToCommPort(aPort.trimmed(), code);
    // StrToCommPort reports a valid port text with code 1; any other code is treated as no port at
    // all.
    if (code != 1)
        return QString();
    // Rebuilt from the number, so different spellings of one port compare equal as text: " COM7 "
    // and "COM7" both give "COM7". DetectDevices relies on this when it compares with ==.
    return QStringLiteral("COM") + QString::number(CommPortNumber(port));
}

// The present ports as the coordinator sees them: the alias table's COM names.
class TCOMInventoryAdapter : public ICOMInventory {
public:
    QStringList Ports() override { return TComPortAliases::PresentPorts(); }
};

// Counts milliseconds from its own creation with an elapsed timer, so setting the system's clock
// does not shift the times the coordinator measures.
class TCOMClockAdapter : public ICOMClock {
public:
    TCOMClockAdapter() { fWatch.start(); }
    std::uint64_t NowMS() override { return static_cast<std::uint64_t>(fWatch.elapsed()); }

private:
    QElapsedTimer fWatch;
};

} // namespace

// --- creation ---

TNMEAEngine_COM::TNMEAEngine_COM(TNMEAEngine& aEngine) : fEngine(aEngine), fGate(aEngine.fGate) {
    fAvailablePorts = EnumerateCOMPortsAvailable();
    // The automatic detection setting given here is a starting value; SyncSources passes on later
    // changes.
    fCOMCoordinator = std::make_unique<TCOMCoordinator>(std::make_shared<TCOMInventoryAdapter>(),
                                                        std::make_shared<TCOMClockAdapter>(),
                                                        fEngine.Sources()->AutoDetect());
    fCOMTimer = std::make_unique<QTimer>();
    // Set up but not started: MarkReady starts the timer at the first serial use, so a program
    // without serial sources does not tick.
    fCOMTimer->setInterval(COMTimerIntervalMS);
    // The lambda keeps its own share of the gate, so the gate still exists when a timeout arrives,
    // and once it is closed the call is dropped before it touches this object.
    auto gate = fGate;
    QObject::connect(fCOMTimer.get(), &QTimer::timeout, [this, gate] { gate->Run([&] { TimerTick(); }); });
    // The watcher runs from creation on, before MarkReady. A device event in that time marks the
    // inventory as changed but starts no refresh.
    SetDevicePollInterval(DevicePollIntervalMS);
}

TNMEAEngine_COM::~TNMEAEngine_COM() {
    StopWatching();
}

// Silences both things that call into this object by themselves, the timer and the device watcher.
// The watcher's handlers hold a bare pointer to this object, so it has to stop before the members
// go.
void TNMEAEngine_COM::StopWatching() {
    fCOMTimer->stop();
    fcpDeviceArrivalRemoval->Stop();
}

void TNMEAEngine_COM::Log(const QString& aMsg, TEngineLogLevel aLogLevel) const {
    fEngine.Log(aMsg, aLogLevel);
}

void TNMEAEngine_COM::SetDevicePollInterval(int aMS) {
    // A new watcher: the poll interval is fixed when one starts.
    if (fcpDeviceArrivalRemoval)
        fcpDeviceArrivalRemoval->Stop();
    fcpDeviceArrivalRemoval = std::make_unique<TCOMDeviceWatcher>(aMS);
    fcpDeviceArrivalRemoval->OnDeviceArrival = [this](TObject*, const QString& aName) {
        DeviceArrival(aName);
    };
    fcpDeviceArrivalRemoval->OnDeviceRemoval = [this](TObject*, const QString& aName) {
        DeviceRemoved(aName);
    };
    // Started last, with both handlers in place, so that a change seen right away is not lost.
    fcpDeviceArrivalRemoval->Start();
}

void TNMEAEngine_COM::SetTimerInterval(int aMS) {
    fCOMTimer->setInterval(aMS);
}

// May be called any number of times. The alias names are read on the first call, before the
// inventory is looked at, because the coordinator sees the ports under the names of that table.
// After Shutdown the timer stays off.
void TNMEAEngine_COM::MarkReady() {
    if (!fCOMReady) {
        fCOMReady = true;
        LoadPortAliases();
    }
    if (!fCOMShuttingDown && !fCOMTimer->isActive())
        fCOMTimer->start();
}

QString TNMEAEngine_COM::PortAliasesFileName() const {
    // The name set on the engine wins over the one the source list was loaded from. With
    // "C:/Boat/SourceProfiles.json" the result is "C:/Boat/COMPortAliases.json"; with neither name
    // set it is empty, and the alias names are then neither read nor saved.
    const QString sources =
        fEngine.GetSourcesFileName().isEmpty() ? fEngine.Sources()->Filename() : fEngine.GetSourcesFileName();
    if (sources.isEmpty())
        return QString();
    return QFileInfo(sources).absolutePath() + QStringLiteral("/COMPortAliases.json");
}

void TNMEAEngine_COM::LoadPortAliases() {
    const QString name = PortAliasesFileName();
    if (fCOMAliasesLoaded || name.isEmpty())
        return;
    // Set before reading and kept even when the file is absent or unreadable: it says that a place
    // for the file is known, which is what SavePortAliases asks for. A first run without a file
    // can therefore still create one.
    fCOMAliasesLoaded = true;
    if (QFileInfo::exists(name) && !TComPortAliases::LoadFromFile(name))
        Log(Format(QStringLiteral("TNMEAEngine - COM port names could not be read from %s"), {name}),
            TEngineLogLevel::llNormal);
}

void TNMEAEngine_COM::SavePortAliases() {
    // Only where the names were read from (or could have been): never a file of its own.
    if (!fCOMAliasesLoaded)
        return;
    const QString name = PortAliasesFileName();
    if (!name.isEmpty() && !TComPortAliases::SaveToFile(name))
        Log(Format(QStringLiteral("TNMEAEngine - COM port names could not be saved to %s"), {name}),
            TEngineLogLevel::llNormal);
}

// --- session checks ---

bool TNMEAEngine_COM::CallbackCurrent(TObject* Sender, int aSourceID) const {
    // Senders that are not serial readers pass without a check, as sessions are kept for serial
    // readers.
    auto* reader = dynamic_cast<TComReadingThread*>(Sender);
    if (reader == nullptr)
        return true;
    // The entry goes when the session is taken or forgotten, so a callback still queued from a
    // reader that has ended finds nothing here and is refused. A coordinator that throws counts as
    // not current as well.
    const auto it = fCOMSessions.find(reader);
    if (it == fCOMSessions.end() || it->second.SourceID != aSourceID)
        return false;
    TCOMSnapshot s;
    try {
        return fCOMCoordinator->Current(it->second, s) && Live(s.Phase);
    } catch (const std::exception&) {
        return false;
    }
}

bool TNMEAEngine_COM::TokenCurrent(const TCOMToken& aToken) const {
    TCOMSnapshot s;
    try {
        // Stricter than CallbackCurrent: the session must still be starting. Process and
        // StartStillCurrent use it to see whether an open is still wanted, and a session already
        // connected gives false.
        return fCOMCoordinator->Current(aToken, s) && s.Phase == TCOMPhase::cpStarting;
    } catch (const std::exception&) {
        return false;
    }
}

bool TNMEAEngine_COM::DataCurrent(TNMEASource* aSource, std::uint64_t aGeneration) const {
    TNMEASource_COM* com = AsCOM(aSource);
    const QString port = com ? CanonicalPort(com->COMPort()) : QString();
    // Generation 0 stands for no session, so data marked with it is refused.
    if (aGeneration == 0 || port.isEmpty())
        return false;
    TCOMSnapshot s;
    if (!fCOMCoordinator->TrySnapshot(port, s))
        return false;
    // Source, generation and phase must all match. Data marked with generation 4 is refused once
    // the port's token has moved on to 5, even though port and source are the same.
    return s.Token.SourceID == aSource->ID() && s.Token.Generation == aGeneration && Live(s.Phase);
}

bool TNMEAEngine_COM::ConnectionsSettled() const {
    return fCOMCoordinator != nullptr && fCOMCoordinator->Settled();
}

// --- registrations ---

void TNMEAEngine_COM::EnsureSource(TNMEASource* aSource) {
    TNMEASource_COM* com = AsCOM(aSource);
    if (com == nullptr)
        return;
    const QString port = CanonicalPort(com->COMPort());
    if (port.isEmpty())
        return;
    const int id = com->ID();
    const auto reg = fCOMRegisteredPorts.find(id);
    if (reg != fCOMRegisteredPorts.end()) {
        // The usual case on each tick: the source is registered on the port it names, and nothing
        // is to be done.
        if (reg->second.compare(port, Qt::CaseInsensitive) == 0)
            return;
        const QString old = reg->second;
        // The snapshot is taken before the removal, so the phase tested further down is the one
        // the old port had then. For a source moving from COM4 to COM7 while connected, the first
        // call removes COM4 and returns; later calls see Removed, do not remove it again and wait
        // until the phase shows the session over; then COM7 is registered.
        TCOMSnapshot s;
        const bool hasOld = fCOMCoordinator->TrySnapshot(old, s);
        try {
            if (hasOld && !s.Removed)
                fCOMCoordinator->RemoveSource(old);
        } catch (const std::exception& e) {
            Log(Format(QStringLiteral("TNMEAEngine.EnsureCOMSource - %s"), {ExceptionMessage(e)}),
                TEngineLogLevel::llDetailed);
        }
        // The old port's session closes first; the source moves on a later call.
        if (hasOld && InSessionOrStopping(s.Phase))
            return;
        fCOMRegisteredPorts.erase(id);
    }
    try {
        fCOMCoordinator->RegisterSource(id, port, false);
    } catch (const std::exception&) {
        // Another source holds the port, or its entry is still closing: tried again on the
        // next synchronisation (every tick), so this is not logged.
        return;
    }
    // Recorded after the coordinator has accepted the source. A refused one has no entry here,
    // which is what brings it back to RegisterSource on the next pass.
    fCOMRegisteredPorts[id] = port;
    Log(Format(QStringLiteral("COM coordinator registered source=%d port=%s"), {id, port}),
        TEngineLogLevel::llDetailed);
}

void TNMEAEngine_COM::SyncSources() {
    if (!fCOMReady || fCOMShuttingDown)
        return;
    fCOMCoordinator->SetAutoDetect(fEngine.Sources()->AutoDetect());
    for (int i = 0; i < fEngine.Sources()->Count(); ++i)
        EnsureSource(fEngine.Sources()->Items(i));
    // Walks a copy, because entries are erased from the map inside the loop.
    const std::map<int, QString> registered = fCOMRegisteredPorts;
    for (const auto& [id, port] : registered) {
        // ByID gives nothing for a source that left the list, and AsCOM gives nullptr for one that
        // is not serial; either way its registration is withdrawn.
        if (AsCOM(fEngine.Sources()->ByID(id)) != nullptr)
            continue;
        try {
            fCOMCoordinator->RemoveSource(port);
        } catch (const std::exception&) {
            // Its entry is gone already.
        }
        fCOMRegisteredPorts.erase(id);
    }
}

// --- inventory and commands ---

void TNMEAEngine_COM::TimerTick() {
    RefreshInventory();
}

void TNMEAEngine_COM::RefreshInventory() {
    if (!fCOMReady || fCOMShuttingDown)
        return;
    // Sources are synchronised before the coordinator looks at the ports, so a port that belongs
    // to a source just added is known as such and not taken for an unknown one.
    SyncSources();
    try {
        fCOMCoordinator->Tick();
    } catch (const std::exception& e) {
        Log(QStringLiteral("COM inventory failed; previous presence retained: ") + ExceptionMessage(e),
            TEngineLogLevel::llNormal);
        // Ends the pass before any source is touched: a failed look at the ports must not read as
        // every device having been pulled out.
        return;
    }
    TSourceIDs removed;
    // A copy again, since the handlers called in the loop may start, change or delete sources and
    // so alter the map.
    const std::map<int, QString> registered = fCOMRegisteredPorts;
    for (const auto& [id, port] : registered) {
        TNMEASource_COM* com = AsCOM(fEngine.Sources()->ByID(id));
        TCOMSnapshot s;
        // Acts on a change of presence alone. While a port stays present or stays absent, the
        // ticks pass over it and no event is repeated.
        if (com == nullptr || !fCOMCoordinator->TrySnapshot(port, s) || com->PortAvailable() == s.Present)
            continue;
        com->SetPortAvailable(s.Present);
        if (!s.Present) {
            // The reader may still be winding down, but the source is shown as stopped and its
            // values are reset at once, so that nothing from the lost device is displayed as live.
            com->SetIsRunning(false);
            fEngine.RWONotifier()->ResetSource(id);
            removed.Include(id);
            Log(Format(QStringLiteral("COM coordinator absent source=%d port=%s generation=%d"),
                       {id, port, static_cast<qulonglong>(s.Token.Generation)}),
                TEngineLogLevel::llNormal);
        } else if (!s.Wanted) {
            // Only a source that nobody asked to run is announced as not started; for a wanted one
            // that would be wrong, as its port is about to be opened.
            NotifyDetectEvent(true, com, TDeviceArrivalState::dasExistingNotStarted);
        }
        fEngine.Sources()->SourcesChanged(com, TNMEASourceAction::saChange);
    }
    if (removed.Count() > 0)
        fEngine.EnsureDataSuppliers();
    Process();
    // The losses of one pass are reported together and last, after new suppliers were sought and
    // the queued commands taken. Two adapters pulled out with one hub and noticed in the same pass
    // give a single event with two ids.
    if (removed.Count() > 0) {
        fEngine.UpdateStateFromSources();
        if (fEngine.OnDeviceRemoval)
            fEngine.OnDeviceRemoval(&fEngine, removed);
    }
}

void TNMEAEngine_COM::Process() {
    // Carrying out a command can lead back here, for instance through Closed or an event handler.
    // The nested call returns at once and the outer loop takes whatever was queued meanwhile, so
    // commands are carried out one after another and not inside each other.
    if (fCOMProcessing || !fCOMCoordinator)
        return;
    fCOMProcessing = true;
    // Clears the flag on every way out, exceptions included; left set, it would block all later
    // commands.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{fCOMProcessing};
    TCOMCommand command;
    // Reports made while carrying a command out (Failed, Closed) may queue more: taken here too.
    while (fCOMCoordinator->TakeCommand(command)) {
        const TCOMToken& token = command.Token;
        switch (command.Action) {
        case TCOMAction::caDetect:
            StartDetection(token);
            break;
        case TCOMAction::caOpen: {
            TNMEASource* source = fEngine.Sources()->ByID(token.SourceID);
            if (AsCOM(source) == nullptr) {
                // The source was deleted after the command was queued. No reader exists whose end
                // would close the session, so it is both failed and closed here.
                fCOMCoordinator->Failed(token, QStringLiteral("COM source not found"));
                fCOMCoordinator->Closed(token);
                break;
            }
            TReadingThread* thread = nullptr;
            // Marks that an open is under way. StartStillCurrent checks this token, and StopSource
            // leaves the coordinator alone while it is set. It is put back to generation 0 even
            // when the start throws, because the exception is caught first.
            fCOMCurrentToken = token;
            try {
                thread = fEngine.StartSourceDirect(source);
            } catch (const std::exception& e) {
                Log(Format(QStringLiteral("TNMEAEngine.StartSource - %s"), {ExceptionMessage(e)}),
                    TEngineLogLevel::llNormal);
            }
            fCOMCurrentToken = TCOMToken{QString(), 0, 0};
            // Ties the reader to its token for all later checks. The reader's reports come in
            // through queued calls, so they find the entry although it is made after the start.
            // Without a reader, a failure is reported if the session is still starting; one
            // cancelled meanwhile has nothing left to fail.
            if (thread != nullptr)
                fCOMSessions[thread] = token;
            else if (TokenCurrent(token))
                fCOMCoordinator->Failed(token, QStringLiteral("COM reader could not be opened"));
            break;
        }
        case TCOMAction::caCancel:
            CancelSession(token);
            break;
        }
    }
}

void TNMEAEngine_COM::CancelSession(const TCOMToken& aToken) {
    for (const auto& [thread, token] : fCOMSessions) {
        // Port and generation are both compared, so a cancel meant for an earlier session does not
        // stop a newer reader on the same port.
        if (token.Generation == aToken.Generation &&
            token.Port.compare(aToken.Port, Qt::CaseInsensitive) == 0) {
            TNMEASource* source = fEngine.Sources()->ByID(token.SourceID);
            // Its end is reported by FinalizeReadingThread, which closes the session.
            fEngine.StopSourceThread(thread, source ? source->DisplayName() : QString());
            // Leaves at once, as stopping the reader can take its entry out of the map this loop
            // is walking.
            return;
        }
    }
    // A probe still running on the port closes the session when it completes.
    if (fCOMDetections.count(aToken.Port) != 0)
        return;
    // Neither a reader nor a probe is left whose end would report the session closed, so it is
    // done here; otherwise the coordinator would go on waiting for it.
    fCOMCoordinator->Closed(aToken);
}

// Drops the entry without telling the coordinator anything, unlike TakeSession, which hands the
// token out so that the caller can still close the session with it.
void TNMEAEngine_COM::ForgetSession(TReadingThread* aThread) {
    fCOMSessions.erase(aThread);
}

bool TNMEAEngine_COM::ConfirmStarted(TReadingThread* aReader, int aSourceID, bool& aWasNew) {
    aWasNew = false;
    const auto session = fCOMSessions.find(aReader);
    if (session == fCOMSessions.end() || !fCOMCoordinator->Opened(session->second))
        return false;
    // The mark set by CompleteDetection is used up here, so a found device counts as new at its
    // first confirmed start and as existing from then on. A start that is not confirmed leaves the
    // mark in place.
    aWasNew = fCOMNewSources.erase(aSourceID) > 0;
    return true;
}

std::optional<TCOMToken> TNMEAEngine_COM::TakeSession(TReadingThread* aReader) {
    const auto session = fCOMSessions.find(aReader);
    if (session == fCOMSessions.end())
        return std::nullopt;
    // Copied before the erase, which destroys the stored token.
    const TCOMToken token = session->second;
    fCOMSessions.erase(session);
    return token;
}

void TNMEAEngine_COM::Closed(const TCOMToken& aToken) {
    Log(Format(QStringLiteral("COM coordinator closed source=%d port=%s generation=%d"),
               {aToken.SourceID, aToken.Port, static_cast<qulonglong>(aToken.Generation)}),
        TEngineLogLevel::llNormal);
    // Closing may let the coordinator go on with the port, for example to open it again, so its
    // commands are taken right away and not at the next tick.
    fCOMCoordinator->Closed(aToken);
    Process();
}

bool TNMEAEngine_COM::StartStillCurrent(TNMEASource& aSource) {
    // Generation 0 means that the start did not come from a coordinator command, and such a start
    // passes. During one that did, the session may have been cancelled since, and then no reader
    // may be made for it.
    if (fCOMCurrentToken.Generation == 0 || TokenCurrent(fCOMCurrentToken))
        return true;
    TNMEASource_COM* com = AsCOM(&aSource);
    Log(Format(QStringLiteral("TNMEAEngine.StartSource - stale COM start ignored: source=%d port=%s "
                              "generation=%d"),
               {aSource.ID(), com ? com->COMPort() : QString(),
                static_cast<qulonglong>(fCOMCurrentToken.Generation)}),
        TEngineLogLevel::llNormal);
    return false;
}

void TNMEAEngine_COM::PrepareReader(TNMEASource& aSource) {
    TNMEASource_COM* com = AsCOM(&aSource);
    if (com == nullptr)
        return;
    // The source's id goes into the mask: "com_%d.log" gives "com_3.log" for source 3, and another
    // name is sought if that one is in use. Without detailed logging or without a mask the name is
    // set empty, so one from an earlier start does not linger.
    com->SetCOMPort_LogFilename(fEngine.GetLogDetailed() && !fCOMPort_LogfileMask.isEmpty()
                                    ? UniqueFilenameIfInUse(Format(fCOMPort_LogfileMask, {aSource.ID()}))
                                    : QString());
}

void TNMEAEngine_COM::ClearNavigationSource() {
    fCOMCoordinator->ClearNAV();
}

void TNMEAEngine_COM::NotifyStarted(TNMEASource* aSource, bool aWasNew) {
    if (fEngine.OnDeviceArrival)
        fEngine.OnDeviceArrival(&fEngine, aSource,
                                aWasNew ? TDeviceArrivalState::dasNewStarted
                                        : TDeviceArrivalState::dasExistingStarted);
}

void TNMEAEngine_COM::NotifyDetectEvent(bool aOnArrival, TNMEASource* aSource, TDeviceArrivalState aState) {
    // Automatic finds go to OnDeviceArrival and those of a user scan to OnScanDetect, so a scan's
    // listener is not mixed up with devices that were just plugged in.
    const TDeviceArrivalEvent& handler = aOnArrival ? fEngine.OnDeviceArrival : fEngine.OnScanDetect;
    if (handler)
        handler(&fEngine, aSource, aState);
}

// --- source start, stop and delete ---

void TNMEAEngine_COM::StartSource(TNMEASource* aSource) {
    // Must come first: until the serial half is ready, RefreshInventory below returns without
    // doing anything. No reader is returned from here, since the port is opened by a command in
    // Process.
    MarkReady();
    EnsureSource(aSource);
    // Asked for before the inventory is looked at: a first look at a present port would
    // otherwise find it unwanted and announce it as an existing device not started.
    TNMEASource_COM* com = AsCOM(aSource);
    if (com == nullptr)
        return;
    try {
        fCOMCoordinator->RequestStart(com->COMPort());
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral("TNMEAEngine.StartSource - %s"), {ExceptionMessage(e)}),
            TEngineLogLevel::llNormal);
    }
    RefreshInventory();
    // RefreshInventory returns before its own Process call when the look at the ports fails; this
    // call takes the commands in that case as well.
    Process();
}

void TNMEAEngine_COM::StopSource(TNMEASource* aSource) {
    // Inside the coordinator's own open the old reader is simply stopped: asking the
    // coordinator would cancel the session being opened.
    if (fCOMCurrentToken.Generation != 0)
        return;
    MarkReady();
    EnsureSource(aSource);
    TNMEASource_COM* com = AsCOM(aSource);
    if (com == nullptr)
        return;
    try {
        fCOMCoordinator->RequestStop(com->COMPort());
    } catch (const std::exception& e) {
        Log(Format(QStringLiteral("TNMEAEngine.StopSource - %s"), {ExceptionMessage(e)}),
            TEngineLogLevel::llDetailed);
    }
    // Carries out the cancel at once, so the reader is told to stop during this call and not at
    // the next tick.
    Process();
}

void TNMEAEngine_COM::DeleteSource(TNMEASource* aSource) {
    const int id = aSource->ID();
    const auto reg = fCOMRegisteredPorts.find(id);
    if (reg != fCOMRegisteredPorts.end()) {
        try {
            // Uses the port that was registered, not the source's present text, which may have
            // been edited since. The cancel that follows is carried out by Process while the
            // source still exists, and the registration is dropped after that.
            fCOMCoordinator->RemoveSource(reg->second);
        } catch (const std::exception&) {
            // No entry left for it.
        }
        Process();
        // Erased by id and not through the iterator found above, because Process may have changed
        // the map in between.
        fCOMRegisteredPorts.erase(id);
    }
    fCOMNewSources.erase(id);
}

bool TNMEAEngine_COM::AutoStartDeferred(TNMEASource* aSource, const TCommPorts& aPresent) {
    TNMEASource_COM* com = AsCOM(aSource);
    if (com == nullptr)
        return false;
    int code = 0;
    const TCommPort port = StrToCommPort(com->COMPort().trimmed(), code);
    // False leaves the start to the caller, as the port is there. True means that the start was
    // put off: the request stays with the coordinator, which can open the port once it appears.
    if (code == 1 && aPresent.Contains(port))
        return false;
    // Stays requested: the source starts when its device is plugged in.
    EnsureSource(aSource);
    try {
        fCOMCoordinator->RequestStart(com->COMPort());
    } catch (const std::exception&) {
        // Not a valid port name: nothing can ever start it.
    }
    Log(Format(QStringLiteral("TNMEAEngine.AutoStartSources - COM port for '%s' is not present: %s."),
               {aSource->DisplayName(), com->COMPort()}),
        TEngineLogLevel::llNormal);
    return true;
}

bool TNMEAEngine_COM::SelectNavigationSource(TNMEASource* aSource) {
    TNMEASource_COM* com = AsCOM(aSource);
    const QString port = com ? CanonicalPort(com->COMPort()) : QString();
    TCOMSnapshot s;
    // The port must be registered to this very source, and the coordinator must accept its token.
    // A source of another kind has an empty port here and gives false.
    if (port.isEmpty() || !fCOMCoordinator->TrySnapshot(port, s) || s.Token.SourceID != aSource->ID() ||
        !fCOMCoordinator->SelectNAV(s.Token))
        return false;
    Log(Format(QStringLiteral("Navigation supplier selected: source=%d port=%s generation=%d"),
               {aSource->ID(), port, static_cast<qulonglong>(s.Token.Generation)}),
        TEngineLogLevel::llNormal);
    return true;
}

void TNMEAEngine_COM::Shutdown() {
    // Set first, so that no tick, device event or late start can register or refresh anything
    // while the rest is taken down. Process does not look at this flag and can still carry out the
    // cancels that the coordinator's shutdown queues.
    fCOMShuttingDown = true;
    fCOMTimer->stop();
    fCOMCoordinator->Shutdown();
    Process();
    // All probes are told to stop before any is waited for. They wind down side by side, so the
    // waits of up to 1000 ms each do not simply add up, and the probes are freed after that.
    for (auto& [port, probe] : fCOMDetections)
        probe->CancelCheckConnectivity();
    for (auto& [port, probe] : fCOMDetections)
        probe->WaitForConnectivityCheckToFinish(1000);
    fCOMDetections.clear();
    fCOMDetectionTokens.clear();
    fCOMDetectionManual.clear();
}

// --- probes ---

void TNMEAEngine_COM::StartDetection(const TCOMToken& aToken) {
    const QString port = aToken.Port;
    // One probe per port: a second one would compete with the first for the same device.
    if (fCOMDetections.count(port) != 0)
        return;
    // Kept with the probe, because the scan flag can change while it runs and the result has to go
    // to the listener it was started for.
    const bool manual = fCOMManualScan;
    auto gate = fGate;
    auto probe = TNMEASource_COM::Detect(
        port,
        [this, gate, aToken, manual](TNMEASource* aSource) {
            gate->Run([&] {
                // Progress is passed on only while this very detection is under way; a probe
                // cancelled in the meantime stays silent.
                TCOMSnapshot s;
                if (fCOMCoordinator->TrySnapshot(aToken.Port, s) && s.Token.Generation == aToken.Generation &&
                    s.Phase == TCOMPhase::cpDetecting)
                    NotifyDetectEvent(!manual, aSource, TDeviceArrivalState::dasDetecting);
            });
        },
        [this, gate, aToken](TNMEASource* aSource, bool aOK) {
            gate->Run([&] { CompleteDetection(aToken, aSource, aOK); });
        });
    // CompleteDetection looks up all three entries by port: the probe to take over its ownership,
    // and the manual mark to choose whom to tell.
    fCOMDetections[port] = std::move(probe);
    fCOMDetectionTokens[port] = aToken;
    fCOMDetectionManual[port] = manual;
    Log(Format(QStringLiteral("COM coordinator detect source=%d port=%s generation=%d"),
               {aToken.SourceID, port, static_cast<qulonglong>(aToken.Generation)}),
        TEngineLogLevel::llNormal);
}

void TNMEAEngine_COM::CompleteDetection(const TCOMToken& aToken, TNMEASource* aSource, bool aOK) {
    const QString port = aToken.Port;
    const auto manualIt = fCOMDetectionManual.find(port);
    const bool manual = manualIt != fCOMDetectionManual.end() && manualIt->second;
    std::unique_ptr<TNMEASource_COM> probe;
    const auto it = fCOMDetections.find(port);
    // Ownership is taken only if the stored probe is the one reporting. Otherwise probe stays null
    // and the result is not accepted.
    if (it != fCOMDetections.end() && it->second.get() == aSource) {
        probe = std::move(it->second);
        fCOMDetections.erase(it);
    }
    TNMEASource_COM* com = AsCOM(aSource);
    const bool accepted = aOK && probe && com && com->DeviceType() != TDeviceType::dtInvalid;
    if (accepted) {
        // The coordinator is asked before the source joins the list: a refused detection
        // (its session was cancelled meanwhile) leaves no trace there or in the file.
        const int id = fEngine.Sources()->GetUniqueID();
        probe->SetID(id);
        if (fCOMCoordinator->Detected(aToken, id)) {
            // Kept as a plain pointer, since the next line moves the ownership into the source
            // list, after which probe is null and nothing is left to free at the end.
            TNMEASource_COM* added = probe.get();
            fEngine.Sources()->AddExisting(std::move(probe));
            added->SetDisplayName(fEngine.Sources()->GetUniqueDisplayname(
                fEngine.Sources()->GetDefaultCOMName(added->DeviceType())));
            // Recorded here because Detected has just tied the id to the port; EnsureSource then
            // finds the source in place and does not register it a second time.
            fCOMRegisteredPorts[id] = port;
            fCOMNewSources[id] = true;
            // An automatic probe starts what it found only while the user allows automatic
            // detection; it may have been switched off while the probe ran.
            if (!manual && !fEngine.Sources()->AutoDetect())
                fCOMCoordinator->RequestStop(port);
            // Read after the possible RequestStop, so that the logged decision tells what the
            // coordinator will really do.
            const TCOMSnapshot s = fCOMCoordinator->Snapshot(port);
            QString decision;
            if (s.Wanted)
                decision = manual ? QStringLiteral("started (scan asked to start what it finds)")
                                  : QStringLiteral("started automatically (automatic detection is on)");
            else
                decision = manual ? QStringLiteral("not started (scan without start)")
                                  : QStringLiteral("not started (automatic detection is off)");
            Log(Format(QStringLiteral("TNMEAEngine.CompleteCOMDetection - NMEA device on %s added as '%s' "
                                      "(source=%d): %s"),
                       {port, added->DisplayName(), id, decision}),
                TEngineLogLevel::llNormal);
            fEngine.SaveSources();
            SavePortAliases();
            if (manual) {
                DetectionPortSucceeded();
                // No reader is open at this moment, so the scan reports the device as not started.
                // A start that was asked for is carried out by Process later and announced on its
                // own.
                NotifyDetectEvent(false, added, TDeviceArrivalState::dasNewNotStarted);
            }
        }
    } else {
        fCOMCoordinator->Failed(aToken, QStringLiteral("No NMEA device detected"));
        if (aSource != nullptr)
            NotifyDetectEvent(!manual, aSource, TDeviceArrivalState::dasInvalid);
    }
    // The marks go before AllDetectionsFinished is asked, as it takes a remaining manual mark for
    // a probe that still runs and would keep the scan open.
    fCOMDetectionTokens.erase(port);
    fCOMDetectionManual.erase(port);
    fCOMCoordinator->Closed(aToken);
    if (probe) {
        // Not taken into the list: freed once this call (the probe's own callback) is over.
        std::shared_ptr<TNMEASource_COM> rest(std::move(probe));
        QueueToMain([rest]() mutable { rest.reset(); });
    }
    if (manual) {
        DetectionPortFinished(port);
        AllDetectionsFinished();
    }
    // Last, with the probe's session closed, so that an open queued for the device just found
    // meets a free port.
    Process();
}

// --- user scans ---

bool TNMEAEngine_COM::DetectInProgress() const {
    std::lock_guard lock(fCritDetect);
    return fDetectInProgress;
}

TDetectCancelReason TNMEAEngine_COM::DetectCancelReason() const {
    std::lock_guard lock(fCritDetect);
    return fDetectCancelReason;
}

void TNMEAEngine_COM::DetectDevices(std::function<void()> aOnStart,
                                    std::function<void(const TCommPorts&)> aOnStartTesting,
                                    std::function<void()> aOnDone) {
    if (DetectInProgress()) {
        Log(QStringLiteral("TNMEAEngine.DetectCOMDevices: detection already in progress, call ignored."),
            TEngineLogLevel::llNormal);
        // The handlers of the ignored call are dropped, its aOnDone included; the running scan
        // keeps its own.
        return;
    }
    MarkReady();
    SyncSources();
    const TCommPorts present = EnumerateCOMPortsPresent();
    TCommPorts toTest;
    for (int n = 1; n <= 254; ++n) {
        const TCommPort p = CommPortOf(n);
        if (!present.Contains(p))
            continue;
        const QString port = QStringLiteral("COM") + QString::number(n);
        bool used = false;
        // A port that any source names is left out, running or not. With COM3, COM4 and COM7
        // present and COM4 named by a source, COM3 and COM7 are tested, unless a probe or session
        // already holds one of them.
        for (int i = 0; i < fEngine.Sources()->Count() && !used; ++i)
            if (TNMEASource_COM* com = AsCOM(fEngine.Sources()->Items(i)))
                used = CanonicalPort(com->COMPort()) == port;
        TCOMSnapshot s;
        if (used || fCOMDetections.count(port) != 0 ||
            (fCOMCoordinator->TrySnapshot(port, s) && InSessionOrStopping(s.Phase)))
            continue;
        toTest.Include(p);
    }
    const int count = toTest.Count();
    {
        std::lock_guard lock(fCritDetect);
        // Checked again under the lock, because the first check let it go before the port list was
        // made.
        if (fDetectInProgress)
            return;
        fDetectInProgress = count > 0;
        fDetectPendingCount = count;
        fDetectPendingPorts.clear();
        // The names are written in the same form as the coordinator's ports, since
        // DetectionPortFinished removes them by text.
        for (int n = 1; n <= 254; ++n)
            if (toTest.Contains(CommPortOf(n)))
                fDetectPendingPorts.insert(QStringLiteral("COM") + QString::number(n));
        fDetectSuccessCount = 0;
        fDetectCancelReason = TDetectCancelReason::dcrNone;
        fDetectOnDone = count > 0 ? aOnDone : nullptr;
    }
    if (count == 0) {
        // With nothing to test the scan is over at once: aOnDone is called directly, and neither
        // aOnStart nor aOnStartTesting is.
        if (aOnDone)
            aOnDone();
        return;
    }
    Log(Format(QStringLiteral("TNMEAEngine.DetectCOMDevices: ports to test: '%s'"),
               {TCommPortsHelper::AsString(toTest)}),
        TEngineLogLevel::llNormal);
    // Set before the scan is requested, because RefreshInventory can start the probes during this
    // very call and each takes over the flag as it starts.
    fCOMManualScan = true;
    if (aOnStart)
        aOnStart();
    if (aOnStartTesting)
        aOnStartTesting(toTest);
    fCOMCoordinator->RequestScan(false);
    RefreshInventory();
}

void TNMEAEngine_COM::CancelDetectDevices(TDetectCancelReason aReason, bool aFireOnDone) {
    if (!DetectInProgress())
        return;
    fCOMCoordinator->CancelScan();
    std::function<void()> done;
    {
        std::lock_guard lock(fCritDetect);
        fDetectInProgress = false;
        // Cleared together with the flag, so probes that end after the cancel no longer count
        // towards a scan.
        fDetectPendingCount = 0;
        fDetectPendingPorts.clear();
        fDetectCancelReason = aReason;
        // The handler is taken out under the lock and cleared in either case, so a probe finishing
        // later cannot call it a second time. With aFireOnDone false it is dropped unheard.
        if (aFireOnDone)
            done = std::move(fDetectOnDone);
        fDetectOnDone = nullptr;
    }
    if (done) {
        // Queued instead of called here, so the handler runs after the caller, such as a device
        // event, has finished its own work; the gate drops it if the engine is gone by then.
        auto gate = fGate;
        QueueToMain([gate, done] { gate->Run([&] { done(); }); });
    }
    Log(Format(QStringLiteral(
                   "TNMEAEngine.CancelDetectCOMDevices: manual scan cancelled by caller (reason=%d)."),
               {static_cast<int>(aReason)}),
        TEngineLogLevel::llNormal);
}

void TNMEAEngine_COM::DetectDeviceOnPort(const QString&, bool aStartWhenFound, bool aOnArrival) {
    MarkReady();
    // Decides how the finds are treated: on arrival they count as automatic, obey the automatic
    // detection setting and go to OnDeviceArrival; otherwise they belong to a user scan and go to
    // OnScanDetect.
    fCOMManualScan = !aOnArrival;
    if (aOnArrival)
        fCOMCoordinator->InventoryChanged();
    else
        fCOMCoordinator->RequestScan(aStartWhenFound);
    RefreshInventory();
}

void TNMEAEngine_COM::DetectionPortSucceeded() {
    ++fDetectSuccessCount;
}

void TNMEAEngine_COM::DetectionPortFinished(const QString& aPort) {
    // Asked before the lock below, because DetectInProgress takes the same lock itself.
    if (!DetectInProgress())
        return;
    // Each port of the scan counts once: a port whose probe failed at once (in use by
    // another program) is probed again while the scan lasts, and counting those probes
    // ended the scan before the other ports were through. Probes of ports the coordinator
    // added to the scan later do not count.
    std::lock_guard lock(fCritDetect);
    // With COM3 and COM7 pending, the end of COM3 leaves 1. A second probe of COM3 finds no name
    // to erase, so the count stays at 1 until COM7 is through.
    if (fDetectPendingPorts.erase(aPort) != 0)
        fDetectPendingCount = static_cast<int>(fDetectPendingPorts.size());
}

void TNMEAEngine_COM::AllDetectionsFinished() {
    if (fDetectPendingCount.load() != 0)
        return;
    // A port probed again is still being tested: the scan ends with its result.
    for (const auto& [port, manual] : fCOMDetectionManual)
        if (manual)
            return;
    // Probes started from now on count as automatic again.
    fCOMManualScan = false;
    std::function<void()> done;
    {
        std::lock_guard lock(fCritDetect);
        fDetectInProgress = false;
        // Moved out under the lock and called after its release, with the scan already marked as
        // over, so the handler may ask for the scan's state or begin a new scan.
        done = std::move(fDetectOnDone);
        fDetectOnDone = nullptr;
    }
    if (done)
        done();
}

// --- device events ---

void TNMEAEngine_COM::DeviceArrival(const QString& aDeviceName) {
    Log(Format(
            QStringLiteral("TNMEAEngine.fcpDeviceArrival - COM device '%s' arrived; inventory invalidated"),
            {aDeviceName}),
        TEngineLogLevel::llNormal);
    // The scan's list of ports was made before this device came, so the scan is ended and its
    // listener told, with the reason kept for DetectCancelReason.
    CancelDetectDevices(TDetectCancelReason::dcrDeviceArrived, true);
    fCOMCoordinator->InventoryChanged();
    if (fCOMReady && !fCOMShuttingDown) {
        // Starting a running timer begins its interval anew, so the next tick comes a full
        // interval after the refresh done here.
        fCOMTimer->start();
        RefreshInventory();
    }
}

void TNMEAEngine_COM::DeviceRemoved(const QString& aDeviceName) {
    Log(Format(
            QStringLiteral("TNMEAEngine.fcpDeviceRemoved - COM device '%s' removed; inventory invalidated"),
            {aDeviceName}),
        TEngineLogLevel::llNormal);
    CancelDetectDevices(TDetectCancelReason::dcrDeviceRemoved, true);
    // The loss itself is handled in RefreshInventory, when the coordinator's snapshot shows the
    // port as absent; the device name given here serves the log alone.
    fCOMCoordinator->InventoryChanged();
    if (fCOMReady && !fCOMShuttingDown) {
        fCOMTimer->start();
        RefreshInventory();
    }
}

// --- the engine's serial members hand over to its serial half ---

bool TNMEAEngine::COMCallbackCurrent(TObject* Sender, int aSourceID) const {
    // This and the members below use fCOM without a check, so they may be called only after the
    // engine has made its serial half.
    return fCOM->CallbackCurrent(Sender, aSourceID);
}
bool TNMEAEngine::COMTokenCurrent(const TCOMToken& aToken) const {
    return fCOM->TokenCurrent(aToken);
}
void TNMEAEngine::EnsureCOMSource(TNMEASource* aSource) {
    fCOM->EnsureSource(aSource);
}
void TNMEAEngine::SyncCOMSources() {
    fCOM->SyncSources();
}
void TNMEAEngine::RefreshCOMInventory() {
    fCOM->RefreshInventory();
}
void TNMEAEngine::ProcessCOMCoordinator() {
    fCOM->Process();
}
void TNMEAEngine::CancelCOMSession(const TCOMToken& aToken) {
    fCOM->CancelSession(aToken);
}
void TNMEAEngine::StartCOMDetection(const TCOMToken& aToken) {
    fCOM->StartDetection(aToken);
}
void TNMEAEngine::CompleteCOMDetection(const TCOMToken& aToken, TNMEASource* aSource, bool aOK) {
    fCOM->CompleteDetection(aToken, aSource, aOK);
}
void TNMEAEngine::NotifyCOMStarted(TNMEASource* aSource, bool aWasNew) {
    fCOM->NotifyStarted(aSource, aWasNew);
}
void TNMEAEngine::DetectCOMDevices(std::function<void()> aOnStart,
                                   std::function<void(const TCommPorts&)> aOnStartTesting,
                                   std::function<void()> aOnDone) {
    fCOM->DetectDevices(std::move(aOnStart), std::move(aOnStartTesting), std::move(aOnDone));
}
void TNMEAEngine::CancelDetectCOMDevices(TDetectCancelReason aReason, bool aFireOnDone) {
    fCOM->CancelDetectDevices(aReason, aFireOnDone);
}
void TNMEAEngine::DetectNMEADeviceOnPort(const QString& aPort, bool aStartWhenFound, bool aOnArrival) {
    fCOM->DetectDeviceOnPort(aPort, aStartWhenFound, aOnArrival);
}
void TNMEAEngine::DetectionPortSucceeded() {
    fCOM->DetectionPortSucceeded();
}
void TNMEAEngine::DetectionPortFinished(const QString& aPort) {
    fCOM->DetectionPortFinished(aPort);
}
void TNMEAEngine::AllDetectionsFinished() {
    fCOM->AllDetectionsFinished();
}
void TNMEAEngine::NotifyDetectEvent(bool aOnArrival, TNMEASource* aSource, TDeviceArrivalState aState) {
    fCOM->NotifyDetectEvent(aOnArrival, aSource, aState);
}
void TNMEAEngine::COMTimerTick(TObject*) {
    fCOM->TimerTick();
}
void TNMEAEngine::fcpDeviceArrival(TObject*, const QString& aDeviceName) {
    fCOM->DeviceArrival(aDeviceName);
}
void TNMEAEngine::fcpDeviceRemoved(TObject*, const QString& aDeviceName) {
    fCOM->DeviceRemoved(aDeviceName);
}
bool TNMEAEngine::COMConnectionsSettled() const {
    return fCOM->ConnectionsSettled();
}
TCOMCoordinator* TNMEAEngine::COMCoordinator() const {
    // The serial half keeps the ownership; the pointer is good for as long as the engine lives.
    return fCOM->Coordinator();
}
TCommPorts TNMEAEngine::AvailablePorts() const {
    return fCOM->AvailablePorts();
}
bool TNMEAEngine::DetectInProgress() const {
    return fCOM->DetectInProgress();
}
int TNMEAEngine::DetectPendingCount() const {
    return fCOM->DetectPendingCount();
}
int TNMEAEngine::DetectSuccessCount() const {
    return fCOM->DetectSuccessCount();
}
TDetectCancelReason TNMEAEngine::DetectCancelReason() const {
    return fCOM->DetectCancelReason();
}
QString TNMEAEngine::GetCOMPort_LogfileMask() const {
    return fCOM->LogfileMask();
}
void TNMEAEngine::SetCOMPort_LogfileMask(const QString& aValue) {
    fCOM->SetLogfileMask(aValue);
}
void TNMEAEngine::SetCOMDevicePollInterval(int aMS) {
    // Puts a new watcher in place of the running one, whereas SetCOMTimerInterval changes the
    // existing timer and does not start it.
    fCOM->SetDevicePollInterval(aMS);
}
void TNMEAEngine::SetCOMTimerInterval(int aMS) {
    fCOM->SetTimerInterval(aMS);
}
QString TNMEAEngine::COMPortAliasesFileName() const {
    return fCOM->PortAliasesFileName();
}
