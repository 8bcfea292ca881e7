#pragma once

// The vocabulary of one route sync run: its status, the kinds of action, the options, the
// planned actions with their outcome codes, and the decision table that plans them.

#include "uDateTime.h"
#include "uObject.h"
#include "uSet.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TLocalRoute;
class TLocalRoutes;
class TRemoteRoutes;

enum class TSyncStatus { ssInProgress, ssFailed, ssFinished };
// "In progress", "Failed", "Finished".
QString ToString(TSyncStatus aValue);

enum class TSynchronizationAction {
    saNone,
    saRemoteDelete,
    saRemoteUpdate,
    saDownload,
    saUpload,
    saLocalDelete,
    saLocalUpdate,
    saNoUpdate
};
// "" for saNone, else "RemoteDelete", "RemoteReplace", "Download", "Upload", "LocalDelete",
// "LocalUpdate", "NoUpdate".
QString ToString(TSynchronizationAction aValue);

// Bit n stands for the option with ordinal n: 1, 2, 4, 8, 16, 32.
enum class TSyncOption {
    soAcionsBeforeSync,
    soOnlyCheck,
    soLogDetailed,
    soInformUser,
    soKeepKMZ,
    soDeleteAllRemote
};
using TSyncOptions = TSet<TSyncOption, std::uint8_t>;
QString ToString(TSyncOption aValue);
// "-" for no options, else the members' names in bit order joined by ", ".
QString ToString(TSyncOptions aValue);

enum class TSyncConvention { scNone, scZevro };

// Outcome codes of an action.
inline constexpr std::int32_t cSyncNotExecuted = -1;
inline constexpr std::int32_t cSyncDone = 0;
inline constexpr std::int32_t cSyncNoRequest = 1;
inline constexpr std::int32_t cSyncServiceRefused = 2;
inline constexpr std::int32_t cSyncLoadFailed = 10;
inline constexpr std::int32_t cSyncExportFailed = 11;
inline constexpr std::int32_t cSyncImportFailed = 20;

// One planned action on one route record (the record belongs to the run's local list).
class TSyncAction : public TObject {
public:
    explicit TSyncAction(TLocalRoute* aSyncData) : fSyncData(aSyncData) {}

    TSynchronizationAction Action() const { return fAction; }
    void SetAction(TSynchronizationAction aValue) { fAction = aValue; }
    TLocalRoute* SyncData() const { return fSyncData; }
    std::int32_t Status() const { return fStatus; }
    void SetStatus(std::int32_t aValue) { fStatus = aValue; }
    const QString& ErrorMessage() const { return fErrorMessage; }
    void SetErrorMessage(const QString& aValue) { fErrorMessage = aValue; }
    // The account client's masked request and reply texts of the action's last call.
    const QString& Request() const { return fRequest; }
    void SetRequest(const QString& aValue) { fRequest = aValue; }
    const QString& Response() const { return fResponse; }
    void SetResponse(const QString& aValue) { fResponse = aValue; }
    bool IsProcessed() const { return fStatus != cSyncNotExecuted; }

private:
    TLocalRoute* fSyncData;
    TSynchronizationAction fAction = TSynchronizationAction::saNone;
    QString fRequest;
    QString fResponse;
    std::int32_t fStatus = cSyncNotExecuted;
    QString fErrorMessage;
};

class TSyncActions {
public:
    TSyncAction* AddAction(TLocalRoute* aSyncData);
    TSyncAction* AddRemoteDelete(TLocalRoute* aSyncData);
    TSyncAction* AddRemoteUpdate(TLocalRoute* aSyncData);
    TSyncAction* AddDownload(TLocalRoute* aSyncData);
    TSyncAction* AddUpload(TLocalRoute* aSyncData);
    TSyncAction* AddLocalDelete(TLocalRoute* aSyncData);
    TSyncAction* AddLocalUpdate(TLocalRoute* aSyncData);
    TSyncAction* AddNoUpdate(TLocalRoute* aSyncData);

    int Count() const { return static_cast<int>(fItems.size()); }
    TSyncAction* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
    // The actions whose status is not 0 (not executed ones included).
    int ErrorCount() const;
    bool HasErrors() const { return ErrorCount() > 0; }

private:
    TSyncAction* Add(TLocalRoute* aSyncData, TSynchronizationAction aAction);
    std::vector<std::unique_ptr<TSyncAction>> fItems;
};

// Which side changed last: the local time aLocal (the route document's clock) and the
// service's UTC time aRemoteUTC are compared as instants, to the whole second. Negative when
// the stored route is newer, positive when the local route is newer, 0 when equal.
int CompareSyncTimes(TDateTime aLocal, TDateTime aRemoteUTC);
// The service's UTC time as the local time a route document keeps, and back.
TDateTime SyncTimeToLocal(TDateTime aUTC);
TDateTime SyncTimeToUTC(TDateTime aLocal);

// Plans one action per route with the decision table, marking the records and the stored
// routes with their action (TagObject). Downloads and delete-all records are appended to
// aLocal, which owns them. Either list may be changed by the marks only.
std::unique_ptr<TSyncActions> PlanSyncActions(TLocalRoutes& aLocal, TRemoteRoutes& aRemote, bool aDeleteAll);
