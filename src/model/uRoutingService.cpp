/*
 * Holds what routing services have in common: settings in an ini section of their own, a check of
 * the configured address, the coded key, and the tests made before a request. The engine itself is
 * plugged in through EngineAvailable and EngineValidData. An availability answer is kept for a
 * while, and the lock that guards it also guards the error texts, so other threads may ask for
 * them.
 */
#include "uRoutingService.h"

#include "uEasyCrypt.h"
#include "uFormat.h"
#include "uGuardedCall.h"
#include "uIniFile.h"
#include "uLogging.h"

#include <QUrl>

#include <chrono>

namespace {
qint64 SteadyMs() {
    using namespace std::chrono;
    // Never 0, so that 0 can stand for "never probed".
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 1;
}
} // namespace

// The length stays visible: 8 characters become 8 asterisks, 12 become 8 asterisks and the last 4
// characters.
QString MaskKey(const QString& aKey) {
    if (aKey.size() <= 8)
        return QString(aKey.size(), u'*');
    return QString(aKey.size() - 4, u'*') + aKey.right(4);
}

TServiceUnavailableItem* TServiceUnavailableLog::AddEntry() {
    std::lock_guard lock(fLock);
    // Entries are held by pointer, so the address returned stays good when the vector grows. It
    // ends with Reset.
    fItems.push_back(std::make_unique<TServiceUnavailableItem>());
    return fItems.back().get();
}

void TServiceUnavailableLog::Reset() {
    std::lock_guard lock(fLock);
    fItems.clear();
}

int TServiceUnavailableLog::Count() const {
    std::lock_guard lock(fLock);
    return static_cast<int>(fItems.size());
}

TRouteService::TRouteService(TIniFile* aIniFile) : fGUID(QUuid::createUuid()), fIniFile(aIniFile) {}

TRouteService::~TRouteService() = default;

void TRouteService::SetEnabled(bool aValue) {
    if (fEnabled == aValue)
        return;
    // Stored before the notification, so a listener that reads the property sees the new value.
    // Setting the same value again notifies nobody.
    fEnabled = aValue;
    NotifyChange(TPropID::pidRouteService_Enabled);
}

void TRouteService::NotifyChange(TPropID aPropID) {
    if (!fIsUpdating && fOnHasChanged)
        fOnHasChanged(this, aPropID);
}

QString TRouteService::GetDisplayname(TLanguage aLanguage) const {
    return TLanguageHelper::GetFromString(fDisplayName, aLanguage);
}

QString TRouteService::ErrorCode() const {
    std::lock_guard lock(fCriticalSection);
    return fErrorCode;
}

QString TRouteService::ErrorMsg() const {
    std::lock_guard lock(fCriticalSection);
    return fErrorMsg;
}

QString TRouteService::SectionName() const {
    return QStringLiteral("routeservice_") + fName;
}

QString TRouteService::GetParameters() const {
    return QString();
}

void TRouteService::LoadProperties() {
    if (!fIniFile)
        return;
    // A service without an entry counts as enabled.
    fEnabled = fIniFile->ReadBool(SectionName(), QStringLiteral("routeserviceenabled"), true);
}

void TRouteService::SaveProperties() {
    if (!fIniFile)
        return;
    fIniFile->WriteBool(SectionName(), QStringLiteral("routeserviceenabled"), fEnabled);
    fIniFile->WriteString(SectionName(), QStringLiteral("routeserviceurl"), fURL);
    WriteAPIKey(fAPIKey);
}

