/*
 * Shows the sentences one source's reader takes in, by hanging a handler of the window in the
 * reader's callback, and lets that same reader write the raw recording. SetSource and Refresh look
 * the reader up by source ID and pass it to SetReadingThread, where the hook moves from one reader
 * to the next. Listed checks a remembered reader against the running ones before it is used again.
 * fOwnsRawRecording tells whether this window started the reader's recording, so that it stops no
 * other.
 */
#include "uFormMonitor_Source.h"

#include "uDM_Language.h"
#include "uDirectories.h"
#include "uFileUtils.h"
#include "uNMEASource.h"
#include "uObject.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolButton>

TFormMonitor_Source::TFormMonitor_Source(QWidget* aOwner) : TFormMonitorCustom(aOwner) {
    btnStatistics = new QToolButton(this);
    btnStatistics->setText(QStringLiteral("Statistics"));
    ToolBar()->insertWidget(ToolBar()->count() - 1, btnStatistics);
    connect(btnStatistics, &QToolButton::clicked, this, [this] { ShowStatistics(); });
}

// Inside a destructor the virtual call lands in this class's Finalize, so the hook is taken out
// while the members it needs still exist.
TFormMonitor_Source::~TFormMonitor_Source() {
    Finalize();
}

bool TFormMonitor_Source::Listed(TReadingThread* aThread) const {
    return aThread != nullptr && fThreads != nullptr && fThreads->Contains(aThread);
}

void TFormMonitor_Source::SetSource(TNMEASource* aSource) {
    fSource = aSource;
    // The ID is kept beside the pointer because Refresh looks the reader up by it; -1 stands for
    // no source.
    fSourceID = aSource ? aSource->ID() : -1;
    if (aSource) {
        setWindowTitle(InlineText(QStringLiteral("Ontvangen door bron %1 (ID=%2)"))
                           .arg(aSource->DisplayName())
                           .arg(aSource->ID()));
        SetReadingThread(fThreads ? fThreads->ByID(aSource->ID()) : nullptr);
    }
}

void TFormMonitor_Source::SetReadingThread(TReadingThread* aThread) {
    // The same reader only when this window's handler is still in it: the engine may have
    // freed the old reader and made the new one at the same address.
    if (aThread == fReadingThread &&
        (aThread == nullptr || fHook.InChainOf(aThread->GetOnSentenceReceived())))
        return;
    if (TReadingThread* old = fReadingThread; old != nullptr && Listed(old)) {
        fHook.Remove([old] { return old->GetOnSentenceReceived(); },
                     [old](TSentenceReceivedEvent e) { old->SetOnSentenceReceived(std::move(e)); });
        if (fOwnsRawRecording)
            old->StopRawRecording();
    } else {
        // Gone or on its way out: it is not touched, and what is still queued reaches nothing.
        fHook.Abandon();
    }
    fOwnsRawRecording = false;
    fReadingThread = fFinalized ? nullptr : aThread;
    if (!fReadingThread)
        return;
    TReadingThread* reader = fReadingThread;
    // The handler stays behind in the reader, so it holds a QPointer: once the window is destroyed
    // the test on self fails and the sentence goes no further here.
    QPointer<TFormMonitor_Source> self(this);
    fHook.Install([reader] { return reader->GetOnSentenceReceived(); },
                  [reader](TSentenceReceivedEvent e) { reader->SetOnSentenceReceived(std::move(e)); },
                  [self](TObject* Sender, int aID, const QString& aSentence, TSentenceStates aStates) {
                      if (self)
                          self->DoSentenceReceived(Sender, aID, aSentence, aStates);
                  });
    if (fIsRecording) {
        try {
            // A recording in progress goes on in the new reader under the same file name. The flag
            // is set after the call, so a start that throws leaves it false.
            reader->StartRawRecording(fRecorderFilename, true);
            fOwnsRawRecording = true;
        } catch (const std::exception& e) {
            StopRecording(false);
            RecordingFailed(ExceptionMessage(e));
        }
    }
}

void TFormMonitor_Source::Refresh() {
    if (fSource && !fFinalized)
        SetReadingThread(fThreads ? fThreads->ByID(fSourceID) : nullptr);
}

void TFormMonitor_Source::DoSentenceReceived(TObject* Sender, int aSourceID, const QString& aSentence,
                                             TSentenceStates aStates) {
    // The handler that was there before is called first and in every state, so pausing or
    // finalizing holds back only this window's own display.
    fHook.CallSaved(Sender, aSourceID, aSentence, aStates);
    if (fFinalized || fIsPausing)
        return;
    DisplayMessage(QStringLiteral("%1 : %2").arg(TSentenceStatesHelper::ToString(aStates), aSentence));
}

void TFormMonitor_Source::ShowStatistics() {
    if (!Listed(fReadingThread))
        return;
    AddMessage(fReadingThread->GetStatistics());
    QTextCursor cursor = Memo->textCursor();
    // Going to the end and then to the start of that line leaves the cursor at column zero, so a
    // long last line does not scroll the view sideways.
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfLine);
    Memo->setTextCursor(cursor);
}

QString TFormMonitor_Source::GetRecorderFilename() {
    QString name = fSource ? fSource->DisplayName().trimmed() : QString();
    if (name.isEmpty())
        name = QStringLiteral("source%1").arg(fSourceID);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    return GetUniqueFilename(gNMEARecordingsDir +
                             MonitorSafeFileName(QStringLiteral("%1 %2 - raw.nmea").arg(stamp, name)));
}

void TFormMonitor_Source::OpenRecorder(const QString& aFilename) {
    if (!Listed(fReadingThread))
        return;
    fReadingThread->StartRawRecording(aFilename, false);
    fOwnsRawRecording = true;
}

void TFormMonitor_Source::CloseRecorder() {
    if (fOwnsRawRecording && Listed(fReadingThread))
        fReadingThread->StopRawRecording();
    fOwnsRawRecording = false;
}

void TFormMonitor_Source::Finalize() {
    if (fFinalized)
        return;
    SetReadingThread(nullptr);
    TFormMonitorCustom::Finalize();
}
