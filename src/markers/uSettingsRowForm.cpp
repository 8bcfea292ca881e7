/*
 * Builds the SQL for storing style settings as table rows and loads such a row back into a
 * settings object. The builders only return text and parameters; running them is up to the caller.
 * InsertSQL and the selects that take a settings object get their column lists from that object,
 * while CopyFromDataset looks columns up by name, so the order of a select list does not matter to
 * it. In each statement the placeholders must match the parameter list in number and order.
 */
#include "uSettingsRowForm.h"

#include "uConversionHelpers.h"
#include "uDatabaseEngine.h"

#include <QDateTime>

// IF NOT EXISTS leaves a table that is already there untouched, even when its columns differ.
TSQLStatement TSettingsRowForm::CreateTableSQL(const QString& aTable) {
    if (aTable.isEmpty())
        return {};
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);")
                .arg(QuoteIdentifier(aTable),
                     QStringLiteral(R"("GroupType" STRING NOT NULL,"GUID" STRING NOT NULL,)"
                                    R"("SettingsType" STRING NOT NULL,"Properties" TEXT,"Attributes" TEXT,)"
                                    R"("DateCreated" DATETIME)")),
            {}};
}

TSQLStatement TSettingsRowForm::DropTableSQL(const QString& aTable) {
    if (aTable.isEmpty())
        return {};
    return {QStringLiteral("DROP TABLE IF EXISTS %1;").arg(QuoteIdentifier(aTable)), {}};
}

// Gives one row holding 1 or 0. The name is compared as a value here, so it is bound as it stands,
// without identifier quotes.
TSQLStatement TSettingsRowForm::ExistsTableSQL(const QString& aTable) {
    if (aTable.isEmpty())
        return {};
    return {
        QStringLiteral(
            "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?) AS TableExists;"),
        {aTable}};
}

// Fields() must name six columns in the order of the values below: group type, GUID, settings
// type, properties, attributes, creation time. The GUID is written with braces and in upper case,
// the time in 24-hour form without seconds.
TSQLStatement TSettingsRowForm::InsertSQL(const TBaseSettings& s, const QDateTime& aNow) {
    const QDateTime now = aNow.isValid() ? aNow : QDateTime::currentDateTime();
    return {
        QStringLiteral("INSERT INTO %1 (%2) VALUES(?,?,?,?,?,?);").arg(QuoteIdentifier(cTable), s.Fields()),
        {TGroupTypeHelper::ToString(s.GroupType()), s.GUID().toString(QUuid::WithBraces).toUpper(),
         TStyleSettingsTypeHelper::ToString(s.SettingsType()), StringToSQL(s.GetPropertiesString()),
         StringToSQL(s.GetAttributesString()), now.toString(QStringLiteral("yyyy-MM-dd hh:mm"))}};
}

// Removes every row of the layer kind; DeleteTypeSQL narrows this to one settings kind.
TSQLStatement TSettingsRowForm::DeleteSQL(const QString& aTable, TGroupType aGroupType) {
    if (aTable.isEmpty())
        return {};
    return {QStringLiteral(R"(DELETE FROM %1 WHERE "GroupType" = ?;)").arg(QuoteIdentifier(aTable)),
            {TGroupTypeHelper::ToString(aGroupType)}};
}

TSQLStatement TSettingsRowForm::DeleteTypeSQL(const QString& aTable, TGroupType aGroupType,
                                              TStyleSettingsType aType) {
    if (aTable.isEmpty())
        return {};
    return {QStringLiteral(R"(DELETE FROM %1 WHERE "GroupType" = ? AND "SettingsType" = ?;)")
                .arg(QuoteIdentifier(aTable)),
            {TGroupTypeHelper::ToString(aGroupType), TStyleSettingsTypeHelper::ToString(aType)}};
}

namespace {

// The select list and order are column lists of our own code, never layer text.
TSQLStatement Select(const QString& aTable, const QString& aWhere, QVariantList aParams,
                     const QString& aSelectList, const QString& aOrder) {
    // aWhere and aParams come as a pair from the callers below: one "?" with one value, or two
    // with two. aOrder may be empty, which leaves the row order to SQLite.
    if (aTable.isEmpty() || aSelectList.isEmpty())
        return {};
    QString sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(aSelectList, QuoteIdentifier(aTable), aWhere);
    if (!aOrder.isEmpty())
        sql += QStringLiteral(" ORDER BY %1").arg(aOrder);
    return {sql + u';', std::move(aParams)};
}

} // namespace

TSQLStatement TSettingsRowForm::SelectSQL(const QString& aTable, TGroupType aGroupType,
                                          const QString& aSelectList, const QString& aOrder) {
    return Select(aTable, QStringLiteral(R"("GroupType" = ?)"), {TGroupTypeHelper::ToString(aGroupType)},
                  aSelectList, aOrder);
}

TSQLStatement TSettingsRowForm::SelectTypeSQL(const QString& aTable, TGroupType aGroupType,
                                              TStyleSettingsType aType, const QString& aSelectList,
                                              const QString& aOrder) {
    return Select(aTable, QStringLiteral(R"("GroupType" = ? AND "SettingsType" = ?)"),
                  {TGroupTypeHelper::ToString(aGroupType), TStyleSettingsTypeHelper::ToString(aType)},
                  aSelectList, aOrder);
}

TSQLStatement TSettingsRowForm::SelectSQL(const TBaseSettings& s) {
    return SelectSQL(cTable, s.GroupType(), s.SelectFields(), s.OrderFields());
}

TSQLStatement TSettingsRowForm::SelectTypeSQL(const TBaseSettings& s) {
    return SelectTypeSQL(cTable, s.GroupType(), s.SettingsType(), s.SelectFields(), s.OrderFields());
}

// The statement must already stand on a row; it is neither stepped nor finalised here. Properties
// went through StringToSQL when inserted and pass SQLToString before they are handed to the
// object.
void TSettingsRowForm::CopyFromDataset(TBaseSettings& s, sqlite3_stmt* aRow) {
    if (aRow == nullptr)
        return;
    s.SetGroupType(TGroupTypeHelper::FromString(ColumnText(aRow, QStringLiteral("GroupType"))));
    s.fGUID = Str2GUID(ColumnText(aRow, QStringLiteral("GUID")), s.fGUID);
    s.fSettingsType = TStyleSettingsTypeHelper::FromString(ColumnText(aRow, QStringLiteral("SettingsType")));
    s.SetPropertiesString(SQLToString(ColumnText(aRow, QStringLiteral("Properties"))).trimmed());
}
