/*
 * Keeps one record per serial port and turns port scans, caller requests and session reports into
 * a queue of detect, open and cancel commands. Tick compares the inventory with the records, and
 * Reconcile decides what each idle port does next. Whoever drains the queue through TakeCommand
 * reports back with the command's token through Opened, Detected, DataState, Failed and Closed. A
 * token counts only while its generation and source id match the record, so late reports are
 * ignored. A cancelled session stays in cpStopping until Closed arrives, and only then can the
 * port start again.
 */
#include "uCOMCoordinator.h"

#include <set>

namespace {

// A change at 1000 ms gives scans no earlier than 1000, 1100 and 1200 ms, so a port that shows up
// slightly late is still found.
constexpr int ScansPerChange = 3;
constexpr std::uint64_t ScanIntervalMS = 100;

// cpStopping is left out on purpose: such a session has its cancel queued and must not be
// cancelled twice.
bool InSession(TCOMPhase aPhase) {
    return aPhase == TCOMPhase::cpDetecting || aPhase == TCOMPhase::cpStarting ||
           aPhase == TCOMPhase::cpConnected;
}

} // namespace

QString ToString(TCOMPhase aPhase) {
    // Indexed by the enum value, so the order must follow the declaration of TCOMPhase.
    static const char* const Names[] = {"cpAbsent",    "cpStopped",  "cpDetecting", "cpStarting",
                                        "cpConnected", "cpStopping", "cpError"};
    return QString::fromLatin1(Names[static_cast<int>(aPhase)]);
}

TCOMCoordinator::TCOMCoordinator(std::shared_ptr<ICOMInventory> aInventory, std::shared_ptr<ICOMClock> aClock,
                                 bool aAutoDetect)
    : fInventory(std::move(aInventory)), fClock(std::move(aClock)), fAutoDetect(aAutoDetect) {
    if (!fInventory || !fClock)
        throw EArgumentNilException(QStringLiteral("Inventory and clock required"));
    fNAV.SourceID = -1;
    InventoryChanged();
}

// Gives each port a single key: " \\.\com07 " becomes "COM7". Numbers from 1 to 2147483647 pass;
// anything else throws.
QString TCOMCoordinator::Normalize(const QString& aPort) {
    QString s = aPort.trimmed().toUpper();
    if (s.startsWith(QLatin1String("\\\\.\\")))
        s = s.mid(4);
    bool ok = false;
    const qlonglong n = s.startsWith(QLatin1String("COM")) && s.size() > 3 ? s.mid(3).toLongLong(&ok) : 0;
    // Only digits after "COM": toLongLong would also take a sign or blanks.
    bool digits = ok;
    // isDigit also accepts digits of other scripts, hence the ASCII limit.
    for (int i = 3; digits && i < s.size(); ++i)
        digits = s[i].isDigit() && s[i].unicode() < 128;
    if (!digits || n <= 0 || n > 0x7FFFFFFF)
        throw EArgumentException(QStringLiteral("Invalid COM port: ") + aPort);
    return QStringLiteral("COM") + QString::number(n);
}

TCOMSnapshot& TCOMCoordinator::Entry(const QString& aNormalizedPort) {
    const auto it = fPorts.find(aNormalizedPort);
    if (it == fPorts.end())
        throw EKeyNotFoundException(QStringLiteral("Port not found: ") + aNormalizedPort);
    return it->second;
}

// An id found by detection counts as taken while it is still pending, before Closed moves it into
// the token. Removed ports free their id.
bool TCOMCoordinator::SourceIDTaken(int aSourceID, const QString& aExceptPort) const {
    for (const auto& [port, s] : fPorts) {
        if (port == aExceptPort || !s.Known || s.Removed)
            continue;
        if (s.Token.SourceID == aSourceID || (s.Token.SourceID == -1 && s.PendingSourceID == aSourceID))
            return true;
    }
    return false;
}

