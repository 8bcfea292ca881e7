#include "uZevroAPI_Custom.h"

#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uZevroAPIDataModule.h"

#include <pthread.h>
#include <unistd.h>

TZevroAPI_Custom::TZevroAPI_Custom(TZevroAPIDataModule* aModule) : fModule(aModule) {}

TZevroAPI_Custom::~TZevroAPI_Custom() {
    StopAndWait();
    *fAlive = false;
    if (fModule)
        fModule->RemoveHandlersOf(this);
}

void TZevroAPI_Custom::StopAndWait() {
    Terminate();
    WaitFor();
}

void TZevroAPI_Custom::Start() {
    if (fThread.joinable() || fFinished)
        return;
    fThread = std::thread([this] { Run(); });
}

void TZevroAPI_Custom::WaitFor() {
    if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
        fThread.join();
}

QString TZevroAPI_Custom::FatalError() const {
    std::lock_guard guard(const_cast<std::mutex&>(fLock));
    return fFatalError;
}

TZevroWorkerLogEvent TZevroAPI_Custom::OnLog() const {
    std::lock_guard guard(const_cast<std::mutex&>(fLock));
    return fOnLog;
}

void TZevroAPI_Custom::SetOnLog(TZevroWorkerLogEvent aValue) {
    std::lock_guard guard(fLock);
    fOnLog = std::move(aValue);
}

void TZevroAPI_Custom::SetOnTerminate(TZevroWorkerNotifyEvent aValue) {
    std::lock_guard guard(fLock);
    fOnTerminate = std::move(aValue);
}

void TZevroAPI_Custom::Run() {
    fThreadID = static_cast<long>(::gettid());
    // The client's requests from this thread end when the worker is asked to stop.
    TZevroAPIDataModule::SetThreadCancel(fCancel);
    try {
        Execute();
    } catch (...) {
        LogCurrentException("TZevroAPI_Custom.Execute");
        std::lock_guard guard(fLock);
        fFatalError = CurrentExceptionMessage();
    }
    TZevroAPIDataModule::SetThreadCancel(nullptr);
    fFinished = true;
    QueueGuarded([this] {
        TZevroWorkerNotifyEvent onTerminate;
        {
            std::lock_guard guard(fLock);
            onTerminate = fOnTerminate;
        }
        if (onTerminate)
            RunLogged("TZevroAPI_Custom.OnTerminate", [&] { onTerminate(this); });
    });
}

void TZevroAPI_Custom::QueueGuarded(std::function<void()> aCall) {
    QueueToMain([alive = fAlive, call = std::move(aCall)] {
        if (*alive)
            call();
    });
}

void TZevroAPI_Custom::QueueLog(const QString& aMessage, TLogLevel aLevel) {
    QueueGuarded([this, aMessage, aLevel] {
        const TZevroWorkerLogEvent onLog = OnLog();
        if (onLog)
            RunLogged("TZevroAPI_Custom.QueueLog", [&] { onLog(aMessage, aLevel); });
    });
}

void TZevroAPI_Custom::NameThread(const char* aName) {
    char name[16] = {};
    qstrncpy(name, aName, sizeof name);
    pthread_setname_np(pthread_self(), name);
}
