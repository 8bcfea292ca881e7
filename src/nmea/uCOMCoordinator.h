#pragma once

// Decides for every serial port what should happen to it (probe an unknown device, open the
// reader of the source bound to it, close what runs there) and emits that as commands. It
// never touches a port or a thread: the engine carries the commands out and reports back,
// naming the session by the token issued with the command. Every probe or open gets a new
// generation, so reports of an older session of the same port are recognised and ignored.
// Used on the main thread only; it has no lock.

#include "uObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

class EArgumentException : public EQuillError {
public:
    using EQuillError::EQuillError;
};

class EArgumentNilException : public EArgumentException {
public:
    using EArgumentException::EArgumentException;
};

// A port without an entry was asked for.
class EKeyNotFoundException : public EQuillError {
public:
    using EQuillError::EQuillError;
};

enum class TCOMPhase { cpAbsent, cpStopped, cpDetecting, cpStarting, cpConnected, cpStopping, cpError };
enum class TCOMAction { caDetect, caOpen, caCancel };

QString ToString(TCOMPhase aPhase);

struct TCOMToken {
    QString Port;
    std::uint64_t Generation = 0; // 0: no session
    int SourceID = -1;            // -1: no known source on the port
    bool operator==(const TCOMToken&) const = default;
};

struct TCOMCommand {
    TCOMAction Action = TCOMAction::caDetect;
    TCOMToken Token;
};

struct TCOMSnapshot {
    TCOMToken Token;
    TCOMPhase Phase = TCOMPhase::cpAbsent;
    bool Present = false;
    bool Known = false;
    bool Wanted = false;
    bool HasData = false;
    bool Removed = false;
    QString ErrorText;
    int PendingSourceID = -1;
};

class ICOMInventory {
public:
    virtual ~ICOMInventory() = default;
    virtual QStringList Ports() = 0;
};

class ICOMClock {
public:
    virtual ~ICOMClock() = default;
    virtual std::uint64_t NowMS() = 0;
};

class TCOMCoordinator : public TObject {
public:
    // The coordinator shares the adapters with the engine that made them.
    TCOMCoordinator(std::shared_ptr<ICOMInventory> aInventory, std::shared_ptr<ICOMClock> aClock,
                    bool aAutoDetect);

    // "COM" and a positive number without leading zeros; raises for anything else.
    static QString Normalize(const QString& aPort);

    void RegisterSource(int aSourceID, const QString& aPort, bool aAutoStart);
    void InventoryChanged();
    void RequestScan(bool aStartWhenFound);
    void CancelScan();
    void RequestStart(const QString& aPort);
    void RequestStop(const QString& aPort);
    void RemoveSource(const QString& aPort);
    void Shutdown();
    void SetAutoDetect(bool aValue) { fAutoDetect = aValue; }
    bool AutoDetect() const { return fAutoDetect; }
    void Tick();
    bool TakeCommand(TCOMCommand& aCommand);

    TCOMSnapshot Snapshot(const QString& aPort) const;
    bool TrySnapshot(const QString& aPort, TCOMSnapshot& aValue) const;

    bool Opened(const TCOMToken& aToken);
    bool DataState(const TCOMToken& aToken, bool aHasRecentData);
    bool Detected(const TCOMToken& aToken, int aSourceID);
    bool Failed(const TCOMToken& aToken, const QString& aErrorText);
    bool Closed(const TCOMToken& aToken);
    bool SelectNAV(const TCOMToken& aToken);
    void ClearNAV();
    int NAVSourceID() const { return fNAV.SourceID; }

    bool Current(const TCOMToken& aToken, TCOMSnapshot& aS) const;
    bool Settled() const;
    bool Quiescent() const;
    bool ManualScan() const { return fManualScan; }

private:
    TCOMSnapshot& Entry(const QString& aNormalizedPort);
    TCOMSnapshot* CurrentEntry(const TCOMToken& aToken);
    bool SourceIDTaken(int aSourceID, const QString& aExceptPort) const;
    void Issue(TCOMSnapshot& aS, TCOMAction aAction);
    void Cancel(TCOMSnapshot& aS);
    void Reconcile(TCOMSnapshot& aS);

    std::shared_ptr<ICOMInventory> fInventory;
    std::shared_ptr<ICOMClock> fClock;
    std::map<QString, TCOMSnapshot> fPorts;
    std::deque<TCOMCommand> fCommands;
    std::uint64_t fGeneration = 0;
    bool fAutoDetect = false;
    bool fShutdown = false;
    bool fDirty = false;
    bool fManualScan = false;
    bool fManualScanStarts = false;
    std::uint64_t fNextScan = 0;
    int fRemainingScans = 0;
    TCOMToken fNAV;
};
