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

// A database another connection holds locked past the busy time-out: nothing is wrong with
// the file, it can be read later.
class ETileDbBusy : public ETileDbError {
public:
    using ETileDbError::ETileDbError;
};

class TTileDbReader {
public:
    static constexpr int cBusyTimeoutMs = 5000;

    // Opens the file read-only with exclusive locking (the read lock is taken once and kept),
    // synchronous off and a busy time-out of aBusyTimeoutMs, and prepares the tile query;
    // raises ETileDbBusy when the file stays locked that long, ETileDbError when either fails.
    explicit TTileDbReader(const QString& aDatabaseFilename, int aBusyTimeoutMs = cBusyTimeoutMs);
    ~TTileDbReader();
    TTileDbReader(const TTileDbReader&) = delete;
    TTileDbReader& operator=(const TTileDbReader&) = delete;

    // True with the tile's bytes as the whole of aTile; false with aTile empty when the
    // database has no tile under the key. Raises ETileDbBusy when the file stays locked past
    // the busy time-out, ETileDbError when the read fails.
    bool TryLoadTile(std::int64_t aTileIndex, QByteArray& aTile);

private:
    [[noreturn]] void Fail(const char* aWhat, int aCode);
    QString fFilename;
    sqlite3* fConnection = nullptr;
    sqlite3_stmt* fQuery = nullptr;
};
