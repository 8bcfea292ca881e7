#pragma once

// The source monitor: every sentence one source's reader thread receives, with what became of
// it, and a raw recording that the reader itself writes.
//
// The window follows its source across stops and restarts (Refresh, called by the main window
// for every reader state change). It touches a reader only while the engine still lists it
// among its running readers, so a reader that the engine has ended and freed is never reached:
// the handler left in such a reader holds no window.

#include "uFormMonitorCustom.h"
#include "uMonitorHookChain.h"
#include "uReadingThread.h"

class TNMEASource;

class TFormMonitor_Source : public TFormMonitorCustom {
    Q_OBJECT

public:
    explicit TFormMonitor_Source(QWidget* aOwner);
    ~TFormMonitor_Source() override;

    const char* ClassName() const override { return "TFormMonitor_Source"; }

    // The engine's running readers, in which the window looks up its source's reader.
    void SetSourceThreads(TSourceThreads* aThreads) { fThreads = aThreads; }
    void SetSource(TNMEASource* aSource);
    TNMEASource* Source() const { return fSource; }
    int SourceID() const { return fSourceID; }
    void SetReadingThread(TReadingThread* aThread);
    TReadingThread* ReadingThread() const { return fReadingThread; }
    void Refresh();
    bool OwnsRawRecording() const { return fOwnsRawRecording; }

    QString GetRecorderFilename() override;
    void OpenRecorder(const QString& aFilename) override;
    void CloseRecorder() override;
    void Finalize() override;

    void DoSentenceReceived(TObject* Sender, int aSourceID, const QString& aSentence,
                            TSentenceStates aStates);
    void ShowStatistics();

    QToolButton* btnStatistics = nullptr;

private:
    // Whether aThread is still one of the engine's running readers.
    bool Listed(TReadingThread* aThread) const;

    TReadingThread* fReadingThread = nullptr;
    TMonitorHook<void(TObject*, int, const QString&, TSentenceStates)> fHook;
    TNMEASource* fSource = nullptr;
    int fSourceID = -1;
    bool fOwnsRawRecording = false;
    TSourceThreads* fThreads = nullptr;
};