// Returns the reason for a refusal, or an empty text when the address is accepted. Login data is
// refused under https as well; plain http depends on CarriesSecret.
QString TRouteService::URLRefusal(const QString& aURL) const {
    const QUrl url(aURL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("no address with a host");
    if (!url.userInfo().isEmpty())
        return QStringLiteral("a user name or password in the address");
    if (scheme == QLatin1String("https"))
        return QString();
    if (scheme == QLatin1String("http"))
        return CarriesSecret() ? QStringLiteral("plain http, and the planner's requests carry a secret")
                               : QString();
    return QStringLiteral("neither http nor https");
}

QString TRouteService::ReadURL(const QString& aDefault) const {
    if (!fIniFile)
        return aDefault;
    const QString key = QStringLiteral("routeserviceurl");
    // Tells a missing entry, which gives the default, from one that is present but empty.
    if (!fIniFile->ValueExists(SectionName(), key))
        return aDefault;
    // An empty address stays empty: the request then stops at its parameter check.
    const QString value = fIniFile->ReadString(SectionName(), key, QString()).trimmed();
    if (value.isEmpty())
        return value;
    // Shown without what may be a password in it.
    const QString shown = QUrl(value).toDisplayString(QUrl::RemoveUserInfo);
    // The built-in address is only used in place of the refused one; the ini entry is not
    // rewritten here.
    if (const QString why = URLRefusal(value); !why.isEmpty()) {
        LogWarning(Format(QStringLiteral("TRouteService.LoadProperties: [%s] %s=%s is refused (%s); the "
                                         "built-in %s stays"),
                          {SectionName(), key, shown, why, aDefault}));
        return aDefault;
    }
    if (QUrl(value).scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        Log(Format(QStringLiteral("TRouteService.LoadProperties: [%s] %s=%s is plain http; the planner's "
                                  "requests carry no secret"),
                   {SectionName(), key, shown}));
    return value;
}

bool TRouteService::SetBoolOption(const QString&, bool) {
    return false;
}

QString TRouteService::ReadAPIKey(const QString& aDefault) const {
    if (!fIniFile)
        return aDefault;
    const QString stored =
        fIniFile->ReadString(SectionName(), QStringLiteral("routeserviceapikey"), QString());
    if (stored.isEmpty())
        return aDefault;
    // Reverses WriteAPIKey, which stores the coded key as Latin-1 text.
    return QString::fromLatin1(DeCode(stored.toLatin1()));
}

void TRouteService::WriteAPIKey(const QString& aKey) {
    // Needs an ini file; SaveProperties has checked for one before it calls this.
    fIniFile->WriteString(SectionName(), QStringLiteral("routeserviceapikey"),
                          QString::fromLatin1(Code(aKey.toLatin1())));
}

bool TRouteService::IsAvailable() {
    bool result = false;
    QString code, msg;
    {
        // Held during the probe too: a second caller waits and then finds the fresh answer instead
        // of probing again.
        std::lock_guard lock(fCriticalSection);
        const qint64 now = SteadyMs();
        if (fLastCallTime != 0 && std::llabs(now - fLastCallTime) <= cProbeCacheMs)
            return fLastResult;
        // A service without this callback counts as unavailable, with empty error texts.
        if (EngineAvailable) {
            try {
                result = EngineAvailable(code, msg);
            } catch (...) {
                // A probe that throws is an ordinary failure with code "-1", and is cached like
                // one.
                result = false;
                code = QStringLiteral("-1");
                msg = CurrentExceptionMessage();
            }
        }
        fErrorCode = code;
        fErrorMsg = msg;
        // The time after the probe: a slow probe still keeps its answer for the full span.
        fLastCallTime = SteadyMs();
        fLastResult = result;
        // One entry per failed probe, not per call, since cached answers return earlier.
        if (!result)
            fServiceUnavailableLog.AddEntry();
    }
    // Logged after the lock is released, from the local copies of the texts.
    if (!result)
        LogWarning(Format(QStringLiteral("Routeservice Error (%s): code = \"%s\"; \"%s\""),
                          {fName, code, MaskSecrets(msg)}));
    return result;
}

bool TRouteService::ValidParameters(QStringList* aParameters) {
    QStringList problems;
    fValidationResult.clear();
    if (!aParameters)
        problems << QStringLiteral("Parameters missing");
    if (!EngineValidData)
        problems << QStringLiteral("Engine validator missing");
    if (aParameters && EngineValidData) {
        // Added to the caller's own list before the validator runs, so it sees address and key
        // with the rest. A second call with the same list would add them twice.
        aParameters->append(Format(QStringLiteral("%s=%s"), {QStringLiteral("EngineURL"), fURL}));
        aParameters->append(Format(QStringLiteral("%s=%s"), {QStringLiteral("EngineAPIKey"), fAPIKey}));
        QString text;
        EngineValidData(*aParameters, text);
        if (!text.isEmpty())
            problems << text;
    }
    fValidationResult = problems.join(u',');
    // A manual service passes even with problems, but their text still stands in
    // fValidationResult.
    return fValidationResult.isEmpty() || fRouteServiceType == TRouteServiceType::rsManual;
}
