#pragma once

// The desktop's store of secrets (the freedesktop Secret Service, served by GNOME Keyring,
// KWallet or KeePassXC), reached through libsecret. One secret per key: the program keeps its
// account password there under the account's e-mail address.
//
// Every call is blocking and safe from any thread. Without a session bus or without a
// service on it the calls answer "unavailable" at once; nothing then waits for a desktop.

#include <QString>

#include <optional>

namespace TSecretStore {

// How a call went: done; the store answered but holds nothing under the key; no store.
enum class TResult { srOK, srNotFound, srUnavailable };

// Whether a Secret Service answers on the session bus.
bool Available();

// Keeps aSecret under aKey (replacing what was there), labelled aLabel in the store's UI.
TResult Store(const QString& aKey, const QString& aSecret, const QString& aLabel, QString* aError = nullptr);

// The secret kept under aKey.
TResult Lookup(const QString& aKey, QString& aSecret, QString* aError = nullptr);

// Removes the secret kept under aKey; srNotFound when there was none.
TResult Clear(const QString& aKey, QString* aError = nullptr);

} // namespace TSecretStore
