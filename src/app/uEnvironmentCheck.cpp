/*
 * Tests whether the program's folders exist and SQLite answers, and turns the findings into text.
 * EnvironmentCheck clears the global EnvironmentCheckResults, adds a bit for each finding and
 * closes with ecOK or ecFailed, so the mask is not empty after a run. AsString walks that mask and
 * asks TEnvironmentCheckHelper for the text of each member. The folder variables from uDirectories
 * must have their values before the check runs, because an empty path counts as a missing folder.
 */
#include "uEnvironmentCheck.h"

#include "uDirectories.h"
#include "uFormat.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

TEnvironmentChecks EnvironmentCheckResults;

QString TEnvironmentCheckHelper::ToString(TEnvironmentCheck aValue) {
    return ToString(int(aValue));
}

// An enumerator without a case of its own also ends in the default branch: ecNoAISDir, ordinal 4,
// gives "Unknown situation (4)". The folder variables are read during the call, so the text shows
// their present values.
QString TEnvironmentCheckHelper::ToString(int aOrdinal) {
    const auto withFolder = [](const char* aText, const QString& aFolder) {
        return Format(QString::fromLatin1(aText), {aFolder});
    };
    switch (TEnvironmentCheck(aOrdinal)) {
    case TEnvironmentCheck::ecOK:
        return QStringLiteral("OK");
    case TEnvironmentCheck::ecFailed:
        return QStringLiteral("Error situation");
    case TEnvironmentCheck::ecNoMyDocuments:
        return QStringLiteral("No 'my documents' folder found");
    case TEnvironmentCheck::ecNoAppDocumentsPath:
        return QStringLiteral("No 'my app documents folder' found");
    case TEnvironmentCheck::ecNoLocalAreaCatalogDir:
        return withFolder("No Local Area Catalog folder found (%s)", QStringLiteral("Areas"));
    case TEnvironmentCheck::ecNoLayerDir:
        return withFolder("No folder with data found (%s)", gLayerDir);
    case TEnvironmentCheck::ecNoTileArchiveDir:
        return withFolder("No tile archive found (%s)", gTileArchiveDir);
    case TEnvironmentCheck::ecNoTileCacheDir:
        return withFolder("No tile cache found (%s)", gTileCacheDir);
    case TEnvironmentCheck::ecNoNoticesDir:
        return withFolder("No folder with notices found (%s)", gNoticesDir);
    case TEnvironmentCheck::ecNoOverlaysDir:
        return withFolder("No folder for overlays found (%s)", gOverlaysDir);
    case TEnvironmentCheck::ecNoAdminTasksDir:
        return withFolder("No folder for Admin Tasks found (%s)", gAdminTasksDir);
    case TEnvironmentCheck::ecNoTempDir:
        return QStringLiteral("No temp dir found");
    case TEnvironmentCheck::ecNoNautiloftDir:
        return withFolder("No folder for Nautiloft found (%s)", gNautiloftDir);
    case TEnvironmentCheck::ecNoNautiloftCacheDir:
        return withFolder("No folder for Nautiloft cache found (%s)", gNautiloftCacheDir);
    case TEnvironmentCheck::ecNoNMEARecordingsDir:
        return withFolder("No folder with NMEA recordings found (%s)", gNMEARecordingsDir);
    case TEnvironmentCheck::ecNoNotesDir:
        return withFolder("No folder with notes found (%s)", gNotesDir);
    case TEnvironmentCheck::ecNoRoutesDir:
        return withFolder("No folder with routes found (%s)", gRoutesDir);
    case TEnvironmentCheck::ecNoSharesDir:
        return withFolder("No folder with shares found (%s)", gSharesDir);
    case TEnvironmentCheck::ecNoTracksDir:
        return withFolder("No folder with tracks found (%s)", gTracksDir);
    case TEnvironmentCheck::ecAccountChanged:
        return QStringLiteral("Account changed");
    case TEnvironmentCheck::ecNoSQLite3Found:
        return withFolder("No database drivers found (%s)", gSQLite3Filename);
    default:
        return Format(QStringLiteral("Unknown situation (%s)"), {QString::number(aOrdinal)});
    }
}

void TEnvironmentChecks::Add(TEnvironmentCheck aCheck) {
    Add(int(aCheck));
}

// The range test must come before the shift, because shifting a 32-bit value by a negative count
// or by 32 and more is undefined in C++. Adding a member twice leaves the mask as it was. Ordinal
// 13 (ecNoTempDir) sets bit 0x2000.
void TEnvironmentChecks::Add(int aOrdinal) {
    if (aOrdinal >= 0 && aOrdinal < 32)
        fMask |= std::uint32_t(1) << aOrdinal;
}

