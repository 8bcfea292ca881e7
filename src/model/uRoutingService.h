#pragma once

// A route service: one way of turning a route's waypoints into a route line. The manual
// service joins the waypoints itself; the others ask an online planner through the five
// engine routines their units install (availability probe, parameter check, and the URL
// builder, URL validator and reply handler the map's routing engine calls on its thread).
//
// Contract:
// - Options, setters, load and save: main thread.
// - IsAvailable may be called from any thread: one probe per service at a time, and its
//   answer is kept for 2000 ms so that a row of buttons or tiles does not probe again.
// - API keys and access tokens are held in clear in memory only; the ini file keeps them
//   scrambled (Code/DeCode), and whatever is logged or shown goes through MaskKey.

#include "uECRouting.h"
#include "uLanguageUtils.h"
#include "uObject.h"
#include "uPropertyID.h"
#include "uSet.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TIniFile;

enum class TRouteModality { rmNone, rmBoat, rmCar, rmBike, rmWalk };
using TRouteModalities = TSet<TRouteModality>;

enum class TRouteServiceType { rsManual, rsAPIService };
using TRouteServiceTypes = TSet<TRouteServiceType>;

// What a planner offers beyond joining a start and an end; the last two are never set.
enum class TRouteServiceFeature { rsfViapoints, rsfDepartAt, rsfArriveAt };
using TRouteServiceFeatures = TSet<TRouteServiceFeature>;

enum class TManualDirection { mdDepartureToDestination, mdDestinationToDeparture };

enum class TRouteServiceEnabled { enTRUE, enFALSE, enBOTH };

// Probes whether the planner can be reached; fills the two texts on failure.
using TEngineAvailable = std::function<bool(QString& ErrorCode, QString& ErrorMsg)>;
// Checks the request's parameter lines; the problems come back comma-joined in aResult.
using TEngineValidData = std::function<bool(QStringList& aParamList, QString& aResult)>;

// A key shown or logged: its last four characters only, the rest as asterisks (short keys
// are hidden entirely).
QString MaskKey(const QString& aKey);

class TServiceUnavailableItem : public TObject {
public:
    TServiceUnavailableItem() : fDateTime(QDateTime::currentDateTime()) {}
    const QDateTime& DateTime() const { return fDateTime; }

private:
    QDateTime fDateTime;
};

// One item per failed availability probe, until the route panel resets it.
class TServiceUnavailableLog : public TObject {
public:
    TServiceUnavailableItem* AddEntry();
    void Reset();
    int Count() const;

private:
    mutable std::mutex fLock; // probes add entries from pool threads
    std::vector<std::unique_ptr<TServiceUnavailableItem>> fItems;
};

class TRouteService : public TObject {
public:
    explicit TRouteService(TIniFile* aIniFile);
    ~TRouteService() override;

    const QString& Name() const { return fName; }
    void SetName(const QString& aValue) { fName = aValue; }
    const QUuid& GUID() const { return fGUID; }
    void SetGUID(const QUuid& aValue) { fGUID = aValue; }
    bool Enabled() const { return fEnabled; }
    void SetEnabled(bool aValue);
    bool IsDefault() const { return fIsDefault; }
    void SetIsDefault(bool aValue) { fIsDefault = aValue; }
    bool CanBeUsed() const { return fCanBeUsed; }
    void SetCanBeUsed(bool aValue) { fCanBeUsed = aValue; }
    bool CanDelete() const { return fCanDelete; }
    void SetCanDelete(bool aValue) { fCanDelete = aValue; }
    TRouteServiceType ServiceType() const { return fRouteServiceType; }
    void SetServiceType(TRouteServiceType aValue) { fRouteServiceType = aValue; }
    TRouteModalities RouteModalities() const { return fRouteModalities; }
    void SetRouteModalities(TRouteModalities aValue) { fRouteModalities = aValue; }
    // The URL and the key are read by the routing thread while the settings page may change
    // them: both go through fFieldLock.
    QString URL() const {
        std::lock_guard lock(fFieldLock);
        return fURL;
    }
    void SetURL(const QString& aValue) {
        std::lock_guard lock(fFieldLock);
        fURL = aValue;
    }
    QString APIKey() const {
        std::lock_guard lock(fFieldLock);
        return fAPIKey;
    }
    void SetAPIKey(const QString& aValue) {
        std::lock_guard lock(fFieldLock);
        fAPIKey = aValue;
    }
    const QString& DisplayName() const { return fDisplayName; }
    void SetDisplayName(const QString& aValue) { fDisplayName = aValue; }
    QString GetDisplayname(TLanguage aLanguage) const;
    const QString& Hint() const { return fHint; }
    void SetHint(const QString& aValue) { fHint = aValue; }
    const QString& SupportURL() const { return fSupportURL; }
    void SetSupportURL(const QString& aValue) { fSupportURL = aValue; }
    bool NeedsUserAPIKey() const { return fNeedsUserAPIKey; }
    void SetNeedsUserAPIKey(bool aValue) { fNeedsUserAPIKey = aValue; }
    TRouteServiceFeatures Features() const { return fFeatures; }
    void SetFeatures(TRouteServiceFeatures aValue) { fFeatures = aValue; }
    // The service owns its icon; a null image means it has none.
    const QImage& Bitmap() const { return fBitmap; }
    void SetBitmap(const QImage& aValue) { fBitmap = aValue; }
    TIniFile* IniFile() const { return fIniFile; }

