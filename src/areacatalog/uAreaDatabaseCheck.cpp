#include "uAreaDatabaseCheck.h"

#include <QFile>

#include <sqlite3.h>

#include <memory>

namespace {
struct TCloseDb {
    void operator()(sqlite3* aDb) const { sqlite3_close_v2(aDb); }
};
struct TFinalize {
    void operator()(sqlite3_stmt* aStmt) const { sqlite3_finalize(aStmt); }
};
using TStmt = std::unique_ptr<sqlite3_stmt, TFinalize>;

TStmt Prepare(sqlite3* aDb, const char* aSql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(aDb, aSql, -1, &stmt, nullptr) != SQLITE_OK)
        return nullptr;
    return TStmt(stmt);
}

QString LastError(sqlite3* aDb) {
    return QString::fromUtf8(sqlite3_errmsg(aDb));
}

QString JournalMode(sqlite3* aDb, const char* aSql) {
    TStmt mode = Prepare(aDb, aSql);
    if (!mode || sqlite3_step(mode.get()) != SQLITE_ROW)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(mode.get(), 0))).toLower();
}

void RemoveLogFiles(const QString& aFilename) {
    for (const char* suffix : {"-wal", "-shm"})
        QFile::remove(aFilename + QLatin1String(suffix));
}

// The tile readers open an area read-only, and a read-only connection cannot set up the
// write-ahead log a database in WAL mode needs: such a file would pass and then fail at its
// first tile, leaving its -wal and -shm files behind. The download is ours until it is
// installed, so it gets the ordinary rollback journal here. Empty when the file needed no
// change or was changed; a file that is no SQLite is left to the checks that follow.
QString LeaveWriteAheadLog(const QString& aFilename) {
    const QByteArray name = aFilename.toUtf8();
    // A log beside the download is none of the server's: opened with it, SQLite would write
    // its pages into the downloaded file.
    RemoveLogFiles(aFilename);
    QString error;
    {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        std::unique_ptr<sqlite3, TCloseDb> db(raw);
        if (rc == SQLITE_OK && JournalMode(db.get(), "PRAGMA journal_mode") == QStringLiteral("wal") &&
            JournalMode(db.get(), "PRAGMA journal_mode=DELETE") != QStringLiteral("delete"))
            error = QStringLiteral("its write-ahead log cannot be turned into a rollback journal: ") +
                    LastError(db.get());
    }
    // Whatever a refused change or the open left beside the download goes with it.
    RemoveLogFiles(aFilename);
    return error;
}
} // namespace

TAreaDatabaseInfo CheckAreaDatabase(const QString& aFilename) {
    TAreaDatabaseInfo info;
    info.Error = LeaveWriteAheadLog(aFilename);
    if (!info.Error.isEmpty())
        return info;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(aFilename.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, TCloseDb> db(raw);
    if (rc != SQLITE_OK) {
        info.Error = QStringLiteral("cannot open as SQLite: ") +
                     (raw ? LastError(raw) : QString::fromUtf8(sqlite3_errstr(rc)));
        return info;
    }
    // Reading the table list is the first access to the file: a file that is not SQLite
    // fails here.
    TStmt columns = Prepare(db.get(), "SELECT name FROM pragma_table_info('tiles')");
    if (!columns) {
        info.Error = QStringLiteral("not an SQLite database: ") + LastError(db.get());
        return info;
    }
    bool hasKey = false;
    bool hasTile = false;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0)));
        hasKey = hasKey || name.compare(QStringLiteral("key"), Qt::CaseInsensitive) == 0;
        hasTile = hasTile || name.compare(QStringLiteral("tile"), Qt::CaseInsensitive) == 0;
    }
    if (step != SQLITE_DONE) {
        info.Error = QStringLiteral("not an SQLite database: ") + LastError(db.get());
        return info;
    }
    if (!hasKey || !hasTile) {
        info.Error = QStringLiteral("no table \"tiles\" with the columns \"key\" and \"tile\"");
        return info;
    }
    TStmt check = Prepare(db.get(), "PRAGMA quick_check");
    if (!check || sqlite3_step(check.get()) != SQLITE_ROW) {
        info.Error = QStringLiteral("integrity check failed: ") + LastError(db.get());
        return info;
    }
    const QString verdict =
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0)));
    if (verdict != QStringLiteral("ok")) {
        info.Error = QStringLiteral("integrity check failed: ") + verdict;
        return info;
    }
    TStmt version = Prepare(db.get(), "PRAGMA user_version");
    if (version && sqlite3_step(version.get()) == SQLITE_ROW)
        info.UserVersion = sqlite3_column_int(version.get(), 0);
    return info;
}
