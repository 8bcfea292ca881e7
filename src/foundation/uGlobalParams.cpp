/*
 * Holds the process-wide option variables with their start values, plus a helper that stamps file
 * names and one that reads a logging choice from the ini file.
 */
#include "uGlobalParams.h"

#include "uDirectories.h"
#include "uIniFile.h"

#include <QDateTime>
#include <QFileInfo>

// These five may be read and written from several threads without a lock; the plain variables
// below may not.
std::atomic<bool> paramShowLogOnExit{false};
std::atomic<bool> paramLogDetailed{false};
std::atomic<bool> paramLogToBrowser{false};
std::atomic<bool> gAreaTilesOnlyLocal{false};
std::atomic<bool> gAreaTilesShowInfo{false};

bool paramDebugging = false;
bool paramReset = false;
bool paramForceFirstTimeUse = false;
bool paramUpdate = false;
bool paramTilesShowInfo = false;
bool paramTilesOnlyLocal = false;
bool paramDebugModus = false;
bool paramExpertModus = false;
bool paramRemoveSources = false;
QString paramMasterURL;
bool paramHasMasterURL = false;
QString paramLanguageISO;
bool paramHasLanguageISO = false;
QString paramMap;
bool paramHasMap = false;
bool paramLog = false;
bool paramShowLogGPS = false;
bool paramDisableAutoUpdate = false;
bool paramDisableLoadLayers = false;
bool paramDisableAutosave = false;
bool paramDisableInternetCheck = false;
bool paramDisableRouteSync = false;
bool paramTestModus = false;
bool paramRoutingServices = false;
bool paramNautiloftShowBounds = false;
bool paramNautiloftShowPolygons = false;
bool paramDisableUseDirect2D = false;

QString AddDateTimeToFileName(const QString& aFileName) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmm"));
    const QFileInfo fi(aFileName);
    const QString suffix = fi.suffix();
    if (suffix.isEmpty())
        return aFileName + u'.' + stamp;
    // The stamp goes before the last suffix only: "a.tar.gz" becomes "a.tar.yyMMddHHmm.gz". Two
    // calls within one minute give the same name.
    return aFileName.left(aFileName.size() - suffix.size() - 1) + u'.' + stamp + u'.' + suffix;
}

// Opens the ini file on each call, so a changed setting counts from the next call. An
// EIniFileError reads as false; other exceptions pass through.
bool SaveLogPerSession() {
    try {
        TIniFile ini(gIniFilename);
        return ini.ReadBool(QStringLiteral("general"), QStringLiteral("savelogpersession"), false);
    } catch (const EIniFileError&) {
        return false;
    }
}
