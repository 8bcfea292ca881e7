// The main window's start and stop of boat-data sources, and the playback windows of the
// recorded NMEA files among them: one window per running file source, from its start until
// the source stops or the window is closed.

#include "uFormMain.h"

#include "uDM_NMEAEngine.h"
#include "uFormat.h"
#include "uLogging.h"
#include "uNMEASource.h"
#include "uNMEASource_File.h"
#include "uRWO_Ship.h"
#include "uReadingThread_File.h"

#include <QPointer>

#include <algorithm>

void TFormMain::DoStartSource(TObject*, TNMEASource* aSource) {
    if (!aSource || !fEngine)
        return;
    // A start the user must confirm first comes back here once it began.
    QPointer<TFormMain> self(this);
    TReadingThread* thread =
        fEngine->StartSource(aSource, [self](TNMEASource* aStarted, TReadingThread* aThread) {
            if (self && !self->IsClosing())
                self->SourceStarted(aStarted, aThread);
        });
    if (thread)
        SourceStarted(aSource, thread);
    // The NMEA monitor windows are refreshed here once they exist.
}

void TFormMain::SourceStarted(TNMEASource* aSource, TReadingThread* aThread) {
    // Own-ship reports of the own transponder count as fixes only when the source says so.
    if (RWOShip)
        RWOShip->SetUseVDO(aSource->Options().ForNavigationData() &&
                           aSource->Options().ForNavigationData_VDO());
    if (auto* file = dynamic_cast<TFileReadingThread*>(aThread)) {
        ShowFilePlaybackControls(file);
        // No value of an earlier source stays on screen.
        ClearInstruments(AllInstruments);
    }
}

void TFormMain::DoStopSource(TObject* Sender, TNMEASource* aSource) {
    if (!aSource) {
        // The source of a playback window is gone from the list: the window still goes.
        if (auto* window = dynamic_cast<TFormFilePlaybackControls*>(Sender))
            RemoveFilePlaybackControls(window);
        return;
    }
    if (dynamic_cast<TNMEASource_File*>(aSource)) {
        if (StopRequestClosesPlayback(Sender))
            HideFilePlaybackControls(aSource);
        ClearInstruments(AllInstruments);
    }
    if (fEngine)
        fEngine->StopSource(aSource, true);
    // The NMEA monitor windows are refreshed here once they exist.
}

// Whose stop request takes the playback window down at once. A file source stopped any other
// way loses its window when its reader reports that it stopped. The source manager page
// belongs here too once it exists.
bool TFormMain::StopRequestClosesPlayback(TObject* Sender) const {
    return dynamic_cast<TFormFilePlaybackControls*>(Sender) != nullptr;
}

void TFormMain::ShowFilePlaybackControls(TFileReadingThread* aThread) {
    if (!aThread)
        return;
    // One window per source: one still there belongs to the reader this start replaced.
    if (TFormFilePlaybackControls* previous = FilePlaybackControlsByID(aThread->GetSourceID()))
        RemoveFilePlaybackControls(previous);
    auto* window = new TFormFilePlaybackControls(this, aThread);
    fListFilePlaybackControls.push_back(window);
    aThread->SetOnUpdateControls(window->ProgressHandler());
    window->SetOnStopSource([this](TObject* Sender, TNMEASource* aSource) { DoStopSource(Sender, aSource); });
    window->show();
}

void TFormMain::HideFilePlaybackControls(TNMEASource* aSource) {
    if (!aSource)
        return;
    if (TFormFilePlaybackControls* window = FilePlaybackControlsByID(aSource->ID()))
        RemoveFilePlaybackControls(window);
}

TFormFilePlaybackControls* TFormMain::FilePlaybackControlsByID(std::int32_t aSourceID) const {
    for (const QPointer<TFormFilePlaybackControls>& window : fListFilePlaybackControls)
        if (window && window->SourceID() == aSourceID)
            return window;
    return nullptr;
}

void TFormMain::RemoveFilePlaybackControls(TFormFilePlaybackControls* aWindow) {
    std::erase_if(fListFilePlaybackControls, [aWindow](const QPointer<TFormFilePlaybackControls>& w) {
        return w.isNull() || w == aWindow;
    });
    // Taking the window down is no stop request of its own.
    aWindow->SetOnStopSource(nullptr);
    if (TFileReadingThread* thread = aWindow->ReadingThread();
        thread && fEngine && fEngine->SourceThreads().Contains(thread))
        thread->SetOnUpdateControls(nullptr);
    aWindow->DetachReadingThread();
    aWindow->close();
    // Freed from the event loop: the stop may have come from the window's own close.
    aWindow->deleteLater();
}

void TFormMain::DoFileReaderStopped(TObject* Sender, int aSourceID, TReadingThreadState aState) {
    if (aState != TReadingThreadState::rtsStopped)
        return;
    auto* reader = dynamic_cast<TFileReadingThread*>(Sender);
    if (!reader)
        return;
    TFormFilePlaybackControls* window = FilePlaybackControlsByID(aSourceID);
    // A newer reader of the same source keeps its own window.
    if (!window || (window->ReadingThread() && window->ReadingThread() != reader))
        return;
    Log(Format(QStringLiteral("TFormMain.DoReceiveThreadState: playback of source %d ended"), {aSourceID}));
    if (TNMEASource* source = fEngine ? fEngine->Sources()->ByID(aSourceID) : nullptr)
        HideFilePlaybackControls(source);
    else
        RemoveFilePlaybackControls(window);
}