void TCOMCoordinator::RegisterSource(int aSourceID, const QString& aPort, bool aAutoStart) {
    if (fShutdown)
        return;
    if (aSourceID < 0)
        throw EArgumentException(QStringLiteral("SourceID must be nonnegative"));
    const QString port = Normalize(aPort);
    const auto it = fPorts.find(port);
    // A removed entry may be replaced, but not while closing: the new record would lose the
    // generation that the outstanding Closed must match.
    if (it != fPorts.end() && (!it->second.Removed || it->second.Phase == TCOMPhase::cpStopping))
        throw EArgumentException(QStringLiteral("Port already registered or still closing: ") + port);
    if (SourceIDTaken(aSourceID, QString()))
        throw EArgumentException(QStringLiteral("SourceID already registered"));
    TCOMSnapshot s;
    s.Token.Port = port;
    s.Token.SourceID = aSourceID;
    s.Known = true;
    s.Wanted = aAutoStart;
    fPorts[port] = s;
    InventoryChanged();
}

void TCOMCoordinator::InventoryChanged() {
    if (fShutdown)
        return;
    // A change during a running series renews the scan count but keeps the next scan time, so
    // frequent changes cannot shorten the interval.
    if (!fDirty)
        fNextScan = fClock->NowMS();
    fDirty = true;
    fRemainingScans = ScansPerChange;
}

void TCOMCoordinator::RequestScan(bool aStartWhenFound) {
    if (fShutdown)
        return;
    fManualScan = true;
    fManualScanStarts = aStartWhenFound;
    InventoryChanged();
}

void TCOMCoordinator::CancelScan() {
    fManualScan = false;
    fManualScanStarts = false;
    for (auto& [port, s] : fPorts)
        if (!s.Known && InSession(s.Phase))
            Cancel(s);
}

void TCOMCoordinator::RequestStart(const QString& aPort) {
    if (fShutdown)
        return;
    TCOMSnapshot& s = Entry(Normalize(aPort));
    if (s.Removed)
        return;
    s.Wanted = true;
    // Also matters in cpStopping, where Reconcile does nothing yet: with the text gone, Closed
    // ends in cpStopped and restarts the port instead of showing the old error.
    s.ErrorText.clear();
    if (s.Phase == TCOMPhase::cpError)
        s.Phase = TCOMPhase::cpStopped;
    Reconcile(s);
}

void TCOMCoordinator::RequestStop(const QString& aPort) {
    TCOMSnapshot& s = Entry(Normalize(aPort));
    s.Wanted = false;
    Cancel(s);
    Reconcile(s);
}

void TCOMCoordinator::RemoveSource(const QString& aPort) {
    const QString port = Normalize(aPort);
    RequestStop(port);
    // The entry stays as a marker, so automatic detection does not pick the port up again. It goes
    // when the port disappears, on a manual scan or on a new registration.
    Entry(port).Removed = true;
}

void TCOMCoordinator::Shutdown() {
    // Set before the stops so that neither Reconcile nor a later Closed starts anything. Queued
    // cancels can still be taken and reported.
    fShutdown = true;
    fDirty = false;
    for (auto& [port, s] : fPorts)
        RequestStop(port);
}

void TCOMCoordinator::Issue(TCOMSnapshot& aS, TCOMAction aAction) {
    if (aAction != TCOMAction::caCancel) {
        // A new generation invalidates tokens of earlier sessions. A cancel keeps the current one,
        // since it refers to the session already running.
        aS.Token.Generation = ++fGeneration;
        aS.HasData = false;
        aS.ErrorText.clear();
    }
    fCommands.push_back(TCOMCommand{aAction, aS.Token});
}

void TCOMCoordinator::Cancel(TCOMSnapshot& aS) {
    aS.HasData = false;
    if (aS.Token.Port == fNAV.Port)
        fNAV.SourceID = -1;
    if (InSession(aS.Phase)) {
        aS.Phase = TCOMPhase::cpStopping;
        Issue(aS, TCOMAction::caCancel);
    }
}

