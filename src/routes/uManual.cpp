/*
 * Returns a fixed Dutch hint and reports the service available without any check.
 */
#include "uManual.h"

#include "uDM_Language.h"

QString Manual_GetHint() {
    return InlineText(QStringLiteral("Bepaal zelf de route"));
}

bool Manual_Available(QString& ErrorCode, QString& ErrorMsg) {
    ErrorCode.clear();
    ErrorMsg.clear();
    return true;
}
