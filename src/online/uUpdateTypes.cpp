/*
 * Translates update types to and from their tokens and display names through one constant table.
 * The enum's numeric value is the row index, so text lookups scan the rows and cast the index
 * found back to the type. Display names are passed through InlineText on each call.
 */
#include "uUpdateTypes.h"

#include "uDM_Language.h"

#include <QStringList>

namespace {

struct TUpdateTypeRow {
    const char* Token;
    const char* DisplayName;
};

// Row i must describe the enumerator with value i: utNews is 3 and takes the fourth row. A type
// added to the enum needs a row at the same place.
constexpr TUpdateTypeRow cRows[] = {
    {"utNone", ""},
    {"utAll", "Algemeen"},
    {"utMaster", "Mappen"},
    {"utNews", "Nieuwsberichten"},
    {"utTips", "Hints en tips"},
    {"utDataset", "Gegevens"},
    {"utApplication", "Programma"},
    {"utMicroMessage", "Micro bericht"},
    {"utNtM", "Scheepvaart berichten"},
    {"utTSD", "Tile server definities"},
    {"utTasks", "Administratieve taken"},
    {"utAreaCatalog", "Kaartgebieden voor offline gebruik"},
    {"utNautiloft", "Nautiloft"},
    {"utFiles", "Bestanden"},
};

TUpdateType Find(const QString& aText, Qt::CaseSensitivity aCase) {
    for (std::size_t i = 0; i < std::size(cRows); ++i)
        if (aText.compare(QLatin1String(cRows[i].Token), aCase) == 0)
            return TUpdateType(i);
    // Unknown text and the token "utNone" give the same result.
    return TUpdateType::utNone;
}

} // namespace

QString TUpdateTypeHelper::ToString(TUpdateType aValue) {
    return QString::fromLatin1(cRows[std::size_t(aValue)].Token);
}

TUpdateType TUpdateTypeHelper::FromString(const QString& aText) {
    return Find(aText, Qt::CaseSensitive);
}

TUpdateType TUpdateTypeHelper::FromStringIgnoreCase(const QString& aText) {
    return Find(aText, Qt::CaseInsensitive);
}

QString TUpdateTypeHelper::Displayname(TUpdateType aValue) {
    const QString dutch = QString::fromUtf8(cRows[std::size_t(aValue)].DisplayName);
    return dutch.isEmpty() ? QString() : InlineText(dutch);
}

QString TUpdateTypeHelper::AvailableTypes() {
    QStringList tokens;
    for (const TUpdateTypeRow& row : cRows)
        tokens << QString::fromLatin1(row.Token);
    return tokens.join(QStringLiteral(", "));
}
