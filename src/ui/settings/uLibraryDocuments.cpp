/*
 * Decides by existence and suffix whether a path counts as a library document, and passes accepted
 * ones to the desktop as a URL.
 */
#include "uLibraryDocuments.h"

#include "uFormat.h"
#include "uLogging.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool IsLibraryDocumentFile(const QString& aFilename) {
    const QFileInfo file(aFilename);
    const QString suffix = file.suffix().toLower();
    return !aFilename.isEmpty() && file.isFile() &&
           (suffix == QLatin1String("pdf") || suffix == QLatin1String("html") ||
            suffix == QLatin1String("htm"));
}

bool OpenLibraryDocument(const QString& aFilename) {
    if (!IsLibraryDocumentFile(aFilename)) {
        LogWarning(Format(QStringLiteral("Library document refused: %s"), {aFilename}));
        return false;
    }
    // A file URL needs a full path, so a relative name is first resolved against the current
    // directory.
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(aFilename).absoluteFilePath())))
        return true;
    LogError(Format(QStringLiteral("Library document could not be opened: %s"), {aFilename}));
    return false;
}
