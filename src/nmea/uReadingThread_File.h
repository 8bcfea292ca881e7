#pragma once

#include "uPlaybackPacing.h"
#include "uReadingThread.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class TNMEASentenceExtractor;

// Raised by the file's line reader when the system reports a read error.
class EFileIOError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

// Lines of a UTF-8 file through a 4096-byte buffer (no byte-order mark detection: a
// recording is played as it was written). CR, LF and CR LF each end a line. The file is
// closed explicitly, so that a failing close can be told apart from a failing open.
class TNMEAFileLineReader {
public:
    // Raises EFileIOError when the file cannot be opened.
    explicit TNMEAFileLineReader(const QString& aFileName);
    ~TNMEAFileLineReader();
    TNMEAFileLineReader(const TNMEAFileLineReader&) = delete;
    TNMEAFileLineReader& operator=(const TNMEAFileLineReader&) = delete;

    // True when no byte is left; raises EFileIOError on a read error.
    bool EndOfStream();
    // The next line without its line end; false at the end of the file. A line longer than
    // MaxLineLength bytes (no recording has one: a sentence is at most 82 characters) comes
    // in pieces of that length, so that a file without line ends is never held whole.
    bool ReadLine(QString& aLine);
    static constexpr qsizetype MaxLineLength = 65536;
    // Closes the file; false, with the system's reason, when the close failed. The file
    // counts as closed either way.
    bool Close(QString& aError);
    int Handle() const { return fHandle; }

private:
    bool Fill();

    int fHandle = -1;
    char fBuffer[4096];
    int fPos = 0;
    int fLength = 0;
    QByteArray fLine;
};

// Plays a recorded NMEA file: line by line from a start line, cut into sentences, each timed
// sentence released at the moment its own time stamp gives, scaled by the speed, with pause
// and progress reports.
class TFileReadingThread : public TReadingThread {
public:
    TFileReadingThread(const TReaderArgs& aArgs, const QString& aFileName, double aPlaybackSpeed,
                       std::int32_t aStartLine);
    // The positional form: the same as TReaderArgs::Of(...) and the kind's own values.
    TFileReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                       TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut, TReadingThreadStateEvent aOnNotify,
                       TReadingLogEvent aOnLog, TSentenceReceivedEvent aOnSentenceReceived,
                       TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                       TReadingTimeOutEvent aOnNMEATimeOut, const QString& aFileName, double aPlaybackSpeed,
                       std::int32_t aStartLine);
    ~TFileReadingThread() override;

    const char* ClassName() const override { return "TFileReadingThread"; }

    double GetSpeedMultiplier() const;
    void SetSpeedMultiplier(double aValue);
    bool GetPause() const;
    void SetPause(bool aValue);
    std::int64_t GetCountLines() const;
    TReadingProgressEvent GetOnUpdateControls() const;
    void SetOnUpdateControls(TReadingProgressEvent aValue);

    bool FileOpen() const { return fFileOpen.load(); }
    // True while a timed sentence waits for its moment, its speed already taken.
    bool WaitingForMoment() const { return fWaitingForMoment.load(); }
    // The descriptor of the open file, -1 when none (for the tests of a failing close).
    int FileHandle() const;

    void CloseFileSafely();

protected:
    TNMEADataMessage ReadSentence() override;
    void WaitForPlaybackMoment(const QString& aSentence);
    void UpdateControls(std::int64_t aMax, std::int64_t aValue);

private:
    bool GetNextSentence(QString& aSentence);
    void LogDiscarded();
    bool Stopping() const { return GetDone() || Terminated(); }

    QString fFileName;
    QString fShortFilename;
    std::unique_ptr<TNMEASentenceExtractor> fExtractor;
    std::unique_ptr<TNMEAFileLineReader> fReader;
    std::atomic<bool> fFileOpen{false};
    std::atomic<bool> fWaitingForMoment{false};
    std::atomic<int> fHandle{-1};
    std::int64_t fCountLines = -1;
    std::int64_t fUpdateInterval = 10;
    double fSpeedMultiplier = 1;
    // The anchor, the previous file time and the day offset of the pacing.
    TPlaybackPacer fPacing;
    std::int32_t fStartLine = 0;
    bool fSkipToStartLine = true;
    bool fPause = false;
    TReadingProgressEvent fOnUpdateControls;
    QString fLine;
    QString fDiscarded;
};