// Absence and an unwanted state are tested before cpError, so an error lasts only while the port
// is present and wanted; it then blocks automatic retries.
void TCOMCoordinator::Reconcile(TCOMSnapshot& aS) {
    if (InSession(aS.Phase) || aS.Phase == TCOMPhase::cpStopping)
        return;
    if (!aS.Present) {
        aS.Phase = TCOMPhase::cpAbsent;
        return;
    }
    if (aS.Removed || fShutdown || !aS.Wanted) {
        aS.Phase = TCOMPhase::cpStopped;
        return;
    }
    if (aS.Phase == TCOMPhase::cpError)
        return;
    if (aS.Known) {
        aS.Phase = TCOMPhase::cpStarting;
        Issue(aS, TCOMAction::caOpen);
    } else {
        aS.Phase = TCOMPhase::cpDetecting;
        Issue(aS, TCOMAction::caDetect);
    }
}

void TCOMCoordinator::Tick() {
    if (fShutdown || !fDirty || fClock->NowMS() < fNextScan)
        return;
    std::set<QString> present;
    for (const QString& name : fInventory->Ports())
        present.insert(Normalize(name));

    // Forgetting removed ports first lets the loop below detect them again as new ones.
    if (fManualScan) {
        for (auto it = fPorts.begin(); it != fPorts.end();) {
            if (present.count(it->first) && it->second.Removed && it->second.Phase != TCOMPhase::cpStopping)
                it = fPorts.erase(it);
            else
                ++it;
        }
    }
    if (fAutoDetect || fManualScan) {
        for (const QString& port : present) {
            if (fPorts.count(port))
                continue;
            TCOMSnapshot s;
            s.Token.Port = port;
            s.Token.SourceID = -1;
            s.Wanted = fAutoDetect || fManualScanStarts;
            s.Present = true;
            s.Phase = TCOMPhase::cpDetecting;
            // Must precede the copy into fPorts, or the stored token would lack the generation of
            // the queued command.
            Issue(s, TCOMAction::caDetect);
            fPorts[port] = s;
        }
    }
    for (auto it = fPorts.begin(); it != fPorts.end();) {
        TCOMSnapshot& s = it->second;
        const bool isPresent = present.count(it->first) > 0;
        if (s.Present != isPresent) {
            s.Present = isPresent;
            if (!isPresent)
                Cancel(s);
            else if (s.Phase == TCOMPhase::cpError)
                s.Phase = TCOMPhase::cpStopped;
        }
        if (!s.Present && s.Removed && s.Phase != TCOMPhase::cpStopping) {
            it = fPorts.erase(it);
            continue;
        }
        // Queued directly because Reconcile would leave a port that is not Wanted in cpStopped.
        if (fManualScan && s.Present && !s.Known &&
            (s.Phase == TCOMPhase::cpStopped || s.Phase == TCOMPhase::cpError)) {
            s.Phase = TCOMPhase::cpDetecting;
            s.ErrorText.clear();
            Issue(s, TCOMAction::caDetect);
        }
        Reconcile(s);
        ++it;
    }
    --fRemainingScans;
    fDirty = fRemainingScans > 0;
    if (!fDirty) {
        fManualScan = false;
        fManualScanStarts = false;
    }
    fNextScan = fClock->NowMS() + ScanIntervalMS;
}

bool TCOMCoordinator::TakeCommand(TCOMCommand& aCommand) {
    if (fCommands.empty())
        return false;
    aCommand = fCommands.front();
    fCommands.pop_front();
    return true;
}

TCOMSnapshot TCOMCoordinator::Snapshot(const QString& aPort) const {
    const auto it = fPorts.find(Normalize(aPort));
    if (it == fPorts.end())
        throw EKeyNotFoundException(QStringLiteral("Port not found: ") + aPort);
    return it->second;
}

bool TCOMCoordinator::TrySnapshot(const QString& aPort, TCOMSnapshot& aValue) const {
    const auto it = fPorts.find(Normalize(aPort));
    if (it == fPorts.end())
        return false;
    aValue = it->second;
    return true;
}

// aS is overwritten even when the token turns out to be stale.
bool TCOMCoordinator::Current(const TCOMToken& aToken, TCOMSnapshot& aS) const {
    if (aToken.Generation == 0 || !TrySnapshot(aToken.Port, aS))
        return false;
    return aS.Token.Generation == aToken.Generation && aS.Token.SourceID == aToken.SourceID;
}

