#pragma once

// The environment check at start-up: every program folder must exist and the SQLite library
// must be there, or the program refuses to start and says what is missing.

#include "uSet.h"

#include <QString>

enum class TEnvironmentCheck {
    ecOK,
    ecFailed,
    ecNoMyDocuments,
    ecNoAppDocumentsPath,
    ecNoAISDir,
    ecNoAISCacheDir,
    ecNoLocalAreaCatalogDir,
    ecNoLayerDir,
    ecNoTileArchiveDir,
    ecNoTileCacheDir,
    ecNoNoticesDir,
    ecNoOverlaysDir,
    ecNoAdminTasksDir,
    ecNoTempDir,
    ecNoNautiloftDir,
    ecNoNautiloftCacheDir,
    ecNoLibraryDir,
    ecNoLogDir,
    ecNoNMEARecordingsDir,
    ecNoNotesDir,
    ecNoRoutesDir,
    ecNoSharesDir,
    ecNoTracksDir,
    ecAccountChanged,
    ecNoSQLite3Found
};

struct TEnvironmentCheckHelper {
    static QString ToString(TEnvironmentCheck aValue);
    // The text of any ordinal; one without a text of its own is "Unknown situation (n)".
    static QString ToString(int aOrdinal);
};

// A set of checks as a 32-bit mask (bit n = ordinal n).
class TEnvironmentChecks {
public:
    void Clear() { fMask = 0; }
    // Ordinals of 32 and above do not fit the mask and are ignored.
    void Add(TEnvironmentCheck aCheck);
    void Add(int aOrdinal);
    bool IsEmpty() const { return fMask == 0; }
    bool Contains(TEnvironmentCheck aCheck) const;
    // The texts of the members in ascending order, joined by "; ".
    QString AsString() const;

private:
    std::uint32_t fMask = 0;
};

// The result of the last check.
extern TEnvironmentChecks EnvironmentCheckResults;

// True when the environment is broken; the details are in EnvironmentCheckResults.
bool EnvironmentCheck();
