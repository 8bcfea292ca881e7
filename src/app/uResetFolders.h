#pragma once

// The folders a factory reset deletes and the documents it copies, kept within bounds.
//
// "directories.ini" may point any program folder anywhere (a support setting written by hand),
// so what a reset deletes is checked against what the program owns: only folders inside its own
// roots (the three XDG product roots, which the override file cannot move) go, never a link,
// never the user's documents folder or a folder holding it, never the home folder, "/" or a
// mount point. Inside a deleted folder links are removed as links (their targets stay), other
// file systems mounted below it and the documents folder are left alone. Every refusal and
// failure is logged.

#include <QString>
#include <QStringList>

struct TResetFolders {
    // The program's own roots: configuration, data and cache.
    static QStringList OwnRoots();
    // What a reset never deletes: the documents folders, the home folder and "/".
    static QStringList ProtectedFolders();

    // Why aFolder may not be deleted (English, for the log); empty when it may.
    static QString RefusalReason(const QString& aFolder, const QStringList& aRoots,
                                 const QStringList& aProtected);
    // Deletes aFolder with everything in it (a folder that does not exist is fine). False when
    // it was refused or something stayed behind.
    static bool RemoveFolder(const QString& aFolder, const QStringList& aRoots,
                             const QStringList& aProtected);
    static bool RemoveFolder(const QString& aFolder) {
        return RemoveFolder(aFolder, OwnRoots(), ProtectedFolders());
    }

    // Copies the folder aSource into aTarget (made when missing), with its sub-folders; links
    // are not followed and a file that exists in aTarget is replaced only by a complete copy.
    // False, with aError naming the first failure, when anything was not copied.
    static bool CopyFolder(const QString& aSource, const QString& aTarget, QString& aError);
    // Whether aFolder is aOther or lies inside it (both made absolute and clean).
    static bool IsSameOrInside(const QString& aFolder, const QString& aOther);
};
