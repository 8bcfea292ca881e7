#include "uAreaFilenames.h"

#include <QRegularExpression>

QString AreaFilenameError(const QString& aName, const QString& aCatalogFilename) {
    if (aName.isEmpty())
        return QStringLiteral("empty file name");
    if (aName == u"." || aName == u"..")
        return QStringLiteral("file name is a folder reference");
    if (aName.contains(QChar(0)))
        return QStringLiteral("file name holds a NUL character");
    if (aName.contains(u'/') || aName.contains(u'\\'))
        return QStringLiteral("file name holds a path separator");
    if (aName.contains(u':'))
        return QStringLiteral("file name holds a drive or stream prefix");
    if (aName.contains(QStringLiteral("..")))
        return QStringLiteral("file name holds \"..\"");
    if (aName.startsWith(u'.') || aName.startsWith(u'-'))
        return QStringLiteral("file name starts with \".\" or \"-\"");
    if (aName.endsWith(u'.') || aName.endsWith(u' '))
        return QStringLiteral("file name ends with a dot or blank");
    if (aName.endsWith(AREA_DOWNLOAD_TEMP_EXT, Qt::CaseInsensitive) ||
        aName.endsWith(HTTPCLIENT_PART_EXT, Qt::CaseInsensitive))
        return QStringLiteral("file name is that of a temporary download file");
    if (!aCatalogFilename.isEmpty() && aName.compare(aCatalogFilename, Qt::CaseInsensitive) == 0)
        return QStringLiteral("file name is that of the area catalogue");
    static const QRegularExpression allowed(QStringLiteral("^[\\p{L}\\p{N} _\\-.()+,]+$"));
    if (!allowed.match(aName).hasMatch())
        return QStringLiteral("file name holds characters outside letters, digits, blank and \"_-.()+,\"");
    return QString();
}
