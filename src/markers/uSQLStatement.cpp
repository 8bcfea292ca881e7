/*
 * Runs SQL on SQLite with the values bound to placeholders. PrepareStatement compiles and binds,
 * ExecuteStatement builds on it and steps to the end, and ColumnText reads a field from a row the
 * caller has stepped to. When preparing or binding fails, the statement is finalised before the
 * return, so the caller has nothing to release.
 */
#include "uSQLStatement.h"

#include "uDatabaseEngine.h"

#include <sqlite3.h>

QString QuoteIdentifier(const QString& aName) {
    QString name = aName;
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

sqlite3_stmt* PrepareStatement(sqlite3* aDB, const TSQLStatement& aStatement, QString* aError) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql = aStatement.Text.toUtf8();
    if (sqlite3_prepare_v2(aDB, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        if (aError)
            *aError = QString::fromUtf8(sqlite3_errmsg(aDB));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    // SQLite counts parameters from 1, the list from 0. Null, integers and Booleans keep their
    // kind; any other type, a floating-point number too, is bound as text.
    for (int i = 0; i < aStatement.Params.size(); ++i) {
        const QVariant& v = aStatement.Params.at(i);
        int rc = SQLITE_OK;
        if (v.isNull())
            rc = sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                 v.typeId() == QMetaType::Bool)
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        else {
            // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because text is
            // destroyed at the end of this block.
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, text.constData(), static_cast<int>(text.size()),
                                   SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            if (aError)
                *aError = QString::fromUtf8(sqlite3_errmsg(aDB));
            sqlite3_finalize(stmt);
            return nullptr;
        }
    }
    return stmt;
}

bool ExecuteStatement(sqlite3* aDB, const TSQLStatement& aStatement, QString* aError) {
    sqlite3_stmt* stmt = PrepareStatement(aDB, aStatement, aError);
    if (stmt == nullptr)
        return false;
    int rc = SQLITE_ROW;
    // Rows are stepped over and dropped; only SQLITE_DONE counts as success.
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    const bool ok = rc == SQLITE_DONE;
    if (!ok && aError)
        *aError = QString::fromUtf8(sqlite3_errmsg(aDB));
    sqlite3_finalize(stmt);
    return ok;
}

QString ColumnText(sqlite3_stmt* aRow, const QString& aName) {
    const std::optional<int> column = TDataSetHelper::GetFieldValue(aRow, aName);
    if (!column)
        return QString();
    // A NULL column gives a null pointer and so reads as empty, like an absent column.
    const unsigned char* text = sqlite3_column_text(aRow, *column);
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}
