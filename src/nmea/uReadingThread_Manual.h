#pragma once

#include "uReadingThread.h"

#include <QStringList>

// Replays text the user typed, one line per call with a fixed delay before each, then ends.
class TManualReadingThread : public TReadingThread {
public:
    TManualReadingThread(const TReaderArgs& aArgs, const QString& aNMEA, std::int32_t aDelay);
    // The positional form: the same as TReaderArgs::Of(...) and the kind's own values.
    TManualReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                         TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify,
                         TReadingLogEvent aOnLog, TSentenceReceivedEvent aOnSentenceReceived,
                         TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                         TReadingTimeOutEvent aOnNMEATimeOut, const QString& aNMEA, std::int32_t aDelay);
    ~TManualReadingThread() override;

    const char* ClassName() const override { return "TManualReadingThread"; }

protected:
    TNMEADataMessage ReadSentence() override;

private:
    QStringList fNMEAList;
    std::int32_t fDelay = 0;
    std::int32_t iLine = -1;
};
