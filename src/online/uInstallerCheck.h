#pragma once

// The checks a downloaded program installer passes before it is recorded for the updater: a
// detached Ed25519 signature over the whole file against the maker's public key, and a
// Debian package whose name is the program's own and whose version is the one announced.

#include <QByteArray>
#include <QString>

// Why a package was refused: not signed by the key (or its signature unreadable), or not the
// program's package of the announced version.
enum class TInstallerRefusal { irNone, irSignature, irPackage };

struct TInstallerVerdict {
    bool Accepted = false;
    TInstallerRefusal Refusal = TInstallerRefusal::irNone;
    QString Version; // the package's own, once its signature passed
    QString Error;
};

class TInstallerCheck {
public:
    TInstallerCheck() = delete;

    // The Debian package name the program is shipped as.
    static QString PackageName() { return QStringLiteral("quillmerefmx"); }

    // aSignature: the 64 signature bytes, or their base64 text. aPublicKey: base64 of the
    // 32 raw key bytes, or a PEM public key. False with aError on any mismatch.
    static bool VerifySignature(const QByteArray& aData, const QByteArray& aSignature,
                                const QString& aPublicKey, QString& aError);
    // The same over a file's contents.
    static bool VerifyFile(const QString& aFilename, const QString& aSignatureFile, const QString& aPublicKey,
                           QString& aError);
    // The "Package" and "Version" fields of a .deb file's control data.
    static bool ReadPackageFields(const QString& aFilename, QString& aPackage, QString& aVersion,
                                  QString& aError);
    // True when aVersion (a Debian version, an epoch allowed) starts with aMajor.aMinor
    // followed by its end, "." , "-", "+" or "~".
    static bool VersionMatches(const QString& aVersion, int aMajor, int aMinor);
    // Signature, package name and version: the whole check of a downloaded installer.
    static TInstallerVerdict Check(const QString& aFilename, const QString& aSignatureFile,
                                   const QString& aPublicKey, int aMajor, int aMinor);
    static bool CheckInstaller(const QString& aFilename, const QString& aSignatureFile,
                               const QString& aPublicKey, int aMajor, int aMinor, QString& aError);
    // A file name fit to be saved in the Downloads folder: not empty, no path separator, no
    // drive, no "..", not starting with "-" or ".".
    static bool IsPlainDownloadName(const QString& aName);
};
