/*
 * Finds free file names, makes backups, saves with logged failures, and measures files, folders
 * and free space. The naming functions split a path with SplitName, put a number or stamp before
 * the extension and test each candidate with Exists. UniqueFilename and both forms of
 * GetUniqueFilename only return a name that was free when tested, whereas GetTempFilename also
 * creates the file. Failures are reported through return values, with save and backup errors
 * logged by LogSaveFailure as well.
 */
#include "uFileUtils.h"

#include "uAtomicFile.h"
#include "uFormatSettings.h"
#include "uLogging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The folder part with its trailing separator, the name without its last extension, and that
// extension (with its dot), as the classic file-name functions split a path.
struct TNameParts {
    QString Folder;
    QString Name;
    QString Ext;
};

// "/a/b.tar.gz" splits into "/a/", "b.tar" and ".gz". Without a slash the folder is empty, and
// ".profile" gives an empty name with ".profile" as its extension. Joining the three parts always
// restores the path.
TNameParts SplitName(const QString& aPath) {
    const qsizetype slash = aPath.lastIndexOf(u'/');
    TNameParts parts;
    parts.Folder = aPath.left(slash + 1);
    const QString file = aPath.mid(slash + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0) {
        parts.Name = file;
    } else {
        parts.Name = file.left(dot);
        parts.Ext = file.mid(dot);
    }
    return parts;
}

QString ChangeFileExt(const QString& aPath, const QString& aExt) {
    const TNameParts parts = SplitName(aPath);
    return parts.Folder + parts.Name + aExt;
}

bool Exists(const QString& aPath) {
    // A dangling link still occupies the name.
    return QFileInfo::exists(aPath) || QFileInfo(aPath).isSymLink();
}

QString Stamp(const QString& aFormat) {
    return QDateTime::currentDateTime().toString(aFormat);
}

} // namespace

// Gives the path of the copy, or an empty string when the original is not a regular file or the
// copy fails; only the failed copy is logged. "/a/b.txt" is copied to "/a/b_bkup_", the 14-digit
// local time and ".txt".
QString BackupFile(const QString& aOriginalFileName) {
    if (!QFileInfo(aOriginalFileName).isFile())
        return QString();
    const TNameParts parts = SplitName(aOriginalFileName);
    const QString target = parts.Folder + parts.Name + QStringLiteral("_bkup_") +
                           Stamp(QStringLiteral("yyyyMMddHHmmss")) + parts.Ext;
    QString error;
    if (!CopyFileAtomically(aOriginalFileName, target, &error)) {
        LogSaveFailure(QStringLiteral("BackupFile"), target, error);
        return QString();
    }
    return target;
}

void LogSaveFailure(const QString& aWho, const QString& aFileName, const QString& aReason) {
    LogError(QStringLiteral("%1: cannot write '%2': %3").arg(aWho, aFileName, aReason));
}

// aError may be null, and it is written only on failure, so a caller must not read it as a result
// after success.
bool SaveFileLogged(const QString& aWho, const QString& aFileName, const QByteArray& aBytes,
                    QString* aError) {
    QString error;
    if (WriteFileAtomically(aFileName, aBytes, &error))
        return true;
    LogSaveFailure(aWho, aFileName, error);
    if (aError)
        *aError = error;
    return false;
}

QString ConvertBytes(std::int64_t aBytes) {
    return ConvertBytes(aBytes, DefaultFormatSettings());
}

QString ConvertBytes(std::int64_t aBytes, const TFormatSettings& aSettings) {
    static const std::array<const char*, 9> units = {"Bytes", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    const double bytes = static_cast<double>(aBytes);
    std::size_t i = 0;
    // The comparison is strict, so 1024 stays "1024 Bytes" while 1025 moves on to "1 KB". The
    // bound on i stops at the last unit.
    while (i + 1 < units.size() && bytes > std::pow(1024.0, static_cast<double>(i + 1)))
        ++i;
    const double value = bytes / std::pow(1024.0, static_cast<double>(i));
    // "###0.#": at most one decimal, rounded half away from zero, no grouping.
    const double tenths = std::round(value * 10.0);
    // Working in whole tenths shows when the decimal can be dropped: 1536 bytes are 1.5 KB, or 15
    // tenths, and print as "1.5 KB", while 20 tenths print as "2".
    QString text = QString::number(tenths / 10.0, 'f', std::fmod(tenths, 10.0) == 0 ? 0 : 1);
    const QChar decimal = aSettings.DecimalSeparator;
    if (!decimal.isNull())
        text.replace(u'.', decimal);
    return text + u' ' + QString::fromLatin1(units[i]);
}

std::int64_t GetDirSize(const QString& aDir, bool aSubdir) {
    const QDir folder(aDir);
    std::int64_t total = 0;
    // Hidden files are listed and counted, though folders whose names start with a dot are not
    // entered below. A folder that does not exist yields an empty list and so a size of 0.
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // isDir follows links, so a link to a folder also ends up here and is skipped instead of
        // being added as a file.
        if (entry.isDir()) {
            // Links to folders are not followed: they can loop or leave the tree.
            if (aSubdir && !entry.isSymLink() && !entry.fileName().startsWith(u'.'))
                total += GetDirSize(entry.filePath(), true);
            continue;
        }
        if (!entry.isSymLink())
            total += entry.size();
    }
    return total;
}

