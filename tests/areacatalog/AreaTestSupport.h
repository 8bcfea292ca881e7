#pragma once

// Area databases for the tests: real SQLite files with the "tiles" table, each tile's bytes
// derived from its key and a generation number, so that a reader can tell which file a tile
// came from and whether it came whole.

#include "TestSupport.h"
#include "uLogging.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstdint>

// The bytes of tile aKey in a database of generation aGeneration: 64 to 1087 bytes.
inline QByteArray TileBytes(std::int64_t aKey, int aGeneration) {
    const QByteArray head = QByteArray::number(qlonglong(aKey)) + '/' + QByteArray::number(aGeneration) + ':';
    QByteArray data = head;
    const int size = 64 + int(aKey % 1024);
    while (data.size() < size)
        data += char('a' + (data.size() + aKey + aGeneration) % 26);
    return data;
}

// Writes a database holding keys 0 .. aCount-1 (or aKeys when given) of aGeneration.
inline bool MakeAreaDatabase(const QString& aFile, std::int64_t aCount, int aGeneration = 1,
                             int aUserVersion = 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(aFile.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    bool ok = sqlite3_exec(db,
                           "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                           "CREATE TABLE tiles (key INTEGER PRIMARY KEY, tile BLOB); BEGIN;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO tiles (key, tile) VALUES (?, ?)", -1, &insert, nullptr) ==
                   SQLITE_OK;
    for (std::int64_t key = 0; ok && key < aCount; ++key) {
        const QByteArray tile = TileBytes(key, aGeneration);
        sqlite3_bind_int64(insert, 1, key);
        sqlite3_bind_blob(insert, 2, tile.constData(), int(tile.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const QByteArray tail = "COMMIT; PRAGMA user_version=" + QByteArray::number(aUserVersion) + ";";
    ok = ok && sqlite3_exec(db, tail.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    return ok;
}

// The program log in a temporary folder for one test; Text() stops it and returns what it holds.
class TTestLog {
public:
    TTestLog() { fStarted = TryLogStart(fDir.File(QStringLiteral("Log.txt"))); }
    ~TTestLog() { LogStop(); }
    bool Started() const { return fStarted; }
    QString Text() {
        LogStop();
        return QString::fromUtf8(ReadFile(fDir.File(QStringLiteral("Log.txt"))));
    }

private:
    TTempDir fDir;
    bool fStarted = false;
};

// Holds the database's write lock from another connection, so that a reader opening it
// waits in SQLite's busy handler: a read that is really running while the test goes on.
class TWriteLockHolder {
public:
    explicit TWriteLockHolder(const QString& aFile) {
        sqlite3_open_v2(aFile.toUtf8().constData(), &fDb, SQLITE_OPEN_READWRITE, nullptr);
        Locked = sqlite3_exec(fDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~TWriteLockHolder() {
        Release();
        sqlite3_close_v2(fDb);
    }
    void Release() {
        if (Locked)
            sqlite3_exec(fDb, "COMMIT", nullptr, nullptr, nullptr);
        Locked = false;
    }
    bool Locked = false;

private:
    sqlite3* fDb = nullptr;
};