TCOMSnapshot* TCOMCoordinator::CurrentEntry(const TCOMToken& aToken) {
    TCOMSnapshot copy;
    if (!Current(aToken, copy))
        return nullptr;
    return &fPorts.find(Normalize(aToken.Port))->second;
}

bool TCOMCoordinator::Opened(const TCOMToken& aToken) {
    TCOMSnapshot* s = CurrentEntry(aToken);
    if (!s || s->Phase != TCOMPhase::cpStarting)
        return false;
    s->Phase = TCOMPhase::cpConnected;
    return true;
}

bool TCOMCoordinator::DataState(const TCOMToken& aToken, bool aHasRecentData) {
    TCOMSnapshot* s = CurrentEntry(aToken);
    if (!s || s->Phase != TCOMPhase::cpConnected)
        return false;
    s->HasData = aHasRecentData;
    return true;
}

bool TCOMCoordinator::Detected(const TCOMToken& aToken, int aSourceID) {
    TCOMSnapshot* s = CurrentEntry(aToken);
    if (!s || s->Phase != TCOMPhase::cpDetecting || aSourceID < 0 || SourceIDTaken(aSourceID, s->Token.Port))
        return false;
    // The token keeps SourceID -1 until Closed, so the detecting session can still report its end.
    // Closed then adopts the pending id, and Reconcile opens the port if it is wanted.
    Cancel(*s);
    s->Known = true;
    s->PendingSourceID = aSourceID;
    return true;
}

bool TCOMCoordinator::Failed(const TCOMToken& aToken, const QString& aErrorText) {
    TCOMSnapshot* s = CurrentEntry(aToken);
    if (!s || !InSession(s->Phase))
        return false;
    Cancel(*s);
    // Closed turns this text into cpError; an empty text ends in cpStopped, from which a wanted
    // port restarts.
    s->ErrorText = aErrorText;
    return true;
}

bool TCOMCoordinator::Closed(const TCOMToken& aToken) {
    TCOMSnapshot* s = CurrentEntry(aToken);
    if (!s || !(InSession(s->Phase) || s->Phase == TCOMPhase::cpStopping))
        return false;
    if (s->Phase != TCOMPhase::cpStopping)
        s->ErrorText = QStringLiteral("Session ended unexpectedly");
    s->HasData = false;
    if (s->Token.Port == fNAV.Port)
        fNAV.SourceID = -1;
    if (s->Known && s->Token.SourceID == -1)
        s->Token.SourceID = s->PendingSourceID;
    s->Phase = s->ErrorText.isEmpty() ? TCOMPhase::cpStopped : TCOMPhase::cpError;
    Reconcile(*s);
    return true;
}

bool TCOMCoordinator::SelectNAV(const TCOMToken& aToken) {
    TCOMSnapshot* s = CurrentEntry(aToken);
    if (!s || s->Phase != TCOMPhase::cpConnected || !s->Known)
        return false;
    fNAV = aToken;
    // Stored in normalized form because Cancel and Closed compare it with the record's port.
    fNAV.Port = s->Token.Port;
    return true;
}

void TCOMCoordinator::ClearNAV() {
    fNAV = TCOMToken{QString(), 0, -1};
}

// Connected ports count as settled, but outstanding scans do not.
bool TCOMCoordinator::Settled() const {
    if (fDirty || !fCommands.empty())
        return false;
    for (const auto& [port, s] : fPorts)
        if (s.Phase == TCOMPhase::cpDetecting || s.Phase == TCOMPhase::cpStarting ||
            s.Phase == TCOMPhase::cpStopping)
            return false;
    return true;
}

// Unlike Settled, this requires that no session is left and ignores pending scans.
bool TCOMCoordinator::Quiescent() const {
    if (!fCommands.empty())
        return false;
    for (const auto& [port, s] : fPorts)
        if (InSession(s.Phase) || s.Phase == TCOMPhase::cpStopping)
            return false;
    return true;
}
