#pragma once

// The database row form of the style settings: one row per settings object in the table
// "GroupSettings" (layer kind, identity, settings kind, properties string, creation time).
// Every value is bound; only the table name goes into the SQL text, quoted. Each builder
// gives an empty statement for an empty table name (or select list).

#include "uBaseSettings.h"
#include "uSQLStatement.h"

class TSettingsRowForm {
public:
    static inline const QString cTable = QStringLiteral("GroupSettings");

    static TSQLStatement CreateTableSQL(const QString& aTable = cTable);
    static TSQLStatement DropTableSQL(const QString& aTable = cTable);
    static TSQLStatement ExistsTableSQL(const QString& aTable = cTable);
    // aNow is the creation time written ("yyyy-MM-dd hh:mm"); the current local time when invalid.
    static TSQLStatement InsertSQL(const TBaseSettings& aSettings, const QDateTime& aNow = QDateTime());
    static TSQLStatement DeleteSQL(const QString& aTable, TGroupType aGroupType);
    static TSQLStatement DeleteTypeSQL(const QString& aTable, TGroupType aGroupType,
                                       TStyleSettingsType aType);
    static TSQLStatement SelectSQL(const QString& aTable, TGroupType aGroupType, const QString& aSelectList,
                                   const QString& aOrder);
    static TSQLStatement SelectTypeSQL(const QString& aTable, TGroupType aGroupType, TStyleSettingsType aType,
                                       const QString& aSelectList, const QString& aOrder);
    // The object's own kind, type, select list and order.
    static TSQLStatement SelectSQL(const TBaseSettings& aSettings);
    static TSQLStatement SelectTypeSQL(const TBaseSettings& aSettings);

    // Reads the current row: layer kind, identity (kept when the column holds no GUID),
    // settings kind and properties.
    static void CopyFromDataset(TBaseSettings& aSettings, sqlite3_stmt* aRow);
};
