/*
 * Works out the folders and fixed files of the program, keeps them in globals and creates the
 * folders. SetDirectories drives it: the per-user roots come first, then the override file is read
 * and the paths are built from it or from the roots, and last the folders are made and logged. The
 * globals are plain strings without a lock, empty until that run has filled them. The functions at
 * the end list the paths for display and compare the documents folder with the one stored in the
 * main ini file.
 */
#include "uDirectories.h"

#include "uFileUtils.h"
#include "uIniFile.h"
#include "uLogging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <system_error>

QString gAppDataPath;
QString gAppDataProductPath;
QString gDataProductPath;
QString gCacheProductPath;
QString gExePathName;
QString gExePath;
QString gExeName;
QString gIniFilename;
QString gSQLite3Filename;

QString gTempDir;
QString gNautiloftDir;
QString gNautiloftCacheDir;
QString gAISDir;
QString gAISCacheDir;
QString gLayerDir;
QString gUserLayerDir;
QString gOverlaysDir;
QString gTileCacheDir;
QString gTileArchiveDir;
QString gLocalAreaCatalogDir;
QString gNoticesDir;
QString gNMEAEngineDir;
QString gAdminTasksDir;

QString gDocumentsPath;
QString gAppDocumentsPath;
QString gLogDir;
QString gNMEARecordingsDir;
QString gRoutesDir;
QString gTracksDir;
QString gNotesDir;
QString gSharesDir;
QString gLibraryDir;

QString gAISCacheFilename;
QString gLocalAreaCatalogFilename;
QString gAdminTasksFilename;
QString gLogDirName;

namespace {

// Begins with a separator and ends without one, so it is appended to roots that have no trailing
// separator.
const QString kProductRoot = QStringLiteral("/Kestrava/QuillmereFMX");
const QString kDirIniName = QStringLiteral("directories.ini");
const QString kSection = QStringLiteral("directories");

// Empty until SetDirectories sets it; DirIniFilename hands it out.
QString fDirIniFilename;
// The override file while CreateDirectoryNames reads it.
std::unique_ptr<TIniFile> gDirIni;

// cleanPath drops a trailing separator, which keeps the product root appended later from producing
// a double one.
QString Location(QStandardPaths::StandardLocation aLocation) {
    return QDir::cleanPath(QStandardPaths::writableLocation(aLocation));
}

// The user's own files should not be readable by other local users: the product roots are
// created for their owner only.
void CreatePrivateFolder(const QString& aPath) {
    // A folder that is already there keeps the permissions it has; only a new one is narrowed.
    if (QFileInfo::exists(aPath))
        return;
    // The error_code overloads report a failure instead of throwing, so a root that cannot be made
    // does not stop the start-up here.
    std::error_code ec;
    const std::filesystem::path p(aPath.toStdString());
    std::filesystem::create_directories(p, ec);
    if (!ec)
        std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
}

// Asks the dynamic loader which file holds the address of an SQLite function. This gives the
// library really loaded, with symbolic links resolved, and an empty string when the loader cannot
// tell.
QString SQLiteLibraryPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&sqlite3_libversion), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
    return QString();
}

} // namespace

QString ReadOrDefault(const QString& aKey, const QString& aDefault) {
    // The override file is open only while CreateDirectoryNames runs; a call at any other time
    // gets aDefault.
    if (!gDirIni)
        return aDefault;
    return gDirIni->ReadString(kSection, aKey, aDefault);
}

