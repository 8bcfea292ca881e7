#include "uZevroAPIDataModule.h"

#include "uDateTime.h"
#include "uFileUtils.h"
#include "uFormat.h"
#include "uJSONUtils.h"
#include "uZevroAPIReplies.h"
#include "uZevroAPI_Utils.h"
#include "uZevroRouteDownload.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

TZevroAPIDataModule* ZevroAPIDataModule = nullptr;

namespace {

using TLock = std::lock_guard<std::recursive_mutex>;

const QString cRequestAccount = QStringLiteral("RESTRequestZevro");
const QString cResourceAccount = QStringLiteral("v3/default.aspx");
const QString cResourceMyRoutes = QStringLiteral("routes/api/myroutes");
const QString cResourceRoutes = QStringLiteral("routes/api/routes");
const QString cResourceBoat = QStringLiteral("V4/api/boat");
const QByteArray cKMZContentType = "application/vnd.google-earth.kmz";
constexpr int cConnectTimeoutMs = 15000;
constexpr int cResponseTimeoutMs = 60000;

QString ParametersJSON(const QList<QPair<QString, QString>>& aParameters) {
    QStringList entries;
    for (const auto& [name, value] : aParameters)
        entries << QStringLiteral("\"%1\":\"%2\"").arg(EscapeJSONString(name), EscapeJSONString(value));
    return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The query of an authorised request: the token and the XAID, then aExtra.
QList<QPair<QString, QString>> AuthorisedQuery(const QString& aToken, const QString& aXAID,
                                               const QList<QPair<QString, QString>>& aExtra) {
    return QList<QPair<QString, QString>>{{"token", aToken}, {"xaid", aXAID}} + aExtra;
}

thread_local std::shared_ptr<std::atomic<bool>> tThreadCancel;

QString MaskToken(const QString& aName, const QString& aValue) {
    return aName == QLatin1String("token") && !aValue.isEmpty() ? cMaskedSecret : aValue;
}

} // namespace

TZevroAPIDataModule::TZevroAPIDataModule() {
    Initialize();
}

TZevroAPIDataModule::~TZevroAPIDataModule() {
    if (ZevroAPIDataModule == this)
        ZevroAPIDataModule = nullptr;
}

// --- State ----------------------------------------------------------------------------------

#define QFMX_LOCKED_GETTER(Type, Name, Expr)                                                                 \
    Type TZevroAPIDataModule::Name() const {                                                                 \
        TLock lock(fMonitor);                                                                                \
        return Expr;                                                                                         \
    }
#define QFMX_LOCKED_SETTER(Name, Expr)                                                                       \
    void TZevroAPIDataModule::Set##Name(const QString& aValue) {                                             \
        TLock lock(fMonitor);                                                                                \
        Expr = aValue;                                                                                       \
    }

QFMX_LOCKED_GETTER(std::int32_t, Status, fStatus)
QFMX_LOCKED_GETTER(QString, ErrorMessage, fErrorMessage)
QFMX_LOCKED_GETTER(bool, LoggedIn, fLoggedIn)
QFMX_LOCKED_GETTER(bool, AccountExists, fAccountExists)
QFMX_LOCKED_GETTER(QString, FullRequestURL, fFullRequestURL)
QFMX_LOCKED_GETTER(QString, LastResponseJSON, fResponseJSON)
QFMX_LOCKED_GETTER(QString, LastRequestJSON, fRequestJSON)
QFMX_LOCKED_GETTER(QString, DownloadedRouteFilename, fDownloadedRouteFilename)
QFMX_LOCKED_GETTER(TZevroShipData, ShipData, fShipData)
QFMX_LOCKED_GETTER(QString, Token, fAccessRequest.Token)
QFMX_LOCKED_GETTER(QString, Username, fAccessRequest.UserName)
QFMX_LOCKED_GETTER(QString, Password, fAccessRequest.Password)
QFMX_LOCKED_GETTER(QString, MacAddress, fAccessRequest.MacAddress)
QFMX_LOCKED_GETTER(QString, DeviceName, fAccessRequest.DeviceName)
QFMX_LOCKED_GETTER(QString, XAID, fAccessRequest.XAID)
QFMX_LOCKED_GETTER(QString, OSDetails, fAccessRequest.OSDetails)
QFMX_LOCKED_GETTER(QString, Language, fAccessRequest.Language)
QFMX_LOCKED_GETTER(QString, RouteID, fCloudRequest.RouteID)
QFMX_LOCKED_GETTER(QString, BaseURL, fBaseURL)
QFMX_LOCKED_SETTER(Token, fAccessRequest.Token)
QFMX_LOCKED_SETTER(Username, fAccessRequest.UserName)
QFMX_LOCKED_SETTER(Password, fAccessRequest.Password)
QFMX_LOCKED_SETTER(MacAddress, fAccessRequest.MacAddress)
QFMX_LOCKED_SETTER(DeviceName, fAccessRequest.DeviceName)
QFMX_LOCKED_SETTER(XAID, fAccessRequest.XAID)
QFMX_LOCKED_SETTER(OSDetails, fAccessRequest.OSDetails)
QFMX_LOCKED_SETTER(Language, fAccessRequest.Language)
QFMX_LOCKED_SETTER(RouteID, fCloudRequest.RouteID)
QFMX_LOCKED_SETTER(BaseURL, fBaseURL)

