#pragma once

// The crash reports Faultsift collects, and their reader.
//
// On this system the reports come from two places:
// - systemd-coredump's entries in the journal the user can read (every crash of a program of
//   this user that the system caught). The journal is the system's own, or the journal
//   directory named by the environment variable FAULTSIFT_JOURNAL_DIR (a folder of ".journal"
//   files, as systemd-journal-remote writes them); only entries of the user's own processes
//   (COREDUMP_UID) are read. A journal that cannot be opened counts as inaccessible.
// - the program's own crash files ("<name>_crash_<yyyymmdd-hhnnss>_<pid>.dump", key=value
//   lines with the frames and the module load map) in the folders of the application logs.
//
// How the report fields are filled from a coredump entry: ExeName is the file name of
// COREDUMP_EXE, EventName COREDUMP_SIGNAL_NAME, ExceptionCode COREDUMP_SIGNAL, Timestamp
// COREDUMP_TIMESTAMP (the entry's own time when missing), the core file COREDUMP_FILENAME is
// the dump (listed, never packed); the entry's fields are the raw pairs (the core itself,
// field COREDUMP, only by its size), so its MESSAGE with the stack trace is in the full
// report. Fields the entry does not have stay empty.
//
// The scan statistics keep their names: "folders" are journal entries (TotalFoldersScanned,
// FoldersWithReportWer, FoldersMatched), "metadata files" the crash files.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

struct TWERKeyValue {
    QString Key;
    QString Value;
};

struct TWERReport {
    QString Folder;
    // Local time; invalid means that the report carries no time.
    QDateTime Timestamp;
    QString ExeName;
    QString ExeVersion;
    QString OSVersion;
    QString EventName;
    QString ExceptionCode;
    QString FaultModule;
    QString BucketID;
    bool HasMiniDump = false;
    QString MiniDumpPath;
    // Where the report was read from; empty when none could be read (never kept then).
    QString RawReportPath;
    std::vector<TWERKeyValue> RawKeyValues;
    QString ParseError;
};

struct TWERScanStats {
    int PathsExisting = 0;
    int PathsInaccessible = 0;
    int TotalFoldersScanned = 0;
    int FoldersWithReportWer = 0;
    int FoldersMatched = 0;
    int MetadataFilesScanned = 0;
    int MetadataFilesMatched = 0;
};

class TWERReportReader {
public:
    // Environment variable naming a journal directory to read instead of the system journal.
    static constexpr const char* JournalDirVariable = "FAULTSIFT_JOURNAL_DIR";

    // One crash file of the program.
    static TWERReport ReadCrashFile(const QString& aPath);
    // The coredump entries of the journal, in time order, of any of the executables.
    static std::vector<TWERReport> ReadJournal(const QStringList& aExeNames, TWERScanStats& aStats);
    // Every report of the executables: the journal's, then the crash files of aCrashFolders.
    static std::vector<TWERReport> FindReportsWithStats(const QStringList& aExeNames,
                                                        const QStringList& aCrashFolders,
                                                        TWERScanStats& aStats);
    static QString FormatSummary(const TWERReport& aReport);
    static QString FormatFullReport(const TWERReport& aReport);
    // Whether the program runs as the superuser (it never needs to).
    static bool IsRunningElevated();

    // "key=value" lines: empty lines and lines beginning with "[" skipped, the key trimmed, the
    // value as it stands; a line without "=" is skipped.
    static std::vector<TWERKeyValue> ParseKeyValueLines(const QString& aText);
    // The text of a file: UTF-8 or UTF-16 by its byte order mark, else UTF-8.
    static QString ReadAllTextWithBOM(const QString& aPath);
};
