/*
 * Takes the stored account through one login attempt and reports its progress as a single state.
 * Start checks the settings and the module, then waits for the connectivity answer;
 * ServiceAnswered builds the worker, hands it the credentials and starts it. The worker's events
 * and finally WorkerEnded turn the outcome into a state through SetState, which tells the
 * listener. The password is held here only between Start and that hand-over.
 */
#include "uAccountSessionStart.h"

#include "uAccountSettings.h"
#include "uCheckInternet.h"
#include "uGuardedCall.h"
#include "uLogging.h"
#include "uServiceQuestion.h"
#include "uZevroAPI_Validate.h"

namespace {

const char* const cWhere = "TFormMain.StartAccountSession";

} // namespace

TAccountSessionStart::TAccountSessionStart() = default;

// The handlers capture this object, so they are emptied before Terminate; otherwise an event
// raised while the worker stops could reach a half-destroyed object.
TAccountSessionStart::~TAccountSessionStart() {
    if (!fWorker)
        return;
    // Nothing of the worker reaches us any more; its request in progress ends now.
    fWorker->SetOnLog({});
    fWorker->SetOnTerminate({});
    fWorker->SetOnValidated({});
    fWorker->SetOnNoAccount({});
    fWorker->SetOnInvalidPassword({});
    fWorker->SetOnUnknownError({});
    fWorker->SetOnTokenReceived({});
    fWorker->Terminate();
    fWorker.reset();
}

void TAccountSessionStart::Start(const TAccountSettings* aSettings, TZevroAPIDataModule* aModule,
                                 TCheckInternet* aChecker) {
    // The flag is set before the checks below, so a call that ends for lack of credentials or
    // module also uses up the one start of the run.
    if (fStarted)
        return;
    fStarted = true;
    // Null settings count as no credentials.
    if (!aSettings || !aSettings->HasCredentials()) {
        Log(QString::fromLatin1(cWhere) +
            QStringLiteral(": no account stored on this device, no session started"));
        SetState(TAccountSessionState::assNoCredentials);
        return;
    }
    if (!aModule) {
        LogWarning(QString::fromLatin1(cWhere) + QStringLiteral(": no account module, no session started"));
        SetState(TAccountSessionState::assEnded);
        return;
    }
    fModule = aModule;
    fEMail = aSettings->EMail();
    fPassword = aSettings->Password();
    SetState(TAccountSessionState::assRunning);
    // The answer may come after this call has returned, which is why the credentials are kept in
    // fields and fContext goes along as the receiver.
    AskServiceAvailable(aChecker, TInternetService::isZevroAccountService, &fContext,
                        [this](bool aAvailable) { ServiceAnswered(aAvailable); });
}

void TAccountSessionStart::ServiceAnswered(bool aAvailable) {
    if (!aAvailable) {
        // Each way out of this method drops the password, since no later attempt will need it.
        fPassword.clear();
        Log(QString::fromLatin1(cWhere) +
            QStringLiteral(": the account service cannot be reached, no session started"));
        SetState(TAccountSessionState::assUnreachable);
        return;
    }
    // Stays false when the constructor raises inside RunLogged, so the lines below never use a
    // null worker.
    bool made = false;
    RunLogged(cWhere, [&] {
        fWorker = std::make_unique<TZevroAPI_InitializeSession>(true, fModule);
        made = true;
    });
    if (!made) {
        fPassword.clear();
        SetState(TAccountSessionState::assEnded);
        return;
    }
    // The worker's lines name its steps and the e-mail address; the client masks the password.
    fWorker->SetOnLog([](const QString& aMessage, TLogLevel aLevel) {
        Log(QStringLiteral("TZevroAPI_InitializeSession: ") + aMessage, aLevel);
    });
    // All handlers and both credentials are in place before Start; once it runs, an event may come
    // at any moment.
    fWorker->SetOnValidated([this](TObject*) { SetState(TAccountSessionState::assLoggedIn); });
    fWorker->SetOnNoAccount([this](TObject*) { SetState(TAccountSessionState::assNoAccount); });
    fWorker->SetOnInvalidPassword([this](TObject*) { SetState(TAccountSessionState::assInvalidPassword); });
    fWorker->SetOnUnknownError([this](TObject*) { SetState(TAccountSessionState::assServiceError); });
    fWorker->SetOnTerminate([this](TObject*) { WorkerEnded(); });
    fWorker->SetEMail(fEMail);
    fWorker->SetPassword(fPassword);
    fPassword.clear();
    Log(QString::fromLatin1(cWhere) + QStringLiteral(": session started for ") + fEMail);
    fWorker->Start();
}

void TAccountSessionStart::WorkerEnded() {
    // The outcome events were queued before the end: a state still running had none.
    if (fState != TAccountSessionState::assRunning)
        return;
    // A fatal error means a request broke on its way and gives assNoConnection; an empty text
    // means the worker finished without any outcome event.
    const QString failure = fWorker ? fWorker->FatalError() : QString();
    if (!failure.isEmpty()) {
        Log(QString::fromLatin1(cWhere) + QStringLiteral(": the session could not be started: ") + failure,
            TLogLevel::llWarning);
        SetState(TAccountSessionState::assNoConnection);
        return;
    }
    Log(QString::fromLatin1(cWhere) + QStringLiteral(": the session ended without a login"));
    SetState(TAccountSessionState::assEnded);
}

void TAccountSessionStart::SetState(TAccountSessionState aState) {
    // Setting the same state again raises nothing. The new state is stored before the handler
    // runs, so State() already agrees with the value the handler receives.
    if (fState == aState)
        return;
    fState = aState;
    if (OnStateChanged)
        RunLogged(cWhere, [&] { OnStateChanged(aState); });
}