std::int64_t FreeSpace(const QString& aDir) {
    // An empty, relative or "//" path gives 0, as does a volume that cannot be determined; -1 is
    // kept for a volume that is known but not ready.
    if (aDir.isEmpty() || !QDir::isAbsolutePath(aDir) || aDir.startsWith(QStringLiteral("//")))
        return 0;
    // A download folder may not exist yet: the volume that will hold it is that of its
    // nearest existing parent.
    QString path = QDir::cleanPath(aDir);
    // If only "/data" exists, "/data/new/sub" climbs to "/data". The test for "/" guarantees an
    // end, because the root is its own parent.
    while (!QFileInfo::exists(path) && path != QStringLiteral("/"))
        path = QFileInfo(path).absolutePath();
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return 0;
    if (!storage.isReady())
        return -1;
    return storage.bytesAvailable();
}

// Leaves an empty file, readable and writable by its owner only, under the returned name, which
// keeps the name reserved; removing it is up to the caller. An empty string means that no file
// could be made.
QString GetTempFilename() {
    const QString folder = QDir::tempPath() + u'/';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            folder + QStringLiteral("TempFile_") + Stamp(QStringLiteral("yyyyMMddHHmmsszzz")) +
            QString::number(QRandomGenerator::system()->bounded(2147483647)) + QStringLiteral(".tmp");
        QFile file(name);
        // NewOnly is O_EXCL: an existing name, or a link planted under it, is never opened.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return name;
        if (!Exists(name))
            break; // not a name clash: the folder itself is not usable
    }
    return QString();
}

// A file in use always exists, so UniqueFilename moves on to a numbered name here; the empty
// extension makes it keep the present one.
QString UniqueFilenameIfInUse(const QString& aFilename) {
    return IsFileInUse2(aFilename) ? UniqueFilename(aFilename, QString()) : aFilename;
}

QString UniqueFilename(const QString& aBasename, const QString& aNewExt) {
    const QString name = aNewExt.isEmpty() ? aBasename : ChangeFileExt(aBasename, aNewExt);
    if (!Exists(name))
        return name;
    const TNameParts parts = SplitName(name);
    // "log.txt" is followed by "log 0001.txt", then "log 0002.txt". Four digits are a minimum
    // width, so 10000 simply takes five. Only the number goes through arg, so a "%1" in the path
    // stays untouched.
    for (int i = 1; i < INT_MAX; ++i) {
        const QString candidate =
            parts.Folder + parts.Name + u' ' + QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')) + parts.Ext;
        if (!Exists(candidate))
            return candidate;
    }
    return name;
}

QString GetUniqueFilename(const QString& aFullName) {
    if (!Exists(aFullName))
        return aFullName;
    const TNameParts parts = SplitName(aFullName);
    // Here the number has no padding: "a.txt" is followed by "a_1.txt".
    for (int i = 1; i < INT_MAX; ++i) {
        const QString candidate = parts.Folder + parts.Name + u'_' + QString::number(i) + parts.Ext;
        if (!Exists(candidate))
            return candidate;
    }
    return aFullName;
}

// Only the name and extension of aFilename are used; its folder part is dropped in favour of aDir.
// With "/x/", "_v" and "a.txt" the first try is "/x/a_v.txt" and the next "/x/a_v (1).txt".
QString GetUniqueFilename(const QString& aDir, const QString& aFiller, const QString& aFilename) {
    QString folder = aDir;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const TNameParts parts = SplitName(aFilename);
    const QString first = folder + u'/' + parts.Name + aFiller + parts.Ext;
    if (!Exists(first))
        return first;
    for (int i = 1; i < INT_MAX; ++i) {
        const QString candidate = folder + u'/' + parts.Name + aFiller + QStringLiteral(" (") +
                                  QString::number(i) + u')' + parts.Ext;
        if (!Exists(candidate))
            return candidate;
    }
    return first;
}

QString FilenamePart(const QString& aFilename) {
    return SplitName(aFilename).Name;
}

bool IsFileInUse2(const QString& aFilename) {
    if (!QFileInfo::exists(aFilename))
        return false;
    const QByteArray path = QFile::encodeName(aFilename);
    // Without O_CREAT or O_TRUNC the probe neither creates nor empties the file. O_CLOEXEC keeps
    // the descriptor out of programs started meanwhile.
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return true; // exists but cannot be opened for writing
    // Our own writers (the log among them) hold an exclusive lock while a file is open.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    // Only a lock held elsewhere counts as in use; if flock fails for another reason, the file is
    // reported as free. A lock won by the probe itself went with the close.
    return locked;
}

// Returns -1 for a path that is no regular file, cannot be opened or fails while being read, so 0
// always means an empty file.
std::int64_t CountLinesInFile(const QString& aFileName) {
    QFile file(aFileName);
    if (!QFileInfo(aFileName).isFile() || !file.open(QIODevice::ReadOnly))
        return -1;
    std::int64_t lines = 0;
    char last = '\n';
    bool any = false;
    QByteArray block(65536, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        any = true;
        lines += std::count(block.constData(), block.constData() + got, '\n');
        last = block[got - 1];
    }
    // A last line without a line feed still counts: "a\nb" has one line feed but gives 2, while
    // "a\n" gives 1. last carries over from block to block, so only the end of the file matters.
    if (any && last != '\n')
        ++lines;
    return lines;
}
