/*
 * Exchanges usage counters with a statistics web service: requests go out as form posts, replies
 * come back as JSON. CheckProductLog posts the request and Post hands the reply to
 * ProductLogCheckReply, which reads fRemoteCounter and lets OnCounterUpdate merge into a copy. If
 * the handler allows it, UpdateProductLog posts that copy and ProductLogUpdateReply reports the
 * result through OnCounterUpdated. All of this runs nested inside the first call. Email and
 * API_KEY must be set beforehand, or no request is made.
 */
#include "uKestravaAPIDataModule.h"

#include "uBlockingHttp.h"
#include "uFormat.h"
#include "uFormatSettings.h"
#include "uGuardedCall.h"
#include "uLogging.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

namespace {

// A request that got no reply back (no connection, a TLS failure, a time-out).
class ERESTError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

const QString cMask = QStringLiteral("***");
constexpr qint64 cMaxReplyBytes = 1024 * 1024;

// Fixed settings, built once at first use, so that dates sent and read do not follow the user's
// locale. In these patterns "mm" is the month and "nn" the minutes: 2024-03-09 07:05:00.
const TFormatSettings& ServiceFormat() {
    static const TFormatSettings settings = [] {
        TFormatSettings s = TFormatSettings::Create(QStringLiteral("en-US"));
        s.DecimalSeparator = u'.';
        s.ThousandSeparator = u',';
        s.DateSeparator = u'-';
        s.TimeSeparator = u':';
        s.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
        s.LongTimeFormat = QStringLiteral("hh:nn:ss");
        s.ShortTimeFormat = QStringLiteral("hh:nn");
        return s;
    }();
    return settings;
}

// A value that is no string gives its JSON text: the number 5 becomes "5" and null becomes "null".
QString StringOf(const json& aValue) {
    return aValue.is_string() ? QString::fromStdString(aValue.get<std::string>())
                              : QString::fromStdString(aValue.dump());
}

// The text as JSON; a text that does not parse logs "<aWhere> - <parser message>" and then the
// text itself (its key masked), both as errors, and gives a discarded value.
json ParseLogged(const QString& aText, const char* aWhere, const QString& aKey) {
    try {
        return json::parse(aText.toStdString());
    } catch (const json::exception& e) {
        Log(Format(QStringLiteral("%s - %s"), {QString::fromLatin1(aWhere), QString::fromUtf8(e.what())}),
            TLogLevel::llError);
        Log(MaskStatisticsKey(aText, aKey), TLogLevel::llError);
        return json(json::value_t::discarded);
    }
}

// Names and values are both encoded, so an "&" or "=" inside a value cannot split a pair: "a&b"
// goes out as "a%26b".
QByteArray FormBody(const TKestravaAPIDataModule::TParams& aParams) {
    QByteArray body;
    for (const auto& [name, value] : aParams) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

} // namespace

// TCounter ------------------------------------------------------------------------------------

void TCounter::Clear() {
    ProductID.clear();
    DeviceID.clear();
    DateFirstUsed = DateLastUsed = DateOnline = 0;
    UsageCount = 0;
    // -1 stands for no time known: AddAllParameters leaves a negative count out, while a count of
    // 0 is sent.
    TimeCount = -1;
    XAID.clear();
    ProductVersion.clear();
    OSVersion.clear();
    Language.clear();
}

void TCounter::CopyFrom(const TCounter* aValue) {
    if (aValue)
        *this = *aValue;
}

// One filled text is enough, but both counts and all three dates must be above 0, so a cleared
// counter does not qualify.
bool TCounter::HasParameters() const {
    const bool anyText = !ProductID.isEmpty() || !DeviceID.isEmpty() || !XAID.isEmpty() ||
                         !ProductVersion.isEmpty() || !OSVersion.isEmpty() || !Language.isEmpty();
    return anyText && UsageCount > 0 && TimeCount > 0 && DateFirstUsed > 0 && DateLastUsed > 0 &&
           DateOnline > 0;
}

// Merges two counters of the same usage, or gives null when either is incomplete. The texts come
// from aLocal and DateOnline from aRemote. The counts are totals, so the larger one is taken and
// not the sum: 12 and 15 give 15.
std::unique_ptr<TCounter> TCounter::Compare(const TCounter* aLocal, const TCounter* aRemote) {
    if (!aLocal || !aRemote || !aLocal->HasParameters() || !aRemote->HasParameters())
        return nullptr;
    auto result = std::make_unique<TCounter>();
    result->CopyFrom(aLocal);
    result->DateOnline = aRemote->DateOnline;
    result->DateFirstUsed = std::min(aLocal->DateFirstUsed, aRemote->DateFirstUsed);
    result->DateLastUsed = std::max(aLocal->DateLastUsed, aRemote->DateLastUsed);
    result->UsageCount = std::max(aLocal->UsageCount, aRemote->UsageCount);
    result->TimeCount = std::max(aLocal->TimeCount, aRemote->TimeCount);
    return result;
}

// The counts are written as strings, which FromJSONObject reads as well as numbers. DateOnline is
// read from the service but not written here.
ordered_json TCounter::ToJSONObject() const {
    ordered_json o = ordered_json::object();
    o["ProductID"] = ProductID.toStdString();
    o["DeviceID"] = DeviceID.toStdString();
    o["DateFirstUsed"] = StatisticsDateText(DateFirstUsed).toStdString();
    o["DateLastUsed"] = StatisticsDateText(DateLastUsed).toStdString();
    o["UsageCount"] = std::to_string(UsageCount);
    o["TimeCount"] = std::to_string(TimeCount);
    o["XAID"] = XAID.toStdString();
    o["ProductVersion"] = ProductVersion.toStdString();
    o["OSVersion"] = OSVersion.toStdString();
    o["Language"] = Language.toStdString();
    return o;
}

QString TCounter::ToJSON() const {
    return QString::fromStdString(ToJSONObject().dump());
}

// A text that does not parse leaves the counter unchanged.
void TCounter::FromJSON(const QString& aJSON) {
    const json value = ParseLogged(aJSON, "TCounter.FromJSON", QString());
    if (!value.is_discarded())
        FromJSONObject(value);
}

void TCounter::FromJSONObject(const json& aObject) {
    if (!aObject.is_object())
        return;
    // A value of the wrong kind ends the reading; what was read so far stays.
    try {
        // A missing key empties a text field, while the date and number readers below keep the
        // former value.
        const auto text = [&](const char* aKey, QString& aField) {
            aField.clear();
            if (const auto it = aObject.find(aKey); it != aObject.end())
                aField = StringOf(*it);
        };
        const auto date = [&](const char* aKey, TDateTime& aField) {
            if (const auto it = aObject.find(aKey); it != aObject.end()) {
                const QString value = StringOf(*it);
                // Parsed into a local first, so a text that is no date leaves the field as it was.
                TDateTime parsed = 0;
                if (!value.isEmpty() && StatisticsTextToDate(value, parsed))
                    aField = parsed;
            }
        };
        // Accepts 17 as well as "17". A text without a number, or a value such as null, throws and
        // so ends the reading in the catch below.
        const auto integer = [&](const char* aKey, std::int32_t& aField) {
            if (const auto it = aObject.find(aKey); it != aObject.end()) {
                if (it->is_number_integer())
                    aField = it->get<std::int32_t>();
                else
                    aField = std::stoi(it->get<std::string>());
            }
        };
        // The order decides what survives a failure: if UsageCount cannot be read, the texts and
        // dates before it are already new, while TimeCount and the fields after it keep their old
        // values.
        text("ProductID", ProductID);
        text("DeviceID", DeviceID);
        date("DateFirstUsed", DateFirstUsed);
        date("DateLastUsed", DateLastUsed);
        date("DateOnline", DateOnline);
        integer("UsageCount", UsageCount);
        integer("TimeCount", TimeCount);
        text("XAID", XAID);
        text("ProductVersion", ProductVersion);
        text("OSVersion", OSVersion);
        text("Language", Language);
    } catch (const std::exception& e) {
        Log(QStringLiteral("TCounter.FromJSONObject - reading ends: ") + ExceptionMessage(e),
            TLogLevel::llDebug);
    }
}

QString StatisticsDateText(TDateTime aValue) {
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), aValue, ServiceFormat());
}