#undef QFMX_LOCKED_GETTER
#undef QFMX_LOCKED_SETTER

void TZevroAPIDataModule::SetThreadCancel(std::shared_ptr<std::atomic<bool>> aCancel) {
    tThreadCancel = std::move(aCancel);
}

void TZevroAPIDataModule::SetRequestDeadlineMs(int aValue) {
    TLock lock(fMonitor);
    fRequestDeadlineMs = aValue;
}

void TZevroAPIDataModule::SetShipData(const TZevroShipData& aValue) {
    TLock lock(fMonitor);
    fShipData = aValue;
}

void TZevroAPIDataModule::SetOnLog(TZevroLogEvent aValue) {
    TLock lock(fMonitor);
    fOnLog = std::move(aValue);
}

void TZevroAPIDataModule::RemoveHandlersOf(const void* aOwner) {
    TLock lock(fMonitor);
    OnOkStatusEvent.ClearIfOwner(aOwner);
    OnErrorStatusEvent.ClearIfOwner(aOwner);
    for (TZevroNotifyEvent* event :
         {&OnCheckUsername, &OnLogin, &OnLogout, &OnAccountCreate, &OnAccountPasswordRecovery,
          &OnRoutesListRetrieved, &OnCurratedRoutesListRetrieved, &OnRouteRetrieved, &OnRoutePosted,
          &OnRouteUpdated, &OnRouteDeleted, &OnShipDataRetrieved, &OnShipDataPosted})
        event->ClearIfOwner(aOwner);
    OnModuleReady.ClearIfOwner(aOwner);
}

void TZevroAPIDataModule::Log(const QString& aMessage, TLogLevel aLevel) const {
    TZevroLogEvent onLog;
    {
        TLock lock(fMonitor);
        onLog = fOnLog;
    }
    if (onLog)
        onLog(aMessage, aLevel);
}

void TZevroAPIDataModule::ModuleReady(const QString& aRequest) {
    TLock lock(fMonitor);
    OnModuleReady(aRequest);
}

void TZevroAPIDataModule::Initialize() {
    TLock lock(fMonitor);
    fErrorMessage.clear();
    fLoggedIn = false;
    fAccountExists = false;
    fAccessRequest.Clear();
    fCloudRequest.Clear();
    ClearDebugParameters();
}

void TZevroAPIDataModule::ClearDebugParameters() {
    TLock lock(fMonitor);
    fResponseJSON.clear();
    fRequestJSON.clear();
    fFullRequestURL.clear();
    fErrorMessage.clear();
    fStatus = 0;
}

QString TZevroAPIDataModule::GetDeviceToken() const {
    return DeviceTokenFor(MacAddress());
}

// --- Request frame --------------------------------------------------------------------------

bool TZevroAPIDataModule::MissingParameter(const char* aOperation,
                                           std::initializer_list<const QString*> aValues) const {
    for (const QString* value : aValues)
        if (value->isEmpty()) {
            LogWarning(
                Format("TZevroAPIDataModule.%s - Missing parameter", {QString::fromLatin1(aOperation)}));
            return true;
        }
    return false;
}

void TZevroAPIDataModule::EnsureAccessToken() {
    if (fAccessRequest.Token.isEmpty())
        fAccessRequest.Token = DeviceTokenFor(fAccessRequest.MacAddress);
}

