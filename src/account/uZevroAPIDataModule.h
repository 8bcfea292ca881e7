#pragma once

// The one client of the route firm's cloud account service: the account calls (user-name check,
// login, logout, account creation, password recovery), the stored-route calls (lists, download,
// upload, replacement, deletion) and the ship data. Every call is blocking: it builds one
// request, runs it on the calling thread, runs its reply handler and events there and only
// then returns; true when the request went out, false when a required value was missing.
//
// The module serves the main thread and worker threads. Every call holds the module's
// re-entrant monitor lock for its request and its handlers; a worker that makes a chain of
// calls takes the lock for the whole chain (Monitor()). Event handlers run on the calling
// thread with the lock held: a handler that touches the user interface queues its work to the
// main thread and never waits for it.
//
// Secrets: the request itself carries the password and the token; every copy kept in the
// debug record (LastRequestJSON, FullRequestURL) or written to the log shows "***" instead.

#include "uLoggingTypes.h"
#include "uObject.h"
#include "uRESTCall.h"
#include "uZevroAPIRequestModels.h"
#include "uZevroAPI_RemoteRoutesTypes.h"
#include "uZevroEvent.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

using TZevroStatusEvent = TZevroEvent<TObject*, std::int32_t, const QString&>;
using TZevroNotifyEvent = TZevroEvent<TObject*>;
// The name of the request that has just been handled; empty after a route download.
using TZevroModuleReadyEvent = TZevroEvent<const QString&>;
using TZevroLogEvent = std::function<void(const QString& aMessage, TLogLevel aLevel)>;

inline const QString cZevroDefaultBaseURL =
    QStringLiteral("https://api.zevro.com/app_webservices/quillmeres");

class TZevroAPIDataModule : public TObject {
public:
    TZevroAPIDataModule();
    ~TZevroAPIDataModule() override;
    TZevroAPIDataModule(const TZevroAPIDataModule&) = delete;
    TZevroAPIDataModule& operator=(const TZevroAPIDataModule&) = delete;

    // The lock every call holds; a chain of calls holds it throughout.
    std::recursive_mutex& Monitor() { return fMonitor; }

    // --- Session -------------------------------------------------------------------------
    void Initialize();
    void ClearDebugParameters();
    bool CheckUsername(const QString& aUsername = QString());
    bool Login(const QString& aUsername = QString(), const QString& aPassword = QString());
    bool Logout();
    bool AccountCreate(const QString& aUsername = QString(), const QString& aPassword = QString());
    bool AccountPasswordRecovery(const QString& aUsername = QString());
    bool UserExists() const { return AccountExists(); }
    bool UserLoggedIn() const { return LoggedIn(); }
    QString GetDeviceToken() const;
    void OverrideToken(const QString& aToken) { SetToken(aToken); }

    // --- Stored routes and ship data -----------------------------------------------------
    bool GetMyRoutesList();
    bool GetCurratedRoutesList();
    // Downloads the route's file into aDestinationFolder under the route's file name (made
    // unique when that file exists). A name that is not a plain file name is refused.
    bool GetRoute(const TRemoteRoute* aRemoteRoute, const QString& aDestinationFolder);
    bool PostRoute(const QString& aRouteFile, const QString& aRouteName, const QString& aRouteDescription,
                   double aRouteLengthNM);
    bool UpdateRoute(const QString& aRouteFile, const QString& aRouteName, const QString& aRouteDescription,
                     double aRouteLengthNM, const QUuid& aRouteID);
    bool DeleteRoute(const QUuid& aRouteID);
    bool DeleteRoute(const TRemoteRoute* aRemoteRoute);
    bool GetShipData();
    bool PostShipData();

    // --- Logging -------------------------------------------------------------------------
    void Log(const QString& aMessage, TLogLevel aLevel = TLogLevel::llInfo) const;
    void LogWarning(const QString& aMessage) const { Log(aMessage, TLogLevel::llWarning); }
    void LogError(const QString& aMessage) const { Log(aMessage, TLogLevel::llError); }
    void ModuleReady(const QString& aRequest);

    // --- State ---------------------------------------------------------------------------
    std::int32_t Status() const;
    QString ErrorMessage() const;
    bool LoggedIn() const;
    bool AccountExists() const;
    QString FullRequestURL() const;
    QString LastResponseJSON() const;
    QString LastRequestJSON() const;
    QString DownloadedRouteFilename() const;
    // Valid while the caller holds the monitor lock; the next list call replaces the content.
    TRemoteRoutes& RemoteRoutes() { return fRemoteRoutes; }
    TRemoteRoutes& RemoteCurratedRoutes() { return fRemoteCurratedRoutes; }
    TZevroShipData ShipData() const;
    void SetShipData(const TZevroShipData& aValue);

    QString Token() const;
    void SetToken(const QString& aValue);
    QString Username() const;
    void SetUsername(const QString& aValue);
    QString Password() const;
    void SetPassword(const QString& aValue);
    QString MacAddress() const;
    void SetMacAddress(const QString& aValue);
    QString DeviceName() const;
    void SetDeviceName(const QString& aValue);
    QString XAID() const;
    void SetXAID(const QString& aValue);
    QString OSDetails() const;
    void SetOSDetails(const QString& aValue);
    QString Language() const;
    void SetLanguage(const QString& aValue);
    QString RouteID() const;
    void SetRouteID(const QString& aValue);
    // The service's address, "https://…/app_webservices/quillmeres"; only https is used.
    QString BaseURL() const;
    void SetBaseURL(const QString& aValue);
    // The longest a whole request may take, reply included (5 minutes unless set).
    void SetRequestDeadlineMs(int aValue);
    // A flag that ends the requests the calling thread makes from now on once it is set (from
    // any thread); null for none. A worker that runs calls for a window sets it, so that the
    // window can close without waiting for a slow service.
    static void SetThreadCancel(std::shared_ptr<std::atomic<bool>> aCancel);