bool StatisticsTextToDate(const QString& aText, TDateTime& aValue) {
    return TryStrToDateTime(aText.trimmed(), aValue, ServiceFormat());
}

// Works in two passes. The first masks whatever follows "key=" at the start or after "?", "&" or
// white space: "a=1&key=abc&b=2" becomes "a=1&key=***&b=2", while "monkey=5" stays. It also
// catches a key whose characters were changed by percent-encoding. The second replaces the plain
// key anywhere, in upper or lower case; an empty key is skipped because it would match everywhere.
QString MaskStatisticsKey(const QString& aText, const QString& aKey) {
    QString out = aText;
    static const QRegularExpression field(QStringLiteral("(^|[?&\\s])(key=)[^&\\s]*"));
    out.replace(field, QStringLiteral("\\1\\2") + cMask);
    if (!aKey.isEmpty())
        out.replace(aKey, cMask, Qt::CaseInsensitive);
    return out;
}

// TKestravaAPIDataModule ----------------------------------------------------------------------

TKestravaAPIDataModule::TKestravaAPIDataModule() {
    Initialize();
}

TKestravaAPIDataModule::~TKestravaAPIDataModule() = default;

void TKestravaAPIDataModule::Initialize() {
    BaseURL = cDefaultBaseURL;
    fStatus = -1;
    fErrorMessage.clear();
    fChanged = fAccountExists = false;
    fDateLastTimeOnline = 0;
    Email.clear();
    API_KEY.clear();
    ClearParameters();
    // Runs last and sets fStatus to 0, so a new module starts with 0; the -1 returns when
    // TryReadJSON begins on a reply.
    ClearDebugParameters();
}

