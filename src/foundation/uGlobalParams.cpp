#include "uGlobalParams.h"

#include "uDirectories.h"
#include "uIniFile.h"

#include <QDateTime>
#include <QFileInfo>

std::atomic<bool> paramShowLogOnExit{false};
std::atomic<bool> paramLogDetailed{false};
std::atomic<bool> paramLogToBrowser{false};

QString AddDateTimeToFileName(const QString& aFileName) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmm"));
    const QFileInfo fi(aFileName);
    const QString suffix = fi.suffix();
    if (suffix.isEmpty())
        return aFileName + u'.' + stamp;
    return aFileName.left(aFileName.size() - suffix.size() - 1) + u'.' + stamp + u'.' + suffix;
}

bool SaveLogPerSession() {
    try {
        TIniFile ini(gIniFilename);
        return ini.ReadBool(QStringLiteral("general"), QStringLiteral("savelogpersession"), false);
    } catch (const EIniFileError&) {
        return false;
    }
}
