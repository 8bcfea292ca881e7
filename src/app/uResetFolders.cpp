/*
 * Deletes a folder tree within set bounds, and copies one. RemoveFolder first asks RefusalReason,
 * then lets RemoveContents empty the tree from the bottom up, and removes the folder itself last.
 * Bounds are compared as text by Inside, so paths go through Canonical first; otherwise a link or
 * ".." could make one folder look like two. Deleting and copying both carry on after a failed
 * entry and report it in the result, so false can mean that part of the work was done.
 */
#include "uResetFolders.h"

#include "uDirectories.h"
#include "uFormat.h"
#include "uLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Goes through the byte form Qt uses for file names, so a name listed by std::filesystem and one
// held by Qt mean the same file; FromPath is the way back.
fs::path ToPath(const QString& aPath) {
    return fs::path(QFile::encodeName(aPath).toStdString());
}

QString FromPath(const fs::path& aPath) {
    return QFile::decodeName(QByteArray::fromStdString(aPath.string()));
}

// The folder with every link on its way resolved, or empty when it does not exist.
QString Canonical(const QString& aPath) {
    if (aPath.isEmpty())
        return QString();
    return QFileInfo(aPath).canonicalFilePath();
}

bool IsLink(const QString& aPath) {
    struct stat st {};
    // cleanPath drops a trailing slash. With "dir/link/" lstat would follow the link and report
    // the folder behind it.
    const QByteArray name = QFile::encodeName(QDir::cleanPath(aPath));
    return ::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DeviceOf(const QString& aPath, dev_t& aDevice) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(aPath);
    if (::lstat(name.constData(), &st) != 0)
        return false;
    aDevice = st.st_dev;
    return true;
}

// Both paths must be canonical already. An empty one, which is what Canonical gives for a missing
// folder, is inside nothing and holds nothing.
bool Inside(const QString& aCanonical, const QString& aCanonicalOther) {
    if (aCanonical.isEmpty() || aCanonicalOther.isEmpty())
        return false;
    if (aCanonical == aCanonicalOther)
        return true;
    // The slash keeps neighbours apart: "/a/bc" starts with "/a/b" but not with "/a/b/". The root
    // already ends in one, and a second would make a prefix that no canonical path has.
    const QString prefix = aCanonicalOther.endsWith(u'/') ? aCanonicalOther : aCanonicalOther + u'/';
    return aCanonical.startsWith(prefix);
}

// Removes what is inside aFolder, staying on aDevice and out of the protected folders. False
// when anything stayed.
bool RemoveContents(const fs::path& aFolder, dev_t aDevice, const QStringList& aProtected) {
    bool ok = true;
    std::error_code ec;
    fs::directory_iterator it(aFolder, fs::directory_options::none, ec);
    if (ec) {
        LogError(Format(QStringLiteral("TResetFolders.RemoveFolder: cannot list %s: %s"),
                        {FromPath(aFolder), QString::fromStdString(ec.message())}));
        return false;
    }
    for (const fs::directory_entry& entry : it) {
        const fs::path path = entry.path();
        // The status of the entry itself: a link to a folder is not a directory here, so it is
        // never entered and is removed below as a link.
        const fs::file_status status = entry.symlink_status(ec);
        if (ec) {
            ok = false;
            continue;
        }
        if (fs::is_directory(status)) {
            const QString name = FromPath(path);
            const QString canonical = Canonical(name);
            // Tested before anything inside is touched. With "/r/x/docs" protected, the entry
            // "/r/x" is kept whole, including its other files.
            bool holdsProtected = false;
            for (const QString& p : aProtected)
                holdsProtected = holdsProtected || Inside(p, canonical);
            dev_t device = 0;
            if (holdsProtected) {
                LogWarning(
                    Format(QStringLiteral("TResetFolders.RemoveFolder: kept %s (holds a protected folder)"),
                           {name}));
                ok = false;
                continue;
            }
            if (!DeviceOf(name, device) || device != aDevice) {
                LogWarning(Format(QStringLiteral("TResetFolders.RemoveFolder: kept %s (another file system)"),
                                  {name}));
                ok = false;
                continue;
            }
            // Something stayed inside, so removing this folder would fail too and only log a
            // second error.
            if (!RemoveContents(path, aDevice, aProtected)) {
                ok = false;
                continue;
            }
        }
        // Files, links (the link itself, never what it points to) and emptied folders.
        if (!fs::remove(path, ec) || ec) {
            LogError(Format(QStringLiteral("TResetFolders.RemoveFolder: cannot delete %s: %s"),
                            {FromPath(path), QString::fromStdString(ec.message())}));
            ok = false;
        }
    }
    return ok;
}

} // namespace

QStringList TResetFolders::OwnRoots() {
    return {gAppDataProductPath, gDataProductPath, gCacheProductPath};
}

QStringList TResetFolders::ProtectedFolders() {
    return {gDocumentsPath, gAppDocumentsPath, QDir::homePath(), QStringLiteral("/")};
}

bool TResetFolders::IsSameOrInside(const QString& aFolder, const QString& aOther) {
    // A path that does not exist has no canonical form, so it is made absolute and cleaned as text
    // instead; a target that is not yet created can still be compared.
    const auto clean = [](const QString& aPath) {
        const QString c = Canonical(aPath);
        return c.isEmpty() ? QDir::cleanPath(QFileInfo(aPath).absoluteFilePath()) : c;
    };
    if (aFolder.isEmpty() || aOther.isEmpty())
        return false;
    return Inside(clean(aFolder), clean(aOther));
}