// An empty path is logged as an error. An existing folder is only logged, so calling this twice
// for one path does no harm. Missing parent folders are created along with the last one.
void ForceDirectories(const QString& aName, const QString& aPath) {
    if (aPath.isEmpty()) {
        LogError(QStringLiteral("Unable to create directory for %1").arg(aName));
        return;
    }
    if (QFileInfo(aPath).isDir()) {
        Log(QStringLiteral("Directory %1 exists").arg(aPath));
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(aPath.toStdString()), ec);
    if (!ec) {
        Log(QStringLiteral("Created %1 for %2").arg(aPath, aName));
        // Looks at the disk again instead of relying on the missing error code alone; a mismatch
        // is logged and the program goes on.
        if (!QFileInfo(aPath).isDir())
            LogError(QStringLiteral("  OS reports succesfull creation, but app can not find it"));
        return;
    }
    LogError(QStringLiteral("Unable to create %1 for %2 (code %3): %4")
                 .arg(aPath, aName)
                 .arg(ec.value())
                 .arg(QString::fromStdString(ec.message())));
}

// Only sets the names and touches no disk. The three product roots have to be known before
// CreateDirectoryNames builds its default paths on them.
void CreateRootDirectoryName() {
    gAppDataPath = Location(QStandardPaths::GenericConfigLocation);
    gAppDataProductPath = gAppDataPath + kProductRoot;
    gDataProductPath = Location(QStandardPaths::GenericDataLocation) + kProductRoot;
    gCacheProductPath = Location(QStandardPaths::GenericCacheLocation) + kProductRoot;
}

// The names come first, because the folders are created from them.
void SetRootDirectory() {
    CreateRootDirectoryName();
    CreatePrivateFolder(gAppDataProductPath);
    CreatePrivateFolder(gDataProductPath);
    CreatePrivateFolder(gCacheProductPath);
}

QString DirIniFilename() {
    return fDirIniFilename;
}

// The file starts with a UTF-8 byte order mark and holds nothing but comment lines, so a fresh one
// overrides no path. Raises EIniFileError when it cannot be written, which CreateDirectoryNames
// catches and logs.
void CreateDirIniFile(const QString& aFilename) {
    QString error;
    if (!SaveFileLogged(QStringLiteral("CreateDirIniFile"), aFilename,
                        "\xEF\xBB\xBF; Kestrava QuillmereFMX directory override\n"
                        "; Use with care and only when instructed by the support staff.\n",
                        &error))
        throw EIniFileError(QStringLiteral("Cannot write %1: %2").arg(aFilename, error));
}

