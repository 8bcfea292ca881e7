/*
 * Runs a consumer's thread between its bounded local queue and the main thread. PushMessage fills
 * the queue on the caller's thread, Execute drains it and hands messages to the virtual
 * ProcessMessage, and QueueCall carries handler calls over to the main thread behind fGate. fLock
 * guards the handlers and the source pointer; handlers are copied out under it and called without
 * it, while flags and counters are atomics. A subclass has to call Stop in its own destructor,
 * because the thread calls its ProcessMessage override.
 */
#include "uNMEAConsumer.h"

#include "uGuardedCall.h"
#include "uMainThread.h"

#include <exception>

TNMEAConsumer::TNMEAConsumer() : fLocalQueue(std::make_unique<TNMEADataMessageQueue>(1000, 100, 100)) {
    // The local queue only buffers; the no-data watch belongs to the main queue.
    fLocalQueue->SetEnableTimeoutCheck(false);
}

// The gate closes first. A thread still running here is cancelled and joined before the queue and
// the other members go; by now virtual calls reach only this base class, so subclasses end the
// thread earlier through Stop.
TNMEAConsumer::~TNMEAConsumer() {
    fGate->Close();
    if (fThread.joinable()) {
        Cancel();
        fLocalQueue->ShutDown();
        fThread.join();
    }
}

void TNMEAConsumer::Start() {
    // A joinable thread means it was started and not yet joined; fFinished means its loop has
    // already ended. Assigning over a joinable std::thread would terminate the program.
    if (fThread.joinable() || fFinished)
        return;
    fThread = std::thread([this] { Execute(); });
}

// The flag is set before the wake-up, so that a popper that wakes finds it already set.
void TNMEAConsumer::Cancel() {
    fCancelled = true;
    fLocalQueue->WakePoppers();
}

// Must not be called from the consumer's own thread, which cannot join itself. A second call, or
// one without Start, skips the join. The handlers are cleared only after the join, so the thread's
// closing "stopped" line can still find fOnLog.
void TNMEAConsumer::Stop() {
    Cancel();
    fLocalQueue->ShutDown();
    if (fThread.joinable())
        fThread.join();
    ClearHandlers();
}

void TNMEAConsumer::Execute() {
    QueueLog(QStringLiteral("Consumer %1 started.").arg(fDisplayName), TEngineLogLevel::llNormal);
    TNMEADataMessage msg;
    // The pop itself waits on the queue's condition, so a message is taken as soon as it
    // is there, and a cancel wakes the wait at once.
    while (!fCancelled) {
        const TWaitResult r = fLocalQueue->PopItem(msg, fCancelled);
        // A time-out only means that nothing came; the loop goes round and tests fCancelled again.
        // A result other than a time-out or a message ends the thread.
        if (r == TWaitResult::wrTimeout)
            continue;
        if (r != TWaitResult::wrSignaled)
            break;
        // The end-of-data marker is no sentence: it counts as neither processed nor failed.
        if (msg.Sentence == NMEADoneMarker)
            continue;
        // One bad message must not end the thread, since an exception leaving a std::thread
        // function terminates the program. Each message taken here raises exactly one of the two
        // counters.
        try {
            ProcessMessage(msg);
            ++fMessagesProcessed;
        } catch (const std::exception& e) {
            ++fMessagesFailed;
            QueueLog(QStringLiteral("Error processing message in %1: %2")
                         .arg(fDisplayName, QString::fromUtf8(e.what())),
                     TEngineLogLevel::llNormal);
        } catch (...) {
            ++fMessagesFailed;
            QueueLog(QStringLiteral("Error processing message in %1: %2")
                         .arg(fDisplayName, QStringLiteral("unknown error")),
                     TEngineLogLevel::llNormal);
        }
    }
    QueueLog(QStringLiteral("Consumer %1 stopped.").arg(fDisplayName), TEngineLogLevel::llNormal);
    // Set last, after the final log line, so Finished() turns true only when the loop has nothing
    // more to do.
    fFinished = true;
}

void TNMEAConsumer::PushMessage(const TNMEADataMessage& aMsg) {
    if (fQueueAbandoned)
        return;
    switch (fLocalQueue->PushItem(aMsg)) {
    case TWaitResult::wrSignaled:
        break;
    case TWaitResult::wrTimeout:
        QueueLog(QStringLiteral("Warning: consumer %1 local queue full, dropping message.").arg(fDisplayName),
                 TEngineLogLevel::llNormal);
        break;
    case TWaitResult::wrAbandoned:
        // The exchange lets just one caller see the change from false to true, so the warning is
        // logged once even if two pushes meet an abandoned queue together. Later pushes return at
        // the top.
        if (!fQueueAbandoned.exchange(true))
            QueueLog(
                QStringLiteral("Warning: consumer %1 local queue abandoned; dropping message and ignoring "
                               "further pushes.")
                    .arg(fDisplayName),
                TEngineLogLevel::llNormal);
        break;
    case TWaitResult::wrError:
        QueueLog(QStringLiteral("Error: consumer %1: PushMessage returned wrError, dropping message.")
                     .arg(fDisplayName),
                 TEngineLogLevel::llNormal);
        break;
    case TWaitResult::wrIOCompletion:
        QueueLog(QStringLiteral(
                     "Warning: consumer %1: unexpected wrIOCompletion in PushMessage, dropping message.")
                     .arg(fDisplayName),
                 TEngineLogLevel::llNormal);
        break;
    }
}

