/*
 * Formats log records and writes them to files, with one writing thread at a time for each file
 * output. TLogWriter::Write checks its active flag and level mask and passes the text to the
 * outputs that accept the level. An output's Write appends the record to fPending under fLock; the
 * first thread there drains that buffer with the lock released, while others leave their record
 * and return. Close and Restart wait for the draining thread before they touch the descriptor. The
 * output list has its own lock, held shared for writing and exclusively for adding or removing
 * outputs.
 */
#include "uLogWriter.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

const char kHeader[] = "Date / Time;Process ID;Thread ID;Level;Value;\r\n";

// write() may take only part of the data, so the rest is offered again from where it stopped. An
// interrupted call is repeated; any other error returns false, possibly with part of the data in
// the file.
bool WriteAll(int aFd, const char* aData, std::size_t aSize) {
    while (aSize > 0) {
        const ssize_t n = ::write(aFd, aData, aSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        aData += n;
        aSize -= std::size_t(n);
    }
    return true;
}

// "hh:nn:ss.zzz;pid;tid;" in local time.
QByteArray RecordStart() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    const time_t secs = tv.tv_sec;
    localtime_r(&secs, &local);
    char buf[64];
    static const int pid = int(getpid());
    thread_local const int tid = int(gettid());
    // Microseconds are cut, not rounded, to milliseconds (999999 gives 999), so the field never
    // reaches 1000.
    const int n = std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d;%d;%d;", local.tm_hour, local.tm_min,
                                local.tm_sec, int(tv.tv_usec / 1000), pid, tid);
    return QByteArray(buf, n);
}

bool StartsWithTag(const QString& aText, qsizetype aPos, QLatin1StringView aTag) {
    return QStringView(aText).mid(aPos, aTag.size()).compare(aTag, Qt::CaseInsensitive) == 0;
}

} // namespace

QString LogWriterLevelName(TLogWriterLevel aLevel) {
    switch (aLevel) {
    case TLogWriterLevel::lwTrace:
        return QStringLiteral("Trace");
    case TLogWriterLevel::lwDebug:
        return QStringLiteral("Debug");
    case TLogWriterLevel::lwInfo:
        return QStringLiteral("Info");
    case TLogWriterLevel::lwWarning:
        return QStringLiteral("Warning");
    case TLogWriterLevel::lwError:
        return QStringLiteral("Error");
    case TLogWriterLevel::lwException:
        return QStringLiteral("Exception");
    }
    return QString();
}

QString StripLogMarkup(const QString& aText) {
    if (!aText.contains(u'<'))
        return aText;
    QString out;
    out.reserve(aText.size());
    const qsizetype n = aText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = aText[i];
        if (c != u'<') {
            out += c;
            continue;
        }
        // Both blanks are needed: in "a < b" the sign is text, in "a <b" it may open a tag. At
        // either end of the text the blank counts as missing.
        const bool blankBefore = i > 0 && aText[i - 1] == u' ';
        const bool blankAfter = i + 1 < n && aText[i + 1] == u' ';
        if (blankBefore && blankAfter) {
            out += c;
            continue;
        }
        bool replaced = false;
        for (QLatin1StringView tag :
             {QLatin1StringView("<br>"), QLatin1StringView("<br/>"), QLatin1StringView("<hr>")})
            if (StartsWithTag(aText, i, tag)) {
                out += QLatin1StringView("\r\n");
                // The loop's own ++i steps over the closing bracket: a four-character tag at 5
                // leaves i at 8, and reading goes on at 9.
                i += tag.size() - 1;
                replaced = true;
                break;
            }
        if (replaced)
            continue;
        // A ">" with a blank on each side is text, not the end of a tag.
        qsizetype close = aText.indexOf(u'>', i + 1);
        while (close > 0 && close + 1 < n && aText[close - 1] == u' ' && aText[close + 1] == u' ')
            close = aText.indexOf(u'>', close + 1);
        if (close < 0) {
            out += c;
            continue;
        }
        i = close;
    }
    return out;
}

TLogFileOutput::TLogFileOutput(const QString& aFileName, unsigned aLevels)
    : fFileName(aFileName), fLevels(aLevels) {}

TLogFileOutput::~TLogFileOutput() {
    Close();
}

// aLock must hold fLock; wait() lets go of it meanwhile so that the writing thread can finish.
// fWaiters spares that thread the notification when nobody waits.
void TLogFileOutput::WaitForFlushUnlocked(std::unique_lock<std::mutex>& aLock) {
    ++fWaiters;
    fWrittenCond.wait(aLock, [this] { return !fFlushing; });
    --fWaiters;
}