// Fills the folder globals in order of dependence: later defaults are built from values set
// earlier in this function, so moving a line up can give a path based on an old or empty value. An
// empty file name means that no overrides are read. The product roots must be set before the call.
void CreateDirectoryNames(const QString& aDirIniFilename) {
    gDirIni.reset();
    if (!aDirIniFilename.isEmpty()) {
        // A missing file is created first and then opened like any other. Failing to create or to
        // open it is logged and leaves gDirIni null, so that every path below falls back to its
        // default.
        try {
            if (!QFileInfo::exists(aDirIniFilename))
                CreateDirIniFile(aDirIniFilename);
            gDirIni = std::make_unique<TIniFile>(aDirIniFilename);
        } catch (const EIniFileError& e) {
            gDirIni.reset();
            LogError(QStringLiteral("CreateDirectoryNames - Error reading file ") + aDirIniFilename +
                     QStringLiteral(": ") + e.Message());
        } catch (const std::exception& e) {
            gDirIni.reset();
            LogError(QStringLiteral("CreateDirectoryNames - Error reading file ") + aDirIniFilename +
                     QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    // The override file is closed again however this ends.
    struct TClose {
        // Runs on a normal return and on an exception alike, so later calls of ReadOrDefault
        // cannot pick up a file left open.
        ~TClose() { gDirIni.reset(); }
    } close;

    // Program data goes below the data root, while the temporary folder and the map tiles go below
    // the cache root.
    const QString P = gDataProductPath;
    const QString K = gCacheProductPath;
    gTempDir = ReadOrDefault(QStringLiteral("temppath"), K + QStringLiteral("/Temp/"));
    gNautiloftDir = ReadOrDefault(QStringLiteral("nautiloftpath"), P + QStringLiteral("/Nautiloft/"));
    // The default follows an overridden parent. With nautiloftpath=/srv/n/ the cache becomes
    // /srv/n/Cache/; written as /srv/n it would become /srv/nCache/, so an override needs its
    // closing separator. The same holds for the AIS cache and for the file names appended to a
    // folder.
    gNautiloftCacheDir =
        ReadOrDefault(QStringLiteral("nautiloftcachepath"), gNautiloftDir + QStringLiteral("Cache/"));
    gAISDir = ReadOrDefault(QStringLiteral("aispath"), P + QStringLiteral("/AIS/"));
    gAISCacheDir = ReadOrDefault(QStringLiteral("aiscachepath"), gAISDir + QStringLiteral("Cache/"));
    gAISCacheFilename = gAISCacheDir + QStringLiteral("AISCache.txt");
    gLayerDir = ReadOrDefault(QStringLiteral("layerspath"), P + QStringLiteral("/Layers/"));
    gUserLayerDir = ReadOrDefault(QStringLiteral("userlayerspath"), P + QStringLiteral("/UserLayers/"));
    gOverlaysDir = ReadOrDefault(QStringLiteral("overlayspath"), P + QStringLiteral("/Overlays/"));
    gTileCacheDir = ReadOrDefault(QStringLiteral("tilecachepath"), K + QStringLiteral("/MapCache/"));
    gTileArchiveDir = ReadOrDefault(QStringLiteral("tilearchivepath"), P + QStringLiteral("/MapArchive/"));
    gLocalAreaCatalogDir =
        ReadOrDefault(QStringLiteral("localareacatalogpath"), P + QStringLiteral("/Areas/"));
    // Has no key of its own: the file moves with its folder.
    gLocalAreaCatalogFilename = gLocalAreaCatalogDir + QStringLiteral("LocalAreaCatalog.area");
    gNoticesDir = ReadOrDefault(QStringLiteral("noticespath"), P + QStringLiteral("/Notices/"));
    gNMEAEngineDir = ReadOrDefault(QStringLiteral("nmeaenginepath"), P + QStringLiteral("/NMEAEngine/"));
    gAdminTasksDir = ReadOrDefault(QStringLiteral("tasks"), P + QStringLiteral("/Tasks/"));
    gAdminTasksFilename = gAdminTasksDir + QStringLiteral("Tasks.json");

    // Overriding this one key moves all the user's folders below. With documentspath=/data/docs
    // the program's documents go to /data/docs/Kestrava/QuillmereFMX and the routes to
    // /data/docs/Kestrava/QuillmereFMX/Routes/, unless a more specific key says otherwise. Neither
    // this value nor gAppDocumentsPath ends with a separator by default, since the parts appended
    // to them begin with one.
    gDocumentsPath =
        ReadOrDefault(QStringLiteral("documentspath"), Location(QStandardPaths::DocumentsLocation));
    gAppDocumentsPath = ReadOrDefault(QStringLiteral("appdocumentspath"), gDocumentsPath + kProductRoot);
    const QString A = gAppDocumentsPath;
    gLogDir = ReadOrDefault(QStringLiteral("logpath"), A + QStringLiteral("/Logs/"));
    // Built on the log folder just chosen, so it has to stay after gLogDir.
    gLogDirName = UniqueFilenameIfInUse(gLogDir + QStringLiteral("Log.txt"));
    gNMEARecordingsDir =
        ReadOrDefault(QStringLiteral("nmearecordingspath"), A + QStringLiteral("/NMEARecordings/"));
    gRoutesDir = ReadOrDefault(QStringLiteral("routespath"), A + QStringLiteral("/Routes/"));
    gTracksDir = ReadOrDefault(QStringLiteral("trackspath"), A + QStringLiteral("/Tracks/"));
    gNotesDir = ReadOrDefault(QStringLiteral("notespath"), A + QStringLiteral("/Notes/"));
    gSharesDir = ReadOrDefault(QStringLiteral("sharespath"), A + QStringLiteral("/Shared/"));
    gLibraryDir = ReadOrDefault(QStringLiteral("librarypath"), A + QStringLiteral("/Library/"));
}

// The start-up sequence. The main ini file and the override file both lie in the configuration
// root, so SetRootDirectory has to run before their names are formed, and CreateDirectoryNames
// before any folder is created.
void SetDirectories() {
    SetRootDirectory();
    // Without an application object Qt cannot name the executable, so the link the kernel keeps
    // for the running process is followed instead.
    gExePathName = QCoreApplication::instance()
                       ? QCoreApplication::applicationFilePath()
                       : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QFileInfo exe(gExePathName);
    gExePath = exe.absolutePath() + u'/';
    gExeName = exe.fileName();
    // The ini file is named after the executable up to its last dot: "viewer.bin" gives
    // "viewer.ini", and "viewer-2.1" gives "viewer-2.ini". Renaming the executable therefore makes
    // the program use another settings file.
    gIniFilename = gAppDataProductPath + u'/' + exe.completeBaseName() + QStringLiteral(".ini");
    gSQLite3Filename = SQLiteLibraryPath();
    fDirIniFilename = gAppDataProductPath + u'/' + kDirIniName;
    CreateDirectoryNames(fDirIniFilename);

    // The log folder is made ahead of the others, so that it exists while their results are
    // logged.
    ForceDirectories(QStringLiteral("LogPath"), gLogDir);
    Log(QStringLiteral("SYSTEM DIRS"));
    // The table holds pointers to the globals, and the loop reads the values CreateDirectoryNames
    // has just set. A new folder global needs a row here or below to be created at start-up.
    const std::pair<const char*, const QString*> systemDirs[] = {
        {"AISDir", &gAISDir},
        {"AISCacheDir", &gAISCacheDir},
        {"LocalAreaCatalogDir", &gLocalAreaCatalogDir},
        {"LayerDir", &gLayerDir},
        {"UserLayerDir", &gUserLayerDir},
        {"TileArchiveDir", &gTileArchiveDir},
        {"TileCacheDir", &gTileCacheDir},
        {"NMEAEngineDir", &gNMEAEngineDir},
        {"NoticesDir", &gNoticesDir},
        {"OverlaysDir", &gOverlaysDir},
        {"AdminTasksDir", &gAdminTasksDir},
        {"TempDir", &gTempDir},
        {"NautiloftDir", &gNautiloftDir},
        {"NautiloftCacheDir", &gNautiloftCacheDir},
    };
    for (const auto& [name, path] : systemDirs)
        ForceDirectories(QString::fromLatin1(name), *path);
    Log(QStringLiteral("USER DIRS"));
    // LogDir was handled above already and is merely reported as existing here, which keeps the
    // logged list complete.
    const std::pair<const char*, const QString*> userDirs[] = {
        {"AppDocumentsPath", &gAppDocumentsPath},
        {"LibraryDir", &gLibraryDir},
        {"LogDir", &gLogDir},
        {"NMEARecordingsDir", &gNMEARecordingsDir},
        {"NotesDir", &gNotesDir},
        {"RoutesDir", &gRoutesDir},
        {"SharesDir", &gSharesDir},
        {"TracksDir", &gTracksDir},
    };
    for (const auto& [name, path] : userDirs)
        ForceDirectories(QString::fromLatin1(name), *path);
}

// Appends one line for each row and keeps what the list already holds; a null list is ignored. The
// paths are read at the time of the call, so before SetDirectories the rows show only their
// labels.
void DirectoriesToList(QStringList* aList) {
    if (!aList)
        return;
    const std::pair<const char*, const QString*> rows[] = {
        {"  Executable                  : ", &gExePathName},
        {"  AppData path                : ", &gAppDataPath},
        {"  AppData product path        : ", &gAppDataProductPath},
        {"  Inifile                     : ", &gIniFilename},
        {"  Temp path                   : ", &gTempDir},
        {"  Layers                      : ", &gLayerDir},
        {"  UserLayers                  : ", &gUserLayerDir},
        {"  Overlays                    : ", &gOverlaysDir},
        {"  Map cache                   : ", &gTileCacheDir},
        {"  Map archive                 : ", &gTileArchiveDir},
        {"  Notices                     : ", &gNoticesDir},
        {"  LocalAreaCatalog            : ", &gLocalAreaCatalogFilename},
        {"  AdminTasks filename         : ", &gAdminTasksFilename},
        {"  Nautiloft path             : ", &gNautiloftDir},
        {"  Nautiloft cache            : ", &gNautiloftCacheDir},
        {"  AIS path                    : ", &gAISDir},
        {"  NMEA Engine path            : ", &gNMEAEngineDir},
        {"  Documents path              : ", &gDocumentsPath},
        {"  App documents path          : ", &gAppDocumentsPath},
        {"  Shared path                 : ", &gSharesDir},
        {"  Notes                       : ", &gNotesDir},
        {"  Routes                      : ", &gRoutesDir},
        {"  Tracks                      : ", &gTracksDir},
        {"  Logfile                     : ", &gLogDirName},
        {"  NMEA recordings             : ", &gNMEARecordingsDir},
        {"  Library                     : ", &gLibraryDir},
    };
    for (const auto& [label, value] : rows)
        aList->append(QString::fromLatin1(label) + *value);
}

// The same rows as one text, with CR LF between the lines and none after the last.
QString GetDirectories() {
    QStringList list;
    DirectoriesToList(&list);
    return list.join(QStringLiteral("\r\n"));
}

// True when the folder's one file is "_readme.txt" in any letter case. Subfolders are not counted,
// so a folder with the readme and a subfolder still gives true.
bool IsOnlyReadmeFile(const QString& aFolder) {
    const QDir dir(aFolder);
    // An empty name is refused explicitly, because QDir would take it for the current folder.
    if (aFolder.isEmpty() || !dir.exists())
        return false;
    // Hidden and system entries are listed too, so a hidden file beside the readme makes the
    // answer false.
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    return files.size() == 1 &&
           files.front().compare(QStringLiteral("_readme.txt"), Qt::CaseInsensitive) == 0;
}

// The documents folder noted by SaveAccountPath, or empty when there is no ini file, no such key
// or the file cannot be read. Needs gIniFilename, so SetDirectories comes first.
QString GetAccountPath() {
    QString result;
    try {
        if (!QFileInfo::exists(gIniFilename))
            return result;
        TIniFile ini(gIniFilename);
        result = ini.ReadString(QStringLiteral("start"), QStringLiteral("accountpath"), QString());
    } catch (const EIniFileError& e) {
        LogError(QStringLiteral("GetAccountPath - Error loading from file: ") + e.Message());
    }
    return result;
}

// Stores the documents folder now in use under the key GetAccountPath reads. A failure is logged
// and not passed on to the caller.
void SaveAccountPath() {
    try {
        TIniFile ini(gIniFilename);
        ini.WriteString(QStringLiteral("start"), QStringLiteral("accountpath"), gDocumentsPath);
        ini.UpdateFile();
    } catch (const EIniFileError& e) {
        LogError(QStringLiteral("SaveAccountPath - Error saving to file: ") + e.Message());
    }
}

// True when the stored documents folder differs from the present one: stored /home/a/Documents
// against /home/b/Documents. With nothing stored, as on a first start, the answer is false. Ask
// before calling SaveAccountPath, which overwrites the value compared here. The texts must match
// exactly, so an override of documentspath counts as a change too.
bool AccountChanged() {
    const QString stored = GetAccountPath();
    return !stored.isEmpty() && stored != gDocumentsPath;
}
