#pragma once

// The route cache: replies of route planners kept by (engine name, request URL), so that a
// route asked again is not downloaded again.
//
// Contract:
// - A reply is cached only under a cache folder; an empty folder means "no route cache" (a
//   planner whose replies must never be reused asks for that), neither read nor written.
// - Kept in memory (bounded, the oldest goes first) and as one file per reply in the folder;
//   the file name is a hash of engine name and URL only, so a URL cannot make the cache
//   write outside its folder. Files are written to a temporary file and renamed; a folder
//   that is missing is made, one that cannot be written leaves the memory copy only.
// - Thread-safe: the routing thread reads and writes it, the main thread may clear it.

#include <QByteArray>
#include <QString>

#include <QHash>
#include <deque>
#include <mutex>

class TECRouteCache {
public:
    static constexpr int cDefaultMaxEntries = 200;

    bool Find(const QString& aEngine, const QString& aUrl, const QString& aFolder, QByteArray& aReply);
    void Store(const QString& aEngine, const QString& aUrl, const QString& aFolder, const QByteArray& aReply);
    // Forgets the memory copies; the files stay.
    void Clear();
    int Count() const;
    void SetMaxEntries(int aCount);

    static QString FileName(const QString& aEngine, const QString& aUrl, const QString& aFolder);

private:
    void Remember(const QString& aKey, const QByteArray& aReply); // under fLock
    mutable std::mutex fLock;
    QHash<QString, QByteArray> fEntries;
    std::deque<QString> fOrder; // oldest first
    int fMaxEntries = cDefaultMaxEntries;
};