bool TLogFileOutput::Restart(QString* aError) {
    std::unique_lock lock(fLock);
    WaitForFlushUnlocked(lock);
    fPending.clear();
    if (fFd >= 0) {
        ::close(fFd);
        fFd = -1;
    }
    fHeaderWritten = false;
    const QByteArray path = fFileName.toLocal8Bit();
    // The log holds e-mail addresses, positions and device names: readable by its owner only.
    fFd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fFd < 0) {
        if (aError)
            *aError = QStringLiteral("%1: %2").arg(fFileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // Another holder of the lock is an older run still writing; the file is ours anyway.
    (void)::flock(fFd, LOCK_EX | LOCK_NB);
    return true;
}

void TLogFileOutput::Close() {
    std::unique_lock lock(fLock);
    WaitForFlushUnlocked(lock);
    if (fFd >= 0) {
        ::close(fFd);
        fFd = -1;
    }
}

bool TLogFileOutput::IsOpen() const {
    std::lock_guard lock(fLock);
    return fFd >= 0;
}

void TLogFileOutput::Write(TLogWriterLevel aLevel, const QString& aText) {
    QByteArray record = RecordStart();
    record += LogWriterLevelName(aLevel).toLatin1();
    record += ';';
    record += StripLogMarkup(aText).toUtf8();
    record += ";\r\n";
    // The record is complete before the lock is taken, so threads hold each other up only for the
    // append.
    std::unique_lock lock(fLock);
    if (fFd < 0)
        return;
    // The header goes out with the first record, so a restarted file without records stays empty.
    if (!fHeaderWritten) {
        fPending += kHeader;
        fHeaderWritten = true;
    }
    fPending.append(record.constData(), std::size_t(record.size()));
    if (fFlushing)
        return; // the thread that is writing takes this record along before it stops
    fFlushing = true;
    while (!fPending.empty()) {
        std::string batch;
        batch.swap(fPending);
        // Close and Restart wait while fFlushing is set, so this descriptor stays open during the
        // unlocked write.
        const int fd = fFd;
        lock.unlock();
        // A full disk loses these records but must not stop the program.
        (void)WriteAll(fd, batch.data(), batch.size());
        batch.clear();
        lock.lock();
        // Only with nothing pending: otherwise the swap would move newly arrived records into
        // batch, which is lost at the end of the round.
        if (fPending.empty())
            fPending.swap(batch); // keep the buffer for the next round
    }
    fFlushing = false;
    if (fWaiters > 0)
        fWrittenCond.notify_all();
}

TLogFileOutput* TLogWriter::RegisterFileOutput(const QString& aFileName, unsigned aLevels) {
    std::unique_lock lock(fOutputsLock);
    fOutputs.push_back(std::make_unique<TLogFileOutput>(aFileName, aLevels));
    return fOutputs.back().get();
}

// The exclusive lock waits for writes under way, which hold it shared, so an output is not
// destroyed while a thread is in its Write.
void TLogWriter::UnregisterOutput(TLogFileOutput* aOutput) {
    std::unique_lock lock(fOutputsLock);
    std::erase_if(fOutputs, [aOutput](const auto& o) { return o.get() == aOutput; });
}

void TLogWriter::UnregisterAll() {
    std::unique_lock lock(fOutputsLock);
    fOutputs.clear();
}

std::size_t TLogWriter::OutputCount() const {
    std::shared_lock lock(fOutputsLock);
    return fOutputs.size();
}

void TLogWriter::Deactivate() {
    // Cleared first, so that new records stop at the check in Write; one already past it is
    // written before the close or dropped after it.
    fActive = false;
    std::shared_lock lock(fOutputsLock);
    for (auto& o : fOutputs)
        o->Close();
}

bool TLogWriter::Clear(QString* aError) {
    std::shared_lock lock(fOutputsLock);
    for (auto& o : fOutputs)
        if (!o->Restart(aError))
            return false;
    return true;
}

void TLogWriter::Write(TLogWriterLevel aLevel, const QString& aText) {
    if (!fActive || (fLevels & LogWriterLevelBit(aLevel)) == 0)
        return;
    std::shared_lock lock(fOutputsLock);
    for (auto& o : fOutputs)
        if (o->Accepts(aLevel))
            o->Write(aLevel, aText);
}
