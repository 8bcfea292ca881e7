/*
 * Looks a reply up in memory first and then in its file, and puts what it reads from disk back
 * into memory. fLock guards the map, the age queue and the limit, and is not held during file
 * access, so a slow disk does not block other callers. After Clear, Find can still answer from the
 * files.
 */
#include "uECRouteCache.h"

#include "uAtomicFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

QString Key(const QString& aEngine, const QString& aUrl) {
    return aEngine + u'\n' + aUrl;
}

// A reply larger than this is not read back from a cache file (it is no route reply).
constexpr qint64 cMaxCachedReplyBytes = 64 * 1024 * 1024;

} // namespace

QString TECRouteCache::FileName(const QString& aEngine, const QString& aUrl, const QString& aFolder) {
    // The hex digest holds only 0-9 and a-f, and the same pair gives the same name in a later run.
    const QByteArray hash = QCryptographicHash::hash(Key(aEngine, aUrl).toUtf8(), QCryptographicHash::Sha256);
    return QDir(aFolder).filePath(QString::fromLatin1(hash.toHex()) + QStringLiteral(".route"));
}

bool TECRouteCache::Find(const QString& aEngine, const QString& aUrl, const QString& aFolder,
                         QByteArray& aReply) {
    if (aFolder.isEmpty())
        return false;
    const QString key = Key(aEngine, aUrl);
    {
        std::lock_guard guard(fLock);
        const auto it = fEntries.constFind(key);
        if (it != fEntries.constEnd()) {
            aReply = it.value();
            return true;
        }
    }
    QFile file(FileName(aEngine, aUrl, aFolder));
    // The size is checked before reading, so an oversized file costs no memory; it counts as a
    // miss and stays on disk.
    if (!file.open(QIODevice::ReadOnly) || file.size() > cMaxCachedReplyBytes)
        return false;
    aReply = file.readAll();
    std::lock_guard guard(fLock);
    // Another thread may have added the same key since the lock was released; Remember then
    // replaces the entry without queueing the key twice.
    Remember(key, aReply);
    return true;
}

void TECRouteCache::Store(const QString& aEngine, const QString& aUrl, const QString& aFolder,
                          const QByteArray& aReply) {
    if (aFolder.isEmpty())
        return;
    {
        std::lock_guard guard(fLock);
        // Done before the disk work, so the reply is remembered even if the folder or file cannot
        // be written.
        Remember(Key(aEngine, aUrl), aReply);
    }
    if (!QDir().mkpath(aFolder))
        return;
    const QString fileName = FileName(aEngine, aUrl, aFolder);
    QString error;
    if (!WriteFileAtomically(fileName, aReply, &error))
        qWarning("TECRouteCache.Store: cannot write '%s': %s", qUtf8Printable(fileName),
                 qUtf8Printable(error));
}

void TECRouteCache::Clear() {
    std::lock_guard guard(fLock);
    fEntries.clear();
    fOrder.clear();
}

int TECRouteCache::Count() const {
    std::lock_guard guard(fLock);
    return static_cast<int>(fEntries.size());
}

void TECRouteCache::SetMaxEntries(int aCount) {
    std::lock_guard guard(fLock);
    // Zero or a negative count becomes 1; surplus entries go at once.
    fMaxEntries = std::max(1, aCount);
    while (static_cast<int>(fOrder.size()) > fMaxEntries) {
        fEntries.remove(fOrder.front());
        fOrder.pop_front();
    }
}

void TECRouteCache::Remember(const QString& aKey, const QByteArray& aReply) {
    // Must be asked before the insert. A replaced reply keeps its old place: with a limit of 2,
    // storing A, B, A, C drops A.
    const bool added = !fEntries.contains(aKey);
    fEntries.insert(aKey, aReply);
    if (!added)
        return;
    fOrder.push_back(aKey);
    while (static_cast<int>(fOrder.size()) > fMaxEntries) {
        fEntries.remove(fOrder.front());
        fOrder.pop_front();
    }
}
