/*
 * Empties a tile cache laid out as server, zoom, x and y, and measures its size.
 * ClearTileCacheFiles walks down these levels and deletes only files whose names and zoom and x
 * folders fit the layout. Folders go on the way back up, once empty, while the root stays.
 */
#include "uTileCacheCleaner.h"

#include "uFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Accepts 1 to 12 ASCII digits. isDigit is also true for digits of other scripts, hence the test
// on 127.
bool IsNumber(const QString& aName) {
    if (aName.isEmpty() || aName.size() > 12)
        return false;
    for (const QChar c : aName)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

// A tile file: its y number, optionally with an image extension.
bool IsTileFileName(const QString& aName) {
    // Matches "5461" and "5461.PNG", but not "5461.png.tmp".
    static const QRegularExpression cTile(
        QStringLiteral("^[0-9]{1,12}(\\.(png|jpg|jpeg|gif|bmp|webp|pbf))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return cTile.match(aName).hasMatch();
}

QFileInfoList Entries(const QString& aFolder, QDir::Filters aFilter) {
    // No symbolic links: neither followed into nor removed.
    return QDir(aFolder).entryInfoList(aFilter | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System |
                                       QDir::NoSymLinks);
}

bool IsRealFolder(const QFileInfo& aInfo) {
    return aInfo.isDir() && !aInfo.isSymLink();
}

} // namespace

// An empty name, a missing folder or a symbolic link as root gives a result with nothing counted.
TTileCacheClearResult ClearTileCacheFiles(const QString& aFolder) {
    TTileCacheClearResult result;
    const QFileInfo root(aFolder);
    if (aFolder.isEmpty() || !IsRealFolder(root))
        return result;
    for (const QFileInfo& server : Entries(aFolder, QDir::Dirs)) {
        if (!IsRealFolder(server))
            continue;
        for (const QFileInfo& zoom : Entries(server.filePath(), QDir::Dirs)) {
            if (!IsRealFolder(zoom) || !IsNumber(zoom.fileName()))
                continue;
            for (const QFileInfo& x : Entries(zoom.filePath(), QDir::Dirs)) {
                if (!IsRealFolder(x) || !IsNumber(x.fileName()))
                    continue;
                for (const QFileInfo& tile : Entries(x.filePath(), QDir::Files)) {
                    if (tile.isSymLink() || !IsTileFileName(tile.fileName()))
                        continue;
                    if (QFile::remove(tile.filePath()))
                        ++result.FilesDeleted;
                    else
                        ++result.FilesFailed;
                }
                QDir().rmdir(x.filePath()); // only when empty
            }
            // Fails harmlessly while an x folder remains, so one foreign file keeps its whole
            // chain of folders.
            QDir().rmdir(zoom.filePath());
        }
        // Server names are not tested, so an empty folder at this level is removed too.
        QDir().rmdir(server.filePath());
    }
    return result;
}

TTileCacheMetrics MeasureTileCache(const QString& aFolder) {
    TTileCacheMetrics metrics;
    if (aFolder.isEmpty())
        return metrics;
    metrics.Used = GetDirSize(aFolder, true);
    metrics.Free = FreeSpace(aFolder);
    return metrics;
}
