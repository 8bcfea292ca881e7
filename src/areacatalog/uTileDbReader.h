#pragma once

// One open area tile database for one thread.
//
// An area database is an SQLite file with the table "tiles" (column "key", a 64-bit integer,
// and column "tile", the encoded tile image exactly as the map component takes it). The
// reader opens the file read-only and keeps one prepared statement on it for its whole life,
// so a tile read is a bind, a step and a copy of the blob. A reader is used by one thread
// at a time (the connection is opened without SQLite's own mutex).

#include "uObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

// A database that cannot be opened or read: not there, not SQLite, no "tiles" table, damaged.
class ETileDbError : public EQuillError {
public:
    using EQuillError::EQuillError;
};

class TTileDbReader {
public:
    // Opens the file read-only with exclusive locking (the read lock is taken once and kept),
    // synchronous off and a busy time-out of 5000 ms, and prepares the tile query; raises
    // ETileDbError when either fails.
    explicit TTileDbReader(const QString& aDatabaseFilename);
    ~TTileDbReader();
    TTileDbReader(const TTileDbReader&) = delete;
    TTileDbReader& operator=(const TTileDbReader&) = delete;

    // True with the tile's bytes as the whole of aTile; false with aTile empty when the
    // database has no tile under the key. Raises ETileDbError when the read fails.
    bool TryLoadTile(std::int64_t aTileIndex, QByteArray& aTile);

private:
    [[noreturn]] void Fail(const char* aWhat, int aCode);
    QString fFilename;
    sqlite3* fConnection = nullptr;
    sqlite3_stmt* fQuery = nullptr;
};
