/*
 * Plays back a recorded NMEA file as if it were a live source. TNMEAFileLineReader cuts the file
 * into lines through its own buffer; TFileReadingThread passes these to fExtractor, takes
 * sentences out and holds each valid one back until its playback moment. The constructor opens the
 * file and counts its lines, and the skip to the start line waits for the first ReadSentence.
 * Speed, pause and the controls handler can be changed from other threads and are therefore
 * reached under the reader lock. At the end the file is closed and the done marker returned.
 */
#include "uReadingThread_File.h"

#include "uFormat.h"
#include "uGuardedCall.h"
#include "uMainThread.h"
#include "uNMEASentenceExtractor.h"
#include "uNMEASource_File_Utils.h"
#include "uParserUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

QString SystemError(int aErrno) {
    return QString::fromStdString(std::generic_category().message(aErrno));
}

} // namespace

// --- TNMEAFileLineReader ---

TNMEAFileLineReader::TNMEAFileLineReader(const QString& aFileName) {
    // Converts the name to the encoding the file system uses, as ::open takes bytes and not a
    // QString.
    const QByteArray name = QFile::encodeName(aFileName);
    int handle;
    do
        handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
        throw EFileIOError(SystemError(errno));
    // A folder opens for reading too, but every read of it fails: refuse it here, as an
    // error of the open, instead of failing on every line.
    struct stat info {};
    // info starts zeroed, so after a failed fstat S_ISDIR is false and the error chosen below is
    // errno, not EISDIR.
    if (::fstat(handle, &info) != 0 || S_ISDIR(info.st_mode)) {
        // The code is saved first because ::close may overwrite errno. The handle must be closed
        // by hand: the destructor does not run for an object whose constructor throws.
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(handle);
        throw EFileIOError(SystemError(error));
    }
    fHandle = handle;
}

TNMEAFileLineReader::~TNMEAFileLineReader() {
    if (fHandle >= 0)
        ::close(fHandle);
}

// Replaces the whole buffer, so it may be called only once every byte in it has been used. Returns
// false at the end of the file or when the reader is closed, and throws when the read fails.
bool TNMEAFileLineReader::Fill() {
    if (fHandle < 0)
        return false;
    ssize_t n;
    do
        n = ::read(fHandle, fBuffer, sizeof fBuffer);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        throw EFileIOError(SystemError(errno));
    fPos = 0;
    fLength = static_cast<int>(n);
    return n > 0;
}

// Not a pure query: with the buffer used up it has to read from the file to know the answer, so it
// can block or throw like Fill.
bool TNMEAFileLineReader::EndOfStream() {
    if (fPos < fLength)
        return false;
    return !Fill();
}

// Returns false only when nothing is left to read. An empty line in the file gives true with an
// empty aLine, so callers must not take empty text for the end.
bool TNMEAFileLineReader::ReadLine(QString& aLine) {
    aLine.clear();
    if (EndOfStream())
        return false;
    fLine.clear();
    for (;;) {
        if (fPos >= fLength && !Fill())
            break; // a last line without line end
        const char* begin = fBuffer + fPos;
        const char* end = fBuffer + fLength;
        // Limits the scan to the room left in fLine, so a file without line ends can't make the
        // line grow beyond MaxLineLength.
        if (end - begin > MaxLineLength - fLine.size())
            end = begin + (MaxLineLength - fLine.size());
        const char* p = begin;
        while (p < end && *p != '\r' && *p != '\n')
            ++p;
        fLine.append(begin, static_cast<qsizetype>(p - begin));
        fPos = static_cast<int>(p - fBuffer);
        if (fLine.size() >= MaxLineLength)
            break; // a piece of an overlong line; the rest follows as the next line
        // The buffer ran out before a line end was found; the next round refills it and goes on
        // with the same line.
        if (p == end)
            continue;
        ++fPos;
        // Takes "\r\n" as one line end, and a lone "\r" or "\n" as well. In "A\r\nB" fPos moves
        // from 1 to 3, and the next line starts at B. When "\r" is the last byte in the buffer,
        // Fill must bring the next one; *p is tested before that, because Fill overwrites what p
        // points to.
        if (*p == '\r' && (fPos < fLength || Fill()) && fBuffer[fPos] == '\n')
            ++fPos;
        break;
    }
    // Decoded only after all the bytes are gathered, so a character whose bytes lie on both sides
    // of a refill still comes out whole.
    aLine = QString::fromUtf8(fLine);
    return true;
}