void TZevroAPIDataModule::FillCloudModel() {
    if (fCloudRequest.Token.isEmpty())
        fCloudRequest.Token = fAccessRequest.Token;
    if (fCloudRequest.XAID.isEmpty())
        fCloudRequest.XAID = fAccessRequest.XAID;
}

QUrl TZevroAPIDataModule::ResourceURL(const QString& aResource,
                                      const QList<QPair<QString, QString>>& aQuery) const {
    QByteArray url = fBaseURL.toUtf8();
    if (!url.endsWith('/'))
        url += '/';
    url += aResource.toUtf8();
    for (qsizetype i = 0; i < aQuery.size(); ++i) {
        url += i == 0 ? '?' : '&';
        url += QUrl::toPercentEncoding(aQuery[i].first) + '=' + QUrl::toPercentEncoding(aQuery[i].second);
    }
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QString TZevroAPIDataModule::MaskedURL(const QString& aResource,
                                       const QList<QPair<QString, QString>>& aQuery) const {
    QString url = QString::fromUtf8(ResourceURL(aResource, {}).toEncoded());
    for (qsizetype i = 0; i < aQuery.size(); ++i) {
        const auto& [name, value] = aQuery[i];
        url += i == 0 ? QLatin1Char('?') : QLatin1Char('&');
        url += QString::fromUtf8(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
               (name == QLatin1String("token") && !value.isEmpty()
                    ? cMaskedSecret
                    : QString::fromUtf8(QUrl::toPercentEncoding(value)));
    }
    return url;
}

TRESTRequest TZevroAPIDataModule::BaseRequest(const QByteArray& aMethod, const QUrl& aUrl) const {
    if (aUrl.scheme() != QLatin1String("https") || aUrl.host().isEmpty())
        throw ERESTRequestError(
            QStringLiteral("REST request failed: the account service address is not an https address"));
    TRESTRequest request;
    request.Method = aMethod;
    request.Url = aUrl;
    request.Headers = {{"Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,"},
                       {"Accept-Charset", "utf-8, *;q=0.8"}};
    request.ConnectTimeoutMs = cConnectTimeoutMs;
    request.ResponseTimeoutMs = cResponseTimeoutMs;
    request.DeadlineMs = fRequestDeadlineMs;
    request.Cancel = tThreadCancel;
    return request;
}

TZevroAPIDataModule::TCall
TZevroAPIDataModule::AuthorisedCall(const QString& aName, const QByteArray& aMethod, const QString& aResource,
                                    const QString& aToken, const QString& aXAID,
                                    const QList<QPair<QString, QString>>& aExtra) const {
    const QList<QPair<QString, QString>> query = AuthorisedQuery(aToken, aXAID, aExtra);
    return TCall{aName, BaseRequest(aMethod, ResourceURL(aResource, query)), MaskedURL(aResource, query),
                 ParametersJSON(AuthorisedQuery(cMaskedSecret, aXAID, aExtra))};
}

void TZevroAPIDataModule::Execute(TCall& aCall, TReplyHandler aHandler) {
    fFullRequestURL = aCall.DebugURL;
    fRequestJSON = aCall.DebugRequest;
    const TRESTResponse response = ExecuteRESTRequest(aCall.Request);
    if (response.StatusCode >= 300)
        OnErrorStatusEvent(this, response.StatusCode, response.StatusText);
    try {
        (this->*aHandler)(response);
    } catch (...) {
        ModuleReady(aCall.Name);
        throw;
    }
    ModuleReady(aCall.Name);
}

bool TZevroAPIDataModule::AccountCall(const QString& aBody, const QString& aMaskedBody,
                                      TReplyHandler aHandler) {
    TCall call;
    call.Name = cRequestAccount;
    call.Request = BaseRequest("POST", ResourceURL(cResourceAccount, {}));
    call.Request.ContentType = "application/json";
    call.Request.Body = aBody.toUtf8();
    call.DebugURL = call.Request.Url.toString();
    call.DebugRequest = aMaskedBody;
    Execute(call, aHandler);
    return true;
}

bool TZevroAPIDataModule::CheckUsername(const QString& aUsername) {
    TLock lock(fMonitor);
    EnsureAccessToken();
    if (!aUsername.isEmpty() && aUsername != fAccessRequest.UserName)
        fAccessRequest.UserName = aUsername;
    auto& m = fAccessRequest;
    if (MissingParameter("CheckUsername", {&m.Language, &m.UserName, &m.Token, &m.XAID}))
        return false;
    return AccountCall(CheckUsernameBody(m), CheckUsernameBody(m, true),
                       &TZevroAPIDataModule::CheckUsernameAfterExecute);
}

bool TZevroAPIDataModule::Login(const QString& aUsername, const QString& aPassword) {
    TLock lock(fMonitor);
    EnsureAccessToken();
    if (!aUsername.isEmpty() && aUsername != fAccessRequest.UserName)
        fAccessRequest.UserName = aUsername;
    if (!aPassword.isEmpty() && aPassword != fAccessRequest.Password)
        fAccessRequest.Password = aPassword;
    auto& m = fAccessRequest;
    if (MissingParameter("Login", {&m.UserName, &m.XAID, &m.Token, &m.Password, &m.Language}))
        return false;
    m.RequestType = QStringLiteral("AccountLogin");
    return AccountCall(m.ToJSON(), m.ToJSON(true), &TZevroAPIDataModule::LoginAfterExecute);
}

bool TZevroAPIDataModule::Logout() {
    TLock lock(fMonitor);
    EnsureAccessToken();
    auto& m = fAccessRequest;
    if (MissingParameter("Logout", {&m.Token, &m.Language, &m.XAID}))
        return false;
    m.RequestType = QStringLiteral("AccountLogout");
    return AccountCall(m.ToJSON(), m.ToJSON(true), &TZevroAPIDataModule::LogoutAfterExecute);
}

bool TZevroAPIDataModule::AccountCreate(const QString& aUsername, const QString& aPassword) {
    TLock lock(fMonitor);
    EnsureAccessToken();
    if (!aUsername.isEmpty() && aUsername != fAccessRequest.UserName)
        fAccessRequest.UserName = aUsername;
    if (!aPassword.isEmpty() && aPassword != fAccessRequest.Password)
        fAccessRequest.Password = aPassword;
    auto& m = fAccessRequest;
    if (MissingParameter("AccountCreate", {&m.Language, &m.XAID, &m.UserName, &m.Password, &m.Token}))
        return false;
    const QString body = AccountCreateBody(m);
    const QString masked = AccountCreateBody(m, true);
    m.RequestType = QStringLiteral("AccountCreate");
    return AccountCall(body, masked, &TZevroAPIDataModule::AccountCreateAfterExecute);
}

bool TZevroAPIDataModule::AccountPasswordRecovery(const QString& aUsername) {
    TLock lock(fMonitor);
    EnsureAccessToken();
    if (!aUsername.isEmpty() && aUsername != fAccessRequest.UserName)
        fAccessRequest.UserName = aUsername;
    auto& m = fAccessRequest;
    if (MissingParameter("AccountPasswordRecovery", {&m.Language, &m.UserName, &m.XAID, &m.Token}))
        return false;
    m.RequestType = QStringLiteral("AccountPasswordRecovery");
    return AccountCall(m.ToJSON(), m.ToJSON(true), &TZevroAPIDataModule::AccountPasswordRecoveryAfterExecute);
}

// --- Reading replies ------------------------------------------------------------------------

QString TZevroAPIDataModule::ReplyText(const TRESTResponse& aResponse) {
    fResponseJSON = aResponse.Content.isEmpty() ? QString() : QString::fromUtf8(aResponse.Content);
    return fResponseJSON;
}

bool TZevroAPIDataModule::TryReadJSON(const QString& aText, const char* aStatusKey, const char* aMessageKey,
                                      const char* aWhere, const char* aFallbackStatusKey) {
    fStatus = -1;
    fErrorMessage.clear();
    if (aText.isEmpty())
        return false;
    TJSONValue value;
    QString message;
    if (!TryParseJSONValue(aText, value, [&message](const QString& aMessage) { message = aMessage; })) {
        LogError(Format("%s - %s", {QString::fromLatin1(aWhere), message}));
        LogError(aText);
        return false;
    }
    if (!value.is_object())
        return false;
    if (const auto it = value.find(aMessageKey); it != value.end())
        fErrorMessage = it->is_string() ? QString::fromStdString(it->get<std::string>())
                                        : QString::fromStdString(it->dump());
    auto status = value.find(aStatusKey);
    if (status == value.end() && aFallbackStatusKey)
        status = value.find(aFallbackStatusKey);
    std::int32_t number = 0;
    if (status == value.end() || !ReplyWholeNumber(*status, number))
        return false;
    fStatus = number;
    if (fStatus == 200) {
        OnOkStatusEvent(this, fStatus, fErrorMessage);
        return true;
    }
    OnErrorStatusEvent(this, fStatus, fErrorMessage);
    return false;
}

void TZevroAPIDataModule::ReadJSON_Login(const QString& aText) {
    fLoggedIn = false;
    fStatus = -1;
    fErrorMessage.clear();
    TJSONValue value;
    if (!TryParseJSONValue(aText, value) || !value.is_object())
        return;
    std::int32_t number = 0;
    if (const auto it = value.find("Status"); it != value.end() && ReplyWholeNumber(*it, number))
        fStatus = number;
    QString text;
    if (ReplyMemberText(value, "LoggedIn", text))
        fLoggedIn = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    fErrorMessage = ReplyStringMember(value, "ErrorMessage");
}

void TZevroAPIDataModule::CheckUsernameAfterExecute(const TRESTResponse& aResponse) {
    const QString text = ReplyText(aResponse);
    if (!TryReadJSON(text))
        return;
    fAccountExists = false;
    TJSONValue value;
    TryParseJSONValue(text, value);
    QString exists;
    if (ReplyMemberText(value, "AccountExists", exists)) {
        exists = exists.trimmed();
        bool isNumber = false;
        const double number = QLocale::c().toDouble(exists, &isNumber);
        if (exists.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            fAccountExists = true;
        else if (exists.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            fAccountExists = false;
        else if (isNumber)
            fAccountExists = number != 0;
        else
            throw EQuillError(Format("'%s' is not a valid boolean value", {exists}));
    }
    OnCheckUsername(this);
}

void TZevroAPIDataModule::LoginAfterExecute(const TRESTResponse& aResponse) {
    const QString text = ReplyText(aResponse);
    if (!TryReadJSON(text))
        return;
    ReadJSON_Login(text);
    OnLogin(this);
}

void TZevroAPIDataModule::LogoutAfterExecute(const TRESTResponse& aResponse) {
    if (!TryReadJSON(ReplyText(aResponse)))
        return;
    fLoggedIn = false;
    OnLogout(this);
}

void TZevroAPIDataModule::AccountCreateAfterExecute(const TRESTResponse& aResponse) {
    const QString text = ReplyText(aResponse);
    const bool ok = TryReadJSON(text);
    ReadJSON_Login(text);
    fAccountExists = fStatus == 200 || fStatus == 400;
    if (ok)
        OnAccountCreate(this);
}

void TZevroAPIDataModule::AccountPasswordRecoveryAfterExecute(const TRESTResponse& aResponse) {
    if (!TryReadJSON(ReplyText(aResponse)))
        return;
    fAccessRequest.Password.clear();
    OnAccountPasswordRecovery(this);
}

// --- Stored routes --------------------------------------------------------------------------

bool TZevroAPIDataModule::GetMyRoutesList() {
    TLock lock(fMonitor);
    FillCloudModel();
    if (MissingParameter("GetMyRoutesList", {&fCloudRequest.Token, &fCloudRequest.XAID}))
        return false;
    TCall call = AuthorisedCall(QStringLiteral("RESTRequest_Zevro_GetMyRoutesList"), "GET", cResourceMyRoutes,
                                fCloudRequest.Token, fCloudRequest.XAID);
    Execute(call, &TZevroAPIDataModule::GetRoutesListAfterExecute);
    return true;
}

bool TZevroAPIDataModule::GetCurratedRoutesList() {
    TLock lock(fMonitor);
    FillCloudModel();
    if (MissingParameter("GetCurratedRoutesList", {&fCloudRequest.Token, &fCloudRequest.XAID}))
        return false;
    TCall call = AuthorisedCall(QStringLiteral("RESTRequest_Zevro_GetCurratedRoutesList"), "GET",
                                cResourceRoutes, fCloudRequest.Token, fCloudRequest.XAID);
    Execute(call, &TZevroAPIDataModule::GetCurratedRoutesListAfterExecute);
    return true;
}

bool TZevroAPIDataModule::ReadJSON_RoutesList(const QString& aText, TRemoteRoutes& aList) {
    TJSONValue value;
    QString message;
    if (!TryParseJSONValue(aText, value, [&message](const QString& aMessage) { message = aMessage; }) ||
        !value.is_object()) {
        if (!message.isEmpty()) {
            LogError(Format("TZevroAPIDataModule.ReadJSON_RoutesList - %s", {message}));
            LogError(aText);
        }
        return false;
    }
    const auto routes = value.find("routes");
    if (routes == value.end() || !routes->is_array()) {
        // Read as an empty list this would tell a route sync that every stored route is gone.
        fStatus = -1;
        fErrorMessage = QStringLiteral("The reply holds no route list");
        LogError(QStringLiteral("TZevroAPIDataModule.ReadJSON_RoutesList - ") + fErrorMessage);
        OnErrorStatusEvent(this, fStatus, fErrorMessage);
        return false;
    }
    aList.Clear();
    for (const TJSONValue& item : *routes) {
        TRemoteRoute* route = aList.Add();
        route->Modified = NowLocal();
        ReadRouteListItem(item, *route);
    }
    return true;
}

void TZevroAPIDataModule::GetRoutesListAfterExecute(const TRESTResponse& aResponse) {
    const QString text = ReplyText(aResponse);
    if (TryReadJSON(text) && ReadJSON_RoutesList(text, fRemoteRoutes))
        OnRoutesListRetrieved(this);
}

void TZevroAPIDataModule::GetCurratedRoutesListAfterExecute(const TRESTResponse& aResponse) {
    const QString text = ReplyText(aResponse);
    if (TryReadJSON(text) && ReadJSON_RoutesList(text, fRemoteCurratedRoutes))
        OnCurratedRoutesListRetrieved(this);
}

bool TZevroAPIDataModule::GetRoute(const TRemoteRoute* aRemoteRoute, const QString& aDestinationFolder) {
    TLock lock(fMonitor);
    ClearDebugParameters();
    fDownloadedRouteFilename.clear();
    if (!aRemoteRoute || aDestinationFolder.isEmpty() || !QFileInfo(aDestinationFolder).isDir())
        return false;
    FillCloudModel();
    fCloudRequest.RouteID = GUIDToPlainText(aRemoteRoute->ID);
    if (MissingParameter("GetRoute", {&fCloudRequest.Token, &fCloudRequest.XAID, &fCloudRequest.RouteID}))
        return false;
    if (!IsPlainFilename(aRemoteRoute->Filename)) {
        LogWarning(Format("TZevroAPIDataModule.GetRoute - Refused file name: %s", {aRemoteRoute->Filename}));
        return false;
    }
    const QList<QPair<QString, QString>> query =
        AuthorisedQuery(fCloudRequest.Token, fCloudRequest.XAID, {{"id", fCloudRequest.RouteID}});
    const QString url = QString::fromUtf8(ResourceURL(cResourceMyRoutes, query).toEncoded());
    const QString maskedURL = MaskedURL(cResourceMyRoutes, query);
    // An existing file is never overwritten: the download gets the first free name.
    const QString target = GetUniqueFilename(aDestinationFolder, QString(), aRemoteRoute->Filename);
    fDownloadedRouteFilename = target;
    auto fillDebugRecord = [&] {
        fRequestJSON = Format("{url: %s,requested_file: %s}", {maskedURL, fDownloadedRouteFilename});
        fResponseJSON = QLatin1Char('{') +
                        Format("{from_url: %s,saved_file: %s}", {maskedURL, fDownloadedRouteFilename}) +
                        QLatin1Char(',') + RemoteRouteToJSON(*aRemoteRoute) + QLatin1Char('}');
        fFullRequestURL = maskedURL;
    };
    try {
        const QUrl address = QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode);
        (void)BaseRequest("GET", address); // refuses an address that is not https
        const TRouteDownloadOutcome outcome =
            DownloadRouteFile(address, target, cConnectTimeoutMs, cResponseTimeoutMs, fRequestDeadlineMs);
        fStatus = outcome.Status;
        if (!outcome.Stored) {
            fErrorMessage = outcome.Reason;
            OnErrorStatusEvent(this, fStatus, fErrorMessage);
        }
    } catch (...) {
        fillDebugRecord();
        ModuleReady(QString());
        throw;
    }
    OnRouteRetrieved(this);
    fillDebugRecord();
    ModuleReady(QString());
    return true;
}

bool TZevroAPIDataModule::RouteFileCall(const char* aOperation, const QByteArray& aMethod,
                                        const QString& aRouteFile, const QString& aRouteName,
                                        const QString& aRouteDescription, double aRouteLengthNM,
                                        const QUuid* aRouteID, TReplyHandler aHandler) {
    EnsureAccessToken();
    if (MissingParameter(aOperation, {&fAccessRequest.Token, &fAccessRequest.XAID}))
        return false;
    const float length = static_cast<float>(aRouteLengthNM);
    const QString distance = QString::number(static_cast<double>(length * 1852.0f), 'g', 15);
    if (aRouteName.isEmpty() || !QFileInfo(aRouteFile).isFile())
        return false;
    QFile file(aRouteFile);
    if (file.size() > cMaxRouteFileBytes || !file.open(QIODevice::ReadOnly)) {
        LogWarning(Format("TZevroAPIDataModule.%s - %s cannot be sent",
                          {QString::fromLatin1(aOperation), aRouteFile}));
        return false;
    }
    const QByteArray content = file.readAll();
    QList<QPair<QString, QString>> fields = AuthorisedQuery(fAccessRequest.Token, fAccessRequest.XAID, {});
    if (aRouteID)
        fields.append({"id", GUIDToBracedText(*aRouteID)});
    fields.append({{"name", aRouteName},
                   {"description", aRouteDescription},
                   {"distance", distance},
                   {"fileName", QFileInfo(aRouteFile).fileName()}});
    TCall call;
    call.Name = aRouteID ? QStringLiteral("RESTRequest_Zevro_PutRoute")
                         : QStringLiteral("RESTRequest_Zevro_PostRoute");
    call.Request = BaseRequest(aMethod, ResourceURL(cResourceMyRoutes, {}));
    QList<QPair<QString, QString>> debug;
    for (const auto& [name, value] : fields) {
        call.Request.Form.append({name.toUtf8(), value.toUtf8(), QString(), QByteArray()});
        debug.append({name, MaskToken(name, value)});
    }
    call.Request.Form.append({"routeFile", content, QFileInfo(aRouteFile).fileName(), cKMZContentType});
    debug.append({"routeFile", aRouteFile});
    call.DebugURL = call.Request.Url.toString();
    call.DebugRequest = ParametersJSON(debug);
    Execute(call, aHandler);
    return true;
}

bool TZevroAPIDataModule::PostRoute(const QString& aRouteFile, const QString& aRouteName,
                                    const QString& aRouteDescription, double aRouteLengthNM) {
    TLock lock(fMonitor);
    return RouteFileCall("PostRoute", "POST", aRouteFile, aRouteName, aRouteDescription, aRouteLengthNM,
                         nullptr, &TZevroAPIDataModule::PostRouteAfterExecute);
}

bool TZevroAPIDataModule::UpdateRoute(const QString& aRouteFile, const QString& aRouteName,
                                      const QString& aRouteDescription, double aRouteLengthNM,
                                      const QUuid& aRouteID) {
    TLock lock(fMonitor);
    return RouteFileCall("UpdateRoute", "PUT", aRouteFile, aRouteName, aRouteDescription, aRouteLengthNM,
                         &aRouteID, &TZevroAPIDataModule::UpdateRouteAfterExecute);
}

void TZevroAPIDataModule::PostRouteAfterExecute(const TRESTResponse& aResponse) {
    if (TryReadJSON(ReplyText(aResponse), "Code", "Message", "TZevroAPIDataModule.TryReadJSON_PostRoute",
                    "Status"))
        OnRoutePosted(this);
}

void TZevroAPIDataModule::UpdateRouteAfterExecute(const TRESTResponse& aResponse) {
    if (TryReadJSON(ReplyText(aResponse), "Code", "Message", "TZevroAPIDataModule.TryReadJSON_PostRoute",
                    "Status"))
        OnRouteUpdated(this);
}

bool TZevroAPIDataModule::DeleteRoute(const TRemoteRoute* aRemoteRoute) {
    return aRemoteRoute ? DeleteRoute(aRemoteRoute->ID) : false;
}

bool TZevroAPIDataModule::DeleteRoute(const QUuid& aRouteID) {
    if (aRouteID.isNull())
        return false;
    TLock lock(fMonitor);
    FillCloudModel();
    fCloudRequest.RouteID = GUIDToPlainText(aRouteID);
    if (MissingParameter("DeleteRoute", {&fCloudRequest.Token, &fCloudRequest.XAID, &fCloudRequest.RouteID}))
        return false;
    TCall call = AuthorisedCall(QStringLiteral("RESTRequest_Zevro_DeleteRoute"), "DELETE", cResourceMyRoutes,
                                fCloudRequest.Token, fCloudRequest.XAID, {{"id", fCloudRequest.RouteID}});
    Execute(call, &TZevroAPIDataModule::DeleteRouteAfterExecute);
    return true;
}

void TZevroAPIDataModule::DeleteRouteAfterExecute(const TRESTResponse& aResponse) {
    QString text = ReplyText(aResponse);
    if (aResponse.Content.isEmpty()) {
        // A success without a body still tells its HTTP status to the status reader.
        text = Format("{\r\n\"Status\": \"%s\",\r\n\"ErrorMessage\": \"%s\"\r\n}",
                      {QString::number(aResponse.StatusCode), EscapeJSONString(aResponse.StatusText)});
        fResponseJSON = text;
    }
    if (TryReadJSON(text))
        OnRouteDeleted(this);
}

// --- Ship data ------------------------------------------------------------------------------

bool TZevroAPIDataModule::GetShipData() {
    TLock lock(fMonitor);
    EnsureAccessToken();
    if (MissingParameter("GetShipData", {&fAccessRequest.Token, &fAccessRequest.XAID}))
        return false;
    TCall call = AuthorisedCall(QStringLiteral("RESTRequest_Zevro_GetShipData"), "GET", cResourceBoat,
                                fAccessRequest.Token, fAccessRequest.XAID);
    Execute(call, &TZevroAPIDataModule::GetShipDataAfterExecute);
    return true;
}

void TZevroAPIDataModule::GetShipDataAfterExecute(const TRESTResponse& aResponse) {
    const QString text = ReplyText(aResponse);
    if (!TryReadJSON(text))
        return;
    ReadJSON_ShipData(text);
    OnShipDataRetrieved(this);
}

void TZevroAPIDataModule::ReadJSON_ShipData(const QString& aText) {
    TJSONValue value;
    QString message;
    if (!TryParseJSONValue(aText, value, [&message](const QString& aMessage) { message = aMessage; }) ||
        !value.is_object()) {
        LogError(Format("TZevroAPIDataModule.ReadJSON_ShipData - %s", {message}));
        LogError(aText);
        return;
    }
    fErrorMessage = ReplyStringMember(value, "Message");
    if (!fErrorMessage.isEmpty())
        return;
    ReadShipDataFields(value, fShipData);
}

bool TZevroAPIDataModule::PostShipData() {
    TLock lock(fMonitor);
    EnsureAccessToken();
    if (MissingParameter("PostShipData", {&fAccessRequest.Token, &fAccessRequest.XAID}))
        return false;
    TCall call;
    call.Name = QStringLiteral("RESTRequest_Zevro_PostShipData");
    call.Request = BaseRequest("POST", ResourceURL(cResourceBoat, {}));
    call.Request.ContentType = "application/json";
    call.Request.Body = ShipDataBody(fAccessRequest.Token, fAccessRequest.XAID, fShipData).toUtf8();
    call.DebugURL = call.Request.Url.toString();
    call.DebugRequest =
        ParametersJSON({{"body", ShipDataBody(fAccessRequest.Token, fAccessRequest.XAID, fShipData, true)}});
    Execute(call, &TZevroAPIDataModule::PostShipDataAfterExecute);
    return true;
}

void TZevroAPIDataModule::PostShipDataAfterExecute(const TRESTResponse& aResponse) {
    if (TryReadJSON(ReplyText(aResponse), "code", "message", "TZevroAPIDataModule.TryReadJSON_PostShipData"))
        OnShipDataPosted(this);
}