// The queued call holds only a weak pointer to the gate, so it does not keep the gate alive: once
// the consumer has released it, lock() yields null and the call is dropped.
void TNMEAConsumer::QueueCall(std::function<void()> aCall) {
    std::weak_ptr<TCallGate> weakGate = fGate;
    QueueToMain([weakGate, call = std::move(aCall)] {
        if (auto gate = weakGate.lock())
            gate->Run(call);
    });
}

void TNMEAConsumer::ProcessMessage(const TNMEADataMessage& aMsg) {
    TNMEADataMessageEvent handler;
    {
        std::lock_guard guard(fLock);
        handler = fOnNMEADataMessageReceived;
    }
    if (!handler)
        return;
    // The message is captured by value, because the thread reuses its msg variable for the next
    // pop long before the main thread may run this call.
    QueueCall([this, handler, copy = aMsg] {
        try {
            handler(this, copy);
        } catch (const std::exception& e) {
            QueueLog(QStringLiteral("Error: %1.ProcessMessage - %2")
                         .arg(QString::fromLatin1(ClassName()), QString::fromUtf8(e.what())),
                     TEngineLogLevel::llNormal);
        }
    });
}

void TNMEAConsumer::ClearHandlers() {
    {
        std::lock_guard guard(fLock);
        fOnLog = nullptr;
        fOnNMEADataMessageReceived = nullptr;
    }
    fLocalQueue->SetOnMetadataChange(nullptr);
}

// Takes fLock, which is not recursive, so do not call it while holding the lock, including through
// Lock().
void TNMEAConsumer::QueueLog(const QString& aMsg, TEngineLogLevel aLogLevel) {
    TNMEALogEvent handler;
    {
        std::lock_guard guard(fLock);
        handler = fOnLog;
    }
    if (!handler)
        return;
    if (aLogLevel == TEngineLogLevel::llDetailed && !fLogDetailed)
        return;
    QueueCall([this, handler, aMsg] {
        // A failing log sink must not stop the main thread's event loop.
        RunLogged("TNMEAConsumer.QueueLog", [&] { handler(this, aMsg); });
    });
}

TNMEALogEvent TNMEAConsumer::GetOnLog() const {
    std::lock_guard guard(fLock);
    return fOnLog;
}
void TNMEAConsumer::SetOnLog(TNMEALogEvent aHandler) {
    std::lock_guard guard(fLock);
    fOnLog = std::move(aHandler);
}
TNMEADataMessageEvent TNMEAConsumer::GetOnNMEADataMessageReceived() const {
    std::lock_guard guard(fLock);
    return fOnNMEADataMessageReceived;
}
void TNMEAConsumer::SetOnNMEADataMessageReceived(TNMEADataMessageEvent aHandler) {
    std::lock_guard guard(fLock);
    fOnNMEADataMessageReceived = std::move(aHandler);
}
TNMEASources* TNMEAConsumer::GetSources() const {
    std::lock_guard guard(fLock);
    return fSources;
}
void TNMEAConsumer::SetSources(TNMEASources* aSources) {
    std::lock_guard guard(fLock);
    fSources = aSources;
}

// The counters are read one after the other, and the thread raises them without fLock, so the two
// numbers need not belong to the same instant.
QString TNMEAConsumer::GetStatistics() const {
    std::lock_guard guard(fLock);
    return QStringLiteral("Processed: %1, Failed: %2")
        .arg(fMessagesProcessed.load())
        .arg(fMessagesFailed.load());
}

// Traced for "$GPGLL,,*1D": the separators close "$GPGLL", "" and "", and the rest "1D" is
// appended after the loop, four tokens for the four places reserved. A trailing separator leaves
// an empty last token; only an empty sentence gives an empty list.
QStringList TNMEAConsumer::GetTokens(const QString& aSentence) {
    QStringList tokens;
    if (aSentence.isEmpty())
        return tokens;
    qsizetype start = 0;
    const qsizetype n = aSentence.size();
    // Every sentence is split once per consumer: size the list once instead of growing it.
    tokens.reserve(aSentence.count(u',') + aSentence.count(u'*') + 1);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aSentence[i];
        if (c == u',' || c == u'*') {
            tokens.append(aSentence.mid(start, i - start));
            start = i + 1;
        }
    }
    tokens.append(aSentence.mid(start));
    return tokens;
}
