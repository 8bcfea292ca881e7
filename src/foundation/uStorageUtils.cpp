#include "uStorageUtils.h"

#include <QFile>
#include <QFileInfo>

std::int32_t GetStreamVersion(TStream& aStream) {
    try {
        if (ReadString(aStream) == cVersionIdentifier)
            return ReadInteger(aStream);
    } catch (const std::exception&) {
        // A stream too short or too damaged for a header simply has none.
    }
    return 0;
}

std::int32_t GetFileVersion(const QString& aFile) {
    if (!QFileInfo::exists(aFile))
        return -1;
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(aFile, file.errorString()));
    return GetStreamVersion(file);
}
