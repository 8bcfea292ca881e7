#pragma once

// Readable thread names for debuggers and crash reports: the process's threads present at that
// moment other than the main one get "QFMX thread 1", "QFMX thread 2", … (Linux keeps 15
// characters of a name). The main thread keeps the process's own name.
void NameRuntimeThreads(long aMainThreadId);

// Installs the handler of a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT): before the process
// ends as the signal says, it writes a crash file of its own into aFolder,
// "<aProgramName>_crash_<yyyymmdd-hhnnss>_<pid>.dump" (the time in UTC), created exclusively
// with mode 0600. The file holds key=value lines: the event (signal name and number), the
// program, its path, aVersion, the system, the process id, the time (seconds since 1970), the
// faulting instruction and address, the call stack ("Frame=") and the module load map ("Map=",
// the process's mappings), so that the addresses of a position-independent program can still be
// resolved afterwards. The handler itself makes only async-signal-safe calls.
void InstallCrashHandler(const char* aFolder, const char* aProgramName, const char* aVersion);
// The name pattern of those files, for the tools that collect them.
inline constexpr const char* CrashFilePattern = "*_crash_*.dump";
