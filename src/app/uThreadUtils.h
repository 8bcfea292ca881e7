#pragma once

// Readable thread names for debuggers and crash reports: the main thread gets "QFMX main", the
// process's other threads present at that moment "QFMX thread 1", "QFMX thread 2", … (Linux
// keeps 15 characters of a name).
void NameRuntimeThreads(long aMainThreadId);

// Installs the handler that writes the call stack of a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) into aDumpFilename before the process ends as the signal says.
void InstallCrashHandler(const char* aDumpFilename);
