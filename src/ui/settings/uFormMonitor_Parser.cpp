/*
 * Shows the parser's messages by putting a handler in front of the one it finds there and calling
 * that one afterwards. SetParser installs the hook, and Finalize removes it.
 */
#include "uFormMonitor_Parser.h"

#include "uNMEAConsumer_Parser.h"

TFormMonitor_Parser::TFormMonitor_Parser(QWidget* aOwner) : TFormMonitorCustom(aOwner) {}

TFormMonitor_Parser::~TFormMonitor_Parser() {
    Finalize();
}

void TFormMonitor_Parser::Detach() {
    // Remove reads and sets the handler of the parser, so the parser must still exist here.
    if (TNMEAConsumer_Parser* parser = fParser)
        fHook.Remove(
            [parser] { return parser->GetOnNMEADataMessageReceived(); },
            [parser](TNMEADataMessageEvent e) { parser->SetOnNMEADataMessageReceived(std::move(e)); });
}

void TFormMonitor_Parser::SetParser(TNMEAConsumer_Parser* aParser) {
    // Setting the same parser again would install the hook twice.
    if (fFinalized || aParser == fParser)
        return;
    Detach();
    fParser = aParser;
    if (!aParser)
        return;
    // The handler holds a guarded pointer, so a call after the window is gone does nothing.
    QPointer<TFormMonitor_Parser> self(this);
    fHook.Install([aParser] { return aParser->GetOnNMEADataMessageReceived(); },
                  [aParser](TNMEADataMessageEvent e) { aParser->SetOnNMEADataMessageReceived(std::move(e)); },
                  [self](TObject* Sender, const TNMEADataMessage& aMsg) {
                      if (self)
                          self->DoNMEADataMessageReceived(Sender, aMsg);
                  });
}

void TFormMonitor_Parser::DoNMEADataMessageReceived(TObject* Sender, const TNMEADataMessage& aMsg) {
    if (fFinalized || fIsPausing)
        return;
    DisplayMessage(aMsg.Sentence);
    fHook.CallSaved(Sender, aMsg);
}

void TFormMonitor_Parser::Finalize() {
    if (fFinalized)
        return;
    // The flag is set before the hook is removed, so a message arriving in between is dropped.
    TFormMonitorCustom::Finalize();
    Detach();
}