bool TNMEAFileLineReader::Close(QString& aError) {
    if (fHandle < 0)
        return true;
    const int handle = fHandle;
    // Cleared before the close, so that neither a second Close nor the destructor closes the
    // number again; the system may have given it to another file by then.
    fHandle = -1;
    fPos = fLength = 0;
    // No retry after EINTR: the descriptor is gone either way on Linux.
    if (::close(handle) != 0) {
        aError = SystemError(errno);
        return false;
    }
    return true;
}

// --- TFileReadingThread ---

TFileReadingThread::TFileReadingThread(int aSourceID, bool aValidateChecksum, TNMEADataMessageQueue* aQueue,
                                       TNMEAFilter* aFilter, std::uint32_t aNMEATimeOut,
                                       TReadingThreadStateEvent aOnNotify, TReadingLogEvent aOnLog,
                                       TSentenceReceivedEvent aOnSentenceReceived,
                                       TReadingProgressEvent aOnProgress, TReadingErrorEvent aOnError,
                                       TReadingTimeOutEvent aOnNMEATimeOut, const QString& aFileName,
                                       double aPlaybackSpeed, std::int32_t aStartLine)
    : TFileReadingThread(TReaderArgs::Of(aSourceID, aValidateChecksum, aQueue, aFilter, aNMEATimeOut,
                                         std::move(aOnNotify), std::move(aOnLog),
                                         std::move(aOnSentenceReceived), std::move(aOnProgress),
                                         std::move(aOnError), std::move(aOnNMEATimeOut)),
                         aFileName, aPlaybackSpeed, aStartLine) {}

TFileReadingThread::TFileReadingThread(const TReaderArgs& aArgs, const QString& aFileName,
                                       double aPlaybackSpeed, std::int32_t aStartLine)
    : TReadingThread(aArgs) {
    Log(Format(QStringLiteral("TFileReadingThread: %s, playbackspeed %.1f, startline %d"),
               {aFileName, aPlaybackSpeed, aStartLine}),
        TEngineLogLevel::llNormal);
    fExtractor = std::make_unique<TNMEASentenceExtractor>();
    // A failed open does not leave the constructor as an exception. It is reported, and with
    // fFileOpen still unset the first ReadSentence returns the done marker.
    try {
        fFileName = aFileName;
        fShortFilename = QFileInfo(aFileName).fileName();
        fReader = std::make_unique<TNMEAFileLineReader>(aFileName);
        fHandle = fReader->Handle();
        fFileOpen = true;
        fCountLines = CountNMEAFileLines(aFileName);
        // Progress is reported at every tenth line, not at each one.
        fUpdateInterval = 10;
        ReportProgress(fCountLines, 0);
    } catch (const std::exception& e) {
        ReportException(Format(QStringLiteral("Error opening file '%s': %s (Pcode: %d)"),
                               {aFileName, ExceptionMessage(e), 9011}),
                        9011);
    }
    fSpeedMultiplier = aPlaybackSpeed;
    fStartLine = aStartLine;
    // The skipping itself is left to the first ReadSentence, so that reading through a long file
    // does not hold up whoever creates the thread.
    fSkipToStartLine = true;
    fPause = false;
}

TFileReadingThread::~TFileReadingThread() {
    // As the base does on destruction: the stop report and the last log lines of a running
    // thread are not wanted. The thread reads the file and the extractor, so it ends before
    // either goes; a failing close is still reported.
    SetOnNotify(nullptr);
    SetOnLog(nullptr);
    Cancel();
    WaitFor();
    // Does nothing if playback already reached the end, since the reader was released there.
    CloseFileSafely();
}

double TFileReadingThread::GetSpeedMultiplier() const {
    TReaderLock lock(*this);
    return fSpeedMultiplier;
}