    // --- Events (install and read them under the monitor lock) ---------------------------
    TZevroStatusEvent OnOkStatusEvent;
    TZevroStatusEvent OnErrorStatusEvent;
    TZevroNotifyEvent OnCheckUsername;
    TZevroNotifyEvent OnLogin;
    TZevroNotifyEvent OnLogout;
    TZevroNotifyEvent OnAccountCreate;
    TZevroNotifyEvent OnAccountPasswordRecovery;
    TZevroNotifyEvent OnRoutesListRetrieved;
    TZevroNotifyEvent OnCurratedRoutesListRetrieved;
    TZevroNotifyEvent OnRouteRetrieved;
    TZevroNotifyEvent OnRoutePosted;
    TZevroNotifyEvent OnRouteUpdated;
    TZevroNotifyEvent OnRouteDeleted;
    TZevroNotifyEvent OnShipDataRetrieved;
    TZevroNotifyEvent OnShipDataPosted;
    TZevroModuleReadyEvent OnModuleReady;
    void SetOnLog(TZevroLogEvent aValue);
    // Removes every handler that aOwner installed.
    void RemoveHandlersOf(const void* aOwner);

private:
    using TReplyHandler = void (TZevroAPIDataModule::*)(const TRESTResponse&);
    struct TCall {
        QString Name; // the request's name, handed to OnModuleReady
        TRESTRequest Request;
        QString DebugURL; // FullRequestURL, secrets masked
        QString DebugRequest;
    };

    bool MissingParameter(const char* aOperation, std::initializer_list<const QString*> aValues) const;
    void EnsureAccessToken();
    void FillCloudModel();
    QUrl ResourceURL(const QString& aResource, const QList<QPair<QString, QString>>& aQuery) const;
    QString MaskedURL(const QString& aResource, const QList<QPair<QString, QString>>& aQuery) const;
    TRESTRequest BaseRequest(const QByteArray& aMethod, const QUrl& aUrl) const;
    // A request authorised by the token and the XAID in its query (aExtra after them), with
    // its debug copies, the token masked.
    TCall AuthorisedCall(const QString& aName, const QByteArray& aMethod, const QString& aResource,
                         const QString& aToken, const QString& aXAID,
                         const QList<QPair<QString, QString>>& aExtra = {}) const;
    bool AccountCall(const QString& aBody, const QString& aMaskedBody, TReplyHandler aHandler);
    void Execute(TCall& aCall, TReplyHandler aHandler);
    bool RouteFileCall(const char* aOperation, const QByteArray& aMethod, const QString& aRouteFile,
                       const QString& aRouteName, const QString& aRouteDescription, double aRouteLengthNM,
                       const QUuid* aRouteID, TReplyHandler aHandler);

    QString ReplyText(const TRESTResponse& aResponse);
    bool TryReadJSON(const QString& aText, const char* aStatusKey = "Status",
                     const char* aMessageKey = "ErrorMessage",
                     const char* aWhere = "TZevroAPIDataModule.TryReadJSON",
                     const char* aFallbackStatusKey = nullptr);
    void ReadJSON_Login(const QString& aText);
    bool ReadJSON_RoutesList(const QString& aText, TRemoteRoutes& aList);
    void ReadJSON_ShipData(const QString& aText);

    void CheckUsernameAfterExecute(const TRESTResponse& aResponse);
    void LoginAfterExecute(const TRESTResponse& aResponse);
    void LogoutAfterExecute(const TRESTResponse& aResponse);
    void AccountCreateAfterExecute(const TRESTResponse& aResponse);
    void AccountPasswordRecoveryAfterExecute(const TRESTResponse& aResponse);
    void GetRoutesListAfterExecute(const TRESTResponse& aResponse);
    void GetCurratedRoutesListAfterExecute(const TRESTResponse& aResponse);
    void PostRouteAfterExecute(const TRESTResponse& aResponse);
    void UpdateRouteAfterExecute(const TRESTResponse& aResponse);
    void DeleteRouteAfterExecute(const TRESTResponse& aResponse);
    void GetShipDataAfterExecute(const TRESTResponse& aResponse);
    void PostShipDataAfterExecute(const TRESTResponse& aResponse);

    mutable std::recursive_mutex fMonitor;
    QString fBaseURL = cZevroDefaultBaseURL;
    int fRequestDeadlineMs = 5 * 60 * 1000;
    TAccessRequestModel fAccessRequest;
    TCloudRequestModel fCloudRequest;
    std::int32_t fStatus = 0;
    QString fErrorMessage;
    bool fLoggedIn = false;
    bool fAccountExists = false;
    TZevroShipData fShipData;
    TRemoteRoutes fRemoteCurratedRoutes;
    TRemoteRoutes fRemoteRoutes;
    QString fDownloadedRouteFilename;
    QString fFullRequestURL;
    QString fResponseJSON;
    QString fRequestJSON;
    TZevroLogEvent fOnLog;
};

// The program's one instance, created at start-up (none until then).
extern TZevroAPIDataModule* ZevroAPIDataModule;
