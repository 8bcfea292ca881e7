#pragma once

// The client of the maker's usage-statistics service: one counter record per product and
// device, read with the product-log check and written back with the product-log update (a
// user-log check beside them). Requests are form posts run on the calling thread; their reply
// handlers run on that thread too. The API key travels in the form and never shows in a log
// line or a debug text: there it reads "***".

#include "uDateTime.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>

// The service's counter record of one product on one device.
class TCounter {
public:
    TCounter() { Clear(); }
    void Clear();
    void CopyFrom(const TCounter* aValue);
    // At least one text field set, both counts above 0 and the three dates after day 0.
    bool HasParameters() const;
    // A new counter from aLocal with aRemote's online date, the earlier first use, the later last
    // use and the larger counts; none when either is missing or lacks parameters.
    static std::unique_ptr<TCounter> Compare(const TCounter* aLocal, const TCounter* aRemote);

    QString ToJSON() const;
    nlohmann::ordered_json ToJSONObject() const;
    void FromJSON(const QString& aJSON);
    void FromJSONObject(const nlohmann::json& aObject);

    QString ProductID, DeviceID;
    TDateTime DateFirstUsed = 0, DateLastUsed = 0, DateOnline = 0;
    std::int32_t UsageCount = 0; // sessions
    std::int32_t TimeCount = -1; // minutes of use
    QString XAID, ProductVersion, OSVersion, Language;
};

// The service's date texts: "yyyy-mm-dd hh:mm:ss".
QString StatisticsDateText(TDateTime aValue);
bool StatisticsTextToDate(const QString& aText, TDateTime& aValue);

// aText with every occurrence of aKey, and the value of every "key" form field or URL
// parameter, replaced by "***".
QString MaskStatisticsKey(const QString& aText, const QString& aKey);

class TKestravaAPIDataModule {
public:
    using TStatusEvent =
        std::function<void(TKestravaAPIDataModule* Sender, int aStatus, const QString& aMessage)>;
    using TNotifyEvent = std::function<void(TKestravaAPIDataModule* Sender)>;
    using TCounterUpdateEvent = std::function<void(TKestravaAPIDataModule* Sender, TCounter* aRemote,
                                                   TCounter* aResult, bool& aAllowUpdate)>;
    using TCounterUpdatedEvent =
        std::function<void(TKestravaAPIDataModule* Sender, TCounter* aRemote, bool aSucces)>;

    static inline const QString cDefaultBaseURL = QStringLiteral("https://stats.kestrava.nl/");
    static inline const QString cProductLogResource = QStringLiteral("_api/user/product.asp");
    static inline const QString cUserLogResource = QStringLiteral("_api/user/log.asp");
    static constexpr int cConnectTimeoutMs = 5000;
    static constexpr int cReadTimeoutMs = 15000;

    TKestravaAPIDataModule();
    ~TKestravaAPIDataModule();
    TKestravaAPIDataModule(const TKestravaAPIDataModule&) = delete;
    TKestravaAPIDataModule& operator=(const TKestravaAPIDataModule&) = delete;

    void Initialize();
    void ClearParameters();
    void ClearDebugParameters();

    bool CheckProductLog();
    bool UpdateProductLog(const TCounter* aCounter);
    bool CheckUserLog();
    bool CheckUserLog(const QString& anEmail);

    using TParams = QList<QPair<QString, QString>>;
    void AddRequiredParameters(TParams& aParams) const;
    void AddAllParameters(const TCounter* aCounter, TParams& aParams) const;
    bool TryReadJSON(const QString& aJSON);
    bool ReadJSON_ProductLog(const QString& aJSON);
    bool ReadJSON_UserLog(const QString&) { return true; }

    QString BaseURL;
    QString Email, API_KEY, DeviceName, ProductName, XAID, OSVersion, ProductVersion, Language;

    int Status() const { return fStatus; }
    const QString& ErrorMessage() const { return fErrorMessage; }
    TCounter* RemoteCounter() const { return fRemoteCounter.get(); }
    TDateTime DateFirstUsed() const { return fRemoteCounter ? fRemoteCounter->DateFirstUsed : 0; }
    TDateTime DateLastUsed() const { return fRemoteCounter ? fRemoteCounter->DateLastUsed : 0; }
    int UsageCount() const { return fRemoteCounter ? fRemoteCounter->UsageCount : -1; }
    int TimeCount() const { return fRemoteCounter ? fRemoteCounter->TimeCount : -1; }
    const QString& FullRequestURL() const { return fFullRequestURL; }
    const QString& LastResponseJSON() const { return fResponseJSON; }
    // The last request body, its key masked.
    const QString& LastRequestJSON() const { return fRequestJSON; }
    const QString& Summary() const { return fResponseJSON; }

    TStatusEvent OnOkStatusEvent, OnErrorStatusEvent;
    TNotifyEvent OnCheckUserLog, OnCheckProductLog, OnUpdateProductLog, OnModuleReady;
    TCounterUpdateEvent OnCounterUpdate;
    TCounterUpdatedEvent OnCounterUpdated;

private:
    using TReplyHandler = void (TKestravaAPIDataModule::*)(const QString&);
    // Posts aParams to aResource; the handler gets the reply text of a reply below 400, the
    // error-status event any other. Raises ERESTError when no reply came back.
    void Post(const QString& aResource, const TParams& aParams, TReplyHandler aHandler);
    void ProductLogCheckReply(const QString& aText);
    void ProductLogUpdateReply(const QString& aText);
    void UserLogCheckReply(const QString& aText);
    void ModuleReady();
    void Raise(const TStatusEvent& aEvent, int aStatus, const QString& aMessage);

    int fStatus = -1;
    QString fErrorMessage;
    bool fChanged = false, fAccountExists = false;
    TDateTime fDateLastTimeOnline = 0;
    std::unique_ptr<TCounter> fRemoteCounter;
    QString fFullRequestURL, fResponseJSON, fRequestJSON;
};
