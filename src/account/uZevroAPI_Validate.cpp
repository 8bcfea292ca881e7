/*
 * Checks in steps whether the account on this device can be used: an existing login, then the user
 * name, then the login itself. Execute holds the module's monitor and starts the chain; each step
 * registers the next method as the module's handler before making its request. Outcomes reach the
 * owner as queued events, and the flag behind HasValidToken is set before the success events are
 * queued. Credentials and event handlers are shared with other threads and guarded by fLock, which
 * is released before the module or a handler is called.
 */
#include "uZevroAPI_Validate.h"

#include "uFormat.h"
#include "uLogging.h"
#include "uZevroAPIDataModule.h"

namespace {

// Called while the base class is being initialised, so without a module the constructor throws and
// no worker starts. The message is logged as well as thrown.
TZevroAPIDataModule* RequireModule(TZevroAPIDataModule* aModule) {
    TZevroAPIDataModule* module = aModule ? aModule : ZevroAPIDataModule;
    if (!module) {
        const QString message = QStringLiteral("Unable to validate, API module missing.");
        LogError(message);
        throw EQuillError(message);
    }
    return module;
}

} // namespace

TZevroAPI_InitializeSession::TZevroAPI_InitializeSession(bool aCreateSuspended, TZevroAPIDataModule* aModule)
    : TZevroAPI_Custom(RequireModule(aModule)) {
    if (!aCreateSuspended)
        Start();
}

TZevroAPI_InitializeSession::~TZevroAPI_InitializeSession() {
    // The run must end before the credentials and event fields it reads are destroyed, which
    // happens right after this body.
    StopAndWait();
}

QString TZevroAPI_InitializeSession::eMail() {
    std::lock_guard guard(fLock);
    return fEMail;
}

void TZevroAPI_InitializeSession::SetEMail(const QString& aValue) {
    {
        std::lock_guard guard(fLock);
        fEMail = aValue;
    }
    // Outside the worker's lock: the chain takes the module's lock first, then the worker's.
    if (!aValue.isEmpty())
        Module()->SetUsername(aValue);
}

QString TZevroAPI_InitializeSession::Password() {
    std::lock_guard guard(fLock);
    return fPassword;
}

void TZevroAPI_InitializeSession::SetPassword(const QString& aValue) {
    {
        std::lock_guard guard(fLock);
        fPassword = aValue;
    }
    // Outside the worker's lock: the chain takes the module's lock first, then the worker's.
    if (!aValue.isEmpty())
        Module()->SetPassword(aValue);
}

bool TZevroAPI_InitializeSession::HasValidToken() {
    std::lock_guard guard(fLock);
    return fHasValidToken;
}

void TZevroAPI_InitializeSession::SetHasValidToken() {
    std::lock_guard guard(fLock);
    fHasValidToken = true;
}

// The name is pasted into both the setter and the field, so OnValidated yields SetOnValidated
// writing fOnValidated. A new event needs a field named that way.
#define QFMX_EVENT_SETTER(Name, Type)                                                                        \
    void TZevroAPI_InitializeSession::Set##Name(Type aValue) {                                               \
        std::lock_guard guard(fLock);                                                                        \
        f##Name = std::move(aValue);                                                                         \
    }
QFMX_EVENT_SETTER(OnNoAccount, TZevroWorkerNotifyEvent)
QFMX_EVENT_SETTER(OnInvalidPassword, TZevroWorkerNotifyEvent)
QFMX_EVENT_SETTER(OnValidated, TZevroWorkerNotifyEvent)
QFMX_EVENT_SETTER(OnUnknownError, TZevroWorkerNotifyEvent)
QFMX_EVENT_SETTER(OnTokenReceived, TTokenEvent)
#undef QFMX_EVENT_SETTER

void TZevroAPI_InitializeSession::FireNotifyEvent(
    TZevroWorkerNotifyEvent TZevroAPI_InitializeSession::*aEvent) {
    // The event arrives as a pointer to the member, not as its value, so the handler is read when
    // the queued call runs. It is copied under the lock and called outside it, so a slow handler
    // does not block the setters.
    QueueGuarded([this, aEvent] {
        TZevroWorkerNotifyEvent event;
        {
            std::lock_guard guard(fLock);
            event = this->*aEvent;
        }
        if (event)
            event(this);
    });
}

void TZevroAPI_InitializeSession::FireTokenEvent(const QString& aToken) {
    // The token is captured by value, so the owner gets the one that was current when the event
    // was queued.
    QueueGuarded([this, aToken] {
        TTokenEvent event;
        {
            std::lock_guard guard(fLock);
            event = fOnTokenReceived;
        }
        if (event)
            event(this, aToken);
    });
}

