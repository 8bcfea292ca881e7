#pragma once

// An SQL statement with its values kept apart: the style and image rows carry text from
// layer files, so every value is bound as a parameter and never written into the SQL text.
// Table names are quoted as identifiers.

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

struct TSQLStatement {
    QString Text;        // "?" where a value goes
    QVariantList Params; // in order; QString, integer or null

    bool IsEmpty() const { return Text.isEmpty(); }
};

// "name" with inner double quotes doubled.
QString QuoteIdentifier(const QString& aName);
// Prepares and runs a statement that returns no rows; false (with aError) on failure.
bool ExecuteStatement(sqlite3* aDB, const TSQLStatement& aStatement, QString* aError = nullptr);
// Prepares and binds a query; null (with aError) on failure. The caller finalises it.
sqlite3_stmt* PrepareStatement(sqlite3* aDB, const TSQLStatement& aStatement, QString* aError = nullptr);
// The text of a column of the current row by name (case ignored); empty when absent.
QString ColumnText(sqlite3_stmt* aRow, const QString& aName);
