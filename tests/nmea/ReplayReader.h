#pragma once

// A reader that replays given text, for tests and benchmarks of the pipeline behind the
// reader base: each pass hands the next line to the base. Real readers get their lines
// from a port, a socket or a file; everything after ReadSentence is the same.

#include "uDM_NMEAEngine.h"
#include "uNMEASource.h"
#include "uReadingThread.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>

class TReplayReadingThread : public TReadingThread {
public:
    enum class TEnd {
        Done, // "::DONE::" after the last line
        Idle, // empty reads after the last line, until cancelled
        Loop  // start again at the first line
    };

    template <typename... Args>
    TReplayReadingThread(QStringList aLines, TEnd aEnd, Args&&... aArgs)
        : TReadingThread(std::forward<Args>(aArgs)...), fLines(std::move(aLines)), fEnd(aEnd) {}

    // The thread reads the lines and the hook: it ends before they go (the base would wait
    // for it only after this part of the object is gone).
    ~TReplayReadingThread() override {
        Cancel();
        WaitFor();
    }

    const char* ClassName() const override { return "TReplayReadingThread"; }
    int LinesHandedOut() const { return fHandedOut.load(); }

    // Runs on the reader's thread before each read (a test's hook into the medium).
    std::function<void()> BeforeRead;

protected:
    TNMEADataMessage ReadSentence() override {
        TNMEADataMessage msg = TReadingThread::ReadSentence();
        if (BeforeRead)
            BeforeRead();
        if (fNext >= fLines.size()) {
            if (fEnd == TEnd::Done) {
                msg.Sentence = NMEADoneMarker;
                return msg;
            }
            if (fEnd == TEnd::Idle || fLines.isEmpty())
                return msg;
            fNext = 0;
        }
        msg.Sentence = fLines[fNext++];
        ++fMessagesRead;
        ++fHandedOut;
        return msg;
    }

private:
    QStringList fLines;
    TEnd fEnd;
    qsizetype fNext = 0;
    std::atomic<int> fHandedOut{0};
};

// A source kind whose reader replays its lines; RegisterReplayReader makes the engine create
// that reader for it, like every source kind registers its own.
class TNMEASource_Replay : public TNMEASource {
public:
    static const char* StaticClassName() { return "TNMEASource_Replay"; }
    const char* ClassName() const override { return StaticClassName(); }
    QString SettingsAsString() const override {
        return QStringLiteral("replay of %1 lines").arg(Lines.size());
    }
    QStringList Lines;
    TReplayReadingThread::TEnd End = TReplayReadingThread::TEnd::Idle;
    std::chrono::milliseconds PassInterval{10};
};

inline void RegisterReplayReader() {
    TNMEAEngine::RegisterReaderClass(
        QStringLiteral("TNMEASource_Replay"), 0, [](TNMEASource& aSource, const TReaderArgs& a) {
            auto& replay = static_cast<TNMEASource_Replay&>(aSource);
            auto reader = std::make_unique<TReplayReadingThread>(
                replay.Lines, replay.End, a.SourceID, a.ValidateChecksum, a.Queue, a.Filter, a.NMEATimeOut,
                a.OnNotify, a.OnLog, a.OnSentenceReceived, a.OnProgress, a.OnError, a.OnNMEATimeOut,
                a.Generation);
            reader->SetPassInterval(replay.PassInterval);
            return std::unique_ptr<TReadingThread>(std::move(reader));
        });
}
