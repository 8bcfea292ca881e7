#pragma once

// The check a downloaded area database passes before it may replace the installed one: it
// opens read-only as SQLite, holds the table "tiles" with the columns "key" and "tile", and
// passes SQLite's quick integrity check. A database in WAL journal mode is first brought to
// the rollback journal the read-only tile readers need (or refused when that fails).

#include <QString>

#include <cstdint>

struct TAreaDatabaseInfo {
    QString Error;                // empty when the file passed
    std::int32_t UserVersion = 0; // the database's user_version (0 when it carries none)
};

TAreaDatabaseInfo CheckAreaDatabase(const QString& aFilename);