void TFileReadingThread::SetSpeedMultiplier(double aValue) {
    TReaderLock lock(*this);
    // WaitForPlaybackMoment compares against this value while it sleeps, so a change also ends a
    // wait that was planned at the old speed.
    fSpeedMultiplier = aValue;
}

bool TFileReadingThread::GetPause() const {
    TReaderLock lock(*this);
    return fPause;
}

void TFileReadingThread::SetPause(bool aValue) {
    TReaderLock lock(*this);
    // Takes effect in two places: GetNextSentence stops before its next line, and a sentence being
    // held back for its moment is released.
    fPause = aValue;
}

std::int64_t TFileReadingThread::GetCountLines() const {
    TReaderLock lock(*this);
    return fCountLines;
}

TReadingProgressEvent TFileReadingThread::GetOnUpdateControls() const {
    TReaderLock lock(*this);
    // Returns a copy, so the handler can be called without holding the lock and may itself use the
    // locked properties.
    return fOnUpdateControls;
}

void TFileReadingThread::SetOnUpdateControls(TReadingProgressEvent aValue) {
    TReaderLock lock(*this);
    fOnUpdateControls = std::move(aValue);
}

void TFileReadingThread::CloseFileSafely() {
    if (fReader) {
        QString error;
        const bool closed = fReader->Close(error);
        // Released only after Close has returned its error, which the destructor of the reader
        // would swallow. The empty pointer is also what makes a second call harmless.
        fReader.reset();
        fHandle = -1;
        fFileOpen = false;
        if (closed)
            Log(QStringLiteral("File closed successfully."), TEngineLogLevel::llDetailed);
        else
            // Its own text: a close that fails after a whole playback is no failure to open.
            ReportException(
                Format(QStringLiteral("Error closing file '%s': %s (Pcode: %d)"), {fFileName, error, 9012}),
                9012);
    }
    fFileOpen = false;
}

void TFileReadingThread::UpdateControls(std::int64_t aMax, std::int64_t aValue) {
    const TReadingProgressEvent handler = GetOnUpdateControls();
    if (!handler)
        return;
    const int id = GetSourceID();
    // The lambda refers to locals of this method, so it must have finished before the method
    // returns. Exceptions from the handler are caught inside it and logged, so they do not pass
    // through SyncToMain.
    SyncToMain([&] {
        try {
            handler(this, id, aMax, aValue);
        } catch (const std::exception& e) {
            Log(Format(QStringLiteral("Error: %s.UpdateControls - %s"),
                       {QString::fromLatin1(ClassName()), ExceptionMessage(e)}),
                TEngineLogLevel::llNormal);
        } catch (...) {
            LogCurrentException("TFileReadingThread.UpdateControls");
        }
    });
}

void TFileReadingThread::LogDiscarded() {
    if (fExtractor->TryTakeDiscarded(fDiscarded))
        LogSentence(fDiscarded, TSentenceStates{TSentenceState::ssRaw, TSentenceState::ssDiscarded});
}

bool TFileReadingThread::GetNextSentence(QString& aSentence) {
    // A line can hold more than one sentence, so what the extractor still has is handed out before
    // another line is read.
    const bool ready = fExtractor->TryExtract(aSentence);
    LogDiscarded();
    if (ready)
        return true;
    for (;;) {
        if (!fReader || fReader->EndOfStream() || Stopping())
            return false;
        if (GetPause()) {
            // Leaves the wait on a stop or a closed file too, not only when the pause ends; the
            // test below tells these cases apart.
            WaitWhile([this] { return GetPause() && !Stopping() && fFileOpen; });
            if (Stopping() || !fFileOpen)
                return false;
        }
        fReader->ReadLine(fLine);
        if (!fLine.isEmpty())
            fExtractor->Append(fLine);
        else
            LogSentence(QString(), TSentenceStates{TSentenceState::ssRaw, TSentenceState::ssDiscarded});
        // Counts lines, including empty ones, and not sentences, so that the value can be set
        // against fCountLines as progress.
        const std::int64_t read = ++fMessagesRead;
        if (read % fUpdateInterval == 0) {
            ReportProgress(fCountLines, read);
            UpdateControls(fCountLines, read);
        }
        const bool found = fExtractor->TryExtract(aSentence);
        LogDiscarded();
        if (found)
            return true;
    }
}

