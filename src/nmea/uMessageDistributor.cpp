#include "uMessageDistributor.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"

#include <pthread.h>

TMessageDistributor::TMessageDistributor(TNMEADataMessageQueue* AQueue, TNMEAConsumers* AConsumers,
                                         std::mutex* AConsumersLock, TNMEALogEvent AOnLog)
    : FQueue(AQueue), FConsumers(AConsumers), FConsumersLock(AConsumersLock), FOnLog(std::move(AOnLog)) {}

TMessageDistributor::~TMessageDistributor() {
    if (fThread.joinable()) {
        RequestStop();
        fThread.join();
    }
    fGate->Close();
}

void TMessageDistributor::Start() {
    if (fStarted.exchange(true))
        return;
    fThread = std::thread([this] { Execute(); });
}

void TMessageDistributor::RequestStop() {
    fTerminated = true;
    if (FQueue != nullptr)
        FQueue->ShutDown();
}

void TMessageDistributor::WaitFor() {
    if (fThread.joinable())
        fThread.join();
}

void TMessageDistributor::WaitForDispatch() {
    std::lock_guard guard(fDispatchLock);
}

std::vector<TNMEAConsumer*> TMessageDistributor::SnapshotConsumers() const {
    std::vector<TNMEAConsumer*> result;
    if (FConsumers == nullptr || FConsumersLock == nullptr)
        return result;
    std::lock_guard guard(*FConsumersLock);
    result = *FConsumers;
    return result;
}

void TMessageDistributor::DispatchToConsumers(const TNMEADataMessage& msg) {
    std::lock_guard dispatch(fDispatchLock);
    const auto snapshot = SnapshotConsumers();
    for (TNMEAConsumer* consumer : snapshot) {
        if (consumer == nullptr)
            continue;
        try {
            consumer->PushMessage(msg);
        } catch (const EQuillError& e) {
            QueueLog(Format(QStringLiteral("Distributor: push to %s failed: %s"),
                            {consumer->DisplayName(), e.Message()}));
        } catch (const std::exception& e) {
            QueueLog(Format(QStringLiteral("Distributor: push to %s failed: %s"),
                            {consumer->DisplayName(), QString::fromUtf8(e.what())}));
        }
    }
}

void TMessageDistributor::QueueLog(const QString& aMsg) {
    if (!FOnLog)
        return;
    auto gate = fGate;
    auto handler = FOnLog;
    QueueToMain([gate, handler, this, aMsg] {
        gate->Run([&] { RunLogged("TMessageDistributor.QueueLog", [&] { handler(this, aMsg); }); });
    });
}

void TMessageDistributor::Execute() {
    pthread_setname_np(pthread_self(), "TMessageDistrib");
    QueueLog(QStringLiteral("Distributor starting."));
    TNMEADataMessage msg;
    while (!fTerminated.load()) {
        const TWaitResult result = FQueue != nullptr ? FQueue->PopItem(msg) : TWaitResult::wrAbandoned;
        if (result == TWaitResult::wrSignaled)
            DispatchToConsumers(msg);
        else if (result != TWaitResult::wrTimeout)
            break;
    }
    QueueLog(QStringLiteral("Distributor stopped."));
    fFinished = true;
}
