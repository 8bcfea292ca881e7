#pragma once

// The maker's public key that a downloaded program package must be signed with. It belongs to
// the installation, never to the user: the key "updatesigningkey" of the installation's
// deployment file (uDeployment), taken only while nobody but root and the owner of the program
// can change that file or a folder above it, else the key built in when the program was
// configured (cmake -DQFMX_UPDATE_SIGNING_KEY=...). The user's settings are never asked: any
// process of the user can write them, and the key decides what the administrator's password
// installs.

#include <QString>

class TUpdateSigningKey {
public:
    TUpdateSigningKey() = delete;

    static inline const QString cDeploymentKey = QStringLiteral("updatesigningkey");

    // The key built in at configure time; empty when none was.
    static QString BuiltIn();
    // The key of the running program's installation: the loaded deployment file's (for this
    // process's executable), else the built-in one; empty when neither holds one. aWhy says
    // why the deployment file was passed over, when it was.
    static QString Installation(QString* aWhy = nullptr);
    // The key for aProgramFile from its deployment file aDeploymentFile (empty: none), else the
    // built-in one. A deployment file that others may change is passed over (aWhy says why).
    static QString For(const QString& aDeploymentFile, const QString& aProgramFile, QString* aWhy = nullptr);
    // True when only root and the owner of aProgramFile can change aFile: the file and every
    // folder above it belong to one of the two and are writable by no one else (a folder with
    // the sticky bit, such as /tmp, lets no one else replace what is not theirs).
    static bool IsProtected(const QString& aFile, const QString& aProgramFile, QString& aWhy);
};
