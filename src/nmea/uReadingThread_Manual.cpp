/*
 * Splits the given text into lines once, at construction, then hands them out one per read call
 * with a delay before each. The read position counts up through the list and drops to -1 when the
 * list is used up, after which further reads give the done marker. The reading side uses the list
 * without a lock, which works because only the constructor changes it.
 */
#include "uReadingThread_Manual.h"

#include <QRegularExpression>

#include <exception>
#include <thread>

TManualReadingThread::TManualReadingThread(int aSourceID, bool aValidateChecksum,
                                           TNMEADataMessageQueue* aQueue, TNMEAFilter* aFilter,
                                           std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify,
                                           TReadingLogEvent aOnLog,
                                           TSentenceReceivedEvent aOnSentenceReceived,
                                           TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                                           TReadingTimeOutEvent aOnNMEATimeOut, const QString& aNMEA,
                                           std::int32_t aDelay)
    : TManualReadingThread(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                           std::move(aOnNotify), std::move(aOnLog),
                                           std::move(aOnSentenceReceived), std::move(aOnProgress),
                                           std::move(aOnError), std::move(aOnNMEATimeOut)),
                           aNMEA, aDelay) {}

TManualReadingThread::TManualReadingThread(const TReaderArgs& aArgs, const QString& aNMEA,
                                           std::int32_t aDelay)
    : TReadingThread(aArgs) {
    Log(QStringLiteral("TManualReadingThread: delay %1").arg(aDelay), TEngineLogLevel::llNormal);
    fDelay = aDelay < 0 ? 0 : aDelay;
    // CR, LF and CR LF each end a line; a last line end opens no further line.
    if (!aNMEA.isEmpty()) {
        // CR LF must be the first alternative, or the pair would count as two line ends with an
        // empty line between. Blank lines inside the text stay as empty entries. "A\r\nB\r\n"
        // splits into "A", "B" and "", and the last one is dropped below.
        fNMEAList = aNMEA.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (aNMEA.endsWith(u'\n') || aNMEA.endsWith(u'\r'))
            fNMEAList.removeLast();
    }
    // With empty text the position starts at -1, so the first read already ends the replay.
    iLine = fNMEAList.isEmpty() ? -1 : 0;
}

TManualReadingThread::~TManualReadingThread() {
    // The thread reads the list: it ends before the list goes.
    Cancel();
    WaitFor();
}

TNMEADataMessage TManualReadingThread::ReadSentence() {
    TNMEADataMessage msg = TReadingThread::ReadSentence();
    try {
        if (iLine >= 0 && iLine < fNMEAList.size()) {
            msg.Sentence = fNMEAList[iLine];
            // The position moves on before the wait, so a line whose delay is cut short is still
            // returned and is not read twice.
            ++iLine;
            ++fMessagesRead;
            // The wait comes before each line, the first one too; a stop ends it early.
            for (std::int32_t slept = 0; slept < fDelay && !GetDone() && !Terminated(); slept += 15) {
                // Waiting in 15 ms steps rounds the delay up: 100 takes 7 steps, about 105 ms, and
                // 0 takes none.
                if (WaitForCancel(std::chrono::milliseconds(15)))
                    break;
            }
            Log(QStringLiteral("Read sentence %1").arg(msg.Sentence), TEngineLogLevel::llDetailed);
            return msg;
        }
        iLine = -1;
        Log(QStringLiteral("End of list reached."), TEngineLogLevel::llDetailed);
        msg.Sentence = NMEADoneMarker;
    } catch (const std::exception& e) {
        ReportException(QStringLiteral("Unexpected error in ReadSentence at class '%1': %2 (Pcode: %3)")
                            .arg(QStringLiteral("Exception"), QString::fromUtf8(e.what()))
                            .arg(9021),
                        9021);
    }
    return msg;
}
