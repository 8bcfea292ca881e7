/*
 * Recognises note collection files by the string they start with and lists those found in a
 * folder, so a file with the right extension but other content is left out.
 */
#include "uNoteFiles.h"

#include "uStreamUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool IsNotesFile(const QString& aFileName) {
    QFile file(aFileName);
    if (!QFileInfo(aFileName).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    try {
        const QString head = ReadString(file);
        return head == u"Notes" || head == u"#ver#";
    } catch (const std::exception&) {
        // A failed read throws, which here just means that the file is not a notes file.
        return false;
    }
}

QStringList NoteFilesInDir(const QString& aPath) {
    QStringList result;
    const QDir dir(aPath);
    if (!dir.exists())
        return result;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.nte")}, QDir::Files | QDir::Hidden,
                                                   QDir::Name | QDir::IgnoreCase))
        if (info.suffix().compare(QStringLiteral("nte"), Qt::CaseInsensitive) == 0 &&
            IsNotesFile(info.absoluteFilePath()))
            result << info.absoluteFilePath();
    return result;
}