void TKestravaAPIDataModule::ClearParameters() {
    DeviceName.clear();
    ProductName.clear();
    XAID.clear();
    OSVersion.clear();
    ProductVersion.clear();
    Language.clear();
}

void TKestravaAPIDataModule::ClearDebugParameters() {
    fResponseJSON.clear();
    fRequestJSON.clear();
    fFullRequestURL.clear();
    fStatus = 0;
    fErrorMessage.clear();
}

// Values that are empty are left out rather than sent empty, and an e-mail without both "." and
// "@" is left out too.
void TKestravaAPIDataModule::AddRequiredParameters(TParams& aParams) const {
    // This is a field of the form. The request's real Content-Type header is set in Post and names
    // the form encoding.
    aParams.append({QStringLiteral("Content-Type"), QStringLiteral("application/json")});
    aParams.append(
        {QStringLiteral("random"), QString::number(QRandomGenerator::securelySeeded().bounded(1000))});
    aParams.append({QStringLiteral("timestamp"), StatisticsDateText(NowLocal())});
    if (!API_KEY.isEmpty())
        aParams.append({QStringLiteral("key"), API_KEY});
    if (Email.contains(u'.') && Email.contains(u'@'))
        aParams.append({QStringLiteral("email"), Email});
    if (!DeviceName.isEmpty())
        aParams.append({QStringLiteral("DeviceID"), DeviceName});
    if (!ProductName.isEmpty())
        aParams.append({QStringLiteral("ProductID"), ProductName});
    if (!XAID.isEmpty())
        aParams.append({QStringLiteral("XAID"), XAID});
}

// Device, product and XAID come from the module's own fields through AddRequiredParameters, not
// from aCounter. The two dates are sent whatever their value.
void TKestravaAPIDataModule::AddAllParameters(const TCounter* aCounter, TParams& aParams) const {
    AddRequiredParameters(aParams);
    if (!aCounter)
        return;
    if (!aCounter->ProductVersion.isEmpty())
        aParams.append({QStringLiteral("ProductVersion"), aCounter->ProductVersion});
    if (!aCounter->OSVersion.isEmpty())
        aParams.append({QStringLiteral("OSVersion"), aCounter->OSVersion});
    if (!aCounter->Language.isEmpty())
        aParams.append({QStringLiteral("Language"), aCounter->Language});
    if (aCounter->TimeCount >= 0)
        aParams.append({QStringLiteral("TimeCount"), QString::number(aCounter->TimeCount)});
    if (aCounter->UsageCount >= 0)
        aParams.append({QStringLiteral("UsageCount"), QString::number(aCounter->UsageCount)});
    aParams.append({QStringLiteral("DateFirstUsed"), StatisticsDateText(aCounter->DateFirstUsed)});
    aParams.append({QStringLiteral("DateLastUsed"), StatisticsDateText(aCounter->DateLastUsed)});
}

