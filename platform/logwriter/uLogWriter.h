#pragma once

// The log writer behind the application log: a logger with a level filter that hands each
// record to its file outputs, each with a level filter of its own.
//
// A file output writes a CSV-like text file: a header line of column titles, then one record
// per call of the time of day, process id, thread id, level name and text, each followed by
// ";", ended by CR LF. Texts are neither quoted nor escaped (a call stack spans several
// physical lines), but simple HTML markup is stripped so that texts meant for a browser view
// read well in a text editor.
//
// Records reach the file whole, through one write() at a time, so records of different
// threads never mix; records that arrive while a write is under way go together in the next
// write of the same thread, which returns only when nothing is left. Without other writers
// a call returns once its record is in the file, so a crash loses at most the records of
// the last microseconds. While a file is open it carries an exclusive flock(), which other
// processes (and a second start of the program) can test to see that the file is in use.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

enum class TLogWriterLevel { lwTrace, lwDebug, lwInfo, lwWarning, lwError, lwException };

// Level sets are bit masks: one bit per level in the order above, then "all" and "custom".
constexpr unsigned LogWriterLevelBit(TLogWriterLevel aLevel) {
    return 1u << unsigned(aLevel);
}
inline constexpr unsigned cLogWriterAll = 64;
inline constexpr unsigned cLogWriterCustom = 128;

// "Trace", "Debug", "Info", "Warning", "Error", "Exception".
QString LogWriterLevelName(TLogWriterLevel aLevel);

// "<BR>", "<BR/>" and "<HR>" (any case) become line breaks; a "<" or ">" with a blank on each
// side stays; any other text from a "<" to the next ">" is dropped. A "<" without a closing
// ">" stays, so a text is never cut off at its end.
QString StripLogMarkup(const QString& aText);

class TLogFileOutput {
public:
    TLogFileOutput(const QString& aFileName, unsigned aLevels);
    ~TLogFileOutput();
    TLogFileOutput(const TLogFileOutput&) = delete;
    TLogFileOutput& operator=(const TLogFileOutput&) = delete;

    QString FileName() const { return fFileName; }
    unsigned Levels() const { return fLevels; }
    void SetLevels(unsigned aLevels) { fLevels = aLevels; }
    bool Accepts(TLogWriterLevel aLevel) const { return (fLevels & LogWriterLevelBit(aLevel)) != 0; }

    // Begins the file afresh: what was there is gone and an empty file is open for writing.
    // False, with the reason in aError, when the file cannot be created.
    bool Restart(QString* aError = nullptr);
    // Closes the file (and lets go of its lock); later records are dropped until Restart.
    void Close();
    bool IsOpen() const;

    void Write(TLogWriterLevel aLevel, const QString& aText);

private:
    void WaitForFlushUnlocked(std::unique_lock<std::mutex>& aLock);

    mutable std::mutex fLock;
    std::condition_variable fWrittenCond;
    const QString fFileName;
    std::atomic<unsigned> fLevels;
    int fFd = -1;
    bool fHeaderWritten = false;
    // Records that arrive while one thread writes wait here; that thread writes them too
    // before it returns, so a record is never left behind.
    std::string fPending;
    bool fFlushing = false;
    int fWaiters = 0; // Close and Restart waiting for the write under way
};

class TLogWriter {
public:
    TLogWriter() = default;
    TLogWriter(const TLogWriter&) = delete;
    TLogWriter& operator=(const TLogWriter&) = delete;

    // The writer owns its outputs; the pointer stays valid until the output is unregistered.
    TLogFileOutput* RegisterFileOutput(const QString& aFileName, unsigned aLevels);
    void UnregisterOutput(TLogFileOutput* aOutput);
    void UnregisterAll();
    std::size_t OutputCount() const;

    unsigned Levels() const { return fLevels; }
    void SetLevels(unsigned aLevels) { fLevels = aLevels; }

    bool Active() const { return fActive; }
    void Activate() { fActive = true; }
    // Stops writing and closes the files; the outputs stay registered.
    void Deactivate();
    // Restarts every file output (see TLogFileOutput::Restart); false at the first failure.
    bool Clear(QString* aError = nullptr);

    // Hands the text to every output that accepts the level, when the writer is active and
    // its own filter lets the level pass. Safe from any thread.
    void Write(TLogWriterLevel aLevel, const QString& aText);

private:
    mutable std::shared_mutex fOutputsLock;
    std::vector<std::unique_ptr<TLogFileOutput>> fOutputs;
    std::atomic<bool> fActive{false};
    std::atomic<unsigned> fLevels{~0u};
};
