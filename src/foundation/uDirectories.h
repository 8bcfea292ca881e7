#pragma once

// Every folder and fixed file path of the program, decided once at start-up by
// SetDirectories and read by everyone afterwards. Folder values end with a path separator
// (overrides from "directories.ini" are used exactly as written).
//
// The per-user roots follow the XDG base directories under "Kestrava/QuillmereFMX":
//   configuration ($XDG_CONFIG_HOME)  gAppDataProductPath: the main ini file, "directories.ini"
//   data ($XDG_DATA_HOME)             gDataProductPath: layers, overlays, areas, notices, AIS …
//   cache ($XDG_CACHE_HOME)           gCacheProductPath: map tiles and the program's Temp folder
//   documents (XDG documents folder)  gAppDocumentsPath: routes, tracks, notes, logs …
// The program's temporary files live in the private cache root rather than in the shared
// /tmp, where another user could take a predictable folder name first.

#include <QString>
#include <QStringList>

extern QString gAppDataPath;        // $XDG_CONFIG_HOME (no trailing separator)
extern QString gAppDataProductPath; // gAppDataPath + "/Kestrava/QuillmereFMX" (no trailing separator)
extern QString gDataProductPath;    // $XDG_DATA_HOME + "/Kestrava/QuillmereFMX" (no trailing separator)
extern QString gCacheProductPath;   // $XDG_CACHE_HOME + "/Kestrava/QuillmereFMX" (no trailing separator)
extern QString gExePathName;
extern QString gExePath;
extern QString gExeName;
extern QString gIniFilename;
// The SQLite library the program runs with (the shared library it was linked against).
extern QString gSQLite3Filename;

extern QString gTempDir;
extern QString gNautiloftDir;
extern QString gNautiloftCacheDir;
extern QString gAISDir;
extern QString gAISCacheDir;
extern QString gLayerDir;
extern QString gUserLayerDir;
extern QString gOverlaysDir;
extern QString gTileCacheDir;
extern QString gTileArchiveDir;
extern QString gLocalAreaCatalogDir;
extern QString gNoticesDir;
extern QString gNMEAEngineDir;
extern QString gAdminTasksDir;

extern QString gDocumentsPath;
extern QString gAppDocumentsPath;
extern QString gLogDir;
extern QString gNMEARecordingsDir;
extern QString gRoutesDir;
extern QString gTracksDir;
extern QString gNotesDir;
extern QString gSharesDir;
extern QString gLibraryDir;

extern QString gAISCacheFilename;
extern QString gLocalAreaCatalogFilename;
extern QString gAdminTasksFilename;
extern QString gLogDirName; // the log file path

void SetDirectories();
void SetRootDirectory();
void CreateRootDirectoryName();
void CreateDirectoryNames(const QString& aDirIniFilename);
void CreateDirIniFile(const QString& aFilename);
// The value of a key of section "directories" of the override file while it is open, else
// aDefault.
QString ReadOrDefault(const QString& aKey, const QString& aDefault);
// Makes sure one folder exists and logs how that went; raises nothing.
void ForceDirectories(const QString& aName, const QString& aPath);
// The override file of the running program ("directories.ini" in gAppDataProductPath).
QString DirIniFilename();

void DirectoriesToList(QStringList* aList);
QString GetDirectories();
bool IsOnlyReadmeFile(const QString& aFolder);

QString GetAccountPath();
void SaveAccountPath();
bool AccountChanged();
