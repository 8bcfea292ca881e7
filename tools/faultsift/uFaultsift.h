#pragma once

// Faultsift's run: the command line, the console lines, the ZIP bundle and the exit code.
//
//   Faultsift --zip <path> --exe <name> [--days N] [--applog <path>]...
//
// Exit codes: 0 bundle written, 1 usage error (after the usage text), 2 run-time error (after
// "Error: <class> - <message>"). The bundle holds "wer-summary.txt", one "wer-full/…" report per
// recent crash, the application logs that could be read and "manifest.txt". Core files are
// listed, never packed.

#include "uWERAnalyzer.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <stdexcept>

struct zip;
typedef struct zip zip_t;

class QTextStream;

struct TFaultsiftArgs {
    QString ZipPath;
    QString ExeName;
    int Days = 30;
    QStringList AppLogs;
};

// Raised when the bundle cannot be written.
class EFaultsiftError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void WriteUsage(QTextStream& aOut);
// False on a usage error.
bool ParseArgs(const QStringList& aArgs, TFaultsiftArgs& aResult);
QString BuildSummaryAllReports(const std::vector<TWERReport>& aReports);
// "wer-full/<yyyymmdd-hhnnss>.txt", or "wer-full/unknown-<n>.txt" without a time; a name
// already in aUsed gets "-2", "-3", … before ".txt". The name is added to aUsed.
QString MakeFullReportEntryName(const TWERReport& aReport, int aNumber, QSet<QString>& aUsed);
// Raises EFaultsiftError.
void ZipAddString(zip_t* aZip, const QString& aEntryName, const QString& aText);
// Adds the file under its name without folder; false when it is missing. Raises when it exists
// but cannot be read.
bool ZipAddFileIfExists(zip_t* aZip, const QString& aPath);

// The whole run; aArgs without the program name.
int FaultsiftMain(const QStringList& aArgs, QTextStream& aOut);
