#pragma once

// The parser monitor: every message the parser consumer takes. While attached it passes each
// message on to the handler it found, not while paused.

#include "uFormMonitorCustom.h"
#include "uMonitorHookChain.h"
#include "uNMEADataMessageQueue.h"

class TNMEAConsumer_Parser;

class TFormMonitor_Parser : public TFormMonitorCustom {
    Q_OBJECT

public:
    explicit TFormMonitor_Parser(QWidget* aOwner);
    ~TFormMonitor_Parser() override;

    const char* ClassName() const override { return "TFormMonitor_Parser"; }

    void SetParser(TNMEAConsumer_Parser* aParser);
    TNMEAConsumer_Parser* Parser() const { return fParser; }
    void Finalize() override;

    void DoNMEADataMessageReceived(TObject* Sender, const TNMEADataMessage& aMsg);

private:
    void Detach();

    TNMEAConsumer_Parser* fParser = nullptr;
    TMonitorHook<void(TObject*, const TNMEADataMessage&)> fHook;
};
