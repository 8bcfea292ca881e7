// libsecret's headers come first: GLib declares members named like Qt's keyword macros.
#include <libsecret/secret.h>

#include "uSecretStore.h"

#include <QByteArray>

#include <cstdlib>

namespace {

// The attributes that tell our secrets from every other program's.
const SecretSchema* AccountSchema() {
    static const SecretSchema schema = {
        "nl.quillmeres.Account",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Without a session bus GLib would try to start one for an X display: we never want that.
bool HasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// Takes the error's text and frees it; true when there was an error.
bool TakeError(GError* aError, QString* aText) {
    if (!aError)
        return false;
    if (aText)
        *aText = QString::fromUtf8(aError->message);
    g_error_free(aError);
    return true;
}

} // namespace

namespace TSecretStore {

bool Available() {
    if (!HasSessionBus())
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (TakeError(error, nullptr) || !service)
        return false;
    // The bus may know the name only as something to start; ask the service itself.
    const bool ok = secret_service_ensure_session_sync(service, nullptr, &error);
    g_object_unref(service);
    return !TakeError(error, nullptr) && ok;
}

TResult Store(const QString& aKey, const QString& aSecret, const QString& aLabel, QString* aError) {
    if (!HasSessionBus())
        return TResult::srUnavailable;
    const QByteArray key = aKey.toUtf8();
    QByteArray secret = aSecret.toUtf8();
    GError* error = nullptr;
    const gboolean ok =
        secret_password_store_sync(AccountSchema(), SECRET_COLLECTION_DEFAULT, aLabel.toUtf8().constData(),
                                   secret.constData(), nullptr, &error, "account", key.constData(), nullptr);
    secret.fill('\0');
    if (TakeError(error, aError) || !ok)
        return TResult::srUnavailable;
    return TResult::srOK;
}

TResult Lookup(const QString& aKey, QString& aSecret, QString* aError) {
    aSecret.clear();
    if (!HasSessionBus())
        return TResult::srUnavailable;
    const QByteArray key = aKey.toUtf8();
    GError* error = nullptr;
    gchar* secret =
        secret_password_lookup_sync(AccountSchema(), nullptr, &error, "account", key.constData(), nullptr);
    if (TakeError(error, aError)) {
        if (secret)
            secret_password_free(secret);
        return TResult::srUnavailable;
    }
    if (!secret)
        return TResult::srNotFound;
    aSecret = QString::fromUtf8(secret);
    secret_password_free(secret);
    return TResult::srOK;
}

TResult Clear(const QString& aKey, QString* aError) {
    if (!HasSessionBus())
        return TResult::srUnavailable;
    const QByteArray key = aKey.toUtf8();
    GError* error = nullptr;
    const gboolean removed =
        secret_password_clear_sync(AccountSchema(), nullptr, &error, "account", key.constData(), nullptr);
    if (TakeError(error, aError))
        return TResult::srUnavailable;
    return removed ? TResult::srOK : TResult::srNotFound;
}

} // namespace TSecretStore
