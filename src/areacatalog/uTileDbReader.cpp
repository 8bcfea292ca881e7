/*
 * Reads map tiles by key from a SQLite file through one read-only connection and one prepared
 * query that is reused for all reads. The constructor opens, configures and prepares, so a
 * constructed reader is ready for TryLoadTile. Busy or locked files raise ETileDbBusy, other
 * failures ETileDbError. The connection is opened without SQLite's mutex, so only one thread may
 * use a reader at a time.
 */
#include "uTileDbReader.h"

#include "uFormat.h"

#include <sqlite3.h>

#include <cstring>

namespace {
const char* const cTileQuery = "SELECT tile FROM tiles WHERE key = :K";

bool IsBusy(int aCode) {
    // Extended codes keep the primary code in the low byte: 517 & 0xff is 5, SQLITE_BUSY.
    const int primary = aCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
} // namespace

TTileDbReader::TTileDbReader(const QString& aDatabaseFilename, int aBusyTimeoutMs)
    : fFilename(aDatabaseFilename) {
    const QByteArray name = aDatabaseFilename.toUtf8();
    int rc =
        sqlite3_open_v2(name.constData(), &fConnection, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        Fail("open", rc);
    sqlite3_extended_result_codes(fConnection, 1);
    sqlite3_busy_timeout(fConnection, aBusyTimeoutMs);
    // Exclusive locking mode keeps the file lock after the first read instead of taking it again
    // for each tile.
    rc = sqlite3_exec(fConnection, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=OFF;", nullptr, nullptr,
                      nullptr);
    if (rc != SQLITE_OK)
        Fail("configure", rc);
    // Preparing reads the schema, so a file that is not SQLite or lacks the table fails here,
    // once, rather than on every tile.
    rc = sqlite3_prepare_v3(fConnection, cTileQuery, -1, SQLITE_PREPARE_PERSISTENT, &fQuery, nullptr);
    if (rc != SQLITE_OK)
        Fail("prepare", rc);
}

TTileDbReader::~TTileDbReader() {
    sqlite3_finalize(fQuery);
    sqlite3_close_v2(fConnection);
}

void TTileDbReader::Fail(const char* aWhat, int aCode) {
    // The message is built before the handles are closed, since its text comes from the
    // connection. Cleanup happens here because a constructor that throws never reaches the
    // destructor.
    const QString message =
        Format(QStringLiteral("%s of %s failed: %s (%d)"),
               {QString::fromLatin1(aWhat), fFilename,
                QString::fromUtf8(fConnection ? sqlite3_errmsg(fConnection) : sqlite3_errstr(aCode)), aCode});
    sqlite3_finalize(fQuery);
    fQuery = nullptr;
    sqlite3_close_v2(fConnection);
    fConnection = nullptr;
    if (IsBusy(aCode))
        throw ETileDbBusy(message);
    throw ETileDbError(message);
}

bool TTileDbReader::TryLoadTile(std::int64_t aTileIndex, QByteArray& aTile) {
    // Emptied first, so the caller never sees a previous tile after a miss or an exception.
    aTile.resize(0);
    sqlite3_reset(fQuery);
    sqlite3_bind_int64(fQuery, 1, static_cast<sqlite3_int64>(aTileIndex));
    const int rc = sqlite3_step(fQuery);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(fQuery);
        return false;
    }
    if (rc != SQLITE_ROW) {
        const QString message =
            Format(QStringLiteral("read of tile %d from %s failed: %s (%d)"),
                   {qlonglong(aTileIndex), fFilename, QString::fromUtf8(sqlite3_errmsg(fConnection)), rc});
        sqlite3_reset(fQuery);
        if (IsBusy(rc))
            throw ETileDbBusy(message);
        throw ETileDbError(message);
    }
    // The blob goes straight from SQLite's page buffer into the caller's array.
    const int size = sqlite3_column_bytes(fQuery, 0);
    const void* data = sqlite3_column_blob(fQuery, 0);
    // An empty blob still returns true: the tile exists but has no data. The copy must precede the
    // reset, which invalidates the pointer.
    if (size > 0 && data != nullptr) {
        aTile.resize(size);
        std::memcpy(aTile.data(), data, size_t(size));
    }
    sqlite3_reset(fQuery);
    return true;
}
