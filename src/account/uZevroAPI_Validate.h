#pragma once

// The session-start worker: finds out whether this device is logged in to the user's account
// and logs it in with the stored e-mail address and password otherwise. It holds the account
// client's lock for its whole chain of calls; its outcome reaches the main thread as one of
// the events: OnValidated (after OnTokenReceived), OnNoAccount, OnInvalidPassword,
// OnUnknownError, or none (statuses 401, 411 and 420, a login without "LoggedIn", a stop).

#include "uZevroAPI_Custom.h"

#include <cstdint>

using TTokenEvent = std::function<void(TObject* Sender, const QString& aToken)>;

class TZevroAPI_InitializeSession final : public TZevroAPI_Custom {
public:
    // Raises EQuillError ("Unable to validate, API module missing.") without a module.
    explicit TZevroAPI_InitializeSession(bool aCreateSuspended = true,
                                         TZevroAPIDataModule* aModule = nullptr);
    ~TZevroAPI_InitializeSession() override;

    QString eMail();
    void SetEMail(const QString& aValue);
    QString Password();
    void SetPassword(const QString& aValue);
    bool HasValidToken();

    void SetOnNoAccount(TZevroWorkerNotifyEvent aValue);
    void SetOnInvalidPassword(TZevroWorkerNotifyEvent aValue);
    void SetOnValidated(TZevroWorkerNotifyEvent aValue);
    void SetOnUnknownError(TZevroWorkerNotifyEvent aValue);
    void SetOnTokenReceived(TTokenEvent aValue);

protected:
    void Execute() override;

private:
    void DoCheckUsername();
    void DoLogin(TObject* Sender);
    void DoAfterLogin(TObject* Sender);
    void DoErrorStatusEvent(TObject* Sender, std::int32_t aStatus, const QString& aMessage);
    bool CheckTerminated();
    void SetHasValidToken();
    void FireNotifyEvent(TZevroWorkerNotifyEvent TZevroAPI_InitializeSession::*aEvent);
    void FireTokenEvent(const QString& aToken);

    QString fEMail;
    QString fPassword;
    bool fHasValidToken = false;
    TZevroWorkerNotifyEvent fOnNoAccount;
    TZevroWorkerNotifyEvent fOnInvalidPassword;
    TZevroWorkerNotifyEvent fOnValidated;
    TZevroWorkerNotifyEvent fOnUnknownError;
    TTokenEvent fOnTokenReceived;
    QString fCurrentStep; // worker thread only
};
