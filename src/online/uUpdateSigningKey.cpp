/*
 * Chooses the update signing key: the one in the deployment file if that file passes the ownership
 * and permission check and holds a non-blank key, otherwise the one compiled in. Installation
 * supplies the paths to For, which calls IsProtected before it opens the file, so a refused file
 * is never parsed.
 */
#include "uUpdateSigningKey.h"

#include "uDeployment.h"
#include "uFormat.h"
#include "uIniFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#ifndef QFMX_UPDATE_SIGNING_KEY
#define QFMX_UPDATE_SIGNING_KEY ""
#endif

QString TUpdateSigningKey::BuiltIn() {
    return QStringLiteral(QFMX_UPDATE_SIGNING_KEY).trimmed();
}

QString TUpdateSigningKey::Installation(QString* aWhy) {
    return For(TDeployment::Filename(), QCoreApplication::applicationFilePath(), aWhy);
}

// aWhy may be null. It is written only when the file is refused or reading it throws; an empty
// file name or a blank key falls back to the built-in key without a reason.
QString TUpdateSigningKey::For(const QString& aDeploymentFile, const QString& aProgramFile, QString* aWhy) {
    if (aDeploymentFile.isEmpty())
        return BuiltIn();
    QString why;
    if (!IsProtected(aDeploymentFile, aProgramFile, why)) {
        if (aWhy)
            *aWhy = Format("%s is passed over: %s", {aDeploymentFile, why});
        return BuiltIn();
    }
    try {
        const TIniFile ini(aDeploymentFile);
        const QString key = ini.ReadString(TDeployment::cSection, cDeploymentKey, QString()).trimmed();
        return key.isEmpty() ? BuiltIn() : key;
    } catch (const std::exception& e) {
        if (aWhy)
            *aWhy = Format("%s cannot be read: %s", {aDeploymentFile, QString::fromUtf8(e.what())});
        return BuiltIn();
    }
}

// Walks from the file through each parent folder up to the root, and one failing step refuses the
// file, since whoever can write a folder can replace what lies in it. Accepted owners are root and
// the owner of the program file.
bool TUpdateSigningKey::IsProtected(const QString& aFile, const QString& aProgramFile, QString& aWhy) {
    struct stat program {};
    const QString programPath = QFileInfo(aProgramFile).canonicalFilePath();
    if (programPath.isEmpty() || ::stat(QFile::encodeName(programPath).constData(), &program) != 0) {
        aWhy = Format("the program %s cannot be found", {aProgramFile});
        return false;
    }
    // The real path: a link is judged by what it leads to, the folders by where that lies.
    QString path = QFileInfo(aFile).canonicalFilePath();
    if (path.isEmpty()) {
        aWhy = Format("%s cannot be found", {aFile});
        return false;
    }
    bool first = true;
    for (;;) {
        struct stat entry {};
        if (::stat(QFile::encodeName(path).constData(), &entry) != 0) {
            aWhy = Format("%s cannot be examined", {path});
            return false;
        }
        if (first && !S_ISREG(entry.st_mode)) {
            aWhy = Format("%s is no regular file", {path});
            return false;
        }
        if (entry.st_uid != 0 && entry.st_uid != program.st_uid) {
            aWhy = Format("%s belongs to another user than the program", {path});
            return false;
        }
        // In a sticky folder, users cannot rename or remove entries that belong to others, so a
        // folder with mode 1777 passes while 0775 is refused. The file itself gets no such
        // exception: 0664 is refused.
        const bool sticky = !first && (entry.st_mode & S_ISVTX) != 0;
        if ((entry.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky) {
            aWhy = Format("others may write %s", {path});
            return false;
        }
        first = false;
        if (path == QStringLiteral("/"))
            return true;
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            return true;
        path = parent;
    }
}
