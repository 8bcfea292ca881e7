#pragma once

// The account's session at start: once the main window is up, this device logs in to the
// user's account at the cloud account service with the stored e-mail address and the password
// from the secret store, so that the account page, the my-ship page and the route sync find the
// account logged in after a restart.
//
// The session worker (TZevroAPI_InitializeSession) starts only with both credentials stored and
// only when the connectivity checker says the account service can be reached; it starts once
// per run, never again by itself: a wrong password, an unknown account, an unreachable service
// or a server that answers badly leaves its outcome, which the account page shows when it opens
// (and hears while it is open). Nothing here asks the user anything at start.
//
// Main thread only. Going away stops the worker: a request still under way ends at once.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TAccountSettings;
class TCheckInternet;
class TObject;
class TZevroAPIDataModule;
class TZevroAPI_InitializeSession;

enum class TAccountSessionState {
    assNotStarted,      // the start has not come yet
    assNoCredentials,   // no e-mail address or no password stored: nothing to log in with
    assUnreachable,     // the account service could not be reached
    assRunning,         // the worker logs in
    assLoggedIn,        // the account is logged in on this device
    assNoAccount,       // the service knows no account of the stored address
    assInvalidPassword, // the service refused the stored password
    assServiceError,    // the service answered with an error of its own
    assNoConnection,    // a request failed on its way (no answer, a broken connection)
    assEnded            // the worker ended without an outcome (the service logged nothing in)
};

class TAccountSessionStart {
public:
    TAccountSessionStart();
    ~TAccountSessionStart();
    TAccountSessionStart(const TAccountSessionStart&) = delete;
    TAccountSessionStart& operator=(const TAccountSessionStart&) = delete;

    // The one start of the run (a second call does nothing). aChecker null: the service counts
    // as out of reach.
    void Start(const TAccountSettings* aSettings, TZevroAPIDataModule* aModule, TCheckInternet* aChecker);
    TAccountSessionState State() const { return fState; }

    // Raised on the main thread each time the state changes.
    std::function<void(TAccountSessionState aState)> OnStateChanged;

private:
    void ServiceAnswered(bool aAvailable);
    void SetState(TAccountSessionState aState);
    void WorkerEnded();

    bool fStarted = false;
    TAccountSessionState fState = TAccountSessionState::assNotStarted;
    TZevroAPIDataModule* fModule = nullptr;
    QString fEMail;
    QString fPassword; // only until the worker has it
    QObject fContext;  // the checker's answer finds it gone with this object
    std::unique_ptr<TZevroAPI_InitializeSession> fWorker;
};