// Status messages go out through here so that the handlers, which may log them, get the text with
// the key masked.
void TKestravaAPIDataModule::Raise(const TStatusEvent& aEvent, int aStatus, const QString& aMessage) {
    if (aEvent)
        aEvent(this, aStatus, MaskStatisticsKey(aMessage, API_KEY));
}

// Reads only the envelope of a reply: true means status 200. A reply that is no JSON object or has
// no "status" gives false without an event and leaves fStatus at -1; another status raises
// OnErrorStatusEvent.
bool TKestravaAPIDataModule::TryReadJSON(const QString& aJSON) {
    fStatus = -1;
    const json value = ParseLogged(aJSON, "TKestravaAPIDataModule.TryReadJSON", API_KEY);
    if (value.is_discarded() || !value.is_object())
        return false;
    // Read before the status, because both status events pass this text on.
    if (const auto it = value.find("errors"); it != value.end())
        fErrorMessage = StringOf(*it);
    const auto status = value.find("status");
    if (status == value.end())
        return false;
    // The status may be a number or a text: "200" counts as 200, and a text that is no number
    // gives 0 and so takes the error path.
    fStatus = status->is_number_integer() ? status->get<int>() : StringOf(*status).trimmed().toInt();
    if (fStatus == 200) {
        Raise(OnOkStatusEvent, fStatus, fErrorMessage);
        return true;
    }
    Raise(OnErrorStatusEvent, fStatus, fErrorMessage);
    return false;
}

// Looks for the counter under result, products, properties and gives false when a step is missing
// or of the wrong kind. It parses the text again, as TryReadJSON keeps nothing but the status and
// the error text.
bool TKestravaAPIDataModule::ReadJSON_ProductLog(const QString& aJSON) {
    const json value = ParseLogged(aJSON, "TKestravaAPIDataModule.ReadJSON_ProductLog", API_KEY);
    if (value.is_discarded() || !value.is_object())
        return false;
    const auto result = value.find("result");
    if (result == value.end())
        return false;
    // An array holds no counter to read: this counts as success, but fRemoteCounter stays as it
    // was, which is null if no counter was read before.
    if (result->is_array())
        return true;
    if (!result->is_object())
        return false;
    const auto products = result->find("products");
    if (products == result->end() || !products->is_object())
        return false;
    const auto properties = products->find("properties");
    if (properties == products->end() || !properties->is_object())
        return false;
    // One counter is kept and reused over several replies, so dates and numbers missing from a
    // later reply keep their earlier values.
    if (!fRemoteCounter)
        fRemoteCounter = std::make_unique<TCounter>();
    fRemoteCounter->FromJSONObject(*properties);
    return true;
}

// Sends one form and calls aHandler with the reply before returning. A call that did not complete
// throws ERESTError, and a status of 400 or more raises OnErrorStatusEvent; in both cases aHandler
// is not called, so the ModuleReady at its end does not run either.
void TKestravaAPIDataModule::Post(const QString& aResource, const TParams& aParams, TReplyHandler aHandler) {
    QString base = BaseURL;
    // Adds the slash only when it is missing, so a base address may be given with or without it.
    if (!base.endsWith(u'/'))
        base += u'/';
    fFullRequestURL = base + aResource;
    const QByteArray body = FormBody(aParams);
    // The request text is kept after the call, so it is stored with the key masked; the body that
    // is sent holds the real one.
    fRequestJSON = MaskStatisticsKey(QString::fromUtf8(body), API_KEY);

    THttpCall call;
    call.Method = "POST";
    call.Url = QUrl(fFullRequestURL);
    call.Headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    call.Body = body;
    call.ConnectionTimeoutMs = cConnectTimeoutMs;
    call.ResponseTimeoutMs = cReadTimeoutMs;
    QByteArray reply;
    // Refuses the piece of data that would take the reply past cMaxReplyBytes. The call then
    // counts as not completed, and without an error text of its own it is reported as too large.
    call.OnData = [&reply](const QByteArray& aData) {
        if (reply.size() + aData.size() > cMaxReplyBytes)
            return false;
        reply += aData;
        return true;
    };
    const THttpOutcome outcome = RunHttpCall(call);
    if (!outcome.Completed)
        throw ERESTError(MaskStatisticsKey(
            outcome.ErrorText.isEmpty() ? QStringLiteral("the reply is too large") : outcome.ErrorText,
            API_KEY));
    if (outcome.Head.Status >= 400) {
        fResponseJSON = QString::fromUtf8(reply);
        Raise(OnErrorStatusEvent, outcome.Head.Status, outcome.Head.Reason);
        return;
    }
    (this->*aHandler)(QString::fromUtf8(reply));
}

