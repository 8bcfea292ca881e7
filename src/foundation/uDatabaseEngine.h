#pragma once

// Text encodings of colours and free text in database and style fields, and field lookups on
// query rows.
//
// These encodings are storage formats, not SQL quoting: SQL that carries outside text binds it
// as a parameter.

#include <QString>

#include <cstdint>
#include <optional>

struct sqlite3_stmt;

using TAlphaColor = std::uint32_t; // AARRGGBB

// 8 upper-case hexadecimal digits, alpha first.
QString AlphaColorToSQL(TAlphaColor aColor);
// The text as a hexadecimal unsigned 32-bit number; aDefault when it is not one.
TAlphaColor SQLToAlphaColor(const QString& aValue, TAlphaColor aDefault);
// Replaces CR, LF, ', =, ;, comma, ", !, < and > (and "#" itself, so that every text comes
// back unchanged) by "#<decimal code>#": CR becomes #13#, the comma #44#, "#" #35#.
QString StringToSQL(const QString& aS);
// The reverse. Texts written before "#" was encoded read as they always did.
QString SQLToString(const QString& aSql);

// Field lookups on the current row of a prepared statement (names compared without regard
// to case).
struct TDataSetHelper {
    static bool HasField(sqlite3_stmt* aDataSet, const QString& aFieldname);
    // The column index of the field, empty when there is none.
    static std::optional<int> GetFieldValue(sqlite3_stmt* aDataSet, const QString& aFieldname);
    static bool HasFieldValue(sqlite3_stmt* aDataSet, const QString& aFieldname);
};