QString TResetFolders::RefusalReason(const QString& aFolder, const QStringList& aRoots,
                                     const QStringList& aProtected) {
    if (aFolder.trimmed().isEmpty())
        return QStringLiteral("no folder given");
    // Must come before Canonical, which resolves the link and would leave only the folder it
    // points to.
    if (IsLink(aFolder))
        return QStringLiteral("the folder is a link");
    const QString folder = Canonical(aFolder);
    if (folder.isEmpty())
        return QStringLiteral("the folder does not exist");
    if (folder == QStringLiteral("/"))
        return QStringLiteral("the folder is the file system's root");
    for (const QString& p : aProtected) {
        const QString prot = Canonical(p);
        // Only this direction refuses. With "/h/u" protected, "/h/u/q" passes, since program
        // folders may lie below the home folder; with "/h/u/q/docs" protected, "/h/u/q" is
        // refused.
        if (Inside(prot, folder))
            return Format(QStringLiteral("the folder is or holds the protected folder %s"), {p});
    }
    bool inRoot = false;
    for (const QString& root : aRoots) {
        // A root that is itself a link could stand for any folder at all: it owns nothing.
        if (root.isEmpty() || IsLink(root))
            continue;
        inRoot = inRoot || Inside(folder, Canonical(root));
    }
    if (!inRoot)
        return QStringLiteral("the folder lies outside the program's own folders");
    dev_t device = 0, parentDevice = 0;
    // A mounted folder reports the device of the file system mounted on it, its parent that of the
    // one around it, so a difference marks a mount point.
    if (!DeviceOf(folder, device) || !DeviceOf(QFileInfo(folder).absolutePath(), parentDevice))
        return QStringLiteral("the folder cannot be examined");
    if (device != parentDevice)
        return QStringLiteral("the folder is a mount point");
    return QString();
}

bool TResetFolders::RemoveFolder(const QString& aFolder, const QStringList& aRoots,
                                 const QStringList& aProtected) {
    if (aFolder.isEmpty())
        return true;
    // exists() follows links and is false for one whose target is gone. The link test sends such a
    // link on to be refused instead of counting it as already deleted.
    if (!IsLink(aFolder) && !QFileInfo::exists(aFolder))
        return true;
    const QString reason = RefusalReason(aFolder, aRoots, aProtected);
    if (!reason.isEmpty()) {
        LogWarning(Format(QStringLiteral("TResetFolders.RemoveFolder: refused to delete %s: %s"),
                          {aFolder, reason}));
        return false;
    }
    // Made canonical once for the whole walk; protected folders that do not exist drop out.
    QStringList protectedCanonical;
    for (const QString& p : aProtected)
        if (const QString c = Canonical(p); !c.isEmpty())
            protectedCanonical << c;
    const QString folder = Canonical(aFolder);
    dev_t device = 0;
    DeviceOf(folder, device);
    bool ok = RemoveContents(ToPath(folder), device, protectedCanonical);
    std::error_code ec;
    // Tried only when the folder was emptied, as remove() does not delete a folder that still has
    // entries.
    if (ok && (!fs::remove(ToPath(folder), ec) || ec)) {
        LogError(Format(QStringLiteral("TResetFolders.RemoveFolder: cannot delete %s: %s"),
                        {folder, QString::fromStdString(ec.message())}));
        ok = false;
    }
    return ok;
}

bool TResetFolders::CopyFolder(const QString& aSource, const QString& aTarget, QString& aError) {
    aError.clear();
    if (!QFileInfo(aSource).isDir()) {
        aError = Format(QStringLiteral("%s is no folder"), {aSource});
        return false;
    }
    if (!QDir().mkpath(aTarget)) {
        aError = Format(QStringLiteral("cannot create %s"), {aTarget});
        return false;
    }
    std::error_code ec;
    fs::directory_iterator it(ToPath(aSource), fs::directory_options::none, ec);
    if (ec) {
        aError =
            Format(QStringLiteral("cannot list %s: %s"), {aSource, QString::fromStdString(ec.message())});
        return false;
    }
    bool ok = true;
    for (const fs::directory_entry& entry : it) {
        const QString name = FromPath(entry.path().filename());
        const QString source = QDir(aSource).filePath(name);
        const QString target = QDir(aTarget).filePath(name);
        const fs::file_status status = entry.symlink_status(ec);
        if (ec || fs::is_symlink(status))
            continue; // links point elsewhere: what they point to is not the user's folder
        if (fs::is_directory(status)) {
            QString error;
            // The nested call clears the error text it is given, so it gets its own; aError keeps
            // the first failure.
            if (!CopyFolder(source, target, error)) {
                ok = false;
                if (aError.isEmpty())
                    aError = error;
            }
            continue;
        }
        if (!fs::is_regular_file(status))
            continue;
        // A complete copy beside the target first, then in its place.
        const QString partial = target + QStringLiteral(".~copy");
        // QFile::copy does not overwrite, so a partial file left by an interrupted run would make
        // this copy fail.
        QFile::remove(partial);
        // The order matters: the old target goes only once the copy is complete, and it has to go
        // because QFile::rename does not replace an existing file.
        if (!QFile::copy(source, partial) || (QFile::exists(target) && !QFile::remove(target)) ||
            !QFile::rename(partial, target)) {
            QFile::remove(partial);
            ok = false;
            if (aError.isEmpty())
                aError = Format(QStringLiteral("cannot copy %s to %s"), {source, target});
        }
    }
    return ok;
}
