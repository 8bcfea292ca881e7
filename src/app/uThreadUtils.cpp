/*
 * Names the process's threads and writes a text dump when a fatal signal arrives. The crash work
 * is split in two: InstallCrashHandler runs in normal context, fills the static buffers with
 * folder, program name and header, and registers OnCrash last. OnCrash then builds a file name and
 * writes the report from those buffers through the small writers, which format numbers on the
 * stack. After that it restores the default action and raises the signal again, so the process
 * still ends by that signal.
 */
#include "uThreadUtils.h"

#include <QDir>
#include <QFile>

#include <boost/stacktrace/safe_dump_to.hpp>

#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// Linux keeps 15 bytes of a thread name plus a terminator. A file that can't be opened, for
// instance because the thread has ended, is skipped silently.
void WriteThreadName(long aThreadId, const QByteArray& aName) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(aThreadId));
    if (comm.open(QIODevice::WriteOnly))
        comm.write(aName.left(15));
}

// Kept in static storage: nothing may be allocated inside the signal handler.
char gCrashFolder[4096] = {};
char gCrashProgram[256] = {};
char gCrashHeader[8192] = {};
// The header is a counted run of bytes: when it fills its buffer there is no terminating zero, so
// it must be written with this length.
std::size_t gCrashHeaderLength = 0;

// A small writer on a descriptor that only uses write(2).
struct TSafeWriter {
    int Fd;
    void Text(const char* aText) const {
        std::size_t n = 0;
        while (aText[n])
            ++n;
        Bytes(aText, n);
    }
    // write may accept fewer bytes than asked, so the loop goes on from where it stopped. On an
    // error or zero the rest is dropped.
    void Bytes(const char* aData, std::size_t aLength) const {
        while (aLength > 0) {
            const ssize_t n = ::write(Fd, aData, aLength);
            if (n <= 0)
                return;
            aData += n;
            aLength -= static_cast<std::size_t>(n);
        }
    }
    // Fills the buffer from its end, lowest digit first, then pads with zeros to aWidth: 7 with
    // width 2 gives "07". The do loop makes 0 come out as "0".
    void Unsigned(unsigned long long aValue, int aWidth = 0) const {
        char buffer[24];
        int i = sizeof(buffer);
        do {
            buffer[--i] = static_cast<char>('0' + aValue % 10);
            aValue /= 10;
        } while (aValue && i > 0);
        while (sizeof(buffer) - i < static_cast<std::size_t>(aWidth) && i > 0)
            buffer[--i] = '0';
        Bytes(buffer + i, sizeof(buffer) - i);
    }
    void Hex(unsigned long long aValue) const {
        // Room for "0x" and the 16 digits of a 64-bit value.
        char buffer[18];
        int i = sizeof(buffer);
        do {
            buffer[--i] = "0123456789abcdef"[aValue & 0xF];
            aValue >>= 4;
        } while (aValue && i > 2);
        buffer[--i] = 'x';
        buffer[--i] = '0';
        Bytes(buffer + i, sizeof(buffer) - i);
    }
};

// Appends to a fixed buffer (used in the handler for the file name).
struct TSafeBuffer {
    char* Data;
    std::size_t Size;
    std::size_t Length = 0;
    void Text(const char* aText) {
        // Text that doesn't fit is cut; one byte is always kept for the terminator, so Data stays
        // a valid C string.
        for (; *aText && Length + 1 < Size; ++aText)
            Data[Length++] = *aText;
        Data[Length] = 0;
    }
    void Unsigned(unsigned long long aValue, int aWidth) {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + aValue % 10);
            aValue /= 10;
        } while (aValue && n < 23);
        // The digits are stored in reverse, so the padding zeros appended here come out in front.
        while (n < aWidth && n < 23)
            digits[n++] = '0';
        while (n > 0 && Length + 1 < Size)
            Data[Length++] = digits[--n];
        Data[Length] = 0;
    }
};

