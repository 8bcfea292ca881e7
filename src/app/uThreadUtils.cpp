#include "uThreadUtils.h"

#include <QDir>
#include <QFile>

#include <boost/stacktrace/safe_dump_to.hpp>

#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void WriteThreadName(long aThreadId, const QByteArray& aName) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(aThreadId));
    if (comm.open(QIODevice::WriteOnly))
        comm.write(aName.left(15));
}

// Kept in static storage: nothing may be allocated inside the signal handler.
char gDumpFilename[4096] = {};

void OnCrash(int aSignal) {
    if (gDumpFilename[0])
        boost::stacktrace::safe_dump_to(gDumpFilename);
    ::signal(aSignal, SIG_DFL);
    ::raise(aSignal);
}

} // namespace

void NameRuntimeThreads(long aMainThreadId) {
    WriteThreadName(aMainThreadId, QByteArrayLiteral("QFMX main"));
    int number = 0;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks)
        if (task.toLong() != aMainThreadId)
            WriteThreadName(task.toLong(), "QFMX thread " + QByteArray::number(++number));
}

void InstallCrashHandler(const char* aDumpFilename) {
    std::strncpy(gDumpFilename, aDumpFilename, sizeof(gDumpFilename) - 1);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::signal(s, OnCrash);
}
