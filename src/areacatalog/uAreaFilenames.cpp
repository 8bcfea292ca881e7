/*
 * Decides which file name an area's database may have and makes a substitute where the server's
 * name cannot be used. AreaFilenameError runs its tests in order and returns the first reason
 * found, or an empty string for an acceptable name. AreaFilenameFromServerName uses it twice, on
 * the name as given and on a copy with the disallowed characters replaced, to tell a mere odd
 * character from any other fault.
 */
#include "uAreaFilenames.h"

#include <QRegularExpression>

namespace {
const QRegularExpression& AllowedCharacters() {
    static const QRegularExpression allowed(QStringLiteral("^[\\p{L}\\p{N} _\\-.()+,]+$"));
    return allowed;
}
} // namespace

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
    // Measured in UTF-8 bytes, not characters: 200 times "ä" makes 400 bytes and is refused.
    if (aName.toUtf8().size() > cMaxAreaFilenameBytes)
        return QStringLiteral("file name is longer than 255 bytes");
    if (aName.endsWith(u'.') || aName.endsWith(u' '))
        return QStringLiteral("file name ends with a dot or blank");
    if (aName.endsWith(AREA_DOWNLOAD_TEMP_EXT, Qt::CaseInsensitive) ||
        aName.endsWith(HTTPCLIENT_PART_EXT, Qt::CaseInsensitive))
        return QStringLiteral("file name is that of a temporary download file");
    if (!aCatalogFilename.isEmpty() && aName.compare(aCatalogFilename, Qt::CaseInsensitive) == 0)
        return QStringLiteral("file name is that of the area catalogue");
    if (!AllowedCharacters().match(aName).hasMatch())
        return QStringLiteral("file name holds characters outside letters, digits, blank and \"_-.()+,\"");
    return QString();
}

QString AreaFilenameFromServerName(std::int32_t aID, const QString& aName, const QString& aCatalogFilename) {
    const QString error = AreaFilenameError(aName, aCatalogFilename);
    if (error.isEmpty())
        return aName;
    // Only a name whose one fault is a character it may not hold gets the name made from the
    // id; any other fault (a folder reference, a temporary file's name, too long) stays refused.
    QString cleaned = aName;
    // The cleaned copy is only tested, never returned. "a/b.db" becomes "a_b.db" and passes, while
    // "../b.db" becomes ".._b.db" and is still refused for its dots.
    for (QChar& c : cleaned)
        if (!AllowedCharacters().match(QStringView(&c, 1)).hasMatch())
            c = u'_';
    if (!AreaFilenameError(cleaned, aCatalogFilename).isEmpty())
        return QString();
    static const QRegularExpression extension(QStringLiteral("\\.[A-Za-z0-9]{1,16}$"));
    const QRegularExpressionMatch found = extension.match(aName);
    // For id 7, "Zeeländ ✓.db" gives "area-7.db"; without a plain ASCII extension of 1 to 16
    // characters it is just "area-7".
    return QStringLiteral("area-%1%2").arg(aID).arg(found.hasMatch() ? found.captured() : QString());
}
