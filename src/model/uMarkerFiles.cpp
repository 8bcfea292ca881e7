/*
 * Recognises marker and overlay text files by their first line and reads "key=value" lines from
 * marker files. Every value lookup checks the first line first and then opens the file again to
 * read it whole, so nothing is cached between calls. The folder listings run the same first-line
 * test on each text file.
 */
#include "uMarkerFiles.h"

#include "uFormat.h"
#include "uMarkerTypes.h"
#include "uTextDecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

// An empty path is refused explicitly because QDir would take it for the working directory. Hidden
// files are included, and the pattern is case-sensitive, so "A.TXT" is not listed.
QStringList FilesInDir(const QString& aPath, const std::function<bool(const QString&)>& aTest) {
    QStringList result;
    const QDir dir(aPath);
    if (aPath.isEmpty() || !dir.exists())
        return result;
    const QStringList names = dir.entryList({QStringLiteral("*.txt")},
                                            QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Name);
    for (const QString& name : names) {
        const QString full = dir.filePath(name);
        if (aTest(full))
            result << full;
    }
    return result;
}

} // namespace

// The identifier may stand anywhere in the first line, not just at its start, but its letter case
// must match. Only the first 4096 bytes of a long line are searched.
bool FileStartsWithID(const QString& aFilename, const QString& aIdentifier) {
    QFile file(aFilename);
    if (aFilename.isEmpty() || !QFileInfo(aFilename).isFile())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The first line is read as 8-bit text, whatever the file's encoding: the identifiers
    // are plain ASCII, and a byte-order mark before them does not hide them.
    const QByteArray line = file.readLine(4096);
    if (line.isEmpty())
        return false;
    return QString::fromLatin1(line).trimmed().contains(aIdentifier);
}

bool IsMarkerFile(const QString& aFilename) {
    return FileStartsWithID(aFilename, QStringLiteral("Markers"));
}

bool IsOverlayFile(const QString& aFilename) {
    return FileStartsWithID(aFilename, QStringLiteral("[Overlay]"));
}

// The first matching line wins. An empty result can mean an unreadable file, another kind of file,
// a missing key or an empty value.
QString GetMarkerValue(const QString& aFilename, const QString& aKey) {
    if (!IsMarkerFile(aFilename))
        return QString();
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QStringList lines = DecodeTextBytes(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // The key is compared without trimming, so " Caption=x" does not match "Caption". The
        // value is everything after the first "=", spaces included: "Caption=a=b" gives "a=b".
        if (line.left(eq).compare(aKey, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString GetGroupType(const QString& aFilename) {
    return GetMarkerValue(aFilename, QStringLiteral("GroupType"));
}

QString GetGroupName(const QString& aFilename, TLanguage aLanguage) {
    const QString caption = GetMarkerValue(aFilename, QStringLiteral("Caption"));
    const TGroupType groupType = TGroupTypeHelper::FromString(GetGroupType(aFilename));
    return GroupCaption(caption, groupType, aLanguage);
}

// False with an empty message means that the file is not a marker file or lacks the property; a
// message is set only when opening or reading fails.
bool TryGetPropertyFromFile(const QString& aFilename, const QString& aProperty, QString& aValue,
                            QString& aErrorMessage) {
    aValue.clear();
    aErrorMessage.clear();
    if (!IsMarkerFile(aFilename))
        return false;
    QFile file(aFilename);
    if (!file.open(QIODevice::ReadOnly)) {
        aErrorMessage = Format("%s: %s", {QStringLiteral("EFOpenError"), file.errorString()});
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        aErrorMessage = Format("%s: %s", {QStringLiteral("EReadError"), file.errorString()});
        return false;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString property = aProperty.toLower();
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.trimmed().toLower().startsWith(property))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Trimming also removes the carriage return left by Windows line ends.
        aValue = line.mid(eq + 1).trimmed();
        return true;
    }
    return false;
}

// A missing property gives false without a message, while an unknown value such as "Yes" gives
// false with one, quoting it in lower case as "yes". aValue is false in both cases, so callers
// need the result to tell these from a stored "false".
bool TryGetInitialVisible(const QString& aFilename, bool& aValue, QString& aErrorMessage) {
    aValue = false;
    aErrorMessage.clear();
    QString value;
    if (!TryGetPropertyFromFile(aFilename, QStringLiteral("InitialVisible"), value, aErrorMessage))
        return false;
    value = value.toLower();
    if (value == QLatin1String("true") || value == QLatin1String("-1")) {
        aValue = true;
        return true;
    }
    if (value == QLatin1String("false") || value == QLatin1String("0"))
        return true;
    aErrorMessage = Format("Invalid InitialVisible value: \"%s\"", {value});
    return false;
}

QStringList MarkerFilesInDir(const QString& aPath) {
    return FilesInDir(aPath, IsMarkerFile);
}

// Tested independently of MarkerFilesInDir: a file whose first line holds both identifiers appears
// in both lists.
QStringList OverlayFilesInDir(const QString& aPath) {
    return FilesInDir(aPath, IsOverlayFile);
}