void TFileReadingThread::WaitForPlaybackMoment(const QString& aSentence) {
    TTime time = 0;
    if (!TryParseNMEATimestamp(aSentence, time))
        return; // no time of its own: it follows the sentence before it at once
    // The time is a fraction of a day: 12:00:00 is 0.5 and gives 43200000 ms. Rounding matters
    // because most fractions are not exact in binary, and cutting off could lose a millisecond.
    const auto timeOfDayMs = static_cast<std::int64_t>(std::llround(time * 86400000.0));
    // Read once, so that the plan and the test during the wait use the same value. The exact
    // comparison of doubles below works because it only asks whether the stored value was
    // replaced.
    const double speed = GetSpeedMultiplier();
    const TPlaybackPacer::TRelease release = fPacing.Plan(timeOfDayMs, speed, TickMs());
    if (!release.Wait)
        return;
    // Up to the moment the anchor gives, so oversleeping one wait does not delay the next
    // sentence; a pause, a new speed or a stop releases the sentence at once.
    const std::uint64_t now = TickMs();
    // A sentence whose moment has already passed goes out at once, which lets playback catch up
    // after a delay.
    if (now >= release.TargetTick)
        return;
    fWaitingForMoment = true;
    SlicedWait(static_cast<std::int64_t>(release.TargetTick - now),
               [&] { return Stopping() || GetPause() || GetSpeedMultiplier() != speed; });
    fWaitingForMoment = false;
}

TNMEADataMessage TFileReadingThread::ReadSentence() {
    TNMEADataMessage msg = TReadingThread::ReadSentence();
    if (!fFileOpen || !fReader) {
        msg.Sentence = NMEADoneMarker;
        return msg;
    }
    try {
        if (fSkipToStartLine) {
            while (!fReader->EndOfStream() && static_cast<std::int64_t>(fMessagesRead.load()) < fStartLine) {
                fReader->ReadLine(fLine);
                ++fMessagesRead;
            }
            fSkipToStartLine = false;
        }
        QString sentence;
        if (GetNextSentence(sentence)) {
            if (GetLogDetailed()) // formatted only when it is wanted: this runs for every sentence
                Log(Format(QStringLiteral("Read sentence: \"%s\""), {sentence}), TEngineLogLevel::llDetailed);
            // Only a valid sentence is paced and stamped here. An invalid one is still returned,
            // but without a wait.
            if (ValidateSentence(sentence, false)) {
                WaitForPlaybackMoment(sentence);
                msg.UTCTimestamp = NowUTC(); // the moment of release, not the time in the file
            }
            msg.Sentence = sentence;
            return msg;
        }
        // Reports the final position, which the interval of ten usually misses: with 57 lines the
        // last report in the loop was at 50. GetNextSentence also returns false on a stop, and
        // that ends here in the same way.
        const std::int64_t read = fMessagesRead.load();
        ReportProgress(fCountLines, read);
        UpdateControls(fCountLines, read);
        CloseFileSafely();
        Log(QStringLiteral("End of file reached."), TEngineLogLevel::llDetailed);
        msg.Sentence = NMEADoneMarker;
    } catch (const EFileIOError& e) {
        ReportException(Format(QStringLiteral("IOError encountered in ReadSentence: %s (Pcode: %d)"),
                               {e.Message(), 9013}),
                        9013);
    } catch (const std::exception& e) {
        ReportException(
            Format(QStringLiteral("Unexpected error in ReadSentence at class '%s': %s (Pcode: %d)"),
                   {ExceptionClassName(e), ExceptionMessage(e), 9013}),
            9013);
    }
    return msg;
}

int TFileReadingThread::FileHandle() const {
    // Read atomically because the reader thread sets it to -1 when it closes the file, while
    // others may ask for it.
    return fHandle.load();
}
