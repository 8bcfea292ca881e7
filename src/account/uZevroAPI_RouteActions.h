#pragma once

// The execution of one planned route sync action: the transfers between the routes folder
// and the account with the KMZ export and import, the trash, the de-duplicated names, the
// route's sync record and the action's outcome code. Used by the sync run.

#include "uLoggingTypes.h"
#include "uZevroAPI_SyncTypes.h"

#include <QString>
#include <QUuid>

#include <functional>

class TLocalRoutes;
class TRemoteRoutes;
class TRouteServices;
class TZevroAPIDataModule;
enum class TRouteConvention;

// The service's reply to storing a new route ("Data"."Id", "Data"."ModifiedDate").
class TUploadResponse {
public:
    explicit TUploadResponse(const QString& AJSONStr);
    const QUuid& Id() const { return FId; }
    TDateTime ModifiedDate() const { return FModifiedDate; } // UTC

protected:
    TUploadResponse(const QString& AJSONStr, const char* aWhere);

private:
    QUuid FId;
    TDateTime FModifiedDate = 0;
};

// The service's reply to replacing a stored route; the same layout.
class TRemoteUpdateResponse : public TUploadResponse {
public:
    explicit TRemoteUpdateResponse(const QString& AJSONStr);
};

// What one action needs of the run that executes it.
struct TSyncActionContext {
    TZevroAPIDataModule* Module = nullptr;
    TRouteServices* RouteServices = nullptr;
    TLocalRoutes* LocalRoutes = nullptr;
    TSyncOptions Options;
    TSyncConvention SyncConvention = TSyncConvention::scZevro;
    TRouteConvention KMZExportConvention{};
    // A private folder for the exported KMZ files; empty when none could be made.
    QString KMZFolder;
    QString ComputerName;
    std::function<void(const QString& aMessage, TLogLevel aLevel)> Log;
};

// Runs the steps of aAction's kind, updates aKnownRoutes after a change at the service and
// records the outcome, the client's texts and the failure log line in aAction. Raises only
// what a store, replace or download request raises.
void RunSyncAction(const TSyncActionContext& aContext, TSyncAction& aAction, TRemoteRoutes& aKnownRoutes);