void TZevroAPI_InitializeSession::Execute() {
    NameThread("ZevroSession");
    QueueLog(QStringLiteral("ZevroAPI thread started"));
    {
        std::lock_guard guard(fLock);
        // Clears the result of an earlier run, so HasValidToken reports this run only.
        fHasValidToken = false;
    }
    TZevroAPIDataModule* module = Module();
    std::lock_guard monitor(module->Monitor());
    // The module has a single error handler slot. The previous one is kept and put back on both
    // the normal and the exception path, while the monitor is still held, so the next holder does
    // not find this worker's handler.
    const TZevroStatusEvent previous = module->OnErrorStatusEvent;
    module->OnErrorStatusEvent.Set(
        [this](TObject* aSender, std::int32_t aStatus, const QString& aMessage) {
            DoErrorStatusEvent(aSender, aStatus, aMessage);
        },
        this);
    try {
        DoCheckUsername();
    } catch (...) {
        module->OnErrorStatusEvent = previous;
        throw;
    }
    module->OnErrorStatusEvent = previous;
}

bool TZevroAPI_InitializeSession::CheckTerminated() {
    if (!Terminated())
        return false;
    // The log names fCurrentStep, so each step sets it before calling this. A terminated run ends
    // without firing an event.
    QueueLog(Format("Thread terminated in step %s", {fCurrentStep}));
    return true;
}

void TZevroAPI_InitializeSession::DoCheckUsername() {
    TZevroAPIDataModule* module = Module();
    // With a login already present no request is made, and the stored credentials are not looked
    // at.
    if (module->LoggedIn()) {
        QueueLog(QStringLiteral("Step 1: Device logged in"));
        SetHasValidToken();
        FireTokenEvent(module->Token());
        FireNotifyEvent(&TZevroAPI_InitializeSession::fOnValidated);
        return;
    }
    const QString email = eMail();
    const QString password = Password();
    fCurrentStep =
        Format("Step 2: check username for %s", {email.isEmpty() ? QStringLiteral("NoAccount") : email});
    QueueLog(fCurrentStep);
    if (CheckTerminated())
        return;
    // Without credentials there is nothing to log in with; a placeholder name could match a
    // real account of that name.
    if (email.isEmpty() || password.isEmpty()) {
        QueueLog(QStringLiteral("Step 2: No account set up on this device"), TLogLevel::llError);
        FireNotifyEvent(&TZevroAPI_InitializeSession::fOnNoAccount);
        return;
    }
    // Registered before the request, because the answer arrives through this handler and the chain
    // would otherwise stop here.
    module->OnCheckUsername.Set([this](TObject* aSender) { DoLogin(aSender); }, this);
    module->CheckUsername(email);
}

void TZevroAPI_InitializeSession::DoLogin(TObject*) {
    TZevroAPIDataModule* module = Module();
    const QString email = eMail();
    // An unknown account ends in the same event as missing credentials; only the log text tells
    // them apart.
    if (!module->AccountExists()) {
        QueueLog(Format("Step 3: No account found for %s", {email}), TLogLevel::llError);
        FireNotifyEvent(&TZevroAPI_InitializeSession::fOnNoAccount);
        return;
    }
    fCurrentStep = QStringLiteral("Step 3: request login");
    QueueLog(fCurrentStep);
    if (CheckTerminated())
        return;
    module->OnLogin.Set([this](TObject* aSender) { DoAfterLogin(aSender); }, this);
    module->Login(email, Password());
}

void TZevroAPI_InitializeSession::DoAfterLogin(TObject*) {
    TZevroAPIDataModule* module = Module();
    // No event is fired here for a login that did not succeed. In this class a wrong password is
    // reported only from DoErrorStatusEvent.
    if (!module->LoggedIn())
        return;
    fCurrentStep = QStringLiteral("Step 3: Logged in");
    QueueLog(fCurrentStep);
    // Set before the events are queued, so a handler that asks HasValidToken sees true.
    SetHasValidToken();
    FireTokenEvent(module->Token());
    FireNotifyEvent(&TZevroAPI_InitializeSession::fOnValidated);
}

void TZevroAPI_InitializeSession::DoErrorStatusEvent(TObject*, std::int32_t aStatus,
                                                     const QString& aMessage) {
    // The prefix is the step being worked on: status 500 during the login logs "Step 3: request
    // login: ", the message and "(500)", then fires fOnUnknownError.
    QueueLog(Format("%s: %s (%d)", {fCurrentStep, aMessage, aStatus}), TLogLevel::llError);
    switch (aStatus) {
    // These three statuses are logged only; the owner gets no event for them from here.
    case 401:
    case 411:
    case 420:
        break;
    case 403:
        FireNotifyEvent(&TZevroAPI_InitializeSession::fOnInvalidPassword);
        break;
    default:
        FireNotifyEvent(&TZevroAPI_InitializeSession::fOnUnknownError);
    }
}
