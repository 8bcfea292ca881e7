#include "uNMEAConsumer_Logger.h"

#include "uFormat.h"
#include "uGuardedCall.h"

#include <mutex>

namespace {
// The consumer's own lock, taken through its public Lock/UnLock.
struct TConsumerGuard {
    explicit TConsumerGuard(TNMEAConsumer& aConsumer) : fConsumer(aConsumer) { fConsumer.Lock(); }
    ~TConsumerGuard() { fConsumer.UnLock(); }
    TNMEAConsumer& fConsumer;
};
} // namespace

TNMEAConsumer_Logger::TNMEAConsumer_Logger() {
    fDisplayName = QStringLiteral("Logger");
}

TNMEAConsumer_Logger::~TNMEAConsumer_Logger() {
    Stop();
}

QString TNMEAConsumer_Logger::GetLogFormat() const {
    TConsumerGuard guard(const_cast<TNMEAConsumer_Logger&>(*this));
    return fLogFormat;
}

void TNMEAConsumer_Logger::SetLogFormat(const QString& aValue) {
    TConsumerGuard guard(*this);
    fLogFormat = aValue;
}

TNMEALogEvent TNMEAConsumer_Logger::GetOnLogQueue() const {
    TConsumerGuard guard(const_cast<TNMEAConsumer_Logger&>(*this));
    return fOnLogQueue;
}

void TNMEAConsumer_Logger::SetOnLogQueue(TNMEALogEvent aValue) {
    TConsumerGuard guard(*this);
    fOnLogQueue = std::move(aValue);
}

void TNMEAConsumer_Logger::SetSourceNames(std::map<int, QString> aNames) {
    TConsumerGuard guard(*this);
    fSourceNames = std::move(aNames);
    fHasSourceNames = true;
}

void TNMEAConsumer_Logger::ProcessMessage(const TNMEADataMessage& aMsg) {
    TNMEAConsumer::ProcessMessage(aMsg);
    QString name;
    QString format;
    {
        TConsumerGuard guard(*this);
        if (!fOnLogQueue || !fHasSourceNames)
            return;
        const auto found = fSourceNames.find(aMsg.SourceID);
        if (found == fSourceNames.end())
            return; // not one of ours: no line
        name = found->second;
        format = fLogFormat;
    }
    // A format that does not take two texts raises here; the base loop counts the message
    // as failed and says so.
    LogIt(Format(format, {name, aMsg.Sentence}));
}

void TNMEAConsumer_Logger::LogIt(const QString& aMsg) {
    if (!GetOnLogQueue())
        return;
    QueueCall([this, aMsg] {
        // Read again on the main thread: a handler cleared meanwhile gets no more lines.
        const TNMEALogEvent handler = GetOnLogQueue();
        if (!handler)
            return;
        // The line handler's failures are its own; the logger goes on.
        RunLogged("TNMEAConsumer_Logger.LogIt", [&] { handler(this, aMsg); });
    });
}
