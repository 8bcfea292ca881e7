/*
 * Opens monitor windows through one shared manager and connects them to the running engine's
 * parser, main queue or sources. Without an engine no window is opened. Reader starts and stops
 * come in through ReaderStateChanged, which passes them to the same manager.
 */
#include "uFormMain_Monitors.h"

#include "uDM_Language.h"
#include "uDM_NMEAEngine.h"
#include "uFormMain.h"
#include "uFormMonitor_Parser.h"
#include "uFormMonitor_Queue.h"
#include "uFormMonitor_Source.h"
#include "uNMEASource.h"

void TFormMainMonitors::ShowMonitor_Parser() {
    TNMEAEngine* engine = fOwner.Engine();
    if (!engine)
        return;
    auto* monitor = fManager.AddMonitor<TFormMonitor_Parser>(&fOwner);
    monitor->setWindowTitle(InlineText(QStringLiteral("Ontvangen door de NMEA parser")));
    monitor->SetParser(engine->Parser());
}

void TFormMainMonitors::ShowMonitor_Source(TNMEASource* aSource) {
    TNMEAEngine* engine = fOwner.Engine();
    if (!engine || !aSource)
        return;
    auto* monitor = fManager.AddMonitor<TFormMonitor_Source>(&fOwner);
    // The engine frees stopped readers without a word: the monitor asks its list first.
    monitor->SetSourceThreads(&engine->SourceThreads());
    // Comes after the reader list, so the monitor can already consult that list when it receives
    // its source.
    monitor->SetSource(aSource);
}

void TFormMainMonitors::ShowMonitor_Sources() {
    TNMEAEngine* engine = fOwner.Engine();
    if (!engine || !engine->Sources())
        return;
    // Goes through the single-source method, whose null check skips an empty entry; an empty
    // source list opens nothing.
    for (int i = 0; i < engine->Sources()->Count(); ++i)
        ShowMonitor_Source(engine->Sources()->Items(i));
}

void TFormMainMonitors::ShowMonitor_Queue() {
    TNMEAEngine* engine = fOwner.Engine();
    if (!engine)
        return;
    auto* monitor = fManager.AddMonitor<TFormMonitor_Queue>(&fOwner);
    monitor->setWindowTitle(InlineText(QStringLiteral("Ontvangen door de main queue")));
    monitor->SetQueue(engine->Queue());
    monitor->SetSources(engine->Sources());
}

void TFormMainMonitors::ReaderStateChanged(int aSourceID) {
    // The monitors of this source go first, so the general refresh runs after they have followed
    // the reader's change.
    fManager.UpdateSourceMonitor(aSourceID);
    fManager.RefreshMonitors();
}
