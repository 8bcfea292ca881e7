#pragma once

// A real engine for the tests of the source kinds: the sources start their own readers
// through the engine's registry, and what they send comes out of the real pipeline at a
// consumer (every message with its time stamp) and at a value subscriber (the navigation
// values on the main thread).

#include "TestSupport.h"
#include "uDM_NMEAEngine.h"
#include "uNMEAConsumer.h"
#include "uNMEASource.h"
#include "uRWOSubscriptionManager.h"

#include <QStringList>

#include <memory>
#include <vector>

// Every navigation value in arrival order, as "key=value".
class TValueRecorder : public IRWODataSubscriber {
public:
    void UpdateData(const QString& FieldName, std::int32_t, const TValue& Value, TDateTime) override {
        QString text;
        if (Value.IsType<double>())
            text = QString::number(Value.AsType<double>(), 'f', 1);
        else if (Value.IsType<TPointF>())
            text = QStringLiteral("%1,%2")
                       .arg(Value.AsType<TPointF>().X, 0, 'f', 4)
                       .arg(Value.AsType<TPointF>().Y, 0, 'f', 4);
        Entries << FieldName + "=" + text;
    }
    QStringList Of(const QString& aKey) const {
        QStringList out;
        for (const QString& e : Entries)
            if (e.startsWith(aKey + "="))
                out << e.mid(aKey.size() + 1);
        return out;
    }
    QStringList Entries;
};

struct TSourceKindRig {
    std::unique_ptr<TNMEAEngine> Engine;
    std::unique_ptr<TNMEAConsumer> Consumer;
    std::shared_ptr<TValueRecorder> Values = std::make_shared<TValueRecorder>();
    std::vector<TNMEADataMessage> Messages;
    QStringList Logs;
    std::vector<std::pair<int, QString>> Errors;

    TSourceKindRig() {
        Engine = std::make_unique<TNMEAEngine>();
        NMEAEngine = Engine.get();
        Engine->OnLog = [this](TObject*, const QString& m) { Logs << m; };
        Engine->OnReadingError = [this](TObject*, int, const QString& m, int code) {
            Errors.emplace_back(code, m);
        };
        Consumer = std::make_unique<TNMEAConsumer>();
        Consumer->SetOnNMEADataMessageReceived(
            [this](TObject*, const TNMEADataMessage& aMsg) { Messages.push_back(aMsg); });
        Consumer->Start();
        Engine->SubscribeConsumer(Consumer.get());
        for (const char* key : {"position", "sog", "cog"})
            Engine->RWOSubscriptionManager()->Subscribe(QString::fromLatin1(key), Values);
    }
    ~TSourceKindRig() {
        Engine->StopSources();
        Engine->UnsubscribeConsumer(Consumer.get());
        Consumer->Stop();
        Engine.reset();
        NMEAEngine = nullptr;
    }
    template <typename T> T* AddSource(const QString& aName) {
        auto* s = Engine->Sources()->AddSource<T>();
        s->SetDisplayName(aName);
        return s;
    }
    QStringList Sentences() const {
        QStringList out;
        for (const auto& m : Messages)
            out << m.Sentence;
        return out;
    }
    bool WaitNoReaders() {
        return WaitFor([&] { return Engine->SourceThreads().Count() == 0; });
    }
};