const char* SignalName(int aSignal) {
    switch (aSignal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "SIGNAL";
    }
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), without the C library.
void CivilFromDays(long long aDays, int& aYear, unsigned& aMonth, unsigned& aDay) {
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day is the last day
    // of the year and needs no special case. Day 0 of the input becomes 719468: era 4, doe 135080,
    // yoe 369, doy 306, mp 10, which gives 1 January 1970.
    aDays += 719468;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so negative days are
    // shifted first to round down.
    const long long era = (aDays >= 0 ? aDays : aDays - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(aDays - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months counted from March as 0; the 153 comes from the 153 days in each run of five months
    // from March.
    const unsigned mp = (5 * doy + 2) / 153;
    aDay = doy - (153 * mp + 2) / 5 + 1;
    aMonth = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the extra 1.
    aYear = static_cast<int>(yoe + era * 400 + (aMonth <= 2));
}

// Copies /proc/self/maps into the file as "Map=" lines.
void WriteModuleMap(const TSafeWriter& aOut) {
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char buffer[4096];
    // Kept across reads, so a line split over two buffers gets one prefix.
    bool lineStart = true;
    for (;;) {
        const ssize_t n = ::read(maps, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        std::size_t from = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            // The prefix waits for the first byte of the next line, so the final newline leaves no
            // empty "Map=" behind. What was gathered up to here is flushed first.
            if (lineStart) {
                aOut.Bytes(buffer + from, i - from);
                aOut.Text("Map=");
                from = i;
                lineStart = false;
            }
            if (buffer[i] == '\n')
                lineStart = true;
        }
        aOut.Bytes(buffer + from, static_cast<std::size_t>(n) - from);
    }
    ::close(maps);
}

void OnCrash(int aSignal, siginfo_t* aInfo, void* aContext) {
    // Without a folder no dump is written, but the signal is still raised again below.
    if (gCrashFolder[0]) {
        const time_t now = ::time(nullptr);
        int year = 1970;
        unsigned month = 1, day = 1;
        CivilFromDays(static_cast<long long>(now) / 86400, year, month, day);
        // The name carries UTC time: 100000 seconds is day 1 with 13600 left, giving
        // 19700102-034640.
        const long long secs = static_cast<long long>(now) % 86400;
        char name[4600];
        TSafeBuffer path{name, sizeof(name)};
        path.Text(gCrashFolder);
        path.Text(gCrashProgram);
        path.Text("_crash_");
        path.Unsigned(static_cast<unsigned long long>(year), 4);
        path.Unsigned(month, 2);
        path.Unsigned(day, 2);
        path.Text("-");
        path.Unsigned(static_cast<unsigned long long>(secs / 3600), 2);
        path.Unsigned(static_cast<unsigned long long>(secs / 60 % 60), 2);
        path.Unsigned(static_cast<unsigned long long>(secs % 60), 2);
        path.Text("_");
        path.Unsigned(static_cast<unsigned long long>(::getpid()), 0);
        const std::size_t stem = path.Length;
        int fd = -1;
        // O_EXCL refuses an existing file, so an earlier dump is never overwritten. The first try
        // has no number, later ones add _2 up to _99 after the stem; an error other than EEXIST
        // ends the search.
        for (int attempt = 1; fd < 0 && attempt < 100; ++attempt) {
            path.Length = stem;
            if (attempt > 1) {
                path.Text("_");
                path.Unsigned(static_cast<unsigned long long>(attempt), 0);
            }
            path.Text(".dump");
            fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        if (fd >= 0) {
            const TSafeWriter out{fd};
            out.Text("[Crash]\nEventType=");
            out.Text(SignalName(aSignal));
            out.Text("\nSignal=");
            out.Unsigned(static_cast<unsigned long long>(aSignal));
            out.Text("\n");
            out.Bytes(gCrashHeader, gCrashHeaderLength);
            out.Text("Pid=");
            out.Unsigned(static_cast<unsigned long long>(::getpid()));
            out.Text("\nEventTime=");
            out.Unsigned(static_cast<unsigned long long>(now));
            out.Text("\nFaultAddress=");
            out.Hex(reinterpret_cast<unsigned long long>(aInfo ? aInfo->si_addr : nullptr));
            out.Text("\n");
#if defined(__x86_64__)
            if (aContext) {
                out.Text("FaultPC=");
                out.Hex(static_cast<unsigned long long>(
                    static_cast<ucontext_t*>(aContext)->uc_mcontext.gregs[REG_RIP]));
                out.Text("\n");
            }
#elif defined(__aarch64__)
            if (aContext) {
                out.Text("FaultPC=");
                out.Hex(static_cast<unsigned long long>(static_cast<ucontext_t*>(aContext)->uc_mcontext.pc));
                out.Text("\n");
            }
#else
            (void)aContext;
#endif
            out.Text("[Frames]\n");
            // Filled with raw return addresses. The count can include a closing null frame, so the
            // loop stops at null too.
            static void* frames[128];
            const std::size_t count = boost::stacktrace::safe_dump_to(frames, sizeof(frames));
            for (std::size_t i = 0; i < count && i < 128; ++i) {
                if (!frames[i])
                    break;
                out.Text("Frame=");
                out.Hex(reinterpret_cast<unsigned long long>(frames[i]));
                out.Text("\n");
            }
            // Modules load at varying addresses, so the frames above can be resolved only with
            // this map of the same run.
            out.Text("[Modules]\n");
            WriteModuleMap(out);
            ::close(fd);
        }
    }
    ::signal(aSignal, SIG_DFL);
    ::raise(aSignal);
}

} // namespace

// Names the threads that exist at the moment of the call, numbered from 1 without counting the
// main thread. The prefix takes 12 of the 15 bytes, leaving three for the number.
void NameRuntimeThreads(long aMainThreadId) {
    // The main thread's name is the process's name, by which pgrep -x, top and killall find the
    // program: it keeps the one the system gave it.
    int number = 0;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks)
        if (task.toLong() != aMainThreadId)
            WriteThreadName(task.toLong(), "QFMX thread " + QByteArray::number(++number));
}

void InstallCrashHandler(const char* aFolder, const char* aProgramName, const char* aVersion) {
    // Leaves two bytes free, for the slash added below and the terminator. The handler appends the
    // program name directly, so the folder must end in a slash.
    std::strncpy(gCrashFolder, aFolder, sizeof(gCrashFolder) - 2);
    const std::size_t folderLength = std::strlen(gCrashFolder);
    if (folderLength > 0 && gCrashFolder[folderLength - 1] != '/')
        gCrashFolder[folderLength] = '/';
    std::strncpy(gCrashProgram, aProgramName, sizeof(gCrashProgram) - 1);
    // Everything the handler writes that is known now is written into the header now.
    char exe[4096] = {};
    // readlink adds no terminator, so a byte is reserved for it. On failure exe stays empty and so
    // does AppPath.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0)
        exe[n] = 0;
    const QByteArray header = "AppName=" + QByteArray(aProgramName) + "\nAppPath=" + QByteArray(exe) +
                              "\nAppVersion=" + QByteArray(aVersion) +
                              "\nOSVersion=" + QSysInfo::prettyProductName().toUtf8() + ' ' +
                              QSysInfo::kernelType().toUtf8() + ' ' + QSysInfo::kernelVersion().toUtf8() +
                              ' ' + QSysInfo::currentCpuArchitecture().toUtf8() + '\n';
    gCrashHeaderLength = std::min<std::size_t>(static_cast<std::size_t>(header.size()), sizeof(gCrashHeader));
    std::memcpy(gCrashHeader, header.constData(), gCrashHeaderLength);
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    // SA_SIGINFO selects the handler form with fault address and context. SA_RESETHAND restores
    // the default action on entry, so the same fault inside the handler ends the process instead
    // of looping.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // Registered last, when the buffers the handler reads are complete.
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(s, &action, nullptr);
}