// True means that a request was tried, not that it succeeded. False means that Email or API_KEY is
// empty.
bool TKestravaAPIDataModule::CheckProductLog() {
    if (Email.isEmpty() || API_KEY.isEmpty())
        return false;
    TParams params;
    AddRequiredParameters(params);
    // The reply handler runs inside this block, so an exception from a nested UpdateProductLog or
    // from an event handler ends here too and does not reach the caller.
    try {
        Post(cProductLogResource, params, &TKestravaAPIDataModule::ProductLogCheckReply);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("TKestravaAPIDataModule.CheckProductLog - Unable to update"));
        Log(MaskStatisticsKey(ExceptionMessage(e), API_KEY), TLogLevel::llDebug);
    }
    return true;
}

// Lets exceptions from Post through, unlike CheckProductLog. The reply is read before this
// returns, so aCounter needs to live only as long as the call.
bool TKestravaAPIDataModule::UpdateProductLog(const TCounter* aCounter) {
    if (Email.isEmpty() || API_KEY.isEmpty() || !aCounter)
        return false;
    TParams params;
    AddAllParameters(aCounter, params);
    Post(cProductLogResource, params, &TKestravaAPIDataModule::ProductLogUpdateReply);
    return true;
}

bool TKestravaAPIDataModule::CheckUserLog() {
    if (Email.isEmpty() || API_KEY.isEmpty())
        return false;
    TParams params;
    AddRequiredParameters(params);
    Post(cUserLogResource, params, &TKestravaAPIDataModule::UserLogCheckReply);
    return true;
}

// The new address stays in Email and is used by later requests as well.
bool TKestravaAPIDataModule::CheckUserLog(const QString& anEmail) {
    if (anEmail != Email)
        Email = anEmail;
    return CheckUserLog();
}

void TKestravaAPIDataModule::ProductLogCheckReply(const QString& aText) {
    fResponseJSON = aText;
    if (TryReadJSON(aText)) {
        ReadJSON_ProductLog(aText);
        if (OnCheckProductLog)
            OnCheckProductLog(this);
        if (fRemoteCounter) {
            // The handler changes this copy, so it can still compare with the counter as the
            // service sent it.
            TCounter result;
            result.CopyFrom(fRemoteCounter.get());
            // Stays false without a handler, so nothing is sent back unless a handler asks for it.
            bool allowUpdate = false;
            if (OnCounterUpdate)
                OnCounterUpdate(this, fRemoteCounter.get(), &result, allowUpdate);
            // The update's reply is handled within this call and, once read, raises OnModuleReady
            // itself. The event then comes a second time at the end of this method.
            if (allowUpdate)
                UpdateProductLog(&result);
        }
    }
    ModuleReady();
}

// A status other than 200 raises no OnCounterUpdated, only the error event. With status 200,
// succes still turns false when the reply holds no readable result.
void TKestravaAPIDataModule::ProductLogUpdateReply(const QString& aText) {
    fResponseJSON = aText;
    if (TryReadJSON(aText)) {
        const bool succes = ReadJSON_ProductLog(aText);
        if (OnUpdateProductLog)
            OnUpdateProductLog(this);
        if (OnCounterUpdated)
            OnCounterUpdated(this, fRemoteCounter.get(), succes);
    }
    ModuleReady();
}

// Reads only the status; a handler that wants more has to take it from the stored reply text.
void TKestravaAPIDataModule::UserLogCheckReply(const QString& aText) {
    fResponseJSON = aText;
    if (TryReadJSON(aText) && OnCheckUserLog)
        OnCheckUserLog(this);
    ModuleReady();
}

void TKestravaAPIDataModule::ModuleReady() {
    if (OnModuleReady)
        OnModuleReady(this);
}
