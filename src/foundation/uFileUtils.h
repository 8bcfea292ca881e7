#pragma once

// File names and file facts. No state, no threads; safe from any thread.

#include "uFormatSettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Writes aBytes as the whole new content of aFileName through the atomic save: when a write,
// the flush or the sync fails (a full disk), the old file stays as it was, byte for byte. The
// failure is logged as "<aWho>: cannot write '<file>': <reason>"; false then, with the
// system's reason in aError when given.
bool SaveFileLogged(const QString& aWho, const QString& aFileName, const QByteArray& aBytes,
                    QString* aError = nullptr);
// The log line of a save that failed, for saves that stream into a TAtomicFile themselves.
void LogSaveFailure(const QString& aWho, const QString& aFileName, const QString& aReason);

// Copies an existing file (overwriting) to "<name>_bkup_<yyyymmddhhnnss><ext>" beside it and
// returns the copy's path; empty when the file does not exist or the copy fails (logged; no
// half copy is left).
QString BackupFile(const QString& aOriginalFileName);
// A byte count as a readable size: "1024 Bytes", "1 KB", "1.5 KB" (the decimal separator of
// the default format settings, at most one decimal).
QString ConvertBytes(std::int64_t aBytes);
// The same with the decimal separator of aSettings: a size on screen is written in the
// program's language ("52,5 GB" in Dutch).
QString ConvertBytes(std::int64_t aBytes, const TFormatSettings& aSettings);
// The total size of the files in aDir, and of its subfolders when aSubdir is true (folders
// whose name begins with "." are left out, links to folders are not followed).
std::int64_t GetDirSize(const QString& aDir, bool aSubdir);
// Free bytes on the volume that holds aDir (its nearest existing folder); 0 when no volume
// can be found for it (an empty or relative path), -1 when the volume is not ready.
std::int64_t FreeSpace(const QString& aDir);
// A new, empty, private (0600) file "TempFile_<yyyymmddhhnnsszzz><random>.tmp" in the temporary
// folder, created exclusively so that no other user can take or predict it; empty when none
// could be created.
QString GetTempFilename();
// UniqueFilename(aFilename, "") when the file is in use by another process, else aFilename.
QString UniqueFilenameIfInUse(const QString& aFilename);
// aBasename with aNewExt (when given); when that exists, the first free "<name> 0001<ext>", …
QString UniqueFilename(const QString& aBasename, const QString& aNewExt);
// aFullName when free, else the first free "<name>_1<ext>", "<name>_2<ext>", …
QString GetUniqueFilename(const QString& aFullName);
// "<aDir>/<name of aFilename><aFiller><ext>", else the first free "… (1)<ext>", "… (2)<ext>", …
QString GetUniqueFilename(const QString& aDir, const QString& aFiller, const QString& aFilename);
// The file name without folder and without its last extension.
QString FilenamePart(const QString& aFilename);
// True when the file exists and another process holds it locked, or it cannot be opened for
// writing; false for a missing file.
bool IsFileInUse2(const QString& aFilename);
// The number of lines (LF-terminated, plus a last unterminated one); -1 when the file does not
// exist or cannot be read.
std::int64_t CountLinesInFile(const QString& aFileName);