    TServiceUnavailableLog& UnAvailabilityLog() { return fServiceUnavailableLog; }
    const QString& ValidationResult() const { return fValidationResult; }
    QString ErrorCode() const;
    QString ErrorMsg() const;

    // The service's own section: "routeservice_" followed by its name.
    QString SectionName() const;
    // Extra request parameter lines, CR LF separated; none for the base.
    virtual QString GetParameters() const;
    QString Parameters() const { return GetParameters(); }
    virtual void LoadProperties();
    virtual void SaveProperties();

    // Whether the planner's requests carry a secret (an access token or an API key). Such a
    // planner is reached only over https: the secret would travel in the clear otherwise.
    virtual bool CarriesSecret() const { return false; }
    // Why aURL may not be this planner's address, or empty when it may: https with a host and
    // without user information; plain http only for a planner whose requests carry no secret.
    QString URLRefusal(const QString& aURL) const;
    bool AcceptsURL(const QString& aURL) const { return URLRefusal(aURL).isEmpty(); }

    // A published Boolean option by name (case-insensitive), as the registry passes the own
    // ship's options on; false when the service has no such option.
    virtual bool SetBoolOption(const QString& aName, bool aValue);

    void BeginUpdate() { fIsUpdating = true; }
    void EndUpdate() { fIsUpdating = false; }
    void HasChanged(TPropID aProperty) { NotifyChange(aProperty); }

    // See the contract above. A probe that raises makes the service unavailable with code
    // "-1" and the exception's message.
    bool IsAvailable();
    // Checks the request's parameter lines through the engine's validator, after appending
    // "EngineURL" and "EngineAPIKey" to them. Always true for the manual service.
    bool ValidParameters(QStringList* aParameters);

    TEngineAvailable EngineAvailable;
    TEngineValidData EngineValidData;
    TECThreadRoutingUrl EngineURL;
    TECThreadRoutingUrl EngineValidateURL;
    TECThreadRoutingExecute EngineExecute;

    TPropertyNotifyEvent fOnHasChanged;

    // The probe's answer is kept this long.
    static constexpr qint64 cProbeCacheMs = 2000;

protected:
    void NotifyChange(TPropID aPropID);
    // The address from "routeserviceurl", or aDefault when the key is absent or when
    // AcceptsURL refuses its value (a warning names the key); an empty value stays empty. A plain http
    // address that is taken is said in the log.
    QString ReadURL(const QString& aDefault) const;
    // The API key as the ini file keeps it (scrambled); aDefault when the key is absent.
    QString ReadAPIKey(const QString& aDefault) const;
    void WriteAPIKey(const QString& aKey);

    bool fCanBeUsed = false;
    TRouteServiceFeatures fFeatures;
    QString fName;
    QString fURL;
    QString fAPIKey;
    QImage fBitmap;
    bool fCanDelete = false;
    QString fDisplayName;
    bool fEnabled = true;
    QString fHint;
    QUuid fGUID;
    TRouteModalities fRouteModalities;
    QString fSupportURL;
    bool fNeedsUserAPIKey = false;
    TRouteServiceType fRouteServiceType = TRouteServiceType::rsAPIService;
    QString fValidationResult;
    bool fIsDefault = false;
    TIniFile* fIniFile = nullptr; // not owned
    bool fIsUpdating = false;
    mutable std::mutex fFieldLock; // fURL and fAPIKey

private:
    TServiceUnavailableLog fServiceUnavailableLog;
    mutable std::mutex fCriticalSection; // the probe, its cache and its two texts
    QString fErrorCode;
    QString fErrorMsg;
    qint64 fLastCallTime = 0; // steady-clock ms of the last probe; 0: never probed
    bool fLastResult = false;
};
