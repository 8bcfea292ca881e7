/*
 * Makes GUID text as bare digits, empty when Qt yields none.
 */
#include "uGUIDUtils.h"

QString CreateCleanGUIDString() {
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return QString();
    return id.toString(QUuid::Id128).toUpper();
}