// The shift has no range test and relies on the enumerators staying below 32; the highest is
// ecNoSQLite3Found with 24.
bool TEnvironmentChecks::Contains(TEnvironmentCheck aCheck) const {
    return (fMask >> int(aCheck)) & 1u;
}

// The loop ends at ecNoSQLite3Found, so an enumerator placed after it stays out of the text until
// this bound is moved too. Ascending order puts the general result first: a missing temp folder
// gives "Error situation; No temp dir found".
QString TEnvironmentChecks::AsString() const {
    QStringList texts;
    for (int ordinal = 0; ordinal <= int(TEnvironmentCheck::ecNoSQLite3Found); ++ordinal)
        if ((fMask >> ordinal) & 1u)
            texts << TEnvironmentCheckHelper::ToString(ordinal);
    return texts.join(QStringLiteral("; "));
}

bool EnvironmentCheck() {
    EnvironmentCheckResults.Clear();
    // The pairs hold pointers, so each run tests the folder values of that moment. A folder listed
    // twice changes nothing, since its second Add sets a bit that is already set. The order of the
    // rows does not reach the user either, because AsString goes by ordinal.
    const std::pair<const QString*, TEnvironmentCheck> folders[] = {
        {&gDocumentsPath, TEnvironmentCheck::ecNoMyDocuments},
        {&gAppDocumentsPath, TEnvironmentCheck::ecNoAppDocumentsPath},
        {&gTempDir, TEnvironmentCheck::ecNoTempDir},
        {&gAISDir, TEnvironmentCheck::ecNoAISDir},
        {&gAISCacheDir, TEnvironmentCheck::ecNoAISCacheDir},
        {&gLayerDir, TEnvironmentCheck::ecNoLayerDir},
        {&gOverlaysDir, TEnvironmentCheck::ecNoOverlaysDir},
        {&gTileCacheDir, TEnvironmentCheck::ecNoTileCacheDir},
        {&gTileArchiveDir, TEnvironmentCheck::ecNoTileArchiveDir},
        {&gLocalAreaCatalogDir, TEnvironmentCheck::ecNoLocalAreaCatalogDir},
        {&gNoticesDir, TEnvironmentCheck::ecNoNoticesDir},
        {&gOverlaysDir, TEnvironmentCheck::ecNoOverlaysDir},
        {&gAdminTasksDir, TEnvironmentCheck::ecNoAdminTasksDir},
        {&gTempDir, TEnvironmentCheck::ecNoTempDir},
        {&gNautiloftDir, TEnvironmentCheck::ecNoNautiloftDir},
        {&gNautiloftCacheDir, TEnvironmentCheck::ecNoNautiloftCacheDir},
        {&gLibraryDir, TEnvironmentCheck::ecNoLibraryDir},
        {&gLogDir, TEnvironmentCheck::ecNoLogDir},
        {&gRoutesDir, TEnvironmentCheck::ecNoRoutesDir},
        {&gTracksDir, TEnvironmentCheck::ecNoTracksDir},
        {&gNotesDir, TEnvironmentCheck::ecNoNotesDir},
        {&gNMEARecordingsDir, TEnvironmentCheck::ecNoNMEARecordingsDir},
        {&gSharesDir, TEnvironmentCheck::ecNoSharesDir},
    };
    // A plain file with the folder's name fails the test, while a symbolic link to a folder
    // passes, as QFileInfo follows links. The loop does not stop at the first failure, so one run
    // reports all missing folders.
    for (const auto& [folder, check] : folders)
        if (folder->isEmpty() || !QFileInfo(*folder).isDir())
            EnvironmentCheckResults.Add(check);
    // The library is linked in: what is checked is that it answers, and with a version.
    if (sqlite3_libversion_number() <= 0)
        EnvironmentCheckResults.Add(TEnvironmentCheck::ecNoSQLite3Found);
    // This must be asked before ecOK or ecFailed is added, since either of them makes the mask
    // non-empty.
    if (EnvironmentCheckResults.IsEmpty()) {
        EnvironmentCheckResults.Add(TEnvironmentCheck::ecOK);
        return false;
    }
    // ecFailed stands beside the specific findings, so Contains(ecFailed) agrees with the returned
    // true.
    EnvironmentCheckResults.Add(TEnvironmentCheck::ecFailed);
    return true;
}
